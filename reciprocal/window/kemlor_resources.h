// Menu, tool bars and dialogs of the reciprocal-space viewer as kit resource tables, with the
// command numbers the handlers dispatch on.
#pragma once

namespace reciprocal::window {

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;   // always shown, first row
inline constexpr int Plane_Toolbar = 30102;  // second row while the plane plot is shown
inline constexpr int Space_Toolbar = 30103;  // second row while the 3-D view is shown
inline constexpr int About_Dialog = 122;
inline constexpr int Zone_Axis_Dialog = 105;
inline constexpr int Space_Group_Dialog = 109;
inline constexpr int Resolution_Dialog = 110;
inline constexpr int Unit_Cell_Dialog = 111;
inline constexpr int Cells_Settings_Dialog = 106;
inline constexpr int ED_Planes_Dialog = 112;
inline constexpr int Dynamic_Cell_Dialog_Id = 115;
inline constexpr int XYZ_Limits_Dialog = 116;
inline constexpr int Circles_Dialog = 103;
// The Exit button of the modeless dialogs 106 and 112, and the "Calculate Cell" button of 112.
inline constexpr int Id_Exit = 1037, Id_Calculate_Cell = 1066;

// Command numbers of the menu and the tool bars.
enum Command : int {
  Cmd_About = 40005,
  Cmd_Help = 40006,
  Cmd_Open = 40007,
  Cmd_Export_PostScript = 40008,
  Cmd_Export_Metafile = 40009,
  Cmd_Close = 40010,
  Cmd_Resolution_Circles = 40012,
  Cmd_I_Obs = 40013,
  Cmd_I_Calc = 40014,
  Cmd_I_Difference = 40017,
  Cmd_Open_In_Editor = 40018,
  Cmd_Change_Cells = 40019,
  Cmd_Change_Space_Group = 40020,
  Cmd_Change_D_Min = 40021,
  Cmd_List_Reflections = 40022,
  Cmd_ED_Plane_Angles = 40023,
  Cmd_Dynamic_Cell = 40024,
  Cmd_XYZ_Limits = 40025,
  Cmd_Determine_Cell = 40027,
  Cmd_View_B = 40101,
  Cmd_View_C = 40102,
  Cmd_View_User = 40103,
  Cmd_Layer_Up = 40104,
  Cmd_Observed = 40105,
  Cmd_Absences = 40106,
  Cmd_Print = 40107,
  Cmd_Help_Button = 40108,
  Cmd_Reciprocal_Cell = 40109,
  Cmd_Layer_Down = 40110,
  Cmd_Circles_On = 40111,
  Cmd_View_3D = 40112,
  Cmd_Exit = 40113,
  Cmd_View_A = 40114,
  Cmd_Edit_Input = 40115,
  Cmd_Rotate_Z = 40116,
  Cmd_View_2D = 40117,
  Cmd_Rotate_XY = 40118,
  Cmd_Zoom = 40119,
  Cmd_Translate = 40120,
  Cmd_New_Centre = 40122,
};

// Registers the menu, the three tool bars and the about box with the kit.
void Register_Viewer_Resources();

}  // namespace reciprocal::window
