// The control files written for the solutions: the question and the menu on the console, the
// background points and excluded regions, and the file read back through the refinement
// program's own control-file reader.
#include <algorithm>
#include <cmath>
#include <regex>

#include "strings/trimming.h"
#include "../refinement/reader_fixture.h"
#include "model/pcr_phase_model.h"
#include "indexing_fixture.h"

namespace {

using namespace pravik_test;

class IndexingControlFile : public tarnvale::testing_support::Work_Directory {};

TEST_F(IndexingControlFile, EachSolutionReadsThroughTheRefinementReader) {
  const fs::path run = Fresh_Folder("pcr");
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/pravik/nacl.prv", run / "nacl.prv");
  ASSERT_EQ(Run_Pravik(run, {"nacl.prv"}, "y\n1\n"), 0);
  const std::string screen = Read(run / "screen.txt");
  EXPECT_NE(screen.find(" => Create PCR input files for Tarnvale? (y/n): "), std::string::npos);
  EXPECT_NE(screen.find("          1  Conventionnal powder diffractometer\n"), std::string::npos);
  EXPECT_NE(screen.find(" ==> nacl_3.pcr file has been created (Tarnvale input file)"), std::string::npos);
  // The tetragonal half cell of the face-centred lattice calculates fewer lines than the cubic
  // cell and has the highest merit: the file of each is named, the cubic one's as that of a
  // higher symmetry.
  EXPECT_NE(
      screen.find(" => The highest figure of merit, M(N) = 54446.2, is that of solution 2 of the table (Tetrag.): "
                  "its files are nacl_2.*\n => Of a higher symmetry, solution 1 (Cubic) has the highest, M(N) = "
                  "39669.5: its files are nacl_1.*\n"),
      std::string::npos)
      << screen;
  EXPECT_NE(screen.find(" ==> nacl_2.pcr holds the solution of the highest figure of merit M(N): start the refinement "
                        "from it\n ==> nacl_1.pcr holds the best solution of a higher symmetry (Cubic): refine it too"),
            std::string::npos)
      << screen;
  const std::string text = Read(run / "nacl_1.pcr");
  // Fifteen background points at the lines, regions around the observed range.
  EXPECT_NE(text.find("\n   0   5   1  15   2   0   1   1   0   0   1   0   0   0   0   0   0   0   1\n"),
            std::string::npos);
  EXPECT_NE(text.find("\n       27.366        0.000\n"), std::string::npos);
  EXPECT_NE(text.find("\n        0.00       17.39\n      137.14      180.00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nP m 3 m" + std::string(25 + 10, ' ') + "<--Space group symbol\n"), std::string::npos);
  EXPECT_NE(text.find("\n 0.10000E-03  0.25   0.0000"), std::string::npos);
  EXPECT_NE(text.find("\n  0.0080 -0.0080  0.0090  0.0000  0.0000   0.00000   0.00000   0\n"), std::string::npos);
  // Plain ASCII (the warning names the Laue group without a code-page byte), the warning lines
  // of one width.
  EXPECT_EQ(std::count_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }), 0);
  const std::string laue = "! >>> WARNING: The following space group corresponds to the Laue group     <<<\n";
  EXPECT_NE(text.find(laue), std::string::npos) << text;
  EXPECT_EQ(laue.size(), 79u);
  ASSERT_EQ(Read_Control_File("nacl_1", text), 0) << Messages();
  EXPECT_EQ(tarnvale::PCR_Patterns[1].Nba, 15);
  EXPECT_NEAR(tarnvale::PCR_Patterns[1].Lambda1, 1.540598f, 1e-6);
  const tarnvale::PCR_Phase_Type& phase = tarnvale::PCR_Phases[1];
  EXPECT_EQ(quellix::strings::Trim_Right_Blanks_Tabs_CR(phase.Magnetic.SpG_Symbol), "P m 3 m");
  EXPECT_NEAR(phase.Cell_Pattern(1, 1), 5.6402f, 1e-4);
  // The orthorhombic solution's file reads too.
  ASSERT_EQ(Read_Control_File("nacl_3", Read(run / "nacl_3.pcr")), 0) << Messages();
  EXPECT_EQ(quellix::strings::Trim_Right_Blanks_Tabs_CR(tarnvale::PCR_Phases[1].Magnetic.SpG_Symbol), "P m m m");
}

