// Orbital form factors: one atomic orbital of angular momentum l (DIPO p, QUAD d, HXAP f) as a
// combination of the 2l+1 real harmonics with refinable amplitudes and phases, times a
// tabulated, hydrogen-like or Slater-type radial function.
//
// With u the normalised amplitudes and Phi their phases, the density's angular part at the
// direction is V = sum_ab u_a u_b cos(Phi_a - Phi_b) W_ab, W_ab = sum_L (-1)^(L/2) <j_L> sum_c
// G(a, b, Lc) Y_Lc(direction); the derivatives follow from the same W without a second pass.
#include <algorithm>
#include <array>
#include <bitset>
#include <span>
#include <cmath>

#include "harmonics/spherical_harmonics.h"
#include "messages/message_boxes.h"
#include "sfac/gaunt_coefficients.h"
#include "sfac/magnetic_form_factors.h"
#include "base/setup_output.h"
#include "strings/fixed_text.h"
#include "base/run_units.h"

namespace tarnvale {

namespace {

constexpr float Four_Pi = 12.566371f;
constexpr double Deg = 0.017453292519943295;

// The last hydrogen-like or Slater integrals of each atom, with what they were made from.
struct Radial_Memo {
  bool Valid = false;
  int L = 0, Code = 0;
  float Zeff = 0.0f, S2 = 0.0f;
  std::array<float, 4> Jl{}, Djl{};
};

// The atoms whose zero norm was reported and the last radial integrals of each atom.
struct Orbital_Kept {
  std::bitset<SF_Max_Atoms + 1> Zero_Norm_Atoms;
  quellix::Slots<Radial_Memo, SF_Max_Atoms> Radial_Memos;
};
Orbital_Kept Kept;

template <int l>
const Gaunt_Table<l>& Gaunt();
template <>
const Gaunt_Table<1>& Gaunt<1>() {
  return Real_Gaunt_L1;
}
template <>
const Gaunt_Table<2>& Gaunt<2>() {
  return Real_Gaunt_L2;
}
template <>
const Gaunt_Table<3>& Gaunt<3>() {
  return Real_Gaunt_L3;
}

// Tabulated <j_L> (L = 0, 2, .., 2l): J0, then s2 J_L, from the atom's magnetic species row.
void Tabulated_Radial(int pattern, int atom, float s2, int count, float* jl) {
  for (int i = 0; i < count; ++i) jl[i] = 0.0f;
  if (pattern < 1 || pattern > SF_Data.Patterns.Last()) return;
  const int row = -SF_Data.Atom_Species(atom, 2, pattern);
  if (row < 1 || row > SF_Max_Species) return;
  const auto& c = SF_Data.Patterns[pattern].FF_Val[row];
  for (int i = 0; i < count && i < 4; ++i) {
    const float* g = &c[1 + 7 * i];
    const float J = g[0] * std::exp(-g[1] * s2) + g[2] * std::exp(-g[3] * s2) + g[4] * std::exp(-g[5] * s2) + g[6];
    jl[i] = i == 0 ? J : s2 * J;
  }
}

template <int l>
void Orbital_Form_Factor(int pattern, int atom, float s2, const Vec3f& direction, float& ff_re, float& ff_im,
                         float* dff_re, float* dff_im) {
  constexpr int H = 2 * l + 1;   // harmonics
  constexpr int Orders = l + 1;  // L = 0, 2, .., 2l
  constexpr int Zeff_Slot = apar::FF1 + 2 * H;
  const Gaunt_Table<l>& G = Gaunt<l>();
  PCR_Atom_Type& a = PCR_Atoms[atom];
  ff_re = ff_im = 0.0f;
  const float q = Four_Pi * std::sqrt(std::max(s2, 0.0f));
  // Amplitude slot of harmonic j and phase slot (j >= 1).
  auto amp_slot = [](int j) { return j == 0 ? apar::FF(2) : apar::FF1 + 2 * j; };
  auto phase_slot = [](int j) { return apar::FF(2) + 2 * j; };
  for (int j = 1; j < H; ++j) {
    float& p = xl(a, phase_slot(j));
    p = std::fmod(p, 360.0f);
  }
  double N2 = 0.0;
  for (int j = 0; j < H; ++j) N2 += static_cast<double>(xl(a, amp_slot(j))) * xl(a, amp_slot(j));
  const double N = std::sqrt(N2);
  if (N <= 1e-5) {
    if (dff_re)
      for (int k = 0; k <= SF_Atom_Parameters; ++k) dff_re[k] = 0.0f;
    if (dff_im)
      for (int k = 0; k <= SF_Atom_Parameters; ++k) dff_im[k] = 0.0f;
    if (atom >= 0 && atom <= SF_Max_Atoms && !Kept.Zero_Norm_Atoms[atom]) {
      Kept.Zero_Norm_Atoms[atom] = true;
      quellix::messages::Show_Error_Box("Zero norm of an orbital, nothing is calculated", Listing_Unit);
    }
    return;
  }
  double u[H], phi[H];
  for (int j = 0; j < H; ++j) {
    u[j] = xl(a, amp_slot(j)) / N;
    phi[j] = j == 0 ? 0.0 : xl(a, phase_slot(j)) * Deg;
  }
  // Radial integrals by the model code: tabulated, hydrogen-like or Slater-type.
  float jl[Orders] = {}, djl[Orders] = {};
  const float zeff = xl(a, Zeff_Slot);
  int code = 0;
  if (a.Spc >= 1 && a.Spc <= Max_Form_Factor_Records) code = Form_Factor_Records.Multipole_Records[a.Spc].Exponents[2];
  if (code >= 0 && code <= l) {
    Tabulated_Radial(pattern, atom, s2, Orders, jl);
  } else {
    // The integrals depend on the model, the exponent and Q only: the atom's copies under the
    // other operators of the same reflection reuse them.
    Radial_Memo& m = Kept.Radial_Memos[std::clamp(atom, 0, SF_Max_Atoms)];
    if (!(m.Valid && m.L == l && m.Code == code && m.Zeff == zeff && m.S2 == s2)) {
      if (code > l)
        Radial_Bessel_Integral(code, l, 2 * l, zeff, q, std::span<float>(m.Jl.data(), Orders),
                               std::span<float>(m.Djl.data(), Orders));
      else
        Calc_Slater_Radial_Integrals_Array(-code, 2 * l, zeff, q, std::span<float>(m.Jl.data(), Orders),
                                           std::span<float>(m.Djl.data(), Orders));
      m = {true, l, code, zeff, s2, m.Jl, m.Djl};
    }
    for (int i = 0; i < Orders; ++i) {
      jl[i] = m.Jl[i];
      djl[i] = m.Djl[i];
    }
  }
  // Harmonics of the direction, block by block, signed and weighted by the radial values.
  float yw[Gaunt_Row_Length(l)], ydw[Gaunt_Row_Length(l)];
  for (int L = 0, off = 0; L <= 2 * l; L += 2) {
    const float sign = (L / 2) % 2 == 0 ? 1.0f : -1.0f;
    for (int c = 0; c < 2 * L + 1; ++c, ++off) {
      const float y = quellix::harmonics::Get_Real_Spherical_Harmonic(L, Harmonic_M(L, c), Harmonic_Kind(c), direction);
      yw[off] = sign * jl[L / 2] * y;
      ydw[off] = sign * djl[L / 2] * y;
    }
  }
  double W[H][H], dW[H][H];
  for (int i = 0; i < H; ++i)
    for (int j = i; j < H; ++j) {
      double w = 0.0, dw = 0.0;
      for (int c = 0; c < Gaunt_Row_Length(l); ++c) {
        w += G[i][j][c] * yw[c];
        dw += G[i][j][c] * ydw[c];
      }
      W[i][j] = W[j][i] = w;
      dW[i][j] = dW[j][i] = dw;
    }
  double V = 0.0, dVz = 0.0, dVu[H] = {}, dVp[H] = {};
  for (int i = 0; i < H; ++i)
    for (int j = 0; j < H; ++j) {
      const double cs = std::cos(phi[i] - phi[j]), sn = std::sin(phi[i] - phi[j]);
      V += u[i] * u[j] * cs * W[i][j];
      dVz += u[i] * u[j] * cs * dW[i][j];
      dVu[i] += 2.0 * u[j] * cs * W[i][j];
      dVp[i] -= 2.0 * u[i] * u[j] * sn * W[i][j] * Deg;
    }
  const float occ = xl(a, apar::FF1);
  ff_re = static_cast<float>(Four_Pi * occ * V);
  if (!dff_re) return;
  for (int k = apar::FF1; k <= Zeff_Slot; ++k) dff_re[k] = 0.0f;
  if (dff_im)
    for (int k = apar::FF1; k <= Zeff_Slot; ++k) dff_im[k] = 0.0f;
  dff_re[apar::FF1] = static_cast<float>(Four_Pi * V);
  // Raw amplitudes through the normalisation: (g - u (u . g)) / N.
  double ug = 0.0;
  for (int i = 0; i < H; ++i) ug += u[i] * dVu[i];
  for (int i = 0; i < H; ++i) dff_re[amp_slot(i)] = static_cast<float>(Four_Pi * occ * (dVu[i] - u[i] * ug) / N);
  for (int i = 1; i < H; ++i) dff_re[phase_slot(i)] = static_cast<float>(Four_Pi * occ * dVp[i]);
  dff_re[Zeff_Slot] = static_cast<float>(Four_Pi * occ * dVz);
}

}  // namespace

void Reset_Form_Factor_Reports() { Kept.Zero_Norm_Atoms.reset(); }
bool Zero_Norm_Reported(int atom) { return atom >= 0 && atom <= SF_Max_Atoms && Kept.Zero_Norm_Atoms[atom]; }
// The zero-norm report of the DISP model shares the record of reported atoms.
bool Report_Zero_Norm_Once(int atom) {
  if (atom < 0 || atom > SF_Max_Atoms || Kept.Zero_Norm_Atoms[atom]) return false;
  Kept.Zero_Norm_Atoms[atom] = true;
  quellix::messages::Show_Error_Box("Zero norm of an orbital, nothing is calculated", Listing_Unit);
  return true;
}

void Calc_Orbital_Form_Factor_Dipole(int pattern, int atom, float s2, const Vec3f& d, float& re, float& im, float* dre,
                                     float* dim) {
  Orbital_Form_Factor<1>(pattern, atom, s2, d, re, im, dre, dim);
}
void Calc_Orbital_Form_Factor_Quadrupole(int pattern, int atom, float s2, const Vec3f& d, float& re, float& im,
                                         float* dre, float* dim) {
  Orbital_Form_Factor<2>(pattern, atom, s2, d, re, im, dre, dim);
}
void Calc_Orbital_Form_Factor_Hexapole(int pattern, int atom, float s2, const Vec3f& d, float& re, float& im,
                                       float* dre, float* dim) {
  Orbital_Form_Factor<3>(pattern, atom, s2, d, re, im, dre, dim);
}
void Calc_Orbital_Form_Factor_Dipole_Entry(int pattern, int atom, float s2, const Vec3f& d, float& re, float& im,
                                           float* dre, float* dim) {
  Orbital_Form_Factor<1>(pattern, atom, s2, d, re, im, dre, dim);
}
void Calc_Orbital_Form_Factor_Quadrupole_Entry(int pattern, int atom, float s2, const Vec3f& d, float& re, float& im,
                                               float* dre, float* dim) {
  Orbital_Form_Factor<2>(pattern, atom, s2, d, re, im, dre, dim);
}
void Calc_Orbital_Form_Factor_Hexapole_Entry(int pattern, int atom, float s2, const Vec3f& d, float& re, float& im,
                                             float* dre, float* dim) {
  Orbital_Form_Factor<3>(pattern, atom, s2, d, re, im, dre, dim);
}

}  // namespace tarnvale
