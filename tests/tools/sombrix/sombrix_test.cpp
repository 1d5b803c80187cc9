// The propagation-vector search: file names, the keyword reader, the best list, the parent
// reflections, and whole runs on satellites computed with numpy (scripts/examples/make_sombrix_example.py).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "../../common/tool_process.h"
#include "sombrix.h"
#include "system/units.h"

namespace {

namespace fs = std::filesystem;
namespace sx = sombrix;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

const fs::path Examples = fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/sombrix";
// Holds one .k file per example with the three components of the vector that its satellites were
// computed from.
const fs::path Reference = fs::path(TARNVALE_SOURCE_DIR) / "tests/data/sombrix";

// Reads `text` as the input file in-process; the summary goes to a scratch results file.
int Read_Input(const fs::path& dir, const std::string& text) {
  // The stream is a temporary, closed at the end of the statement, so the text is completely on
  // disk before the reader opens it.
  std::ofstream(dir / "in.sat") << text;
  sx::Input_File = (dir / "in.sat").string();
  namespace sys = quellix::system;
  // The reader writes to the results unit, so the unit has to be open before the call and is
  // closed right after it.
  EXPECT_EQ(
      sys::Open_Unit(sx::Results_Unit, (dir / "in.kup").string(), {sys::File_Status::Replace, sys::File_Action::Write}),
      0);
  // Starts at a value that is not success, so a reader that forgot to set the status would not
  // pass for a good one.
  int error = -1;
  sx::Read_Satellite_Input(error);
  sys::Close_Unit(sx::Results_Unit);
  return error;
}

TEST(SombrixNames, InputAndResultsNamesFromTheArgument) {
  // Only the final extension counts: data/run.v2.sat keeps its .v2 and becomes data/run.v2.kup,
  // while a name without .sat gets both extensions added.
  struct Case {
    const char* argument;
    const char* input;
    const char* results;
  } cases[] = {
      {"run.sat", "run.sat", "run.kup"},
      {"run", "run.sat", "run.kup"},
      {"data/run.v2.sat", "data/run.v2.sat", "data/run.v2.kup"},
      // A dot of a directory is no extension: the argument is a code.
      {"my.data/run", "my.data/run.sat", "my.data/run.kup"},
      {"my.data\\run", "my.data\\run.sat", "my.data\\run.kup"},
  };
  for (const auto& c : cases) {
    sx::Set_File_Names(c.argument);
    EXPECT_EQ(sx::Input_File, c.input) << c.argument;
    EXPECT_EQ(sx::Results_File, c.results) << c.argument;
  }
}

TEST(SombrixReader, KeywordsInAnyCaseWithTheirDefaultsAndConversions) {
  const fs::path dir = Fresh_Tool_Folder("sombrix", "reader");
  // The list before CWTOL is converted with the defaults (lambda 1, tolerance 0.3); it is
  // replaced by the later D_LIST, given in increasing d and so reversed.
  ASSERT_EQ(Read_Input(dir,
                       "title  my test\n"
                       "spgr I a -3 d\nSPGR X\n"
                       "nsol abc\n"
                       "2theta_list 2\n 20.0\n 10.0\n"
                       "cwtol 1.5\n"
                       "Cell 5 6 7 90 95 90\n"
                       "TITLE\tnot a keyword\n"
                       "D_LIST 3\n 2.0\n 3.0\n 4.0\n"
                       "k_range 0 0.5 0 0.5 0 0\nk_div 5 5 5\nharmonic 2\nlong-output\nk_commensurate\n"),
            0);
  const auto& t = sx::Search;
  // The title is stored in capitals with one of the two blanks after the keyword, and filled up to
  // 132 characters. The later line with a tab after TITLE must not replace it.
  EXPECT_EQ(t.title.substr(0, 9), " MY TEST ");
  EXPECT_EQ(t.title.size(), 132u);
  EXPECT_EQ(t.lattice, 4);
  EXPECT_EQ(t.solutions_kept, 10);
  EXPECT_FLOAT_EQ(t.wavelength, 1.5f);
  // CWTOL gave only the wavelength, so the tolerance keeps its default.
  EXPECT_FLOAT_EQ(t.tolerance, 0.3f);
  EXPECT_EQ(t.harmonic, 2);
  EXPECT_EQ(t.output, sx::Output_Level::Long);
  EXPECT_TRUE(t.commensurate_only);
  EXPECT_FLOAT_EQ(t.k_range[5], 0.0f);
  const auto& s = sx::Satellites;
  ASSERT_EQ(s.n, 3);
  // The input lists 2, 3, 4; the stored order is 4, 3, 2, so that 1/d rises: 0.25, 0.333, 0.5.
  const float d[3] = {4.0f, 3.0f, 2.0f};
  float sum = 0;
  for (int i = 0; i < 3; ++i) {
    const float S = 1.0f / d[i];
    EXPECT_FLOAT_EQ(s.S_obs[i], S);
    // Bragg's law turns 1/d back into an angle with the wavelength of CWTOL: for S = 0.25 it is 2
    // asin(1.5 x 0.25 / 2), about 21.61 degrees.
    EXPECT_NEAR(s.x_obs[i], 2.0 * std::asin(1.5 * S / 2.0) * 180.0 / M_PI, 1e-4);
    // This is the tolerance in 2theta carried over to S = 2 sin(theta) / lambda. The root is 2
    // cos(theta), and 360 joins the factor 2 with the change to radians. For S = 0.25 it gives
    // about 0.00343.
    EXPECT_NEAR(s.dS[i], std::sqrt(4.0 - 2.25 * S * S) * 0.3 * M_PI / 360.0 / 1.5, 1e-7);
    sum += s.dS[i] / S;
  }
  // The relative errors are summed, not averaged. Here they are about 0.0137, 0.0101 and 0.0065,
  // so the expected R is about 3.03 and the threshold, twice that, about 6.07.
  EXPECT_NEAR(s.expected_R, 100.0f * sum, 1e-4);
  EXPECT_NEAR(s.threshold, 200.0f * sum, 1e-3);

  // A 2THETA_LIST in decreasing order before CWTOL: reversed, lambda 1 and tolerance 0.3.
  ASSERT_EQ(Read_Input(dir, "CELL 5 5 5 90 90 90\n2THETA_LIST 2\n 30\n 10\nTOFTOL 6000\n"), 0);
  // Reversed, the 10 degree line comes first: theta is 5 degrees and S = 2 sin 5 = 0.1743. The
  // wavelength is 1 again although the previous input set 1.5, so a read must start from the
  // defaults.
  EXPECT_NEAR(sx::Satellites.S_obs[0], 2.0 * std::sin(5.0 * M_PI / 180.0), 1e-6);
  EXPECT_FLOAT_EQ(sx::Satellites.x_obs[1], 30.0f);
  // Half of 2 cos(theta) times 0.3 degrees in radians, about 0.00522. TOFTOL comes after the list
  // in this input and must not change errors already converted.
  EXPECT_NEAR(sx::Satellites.dS[0], std::cos(5.0 * M_PI / 180.0) * 0.3 * M_PI / 180.0, 1e-7);
  EXPECT_FLOAT_EQ(sx::Search.dtt1, 6000.0f);
  // With only dtt1 given, the tolerance becomes 20, the default for times of flight, and no longer
  // 0.3.
  EXPECT_FLOAT_EQ(sx::Search.tolerance, 20.0f);
  EXPECT_TRUE(sx::Search.time_of_flight);

  // Times of flight: S = dtt1 / TOF and dS = tol S^2 / dtt1.
  ASSERT_EQ(Read_Input(dir, "TOFTOL 5000 10\nCELL 5 5 5 90 90 90\nTOF_LIST 2\n 1000\n 2000\n"), 0);
  // The longer time has the smaller S, so the list is reversed: 5000 / 2000 = 2.5 comes first and
  // 5000 / 1000 = 5 second.
  EXPECT_FLOAT_EQ(sx::Satellites.S_obs[0], 2.5f);
  EXPECT_FLOAT_EQ(sx::Satellites.S_obs[1], 5.0f);
  // With S = 5 the error is 10 x 25 / 5000 = 0.05.
  EXPECT_FLOAT_EQ(sx::Satellites.dS[1], 10.0f * 25.0f / 5000.0f);
}

// An NSOL that cannot be read keeps 10 solutions and says so on the screen: one whose number a
// '/' ends ("3/2" was 3), and one that is no count (nan, inf, a number beyond the integers), which
// kept 10 without a word.
TEST(SombrixReader, AnNsolThatCannotBeReadKeepsTenSolutionsAndSaysSo) {
  const fs::path dir = Fresh_Tool_Folder("sombrix", "nsol");
  const std::string unread = " => Error reading NSOL (10 solutions are retained): no whole number at line 2";
  const struct {
    std::string nsol, message;
  } cases[] = {
      {"3/2", " => Error reading NSOL (10 solutions are retained): a '/' ends its numbers at line 2"},
      {"nan", unread},
      {"inf", unread},
      {"2147483648", unread},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    // The status must still be 0: an unreadable NSOL is reported and replaced, and the run goes
    // on. A readable count out of range is an error instead, as the next test shows for 0 and
    // 6001.
    ASSERT_EQ(Read_Input(dir, "CELL 5 5 5 90 90 90\nNSOL " + c.nsol + "\n2THETA_LIST 1\n 20\n"), 0) << c.nsol;
    const std::string screen = testing::internal::GetCapturedStdout();
    // Search is global and keeps its value between cases, so the fallback of 10 has to hold after
    // each read, not only after the first.
    EXPECT_EQ(sx::Search.solutions_kept, 10) << c.nsol;
    EXPECT_NE(screen.find(c.message), std::string::npos) << c.nsol << screen;
  }
}

// Input errors: the message, status 1, an empty results file and no CPU-time lines.
TEST(SombrixReader, ErrorsEndTheRunWithTheirMessage) {
  const std::string cell = "CELL 5 5 5 90 90 90\n";
  const std::string list = "2THETA_LIST 1\n 20\n";
  // The message is looked for as a part of the screen text, so it may be just the beginning of a
  // longer line. Where a case gives the ending with the line number, that ending is checked too.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {list, " => No unit cell parameters have been provided!"},
      {cell, " => No list of satellite peak positions has been provided!"},
      {"CELL 5 5 x\n" + list, " => Error reading the cell parameters"},
      {cell + "HARMONIC x\n" + list, " => Error reading the HARMONIC value"},
      {cell + "D_LIST x\n", " => Error reading the number of observation in D_LIST"},
      {cell + list + "K_RANGE 0 1\n", " => Error reading the k-vectors range values"},
      {cell + list + "K_DIV 1 2\n", " => Error reading number of divisions of k-vector ranges"},
      // Counts the arrays or the file cannot hold, and values that cannot be converted.
      {cell + "D_LIST 0\n", " => The number of observations in D_LIST should be between 1 and 80"},
      {cell + "D_LIST 81\n", " => The number of observations in D_LIST should be between 1 and 80"},
      {cell + "D_LIST 3\n 2.0\n 3.0\n", " => The file ends before the 3 observations of D_LIST"},
      {cell + "D_LIST 2\n 2.0\n abc\n", " => Error reading observation 2 of D_LIST"},
      // A '/' ends a number: "3.0/2" was an observation at 3, "2/3" a list of two.
      {cell + "D_LIST 2\n 2.0\n 3.0/2\n", " => Error reading observation 2 of D_LIST: a '/' ends its number at line 4"},
      {cell + "D_LIST 2/3\n 2.0\n 3.0\n 4.0\n",
       " => Error reading the number of observation in D_LIST: a '/' ends it at line 2"},
      // And the numbers of a keyword line: "120/2" was a gamma of 120, "0.3/2" a tolerance of 0.3.
      {"CELL 5 5 5 90 90 120/2\n" + list, " => Error reading the cell parameters: a '/' ends its numbers at line 1"},
      {cell + "CWTOL 1.5 0.3/2\n" + list, " => Error reading the values of CWTOL: a '/' ends its numbers at line 2"},
      {cell + "TOFTOL 5000/2 10\n" + list, " => Error reading the values of TOFTOL: a '/' ends its numbers at line 2"},
      {cell + "HARMONIC 2/3\n" + list, " => Error reading the HARMONIC value: a '/' ends its numbers at line 2"},
      {cell + list + "K_RANGE 0 1 0 1 0 1/2\n",
       " => Error reading the k-vectors range values: a '/' ends its numbers at line 4"},
      {cell + list + "K_DIV 10 10 10/2\n",
       " => Error reading number of divisions of k-vector ranges: a '/' ends its numbers at line 4"},
      {cell + "D_LIST 2\n 2.0\n 0.0\n", " => Observation 2 of D_LIST gives no positive 1/d"},
      // A 1/d too small for its spacing to be a number (once listed as "Infinity").
      {cell + "2THETA_LIST 2\n 1e-40\n 20\n", " => Observation 1 of 2THETA_LIST gives no positive 1/d"},
      {cell + "TOF_LIST 1\n 2000\n", " => Times of flight need a non-zero dtt1: give TOFTOL before TOF_LIST"},
      {cell + "TOFTOL 0 10\nD_LIST 1\n 2\n", " => Times of flight need a non-zero dtt1: give TOFTOL before D_LIST"},
      {cell + "NSOL 6001\n" + list, " => The number of solutions to be retained (NSOL) should be between 1 and 6000"},
      {cell + "NSOL 0\n" + list, " => The number of solutions to be retained (NSOL) should be between 1 and 6000"},
      {cell + list + "K_DIV 10 0 10\n", " => The numbers of divisions of the k-vector ranges should be positive"},
      {cell + "CWTOL abc\n" + list, " => Error reading the values of CWTOL"},
      // Physical quantities that are not positive finite numbers, and grids beyond reach.
      {"CELL nan 5 5 90 90 90\n" + list, " => The cell parameters should be positive lengths and angles making a cell"},
      {"CELL 5 5 0 90 90 90\n" + list, " => The cell parameters should be positive lengths and angles making a cell"},
      {"CELL 5 5 -5 90 90 90\n" + list, " => The cell parameters should be positive lengths and angles making a cell"},
      {"CELL 5 5 5 90 90 inf\n" + list, " => The cell parameters should be positive lengths and angles making a cell"},
      {"CELL 5 5 5 90 90 180\n" + list, " => The cell parameters should be positive lengths and angles making a cell"},
      {"CELL 5 5 5 120 120 120\n" + list,
       " => The cell parameters should be positive lengths and angles making a cell"},
      {"CELL 5 1e7 5 90 90 90\n" + list,
       " => The cell parameters should be positive lengths and angles making a cell: the cell edge b is not a length "
       "within 1.0E+06 angstroms at line 1"},
      {cell + "CWTOL nan\n" + list, " => The values of CWTOL should be positive finite numbers"},
      {cell + "CWTOL 0\n" + list, " => The values of CWTOL should be positive finite numbers"},
      {cell + "CWTOL -1.5 0.3\n" + list, " => The values of CWTOL should be positive finite numbers"},
      {cell + "CWTOL 1.5 inf\n" + list, " => The values of CWTOL should be positive finite numbers"},
      {cell + "CWTOL 1.5 -0.1\n" + list, " => The values of CWTOL should be positive finite numbers"},
      {cell + "TOFTOL -5000 10\n" + list, " => The values of TOFTOL should be positive finite numbers"},
      {cell + "TOFTOL 5000 nan\n" + list, " => The values of TOFTOL should be positive finite numbers"},
      {cell + list + "K_RANGE 0 nan 0 1 0 1\n", " => Error reading the k-vectors range values"},
      {cell + list + "K_RANGE 0 1 0 1 0 1\nK_DIV 2000000000 2000000000 2000000000\n",
       " => The grid of general k-vectors (K_RANGE, K_DIV) would hold  8.000E+27 points: at most 20000000 are searched"},
      {cell + list + "K_DIV 2147483647 2147483647 2147483647\nK_RANGE 0 1 0 1 0 1\n",
       " => The grid of general k-vectors (K_RANGE, K_DIV) would hold  9.904E+27 points: at most 20000000 are searched"},
      {cell + list + "K_DIV 20000000 1 1\nK_RANGE 0 1 0 0 0 0\n",
       " => The grid of general k-vectors (K_RANGE, K_DIV) would hold  2.000E+07 points: at most 20000000 are searched"},
      {cell + list + "K_DIV 3000000000 1 1\n", " => Error reading number of divisions of k-vector ranges"},
  };
  const fs::path dir = Fresh_Tool_Folder("sombrix", "errors");
  for (const auto& c : cases) {
    // The same name is written again for each case. The argument bad leads to bad.sat and bad.kup
    // by the naming rule tested above.
    std::ofstream(dir / "bad.sat") << c.text;
    EXPECT_EQ(Run_Tool(dir, SOMBRIX_EXE, {"bad"}), 1) << c.text;
    const std::string screen = Read_Text_File(dir / "screen.txt");
    // On failure both the input and the whole screen are printed, since the cases share one loop
    // and the line number alone would not tell them apart.
    EXPECT_NE(screen.find(c.message), std::string::npos) << c.text << screen;
    EXPECT_NE(screen.find(" => Some errors have been found "), std::string::npos);
    // The timing lines belong to a completed run, so their absence shows that the program stopped
    // at the error.
    EXPECT_EQ(screen.find("CPU-seconds"), std::string::npos);
    EXPECT_EQ(Read_Text_File(dir / "bad.kup"), "") << c.text;
  }
  // Here the input file itself does not exist; the message must name it with the extension that
  // was added.
  EXPECT_EQ(Run_Tool(dir, SOMBRIX_EXE, {"missing"}), 1);
  EXPECT_NE(Read_Text_File(dir / "screen.txt").find(" => Warning! ... File: missing.sat, not found! "),
            std::string::npos);
}

