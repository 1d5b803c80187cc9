// The data-reduction front end's window driven by scripted kit events: a control file named on
// the command line, a bad cell (its box, nothing saved), the twin box and the domain spinner
// giving the grid its rows, Save through the chooser, Run with a recorder standing for sorbane in
// a suite directory of its own and the result view; Run with the real sorbane; a failed read that
// keeps the program; and the program as a process.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs.h"
#include "grids.h"
#include "kit_types.h"
#include "testing.h"
#include "wsorbane_window.h"

namespace wsorbane::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

// Reads from the main dialog whichever window was selected before, since the get call itself takes
// only a field number.
std::string Field(int id) {
  kit::WDialogSelect(Main_Dialog);
  std::string text;
  kit::WDialogGetString(id, text);
  return text;
}

// A file that cannot be opened gives an empty string, not an error, so a check for non-empty text
// also covers a missing file.
std::string Read_File(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The control file and c2c.hk1 go side by side into work, the folder sorbane is run in. Clearing
// the folder first removes files left from an earlier run, such as a mine.red that would upset the
// check after the refused save.
fs::path Fresh(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("wsorbane_window_" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir / "work");
  const fs::path examples = fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/sorbane";
  fs::copy_file(examples / "c2c_1.red", dir / "work" / "c2c_1.red");
  fs::copy_file(examples / "c2c.hk1", dir / "work" / "c2c.hk1");
  ::setenv("HOME", dir.c_str(), 1);
  return dir;
}

// Returns only when the window has closed, so the script must be queued before the call and must
// end by closing window 0.
int Run_Front_End(const fs::path& file) {
  const std::string program = "wsorbane", name = file.string();
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(name.c_str()), nullptr};
  return Wsorbane_Main(2, argv.data());
}

