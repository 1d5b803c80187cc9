// The bond-valence front end's window driven by scripted kit events: a file named on the command
// line, the spinners giving the grids their rows, a bad field (its box, nothing saved), Save, Run
// with a recorder standing for draskel in a suite directory of its own, the result view. The runs
// of the real draskel and the program as a process are tests/tools/front_ends/.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "../../../common/front_end_testing.h"
#include "../../../common/tool_process.h"
#include "dialogs.h"
#include "editor.h"
#include "grids.h"
#include "kit_types.h"
#include "testing.h"
#include "wdraskel_window.h"

namespace wdraskel::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

using quellix::testing_support::Display_For_The_Run;
using quellix::testing_support::No_Display_Again;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Write_Script;

std::string Field(int id) { return quellix::testing_support::Dialog_Field(Main_Dialog, id); }

int Integer(int id) {
  kit::WDialogSelect(Main_Dialog);
  int value = 0;
  kit::WDialogGetInteger(id, value);
  return value;
}

std::string Cell(int grid, int row) {
  kit::WDialogSelect(Main_Dialog);
  std::string text;
  kit::WGridGetCellString(grid, 1, row, text);
  return text;
}

fs::path Fresh(const std::string& name) {
  return quellix::testing_support::Fresh_Front_End_Folder("wdraskel_window", name, "docs/examples/draskel",
                                                          {"rutile.xtd"});
}

int Run_Front_End(const fs::path& file) {
  return quellix::testing_support::Run_Front_End_Main(Wdraskel_Main, "wdraskel", file);
}

// Waits a while for a file that a program started without waiting writes.
std::string Read_When_Written(const fs::path& p) {
  for (int t = 0; t < 100 && !fs::exists(p); ++t) usleep(50000);
  usleep(100000);
  return Read_Text_File(p);
}

