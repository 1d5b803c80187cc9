// The console refinement program run as a process in a folder of its own, its input and output
// tied to /dev/null, for the benchmarks of whole runs.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs TARNCON_EXE on the control file `code` and the data file `data` in `dir`; its exit status,
// or -1 when it did not exit. threads: the sweeps' thread count (0 the machine's); none keeps the
// environment's setting.
inline int Run_Tarncon(const std::filesystem::path& dir, const std::string& code, const std::string& data,
                       std::optional<int> threads = std::nullopt) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (threads && *threads > 0) ::setenv("TARNVALE_THREADS", std::to_string(*threads).c_str(), 1);
    else if (threads) ::unsetenv("TARNVALE_THREADS");
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    std::string exe = TARNCON_EXE, name = code, data_name = data;
    std::vector<char*> argv{exe.data(), name.data(), data_name.data(), nullptr};
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace bench
