// A small window program driven by a script of user actions: menu choice, typing into a dialog
// field, a grid edit, OK, a mouse drag in the plot area, a timer tick and a close request. The
// events the program sees, the values it reads back and the states it leaves are checked.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics_units.h"
#include "grids.h"
#include "kit_fixture.h"

namespace {

using namespace kit;
namespace kt = kit::testing;

struct Seen {
  int Kind, Window, Value1, Value2, Value3, Value4;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{" << s.Kind << ", " << s.Window << ", " << s.Value1 << ", " << s.Value2 << ", " << s.Value3 << ", "
            << s.Value4 << "}";
}

class Event_Script : public kit_test::Kit_Test {};

TEST_F(Event_Script, DrivesMenuDialogGridMouseTimerAndClose) {
  Open_Main(500, 400);
  Status_Bar_Parts({4500, 1500, -1});
  IGrArea(0.1f, 0.1f, 0.9f, 0.9f);
  IGrUnits(0.0, 0.0, 100.0, 50.0);
  for (int kind : {Mouse_Button_Up, Mouse_Move, Field_Changed, Timer_Expired}) Event_Enable(kind, true);
  // Wait for the first expose before the script starts, as a program's first redraw does.
  const int width = Window_Info(1), height = Window_Info(2);
  ASSERT_GT(width, 50);
  ASSERT_GT(height, 50);
  // Pixels of two points given in fractions of the drawing area, and their expected units.
  const int x1 = width / 4, y1 = height / 2, x2 = 3 * width / 4, y2 = height / 4;
  auto gx = [&](int px) { return 100.0 * ((px + 0.0) / width - 0.1) / 0.8; };
  auto gy = [&](int py) { return 50.0 * (0.9 - (py + 0.0) / height) / 0.8; };

  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, 40010); });
  kt::Script_Step([] { kt::Type_Into_Field(104, 1003, "5.43"); });
  kt::Script_Step([] { kt::Edit_Grid_Cell(104, 1012, 1, 2, "1.25"); });
  kt::Script_Step([] { kt::Click_Grid_Check_Box(104, 1012, 2, 2); });
  kt::Script_Step([] { kt::Press_Button(104, Id_OK); });
  kt::Script_Step([&] { kt::Mouse_Press(0, x1, y1, Left_Button, false, true); });
  kt::Script_Step([&] { kt::Mouse_Move(0, (x1 + x2) / 2, (y1 + y2) / 2, Left_Bit); });
  kt::Script_Step([&] { kt::Mouse_Release(0, x2, y2, Left_Button); });
  kt::Script_Step([] { kt::Mouse_Wheel(0, 10, 10, false); });
  kt::Script_Step([] { kt::Choose_Menu(0, 40030); });
  kt::Script_Step([] { kt::Idle(120); });
  kt::Script_Step([] { kt::Close_Window(0); });

  std::vector<Seen> seen;
  std::vector<Win_Message> mouse;
  float wavelength = 0;
  float cell = 0;
  int refine = -1, ticks = 0;
  std::string title;
  for (bool running = true; running;) {
    int kind = 0;
    Win_Message m;
    Event_Wait(kind, m);
    if (kind == Expose || kind == Resize) continue;
    seen.push_back({kind, m.Window_Id, m.Command_Value, m.Value2, m.Value3, m.Value4});
    switch (kind) {
      case Menu_Select:
        if (m.Command_Value == 40010) {
          WDialogLoad(104);
          WDialogPutReal(1003, 1.5406, "(f8.3)");
          WGridRows(1012, 3);
          WDialogShow(-1, -1, 1001, Semi_Modeless);
        } else if (m.Command_Value == 40030) {
          Timer_Start(20, 1);
        }
        break;
      case Push_Button:
        WDialogSelect(104);
        WDialogGetReal(1003, wavelength);
        WGridGetCellReal(1012, 1, 2, cell);
        WGridGetCellCheckBox(1012, 2, 2, refine);
        WDialogGetString(1001, title);
        WDialogUnload();
        break;
      case Mouse_Button_Down:
      case Mouse_Button_Up:
      case Mouse_Move: mouse.push_back(m); break;
      case Timer_Expired:
        if (++ticks == 1) Timer_Stop(1);
        break;
      case Close_Request: running = false; break;
    }
  }
  EXPECT_NEAR(wavelength, 5.43f, 1e-6);
  EXPECT_NEAR(cell, 1.25f, 1e-6);
  EXPECT_EQ(refine, 1);
  EXPECT_EQ(title, "");
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(kt::Dialog_Visible(104));

  const int c12 = Pack_Grid_Cell(1, 2), c22 = Pack_Grid_Cell(2, 2);
  const std::vector<Seen> expected = {
      {Menu_Select, 0, 40010, 0, 0, 0},
      {Field_Changed, 104, 1001, 1003, 0, 0},                       // focus leaves the title for the wavelength
      {Field_Changed, 104, 1003, 1012, 0, 0},                       // and moves on into the grid
      {Field_Changed, 104, 1012, 1012, Pack_Grid_Cell(1, 1), c12},  // the current cell moves
      {Field_Changed, 104, 1012, 1012, c12, c12},                   // the cell edited
      {Field_Changed, 104, 1012, 1012, c12, c22},
      {Field_Changed, 104, 1012, 1012, c22, c22},  // the box ticked
      {Field_Changed, 104, 1012, Id_OK, 0, 0},
      {Push_Button, 104, Id_OK, 0, 0, 0},
      {Mouse_Button_Down, 0, Left_Button, Shift_Bit, 0, 0},
      {Mouse_Move, 0, Left_Bit, 0, 0, 0},
      {Mouse_Button_Up, 0, Left_Button, 0, 0, 0},
      {Mouse_Button_Down, 0, Wheel_Down, 0, 0, 0},
      {Menu_Select, 0, 40030, 0, 0, 0},
      {Timer_Expired, 0, 1, 0, 0, 0},
      {Close_Request, 0, 0, 0, 0, 0},
  };
  EXPECT_EQ(seen, expected);

  ASSERT_EQ(mouse.size(), 4u);
  const int xs[] = {x1, (x1 + x2) / 2, x2}, ys[] = {y1, (y1 + y2) / 2, y2};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(mouse[k].X, xs[k]);
    EXPECT_EQ(mouse[k].Y, ys[k]);
    EXPECT_NEAR(mouse[k].GX, gx(xs[k]), 1e-3) << k;
    EXPECT_NEAR(mouse[k].GY, gy(ys[k]), 1e-3) << k;
  }
}

}  // namespace

