// The bond-valence front end's window: menu 30001, dialog 101 as the main window's content with
// its atom, parameter and viewer-command grids, the operator list (dialog 107), the event loop
// with its commands, the runs of draskel and VESTA and the result views.
#pragma once

#include <string>

namespace wdraskel::window {

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Dialog = 101;
inline constexpr int Running_Dialog = 105;
inline constexpr int Operators_Dialog = 107;

// Menu commands.
inline constexpr int Cmd_Run = 40002, Cmd_Run_Vesta = 40015, Cmd_Help = 40003, Cmd_Exit = 40004, Cmd_New = 40005,
                     Cmd_Open = 40006, Cmd_Import = 40013, Cmd_Save = 40008, Cmd_Save_As = 40009, Cmd_File_Exit = 40011,
                     Cmd_View_Bvs = 40007, Cmd_View_Restraints = 40010, Cmd_View_Summary = 40014;

void Register_Resources();
void Put_BV_Data();
void Get_BV_Data();
void Update_Grid_Rows(int field);
// The file shown by the last result view (blank when none was shown).
std::string Last_Viewed_File();
int Wdraskel_Main(int argc, char** argv);

}  // namespace wdraskel::window
