// The space-group checker's window driven by scripted kit events: started on the shipped control
// file, Browse of a powder list, the format switch, Run with its Info Window and .spg listing, a bad
// cell, help and Exit; and the program as a process.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../../common/window_wait.h"
#include "check_program.h"
#include "dialogs.h"
#include "kit_types.h"
#include "messages/message_boxes.h"
#include "quendel_window.h"
#include "testing.h"

namespace quendel::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

// Each test gets its own tree under the temporary folder: run holds the control and reflection
// files, suite the help page. Three things of the process are changed, namely the working
// directory, TARNVALE and the kit script, and TearDown puts them back.
class Quendel_Window : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("quendel_window_" + std::to_string(::getpid()));
    // The folder name holds only the process id, so every test of one run uses the same path.
    // Clearing it first keeps a listing of an earlier test from being read as a new result.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "run");
    fs::create_directories(dir_ / "suite" / "Html");
    for (const char* f : {"pnma.xtd", "pnma.hkl"}) fs::copy_file(fs::path(QUENDEL_EXAMPLES) / f, dir_ / "run" / f);
    std::ofstream(dir_ / "suite" / "Html" / "quendel.html") << "<html><body>Space-group checker help</body></html>\n";
    std::ofstream(dir_ / "run" / "si.hkl") << "  Pattern#  1 Lambda: 1.54056  CELL: 5.43 5.43 5.43 90 90 90\n"
                                           << "  3 SPGr: F d -3 m     <- Space group symbol\n";
    ::setenv("TARNVALE", (dir_ / "suite").c_str(), 1);
    // The tests start one level above run, so a working directory of run after the session shows
    // that the program moved there itself.
    fs::current_path(dir_);
  }
  void TearDown() override {
    kt::Script_End();
    ::unsetenv("TARNVALE");
    // The working directory lies inside the tree, so the process leaves it before the tree is
    // deleted.
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  // The getter takes a field number and no dialog, so the main dialog is selected first. Otherwise
  // the result would depend on which dialog was selected last.
  static std::string Field(int id) {
    kit::WDialogSelect(Main_Dialog);
    std::string text;
    kit::WDialogGetString(id, text);
    return text;
  }
  static int Entry(int id) {
    kit::WDialogSelect(Main_Dialog);
    int entry = 0;
    kit::WDialogGetMenu(id, entry);
    return entry;
  }
  // A file that cannot be opened gives an empty list and no error, so a missing listing shows up
  // later as a line that was not found.
  static std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  fs::path previous_, dir_;
};

