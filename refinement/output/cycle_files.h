// The files the least-squares cycles write on the way, which the driver hands the cycles as their
// writers (Cycle_Writers, cycle/lsq_cycles.h): the 3-D viewer scene of every phase after a cycle
// and the control file <code>.new of the state a stop keeps.
#pragma once

#include <vector>

#include "cycle/lsq_cycles.h"

namespace tarnvale {

// The 3-D viewer structure file of every phase after a cycle (Ls2 = 5): the run's code and the
// phase number; a magnetic phase whose tag "magph" j appears in the title of an earlier phase is
// written into that phase's file.
void Write_Cycle_Scenes();

// The Irf of a profile-matching phase in a pattern as the control file gave it, before the set-up
// made it 2 (the reflection file the final output writes).
struct Read_Reflection_Source {
  int phase = 0, pattern = 0, irf = 0;
};

// The sources of the reflections of every profile-matching phase in every pattern, taken right
// after the control file is read.
std::vector<Read_Reflection_Source> Profile_Matching_Sources();

// The model as it stands written as the control file <code>.new, the control file read left as
// it was; false when it could not be written (the run error says why). A run that stops in its
// cycles writes no reflection file: each profile-matching phase is written with the source it was
// read with, generated (Irf 0) or the file it read (left as it was), so that the kept file runs.
[[nodiscard]] bool Write_Kept_State_File(const std::vector<Read_Reflection_Source>& sources);

// The writers of a run's cycles: these two, the kept state with the sources of the file read.
Cycle_Writers Run_Cycle_Writers(std::vector<Read_Reflection_Source> sources);

}  // namespace tarnvale
