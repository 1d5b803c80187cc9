// The irreps front end's window driven by scripted kit events: an .smb file named on the command
// line, the atom count changing the atom grid, "Full Physically Irreps (PIR)" ticked, Run with a
// recorder standing for wendral in a suite directory of its own and the .bsr view; Save as (a
// cancelled chooser writes nothing, the new code is shown and used by the next Save); a database
// that is missing (its box, the file completed); a failed run; Run with the real wendral; and
// the program as a process.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../../common/window_wait.h"
#include "dialogs.h"
#include "grids.h"
#include "gwendral_window.h"
#include "kit_types.h"
#include "smb_file.h"
#include "testing.h"

namespace gwendral::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

// The cancel test compares the file on disk with this text byte for byte, and the others search
// for its title, label and ATOM line, so a change here has to be carried into their expected
// strings.
const char* Fe_Smb =
    "TITLE iron at X\nSPGR  P-1\nKVEC   0.5000  0.0000  0.0000 X \nBASIR\nATOM Fe   Fe    0.10000  0.20000  0.30000\n";

// The main dialog is selected first because the read takes no dialog argument; the selection stays
// on it after the call.
std::string Field(int id) {
  kit::WDialogSelect(Main_Dialog);
  std::string text;
  kit::WDialogGetString(id, text);
  return text;
}

std::string Read_File(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A work directory with fe.smb, and a suite directory with the test database and `wendral`:
// a recorder script, a link to the real program, or nothing.
fs::path Fresh(const std::string& name, const std::string& wendral, bool database = true) {
  // The process id and the test's name keep test programs running at the same time, and tests
  // within one, out of each other's directories; removing the directory first drops what an
  // earlier run left.
  const fs::path dir = fs::temp_directory_path() / ("gwendral_window_" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir / "work");
  fs::create_directories(dir / "suite");
  std::ofstream(dir / "work" / "fe.smb") << Fe_Smb;
  if (database)
    fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "tests/data/gwendral/PIR_data.txt", dir / "suite" / "PIR_data.txt");
  // The word "real" is a switch; other non-empty text is itself the script's source.
  if (wendral == "real") {
    fs::create_symlink(WENDRAL_EXE, dir / "suite" / "wendral");
  } else if (!wendral.empty()) {
    // The temporary stream is closed at the end of this statement, before the script can be run; a
    // file still open for writing could not be executed.
    std::ofstream(dir / "suite" / "wendral") << wendral;
    // A file made by a stream has no execute permission, so without this the script could not be
    // started.
    fs::permissions(dir / "suite" / "wendral", fs::perms::owner_all);
  }
  ::setenv("TARNVALE", (dir / "suite").c_str(), 1);
  // The working directory changes for the whole process and is not put back. Scripts that write to
  // a bare name such as fe.bsr therefore write into work, and the tests check files through
  // absolute paths.
  fs::current_path(dir / "work");
  return dir;
}

const std::string Recorder =
    "#!/bin/sh\n"
    "pwd > \"$0.log\"\n"
    "for a in \"$@\"; do echo \"$a\" >> \"$0.log\"; done\n"
    "echo \"listing of $1\" > \"$1.bsr\"\n";

// The front end runs inside the test process, so the script steps must be queued before this call
// and their results are read after it returns. The two strings outlive the call, as argv points
// into them.
int Run_Front_End(const fs::path& file) {
  const std::string program = "gwendral", name = file.string();
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(name.c_str()), nullptr};
  return Gwendral_Main(2, argv.data());
}

