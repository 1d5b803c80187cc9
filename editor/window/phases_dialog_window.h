// The Phases dialog (101) on the kit: the main dialog's "Phases" button opens it.
#pragma once

namespace tarnvale::editor::window {

inline constexpr int Phases_Dialog = 101;

void Register_Phases_Dialog();
void Edit_Phases();

}  // namespace tarnvale::editor::window
