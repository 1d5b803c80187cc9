// Runs tarncon as a process in a folder of its own, for the end-to-end tests.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

inline std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void Write(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Runs a program in dir from an argument vector (its path first), no standard input and no
// TARNVALE (the refinement's stop file is looked for in the working directory); standard output
// and error go to dir/screen. Returns the exit status, 127 when the program cannot be started.
inline int Run_Program(const std::filesystem::path& dir, std::vector<std::string> args,
                       const std::string& screen = "screen.txt") {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::unsetenv("TARNVALE");
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs tarncon in dir from an argument vector; the screen goes to dir/screen.txt.
inline int Run_Tarncon(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  std::vector<std::string> all{TARNCON_EXE};
  all.insert(all.end(), args.begin(), args.end());
  return Run_Program(dir, all);
}

inline std::filesystem::path Examples_Folder() {
  return std::filesystem::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples";
}

}  // namespace e2e
