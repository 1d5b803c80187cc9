// The hkl shifts page (199) and the integrated intensities page (194) opened from the phase tab of
// the Refinement Information dialog on shipped control files and driven by scripted kit events:
// an OK without an edit leaves the model's fields bit for bit, scripted edits (rules added, another
// Laue class, boxes ticked over a code 0 and over a code 31.5) change exactly their fields and
// read back from the saved file; the background and atoms pages opened by Nba and Jbt; pictures
// of every page (in morvo_pictures/).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "morvo_fixture.h"
#include "atoms_page.h"
#include "background_refinement_pages.h"
#include "complex_moments_page.h"
#include "dialogs.h"
#include "editor_state.h"
#include "file_commands.h"
#include "hkl_shift_page.h"
#include "integrated_intensities_page.h"
#include "kit_types.h"
#include "magnetic_atoms_pages.h"
#include "moment_coefficients_page.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "refinement_dialog.h"
#include "rigid_bodies_page.h"
#include "symmetry_modes_page.h"
#include "system/units.h"
#include "testing.h"
#include "window/morvo_main.h"
#include "window/morvo_resources.h"
#include "window/refinement_dialog_window.h"

namespace tarnvale::editor::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

// Runs the editor on copied control files with queued steps that press the pages' buttons and edit
// their grids. Snapshots of phase 1 are taken from the global model between the steps and compared
// after the run, mostly against a copy of an earlier snapshot in which just the intended fields
// were changed, so a side effect on another field shows up. Two tests then load the saved file
// again and check it. The last test checks instead which page opens for a given Nba or Jbt.
// Colours are red + 256 green + 65536 blue.
constexpr int Red = 255, Blue = 65536 * 255, Black = 0;

// A code the saved file gives a box ticked over 0: a parameter number of its own at factor 1.
bool Numbered_At_One(float code) { return code > 10.0f && std::fmod(code, 10.0f) == 1.0f; }
// Control ids on the shifts page: the check box that turns the shifts on, and the tab control with
// the axis, rules and general tabs.
constexpr int Shift_Switch = 1386, Shift_Tabs = 1204;

// The fields of phase 1 in pattern 1 that the two pages read and write.
struct Pair_Fields {
  int Sol = 0, ModS = 0, More = 0;
  // A code is 10 times the parameter number plus the factor: 31.5 is parameter 3 at 1.5, 21 is
  // parameter 2 at 1, and 0 means not refined. A box ticked over 0 leaves a plain 1 in the model,
  // and the number appears once the file has been saved and read.
  std::vector<float> Par, Codes, Cell, Axis;
  std::vector<int> Rules;

  // Copies the values out of the global model, so later steps may change the model without
  // touching a snapshot. A control file must be loaded already, which is why it is called inside
  // steps or after Read_Back.
  static Pair_Fields Of_Model() {
    const PCR_Phase_Type& f = PCR_Phases[1];
    Pair_Fields s;
    s.Sol = f.Sol;
    s.ModS = f.ModS;
    s.More = f.More;
    // Model slots count from 1 and the vectors from 0, so slot k ends up at index k - 1.
    for (int k = 1; k <= PCR_Max_Profile_Parameters; ++k) {
      s.Par.push_back(f.PAR(k, 1));
      s.Codes.push_back(f.PAR_Code(k, 1));
    }
    // Three edges, then three angles.
    for (int i = 1; i <= 6; ++i) s.Cell.push_back(f.Cell_Pattern(i, 1));
    s.Axis.assign(f.Shift_Axis.begin(), f.Shift_Axis.end());
    // Rules are laid out one after the other, five numbers to a rule; Rule_Of relies on this
    // order.
    for (int r = 1; r <= Max_Shift_Conditions; ++r)
      for (int i = 1; i <= 5; ++i) s.Rules.push_back(f.Shift_Cond(i, r));
    return s;
  }
  // Takes the slot number as the model counts it, from 1 to PCR_Max_Profile_Parameters: slot 38 is
  // Par[37].
  float& Par_Of(int slot) { return Par[slot - 1]; }
  float& Code_Of(int slot) { return Codes[slot - 1]; }
  // Field i runs from 1 to 5 within rule r: field 1 of rule 3 is at 5 * 2 + 1 - 1 = 10, and field
  // 5 at 14.
  int& Rule_Of(int i, int r) { return Rules[5 * (r - 1) + i - 1]; }
};

