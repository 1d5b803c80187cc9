// The console build refines the shipped example (silicon, constant-wavelength X-rays) and a
// profile-matching form of it as processes: convergence, and the values the example's data
// were made with (scripts/examples/make_si_example.py: zero 0.025, scale 0.011, Biso 0.60).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "strings/trimming.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Tarncon_Cycles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarncon_cycles_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path examples = fs::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples";
    fs::copy_file(examples / "si.dat", dir_ / "si.dat");
    pcr_ = Read(examples / "si.pcr");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs tarncon in the test's folder from an argument vector; returns its exit status.
  int Run(const std::vector<std::string>& args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir_.c_str()) != 0) ::_exit(126);
      ::unsetenv("TARNVALE");  // the stop file is looked for in the working folder
      const int in = ::open("/dev/null", O_RDONLY);
      const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(out, 2);
      std::string exe = TARNCON_EXE;
      std::vector<std::string> copy = args;
      std::vector<char*> argv{exe.data()};
      for (std::string& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(exe.c_str(), argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The value and sigma of a listing line "<label> value sigma" of the summary.
  static bool Value_After(const std::string& text, const std::string& label, float& value, float& sigma) {
    const std::size_t at = text.rfind(label);
    if (at == std::string::npos) return false;
    std::istringstream in(text.substr(at + label.size()));
    return static_cast<bool>(in >> value >> sigma);
  }

  fs::path dir_;
  std::string pcr_;
};

TEST_F(Tarncon_Cycles, TheExampleRefinesToTheValuesItsDataWereMadeWith) {
  std::ofstream(dir_ / "si.pcr") << pcr_;
  ASSERT_EQ(Run({"si", "si.dat"}), 0) << Read(dir_ / "stdout.txt");
  const std::string out = Read(dir_ / "stdout.txt");
  EXPECT_NE(out.find("Convergence reached at this CYCLE"), std::string::npos) << out;
  const std::string sum = Read(dir_ / "si.sum");
  float zero = 0, zero_sigma = 0, scale = 0, scale_sigma = 0;
  ASSERT_TRUE(Value_After(sum, " => Zero-point:", zero, zero_sigma)) << sum;
  ASSERT_TRUE(Value_After(sum, " => overall scale factor :", scale, scale_sigma)) << sum;
  EXPECT_NEAR(zero, 0.025f, 3.0f * zero_sigma + 1.0e-4f);
  EXPECT_NEAR(scale, 0.011f, 3.0f * scale_sigma + 1.0e-6f);
  EXPECT_NE(sum.find("Chi2:     1.0"), std::string::npos) << sum;
}

// Profile matching with a constant scale: the intensities come from the pattern, the zero and
// the background are refined, and the run converges on the Chi2 test.
TEST_F(Tarncon_Cycles, ProfileMatchingOfTheExampleConverges) {
  std::string pcr = pcr_;
  auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  };
  replace("   1   0   0 0.0 0.0 1.0   0   0", "   1   0   0 0.0 0.0 1.0   2   0");
  replace("                  0.00     0.00     0.00    41.00      0.00",
          "                  0.00     0.00     0.00     0.00      0.00");
  replace("     1.00000     0.000     0.000", "     0.00000     0.000     0.000");
  replace("      4    !Number of refined parameters", "      3    !Number of refined parameters");
  std::ofstream(dir_ / "si.pcr") << pcr;
  ASSERT_EQ(Run({"si", "si.dat"}), 0) << Read(dir_ / "stdout.txt");
  const std::string out = Read(dir_ / "stdout.txt");
  EXPECT_NE(out.find("Convergence reached at this CYCLE"), std::string::npos) << out;
  const std::string sum = Read(dir_ / "si.sum");
  float zero = 0, zero_sigma = 0;
  ASSERT_TRUE(Value_After(sum, " => Zero-point:", zero, zero_sigma)) << sum;
  EXPECT_NEAR(zero, 0.025f, 3.0f * zero_sigma + 1.0e-3f);
}

