// The profile-file reader on files of every layout, against values taken back from the files by
// numpy (scripts/reference/make_prf_reader_fixtures.py), and on broken files; the raw multi-detector reader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plotter_state.h"
#include "prf_reader.h"

namespace fs = std::filesystem;
using namespace vistrell;

namespace {

// The root folder comes from the build. Each fixture is a pair with one base name: the .prf given
// to the reader and the .ref with the expected values.
const fs::path Fixtures = fs::path(TARNVALE_TEST_DATA) / "plotter" / "prf";

// What one .ref file says the reader must find. Columns are kept by name, so a file may carry more
// of them than a test looks at.
struct Reference {
  std::string scat_var, title;
  std::map<std::string, std::vector<double>> arrays;
  struct Refl {
    int phase;
    long long code;
    double pos;
    std::string label;
  };
  std::vector<Refl> refl;
  // Region limits in one flat list, low and high in turn.
  std::vector<double> excl;
  // Stays at -1 when the file has no temperature line; the title and temperature checks are then
  // left out.
  double temperature = -1;
};

// Each line starts with a key that decides how the rest is read. A file that cannot be opened
// gives an empty Reference, and the later lookup of "x" then throws, so a lost fixture cannot pass
// unnoticed.
Reference Load_Reference(const fs::path& file) {
  Reference r;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "scat_var") {
      s >> r.scat_var;
    } else if (key == "title") {
      // Skips "title" and one blank and keeps the rest exactly, including further blanks. A line
      // with the bare word would be too short and throw.
      r.title = line.substr(6);
    } else if (key == "temperature") {
      s >> r.temperature;
    } else if (key == "refl") {
      int n = 0;
      s >> n;
      // The count is tested before a line is taken, so the line after the last reflection is left
      // for the outer loop.
      for (int k = 0; k < n && std::getline(in, line); ++k) {
        const std::size_t bar = line.find('|');
        std::istringstream f(line.substr(0, bar));
        Reference::Refl e{};
        f >> e.phase >> e.code >> e.pos;
        // Taken as it stands after the bar, because the blanks inside and in front of a label are
        // part of what is compared.
        e.label = line.substr(bar + 1);
        r.refl.push_back(e);
      }
    } else {
      // Any other key names a list of numbers, which ends at the first word that is not one.
      std::vector<double> values;
      double v;
      while (s >> v) values.push_back(v);
      if (key == "excl") r.excl = values;
      else r.arrays[key] = values;
    }
  }
  return r;
}

