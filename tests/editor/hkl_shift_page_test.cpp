// The hkl shift parameters page without its window: what each ModS form shows, an OK without
// an edit leaving the model bit for bit, rules counted up to the first incomplete row, the
// Laue classes of the general formulation with their slots, the refusals and their messages,
// and typed rules saved and read back through the control-file reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.h"
#include "file_commands.h"
#include "hkl_shift_page.h"
#include "laue_class_labels.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

// Gives the page tests a model of two phases and two patterns, filled with known numbers, and a
// way to compare that model before and after OK.
class Hkl_Shift : public testing_support::Editor_Directory {
 protected:
  // The counts are set after the defaults, so the defaults cannot overwrite them.
  void SetUp() override {
    Editor_Directory::SetUp();
    Init_PCR_Defaults();
    PCR.NPATT = 2;
    PCR.Nph = 2;
  }
  static PCR_Phase_Type& F() { return PCR_Phases[2]; }
  // Phase 2 in pattern 2 with odd values that no format shows exactly.
  static void Fill_Values() {
    F().Sol = 1;
    // Every third slot gets code 0 and the others 10k + 1, so slot 38 has code 381 and slot 39 has
    // 0. Fixed and refined parameters are thus both present in each group.
    for (int k = 38; k <= 84; ++k) {
      PAR(2, k, 2) = 0.0012345678f * static_cast<float>(k);
      PAR_Code(2, k, 2) = k % 3 == 0 ? 0.0f : static_cast<float>(10 * k + 1);
    }
    for (int i = 1; i <= 3; ++i) F().Shift_Axis[i] = 0.123456f * static_cast<float>(i);
    // Rule r holds r - 2 up to r + 2, so rule 1 is -1 0 1 2 3. Negative and zero terms are
    // covered, and no two rules are alike.
    for (int r = 1; r <= 10; ++r)
      for (int i = 1; i <= 5; ++i) F().Shift_Cond(i, r) = r + i - 3;
  }
  // Flattens the phase into one vector for exact comparison. Slot k has its value at index 2(k -
  // 1) and its code right after. Slots 1 to 100 reach beyond the filled 38 to 84, so a write to a
  // neighbouring slot shows up too.
  static std::vector<float> Snapshot() {
    std::vector<float> v;
    for (int k = 1; k <= 100; ++k) {
      v.push_back(PAR(2, k, 2));
      v.push_back(PAR_Code(2, k, 2));
    }
    for (int i = 1; i <= 3; ++i) v.push_back(F().Shift_Axis[i]);
    for (int r = 1; r <= 10; ++r)
      for (int i = 1; i <= 5; ++i) v.push_back(static_cast<float>(F().Shift_Cond(i, r)));
    v.push_back(static_cast<float>(F().Sol));
    v.push_back(static_cast<float>(F().ModS));
    return v;
  }
};