TEST(Wdraskel_Window, ScriptedSessionWithARecorderForDraskel) {
  const fs::path dir = Fresh("recorder");
  const fs::path suite = dir / "suite";
  fs::create_directories(suite);
  Write_Script(suite / "draskel",
               "pwd > \"$0.log\"\n"
               "for a in \"$@\"; do echo \"$a\" >> \"$0.log\"; done\n"
               "echo \"listing of $1\" > \"$1.bvs\"\n"
               "echo \"structure of $1\" > \"$1_str.vesta\"\n");
  // The terminal of the settings' console prefix: it notes its arguments and runs the rest.
  Write_Script(suite / "term", "for a in \"$@\"; do echo \"$a\" >> \"$0.log\"; done\nshift\nexec \"$@\"\n");
  Write_Script(suite / "my vesta", "pwd > \"$0.log\"\nfor a in \"$@\"; do echo \"$a\" >> \"$0.log\"; done\n");
  // The launcher's settings of the user; its last directory is not the front end's.
  fs::create_directories(dir / ".tvs");
  std::ofstream(dir / ".tvs" / "tarnbar.set") << "! Executable VESTA program\n"
                                              << "  VESTA = \"" << (suite / "my vesta").string() << "\"\n"
                                              << "  Prefix = " << (suite / "term").string() << " -e\n"
                                              << "  LastDirectory = " << suite.string() << "\n";
  ::setenv("TARNVALE", suite.c_str(), 1);
  std::string code, first_atom, saved_after_error, saved, error_text, view_title, viewed;
  bool view_in_front = false;
  int atoms = -1, orx_rows = -1, atom_rows_zero = -1;
  bool orx_enabled_before = true, orx_enabled = false;
  bool atom_grid_enabled = true, picture = false, view_picture = false;
  std::string orx_label, atom_tip, bv_tip, orx_tip;
  kt::Script_Begin();
  kt::Script_Step([&] {
    code = Field(1002);
    atoms = Integer(1020);
    first_atom = Cell(1013, 1);
    atom_tip = kt::Grid_Cell_Tip(Main_Dialog, 1013, 1, 1);
    bv_tip = kt::Grid_Cell_Tip(Main_Dialog, 1015, 1, 1);
    orx_enabled_before = kt::Field_Enabled(Main_Dialog, 1033);
    kt::Type_Into_Field(Main_Dialog, 1035, "2");
  });
  kt::Script_Step([&] {
    orx_rows = kit::Grid_Rows(1033);
    orx_enabled = kt::Field_Enabled(Main_Dialog, 1033);
    orx_tip = kt::Grid_Cell_Tip(Main_Dialog, 1033, 1, 2);
    kt::Edit_Grid_Cell(Main_Dialog, 1033, 1, 1, "conn Ti O 0.0 2.4");
    kt::Edit_Grid_Cell(Main_Dialog, 1033, 1, 2, "Box -0.1 1.1 -0.1 1.1 -0.1 1.1");
    kt::Type_Into_Field(Main_Dialog, 1006, "");
    kt::Choose_Menu(0, Cmd_Save);
  });
  kt::Script_Step([&] {
    error_text = kt::Box_Text();
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] {
    saved_after_error = Read_Text_File(dir / "work" / "rutile.xtd");
    kt::Type_Into_Field(Main_Dialog, 1006, "P 42/m n m");
    kt::Choose_Menu(0, Cmd_Save);
  });
  kt::Script_Step([&] {
    saved = Read_Text_File(dir / "work" / "rutile.xtd");
    picture = kt::Save_Screen_Picture(Main_Dialog, std::string(WDRASKEL_PICTURE_DIR) + "/wdraskel_main.png");
    Display_For_The_Run();
    kt::Choose_Menu(0, Cmd_Run);
  });
  kt::Script_Step([&] {
    No_Display_Again();
    // The result view is open, over the main window.
    view_title = kt::Window_Title_Of(1);
    // A click on the main window while the view is open brings the view forward.
    kt::Activate_Window(0);
    view_in_front = kt::Active_Window() == 1;
    viewed = Last_Viewed_File();
    view_picture = kt::Save_Screen_Picture(1, std::string(WDRASKEL_PICTURE_DIR) + "/wdraskel_result.png", false);
    kt::Close_Window(1);
  });
  kt::Script_Step([&] { kt::Choose_Menu(0, Cmd_Run_Vesta); });
  kt::Script_Step([&] { kt::Type_Into_Field(Main_Dialog, 1020, "0"); });
  kt::Script_Step([&] {
    atom_rows_zero = kit::Grid_Rows(1013);
    atom_grid_enabled = kt::Field_Enabled(Main_Dialog, 1013);
    kt::Close_Window(0);
  });
  EXPECT_EQ(Run_Front_End(dir / "work" / "rutile.xtd"), 0);
  ::unsetenv("TARNVALE");
  EXPECT_EQ(code, "rutile");
  EXPECT_EQ(atoms, 2);
  EXPECT_EQ(first_atom.substr(0, 12), "Ti1 Ti4+ 0.0");
  EXPECT_EQ(orx_rows, 2);
  EXPECT_FALSE(orx_enabled_before);  // no viewer commands in the file
  EXPECT_TRUE(orx_enabled);
  // Each grid's cells show the hint of their one-line edit template.
  EXPECT_EQ(atom_tip, "Write as follows: Label  Spec.   x/a    y/b   z/c   Biso   Occ");
  EXPECT_EQ(bv_tip, "\"C-A, d0, B0\" as: FE+3 O-2 1.760 0.37");
  EXPECT_EQ(orx_tip, "Ex: conn Fe O 0.0 2.4");
  EXPECT_EQ(error_text, "Space Group is not defined");
  EXPECT_EQ(saved_after_error.find("Draskel instructions"), std::string::npos);  // nothing saved
  EXPECT_NE(saved.find("ORX_CMD conn Ti O 0.0 2.4\nORX_CMD Box -0.1 1.1 -0.1 1.1 -0.1 1.1\n"), std::string::npos)
      << saved;
  EXPECT_NE(saved.find("BVPARM TI+4 O-2 1.81438 0.31"), std::string::npos) << saved;
  EXPECT_TRUE(picture);
  EXPECT_EQ(view_title, "Draskel Text Editor");
  EXPECT_TRUE(view_in_front);
  EXPECT_EQ(viewed, "rutile.bvs");
  EXPECT_TRUE(view_picture);
  // The recorder ran in the file's directory with the code and "dummy", inside the console
  // prefix of the settings file; VESTA, the settings' quoted path, on the structure file.
  EXPECT_EQ(Read_Text_File(suite / "draskel.log"), (dir / "work").string() + "\nrutile\ndummy\n");
  EXPECT_EQ(Read_Text_File(suite / "term.log"), "-e\n" + (suite / "draskel").string() + "\nrutile\ndummy\n");
  EXPECT_EQ(Read_When_Written(suite / "my vesta.log"), (dir / "work").string() + "\nrutile_str.vesta\n");
  EXPECT_EQ(atom_rows_zero, 3);
  EXPECT_FALSE(atom_grid_enabled);
}