// The zero of a control file is the refinement's Zero, 2-theta(observed) = 2-theta(Bragg) + Zero:
// the opposite of the shift the search applies to the lines (a known one, or one refined with
// the cell), so that the refinement starts at the cell and zero found.
TEST_F(IndexingControlFile, ZeroIsTheRefinementsZeroOfTheLines) {
  struct Case {
    const char* name;
    double zero;  // of the lines: 2-theta(observed) = 2-theta(Bragg) + zero
    const char* line4;
  };
  const Case cases[] = {
      {"known_shift", -0.05, "0.03 10.0 0 0.05 0 0 0"},  // the search applies +0.05, refines nothing
      {"refined", 0.03, "0.03 10.0 0 0 1 0 0"},          // no shift applied, the zero refined
  };
  // The rock-salt lines of a = 5.6402 A (F-centred: h, k, l all odd or all even).
  std::vector<double> d;
  for (int s : {3, 4, 8, 11, 12, 16, 19, 20, 24, 27, 32, 35}) d.push_back(5.6402 / std::sqrt(s));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path run = Fresh_Folder(std::string("zero_") + c.name);
    Input_Text input;
    input.line1 = "12 2 1 0 0 0 0 0";
    input.line4 = c.line4;
    input.data = Two_Theta_Lines(d, 1.540598, c.zero);
    std::ofstream(run / "salt.prv") << input.text();
    ASSERT_EQ(Run_Pravik(run, {"salt.prv"}, "y\n1\n"), 0);
    ASSERT_EQ(Read_Control_File("salt_1", Read(run / "salt_1.pcr")), 0) << Messages();
    EXPECT_NEAR(tarnvale::PCR_Patterns[1].GLB[1], c.zero, 0.004) << Read(run / "salt_1.pcr");
    EXPECT_NEAR(tarnvale::PCR_Phases[1].Cell_Pattern(1, 1), 5.6402f, 2e-3);
  }
}

TEST_F(IndexingControlFile, AnswersThatWriteNoFile) {
  const fs::path run = Fresh_Folder("pcr_no");
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/pravik/nacl.prv", run / "nacl.prv");
  ASSERT_EQ(Run_Pravik(run, {"nacl.prv"}, "N\n"), 0);
  EXPECT_FALSE(fs::exists(run / "nacl_1.pcr"));
  EXPECT_NE(Read(run / "pravik04.ini").find("create_PCR_input_file=n\n"), std::string::npos);
  // The next run takes the answer from the settings, asks nothing and says so, naming the file.
  ASSERT_EQ(Run_Pravik(run, {"nacl.prv"}, "y\n1\n"), 0);
  EXPECT_FALSE(fs::exists(run / "nacl_1.pcr"));
  const std::string screen = Read(run / "screen.txt");
  EXPECT_EQ(screen.find("(y/n)"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => Create PCR input files for Tarnvale: n, from the create_PCR_input_file line of "
                        "pravik04.ini\n => (edit that line to change the answer, or delete it to be asked again)\n"),
            std::string::npos)
      << screen;
  fs::remove(run / "pravik04.ini");
  for (const char* option : {"10\n", "0\n", "x\n"}) {
    ASSERT_EQ(Run_Pravik(run, {"nacl.prv"}, std::string("y\n") + option), 0);
    EXPECT_FALSE(fs::exists(run / "nacl_1.pcr")) << option;
  }
  // A resolution file named in the settings that does not open: reported, no control file.
  std::ofstream(run / "pravik04.ini") << "create_PCR_input_file=y\n";
  ASSERT_EQ(Run_Pravik(run, {"nacl.prv"}, "9\nmissing.irf\n"), 0);
  EXPECT_NE(Read(run / "screen.txt").find(" ! ERROR OPENING THE missing.irf FILE !"), std::string::npos);
  EXPECT_FALSE(fs::exists(run / "nacl_1.pcr"));
}

