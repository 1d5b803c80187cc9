// The structure-plot input file (.sch) of a phase, in the two keyword forms chosen by Jvi.
#pragma once

namespace tarnvale {

// Writes the .sch file of phase `phase` (Jvi 1: ATOM/SYMM/DUPL form; Jvi 2: SPGR form).
void Write_Structure_Plot_File(int phase);

}  // namespace tarnvale
