// The launcher's toolbar driven by scripted kit events, with the suite's programs replaced by a
// recorder that logs its arguments and directory; and the launcher as a process.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/window_wait.h"
#include "kit_types.h"
#include "launcher_main.h"
#include "dialogs.h"
#include "file_selection.h"
#include "launcher_state.h"
#include "menus.h"
#include "testing.h"
#include "windows.h"

namespace tarnvale::launcher::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

// The recorder: one line per start, the directory, then the program and its arguments, "|" apart.
constexpr const char* Recorder =
    "#!/bin/sh\n"
    "line=\"$PWD\"\n"
    "for word in \"$0\" \"$@\"; do line=\"$line|$word\"; done\n";

class Launcher_Window : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    root_ = (fs::temp_directory_path() / ("launcher_window_" + std::to_string(::getpid()))).string();
    fs::remove_all(root_);
    suite_ = root_ + "/suite/";
    work_ = root_ + "/work/";
    log_ = root_ + "/log.txt";
    fs::create_directories(suite_);
    fs::create_directories(work_);
    fs::create_directories(root_ + "/home/.tvs");
    // The refinement takes a while and writes its profile file; the console prefix records and
    // then starts the program it is given.
    Install("tarnwin", "sleep 0.3\n: > \"$1.prf\"\n");
    Install("console", "exec \"$@\"\n");
    for (const char* name : {"fourier", "sombrix", "morvo", "felvarin"}) Install(name, "");
    for (const char* name : {"abc.pcr", "abc.dat", "abc_1.inp", "abc_2.inp", "abc.sat"})
      std::ofstream(work_ + name) << "x\n";
    std::ofstream(root_ + "/home/.tvs/tarnbar.set") << "r_fourier     !Run Fourier after Tarnvale\n"
                                                    << "  Prefix = " << suite_ << "console\n";
    ::setenv("TARNVALE", suite_.c_str(), 1);
    ::setenv("HOME", (root_ + "/home").c_str(), 1);
    ::setenv("RECORDER_LOG", log_.c_str(), 1);
    fs::current_path(root_);
  }
  void TearDown() override {
    kt::Script_End();
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  void Install(const std::string& name, const std::string& body) {
    const std::string path = suite_ + name;
    // The line is logged before the body runs, so a started program is seen at once; the
    // refinement logs its end too.
    std::ofstream(path) << Recorder << "echo \"$line\" >> \"$RECORDER_LOG\"\n"
                        << body << (name == "tarnwin" ? "echo \"end of $0\" >> \"$RECORDER_LOG\"\n" : "");
    fs::permissions(path, fs::perms::owner_all);
  }
  static std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static std::string Text(const std::string& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  int Run(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"launcher"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return Launcher_Main(static_cast<int>(words.size()), argv.data());
  }
  std::string root_, suite_, work_, log_;
  fs::path previous_;
};

TEST_F(Launcher_Window, ScriptedSession) {
  std::string title, pane2, pane4, pane6, tool_caption, buffer_message, exit_title, exit_question;
  int prf_before = -1, prf_after = -1, pcr_entry = -1, popup_before = -1;
  bool picture = false;
  const std::string wd = root_ + "/work";
  kt::Script_Begin();
  kt::Script_Step([&] {
    title = kt::Window_Title_Of(0);
    pane2 = kit::Status_Bar_Get(2);
    pane4 = kit::Status_Bar_Get(4);
    pane6 = kit::Status_Bar_Get(6);
    prf_before = kit::WMenuGetState(40052, kit::Item_Enabled);
    pcr_entry = kit::WMenuGetState(40018, kit::Item_Enabled);
    popup_before = kit::WMenuGetState(40138, kit::Item_Enabled);
    picture = kt::Save_Screen_Picture(0, std::string(LAUNCHER_PICTURE_DIR) + "/launcher_toolbar.png", false);
    kt::Choose_Menu(0, 40118);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, 40104); });
  // The refinement is waited for beside the launcher's loop: the Fourier runs and the file menu's
  // refresh follow its end.
  for (int k = 0; k < 400; ++k)
    kt::Script_Step([this] {
      if (Lines(log_).size() < 6) kt::Idle(50);
    });
  kt::Script_Step([&] {
    prf_after = kit::WMenuGetState(40052, kit::Item_Enabled);
    kt::Choose_Menu(0, 40071);
  });
  kt::Script_Step([] {
    kt::Type_Into_Field(101, 1048, "61000");
    kt::Press_Button(101, 1);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, 40010); });
  kt::Script_Step([] {
    kt::Click_Check_Box(108, 1012);
    kt::Type_Into_Field(108, 1024, "/bin/true");
    kt::Type_Into_Field(108, 1027, "Tool one");
    kt::Press_Button(108, 1);
  });
  kt::Script_Step([&] {
    tool_caption = kt::Menu_Caption(0, 40117);
    kt::Choose_Menu(0, 40140);
  });
  kt::Script_Step([] {
    kt::Type_Into_Field(106, 1119, "*.inp");
    kt::Press_Button(106, 1126);
  });
  kt::Script_Step([&] {
    buffer_message = kt::Box_Text();
    kt::Answer_Box(1);
  });
  kt::Script_Step([] { kt::Press_Button(106, 1127); });
  kt::Script_Step([] { kt::Choose_Menu(0, 40132); });
  kt::Script_Step([] {
    kt::Type_Into_Field(104, 1056, "set.buf");
    kt::Type_Into_Field(104, 1058, "abc.dat");
    kt::Type_Into_Field(104, 1087, "fourth.dat");
    kt::Press_Button(104, 1108);
  });
  kt::Script_Step([] { kt::Press_Button(104, 2); });
  kt::Script_Step([] { kt::Close_Window(0); });
  kt::Script_Step([&] {
    exit_title = kt::Box_Title();
    exit_question = kt::Box_Text();
    kt::Answer_Box(2);
  });
  kt::Script_Step([] { kt::Close_Window(0); });
  kt::Script_Step([] { kt::Answer_Box(1); });
  kt::Script_Step([] { ADD_FAILURE() << "the loop went on after the confirmed close"; });
  EXPECT_EQ(Run({work_ + "abc.pcr"}), 0);

  EXPECT_EQ(title, "Tarnvale Suite ToolBar");
  EXPECT_EQ(pane2, Display_Directory(work_));  // a long folder shown shortened
  EXPECT_EQ(pane4, "abc");
  EXPECT_EQ(pane6, "pcr");
  EXPECT_EQ(prf_before, 0);
  EXPECT_EQ(pcr_entry, 1);
  EXPECT_EQ(popup_before, 0);
  EXPECT_EQ(prf_after, 1);
  EXPECT_TRUE(picture);
  EXPECT_EQ(tool_caption, "Tool one");
  EXPECT_EQ(buffer_message, "The file: data_buffer_file.buf has been created with    2 items");
  EXPECT_EQ(exit_title, "Exit");
  EXPECT_EQ(exit_question, "Do you really want to quit the Tarnvale Suite toolbar ?");

  // The commands: sombrix through the console prefix, the refinement waited for, then the two
  // Fourier runs in turn.
  for (int i = 0; i < 100 && Lines(log_).size() < 7; ++i) usleep(20000);
  const std::vector<std::string> expected = {
      wd + "|" + suite_ + "console|" + suite_ + "sombrix|abc.sat",
      wd + "|" + suite_ + "sombrix|abc.sat",
      wd + "|" + suite_ + "tarnwin|abc",
      "end of " + suite_ + "tarnwin",
      wd + "|" + suite_ + "fourier|abc_1.inp",
      wd + "|" + suite_ + "fourier|abc_2.inp",
  };
  auto log = Lines(log_);
  // The console start is not waited for: its lines may come at any place; the refinement's run
  // and the Fourier runs after it keep their order.
  std::vector<std::string> waited;
  for (const std::string& line : log)
    if (line.find("sombrix") == std::string::npos) waited.push_back(line);
  EXPECT_EQ(waited, std::vector<std::string>(expected.begin() + 2, expected.end()));
  std::sort(log.begin(), log.end());
  std::vector<std::string> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(log, sorted);

  const auto dimensions = Lines(suite_ + "tarnvale.dim");
  ASSERT_EQ(dimensions.size(), 5u);
  EXPECT_EQ(dimensions[0], "MaxPOINT  =  61000    ! Maximum number of data points per pattern");
  const std::string settings = Text(root_ + "/home/.tvs/tarnbar.set");
  EXPECT_NE(settings.find("r_vs2006       !Run Vistrell -2006 after Tarnvale\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("Tools Defined = /bin/true Text= Tool one\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("Prefix = " + suite_ + "console\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("LastDirectory = " + work_ + "\n"), std::string::npos) << settings;
  EXPECT_EQ(Lines(work_ + "data_buffer_file.buf"),
            (std::vector<std::string>{work_ + "abc_1.inp", work_ + "abc_2.inp"}));
  const auto felvar = Lines(work_ + "set.felvar");
  ASSERT_EQ(felvar.size(), 10u);
  EXPECT_EQ(felvar[1], "NPATT  2");
  EXPECT_EQ(felvar[5], "DAT_FILE: abc.dat     0     0");
  EXPECT_EQ(felvar[9], "DAT_FILE: fourth.dat     0     0");
}

TEST_F(Launcher_Window, ChosenFileExitFromTheMenuAndTheEditorWindow) {
  int editor = -2;
  std::string pane4, pane6;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, 40005); });
  kt::Script_Step([this] { kt::Answer_File(work_ + "abc.pcr"); });
  kt::Script_Step([&] {
    pane4 = kit::Status_Bar_Get(4);
    pane6 = kit::Status_Bar_Get(6);
    kt::Choose_Menu(0, 40103);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, 40003); });  // no editor set: the launcher's own window
  kt::Script_Step([&] {
    editor = Editor_Window;
    kt::Close_Window(Editor_Window);
  });
  kt::Script_Step([&] {
    editor = editor * 10 + Editor_Window;
    kt::Choose_Menu(0, 40009);
  });
  // Exit ends the loop at once: no question box waits for an answer.
  kt::Script_Step([] { ADD_FAILURE() << "the loop went on after Exit"; });
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(editor, 10 - 1);
  EXPECT_EQ(pane4, "abc");
  EXPECT_EQ(pane6, "PCR");
  for (int i = 0; i < 100 && Lines(log_).empty(); ++i) usleep(20000);
  EXPECT_EQ(Lines(log_), std::vector<std::string>{root_ + "/work|" + suite_ + "morvo|abc.pcr"});
  EXPECT_NE(Text(root_ + "/home/.tvs/tarnbar.set").find("LastDirectory = " + work_ + "\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(root_ + "/home/.tvs/tarnbar.set"));
}

// A file chosen in the folder whose name begins with "+" or "-" reaches the outside editor as
// "./name", one argument, however the editor would read a leading "+" (vi runs it as a command).
TEST_F(Launcher_Window, AChosenNameThatReadsAsAnOptionReachesTheEditorAsAPathOfTheFolder) {
  Install("editor", "");
  std::ofstream(root_ + "/home/.tvs/tarnbar.set", std::ios::app) << "  Editor = " << suite_ << "editor\n";
  const std::vector<std::string> names = {"+:!touch PWNED5.pcr", "-c.pcr"};
  for (const std::string& name : names) std::ofstream(work_ + name) << "COMM keep me\n";
  kt::Script_Begin();
  for (const std::string& name : names) {
    kt::Script_Step([] { kt::Choose_Menu(0, 40005); });
    kt::Script_Step([this, name] { kt::Answer_File(work_ + name); });
    kt::Script_Step([] { kt::Choose_Menu(0, 40003); });
  }
  kt::Script_Step([] { kt::Choose_Menu(0, 40009); });
  EXPECT_EQ(Run({}), 0);
  for (int i = 0; i < 100 && Lines(log_).size() < names.size(); ++i) usleep(20000);
  const std::string wd = root_ + "/work";
  EXPECT_EQ(Lines(log_), (std::vector<std::string>{wd + "|" + suite_ + "editor|./+:!touch PWNED5.pcr",
                                                   wd + "|" + suite_ + "editor|./-c.pcr"}));
  for (const std::string& name : names) EXPECT_EQ(Text(work_ + name), "COMM keep me\n") << name;
  EXPECT_FALSE(fs::exists(work_ + "PWNED5.pcr"));
  EXPECT_FALSE(fs::exists(wd + "/PWNED5.pcr"));
}

// The Programs entries of programs that are not part of the suite, nor installed, say so in a
// box (the console one too, whose terminal would only show its error for an instant); the plotter
// is an entry of the menu.
TEST_F(Launcher_Window, AProgramThatCannotStartIsSaidInABox) {
  ::setenv("PATH", "/usr/bin:/bin", 1);
  const int entries[] = {40113, 40115, 40109};  // Helvox, Open Quorvis, Treor-90 (console)
  std::vector<std::string> boxes;
  std::string plotter_entry;
  kt::Script_Begin();
  for (int entry : entries) {
    kt::Script_Step([entry] { kt::Choose_Menu(0, entry); });
    kt::Script_Step([&] {
      boxes.push_back(kt::Box_Open() ? kt::Box_Title() + ": " + kt::Box_Text() : "no box");
      if (kt::Box_Open()) kt::Answer_Box(1);
    });
  }
  kt::Script_Step([&] {
    plotter_entry = kt::Menu_Caption(0, 40111);
    kt::Choose_Menu(0, 40009);
  });
  EXPECT_EQ(Run({}), 0);
  ASSERT_EQ(boxes.size(), 3u);
  const char* programs[] = {"helvox", "quorvis", "treor90"};
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(boxes[k].rfind(std::string("Error Message: The program ") + programs[k] + " cannot be started:", 0), 0u)
        << boxes[k];
  EXPECT_EQ(plotter_entry, "Vistrell-2006");
  EXPECT_TRUE(Lines(log_).empty()) << "nothing was started";
}

TEST_F(Launcher_Window, DialogsRefuseAndBrowse) {
  std::string refused, editor_field;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, 40071); });
  kt::Script_Step([] {
    kt::Type_Into_Field(101, 1049, "123456789");
    kt::Press_Button(101, 1);
  });
  kt::Script_Step([&] {
    refused = kt::Box_Text();
    kt::Answer_Box(1);
  });
  kt::Script_Step([] { kt::Press_Button(101, 2); });
  kt::Script_Step([] { kt::Choose_Menu(0, 40010); });
  kt::Script_Step([] { kt::Press_Button(108, 1040); });
  kt::Script_Step([] { kt::Answer_File("/bin/true"); });
  kt::Script_Step([&] {
    kit::WDialogSelect(108);
    kit::WDialogGetString(1014, editor_field);
    kt::Press_Button(108, 2);  // Cancel keeps what Browse took
  });
  kt::Script_Step([] { kt::Choose_Menu(0, 40009); });
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(refused, "The value 123456789 is too wide for line 2 of the dimensions file");
  EXPECT_FALSE(fs::exists(suite_ + "tarnvale.dim"));
  EXPECT_EQ(editor_field, "/bin/true");
  EXPECT_NE(Text(root_ + "/home/.tvs/tarnbar.set").find("Editor = /bin/true\n"), std::string::npos);
}

TEST_F(Launcher_Window, RunsAsAProcess) {
  // In the sanitizer build the font configuration's caches are no leaks of the launcher's.
  const std::string suppressions = root_ + "/leaks.supp";
  std::ofstream(suppressions) << "leak:libfontconfig.so\n";
  const std::string screen_map = quellix::testing_support::Screen_Map_Path();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("TARNVALE_KIT_SCREEN_MAP", screen_map.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
    execl(LAUNCHER_EXE, LAUNCHER_EXE, "work/abc.pcr", static_cast<char*>(nullptr));
    _exit(127);
  }
  // A termination request ends it as Exit does: the settings are written.
  const int status = quellix::testing_support::Shown_Then_Ended(screen_map, pid, "the launcher");
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string settings = Text(root_ + "/home/.tvs/tarnbar.set");
  EXPECT_NE(settings.find("LastDirectory = " + work_ + "\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("r_fourier     !Run Fourier after Tarnvale\n"), std::string::npos) << settings;
}

}  // namespace
}  // namespace tarnvale::launcher::window