TEST_F(IndexingControlFile, ResolutionFileAndUserResolution) {
  const fs::path run = Fresh_Folder("pcr_irf");
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/pravik/nacl.prv", run / "nacl.prv");
  std::ofstream(run / "d1b.irf") << "title line\n ! comment\nJOBT NEUT\nWAVE 1.594 1.594 0.0\nGEOM PSD 15.0\n"
                                    "PROF 7 0.0 0.0 0.0\nTHRG 10.0 0.1 150.0\n0.15 -0.40 0.35 0.0 0.1 0.0\n";
  ASSERT_EQ(Run_Pravik(run, {"nacl.prv"}, "y\n9\nd1b.irf\n"), 0);
  const std::string text = Read(run / "nacl_1.pcr");
  EXPECT_NE(text.find("\n   1   7   1  15   2   0   1   1   0   1   1"), std::string::npos) << text;
  EXPECT_NE(text.find("\n 1.594000 1.594000  0.0000 40.0000 10.0000"), std::string::npos);
  EXPECT_NE(text.find("\n  10 0.30 1.00 1.00 1.00 1.00   10.0000    0.1000  150.0000     15.00\n"), std::string::npos);
  EXPECT_NE(text.find("\n  0.1500 -0.4000  0.3500  0.0000  0.1000"), std::string::npos);
  EXPECT_NE(text.find("\n  1.0000      0.00"), std::string::npos);
  EXPECT_NE(Read(run / "pravik04.ini").find("irf_file=d1b.irf\n"), std::string::npos);
  // The next run takes both answers from the settings and names the lines they come from.
  fs::remove(run / "nacl_1.pcr");
  ASSERT_EQ(Run_Pravik(run, {"nacl.prv"}), 0);
  EXPECT_TRUE(fs::exists(run / "nacl_1.pcr"));
  EXPECT_NE(
      Read(run / "screen.txt")
          .find(" => Create PCR input files for Tarnvale: y, from the create_PCR_input_file line of pravik04.ini\n"
                " => (edit that line to change the answer, or delete it to be asked again)\n"
                " => Instrument: the resolution file d1b.irf, from the irf_file line of pravik04.ini\n"
                " => (delete that line to choose from the instrument menu again)\n"),
      std::string::npos)
      << Read(run / "screen.txt");
  // The user's own diffractometer: U, V, W typed (cut to 16 characters).
  fs::remove(run / "pravik04.ini");
  ASSERT_EQ(Run_Pravik(run, {"nacl.prv"}, "y\n3\n0.0123 -0.0045 0.0067\n"), 0);
  EXPECT_NE(Read(run / "nacl_1.pcr").find("\n  0.0123 -0.0045  0.0000  0.0000  0.0000"), std::string::npos);
  // A '/' ends a line's numbers ("0.1/2" was a step of 0.1): the line of the resolution file is
  // not used, as one that cannot be read is not, and the screen says so; a line of the
  // background file so written stops the run.
  fs::remove(run / "pravik04.ini");
  std::ofstream(run / "d1b.irf") << "title line\nJOBT NEUT\nWAVE 1.594 1.594 0.0\nGEOM PSD 15.0\n"
                                    "PROF 7 0.0 0.0 0.0\nTHRG 10.0 0.1/2 150.0\n0.15 -0.40 0.35 0.0 0.1 0.0\n";
  ASSERT_EQ(Run_Pravik(run, {"nacl.prv"}, "y\n9\nd1b.irf\n"), 0);
  EXPECT_NE(
      Read(run / "screen.txt").find(" !! A '/' ends the numbers of line 6 of the d1b.irf file: they are not used !!"),
      std::string::npos);
  EXPECT_EQ(Read(run / "nacl_1.pcr").find("   10.0000    0.1000  150.0000"), std::string::npos);
  fs::remove(run / "pravik04.ini");
  std::ofstream(run / "nacl_background.xy") << "20.0 100.0\n40.0 100/2\n";
  EXPECT_EQ(Run_Pravik(run, {"nacl.prv"}, "y\n9\nd1b.irf\n"), 1);
  EXPECT_NE(Read(run / "screen.txt")
                .find(" ! ERROR READING THE nacl_background.xy FILE AT LINE  2: A '/' ENDS ITS NUMBERS!\n"
                      " => Line content: 40.0 100/2"),
            std::string::npos)
      << Read(run / "screen.txt");
  // Widths typed so ("0.0123 0 1/2" was a W of 1) are not used either: no control file.
  fs::remove(run / "nacl_background.xy");
  fs::remove(run / "pravik04.ini");
  fs::remove(run / "nacl_1.pcr");
  EXPECT_EQ(Run_Pravik(run, {"nacl.prv"}, "y\n3\n0.0123 0 1/2\n"), 0);
  EXPECT_NE(Read(run / "screen.txt").find(" !! A '/' ends the numbers of U,V,W: they are not used !!"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(run / "nacl_1.pcr"));
}

// The control file holds the user's start widths with four decimals (F8.4): a width typed finer
// is written rounded, and the screen says so with the value the refinement starts from; one the
// field holds is written as typed, without a word.
TEST_F(IndexingControlFile, TheUsersWidthsAreWrittenWithFourDecimalsAndARoundingIsSaid) {
  const fs::path run = Fresh_Folder("pcr_widths");
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/pravik/nacl.prv", run / "nacl.prv");
  const struct {
    const char* typed;
    const char* written;  // the U V W of the file
    std::vector<std::string> said;
  } cases[] = {
      {"0 0 0.0001", "  0.0000  0.0000  0.0001", {}},
      {"0 0 0.000053",
       "  0.0000  0.0000  0.0001",
       {" => W 5.3e-05 is written 0.0001 in the control files (four decimals): the refinement starts from that "
        "width\n"}},
      {"0.00004 0 0.002", "  0.0000  0.0000  0.0020", {" => U 4e-05 is written 0.0000 in the control files"}},
      // Widths that all round to 0 would give peaks of no width, which the refinement refuses.
      {"0 0 0.00004",
       "  0.0000  0.0000  0.0001",
       {" => W 4e-05 is written 0.0000 in the control files (four decimals)\n",
        " => U, V and W are all 0.0000 as written, and the refinement cannot start from peaks of no width: W is "
        "written 0.0001, the smallest width the field holds"}},
      {"0 0 0", "  0.0000  0.0000  0.0001", {" => U, V and W are all 0.0000 as written"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    fs::remove(run / "pravik04.ini");
    ASSERT_EQ(Run_Pravik(run, {"nacl.prv"}, std::string("y\n3\n") + c.typed + "\n"), 0);
    const std::string text = Read(run / "nacl_1.pcr"), screen = Read(run / "screen.txt");
    EXPECT_NE(text.find("\n" + std::string(c.written) + "  0.0000  0.0000   0.00000"), std::string::npos) << text;
    for (const std::string& line : c.said) EXPECT_NE(screen.find(line), std::string::npos) << screen;
    if (c.said.empty()) {
      EXPECT_EQ(screen.find(" is written "), std::string::npos) << screen;
    }
  }
}

TEST_F(IndexingControlFile, ExpoInputFilesWithTheirDialogue) {
  const fs::path run = Fresh_Folder("expo");
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/pravik/nacl.prv", run / "nacl.prv");
  std::ofstream(run / "pravik04.ini") << "create_PCR_input_file=y\ncreate_expo_input_file=y\n";
  // Solution 1: blank answers; solution 2: a name, "no" (indented) and a blank group, a content;
  // solution 3: the input ends, every answer is blank.
  ASSERT_EQ(Run_Pravik(run, {"nacl.prv"}, "1\n\n\n\nsalt two\n  no\n\nNa4 Cl4\n"), 0);
  EXPECT_EQ(Read(run / "nacl_1_expo.in"),
            "%struct  expo structure\n%job     expo structure\n%init\n%data\n   cont  C4 O6 H9 N1\n"
            "   wave   1.540598\n   cell     5.640200   5.640200   5.640200  90.000000  90.000000  90.000000\n"
            "   space P m 3 m\n   ref2  expo.hkl\n%continue\n");
  const std::string second = Read(run / "nacl_2_expo.in");
  EXPECT_NE(second.find("%struct  salt two\n"), std::string::npos);
  EXPECT_NE(second.find("   space P 21 21 21\n"), std::string::npos);
  EXPECT_NE(second.find("   cont  Na4 Cl4\n"), std::string::npos);
  EXPECT_NE(Read(run / "nacl_3_expo.in").find("   space P m m m\n"), std::string::npos);
  EXPECT_NE(Read(run / "screen.txt").find(" ==> nacl_3_expo.in file has been created (EXPO input file)"),
            std::string::npos);
  const std::string settings = Read(run / "pravik04.ini");
  EXPECT_NE(settings.find("space_group=P m m m\nstructure=expo structure\ncell_content=C4 O6 H9 N1\n"),
            std::string::npos)
      << settings;
}

}  // namespace

namespace {

using namespace pravik_test;

// The Chi2 the refinement shows for the pattern a control file starts from: one cycle, nothing
// refined (the file's ten cycles cut to one); 0 when it shows none.
double Start_Chi2(const fs::path& dir, const std::string& code, const std::string& data) {
  std::string pcr = Read(dir / (code + ".pcr"));
  const std::string cycles = "\n  10 0.30 ";
  if (pcr.find(cycles) == std::string::npos) return 0;
  pcr.replace(pcr.find(cycles), cycles.size(), "\n   1 0.30 ");
  std::ofstream(dir / (code + ".pcr")) << pcr;
  if (quellix::testing_support::Run_Tool(dir, TARNCON_EXE, {code, data}) != 0) return 0;
  const std::string screen = Read(dir / "screen.txt");
  std::smatch m;
  if (!std::regex_search(screen, m, std::regex(R"(Chi2 \(Bragg contrib\.\): *([0-9.]+(E[-+][0-9]+)?))"))) return 0;
  return std::stod(m[1]);
}

// A synchrotron pattern (silicon at 0.459 A, Gaussian peaks 0.01 degree wide, on a flat
// background) indexed from its lines: the control file's laboratory widths (menu option 1, U V W
// 0.008 -0.008 0.009) start the refinement some thirty times above the Chi2 that the
// instrument's own U V W give (option 3, the square of the peaks' width as W), the synchrotron
// option (W 0.002) ten times above it, as the program's page tells a synchrotron user.
TEST_F(IndexingControlFile, ASynchrotronListWantsTheInstrumentsOwnWidths) {
  const double lambda = 0.459, a = 5.43102, fwhm = 0.01, first = 3.0, step = 0.002, last = 30.0;
  std::vector<double> peaks;  // 2-theta of the distinct allowed reflections (F d -3 m)
  for (int s = 1; s < 200; ++s) {
    bool allowed = false;
    for (int h = 0; h * h <= s && !allowed; ++h)
      for (int k = 0; k <= h && h * h + k * k <= s && !allowed; ++k) {
        const int l2 = s - h * h - k * k;
        const int l = static_cast<int>(std::lround(std::sqrt(l2)));
        if (l * l != l2 || l > k) continue;
        const bool odd = h % 2 == 1 && k % 2 == 1 && l % 2 == 1;
        const bool even = h % 2 == 0 && k % 2 == 0 && l % 2 == 0 && (h + k + l) % 4 == 0;
        allowed = odd || even;
      }
    const double sine = lambda * std::sqrt(s) / (2.0 * a);
    if (allowed && sine < 1.0) peaks.push_back(2.0 * std::asin(sine) * 180.0 / M_PI);
  }
  const fs::path run = Fresh_Folder("synchrotron");
  const int n = static_cast<int>(std::lround((last - first) / step)) + 1;
  {
    std::ofstream data(run / "sync.dat");
    data << first << " " << step << " " << last << "\n";
    const double sigma = fwhm / (2.0 * std::sqrt(2.0 * std::log(2.0)));
    for (int i = 0; i < n; ++i) {
      const double x = first + i * step;
      double y = 50.0;
      for (double p : peaks) y += 2000.0 * std::exp(-0.5 * (x - p) * (x - p) / (sigma * sigma));
      data << std::lround(y) << (i % 10 == 9 ? "\n" : " ");
    }
    data << "\n";
  }
  Input_Text input;
  input.header = "# synchrotron\n! DATA FILE: sync.dat\n! INSTRM:  0\n! WAVE: 0.459000 0.459000 1.0\n";
  input.line1 = "12 2 1 0 0 0 0 0";
  input.line3 = "0.459 0 0 0";
  input.line4 = "0.01 10.0 0 0 1 0 0";
  for (int i = 0; i < 12; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%10.4f", peaks[i]);
    input.data.push_back(text);
  }
  const struct {
    const char* what;
    const char* answers;
  } options[] = {{"laboratory (option 1)", "y\n1\n"},
                 {"synchrotron (option 2)", "y\n2\n"},
                 {"the instrument's own (option 3)", "y\n3\n0 0 0.0001\n"},
                 {"widths that round to 0 (option 3)", "y\n3\n0 0 0.00004\n"}};
  double chi2[4] = {0, 0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(options[k].what);
    std::ofstream(run / "sync.prv") << input.text();
    fs::remove(run / "pravik04.ini");
    ASSERT_EQ(Run_Pravik(run, {"sync.prv"}, options[k].answers), 0);
    chi2[k] = Start_Chi2(run, "sync_1", "sync.dat");
    ASSERT_GT(chi2[k], 0.0) << Read(run / "screen.txt");
  }
  // (The files' background, taken at the lines with no height, and their pseudo-Voigt shape keep
  // the third above 1.)
  EXPECT_GT(chi2[0], chi2[1]) << chi2[0] << " " << chi2[1];
  EXPECT_GT(chi2[0], 10.0 * chi2[2]) << chi2[0] << " " << chi2[2];
  EXPECT_GT(chi2[1], 5.0 * chi2[2]) << chi2[1] << " " << chi2[2];
  // The widths that round to 0 start the refinement from the smallest width the file holds.
  EXPECT_EQ(chi2[3], chi2[2]);
}

}  // namespace
