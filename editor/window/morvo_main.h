// The editor's main program: start-up with the optional control file of the command line, the
// main window with menu 30001 and dialog 181, the event loop and its dispatch, and the end.
#pragma once

#include <functional>
#include <map>

namespace tarnvale::editor::window {

// Runs the editor until the user ends it; returns the process's exit status.
int Editor_Main(int argc, char** argv);

// The main window's parts.
void Update_Status_Bar();
void Show_Run_Picture();
void Set_File_Menu_State(bool on);
void Set_Main_Buttons_State(bool on);
void Build_User_Tools_Menu();
void Show_About_Box();
// Installs the kit's choosers, boxes, menu and button states, text window and program start as
// the file commands' hooks.
void Install_Window_Hooks();

// The menu commands of the main window by command number.
const std::map<int, std::function<void()>>& Menu_Commands();

}  // namespace tarnvale::editor::window
