// Two refinement pages of a phase in a pattern on the kit, opened from the phase tab pages of the
// Refinement Information dialog (104): the hkl shift parameters (dialog 199 with its tabs 130
// "Shift Axis Vector", 207 "Rules for Shifts on Bragg Pos." and 261 "General Shift Formulation")
// and the integrated intensities (dialog 194). Both make dialog 104 current again on return.
#pragma once

namespace tarnvale::editor::window {

// The dialog tables of both pages and of the three tabs; called by Register_Refinement_Dialogs.
void Register_Shift_Intensity_Dialogs();

void Edit_Ref_Hkl_Shifts(int phase, int pattern);
void Edit_Ref_Integrated_Intensities(int phase, int pattern);

}  // namespace tarnvale::editor::window
