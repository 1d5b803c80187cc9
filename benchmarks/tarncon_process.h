// The console refinement program run as a process in a folder of its own, its input and output
// tied to /dev/null, for the benchmarks of whole runs.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

inline std::string Read_File(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a run of the program gave: its exit status (-1 when it did not exit), its time from start
// to end and its largest resident memory.
struct Tarncon_Run {
  int status = -1;
  double seconds = 0.0;
  double max_resident_mb = 0.0;
};

// Runs the program `exe` on the control file `code` and the data file `data` ("" for none: a file
// of several patterns names its own) in `dir`, with TARNVALE unset, so that the run's sizes are
// those of the folder's tarnvale.dim or the standard ones. threads: the sweeps' thread count (0
// the machine's); none keeps the environment's setting.
inline Tarncon_Run Run_Program(const std::string& exe, const std::filesystem::path& dir, const std::string& code,
                               const std::string& data, std::optional<int> threads = std::nullopt) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (threads && *threads > 0) ::setenv("TARNVALE_THREADS", std::to_string(*threads).c_str(), 1);
    else if (threads) ::unsetenv("TARNVALE_THREADS");
    ::unsetenv("TARNVALE");
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    std::string program = exe, name = code, data_name = data;
    std::vector<char*> argv{program.data(), name.data()};
    if (!data_name.empty()) argv.push_back(data_name.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  Tarncon_Run run;
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.max_resident_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  return run;
}

// Runs this build's console program (TARNCON_EXE); its exit status, or -1 when it did not exit.
inline int Run_Tarncon(const std::filesystem::path& dir, const std::string& code, const std::string& data,
                       std::optional<int> threads = std::nullopt) {
  return Run_Program(TARNCON_EXE, dir, code, data, threads).status;
}

}  // namespace bench
