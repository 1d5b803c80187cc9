// Magnetic structure factors of moments given as Fourier coefficients with magnetic matrices
// per operator: real and imaginary vectors (components or spherical form), and helices.
#pragma once

#include "sfac/magnetic_sf_common.h"

namespace tarnvale {

// |M_perp|^2 times Lattice_Factor_Sq of one reflection, Mhv, and the derivatives in DERIV.
void Calc_Magnetic_Structure_Factor(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                    const Vec3f& h, float s2, float& result, const Magnetic_Call_Options& opt = {});
// The annealing twin: the form factors from the search's store (row (r2 - r1) Nat + j), the k
// index from IHKL(r1), no derivatives, a cache of its own.
void Calc_Magnetic_Structure_Factor_SA(int pattern, int r2, int r1, int phase, int nsym, int nat, int offset, int cen,
                                       const Vec3f& h, float s2, float& result, const Magnetic_Call_Options& opt = {});
// Helices: Mr along u and Mi along v, the pair turned by Phi, Theta, Chi.
void Calc_Magnetic_SF_Helix(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                            const Vec3f& h, float s2, float& result, const Magnetic_Call_Options& opt = {});

// The Cartesian moment of a spherical form (modulus, azimuth and polar angle in degrees).
Vec3f Spherical_Moment(float modulus, float phi_deg, float theta_deg);
// The helix frame u, v (Cartesian) of Phi, Theta, Chi in degrees.
void Helix_Frame(float phi_deg, float theta_deg, float chi_deg, Vec3f& u, Vec3f& v);

}  // namespace tarnvale
