// The editor's main window driven by scripted kit events: start-up with a control file of
// another directory, the menu and button states, Save As, the refinement run with the reload
// question, the external-change watch, a user tool and Exit with morvo.set written; and the
// program as a process.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/window_wait.h"
#include "../../common/temp_path.h"
#include "editor_state.h"
#include "model/pcr_model.h"
#include "kit_types.h"
#include "menus.h"
#include "testing.h"
#include "window/general_dialogs_window.h"
#include "window/morvo_main.h"
#include "window/morvo_resources.h"
#include "windows.h"

namespace tarnvale::editor::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

class Morvo_Window : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    root_ = quellix::testing_support::Unique_Temp_Path("morvo_window", "");
    fs::remove_all(root_);
    dir_ = root_ + "/work";
    home_ = root_ + "/home";
    fs::create_directories(dir_ + "/sub");
    fs::create_directories(home_ + "/.tvs");
    fs::current_path(dir_);
    ::setenv("HOME", home_.c_str(), 1);
    ::unsetenv("TARNVALE");
    const fs::path examples = fs::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples";
    fs::copy_file(examples / "pnma_n.pcr", dir_ + "/sub/run.pcr");
    fs::copy_file(examples / "pnma_n.dat", dir_ + "/sub/run.dat");
  }
  void TearDown() override {
    kt::Script_End();
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  int Run(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"morvo"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return Editor_Main(static_cast<int>(words.size()), argv.data());
  }
  fs::path previous_;
  std::string root_, dir_, home_;
};

TEST_F(Morvo_Window, Menus_Save_As_Refinement_Run_Watch_And_Exit) {
  std::ofstream(home_ + "/.tvs/morvo.set") << "  Tarnvale = " << TARNCON_EXE << "\n"
                                           << "  Tools Defined = /bin/sh -c \"echo tool > tool.txt\" Text= Marker\n";
  int close_enabled = -1, close_after_close = -1, tool_greyed = -1;
  bool button_enabled = false;
  std::string status_code, status_profiles, reload_question, watch_question, tool_text;
  kt::Script_Begin();
  kt::Script_Step([&] {
    close_enabled = kit::WMenuGetState(Menu_Close, kit::Item_Enabled);
    button_enabled = kt::Field_Enabled(Main_Dialog, Button_Phases);
    status_code = kit::Status_Bar_Get(1);
    status_profiles = kit::Status_Bar_Get(2);
    tool_text = kt::Menu_Caption(0, Menu_First_Tool);
    tool_greyed = kit::WMenuGetState(Menu_User_Defined, kit::Item_Enabled);
    kt::Choose_Menu(0, Menu_Save_As);
  });
  kt::Script_Step([this] { kt::Answer_File(dir_ + "/sub/copy.pcr"); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Tarnvale); });
  // No copy.dat: the data file is chosen and passed as the second argument.
  kt::Script_Step([this] { kt::Answer_File(dir_ + "/sub/run.dat"); });
  kt::Script_Step([&] {
    // The refinement runs meanwhile; its end brings the question.
    for (int i = 0; i < 3000 && !kt::Box_Open(); ++i) kt::Idle(20);
    reload_question = kt::Box_Text();
    kt::Answer_Box(1);
  });
  // Another program rewrites the control file: the watch offers to reload it.
  kt::Script_Step([this] {
    const std::string file = dir_ + "/sub/copy.pcr";
    std::ofstream(file, std::ios::app) << "\n";
    const std::time_t later = std::time(nullptr) + 7200;
    utimbuf times{later, later};
    ::utime(file.c_str(), &times);
    kt::Choose_Menu(0, Menu_About);
  });
  kt::Script_Step([] { kt::Answer_Box(1); });
  kt::Script_Step([&] {
    watch_question = kt::Box_Text();
    kt::Answer_Box(2);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_First_Tool); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Close); });
  kt::Script_Step([&] {
    close_after_close = kit::WMenuGetState(Menu_Close, kit::Item_Enabled);
    kt::Choose_Menu(0, Menu_Exit);
  });
  kt::Script_Step([] { ADD_FAILURE() << "the loop went on after Exit"; });
  EXPECT_EQ(Run({dir_ + "/sub/run.pcr"}), 0);
  EXPECT_EQ(close_enabled, 1);
  EXPECT_TRUE(button_enabled);
  EXPECT_EQ(status_code, dir_ + "/sub/run");
  EXPECT_EQ(status_profiles, "Profiles:  1");
  EXPECT_EQ(tool_text, "Marker");
  EXPECT_EQ(tool_greyed, 1);
  EXPECT_EQ(reload_question, "Re-load PCR File?");
  EXPECT_EQ(watch_question, "The PCR File was modified by external program\nRe-load PCR File?");
  EXPECT_EQ(close_after_close, 0);
  EXPECT_NE(Read(dir_ + "/sub/copy.pcr").find("CaTiO3"), std::string::npos);
  // The refinement ran in the control file's directory on its bare code.
  EXPECT_TRUE(fs::exists(dir_ + "/sub/copy.out"));
  for (int i = 0; i < 100 && !fs::exists(dir_ + "/sub/tool.txt") && !fs::exists(dir_ + "/tool.txt"); ++i) usleep(20000);
  EXPECT_TRUE(fs::exists(dir_ + "/sub/tool.txt") || fs::exists(dir_ + "/tool.txt"));
  const std::string settings = Read(home_ + "/.tvs/morvo.set");
  EXPECT_NE(settings.find(std::string("  Tarnvale = ") + TARNCON_EXE + "\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("  Tools Defined = /bin/sh -c \"echo tool > tool.txt\" Text= Marker\n"), std::string::npos);
}

