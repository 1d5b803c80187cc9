// Runs a console tool as a process in a folder of its own, with a given standard input, for
// the end-to-end tests of the tools.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quellix::testing_support {

inline std::string Read_Text_File(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A new empty folder under the system's temporary folder, private to this process.
inline std::filesystem::path Fresh_Tool_Folder(const std::string& tool, const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / (tool + "_test_" + std::to_string(::getpid())) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Runs `program` with `args` in `dir`; standard input from `keyboard`, standard output into
// dir/screen.txt, and standard error too when `errors_on_screen`. `environment` entries
// NAME=VALUE are set in the child and a bare NAME is removed from it. Returns the exit status
// (-1 when the process did not end normally).
inline int Run_Tool(const std::filesystem::path& dir, const std::string& program, const std::vector<std::string>& args,
                    const std::string& keyboard = "", const std::vector<std::string>& environment = {},
                    bool errors_on_screen = false) {
  std::ofstream(dir / "keyboard.txt", std::ios::binary) << keyboard;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    if (!std::freopen("keyboard.txt", "r", stdin) || !std::freopen("screen.txt", "w", stdout)) ::_exit(127);
    if (errors_on_screen && ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0) ::_exit(127);
    for (const auto& e : environment) {
      const auto eq = e.find('=');
      if (eq == std::string::npos) ::unsetenv(e.c_str());
      else ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    std::vector<std::string> copy{program};
    copy.insert(copy.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a program run by Run_Captured left: its exit status (-1 when it did not end normally) and
// its standard output and error.
struct Captured_Run {
  int status = -1;
  std::string out, err;
};

// Runs `program` with `args` in `dir` from an argument vector, standard input empty, standard
// output and error into dir/stdout.txt and dir/stderr.txt.
inline Captured_Run Run_Captured(const std::filesystem::path& dir, const std::string& program,
                                 const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<std::string> copy{program};
    copy.insert(copy.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Captured_Run r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Read_Text_File(dir / "stdout.txt");
  r.err = Read_Text_File(dir / "stderr.txt");
  return r;
}

}  // namespace quellix::testing_support
