// Runs a console program of the suite as a process in a folder of its own, optionally under a
// limit on the size of any file it writes (a full disk, as a process meets it: each write past
// the limit fails with EFBIG, SIGXFSZ ignored). Standard output and error come back through
// pipes, which the limit does not touch. Also the hashes of input files, to show that a run
// left them as they were.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../common/sanitized.h"

namespace run_failures {

namespace fs = std::filesystem;

struct Process_Result {
  int status = -1;  // the exit status, -1 when the process did not end normally
  std::string out;
  std::string err;
};

inline std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

inline std::size_t Hash_Of(const fs::path& p) { return std::hash<std::string>{}(Read(p)); }

// A build under the address sanitizer, whose programs reserve far more address space than they
// use: their bound on memory is the sanitizer's bound on one allocation.
inline constexpr bool Address_Sanitizer = quellix::testing_support::Sanitized_Build;

// Status of a sanitized program stopped for an allocation beyond its bound.
inline constexpr int Sanitizer_Allocation_Status = 86;

// Runs `program` with `args` in `dir`, `input` on its standard input; with file_limit > 0 no
// file it writes can grow beyond that many bytes. With memory_mb > 0 the program's memory is
// bounded: its address space in a plain build (a larger allocation fails and the program ends
// abnormally), any one allocation under the address sanitizer (which then ends it with
// Sanitizer_Allocation_Status).
inline Process_Result Run_Program(const fs::path& dir, const std::string& program, const std::vector<std::string>& args,
                                  long file_limit = 0, const std::string& input = "", long memory_mb = 0) {
  Write(dir / "stdin.txt", input);
  int out_pipe[2], err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::unsetenv("TARNVALE");
    const int in = ::open("stdin.txt", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    if (file_limit > 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit { static_cast<rlim_t>(file_limit), static_cast<rlim_t>(file_limit) };
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (memory_mb > 0) {
      if (Address_Sanitizer) {
        const char* given = std::getenv("ASAN_OPTIONS");
        std::string options = given != nullptr && *given != '\0' ? std::string(given) + ":" : std::string();
        options += "allocator_may_return_null=0:exitcode=" + std::to_string(Sanitizer_Allocation_Status) +
                   ":max_allocation_size_mb=" + std::to_string(memory_mb);
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
      } else {
        const rlim_t bytes = static_cast<rlim_t>(memory_mb) << 20;
        const struct rlimit limit { bytes, bytes };
        ::setrlimit(RLIMIT_AS, &limit);
      }
    }
    std::vector<std::string> copy{program};
    copy.insert(copy.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  Process_Result r;
  struct pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* texts[2] = {&r.out, &r.err};
  int open = 2;
  char buffer[4096];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) break;
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || (fds[k].revents & (POLLIN | POLLHUP)) == 0) continue;
      const ssize_t got = ::read(fds[k].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[k]->append(buffer, got);
      } else {
        ::close(fds[k].fd);
        fds[k].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// A fresh folder of the running test's own.
inline fs::path Fresh_Folder(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("run_failures_" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline fs::path Examples() { return fs::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples"; }

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace run_failures
