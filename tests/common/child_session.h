// A window session run as a process of its own: the test program runs again on one of its own
// child tests, offscreen, in a working folder and with the settings the session needs, and the
// parent waits for it to end.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace quellix::testing_support {

// The text without carriage returns and trailing line ends or blanks, as an editor shows it.
inline std::string Shown_Form(std::string text) {
  std::erase(text, '\r');
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Runs the child test `test` (Suite.Name) of this test program in `work` with
// QT_QPA_PLATFORM=offscreen and the given NAME, VALUE settings. Success when it exits with
// status 0 within `seconds`; a session still running then is killed and fails.
inline ::testing::AssertionResult Run_Child_Session(const std::filesystem::path& work, const std::string& test,
                                                    const std::vector<std::pair<std::string, std::string>>& settings,
                                                    int seconds = 30) {
  const std::string filter = "--gtest_filter=" + test;
  const pid_t pid = ::fork();
  if (pid < 0) return ::testing::AssertionFailure() << "no process started";
  if (pid == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const auto& [name, value] : settings) ::setenv(name.c_str(), value.c_str(), 1);
    if (::chdir(work.c_str()) != 0) ::_exit(126);
    ::execl("/proc/self/exe", "session", filter.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  pid_t done = 0;
  for (int t = 0; t < 20 * seconds && done == 0; ++t) {
    done = ::waitpid(pid, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return ::testing::AssertionFailure() << "the session did not end";
  }
  if (!WIFEXITED(status)) return ::testing::AssertionFailure() << "the session ended on signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) != 0)
    return ::testing::AssertionFailure() << "the session ended with status " << WEXITSTATUS(status);
  return ::testing::AssertionSuccess();
}

}  // namespace quellix::testing_support
