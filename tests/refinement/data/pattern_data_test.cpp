// Read_Pattern_Data on a file of every data-format code, point for point against the profile
// the fixture script wrote; files shared by consecutive patterns; thinning; the tail; and the
// broken files that must stop the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "../../common/installed.h"
#include "../../common/temp_path.h"
#include "data/pattern_data.h"
#include "messages/message_boxes.h"
#include "data/resolution_file.h"
#include "model/pcr_model.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_units.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "system/units.h"

namespace tarnvale {
namespace {

std::string Fixture(const std::string& name) { return std::string(TARNVALE_TEST_DATA) + "/patterns/" + name; }

std::vector<float> Counts(int n = 25, int peak = 12) {
  std::vector<float> y;
  for (int i = 0; i < n; ++i)
    y.push_back(100.0f + static_cast<float>(std::nearbyint(900.0 * std::exp(-std::pow((i - peak) / 3.0, 2)))));
  return y;
}

std::vector<float> Deviations() {
  std::vector<float> s;
  for (float y : Counts()) s.push_back(static_cast<float>(std::nearbyint(std::sqrt(y) * 10.0) / 10.0));
  return s;
}

std::string Read_Text(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines_Of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A run of `patterns` patterns, each reading `path` (its extension split off) with code `ins`.
void Set_Up_Run(int patterns, const std::string& path, int ins, int max_points = 5000) {
  quellix::system::Close_All_Units();
  for (auto& p : PCR_Patterns) p = PCR_Pattern_Type{};
  for (auto& irf : IRF) irf = IRF_Type{};
  PCR = PCR_Control_Type{};
  PCR.NPATT = patterns;
  Run_Dimensions.MaxPOINT = max_points;
  Run_Dimensions.MaxREFLX = 10;
  Run_Dimensions.MaxPARAM = 10;
  Run_Dimensions.MaxOVERL = 10;
  Allocate_Dynamic_Arrays(PCR.NPATT);
  Pattern_Reader.Keep_Data_File_Open = false;
  Run_Error = false;
  const std::filesystem::path file(path);
  for (int n = 1; n <= patterns; ++n) {
    Data_File(n) = (file.parent_path() / file.stem()).string();
    Data_Ext(n) = file.extension().string();
    PCR_Patterns[n].Ins = ins;
    PCR_Patterns[n].Job = 0;
  }
}

float Y(int i, int n = 1) { return Pattern_Arrays.Y(i, n); }
float VAR(int i, int n = 1) { return Pattern_Arrays.VAR(i, n); }
float TXV(int i, int n = 1) { return Pattern_Arrays.TXV(i, n); }

struct Code_Case {
  const char* file;
  int ins;
  int npts;
  float thmin;
  float step;
  std::function<float(int, float, float)> y;  // point i (0-based), the profile's count and deviation
  std::function<float(int, float, float)> var;
};

float Same(int, float y, float) { return y; }
float Square(int, float, float s) { return s * s; }

TEST(Read_Pattern_Data, Every_Code_Reads_The_Profile_Its_File_Holds) {
  const float mean_time = (13.0f + 24.0f) / 25.0f;
  const float times[2] = {1.0f, 2.0f};
  const std::vector<Code_Case> cases = {
      {"free.dat", 0, 25, 10.0f, 0.05f, Same, Same},
      {"ka7old.dat", 1, 25, 10.0f, 0.05f, Same, [](int, float y, float) { return y / 2.0f; }},
      {"code3.dat", 3, 25, 10.0f, 0.05f, Same, Same},
      {"nls.dat", 4, 25, 10.0f, 0.05f, Same, Square},
      {"pb5.dat", 5, 25, 10.0f, 0.05f, Same, Square},
      {"ka7.dat", 6, 20, 10.0f, 0.1f, Same, [](int, float y, float) { return 2.0f * y; }},
      {"code7.dat", 7, 25, 10.0f, 0.05f, Same, [](int, float, float s) { return std::max(0.5f * s * s, 1.0f); }},
      {"dmc.dat", 8, 25, 10.0f, 0.05f, Same, Square},
      {"pattern.uxd", 9, 25, 10.0f, 0.05f, Same, Same},
      {"pattern.xys", 10, 25, 10.0f, 0.05f, Same, Square},
      {"timevar.dat", 11, 25, 10.0f, 0.05f, [&](int i, float y, float) { return mean_time * y / times[i % 2]; },
       [&](int i, float y, float) { return mean_time * y / times[i % 2]; }},
      {"std.gsa", 12, 25, 10.0f, 0.05f, Same, [](int, float y, float) { return y / 2.0f; }},
      {"esd.gsa", 12, 25, 10.0f, 0.05f, Same, Square},
      {"pattern.csv", 13, 25, 10.0f, 0.05f, Same, Same},
      {"pattern.udf", 13, 25, 10.0f, 0.05f, Same, Same},
      {"pattern.xrdml", 13, 25, 10.0f, 0.05f, [](int, float y, float) { return 3.0f * y; },
       [](int, float y, float) { return 3.0f * y; }},
      {"pattern.jcp", 13, 25, 10.0f, 0.05f, Same, Same},
  };
  const std::vector<float> y0 = Counts();
  const std::vector<float> s0 = Deviations();
  for (const Code_Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " code " + std::to_string(c.ins));
    Set_Up_Run(1, Fixture(c.file), c.ins);
    ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
    const PCR_Pattern_Type& p = PCR_Patterns[1];
    ASSERT_EQ(p.NPTS, c.npts);
    EXPECT_NEAR(p.Thmin, c.thmin, 1e-4);
    EXPECT_NEAR(p.Step, c.step, 1e-4);
    for (int i = 1; i <= c.npts; ++i) {
      const std::size_t k = i - 1;
      EXPECT_NEAR(TXV(i), c.thmin + static_cast<float>(i - 1) * c.step, 1e-3) << i;
      const float ye = c.y(i - 1, y0[k], s0[k]);
      const float ve = c.var(i - 1, y0[k], s0[k]);
      EXPECT_NEAR(Y(i), ye, 1e-3f * std::fabs(ye) + 1e-3f) << i;
      EXPECT_NEAR(VAR(i), ve, 2e-3f * std::fabs(ve) + 1e-3f) << i;
    }
    // The tail: one more abscissa behind the last point, the largest intensity of this pattern.
    EXPECT_NEAR(TXV(c.npts + 1), 2.0f * TXV(c.npts) - TXV(c.npts - 1), 1e-4);
    float y_max = -1e30f;
    for (int i = 1; i <= c.npts; ++i) y_max = std::max(y_max, Y(i));
    EXPECT_FLOAT_EQ(p.Ymax, y_max);
    EXPECT_FALSE(Pattern_Reader.Keep_Data_File_Open);
  }
}

TEST(Read_Pattern_Data, Multidetector_And_Calibrated_Formats) {
  Set_Up_Run(1, Fixture("code2.dat"), 2);
  ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
  const PCR_Pattern_Type& p = PCR_Patterns[1];
  EXPECT_EQ(p.NPTS, 400);
  EXPECT_FLOAT_EQ(p.Thmin, 10.0f);
  EXPECT_FLOAT_EQ(p.Thmax, 89.8f);
  const std::vector<float> cells = Counts(400, 200);
  EXPECT_FLOAT_EQ(Y(1), cells[1]);  // the end cells take their neighbours' counts
  EXPECT_FLOAT_EQ(Y(201), cells[200]);
  EXPECT_EQ(p.Numor, 4711);

  Set_Up_Run(1, Fixture("code-4.dat"), -4);
  ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
  EXPECT_EQ(PCR_Patterns[1].NPTS, 21);
  const std::vector<float> y0 = Counts();
  const float f = 1.0f - 2.4621e-6f * y0[5];
  EXPECT_NEAR(Y(6), y0[5] / f, 1e-3);
  EXPECT_NEAR(VAR(6), y0[5] / (f * f), 1e-3);
  EXPECT_NEAR(Y(12), y0[0] / (1.0f - 2.4621e-6f * y0[0]), 1e-3);  // first kept point of the second set
}

TEST(Read_Pattern_Data, Consecutive_Patterns_Read_Consecutive_Banks) {
  Set_Up_Run(3, Fixture("banks.isis"), 14);
  const std::vector<float> y0 = Counts();
  for (int n = 1; n <= 3; ++n) {
    ASSERT_EQ(Read_Pattern_Data(n), Read_Status::Done);
    EXPECT_EQ(Pattern_Reader.Keep_Data_File_Open, n < 3) << n;
    const PCR_Pattern_Type& p = PCR_Patterns[n];
    ASSERT_EQ(p.NPTS, 25) << n;
    EXPECT_FLOAT_EQ(p.Thmin, 1000.0f * static_cast<float>(n));
    EXPECT_NEAR(Y(13, n), y0[12] * static_cast<float>(n), 1e-3);  // fac_y 1.0 in the header
    EXPECT_FLOAT_EQ(p.Tsamp, 295.0f);
  }
  Set_Up_Run(2, Fixture("tof2.gsa"), 12);
  PCR_Patterns[1].Job = PCR_Patterns[2].Job = -1;
  ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
  EXPECT_TRUE(Pattern_Reader.Keep_Data_File_Open);
  ASSERT_EQ(Read_Pattern_Data(2), Read_Status::Done);
  EXPECT_FALSE(Pattern_Reader.Keep_Data_File_Open);
  EXPECT_FLOAT_EQ(PCR_Patterns[2].Thmin, 2000.0f);
  EXPECT_NEAR(Y(13, 2), 2.0f * y0[12], 1e-3);
}

TEST(Read_Pattern_Data, Each_Bank_Decides_Its_Own_Binning) {
  // Bank 1 is binned (RALF: counts per 10 us bin), bank 2 is point data: only bank 1 is divided.
  const std::string path = quellix::testing_support::Unique_Temp_Path("ralf", ".isis");
  std::ofstream(path) << "title\nfac_y 1.0\nBANK 1 RALF\n1000 50 1\n1010 60 1\n1020 70 1\n"
                         "BANK 2\n2000 50 1\n2010 60 1\n2020 70 1\n";
  Set_Up_Run(2, path, 14);
  ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
  ASSERT_EQ(Read_Pattern_Data(2), Read_Status::Done);
  EXPECT_FLOAT_EQ(Y(1, 1), 5.0f);
  EXPECT_FLOAT_EQ(VAR(1, 1), 0.01f);
  EXPECT_FLOAT_EQ(Y(1, 2), 50.0f);
  EXPECT_FLOAT_EQ(VAR(1, 2), 1.0f);
}

TEST(Read_Pattern_Data, Gsas_Alt_Ralf_Bank_Of_Time_Of_Flight) {
  Set_Up_Run(1, Fixture("alt.gsa"), 12);
  PCR_Patterns[1].Job = -1;
  ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
  const PCR_Pattern_Type& p = PCR_Patterns[1];
  EXPECT_EQ(p.NPTS, 24);  // the last channel closes the last bin
  EXPECT_EQ(p.Constant_Step, 0);
  const std::vector<float> y0 = Counts();
  for (int i = 1; i <= 24; ++i) {
    EXPECT_NEAR(TXV(i), 1000.0f + 10.0f * static_cast<float>(i - 1), 1e-3);
    EXPECT_NEAR(Y(i), y0[i - 1] / 10.0f, 1e-3);  // 1000 * (y/1000) / 10 us
  }
}

TEST(Read_Pattern_Data, Thinning_Keeps_Every_Ste_Th_Point) {
  Set_Up_Run(1, Fixture("free.dat"), 0);
  PCR_Patterns[1].Ste = 3;
  ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
  const PCR_Pattern_Type& p = PCR_Patterns[1];
  EXPECT_EQ(p.NPTS, 8);
  EXPECT_NEAR(p.Step, 0.15f, 1e-6);
  EXPECT_NEAR(p.Thmax, 10.0f + 7.0f * 0.15f, 1e-5);
  EXPECT_FLOAT_EQ(Y(2), Counts()[3]);
  // Ymax over the eight points only, not what lies behind them.
  float y_max = 0.0f;
  for (int i = 1; i <= 8; ++i) y_max = std::max(y_max, Y(i));
  EXPECT_FLOAT_EQ(p.Ymax, y_max);
}

TEST(Read_Pattern_Data, Real_Measured_Files_Read_Point_For_Point) {
  for (const char* path : {"/usr/share/fityk/samples/SiC_Zn.dat", "/usr/share/fityk/samples/nacl01.dat"}) {
    ASSERT_TRUE(quellix::testing_support::Installed(path, "fityk"));
    std::vector<std::pair<float, float>> points;
    std::ifstream in(path);
    for (float x, y; in >> x >> y;) points.emplace_back(x, y);
    Set_Up_Run(1, path, 10);
    ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
    ASSERT_EQ(PCR_Patterns[1].NPTS, static_cast<int>(points.size())) << path;
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_FLOAT_EQ(TXV(static_cast<int>(i) + 1), points[i].first);
      EXPECT_FLOAT_EQ(Y(static_cast<int>(i) + 1), std::max(points[i].second, 1.0e-5f));
    }
  }
}

TEST(Read_Pattern_Data, Fox_Tutorial_Counts_Read_As_Code_0) {
  // objcryst-fox's tutorial pattern: first x, step, last x, then the counts, ten to a line. Debian
  // ships it among the package's documents only: a machine whose dpkg leaves out /usr/share/doc
  // lacks it and fails here.
  const char* gz = "/usr/share/doc/objcryst-fox/example/tutorial-cimetidine/cime.dat.gz";
  ASSERT_TRUE(quellix::testing_support::Installed(gz, "objcryst-fox"));
  std::string text;
  gzFile in = gzopen(gz, "rb");
  ASSERT_NE(in, nullptr);
  char buffer[65536];
  for (int got; (got = gzread(in, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  gzclose(in);
  const std::string path = quellix::testing_support::Unique_Temp_Path("cime", ".dat");
  std::ofstream(path) << text;
  std::istringstream numbers(text);
  float first = 0, step = 0, last = 0;
  numbers >> first >> step >> last;
  std::vector<float> counts;
  for (float v; numbers >> v;) counts.push_back(v);
  Set_Up_Run(1, path, 0, 70000);
  ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
  const int expected = static_cast<int>((last - first) / step + 1.5f);
  ASSERT_EQ(PCR_Patterns[1].NPTS, expected);
  ASSERT_GE(counts.size(), static_cast<std::size_t>(expected));
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Thmin, first);
  for (int i = 1; i <= expected; ++i) EXPECT_FLOAT_EQ(Y(i), counts[i - 1]) << i;
}

TEST(Read_Pattern_Data, Xrdml_As_Xrayutilities_Reads_It) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_data/xrdml_xrayutilities.txt");
  ASSERT_TRUE(in);
  std::vector<std::pair<float, float>> points;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    float x, y;
    s >> x >> y;
    points.emplace_back(x, y);
  }
  Set_Up_Run(1, Fixture("pattern.xrdml"), 13);
  ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
  ASSERT_EQ(PCR_Patterns[1].NPTS, static_cast<int>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(TXV(static_cast<int>(i) + 1), points[i].first, 1e-5);
    EXPECT_FLOAT_EQ(Y(static_cast<int>(i) + 1), points[i].second);
  }
}

// Broken files: the reader stops with its message on the stop box and returns Stopped (the run's
// caller ends it with Exit_Stopped; the process tests of tarncon check that status).
struct Broken_Case {
  const char* extension;
  int ins;
  const char* text;
  const char* message;
  int max_points;
};

// The text of the last stop box shown.
std::string Stop_Box_Text;

void Keep_Stop_Box_Text() {
  quellix::messages::Message_Backend backend = quellix::messages::Console_Backend();
  backend.Show_Box = [](quellix::messages::Box_Kind, std::string_view, std::string_view text) {
    Stop_Box_Text.assign(text);
  };
  quellix::messages::Set_Message_Backend(backend);
}

TEST(Read_Pattern_Data, Broken_Files_Stop_The_Reading) {
  std::string eight_titles;
  for (int i = 0; i < 8; ++i) eight_titles += "title line\n";
  const std::vector<Broken_Case> cases = {
      {".dat", 99, "10 0.1 11\n", "Invalid INSTR parameter", 5000},
      {".dat", 0, eight_titles.c_str(), "check your instr parameter", 5000},
      {".dat", 0, "! only comments\n", "End of file", 5000},
      {".dat", 0, "10.0 0.05 20.0\n1 2 3\n", "Too many points", 100},
      {".dat", 0, "10.0 0.0 20.0\n1 2 3\n", "the step must be positive", 5000},
      {".dat", 1, "10.0 0.05 20.0\n", "Too many points", 100},
      // Counters and counts: a free-format file of counts is refused at its first record, a
      // record out of layout further on by its number.
      {".dat", 1, "10.0 0.1 11.0\n100 200 300 400 500 600 700 800 900 1000 1100\n", "record 1 of counters and counts",
       5000},
      {".dat", 1, "10.0 0.1 11.0\n   120   130   140   150   160   170\n", "record 1 of counters and counts", 5000},
      {".dat", 1,
       "10.0 0.1 12.0\n 1   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100\n"
       " 1   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100\n",
       "record 2 of counters and counts", 5000},
      {".dat", 1, "10.0 0.1 10.2\nx1   100 1   100 1   100\n", "record 1 of counters and counts", 5000},
      {".txt", 13, "x\n", "Unknown extension of a PANalytical data file", 5000},
      // A point count (beyond the run's arrays) without an XYDATA section after it stores no
      // points; the count alone once had the minimum variances written past the data columns.
      {".jcp", 13, "## TITLE= no data\n## FIRSTX= 10.000\n## DELTAX= 0.050\n## NPOINTS= 90000\n## END=\n",
       "fewer than two points", 5000},
      {".uxd", 9, "_2THETA=10\n_STEPSIZE=0.1\n_COUNTS\n1 2 3 4 5 6 7 8 9 10 11 12\n", "Too many points", 10},
      {".xys", 10, "XYDATA\nA\nB\nC\nD\nINTER 1.0 1.0 1 0.0\n10 1 1\n11 2 1\n", "interpolation step must be positive",
       5000},
      {".dat", 10, "10 5 1\n", "fewer than two points", 5000},
      {".isis", 14, "title\nno banks here\n", "no BANK line", 5000},
      {".isis", 14, "title\nBANK 1 RALF\n10 1 1\n10 2 1\n", "RALF bin without positive width", 5000},
      {".isis", 14, "title\n# with Y multiplied by the bin widths.\nBANK 1\n1000 5 1\n1010 6 1\n1005 7 1\n",
       "a bin without positive width", 5000},
      {".gsa", 12, "t\nBANK 1 5 1 CONST 1000 5 0 0 XYZ\n", "Unknown DATTYP", 5000},
      // GSAS's x-y-sigma layout of constant wavelength is read by no code: named, with the way to
      // code 10, by code 12, its BANK line within the first seven lines or beyond them.
      {".gsa", 12, "t\nBANK 1 2 2 CONS 1000 5 0 0 FXYE\n1000 10 1\n1005 11 1\n",
       "FXYE layout (x, y, sigma a line), which is not read: convert it to x, y, sigma columns (Ins 10, x centidegrees"
       " / 100)",
       5000},
      {".gsa", 12, "t\n#\n#\n#\n#\n#\n#\n#\n#\nBANK 1 2 2 CONS 1000 5 0 0 FXYE\n1000 10 1\n1005 11 1\n",
       "FXYE layout (x, y, sigma a line), which is not read: convert it to x, y, sigma columns (Ins 10, x centidegrees"
       " / 100)",
       5000},
      {".dat", -4, "XXXXXtitle\n       1    1000         0\n", "unknown layout code", 5000},
      {".dat", -4,
       "OCT85title\n       2    1000         0\n   10.00    0.05   10.05    1.00    0.00    0.00\n"
       "                            100    1000\n                            100    1000\n"
       "   10.50    0.05   10.00    1.00    0.00    0.00\n",
       "a set ends before it starts", 5000},
      {".dat", 11, "t\na\nb\nc\n10.0 0.1 10.2\n     1    10     0    10     1    10\n", "Zero time", 5000},
  };
  Keep_Stop_Box_Text();
  for (const Broken_Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = quellix::testing_support::Unique_Temp_Path("broken", c.extension, false);
    std::ofstream(path) << c.text;
    Set_Up_Run(1, path, c.ins, c.max_points);
    Stop_Box_Text.clear();
    EXPECT_EQ(Read_Pattern_Data(1), Read_Status::Stopped);
    EXPECT_NE(Stop_Box_Text.find(c.message), std::string::npos) << Stop_Box_Text;
  }
  quellix::messages::Set_Message_Backend(quellix::messages::Console_Backend());
}

// Every reader checks the point limit before it stores a point beyond it.
TEST(Read_Pattern_Data, Every_Format_Refuses_More_Points_Than_The_Run_Holds) {
  const std::vector<std::pair<const char*, int>> files = {
      {"free.dat", 0},     {"ka7old.dat", 1},   {"code2.dat", 2},      {"code3.dat", 3},    {"nls.dat", 4},
      {"pb5.dat", 5},      {"ka7.dat", 6},      {"code7.dat", 7},      {"dmc.dat", 8},      {"pattern.uxd", 9},
      {"pattern.xys", 10}, {"timevar.dat", 11}, {"std.gsa", 12},       {"esd.gsa", 12},     {"alt.gsa", 12},
      {"pattern.csv", 13}, {"pattern.udf", 13}, {"pattern.xrdml", 13}, {"pattern.jcp", 13}, {"code-4.dat", -4},
      {"banks.isis", 14}};
  Keep_Stop_Box_Text();
  for (const auto& [file, ins] : files) {
    SCOPED_TRACE(std::string(file) + " code " + std::to_string(ins));
    Set_Up_Run(1, Fixture(file), ins, 10);
    Stop_Box_Text.clear();
    EXPECT_EQ(Read_Pattern_Data(1), Read_Status::Stopped);
    EXPECT_NE(Stop_Box_Text.find("Too many points"), std::string::npos) << Stop_Box_Text;
  }
  quellix::messages::Set_Message_Backend(quellix::messages::Console_Backend());
}

// A counts line of any length is read whole.
TEST(Read_Pattern_Data, Long_Xrdml_Counts_Line_Is_Read_Whole) {
  constexpr int n = 60000;  // about 300 000 characters on one line
  std::string counts;
  for (int i = 0; i < n; ++i) counts += std::to_string(1000 + i % 7) + " ";
  const std::string path = quellix::testing_support::Unique_Temp_Path("long", ".xrdml");
  std::ofstream(path)
      << "<xrdMeasurement>\n<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10.0</startPosition>\n"
         "<endPosition>69.999</endPosition>\n<intensities unit=\"counts\">"
      << counts << "</intensities>\n</xrdMeasurement>\n";
  Set_Up_Run(1, path, 13, 70000);
  ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
  ASSERT_EQ(PCR_Patterns[1].NPTS, n);
  EXPECT_FLOAT_EQ(Y(n), static_cast<float>(1000 + (n - 1) % 7));
  EXPECT_NEAR(TXV(n), 69.999f, 1e-3);
}

// JCP intensities written without a decimal point keep their value, as the library reads them.
TEST(Read_Pattern_Data, Whole_Number_Jcp_Intensities_Keep_Their_Value) {
  const std::string path = quellix::testing_support::Unique_Temp_Path("whole", ".jcp");
  std::ofstream(path) << "## TITLE= whole numbers\n## FIRSTX= 10.000\n## LASTX= 10.200\n## DELTAX= 0.050\n"
                         "## NPOINTS= 5\n## XYDATA= X++<Y..Y>\n"
                         "   10.000 "
                         "       1234"
                         "       5678"
                         "      910.5"
                         "         42"
                         "          7\n## END=\n";
  Set_Up_Run(1, path, 13);
  ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
  ASSERT_EQ(PCR_Patterns[1].NPTS, 5);
  const float expected[] = {1234.0f, 5678.0f, 910.5f, 42.0f, 7.0f};
  for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(Y(i), expected[i - 1]) << i;
  EXPECT_NEAR(TXV(5), 10.2f, 1e-4);
}

// A data line that does not read ends the points: nothing of it or after it is taken as data.
TEST(Read_Pattern_Data, Failed_Udf_And_Jcp_Lines_End_The_Points) {
  struct Failed_Case {
    const char* file;
    std::string line;  // this line of the fixture is broken
    int npts;
  };
  const std::vector<Failed_Case> cases = {
      {"pattern.udf", "     252,     431,     677,     905,    1000,     905,     677,     431,", 8},
      {"pattern.jcp", "   10.250     104.000    116.000    156.000    252.000    431.000", 5},
  };
  for (const Failed_Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ifstream in(Fixture(c.file));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find(c.line);
    ASSERT_NE(at, std::string::npos);
    text.replace(at + 20, 3, "x?z");
    const std::string path =
        quellix::testing_support::Unique_Temp_Path("failed", std::filesystem::path(c.file).extension().string());
    std::ofstream(path) << text;
    Set_Up_Run(1, path, 13);
    ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
    ASSERT_EQ(PCR_Patterns[1].NPTS, c.npts);
    EXPECT_FLOAT_EQ(Y(c.npts), c.npts == 8 ? 156.0f : 101.0f);  // the last point before the broken line
  }
}

// A code-8 file that ends early: the points read are the pattern; a point without its
// deviation takes its counts as variance.
TEST(Read_Pattern_Data, Code_8_File_Ending_Early_Gives_The_Points_Read) {
  const std::vector<std::string> lines = Lines_Of(Fixture("dmc.dat"));
  ASSERT_EQ(lines.size(), 9u);  // two titles, the range, three lines of counts, three of deviations
  const std::vector<float> y0 = Counts();
  const std::vector<float> s0 = Deviations();
  struct End_Case {
    std::size_t kept_lines;
    int npts, deviations;
  };
  for (const End_Case& e : {End_Case{7, 25, 10}, End_Case{5, 20, 0}}) {
    SCOPED_TRACE(e.kept_lines);
    std::string text;
    for (std::size_t k = 0; k < e.kept_lines; ++k) text += lines[k] + "\n";
    const std::string path = quellix::testing_support::Unique_Temp_Path("short8", ".dat");
    std::ofstream(path) << text;
    Set_Up_Run(1, path, 8);
    ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
    ASSERT_EQ(PCR_Patterns[1].NPTS, e.npts);
    for (int i = 1; i <= e.npts; ++i) {
      const std::size_t k = i - 1;
      EXPECT_FLOAT_EQ(Y(i), y0[k]) << i;
      EXPECT_NEAR(VAR(i), i <= e.deviations ? s0[k] * s0[k] : y0[k], 1e-2f * y0[k]) << i;
    }
  }
}

// ALT data with constant binning: range, step and abscissae all in the same (divided) units.
TEST(Read_Pattern_Data, Gsas_Alt_Const_Range_Agrees_With_Its_Abscissae) {
  std::ifstream in(Fixture("alt.gsa"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = text.find(" RALF ");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 6, " CONST ");
  const std::string path = quellix::testing_support::Unique_Temp_Path("altconst", ".gsa");
  std::ofstream(path) << text;
  Set_Up_Run(1, path, 12);
  ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
  const PCR_Pattern_Type& p = PCR_Patterns[1];
  ASSERT_EQ(p.NPTS, 25);
  EXPECT_FLOAT_EQ(p.Thmin, 1000.0f);  // 32000 / 32
  EXPECT_FLOAT_EQ(p.Step, 10.0f);     // 320 / 32
  EXPECT_FLOAT_EQ(TXV(1), p.Thmin);
  EXPECT_FLOAT_EQ(TXV(25), p.Thmax);
  EXPECT_NEAR(p.Thmax, 1240.0f, 1e-3);
}

// Zero deviations or zero counts never give a zero variance (an infinite weight).
TEST(Read_Pattern_Data, Zero_Deviations_And_Counts_Give_Floored_Variances) {
  struct Zero_Case {
    const char* file;
    int ins;
    std::vector<std::pair<std::string, std::string>> edits;  // every first of the fixture becomes the second
  };
  const std::vector<Zero_Case> cases = {
      {"nls.dat", 4, {{"    10.0", "     0.0"}}},  // code 4, zero deviations from point 1 on
      {"pb5.dat",
       5,
       {{" 1 20000 10000", " 0 20000 10000"}, {"\n100 100 100 100 ", "\n0 0 0 0 "}}},  // no deviations, zero counts
      {"dmc.dat", 8, {{"    10.0", "     0.0"}}},                                      // code 8, zero sigma
      {"timevar.dat", 11, {{"       100", "         0"}}},                             // code 11, zero counts
      {"free.dat", 0, {{"100 100 100 100 101", "0 0 -5 100 101"}}},   // code 0, zero and negative counts
      {"ka7old.dat", 1, {{" 2   100 2   100", " 0     0 2     0"}}},  // code 1, zero counters and counts
  };
  for (const Zero_Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ifstream in(Fixture(c.file));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& [from, to] : c.edits) {
      int changed = 0;
      for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        ++changed;
      }
      ASSERT_GT(changed, 0) << from;
    }
    const std::string path = quellix::testing_support::Unique_Temp_Path("zero", ".dat");
    std::ofstream(path) << text;
    Set_Up_Run(1, path, c.ins);
    ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
    ASSERT_EQ(PCR_Patterns[1].NPTS, 25);
    for (int i = 1; i <= 25; ++i) {
      EXPECT_TRUE(std::isfinite(VAR(i)) && VAR(i) >= 1.0e-5f) << i << " " << VAR(i);
      EXPECT_TRUE(std::isfinite(1.0f / VAR(i))) << i;
    }
  }
}

