// The symmetry calculator's window: dialog 102 as the main window's content with the operator
// grid, the event loop and the buttons.
#pragma once

namespace symcalc::window {

inline constexpr int Main_Dialog = 102;

void Register_Symcalc_Dialog();
int Symcalc_Main(int argc, char** argv);

}  // namespace symcalc::window
