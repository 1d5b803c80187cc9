// The magnetic-symmetry calculator's window: dialog 102 as the main window's content, dialog 103
// for the list by crystal system, the event loop and the buttons.
#pragma once

namespace vandrelix::window {

inline constexpr int Main_Dialog = 102, Selection_Dialog = 103;

void Register_Calculator_Dialogs();
void Open_Calculator_Window();
// Loads the database and runs the loop until a close request or Exit; false when the database
// cannot be loaded.
bool Run_Calculator_Loop();
void Handle_Calculator_Button(int button);
int Magnetic_Calculator_Main(int argc, char** argv);

}  // namespace vandrelix::window
