// The console build run on the shipped example over a range with reflections: its profile file
// in each layout reads back with the plotter's formats to the points and reflections of the run.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "system/format_engine.h"

namespace {

// A file that cannot be opened reads as an empty string, so a missing output shows up in the
// checks on its text and not here.
std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(Read(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs the program in the current directory and waits for it. The result is its exit code, 127
// when execv could not start it, or -1 when it did not exit normally, as after a signal.
int Run_Tarncon(const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Standard input is the null device, so a prompt meets end of file and does not leave the test
    // waiting for an answer.
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    // execv takes pointers to writable characters, so argv points into exe and copy. Both must
    // stay alive and unchanged until the call, and the list must end with a null pointer.
    std::vector<char*> argv;
    std::string exe = TARNCON_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The example's control file over 20..50 degrees with the given Prf, and a data file of 1501
// points with the silicon 111 and 220 peaks on a flat background.
void Write_Run(int prf, int ana = 0) {
  std::string pcr = Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/si.pcr");
  // The replacements have the same width as the text they replace, so the fixed columns of the
  // control file keep their places. A pattern that is not found leaves the text as it was without
  // an error, so a change to these lines of si.pcr must be repeated here.
  pcr = std::regex_replace(pcr, std::regex("     10.0000   0.020000    10.4000"), "     20.0000   0.020000    50.0000");
  pcr = std::regex_replace(pcr, std::regex("      10.000      10.400       1"), "      20.000      50.000       1");
  // Prf is the tenth field of the output-switch line, Ana the last.
  pcr = std::regex_replace(pcr, std::regex("\n   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0"),
                           "\n   0   0   1   0   1   0   4   0   0" + quellix::system::Write_Format("(I4)", prf) +
                               "   0   0   0   0   0   0" + quellix::system::Write_Format("(I4)", ana));
  std::ofstream("si.pcr") << pcr;
  std::ofstream data("si.dat");
  data << "20.0 0.02 50.0\n";
  // From 20 to 50 in steps of 0.02 there are 30 / 0.02 + 1 = 1501 points.
  for (int i = 0; i < 1501; ++i) {
    const double x = 20.0 + 0.02 * i;
    const double y =
        100.0 + 900.0 * std::exp(-std::pow((x - 28.44) / 0.08, 2)) + 600.0 * std::exp(-std::pow((x - 47.30) / 0.09, 2));
    // Counts are cut to whole numbers, ten to a line. The 1501st stands alone on the last line,
    // which the newline after the loop closes.
    data << static_cast<int>(y) << (i % 10 == 9 ? "\n" : " ");
  }
  data << "\n";
}

// Each test works in a directory of its own, because the program and the helpers use bare file
// names such as si.pcr and stdout.txt. The current directory belongs to the whole process, so it
// has to be put back after each test.
class Tarncon_Plot_Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = quellix::testing_support::Unique_Temp_Path("tarncon_plot", "");
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // The directory is left before it is removed, so that the process does not stay in a deleted
    // one.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
  std::filesystem::path old_;
};

TEST_F(Tarncon_Plot_Files, TabSeparatedLayoutsReadBack) {
  // Layout 3 writes the reflections as lines after the points; layout -3 puts them in further
  // columns of the point lines.
  for (int prf : {3, -3}) {
    Write_Run(prf);
    ASSERT_EQ(Run_Tarncon({"si"}), 0) << Read("stdout.txt");
    const auto lines = Lines("si.prf");
    ASSERT_GT(lines.size(), 10u) << prf;
    int nph = 0, npts = 0, flag = -1;
    float l1, l2, z, c, s;
    ASSERT_EQ(quellix::system::Read_Format(lines[1], "(I3,I7,5F12.5,I5)", nph, npts, l1, l2, z, c, s, flag), 0);
    EXPECT_EQ(nph, 1);
    EXPECT_EQ(npts, 1501);
    EXPECT_NEAR(l1, 1.54056f, 1e-5);
    std::istringstream counts(lines[2]);
    int nref = 0, nvk = 0, nex = 0;
    counts >> nref >> nvk >> nex;
    EXPECT_GE(nref, 2) << "111 and 220 lie in the range";
    EXPECT_EQ(nex, 2);
    std::size_t at = 3 + static_cast<std::size_t>(nex);
    const std::size_t heading = lines[at++].size();
    EXPECT_EQ(heading, prf == 3 ? 46u : 52u);
    std::string a(1, ' ');
    float x, yo, yc, d, b, pos;
    int tick, h, k, l, kv, iw;
    // The variable a takes each one-character separator in turn; its value is not used.
    ASSERT_EQ(quellix::system::Read_Format(lines[at], "(F12.4,4(A,F8.0))", x, a, yo, a, yc, a, d, a, b), 0);
    EXPECT_NEAR(x, 20.0f, 1e-3);
    EXPECT_NEAR(yo, 100.0f, 0.5f);
    // Reflections: Si 111 first, at the tick row of phase 1.
    const std::string& r = prf == 3 ? lines[at + 1501] : lines[at];
    // In the first format 37X passes over the point columns, four pairs of separator and value (4
    // * 9 = 36) and one more separator. The second format reads those columns, since there the
    // reflection shares its line with a point.
    const char* format = prf == 3 ? "(F12.4,37X,I8,A,A,3I3,A,A,2I3)" : "(F12.4,4(A,F8.0),A,F12.4,A,I8,A,A,3I3,A,A,2I3)";
    if (prf == 3) {
      ASSERT_EQ(quellix::system::Read_Format(r, format, pos, tick, a, a, h, k, l, a, a, kv, iw), 0) << r;
    } else {
      ASSERT_EQ(quellix::system::Read_Format(r, format, x, a, yo, a, yc, a, d, a, b, a, pos, a, tick, a, a, h, k, l, a,
                                             a, kv, iw),
                0)
          << r;
    }
    EXPECT_NEAR(pos, 28.44f + 0.012f, 0.1f);
    EXPECT_EQ(tick, 0);
    // The sum of squares accepts any member of the 111 family, whatever the signs of its indices.
    EXPECT_EQ(h * h + k * k + l * l, 3);
    // With nex = 2 layout -3 has 6 + 1501 = 1507 lines, and layout 3 has nref more.
    EXPECT_EQ(lines.size(), prf == 3 ? at + 1501 + static_cast<std::size_t>(nref) : at + 1501);
  }
}

TEST_F(Tarncon_Plot_Files, EightColumnLayoutReadsBack) {
  Write_Run(1);
  ASSERT_EQ(Run_Tarncon({"si"}), 0) << Read("stdout.txt");
  const auto lines = Lines("si.prf");
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[1].substr(0, 4), "3111");
  float thmax, thmin, step;
  int version;
  // The upper limit comes before the lower one on this line.
  ASSERT_EQ(quellix::system::Read_Format(lines[2], "(2F8.3,F8.5,I8)", thmax, thmin, step, version), 0);
  EXPECT_NEAR(thmin, 20.0f, 1e-3);
  EXPECT_NEAR(thmax, 50.0f, 1e-3);
  int nph, npts;
  float l1, l2, z, c, s;
  ASSERT_EQ(quellix::system::Read_Format(lines[3], "(I3,I7,5F10.5)", nph, npts, l1, l2, z, c, s), 0);
  EXPECT_EQ(npts, 1501);
  int nref = 0, nvk = -1;
  ASSERT_EQ(quellix::system::Read_Format(lines[4], "(8I5,8I3)", nref, nvk), 0);
  EXPECT_GE(nref, 2);
  EXPECT_EQ(nvk, 0);
  // Observed block: 1501 values eight to a line, then the calculated block and the codes.
  const std::size_t per = (1501 + 7) / 8;
  float first = 0;
  ASSERT_EQ(quellix::system::Read_Format(lines[5], "(8(F7.0,1X))", first), 0);
  EXPECT_NEAR(first, 100.0f, 0.5f);
  int code = 0;
  ASSERT_EQ(quellix::system::Read_Format(lines[5 + 2 * per], "(8I10)", code), 0);
  // The divisor is 2 to the power 27, so the quotient drops the lower 27 bits, and abs drops the
  // sign.
  EXPECT_EQ(std::abs(code) / 134217728, 1);  // phase 1
}

TEST_F(Tarncon_Plot_Files, ListsEachCycleAndEndsWithTheAnalysis) {
  Write_Run(3, 1);
  ASSERT_EQ(Run_Tarncon({"si"}), 0) << Read("stdout.txt");
  const std::string out = Read("si.out"), sum = Read("si.sum");
  std::size_t cycles = 0;
  // Each search starts one character after the last match, so every heading is counted once.
  for (std::size_t at = out.find(" => CYCLE No.:"); at != std::string::npos; at = out.find(" => CYCLE No.:", at + 1))
    ++cycles;
  EXPECT_GE(cycles, 2u);
  EXPECT_NE(out.find(" =>  Convergence reached at this CYCLE !!!!"), std::string::npos);
  EXPECT_NE(out.find(" => Phase  1 Name: "), std::string::npos);
  EXPECT_NE(out.find(" ==> GLOBAL PARAMETERS FOR PATTERN#  1"), std::string::npos);
  EXPECT_NE(sum.find(" ==> RESULTS OF REFINEMENT:"), std::string::npos);
  EXPECT_NE(sum.find(" ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:  1"), std::string::npos);
  // The summary ends with the analysis, after the cycle listing.
  const std::size_t analysis = sum.find("       -    ANALYSIS OF THE REFINEMENT FOR PATTERN #  1   -");
  // A failed find returns npos, the largest value, which would pass the comparison below; hence
  // the presence check comes first.
  ASSERT_NE(analysis, std::string::npos);
  EXPECT_GT(analysis, sum.find(" ==> RESULTS OF REFINEMENT:"));
  // The chi-square over the points with Bragg contributions is the global chi-square of the cycle.
  const std::size_t bragg = sum.find(" ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS");
  ASSERT_NE(bragg, std::string::npos);
  // The search starts at the Bragg heading and goes on from its Rp line, so the Chi2 listed for
  // all points is not picked up.
  const std::size_t c1 = sum.find("Chi2: ", sum.find(" => Rp:", bragg));
  const std::size_t c2 = sum.find(" => Global user-weigthed Chi2 (Bragg contrib.): ");
  ASSERT_NE(c1, std::string::npos);
  ASSERT_NE(c2, std::string::npos);
  const double chi_bragg = std::stod(sum.substr(c1 + 6, 8));
  // The offsets 6 and 48 are the lengths of the two search texts, so each number is read just
  // after its label. The labels must match the listing letter for letter.
  const double chi_global = std::stod(sum.substr(c2 + 48, 10));
  // The margin is one percent plus 0.01, which leaves room for the rounding of the printed
  // numbers.
  EXPECT_NEAR(chi_bragg, chi_global, 0.01 * chi_global + 0.01);
}

}  // namespace
