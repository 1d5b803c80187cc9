// The launcher's window program: main routine, toolbar window, event loop and dialogs.
#pragma once

#include <string>

namespace tarnvale::launcher::window {

// The program's entry: settings, start argument, window, loop, settings written, kit closed.
int Launcher_Main(int argc, char** argv);
void Open_Toolbar_Window();
void Toolbar_Event_Loop();
void About_Dialog();
void Settings_Dialog();
void Dimensions_Dialog();
void Converter_Dialog();
void Buffer_File_Dialog();
void Run_Script_Dialog();
// The kit's calls as the launcher's hooks.
void Install_Window_Hooks();

}  // namespace tarnvale::launcher::window
