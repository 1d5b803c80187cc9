// The graphic Fourier program's shell on the kit: start-up, main window, its commands and the
// exit questions.
#pragma once

#include <string>

namespace lunmaris::window {

// The whole program; the first argument, when given, is the input file to show.
int Lunmaris_Main(int argc, char** argv);

void Open_Main_Window();
void Draw_Title_Screen();
void Reset_Drawing_Area();
// The naming rules of an input name: Work_Dir, Code_Name, Input_Kind and the file of its kind.
void Classify_Input_File(const std::string& name);
void Open_Input();
void Save_Input();
void Show_Fourier_Listing();
void Save_Menu_States();
void Restore_Menu_States();

}  // namespace lunmaris::window
