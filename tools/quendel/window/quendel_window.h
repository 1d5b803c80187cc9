// The space-group checker's window: dialog 102 shown modeless over a hidden main window, its
// transfers, Browse, help and Run, and the program's main routine.
#pragma once

#include <string>

namespace quendel::window {

inline constexpr int Main_Dialog = 102;

void Register_Check_Dialog();
// Start-up: the kit, the operating system's kind and separator, the suite directory, the working
// directory, the defaults and the space-group information table.
void Init_Check_Program(int argc, char** argv);
// The first argument as control file (and directory).
void Get_Check_Argument(int argc, char** argv);
void Fill_Check_Dialog();
// Reads the settings back on Run; false (and blocked) when they cannot be used.
bool Read_Check_Dialog();
// Puts what a chosen reflection file tells into the dialog.
void Show_Reflection_Preview(const std::string& chosen);
// Reads the control file when one was named, shows the dialog and handles its events until Exit
// or a close request; false when the control file stopped the program.
bool Check_Dialog_Loop();
int Check_Program_Main(int argc, char** argv);

}  // namespace quendel::window
