// The data-reduction front end's window: menu 30001 with its File, Run, View and Help commands,
// dialog 102 (general, reflection, magnetic and twin information) as the main window's content,
// the status bar, the run of sorbane and the result views.
#pragma once

#include <string>

namespace wsorbane::window {

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Dialog = 102;
inline constexpr int Matrix_Template = 101;
inline constexpr int About_Dialog = 104;

inline constexpr int Cmd_New = 40002, Cmd_Open = 40003, Cmd_Save = 40005, Cmd_Print = 40006, Cmd_Exit = 40007,
                     Cmd_Run = 40008, Cmd_Manual = 40010, Cmd_About = 40011, Cmd_View_Out = 40012, Cmd_View_Red = 40013,
                     Cmd_View_Rej = 40014, Cmd_View_Int = 40015;

void Register_Resources();
void Put_Red_Data();
// The dialog into Red_Input with its checks; false (after the error box) when one fails.
bool Get_Red_Data();
void Red_Field_Changed(int field, int focus_field);
void Red_Menu_Command(int command);
std::string Last_Viewed_File();
int Wsorbane_Main(int argc, char** argv);

}  // namespace wsorbane::window
