// The main plot's mouse in its normal mode (read-out, zoom, spectral lines, live reflections,
// click list, pointed pattern, calculation picks) and the click list of found reflections.
#pragma once

#include "mouse_picks.h"

namespace vistrell {

void MouseMovement_Plot();
// The pointer of the current mouse message in window units (gx, gy) and in the plot units of the
// graph as last drawn (x, y); and the conversions between the two.
void Pointer_Position(float& gx, float& gy, float& x, float& y);
void Window_To_Plot(float gx, float gy, float& x, float& y);
void Plot_To_Window(float x, float y, float& gx, float& gy);
// Puts the lines of the PRF reflections idx[1..n] in front of the clipboard dialog's text
// (loading the dialog modeless at 200, 100 first).
void Show_Found_Reflections(int n, const Found_Indices& idx);
// Makes MouseMovement_Plot the main window's mouse behaviour in the normal mode and routes the
// picks' messages to the boxes and the status bar.
void Install_Mouse_Plot();

// The special modes: pan (MoveMode 1), excluded-region band (2), shift (3), scaling Y (4) and X
// (5) of the selected profiles, and the 3-D view angles; installed as the window's behaviours.
void MouseMovement_DragPlot();
void MouseMovement_SelExclReg();
void MouseMovement_OffsetAlign();
void Mouse_Scale_X();
void Mouse_Scale_Y();
void Set_3D_View_Angles();
void Install_Mouse_Modes();

}  // namespace vistrell
