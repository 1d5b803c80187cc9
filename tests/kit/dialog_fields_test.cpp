// Dialog fields of every control kind written and read back, the field-error query, ranges,
// field states as a user meets them, tab pages, tree views, and the modal and modeless shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <filesystem>

#include "../common/temp_path.h"
#include "grids.h"
#include "kit_fixture.h"

namespace {

using namespace kit;
namespace kt = kit::testing;

class Dialog_Fields : public kit_test::Kit_Test {
 protected:
  void SetUp() override {
    Kit_Test::SetUp();
    Open_Main();
    WDialogLoad(104);
    WDialogShow(-1, -1, 0, Modeless);
  }
};

TEST_F(Dialog_Fields, TextsIntegersAndRealsReadBackOrReportTheFailedRead) {
  struct Case {
    int Field;
    std::string Typed;
    int Error;     // of the read
    double Value;  // read when Error is 0; else the previous value stays
  };
  const std::vector<Case> reals = {
      {1003, "5.43", 0, 5.43}, {1003, " -1.5e-3 ", 0, -1.5e-3}, {1003, "2.5D2", 0, 250.0}, {1003, "abc", 1, 7.0},
      {1003, "", 1, 7.0},      {1003, "1.2.3", 1, 7.0},
  };
  for (const Case& c : reals) {
    WDialogPutString(c.Field, c.Typed);
    double v = 7.0;
    WDialogGetReal(c.Field, v);
    EXPECT_EQ(Field_Error(), c.Error) << "'" << c.Typed << "'";
    EXPECT_DOUBLE_EQ(v, c.Value) << "'" << c.Typed << "'";
    EXPECT_EQ(Field_Error(), 0) << "the query clears the error";
  }
  const std::vector<Case> integers = {{1002, "42", 0, 42}, {1002, "-7", 0, -7}, {1002, "4.5", 1, 3}, {1002, "x", 1, 3}};
  for (const Case& c : integers) {
    WDialogPutString(c.Field, c.Typed);
    int v = 3;
    WDialogGetInteger(c.Field, v);
    EXPECT_EQ(Field_Error(), c.Error) << "'" << c.Typed << "'";
    EXPECT_EQ(v, static_cast<int>(c.Value)) << "'" << c.Typed << "'";
  }
  // A range makes a number outside it a failed read too.
  WDialogRangeInteger(1002, 1, 10);
  WDialogPutInteger(1002, 20);
  int cycles = 5;
  WDialogGetInteger(1002, cycles);
  EXPECT_EQ(Field_Error(), 2);
  EXPECT_EQ(cycles, 5);
  WDialogRangeReal(1003, 0.5, 3.0);
  WDialogPutReal(1003, 3.5);
  float lambda = 1.0f;
  WDialogGetReal(1003, lambda);
  EXPECT_EQ(Field_Error(), 2);

  // Reals are shown with the field's edit format, or the one given.
  WDialogPutReal(1003, 1.54056);
  std::string shown;
  WDialogGetString(1003, shown);
  EXPECT_EQ(shown, "1.541");
  WDialogPutReal(1003, 1.54056, "(f10.5)");
  WDialogGetString(1003, shown);
  EXPECT_EQ(shown, "1.54056");
  WDialogPutReal(1001, 0.1f);
  WDialogGetString(1001, shown);
  EXPECT_EQ(shown, "0.1");
  WDialogPutString(1001, "Title with blanks   ");
  WDialogGetString(1001, shown);
  EXPECT_EQ(shown, "Title with blanks   ");
}

TEST_F(Dialog_Fields, ChoiceControlsKeepWhatWasPut) {
  WDialogPutCheckBox(1004, 1);
  int state = 0;
  WDialogGetCheckBox(1004, state);
  EXPECT_EQ(state, 1);
  // Two radio groups: a selection in one leaves the other alone.
  WDialogPutRadioButton(1006);
  WDialogPutRadioButton(1018);
  int first = 0, second = 0;
  WDialogGetRadioButton(1005, first);
  WDialogGetRadioButton(1017, second);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 2);
  WDialogPutRadioButton(1007);
  WDialogGetRadioButton(1005, first);
  WDialogGetRadioButton(1017, second);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 2);

  WDialogPutMenu(1008, {"Gaussian", "Lorentzian", "Pseudo-Voigt"}, 2, 2);
  int option = 0;
  std::string text;
  WDialogGetMenu(1008, option, &text);
  EXPECT_EQ(option, 2);
  EXPECT_EQ(text, "Lorentzian");
  WDialogPutOption(1008, 3);  // only two entries were put
  WDialogGetMenu(1008, option, &text);
  EXPECT_EQ(option, 0);
  WDialogPutOption(1008, 1);
  WDialogGetMenu(1008, option, &text);
  EXPECT_EQ(option, 1);
  EXPECT_EQ(text, "Gaussian");
  WDialogPutOption(1019, 2);
  WDialogGetMenu(1019, option, &text);
  EXPECT_EQ(option, 2);
  EXPECT_EQ(text, "b.dat");

  struct Ranged {
    int Field, Low, High, Put, Read;
  };
  for (const Ranged& r : std::vector<Ranged>{{1009, 2, 100, 150, 100},
                                             {1009, 2, 100, 40, 40},
                                             {1010, 1, 9, 0, 1},
                                             {1010, 1, 9, 6, 6},
                                             {1013, 1, 20, 7, 7}}) {
    if (r.Field == 1009) WDialogRangeTrackbar(r.Field, r.Low, r.High);
    if (r.Field == 1010) WDialogRangeInteger(r.Field, r.Low, r.High);
    if (r.Field == 1013) WDialogRangeProgressBar(r.Field, r.Low, r.High);
    WDialogPutInteger(r.Field, r.Put);
    int v = -1;
    WDialogGetInteger(r.Field, v);
    EXPECT_EQ(v, r.Read) << r.Field << " put " << r.Put;
  }
  WDialogRangeReal(1011, 0.0, 5.0);
  WDialogPutReal(1011, 2.25);
  double scale = 0;
  WDialogGetReal(1011, scale);
  EXPECT_DOUBLE_EQ(scale, 2.25);
  WDialogPutReal(1011, 9.0);
  WDialogGetReal(1011, scale);
  EXPECT_DOUBLE_EQ(scale, 5.0);
}

