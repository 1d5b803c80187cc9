// Menus and tool bars sharing command numbers, menu texts and insertions, status-bar parts, child
// windows with menus of their own, panes with a dialog, and the window queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics_units.h"
#include "kit_fixture.h"

namespace {

using namespace kit;
namespace kt = kit::testing;

// Drives the kit's windows, menus, tool bars, status bar and events through the public calls and
// checks the result with the queries of kit::testing. User actions are either sent directly or
// queued as script steps; the steps are queued before the event loop that collects the messages
// they cause. Calls without a window argument act on the current window or dialog, so the order of
// opening and selecting decides what a later call changes. The fixtures add nothing to Kit_Test,
// so each test opens its own windows and sets its own states.
class Windows_Menus : public kit_test::Kit_Test {};

// Runs the script and collects the menu commands it produced, until a close request.
std::vector<std::pair<int, int>> Commands_Until_Close() {
  // Each entry pairs the window that sent the command with the command number, in order of
  // arrival.
  std::vector<std::pair<int, int>> seen;
  for (;;) {
    int kind = 0;
    Win_Message m;
    Event_Wait(kind, m);
    if (kind == Menu_Select) seen.emplace_back(m.Window_Id, m.Command_Value);
    // The close request is the only way out, so a script that does not lead to one would leave the
    // caller waiting here.
    if (kind == Close_Request) return seen;
  }
}

TEST_F(Windows_Menus, ToolBarButtonsFollowTheirMenuItems) {
  Open_Main();
  EXPECT_EQ(kt::Window_Title_Of(0), "Kit Test Program");
  EXPECT_EQ(kt::Toolbar_Button_Count(0), 3);
  WMenuSetState(40011, Item_Enabled, 0);
  WMenuSetState(40021, Item_Checked, 1);
  WMenuSetState(40020, Item_Enabled, 0);  // a pop-up is greyed like an item
  struct Case {
    int Item, Property, State;
  };
  // Items that were never set stand beside the changed ones: 40010 must still read enabled 1 and
  // checked 0, which shows that a state set on one item does not spill over to another.
  for (const Case& c : std::vector<Case>{{40011, Item_Enabled, 0},
                                         {40010, Item_Enabled, 1},
                                         {40021, Item_Checked, 1},
                                         {40010, Item_Checked, 0},
                                         {40020, Item_Enabled, 0}})
    EXPECT_EQ(WMenuGetState(c.Item, c.Property), c.State) << c.Item;
  EXPECT_FALSE(kt::Toolbar_Button_Enabled(0, 40011));
  EXPECT_TRUE(kt::Toolbar_Button_Enabled(0, 40010));
  EXPECT_TRUE(kt::Toolbar_Button_Checked(0, 40021));
  WMenuSetString(40010, "&Open...");
  EXPECT_EQ(kt::Menu_Caption(0, 40010), "&Open...");
  // Both insertions name 40010 as their reference item. The script below chooses 40146 and 40145,
  // so inserted items must send their commands as well.
  WMenuItemInsert(40010, 40145, "Tool 2");
  WMenuItemInsert(40010, 40146, "Tool 3");
  // A second tool-bar row, then removed again.
  WMenuToolbar(30102, 2);
  // The count covers all bars of the window: the 3 buttons from the start and the one of bar 30102
  // make 4.
  EXPECT_EQ(kt::Toolbar_Button_Count(0), 4);
  EXPECT_EQ(kt::Toolbar_In_Row(0, 2), 30102);
  EXPECT_EQ(kt::Toolbar_In_Row(0, 3), 0);
  kt::Script_Begin();
  // Seven items are chosen but six commands are expected, because 40011 was greyed above.
  for (int item : {40010, 40011, 40021, 40146, 40145, 40022, 40030})
    kt::Script_Step([item] { kt::Choose_Menu(0, item); });
  const auto seen = Commands_Until_Close();
  // The greyed item sends nothing, whether from the menu or its button.
  const std::vector<std::pair<int, int>> expected = {{0, 40010}, {0, 40021}, {0, 40146},
                                                     {0, 40145}, {0, 40022}, {0, 40030}};
  EXPECT_EQ(seen, expected);
  // Bar number 0 empties row 2 only; the 3 buttons of the first bar stay.
  WMenuToolbar(0, 2);
  EXPECT_EQ(kt::Toolbar_Button_Count(0), 3);
  EXPECT_EQ(kt::Toolbar_In_Row(0, 2), 0);
  // Without a menu the caption query gives an empty text, although 40010 was captioned "&Open..."
  // before.
  WMenu(0);
  EXPECT_EQ(kt::Menu_Caption(0, 40010), "");
}

// A button without a menu item keeps the states set while its bar is away, quietly, and shows
// them when the bar is loaded; its own click's check mark too. A number of no menu item and no
// button is still reported.
TEST_F(Windows_Menus, ButtonsOfBarsNotShownKeepTheirStates) {
  Register_Toolbar({30103, {{40040, "Shift", "Shift"}, {40041, "Stop", "Stop", "", true}}});
  Open_Main();
  // Errors are compared with this starting count: unchanged after states are set for buttons not
  // on show, one more after the unknown number 40099.
  const int errors = kt::Error_Count();
  WMenuSetState(40040, Item_Enabled, 0);
  WMenuSetState(40041, Item_Checked, 1);
  EXPECT_EQ(WMenuGetState(40040, Item_Enabled), 0);
  EXPECT_EQ(WMenuGetState(40041, Item_Checked), 1);
  // Only the check mark of 40041 was set, so its enabled state must read as the default 1.
  EXPECT_EQ(WMenuGetState(40041, Item_Enabled), 1);
  EXPECT_EQ(kt::Error_Count(), errors) << kt::Last_Error_Text();
  WMenuToolbar(30103, 2);
  EXPECT_FALSE(kt::Toolbar_Button_Enabled(0, 40040));
  EXPECT_TRUE(kt::Toolbar_Button_Enabled(0, 40041));
  EXPECT_TRUE(kt::Toolbar_Button_Checked(0, 40041));
  // A click takes the mark off; the bar loaded again shows it so.
  kt::Choose_Menu(0, 40041);
  // The bar is taken off and loaded again so that the checks read remembered states. The mark of
  // 40041 went from 1 to 0 through the click, while 40040 is still greyed by the call made before
  // the first load.
  WMenuToolbar(0, 2);
  WMenuToolbar(30103, 2);
  EXPECT_FALSE(kt::Toolbar_Button_Checked(0, 40041));
  EXPECT_FALSE(kt::Toolbar_Button_Enabled(0, 40040));
  WMenuSetState(40099, Item_Enabled, 0);
  EXPECT_EQ(kt::Error_Count(), errors + 1);
  EXPECT_EQ(kt::Last_Error_Text(), "no menu item 40099");
  // No loop here reads messages, so whatever the click left in the queue is dropped.
  Event_Clear();
}

TEST_F(Windows_Menus, MenuHelpTextsShowInTheStatusBar) {
  Open_Main();
  Status_Bar_Parts({6000, -1});
  Status_Bar_Text(1, "Ready");
  struct Case {
    int Item;
    const char* Help;
  };
  for (const Case& c : {Case{40010, "Open a file"}, Case{40012, "Quit"}, Case{40030, "Run at once"}}) {
    kt::Hover_Menu(0, c.Item);
    EXPECT_EQ(kt::Status_Message(0), c.Help) << c.Item;
  }
  EXPECT_EQ(Status_Bar_Get(1), "Ready");  // the parts keep their texts
}

TEST_F(Windows_Menus, MainWindowWithADialogAsItsClientArea) {
  Window_Spec spec;
  spec.Flags = 39;
  spec.Width = 600;
  spec.Height = 500;
  spec.Menu = 30001;
  spec.Title = "Editor";
  spec.Dialog = 104;
  WindowOpen(spec);
  // The dialog named in the window's specification is current without a WDialogLoad, so the field
  // calls below reach it.
  EXPECT_EQ(Dialog_Current(), 104);
  EXPECT_TRUE(kt::Dialog_Visible(104));
  Status_Bar_Parts({6000, -1});
  Status_Bar_Text(1, "No file loaded");
  EXPECT_EQ(Status_Bar_Get(1), "No file loaded");
  WDialogPutString(1001, "Si standard");
  kt::Script_Begin();
  kt::Script_Step([] { kt::Type_Into_Field(104, 1002, "15"); });
  kt::Script_Step([] { kt::Choose_Menu(0, 40011); });
  kt::Script_Step([] { kt::Press_Button(104, 1099); });
  // The menu's commands come from the window, the buttons from the dialog in it.
  std::vector<std::vector<int>> seen;
  // Ends at the push button, which the script presses last; by then the typing and the menu choice
  // have been handled too.
  for (;;) {
    int kind = 0;
    Win_Message m;
    Event_Wait(kind, m);
    if (kind == Menu_Select || kind == Push_Button) seen.push_back({kind, m.Window_Id, m.Command_Value});
    if (kind == Push_Button) break;
  }
  const std::vector<std::vector<int>> expected = {{Menu_Select, 0, 40011}, {Push_Button, 104, 1099}};
  EXPECT_EQ(seen, expected);
  int cycles = 0;
  std::string title;
  WDialogGetInteger(1002, cycles);
  WDialogGetString(1001, title);
  EXPECT_EQ(cycles, 15);
  EXPECT_EQ(title, "Si standard");
}

TEST_F(Windows_Menus, StatusBarPartsShareTheWidth) {
  Open_Main(1000, 300);
  // The -1 entry counts as a part of its own: five entries give parts 1 to 5, and 6 names none.
  Status_Bar_Parts({4500, 1500, 1500, 1500, -1});
  Status_Bar_Text(1, "Mode: single");
  Status_Bar_Text(5, "Date: 19-12-2026");
  Status_Bar_Text(6, "no such part");
  EXPECT_EQ(Status_Bar_Get(1), "Mode: single");
  EXPECT_EQ(Status_Bar_Get(5), "Date: 19-12-2026");
  kt::Idle(30);
  const int first = kt::Status_Part_Width(0, 1), second = kt::Status_Part_Width(0, 2);
  // The second width is the divisor below, so a zero has to stop the test here.
  ASSERT_GT(second, 0);
  // Shares of 4500 and 1500 give a ratio of 3; widths from 2.65 to 3.35 times pass.
  EXPECT_NEAR(static_cast<double>(first) / second, 3.0, 0.35);
  EXPECT_GT(first, kt::Status_Part_Width(0, 5));
}

// A label part keeps the width of its text where its share would cut it; a text part of the same
// share is cut.
TEST_F(Windows_Menus, StatusBarLabelsKeepTheirText) {
  Open_Main(400, 300);
  // Parts 1 and 3 have the same share of 300, so a difference in their widths comes from one being
  // a label and the other a text.
  Status_Bar_Parts({300, 4000, 300, -1});
  Status_Bar_Label(1, "Cell Parameters:");
  Status_Bar_Text(3, "Space group:");
  kt::Idle(30);
  EXPECT_EQ(Status_Bar_Get(1), "Cell Parameters:");
  EXPECT_EQ(kt::Cut_Status_Parts(0), std::vector<std::string>{"3: Space group:"});
  EXPECT_GT(kt::Status_Part_Width(0, 1), kt::Status_Part_Width(0, 3));
}

TEST_F(Windows_Menus, ChildWindowsHaveTheirOwnMenusEventsAndSizes) {
  Open_Main();
  int child = 0;
  WindowOpenChild(
      child,
      {.Flags = 39, .Width = 320, .Height = 200, .Menu = 30001, .Title = "Generic Graphics", .Toolbars = {30102}});
  ASSERT_GT(child, 0);
  // The new child becomes current, so the title and menu calls that follow change it and not the
  // main window.
  EXPECT_EQ(Window_Current(), child);
  EXPECT_EQ(kt::Window_Title_Of(child), "Generic Graphics");
  WindowTitle("Renamed");
  EXPECT_EQ(kt::Window_Title_Of(child), "Renamed");
  EXPECT_EQ(kt::Window_Title_Of(0), "Kit Test Program");
  WMenuSetState(40010, Item_Enabled, 0);  // only the child's item
  // Both windows have an item 40010. With the main window selected it must still read enabled,
  // though the child's was just greyed.
  Window_Select(0);
  EXPECT_EQ(WMenuGetState(40010, Item_Enabled), 1);
  kt::Script_Begin();
  kt::Script_Step([child] { kt::Choose_Menu(child, 40011); });
  kt::Script_Step([child] { kt::Choose_Menu(child, 40022); });
  kt::Script_Step([] { kt::Choose_Menu(0, 40011); });
  kt::Script_Step([child] { kt::Close_Window(child); });
  std::vector<std::pair<int, int>> seen;
  int closed = -1;
  for (bool running = true; running;) {
    int kind = 0;
    Win_Message m;
    Event_Wait(kind, m);
    if (kind == Menu_Select) seen.emplace_back(m.Window_Id, m.Command_Value);
    if (kind == Close_Request) {
      closed = m.Window_Id;
      running = false;
    }
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{child, 40011}, {child, 40022}, {0, 40011}}));
  EXPECT_EQ(closed, child);
  EXPECT_TRUE(kt::Window_Visible(child)) << "a close request only asks";
  // The close request left the window standing; this call is what removes it, and the main window
  // becomes current again.
  WindowCloseChild(child);
  EXPECT_FALSE(kt::Window_Exists(child));
  EXPECT_EQ(Window_Current(), 0);
  WindowCloseChild(child);  // twice: refused without harm
}

