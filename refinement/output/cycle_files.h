// The files the least-squares cycles write on the way, which the driver hands the cycles as their
// writers (Cycle_Writers, cycle/lsq_cycles.h): the 3-D viewer scene of every phase after a cycle
// and the control file <code>.new of the state a stop keeps.
#pragma once

#include "cycle/lsq_cycles.h"

namespace tarnvale {

// The 3-D viewer structure file of every phase after a cycle (Ls2 = 5): the run's code and the
// phase number; a magnetic phase whose tag "magph" j appears in the title of an earlier phase is
// written into that phase's file.
void Write_Cycle_Scenes();

// The model as it stands written as the control file <code>.new, the control file read left as
// it was; false when it could not be written (the run error says why).
[[nodiscard]] bool Write_Kept_State_File();

// The writers of a run's cycles: these two.
Cycle_Writers Run_Cycle_Writers();

}  // namespace tarnvale
