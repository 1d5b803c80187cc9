// The complex multipliers that SASH and object atoms bring to the nuclear structure factors.
#pragma once

#include "sfac/sf_model.h"

namespace tarnvale {

// Complex multiplier of an atom with a negative species row for one operator: the SASH form
// factor (Typ "SASH") or the object form factor, with the derivatives with respect to
// xl(iat, 1..64) of its real and imaginary parts. Until those form factors are built the
// multiplier is (1, 0) with zero derivatives.
void Calc_SASH_Form_Factor(int pattern, int phase, int spc, int iat, float s2, const Vec3f& h, float& fr,
                           float& fi, float* dfr, float* dfi);
void Get_Object_Form_Factor(int pattern, int phase, int spc, int iat, float s2, const Vec3f& h, float& fr,
                            float& fi, float* dfr, float* dfi);

}  // namespace tarnvale
