// The Background Information dialog (118) and the excluded-regions dialog (119) on the kit,
// opened from the Patterns dialog with the pattern number.
#pragma once

namespace tarnvale::editor::window {

inline constexpr int Background_Dialog = 118;
inline constexpr int Excluded_Dialog = 119;

void Register_Background_Dialogs();
void Edit_Background_Type(int& pattern);
void Edit_Excluded_Regions(int& pattern);

}  // namespace tarnvale::editor::window
