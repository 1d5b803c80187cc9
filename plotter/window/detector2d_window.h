// The plotter's 2-D detector mode (command 40169): the child window "Graphics in 2D" with the
// control panel 165 beside a drawing pane, its modal event loop, the panel's field changes and
// push buttons, tool bar 30107, the drawing of frames, reciprocal maps and curves, the mouse
// zoom, sections and read-out, and the UB-matrix dialog 181.
#pragma once

#include <array>

#include "kit_types.h"

namespace vistrell {

inline constexpr int Detector_Panel_Dialog = 165, Numor_Progress_Dialog = 166, UB_Matrix_Dialog = 181;
inline constexpr int Detector_Toolbar = 30107;

void Register_Detector2D_Commands();

void Run_2D_Detector_Mode();
void Draw_2D_Image(float x1, float x2, float y1, float y2);
void Plot_Section_Curve();
void Mouse_2D_Event(int kind, const kit::Win_Message& m);
void Numor_Panel_Field_Changed(const kit::Win_Message& m);
void Numor_Panel_Command(int id);
void Set_Numor_Fields_State(bool enable);
void Show_Frame_Info();
void Show_Numor_Info();
void Enter_UB_Matrix();
void Menu_2D_Command(int command);
void Redraw_2D_View();
void Redraw_Detector_Image();
void Set_2D_Menu_States();
void Plot_Frame_Contour();
// The zone's surface in Surface_Window with its own loop (drag to turn, wheel to move the eye)
// until that window closes; at once, the window left open, for a zone too small.
void Plot_Zone_Surface_3D();
void Zoom_Surface_3D(float distance, const std::array<float, 16>& matrix);
// The view of the surface last drawn: its rotation and eye distance.
const std::array<float, 16>& Surface_View_Matrix();
float Surface_Eye_Distance();

}  // namespace vistrell
