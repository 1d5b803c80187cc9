// What every structure-factor routine shares: the tabulated form factor, the atom scattering
// factor, the operator range of an atom, the derivative switch and rule, the complex multiplier
// of SASH and object atoms.
#pragma once

#include <complex>

#include "sfac/form_factor_multipliers.h"
#include "sfac/sf_model.h"

namespace tarnvale {

using Complex = std::complex<float>;

// 2 pi and degrees to radians, as the structure factors take them.
inline constexpr float Two_Pi = 6.2831855f;
inline constexpr float Deg_To_Rad = 0.017453292f;
// Magnetic scattering length per Bohr magneton (1e-12 cm), and its half for a centrosymmetric
// reduced sum of the nuclear-and-magnetic phase types.
inline constexpr double Magnetic_Constant = 0.26954200863838196;
inline constexpr double Magnetic_Constant_Half = 0.13477100431919098;

// Linear interpolation of the table of species row spc of the pattern at x = 2000 sin(theta)/lambda;
// the end values are held beyond the ends. f keeps its value when no interval holds x.
void Interpolate_Tabulated_Form_Factor(int pattern, float x, int spc, float& f);

// Checks a table as it is read: at least one point, at most 60, abscissae strictly ascending.
// Returns an empty text when the table is sound, else the reason.
std::string Check_Tabulated_Form_Factor(const float* x, int npts);

// Nuclear (or X-ray) scattering factor of an atom: f and f'' (Dfpp) for the pattern, evaluated
// once per call: the table, or the coefficient record with f', converted by Mott-Bethe for
// electron diffraction (|Jtyp| = 4).
void Atom_Scattering_Factor(int pattern, int phase, int iat, float s2, float& f, float& fpp, bool mott_bethe = true);

// The same for species row `row` of the pattern (a row that is not a species gives f = 1,
// f'' = 0); with_dfp false leaves f' out (the caller brings its own).
void Species_Scattering_Factor(int pattern, int phase, int row, float s2, float& f, float& fpp, bool mott_bethe = true,
                               bool with_dfp = true);

// <j0> magnetic form factor of the atom's magnetic species row (table or exponential sum).
float Magnetic_Form_Factor(int pattern, int iat, float s2);

// Operators an atom is summed over: fills ops with 1..Nsym, or with 1, In+1..Fin.
int Atom_Operator_Range(const PCR_Atom_Type& atom, int nsym, int* ops);

// True when the run wants derivatives for this phase.
bool Derivatives_Wanted(int phase);

// The magnetic form factor that the global search stored for an atom: row of column 2 of VAR
// (0 outside the array).
inline float Annealing_Form_Factor(std::size_t row) {
  const auto& v = Pattern_Arrays.VAR;
  if (v.n2 < 2 || row < 1 || static_cast<std::int64_t>(row) > v.n1) return 0.0f;
  return v(static_cast<int>(row), 2);
}

// Sign of a code's multiplier: +1 for 0 or more, -1 below.
inline float Code_Sign(float mult) { return mult >= 0.0f ? 1.0f : -1.0f; }

// Adds value to DERIV(n) (the thread's derivative row) for n >= 1.
inline void Add_Derivative(int n, float value) {
  auto& d = Deriv_Row();
  if (n > 0 && n < static_cast<int>(d.size())) d[n] += value;
}

// Row vector times integer rotation: h'_j = sum_i h_i R(i, j).
inline Vec3f Row_Times(const Vec3f& h, const Mat3i& r) {
  Vec3f out{};
  for (int j = 0; j < 3; ++j) out[j] = h[0] * r[0][j] + h[1] * r[1][j] + h[2] * r[2][j];
  return out;
}
inline Vec3f Row_Times(const Vec3f& h, const Mat3f& r) {
  Vec3f out{};
  for (int j = 0; j < 3; ++j) out[j] = h[0] * r[0][j] + h[1] * r[1][j] + h[2] * r[2][j];
  return out;
}
inline float Dot(const Vec3f& a, const Vec3f& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Phase of F in radians in [0, 2 pi), the rule of the stored FHASEN.
float Structure_Factor_Phase(float a, float b);

// Anisotropic factor exp(-(b11 h1^2 + ... + 2 b23 h2 h3)) from xl(13..18).
float Anisotropic_Factor(const PCR_Atom_Type& atom, const Vec3f& h);

}  // namespace tarnvale