// Mat 3 lists the normal equations of every cycle: one record per parameter, five values of the
// matrix row and the vector.
TEST_F(Tarncon_Cycles, MatThreeListsTheNormalEquations) {
  std::string pcr = pcr_;
  const std::string flags = "   0   0   1   0   1   0   4";
  pcr.replace(pcr.find(flags), flags.size(), "   0   0   1   3   1   0   4");
  std::ofstream(dir_ / "si.pcr") << pcr;
  ASSERT_EQ(Run({"si", "si.dat"}), 0) << Read(dir_ / "stdout.txt");
  const std::string out = Read(dir_ / "si.out");
  const std::string title = " => LSQ matrix and vector before inversion at cycle:   1\n";
  const std::size_t at = out.find(title);
  ASSERT_NE(at, std::string::npos);
  std::istringstream rows(out.substr(at + title.size()));
  std::string row;
  std::getline(rows, row);
  EXPECT_EQ(row.size(), 5u * 10u + 14u) << row;
  EXPECT_NE(Read(dir_ / "stdout.txt").find("LSQ matrix and vector before applying restraints and inversion at cycle:"),
            std::string::npos);
}

// Ls2 -4: before each cycle's convergence test the run reads the stop file tarnvale.tmp of its
// folder. "TARNVALE FINISH REQUIRED" ends the cycles at the first and the run goes on to its
// final output; "TARNVALE STOP REQUIRED" interrupts it. Either request is reported with the file
// it came from.
TEST_F(Tarncon_Cycles, StopFileRequestsEndTheCycles) {
  struct Case {
    const char* request;
    const char* expected;
    bool final_output;
  };
  for (const Case& c : {Case{"TARNVALE FINISH REQUIRED", " Termination forced by user at cycle", true},
                        Case{"  TARNVALE STOP REQUIRED  ", "TARNVALE INTERRUPTED", false}}) {
    SCOPED_TRACE(c.request);
    fs::remove(dir_ / "si.sum");
    std::string pcr = pcr_;
    const std::string flags = "   0   0   1   0   1   0   4";
    pcr.replace(pcr.find(flags), flags.size(), "   0   0   1   0   1   0  -4");
    std::ofstream(dir_ / "si.pcr") << pcr;
    std::ofstream(dir_ / "tarnvale.tmp") << c.request << "\n";
    const int status = Run({"si", "si.dat"});
    const std::string out = Read(dir_ / "stdout.txt");
    EXPECT_NE(out.find(c.expected), std::string::npos) << out;
    EXPECT_NE(out.find(" => Stop file tarnvale.tmp asks: " +
                       std::string(std::string(quellix::strings::Trim_Blanks(c.request)))),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Convergence reached at this CYCLE"), std::string::npos) << out;
    EXPECT_EQ(out.find("Conv. not yet reached"), out.rfind("Conv. not yet reached")) << "one cycle only";
    if (c.final_output) {
      EXPECT_EQ(status, 0) << out;
      EXPECT_NE(out.find(" The program proceeds with final calculations"), std::string::npos) << out;
      EXPECT_TRUE(fs::exists(dir_ / "si.sum"));
    } else {
      EXPECT_EQ(out.find(" The program proceeds with final calculations"), std::string::npos) << out;
      EXPECT_EQ(out.find("Writing results for cycle       2"), std::string::npos) << out;
      EXPECT_NE(status, 0) << "an interrupted run reports no success";
    }
    EXPECT_TRUE(fs::exists(dir_ / "tarnvale.tmp")) << "the request stays until the user removes it";
  }
}

// A finish asked by the stop file ends the run with the final output of the cycle it ends, as
// after a last cycle: the summary holds that cycle's results (atoms, profile and global
// parameters, R-factors, Chi2) and equals the summary of the run whose NCY is that cycle, but for
// its times, its MaxCycle and the last line of the run whose cycles ran out at NCY unconverged,
// which says so (a finish is the user's).
TEST_F(Tarncon_Cycles, AFinishByTheStopFileWritesTheResultsOfTheLastCycle) {
  const std::string unconverged = " => W A R N I N G: the fit did not converge in its NCY = 1 cycles ([Max] Shift(";
  bool said = false;
  auto summary = [&](bool stop_file) {
    std::string pcr = pcr_;
    const std::string flags = "   0   0   1   0   1   0   4";
    pcr.replace(pcr.find(flags), flags.size(), "   0   0   1   0   1   0  -4");
    if (!stop_file) pcr.replace(pcr.find("\n 20  0.10 "), 11, "\n  1  0.10 ");
    std::ofstream(dir_ / "si.pcr") << pcr;
    fs::remove(dir_ / "tarnvale.tmp");
    if (stop_file) std::ofstream(dir_ / "tarnvale.tmp") << "TARNVALE FINISH REQUIRED\n";
    EXPECT_EQ(Run({"si", "si.dat"}), 0) << Read(dir_ / "stdout.txt");
    std::istringstream in(Read(dir_ / "si.sum"));
    std::string kept;
    said = false;
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with(unconverged)) {
        said = true;
        continue;
      }
      if (line.find("Date") == std::string::npos && line.find("CPU") == std::string::npos &&
          line.find("minutes") == std::string::npos && line.find("MaxCycle") == std::string::npos)
        kept += line + "\n";
    }
    return kept;
  };
  const std::string finished = summary(true);
  EXPECT_FALSE(said);
  for (const char* result : {" ==> RESULTS OF REFINEMENT:", " ==> ATOM PARAMETERS:", " => Zero-point:", "  Rwp:",
                             " => Global user-weigthed Chi2 (Bragg contrib.):"})
    EXPECT_NE(finished.find(result), std::string::npos) << result << " in\n" << finished;
  EXPECT_EQ(finished, summary(false));
  EXPECT_TRUE(said);
}

