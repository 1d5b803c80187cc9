// The structure factor of one reflection of a phase, by the phase's type Jbt, symmetry code Isy
// and magnetic model Hel: the routine the reflection loops call through the structure-factor call.
#pragma once

#include "sfac/sf_common.h"

namespace tarnvale {

// result: the squared structure factor (nuclear plus magnetic); magnetic: the magnetic part,
// which the cycles keep apart. Returns false for phase types without a routine here (profile
// matching, rigid bodies): the caller then keeps its stored value.
bool Calc_Phase_Structure_Factor(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                 const Vec3f& h, float s2, float& result, float& magnetic);

}  // namespace tarnvale