// The steps are only queued here; they run inside Check_Program_Main further down. They record
// what they see in these locals, which outlive the loop, and the expectations compare them after
// the program has returned.
TEST_F(Quendel_Window, ScriptedSessionOnTheShippedControlFile) {
  std::string code, cell, title, after_browse_code, help;
  int system = 0, format = 0, browsed_format = 0, browsed_system = 0, switched_format = 0;
  bool powder_fields = false, sigma_after_switch = false, picture = false, info_open = false, info_picture = false;
  std::string info_title, bad_cell_box, no_file_box;
  std::vector<std::string> info_lines_at_exit;
  const int errors_before = kt::Error_Count();
  // The value -1 can't pass the later comparison with 0, so the test also fails if the first step
  // never ran.
  int errors_at_start = -1;
  bool info_clear_of_buttons = false;
  kt::Script_Begin();
  kt::Script_Step([&] {
    // Counted before any input is sent, so the difference holds only the errors raised while the
    // dialog was being filled.
    errors_at_start = kt::Error_Count() - errors_before;
    code = Field(1008);
    cell = Field(1020);
    title = Field(1018);
    system = Entry(1005);
    format = Entry(1024);
    kt::Press_Button(Main_Dialog, kit::Id_Help);
  });
  kt::Script_Step([&] {
    help = kt::Help_Text();
    // Browse opens a file selection that waits for an answer, so the name is given in a step of
    // its own.
    kt::Press_Button(Main_Dialog, 1003);
  });
  kt::Script_Step([this] { kt::Answer_File((dir_ / "run" / "si.hkl").string()); });
  kt::Script_Step([&] {
    // Browsing si.hkl changes the format to 4 and the crystal system to 6, read from its header,
    // while the code must stay pnma.
    after_browse_code = Field(1008);
    browsed_format = Entry(1024);
    browsed_system = Entry(1005);
    // Both halves are needed: one field must be enabled and the other disabled. The step after the
    // format switch expects 1027 the other way round.
    powder_fields = kt::Field_Enabled(Main_Dialog, 1010) && !kt::Field_Enabled(Main_Dialog, 1027);
    kt::Choose_Option(Main_Dialog, 1024, 1);
  });
  kt::Script_Step([&] {
    switched_format = Entry(1024);
    sigma_after_switch = kt::Field_Enabled(Main_Dialog, 1027) && !kt::Field_Enabled(Main_Dialog, 1015);
    // Browse left the silicon file and system 6 in the dialog. Name and system are set back to the
    // orthorhombic example before Run, since the listing is checked for pnma.hkl and Orthorhombic.
    kt::Type_Into_Field(Main_Dialog, 1002, "pnma.hkl");
    kt::Choose_Option(Main_Dialog, 1005, 2);
    kt::Press_Button(Main_Dialog, 1028);
  });
  kt::Script_Step([&] {
    // The flag is tested first, so the handle is used only once the Info Window is reported open.
    info_open = quellix::messages::Info_Window_Open && kt::Window_Exists(quellix::messages::Info_Window_Handle) &&
                kt::Window_Visible(quellix::messages::Info_Window_Handle) && kt::Dialog_Visible(Main_Dialog);
    if (info_open) {
      info_title = kt::Window_Title_Of(quellix::messages::Info_Window_Handle);
      // The Info Window leaves the dialog's Run and Exit buttons free to be clicked.
      const auto info = kt::Window_Screen_Rect(quellix::messages::Info_Window_Handle);
      // Rectangles are left, top, width and height. The comparisons are strict, so touching edges
      // do not count: a window from 0 with width 100 and a button starting at 100 give 100 < 100,
      // which is false.
      const auto overlaps = [&info](const std::array<int, 4>& r) {
        return info[0] < r[0] + r[2] && r[0] < info[0] + info[2] && info[1] < r[1] + r[3] && r[1] < info[1] + info[3];
      };
      const auto run = kt::Field_Screen_Rect(Main_Dialog, 1028), exit = kt::Field_Screen_Rect(Main_Dialog, 1029);
      // A rectangle without width could pass the overlap test without proving anything, so both
      // buttons must have a real width.
      info_clear_of_buttons = run[2] > 0 && exit[2] > 0 && !overlaps(run) && !overlaps(exit);
      info_picture = kt::Save_Screen_Picture(quellix::messages::Info_Window_Handle,
                                             std::string(QUENDEL_PICTURE_DIR) + "/quendel_info.png", false);
    }
    picture = kt::Save_Screen_Picture(Main_Dialog, std::string(QUENDEL_PICTURE_DIR) + "/quendel_main.png");
    // Five numbers instead of six: the last angle is missing, and Run has to refuse the cell.
    kt::Type_Into_Field(Main_Dialog, 1020, "5.7 7.7 5.4 90 90");
    kt::Press_Button(Main_Dialog, 1028);
  });
  kt::Script_Step([&] {
    // With no box open the text stays empty, and the comparison at the end fails with a readable
    // difference instead of stopping the script here.
    bad_cell_box = kt::Box_Open() ? kt::Box_Text() : "";
    kt::Answer_Box(1);
  });
  kt::Script_Step([] {
    // The cell is made whole again, so that the empty file name is the only thing left for Run to
    // complain about.
    kt::Type_Into_Field(Main_Dialog, 1020, "5.7 7.7 5.4 90 90 90");
    kt::Type_Into_Field(Main_Dialog, 1002, "");
    kt::Press_Button(Main_Dialog, 1028);
  });
  kt::Script_Step([&] {
    no_file_box = kt::Box_Open() ? kt::Box_Text() : "";
    kt::Answer_Box(1);
  });
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, 1029); });
  // Exit must end the loop with this step still waiting; reaching it is the failure.
  kt::Script_Step([] { ADD_FAILURE() << "the loop went on after Exit"; });
  // The program started on a directory and a name without extension.
  const std::string control = (dir_ / "run" / "pnma").string();
  // The entry point takes arguments as main does, so the array ends with a null pointer that the
  // count of 2 leaves out.
  char* argv[] = {const_cast<char*>("quendel"), const_cast<char*>(control.c_str()), nullptr};
  EXPECT_EQ(Check_Program_Main(2, argv), 0);
  EXPECT_EQ(fs::current_path(), dir_ / "run");
  EXPECT_EQ(code, "pnma");
  EXPECT_EQ(title, "Simulated single-crystal list of Pnma");
  // Six numbers of eight columns each make the 48 characters; what follows them in the field is
  // not compared.
  EXPECT_EQ(cell.substr(0, 48), "  5.7000  7.7000  5.4000  90.000  90.000  90.000");
  EXPECT_EQ(system, 2);
  EXPECT_EQ(format, 1);
  EXPECT_NE(help.find("Space-group checker help"), std::string::npos) << help;
  EXPECT_EQ(after_browse_code, "pnma");
  EXPECT_EQ(browsed_format, 4);
  EXPECT_EQ(browsed_system, 6);
  EXPECT_TRUE(powder_fields);
  EXPECT_EQ(switched_format, 1);
  EXPECT_TRUE(sigma_after_switch);
  EXPECT_EQ(errors_at_start, 0) << kt::Last_Error_Text();  // the n-sigma spin field takes a value
  EXPECT_TRUE(info_open);
  EXPECT_EQ(info_title, "Info Window");
  EXPECT_TRUE(info_clear_of_buttons);
  EXPECT_TRUE(picture);
  EXPECT_TRUE(info_picture);
  EXPECT_EQ(bad_cell_box, "Bad Cell Parameters!");
  EXPECT_EQ(no_file_box, "Please, Check your Input Information. Try again!");
  // The listing of the one check that ran.
  const auto spg = Lines(dir_ / "run" / "pnma.spg");
  // Searching backwards from position 0 can match only at the start of the line, so this is a
  // starts-with test and the leading blanks of the prefix count.
  auto has = [&spg](const std::string& prefix) {
    return std::any_of(spg.begin(), spg.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_TRUE(has("                Input hkl-file      : pnma.hkl"));
  EXPECT_TRUE(has("                Crystal System      : Orthorhombic"));
  EXPECT_TRUE(has(" => LIST OF POSSIBLE SPACE GROUPS"));
  EXPECT_TRUE(has("        62                   P n m a"));
}

// A CIF reflection file writes its cell into the field in wide columns, longer than the field:
// the field shows the text from its start, the first length in sight.
TEST_F(Quendel_Window, TheCellOfACifFileShowsItsFirstValue) {
  std::ofstream(dir_ / "run" / "si.cif") << "data_si\n_cell_length_a 5.4310\n_cell_length_b 5.4310\n"
                                            "_cell_length_c 5.4310\n_cell_angle_alpha 90\n_cell_angle_beta 90\n"
                                            "_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'F d -3 m'\n"
                                            "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                            "_atom_site_fract_z\nSi1 0 0 0\n";
  std::string cell, shown;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, 1003); });
  kt::Script_Step([this] { kt::Answer_File((dir_ / "run" / "si.cif").string()); });
  // The whole text and the part in sight are both taken before Exit, while the dialog still
  // exists.
  kt::Script_Step([&] {
    cell = Field(1020);
    shown = kt::Field_Shown_Text(Main_Dialog, 1020);
    kt::Press_Button(Main_Dialog, 1029);
  });
  const std::string control = (dir_ / "run" / "pnma").string();
  char* argv[] = {const_cast<char*>("quendel"), const_cast<char*>(control.c_str()), nullptr};
  EXPECT_EQ(Check_Program_Main(2, argv), 0);
  // Ten blanks and the seven characters of 5.43100 make 17 columns, the width of the first length.
  // The same 17 is the least that must be in sight below.
  ASSERT_EQ(cell.substr(0, 17), "          5.43100") << cell;
  // If the text fitted the field, the comparison of its visible start would hold trivially, so the
  // overflow itself is checked first.
  EXPECT_LT(shown.size(), cell.size()) << "the text is longer than the field";
  // What is in sight is the text's start, as far as its first length at least.
  EXPECT_GE(shown.size(), 17u) << shown;
  EXPECT_EQ(cell.substr(0, shown.size()), shown) << "shown \"" << shown << "\" of \"" << cell << "\"";
}

