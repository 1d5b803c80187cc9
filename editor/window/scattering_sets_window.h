// The user scattering sets dialog (122) on the kit, opened from the Patterns dialog with the
// pattern number.
#pragma once

namespace tarnvale::editor::window {

inline constexpr int Scattering_Dialog = 122;

void Register_Scattering_Dialog();
void Edit_Scattering_Sets(int& pattern);

}  // namespace tarnvale::editor::window
