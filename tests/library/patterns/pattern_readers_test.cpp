// Every format read through Read_Pattern_File by its mode word, point for point against the
// profile the fixture script wrote, and the faults of the readers that must be refused.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "pattern_support.h"
#include "patterns/isis_patterns.h"
#include "patterns/pattern_file.h"

namespace quellix::patterns {
namespace {

using pattern_tests::Fixture;
using pattern_tests::Profile_Counts;
using pattern_tests::Profile_Deviations;
using pattern_tests::Write_Temp;

// One row of the format table. A null mode selects the Read_Pattern_File overload without a mode
// word, and n, x_min and step define the whole expected abscissa, x[i] = x_min + i * step. The
// ordinates are functions of the common profile instead of stored lists, so a format that scales
// or weights its counts differs only in its two functions.
struct Reader_Case {
  const char* file;
  const char* mode;
  int n;
  float x_min;
  float step;
  // Expected y and sigma of point i (0-based), from the profile's counts y0 and deviations s0.
  std::function<float(int, float, float)> y;
  // Compared with p.sigma while sigma_is_variance is true, so these functions return a variance
  // and not a deviation. A file without deviations of its own typically expects the count itself
  // here.
  std::function<float(int, float, float)> sigma;
};

// Serves as the expected ordinate, and also as the expected variance where the counts stand for
// their own variance: a count of 100 then has variance 100.
float Same(int, float y, float) { return y; }
// For files that carry deviations: a deviation of 12 in the profile must come back as a variance
// of 144.
float Square_Deviation(int, float, float s) { return s * s; }

// Runs one loop over a table, so a new format needs a fixture and a row. The ASSERT checks leave
// the whole test at the first bad row, and the rows after it are then not tried.
TEST(Pattern_Readers, Each_Format_Gives_The_Profile_It_Holds) {
  const float times[2] = {1.0f, 2.0f};
  // The points are timed alternately 1 and 2, so of 25 points the 13 even ones have time 1 and the
  // 12 odd ones time 2: 37 / 25 = 1.48. Each count is expected at the mean time, so an even point
  // becomes 1.48 * y and an odd one 1.48 * y / 2 = 0.74 * y.
  const float mean_time = (13.0f * 1.0f + 12.0f * 2.0f) / 25.0f;
  // The TIMEVARIABLE functions capture times and mean_time by reference, so both must stay
  // declared before this table and outlive it. The kb7 variance cycles through divisors 1, 2, 3 by
  // point, so point 4 expects y / 2. The CIF row rounds the deviation before squaring it: 10.4
  // gives 10 * 10 = 100. KA7 is the one row with 20 points and a step of 0.1.
  const std::vector<Reader_Case> cases = {
      {"free.dat", nullptr, 25, 10.0f, 0.05f, Same, Same},
      {"free.MDI", "DEFAULT", 25, 10.0f, 0.05f, Same, Same},
      {"kb7.dat", "kb7", 25, 10.0f, 0.05f, Same,
       [](int i, float y, float) { return y / static_cast<float>(1 + i % 3); }},
      {"nls.dat", "NLS", 25, 10.0f, 0.05f, Same, Square_Deviation},
      {"pb5.dat", "PB5", 25, 10.0f, 0.05f, Same, Square_Deviation},
      {"ka7.dat", "KA7", 20, 10.0f, 0.1f, Same, [](int, float y, float) { return 2.0f * y; }},
      {"ka7old.dat", "OLDKA7", 25, 10.0f, 0.05f, Same, [](int, float y, float) { return y / 2.0f; }},
      {"dmc.dat", "HRPT", 25, 10.0f, 0.05f, Same, Square_Deviation},
      {"timevar.dat", "TIMEVARIABLE", 25, 10.0f, 0.05f,
       [&](int i, float y, float) { return mean_time * y / times[i % 2]; },
       [&](int i, float y, float) { return mean_time * y / times[i % 2]; }},
      {"std.gsa", "GSAS", 25, 10.0f, 0.05f, Same, [](int, float y, float) { return y / 2.0f; }},
      {"esd.gsa", "GSAS", 25, 10.0f, 0.05f, Same, Square_Deviation},
      {"tof2.gsa", "GSASTOF2", 25, 2000.0f, 20.0f, [](int, float y, float) { return 2.0f * y; },
       [](int, float y, float) { return 2.0f * y; }},
      {"pattern.xys", "XYSIGMA", 25, 10.0f, 0.05f, Same, Square_Deviation},
      {"pattern.cif", "CIF", 25, 10.0f, 0.05f, Same,
       [](int, float, float s) { return std::nearbyint(s) * std::nearbyint(s); }},
      {"pattern.uxd", "SOCABIM", 25, 10.0f, 0.05f, Same, Same},
      {"pattern.csv", "PANALYTICAL", 25, 10.0f, 0.05f, Same, Same},
      {"pattern.udf", "PANALYTICAL", 25, 10.0f, 0.05f, Same, Same},
      {"pattern.xrdml", "PANALYTICAL", 25, 10.0f, 0.05f, [](int, float y, float) { return 3.0f * y; },
       [](int, float y, float) { return 3.0f * y; }},
      {"pattern.jcp", "PANALYTICAL", 25, 10.0f, 0.05f, Same, Same},
  };
  // Both vectors are indexed by point number without a bounds check, so no row may ask for more
  // points than the profile has.
  const std::vector<float> y0 = Profile_Counts();
  const std::vector<float> s0 = Profile_Deviations();
  for (const Reader_Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + (c.mode ? c.mode : "(no mode)"));
    // A fresh record for each row keeps one format's fields from satisfying the checks of the
    // next.
    Diffraction_Pattern p;
    // The null test is needed because a std::string_view must not be built from a null pointer;
    // the trace text above guards against the same thing.
    if (c.mode) Read_Pattern_File(Fixture(c.file), p, std::string_view(c.mode));
    else Read_Pattern_File(Fixture(c.file), p);
    ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
    // Has to stop the test when the count is wrong, because the loop below indexes x, y and sigma
    // up to c.n.
    ASSERT_EQ(p.n_points, c.n);
    EXPECT_NEAR(p.x_min, c.x_min, 1e-4);
    EXPECT_NEAR(p.step, c.step, 1e-4);
    // Starts below any count so that the first point always replaces it. The maximum is rebuilt
    // from the values read, not from the profile, so it checks that the reader's y_max agrees with
    // its own y.
    float y_max = -Huge_Real;
    for (int i = 0; i < c.n; ++i) {
      const std::size_t k = i;
      EXPECT_NEAR(p.x[k], c.x_min + static_cast<float>(i) * c.step, 1e-3) << "point " << i;
      // The tolerance is relative with an absolute floor: an expected 1000 may be off by 1.001,
      // and an expected 0 still has 0.001 of room.
      EXPECT_NEAR(p.y[k], c.y(i, y0[k], s0[k]), 1e-3f * std::fabs(c.y(i, y0[k], s0[k])) + 1e-3f) << "point " << i;
      // Twice the relative room given to y, since squaring a deviation doubles its relative error:
      // an expected 400 may be off by 0.801.
      EXPECT_NEAR(p.sigma[k], c.sigma(i, y0[k], s0[k]), 2e-3f * std::fabs(c.sigma(i, y0[k], s0[k])) + 1e-3f)
          << "point " << i;
      y_max = std::max(y_max, p.y[k]);
    }
    EXPECT_FLOAT_EQ(p.y_max, y_max);
    EXPECT_TRUE(p.sigma_is_variance);
  }
}

// One record is read into again and again, so each group of checks belongs to the read just above
// it and must stay there. The reuse also shows that a later read replaces the title, tag and
// temperatures left by an earlier one.
TEST(Pattern_Readers, Labels_Names_And_Header_Fields) {
  Diffraction_Pattern p;
  Read_Pattern_File(Fixture("kb7.dat"), p, std::string_view("kb7"));
  ASSERT_FALSE(Pattern_Error);
  EXPECT_EQ(p.format_tag, "  3  - kb7");
  EXPECT_EQ(p.radiation_kind, "neutrons_cw");
  EXPECT_EQ(p.title, "KB7 title one title two");
  EXPECT_FLOAT_EQ(p.monitor, 50000.0f);
  EXPECT_FLOAT_EQ(p.t_sample, 295.5f);
  EXPECT_FLOAT_EQ(p.t_setting, 300.0f);
  EXPECT_EQ(p.file_name, "kb7.dat");
  // The directory keeps its closing separator, so file_dir followed by file_name gives the path
  // back.
  EXPECT_EQ(p.file_dir, std::string(TARNVALE_TEST_DATA) + "/patterns/");

  Read_Pattern_File(Fixture("free.dat"), p);
  EXPECT_EQ(p.format_tag, "  0  - Free format");
  EXPECT_EQ(p.title, "Free format test");
  EXPECT_EQ(p.legend_x, "2theta(degrees)");

  // The XY-sigma file's TEMP line keeps both temperatures it was written with.
  Read_Pattern_File(Fixture("pattern.xys"), p, std::string_view("XYSIGMA"));
  EXPECT_FLOAT_EQ(p.t_sample, 295.0f);
  EXPECT_FLOAT_EQ(p.t_setting, 300.0f);
  EXPECT_EQ(p.title, "XY-sigma test");

  Read_Pattern_File(Fixture("pattern.xrdml"), p, std::string_view("PANALYTICAL"));
  // The slots of wave do not all hold the same kind of quantity: 0 and 3 are wavelengths, while 2
  // is the intensity ratio of the two alpha lines.
  EXPECT_FLOAT_EQ(p.wave[0], 1.540598f);
  EXPECT_FLOAT_EQ(p.wave[3], 1.39225f);
  EXPECT_FLOAT_EQ(p.wave[2], 0.5f);

  Read_Pattern_File(Fixture("pb5.dat"), p, std::string_view("PB5"));
  // The counts-block writer's column names: Norm-Monitor, then Monitor.
  EXPECT_FLOAT_EQ(p.norm_monitor, 20000.0f);
  EXPECT_FLOAT_EQ(p.monitor, 10000.0f);

  Read_Pattern_File(Fixture("pattern.cif"), p, std::string_view("CIF"));
  // A CIF read also fills calc and background, point by point beside y. Checking them at an inner
  // point would show a column that is shifted or swapped.
  EXPECT_EQ(p.calc[3], p.y[3] - 3.0f);
  EXPECT_EQ(p.background[3], 100.0f);
  // Searched for as a part of the title, so the figure that follows it is left open.
  EXPECT_NE(p.title.find("Chi2(free) ="), std::string::npos);
}

// RALF data are divided by the bin width, which is the distance to the next channel. With channels
// 10 us apart a count of 250 becomes 25, and the 25th channel has no successor to give it a width.
TEST(Pattern_Readers, Ralf_Binned_Alt_Data_Are_Counts_Per_Microsecond) {
  Diffraction_Pattern p;
  Read_Pattern_File(Fixture("alt.gsa"), p, std::string_view("GSASTOF"));
  ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
  ASSERT_EQ(p.n_points, 24);  // the last channel only closes the last bin
  const std::vector<float> y0 = Profile_Counts();
  const std::vector<float> s0 = Profile_Deviations();
  // The room of 0.051 on the deviation follows from the file's rounding: three decimals leave an
  // error of up to 0.0005, times 1000 is 0.5, and divided by the 10 us bin it is 0.05. The root is
  // taken because sigma holds variances here.
  for (int i = 0; i < 24; ++i) {
    const std::size_t k = i;
    EXPECT_NEAR(p.x[k], 1000.0f + 10.0f * static_cast<float>(i), 1e-3);
    EXPECT_NEAR(p.y[k], y0[k] / 10.0f, 1e-3);
    // deviations written to three decimals of s0/1000, then per bin of 10 us times 1000
    EXPECT_NEAR(std::sqrt(p.sigma[k]), s0[k] / 10.0f, 0.051f);
  }
  EXPECT_FLOAT_EQ(p.x_min, 1000.0f);
  // The range ends at the start of the last bin, 1230, and not at the 1240 that closes it.
  EXPECT_FLOAT_EQ(p.x_max, p.x[23]);
}

// With the last argument true the variances are turned into deviations after reading, and the flag
// must drop to false along with them, since it is what tells a caller which of the two sigma
// holds.
TEST(Pattern_Readers, Sigma_Option_Takes_Roots_Of_Variances_Only) {
  Diffraction_Pattern p;
  Read_Pattern_File(Fixture("nls.dat"), p, std::string_view("NLS"), nullptr, true);
  ASSERT_FALSE(Pattern_Error);
  EXPECT_FALSE(p.sigma_is_variance);
  EXPECT_NEAR(p.sigma[12], Profile_Deviations()[12], 1e-3);
  // A record already holding deviations keeps them: no root of a root.
  Diffraction_Pattern q;
  // The flag is an input here: set before the read, it must come back unchanged. A default record
  // reading the same file comes back with it true, as the format table shows.
  q.sigma_is_variance = false;
  Read_Pattern_File(Fixture("pattern.xys"), q, std::string_view("XYSIGMA"), nullptr, true);
  EXPECT_FALSE(q.sigma_is_variance);
}

// The reader must see that the first line is already data. If it were taken for a title, two
// points would remain and x[0] would be 10.1.
TEST(Pattern_Readers, Header_Less_Xy_File_Keeps_Its_First_Point) {
  const std::string path = Write_Temp("xy", ".xy", "10.0 5\n10.1 7\n10.2 9\n");
  Diffraction_Pattern p;
  Read_Pattern_File(path, p, std::string_view("XYSIGMA"));
  ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
  ASSERT_EQ(p.n_points, 3);
  EXPECT_FLOAT_EQ(p.x[0], 10.0f);
  EXPECT_FLOAT_EQ(p.sigma[0], 5.0f);  // no deviations: the counts
}

TEST(Pattern_Readers, Resampling_Puts_The_Abscissae_On_The_Grid) {
  // The last number of the INTER line is the step of the new grid. The data run from 10.0 to 12.0
  // in steps of 0.1, which is 21 points, and a step of 0.05 over the same range gives 2.0 / 0.05 +
  // 1 = 41.
  std::string text = "XYDATA\nTITLE r\nCOND: x\nFILE: x\nTEMP 10.0\nINTER 1.0 1.0 1 0.05\n";
  for (int i = 0; i <= 20; ++i) text += std::to_string(10.0 + 0.1 * i) + " " + std::to_string(100 + 10 * i) + " 1.0\n";
  // Six header lines and 21 data lines are fewer than the 41 points of the grid, so the file is
  // lengthened with remark lines that add no points.
  for (int i = 0; i < 60; ++i) text += "! padding line so the grid fits the allocation\n";
  const std::string path = Write_Temp("resample", ".xys", text);
  Diffraction_Pattern p;
  Read_Pattern_File(path, p, std::string_view("XYSIGMA"));
  ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
  ASSERT_EQ(p.n_points, 41);
  EXPECT_TRUE(p.constant_step);
  // The counts rise by 100 per unit of x, a straight line, so a value between two data points is
  // known exactly: k = 1 lies at 10.05 and expects 105.
  for (int k = 0; k < 41; ++k) {
    EXPECT_NEAR(p.x[k], 10.0f + 0.05f * static_cast<float>(k), 1e-4);
    EXPECT_NEAR(p.y[k], 100.0f + 100.0f * (0.05f * static_cast<float>(k)), 1e-2);
  }
}

// Broken files: each is refused with its reader's message instead of being returned as read.
struct Broken_Case {
  // Part of the case and not just a name: the PANALYTICAL mode picks its reader by the file's
  // extension.
  const char* extension;
  const char* mode;
  const char* text;
  // Only the beginning of the reported message has to match, which leaves room for what a reader
  // appends, such as after the colon of the extension message.
  const char* message;
};

TEST(Pattern_Readers, Broken_Files_Are_Refused) {
  // Each text is cut down to the one fault it shows. The DMC header, for example, announces (11.2
  // - 10.0) / 0.05 + 1 = 25 points and the file holds two, and the first GSAS bank announces 25
  // channels with two given.
  const std::vector<Broken_Case> cases = {
      {".txt", "PANALYTICAL", "anything\n", " Not a PANalytical file extension (CSV, UDF, JCP, XRDML): "},
      {".dat", "DMC", "t\nl\n10.0 0.05 11.2\n     100     100\n",
       " Error in Intensity file (intensities), check your instr parameter!"},
      {".gsa", "GSAS", "t\nBANK 1 25 3 CONST 1000 5 0 0 STD\n 1   100 1   100\n",
       " Error in Intensity file, the GSAS bank holds fewer points than NCHAN!"},
      {".gsa", "GSAS", "t\nBANK 1 25 3 CONST 1000 5 0 0 XYZ\n", " => Unknown DATTYP in the GSAS bank line: XYZ"},
      // GSAS's x-y-sigma layout is named as one not read, with the conversion: right after the
      // title, beyond the seven lines a BANK line is looked for in (GSAS-II's long head), and as
      // time of flight (read as the banks of an ISIS file then, which keep what the header says
      // of the intensities); a file without any BANK line is still no GSAS file.
      {".gsa", "GSAS", "t\nBANK 1 2 2 CONS 1000 5 0 0 FXYE\n1000 10 1\n1005 11 1\n",
       " => GSAS bank in the FXYE layout (x, y, sigma a line), which is not read: convert it to x, y, sigma columns"
       " (XYSIGMA, x centidegrees / 100)"},
      {".gsa", "GSAS", "t\n#\n#\n#\n#\n#\n#\n#\n#\nBANK 1 2 2 CONS 1000 5 0 0 FXYE\n1000 10 1\n1005 11 1\n",
       " => GSAS bank in the FXYE layout (x, y, sigma a line), which is not read: convert it to x, y, sigma columns"
       " (XYSIGMA, x centidegrees / 100)"},
      {".gsa", "GSASTOF", "t\nBANK 1 2 2 SLOG 1000 5 0 0 FXYE\n1000 10 1\n1005 11 1\n",
       " => GSAS bank in the FXYE layout (x, y, sigma a line), which is not read: read the file as ISIS (banks of TOF,"
       " y, sigma lines)"},
      {".gsa", "GSAS", "t\n#\n#\n#\n#\n#\n#\n#\n#\n1000 10 1\n", " => Error in the input GSAS-file: BANK not found!"},
      {".gsa", "GSAS", "t\nBANK 1 2000000 3 CONST 1000 5 0 0 STD\n 1   100\n",
       " Error in Intensity file, more points than the file can hold!"},
      {".csv", "PANALYTICAL", "No. of points,5\n[Scan points]\n",
       " Error reading a profile CSV-DATA file: end of file"},
      {".udf", "PANALYTICAL", "DataAngleRange,  10.0,  11.0,/\nScanStepSize,  0.0,/\nRawScan\n",
       " Error in Intensity file, Step value was zero!"},
      {".dat", "NLS", "! t\n10.0 0.0 11.2\n", " Error in Intensity file, Step value was zero!"},
      {".dat", "KA7",
       "t\n"
       "                  -0.100\n  10.000\n    1000    1000\n",
       " Error in Intensity file, Step value was zero!"},
      {".dat", "TIMEVARIABLE", "t\na\nb\nc\n10.0 0.1 10.2\n     1    10     0    10     1    10\n",
       " Zero time in *.DAT"},
      {".xys", "XYSIGMA", "XYDATA\nTITLE t\nA\nB\nINTER 1.0 1.0 1 0.0\n10 1 1\n11 2 1\n",
       " Error in Intensity file, Step value was zero!"},
      {".dat", nullptr, "title\n10.0 0.05 10.2\n1 2 3\n",
       " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !"},
      {".MDI", nullptr, "title\n10.0 0.0 a b c 11.0\n1 2 3\n",
       " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !"},
  };
  for (const Broken_Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = Write_Temp("broken", c.extension, c.text);
    Diffraction_Pattern p;
    if (c.mode) Read_Pattern_File(path, p, std::string_view(c.mode));
    else Read_Pattern_File(path, p);
    // These checks do not stop the loop, so one run reports every broken file that is wrongly
    // accepted or refused for another reason.
    EXPECT_TRUE(Pattern_Error);
    // substr shortens itself to what is there, so a message shorter than expected, even an empty
    // one, fails the comparison instead of throwing.
    EXPECT_EQ(Pattern_Error_Message.substr(0, std::string(c.message).size()), c.message);
    EXPECT_LE(Pattern_Error_Message.size(), 150u) << "cut to the module's message length";
  }
}

// Counts lines of any length are read whole, and whole-number JCP intensities keep their value.
TEST(Pattern_Readers, Long_Xrdml_Lines_And_Whole_Number_Jcp_Fields_Keep_Their_Counts) {
  constexpr int n = 60000;  // about 300 000 characters on the counts line
  std::string counts;
  // Four digits and a blank for each count make the length of the line. The cycle of seven values
  // makes a lost or split number visible at the far end.
  for (int i = 0; i < n; ++i) counts += std::to_string(1000 + i % 7) + " ";
  const std::string xrdml = Write_Temp(
      "long", ".xrdml",
      "<xrdMeasurement>\n<kAlpha1 unit=\"Angstrom\">1.54</kAlpha1>\n<kAlpha2 unit=\"Angstrom\">1.54</kAlpha2>\n"
      "<kBeta unit=\"Angstrom\">1.39</kBeta>\n<ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1>\n"
      "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10.0</startPosition>\n"
      "<endPosition>69.999</endPosition>\n<intensities unit=\"counts\">" +
          counts + "</intensities>\n</xrdMeasurement>\n");
  Diffraction_Pattern p;
  Read_Pattern_File(xrdml, p, std::string_view("PANALYTICAL"));
  ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
  ASSERT_EQ(p.n_points, n);
  EXPECT_FLOAT_EQ(p.y[0], 1000.0f);
  // The last index, 59999, leaves 2 when divided by 7, so 1002 is expected there; a line cut short
  // or broken at a buffer's edge would not end on it with the full count.
  EXPECT_FLOAT_EQ(p.y[n - 1], static_cast<float>(1000 + (n - 1) % 7));
  // The step comes from the two end positions and the number of counts: (69.999 - 10.0) / 59999 =
  // 0.001.
  EXPECT_NEAR(p.step, 0.001f, 1e-6);

  // The data line has fixed columns, ten characters for the abscissa and eleven for each count, so
  // the blanks matter. Fields with and without a decimal point are mixed on purpose: 1234 must not
  // be read as if it had implied decimals, and 910.5 must keep its half.
  const std::string jcp = Write_Temp("whole", ".jcp",
                                     "## TITLE= whole numbers\n## FIRSTX= 10.000\n## LASTX= 10.200\n## DELTAX= 0.050\n"
                                     "## NPOINTS= 5\n## XYDATA= X++<Y..Y>\n"
                                     "   10.000 "
                                     "       1234"
                                     "       5678"
                                     "      910.5"
                                     "         42"
                                     "          7\n## END=\n");
  Diffraction_Pattern q;
  Read_Pattern_File(jcp, q, std::string_view("PANALYTICAL"));
  ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
  ASSERT_EQ(q.n_points, 5);
  EXPECT_EQ(q.y, (std::vector<float>{1234.0f, 5678.0f, 910.5f, 42.0f, 7.0f}));
}

// A JCP file's NPOINTS line after its data block (a deep fuzz run's finding: 2 points read, then
// 5 announced) changes no count: the points of the block are read, with variances for them
// alone.
TEST(Pattern_Readers, A_Jcp_Count_After_Its_Data_Block_Keeps_The_Points_Read) {
  const std::string jcp = Write_Temp("late_count", ".jcp",
                                     "## NPOINTS= 2\n## XYDATA= X++<Y..Y>\n"
                                     "   10.000 "
                                     "        120"
                                     "        340\n## NPOINTS= 5\n## END=\n");
  Diffraction_Pattern p;
  Read_Pattern_File(jcp, p, std::string_view("PANALYTICAL"));
  ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
  // n_points, y and sigma have to agree in length, because a loop that runs to n_points indexes
  // both vectors.
  ASSERT_EQ(p.n_points, 2);
  EXPECT_EQ(p.y, (std::vector<float>{120.0f, 340.0f}));
  ASSERT_EQ(p.sigma.size(), 2u);
  EXPECT_EQ(p.sigma, (std::vector<float>{120.0f, 340.0f}));
  EXPECT_FLOAT_EQ(p.y_max, 340.0f);
}

// A file of one point has no step to derive: an XY or XRDML file reads its point with finite
// values, an ISIS bank is refused; nothing is divided by n - 1 = 0.
TEST(Pattern_Readers, One_Point_Files_Give_No_Division_By_Zero) {
  struct One_Point {
    const char* extension;
    const char* mode;
    std::string text;
  };
  // The XRDML case has equal start and end positions, so its step would be (10.0 - 10.0) / (1 -
  // 1), zero over zero. In the ISIS case the bank holds a single line.
  const std::vector<One_Point> cases = {
      {".xys", "XYSIGMA", "XYDATA\nTITLE t\nA\nB\nC\nD\n10.0 5 1\n"},
      {".xy", "XYSIGMA", "10.0 5\n"},
      {".xrdml", "PANALYTICAL",
       "<xrdMeasurement>\n<kAlpha1 unit=\"Angstrom\">1.54</kAlpha1>\n<kAlpha2 unit=\"Angstrom\">1.54</kAlpha2>\n"
       "<kBeta unit=\"Angstrom\">1.39</kBeta>\n<ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1>\n"
       "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10.0</startPosition>\n"
       "<endPosition>10.0</endPosition>\n<intensities unit=\"counts\">7</intensities>\n</xrdMeasurement>\n"},
      {".isis", "ISIS", "title\nfac_y 1.0\nBANK 1 1 1\n   1000.00    100.000   10.000\n"},
  };
  for (const One_Point& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = Write_Temp("one", c.extension, c.text);
    Diffraction_Pattern p;
    // ISIS has an entry point of its own that fills a vector of records, one for each bank, so it
    // cannot share the call below.
    if (std::string_view(c.mode) == "ISIS") {
      std::vector<Diffraction_Pattern> banks(1);
      int n = 1;  // room for one bank
      Read_ISIS_Pattern_File(path, banks, n, std::string_view("ISIS"));
      EXPECT_TRUE(Pattern_Error);
      EXPECT_EQ(Pattern_Error_Message,
                " Error in Intensity file, a bank of the ISIS file holds fewer than two points !");
      continue;
    }
    Read_Pattern_File(path, p, std::string_view(c.mode));
    ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
    ASSERT_EQ(p.n_points, 1);
    // isfinite rejects both an infinity and a NaN, so it catches a division by zero whatever the
    // numerator was. The value of the step itself is left open.
    EXPECT_TRUE(std::isfinite(p.step));
    EXPECT_TRUE(std::isfinite(p.x[0]));
    EXPECT_TRUE(std::isfinite(p.x_max));
    EXPECT_TRUE(std::isfinite(p.y[0]));
  }
}

// Negative counts (a background-subtracted file) give variances |y|, never a root of a negative.
TEST(Pattern_Readers, Negative_Counts_Without_Deviations_Give_Finite_Variances) {
  const std::vector<std::string> lines = pattern_tests::File_Lines(Fixture("dmc.dat"));
  ASSERT_EQ(lines.size(), 9u);  // two titles, the range, three lines of counts, three of deviations
  std::string text;
  for (std::size_t k = 0; k < 6; ++k) text += lines[k] + "\n";  // the counts only
  // Exactly eight characters are exchanged for eight, so the columns after the first count stay
  // where the reader expects them.
  text.replace(text.find("     100     100"), 8, "    -100");   // the first count
  const std::string path = Write_Temp("negative", ".dat", text);
  Diffraction_Pattern p;
  Read_Pattern_File(path, p, std::string_view("DMC"));
  ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
  ASSERT_EQ(p.n_points, 25);
  // The sign must survive in y while the variance takes the absolute value, so clamping the count
  // to zero would fail here.
  EXPECT_FLOAT_EQ(p.y[0], -100.0f);
  EXPECT_FLOAT_EQ(p.sigma[0], 100.0f);
  for (int k = 0; k < 25; ++k) EXPECT_TRUE(std::isfinite(p.sigma[k])) << k;
}

// ALT data with constant binning: x_min, step and x all divided by 32 alike.
TEST(Pattern_Readers, Gsas_Alt_Const_Range_Agrees_With_Its_Abscissae) {
  std::string text;
  for (const std::string& line : pattern_tests::File_Lines(Fixture("alt.gsa"))) text += line + "\n";
  const std::size_t at = text.find(" RALF ");
  ASSERT_NE(at, std::string::npos);
  // The blanks around the word keep the search from matching inside another one. The check before
  // it is needed because replace throws when given npos.
  text.replace(at, 6, " CONST ");
  const std::string path = Write_Temp("altconst", ".gsa", text);
  Diffraction_Pattern p;
  Read_Pattern_File(path, p, std::string_view("GSAS"));
  ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
  // One point more than the same data give as RALF: with constant binning nothing is divided by a
  // bin width, so the last channel stays a point.
  ASSERT_EQ(p.n_points, 25);
  EXPECT_FLOAT_EQ(p.x_min, 1000.0f);  // 32000 / 32
  EXPECT_FLOAT_EQ(p.x[0], p.x_min);
  EXPECT_NEAR(p.step, 10.0f, 1e-4);  // 320 / 32
  // The last of the 25 points: 1000 + 24 * 10.
  EXPECT_NEAR(p.x_max, 1240.0f, 1e-3);
}

// Counts per second without "_STEPTIME": a time of one second, no division by an unset time.
TEST(Pattern_Readers, Uxd_Counts_Per_Second_Without_A_Step_Time) {
  const std::string path = Write_Temp("cps", ".uxd", "_2THETA=10\n_STEPSIZE=0.1\n_2THETACPS\n10.0 5\n10.1 6\n10.2 7\n");
  Diffraction_Pattern p;
  Read_Pattern_File(path, p, std::string_view("SOCABIM"));
  ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
  ASSERT_EQ(p.n_points, 3);
  // A time of one second leaves the rates as they are and makes each variance equal to its rate. A
  // time of zero would show up here as an infinity or a NaN.
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(p.y[k], 5.0f + static_cast<float>(k));
    EXPECT_FLOAT_EQ(p.sigma[k], 5.0f + static_cast<float>(k));  // variance counts / 1 s
  }
}

