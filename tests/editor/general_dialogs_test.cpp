// The General Information and Simulated Annealing Options dialogs without their windows: what
// they show for a model, the rules after a change, and what an OK stores (an OK without an
// edit writes the same control file).
#include <gtest/gtest.h>

#include <string>

#include "dialog_fields.h"
#include "editor_fixture.h"
#include "file_commands.h"
#include "general_dialogs.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

// The dialogs are tested as plain control structs: a Fill function copies the global model (PCR,
// PCR_Settings) into a struct, a Rules function recomputes labels and enabled flags after a
// change, and a Store function writes the struct back. Because the model is global, steps inside a
// test build on what earlier steps stored, and their order matters.
class General_Dialogs : public testing_support::Editor_Directory {};

// Three decimals cannot show 0.0001, so parsing the shown "0.000" back would turn the value into
// 0. Text equal to what was shown, even with blanks around it, therefore has to leave the model
// alone.
TEST(Dialog_Fields, Unchanged_Text_Keeps_The_Model_Value) {
  float model = 0.0001f;
  const std::string shown = Field_Real_Text(model, "(f8.3)");
  EXPECT_EQ(shown, "0.000");
  ASSERT_TRUE(Store_Field_Real("  " + shown + " ", model, "(f8.3)"));
  EXPECT_FLOAT_EQ(model, 0.0001f);
  ASSERT_TRUE(Store_Field_Real("0.25", model, "(f8.3)"));
  EXPECT_FLOAT_EQ(model, 0.25f);
  // The Fortran exponent letter d is accepted: 1.5d2 is 1.5 times 100, so 150.
  ASSERT_TRUE(Store_Field_Real("1.5d2", model, "(f8.3)"));
  EXPECT_FLOAT_EQ(model, 150.0f);
  // Empty text, letters, trailing characters and a number too large for a float are each refused,
  // and the 150 stored above must survive every attempt.
  for (const char* bad : {"", "abc", "1.0x", "1e999"}) {
    EXPECT_FALSE(Store_Field_Real(bad, model, "(f8.3)")) << bad;
    EXPECT_FLOAT_EQ(model, 150.0f) << bad;
  }
}

TEST_F(General_Dialogs, OK_Without_Edit_Writes_The_Same_File) {
  for (const char* example : {"sa_mag", "sa_p21", "pnma_n", "mix_x", "fr_fe"}) {
    Load_Example(example);
    // The first save brings the example into the writer's own layout, so the comparison below sees
    // only what the dialogs changed.
    ASSERT_TRUE(Save_Control_File());
    const std::string before = Read(std::string(example) + ".pcr");
    Store_General_Information(Fill_General_Information());
    if (PCR.Cry == 3) {
      ASSERT_TRUE(Store_Annealing_Options(Fill_Annealing_Options())) << example;
    }
    Mark_Model_Changed();
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Read(std::string(example) + ".pcr"), before) << example;
  }
  EXPECT_TRUE(Reported_Messages.empty());
}

TEST_F(General_Dialogs, Title_Forms) {
  const std::string long_text(90, 'x');
  // shown: the field's text; typed: what the user leaves there (empty: unchanged); stored: Title.
  const struct {
    // With single true, a leading "COMM" and its blanks are hidden and put back with one blank
    // when an edit is stored; with false the edited text is stored bare. "COMMENT:" does not count
    // as that prefix, so it is shown whole and gains nothing.
    bool single;
    std::string title, shown, typed, stored;
  } cases[] = {
      {true, "COMM  Nickel oxide", "Nickel oxide", "Nickel oxide II", "COMM Nickel oxide II"},
      {false, "COMM Nickel oxide", "Nickel oxide", "Nickel oxide II", "Nickel oxide II"},
      {true, "COMMENT: Mn2+ moments", "COMMENT: Mn2+ moments", "COMMENT: Mn3+", "COMMENT: Mn3+"},
      {true, "COMM " + long_text, long_text.substr(0, 80), long_text + "y", "COMM " + long_text.substr(0, 80)},
      {false, "   Plain", "Plain", "Plainer", "Plainer"},
      // Left as shown, a title keeps every character, also past the field's 80.
      {true, "COMM " + long_text, long_text.substr(0, 80), "", "COMM " + long_text},
      {false, "COMM Nickel oxide", "Nickel oxide", "", "COMM Nickel oxide"},
  };
  for (const auto& c : cases) {
    PCR.Title = c.title;
    PCR.Single_Pattern_Form = c.single;
    General_Information_Controls shown = Fill_General_Information();
    EXPECT_EQ(shown.Title, c.shown) << c.title;
    if (!c.typed.empty()) shown.Title = c.typed;
    Store_General_Information(shown);
    EXPECT_EQ(PCR.Title, c.stored) << c.title;
  }
}

