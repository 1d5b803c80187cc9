// The data-reduction front end's window driven by scripted kit events: a control file named on
// the command line, a bad cell (its box, nothing saved), the twin box and the domain spinner
// giving the grid its rows, Save through the chooser, Run with a recorder standing for sorbane in
// a suite directory of its own and the result view; a failed read that keeps the program. The
// runs of the real sorbane and the program as a process are tests/tools/front_ends/.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../../common/front_end_testing.h"
#include "../../../common/tool_process.h"
#include "dialogs.h"
#include "grids.h"
#include "kit_types.h"
#include "menus.h"
#include "testing.h"
#include "wsorbane_window.h"

namespace wsorbane::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

using quellix::testing_support::Display_For_The_Run;
using quellix::testing_support::No_Display_Again;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Write_Script;

std::string Field(int id) { return quellix::testing_support::Dialog_Field(Main_Dialog, id); }

fs::path Fresh(const std::string& name) {
  return quellix::testing_support::Fresh_Front_End_Folder("wsorbane_window", name, "docs/examples/sorbane",
                                                          {"c2c_1.red", "c2c.hk1"});
}

int Run_Front_End(const fs::path& file) {
  return quellix::testing_support::Run_Front_End_Main(Wsorbane_Main, "wsorbane", file);
}