TEST_F(Hkl_Shift, EveryFormulationShownAndClosedWithOkKeepsTheModel) {
  struct Case {
    int mods;
    int front;
    int after;  // ModS after OK
  };
  for (const Case& c :
       {Case{-1, Shift_Axis_Tab_Id, -1}, Case{-4, Shift_Rules_Tab_Id, -4}, Case{-10, Shift_Rules_Tab_Id, -10},
        Case{101, Shift_General_Tab_Id, 101}, Case{-102, Shift_General_Tab_Id, -102},
        Case{113, Shift_General_Tab_Id, 113}, Case{108, Shift_General_Tab_Id, 108}}) {
    // Refilled for each case, because Refine All at the end of the previous one changed the codes.
    Fill_Values();
    F().ModS = c.mods;
    const std::vector<float> before = Snapshot();
    Hkl_Shift_Page page = Fill_Hkl_Shift_Page(2, 2);
    EXPECT_EQ(page.Title, "HKL Shifts: Phase  2   Pattern 2 ");
    // The title keeps its padding, the trailing blank included.
    EXPECT_EQ(page.Title.size(), 33u);
    EXPECT_EQ(page.Front, c.front) << c.mods;
    EXPECT_TRUE(page.In_Use && page.Shifts_Enabled && page.Tabs_Enabled);
    std::string message;
    EXPECT_TRUE(Store_Hkl_Shift_Page(page, message)) << c.mods << " " << message;
    EXPECT_EQ(message, "");
    // The cells show rounded text, so this holds only if a cell without an edit leaves the stored
    // number alone instead of writing its text back.
    EXPECT_EQ(Snapshot(), before) << c.mods;
    // Refine All and Fix All change the codes only.
    Hkl_Shift_Set_All(page, "refin");
    ASSERT_TRUE(Store_Hkl_Shift_Page(page, message)) << c.mods;
    for (int k = 38; k <= 40; ++k) {
      // Index 2(k - 1) is the value of slot k in the snapshot: slot 38 is at 74.
      EXPECT_EQ(PAR(2, k, 2), before[2 * (k - 1)]) << k;
      // Slot 39 started with code 0, so the loop also covers a parameter that was fixed until now.
      EXPECT_GE(std::fabs(PAR_Code(2, k, 2)), 1.0f) << k;
    }
  }
  // +1 is shown on the axis tab and stored as -1.
  Fill_Values();
  F().ModS = 1;
  Hkl_Shift_Page page = Fill_Hkl_Shift_Page(2, 2);
  EXPECT_EQ(page.Front, Shift_Axis_Tab_Id);
  // The second axis component is 0.246912, shown with four decimals; the check after OK wants the
  // full number back.
  EXPECT_EQ(page.Axis.At(2, 1).Text, "0.2469");
  std::string message;
  ASSERT_TRUE(Store_Hkl_Shift_Page(page, message));
  EXPECT_EQ(F().ModS, -1);
  EXPECT_EQ(F().Shift_Axis[2], 0.123456f * 2.0f);
}

TEST_F(Hkl_Shift, ShiftsNotInUseOrNoFormulation) {
  Fill_Values();
  F().Sol = 0;
  F().ModS = -3;
  const std::vector<float> before = Snapshot();
  Hkl_Shift_Page page = Fill_Hkl_Shift_Page(2, 2);
  EXPECT_FALSE(page.In_Use || page.Shifts_Enabled || page.Tabs_Enabled || page.Axis_Enabled);
  EXPECT_EQ(page.Shifts.At(1, 1).Text, "");
  std::string message;
  // The blank shift cells are no error while the shifts are not in use, and the old values and
  // ModS stay.
  ASSERT_TRUE(Store_Hkl_Shift_Page(page, message));
  EXPECT_EQ(Snapshot(), before);
  // Checking the box enables the fields of the tab in front.
  Hkl_Shift_Switch_Changed(page, true);
  EXPECT_TRUE(page.Shifts_Enabled && page.Tabs_Enabled && page.Axis_Enabled);

  // Shifts in use with ModS 0: the tabs disabled and the axis missing on OK.
  Fill_Values();
  F().ModS = 0;
  page = Fill_Hkl_Shift_Page(2, 2);
  EXPECT_FALSE(page.Tabs_Enabled || page.Axis_Enabled);
  EXPECT_FALSE(Store_Hkl_Shift_Page(page, message));
  EXPECT_EQ(message, "Some cells are undefined in axis vector");
  // Unchecking and checking the box again enables the tabs that filling with ModS 0 left disabled.
  Hkl_Shift_Switch_Changed(page, false);
  Hkl_Shift_Switch_Changed(page, true);
  EXPECT_TRUE(page.Tabs_Enabled && page.Axis_Enabled);

  // An empty shift cell.
  page = Fill_Hkl_Shift_Page(2, 2);
  // A cell holding only a blank counts as empty.
  page.Shifts.At(3, 1).Text = " ";
  EXPECT_FALSE(Store_Hkl_Shift_Page(page, message));
  EXPECT_EQ(message, "Some cells are undefined");
}

