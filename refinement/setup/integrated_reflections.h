// Reflection lists of integrated-intensity runs: the primary reflections of a phase between the
// sin(theta)/lambda limits of the pattern, its satellites and lone propagation vectors, with the
// geometric factor of the UB matrix, and the copy of the phase's entries at the top of the list.
#pragma once

#include "math/small_types.h"

namespace tarnvale {

// Generates the entries of the phase in the pattern after those of the phases before it (the
// block the ordering routine expects), at most up to entry max_reflections/2 - 2 in all, sorts
// the block and copies it to the top of the list below the copies of the earlier phases
// (entry max_reflections + 1 - i for the i-th entry of the pattern). ub: the UB matrix, or null.
void Generate_Integrated_Intensity_Reflections(int pattern, int max_reflections, int phase, const quellix::Mat3f* ub);

}  // namespace tarnvale