TEST_F(Quendel_Window, BlankCrystalSystemInTheControlFileEndsTheProgram) {
  // The keyword stands without a value. The program must show its box and return 1 by itself,
  // which is why the script has no step that presses Exit.
  std::ofstream(dir_ / "run" / "bad.xtd") << "SYST\n";
  std::string box;
  kt::Script_Begin();
  kt::Script_Step([&] {
    box = kt::Box_Open() ? kt::Box_Text() : "";
    kt::Answer_Box(1);
  });
  const std::string control = (dir_ / "run" / "bad.xtd").string();
  char* argv[] = {const_cast<char*>("quendel"), const_cast<char*>(control.c_str()), nullptr};
  EXPECT_EQ(Check_Program_Main(2, argv), 1);
  EXPECT_EQ(box, "Crystallographic system was undefined!");
}

TEST_F(Quendel_Window, RunsAsAProcess) {
  const std::string suppressions = (dir_ / "leaks.supp").string();
  // LeakSanitizer reads this file through LSAN_OPTIONS and ignores leaks whose stack passes
  // through the named library. Without the sanitizer the variable has no effect.
  std::ofstream(suppressions) << "leak:libfontconfig.so\n";
  const std::string screen_map = quellix::testing_support::Screen_Map_Path();
  auto start = [&](const std::string& argument) {
    const pid_t pid = fork();
    if (pid == 0) {
      ::setenv("TARNVALE_KIT_SCREEN_MAP", screen_map.c_str(), 1);
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
      // A successful execl does not return. If it fails, _exit ends the child at once with 127, so
      // that the copy of the test program does not run on into the parent's tests.
      execl(QUENDEL_EXE, QUENDEL_EXE, argument.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  };
  // On the shipped control file the dialog waits for the user.
  const pid_t pid = start((dir_ / "run" / "pnma").string());
  ASSERT_GT(pid, 0);
  quellix::testing_support::Shown_Then_Ended(screen_map, pid, "the checker");
}

// The session of a user who starts "quendel code" in the directory of a control file, presses Run
// and Exit: run by the test below in a process of its own (skipped otherwise).
TEST(Quendel_Child, RunAndExit) {
  // A plain TEST is used because the fixture would build a folder under this process's own id. The
  // files to check lie in the parent's folder, which the variable names.
  const char* dir = std::getenv("QUENDEL_CHILD_DIR");
  if (dir == nullptr) GTEST_SKIP() << "run by ShippedControlFileCheckedInAProcessOfItsOwn";
  fs::current_path(dir);
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, 1028); });
  kt::Script_Step([] {
    // An unexpected box is reported with its text and then answered, since otherwise it would stay
    // open and Exit would not be reached.
    if (kt::Box_Open()) {
      ADD_FAILURE() << kt::Box_Text();
      kt::Answer_Box(1);
    }
  });
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, 1029); });
  char* argv[] = {const_cast<char*>("quendel"), const_cast<char*>("pnma"), nullptr};
  EXPECT_EQ(Check_Program_Main(2, argv), 0);
  // There is no fixture here, so the script is closed by hand.
  kt::Script_End();
}