TEST_F(Hkl_Shift, RulesAreCountedUpToTheFirstIncompleteRow) {
  Fill_Values();
  F().ModS = -4;
  Hkl_Shift_Page page = Fill_Hkl_Shift_Page(2, 2);
  // Blanks rule 3 and leaves rule 4 complete. Counting stops at the gap, so ModS goes from -4 to
  // -2 and rule 4 is not counted.
  for (int i = 1; i <= 7; ++i) page.Rules.At(i, 3).Text = "";
  // In a rule row, columns 1 to 5 are the integers of the condition, column 6 the value and column
  // 7 the refinement box. Rule 1 uses slot 64, whose code 641 must become 0.
  page.Rules.At(6, 1).Text = "0.5";
  page.Rules.At(7, 1).Checked = false;
  std::string message;
  ASSERT_TRUE(Store_Hkl_Shift_Page(page, message));
  EXPECT_EQ(F().ModS, -2);
  EXPECT_EQ(PAR(2, 64, 2), 0.5f);
  EXPECT_EQ(PAR_Code(2, 64, 2), 0.0f);
  EXPECT_EQ(F().Shift_Cond(1, 2), 0);  // rule 2 of the model: 2 + 1 - 3

  page = Fill_Hkl_Shift_Page(2, 2);
  ASSERT_EQ(page.Front, Shift_Rules_Tab_Id);
  // With rule 2 unreadable only one complete row is left, which is refused, and ModS keeps the
  // count stored before.
  page.Rules.At(4, 2).Text = "x";
  EXPECT_FALSE(Store_Hkl_Shift_Page(page, message));
  EXPECT_EQ(message, "Insufficient number of relations");
  EXPECT_EQ(F().ModS, -2);
}

TEST_F(Hkl_Shift, GeneralFormulationColumnsAndSlotsFollowTheClass) {
  Hkl_Shift_Page page = Fill_Hkl_Shift_Page(1, 1);
  Set_Shift_Grid_Columns(101, page);
  // Each coefficient takes two columns, value then box: 42 columns are 21 coefficients, and
  // coefficient t has its caption at column 2t - 1.
  ASSERT_EQ(page.General.Columns, 42);
  EXPECT_EQ(page.General_Captions[2 * 16 - 1], "D4_310");
  EXPECT_EQ(page.General_Captions[2 * 17 - 1], "D4_301");
  Set_Shift_Grid_Columns(113, page);
  // Only three coefficients are open here; the fourth pair, columns 7 and 8, is blank and
  // read-only.
  ASSERT_EQ(page.General.Columns, 8);
  EXPECT_EQ(page.General_Captions[7], " ");
  EXPECT_EQ(page.General_States[7], Column_Read_Only);
  EXPECT_EQ(page.General_States[8], Column_Read_Only);
  EXPECT_EQ(page.General_States[5], Column_Enabled);
  Set_Shift_Grid_Columns(7, page);  // no class: nothing changes
  EXPECT_EQ(page.General.Columns, 8);

  // "1 1 2/m" with every cell typed: quadratic terms into 64..67, quartic into 70..78.
  Fill_Values();
  F().ModS = 103;
  page = Fill_Hkl_Shift_Page(2, 2);
  EXPECT_EQ(page.Laue_Entries[page.Laue_Selected], "mmm");
  // The argument is a position in the class list, not a ModS value: 3 is stored as -102 here, and
  // 5 as 104 further down.
  Hkl_Shift_Class_Chosen(page, 3);
  ASSERT_EQ(page.General.Columns, 26);
  for (int t = 1; t <= 13; ++t) {
    page.General.At(2 * t - 1, 1).Text = std::to_string(t);
    // Odd coefficients are ticked and even ones cleared, so each slot's code tells which box it
    // was read from.
    page.General.At(2 * t, 1).Checked = t % 2 == 1;
  }
  std::string message;
  ASSERT_TRUE(Store_Hkl_Shift_Page(page, message));
  EXPECT_EQ(F().ModS, -102);
  // Slots 68 and 69 are skipped between the quadratic and the quartic terms.
  const std::vector<int> slots = {64, 65, 66, 67, 70, 71, 72, 73, 74, 75, 76, 77, 78};
  for (std::size_t t = 0; t < slots.size(); ++t) {
    EXPECT_EQ(PAR(2, slots[t], 2), static_cast<float>(t + 1)) << slots[t];
    const float code = PAR_Code(2, slots[t], 2);
    // Here t counts from 0, so odd t means an even, unticked coefficient: slot 65 has t = 1, value
    // 2 and code 0.
    if (t % 2 == 1) {
      EXPECT_EQ(code, 0.0f) << slots[t];
    } else EXPECT_GE(std::fabs(code), 1.0f) << slots[t];
  }
  EXPECT_EQ(PAR(2, 68, 2), 0.0012345678f * 68.0f);  // not a coefficient of the class

  // "mmm" switched to "4/m": twelve columns read as slots 64, 65, 70..73.
  Fill_Values();
  F().ModS = 103;
  page = Fill_Hkl_Shift_Page(2, 2);
  Hkl_Shift_Class_Chosen(page, 5);
  ASSERT_EQ(page.General.Columns, 12);
  // The third coefficient, 30, must land in slot 70, since this class has only two quadratic
  // terms.
  for (int t = 1; t <= 6; ++t) page.General.At(2 * t - 1, 1).Text = std::to_string(10 * t);
  ASSERT_TRUE(Store_Hkl_Shift_Page(page, message));
  EXPECT_EQ(F().ModS, 104);
  const std::vector<int> four = {64, 65, 70, 71, 72, 73};
  for (std::size_t t = 0; t < four.size(); ++t)
    EXPECT_EQ(PAR(2, four[t], 2), 10.0f * static_cast<float>(t + 1)) << four[t];

  // An empty coefficient: the message, the page closes with the class stored.
  page = Fill_Hkl_Shift_Page(2, 2);
  page.General.At(3, 1).Text = "";
  // Unlike the other refusals this one returns true, so a caller has to look at the message as
  // well as the result.
  EXPECT_TRUE(Store_Hkl_Shift_Page(page, message));
  EXPECT_EQ(message, "Some Cells are undefined");
}

