// The window forms of the run's messages: screen lines appended to the text pane, the
// "Stop/Warning Box" and the "Error Message" box shown by the kit, the live plot installed.
#pragma once

#include <string_view>

namespace tarnvale::window {

// Appends one line to the text pane's editor (the current window is kept) and lets the windows
// repaint.
void Append_Text_Pane_Line(std::string_view line);
// Installs the text pane as the screen-line writer, the kit's boxes as the message backend and
// the window live plot as the cycle driver's drawer. The control-file reader's question keeps
// its blank answer: the window build never waits for one.
void Install_Window_Forms();

}  // namespace tarnvale::window