// An Eps below 0.001, 0 among them, asks for the tightest convergence test, not for none: it is
// taken as 0.001. One cycle of the example passes no test of these, and its run says so at the
// end of the screen and the summary with the largest shift over Eps times its deviation: the
// shift from the start value to the final one and the deviation of the listing's list of
// parameters, over 0.001 for every Eps below that.
TEST_F(Tarncon_Cycles, AnEpsBelowItsLimitIsTheTightestTestAndACycleThatPassesNoneIsWarned) {
  struct Case {
    const char* eps;
    double taken;
  };
  const Case cases[] = {{"0.00", 0.001}, {"0.0005", 0.001}, {"0.001", 0.001}, {"0.10", 0.1}};
  const std::string unconverged = " => W A R N I N G: the fit did not converge in its NCY = 1 cycles ([Max] Shift(";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("Eps ") + c.eps);
    std::string pcr = pcr_;
    pcr.replace(pcr.find("\n 20  0.10 "), 11, std::string("\n  1  ") + c.eps + " ");
    std::ofstream(dir_ / "si.pcr") << pcr;
    EXPECT_EQ(Run({"si", "si.dat"}), 0) << Read(dir_ / "stdout.txt");
    const std::string screen = Read(dir_ / "stdout.txt"), sum = Read(dir_ / "si.sum"), out = Read(dir_ / "si.out");
    const std::size_t at = screen.find(unconverged);
    ASSERT_NE(at, std::string::npos) << screen;
    const std::string line = screen.substr(at, screen.find('\n', at) - at);
    EXPECT_NE(sum.find(line), std::string::npos) << sum;
    std::smatch said;
    ASSERT_TRUE(std::regex_search(line, said, std::regex(R"(Shift\((\w+)\)/\(eps\*Sigma\)= (\S+) at the last)")))
        << line;
    const std::string name = said[1];
    const double ratio = std::stod(said[2]);
    std::smatch start, final;
    ASSERT_TRUE(std::regex_search(out, start, std::regex("Symbolic Name: +" + name + " +(\\S+)"))) << name;
    ASSERT_TRUE(std::regex_search(out, final, std::regex(": +" + name + R"( +(\S+)\( \+/- +(\S+) \))"))) << name;
    const double shift = std::stod(final[1]) - std::stod(start[1]), sigma = std::stod(final[2]);
    EXPECT_NEAR(ratio, shift / (c.taken * sigma), 1e-3 * std::fabs(ratio)) << line;
  }
}

