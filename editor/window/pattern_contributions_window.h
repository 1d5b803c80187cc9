// The Pattern Contribution dialog (168, pages 216 to 222) on the kit: the Phases dialog's
// "Contribution to Patterns" button opens it for the phase shown.
#pragma once

namespace tarnvale::editor::window {

inline constexpr int Contributions_Dialog = 168;
inline constexpr int Contributions_First_Page = 216;

void Register_Contributions_Dialog();
void Pattern_Contributions_Dialog(int iph);

}  // namespace tarnvale::editor::window