TEST_F(Dialog_Fields, StatesDecideWhatAUserCanChange) {
  WDialogPutString(1001, "kept");
  WDialogFieldState(1001, Read_Only);
  EXPECT_TRUE(kt::Field_Enabled(104, 1001));
  EXPECT_TRUE(kt::Field_Read_Only(104, 1001));
  WDialogPutInteger(1002, 4);
  WDialogFieldState(1002, Disabled);
  EXPECT_FALSE(kt::Field_Enabled(104, 1002));
  WDialogFieldState(1004, Read_Only);
  kt::Script_Begin();
  kt::Script_Step([] { kt::Type_Into_Field(104, 1001, "typed"); });
  kt::Script_Step([] { kt::Type_Into_Field(104, 1002, "9"); });
  kt::Script_Step([] { kt::Click_Check_Box(104, 1004); });
  kt::Script_Step([] { kt::Press_Button(104, 1099); });
  int kind = 0;
  Win_Message m;
  do Event_Wait(kind, m, 104);
  while (kind != Push_Button);
  EXPECT_EQ(m.Command_Value, 1099);
  std::string text;
  int value = 0, box = -1;
  WDialogGetString(1001, text);
  WDialogGetInteger(1002, value);
  WDialogGetCheckBox(1004, box);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(value, 4);
  EXPECT_EQ(box, 0);
  WDialogFieldState(1001, Enabled);
  EXPECT_FALSE(kt::Field_Read_Only(104, 1001));
}

TEST_F(Dialog_Fields, TabPagesHoldTheirOwnFieldsAndReportPageChanges) {
  Event_Enable(Tab_Changed, true);
  WDialogSelect(105);
  WDialogPutReal(1101, 5.431, "(f8.4)");
  WDialogSelect(106);
  WDialogPutString(1201, "Si1");
  WDialogSelect(104);
  int page = 0;
  WDialogGetTab(1016, page);
  EXPECT_EQ(page, 105);
  WDialogSetTab(1016, 106);  // the program's own change reports nothing
  WDialogGetTab(1016, page);
  EXPECT_EQ(page, 106);
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Tab(104, 1016, 105); });
  int kind = 0;
  Win_Message m;
  do Event_Wait(kind, m);
  while (kind == Expose || kind == Resize);
  EXPECT_EQ(kind, Tab_Changed);
  EXPECT_EQ(m.Window_Id, 104);
  EXPECT_EQ(m.Command_Value, 1016);
  EXPECT_EQ(m.Value2, 106);
  EXPECT_EQ(m.Value3, 105);
  WDialogSelect(105);
  float a = 0;
  WDialogGetReal(1101, a);
  EXPECT_FLOAT_EQ(a, 5.431f);
  WDialogSelect(106);
  std::string label;
  WDialogGetString(1201, label);
  EXPECT_EQ(label, "Si1");
}

