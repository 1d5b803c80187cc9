// The stacking-faults program run as a process in a scratch folder, and small file helpers.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace stavel_test {

namespace fs = std::filesystem;

inline std::string Read_File(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline fs::path Fresh_Folder(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("stavel_test_" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Runs the program in dir (console in screen.txt, empty keyboard); the exit status.
// With suite_dir false the program runs with TARNVALE unset; `program` is the program file run.
inline int Run_Stavel(const fs::path& dir, const std::vector<std::string>& args, bool suite_dir = true,
                      const std::string& program = STAVEL_EXE) {
  std::ofstream(dir / "keyboard.txt") << "\n";
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    if (!std::freopen("keyboard.txt", "r", stdin) || !std::freopen("screen.txt", "w", stdout)) ::_exit(127);
    if (suite_dir) ::setenv("TARNVALE", TARNVALE_SOURCE_DIR "/stavel", 1);
    else ::unsetenv("TARNVALE");
    std::string exe = program;
    std::vector<char*> argv{exe.data()};
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The text with the first occurrence of `from` replaced (from must occur).
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace stavel_test