TEST_F(General_Dialogs, Kind_Of_Calculation_And_Annealing_Button) {
  const struct {
    // cry is the model's value and radio the 1-based item shown. Values 2 and 4 have no item of
    // their own: they fall back to item 1, and storing then turns them into 0. Only 2 also reports
    // a message.
    int cry, radio;
    bool button;
    int stored;
  } cases[] = {{0, 1, false, 0}, {1, 2, false, 1}, {3, 3, true, 3}, {2, 1, false, 0}, {4, 1, false, 0}};
  for (const auto& c : cases) {
    // Messages accumulate, so they are cleared to let the size check count this case alone.
    Reported_Messages.clear();
    PCR.Cry = c.cry;
    PCR.Opt = c.cry == 1;
    General_Information_Controls shown = Fill_General_Information();
    EXPECT_EQ(shown.Kind, c.radio) << c.cry;
    EXPECT_EQ(shown.Annealing_Enabled, c.button) << c.cry;
    EXPECT_EQ(shown.Optimize, c.cry == 1);
    EXPECT_EQ(Reported_Messages.size(), c.cry == 2 ? 1u : 0u) << c.cry;
    if (c.cry == 2) {
      EXPECT_EQ(Reported_Messages[0], "Option not available in Morvo");
    }
    Store_General_Information(shown);
    EXPECT_EQ(PCR.Cry, c.stored) << c.cry;
  }
  // The last case left Cry at 0, so the button starts disabled. The rules then switch it from Kind
  // alone, before anything is stored.
  General_Information_Controls c = Fill_General_Information();
  c.Kind = 3;
  General_Information_Rules(c);
  EXPECT_TRUE(c.Annealing_Enabled);
  c.Kind = 2;
  General_Information_Rules(c);
  EXPECT_FALSE(c.Annealing_Enabled);
  c.Optimize = true;
  Store_General_Information(c);
  EXPECT_EQ(PCR.Cry, 1);
  EXPECT_TRUE(PCR.Opt);
}

TEST_F(General_Dialogs, Annealing_Lists_Labels_And_Swap) {
  Load_Example("sa_mag");
  const struct {
    // The list order differs from the model's numbering: NAlgor 0, 1 and 2 are items 2, 3 and 1.
    // Fill and Store must apply opposite mappings for the value to survive the round trip.
    int nalgor, item;
    const char* label;
  } algorithms[] = {{0, 2, Label_Lowest_Step}, {1, 3, Label_Lowest_Step}, {2, 1, Label_Percentage}};
  for (const auto& a : algorithms) {
    PCR_Settings.NAlgor = a.nalgor;
    Annealing_Controls c = Fill_Annealing_Options();
    EXPECT_EQ(c.Algorithm, a.item);
    EXPECT_EQ(c.Label_1009, a.label);
    ASSERT_TRUE(Store_Annealing_Options(c));
    EXPECT_EQ(PCR_Settings.NAlgor, a.nalgor);
  }
  // NAlgor is still 2 from the loop, so the percentage label is showing until the rules run for
  // the newly chosen item.
  Annealing_Controls c = Fill_Annealing_Options();
  c.Algorithm = 2;
  Annealing_Rules(c, 1220);
  EXPECT_EQ(c.Label_1009, Label_Lowest_Step);
  // InitConf 0 of the file is the second item; the first item stores 1.
  EXPECT_EQ(c.Initial, 2);
  EXPECT_FALSE(c.Swap);
  EXPECT_FALSE(c.Swap_Enabled);
  c.Swap = true;
  Annealing_Rules(c, 1228);
  EXPECT_TRUE(c.Swap_Enabled);
  // ISwap 0 is accepted even with Swap ticked.
  c.ISwap = 0;
  c.Initial = 1;
  ASSERT_TRUE(Store_Annealing_Options(c));
  EXPECT_EQ(PCR_Settings.ISwap, 0);
  EXPECT_EQ(PCR_Settings.InitConf, 1);
  EXPECT_EQ(PCR_Settings.NAlgor, 0);
  c.ISwap = 25;
  ASSERT_TRUE(Store_Annealing_Options(c));
  EXPECT_EQ(PCR_Settings.ISwap, 25);
  EXPECT_TRUE(Fill_Annealing_Options().Swap);
  // Clearing Swap stores 0 although the ISwap field still holds 25; Fill in turn ticks Swap for
  // the stored 25.
  c.Swap = false;
  ASSERT_TRUE(Store_Annealing_Options(c));
  EXPECT_EQ(PCR_Settings.ISwap, 0);
}

