// The Refinement Information dialog (104) on the kit with its pattern and phase tab pages, and
// the refinement pages built so far: background points (127) and polynomial (128),
// instrumental parameters (131), micro-absorption (132), propagation vectors (170) and further
// parameters (172). The main dialog's "Refinement" button opens it.
#pragma once

namespace tarnvale::editor::window {

// A label at the top of each page shows its run-time title.
inline constexpr int Page_Title_Label = 1900;

void Register_Refinement_Dialogs();
void Edit_Refinement_Dialog();

}  // namespace tarnvale::editor::window
