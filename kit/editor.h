// Text-editor windows on files and the help viewer.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// Editor flags (sums are passed).
inline constexpr int Edit_Modal = 1;      // the call returns when the window is closed; events meanwhile are dropped
inline constexpr int Edit_View_Only = 4;  // no editing
inline constexpr int Edit_Word_Wrap = 8;
inline constexpr int Edit_No_Menu = 32;
inline constexpr int Edit_No_File_Menu = 0x800000;

// Attaches a text editor to the current window, on a file (blank: an empty text), with the editor
// flags and a font code (accepted; a fixed-pitch font is always used).
void WEditFile(std::string_view file, int flags = 0, int font = 0);
// Shows a file in a view-only editor child window with the title; returns when it is closed,
// the main window current again.
void View_Text_File(std::string_view file, std::string_view title);
// Inserts text at a 1-based character position of the current window's editor (length: how
// many characters of text, all when negative).
void WEditPutTextPart(std::string_view text, int position, int length = -1);
// Item 2: the length of the current editor's text in characters. Item 1: its line count.
int Editor_Info(int item);
// The text of the current window's editor; saving it to its file.
std::string Editor_Text();
void Editor_Save();

// Shows an HTML help page (a topic anchor optional) in the kit's help window; other documents go
// to the system's viewer for their type.
void WHelpFile(std::string_view file, std::string_view topic = "");

}  // namespace kit
