// Waiting for a window program started as a process to show its first window: the kit writes
// its screen map (TARNVALE_KIT_SCREEN_MAP, followed by the process number) once a window is
// shown, so a test waits for that instead of sleeping for a fixed time.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "temp_path.h"

namespace quellix::testing_support {

inline std::string Screen_Map_Path() { return Unique_Temp_Path("screen_map"); }

// True once the program has shown a window; false when it ended first or after the timeout.
inline bool Wait_For_Window(const std::string& map, pid_t pid, double seconds = 30) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
    std::ifstream in(map + "." + std::to_string(pid));
    std::string word;
    if (in >> word && word == "window") return true;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Checks that a program started as a process shows a window and is still running then, and ends
// it with a termination request; returns its wait status. `what` names the program in a failure.
inline int Shown_Then_Ended(const std::string& map, pid_t pid, const std::string& what) {
  EXPECT_TRUE(Wait_For_Window(map, pid)) << what << ": no window shown";
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << what << " ended by itself";
  ::kill(pid, SIGTERM);
  ::waitpid(pid, &status, 0);
  return status;
}

}  // namespace quellix::testing_support
