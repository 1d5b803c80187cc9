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
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// Main_Dialog is selected before the read because the get call names only the field, not the
// dialog it sits in. Text starts empty, so an empty result stands for an empty field.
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

// Reads column 1 only; rows count from 1, so Cell(1013, 1) is the first atom line.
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

// Gives each test its own folder, keyed by process id and test name. The old folder is removed
// first because copy_file throws when its target already exists. HOME is changed for the whole
// process and stays changed after the test, so every test that starts the front end calls this
// first.
fs::path Fresh(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("wdraskel_window_" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir / "work");
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/draskel/rutile.xtd", dir / "work" / "rutile.xtd");
  ::setenv("HOME", dir.c_str(), 1);  // no settings file of the user
  return dir;
}

// Builds the argument list main would get: two strings and a closing null that the count of 2
// leaves out. The strings are locals that outlive the call, so the pointers stay valid while the
// window runs.
int Run_Front_End(const fs::path& file) {
  const std::string program = "wdraskel", name = file.string();
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(name.c_str()), nullptr};
  return Wdraskel_Main(2, argv.data());
}

// The steps are queued first and run inside Run_Front_End, each storing what it sees in locals
// captured by reference; the checks come after the window has closed.
TEST(Wdraskel_Window, ScriptedSessionWithARecorderForDraskel) {
  const fs::path dir = Fresh("recorder");
  const fs::path suite = dir / "suite";
  fs::create_directories(suite);
  {
    // The inner block closes the stream, so the whole script is on disk before anything runs it.
    // The script writes its folder and then one argument per line to a log beside itself, and
    // leaves a small .bvs listing in the folder it was started in.
    std::ofstream script(suite / "draskel");
    script << "#!/bin/sh\n"
              "pwd > \"$0.log\"\n"
              "for a in \"$@\"; do echo \"$a\" >> \"$0.log\"; done\n"
              "echo \"listing of $1\" > \"$1.bvs\"\n";
  }
  // A file made by ofstream has no execute permission, and the front end could not start the
  // recorder without it.
  fs::permissions(suite / "draskel", fs::perms::owner_all);
  ::setenv("TARNVALE", suite.c_str(), 1);
  std::string code, first_atom, saved_after_error, saved, error_text, view_title, viewed;
  // The numbers and flags start at values the checks reject, so a step that never ran shows up as
  // a failure.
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
    // The new row count is read in the next step, after the window has handled the typing.
    kt::Type_Into_Field(Main_Dialog, 1035, "2");
  });
  kt::Script_Step([&] {
    orx_rows = kit::Grid_Rows(1033);
    orx_enabled = kt::Field_Enabled(Main_Dialog, 1033);
    orx_tip = kt::Grid_Cell_Tip(Main_Dialog, 1033, 1, 2);
    kt::Edit_Grid_Cell(Main_Dialog, 1033, 1, 1, "conn Ti O 0.0 2.4");
    kt::Edit_Grid_Cell(Main_Dialog, 1033, 1, 2, "Box -0.1 1.1 -0.1 1.1 -0.1 1.1");
    // An empty field 1006 makes Save stop with the space group message. The step ends at the menu
    // choice, and the box is read and answered by the next one.
    kt::Type_Into_Field(Main_Dialog, 1006, "");
    kt::Choose_Menu(0, Cmd_Save);
  });
  kt::Script_Step([&] {
    error_text = kt::Box_Text();
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] {
    // Read before the second Save, which writes to the same file and would hide whether the
    // refused one had touched it.
    saved_after_error = Read_File(dir / "work" / "rutile.xtd");
    // Only the space group is typed again. The two viewer commands entered before the error must
    // still be in the grid to reach the saved file.
    kt::Type_Into_Field(Main_Dialog, 1006, "P 42/m n m");
    kt::Choose_Menu(0, Cmd_Save);
  });
  kt::Script_Step([&] {
    saved = Read_File(dir / "work" / "rutile.xtd");
    picture = kt::Save_Screen_Picture(Main_Dialog, std::string(WDRASKEL_PICTURE_DIR) + "/wdraskel_main.png");
    kt::Choose_Menu(0, Cmd_Run);
  });
  kt::Script_Step([&] {
    // The result view is open, over the main window.
    view_title = kt::Window_Title_Of(1);
    viewed = Last_Viewed_File();
    view_picture = kt::Save_Screen_Picture(1, std::string(WDRASKEL_PICTURE_DIR) + "/wdraskel_result.png", false);
    // Window 1 is the result view and window 0 the main one; the view is closed before the script
    // goes on with the main dialog.
    kt::Close_Window(1);
  });
  kt::Script_Step([&] {
    // With no atoms the grid is expected to show 3 rows and be disabled, not to shrink to nothing.
    kt::Type_Into_Field(Main_Dialog, 1020, "0");
  });
  kt::Script_Step([&] {
    atom_rows_zero = kit::Grid_Rows(1013);
    atom_grid_enabled = kt::Field_Enabled(Main_Dialog, 1013);
    // Has to be the last step: closing the main window lets Wdraskel_Main return.
    kt::Close_Window(0);
  });
  EXPECT_EQ(Run_Front_End(dir / "work" / "rutile.xtd"), 0);
  ::unsetenv("TARNVALE");
  EXPECT_EQ(code, "rutile");
  EXPECT_EQ(atoms, 2);
  // Twelve characters cover the label, the species and "0.0", so the number of further decimals
  // does not matter.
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
  // Both commands are searched as one string, so they must stand on neighbouring lines in the
  // order of their grid rows.
  EXPECT_NE(saved.find("ORX_CMD conn Ti O 0.0 2.4\nORX_CMD Box -0.1 1.1 -0.1 1.1 -0.1 1.1\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("BVPARM TI+4 O-2 1.81438 0.31"), std::string::npos) << saved;
  EXPECT_TRUE(picture);
  EXPECT_EQ(view_title, "Draskel Text Editor");
  EXPECT_EQ(viewed, "rutile.bvs");
  EXPECT_TRUE(view_picture);
  // The recorder ran in the file's directory with the code and "dummy".
  EXPECT_EQ(Read_File(suite / "draskel.log"), (dir / "work").string() + "\nrutile\ndummy\n");
  EXPECT_EQ(atom_rows_zero, 3);
  EXPECT_FALSE(atom_grid_enabled);
}

TEST(Wdraskel_Window, RunWithTheRealDraskelShowsItsListing) {
  // TARNVALE then points at the folder of the built program, so Run finds the real draskel the
  // same way it found the recorder.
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
  // Looks only for an atom label from the input, which shows that draskel read the file without
  // fixing the layout of its listing.
  EXPECT_NE(listing.find("Ti1"), std::string::npos);
}

TEST(Wdraskel_Window, RunsAsAProcess) {
  const fs::path dir = Fresh("process");
  const std::string suppressions = (dir / "leaks.supp").string();
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // child starts.
  std::ofstream(suppressions) << "leak:libfontconfig.so\n";
  const std::string file = (dir / "work" / "rutile.xtd").string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
    // Reached only in the child, whose environment changes do not touch the test process. The
    // closing null needs its cast because execl takes a variable argument list.
    execl(WDRASKEL_EXE, WDRASKEL_EXE, file.c_str(), static_cast<char*>(nullptr));
    // Runs only if execl failed. _exit ends the child without running the exit handlers copied
    // from the test program, and the early end makes the check below fail.
    _exit(127);
  }
  usleep(1500000);
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child is still running and its process id once it
  // has ended, so 0 means the window stayed up for the 1.5 seconds.
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the front end ended by itself";
  kill(pid, SIGTERM);
  // Waits for the terminated child so that no zombie is left; how it ended is not checked.
  waitpid(pid, &status, 0);
}

}  // namespace
}  // namespace wdraskel::window
