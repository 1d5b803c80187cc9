// The complex multipliers that SASH and object atoms bring to the nuclear structure factors:
// the symmetry-adapted spherical-harmonic form factor and the object form factors (spheres,
// shells, atoms with refined anomalous terms, ellipsoids, cylinders, parallelepipeds).
#pragma once

#include <array>
#include <string_view>

#include "sfac/sf_model.h"

namespace tarnvale {

// Complex multiplier of an atom with a negative species row spc for one operator (h the
// rotated scattering vector), with the derivatives of its real and imaginary parts with respect
// to xl(iat, 1..64) when both arrays are given (65 entries, 1-based).
void Calc_SASH_Form_Factor(int pattern, int phase, int spc, int iat, float s2, const Vec3f& h, float& fr, float& fi,
                           float* dfr, float* dfi);
void Calc_SASH_Form_Factor_Entry(int pattern, int phase, int spc, int iat, float s2, const Vec3f& h, float& fr,
                                 float& fi, float* dfr, float* dfi);
void Get_Object_Form_Factor(int pattern, int phase, int spc, int iat, float s2, const Vec3f& h, float& fr, float& fi,
                            float* dfr, float* dfi);
void Get_Object_Form_Factor_Entry(int pattern, int phase, int spc, int iat, float s2, const Vec3f& h, float& fr,
                                  float& fi, float* dfr, float* dfi);

inline constexpr int Max_SASH_Order = 19;
inline constexpr int Max_Objects = 100;

// Parameters of a shaped object in the order of xl(19..31): [0..5] dimensions (19..24),
// [6] unused (25), [7..9] angles (26..28), [10..12] densities (29..31).
using Object_Parameters = std::array<float, 13>;

// fr of an "ELLI", "CYLI" or "PARA" object for a scattering vector of length Q at polar angles
// theta, phi in the object's frame; with deriv set, D(1..12) the derivatives with respect to
// parameters 26, 27, 28, 19, 20, 21, 22, 23, 24, 29, 30, 31, D(10..12) being dfr/drho_i. The
// angle derivatives need the direction q in crystal-Cartesian axes and the object's angles.
// Any other type gives 1. Limits are used where the closed forms divide by zero.
float Calc_Shape_Form_Factor(std::string_view typ, float alpha, float beta, float gamma, float Q,
                             const Object_Parameters& par, float theta, float phi, bool deriv, const Vec3f& q,
                             std::array<float, 13>& D);

// One box of half-edges a, b, c: F = 8abc sinc(xa) sinc(xb) sinc(xc); dF/da, dF/db, dF/dc,
// dF/dtheta, dF/dphi when deriv is set. A box without volume gives 0.
float Calc_Parallelepiped_Form_Factor(float Q, float a, float b, float c, float theta, float phi,
                                      std::array<float, 5>* deriv);

// The object register: cleared for every phase with the per-phase flags (SF_Setup_Done.Objects).
void Reset_Object_Register();

}  // namespace tarnvale