// A title put on a loaded dialog replaces its caption until the dialog is loaded again; the
// captions of its labels are its label controls' (not those the form puts beside fields); a grid
// row shows the label put on it.
TEST_F(Dialog_Fields, TitleCaptionsAndRowLabelsAreThoseShown) {
  EXPECT_EQ(kt::Dialog_Title(104), "Test Dialog");
  WDialogTitle("Test Dialog: Pattern 2 ");
  EXPECT_EQ(kt::Dialog_Title(104), "Test Dialog: Pattern 2 ");
  EXPECT_EQ(kt::Shown_Captions(104), std::vector<std::string>{"Values"});
  WGridLabelRow(1012, 2, "Second row");
  EXPECT_EQ(kt::Grid_Row_Label(104, 1012, 2), "Second row");
  EXPECT_EQ(kt::Grid_Row_Label(104, 1012, 9), "");
  WDialogUnload();
  WDialogLoad(104);
  EXPECT_EQ(kt::Dialog_Title(104), "Test Dialog");
}

TEST_F(Dialog_Fields, TrackBarProgressBarAndDisabledTabPage) {
  Event_Enable(Field_Changed, true);
  Event_Enable(Tab_Changed, true);
  WDialogRangeTrackbar(1009, 0, 90);
  WDialogPutTrackbar(1009, 30);  // the program's own change reports nothing
  WDialogRangeProgressBar(1013, 0, 50);
  WDialogPutProgressBar(1013, 20);
  int progress = 0;
  WDialogGetInteger(1013, progress);
  EXPECT_EQ(progress, 20);
  WDialogTabState(1016, 106, 0);
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Tab(104, 1016, 106); });  // refused: the page is disabled
  kt::Script_Step([] { kt::Move_Track_Bar(104, 1009, 75); });
  int kind = 0;
  Win_Message m;
  // The focus moves into the track bar (field left, field entered), then its change is reported
  // as a change of that same field; the refused page reports nothing.
  std::vector<std::pair<int, int>> changes;
  do {
    Event_Wait(kind, m, 104);
    EXPECT_NE(kind, Tab_Changed);
    if (kind == Field_Changed) changes.emplace_back(m.Command_Value, m.Value2);
  } while (kind != Field_Changed || m.Command_Value != m.Value2);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back(), std::make_pair(1009, 1009));
  EXPECT_EQ(changes.front().second, 1009);
  int value = 0, page = 0;
  WDialogGetTrackbar(1009, value);
  EXPECT_EQ(value, 75);
  WDialogGetTab(1016, page);
  EXPECT_EQ(page, 105);
  WDialogTabState(1016, 106, 1);
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Tab(104, 1016, 106); });
  do Event_Wait(kind, m, 104);
  while (kind != Tab_Changed);
  EXPECT_EQ(m.Value3, 106);
  WDialogGetTab(1016, page);
  EXPECT_EQ(page, 106);
}

TEST_F(Dialog_Fields, TreeViewGivesTheChosenNodeInTheOrderPut) {
  // Two groups, the second node of the list a child of the first; node 4 a child of node 3.
  Dialog_Put_Tree(1014, {0, 1, 0, 3, 1}, {"gl", "Scale", "xl", "X(Si1)", "Zero"});
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Tree_Node(104, 1014, 5); });
  kt::Script_Step([] { kt::Press_Button(104, Id_OK); });
  int kind = 0;
  Win_Message m;
  do Event_Wait(kind, m);
  while (kind != Push_Button);
  int selected = 0;
  Dialog_Get_Tree(1014, selected);
  EXPECT_EQ(selected, 5);
}

TEST_F(Dialog_Fields, ModalShowReturnsWithTheButtonThatEndedIt) {
  WDialogUnload(104);
  struct Case {
    std::function<void()> Ending;
    int Exit;
  };
  const std::vector<Case> cases = {
      {[] { kt::Press_Button(104, Id_OK); }, Id_OK},
      {[] { kt::Press_Button(104, 1099); }, 1099},
      {[] { kt::Close_Window(104); }, Id_Cancel},
  };
  for (const Case& c : cases) {
    WDialogLoad(104);
    WDialogPutInteger(1002, 1);
    kt::Script_Begin();
    kt::Script_Step([] { kt::Type_Into_Field(104, 1002, "12"); });
    kt::Script_Step(c.Ending);
    WDialogShow(-1, -1, 0, Modal);
    EXPECT_EQ(Dialog_Info(Exit_Button), c.Exit);
    EXPECT_FALSE(kt::Dialog_Visible(104));
    // The fields stay readable until the dialog is unloaded.
    int cycles = 0;
    WDialogGetInteger(1002, cycles);
    EXPECT_EQ(cycles, 12);
    WDialogUnload();
    EXPECT_EQ(Dialog_Current(), 0);
    int kind = -1;
    Win_Message m;
    Event_Poll(kind, m, 104);
    EXPECT_EQ(kind, 0) << "the modal loop's own events are not seen afterwards";
  }
}