// An edited model is offered for saving before the program ends, whichever way it is left;
// the answer decides whether the edit reaches the file.
TEST_F(Morvo_Window, Exit_Offers_An_Edited_Model_For_Saving) {
  struct Case {
    const char* way;
    int menu;           // 0: the window's close box
    int answer;         // 1 Yes, 2 No
    bool cancel_first;  // the question is first answered Cancel, and the editor stays
  };
  const Case cases[] = {{"Exit", Menu_Exit, 1, false},
                        {"top Exit", Menu_Top_Exit, 2, false},
                        {"close box", 0, 1, false},
                        {"Exit after Cancel", Menu_Exit, 2, true}};
  const std::string file = dir_ + "/sub/run.pcr";
  const std::string original = Read(file);
  for (const Case& c : cases) {
    std::ofstream(file, std::ios::binary) << original;
    std::string question, title;
    int boxes = 0;
    bool open_after_cancel = true;
    const auto leave = [&c] {
      if (c.menu != 0) kt::Choose_Menu(0, c.menu);
      else kt::Close_Window(0);
    };
    kt::Script_Begin();
    kt::Script_Step([&] {
      PCR.Title = "COMM Edited before leaving";
      Mark_Model_Changed();
      leave();
    });
    if (c.cancel_first) {
      kt::Script_Step([&] {
        if (kt::Box_Open()) ++boxes;
        kt::Answer_Box(3);
      });
      kt::Script_Step([&] {
        open_after_cancel = !kt::Box_Open() && kt::Window_Exists(0);
        leave();
      });
    }
    kt::Script_Step([&] {
      if (kt::Box_Open()) ++boxes;
      question = kt::Box_Text();
      title = kt::Box_Title();
      kt::Answer_Box(c.answer);
    });
    kt::Script_Step([&] { ADD_FAILURE() << c.way << ": the loop went on after the question"; });
    EXPECT_EQ(Run({file}), 0) << c.way;
    kt::Script_End();
    EXPECT_EQ(boxes, c.cancel_first ? 2 : 1) << c.way;
    EXPECT_TRUE(open_after_cancel) << c.way;
    EXPECT_EQ(title, "Save Changes") << c.way;
    EXPECT_NE(question.find("Save the changes?"), std::string::npos) << c.way << ": " << question;
    const bool written = Read(file).find("COMM Edited before leaving") != std::string::npos;
    EXPECT_EQ(written, c.answer == 1) << c.way;
  }
  // A model left as read ends without a question, also after a dialog closed with OK that
  // changed nothing.
  std::ofstream(file, std::ios::binary) << original;
  bool box = false;  // a step that runs only while a question waits
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_General); });
  kt::Script_Step([] { kt::Press_Button(General_Dialog, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  kt::Script_Step([&] {
    box = kt::Box_Open();
    if (box) kt::Answer_Box(2);
  });
  EXPECT_EQ(Run({file}), 0);
  EXPECT_FALSE(box);
  EXPECT_EQ(Read(file), original);
}

TEST_F(Morvo_Window, Starts_Empty_With_The_File_Entries_Greyed) {
  int save = -1, tarnvale = -1;
  bool general = true;
  kt::Script_Begin();
  kt::Script_Step([&] {
    save = kit::WMenuGetState(Menu_Save, kit::Item_Enabled);
    tarnvale = kit::WMenuGetState(Menu_Tarnvale, kit::Item_Enabled);
    general = kt::Field_Enabled(Main_Dialog, Button_General);
    kt::Choose_Menu(0, Menu_New);
  });
  kt::Script_Step([&] {
    save = kit::WMenuGetState(Menu_Save, kit::Item_Enabled) * 10 + save;
    kt::Close_Window(0);
  });
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(save, 10);
  EXPECT_EQ(tarnvale, 0);
  EXPECT_FALSE(general);
  EXPECT_TRUE(fs::exists(home_ + "/.tvs/morvo.set"));
}

TEST_F(Morvo_Window, Runs_As_A_Process) {
  std::ofstream(home_ + "/.tvs/morvo.set") << "  Tarnvale = tarncon\n";
  const std::string screen_map = quellix::testing_support::Screen_Map_Path();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("TARNVALE_KIT_SCREEN_MAP", screen_map.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Without input the program waits for events: it is ended from outside after its start.
    execl(MORVO_EXE, MORVO_EXE, "sub/run.pcr", static_cast<char*>(nullptr));
    _exit(127);
  }
  quellix::testing_support::Shown_Then_Ended(screen_map, pid, "the editor");
}

}  // namespace
}  // namespace tarnvale::editor::window
