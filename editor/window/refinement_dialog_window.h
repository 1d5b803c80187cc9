// The Refinement Information dialog (104) on the kit with its pattern and phase tab pages, and
// the refinement pages built so far: background points (127) and polynomial (128),
// instrumental parameters (131), micro-absorption (132), the atoms pages of every phase type,
// propagation vectors (170) and further parameters (172); the hkl shifts (199) and integrated
// intensities (194) pages are in shift_intensity_windows. The main dialog's "Refinement" button
// opens it.
#pragma once

namespace tarnvale::editor::window {

// A label at the top of each page shows its run-time title.
inline constexpr int Page_Title_Label = 1900;

void Register_Refinement_Dialogs();
void Edit_Refinement_Dialog();

// The pages of the tab buttons, run modally inside dialog 104's loop. The background page of a
// pattern by its Nba and the atoms page of a phase by its Jbt (none for the values without a
// page); both make dialog 104 current again on return.
void Open_Background_Page(int pattern);
void Open_Atoms_Page(int phase);
void Edit_Ref_Micro_Absorption(int pattern);
void Edit_Ref_Propagation_Vectors(int phase);

}  // namespace tarnvale::editor::window
