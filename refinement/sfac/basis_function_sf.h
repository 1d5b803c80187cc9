// Magnetic structure factor of moments given by basis functions of irreducible representations
// with mixing coefficients C1..C9.
#pragma once

#include <string>

#include "sfac/magnetic_sf_common.h"

namespace tarnvale {

// |M_perp|^2 times Lattice_Factor_Sq, Mhv and the derivatives in DERIV.
void Calc_Magnetic_SF_Basis_Functions(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                      const Vec3f& h, float s2, float& result, const Magnetic_Call_Options& opt = {});
// The annealing twin (form factors from the search's store, k index from IHKL(r1), no derivatives).
void Calc_Magnetic_SF_Basis_Functions_SA(int pattern, int r2, int r1, int phase, int nsym, int nat, int offset, int cen,
                                         const Vec3f& h, float s2, float& result,
                                         const Magnetic_Call_Options& opt = {});

// The atom parameter that holds coefficient C_b: xl(5 + b) for b = 1..6, xl(6 + b) for 7..9.
inline int Coefficient_Parameter(int b) { return b <= 6 ? 5 + b : 6 + b; }

}  // namespace tarnvale

namespace tarnvale {
// Checks a basis-function phase as it is read: at most 9 basis vectors per representation (an
// atom carries nine coefficients). Returns an empty text when sound, else the reason.
std::string Check_Basis_Function_Phase(int phase);
}  // namespace tarnvale