// Commands that must change nothing: a bad field stops Save and Run with its box (nothing
// written, draskel not started, the edits kept in the dialog, no reload from the file), and a
// cancelled chooser of Open, Import CIF or Save as leaves data, dialog and files as they were.
// Atoms beyond the grid's capacity: the grid holds its largest number of rows and the count is
// an error.
TEST(Wdraskel_Window, BadFieldsAndCancelledChoosersChangeNothing) {
  struct Case {
    const char* name;
    std::function<void()> edit;
    int command;
    std::string box;  // the error box; blank: the command opens a chooser, which is cancelled
    int atom_rows;    // the atom grid's rows afterwards
  } cases[] = {
      {"run without a space group", [] { kt::Type_Into_Field(Main_Dialog, 1006, ""); }, Cmd_Run,
       "Space Group is not defined", 2},
      {"run with an atom cell left blank", [] { kt::Type_Into_Field(Main_Dialog, 1020, "3"); }, Cmd_Run,
       "Maybe some cells of the Atom information lines are not defined", 3},
      {"save without a code", [] { kt::Type_Into_Field(Main_Dialog, 1002, ""); }, Cmd_Save, "Codefil is not defined",
       2},
      {"atoms beyond the grid", [] { kt::Type_Into_Field(Main_Dialog, 1020, "10001"); }, Cmd_Save,
       "The atom grid holds at most 10000 atoms", 10000},
      {"cancelled open", [] {}, Cmd_Open, "", 2},
      {"cancelled import", [] {}, Cmd_Import, "", 2},
      {"cancelled save as", [] {}, Cmd_Save_As, "", 2},
  };
  for (const Case& c : cases) {
    const fs::path dir = Fresh("unchanged");
    const fs::path suite = dir / "suite";
    fs::create_directories(suite);
    Write_Script(suite / "draskel", "pwd > \"$0.log\"\necho listing > \"$1.bvs\"\n");
    ::setenv("TARNVALE", suite.c_str(), 1);
    const std::string before = Read_Text_File(dir / "work" / "rutile.xtd");
    std::string box, title, code, first_atom;
    bool box_left = true;
    int rows = -1;
    kt::Script_Begin();
    kt::Script_Step([&] {
      kt::Type_Into_Field(Main_Dialog, 1004, "an edited title");
      c.edit();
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
      title = Field(1004);
      code = Field(1002);
      first_atom = Cell(1013, 1);
      rows = kit::Grid_Rows(1013);
      kt::Close_Window(0);
    });
    EXPECT_EQ(Run_Front_End(dir / "work" / "rutile.xtd"), 0) << c.name;
    ::unsetenv("TARNVALE");
    EXPECT_EQ(box, c.box) << c.name;
    EXPECT_FALSE(box_left) << c.name;
    EXPECT_EQ(title, "an edited title") << c.name;
    if (c.command != Cmd_Save) {
      EXPECT_EQ(code, "rutile") << c.name;
    }
    EXPECT_EQ(first_atom.substr(0, 12), "Ti1 Ti4+ 0.0") << c.name;
    EXPECT_EQ(rows, c.atom_rows) << c.name;
    EXPECT_EQ(Read_Text_File(dir / "work" / "rutile.xtd"), before) << c.name;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir / "work")) files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"rutile.xtd"}) << c.name;
    EXPECT_FALSE(fs::exists(suite / "draskel.log")) << c.name << ": draskel was started";
  }
}

// A file the front end saved, opened again and saved with no edit, is the file saved: the
// example, which gives no tolerance (the dialog's default is saved), and limits typed without the
// fields' decimals. The defaults and typed limits came back from the saved file reformatted, so
// that each later save changed it.
TEST(Wdraskel_Window, ASavedFileOpenedAndSavedAgainIsUnchanged) {
  struct Case {
    const char* name;
    std::function<void()> edit;
  } cases[] = {
      {"the example as shipped", [] {}},
      {"limits typed without the fields' decimals",
       [] {
         kt::Type_Into_Field(Main_Dialog, 1014, "2.9 1.5");
         kt::Type_Into_Field(Main_Dialog, 1016, "25");
       }},
  };
  for (const Case& c : cases) {
    const fs::path dir = Fresh("second_save");
    const fs::path file = dir / "work" / "rutile.xtd";
    std::string saved[2];
    for (int session = 0; session < 2; ++session) {
      kt::Script_Begin();
      kt::Script_Step([&] {
        if (session == 0) c.edit();
        kt::Choose_Menu(0, Cmd_Save);
      });
      kt::Script_Step([&] { kt::Close_Window(0); });
      EXPECT_EQ(Run_Front_End(file), 0) << c.name;
      saved[session] = Read_Text_File(file);
    }
    EXPECT_NE(saved[0].find("TOL  "), std::string::npos) << c.name << saved[0];
    EXPECT_EQ(saved[1], saved[0]) << c.name;
  }
}

}  // namespace
}  // namespace wdraskel::window
