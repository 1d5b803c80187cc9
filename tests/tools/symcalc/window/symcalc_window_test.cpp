// The symmetry calculator's window driven by scripted kit events: Go! with a symbol, the radio
// buttons changing the grid's rows, a bad symbol, generators, an orbit; and the program as a
// process.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../../../common/window_wait.h"
#include "dialogs.h"
#include "grids.h"
#include "kit_types.h"
#include "symcalc_window.h"
#include "testing.h"

namespace symcalc::window {
namespace {

namespace kt = kit::testing;

// The dialog is selected first because the reading call names only the field, not the dialog it
// belongs to.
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

// Rows are counted from 1, and the operators' text stands in the first column.
std::string Cell(int row) {
  kit::WDialogSelect(Main_Dialog);
  std::string text;
  kit::WGridGetCellString(1034, 1, row, text);
  return text;
}

TEST(Symcalc_Window, ScriptedSession) {
  // The -1 values cannot come from a count, so a step that never ran shows up in the checks at the
  // end.
  int number = -1, rows_full = -1, rows_reduced = -1, number_after_error = -1, generated = -1;
  std::string hm, cell2, error_text, orbit_text, setting_after;
  bool picture = false;
  kt::Script_Begin();
  // The steps are only queued here and run while Symcalc_Main handles the window. They write into
  // this function's variables by reference, which is valid because Symcalc_Main returns before
  // those go out of scope.
  kt::Script_Step([] {
    kt::Type_Into_Field(Main_Dialog, 1008, "P 21/c");
    kt::Type_Into_Field(Main_Dialog, 1043, "");
    kt::Press_Button(Main_Dialog, 1009);
  });
  // Reading happens one step after the button press, so that the window has handled the press
  // first.
  kt::Script_Step([&] {
    number = Integer(1023);
    hm = Field(1026);
    setting_after = Field(1043);
    rows_full = 0;
    // Blank rows are skipped, as the grid can hold more rows than the group has operators.
    for (int r = 1; r <= kit::Grid_Rows(1034); ++r) rows_full += !Cell(r).empty();
    cell2 = Cell(2);
    picture = kt::Save_Screen_Picture(Main_Dialog, std::string(SYMCALC_PICTURE_DIR) + "/symcalc_main.png");
    kt::Click_Check_Box(Main_Dialog, 1046);
  });
  kt::Script_Step([&] {
    rows_reduced = 0;
    for (int r = 1; r <= kit::Grid_Rows(1034); ++r) rows_reduced += !Cell(r).empty();
    kt::Type_Into_Field(Main_Dialog, 1008, "Q 9 9");
    kt::Press_Button(Main_Dialog, 1009);
  });
  kt::Script_Step([&] {
    error_text = kt::Box_Text();
    // The box is answered before the next step returns to the main dialog.
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] {
    // The failed symbol must leave P 21/c in place.
    number_after_error = Integer(1023);
    // The inversion and the twofold axis along b multiply to the mirror -x,y,-z, which gives four
    // operators with the identity.
    kt::Type_Into_Field(Main_Dialog, 1037, "-x,-y,-z; x,-y,z");
    kt::Press_Button(Main_Dialog, 1004);
  });
  kt::Script_Step([&] {
    generated = Integer(1025);
    kt::Type_Into_Field(Main_Dialog, 1042, "0.1 0.2 0.3");
    kt::Press_Button(Main_Dialog, 1040);
  });
  bool fixed_pitch = false;
  kt::Script_Step([&] {
    orbit_text = Field(1036);
    fixed_pitch = kt::Field_Fixed_Pitch(Main_Dialog, 1036);
    kt::Close_Window(0);
  });
  // Runs the whole script and returns once the last step has closed the window; the results are
  // checked only after that.
  EXPECT_EQ(Symcalc_Main(0, nullptr), 0);
  EXPECT_EQ(number, 14);
  EXPECT_EQ(hm, "P 21/c");
  EXPECT_EQ(setting_after, "a,b,c;0,0,0");
  EXPECT_EQ(rows_full, 4);
  EXPECT_EQ(cell2, "-x,y+1/2,-z+1/2");
  EXPECT_TRUE(picture);
  EXPECT_EQ(rows_reduced, 2);
  EXPECT_FALSE(error_text.empty());
  EXPECT_EQ(number_after_error, 14);
  EXPECT_EQ(generated, 4);
  EXPECT_NE(orbit_text.find("  Equivalent positions of the atom provided in Orbit of an Atom"), std::string::npos);
  EXPECT_NE(orbit_text.find("  4:"), std::string::npos) << orbit_text;
  EXPECT_TRUE(fixed_pitch) << "the reports' columns line up only in a fixed-pitch font";
}

TEST(Symcalc_Window, RunsAsAProcess) {
  // The process number in the name keeps runs at the same time from sharing the file.
  const std::string suppressions =
      (std::filesystem::temp_directory_path() / ("symcalc_leaks_" + std::to_string(::getpid()) + ".supp")).string();
  std::ofstream(suppressions) << "leak:libfontconfig.so\n";
  // Taken before the fork, so that parent and child use the same path.
  const std::string screen_map = quellix::testing_support::Screen_Map_Path();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("TARNVALE_KIT_SCREEN_MAP", screen_map.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
    execl(SYMCALC_EXE, SYMCALC_EXE, static_cast<char*>(nullptr));
    // Reached only if the program could not be started. _exit ends the child at once, without
    // running the exit handlers copied from the test program.
    _exit(127);
  }
  quellix::testing_support::Shown_Then_Ended(screen_map, pid, "the calculator");
  std::filesystem::remove(suppressions);
}

}  // namespace
}  // namespace symcalc::window