// A point of zero or negative intensity keeps the variance of its own sigma, scaled as its
// intensity is (its intensity held at the floor 1e-5); a point without a sigma takes the variance
// of one unit of the file's intensity, scaled so too. The time-of-flight banks once gave a point
// below the floor the variance fac_y (1000) whatever its sigma, and the x-y-sigma files 1.
TEST(Read_Pattern_Data, A_Variance_Comes_From_The_Points_Sigma_In_The_Units_Of_Its_Intensity) {
  struct Case {
    const char* name;
    const char* extension;
    int ins;
    std::string text;
    float factor;  // the intensity's scale: fac_y, or that of an INTER line
  };
  const std::string points = "1000 0 2\n1010 50 0\n1020 -3 4\n1030 60 5\n";
  const std::vector<Case> cases = {
      {"bank, fac_y 1", ".gsa", 14, "title\nfac_y 1.0\nBANK 1\n" + points, 1.0f},
      {"bank, fac_y by default", ".gsa", 14, "title\nBANK 1\n" + points, 1000.0f},
      {"bank, fac_y 0 taken as 1", ".gsa", 14, "title\nfac_y 0.0\nBANK 1\n" + points, 1.0f},
      {"x-y-sigma, no heading", ".xys", 10, points, 1.0f},
      {"x-y-sigma, INTER fac_y 2", ".xys", 10, "XYDATA\nA\nB\nC\nD\nINTER 1.0 2.0 0 0.0\n" + points, 2.0f},
  };
  const float read_y[4] = {0.0f, 50.0f, -3.0f, 60.0f}, read_s[4] = {2.0f, 0.0f, 4.0f, 5.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = quellix::testing_support::Unique_Temp_Path("sigma_units", c.extension);
    std::ofstream(path) << c.text;
    Set_Up_Run(1, path, c.ins);
    if (c.ins == 14) PCR_Patterns[1].Job = -1;
    ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
    ASSERT_EQ(PCR_Patterns[1].NPTS, 4);
    for (int i = 0; i < 4; ++i) {
      const float y = c.factor * read_y[i], s = c.factor * (read_s[i] > 0.0f ? read_s[i] : 1.0f);
      EXPECT_FLOAT_EQ(Y(i + 1), std::max(y, 1.0e-5f)) << i;
      EXPECT_FLOAT_EQ(VAR(i + 1), s * s) << i;
    }
  }
  // A bank of POWGEN on logarithmic bins in counts per bin (tests/data/powgen_nac): its point of
  // zero counts at 102863.47 us, sigma 182.538, divided by its bin as every other point.
  Set_Up_Run(1, std::string(TARNVALE_TEST_DATA) + "/powgen_nac/nac_b2.gsa", 14, 2000);
  PCR_Patterns[1].Job = -1;
  ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
  int zero = 0;
  for (int i = 1; i < PCR_Patterns[1].NPTS; ++i)
    if (std::fabs(TXV(i) - 102863.474971f) < 0.01f) zero = i;
  ASSERT_GT(zero, 0);
  const double width = static_cast<double>(TXV(zero + 1)) - TXV(zero);
  const double s = 1000.0 * 182.538019463 / width;
  EXPECT_NEAR(Y(zero), 1.0e-5 / width, 1e-4 * 1.0e-5 / width);
  EXPECT_NEAR(VAR(zero), s * s, 1e-4 * s * s);
  const double next = 1000.0 * 222.781988582 / (static_cast<double>(TXV(zero + 2)) - TXV(zero + 1));
  EXPECT_NEAR(VAR(zero + 1), next * next, 1e-4 * next * next);
}

