// The multipliers of refinement codes that the run has changed by itself: those its guards
// halved (a parameter held within its physical range), listed at the end of the cycles, and
// those too small for the code itself, written as the smallest multiplier the code holds rather
// than as a code of multiplier 0 (a parameter that no calculated point depends on, which stops
// the next run at its singular matrix).
#pragma once

#include <string>
#include <vector>

namespace tarnvale {

// Forgets the halvings of an earlier run.
void Clear_Halved_Multipliers();

// Parameter `number` had its multiplier halved from `before` to `after` by a guard.
void Note_Halved_Multiplier(int number, float before, float after);

// One line per halved parameter, in parameter order: its name, how often it was halved and
// its multiplier before the first and after the last halving; a heading line first, or none.
std::vector<std::string> Halved_Multiplier_Lines();

// The multiplier to write for parameter `number` (its code not 0): `multiplier` itself (the code
// field of the control file takes the decimals that keep a multiplier that is not 0), or, when it
// is not 0 but so small that the code 10 number + |multiplier| is 10 number in single precision,
// the smallest multiplier of its sign that the code holds, with a warning line on the screen and
// the listing naming the parameter and its multiplier.
float Written_Multiplier(int number, float multiplier);

}  // namespace tarnvale