class Hkl_Shift_File : public testing_support::Editor_Directory {};

TEST_F(Hkl_Shift_File, TypedRulesAreSavedAndReadBack) {
  // The test saves over the control file, so it works on copies of the example.
  Write("pnma_n.pcr", Read((Examples() / "pnma_n.pcr").string()));
  Write("pnma_n.dat", Read((Examples() / "pnma_n.dat").string()));
  Editor.Code_File = "pnma_n";
  ASSERT_TRUE(Load_Control_File());
  Hkl_Shift_Page page = Fill_Hkl_Shift_Page(1, 1);
  Hkl_Shift_Switch_Changed(page, true);
  // The tab in front decides which formulation OK stores, here the rules, hence ModS -3.
  page.Front = Shift_Rules_Tab_Id;
  const int rules[3][5] = {{1, 0, 0, 2, 1}, {0, 1, 0, 2, 0}, {1, 1, 1, 3, 1}};
  for (int r = 1; r <= 3; ++r) {
    for (int i = 1; i <= 5; ++i) page.Rules.At(i, r).Text = std::to_string(rules[r - 1][i - 1]);
    page.Rules.At(6, r).Text = "0.0" + std::to_string(r);
  }
  // Columns 1, 3 and 5 are the values of slots 38 to 40; the boxes between them are left alone.
  for (int i = 1; i <= 3; ++i) page.Shifts.At(2 * i - 1, 1).Text = "0.25";
  std::string message;
  ASSERT_TRUE(Store_Hkl_Shift_Page(page, message)) << message;
  Mark_Model_Changed();
  ASSERT_TRUE(Save_Control_File());
  // Loading again makes the checks below see what the file holds, not what the page left in
  // memory.
  ASSERT_TRUE(Load_Control_File());
  const PCR_Phase_Type& f = PCR_Phases[1];
  EXPECT_NE(f.Sol, 0);
  EXPECT_NE(f.More, 0);
  EXPECT_EQ(f.ModS, -3);
  for (int r = 1; r <= 3; ++r) {
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(f.Shift_Cond(i, r), rules[r - 1][i - 1]) << r << "," << i;
    // Rule r is in slot 63 + r, so rule 2 gives 0.02 in slot 65.
    EXPECT_FLOAT_EQ(PAR(1, 63 + r, 1), 0.01f * static_cast<float>(r)) << r;
  }
  EXPECT_FLOAT_EQ(PAR(1, 39, 1), 0.25f);
}

}  // namespace
}  // namespace tarnvale::editor