TEST(Gwendral_Window, ScriptedRunWithARecorderForWendral) {
  const fs::path dir = Fresh("recorder", Recorder);
  std::string code, title, view_title, viewed;
  bool view_in_front = false;
  // These start at values the expectations reject, as do the flags below, so a step that never ran
  // fails the test.
  int rows_at_zero = -1, rows_at_two = -1;
  bool enabled_at_zero = true, enabled_at_two = false, picture = false;
  std::string kept_label;
  kt::Script_Begin();
  kt::Script_Step([&] {
    code = Field(Code_Field);
    title = Field(1004);
    // The effect of the typed count is read in the following step, not in this one.
    kt::Type_Into_Field(Main_Dialog, Atom_Spinner, "0");
  });
  kt::Script_Step([&] {
    rows_at_zero = kit::Grid_Rows(Atom_Grid);
    enabled_at_zero = kt::Field_Enabled(Main_Dialog, Atom_Grid);
    kt::Type_Into_Field(Main_Dialog, Atom_Spinner, "2");
  });
  kt::Script_Step([&] {
    rows_at_two = kit::Grid_Rows(Atom_Grid);
    enabled_at_two = kt::Field_Enabled(Main_Dialog, Atom_Grid);
    // Cells are addressed by column, then row: this is the label of the first atom, which has to
    // survive the count going from 1 to 0 and then to 2.
    kit::WGridGetCellString(Atom_Grid, 1, 1, kept_label);
    // The second row gets its label in column 1 and its coordinates in columns 2 to 4, which the
    // saved file shows as "ATOM O    O     0.50000  0.50000  0.00000".
    kt::Edit_Grid_Cell(Main_Dialog, Atom_Grid, 1, 2, "O");
    kt::Edit_Grid_Cell(Main_Dialog, Atom_Grid, 2, 2, "0.5");
    kt::Edit_Grid_Cell(Main_Dialog, Atom_Grid, 3, 2, "0.5");
    kt::Edit_Grid_Cell(Main_Dialog, Atom_Grid, 4, 2, "0");
    kt::Click_Check_Box(Main_Dialog, 1025);
  });
  kt::Script_Step([&] {
    picture = kt::Save_Screen_Picture(0, std::string(GWENDRAL_PICTURE_DIR) + "/gwendral_main.png", false);
    kt::Choose_Menu(0, Cmd_Run);
  });
  kt::Script_Step([&] {
    view_title = kt::Window_Title_Of(1);
    // A click on the main window while the view is open brings the view forward.
    kt::Activate_Window(0);
    view_in_front = kt::Active_Window() == 1;
    viewed = Last_Viewed_File();
    kt::Close_Window(1);
  });
  kt::Script_Step([&] { kt::Close_Window(0); });
  EXPECT_EQ(Run_Front_End(dir / "work" / "fe.smb"), 0);
  ::unsetenv("TARNVALE");
  EXPECT_EQ(code, "fe");
  EXPECT_EQ(title, "iron at X");
  // With no atoms the grid still has three rows but is disabled; with two atoms it has exactly two
  // and is enabled.
  EXPECT_EQ(rows_at_zero, 3);
  EXPECT_FALSE(enabled_at_zero);
  EXPECT_EQ(rows_at_two, 2);
  EXPECT_TRUE(enabled_at_two);
  EXPECT_EQ(kept_label, "Fe");
  EXPECT_TRUE(picture);
  // No Save was chosen in the script, so the edits found here show that Run writes the .smb file
  // itself.
  const std::string smb = Read_File(dir / "work" / "fe.smb");
  EXPECT_NE(smb.find("FULL_GROUP_IR    2   2  1  1\nSG_SYMM: x,y,z\nIRREPR#1(X1+):    1\n"), std::string::npos) << smb;
  EXPECT_NE(smb.find("ATOM Fe   Fe    0.10000  0.20000  0.30000\nATOM O    O     0.50000  0.50000  0.00000\n"),
            std::string::npos)
      << smb;
  EXPECT_EQ(view_title, "Wendral Text Editor");
  EXPECT_TRUE(view_in_front);
  EXPECT_EQ(viewed, "fe.bsr");
  // wendral is started in the work directory with a single argument, the code without directory or
  // extension.
  EXPECT_EQ(Read_File(dir / "suite" / "wendral.log"), (dir / "work").string() + "\nfe\n");
}