// The process number in the name keeps test programs that run at the same time apart. Calling it
// again is harmless, as an existing folder is accepted.
fs::path Scratch() {
  const fs::path dir = fs::temp_directory_path() / ("prf_reader_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

// The stream is a temporary, closed at the end of its statement, so the text is on disk before the
// path is returned. Binary mode keeps the line ends as given.
fs::path Write(const std::string& name, const std::string& text) {
  const fs::path file = Scratch() / name;
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

// The pattern and profile that the reader fills belong to the fixture and are kept from one Read
// to the next within a test. Later reads therefore also show that earlier contents are replaced.
class PrfReader : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Plotter_State();
    State().Dir_Separator = "/";
  }
  Diffraction_Pattern pat;
  Profile_PRF_Type prf;
  // A value that no check expects, so a reader that fails to set it is noticed.
  int ierr = 99;
  std::string message;
  // The message is cleared first, so text from an earlier read cannot satisfy a check on this one.
  int Read(const fs::path& file) {
    message.clear();
    Read_Prf_File(file.string(), pat, prf, ierr, message);
    return ierr;
  }
};

TEST_F(PrfReader, EveryLayoutReadsBackTheWrittenColumnsAndDecodedCodes) {
  // The names tell the layout, the scattering variable and the number of phases, so a failure
  // traced by name shows which combination broke.
  const char* names[] = {"plus3_2theta_1phase",   "minus3_tof_2phase",         "plus3_energy_9phase",
                         "plus3_16phase_vectors", "minus3_contributions",      "eight_2theta_3phase",
                         "eight_tof_12phase",     "eight_older_6phase_nounit", "eight_energy_unit2"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const Reference ref = Load_Reference(Fixtures / (std::string(name) + ".ref"));
    ASSERT_EQ(Read(Fixtures / (std::string(name) + ".prf")), 0) << message;
    EXPECT_EQ(prf.kind, "PRF");
    EXPECT_EQ(prf.file_name, std::string(name) + ".prf");
    EXPECT_EQ(prf.directory, Fixtures.string());
    EXPECT_EQ(pat.scat_var, ref.scat_var);
    const auto& x = ref.arrays.at("x");
    ASSERT_EQ(pat.n_points, static_cast<int>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i) {
      // The tolerance is 0.002 up to 1000 and grows with x beyond it: at 5000 it is 0.01. Single
      // precision holds only about seven digits, which matters for large times of flight.
      ASSERT_NEAR(pat.x[i], x[i], 2e-3 * std::max(1.0, std::fabs(x[i]) / 1000)) << "point " << i;
      ASSERT_NEAR(pat.y[i], ref.arrays.at("y")[i], 1e-3);
      ASSERT_NEAR(pat.calc[i], ref.arrays.at("calc")[i], 1e-3);
      ASSERT_NEAR(pat.background[i], ref.arrays.at("background")[i], 1e-3);
    }
    // This has to stop the test on a mismatch, since the loop below indexes the reader's arrays by
    // the reference count. With no reflections the loop is not entered and the optional arrays are
    // not touched.
    ASSERT_EQ(prf.n_refl, static_cast<int>(ref.refl.size()));
    for (std::size_t j = 0; j < ref.refl.size(); ++j) {
      EXPECT_EQ((*prf.refl_phase)[j], ref.refl[j].phase) << "reflection " << j;
      EXPECT_EQ((*prf.refl_code)[j], ref.refl[j].code) << "reflection " << j;
      EXPECT_NEAR((*prf.refl_pos)[j], ref.refl[j].pos, 2e-3) << "reflection " << j;
      EXPECT_EQ((*prf.refl_label)[j], ref.refl[j].label) << "reflection " << j;
    }
    ASSERT_EQ(prf.n_excl * 2, static_cast<int>(ref.excl.size()));
    // Region e has its low limit at 2e and its high limit at 2e + 1 in the flat list.
    for (int e = 0; e < prf.n_excl; ++e) {
      EXPECT_NEAR(prf.excl_min[e], ref.excl[2 * e], 2e-3);
      EXPECT_NEAR(prf.excl_max[e], ref.excl[2 * e + 1], 2e-3);
    }
    if (ref.temperature >= 0) {
      EXPECT_FLOAT_EQ(pat.t_sample, static_cast<float>(ref.temperature));
      EXPECT_EQ(pat.title, ref.title);
    }
    ASSERT_TRUE(prf.n_kvec.has_value());
    // One entry per phase, whatever the layout.
    EXPECT_EQ(static_cast<int>(prf.n_kvec->size()), prf.n_phases);
  }
}

TEST_F(PrfReader, TimeOfFlightAndEnergyKeepTheConversionConstantsAndTicksFollowThePhaseRows) {
  ASSERT_EQ(Read(Fixtures / "minus3_tof_2phase.prf"), 0) << message;
  // For this time-of-flight file the wavelength slots hold conversion constants, 6000 and -1.5,
  // instead of wavelengths.
  EXPECT_FLOAT_EQ(pat.wave[0], 6000.0f);
  EXPECT_FLOAT_EQ(pat.wave[1], -1.5f);
  // Rows at 0 and -trunc(max/16).
  const float m0 =
      std::max(*std::max_element(pat.y.begin(), pat.y.end()), *std::max_element(pat.calc.begin(), pat.calc.end()));
  // The highest value is taken over observed and calculated points together, and the sixteenth of
  // it is cut to a whole number: a maximum of 1000 would give -62, not -62.5.
  EXPECT_FLOAT_EQ(Tick_Offset_Table()[2], -std::trunc(m0 * 0.0625f));
  EXPECT_EQ(pat.x_min, pat.x.front());
  ASSERT_EQ(Read(Fixtures / "plus3_energy_9phase.prf"), 0) << message;
  EXPECT_FLOAT_EQ(pat.wave[0], 12.0f);
  EXPECT_EQ(Last_Phase_Field(), 8 - 9);
  ASSERT_EQ(Read(Fixtures / "plus3_2theta_1phase.prf"), 0) << message;
  // The same pattern object held 12 from the energy file just before, so this also shows that the
  // constant is replaced.
  EXPECT_FLOAT_EQ(pat.wave[0], 1.5406f);
  // The y maximum ignores the points of the excluded region.
  float top = 0;
  // The comparison includes both limits, so a point lying exactly on the edge of the region is
  // excluded as well.
  for (int i = 0; i < pat.n_points; ++i)
    if (!(prf.excl_min[0] <= pat.x[i] && pat.x[i] <= prf.excl_max[0])) top = std::max({top, pat.y[i], pat.calc[i]});
  EXPECT_FLOAT_EQ(pat.y_max, top);
}

TEST(PrfReaderHelpers, PeakShiftAndColumnCount) {
  // The angle is halved and turned into radians: 60 degrees gives 0.5235988. The sum is 0.1 + 0.2
  // * 0.866 + 0.3 * 0.5, about 0.423.
  EXPECT_FLOAT_EQ(Calc_Peak_Shift(60.0f, 0.1f, 0.2f, 0.3f),
                  0.1f + 0.2f * std::cos(0.5235988f) + 0.3f * std::sin(0.5235988f));
  // With the flag set only the constant term is left; the angle plays no part.
  EXPECT_FLOAT_EQ(Calc_Peak_Shift(60.0f, 0.1f, 0.2f, 0.3f, true), 0.1f);
  // The count is one less than the numbers on the line, so eight numbers give 7 and a single word
  // gives 0. The "col=7" and "col=8" messages tested below follow this count, for lines of eight
  // and nine values.
  EXPECT_EQ(Count_Columns("  1  2 3 4 5 6 7 8"), 7);
  EXPECT_EQ(Count_Columns("one"), 0);
  EXPECT_EQ(Count_Columns(""), 0);
}

// A tab-separated file with the given line 2, counts line and further lines.
std::string Tab_File(const std::string& line2, const std::string& counts, const std::string& rest) {
  return "Title: t\n" + line2 + "\n" + counts + "\n" + rest;
}

const std::string Plus3_Heading = " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
// Observed 100 and calculated 90 give the difference 10 in the fourth column.
const std::string Point = "     10.0000\t  100.00\t   90.00\t   10.00\t    5.00\n";
// Announces one phase and two points, so a file built on it needs two point lines before its
// reflections.
const std::string Line2 = "  1      2     1.54060     1.54060     0.00000     0.00000     0.00000    0";

// Each text is sound up to the place where it breaks, and the message names that place. Counts are
// judged before the data they announce: 101 regions are refused although no region line follows,
// and three peaks for two points are refused in the heading.
TEST_F(PrfReader, BrokenFilesGiveTheirMessages) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"empty.prf", "", "ERROR: Reading line 1"},
      {"igor.prf", "IGOR\nWAVES\n", "ERROR: file type IGOR"},
      {"oneline.prf", "title\n", "ERROR: Reading line 2"},
      {"columns.prf", "t\n 1 2 3\n", "Error in number of columns"},
      {"values.prf", "t\n  x      2     1.54060     1.54060     0.00000     0.00000     0.00000    0\n",
       "Error reading (col=7): nphases,npts,lambda1,lambda2, glb1, ..."},
      {"values9.prf", "t\n  1      2     1.54060     1.54060     0.00000     0.00000     0.00000    x    7\n",
       "Error reading (col=8): nphases,npts,lambda1,lambda2, glb1, ..."},
      {"npts.prf", "t\n  1      0     1.54060     1.54060     0.00000     0.00000     0.00000    0\n",
       "ERROR Format Special: npts <= 0"},
      {"counts.prf", Tab_File(Line2, "     1 x", ""), "Error reading: ic, nvk"},
      {"regions.prf", Tab_File(Line2, "     0     0     1", "  abc\n"), "Error reading excluded regions"},
      {"heading.prf", Tab_File(Line2, "     0     0     0", " 2Theta\tYobs\n"),
       "Error! Prf is not => Prf=+3 or Prf=-3!\rLine read:  2Theta\tYobs"},
      {"points.prf", Tab_File(Line2, "     0     0     0", Plus3_Heading + Point + "  *****\n"),
       "Error reading profile for Prf=+3"},
      {"short.prf", Tab_File(Line2, "     1     0     0", Plus3_Heading + Point + Point),
       "Error reading reflections for Prf=+3"},
      {"phases.prf", "t\n 17      2     1.54060     1.54060     0.00000     0.00000     0.00000    0\n",
       "ERROR: number of phases outside 0 to 16"},
      {"manyregions.prf", Tab_File(Line2, "     0     0   101", ""), "ERROR: more than 100 excluded regions"},
      {"contribution.prf",
       Tab_File(Line2, "     1     0     0",
                Plus3_Heading + Point + Point +
                    "     11.0000\t        \t        \t        \t        \t       0\t(  1  0  0)\t  3  1\n"),
       "ERROR: reflection with a contribution code outside 0 to 2"},
      {"vector.prf",
       Tab_File(Line2, "     1     1     0",
                "   0.50000   0.00000   0.00000\n" + Plus3_Heading + Point + Point +
                    "     11.0000\t        \t        \t        \t        \t       0\t(  1  0  0)\t  2  1\n"),
       "ERROR: reflection of a propagation vector its phase does not have"},
      {"eight.prf", "t\n3111   1.0000   0.0000\n  x\n", "ERROR: thmax,thmin,ste,ivers"},
      {"eightnpts.prf", "t\n3111\n  20.000  10.000 0.50000       8       0\n  1      0   1.54060\n",
       "ERROR: npts <= 0"},
      {"eightcodes.prf",
       "t\n3111\n  10.500  10.000 0.50000       8       0\n  1      2   1.54060   1.54060   0.00000   0.00000   0.00000\n"
       "    1    0\n 100.00  100.00\n  90.00   90.00\n 402653312\n",
       "ERROR: loading reflection codes"},
      {"xrfcolon.xrf", "t\nxrft\nline3\nno colon\n", "ERROR: Reading npts in XRF file, ':' is missing!"},
      {"xrfpeaks.xrf", "t\nxrft\nline3\nnpts: 2\nnpeaks: 3\n", "ERROR: more peaks than points in XRF file"},
      {"xrfline.xrf", "t\nxrft\nline3\nnpts: 2\nnpeaks: 0\nhead\n1 2 3 4 5\n1 2 x\n",
       "ERROR: Reading numeric line #     2 in XRF file"},
  };
  // All cases share one pattern and profile, so a read must not depend on what the failed one
  // before it left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(Write(c.name, c.text)), -1);
    EXPECT_EQ(message, c.message);
  }
  EXPECT_EQ(Read(Scratch() / "missing.prf"), -1);
  // Only the start is compared; the text after it is left open.
  EXPECT_EQ(message.substr(0, 8), "ERROR 00");
  // The message is cut to the caller's buffer.
  Read_Prf_File((Scratch() / "missing.prf").string(), pat, prf, ierr, message, 5);
  // A limit of 5 keeps the first five characters.
  EXPECT_EQ(message, "ERROR");
}