TEST_F(Quendel_Window, ShippedControlFileCheckedInAProcessOfItsOwn) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("QUENDEL_CHILD_DIR", (dir_ / "run").c_str(), 1);
    // The link leads to the running test program itself, and the filter limits the child to one
    // test. The variable is set after the fork, so the parent's own environment stays without it
    // and its run of that test is skipped.
    execl("/proc/self/exe", "test_quendel_window", "--gtest_filter=Quendel_Child.RunAndExit",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // A failed test gives 1 and a failed start 127. A skipped test would also give 0, but then no
  // listing would exist and the checks below would fail.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // code.spg: the conditions of the control file and Pnma among the groups ranked first.
  const auto spg = Lines(dir_ / "run" / "pnma.spg");
  // Returns the position, not just a yes or no, because the ranking is read relative to the
  // heading; the end of the list means not found.
  auto at = [&spg](const std::string& prefix) {
    return std::find_if(spg.begin(), spg.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_NE(at(" => Title of the hkl file: Simulated single-crystal list of Pnma"), spg.end());
  EXPECT_NE(at("                Threshold in %      :     3.00"), spg.end());
  const auto list = at(" => LIST OF POSSIBLE SPACE GROUPS");
  ASSERT_NE(list, spg.end());
  // The first group stands four lines below the heading. A distance above 4 guarantees that this
  // line exists before it is read.
  ASSERT_GT(spg.end() - list, 4);
  const int top = std::stoi((list + 4)->substr(66));
  bool pnma_on_top = false;
  // Groups may tie for the first place, so the rows are walked as long as their number from column
  // 66 equals that of the first row. The length test comes first, since a shorter line has nothing
  // to convert.
  for (auto l = list + 4; l != spg.end() && l->size() > 66 && std::stoi(l->substr(66)) == top; ++l)
    pnma_on_top = pnma_on_top || l->rfind("        62                   P n m a", 0) == 0;
  EXPECT_TRUE(pnma_on_top);
}

}  // namespace
}  // namespace quendel::window
