// Shared helpers of Pelgrin's tests: fresh folders, files, and the program run as a process.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pelgrin_test {

namespace fs = std::filesystem;

inline std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

inline fs::path Fresh_Folder(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("pelgrin_test_" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline fs::path Example(const std::string& name) {
  return fs::path(TARNVALE_SOURCE_DIR) / "docs" / "examples" / "pelgrin" / name;
}

// Runs the program in `dir` from an argument vector, the keyboard fed from `keyboard` and the
// screen written to screen.txt; returns the exit status (-1 when it did not exit normally).
inline int Run_Pelgrin(const fs::path& dir, const std::vector<std::string>& args, const std::string& keyboard = "") {
  Write(dir / "keyboard.txt", keyboard);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    if (!std::freopen("keyboard.txt", "r", stdin) || !std::freopen("screen.txt", "w", stdout)) ::_exit(127);
    std::string exe = PELGRIN_EXE;
    std::vector<char*> argv{exe.data()};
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

}  // namespace pelgrin_test
