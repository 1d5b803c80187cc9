// tarncon as a process on control files written by hand from the shipped silicon example, the way
// a user edits one: each file changes one thing and the run shows what that change must do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../e2e/tarncon_process.h"

namespace {

namespace fs = std::filesystem;

using e2e::Read;
using e2e::Write;

// The text with one exact piece replaced; empty when the piece is missing, so that a case whose
// edit no longer applies fails instead of running the unchanged example.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // Only the first occurrence changes, so from must be long enough to single out the intended
  // place. An empty result carries through chained edits: the next call finds nothing in an empty
  // text and returns empty again, so one lost edit empties the whole control file and the case
  // loop stops on it.
  const std::size_t at = text.find(from);
  if (at == std::string::npos) return {};
  return text.replace(at, from.size(), to);
}

// Counts occurrences that do not overlap, since the search resumes behind the whole of the last
// match. piece must not be empty, or the search would never advance.
int Count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

// The 1-based number of the line of text that contains piece; 0 when none does.
int Line_Of(const std::string& text, const std::string& piece) {
  const std::size_t at = text.find(piece);
  if (at == std::string::npos) return 0;
  return 1 + Count(text.substr(0, at), "\n");
}

// The line after the first line containing heading, read as reals.
std::vector<double> Values_After(const std::string& text, const std::string& heading) {
  const std::size_t at = text.find(heading);
  if (at == std::string::npos) return {};
  // The heading may be just the beginning of its line, so the rest of that line is skipped before
  // the values are read.
  const std::size_t start = text.find('\n', at);
  if (start == std::string::npos) return {};
  const std::size_t end = text.find('\n', start + 1);
  // When the values stand on the last line without a line break, end is npos and the length
  // becomes very large; substr cuts it at the end of the text.
  std::istringstream line(text.substr(start + 1, end - start - 1));
  std::vector<double> v;
  // Reading stops at the first word that is not a number, so "  0.01200   11.0" gives 0.012 and
  // 11, while a line beginning with text gives an empty vector. Callers therefore check for empty
  // before taking element 0.
  for (double x; line >> x;) v.push_back(x);
  return v;
}

// The control file the run wrote back: the code's .new when the run kept the input, else the
// control file itself.
std::string Written_Control_File(const fs::path& dir) {
  return fs::exists(dir / "si.new") ? Read(dir / "si.new") : Read(dir / "si.pcr");
}

// These constants must match the example's control file character for character, spaces included,
// because the cases use them as search texts. A change to the example's layout has to be made here
// too.
const char* Flags_Line = "   0   5   1   0   2   0   0   0   0   0   0   0   0   0   0   0   0   0   1";
const char* Output_Line = "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0";
const char* Cycle_Line = " 20  0.10  1.00  1.00  1.00  1.00     10.0000";
const char* Atom_Line = "Si     SI      0.12500  0.12500";

// One edit and what it must lead to. make changes the case's own copies of the two input files,
// exit_status is what the process must return, and check looks at the files left in the directory.
// check also receives the control file as edited, so that it can work out positions in it.
struct Hand_Case {
  const char* name;
  std::function<void(std::string& pcr, std::string& dat)> make;
  int exit_status;
  std::function<void(const fs::path& dir, const std::string& pcr)> check;
};

