// The diffraction geometry and resolution page (dialog 302, tab pages 121 and 301) on the kit,
// opened from the Patterns dialog with the pattern number.
#pragma once

namespace tarnvale::editor::window {

inline constexpr int Geometry_Dialog = 302;
inline constexpr int Geometry_IRF_Page = 121, Geometry_Corrections_Page = 301;

void Register_Geometry_Dialog();
void Edit_Pattern_Geometry(int& pattern);

}  // namespace tarnvale::editor::window
