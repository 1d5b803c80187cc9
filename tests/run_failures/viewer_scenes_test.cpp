// The 3-D viewer started as a process, offscreen, on scene files the scene fuzzer found (kept in
// its corpus): one whose polyhedra once kept the convex hull busy for half a minute under the
// sanitizers, one whose bond search read past the end of an atom's orbit. The viewer reads the
// file before its event loop serves anything, so the panel beside the view reaches the kit's
// screen map only once the scene is read and drawn: it must come within a bound far below the
// old half minute, from a process still running and without a sanitizer's report, the file as
// it was. The viewer waits for its user; it is ended once its panel is seen.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "run_process.h"

namespace run_failures {
namespace {

#ifdef ORRIMEX_EXE
// Waits at most `seconds` for `map` to list the viewer's panel (its "Rotate" control); false
// when the process ended first or the time ran out.
bool Panel_Shown(const fs::path& map, pid_t pid, double seconds, bool& ended) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
    if (Contains(Read(map), " Rotate\n")) return true;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}
#endif

#ifdef ORRIMEX_EXE
// Starts the viewer offscreen on the corpus scene `name` in a folder of its own and checks that
// its panel comes within `bound` seconds, from a process still running, without a sanitizer's
// report, and that the scene file is left as it was.
void Expect_Scene_Shown(const std::string& name, double bound) {
  const fs::path dir = Fresh_Folder("viewer_" + name);
  const fs::path corpus = fs::path(TARNVALE_TEST_DATA) / ".." / ".." / "fuzz" / "corpus" / "scene_file";
  const std::string scene = Read(corpus / name);
  ASSERT_FALSE(scene.empty());
  Write(dir / "slow.orx", scene);
  fs::create_directories(dir / "home");
  const fs::path map = dir / "screen_map";
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    const int out = ::open("screen.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open("errors.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
    ::unsetenv("TARNVALE");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("HOME", (dir / "home").c_str(), 1);
    ::setenv("TARNVALE_KIT_SCREEN_MAP", map.c_str(), 1);
    ::execl(ORRIMEX_EXE, ORRIMEX_EXE, "slow.orx", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The kit writes the map under the process's number. The two seconds of the splash come
  // first; the scene's own work takes a small part of the rest.
  bool ended = false;
  const bool shown = Panel_Shown(fs::path(map.string() + "." + std::to_string(pid)), pid, bound, ended);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  const std::string errors = Read(dir / "errors.txt");
  EXPECT_TRUE(shown) << "no panel after " << seconds << " s" << (ended ? " (the viewer ended)" : "") << "\n"
                     << errors.substr(0, 3000);
  EXPECT_FALSE(ended) << "the viewer ended by itself";
  EXPECT_FALSE(Contains(errors, "Sanitizer") || Contains(errors, "runtime error") || Contains(errors, "Assertion"))
      << errors.substr(0, 3000);
  EXPECT_EQ(Read(dir / "slow.orx"), scene);
}
#endif

TEST(Viewer_Scenes, ASceneWhoseHullWasSlowIsShownWithinItsBound) {
#ifndef ORRIMEX_EXE
  GTEST_SKIP() << "a build without the window programs";
#else
  Expect_Scene_Shown("found_scene_convex_hull_slow", 15.0);
#endif
}

// Two atoms at one place, one given before the space group: the bond search once read the
// shorter orbit past its end (the sanitized build's checked vectors stop the process there).
TEST(Viewer_Scenes, ASceneWithAtomsAtOnePlaceOfTwoOrbitsIsShown) {
#ifndef ORRIMEX_EXE
  GTEST_SKIP() << "a build without the window programs";
#else
  Expect_Scene_Shown("found_scene_search_bonds", 15.0);
#endif
}

}  // namespace
}  // namespace run_failures