TEST(Wsorbane_Window, ScriptedSessionWithARecorderForSorbane) {
  const fs::path dir = Fresh("recorder");
  const fs::path suite = dir / "suite";
  fs::create_directories(suite);
  Write_Script(suite / "sorbane",
               "pwd > \"$0.log\"\n"
               "for a in \"$@\"; do echo \"$a\" >> \"$0.log\"; done\n"
               "echo \"listing of $1\" > \"$1.out\"\n");
  // The terminal of the settings' console prefix: it notes its arguments and runs the rest.
  Write_Script(suite / "term", "for a in \"$@\"; do echo \"$a\" >> \"$0.log\"; done\nshift\nexec \"$@\"\n");
  // The launcher's settings of the user; its last directory is not the front end's.
  fs::create_directories(dir / ".tvs");
  std::ofstream(dir / ".tvs" / "tarnbar.set") << "! Prefix for launching console programs\n"
                                              << "  Prefix = " << (suite / "term").string() << " -e\n"
                                              << "  LastDirectory = " << suite.string() << "\n";
  ::setenv("TARNVALE", suite.c_str(), 1);
  std::string code, wave, cell_error, saved_after_error, saved, view_title, viewed;
  bool view_in_front = false;
  bool twin_before = true, twin_after = false, picture = false;
  int rows = -1;
  kt::Script_Begin();
  kt::Script_Step([&] {
    code = Field(1004);
    wave = Field(1016);
    twin_before = kt::Field_Enabled(Main_Dialog, 1027);
    kt::Type_Into_Field(Main_Dialog, 1006, "9.7 8.8 5.3 90 105.3");
    kt::Choose_Menu(0, Cmd_Save);
  });
  kt::Script_Step([&] {
    cell_error = kt::Box_Text();
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] {
    saved_after_error = fs::exists(dir / "work" / "mine.red") ? "written" : "";
    kt::Type_Into_Field(Main_Dialog, 1006, "9.7 8.8 5.3 90 105.3 90");
    kt::Click_Check_Box(Main_Dialog, 1025);
  });
  kt::Script_Step([&] {
    twin_after = kt::Field_Enabled(Main_Dialog, 1027);
    kt::Type_Into_Field(Main_Dialog, 1037, "4");
  });
  kt::Script_Step([&] {
    rows = kit::Grid_Rows(1038);
    kt::Edit_Grid_Cell(Main_Dialog, 1038, 1, 1, "1 0 0 0 1 0 0 0 1");
    kt::Edit_Grid_Cell(Main_Dialog, 1038, 1, 2, "-1 0 0 0 -1 0 0 0 1");
    kt::Edit_Grid_Cell(Main_Dialog, 1038, 1, 3, "0 1 0 1 0 0 0 0 -1");
    kt::Type_Into_Field(Main_Dialog, 1027, "three domains");
    kt::Type_Into_Field(Main_Dialog, 1037, "3");
  });
  kt::Script_Step([&] { kt::Choose_Menu(0, Cmd_Save); });
  kt::Script_Step([&] { kt::Answer_File((dir / "work" / "mine.red").string()); });
  kt::Script_Step([&] {
    saved = Read_Text_File(dir / "work" / "mine.red");
    picture = kt::Save_Screen_Picture(Main_Dialog, std::string(WSORBANE_PICTURE_DIR) + "/wsorbane_main.png");
    Display_For_The_Run();
    kt::Choose_Menu(0, Cmd_Run);
  });
  kt::Script_Step([&] {
    No_Display_Again();
    view_title = kt::Window_Title_Of(1);
    // A click on the main window while the view is open brings the view forward.
    kt::Activate_Window(0);
    view_in_front = kt::Active_Window() == 1;
    viewed = Last_Viewed_File();
    kt::Close_Window(1);
  });
  kt::Script_Step([&] { kt::Close_Window(0); });
  EXPECT_EQ(Run_Front_End(dir / "work" / "c2c_1.red"), 0);
  ::unsetenv("TARNVALE");
  EXPECT_EQ(code, "c2c_1");
  EXPECT_EQ(wave, "0.80000");
  EXPECT_FALSE(twin_before);
  EXPECT_EQ(cell_error, "Bad Cell Parameters were introduced!");
  EXPECT_EQ(saved_after_error, "");
  EXPECT_TRUE(twin_after);
  EXPECT_EQ(rows, 4);
  EXPECT_NE(saved.find("OUTFIL mine\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("TWIN_nam three domains\n"), std::string::npos) << saved;
  std::size_t matrices = 0;
  for (auto at = saved.find("TWIN_mat"); at != std::string::npos; at = saved.find("TWIN_mat", at + 1)) ++matrices;
  EXPECT_EQ(matrices, 3u);
  EXPECT_TRUE(picture);
  EXPECT_EQ(view_title, "Sorbane Text Editor");
  EXPECT_TRUE(view_in_front);
  EXPECT_EQ(viewed, "mine.out");  // the code just saved, not the OUTFIL read first
  // In the directory of the saved file, inside the console prefix of the settings file.
  EXPECT_EQ(Read_Text_File(suite / "sorbane.log"), (dir / "work").string() + "\nmine\n");
  EXPECT_EQ(Read_Text_File(suite / "term.log"), "-e\n" + (suite / "sorbane").string() + "\nmine\n");
}

// Commands that must change nothing: a bad field stops Save with its box (no chooser, nothing
// written, the edits kept), and a cancelled chooser of Open or Save leaves data, dialog, menu
// and files as they were.
TEST(Wsorbane_Window, BadFieldsAndCancelledChoosersChangeNothing) {
  struct Case {
    const char* name;
    int field;
    const char* text;
    int command;
    std::string box;  // the error box; blank: the command opens a chooser, which is cancelled
  } cases[] = {
      {"a k-vector of two numbers", 1021, "0.5 0.5", Cmd_Save, "Incorrect Propagation Vector!"},
      {"a transformation of three numbers", 1019, "1 0 0", Cmd_Save, "Incorrect Transformation Matrix!"},
      {"cancelled open", 0, "", Cmd_Open, ""},
      {"cancelled save", 0, "", Cmd_Save, ""},
  };
  for (const Case& c : cases) {
    const fs::path dir = Fresh("unchanged");
    const std::string before = Read_Text_File(dir / "work" / "c2c_1.red");
    std::string box, title, code, edited;
    bool box_left = true, run_enabled = false;
    kt::Script_Begin();
    kt::Script_Step([&] {
      kt::Type_Into_Field(Main_Dialog, 1002, "an edited title");
      if (c.field != 0) kt::Type_Into_Field(Main_Dialog, c.field, c.text);
      kt::Choose_Menu(0, c.command);
    });
    kt::Script_Step([&] {
      if (c.box.empty()) {
        kt::Answer_File("");
      } else {
        box = kt::Box_Text();
        kt::Answer_Box(1);
      }
    });
    kt::Script_Step([&] {
      box_left = kt::Box_Open();
      title = Field(1002);
      code = Field(1004);
      if (c.field != 0) edited = Field(c.field);
      run_enabled = kit::WMenuGetState(Cmd_Run, kit::Item_Enabled) == 1;
      kt::Close_Window(0);
    });
    EXPECT_EQ(Run_Front_End(dir / "work" / "c2c_1.red"), 0) << c.name;
    EXPECT_EQ(box, c.box) << c.name;
    EXPECT_FALSE(box_left) << c.name;
    EXPECT_EQ(title, "an edited title") << c.name;
    EXPECT_EQ(code, "c2c_1") << c.name;
    if (c.field != 0) {
      EXPECT_EQ(edited, c.text) << c.name;
    }
    EXPECT_TRUE(run_enabled) << c.name;
    EXPECT_EQ(Read_Text_File(dir / "work" / "c2c_1.red"), before) << c.name;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir / "work")) files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"c2c.hk1", "c2c_1.red"})) << c.name;
  }
}

TEST(Wsorbane_Window, AFailedReadKeepsTheProgram) {
  const fs::path dir = Fresh("failed");
  std::ofstream(dir / "work" / "bad.red") << "TITLE bad\nINPFIL x.hkl\nOUTFIL bad\nKVEC 0.5 x\n";
  std::string box;
  bool alive = false;
  kt::Script_Begin();
  kt::Script_Step([&] {
    box = kt::Box_Text();
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] {
    alive = kt::Window_Exists(0);
    kt::Close_Window(0);
  });
  EXPECT_EQ(Run_Front_End(dir / "work" / "bad.red"), 0);
  EXPECT_EQ(box, "Error reading the propagation vector!");
  EXPECT_TRUE(alive);
}

}  // namespace
}  // namespace wsorbane::window
