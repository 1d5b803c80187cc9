// The General Information dialog (103) and the Simulated Annealing Options dialog (146) on the
// kit: their tables and their event loops over the headless fills and stores.
#pragma once

namespace tarnvale::editor::window {

inline constexpr int General_Dialog = 103;
inline constexpr int Annealing_Dialog = 146;
inline constexpr int Annealing_Button = 1040;

void Register_General_Dialogs();
// Runs dialog 103 until OK or Cancel (an OK marks the model changed).
void Edit_General_Information();
// Runs dialog 146 until OK or Cancel.
void Edit_Annealing_Options();

}  // namespace tarnvale::editor::window
