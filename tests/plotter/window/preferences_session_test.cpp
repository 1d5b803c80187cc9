// The Preferences dialog in a whole session of the plotter as its own process: the dialog opened
// from the menu, the console prefix typed and applied, the local preferences saved, the dialog
// left and the plotter ended; the preference file written reads back with the new prefix. The
// process is this test program run again on the child test below.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "plotter_main.h"
#include "plotter_state.h"
#include "preference_file.h"
#include "preferences_dialog.h"
#include "testing.h"
#include "windows.h"

using namespace vistrell;
namespace kt = kit::testing;
namespace fs = std::filesystem;

TEST(Preferences_Session, Child) {
  const char* work_text = std::getenv("VISTRELL_PREFERENCES_SESSION");
  if (work_text == nullptr) GTEST_SKIP() << "run by Preferences_Session.LocalPreferencesSavedAndExit";
  const fs::path work = work_text;
  kit::Kit_Init();
  kt::Script_Begin();
  kt::Script_Step([] {
    if (kt::Box_Open()) kt::Answer_Box(1);  // no preference file
  });
  kt::Script_Step([] { kt::Choose_Menu(0, 40033); });
  kt::Script_Step([] { kt::Type_Into_Field(Environment_Tab, 1576, "nice -n 7"); });
  kt::Script_Step([] { kt::Press_Button(Preferences_Dialog, kit::Id_OK); });
  kt::Script_Step([] { kt::Press_Button(Preferences_Dialog, 1321); });
  kt::Script_Step([] { kt::Press_Button(Preferences_Dialog, kit::Id_Cancel); });
  kt::Script_Step([work] {
    std::ofstream(work / "state.txt") << State().Console_Prefix << '\n' << Preferences_File_Path("local") << '\n';
    kt::Choose_Menu(0, 40005);
  });
  Plotter_Start_Up({});
  for (;;) Plotter_Dispatch_One();  // the exit ends the process
}

TEST(Preferences_Session, LocalPreferencesSavedAndExit) {
  const fs::path root = fs::temp_directory_path() / ("vistrell_preferences_session_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path home = root / "home", suite = root / "suite", work = root / "work";
  for (const fs::path& d : {home, suite, work}) fs::create_directories(d);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("HOME", home.c_str(), 1);
    setenv("TARNVALE", suite.c_str(), 1);
    setenv("VISTRELL_PREFERENCES_SESSION", work.c_str(), 1);
    if (chdir(work.c_str()) != 0) _exit(126);
    execl("/proc/self/exe", "session", "--gtest_filter=Preferences_Session.Child", static_cast<char*>(nullptr));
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
  std::ifstream st(work / "state.txt");
  std::string prefix, file;
  std::getline(st, prefix);
  std::getline(st, file);
  EXPECT_EQ(prefix, "nice -n 7");
  ASSERT_TRUE(fs::exists(file)) << file;
  EXPECT_EQ(fs::path(file).parent_path(), home / ".tvs");
  // The file the session wrote reads back through the plotter's own reader.
  Reset_Plotter_State();
  bool error = true;
  std::string message;
  Read_Preferences_File(file, error, message);
  EXPECT_FALSE(error) << message;
  EXPECT_EQ(State().Console_Prefix, "nice -n 7");
  Reset_Plotter_State();
  fs::remove_all(root);
}