// Every road of the profile readers refuses a point whose intensity or variance is not a finite
// number, naming the file and the line of that number: NaN or an infinity read (where a format's
// field takes it, or a free-form word the reader would take for the end of its data), a deviation
// whose square single precision cannot hold, an intensity scaled (by a monitor, a time, a step
// time, a bin width) beyond it. Each fixture of the table reads as before without the change.
TEST(Read_Pattern_Data, A_Point_That_Is_Not_A_Finite_Number_Stops_At_Its_Line) {
  struct Case {
    const char* file;
    int ins;
    std::string from, to;  // the first `from` of the fixture becomes `to`
  };
  const std::vector<Case> cases = {
      {"ka7old.dat", 1, " 2   905 2  1000", " 2   nan 2  1000"},                         // counts, NaN
      {"code2.dat", 2, "  5.000   100   100", "  5.000   Inf   100"},                    // an infinity
      {"code3.dat", 3, " 1     905 1    1000", " 1     905 1   1e+39"},                  // beyond single precision
      {"nls.dat", 4, "    10.2    10.8    12.5", "    10.2  1.0e30    12.5"},            // a deviation squared
      {"pb5.dat", 5, "10.0 10.0 10.0 10.0 10.0 10.2", "10.0 10.0 10.0 10.0 10.0 1e30"},  // free-form deviations
      {"ka7.dat", 6, "   677 1   905", "  3e38 1   905"},  // a count times the monitors' ratio
      {"code-4.dat", -4, "                            101    1000", "                            nan    1000"},
      {"code7.dat", 7, "  10.05    100.0  10.0", "  10.05    100.0  1e30"},
      {"dmc.dat", 8, "    26.0    30.1    31.6", "    26.0    30.1     NaN"},
      {"pattern.uxd", 9, "  10.0500      100", "  10.0500      nan"},
      {"pattern.xys", 10, "     100.00000      10.00000", "     100.00000        1.0e30"},
      {"timevar.dat", 11, "     1       100", "     1    3.0e38"},  // a count made per mean time
      {"std.gsa", 12, " 2   905 2  1000", " 2   nan 2  1000"},
      {"esd.gsa", 12, "     905    30.1", "     905  1.0e30"},
      {"alt.gsa", 12, "0.90500.030", "0.90501e+37"},  // a RALF bin's deviation
      {"pattern.xrdml", 13, " 905 1000 905 ", " 905 1e39 905 "},
      {"pattern.udf", 13, "     431,     677,", "     431,     nan,"},
      {"pattern.csv", 13, "10.0500,100", "10.0500,inf"},
      {"pattern.jcp", 13, "    905.000   1000.000", "    905.000        nan"},
      {"banks.isis", 14, "   1010.00    100.000   10.000", "   1010.00    100.000  1.0e+30"},
  };
  Keep_Stop_Box_Text();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " code " + std::to_string(c.ins));
    const std::string text = Read_Text(Fixture(c.file));
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(c.from.size(), c.to.size());
    const int line =
        1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    const std::string extension = std::filesystem::path(c.file).extension().string();
    for (const bool changed : {false, true}) {
      std::string data = text;
      if (changed) data.replace(at, c.from.size(), c.to);
      const std::string path = quellix::testing_support::Unique_Temp_Path("not_finite", extension, false);
      std::ofstream(path) << data;
      Set_Up_Run(1, path, c.ins);
      if (c.ins == 14 || std::string(c.file) == "alt.gsa") PCR_Patterns[1].Job = -1;
      Stop_Box_Text.clear();
      const Read_Status status = Read_Pattern_Data(1);
      if (!changed) {
        EXPECT_EQ(status, Read_Status::Done) << Stop_Box_Text;
        continue;
      }
      EXPECT_EQ(status, Read_Status::Stopped);
      EXPECT_NE(Stop_Box_Text.find(": a point whose intensity or variance (the square of its standard deviation) is "
                                   "not a finite number"),
                std::string::npos)
          << Stop_Box_Text;
      const std::string where = " => Reading of " + path + " stopped at line " + std::to_string(line);
      EXPECT_NE(Stop_Box_Text.find(where), std::string::npos) << Stop_Box_Text << "\n" << where;
    }
  }
  quellix::messages::Set_Message_Backend(quellix::messages::Console_Backend());
}

