// Grid cells of every kind, whole columns, labels, per-cell colours and states, and what a user
// can edit under those states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grids.h"
#include "kit_fixture.h"

namespace {

using namespace kit;
namespace kt = kit::testing;

class Grids : public kit_test::Kit_Test {
 protected:
  void SetUp() override {
    Kit_Test::SetUp();
    Open_Main();
    WDialogLoad(104);
    WDialogShow(-1, -1, 0, Modeless);
    WGridRows(1012, 4);
  }
};

TEST_F(Grids, CellsOfEveryKindReadBack) {
  EXPECT_EQ(Grid_Rows(1012), 4);
  WGridPutCellReal(1012, 1, 3, 0.123456);  // the column's format (f10.5)
  std::string text;
  WGridGetCellString(1012, 1, 3, text);
  EXPECT_EQ(text, "0.12346");
  WGridPutCellReal(1012, 1, 4, 2.5, "(g12.5)");
  float value = 0;
  WGridGetCellReal(1012, 1, 4, value);
  EXPECT_FLOAT_EQ(value, 2.5f);
  WGridPutCellCheckBox(1012, 2, 1, 1);
  int box = 0;
  WGridGetCellCheckBox(1012, 2, 1, box);
  EXPECT_EQ(box, 1);
  WGridPutCellOption(1012, 3, 2, 3);
  int option = 0;
  WGridGetCellOption(1012, 3, 2, option);
  EXPECT_EQ(option, 3);
  WGridGetCellString(1012, 3, 2, text);
  EXPECT_EQ(text, "refco");
  WGridPutCellInteger(1012, 4, 1, 17);
  int count = 0;
  WGridGetCellInteger(1012, 4, 1, count);
  EXPECT_EQ(count, 17);
  WGridPutCellInteger(1012, 4, 1, 50);  // the spinner's range is 0 to 20
  WGridGetCellInteger(1012, 4, 1, count);
  EXPECT_EQ(count, 20);
  WGridPutCellString(1012, 5, 2, "Si1");
  WGridGetCellString(1012, 5, 2, text);
  EXPECT_EQ(text, "Si1");

  // An empty or unreadable cell is a failed read, and the value stays.
  EXPECT_FALSE(Grid_Cell_Has_Value(1012, 1, 1));
  EXPECT_TRUE(Grid_Cell_Has_Value(1012, 1, 3));
  value = 9;
  WGridGetCellReal(1012, 1, 1, value);
  EXPECT_EQ(Field_Error(), 1);
  EXPECT_FLOAT_EQ(value, 9.f);
  WGridClearCell(1012, 1, 3);
  EXPECT_FALSE(Grid_Cell_Has_Value(1012, 1, 3));
  // A cell outside the grid is refused.
  WGridPutCellString(1012, 9, 1, "x");
  WGridGetCellString(1012, 1, 9, text);
  EXPECT_EQ(text, "Si1");
}

TEST_F(Grids, WholeColumnsAndLabels) {
  WGridPutString(1012, 5, {"a", "b", "c", "d"}, 4);
  WGridPutReal(1012, 1, {1.0, 2.0, 3.0}, 3);
  WGridPutCheckBox(1012, 2, {1, 0, 1, 1}, 4);
  WGridPutInteger(1012, 4, {3, 4, 5, 6}, 4);
  std::vector<std::string> texts;
  std::vector<float> reals;
  std::vector<int> boxes, counts;
  WGridGetString(1012, 5, texts, 4);
  WGridGetReal(1012, 1, reals, 3);
  WGridGetCheckBox(1012, 2, boxes, 4);
  WGridGetInteger(1012, 4, counts, 4);
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(reals, (std::vector<float>{1.f, 2.f, 3.f}));
  EXPECT_EQ(boxes, (std::vector<int>{1, 0, 1, 1}));
  EXPECT_EQ(counts, (std::vector<int>{3, 4, 5, 6}));
  WGridLabelRow(1012, 2, "Bck_2");
  WGridLabelColumn(1012, 1, "Position");
  // Fewer rows drop the last ones; more rows come empty.
  WGridRows(1012, 2);
  EXPECT_EQ(Grid_Rows(1012), 2);
  WGridRows(1012, 5);
  EXPECT_FALSE(Grid_Cell_Has_Value(1012, 5, 5));
  WGridGetString(1012, 5, texts, 2);
  EXPECT_EQ(texts[1], "b");
}

TEST_F(Grids, ColoursAndStatesOfCells) {
  // The text colours of refinement codes: red, blue and black.
  struct Case {
    int Row, Colour;
  };
  for (const Case& c : std::vector<Case>{{1, 255}, {2, 16711680}, {3, 0}}) {
    WGridColourCell(1012, 1, c.Row, c.Colour);
    EXPECT_EQ(kt::Grid_Cell_Foreground(104, 1012, 1, c.Row), c.Colour);
  }
  WGridPutCellString(1012, 5, 1, "fixed text");
  WGridStateCell(1012, 5, 1, Read_Only);
  WGridState(1012, 2, Disabled);
  WGridStateCell(1012, 4, 2, Disabled);
  Event_Enable(Field_Changed, true);
  kt::Script_Begin();
  kt::Script_Step([] { kt::Edit_Grid_Cell(104, 1012, 5, 1, "typed"); });
  kt::Script_Step([] { kt::Click_Grid_Check_Box(104, 1012, 2, 3); });
  kt::Script_Step([] { kt::Edit_Grid_Cell(104, 1012, 4, 2, "5"); });
  kt::Script_Step([] { kt::Edit_Grid_Cell(104, 1012, 5, 2, "free"); });
  kt::Script_Step([] { kt::Press_Button(104, Id_OK); });
  int kind = 0;
  Win_Message m;
  std::vector<int> edited;  // cells reported as changed in place
  do {
    Event_Wait(kind, m);
    if (kind == Field_Changed && m.Command_Value == 1012 && m.Value2 == 1012 && m.Value3 == m.Value4)
      edited.push_back(m.Value3);
  } while (kind != Push_Button);
  EXPECT_EQ(edited, (std::vector<int>{Pack_Grid_Cell(5, 2)}));
  std::string text;
  WGridGetCellString(1012, 5, 1, text);
  EXPECT_EQ(text, "fixed text");
  int box = -1, count = -1;
  WGridGetCellCheckBox(1012, 2, 3, box);
  WGridGetCellInteger(1012, 4, 2, count);
  EXPECT_EQ(box, 0);
  EXPECT_EQ(count, 0);
  // Enabled again, the cell takes a user's edit.
  WGridStateCell(1012, 5, 1, Enabled);
  kt::Script_Begin();
  kt::Script_Step([] { kt::Edit_Grid_Cell(104, 1012, 5, 1, "typed"); });
  kt::Script_Step([] { kt::Press_Button(104, Id_OK); });
  do Event_Wait(kind, m);
  while (kind != Push_Button);
  WGridGetCellString(1012, 5, 1, text);
  EXPECT_EQ(text, "typed");
}

TEST_F(Grids, EditTemplatesGiveTheirHintAndLength) {
  // Column 1 is edited through template 191 (hint, at most 8 characters); column 2 has none.
  Register_Dialog(
      {191, "", {{1001, Control_Kind::String, "", {}, {}, 0, 8}, {1002, Control_Kind::Label, "Ex: Si1 Si"}}});
  Register_Dialog({190,
                   "Atoms",
                   {{1001,
                     Control_Kind::Grid,
                     "",
                     {},
                     {},
                     0,
                     100,
                     1,
                     "",
                     {{"Atom", Cell_Kind::String, 90, {}, "", 0, 100, false, 191}, {"Note", Cell_Kind::String, 90}},
                     2},
                    {Id_OK, Control_Kind::Push_Button, "OK"}}});
  WDialogLoad(190);
  WDialogShow(-1, -1, 0, Modeless);
  WGridRows(1001, 3);  // rows added later get the tip too
  for (int row : {1, 3}) EXPECT_EQ(kt::Grid_Cell_Tip(190, 1001, 1, row), "Ex: Si1 Si") << row;
  EXPECT_EQ(kt::Grid_Cell_Tip(190, 1001, 2, 1), "");
  kt::Script_Begin();
  kt::Script_Step([] { kt::Edit_Grid_Cell(190, 1001, 1, 3, "Si1 Si 0.125"); });
  kt::Script_Step([] { kt::Edit_Grid_Cell(190, 1001, 2, 3, "Si1 Si 0.125"); });
  kt::Script_Step([] { kt::Press_Button(190, Id_OK); });
  int kind = 0;
  Win_Message m;
  do Event_Wait(kind, m);
  while (kind != Push_Button);
  WDialogSelect(190);
  std::string text;
  WGridGetCellString(1001, 1, 3, text);
  EXPECT_EQ(text, "Si1 Si 0");
  WGridGetCellString(1001, 2, 3, text);
  EXPECT_EQ(text, "Si1 Si 0.125");
  // The editor a user gets on a templated cell shows the hint and holds the length.
  std::string placeholder;
  int length = 0;
  ASSERT_TRUE(kt::Grid_Cell_Editor(190, 1001, 1, 1, placeholder, length));
  EXPECT_EQ(placeholder, "Ex: Si1 Si");
  EXPECT_EQ(length, 8);
}

TEST_F(Grids, ColumnsGivenAnewTakeTheirKinds) {
  WGridLabelRow(1012, 2, "Coefficients");
  WGridLabelColumn(1012, 1, "D2_200");
  // Alternating value and check-box columns, more than the resource's five.
  std::vector<Cell_Kind> kinds;
  for (int k = 0; k < 4; ++k) {
    kinds.push_back(Cell_Kind::String);
    kinds.push_back(Cell_Kind::Check_Box);
  }
  WGridColumns(1012, 8, kinds);
  WGridPutCellString(1012, 7, 2, "0.12500");
  WGridPutCellCheckBox(1012, 8, 2, 1);
  std::string text;
  int box = 0;
  WGridGetCellString(1012, 7, 2, text);
  WGridGetCellCheckBox(1012, 8, 2, box);
  EXPECT_EQ(text, "0.12500");
  EXPECT_EQ(box, 1);
  EXPECT_EQ(Grid_Rows(1012), 4);
  // Column 4 was a spinner and is a check box now: a box reads back.
  WGridPutCellCheckBox(1012, 4, 1, 1);
  WGridGetCellCheckBox(1012, 4, 1, box);
  EXPECT_EQ(box, 1);
  // Fewer columns: a cell past them is refused; the rows stay, their cells empty.
  WGridColumns(1012, 2, kinds);
  text = "kept";
  WGridGetCellString(1012, 7, 2, text);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(Grid_Rows(1012), 4);
  WGridGetCellCheckBox(1012, 2, 2, box);
  EXPECT_EQ(box, 0);
  kt::Script_Begin();
  kt::Script_Step([] { kt::Click_Grid_Check_Box(104, 1012, 2, 2); });
  kt::Script_Step([] { kt::Press_Button(104, Id_OK); });
  Event_Enable(Field_Changed, true);
  int kind = 0;
  Win_Message m;
  do Event_Wait(kind, m);
  while (kind != Push_Button);
  WGridGetCellCheckBox(1012, 2, 2, box);
  EXPECT_EQ(box, 1);
}

}  // namespace