TEST(Gwendral_Window, SaveAsShowsTheNewCodeAndACancelWritesNothing) {
  const fs::path dir = Fresh("save_as", Recorder);
  std::string code_after;
  kt::Script_Begin();
  kt::Script_Step([&] {
    // The title is edited before the chooser is cancelled, so a mistaken write would differ from
    // the original text.
    kt::Type_Into_Field(Main_Dialog, 1004, "changed");
    kt::Choose_Menu(0, Cmd_Save_As);
  });
  // An empty name stands for the cancelled chooser.
  kt::Script_Step([&] { kt::Answer_File(""); });
  kt::Script_Step([&] { kt::Choose_Menu(0, Cmd_Save_As); });
  // Two dots in the name check that just the last extension is cut: other.v2.smb gives the code
  // other.v2.
  kt::Script_Step([&] { kt::Answer_File((dir / "work" / "other.v2.smb").string()); });
  kt::Script_Step([&] {
    code_after = Field(Code_Field);
    kt::Type_Into_Field(Main_Dialog, 1004, "saved again");
    kt::Choose_Menu(0, Cmd_Save);
  });
  kt::Script_Step([&] { kt::Close_Window(0); });
  EXPECT_EQ(Run_Front_End(dir / "work" / "fe.smb"), 0);
  ::unsetenv("TARNVALE");
  // Read after the whole session, this also shows that the later Save did not go back to the first
  // file.
  EXPECT_EQ(Read_File(dir / "work" / "fe.smb"), Fe_Smb) << "the cancelled chooser wrote";
  EXPECT_EQ(code_after, "other.v2");
  EXPECT_NE(Read_File(dir / "work" / "other.v2.smb").find("TITLE saved again\n"), std::string::npos);
}

TEST(Gwendral_Window, MissingDatabaseAndFailedRunAreReported) {
  // The script ends with status 3 and writes no listing, and the database is left out, so Save
  // meets one failure and Run meets both in turn.
  const fs::path dir = Fresh("failures", "#!/bin/sh\nexit 3\n", false);
  std::string database_box, run_box;
  kt::Script_Begin();
  kt::Script_Step([&] {
    kt::Click_Check_Box(Main_Dialog, 1025);
    kt::Choose_Menu(0, Cmd_Save);
  });
  kt::Script_Step([&] {
    database_box = kt::Box_Text();
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] { kt::Choose_Menu(0, Cmd_Run); });
  kt::Script_Step([&] {
    database_box += "|" + kt::Box_Text();  // the database is asked again: the same cause
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] {
    run_box = kt::Box_Text();
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] { kt::Close_Window(0); });
  EXPECT_EQ(Run_Front_End(dir / "work" / "fe.smb"), 0);
  ::unsetenv("TARNVALE");
  EXPECT_NE(database_box.find((dir / "suite" / "PIR_data.txt").string()), std::string::npos) << database_box;
  const std::string smb = Read_File(dir / "work" / "fe.smb");
  // The warning takes the place of the irreps ahead of KVEC, and the atoms further down are still
  // written.
  EXPECT_NE(smb.find("! Warning! The writing of the Irreps from the database PIR_data failed! \nKVEC"),
            std::string::npos);
  EXPECT_NE(smb.find("ATOM Fe"), std::string::npos);
  EXPECT_EQ(run_box, "The file fe.bsr has not been written: the run of wendral failed!");
}