TEST(Read_Pattern_Data, Short_Banks_And_Failed_Lines_Give_The_Points_Read) {
  // A GSAS bank that ends before NCHAN: NPTS counts what was read.
  const std::string gsas = quellix::testing_support::Unique_Temp_Path("short", ".gsa");
  std::ofstream(gsas)
      << "t\nBANK 1 25 3 CONST 1000 5 0 0 STD\n 1   100 1   200 1   300 1   400 1   500 1   600 1   700 1   800 1   900 1  1000\n"
         " 1   110 1   120\n";
  Set_Up_Run(1, gsas, 12);
  ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
  EXPECT_EQ(PCR_Patterns[1].NPTS, 12);
  EXPECT_FLOAT_EQ(Y(12), 120.0f);
  // A csv file that ends early, and one with a broken line: the points before it.
  const std::string csv = quellix::testing_support::Unique_Temp_Path("short", ".csv");
  std::ofstream(csv) << "No. of points,10\n[Scan points]\nAngle,Intensity\n10.0,5\n10.1,6\n10.2,7\nbroken\n10.4,9\n";
  Set_Up_Run(1, csv, 13);
  ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
  EXPECT_EQ(PCR_Patterns[1].NPTS, 3);
  EXPECT_FLOAT_EQ(TXV(3), 10.2f);
  // UXD counts per second without a step time: counts as given (a step time of 1).
  const std::string uxd = quellix::testing_support::Unique_Temp_Path("cps", ".uxd");
  std::ofstream(uxd) << "_2THETA=10\n_STEPSIZE=0.1\n_2THETACPS\n10.0 5\n10.1 6\n\n10.2 7\n";
  Set_Up_Run(1, uxd, 9);
  ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
  EXPECT_EQ(PCR_Patterns[1].NPTS, 3);  // the blank line adds no point
  EXPECT_FLOAT_EQ(Y(3), 7.0f);
}

