// Driving the kit by a script of user actions, and inspecting its windows: for the tests of the
// kit and of the window programs (under the offscreen platform).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kit::testing {

// Installs a script: each step runs when an event call (or a nested loop: modal dialog, box,
// chooser) finds nothing to deliver. When the steps run out, on_end runs (by default a close
// request of the main window is queued, so that a program under test ends).
void Script_Begin(std::function<void()> on_end = nullptr);
void Script_Step(std::function<void()> step);
void Script_End();
// Serves the windows for a while (for a step that waits for a timer, as a user would).
void Idle(int milliseconds);

// User actions, each done on the real widgets (so the kit's own handlers report them).
void Choose_Menu(int window, int item);                              // a menu item or tool-bar button
void Click_Toolbar_Button(int window, int item);                     // the tool-bar button, not its menu item
void Hover_Menu(int window, int item);                               // the pointer rests on a menu item
void Type_Into_Field(int dialog, int field, std::string_view text);  // focus there, type the text
void Enter_Field(int dialog, int field);                             // focus moves into the field
void Click_Field(int dialog, int field);  // a click in the middle of the field (not for option lists)
void Press_Button(int dialog, int button);
void Click_Check_Box(int dialog, int field);
void Choose_Option(int dialog, int field, int entry);  // option list or list box, from 1
void Move_Track_Bar(int dialog, int field, int value);
void Choose_Tab(int dialog, int tab, int page);
void Choose_Tree_Node(int dialog, int field, int position);  // position from 1, as put
void Edit_Grid_Cell(int dialog, int grid, int column, int row, std::string_view text);
void Click_Grid_Check_Box(int dialog, int grid, int column, int row);
void Select_Grid_Cell(int dialog, int grid, int column, int row);
void Close_Window(int window);     // the close box of a window or dialog
void Activate_Window(int window);  // a click on a window's frame: the window manager activates it
// Mouse in pixels of a window's drawing area: press, move and release of a button (1 to 3), and
// a wheel step (up true: button 4).
void Mouse_Press(int window, int x, int y, int button, bool ctrl = false, bool shift = false);
void Mouse_Move(int window, int x, int y, int buttons_held = 0);
void Mouse_Release(int window, int x, int y, int button);
void Mouse_Wheel(int window, int x, int y, bool up);
// A wheel step with the pointer over the middle of a dialog field (up true: away from the user),
// and the vertical scroll position of the page of fields that holds it (0 at the top).
void Wheel_Over_Field(int dialog, int field, bool up);
void Wheel_Over_Grid_Cell(int dialog, int grid, int column, int row, bool up);
int Field_Page_Scroll(int dialog, int field);
// Answers of the open message box (1 OK/Yes, 2 Cancel/No) and of the open chooser (a path, or
// empty to cancel; a colour as packed RGB, -1 to cancel).
void Answer_Box(int button);
void Answer_File(std::string_view path);
void Answer_Files(const std::vector<std::string>& paths);
void Answer_Colour(int rgb);
bool Box_Open();
std::string Box_Text();
std::string Box_Title();
// The title and the filter (the chooser's own form, "Data Files (*.dat *.xy)", one entry a line)
// of the open file chooser; empty when none is open.
std::string Chooser_Title();
std::string Chooser_Filter();