TEST_F(PrfReader, AnXrfExtensionChoosesThePeakFitFormAndItsLabels) {
  std::string text =
      "Fit result\nwhatever\n Scattering Variable:    Distance\n Number of points: 4\n Number of peaks : 2\nheadings\n";
  // A line carries a point and, for the first two, also a peak: position, intensity, width and
  // Eta, then an optional text. The last two lines hold points only, which gives four points and
  // two peaks.
  text += "10.0 100 90 10 5 10.02 0 1234.56 0.25 0.5 (1 1 1) first\n";
  text += "10.5 200 190 10 5 10.48 0 99.9 0.3 0.75\n";
  text += "11.0 50 45 5 5\n11.5 60 50 10 5\n";
  ASSERT_EQ(Read(Write("fit.xrf", text)), 0) << message;
  EXPECT_EQ(pat.scat_var, "Distance");
  EXPECT_EQ(pat.legend_x, "Distance (Pixels)");
  EXPECT_EQ(prf.n_refl, 2);
  // The text comes first and the numbers are rounded to fixed widths, so 1234.56 shows as 1234.6.
  // A peak without text, like the second one, starts directly with the numbers.
  EXPECT_EQ((*prf.refl_label)[0], " (1 1 1) first Int.:    1234.6 Fwhm:    0.25 Eta:  0.500");
  EXPECT_EQ((*prf.refl_label)[1], "  Int.:      99.9 Fwhm:    0.30 Eta:  0.750");
  // The peak's own position, not the 10.5 of the point that shares its line.
  EXPECT_FLOAT_EQ((*prf.refl_pos)[1], 10.48f);
  EXPECT_FLOAT_EQ(pat.y_max, 200.0f);
  EXPECT_FLOAT_EQ(pat.x_max, 11.5f);
  // The same name with the extension in capitals is read by its line 2.
  EXPECT_EQ(Read(Write("fit.XRF", text)), -1);
  EXPECT_EQ(message, "Error in number of columns");
}

