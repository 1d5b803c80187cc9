// Nuclear structure factor of one reflection of one phase, and its form on a structure displaced
// by symmetry modes.
#pragma once

#include "sfac/sf_common.h"

namespace tarnvale {

// The squared nuclear structure factor times Lattice_Factor_Sq (Friedel average, or |F(h)|^2
// for integrated intensities with |Irf| = 4 and |ipow| < 2), ASFA/BSFA/FHASEN of the reflection,
// and the derivatives added to DERIV.
void Calc_Nuclear_Structure_Factor(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                   const Vec3f& h, float s2, float& result);

// The same sum with the positions of the phase's atoms taken from positions (atom iat at entry
// iat) when given; position derivatives of an atom are handed to position_derivative(iat, c,
// value) instead of DERIV when that is given. Used by the displacement-mode structure factor.
using Position_Derivative_Sink = void (*)(int iat, int c, float value);
void Nuclear_Structure_Factor_Sum(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                  const Vec3f& h, float s2, float& result, const quellix::Slot_Vector<Vec3f>* positions,
                                  Position_Derivative_Sink position_derivative);

}  // namespace tarnvale
