// Magnetic form factors of atoms that carry a form-factor model instead of the tabulated
// spherical one: orbitals (DIPO p, QUAD d, HXAP f), the sp hybrid (DISP), the multipole
// expansion (MULT) and the weighted exponential sums (MPOL); the radial integrals of Slater-type
// and hydrogen-like functions they rest on; and the spin-density structure factor of a phase.
//
// Derivative arrays hold one entry per atom parameter, 1-based (65 floats, entry k for
// xl(atom, k)); a null pointer means the array is absent. Directions are unit Cartesian vectors
// in the atom's local frame for the models, in the crystal's Cartesian frame for the selectors'
// callers who rotate them first.
#pragma once

#include <array>
#include <span>

#include "sfac/sf_model.h"

namespace tarnvale {

inline constexpr float Magnetic_Scattering_Length = 0.269542f;  // 10^-12 cm per Bohr magneton

// ---- Model selection ----------------------------------------------------------------------------

// Evaluates the model named by the atom's keyword ("DIPO", "QUAD", "HXAP", "DISP", "MULT") for one
// direction, with derivatives when both arrays are given, and converts to magnetic scattering
// units. A keyword outside the five gives ff_re = ff_im = 0.
void Select_Form_Factor_Model(int pattern, int atom, float s2, const Vec3f& direction, float& ff_re, float& ff_im,
                              float* dff_re = nullptr, float* dff_im = nullptr);
void Select_Form_Factor_Model_Entry(int pattern, int atom, float s2, const Vec3f& direction, float& ff_re, float& ff_im,
                                    float* dff_re = nullptr, float* dff_im = nullptr);
void Select_Form_Factor_Model_Plain(int pattern, int atom, float s2, const Vec3f& direction, float& ff_re,
                                    float& ff_im);

// The MPOL form factor of the atom with magnetic species row `species`, without derivatives.
void Calc_Mpol_Form_Factor(int pattern, int species, int atom, float s2, float& ff, float& ff2);

// The same value with the derivatives with respect to xl(atom, 19..22) (only for refined ones).
void Calc_Magnetic_Form_Factor_Expansion(int pattern, int species, int atom, float s2, float& ff, float& ff2,
                                         float* dff = nullptr, float* dff2 = nullptr);
void Calc_Magnetic_Form_Factor_Expansion_Entry(int pattern, int species, int atom, float s2, float& ff, float& ff2,
                                               float* dff = nullptr, float* dff2 = nullptr);

// Magnetic structure factor of one reflection from the atoms with orbital and MPOL models:
// result = (modulus, phase in radians); ab, when given, receives A and B. The direction of the
// copy of an orbital atom made by operator R is L . unit(h R), L its local frame.
void Calc_Spin_Density_SF(int pattern, int phase, int nops, int natoms, int first, int icent, const Vec3f& h, float s2,
                          std::array<float, 2>& result, std::array<float, 2>* ab = nullptr);

// The unit Cartesian direction, in the atom's local frame, at which the copy of orbital atom
// `atom` made by operator R sees reflection h: L . unit(h R).
Vec3f Orbital_Direction(int pattern, int phase, int atom, const Vec3f& h, const quellix::Mat3i& rotation);

// ---- Orbital models ---------------------------------------------------------------------------------

void Calc_Orbital_Form_Factor_Dipole(int pattern, int atom, float s2, const Vec3f& direction, float& ff_re,
                                     float& ff_im, float* dff_re = nullptr, float* dff_im = nullptr);
void Calc_Orbital_Form_Factor_Quadrupole(int pattern, int atom, float s2, const Vec3f& direction, float& ff_re,
                                         float& ff_im, float* dff_re = nullptr, float* dff_im = nullptr);
void Calc_Orbital_Form_Factor_Hexapole(int pattern, int atom, float s2, const Vec3f& direction, float& ff_re,
                                       float& ff_im, float* dff_re = nullptr, float* dff_im = nullptr);
void Calc_Orbital_Form_Factor_Dipole_Entry(int pattern, int atom, float s2, const Vec3f& direction, float& ff_re,
                                           float& ff_im, float* dff_re = nullptr, float* dff_im = nullptr);
void Calc_Orbital_Form_Factor_Quadrupole_Entry(int pattern, int atom, float s2, const Vec3f& direction, float& ff_re,
                                               float& ff_im, float* dff_re = nullptr, float* dff_im = nullptr);
void Calc_Orbital_Form_Factor_Hexapole_Entry(int pattern, int atom, float s2, const Vec3f& direction, float& ff_re,
                                             float& ff_im, float* dff_re = nullptr, float* dff_im = nullptr);

// ---- Radial integrals ------------------------------------------------------------------------------

inline constexpr float Bohr_Radius = 0.52917725f;  // angstrom

// <j_2i> (i = 0..lmax/2) of the hydrogen-like function (n, l, zeff) at q = 4 pi sin(theta)/lambda,
// and their derivatives with respect to zeff; both arrays cleared whole first. l >= n or a
// non-positive charge stops the run.
void Radial_Bessel_Integral(int n, int l, int lmax, float zeff, float q, std::span<float> jl, std::span<float> djl);

// <j_2i> of the Slater-type function r^n exp(-zeta r), normalised, with d/dzeta.
void Calc_Slater_Radial_Integrals(int n, int lmax, float zeta, float q, std::array<float, 2>& jl,
                                  std::array<float, 2>& djl);
void Calc_Slater_Radial_Integrals_Array(int n, int lmax, float zeta, float q, std::span<float> jl,
                                        std::span<float> djl);

// The order-1 cross integral of the hydrogen-like ns (charge zs) and np (charge zp) functions:
// j1[0], and dj1[0], dj1[1] its derivatives with respect to zp and zs.
void Calc_Hydrogen_SP_Cross_Integral(int n, float zp, float zs, float q, std::span<float> j1, std::span<float> dj1);

// ---- DISP and MULT ----------------------------------------------------------------------------------

void Calc_Radial_Form_Factor(int atom, float s2, const Vec3f& direction, float& ff_re, float& ff_im,
                             float* dff_re = nullptr, float* dff_im = nullptr);
void Calc_Multipole_Form_Factor(int atom, float s2, const Vec3f& direction, float& ff_re, float& ff_im,
                                float* dff_re = nullptr, float* dff_im = nullptr);

// ---- Reports ------------------------------------------------------------------------------------------

// A zero norm of an atom's orbital amplitudes is reported once per atom and run (box and
// listing); this clears the record of reported atoms.
void Reset_Form_Factor_Reports();
// True when the zero norm of the atom has been reported.
bool Zero_Norm_Reported(int atom);

}  // namespace tarnvale