// Stricter than ==: 0.0 and -0.0 count as different, and a NaN equals itself when the bits agree.
// The size test comes first, so memcmp stays within both vectors.
bool Same_Bits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Every field equal, reals bit for bit; the first differing slot named.
void Expect_Same(const Pair_Fields& a, const Pair_Fields& b, const std::string& where) {
  EXPECT_EQ(a.Sol, b.Sol) << where;
  EXPECT_EQ(a.ModS, b.ModS) << where;
  EXPECT_EQ(a.More, b.More) << where;
  EXPECT_TRUE(Same_Bits(a.Cell, b.Cell)) << where;
  EXPECT_TRUE(Same_Bits(a.Axis, b.Axis)) << where;
  EXPECT_EQ(a.Rules, b.Rules) << where;
  // Both snapshots come from Of_Model and so have the same length, which lets one size bound the
  // loop for both.
  for (std::size_t k = 0; k < a.Par.size(); ++k) {
    // Value and code of a slot are compared as one pair, so a change in either reports the slot
    // with both numbers.
    if (!Same_Bits({a.Par[k], a.Codes[k]}, {b.Par[k], b.Codes[k]})) {
      ADD_FAILURE() << where << ": slot " << k + 1 << " " << a.Par[k] << "/" << a.Codes[k] << " against " << b.Par[k]
                    << "/" << b.Codes[k];
      // Stops at the first difference, so that one shifted slot does not fill the log with the
      // ones after it.
      return;
    }
  }
}

// Gives the tests a directory with two control files and their data. The run saves over these
// copies, so the shipped examples stay as they are and a test can't see what another one wrote.
class Shift_Intensity_Windows : public testing_support::Morvo_Directory {
 protected:
  Shift_Intensity_Windows() : Morvo_Directory("morvo_shift_intensity") {}
  void SetUp() override {
    Morvo_Directory::SetUp();
    for (const char* f : {"pnma_n.pcr", "pnma_n.dat", "nacl_sx_sim.pcr", "nacl_sx.int"})
      fs::copy_file(Examples() / f, root_ + "/" + f);
  }
  // Takes a file name inside root_. The two strings are locals because argv needs writable
  // characters that live until Editor_Main returns, and the list ends with a null pointer.
  int Run(const std::string& file) {
    std::string program = "morvo", argument = root_ + "/" + file;
    char* argv[] = {program.data(), argument.data(), nullptr};
    return Editor_Main(2, argv);
  }
  // Takes the name without its extension. The editor state is replaced by a fresh one before
  // loading, so what the checks see comes from the file on disk.
  void Read_Back(const std::string& code) {
    Editor = Editor_State{};
    Editor.Code_File = root_ + "/" + code;
    ASSERT_TRUE(Load_Control_File()) << code;
  }
  // Saves, exits and ends the script.
  static void Save_And_Exit() {
    // These steps are only queued here and run later, in this order. The dialog is closed by its
    // OK before the main menu is used.
    kt::Script_Step([] { kt::Press_Button(Refinement_Dialog_Id, kit::Id_OK); });
    kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
    kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  }
};