TEST(Pattern_Readers, Early_Ending_Cif_Data_Give_The_Points_They_Hold) {
  std::vector<std::string> lines = pattern_tests::File_Lines(Fixture("pattern.cif"));
  // Relies on the fixture ending with one line for each point and nothing after them; lines added
  // at its end would change how many points are left.
  lines.resize(lines.size() - 15);  // ten of the 25 points remain
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  const std::string path = Write_Temp("short", ".cif", text);
  Diffraction_Pattern p;
  Read_Pattern_File(path, p, std::string_view("CIF"));
  ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
  EXPECT_EQ(p.n_points, 10);
  // The end of the range follows the last point read, 10.0 + 9 * 0.05 = 10.45, and not the 11.2 of
  // the complete file.
  EXPECT_NEAR(p.x_max, 10.45f, 1e-4);
}

// The split falls after the last separator of either kind, and the separator stays with the
// directory. The same two strings are passed each time, so each call must overwrite what the one
// before left.
TEST(Pattern_Readers, Paths_Split_At_Either_Separator) {
  std::string name, dir;
  Split_Pattern_Path("c:\\data\\run1.dat", name, dir);
  EXPECT_EQ(name, "run1.dat");
  EXPECT_EQ(dir, "c:\\data\\");
  Split_Pattern_Path("/home/x/run1.dat", name, dir);
  EXPECT_EQ(name, "run1.dat");
  EXPECT_EQ(dir, "/home/x/");
  // A bare name has no directory to return, so a fixed one is given: a dot and a backslash, not an
  // empty string.
  Split_Pattern_Path("run1.dat", name, dir);
  EXPECT_EQ(dir, ".\\");
}

// The path is repeated in the message exactly as it was passed. No mode word is given, so the
// check also covers the overload without one.
TEST(Pattern_Readers, Missing_File_Is_Reported) {
  Diffraction_Pattern p;
  Read_Pattern_File("/nonexistent/none.dat", p);
  EXPECT_TRUE(Pattern_Error);
  EXPECT_EQ(Pattern_Error_Message, " The file /nonexistent/none.dat doesn't exist");
}

}  // namespace
}  // namespace quellix::patterns
