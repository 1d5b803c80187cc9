// The profile data page (dialog 300, tab pages 304, 303 and 109) on the kit, opened from the
// Patterns dialog with the pattern number.
#pragma once

namespace tarnvale::editor::window {

inline constexpr int Profile_Dialog = 300;
inline constexpr int Profile_File_Page = 304, Profile_Radiation_Page = 303, Profile_Shape_Page = 109;

void Register_Profile_Dialog();
void Edit_Profile_Data(int& pattern);

}  // namespace tarnvale::editor::window