TEST(SombrixSearch, BestListKeepsTheLowestRFactorsInOrder) {
  // Search and State are global, so settings left by an earlier test are replaced before the list
  // is made.
  sx::Search = sx::Satellite_Search_Type{};
  sx::Search.solutions_kept = 3;
  // Resetting has to follow the choice of solutions_kept. It fills the places with R = 30, as the
  // last part of this test shows, and a solution must do better than what is there.
  sx::Reset_Search();
  // The first component of k repeats R, so a vector can be traced to its place. The kept values go
  // 5; 1 5; 1 4 5; then 2 pushes out 5, and 3 pushes out 4.
  for (float R : {5.0f, 1.0f, 4.0f, 2.0f, 3.0f}) sx::Insert_Best_Solution({R, 0, 0}, R, false, 0);
  ASSERT_EQ(sx::State.best.size(), 3u);
  EXPECT_FLOAT_EQ(sx::State.best[0].R, 1.0f);
  EXPECT_FLOAT_EQ(sx::State.best[1].R, 2.0f);
  EXPECT_FLOAT_EQ(sx::State.best[2].R, 3.0f);
  // The vector must move together with its R; a list that sorted only the R values would fail
  // here.
  EXPECT_FLOAT_EQ(sx::State.best[2].k[0], 3.0f);
  // Equal R: a grid point takes the first place, a special vector does not.
  sx::Insert_Best_Solution({7, 0, 0}, 1.0f, false, 0);
  // The fourth argument tells the two kinds apart: false for a grid point, which goes before an
  // equal R, and true for a special vector, which goes behind it.
  EXPECT_FLOAT_EQ(sx::State.best[0].k[0], 7.0f);
  sx::Insert_Best_Solution({8, 0, 0}, 1.0f, true, 0);
  EXPECT_FLOAT_EQ(sx::State.best[0].k[0], 7.0f);
  // R of 30 or more never enters.
  sx::Reset_Search();
  sx::Insert_Best_Solution({1, 1, 1}, 30.5f, false, 0);
  // The first place still has its starting value of 30, and saved stays false because nothing was
  // entered.
  EXPECT_FLOAT_EQ(sx::State.best[0].R, 30.0f);
  EXPECT_FALSE(sx::State.saved);
}

