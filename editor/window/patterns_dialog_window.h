// The Patterns dialog (107) on the kit: the main dialog's "Patterns" button opens it; its page
// buttons open the pattern's dialogs.
#pragma once

namespace tarnvale::editor::window {

inline constexpr int Patterns_Dialog = 107;

void Register_Patterns_Dialog();
void Edit_Patterns();

}  // namespace tarnvale::editor::window
