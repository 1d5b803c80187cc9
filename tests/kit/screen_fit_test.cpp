// Windows that fit the screen: dialogs with more fields, wider grids or more push buttons than a
// screen holds, and a main window asked for beyond the screen, stay within the screen at
// 1280x1024 and 1024x768 with every push button in reach; a grid of a few columns is given the
// width they need.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../common/screen_fit.h"
#include "grids.h"
#include "kit_fixture.h"
#include "windows.h"

namespace {

using namespace kit;
namespace kt = kit::testing;

Control Real_Field(int id, const std::string& caption) {
  Control c{id, Control_Kind::Real, caption};
  c.Format = "(f10.4)";
  return c;
}

std::vector<Grid_Column> Columns(int n, int width) {
  std::vector<Grid_Column> columns;
  for (int k = 0; k < n; ++k)
    columns.push_back({"Column " + std::to_string(k + 1), Cell_Kind::Real, width, {}, "(f8.3)"});
  return columns;
}

void Register_Large_Dialogs() {
  Dialog_Resource tall{501, "Many fields", {}};
  for (int k = 0; k < 70; ++k)
    tall.Controls.push_back(Real_Field(5000 + k, "Parameter number " + std::to_string(k + 1)));
  tall.Controls.push_back({Id_OK, Control_Kind::Push_Button, "OK"});
  tall.Controls.push_back({Id_Cancel, Control_Kind::Push_Button, "Cancel"});
  Register_Dialog(tall);

  Dialog_Resource wide{502, "Wide grid", {}};
  Control grid{5100, Control_Kind::Grid};
  grid.Columns = Columns(30, 90);
  grid.Rows = 60;
  wide.Controls = {grid, {Id_OK, Control_Kind::Push_Button, "OK"}, {Id_Cancel, Control_Kind::Push_Button, "Cancel"}};
  Register_Dialog(wide);

  Dialog_Resource buttons{503, "Many buttons", {{5200, Control_Kind::Label, "Choose one"}}};
  for (int k = 0; k < 24; ++k)
    buttons.Controls.push_back({5300 + k, Control_Kind::Push_Button, "Command number " + std::to_string(k + 1)});
  buttons.Controls.push_back({Id_OK, Control_Kind::Push_Button, "OK"});
  buttons.Controls.push_back({Id_Cancel, Control_Kind::Push_Button, "Cancel"});
  Register_Dialog(buttons);

  // A tab whose page holds many fields; the page is a dialog of its own too.
  Dialog_Resource page{505, "Page", {}};
  for (int k = 0; k < 50; ++k) page.Controls.push_back(Real_Field(5500 + k, "Page value " + std::to_string(k + 1)));
  Register_Dialog(page);
  Dialog_Resource tabs{504, "Tabs", {{5400, Control_Kind::Tab, "", {}, {505}}}};
  tabs.Controls.push_back({Id_OK, Control_Kind::Push_Button, "OK"});
  tabs.Controls.push_back({Id_Cancel, Control_Kind::Push_Button, "Cancel"});
  Register_Dialog(tabs);

  Dialog_Resource narrow{506, "Narrow grid", {}};
  Control few{5600, Control_Kind::Grid};
  few.Columns = Columns(6, 80);
  few.Rows = 8;
  narrow.Controls = {few, {Id_OK, Control_Kind::Push_Button, "OK"}};
  Register_Dialog(narrow);

  // Small enough for any screen: a form, and a tab with a page of fields.
  Dialog_Resource small{508, "Few fields", {}};
  for (int k = 0; k < 8; ++k) small.Controls.push_back(Real_Field(5800 + k, "Small value " + std::to_string(k + 1)));
  small.Controls.push_back({Id_OK, Control_Kind::Push_Button, "OK"});
  Register_Dialog(small);
  Dialog_Resource small_page{510, "Small page", {}};
  for (int k = 0; k < 8; ++k)
    small_page.Controls.push_back(Real_Field(5900 + k, "Page field " + std::to_string(k + 1)));
  Register_Dialog(small_page);
  Register_Dialog(
      {509, "Small tabs", {{5950, Control_Kind::Tab, "", {}, {510}}, {Id_OK, Control_Kind::Push_Button, "OK"}}});

  // The main window's own dialog: a long form.
  Dialog_Resource client{507, "Main", {}};
  for (int k = 0; k < 60; ++k) client.Controls.push_back(Real_Field(5700 + k, "Main value " + std::to_string(k + 1)));
  client.Controls.push_back({5799, Control_Kind::Push_Button, "Run"});
  Register_Dialog(client);
}

TEST(Screen_Fit, Child) {
  const char* out = std::getenv("KIT_SCREEN_FIT_OUT");
  if (out == nullptr) GTEST_SKIP() << "run by Screen_Fit.LargeDialogsAndWindowsFitTheScreen";
  Register_Large_Dialogs();
  Kit_Init();
  Window_Spec spec;
  spec.Flags = 39;
  spec.X = 300;
  spec.Y = 400;
  spec.Width = 1700;
  spec.Height = 1300;
  spec.Title = "Too large";
  spec.Dialog = 507;
  WindowOpen(spec);
  kt::Idle(1);
  std::ofstream file(out);
  screen_fit::Measure_All(file, 507);
  ASSERT_TRUE(file);
  Kit_Close();
}

TEST(Screen_Fit, LargeDialogsAndWindowsFitTheScreen) {
  screen_fit::Check_At_Screen_Sizes("Screen_Fit.Child", "KIT_SCREEN_FIT_OUT");
}

class Grid_Width : public kit_test::Kit_Test {};

TEST_F(Grid_Width, AGridOfFewColumnsShowsThemAllAndAWideOneTakesTheScreen) {
  Register_Large_Dialogs();
  Open_Main(300, 200);
  const std::array<int, 4> screen = kt::Available_Screen_Rect();
  struct Case {
    int Dialog, Grid, Columns, Width;
  };
  for (const Case c : {Case{506, 5600, 6, 80}, Case{502, 5100, 30, 90}}) {
    SCOPED_TRACE(c.Dialog);
    WDialogLoad(c.Dialog);
    WDialogShow(-1, -1, 0, Modeless);
    kt::Idle(1);
    const std::array<int, 4> grid = kt::Field_Screen_Rect(c.Dialog, c.Grid);
    const int columns = c.Columns * c.Width;
    if (columns + 200 < screen[2]) {
      // Every column in view, beside the row labels.
      EXPECT_GE(grid[2], columns + 10);
      EXPECT_LT(grid[2], columns + 120);
    } else {
      EXPECT_GE(grid[2], screen[2] * 3 / 4);
    }
    EXPECT_LE(kt::Field_Screen_Rect(c.Dialog, 0)[2], screen[2]);
    WDialogUnload(c.Dialog);
  }
}

}  // namespace

namespace {

class Whole_View : public kit_test::Kit_Test {};

// A dialog the screen can hold opens large enough to show all its fields without scrolling, a
// tab page's fields included.
TEST_F(Whole_View, ADialogThatFitsShowsAllItsFields) {
  Register_Large_Dialogs();
  Open_Main(300, 200);
  struct Case {
    int Dialog, Page, Last_Field;
  };
  for (const Case c : {Case{508, 508, 5807}, Case{509, 510, 5907}}) {
    SCOPED_TRACE(c.Dialog);
    WDialogLoad(c.Dialog);
    WDialogShow(-1, -1, 0, Modeless);
    kt::Idle(1);
    const std::array<int, 4> frame = kt::Field_Screen_Rect(c.Dialog, 0);
    const std::array<int, 4> last = kt::Field_Screen_Rect(c.Page, c.Last_Field);
    EXPECT_TRUE(screen_fit::Inside(last, frame))
        << "last field at " << last[0] << "," << last[1] << " in a frame of " << frame[2] << "x" << frame[3];
    // All of it above the push buttons.
    EXPECT_LE(last[1] + last[3], kt::Field_Screen_Rect(c.Dialog, Id_OK)[1]);
    WDialogUnload(c.Dialog);
  }
}

}  // namespace
