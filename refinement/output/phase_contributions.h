// The phase-contribution file (.sub): the calculated profile of one phase of a pattern.
#pragma once

namespace tarnvale {

// Writes the .sub file of phase `phase` in pattern `pattern` (the file code, the phase number,
// the pattern suffix and ".sub"); an odd flag takes the magnetic intensity of each reflection
// of a nuclear-and-magnetic phase in place of its F^2.
void Write_Phase_Contributions(int pattern, int phase, int flag);

}  // namespace tarnvale