// Inspection.
long Paint_Count(int window);
void Request_Repaint(int window);
// Repaint requests for a window every interval_ms while the event loop runs (as exposes would
// come), until stopped; one ticker at a time.
void Start_Repaint_Ticker(int window, int interval_ms);
void Stop_Repaint_Ticker();
// A picture file of one colour (0xRRGGBB) in the format its extension names, written by the
// kit's own picture writers.
bool Write_Solid_Picture(const std::string& file, int width, int height, int rgb);
// A picture of a dialog (by resource number) or of a window's frame (by handle, 0 the main
// window) as shown now, in the format the file's extension names; false when there is none.
bool Save_Screen_Picture(int dialog_or_window, const std::string& file, bool dialog = true);
bool Window_Exists(int window);
bool Window_Visible(int window);
// How often the kit showed a window's frame since it opened (-1 for no window), and whether at
// its first show it was a dialog-type window of the main window, kept in front of it.
int Window_Shows(int window);
bool Window_Owned_At_First_Show(int window);
int Active_Window();  // the handle of the active window, -1 when no window of the kit is active
// From the call on, counts how often the window's frame is hidden and how many mouse presses
// reach its widgets (what filters installed later let through); a new call starts again.
void Watch_Window(int window);
int Watched_Hides(int window);
int Watched_Presses(int window);
// Where things are on the screen, in pixels (x, y, width, height; all 0 when there is none): a
// window's frame, a dialog's frame (field 0) or one of its fields.
std::array<int, 4> Window_Screen_Rect(int window);
std::array<int, 4> Field_Screen_Rect(int dialog, int field);
// The screen's available area, the dialogs registered (by resource number), whether one is loaded
// now, the push buttons a loaded dialog shows (in resource order), and the
// smallest size a window's frame can be given.
std::array<int, 4> Available_Screen_Rect();
std::vector<int> Registered_Dialogs();
bool Dialog_Loaded(int dialog);
std::vector<int> Shown_Push_Buttons(int dialog);
std::array<int, 2> Window_Minimum_Size(int window);
std::string Window_Title_Of(int window);
std::string Menu_Caption(int window, int item);
// The captions from the menu bar down to a menu item, joined by " > " ("&File > Export > Free
// Format File (.dat)"); empty when the window's menu has no such item.
std::string Menu_Path(int window, int item);
bool Toolbar_Button_Enabled(int window, int item);
bool Toolbar_Button_Checked(int window, int item);
std::string Toolbar_Button_Text(int window, int item);  // the text the button shows
int Toolbar_Button_Count(int window);
// The tool-bar resource in a row (from 1) of a window, 0 for an empty or missing row.
int Toolbar_In_Row(int window, int row);
std::string Help_Text();  // plain text of the help window, blank when none is open
bool Dialog_Visible(int dialog);
// The title a loaded dialog's window shows; the captions of its label and group controls (its
// tab pages' too) in the order they were made; the label of a grid's row.
std::string Dialog_Title(int dialog);
std::vector<std::string> Shown_Captions(int dialog);
std::string Grid_Row_Label(int dialog, int grid, int row);
bool Field_Enabled(int dialog, int field);
bool Field_Read_Only(int dialog, int field);
bool Field_Fixed_Pitch(int dialog, int field);  // the font the field shows has a fixed pitch
// The part of a one-line text field's text that is in sight in the field now.
std::string Field_Shown_Text(int dialog, int field);
// A dialog shown now (its tab pages too): how many of its scrolled areas of fields scroll inside
// another that scrolls as well, and the grid column headers whose text is wider than their
// column ("grid/column: header").
int Doubly_Scrolled_Areas(int dialog);
std::vector<std::string> Cut_Grid_Headers(int dialog);
int Grid_Cell_Foreground(int dialog, int grid, int column, int row);
std::string Grid_Cell_Tip(int dialog, int grid, int column, int row);  // the hint of its edit template
// The line editor a user gets on the cell: its placeholder text and its maximum length (false when
// the cell opens no line editor).
bool Grid_Cell_Editor(int dialog, int grid, int column, int row, std::string& placeholder, int& max_length);
int Status_Part_Width(int window, int part);
// The status-bar parts (from 1) whose text does not fit their width: "part: text".
std::vector<std::string> Cut_Status_Parts(int window);
// The help text the status bar shows for the menu item under the pointer (blank when none).
std::string Status_Message(int window);
// The background colour a field shows (packed RGB), and the size of a picture control's picture.
int Field_Background(int dialog, int field);
int Picture_Width(int dialog, int field);
// Resizes a window's drawing area, as a user dragging its frame would.
void Resize_Window(int window, int width, int height);
int Cursor_Shape();
// How many errors the kit has reported so far (its "kit: ..." lines on standard error), and the
// last one's text.
int Error_Count();
std::string Last_Error_Text();
// The drawing area's image pixel (packed RGB) at x, y; a bitmap's pixel.
int Pixel(int window, int x, int y);
int Bitmap_Pixel(int bitmap, int x, int y);
// The texts drawn on any target while the record is on, each with the box of its ink in the
// target's pixels (y downwards), so that a test sees where titles, labels and numbers fell.
// Turning the record on or off empties it.
struct Drawn_Text {
  std::string Text;
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
void Record_Drawn_Texts(bool on);
std::vector<Drawn_Text> Drawn_Texts();

}  // namespace kit::testing
