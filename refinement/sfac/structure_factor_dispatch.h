// The structure factor of one reflection of a phase, by the phase's type Jbt, symmetry code Isy
// and magnetic model Hel: the routine the reflection loops call through the structure-factor call.
#pragma once

#include "sfac/sf_common.h"

namespace tarnvale {

// result: the squared structure factor (nuclear plus magnetic); magnetic: the magnetic part,
// which the cycles keep apart. Returns false for phase types without a routine here (profile
// matching): the caller then keeps its stored value.
[[nodiscard]] bool Calc_Phase_Structure_Factor(int pattern, int reflection, int phase, int nsym, int nat, int offset,
                                               int cen, const Vec3f& h, float s2, float& result, float& magnetic);

// The arguments of one per-reflection call: pattern, reflection, phase, the phase's Nsym, Nat,
// atom offset (Nat of the preceding phases) and Cen, h (the propagation vector added for a
// satellite) and s^2 = 1/(4 d^2).
struct Structure_Factor_Call {
  int Pattern = 1, Reflection = 1, Phase = 1;
  int Nsym = 1, Nat = 0, Offset = 0, Cen = 1;
  Vec3f H{};
  float S2 = 0.0f;
};

// The call of a reflection of a phase with the phase's counts from the store.
Structure_Factor_Call Make_Structure_Factor_Call(int pattern, int reflection, int phase, const Vec3f& h, float s2);

// The dispatch on a prepared call.
[[nodiscard]] bool Calc_Phase_Structure_Factor(const Structure_Factor_Call& call, float& result, float& magnetic);

}  // namespace tarnvale
