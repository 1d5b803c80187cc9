// Helpers of the exchange-file tests: the lines of a file, the words of a line and the run of
// the gemmi-based checker script as a process.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace exchange_test {

inline std::vector<std::string> File_Lines(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

inline std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  std::string s;
  while (in >> s) w.push_back(s);
  return w;
}

inline std::string Join(const std::vector<std::string>& w, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < w.size(); ++i) out += (i > from ? " " : "") + w[i];
  return out;
}

// Runs /usr/bin/python3 with the arguments (an argument vector, no shell), its output to `out`;
// false when it fails.
inline bool Run_Python(const std::vector<std::string>& arguments, const std::filesystem::path& out,
                       std::vector<std::string>& facts) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    std::vector<std::string> args = {"/usr/bin/python3"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  facts = File_Lines(out);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs scripts/oracles/check_cif_report.py on the files; false when it fails.
inline bool Run_Checker(const std::vector<std::string>& files, const std::filesystem::path& out,
                        std::vector<std::string>& facts) {
  std::vector<std::string> args = {std::string(TARNVALE_TEST_DATA) + "/../../scripts/oracles/check_cif_report.py"};
  args.insert(args.end(), files.begin(), files.end());
  return Run_Python(args, out, facts);
}

}  // namespace exchange_test
