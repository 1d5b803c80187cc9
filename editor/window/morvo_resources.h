// The resource tables of the editor's window: menu 30001 and the main dialog 181, with the
// command numbers the main window dispatches.
#pragma once

namespace tarnvale::editor::window {

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Dialog = 181;
inline constexpr int Main_Picture = 1287;
inline constexpr int Credit_Line = 1389;

// Menu commands.
inline constexpr int Menu_New = 40006, Menu_Open = 40007, Menu_Close = 40041, Menu_Save = 40008, Menu_Save_As = 40009,
                     Menu_Reload = 40036, Menu_Print = 40022, Menu_Exit = 40012, Menu_Top_Exit = 40005,
                     Menu_Editor = 40002, Menu_Unsaved = 40037, Menu_Helvox = 40038, Menu_Wendral = 40039,
                     Menu_Tarnvale = 40013, Menu_Valdice = 40040, Menu_User_Defined = 40042, Menu_First_Tool = 40043,
                     Menu_Cif = 40015, Menu_Ins = 40017, Menu_Simple = 40018, Menu_Irf_Template = 40045,
                     Menu_Manual = 40020, Menu_About = 40021;
inline constexpr int Menu_View_Pcr = 40023, Menu_View_Out = 40025;

// The main dialog's buttons, in the order they are greyed and enabled together.
inline constexpr int Button_General = 1002, Button_Patterns = 1004, Button_Phases = 1005, Button_Refinement = 1030,
                     Button_Constraints = 1457, Button_Restraints = 1006, Button_Output = 1008;

// Registers the tables with the kit.
void Register_Editor_Resources();

}  // namespace tarnvale::editor::window