TEST_F(Windows_Menus, SplitPanesTakeADialogAndReportTheirOwnMouse) {
  Open_Main(600, 400);
  int child = 0;
  WindowOpenChild(child, {.Flags = 7, .Width = 600, .Height = 400, .Title = "Graphics in 2D"});
  int panel = 0, plot = 0;
  // The first pane gets dialog 107 and becomes current with it; the second gets 0, no dialog.
  WindowSplit(2, panel, plot, 1024, 1056, 107, 0);
  ASSERT_GT(panel, 0);
  ASSERT_GT(plot, 0);
  EXPECT_NE(panel, plot);
  EXPECT_EQ(Window_Current(), panel);
  EXPECT_EQ(Dialog_Current(), 107);
  WDialogPutString(1301, "Reading...");
  std::string text;
  WDialogGetString(1301, text);
  EXPECT_EQ(text, "Reading...");
  // The units and the sizes read below belong to the current pane, so the plot has to be selected
  // first.
  Window_Select(plot);
  Status_Bar_Parts({4500, 2500, 1500, -1});
  Status_Bar_Text(2, "x = 1");
  EXPECT_EQ(Status_Bar_Get(2), "x = 1");
  IGrUnits(-1.0, -1.0, 1.0, 1.0);
  kt::Idle(20);
  const int w = Window_Info(1), h = Window_Info(2);
  ASSERT_GT(w, 10);
  ASSERT_GT(h, 10);
  kt::Script_Begin();
  kt::Script_Step([plot, w, h] { kt::Mouse_Press(plot, w / 2, h / 2, Right_Button); });
  kt::Script_Step([] { kt::Press_Button(107, Id_OK); });
  std::vector<int> kinds, windows;
  // The 9s lie outside the units of -1 to 1, so the checks fail if no mouse message fills them in.
  float gx = 9, gy = 9;
  for (int k = 0; k < 2;) {
    int kind = 0;
    Win_Message m;
    Event_Wait(kind, m);
    // Other kinds are skipped without advancing k, so the loop ends after exactly one press and
    // one button, or two of either.
    if (kind != Mouse_Button_Down && kind != Push_Button) continue;
    kinds.push_back(kind);
    windows.push_back(m.Window_Id);
    if (kind == Mouse_Button_Down) {
      gx = m.GX;
      gy = m.GY;
      EXPECT_EQ(m.Command_Value, Right_Button);
    }
    ++k;
  }
  EXPECT_EQ(kinds, (std::vector<int>{Mouse_Button_Down, Push_Button}));
  // The button reports its dialog, 107, and not the pane that holds it.
  EXPECT_EQ(windows, (std::vector<int>{plot, 107}));
  // The width spans 2 units, so one pixel is 2/w. Halving an odd width misses the centre by half a
  // pixel: for w = 301 the press is at 150 and one pixel is about 0.0066.
  EXPECT_NEAR(gx, 0.0f, 2.0f / w + 1e-6);
  EXPECT_NEAR(gy, 0.0f, 2.0f / h + 1e-6);
  // Closing the child takes its panes and their dialog along, so no dialog is current afterwards.
  WindowCloseChild(child);
  EXPECT_FALSE(kt::Window_Exists(plot));
  EXPECT_EQ(Dialog_Current(), 0);
}