// A GSAS bank with fewer points than its BANK line gives is read, and the screen says so with
// both counts: a standard-data bank (code 12) and an x-y-sigma time-of-flight bank (code 14);
// a whole bank, and a bank line of the multi-bank format that gives no count, say nothing.
TEST(Read_Pattern_Data, Gsas_Banks_Shorter_Than_Their_Bank_Line_Are_Named) {
  std::vector<std::string> screen;
  Set_Screen_Line_Writer([&](std::string_view line) { screen.emplace_back(line); });
  struct Case {
    const char* name;
    const char* ext;
    int ins;
    std::string text;
    int npts;
    const char* warning;  // nullptr: none
  };
  std::string fxye = "t\n# 1 Histograms\nBANK 2 7 7 SLOG 1000 1006 0.001 0 FXYE\n";
  for (int i = 0; i < 5; ++i) fxye += std::to_string(1000.0 * std::pow(1.001, i)) + " 10 1\n";
  std::string whole = "t\nBANK 1 3 3 CONST 1000 5 0 0 FXYE\n1000 10 1\n1005 11 1\n1010 12 1\n";
  const std::vector<Case> cases = {
      {"standard data", ".gsa", 12,
       "t\nBANK 1 25 3 CONST 1000 5 0 0 STD\n 1   100 1   200 1   300 1   400 1   500 1   600 1   700 1   800 1   900 1"
       "  1000\n 1   110 1   120\n",
       12, "WARNING: bank 1 of "},
      {"x-y-sigma time of flight", ".gsa", 14, fxye, 5, "WARNING: bank 2 of "},
      {"a whole bank", ".gsa", 14, whole, 3, nullptr},
      {"a bank line without counts", ".isis", 14, "title\nBANK 1\n1000 50 1\n1010 60 1\n1020 70 1\n", 3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = quellix::testing_support::Unique_Temp_Path("short_gsas_" + std::to_string(c.ins), c.ext);
    std::ofstream(path) << c.text;
    Set_Up_Run(1, path, c.ins);
    if (c.ins == 14) PCR_Patterns[1].Job = -1;
    screen.clear();
    ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
    EXPECT_EQ(PCR_Patterns[1].NPTS, c.npts);
    std::string all;
    for (const std::string& l : screen) all += l + "\n";
    if (c.warning) {
      const std::string counts =
          " holds " + std::to_string(c.npts) + " points, its BANK line gives " + std::string(c.ins == 12 ? "25" : "7");
      EXPECT_NE(all.find(c.warning), std::string::npos) << all;
      EXPECT_NE(all.find(counts), std::string::npos) << all;
    } else {
      EXPECT_EQ(all.find("BANK line gives"), std::string::npos) << all;
    }
  }
  Set_Screen_Line_Writer({});
}

// The points of a time-of-flight bank as its file gives them: time of flight, intensity, sigma.
struct File_Point {
  double x, y, s;
};
std::vector<File_Point> Bank_Points(const std::string& text) {
  std::istringstream in(text);
  std::vector<File_Point> points;
  bool data = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("BANK")) data = true;
    else if (data && !line.starts_with("#")) {
      File_Point p{};
      if (std::istringstream(line) >> p.x >> p.y >> p.s) points.push_back(p);
    }
  }
  return points;
}