// Every parent whose satellite |H - k| can reach the largest observation is generated, also for
// oblique cells and k beyond the first zone, and the centring conditions hold.
TEST(SombrixSearch, ParentsCoverEverySatelliteWithinReach) {
  // The lattice number selects the centring rule in the lambda below. The vectors all lie within
  // the range 0 to 1 that is set for each case.
  struct Case {
    std::array<float, 6> cell;
    int lattice;
    std::array<float, 3> k;
  } cases[] = {
      {{4.0f, 5.0f, 6.0f, 60.0f, 70.0f, 50.0f}, 1, {0.5f, 0.5f, 0.5f}},
      {{5.0f, 5.0f, 9.0f, 90.0f, 90.0f, 120.0f}, 2, {0.33333f, 0.33333f, 0.0f}},
      {{6.0f, 4.0f, 7.0f, 90.0f, 125.0f, 90.0f}, 5, {1.0f, 0.0f, 0.5f}},
      {{7.0f, 7.0f, 7.0f, 90.0f, 90.0f, 90.0f}, 3, {0.5f, 0.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    // A new Search and a new Satellites for each case keep the cell, lattice and observations of
    // the previous one from leaking in.
    sx::Search = sx::Satellite_Search_Type{};
    sx::Search.cell = c.cell;
    sx::Search.lattice = c.lattice;
    sx::Search.k_range = {0, 1, 0, 1, 0, 1};
    sx::Satellites = sx::Satellite_List_Type{};
    // One observation is enough, because only the largest one sets the reach: 0.6 plus its error
    // 0.001 is the 0.601 used in the comparison below.
    sx::Satellites.n = 1;
    sx::Satellites.S_obs[0] = 0.6f;
    sx::Satellites.dS[0] = 0.001f;
    sx::Reset_Search();
    sx::Generate_Parents();
    const auto& st = sx::State;
    // The set makes the lookups quick, and since it drops repeats, equal sizes prove that no
    // parent was generated twice.
    std::set<std::array<int, 3>> made(st.hkl.begin(), st.hkl.end());
    ASSERT_EQ(made.size(), st.hkl.size());
    // Written out independently of the generator. For lattice 3 two even sums are enough, as the
    // third follows from them: 1 1 1 passes, 1 0 1 fails. The remainder is only compared with 0,
    // so negative indices are no problem.
    auto allowed = [&](int h, int k, int l) {
      switch (c.lattice) {
        case 2: return (-h + k + l) % 3 == 0;
        case 3: return (h + k) % 2 == 0 && (k + l) % 2 == 0;
        case 5: return (h + k) % 2 == 0;
        default: return true;
      }
    };
    int reachable = 0;
    // A plain search over a box far larger than needed: an index difference is at most the length
    // times the cell edge, here 0.601 x 9, about 5.4, also in oblique cells.
    for (int h = -30; h <= 30; ++h)
      for (int k = -30; k <= 30; ++k)
        for (int l = -30; l <= 30; ++l) {
          const double dh = h - c.k[0], dk = k - c.k[1], dl = l - c.k[2];
          // The squared length of H - k in the reciprocal metric. The matrix is symmetric, so each
          // mixed term counts twice; leaving these out would only work for cells with right
          // angles.
          const double q = st.G11 * dh * dh + st.G22 * dk * dk + st.G33 * dl * dl + 2 * st.G12 * dh * dk +
                           2 * st.G13 * dh * dl + 2 * st.G23 * dk * dl;
          if (std::sqrt(q) > 0.601) continue;
          if (!allowed(h, k, l)) continue;
          ++reachable;
          EXPECT_TRUE(made.count({h, k, l})) << h << " " << k << " " << l << " lattice " << c.lattice;
        }
    // Without a single reachable parent the loop above would have checked nothing and still
    // passed.
    EXPECT_GT(reachable, 0);
    // The opposite direction: the generator may make more parents than this k needs, since it
    // serves the whole range, but none may break the centring.
    for (const auto& H : st.hkl) EXPECT_TRUE(allowed(H[0], H[1], H[2]));
  }
}

// The satellites made with numpy for a known k: the search lists that k first with R near 0,
// and the satellite table shows every observation at its calculated position.
TEST(SombrixRun, KnownPropagationVectorsComeFirst) {
  for (const char* name : {"monoclinic_p", "orthorhombic_c"}) {
    const fs::path dir = Fresh_Tool_Folder("sombrix", name);
    // The example is copied because the results file is written beside the input, and the example
    // folder should stay unchanged.
    fs::copy_file(Examples / (std::string(name) + ".sat"), dir / (std::string(name) + ".sat"));
    ASSERT_EQ(Run_Tool(dir, SOMBRIX_EXE, {std::string(name) + ".sat"}), 0) << name;
    float k[3];
    std::ifstream(Reference / (std::string(name) + ".k")) >> k[0] >> k[1] >> k[2];
    const std::string kup = Read_Text_File(dir / (std::string(name) + ".kup"));
    const std::string head = "       Kx          Ky          Kz         R-factor \n";
    const auto at = kup.find(head);
    // The position is used for the cut below, so the test stops here if the heading is missing.
    ASSERT_NE(at, std::string::npos) << kup;
    std::istringstream row(kup.substr(at + head.size()));
    float kx, ky, kz, R;
    // The row directly under the heading is the best solution, so these four numbers are the
    // vector listed first and its R.
    row >> kx >> ky >> kz >> R;
    EXPECT_NEAR(kx, k[0], 1e-5) << name;
    EXPECT_NEAR(ky, k[1], 1e-5) << name;
    EXPECT_NEAR(kz, k[2], 1e-5) << name;
    EXPECT_LT(R, 0.01f) << name;
    EXPECT_NE(kup.find(" => Title: "), std::string::npos);
    EXPECT_NE(kup.find("     2*Theta      Dstar      Error(Dstar)"), std::string::npos);
    // Eight rows of the satellite table, each observed within 0.001 degrees of its calculation.
    const std::string rule = "     " + std::string(73, '-') + " \n";
    const auto table = kup.find(rule);
    ASSERT_NE(table, std::string::npos);
    // The satellite table starts after the first ruled line, and the stream splits its rows at
    // blanks, so column widths do not matter here.
    std::istringstream rows(kup.substr(table + rule.size()));
    for (int i = 0; i < 8; ++i) {
      int h, kk, l, n;
      float scal, sobs, tcal, tobs, diff;
      // Stops at the first row that can't be read as four integers and five numbers; going on
      // would compare values that were never filled.
      ASSERT_TRUE(rows >> h >> kk >> l >> n >> scal >> sobs >> tcal >> tobs >> diff) << name;
      EXPECT_EQ(n, 1);
      EXPECT_NEAR(diff, 0.0f, 1e-3) << name;
      EXPECT_NEAR(scal, sobs, 1e-4);
    }
    EXPECT_NE(kup.find("CPU-seconds"), std::string::npos);
  }
}

TEST(SombrixRun, SatellitesOnParentsAreIndexedByTheZeroVector) {
  const fs::path dir = Fresh_Tool_Folder("sombrix", "zero");
  // Cubic P, a = 5: parents 100, 110, 111 at 2theta for lambda 1.5.
  std::string text = "CELL 5 5 5 90 90 90\nCWTOL 1.5 0.05\nK_COMMENSURATE\n2THETA_LIST 3\n";
  // The angles are computed from the spacings, so the observations fall on the parents within
  // rounding: d = 5 gives 2 asin(0.15), about 17.25 degrees.
  for (double d : {5.0, 5.0 / std::sqrt(2.0), 5.0 / std::sqrt(3.0)})
    text += std::to_string(2.0 * std::asin(1.5 / (2.0 * d)) * 180.0 / M_PI) + "\n";
  std::ofstream(dir / "zero.sat") << text;
  ASSERT_EQ(Run_Tool(dir, SOMBRIX_EXE, {"zero"}), 0);
  const std::string kup = Read_Text_File(dir / "zero.kup");
  // When the satellites coincide with parents, H - k equals H, and only the zero vector is needed
  // to explain them.
  EXPECT_NE(kup.find(" => A probable solution is the special kvector ks =(  0.0000  0.0000  0.0000)"),
            std::string::npos)
      << kup;
  EXPECT_NE(kup.find(" => Special k-vector solutions found! "), std::string::npos);
  // None of the texts of the general search may appear: with K_COMMENSURATE the grid, its limits
  // and its list of best solutions are left out.
  EXPECT_EQ(kup.find("Try these solutions"), std::string::npos);
  EXPECT_EQ(kup.find("Total number of points in the grid"), std::string::npos);
  EXPECT_EQ(kup.find("(Kxmin, Kxmax)"), std::string::npos);

  // Commensurate only, no special vector fits: the two lines and no list.
  std::ofstream(dir / "none.sat") << "CELL 5 5 5 90 90 90\nCWTOL 1.5 0.01\nK_COMMENSURATE\nD_LIST 2\n 4.1\n 3.77\n";
  // Finding nothing is a valid result, so the exit status is 0, unlike that of an input error.
  ASSERT_EQ(Run_Tool(dir, SOMBRIX_EXE, {"none"}), 0);
  const std::string none = Read_Text_File(dir / "none.kup");
  EXPECT_NE(none.find(" => No solutions found! for commensurate special k-vectors\n"
                      "    Remove the keyword K_COMMENSURATE in the input file and give k_range & k_ndiv!"),
            std::string::npos);
  EXPECT_EQ(none.find(" => List of the best"), std::string::npos);
}

}  // namespace

namespace {

// The orthorhombic satellites given as times of flight, and searched with a harmonic order.
TEST(SombrixRun, TimeOfFlightAndHarmonicVariants) {
  std::ifstream in(Examples / "orthorhombic_c.sat");
  std::string line, head;
  std::vector<float> two_theta;
  float lambda = 0;
  bool list = false;
  while (std::getline(in, line)) {
    // Once the list has begun, each line is taken as a number, and std::stof throws on anything
    // else. The example must therefore end with its list and have no keyword or blank line after
    // it.
    if (list) {
      two_theta.push_back(std::stof(line));
      continue;
    }
    if (line.rfind("CWTOL", 0) == 0) {
      // Skips the five letters and one blank; the conversion stops after the first number, so a
      // tolerance behind it is ignored. The line is not copied to the new input, where TOFTOL
      // takes its place.
      lambda = std::stof(line.substr(6));
      continue;
    }
    if (line.rfind("2THETA_LIST", 0) == 0) {
      list = true;
      continue;
    }
    head += line + "\n";
  }
  ASSERT_EQ(two_theta.size(), 8u);
  // TOFTOL has to stand before TOF_LIST, because the times are converted with its dtt1 while the
  // list is read.
  std::string tof = head + "TOFTOL 6000 50\nTOF_LIST 8\n";
  for (float t : two_theta) {
    // The angle t is 2theta in degrees, so t x pi / 360 is theta in radians. With a wavelength of
    // 1.5, for instance, 30 degrees give S = 0.3451 and a time of 6000 / S, about 17387.
    const double S = 2.0 * std::sin(t * M_PI / 360.0) / lambda;
    tof += std::to_string(6000.0 / S) + "\n";
  }
  const fs::path dir = Fresh_Tool_Folder("sombrix", "variants");
  std::ofstream(dir / "tof.sat") << tof;
  ASSERT_EQ(Run_Tool(dir, SOMBRIX_EXE, {"tof"}), 0);
  const std::string kup = Read_Text_File(dir / "tof.kup");
  EXPECT_NE(kup.find(" => TOF tolerance (micro-seconds):     50.0000"), std::string::npos) << kup;
  EXPECT_NE(kup.find("     TOF = dtt1 * d,  dtt1=    6000.000"), std::string::npos);
  EXPECT_NE(kup.find("             TOF       Dstar      Error(Dstar)"), std::string::npos);
  EXPECT_NE(kup.find("     H  K  L   n      D*(cal)     D*(obs)     TOF(cal)      TOF(obs)  TOF(obs-cal) "),
            std::string::npos);
  // The vector must be the one the angles lead to, now found from times, so the change of units
  // has not moved the solution.
  EXPECT_NE(kup.find("    0.000000    0.350000    0.150000"), std::string::npos);
  EXPECT_EQ(kup.find("harmonic of order"), std::string::npos);

  // The two keywords are added behind the list, which also shows that the reader goes on looking
  // for keywords after the last observation.
  std::ofstream(dir / "harm.sat") << Read_Text_File(Examples / "orthorhombic_c.sat") << "HARMONIC 2\nLONG-OUTPUT\n";
  ASSERT_EQ(Run_Tool(dir, SOMBRIX_EXE, {"harm"}), 0);
  const std::string harm = Read_Text_File(dir / "harm.kup");
  EXPECT_NE(harm.find(" => Lattice =  5 => Harmonic index =  2"), std::string::npos);
  // The harmonic vector is the solution times its order: 2 x (0, 0.35, 0.15) = (0, 0.7, 0.3).
  EXPECT_NE(harm.find("     and its harmonic of order  2, kn = (  0.0000  0.7000  0.3000) "), std::string::npos)
      << harm;
  // Long output: every accepted grid point has its solution line.
  EXPECT_NE(harm.find("  Solution: "), std::string::npos);
  EXPECT_NE(Read_Text_File(dir / "screen.txt").find("%  S:"), std::string::npos);
}

}  // namespace

namespace {

// Without an argument the names are asked; blank answers, or the end of the input, give the
// default names, and the closing prompt ends at the end of the input too.
TEST(SombrixRun, AskedNamesDefaultAtEndOfInput) {
  const fs::path dir = Fresh_Tool_Folder("sombrix", "asked");
  fs::copy_file(Examples / "orthorhombic_c.sat", dir / "sombrix.sat");
  // No argument and an empty standard input, so the first question already meets the end of the
  // input. The example was copied to sombrix.sat because that is the default name.
  ASSERT_EQ(Run_Tool(dir, SOMBRIX_EXE, {}, ""), 0);
  const std::string screen = Read_Text_File(dir / "screen.txt");
  // Both questions stand on one line, since no typed line end comes between them on the captured
  // screen.
  EXPECT_NE(screen.find(" => Name of the  input file:  => Name of the output file: "), std::string::npos) << screen;
  EXPECT_NE(Read_Text_File(dir / "sombrix.kup").find(" => List of the best  5 solutions for  8 satellites"),
            std::string::npos);
  std::ofstream(dir / "other.sat") << Read_Text_File(Examples / "monoclinic_p.sat");
  // The three lines answer the input name, the output name and the closing prompt. The output name
  // is used as typed, so the results go to result.txt and not to other.kup.
  ASSERT_EQ(Run_Tool(dir, SOMBRIX_EXE, {}, "other.sat\nresult.txt\n\n"), 0);
  EXPECT_NE(Read_Text_File(dir / "result.txt").find("    0.300000    0.000000    0.200000"), std::string::npos);
}

}  // namespace
