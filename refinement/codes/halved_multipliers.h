// The multipliers of refinement codes that the run has changed by itself: those its guards
// halved (a parameter held within its physical range), listed at the end of the cycles, and
// those too small for the code field of the control file, written there as the smallest
// multiplier the field holds rather than as a code of multiplier 0 (a parameter that no
// calculated point depends on, which stops the next run at its singular matrix).
#pragma once

#include <string>
#include <vector>

namespace tarnvale {

// The smallest multiplier a code field of the control file shows as not 0 (two decimals).
inline constexpr float Smallest_Written_Multiplier = 0.01f;

// Forgets the halvings of an earlier run.
void Clear_Halved_Multipliers();

// Parameter `number` had its multiplier halved from `before` to `after` by a guard.
void Note_Halved_Multiplier(int number, float before, float after);

// One line per halved parameter, in parameter order: its name, how often it was halved and
// its multiplier before the first and after the last halving; a heading line first, or none.
std::vector<std::string> Halved_Multiplier_Lines();

// The multiplier to write for parameter `number` (its code not 0): `multiplier` itself, or,
// when it is not 0 but would show as 0, the smallest written multiplier of its sign, with a
// warning line on the screen and the listing naming the parameter and its multiplier.
float Written_Multiplier(int number, float multiplier);

}  // namespace tarnvale