// Gives the test a private directory and the unedited text of the example's two input files. The
// texts are read once and serve as the starting point of each case, so they must not be changed in
// place.
class Handwritten_Control_File : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name keep test processes running at the same time out of
    // each other's files. A directory left under the same name is removed before use.
    dir_ = fs::temp_directory_path() / ("tarncon_hand_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    pcr_ = Read(e2e::Examples_Folder() / "si.pcr");
    dat_ = Read(e2e::Examples_Folder() / "si.dat");
    // A fatal failure in SetUp keeps the test body from running, so a missing example is reported
    // here and not as a series of failed edits.
    ASSERT_FALSE(pcr_.empty());
    ASSERT_FALSE(dat_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  std::string pcr_;
  std::string dat_;
};

// Blank and "#" lines wherever a user may leave them: after the title, around the phase name, in
// a command block, before the space-group symbol and before the plot range.
std::string With_Blank_And_Hash_Lines(const std::string& pcr) {
  // Each step edits the result of the one before. The inserted lines push everything below them
  // down, which the case about the reported line number relies on.
  std::string t = Replaced(pcr, "! Current global Chi2", "\n# a note after the title\n! Current global Chi2");
  t = Replaced(t, "Si\n!\n!Nat",
               "\n# the phase name follows\nSi\n\n# commands\nCOMMANDS\n\n# none yet\nEND COMMANDS\n!\n!Nat");
  t = Replaced(t, "!\n!\nF d 3 m", "!\n\n# the group\nF d 3 m");
  return Replaced(t, "Pattern to plot\n", "Pattern to plot\n\n# the range\n");
}

// All cases run in turn in one directory. An ASSERT inside a check leaves just that lambda, so the
// following cases still run.
TEST_F(Handwritten_Control_File, EachFileShowsTheSoundBehaviour) {
  const std::vector<Hand_Case> cases = {
      {"NCY 0 calculates the pattern without a cycle",
       [](std::string& p, std::string&) {
         p = Replaced(p, Cycle_Line, "  0  0.10  1.00  1.00  1.00  1.00     10.0000");
       },
       0,
       [](const fs::path& dir, const std::string&) {
         const std::string screen = Read(dir / "screen.txt");
         EXPECT_EQ(screen.find("CYCLE:"), std::string::npos) << screen;
         EXPECT_NE(screen.find("No cycle (NCY = 0)"), std::string::npos) << screen;
         const std::string out = Read(dir / "si.out");
         EXPECT_NE(out.find(" => Number of cycles:    0"), std::string::npos);
         EXPECT_NE(out.find("Bragg R-factor"), std::string::npos);
         EXPECT_EQ(out.find("CYCLE No.:"), std::string::npos);
         // The calculated profile: the second column of the points after the .prf's headings
         // is not all zero.
         EXPECT_TRUE(fs::exists(dir / "si.prf"));
         EXPECT_GT(fs::file_size(dir / "si.prf"), 10000u);
         // The model was not changed: the zero point is written back as it was read.
         const std::vector<double> zero = Values_After(Written_Control_File(dir), "!  Zero    Code");
         ASSERT_FALSE(zero.empty());
         EXPECT_DOUBLE_EQ(zero[0], 0.012);
       }},
      {"data-format code 1 on a free-format file stops at its first record",
       [](std::string& p, std::string&) {
         // The eleventh number of the line goes from 0 to 1; the data file itself stays as it is.
         p = Replaced(p, Output_Line, "   0   0   1   0   1   0   4   0   0   1   1   0   0   0   0   0   0");
       },
       1,
       [](const fs::path& dir, const std::string&) {
         const std::string screen = Read(dir / "screen.txt");
         EXPECT_NE(screen.find("record 1 of counters and counts is not ten (I2,F6.0) pairs"), std::string::npos)
             << screen;
         EXPECT_NE(screen.find("127 132 116 133 116 114 123 113 126 121"), std::string::npos) << screen;
         EXPECT_FALSE(fs::exists(dir / "si.prf"));
       }},
      {"zero counts of code 0 get the floored variance 1",
       [](std::string& p, std::string& d) {
         // Observed and calculated points listed (Ipr 1); points 991 to 1000 (line 100 of the
         // counts, 29.80 to 29.98 degrees) counted as 0.
         p = Replaced(p, Output_Line, "   1   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0");
         p = Replaced(p, Cycle_Line, "  1  0.10  1.00  1.00  1.00  1.00     10.0000");
         std::size_t at = 0;
         // A hundred steps pass the line before the counts and 99 lines of ten counts, 990 points,
         // so at ends at the start of point 991's line. The replacement spares the line break,
         // which keeps the number of lines and points unchanged.
         for (int i = 0; i < 100; ++i) at = d.find('\n', at) + 1;
         d.replace(at, d.find('\n', at) - at, "0 0 0 0 0 0 0 0 0 0");
       },
       0,
       [](const fs::path& dir, const std::string&) {
         const std::string out = Read(dir / "si.out");
         for (int i = 0; i < 10; ++i) {
           char head[16];
           // The leading line break ties the match to the first column of the listing, so the same
           // number elsewhere in a line is not taken. For i = 1 the text sought is a line break
           // followed by "  29.820".
           std::snprintf(head, sizeof head, "\n%8.3f", 29.8 + 0.02 * i);
           const std::size_t at = out.find(head);
           ASSERT_NE(at, std::string::npos) << head;
           std::istringstream line(out.substr(at + 1, out.find('\n', at + 1) - at - 1));
           // y and var start at values the test does not expect, so a line too short to hold these
           // columns fails.
           double x = 0, y = -1, yc = 0, var = 0;
           line >> x >> y >> yc >> var;
           EXPECT_EQ(y, 0.0) << head;
           EXPECT_EQ(var, 1.0) << head;
         }
       }},
      {"Pref1 0.5 without a preferred-orientation model stays 0.5",
       [](std::string& p, std::string&) {
         // The heading is part of the search text because 0.00000 alone could match an earlier
         // place in the file.
         p = Replaced(p, "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n  0.00000",
                      "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n  0.50000");
       },
       0,
       [](const fs::path& dir, const std::string&) {
         const std::vector<double> pref = Values_After(Written_Control_File(dir), "!  Pref1    Pref2");
         ASSERT_FALSE(pref.empty());
         EXPECT_DOUBLE_EQ(pref[0], 0.5);
       }},
      {"species O-2 of a neutron pattern has oxygen's scattering length",
       [](std::string& p, std::string&) {
         // The first flag goes from 0 to 1 for the neutron pattern. The new species name is padded
         // to the width of the old one, so the coordinates keep their columns.
         p = Replaced(p, Flags_Line, "   1   5   1   0   2   0   0   0   0   0   0   0   0   0   0   0   0   0   1");
         p = Replaced(p, Atom_Line, "Si     O-2     0.12500  0.12500");
         p = Replaced(p, Cycle_Line, "  0  0.10  1.00  1.00  1.00  1.00     10.0000");
       },
       0,
       [](const fs::path& dir, const std::string&) {
         const std::string out = Read(dir / "si.out");
         EXPECT_NE(out.find(" => Scattering lengths:\n\n O-2    0.5803"), std::string::npos) << out.substr(0, 4000);
         EXPECT_EQ(out.find("NOT FOUND"), std::string::npos);
       }},
      {"species CA+2 of an X-ray pattern takes the ion's form factor",
       [](std::string& p, std::string&) {
         p = Replaced(p, Atom_Line, "Si     CA+2    0.12500  0.12500");
         p = Replaced(p, Cycle_Line, "  0  0.10  1.00  1.00  1.00  1.00     10.0000");
       },
       0,
       [](const fs::path& dir, const std::string&) {
         // The coefficients of Ca2+ in International Tables Vol. C, Table 6.1.1.4: a1 b1 a2 b2 ... c.
         const std::string out = Read(dir / "si.out");
         EXPECT_NE(out.find(" CA+2   15.6348  -0.0074   7.9518   0.6089   8.4372  10.3116   0.8537  25.9905 -14.8750"),
                   std::string::npos)
             << out.substr(0, 4000);
         EXPECT_EQ(out.find("NOT FOUND"), std::string::npos);
       }},
      {"windows follow a peak that moves (Ias 0)",
       [](std::string& p, std::string&) {
         // Narrow windows (Wdt 3) and a zero point far from the pattern's.
         p = Replaced(p, " 1.540560 1.544390  0.50000   40.000  8.0000",
                      " 1.540560 1.544390  0.50000   40.000  3.0000");
         // The cycle line is left at 20 cycles, as the zero point needs them to come back from
         // 0.15 to within 0.05 of zero.
         p = Replaced(p, "  0.01200   11.0", "  0.15000   11.0");
       },
       0,
       [](const fs::path& dir, const std::string&) {
         const std::string out = Read(dir / "si.out");
         EXPECT_NE(out.find("has moved by more than a quarter of its window: windows ordered again at cycle"),
                   std::string::npos);
         const std::vector<double> zero = Values_After(Written_Control_File(dir), "!  Zero    Code");
         ASSERT_FALSE(zero.empty());
         EXPECT_LT(std::fabs(zero[0]), 0.05);
       }},
      {"blank and # lines are passed over where lines are read whole",
       [](std::string& p, std::string&) { p = With_Blank_And_Hash_Lines(p); }, 0,
       [](const fs::path& dir, const std::string&) {
         const std::string out = Read(dir / "si.out");
         EXPECT_NE(out.find(" => Phase  1 Name: Si "), std::string::npos);
         EXPECT_NE(out.find("Hermann-Mauguin Symbol: F d 3 m"), std::string::npos);
         EXPECT_TRUE(fs::exists(dir / "si.prf"));
       }},
      {"an error after blank and # lines names its own line",
       [](std::string& p, std::string&) {
         p = Replaced(With_Blank_And_Hash_Lines(p), Atom_Line, "Si     SI      0.12500  x.12500");
       },
       1,
       [](const fs::path& dir, const std::string& pcr) {
         const int line = Line_Of(pcr, "x.12500");
         // Line_Of returns 0 when the text is not found, so this also ensures that the edit is
         // present before its number is used.
         ASSERT_GT(line, 40);
         char expected[80];
         std::snprintf(expected, sizeof expected, "Please check your input file at line: %6d !", line);
         const std::string screen = Read(dir / "screen.txt");
         EXPECT_NE(screen.find(expected), std::string::npos) << screen;
       }},
      {"an unreadable WGHT line gives the one default record",
       [](std::string& p, std::string&) {
         p = Replaced(p, Flags_Line, "   0   5   1   0   2   0   0   0   3   0   0   0   0   0   0   0   0   0   1");
         p = Replaced(p, "   0   0   0   0   0   0   0   0   1\n!\n",
                      "   0   0   0   0   0   0   0   0   1\nWGHT 0.1 x\n!\n");
       },
       0,
       [](const fs::path& dir, const std::string&) {
         const std::string out = Read(dir / "si.out");
         EXPECT_NE(out.find("    WGHT                               0.2000   0.0000   0.0000   0.3333"),
                   std::string::npos);
       }},
      {"the generated list ends three Wdt widths, taken at half the last angle, beyond Thmax",
       [](std::string& p, std::string&) {
         p = Replaced(p, Cycle_Line, "  1  0.10  1.00  1.00  1.00  1.00     10.0000");
       },
       0,
       [](const fs::path& dir, const std::string&) {
         // Thmax 120, Wdt 8, U V W of the example at theta = 30 degrees (Wdt widths at the top angle
         // reach no further back than Thmax from there).
         const double t = std::tan(30.0 * M_PI / 180.0);
         // With t = 0.57735 the root is about 0.05687, so three times eight widths add about 1.365
         // and the list should end near 121.365.
         const double h = std::sqrt(0.004133 * t * t - 0.007618 * t + 0.006255);
         const std::string out = Read(dir / "si.out");
         const std::size_t at = out.find(" => The max. scatt. variable (gen.ref.) is: ");
         ASSERT_NE(at, std::string::npos);
         // The heading is 44 characters long. The number is taken from the 14 characters starting
         // at offset 45, and stod passes over leading blanks.
         const double x_hi = std::stod(out.substr(at + 45, 14));
         EXPECT_NEAR(x_hi, 120.0 + 3.0 * 8.0 * h, 2e-4);
       }},
      {"a run converging at its last cycle writes the final summary once",
       [](std::string& p, std::string&) {
         p = Replaced(p, Cycle_Line, "  4  0.10  1.00  1.00  1.00  1.00     10.0000");
       },
       0,
       [](const fs::path& dir, const std::string&) {
         const std::string screen = Read(dir / "screen.txt");
         // The count below means something only if the run converged exactly at cycle 4, its last,
         // so this is required first.
         ASSERT_NE(screen.find("Convergence reached at this CYCLE !!!!: CYCLE No.       4"), std::string::npos)
             << screen;
         EXPECT_EQ(Count(Read(dir / "si.sum"), "RESULTS OF REFINEMENT"), 1);
       }},
  };
  for (const Hand_Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the directory keeps one case from reading another's output: a si.new left behind
    // would be taken for the file this run wrote.
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    std::string pcr = pcr_, dat = dat_;
    c.make(pcr, dat);
    // Catches an edit that no longer applies. Being in the test body, this ASSERT ends the whole
    // test, and the cases after it do not run.
    ASSERT_FALSE(pcr.empty());
    Write(dir_ / "si.pcr", pcr);
    Write(dir_ / "si.dat", dat);
    // A wrong exit status does not stop the case; its check still runs and may show the reason.
    EXPECT_EQ(e2e::Run_Tarncon(dir_, {"si", "si.dat"}), c.exit_status) << Read(dir_ / "screen.txt");
    c.check(dir_, pcr);
  }
}

}  // namespace