// A multi-bank time-of-flight file whose header says its intensities are counts per bin (a slice
// of a POWGEN bank on logarithmic bins) gives counts per microsecond: each point divided by the
// width of its bin, computed here from the file's own times of flight. Without that header
// line, on equal bins, or on RALF bins (divided once, as such) the values are not divided again,
// and the listing says what was done.
TEST(Read_Pattern_Data, Counts_Per_Bin_Become_Counts_Per_Microsecond_On_Unequal_Bins) {
  const std::string powgen = Read_Text(Fixture("powgen_per_bin.gsa"));
  const std::string statement = "# with Y multiplied by the bin widths.\n";
  ASSERT_NE(powgen.find(statement), std::string::npos);
  std::string unstated = powgen;
  unstated.erase(unstated.find(statement), statement.size());
  struct Case {
    const char* name;
    std::string text;
    bool divided;  // each point by the width of its bin (the last by the one before it)
    float fac_y;   // the factor of the file
    const char* listed;
  };
  const std::vector<Case> cases = {
      {"per bin, logarithmic bins", powgen, true, 1000.0f,
       "    On bins of unequal widths (2.711 to 2.842 microseconds) they are made counts per microsecond:"},
      {"no statement", unstated, false, 1000.0f,
       " => Intensities on bins of unequal widths (2.711 to 2.842 microseconds) taken as counts per microsecond, as "
       "read:"},
      {"per bin, equal bins",
       "title\n# with Y multiplied by the bin widths.\nfac_y 1.0\nBANK 1\n1000 50 1\n1010 60 2\n"
       "1020 70 3\n",
       false, 1.0f, "    On bins of one width (10.000 microseconds) they are kept as read"},
      {"point data", "title\nfac_y 1.0\nBANK 1\n1000 50 1\n1010 60 2\n1020 70 3\n", false, 1.0f, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = quellix::testing_support::Unique_Temp_Path("per_bin", ".gsa");
    const std::string listing = quellix::testing_support::Unique_Temp_Path("per_bin", ".out");
    std::ofstream(path) << c.text;
    Set_Up_Run(1, path, 14);
    PCR_Patterns[1].Job = -1;
    quellix::system::Open_Unit(Listing_Unit, listing, {quellix::system::File_Status::Replace});
    ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
    quellix::system::Close_Unit(Listing_Unit);
    const std::vector<File_Point> file = Bank_Points(c.text);
    const int n = static_cast<int>(file.size());
    ASSERT_EQ(PCR_Patterns[1].NPTS, n);
    for (int i = 0; i < n; ++i) {
      const double width = i + 1 < n ? file[i + 1].x - file[i].x : file[i].x - file[i - 1].x;
      const double divisor = c.divided ? width : 1.0;
      const double y = c.fac_y * file[i].y / divisor, s = c.fac_y * file[i].s / divisor;
      EXPECT_FLOAT_EQ(TXV(i + 1), static_cast<float>(file[i].x));
      EXPECT_NEAR(Y(i + 1), y, 5e-4 * y) << i;
      EXPECT_NEAR(VAR(i + 1), s * s, 1e-3 * s * s) << i;
      EXPECT_EQ(Pattern_Arrays.IWW(i + 1, 1), std::max(1, static_cast<int>(std::lround(y / (s * s))))) << i;
    }
    const std::string out = Read_Text(listing);
    if (c.listed) {
      EXPECT_NE(out.find(c.listed), std::string::npos) << out;
    } else {
      EXPECT_EQ(out.find("counts per"), std::string::npos) << out;
    }
    EXPECT_EQ(out.find("counts per bin: # with Y") != std::string::npos, c.text.find(statement) != std::string::npos);
  }
  // A RALF bank is divided by its bins once, whatever the header says.
  const std::string path = quellix::testing_support::Unique_Temp_Path("per_bin_ralf", ".isis");
  std::ofstream(path) << "title\n# with Y multiplied by the bin widths.\nfac_y 1.0\nBANK 1 RALF\n1000 50 1\n1010 60 1\n"
                         "1025 70 1\n";
  Set_Up_Run(1, path, 14);
  ASSERT_EQ(Read_Pattern_Data(1), Read_Status::Done);
  EXPECT_FLOAT_EQ(Y(1), 5.0f);
  EXPECT_FLOAT_EQ(Y(2), 4.0f);
}

}  // namespace
}  // namespace tarnvale