TEST(Gwendral_Window, AListingOlderThanTheRunIsReported) {
  const fs::path dir = Fresh("older", "#!/bin/sh\nexit 0\n");
  std::ofstream(dir / "work" / "fe.bsr") << "an earlier listing\n";
  // An hour's difference keeps the listing clearly older than the run even where file times are
  // coarse. The script exits with 0, so the age of the file is what gives the failure away.
  fs::last_write_time(dir / "work" / "fe.bsr", fs::file_time_type::clock::now() - std::chrono::hours(1));
  std::string run_box;
  bool viewer_opened = true;
  kt::Script_Begin();
  kt::Script_Step([&] { kt::Choose_Menu(0, Cmd_Run); });
  kt::Script_Step([&] {
    run_box = kt::Box_Text();
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] {
    viewer_opened = kt::Window_Exists(1);
    kt::Close_Window(0);
  });
  EXPECT_EQ(Run_Front_End(dir / "work" / "fe.smb"), 0);
  ::unsetenv("TARNVALE");
  EXPECT_EQ(run_box, "The file fe.bsr is older than the run of wendral, which failed!");
  EXPECT_FALSE(viewer_opened);
  // Earlier tests in the same process view fe.bsr, so a name kept from them would show up here.
  EXPECT_TRUE(Last_Viewed_File().empty());
}

TEST(Gwendral_Window, CommandLineCodeEndsAtTheFileNamesLastDot) {
  struct Row {
    const char* argument;
    const char* with_directory;
    const char* code;
  };
  // In the last row the only dot belongs to the directory run.v1, so it must not count as an
  // extension and both results are empty. That row also shows that the values of the row before
  // are cleared.
  const Row rows[] = {
      {"/data/run.v1/fe.x.smb", "/data/run.v1/fe.x", "fe.x"},
      {"fe.smb", "fe", "fe"},
      {"/data/run.v1/fe", "", ""},
  };
  for (const Row& r : rows) {
    Read_Front_End_Command_Line({r.argument});
    EXPECT_EQ(Smb_Input.Code_With_Directory, r.with_directory) << r.argument;
    EXPECT_EQ(Smb_Input.File_Code, r.code) << r.argument;
  }
}

TEST(Gwendral_Window, RunWithTheRealWendralShowsItsListing) {
  const fs::path dir = Fresh("real", "real");
  std::string viewed;
  kt::Script_Begin();
  kt::Script_Step([&] {
    kt::Click_Check_Box(Main_Dialog, 1025);
    kt::Choose_Menu(0, Cmd_Run);
  });
  kt::Script_Step([&] {
    viewed = Last_Viewed_File();
    kt::Close_Window(1);
  });
  kt::Script_Step([&] { kt::Close_Window(0); });
  EXPECT_EQ(Run_Front_End(dir / "work" / "fe.smb"), 0);
  ::unsetenv("TARNVALE");
  EXPECT_EQ(viewed, "fe.bsr");
  const std::string bsr = Read_File(dir / "work" / "fe.bsr");
  EXPECT_NE(bsr.find("LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS"), std::string::npos);
  // The inversion has character -1 in X1-, the odd one of the two irreps of P-1 at X.
  EXPECT_NE(bsr.find("IRREPR#2(X1-):   -1"), std::string::npos);
}

TEST(Gwendral_Window, RunsAsAProcess) {
  const fs::path dir = Fresh("process", "real");
  const std::string suppressions = (dir / "leaks.supp").string();
  // Leaks reported inside fontconfig would otherwise make a leak-checked build of the program end
  // with a failure status.
  std::ofstream(suppressions) << "leak:libfontconfig.so\n";
  const std::string file = (dir / "work" / "fe.smb").string();
  const std::string screen_map = quellix::testing_support::Screen_Map_Path();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The variables set in this branch reach only the child; TARNVALE is inherited from the setup in
  // Fresh.
  if (pid == 0) {
    ::setenv("TARNVALE_KIT_SCREEN_MAP", screen_map.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
    execl(GWENDRAL_EXE, GWENDRAL_EXE, file.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl failed. _exit leaves at once, so the forked copy neither goes on with
    // the remaining tests nor runs the parent's exit handlers.
    _exit(127);
  }
  quellix::testing_support::Shown_Then_Ended(screen_map, pid, "the front end");
  ::unsetenv("TARNVALE");
}

}  // namespace
}  // namespace gwendral::window