TEST_F(PrfReader, SingleCrystalFormSkipsUnreadableLines) {
  const std::string text =
      "Single crystal\n Sin(theta)/lambda  Fobs Fcal sigma\n"
      "0.10 100 98 2 0  1 0 -1\n\nbroken line\n0.20 50 52 1 0  2 2 2\n";
  ASSERT_EQ(Read(Write("mono.prf", text)), 0) << message;
  EXPECT_EQ(prf.kind, "MONO");
  EXPECT_EQ(pat.scat_var, "mono");
  ASSERT_EQ(prf.n_refl, 2);
  // The indices are packed into one number: here h = 1 adds 65536 and l = -1 takes away 1, so 1 0
  // -1 adds 65535 to the base.
  EXPECT_EQ((*prf.refl_code)[0], 159416448 + 65536 - 1);
  EXPECT_EQ((*prf.refl_label)[0], " (  1  0 -1) ph: 1");
  // Exactly 18 characters, so no blanks are left at the end of the label.
  EXPECT_EQ((*prf.refl_label)[0].size(), 18u);
  EXPECT_FLOAT_EQ(pat.sigma[1], 1.0f);
  EXPECT_FLOAT_EQ(pat.x_max, 0.2f);
}

TEST_F(PrfReader, DistanceFormReadsPairFilesBesideIt) {
  const fs::path dir = Scratch() / "distance";
  fs::create_directories(dir);
  // Two groups with two distances and one, which makes the three ticks expected below. This file
  // sits beside the .prf and is named there without a folder.
  std::ofstream(dir / "pairs_a.dat") << "pair file\n Number of groups: 2\nheadings\n       2\n       1\n"
                                     << "--\n   Fe-O  second word\n--\n 1 1.9876 0.0 6\n 2 2.1000 0.0 2\n"
                                     << "--\nO-O\n--\n 1 2.8000 0.0 12\n";
  // The second pair file does not exist and must not stop the read. The heading promises 100
  // points, but three good lines come before the malformed one.
  std::ofstream(dir / "distance.prf")
      << "Pair distribution\n# R  G(R)\n Pairs file: pairs_a.dat\n Pairs file: missing.dat\n"
      << " Number of points: 100\nh1\nh2\n1.0 0.1 0.01 0.09\n1.1 0.2 0.01 0.19\n"
      << "1.2 0.3 0.01 0.29\nmalformed\n";
  ASSERT_EQ(Read(dir / "distance.prf"), 0) << message;
  EXPECT_EQ(pat.scat_var, "Distance");
  EXPECT_EQ(pat.n_points, 3);
  // Values are scaled by 1000, so 0.3 in the file becomes 300.
  EXPECT_FLOAT_EQ(pat.y[2], 300.0f);
  // Ranges over the points read only.
  EXPECT_FLOAT_EQ(pat.y_min, 90.0f);
  EXPECT_FLOAT_EQ(pat.x_min, 1.0f);
  ASSERT_EQ(prf.n_refl, 3);
  EXPECT_EQ(prf.n_phases, 2);
  EXPECT_EQ((*prf.refl_label)[0], " d=  1.9876 Fe-O mult=   6");
  EXPECT_EQ((*prf.refl_code)[2], 2);
  // The third distance belongs to the second group, which shows in its code, 2. Its phase is still
  // 1, so the phase does not follow the group.
  EXPECT_EQ((*prf.refl_phase)[2], 1);
  EXPECT_FLOAT_EQ((*prf.refl_pos)[2], 2.8f);
  // More than sixteen pair files are refused.
  std::string many = "t\n# R \n";
  for (int k = 0; k < 17; ++k) many += " Pairs: p.dat\n";
  // Seventeen names, one past the limit. The read is refused for the number of names, although no
  // file p.dat was written for it.
  EXPECT_EQ(Read(Write("many.prf", many + " n: 1\n")), -1);
  EXPECT_EQ(message, "ERROR: more than 16 pair files");
}

