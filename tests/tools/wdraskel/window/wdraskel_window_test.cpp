// The bond-valence front end's window driven by scripted kit events: a file named on the command
// line, the spinners giving the grids their rows, a bad field (its box, nothing saved), Save, Run
// with a recorder standing for draskel in a suite directory of its own, the result view; Run with
// the real draskel; and the program as a process.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "../../../common/window_wait.h"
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

std::string Field(int id) {
  kit::WDialogSelect(Main_Dialog);
  std::string text;
  kit::WDialogGetString(id, text);
  return text;
}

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

std::string Read_File(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path Fresh(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("wdraskel_window_" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir / "work");
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/draskel/rutile.xtd", dir / "work" / "rutile.xtd");
  ::setenv("HOME", dir.c_str(), 1);  // no settings file of the user
  return dir;
}

int Run_Front_End(const fs::path& file) {
  const std::string program = "wdraskel", name = file.string();
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(name.c_str()), nullptr};
  return Wdraskel_Main(2, argv.data());
}

void Write_Script(const fs::path& file, const std::string& body) {
  std::ofstream(file) << "#!/bin/sh\n" << body;
  fs::permissions(file, fs::perms::owner_all);
}

// A display for the run that follows, as a session on a screen has: the front end then runs
// draskel visible, inside the console prefix. The kit itself stays offscreen.
std::string Kept_Display, Kept_Platform;
void Display_For_The_Run() {
  const char* display = std::getenv("DISPLAY");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  Kept_Display = display != nullptr ? display : "";
  Kept_Platform = platform != nullptr ? platform : "";
  ::setenv("DISPLAY", ":73", 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}
void No_Display_Again() {
  for (const auto& [name, value] : {std::pair<const char*, std::string>{"DISPLAY", Kept_Display},
                                    std::pair<const char*, std::string>{"QT_QPA_PLATFORM", Kept_Platform}}) {
    if (value.empty()) ::unsetenv(name);
    else ::setenv(name, value.c_str(), 1);
  }
}

// Waits a while for a file that a program started without waiting writes.
std::string Read_When_Written(const fs::path& p) {
  for (int t = 0; t < 100 && !fs::exists(p); ++t) usleep(50000);
  usleep(100000);
  return Read_File(p);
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
    saved_after_error = Read_File(dir / "work" / "rutile.xtd");
    kt::Type_Into_Field(Main_Dialog, 1006, "P 42/m n m");
    kt::Choose_Menu(0, Cmd_Save);
  });
  kt::Script_Step([&] {
    saved = Read_File(dir / "work" / "rutile.xtd");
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
  EXPECT_EQ(Read_File(suite / "draskel.log"), (dir / "work").string() + "\nrutile\ndummy\n");
  EXPECT_EQ(Read_File(suite / "term.log"), "-e\n" + (suite / "draskel").string() + "\nrutile\ndummy\n");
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
    const std::string before = Read_File(dir / "work" / "rutile.xtd");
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
    EXPECT_EQ(Read_File(dir / "work" / "rutile.xtd"), before) << c.name;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir / "work")) files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"rutile.xtd"}) << c.name;
    EXPECT_FALSE(fs::exists(suite / "draskel.log")) << c.name << ": draskel was started";
  }
}

TEST(Wdraskel_Window, RunWithTheRealDraskelShowsItsListing) {
  const fs::path dir = Fresh("real");
  ::setenv("TARNVALE", fs::path(DRASKEL_EXE).parent_path().c_str(), 1);
  std::string viewed, listing;
  kt::Script_Begin();
  kt::Script_Step([&] { kt::Choose_Menu(0, Cmd_Run); });
  kt::Script_Step([&] {
    viewed = Last_Viewed_File();
    kt::Close_Window(1);
  });
  kt::Script_Step([&] { kt::Close_Window(0); });
  EXPECT_EQ(Run_Front_End(dir / "work" / "rutile.xtd"), 0);
  ::unsetenv("TARNVALE");
  EXPECT_EQ(viewed, "rutile.bvs");
  listing = Read_File(dir / "work" / "rutile.bvs");
  EXPECT_NE(listing.find("Ti1"), std::string::npos);
}

TEST(Wdraskel_Window, RunsAsAProcess) {
  const fs::path dir = Fresh("process");
  const std::string suppressions = (dir / "leaks.supp").string();
  std::ofstream(suppressions) << "leak:libfontconfig.so\n";
  const std::string file = (dir / "work" / "rutile.xtd").string();
  const std::string screen_map = quellix::testing_support::Screen_Map_Path();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("TARNVALE_KIT_SCREEN_MAP", screen_map.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
    execl(WDRASKEL_EXE, WDRASKEL_EXE, file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  EXPECT_TRUE(quellix::testing_support::Wait_For_Window(screen_map, pid)) << "no window shown";
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the front end ended by itself";
  kill(pid, SIGTERM);
  waitpid(pid, &status, 0);
}

}  // namespace
}  // namespace wdraskel::window
