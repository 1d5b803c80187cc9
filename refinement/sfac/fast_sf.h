// The fast nuclear structure factor of the optimised calculation modes, and its variant in which
// every atom may take its own range of symmetry operators.
#pragma once

#include "sfac/sf_common.h"

namespace tarnvale {

// F2 of reflection `reflection` of a plain nuclear phase (the Friedel mean, or |F(h)|^2 when
// |Irf| = 4 and |ipow| < 2) times (Cen Nlat)^2, with ASFA, BSFA (times Cen Nlat), FHASEN and the
// derivatives of x, y, z, Biso, Occ and the six betas added to DERIV, from one pass over atoms
// and operators in single precision. Every atom takes operators 1..nsym. A phase holding an atom
// this sum cannot serve (an object or SASH species, an operator range of its own) is handed to
// Calc_Nuclear_Structure_Factor, so the result is always the general routine's.
void Calc_Structure_Factor_Fast(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                const Vec3f& h, float s2, float& result);

// The same sum with the operators of each atom taken from its own range (operator 1 and then
// In+1..Fin when both are given, else 1..nsym). With no ranges it equals the fast routine.
void Calc_Nuclear_SF_Atom_Operators(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                    const Vec3f& h, float s2, float& result);

}  // namespace tarnvale
