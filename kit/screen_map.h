// The screen map: where the program's windows and controls are on the screen, written to a file
// for the tests that drive the real programs with real input on an X server.
#pragma once

namespace kit {

// Installs the map writer when TARNVALE_KIT_SCREEN_MAP names a file (otherwise does nothing);
// the map is that name followed by a dot and the process number.
// After every show, hide, move or resize of a widget the file is rewritten (once per turn of the
// event loop, through a temporary file renamed over it) with one line per shown top-level window
//   window <native id> <x> <y> <width> <height> <inner x> <inner y> <inner width> <inner height> <title>
// followed by one line per control of that window
//   control <field id or 0> <kind> <x> <y> <width> <height> <visible> <caption>
// in screen pixels (a control's place from its window's inner place in the same map); kind is
// button, field (a text field or a grid), option (an option list), spin (a spin box), slider (a
// track bar), label, menu (an item of the menu bar or of an open menu, visible meaning enabled),
// canvas (a window's drawing area, with the window's handle in place of the field id), text (a
// message box's text, as its caption), tab (a tab of a tab bar, by its caption), cell (a grid's
// cell: the grid's field id, and after visible the row and column, from 1, before the cell's
// text) or other; controls not shown (hidden, on a tab page behind) are left
// out, and visible is 1 when some of the control can be seen or scrolled to (not clipped by its
// window or by a frame that cannot scroll).
void Install_Screen_Map();

}  // namespace kit
