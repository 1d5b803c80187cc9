// Kit start and close-down, the main window, child windows and panes, window selection and size
// queries, status bars, cursor shapes and the repeating timer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit_types.h"

namespace kit {

// Starts the kit (the settings name is accepted and ignored: the kit keeps no settings file).
// The arguments are the program's command line, for Command_Argument.
void Kit_Init(std::string_view settings_name = "", int argc = 0, char** argv = nullptr);
// Closes every window, dialog, timer and bitmap of the kit.
void Kit_Close();

// What a window opens with. Position and size -1 leave them to the kit (the main window then
// takes 80 % of the screen's width and height; a child window 80 % of the screen's width).
struct Window_Spec {
  int Flags = System_Menu | Min_Button | Max_Button;
  int X = -1, Y = -1, Width = -1, Height = -1;
  int Menu = 0;  // menu resource, 0 none
  std::string Title;
  std::vector<int> Toolbars;  // tool-bar resources by row, 0 an empty slot
  int Colours = 0;            // colour count (accepted; drawing is always in true colour)
  int Dialog = 0;             // a dialog resource as the client area
  // A child window that is a dialog-type frame of the main window, made so before it is first
  // shown: the window manager keeps it in front of the main window.
  bool Owned = false;
};

// The main window, handle 0, made the current window.
void WindowOpen(const Window_Spec& spec);
// A child window of the main window; its handle (1 or above) comes back in handle and it becomes
// the current window.
void WindowOpenChild(int& handle, const Window_Spec& spec = {});
void WindowCloseChild(int handle);
// Title of the current window.
void WindowTitle(std::string_view title);
// Splits the current window into two panes (style 1 one above the other, 2 side by side); the
// pane handles come back in first and second (-1 on failure). A pane option with bit 32 gives the
// pane its own status bar; a pane dialog number puts that dialog in the pane, and the first such
// pane and its dialog become current.
void WindowSplit(int style, int& first, int& second, int option1 = 1024, int option2 = 1024, int dialog1 = 0,
                 int dialog2 = 0, int position = -1);

// Makes a window or pane the current one (0 the main window).
void Window_Select(int handle);
int Window_Current();
// Item 1 width, 2 height of the current window's drawing area in pixels; 3 and 4 its position.
int Window_Info(int item);
// Item 1 width, 2 height of the screen in pixels.
int Screen_Info(int item);
// Clears the current window's drawing area to a packed colour (R + 256 G + 65536 B).
void Window_Clear(int rgb = 0xFFFFFF);

// Status bar of the current window: relative widths in units of which 9999 is the whole width,
// -1 for a part that takes the rest; and the text of one part (from 1).
void Status_Bar_Parts(const std::vector<int>& widths);
void Status_Bar_Text(int part, std::string_view text);
// The text of a part that labels the next one: the part is never made narrower than its text,
// whatever the share of its width, so that a narrow window does not cut the label.
void Status_Bar_Label(int part, std::string_view text);
std::string Status_Bar_Get(int part);

// Cursor shapes: 0 arrow, 1 busy, 2 text, 3 cross, 4 pointing hand, 5 size-all.
void WCursorShape(int shape);

// Repeating timer: timer events (kind Timer_Expired, Command_Value = id) every interval
// milliseconds for the window current at the start.
void Timer_Start(int interval_ms, int id = 1);
void Timer_Stop(int id = 1);

}  // namespace kit
