// The main plot's mouse in its normal mode (read-out, zoom, spectral lines, live reflections,
// click list, pointed pattern, calculation picks) and the click list of found reflections.
#pragma once

#include "mouse_picks.h"

namespace vistrell {

void MouseMovement_Plot();
// Puts the lines of the PRF reflections idx[1..n] in front of the clipboard dialog's text
// (loading the dialog modeless at 200, 100 first).
void Show_Found_Reflections(int n, const Found_Indices& idx);
// Makes MouseMovement_Plot the main window's mouse behaviour in the normal mode and routes the
// picks' messages to the boxes and the status bar.
void Install_Mouse_Plot();

}  // namespace vistrell
