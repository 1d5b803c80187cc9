// The Quick View PRF window (child window, tool bar 30105, progress dialog 120).
#pragma once

namespace vistrell {

void Open_Quick_View_Window();
void ihand_winqvprf();
void Draw_Quick_View_Plot(float x1, float x2, float y1, float y2);
void Show_Quick_View_Start_Screen();
void Draw_Quick_View_Excluded_Regions(float x1, float x2, float y1, float y2);
// The range drawn last.
void Quick_View_Displayed_Range(float& x1, float& x2, float& y1, float& y2);
// The window's handler in the message loop and the command "Quick View PRF".
void Install_Quick_View();

}  // namespace vistrell