TEST_F(Dialog_Fields, FieldOfAnotherDialogOrUnknownIsRefusedWithoutHarm) {
  WDialogPutString(9999, "x");
  std::string text = "same";
  WDialogGetString(9999, text);
  EXPECT_EQ(text, "same");
  WDialogSelect(777);  // not loaded: 104 stays current
  EXPECT_EQ(Dialog_Current(), 104);
  WDialogUnload();
  int v = 3;
  WDialogGetInteger(1002, v);  // no current dialog
  EXPECT_EQ(v, 3);
}

}  // namespace

namespace {

using namespace kit;
namespace kt = kit::testing;

class Dialog_Looks : public kit_test::Kit_Test {};

TEST_F(Dialog_Looks, ColoursPicturesStepsAndHiding) {
  Open_Main();
  WDialogLoad(104);
  WDialogShow(-1, -1, 0, Modeless);
  WDialogColour(1020, 0x336699);
  EXPECT_EQ(kt::Field_Background(104, 1020), 0x336699);
  WDialogColour(1020, -1, 255);  // the text colour alone keeps the background
  EXPECT_EQ(kt::Field_Background(104, 1020), 0x336699);
  // A picture file (here a PCX, which only the kit's own reader takes) into the picture control,
  // and the control's built-in picture (none) back.
  const std::string file = quellix::testing_support::Unique_Temp_Path("picture", ".pcx");
  ASSERT_TRUE(kt::Write_Solid_Picture(file, 40, 30, 0xFF0000));
  WDialogPutImage(1015, file);
  EXPECT_EQ(kt::Picture_Width(104, 1015), 40);
  WDialogPutImage(1015);
  EXPECT_EQ(kt::Picture_Width(104, 1015), 0);
  std::filesystem::remove(file);
  // A spinner with its range and steps takes a typed value.
  WDialogRangeInteger(1010, 0, 9);
  WDialogSpinnerStep(1010, 3, 9);
  WDialogPutInteger(1010, 2);
  kt::Script_Begin();
  kt::Script_Step([] { kt::Type_Into_Field(104, 1010, "5"); });
  kt::Script_Step([] { kt::Press_Button(104, Id_OK); });
  int kind = 0;
  Win_Message m;
  do Event_Wait(kind, m);
  while (kind != Push_Button);
  int phases = 0;
  WDialogGetInteger(1010, phases);
  EXPECT_EQ(phases, 5);
  WDialogHide();
  EXPECT_FALSE(kt::Dialog_Visible(104));
  WDialogShow(-1, -1, 0, Semi_Modeless);
  EXPECT_TRUE(kt::Dialog_Visible(104));
}

}  // namespace

namespace {

// A dialog resource that gives one field number to two controls is reported when registered:
// the later control would take the earlier one's record (a label numbered as a radio button
// leaves its group without that button). Distinct numbers, and the unnumbered labels, are not.
TEST(Dialog_Resources, OneFieldNumberForTwoControlsIsReported) {
  auto control = [](int id, kit::Control_Kind kind, const char* caption) {
    kit::Control c;
    c.Id = id;
    c.Kind = kind;
    c.Caption = caption;
    return c;
  };
  using K = kit::Control_Kind;
  const struct {
    const char* what;
    std::vector<kit::Control> controls;
    bool reported;
  } cases[] = {
      {"distinct numbers",
       {control(1020, K::Radio, "a"), control(1021, K::Radio, "b"), control(1030, K::Label, "c")},
       false},
      {"unnumbered labels",
       {control(0, K::Label, "a"), control(0, K::Label, "b"), control(1020, K::Radio, "c")},
       false},
      {"a label numbered as a radio button",
       {control(1020, K::Radio, "a"), control(1021, K::Radio, "b"), control(1021, K::Label, "c")},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int errors = kt::Error_Count();
    kit::Register_Dialog({9901, "resource", c.controls});
    EXPECT_EQ(kt::Error_Count(), errors + (c.reported ? 1 : 0)) << kt::Last_Error_Text();
    if (c.reported) {
      EXPECT_NE(kt::Last_Error_Text().find("9901"), std::string::npos) << kt::Last_Error_Text();
      EXPECT_NE(kt::Last_Error_Text().find("1021"), std::string::npos) << kt::Last_Error_Text();
    }
  }
}

}  // namespace