// Dum 2: once the Chi2 of a cycle is no lower than the best one before it the run stops for
// divergence. With an Eps so small that the shifts never pass the convergence test, the example's
// Chi2 settles within a few cycles and the next equal or higher one stops the run; without Dum 2
// the same run goes through all its cycles.
TEST_F(Tarncon_Cycles, DumTwoStopsWhenTheChi2NoLongerFalls) {
  for (const bool dum2 : {true, false}) {
    SCOPED_TRACE(dum2 ? "Dum 2" : "Dum 0");
    std::string pcr = pcr_;
    auto replace = [&](const std::string& from, const std::string& to) {
      const std::size_t at = pcr.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      pcr.replace(at, from.size(), to);
    };
    if (dum2) replace("   0   5   1   0   2   0   0   0   0   0", "   0   5   1   0   2   0   0   2   0   0");
    replace(" 20  0.10  1.00", " 12  0.0001  1.00");
    std::ofstream(dir_ / "si.pcr") << pcr;
    const int status = Run({"si", "si.dat"});
    const std::string out = Read(dir_ / "stdout.txt");
    const bool last_cycle = out.find(">>> CYCLE:      12") != std::string::npos;
    if (dum2) {
      EXPECT_NE(status, 0) << out;
      EXPECT_NE(out.find(" because of divergence"), std::string::npos) << out;
      const std::size_t at = out.find(" => STOP at cycle");
      ASSERT_NE(at, std::string::npos) << out;
      int cycle = 0;
      std::istringstream(out.substr(at + 17)) >> cycle;
      EXPECT_GE(cycle, 2);
      EXPECT_LT(cycle, 12);
      EXPECT_FALSE(last_cycle) << out;
    } else {
      EXPECT_EQ(status, 0) << out;
      EXPECT_EQ(out.find("because of divergence"), std::string::npos) << out;
      EXPECT_TRUE(last_cycle) << out;
    }
  }
}

// Ls2 5: after every cycle each phase's 3-D viewer structure file <code><phase>.orx is written.
// A plain run turns Ls2 into the live plot (4), so the switch is seen in a sequential run; Dum 2
// with an Eps that shifts never pass stops that run for divergence before its final output,
// which writes the same file, so the file found is the cycles' own. With Ls2 4 there is none.
TEST_F(Tarncon_Cycles, LsTwoFiveWritesTheStructureFileAfterEachCycle) {
  fs::copy_file(dir_ / "si.dat", dir_ / "sd1.dat");
  for (const char* ls2 : {"   5", "   4"}) {
    SCOPED_TRACE(std::string("Ls2") + ls2);
    fs::remove(dir_ / "si1.orx");
    fs::remove(dir_ / "si.log");
    std::string pcr = pcr_;
    auto replace = [&](const std::string& from, const std::string& to) {
      const std::size_t at = pcr.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      pcr.replace(at, from.size(), to);
    };
    replace("   0   5   1   0   2   0   0   0   0   0", "   0   5   1   0   2   0   0   2   0   0");
    replace(" 20  0.10  1.00", " 12  0.0001  1.00");
    replace("   0   0   1   0   1   0   4", std::string("   0   0   1   0   1   0") + ls2);
    std::ofstream(dir_ / "si.pcr") << pcr;
    Run({"seq", "si", "sd.dat", "1", "1", "nnnnn"});
    const std::string out = Read(dir_ / "stdout.txt");
    ASSERT_NE(out.find("STOP because of divergence"), std::string::npos) << out;
    if (std::string(ls2) == "   5") {
      ASSERT_TRUE(fs::exists(dir_ / "si1.orx")) << out;
      const std::string orx = Read(dir_ / "si1.orx");
      EXPECT_NE(orx.find("!Title: Si"), std::string::npos) << orx;
      EXPECT_NE(orx.find("SPACEG F d 3 m"), std::string::npos) << orx;
      EXPECT_NE(orx.find("CELL     5.431000    5.431000    5.431000  90.0000  90.0000  90.0000"), std::string::npos)
          << orx;
      EXPECT_NE(orx.find("ATOM Si      Si      0.12500  0.12500  0.12500"), std::string::npos) << orx;
    } else {
      EXPECT_FALSE(fs::exists(dir_ / "si1.orx")) << out;
    }
  }
}

}  // namespace
