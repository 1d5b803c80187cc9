// The Output Information dialog (326 with its general and pattern pages) on the kit, behind the
// main dialog's "Output" button.
#pragma once

namespace tarnvale::editor::window {

inline constexpr int Output_Dialog_Id = 326;
inline constexpr int Output_General_Tab = 108, Output_Pattern_Tab = 327;

void Register_Output_Dialog();
void Output_Dialog();

}  // namespace tarnvale::editor::window