TEST_F(Windows_Menus, EventKindsSwitchedOffAreNotDelivered) {
  Open_Main();
  kt::Idle(20);
  Event_Clear();
  EXPECT_FALSE(Event_Is_Enabled(Mouse_Move));
  kt::Mouse_Move(0, 10, 10);
  kt::Mouse_Release(0, 10, 10, 1);
  Event_Enable(Mouse_Button_Down, false);
  kt::Mouse_Press(0, 5, 5, 1);
  // Starts at -1 so that the 0 for "no event" must come from the poll itself.
  int kind = -1;
  Win_Message m;
  Event_Poll(kind, m);
  EXPECT_EQ(kind, 0);
  Event_Enable(Mouse_Move, true);
  kt::Mouse_Move(0, 12, 14, Left_Bit | Ctrl_Bit);
  kt::Mouse_Move(0, 13, 15, Left_Bit);  // a run of moves gives the latest position
  Event_Poll(kind, m);
  EXPECT_EQ(kind, Mouse_Move);
  EXPECT_EQ(m.X, 13);
  // The first move held Ctrl as well; only the bits of the latest move may remain, and the next
  // poll finds the queue empty.
  EXPECT_EQ(m.Command_Value, Left_Bit);
  Event_Poll(kind, m);
  EXPECT_EQ(kind, 0);
  // Cursor shapes.
  for (int shape : {1, 3, 0}) {
    WCursorShape(shape);
    EXPECT_EQ(kt::Cursor_Shape(), shape);
  }
  EXPECT_GT(Screen_Info(1), 0);
  EXPECT_GT(Screen_Info(2), 0);
}

}  // namespace