TEST(Wsorbane_Window, ScriptedSessionWithARecorderForSorbane) {
  const fs::path dir = Fresh("recorder");
  const fs::path suite = dir / "suite";
  fs::create_directories(suite);
  {
    // Closed by the end of the block, before the script is made executable and run. It logs its
    // folder and arguments beside itself and writes a listing named after its first argument, here
    // mine.out.
    std::ofstream script(suite / "sorbane");
    script << "#!/bin/sh\n"
              "pwd > \"$0.log\"\n"
              "for a in \"$@\"; do echo \"$a\" >> \"$0.log\"; done\n"
              "echo \"listing of $1\" > \"$1.out\"\n";
  }
  fs::permissions(suite / "sorbane", fs::perms::owner_all);
  ::setenv("TARNVALE", suite.c_str(), 1);
  std::string code, wave, cell_error, saved_after_error, saved, view_title, viewed;
  bool twin_before = true, twin_after = false, picture = false;
  int rows = -1;
  kt::Script_Begin();
  kt::Script_Step([&] {
    code = Field(1004);
    wave = Field(1016);
    twin_before = kt::Field_Enabled(Main_Dialog, 1027);
    // Five numbers where a cell needs six: the last angle is missing, so Save must answer with the
    // cell message.
    kt::Type_Into_Field(Main_Dialog, 1006, "9.7 8.8 5.3 90 105.3");
    kt::Choose_Menu(0, Cmd_Save);
  });
  kt::Script_Step([&] {
    cell_error = kt::Box_Text();
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] {
    // Turns the file's existence into text: "written" if the refused save got as far as making
    // mine.red, otherwise empty.
    saved_after_error = fs::exists(dir / "work" / "mine.red") ? "written" : "";
    kt::Type_Into_Field(Main_Dialog, 1006, "9.7 8.8 5.3 90 105.3 90");
    // Field 1027 is disabled until this box is ticked; the next step reads its new state.
    kt::Click_Check_Box(Main_Dialog, 1025);
  });
  kt::Script_Step([&] {
    twin_after = kt::Field_Enabled(Main_Dialog, 1027);
    // The count typed here sets the rows of grid 1038, which the next step reads as 4.
    kt::Type_Into_Field(Main_Dialog, 1037, "4");
  });
  kt::Script_Step([&] {
    rows = kit::Grid_Rows(1038);
    // Each row takes the nine numbers of a 3 by 3 matrix: the identity, a half turn about the
    // third axis, and an exchange of the first two axes with the third reversed. All three are
    // symmetric, so reading them by rows or by columns gives the same matrix.
    kt::Edit_Grid_Cell(Main_Dialog, 1038, 1, 1, "1 0 0 0 1 0 0 0 1");
    kt::Edit_Grid_Cell(Main_Dialog, 1038, 1, 2, "-1 0 0 0 -1 0 0 0 1");
    kt::Edit_Grid_Cell(Main_Dialog, 1038, 1, 3, "0 1 0 1 0 0 0 0 -1");
    kt::Type_Into_Field(Main_Dialog, 1027, "three domains");
    // Three of the four rows are filled, and lowering the count to 3 leaves out the empty one
    // before the save.
    kt::Type_Into_Field(Main_Dialog, 1037, "3");
  });
  // This Save opens the file chooser, which the next step answers, so the menu choice has a step
  // to itself.
  kt::Script_Step([&] { kt::Choose_Menu(0, Cmd_Save); });
  // The chosen name also becomes the new code: mine.red gives "OUTFIL mine" in the file, "mine" as
  // the argument for sorbane and mine.out in the result view.
  kt::Script_Step([&] { kt::Answer_File((dir / "work" / "mine.red").string()); });
  kt::Script_Step([&] {
    saved = Read_File(dir / "work" / "mine.red");
    picture = kt::Save_Screen_Picture(Main_Dialog, std::string(WSORBANE_PICTURE_DIR) + "/wsorbane_main.png");
    kt::Choose_Menu(0, Cmd_Run);
  });
  kt::Script_Step([&] {
    view_title = kt::Window_Title_Of(1);
    viewed = Last_Viewed_File();
    kt::Close_Window(1);
  });
  kt::Script_Step([&] { kt::Close_Window(0); });
  // The queued steps run in here; the values they stored are checked once it returns.
  EXPECT_EQ(Run_Front_End(dir / "work" / "c2c_1.red"), 0);
  ::unsetenv("TARNVALE");
  EXPECT_EQ(code, "c2c_1");
  EXPECT_EQ(wave, "0.80000");
  EXPECT_FALSE(twin_before);
  EXPECT_EQ(cell_error, "Bad Cell Parameters were introduced!");
  EXPECT_EQ(saved_after_error, "");
  EXPECT_TRUE(twin_after);
  EXPECT_EQ(rows, 4);
  // The trailing newline in the search text makes sure that the code is exactly "mine" and not a
  // longer name.
  EXPECT_NE(saved.find("OUTFIL mine\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("TWIN_nam three domains\n"), std::string::npos) << saved;
  std::size_t matrices = 0;
  // Each search starts one character after the last match, so no line is counted twice and the
  // loop ends at npos.
  for (auto at = saved.find("TWIN_mat"); at != std::string::npos; at = saved.find("TWIN_mat", at + 1)) ++matrices;
  EXPECT_EQ(matrices, 3u);
  EXPECT_TRUE(picture);
  EXPECT_EQ(view_title, "Sorbane Text Editor");
  EXPECT_EQ(viewed, "mine.out");  // the code just saved, not the OUTFIL read first
  // The first line is the folder sorbane was started in, followed by its only argument, the code
  // without an extension.
  EXPECT_EQ(Read_File(suite / "sorbane.log"), (dir / "work").string() + "\nmine\n");
}

TEST(Wsorbane_Window, RunWithTheRealSorbaneShowsItsListing) {
  const fs::path dir = Fresh("real");
  ::setenv("TARNVALE", fs::path(SORBANE_EXE).parent_path().c_str(), 1);
  std::string viewed;
  kt::Script_Begin();
  // Run is chosen with nothing edited or saved, so the code is still the c2c_1 read from the
  // control file.
  kt::Script_Step([&] { kt::Choose_Menu(0, Cmd_Run); });
  kt::Script_Step([&] {
    viewed = Last_Viewed_File();
    kt::Close_Window(1);
  });
  kt::Script_Step([&] { kt::Close_Window(0); });
  EXPECT_EQ(Run_Front_End(dir / "work" / "c2c_1.red"), 0);
  ::unsetenv("TARNVALE");
  EXPECT_EQ(viewed, "c2c_1.out");
  // Fails both when the listing is missing and when it is empty, as Read_File gives an empty
  // string for either.
  EXPECT_FALSE(Read_File(dir / "work" / "c2c_1.out").empty());
}

TEST(Wsorbane_Window, AFailedReadKeepsTheProgram) {
  const fs::path dir = Fresh("failed");
  // The second component of KVEC is not a number, which is what stops the read. The file x.hkl is
  // never created, yet the message expected is the one about the vector.
  std::ofstream(dir / "work" / "bad.red") << "TITLE bad\nINPFIL x.hkl\nOUTFIL bad\nKVEC 0.5 x\n";
  std::string box;
  bool alive = false;
  kt::Script_Begin();
  // The file is read at the start, so the first thing the script meets is the error box, before
  // any menu choice.
  kt::Script_Step([&] {
    box = kt::Box_Text();
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] {
    // Window 0 must still be there once the box is answered; closing it then ends the program with
    // 0, as after a good read.
    alive = kt::Window_Exists(0);
    kt::Close_Window(0);
  });
  EXPECT_EQ(Run_Front_End(dir / "work" / "bad.red"), 0);
  EXPECT_EQ(box, "Error reading the propagation vector!");
  EXPECT_TRUE(alive);
}

TEST(Wsorbane_Window, RunsAsAProcess) {
  const fs::path dir = Fresh("process");
  const std::string suppressions = (dir / "leaks.supp").string();
  // Written and closed in one statement, before the fork, so the child finds the full text.
  std::ofstream(suppressions) << "leak:libfontconfig.so\n";
  const std::string file = (dir / "work" / "c2c_1.red").string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
    // On success this never returns. On failure the child leaves through _exit with 127, without
    // running the test program's own exit handlers.
    execl(WSORBANE_EXE, WSORBANE_EXE, file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  usleep(1500000);
  int status = 0;
  // A result of 0 means the child has not ended yet; a crash or failed start within the 1.5
  // seconds gives its process id instead.
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the front end ended by itself";
  kill(pid, SIGTERM);
  waitpid(pid, &status, 0);
}

}  // namespace
}  // namespace wsorbane::window
