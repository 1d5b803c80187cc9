// The wheel over a dialog's page of fields scrolls the page and changes no value the user did not
// touch: a spin box, option list or track bar (in the form or in a grid cell) takes the wheel
// only once the user gave it the focus, not when the dialog gave it its first focus.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "grids.h"
#include "kit_fixture.h"

namespace {

using namespace kit;
namespace kt = kit::testing;

constexpr int Tall_Dialog = 601;
constexpr int Cycles = 6001, Scale = 6002, Criterion = 6003, Speed = 6004, Codes = 6005;

void Register_Tall_Dialog() {
  Dialog_Resource tall{Tall_Dialog, "Refinement", {}};
  auto fillers = [&](int first, int n) {
    for (int k = 0; k < n; ++k) {
      Control c{first + k, Control_Kind::Real, "Parameter number " + std::to_string(first + k)};
      c.Format = "(f10.4)";
      tall.Controls.push_back(c);
    }
  };
  // The value controls stand between many rows, so that the page scrolls over them.
  fillers(6100, 25);
  tall.Controls.push_back({Cycles, Control_Kind::Integer_Spinner, "Cycles of Refinement", {}, {}, 0, 999, 1});
  tall.Controls.push_back({Scale, Control_Kind::Real_Spinner, "Scale", {}, {}, 0, 10, 0.5, "(f6.2)"});
  tall.Controls.push_back(
      {Criterion, Control_Kind::Option_List, "Others:", {"None", "Local Divergence", "Global Divergence"}});
  tall.Controls.push_back({Speed, Control_Kind::Track_Bar, "Speed", {}, {}, 0, 100});
  Control grid{Codes, Control_Kind::Grid};
  grid.Columns = {{"Kind", Cell_Kind::Option_List, 90, {"fixed", "refin", "refco"}},
                  {"Count", Cell_Kind::Integer_Spinner, 60, {}, "", 0, 20}};
  grid.Rows = 2;
  tall.Controls.push_back(grid);
  fillers(6200, 25);
  tall.Controls.push_back({Id_OK, Control_Kind::Push_Button, "OK"});
  tall.Controls.push_back({Id_Cancel, Control_Kind::Push_Button, "Cancel"});
  Register_Dialog(tall);
}

struct Values {
  int Cycles = 0, Criterion = 0, Speed = 0, Kind = 0, Count = 0;
  double Scale = 0;
  bool operator==(const Values&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Values& v) {
    return out << "cycles " << v.Cycles << ", scale " << v.Scale << ", criterion " << v.Criterion << ", speed "
               << v.Speed << ", cell kind " << v.Kind << ", cell count " << v.Count;
  }
};

Values Read_Values() {
  Values v;
  WDialogGetInteger(Cycles, v.Cycles);
  WDialogGetReal(Scale, v.Scale);
  WDialogGetMenu(Criterion, v.Criterion);
  WDialogGetTrackbar(Speed, v.Speed);
  WGridGetCellOption(Codes, 1, 1, v.Kind);
  WGridGetCellInteger(Codes, 2, 1, v.Count);
  return v;
}

class Wheel_Rule : public kit_test::Kit_Test {
 protected:
  void SetUp() override {
    Kit_Test::SetUp();
    Register_Tall_Dialog();
    Open_Main();
    WDialogLoad(Tall_Dialog);
    WDialogPutInteger(Cycles, 50);
    WDialogPutReal(Scale, 2.0);
    WDialogPutOption(Criterion, 1);
    WDialogPutTrackbar(Speed, 40);
    WGridPutCellOption(Codes, 1, 1, 2);
    WGridPutCellInteger(Codes, 2, 1, 5);
    Event_Enable(Field_Changed, true);
  }
  void Show(int focus = 0) {
    WDialogShow(-1, -1, focus, Modeless);
    ASSERT_GT(Field_Rect_Height(), 0);
  }
  static int Field_Rect_Height() { return kt::Field_Screen_Rect(Tall_Dialog, 0)[3]; }
  static int Field_Changes() {
    int n = 0, kind = 0;
    Win_Message m;
    for (Event_Poll(kind, m); kind != 0; Event_Poll(kind, m)) n += kind == Field_Changed ? 1 : 0;
    return n;
  }
  // Three notches down and one up, as over a field that the page scrolls past.
  static void Notches(const std::function<void(bool)>& wheel) {
    for (bool up : {false, false, false, true}) wheel(up);
  }
};

TEST_F(Wheel_Rule, ScrollingThePageOverEveryKindOfFieldChangesNoValue) {
  Show();
  const Values before = Read_Values();
  const struct {
    const char* what;
    std::function<void(bool)> wheel;
    int field;  // whose page scroll is read
  } rows[] = {
      {"integer spinner", [](bool up) { kt::Wheel_Over_Field(Tall_Dialog, Cycles, up); }, Cycles},
      {"real spinner", [](bool up) { kt::Wheel_Over_Field(Tall_Dialog, Scale, up); }, Scale},
      {"option list", [](bool up) { kt::Wheel_Over_Field(Tall_Dialog, Criterion, up); }, Criterion},
      {"track bar", [](bool up) { kt::Wheel_Over_Field(Tall_Dialog, Speed, up); }, Speed},
      {"option cell", [](bool up) { kt::Wheel_Over_Grid_Cell(Tall_Dialog, Codes, 1, 1, up); }, Codes},
      {"spinner cell", [](bool up) { kt::Wheel_Over_Grid_Cell(Tall_Dialog, Codes, 2, 1, up); }, Codes},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    for (int k = 0; k < 30; ++k) kt::Wheel_Over_Field(Tall_Dialog, 6100, true);
    const int top = kt::Field_Page_Scroll(Tall_Dialog, r.field);
    EXPECT_EQ(top, 0);
    kt::Wheel_Over_Field(Tall_Dialog, 6100, false);  // the page moves under a plain field too
    const int moved = kt::Field_Page_Scroll(Tall_Dialog, r.field);
    EXPECT_GT(moved, top);
    Notches(r.wheel);
    EXPECT_GT(kt::Field_Page_Scroll(Tall_Dialog, r.field), moved) << "the wheel scrolls the page";
    EXPECT_EQ(Read_Values(), before);
  }
  EXPECT_EQ(Field_Changes(), 0);
}

// The first field of a dialog gets the focus when the dialog is shown, with no click of the user:
// the wheel still scrolls the page over it. Once the user clicks a control, the wheel steps it.
TEST_F(Wheel_Rule, AControlTakesTheWheelOnlyOnceTheUserGaveItTheFocus) {
  Show(Cycles);
  Notches([](bool up) { kt::Wheel_Over_Field(Tall_Dialog, Cycles, up); });
  int cycles = 0;
  WDialogGetInteger(Cycles, cycles);
  EXPECT_EQ(cycles, 50) << "the focus the dialog gave is not the user's";

  kt::Click_Field(Tall_Dialog, Cycles);
  const int page = kt::Field_Page_Scroll(Tall_Dialog, Cycles);
  kt::Wheel_Over_Field(Tall_Dialog, Cycles, false);
  WDialogGetInteger(Cycles, cycles);
  EXPECT_EQ(cycles, 49);
  EXPECT_EQ(kt::Field_Page_Scroll(Tall_Dialog, Cycles), page) << "the chosen control took the step";

  // Another control chosen: the first one is back to scrolling, the new one steps.
  kt::Enter_Field(Tall_Dialog, Criterion);
  kt::Wheel_Over_Field(Tall_Dialog, Cycles, false);
  WDialogGetInteger(Cycles, cycles);
  EXPECT_EQ(cycles, 49);
  kt::Wheel_Over_Field(Tall_Dialog, Criterion, false);
  int criterion = 0;
  WDialogGetMenu(Criterion, criterion);
  EXPECT_EQ(criterion, 2);
}

}  // namespace
