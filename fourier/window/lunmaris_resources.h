// The graphic Fourier program's resources: command numbers, menu 30001, tool bars 30101 (main
// window), 30102 and 30103 (map window), the running notice 107 and the About box 113.
#pragma once

namespace lunmaris::window {

// Fixes the numbers by which resources and commands are known throughout the program. The tables
// in Register_Lunmaris_Resources attach them to menus and buttons, and the event loop in
// Lunmaris_Main switches on the main window's commands, so each command number must stay unique.
inline constexpr int Main_Menu = 30001, Main_Toolbar = 30101, Map_Toolbar_1 = 30102, Map_Toolbar_2 = 30103;
inline constexpr int Running_Dialog = 107, About_Dialog = 113;

// Main window.
inline constexpr int Cmd_File = 40001, Cmd_Edit = 40011, Cmd_Calculations = 40021, Cmd_Help_Menu = 40023;
// Cmd_Exit in the File menu and Cmd_Quit on the bar have separate numbers but lead to the same
// exit.
inline constexpr int Cmd_New = 40025, Cmd_Open = 40026, Cmd_Save = 40027, Cmd_Print_File = 40028, Cmd_Exit = 40007;
// Each of these nine needs a case in Lunmaris_Main and a page in Edit_Command.
inline constexpr int Cmd_Title = 40010, Cmd_Data_Files = 40017, Cmd_Cell = 40013, Cmd_Space_Group = 40014,
                     Cmd_Atoms = 40009, Cmd_List = 40019, Cmd_Fourier_Procedure = 40015, Cmd_Reflections = 40012,
                     Cmd_Scan_Peaks = 40020;
inline constexpr int Cmd_Fourier_Program = 40005, Cmd_Output_Fourier = 40008, Cmd_Plot = 40022, Cmd_Help = 40029,
                     Cmd_About = 40016, Cmd_Quit = 40024;

// Map window.
inline constexpr int Cmd_Background = 40002, Cmd_Foreground = 40003, Cmd_Animate = 40004, Cmd_Perspective = 40006,
                     Cmd_Pointer = 40030, Cmd_Peaks = 40032, Cmd_Leave_Map = 40033, Cmd_Direction = 40034,
                     Cmd_Limits = 40035, Cmd_Layer_Up = 40036, Cmd_Layer_Down = 40037, Cmd_Plane = 40038,
                     Cmd_Print_View = 40040, Cmd_Metafile = 40041, Cmd_PostScript = 40042, Cmd_Ascii = 40043,
                     Cmd_Reset = 40044, Cmd_Levels = 40047, Cmd_Add_Layers = 40048, Cmd_Legend = 40049,
                     Cmd_Contour_2D = 40072, Cmd_Filled_2D = 40074, Cmd_Contour_3D = 40075, Cmd_Isosurface = 40076;

// About box fields.
inline constexpr int About_Date_Field = 1058, About_Version_Field = 1033;

// Must run before Open_Main_Window, which refers to the menu and tool bar by number.
void Register_Lunmaris_Resources();

}  // namespace lunmaris::window