TEST_F(PrfReader, TitleTemperatureAndNoReflections) {
  const std::string text = "Title: Sample A TEMP: word\n" + Line2 + "\n     0     0     0\n" + Plus3_Heading + Point +
                           "     10.5000\t  120.00\t  110.00\t   10.00\t    5.00\n";
  ASSERT_EQ(Read(Write("plain.prf", text)), 0) << message;
  // "TEMP:" counts only when a number follows. Here a word does, so the text stays in the title
  // and the temperature is 0. The blank after "Title:" is kept.
  EXPECT_EQ(pat.title, " Sample A TEMP: word");
  EXPECT_EQ(pat.t_sample, 0.0f);
  EXPECT_EQ(prf.n_refl, 0);
  // With no reflections the arrays are left unset instead of empty, so code using them has to look
  // at n_refl, or test them, before dereferencing.
  EXPECT_FALSE(prf.refl_code || prf.refl_kvec || prf.refl_phase || prf.refl_pos || prf.refl_label);
  EXPECT_FLOAT_EQ(pat.x_max, 10.5f);
}

class RawReader : public PrfReader {};

std::string Raw_File(const std::string& efficiencies, const std::string& shifts, const std::string& data) {
  return "raw title\n lambda : 1.5940\n3\n" + efficiencies + "\n" + shifts + "\n6\n7\n8\n9\n10\n11\n12\n" + data;
}