namespace {

// A long handler asks for its one command among queued events: only the first match is taken,
// the rest stay queued in their order for the program's loop; a command not queued is not found.
TEST_F(Event_Script, TakeFindsOneCommandAndLeavesTheRestQueued) {
  Open_Main();
  Event_Clear();
  kt::Choose_Menu(0, 40010);
  kt::Choose_Menu(0, 40012);
  kt::Choose_Menu(0, 40011);
  kt::Choose_Menu(0, 40012);
  kt::Close_Window(0);
  Win_Message m;
  EXPECT_FALSE(Event_Take(Menu_Select, 40030, m));
  ASSERT_TRUE(Event_Take(Menu_Select, 40012, m));
  EXPECT_EQ(m.Command_Value, 40012);
  ASSERT_TRUE(Event_Take(Close_Request, -1, m));
  EXPECT_EQ(m.Window_Id, 0);
  EXPECT_FALSE(Event_Take(Close_Request, -1, m));
  std::vector<int> left;
  for (;;) {
    int kind = 0;
    Event_Poll(kind, m);
    if (kind == 0) break;
    if (kind == Menu_Select) left.push_back(m.Command_Value);
  }
  EXPECT_EQ(left, (std::vector<int>{40010, 40011, 40012}));
}

}  // namespace
