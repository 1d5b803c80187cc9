// The fuzz programs' clock (fuzz/fixed_clock.cpp), on the probe target of fuzz/: the code under
// test sees the still instant, so that a fixed count of mutations takes the same road on every
// run, while libFuzzer keeps the real clock, so that an input that never ends is reported as a
// time-out and a run given a time ends when it is over. The runs are bounded far beyond what
// either takes (a second or two): a run that has to be ended by the test is a failure.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../common/tool_process.h"

namespace {

namespace fs = std::filesystem;

#ifdef FUZZ_CLOCK_PROBE_EXE
struct Probe_Run {
  bool ended = false;  // by itself, before the bound
  int status = -1;
  std::string log;
};

// Runs the probe with `args` in `dir` (standard output and error into dir/log.txt), with
// TARNVALE_FUZZ_CLOCK_PROBE set to `probe` when it is not empty; a run still going after
// `bound` seconds is killed.
Probe_Run Run_Probe(const fs::path& dir, const std::vector<std::string>& args, const std::string& probe,
                    double bound = 120.0) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (!std::freopen("/dev/null", "r", stdin) || !std::freopen("log.txt", "w", stdout) ||
        ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
      ::_exit(126);
    if (probe.empty()) ::unsetenv("TARNVALE_FUZZ_CLOCK_PROBE");
    else ::setenv("TARNVALE_FUZZ_CLOCK_PROBE", probe.c_str(), 1);
    std::vector<std::string> copy{FUZZ_CLOCK_PROBE_EXE};
    copy.insert(copy.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(FUZZ_CLOCK_PROBE_EXE, argv.data());
    ::_exit(127);
  }
  Probe_Run r;
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < bound) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      r.ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!r.ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.log = quellix::testing_support::Read_Text_File(dir / "log.txt");
  return r;
}

fs::path Fresh(const std::string& name) { return quellix::testing_support::Fresh_Tool_Folder("fuzz_clock", name); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
#endif

TEST(FuzzClock, TheCodeUnderTestSeesTheStillInstant) {
#ifndef FUZZ_CLOCK_PROBE_EXE
  GTEST_SKIP() << "a build without the fuzz targets";
#else
  // One input, then a thousand mutations: the probe aborts on any other time than the still one.
  const fs::path dir = Fresh("still");
  fs::create_directories(dir / "corpus");
  std::ofstream(dir / "corpus" / "one") << "an input";
  const Probe_Run once = Run_Probe(dir, {"corpus/one"}, "");
  ASSERT_TRUE(once.ended) << once.log;
  EXPECT_EQ(once.status, 0) << once.log;
  const Probe_Run many = Run_Probe(dir, {"-seed=1", "-runs=1000", "corpus"}, "");
  ASSERT_TRUE(many.ended) << many.log;
  EXPECT_EQ(many.status, 0) << many.log;
  EXPECT_TRUE(Contains(many.log, "Done 1000 runs")) << many.log;
#endif
}

TEST(FuzzClock, AnInputThatNeverEndsIsReportedAsATimeOut) {
#ifndef FUZZ_CLOCK_PROBE_EXE
  GTEST_SKIP() << "a build without the fuzz targets";
#else
  // A corpus whose one input never ends: libFuzzer keeps it as found-timeout-<hash>, as
  // run_deep.sh keeps what it finds.
  const fs::path dir = Fresh("slow");
  fs::create_directories(dir / "corpus");
  std::ofstream(dir / "corpus" / "slow_input") << "an input";
  const Probe_Run r = Run_Probe(dir, {"-timeout=1", "-artifact_prefix=" + (dir / "found-").string(), "corpus"}, "spin");
  ASSERT_TRUE(r.ended) << "the time-out of one input did not fire\n" << r.log.substr(0, 3000);
  EXPECT_NE(r.status, 0) << r.log;
  EXPECT_TRUE(Contains(r.log, "ALARM: working on the last Unit for")) << r.log.substr(0, 3000);
  EXPECT_TRUE(Contains(r.log, "SUMMARY: libFuzzer: timeout")) << r.log.substr(0, 3000);
  bool kept = false;
  for (const auto& entry : fs::directory_iterator(dir))
    kept = kept || entry.path().filename().string().rfind("found-timeout-", 0) == 0;
  EXPECT_TRUE(kept) << "no timeout- input was written";
#endif
}

TEST(FuzzClock, ARunGivenATimeEndsWhenItIsOver) {
#ifndef FUZZ_CLOCK_PROBE_EXE
  GTEST_SKIP() << "a build without the fuzz targets";
#else
  const fs::path dir = Fresh("total");
  fs::create_directories(dir / "corpus");
  const Probe_Run r = Run_Probe(dir, {"-max_total_time=1", "corpus"}, "");
  ASSERT_TRUE(r.ended) << "the run's time did not end it\n" << r.log.substr(0, 3000);
  EXPECT_EQ(r.status, 0) << r.log.substr(0, 3000);
  EXPECT_TRUE(Contains(r.log, "Done ")) << r.log.substr(0, 3000);
#endif
}

}  // namespace
