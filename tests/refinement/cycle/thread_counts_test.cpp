// The refinement writes the same files on any number of threads, run after run, whatever else
// the machine is doing: three fits run at 1, 2, 4, 7 and 15 threads, five runs of each count at
// once, and every file each run leaves in its folder (the listing, the summary, the profile file,
// the rewritten control file, the CIF and viewer files, the screen) is compared byte for byte with
// those of the first run on one thread, the lines with the clock and the date aside.
//
// The fits: the PbSO4-like example (laboratory X-rays with axial divergence, windows of 20 widths
// that overlap many reflections); a pattern of the size of a synchrotron measurement (34,001 points
// of Na2Ca3Al2F14 + CaF2 at 0.41 A, two phases, thousands of reflections, most points outside every
// reflection's window); and a nuclear and magnetic phase in a Shubnikov group with the axial
// divergence S_L = D_L refined, twelve cycles whatever their shifts, the last ones small. The two
// last patterns are calculated by the program itself from a true model (Job 2 and 3 with Dum 1
// write the calculated counts with noise of a fixed seed) and fitted from a perturbed start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/sanitized.h"
#include "../../common/temp_path.h"

namespace {

namespace fs = std::filesystem;

constexpr bool Sanitized = quellix::testing_support::Sanitized_Build;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Starts tarncon in dir from an argument vector with TARNVALE_THREADS set, the screen to
// dir/screen.txt; returns the process.
pid_t Start_Tarncon(const fs::path& dir, const std::vector<std::string>& args, int threads) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::unsetenv("TARNVALE");
    ::setenv("TARNVALE_THREADS", std::to_string(threads).c_str(), 1);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open("screen.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
  return pid;
}

int Wait_For(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file without the lines that hold the clock: the start and end dates and times, the CPU time
// and its minutes.
std::string Without_Clock_Lines(const std::string& text) {
  std::istringstream in(text);
  std::string line, kept;
  while (std::getline(in, line))
    if (line.find("Date:") == std::string::npos && line.find("CPU Time") == std::string::npos &&
        line.find(" minutes") == std::string::npos)
      kept += line + "\n";
  return kept;
}

// Every file of a run's folder by name, its clock lines left out.
std::map<std::string, std::string> Run_Files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) files[e.path().filename().string()] = Without_Clock_Lines(Read(e.path()));
  return files;
}

// The first line where two texts differ, for the message.
std::string First_Difference(const std::string& a, const std::string& b) {
  std::istringstream ia(a), ib(b);
  std::string la, lb;
  for (int n = 1;; ++n) {
    const bool ga = static_cast<bool>(std::getline(ia, la)), gb = static_cast<bool>(std::getline(ib, lb));
    if (!ga && !gb) return "none";
    if (!ga || !gb || la != lb) return "line " + std::to_string(n) + ":\n  " + la + "\n  " + lb;
  }
}

struct Fit_Case {
  const char* code;        // the start control file's code in the run folders
  const char* start;       // the start control file
  const char* true_model;  // a control file whose calculation gives the data, or empty
  const char* data;        // else the data file of docs/examples
  int points;              // points of the pattern
};

fs::path Test_Data(const std::string& name) { return fs::path(TARNVALE_TEST_DATA) / "refinement_cycle" / name; }
fs::path Examples(const std::string& name) {
  return fs::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples" / name;
}

class Thread_Counts : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = quellix::testing_support::Unique_Temp_Path("thread_counts", "");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  // Runs the fit at every thread count, the runs of one count at once, and compares their files
  // with those of the first run on one thread.
  void Check_Every_Run(const Fit_Case& c);
  fs::path dir_;
};

void Thread_Counts::Check_Every_Run(const Fit_Case& c) {
  const std::string code = c.code;
  // The data: the example's file, or the counts the true model's calculation writes.
  std::string data;
  if (*c.true_model) {
    const fs::path sim = dir_ / "simulation";
    fs::create_directories(sim);
    const fs::path model = Test_Data(c.true_model);
    fs::copy_file(model, sim / model.filename());
    ASSERT_EQ(Wait_For(Start_Tarncon(sim, {model.stem().string()}, 1)), 0) << Read(sim / "screen.txt");
    data = Read(sim / (model.stem().string() + ".sim"));
  } else {
    data = Read(Examples(c.data));
  }
  const std::string start = Read(*c.true_model ? Test_Data(c.start) : Examples(c.start));
  ASSERT_FALSE(start.empty());
  ASSERT_FALSE(data.empty());

  const std::vector<int> counts = Sanitized ? std::vector<int>{1, 7} : std::vector<int>{1, 2, 4, 7, 15};
  const int repeats = Sanitized ? 1 : 5;
  std::map<std::string, std::string> first;
  for (const int threads : counts) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    std::vector<fs::path> folders;
    std::vector<pid_t> runs;
    for (int r = 1; r <= repeats; ++r) {
      const fs::path run = dir_ / ("t" + std::to_string(threads) + "_" + std::to_string(r));
      fs::create_directories(run);
      std::ofstream(run / (code + ".pcr"), std::ios::binary) << start;
      std::ofstream(run / (code + ".dat"), std::ios::binary) << data;
      folders.push_back(run);
      runs.push_back(Start_Tarncon(run, {code, code + ".dat"}, threads));
    }
    for (std::size_t r = 0; r < runs.size(); ++r) ASSERT_EQ(Wait_For(runs[r]), 0) << Read(folders[r] / "screen.txt");
    for (const fs::path& run : folders) {
      SCOPED_TRACE(run.filename().string());
      std::map<std::string, std::string> files = Run_Files(run);
      if (first.empty()) {
        first = std::move(files);
        ASSERT_GT(first.size(), 5u);
        ASSERT_FALSE(first[code + ".prf"].empty());
        const std::string& out = first[code + ".out"];
        const std::size_t at = out.find("No. of points:");
        ASSERT_NE(at, std::string::npos) << out;
        int points = 0;
        std::istringstream(out.substr(at + 14)) >> points;
        EXPECT_EQ(points, c.points);
        continue;
      }
      for (const auto& [name, text] : first) {
        const auto it = files.find(name);
        if (it == files.end()) {
          ADD_FAILURE() << name << " is missing";
          continue;
        }
        EXPECT_TRUE(it->second == text) << name << " differs from the first run's at "
                                        << First_Difference(text, it->second);
      }
      EXPECT_EQ(files.size(), first.size()) << "the runs write different files";
    }
  }
}

// The fits, one test each so that each has a name of its own.
TEST_F(Thread_Counts, EveryRunOfTheLaboratoryXRayFitWritesTheFilesOfTheFirstRun) {
  Check_Every_Run({"pbso4_x", "pbso4_x_start.pcr", "", "pbso4_x.dat", 6000});
}

TEST_F(Thread_Counts, EveryRunOfTheSynchrotronSizedFitWritesTheFilesOfTheFirstRun) {
  Check_Every_Run({"nac", "threads_nac_start.pcr", "threads_nac_true.pcr", "", 34001});
}

TEST_F(Thread_Counts, EveryRunOfTheMagneticFitWritesTheFilesOfTheFirstRun) {
  Check_Every_Run({"lamno3", "threads_lamno3_start.pcr", "threads_lamno3_true.pcr", "", 3001});
}

}  // namespace