TEST_F(RawReader, DetectorsBecomeProfilesAfterTheLoadedOnes) {
  // Three efficiencies, one of them 0, but only two shifts. A blank line and a bad line lie among
  // the data, so two points per detector remain.
  const fs::path file =
      Write("bank.pa5", Raw_File("2 0 4", "0.5 1.0", "10.0 100 200 400 7\n\n10.5 110 210 410 7\nbad line\n"));
  int n_loaded = 3;
  State().Use_Detector_Efficiencies = true;
  Read_Raw_Detector_File(file.string(), 3, n_loaded, ierr, message);
  ASSERT_EQ(ierr, 0) << message;
  // The count goes in as 3 and comes out as 6: detectors 1 to 3 take slots 4 to 6.
  EXPECT_EQ(n_loaded, 6);
  const Diffraction_Pattern& d1 = State().PAT[4];
  const Diffraction_Pattern& d3 = State().PAT[6];
  EXPECT_EQ(d1.n_points, 2);
  EXPECT_EQ(d1.title, "Detector No.      1 of bank.pa5");
  EXPECT_FLOAT_EQ(d1.wave[0], 1.594f);
  // The shift is subtracted: 10.0 - 0.5.
  EXPECT_FLOAT_EQ(d1.x[0], 9.5f);
  EXPECT_FLOAT_EQ(d1.y[0], 50.0f);               // 100 / 2
  // An efficiency of 0 would otherwise be a divisor.
  EXPECT_FLOAT_EQ(State().PAT[5].y[1], 210.0f);  // efficiency 0 becomes 1
  EXPECT_FLOAT_EQ(d3.x[0], 10.0f);               // a shift the file lacks is 0
  EXPECT_FLOAT_EQ(d3.y[1], 410.0f / 4.0f);
  EXPECT_EQ(State().Prf_Profiles[6].kind, "RAW");
  // Option off: raw counts.
  State().Use_Detector_Efficiencies = false;
  // Back to zero, so this read fills slots 1 to 3 instead of adding after slot 6.
  n_loaded = 0;
  Read_Raw_Detector_File(file.string(), 3, n_loaded, ierr, message);
  ASSERT_EQ(ierr, 0);
  EXPECT_FLOAT_EQ(State().PAT[1].y[0], 100.0f);
  // Header only: profiles without points.
  n_loaded = 0;
  Read_Raw_Detector_File(Write("empty.pa5", Raw_File("1 1 1", "0 0 0", "")).string(), 3, n_loaded, ierr, message);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(State().PAT[2].n_points, 0);
  // With no points the limits stay reversed, the least at the largest number and the greatest at
  // its negative. Taking a minimum or maximum over several profiles then ignores this one.
  EXPECT_EQ(State().PAT[2].x_min, quellix::patterns::Huge_Real);
  EXPECT_EQ(State().PAT[2].x_max, -quellix::patterns::Huge_Real);
}

TEST_F(RawReader, RefusesBrokenHeadersAndSlotsPastTheLimit) {
  int n_loaded = 0;
  Read_Raw_Detector_File(Write("short.pa5", "title\n lambda : 1\n3\n1 1\n").string(), 2, n_loaded, ierr, message);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(message, "ERROR: Reading line #5: detectors shift");
  Read_Raw_Detector_File(Write("header.pa5", "title\n lambda : 1\n3\n1 1\n0 0\n6\n7\n").string(), 2, n_loaded, ierr,
                         message);
  EXPECT_EQ(message, "ERROR: Reading line #8: omega");
  n_loaded = 1990;
  // 20 detectors after 1990 loaded profiles do not fit. The count must stay at 1990, so the
  // refusal leaves no partly added set.
  Read_Raw_Detector_File(Write("ok.pa5", Raw_File("1", "0", "1 2 3\n")).string(), 20, n_loaded, ierr, message);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(n_loaded, 1990);
  EXPECT_EQ(message, "The maximum number of profiles has been attained!");
  Read_Raw_Detector_File((Scratch() / "none.pa5").string(), 2, n_loaded, ierr, message);
  EXPECT_EQ(message, "ERROR 00: File not found");
}

}  // namespace