// Opens the shifts page four times in one run: with shifts off, with two rules set directly in the
// model, to add a third rule, and to switch to the general formulation. The model is captured
// after each OK.
TEST_F(Shift_Intensity_Windows, Hkl_Shifts_Unchanged_Then_Rules_And_A_Laue_Class) {
  Pair_Fields opened, after_off, with_rules, after_rules, edited, general;
  bool off_grid = true, off_tabs = true, on_grid = false;
  // The value -1 is the expected answer for a column that does not exist, so these two start at
  // -2; otherwise after_4m would pass even if its step never ran.
  int rules_front = 0, mmm_cell = -2, after_4m = -2;
  int ticked = -1, rule_colour = -1, shift1_colour = -1;
  kt::Script_Begin();
  kt::Script_Step([&] {
    opened = Pair_Fields::Of_Model();
    kt::Press_Button(Main_Dialog, Button_Refinement);
  });
  kt::Script_Step([] { kt::Press_Button(Phase_Tab_Pages[0], Button_Shifts); });
  kt::Script_Step([&] {
    // Sol 0: everything disabled, nothing filled.
    off_grid = kt::Field_Enabled(Hkl_Shift_Dialog_Id, Shift_Grid_Id);
    off_tabs = kt::Field_Enabled(Hkl_Shift_Dialog_Id, Shift_Tabs);
    Picture(Hkl_Shift_Dialog_Id, "morvo_dialog_199_off");
    kt::Press_Button(Hkl_Shift_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([&] {
    after_off = Pair_Fields::Of_Model();
    // Shifts in use with two rules; the second rule's shift shares parameter 3 at 1.5.
    PCR_Phase_Type& f = PCR_Phases[1];
    // The page is closed at this point, so the model can be set directly, and the page picks the
    // values up when it is opened again below.
    f.Sol = 1;
    f.More = 1;
    // A negative ModS is minus the number of rules, here two.
    f.ModS = -2;
    const int rules[2][5] = {{1, 0, 0, 2, 0}, {0, 1, 1, 2, 1}};
    for (int r = 1; r <= 2; ++r)
      for (int i = 1; i <= 5; ++i) f.Shift_Cond(i, r) = rules[r - 1][i - 1];
    // Has more digits than the file keeps, so an OK that took the value back from rounded cell
    // text would show up in the bitwise comparison.
    f.PAR(38, 1) = 0.0123456f;
    // Rule r keeps its shift in slot 63 + r: 64 for the first rule, 65 for the second and 66 for
    // the third one added later.
    f.PAR(64, 1) = 0.0101f;
    f.PAR(65, 1) = -0.0202f;
    f.PAR_Code(65, 1) = 31.5f;
    with_rules = Pair_Fields::Of_Model();
    kt::Press_Button(Phase_Tab_Pages[0], Button_Shifts);
  });
  kt::Script_Step([&] {
    on_grid = kt::Field_Enabled(Hkl_Shift_Dialog_Id, Shift_Grid_Id);
    // Column 6 holds a rule's shift and column 7 its box; the colour is read from the shift.
    rule_colour = kt::Grid_Cell_Foreground(Shift_Rules_Tab_Id, Shift_Rules_Grid_Id, 6, 2);
    shift1_colour = kt::Grid_Cell_Foreground(Hkl_Shift_Dialog_Id, Shift_Grid_Id, 1, 1);
    // WDialogGetTab has no dialog argument, so the dialog must be selected before the front tab is
    // asked for.
    kit::WDialogSelect(Hkl_Shift_Dialog_Id);
    kit::WDialogGetTab(Shift_Tabs, rules_front);
    Picture(Hkl_Shift_Dialog_Id, "morvo_dialog_199_rules");
    kt::Press_Button(Hkl_Shift_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([&] {
    after_rules = Pair_Fields::Of_Model();
    kt::Press_Button(Phase_Tab_Pages[0], Button_Shifts);
  });
  // A third rule, its box ticked over the code 0; the second rule's box clicked off and on again
  // over its 31.5; Shift1's box ticked over its 0.
  const char* third[] = {"0", "0", "1", "3", "2"};
  // The steps run long after this loop has ended, so c is captured by value. The array may be
  // captured by reference, because it lives until the test function returns.
  for (int c = 1; c <= 5; ++c)
    kt::Script_Step([c, &third] { kt::Edit_Grid_Cell(Shift_Rules_Tab_Id, Shift_Rules_Grid_Id, c, 3, third[c - 1]); });
  kt::Script_Step([] { kt::Edit_Grid_Cell(Shift_Rules_Tab_Id, Shift_Rules_Grid_Id, 6, 3, "0.03125"); });
  kt::Script_Step([] { kt::Click_Grid_Check_Box(Shift_Rules_Tab_Id, Shift_Rules_Grid_Id, 7, 3); });
  // Off here and on again in the next step: the code must return to 31.5 and not become the 1 that
  // a box ticked over 0 gets.
  kt::Script_Step([] { kt::Click_Grid_Check_Box(Shift_Rules_Tab_Id, Shift_Rules_Grid_Id, 7, 2); });
  kt::Script_Step([] { kt::Click_Grid_Check_Box(Shift_Rules_Tab_Id, Shift_Rules_Grid_Id, 7, 2); });
  kt::Script_Step([&] {
    ticked = kt::Grid_Cell_Foreground(Shift_Rules_Tab_Id, Shift_Rules_Grid_Id, 6, 3);
    // Values and boxes alternate in this grid too: column 2 is the box of Shift1 in column 1.
    kt::Click_Grid_Check_Box(Hkl_Shift_Dialog_Id, Shift_Grid_Id, 2, 1);
  });
  kt::Script_Step([] { kt::Press_Button(Hkl_Shift_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([&] {
    edited = Pair_Fields::Of_Model();
    kt::Press_Button(Phase_Tab_Pages[0], Button_Shifts);
  });
  // The general formulation: "mmm" (18 columns), then "4/m" (12 columns) with its six coefficients
  // typed and the box of D4_400 ticked.
  kt::Script_Step([] { kt::Choose_Tab(Hkl_Shift_Dialog_Id, Shift_Tabs, Shift_General_Tab_Id); });
  // Entries of the Laue list give ModS as 99 plus the entry: the 5 chosen next becomes 104, and 15
  // in the next test becomes 114.
  kt::Script_Step([] { kt::Choose_Option(Shift_General_Tab_Id, Shift_Laue_List_Id, 4); });
  kt::Script_Step([&] {
    // Read before the other class is chosen in this same step, as column 17 goes away with it.
    mmm_cell = kt::Grid_Cell_Foreground(Shift_General_Tab_Id, Shift_General_Grid_Id, 17, 1);
    kt::Choose_Option(Shift_General_Tab_Id, Shift_Laue_List_Id, 5);
  });
  kt::Script_Step([&] { after_4m = kt::Grid_Cell_Foreground(Shift_General_Tab_Id, Shift_General_Grid_Id, 13, 1); });
  kt::Script_Step([] { kt::Edit_Grid_Cell(Shift_General_Tab_Id, Shift_General_Grid_Id, 1, 1, "0.25000"); });
  // A coefficient has its value in an odd column and its box in the next one, so the six of "4/m"
  // sit in columns 1 to 11. The zeros are typed as well, because a coefficient left empty is
  // reported as undefined.
  for (int c : {3, 5, 9, 11})
    kt::Script_Step([c] { kt::Edit_Grid_Cell(Shift_General_Tab_Id, Shift_General_Grid_Id, c, 1, "0.00000"); });
  kt::Script_Step([] { kt::Edit_Grid_Cell(Shift_General_Tab_Id, Shift_General_Grid_Id, 7, 1, "-1.50000"); });
  // Column 6 is the box of the third coefficient, D4_400, whose value is in column 5.
  kt::Script_Step([] { kt::Click_Grid_Check_Box(Shift_General_Tab_Id, Shift_General_Grid_Id, 6, 1); });
  kt::Script_Step([this] {
    Picture(Hkl_Shift_Dialog_Id, "morvo_dialog_199_general");
    kt::Press_Button(Hkl_Shift_Dialog_Id, kit::Id_OK);
  });
  // Taken before the Refinement dialog gets its own OK, so it shows that the page's OK alone
  // changes the model.
  kt::Script_Step([&] { general = Pair_Fields::Of_Model(); });
  Save_And_Exit();
  ASSERT_EQ(Run("pnma_n.pcr"), 0);

  EXPECT_FALSE(off_grid);
  EXPECT_FALSE(off_tabs);
  Expect_Same(after_off, opened, "OK with shifts off");
  EXPECT_TRUE(on_grid);
  EXPECT_EQ(rules_front, Shift_Rules_Tab_Id);
  EXPECT_EQ(mmm_cell, Black) << "column 17 of the 18 of mmm";
  EXPECT_EQ(after_4m, -1) << "no column 13 in the 12 of 4/m";
  // Red stands for a parameter shared with another value, blue for one of its own, and black for a
  // code of 0.
  EXPECT_EQ(rule_colour, Red) << "parameter 3 of the 31.5 is also one the model numbered on reading";
  EXPECT_EQ(shift1_colour, Black);
  EXPECT_EQ(ticked, Blue);
  Expect_Same(after_rules, with_rules, "OK on two rules");

  // The edit: ModS -3, the third rule with its shift and code 1, the 31.5 kept, Shift1's code 1.
  Pair_Fields expected = with_rules;
  // Starting from a copy of the earlier snapshot means that a change in a field not listed here
  // fails the comparison.
  expected.ModS = -3;
  const int third_rule[] = {0, 0, 1, 3, 2};
  for (int i = 1; i <= 5; ++i) expected.Rule_Of(i, 3) = third_rule[i - 1];
  // 0.03125 is 1/32 and exact in binary, so the typed text must give these very bits.
  expected.Par_Of(66) = 0.03125f;
  expected.Code_Of(66) = 1.0f;
  expected.Code_Of(38) = 1.0f;
  Expect_Same(edited, expected, "rules edited");
  EXPECT_EQ(edited.Code_Of(65), 31.5f);

  // "4/m" (104): D2_200, D2_002 in 64, 65; D4_400, D4_004, D4_220, D4_202 in 70 to 73.
  expected = edited;
  // Entry 5 of the list: 99 + 5 = 104.
  expected.ModS = 104;
  const float values[] = {0.25f, 0.0f, 0.0f, -1.5f, 0.0f, 0.0f};
  const int slots[] = {64, 65, 70, 71, 72, 73};
  for (int t = 0; t < 6; ++t) {
    expected.Par_Of(slots[t]) = values[t];
    // This also clears the 31.5 in slot 65, which now holds D2_002 with its box unticked. Slot 66
    // is not among the six and keeps the shift and code of the third rule.
    expected.Code_Of(slots[t]) = 0.0f;
  }
  expected.Code_Of(70) = 1.0f;  // D4_400's box ticked over 0; the others unticked
  Expect_Same(general, expected, "general formulation");

  // The saved file through the reader.
  Read_Back("pnma_n");
  const PCR_Phase_Type& f = PCR_Phases[1];
  EXPECT_EQ(f.Sol, 1);
  EXPECT_EQ(f.ModS, 104);
  // The file keeps five decimals, so 0.0123456 returns as 0.01235. The two differ by 4.4e-6, more
  // than the tolerance, so the rounding itself is checked.
  EXPECT_NEAR(f.PAR(38, 1), 0.01235f, 1e-6f);
  // A code such as 21 passes, while an unnumbered 1 or a shared 31.5 does not.
  EXPECT_TRUE(Numbered_At_One(f.PAR_Code(38, 1))) << f.PAR_Code(38, 1);
  for (int t = 0; t < 6; ++t) {
    EXPECT_NEAR(f.PAR(slots[t], 1), values[t], 1e-6f) << slots[t];
    if (slots[t] == 70) {
      EXPECT_TRUE(Numbered_At_One(f.PAR_Code(70, 1))) << f.PAR_Code(70, 1);
    } else EXPECT_EQ(f.PAR_Code(slots[t], 1), 0.0f) << slots[t];
  }
  // Two boxes ticked on their own must end up with two separate parameters.
  EXPECT_NE(f.PAR_Code(38, 1), f.PAR_Code(70, 1));
}

TEST_F(Shift_Intensity_Windows, Hkl_Shifts_Switch_And_Refused_OKs) {
  // The flags start opposite to what is expected, so none of them can pass by default.
  bool grid_before = true, grid_after = false, tabs_after = false, axis_after = false, stays = false, closes = true;
  std::string refused, incomplete;
  int mods_refused = 0, mods_closed = 0, sol_closed = 0, front_after = 0;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Refinement); });
  kt::Script_Step([] { kt::Press_Button(Phase_Tab_Pages[0], Button_Shifts); });
  // Sol 0: the switch turned on enables grid 1259, the tabs and the axis grid of the tab in front.
  kt::Script_Step([&] {
    grid_before = kt::Field_Enabled(Hkl_Shift_Dialog_Id, Shift_Grid_Id);
    kt::Click_Check_Box(Hkl_Shift_Dialog_Id, Shift_Switch);
  });
  kt::Script_Step([&] {
    grid_after = kt::Field_Enabled(Hkl_Shift_Dialog_Id, Shift_Grid_Id);
    tabs_after = kt::Field_Enabled(Hkl_Shift_Dialog_Id, Shift_Tabs);
    axis_after = kt::Field_Enabled(Shift_Axis_Tab_Id, Shift_Axis_Grid_Id);
    kit::WDialogSelect(Hkl_Shift_Dialog_Id);
    // Read before the script chooses a tab itself, so it shows the tab that was in front when the
    // page opened.
    kit::WDialogGetTab(Shift_Tabs, front_after);
    // With Sol 0 the page fills nothing in, so the values are typed by hand.
    for (int c : {1, 3, 5}) kt::Edit_Grid_Cell(Hkl_Shift_Dialog_Id, Shift_Grid_Id, c, 1, "0.00000");
  });
  // One rule only: refused, the page stays open and ModS unchanged.
  kt::Script_Step([] { kt::Choose_Tab(Hkl_Shift_Dialog_Id, Shift_Tabs, Shift_Rules_Tab_Id); });
  // Only the first rule gets entries, which is one relation fewer than the page accepts.
  kt::Script_Step([] { kt::Edit_Grid_Cell(Shift_Rules_Tab_Id, Shift_Rules_Grid_Id, 1, 1, "1"); });
  kt::Script_Step([] { kt::Edit_Grid_Cell(Shift_Rules_Tab_Id, Shift_Rules_Grid_Id, 6, 1, "0.01000"); });
  kt::Script_Step([] { kt::Press_Button(Hkl_Shift_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([&] {
    // An empty string stands for no box, so a missing message fails as a wrong text in the checks
    // below.
    refused = kt::Box_Open() ? kt::Box_Text() : "";
    // Read while the box is still up: the refused OK must not have stored anything in the model.
    mods_refused = PCR_Phases[1].ModS;
    kt::Answer_Box(1);
  });
  // The general formulation of "m3m" left empty: reported, and the page closes with ModS 114.
  kt::Script_Step([&] {
    stays = kt::Dialog_Visible(Hkl_Shift_Dialog_Id);
    kt::Choose_Tab(Hkl_Shift_Dialog_Id, Shift_Tabs, Shift_General_Tab_Id);
  });
  kt::Script_Step([] { kt::Choose_Option(Shift_General_Tab_Id, Shift_Laue_List_Id, 15); });
  kt::Script_Step([this] {
    Picture(Hkl_Shift_Dialog_Id, "morvo_dialog_199_m3m");
    kt::Press_Button(Hkl_Shift_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([&] {
    incomplete = kt::Box_Open() ? kt::Box_Text() : "";
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] {
    // Unlike the rule count, empty coefficients do not hold the page open: after the message it
    // closes, and ModS and Sol are already stored.
    closes = kt::Dialog_Visible(Hkl_Shift_Dialog_Id);
    mods_closed = PCR_Phases[1].ModS;
    sol_closed = PCR_Phases[1].Sol;
    kt::Press_Button(Refinement_Dialog_Id, kit::Id_Cancel);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  kt::Script_Step([] {
    // Answers only when the question is up, so the script ends properly whether or not the editor
    // asks.
    if (kt::Box_Open()) kt::Answer_Box(2);  // leave without saving
  });
  ASSERT_EQ(Run("pnma_n.pcr"), 0);
  EXPECT_FALSE(grid_before);
  EXPECT_TRUE(grid_after);
  EXPECT_TRUE(tabs_after);
  EXPECT_TRUE(axis_after);
  EXPECT_EQ(front_after, Shift_Axis_Tab_Id) << "the tab in front as loaded, though the tabs were disabled";
  EXPECT_EQ(refused, "Insufficient number of relations");
  EXPECT_EQ(mods_refused, 0);
  EXPECT_TRUE(stays);
  EXPECT_EQ(incomplete, "Some Cells are undefined");
  EXPECT_FALSE(closes);
  EXPECT_EQ(mods_closed, 114);
  EXPECT_EQ(sol_closed, 1);
}

// Opens the page twice: once for an OK without an edit, then with a shared code set in the model
// and several boxes changed.
TEST_F(Shift_Intensity_Windows, Integrated_Intensities_Unchanged_Then_Ticked) {
  Pair_Fields opened, after_ok, edited;
  bool page_open = false;
  int scale_colour = -1, ticked = -1, cleared = -1;
  kt::Script_Begin();
  kt::Script_Step([&] {
    opened = Pair_Fields::Of_Model();
    kt::Press_Button(Main_Dialog, Button_Refinement);
  });
  kt::Script_Step([] { kt::Press_Button(Phase_Tab_Pages[0], Button_Profile); });
  kt::Script_Step([&] {
    page_open = kt::Dialog_Visible(Integrated_Intensities_Dialog_Id);
    scale_colour = kt::Grid_Cell_Foreground(Integrated_Intensities_Dialog_Id, Intensity_Scale_Grid_Id, 1, 1);
    Picture(Integrated_Intensities_Dialog_Id, "morvo_dialog_194");
    kt::Press_Button(Integrated_Intensities_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([&] {
    after_ok = Pair_Fields::Of_Model();
    // Sc2 shares parameter 3 at 1.5.
    PCR_Phases[1].PAR_Code(2, 1) = 31.5f;
    // Taken again after the 31.5 was set, so that the second comparison starts from a model that
    // includes it.
    opened = Pair_Fields::Of_Model();
    kt::Press_Button(Phase_Tab_Pages[0], Button_Profile);
  });
  // Sc2's box off and on again over its 31.5, Sc3's ticked over 0, Ext1's (code 21) cleared, a
  // typed.
  kt::Script_Step([] { kt::Click_Grid_Check_Box(Integrated_Intensities_Dialog_Id, Intensity_Scale_Grid_Id, 4, 1); });
  // The second click on the same box: the first took the code away, and this one has to bring back
  // 31.5.
  kt::Script_Step([] { kt::Click_Grid_Check_Box(Integrated_Intensities_Dialog_Id, Intensity_Scale_Grid_Id, 4, 1); });
  kt::Script_Step([] { kt::Click_Grid_Check_Box(Integrated_Intensities_Dialog_Id, Intensity_Scale_Grid_Id, 6, 1); });
  kt::Script_Step(
      [] { kt::Click_Grid_Check_Box(Integrated_Intensities_Dialog_Id, Intensity_Extinction_Grid_Id, 2, 1); });
  kt::Script_Step(
      [] { kt::Edit_Grid_Cell(Integrated_Intensities_Dialog_Id, Intensity_Cell_Grid_Id, 1, 1, "5.65000"); });
  kt::Script_Step([&] {
    // Columns 5 and 6 are the value and the box of Sc3, so this is the colour right after the
    // tick.
    ticked = kt::Grid_Cell_Foreground(Integrated_Intensities_Dialog_Id, Intensity_Scale_Grid_Id, 5, 1);
    cleared = kt::Grid_Cell_Foreground(Integrated_Intensities_Dialog_Id, Intensity_Extinction_Grid_Id, 1, 1);
    Picture(Integrated_Intensities_Dialog_Id, "morvo_dialog_194_ticked");
    kt::Press_Button(Integrated_Intensities_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([&] { edited = Pair_Fields::Of_Model(); });
  Save_And_Exit();
  ASSERT_EQ(Run("nacl_sx_sim.pcr"), 0);

  EXPECT_TRUE(page_open);
  EXPECT_EQ(scale_colour, Blue);
  EXPECT_EQ(ticked, Blue);
  EXPECT_EQ(cleared, Black);
  Pair_Fields unchanged = opened;
  // The snapshot was retaken with 31.5 in slot 2, so the first OK is compared with that one code
  // set back.
  unchanged.Code_Of(2) = 0.0f;  // as it was before the 31.5 was set
  Expect_Same(after_ok, unchanged, "OK without an edit");
  // The cubic cell is stored tied, as the reader ties it, with its reciprocal metric in slots
  // 6 to 11.
  Pair_Fields expected = opened;
  // Only the first edge was typed; the other two follow it because the cell is cubic.
  expected.Cell[0] = expected.Cell[1] = expected.Cell[2] = 5.65f;
  expected.Code_Of(3) = 1.0f;
  // The box of Ext1 was cleared, so its code goes from 21 to 0 while its value stays.
  expected.Code_Of(13) = 0.0f;
  // The metric is taken from the result itself, which leaves these six slots out of the bitwise
  // comparison; they are checked by number further down.
  for (int k = 6; k <= 11; ++k) expected.Par_Of(k) = edited.Par_Of(k);
  Expect_Same(edited, expected, "ticked");
  EXPECT_EQ(edited.Code_Of(2), 31.5f);
  // At right angles the squared reciprocal edge is 1 / a²: 1 / 5.65² = 1 / 31.9225, about
  // 0.031326.
  for (int k = 6; k <= 8; ++k) EXPECT_NEAR(edited.Par_Of(k), 1.0 / (5.65 * 5.65), 1e-7) << k;
  // The cross terms vanish when the three angles are 90 degrees.
  for (int k = 9; k <= 11; ++k) EXPECT_NEAR(edited.Par_Of(k), 0.0, 1e-12) << k;
  // Shows that the metric followed the typed edge and is not the one from loading.
  EXPECT_NE(edited.Par_Of(6), opened.Par_Of(6));

  Read_Back("nacl_sx_sim");
  const PCR_Phase_Type& f = PCR_Phases[1];
  EXPECT_NEAR(f.Cell_Pattern(1, 1), 5.65f, 1e-6f);
  EXPECT_EQ(f.Cell_Pattern(2, 1), f.Cell_Pattern(1, 1)) << "a cubic cell";
  EXPECT_EQ(f.Cell_Pattern(4, 1), 90.0f);
  // The saved file reads back as the model stood: the cell and the reciprocal metric bit for bit.
  const Pair_Fields reread = Pair_Fields::Of_Model();
  EXPECT_TRUE(Same_Bits(reread.Cell, edited.Cell));
  for (int k = 6; k <= 11; ++k) EXPECT_TRUE(Same_Bits({reread.Par[k - 1]}, {edited.Par_Of(k)})) << k;
  // Codes that saving must leave alone or keep cleared: slot 1 holds parameter 1, slot 2 the
  // shared parameter 3, and slot 13 had 21 until its box was clicked.
  const struct {
    int Slot;
    float Code;
  } codes[] = {{1, 11.0f}, {2, 31.5f}, {4, 0.0f}, {13, 0.0f}, {14, 0.0f}};
  for (const auto& c : codes) EXPECT_EQ(f.PAR_Code(c.Slot, 1), c.Code) << c.Slot;
  EXPECT_TRUE(Numbered_At_One(f.PAR_Code(3, 1))) << f.PAR_Code(3, 1);
  // Slot 1 already has parameter 1, so Sc3 must have received a different number.
  EXPECT_NE(f.PAR_Code(3, 1), 11.0f);
  EXPECT_EQ(f.PAR(1, 1), 2.5f);
  // Clearing the box drops the refinement but not the value.
  EXPECT_EQ(f.PAR(13, 1), 8.0f);
}

TEST_F(Shift_Intensity_Windows, Background_And_Atoms_Pages_By_Nba_And_Jbt) {
  struct Case {
    bool Background;    // Open_Background_Page by Nba, else Open_Atoms_Page by Jbt
    int Value, Dialog;  // the page expected, 0 none
  };
  // The values lie on both sides of the changes: -5 still gives the polynomial page and -6 the
  // points page, 1 the polynomial page and 2 the points page. For Jbt, 1 and -1 open the same
  // page, as do 2 and -2, while the entries with 0 must open nothing.
  const std::vector<Case> cases{
      {true, 2, Background_Points_Dialog_Id},
      {true, 9, Background_Points_Dialog_Id},
      {true, -6, Background_Points_Dialog_Id},
      {true, -12, Background_Points_Dialog_Id},
      {true, -5, Background_Polynomial_Dialog_Id},
      {true, -3, Background_Polynomial_Dialog_Id},
      {true, -1, Background_Polynomial_Dialog_Id},
      {true, 0, Background_Polynomial_Dialog_Id},
      {true, 1, Background_Polynomial_Dialog_Id},
      {true, -2, 0},
      {false, 0, Atoms_Dialog_Id},
      {false, 2, Atoms_Dialog_Id},
      {false, -2, Atoms_Dialog_Id},
      {false, 1, Basis_Dialog_Id},
      {false, -1, Basis_Dialog_Id},
      {false, 4, Rigid_Bodies_Dialog_Id},
      {false, 5, Conical_Dialog_Id},
      {false, 6, Symmetry_Modes_Dialog_Id},
      {false, 10, Moment_Coefficients_Dialog_Id},
      {false, -15, Complex_Moments_Dialog_Id},
      {false, 3, 0},
      {false, 7, 0},
      {false, 11, 0},
      {false, 16, 0},
  };
  // The step after an opening call looks for and cancels only the pages listed here. A page added
  // to the cases has to be added here too, or it would count as none and stay open.
  const std::vector<int> pages{Background_Points_Dialog_Id,
                               Background_Polynomial_Dialog_Id,
                               Atoms_Dialog_Id,
                               Basis_Dialog_Id,
                               Rigid_Bodies_Dialog_Id,
                               Conical_Dialog_Id,
                               Symmetry_Modes_Dialog_Id,
                               Moment_Coefficients_Dialog_Id,
                               Complex_Moments_Dialog_Id};
  // Sized before the steps run, since they write by index. The -1 marks a step that never ran, as
  // opposed to 0 for no page.
  std::vector<int> shown(cases.size(), -1), current(cases.size(), -1);
  int nba = 0, jbt = 0;
  kt::Script_Begin();
  kt::Script_Step([&] {
    // Kept so that the values overwritten by the cases can be put back at the end.
    nba = PCR_Patterns[1].Nba;
    jbt = PCR_Phases[1].Jbt;
    kt::Press_Button(Main_Dialog, Button_Refinement);
  });
  // A case takes two steps: one makes the opening call and the other looks at the result and
  // closes the page. The index is captured by value, because the loop is over when they run.
  for (std::size_t k = 0; k < cases.size(); ++k) {
    // The page opened is seen from within its loop, or, when none opens, after the call.
    kt::Script_Step([&, k] {
      const Case& c = cases[k];
      if (c.Background) {
        PCR_Patterns[1].Nba = c.Value;
        Open_Background_Page(1);
      } else {
        PCR_Phases[1].Jbt = c.Value;
        Open_Atoms_Page(1);
      }
      // Reached only when the opening call returns, which for an opened page is after the next
      // step has cancelled it. The Refinement dialog must then be current again.
      current[k] = kit::Dialog_Current();
    });
    kt::Script_Step([&, k] {
      // Set first, so that a case in which no listed page is visible ends as 0.
      shown[k] = 0;
      for (const int d : pages)
        if (kt::Dialog_Visible(d)) {
          shown[k] = d;
          kt::Press_Button(d, kit::Id_Cancel);
        }
    });
  }
  kt::Script_Step([&] {
    // The original values go back before the dialog and the editor are left.
    PCR_Patterns[1].Nba = nba;
    PCR_Phases[1].Jbt = jbt;
    kt::Press_Button(Refinement_Dialog_Id, kit::Id_Cancel);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run("pnma_n.pcr"), 0);
  for (std::size_t k = 0; k < cases.size(); ++k) {
    EXPECT_EQ(shown[k], cases[k].Dialog) << (cases[k].Background ? "Nba " : "Jbt ") << cases[k].Value;
    // Checked for the cases without a page as well: a call that opens nothing must not change the
    // current dialog.
    EXPECT_EQ(current[k], Refinement_Dialog_Id) << (cases[k].Background ? "Nba " : "Jbt ") << cases[k].Value;
  }
}

}  // namespace
}  // namespace tarnvale::editor::window