namespace {

using namespace kit;
namespace kt = kit::testing;

class Window_Events : public kit_test::Kit_Test {};

TEST_F(Window_Events, ExposeResizeAndARepeatingTimer) {
  Open_Main(400, 300);
  int kind = 0;
  Win_Message m;
  Event_Wait(kind, m);
  EXPECT_EQ(kind, Expose) << "a window shown first asks to be drawn";
  EXPECT_EQ(m.Window_Id, 0);
  kt::Script_Begin();
  kt::Script_Step([] { kt::Resize_Window(0, 320, 180); });
  do Event_Wait(kind, m);
  while (kind != Resize);
  EXPECT_EQ(m.Window_Id, 0);
  // Value3 carries the new width and Value4 the new height.
  EXPECT_EQ(m.Value3, 320);
  EXPECT_EQ(m.Value4, 180);
  EXPECT_EQ(Window_Info(1), 320);
  EXPECT_EQ(Window_Info(2), 180);
  // The picture keeps what fits after a resize.
  Window_Clear(0x00FF00);
  kt::Resize_Window(0, 360, 200);
  EXPECT_EQ(kt::Pixel(0, 10, 10), 0x00FF00);
  Event_Enable(Timer_Expired, true);
  Timer_Start(15, 7);
  int ticks = 0;
  // Three ticks from a single start show that the timer repeats; each carries the number 7 it was
  // started with.
  while (ticks < 3) {
    Event_Wait(kind, m);
    if (kind == Timer_Expired) {
      EXPECT_EQ(m.Command_Value, 7);
      ++ticks;
    }
  }
  Timer_Stop(7);
  kt::Idle(60);
  // Messages of the second resize may still be queued and are passed over, so anything but 0 after
  // them is a stray event such as a late tick.
  Event_Poll(kind, m);
  while (kind == Resize || kind == Expose) Event_Poll(kind, m);
  EXPECT_EQ(kind, 0) << "no tick after the stop";
}

}  // namespace
