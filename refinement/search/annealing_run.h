// The simulated-annealing run: every phase of a pattern whose observations are integrated
// intensities is searched in turn, with the run's files and listings, in place of the
// least-squares cycles.
#pragma once

#include "base/step_status.h"

namespace tarnvale {

// Searches the phases with |Irf| 4 of the pattern with the n search parameters of the limits
// block. Control values that would divide by zero are refused through the stop box; a phase that
// cannot be searched is passed over with its reason on the screen, the listing and the summary.
// Each searched phase ends with its best configuration in the model and its cost over all its
// reflections as its Bragg R-factor for the pattern. Cycles_Failed when the search ended with a
// number that is not finite (the run stops, named as the cycles do, without configuration or final
// output), else Done.
[[nodiscard]] Step_Status Run_Simulated_Annealing(int& pattern, int& n);

}  // namespace tarnvale