TEST_F(General_Dialogs, Annealing_Reals_Seed_And_Refused_Values) {
  Load_Example("sa_mag");
  Annealing_Controls c = Fill_Annealing_Options();
  EXPECT_EQ(c.T_ini, "40.000");
  EXPECT_EQ(c.Accept, "0.000");
  EXPECT_EQ(c.Seed, 36222);
  c.Anneal = "0.85";
  ASSERT_TRUE(Store_Annealing_Options(c));
  EXPECT_FLOAT_EQ(PCR_Settings.Accept, 0.0001f);  // shown as 0.000, kept
  EXPECT_FLOAT_EQ(PCR_Settings.Anneal, 0.85f);
  EXPECT_EQ(PCR_Settings.Seed_Random[1], 36222);
  // A seed that is not shown (negative): the field's 0 differs and is stored; a seed of 0 stays.
  PCR_Settings.Seed_Random.fill(-7);
  c = Fill_Annealing_Options();
  EXPECT_EQ(c.Seed, 0);
  ASSERT_TRUE(Store_Annealing_Options(c));
  // The single Seed field is written to several array elements: 1 and 8 both lose their -7 here,
  // and element 2 takes the 99 below.
  EXPECT_EQ(PCR_Settings.Seed_Random[1], 0);
  EXPECT_EQ(PCR_Settings.Seed_Random[8], 0);
  c.Seed = 99;
  ASSERT_TRUE(Store_Annealing_Options(c));
  EXPECT_EQ(PCR_Settings.Seed_Random[2], 99);
  // A negative accept value keeps its sign.
  c.Accept = "-0.5";
  ASSERT_TRUE(Store_Annealing_Options(c));
  // The model keeps magnitude and sign apart, so -0.5 becomes 0.5 plus a flag, and Accept read
  // alone does not show the sign.
  EXPECT_FLOAT_EQ(PCR_Settings.Accept, 0.5f);
  EXPECT_TRUE(PCR_Settings.Accept_Negative);
  // Nothing is stored while one field is out of range or not a number.
  const PCR_Run_Settings_Type before = PCR_Settings;
  const struct {
    // Each spoil function breaks one field of a freshly filled struct, and field is the control
    // number the check must return for it.
    int field;
    void (*spoil)(Annealing_Controls&);
  } bad[] = {{1217, [](Annealing_Controls& a) { a.Nsolu = 0; }},
             {1224, [](Annealing_Controls& a) { a.NumTemps = 10001; }},
             {1221, [](Annealing_Controls& a) { a.T_ini = "warm"; }},
             {1230, [](Annealing_Controls& a) { a.Coefficients = Max_Coefficient_Switches() + 1; }},
             {1229, [](Annealing_Controls& a) {
                // With Swap off the store writes 0 whatever ISwap holds, so Swap is ticked to make
                // the -1 count.
                a.Swap = true;
                a.ISwap = -1;
              }}};
  for (const auto& b : bad) {
    Annealing_Controls spoilt = Fill_Annealing_Options();
    // A valid edit goes along with the bad one. Anneal is 0.85 in the model, so a store that wrote
    // some fields before refusing would show up as 0.5.
    spoilt.Anneal = "0.5";
    b.spoil(spoilt);
    const std::vector<int> fields = Check_Annealing_Options(spoilt);
    // This has to be an ASSERT, since fields[0] is read next and an empty vector has no such
    // element.
    ASSERT_EQ(fields.size(), 1u) << b.field;
    EXPECT_EQ(fields[0], b.field);
    EXPECT_FALSE(Store_Annealing_Options(spoilt));
    EXPECT_FLOAT_EQ(PCR_Settings.Anneal, before.Anneal) << b.field;
    EXPECT_EQ(PCR_Settings.NumTemps, before.NumTemps) << b.field;
  }
}

TEST_F(General_Dialogs, Coefficient_Switch_Grid) {
  Load_Example("sa_mag");
  // Set while the count is still 0, to show that raising the count brings up switches already in
  // the model.
  PCR_Settings.Real_Imag_Switch[3] = 1;
  Annealing_Controls c = Fill_Annealing_Options();
  EXPECT_EQ(c.Coefficients, 0);
  EXPECT_TRUE(c.Switches.empty());
  c.Coefficients = 12;
  Annealing_Rules(c, 1230);
  ASSERT_TRUE(c.Grid_Enabled);
  ASSERT_EQ(c.Row_Labels.size(), 12u);
  EXPECT_EQ(c.Row_Labels[0], "Coefficient #1");
  EXPECT_EQ(c.Row_Labels[11], "Coefficient #12");
  // Grid rows count from 0 and the model's switches from 1: model switch 3 appears in row 2, and
  // row 4 is stored as switch 5.
  EXPECT_EQ(c.Switches[2], 1);
  c.Switches[4] = 1;
  ASSERT_TRUE(Store_Annealing_Options(c));
  EXPECT_EQ(PCR_Settings.Var_Real_Imag, 12);
  EXPECT_EQ(PCR_Settings.Real_Imag_Switch[5], 1);
  EXPECT_EQ(PCR_Settings.Real_Imag_Switch[3], 1);
  EXPECT_EQ(PCR_Settings.Real_Imag_Switch[1], 0);
  // Shown again: the grid waits for a change of the count; a count of 0 keeps what was stored.
  c = Fill_Annealing_Options();
  EXPECT_EQ(c.Coefficients, 12);
  EXPECT_FALSE(c.Grid_Enabled);
  c.Coefficients = 0;
  Annealing_Rules(c, 1230);
  EXPECT_FALSE(c.Grid_Enabled);
  // The store still returns true for a count of 0, so its result does not tell that the 12 was
  // kept.
  ASSERT_TRUE(Store_Annealing_Options(c));
  EXPECT_EQ(PCR_Settings.Var_Real_Imag, 12);
}

}  // namespace
}  // namespace tarnvale::editor
