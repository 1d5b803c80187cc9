// The viewer's main window on the offscreen platform, driven by scripted user actions, and the
// program run as a process with a file argument.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dialogs.h"
#include "kemlor_main_window.h"
#include "kemlor_resources.h"
#include "kit_types.h"
#include "menus.h"
#include "testing.h"
#include "windows.h"

namespace reciprocal::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

// Tests the viewer in two ways: inside the test process, where the status functions are called
// directly and the About box and the exit go through queued steps, and as a child process that is
// ended by a signal. Findings of the queued steps are checked after Run_Event_Loop returns. The
// child is judged by its exit status and by the settings file it leaves, which this helper reads
// whole; a file that cannot be opened reads as empty text and so fails the comparison.
std::string Text_Of(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Kemlor_Window, MainWindowStatusBarAboutBoxAndExit) {
  kit::Kit_Init();
  Open_Viewer_Window();
  EXPECT_EQ(kt::Window_Title_Of(0), "Kemlor Program");
  EXPECT_EQ(kt::Toolbar_In_Row(0, 1), Main_Toolbar);
  EXPECT_EQ(kt::Toolbar_In_Row(0, 2), 0);
  EXPECT_EQ(Window_State.Map_Window, -1);
  EXPECT_EQ(kit::Status_Bar_Get(1), "Cell Parameters:");
  EXPECT_EQ(kit::Status_Bar_Get(3), "Space group:");
  EXPECT_EQ(kit::Status_Bar_Get(5), "HKL:");
  // The parts keep their order of widths: the cell text is the widest, the hkl label the narrowest.
  EXPECT_GT(kt::Status_Part_Width(0, 2), kt::Status_Part_Width(0, 1));
  EXPECT_LT(kt::Status_Part_Width(0, 5), kt::Status_Part_Width(0, 6));
  EXPECT_EQ(kt::Menu_Caption(0, Cmd_Change_D_Min), "Change d_min");
  EXPECT_EQ(kt::Menu_Caption(0, Cmd_Resolution_Circles), "Resolucion circles");

  quellix::metrics::Cell_Type cell;
  cell.Lengths = {5.0f, 6.0f, 7.0f};
  cell.Angles = {90.0f, 100.0f, 90.0f};
  Show_Cell_Status(cell);
  // Lengths take 12 columns with 4 decimals and angles 8 columns with 2, so the blanks are part of
  // the expected text.
  EXPECT_EQ(kit::Status_Bar_Get(2), "      5.0000      6.0000      7.0000   90.00  100.00   90.00");
  Show_Space_Group_Status({});
  EXPECT_EQ(kit::Status_Bar_Get(4), "Unknown");
  Show_Hkl_Status(-12, 0, 3);
  EXPECT_EQ(kit::Status_Bar_Get(6), "-12  0  3");

  bool about_shown = false;
  bool close_greyed = false;
  std::string version, date;
  kt::Script_Begin();
  kt::Script_Step([&] {
    // No file has been opened yet, so closing one and viewing it in 3D must both be disabled.
    close_greyed = kit::WMenuGetState(Cmd_Close, kit::Item_Enabled) == 0 &&
                   !kt::Toolbar_Button_Enabled(0, Cmd_View_3D);
    kt::Choose_Menu(0, Cmd_About);
  });
  // The box is looked at one step after the menu choice, and its fields are read before OK is
  // pressed.
  kt::Script_Step([&] {
    about_shown = kt::Dialog_Visible(About_Dialog);
    kit::WDialogSelect(About_Dialog);
    kit::WDialogGetString(1180, version);
    kit::WDialogGetString(1181, date);
    kt::Press_Button(About_Dialog, kit::Id_OK);
  });
  kt::Script_Step([&] {
    ASSERT_TRUE(kt::Save_Screen_Picture(0, KEMLOR_PICTURE_DIR "/kemlor_main_window.png", false));
    kt::Choose_Menu(0, Cmd_Exit);
  });
  Run_Event_Loop();
  kt::Script_End();
  EXPECT_TRUE(close_greyed);
  EXPECT_TRUE(about_shown);
  EXPECT_EQ(version, "02.00");
  EXPECT_EQ(date, "June - 2013");
  EXPECT_EQ(Window_State.Quit_Requested, 1);
  kit::Kit_Close();
}

// kemlor dir/file.xtd: the argument's directory becomes current, and it is the last working
// directory the settings file keeps when the program is ended.
TEST(Kemlor_Window, RunsAsAProcessInTheArgumentsDirectory) {
  const fs::path root = fs::temp_directory_path() / ("kemlor_process_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "home");
  fs::create_directories(root / "data");
  fs::copy_file(TARNVALE_SOURCE_DIR "/fuzz/corpus/structure_import/mono.xtd", root / "data" / "mono.xtd");
  const std::string suppressions = (root / "leaks.supp").string();
  // In a build with the leak sanitizer, leaks reported inside fontconfig would otherwise turn the
  // child's exit status nonzero. The temporary stream closes at the end of this statement, so the
  // file is complete before the fork.
  std::ofstream(suppressions) << "leak:libfontconfig.so\n";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::unsetenv("TARNVALE");
    // The relative argument below needs root as working directory. _exit ends a failed child
    // without running the test program's own exit handlers, and 126 and 127 tell a failed chdir
    // from a failed exec.
    if (::chdir(root.c_str()) != 0) _exit(126);
    execl(KEMLOR_EXE, KEMLOR_EXE, "data/mono.xtd", static_cast<char*>(nullptr));
    _exit(127);
  }
  usleep(1500000);
  int status = 0;
  // With WNOHANG a result of 0 means that the child is still running after its 1.5 seconds.
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the viewer ended by itself";
  kill(pid, SIGTERM);
  waitpid(pid, &status, 0);
  // True only for a normal exit, so the viewer has to handle SIGTERM and not just die of it.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Text_Of(root / "home" / ".tvs" / "keml.set"),
            "! Last Working Directory \n  LastDirectory = " + fs::canonical(root / "data").string() + "\n   \n");
  fs::remove_all(root);
}

}  // namespace
}  // namespace reciprocal::window
