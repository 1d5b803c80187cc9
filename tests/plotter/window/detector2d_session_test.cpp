// The 2-D detector mode in a whole plotter session run as its own process: KVRDATA on a data
// root holding two KE7 numors; the mode is entered from the menu, the instrument chosen (its
// data directory found under the root and listed), the range widened and read, then the window
// closed (" Leaving 2D mode") and the plotter left with Exit. The process is this test program
// run again on the child test below.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "detector2d_window.h"
#include "detector_state.h"
#include "plotter_main.h"
#include "plotter_state.h"
#include "testing.h"
#include "windows.h"

using namespace vistrell;
namespace kt = kit::testing;
namespace fs = std::filesystem;
namespace d2 = vistrell::detector2d;

TEST(Detector2D_Session, Child) {
  const char* result = std::getenv("VISTRELL_2D_RESULT");
  if (result == nullptr) GTEST_SKIP() << "run by Detector2D_Session.ReadsNumorsAndLeaves";
  const std::string out = result;
  kit::Kit_Init();
  kt::Script_Begin();
  kt::Script_Step([] {
    if (kt::Box_Open()) kt::Answer_Box(1);  // no preference file
  });
  kt::Script_Step([] { kt::Choose_Menu(0, 40169); });
  kt::Script_Step([] { kt::Choose_Option(Detector_Panel_Dialog, 1577, 3); });
  kt::Script_Step([] { kt::Type_Into_Field(Detector_Panel_Dialog, 1583, "66006"); });
  kt::Script_Step([] { kt::Press_Button(Detector_Panel_Dialog, 1584); });
  kt::Script_Step([out] {
    const d2::Detector2D_State& d = d2::Detector_State();
    std::ofstream(out) << d.N_Numors << ' ' << d.Current_Numor << ' ' << d.Last_Frame << '\n';
    kt::Close_Window(d.Win2D);
  });
  kt::Script_Step([out] {
    std::ofstream(out, std::ios::app) << (kt::Box_Open() ? kt::Box_Text() : std::string("no box")) << '\n';
    if (kt::Box_Open()) kt::Answer_Box(1);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, 40005); });
  Plotter_Start_Up({});
  for (;;) Plotter_Dispatch_One();  // the exit ends the process
}

TEST(Detector2D_Session, ReadsNumorsAndLeaves) {
  const fs::path root = fs::temp_directory_path() / ("vistrell_2d_session_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path home = root / "home", suite = root / "suite", work = root / "work", kvr = root / "kvr";
  for (const fs::path& d : {home, suite, work, kvr / "data" / "ke7"}) fs::create_directories(d);
  fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "plotter_detector2d" / "numors" / "040123",
                kvr / "data" / "ke7" / "040123");
  fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "instrument" / "numors" / "ke7_066006", kvr / "data" / "ke7" / "066006");
  const fs::path result = work / "result.txt";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("HOME", home.c_str(), 1);
    setenv("TARNVALE", suite.c_str(), 1);
    setenv("KVRDATA", kvr.c_str(), 1);
    setenv("VISTRELL_2D_RESULT", result.c_str(), 1);
    if (chdir(work.c_str()) != 0) _exit(126);
    execl("/proc/self/exe", "session", "--gtest_filter=Detector2D_Session.Child", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  pid_t done = 0;
  for (int t = 0; t < 600 && done == 0; ++t) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the session did not end";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(result);
  int numors = 0, shown = 0, frames = 0;
  in >> numors >> shown >> frames;
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  EXPECT_EQ(numors, 2);
  EXPECT_EQ(shown, 40123);
  EXPECT_EQ(frames, 11);
  EXPECT_EQ(line, " Leaving 2D mode");
  fs::remove_all(root);
}
