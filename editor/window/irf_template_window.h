// The template dialog of instrumental resolution files (305, pages 310, 309 and 308) on the kit:
// its tables, its event loop, and the moves between its fields and the template's values.
#pragma once

namespace tarnvale::editor::window {

inline constexpr int IRF_Dialog = 305;
inline constexpr int IRF_CW_Page = 310, IRF_TOF_Page = 309, IRF_Table_Page = 308;

void Register_IRF_Template_Dialog();
// Runs dialog 305 until "Exit".
void IRF_Template_Dialog();

}  // namespace tarnvale::editor::window
