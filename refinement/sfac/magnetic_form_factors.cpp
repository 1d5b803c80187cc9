// Form-factor model selection, the exponential-sum (MPOL) form factor, the DISP and MULT models
// and the spin-density structure factor.
#include "sfac/magnetic_form_factors.h"

#include <cmath>
#include <string_view>

#include "harmonics/radial_integrals.h"
#include "harmonics/spherical_harmonics.h"
#include "math/bessel_and_error_functions.h"
#include "reflections/hkl_symmetry.h"
#include "strings/fixed_text.h"

namespace tarnvale {

// Turns an atom's model parameters and a scattering direction into a complex magnetic form factor,
// and sums such atoms into a phase's spin-density structure factor. Calc_Spin_Density_SF takes one
// direction-free value for an MPOL atom, but for the other models it asks Orbital_Direction and
// then Select_Form_Factor_Model for each symmetry operator. The selector dispatches on the
// keyword, clears derivatives of unrefined parameters and applies the magnetic scattering length,
// which the structure factor divides out again at the end. Parameters come from the shared
// PCR_Atoms, and radial powers and local frames from Form_Factor_Records, so both must be filled
// first.
bool Report_Zero_Norm_Once(int atom);  // orbital_form_factors.cpp

namespace {

// Serves both as the factor in q = 4 pi sqrt(s2), where s2 is (sin theta / lambda) squared, and as
// the prefactor of the plane-wave expansion in the DISP and MULT results.
constexpr float Four_Pi = 12.566371f;
// Radians per degree. DISP phases are stored in degrees, so their derivatives carry this factor
// too.
constexpr double Deg = 0.017453292519943295;
using quellix::harmonics::Get_Harmonic_Density_Norm;
using quellix::harmonics::Get_Real_Spherical_Harmonic;

enum class Model { None, Dipo, Quad, Hxap, Disp, Mult, Octu, Mpol };

// Compares only the first four characters, case-sensitively, so text after the keyword does not
// matter. A shorter type matches nothing and gives None.
Model Keyword(const PCR_Atom_Type& a) {
  const std::string_view t(a.Typ);
  const std::string_view k = t.substr(0, std::min<std::size_t>(4, t.size()));
  if (k == "DIPO") return Model::Dipo;
  if (k == "QUAD") return Model::Quad;
  if (k == "HXAP") return Model::Hxap;
  if (k == "DISP") return Model::Disp;
  if (k == "MULT") return Model::Mult;
  if (k == "OCTU") return Model::Octu;
  if (k == "MPOL") return Model::Mpol;
  return Model::None;
}

// Also true for OCTU, for which the selector has no case, so a caller that needs a usable model
// must exclude OCTU itself.
bool Orbital(Model m) { return m != Model::None && m != Model::Mpol; }

// Clears entry 0 as well as the 1-based parameter entries, so the array must hold
// SF_Atom_Parameters + 1 floats. A null pointer is accepted.
void Clear(float* d) {
  if (d)
    for (int k = 0; k <= SF_Atom_Parameters; ++k) d[k] = 0.0f;
}

// The four exponential sums J0, J2, J4, J6 of a magnetic species row.
std::array<float, 4> Exponential_Sums(int pattern, int species, float s2) {
  std::array<float, 4> J{};
  // A pattern or species row out of range gives four zero sums, so the atom scatters nothing and
  // no table is read outside its bounds.
  if (pattern < 1 || pattern > SF_Data.Patterns.Last() || species < 1 || species > SF_Max_Species) return J;
  const auto& c = SF_Data.Patterns[pattern].FF_Val[species];
  for (int i = 0; i < 4; ++i) {
    // Each sum takes seven coefficients, three amplitude and exponent pairs and a constant, in a
    // 1-based row: J0 starts at 1, J2 at 8, J4 at 15 and J6 at 22.
    const float* g = &c[1 + 7 * i];
    J[i] = g[0] * std::exp(-g[1] * s2) + g[2] * std::exp(-g[3] * s2) + g[4] * std::exp(-g[5] * s2) + g[6];
    // Far beyond the range of its fit a term of a negative exponent leaves the numbers, where the
    // radial integral has vanished (as in Magnetic_Form_Factor).
    if (!std::isfinite(J[i])) J[i] = 0.0f;
  }
  return J;
}

}  // namespace

// ---- Selection ------------------------------------------------------------------------------------

void Select_Form_Factor_Model(int pattern, int atom, float s2, const Vec3f& direction, float& ff_re, float& ff_im,
                              float* dff_re, float* dff_im) {
  Clear(dff_re);
  Clear(dff_im);
  // The models get derivative arrays only as a pair. If just one is given, it is returned as
  // zeros.
  const bool both = dff_re && dff_im;
  float* dr = both ? dff_re : nullptr;
  float* di = both ? dff_im : nullptr;
  PCR_Atom_Type& a = PCR_Atoms[atom];
  bool called = true;
  switch (Keyword(a)) {
    case Model::Dipo: Calc_Orbital_Form_Factor_Dipole(pattern, atom, s2, direction, ff_re, ff_im, dr, di); break;
    case Model::Quad: Calc_Orbital_Form_Factor_Quadrupole(pattern, atom, s2, direction, ff_re, ff_im, dr, di); break;
    case Model::Hxap: Calc_Orbital_Form_Factor_Hexapole(pattern, atom, s2, direction, ff_re, ff_im, dr, di); break;
    case Model::Disp: Calc_Radial_Form_Factor(atom, s2, direction, ff_re, ff_im, dr, di); break;
    case Model::Mult: Calc_Multipole_Form_Factor(atom, s2, direction, ff_re, ff_im, dr, di); break;
    default: called = false;
  }
  if (!called) {
    // No model for this keyword: nothing scatters (the caller's values are not passed on).
    ff_re = ff_im = 0.0f;
    return;
  }
  // The models fill derivatives without asking which parameters are refined, so entries FF(1) to
  // FF(14) with no refinement number are zeroed here.
  for (int k = apar::FF(1); k <= apar::FF(14); ++k)
    if (Npar(a, k) == 0) {
      if (dff_re) dff_re[k] = 0.0f;
      if (dff_im) dff_im[k] = 0.0f;
    }
  ff_re *= Magnetic_Scattering_Length;
  ff_im *= Magnetic_Scattering_Length;
  for (float* d : {dff_re, dff_im})
    if (d)
      for (int k = 0; k <= SF_Atom_Parameters; ++k) d[k] *= Magnetic_Scattering_Length;
}

void Select_Form_Factor_Model_Entry(int pattern, int atom, float s2, const Vec3f& direction, float& ff_re, float& ff_im,
                                    float* dff_re, float* dff_im) {
  Select_Form_Factor_Model(pattern, atom, s2, direction, ff_re, ff_im, dff_re, dff_im);
}

void Select_Form_Factor_Model_Plain(int pattern, int atom, float s2, const Vec3f& direction, float& ff_re,
                                    float& ff_im) {
  Select_Form_Factor_Model(pattern, atom, s2, direction, ff_re, ff_im, nullptr, nullptr);
}

// ---- MPOL ------------------------------------------------------------------------------------------------

void Calc_Mpol_Form_Factor(int pattern, int species, int atom, float s2, float& ff, float& ff2) {
  Calc_Magnetic_Form_Factor_Expansion(pattern, species, atom, s2, ff, ff2, nullptr, nullptr);
}

// The value is C1 J0 + s2 (C2 J2 + C3 J4 + C4 J6) in magnetic units, so at s2 = 0 only the first
// coefficient counts. It does not depend on direction and is real: ff2 and its derivatives are set
// to zero.
void Calc_Magnetic_Form_Factor_Expansion(int pattern, int species, int atom, float s2, float& ff, float& ff2,
                                         float* dff, float* dff2) {
  PCR_Atom_Type& a = PCR_Atoms[atom];
  const std::array<float, 4> J = Exponential_Sums(pattern, species, s2);
  ff = Magnetic_Scattering_Length *
       (xl(a, apar::FF(1)) * J[0] +
        s2 * (xl(a, apar::FF(2)) * J[1] + xl(a, apar::FF(3)) * J[2] + xl(a, apar::FF(4)) * J[3]));
  ff2 = 0.0f;
  if (dff) {
    Clear(dff);
    // The value is linear in the coefficients, so each derivative is just the sum that the
    // coefficient multiplies, including s2 for all but the first.
    for (int i = 0; i < 4; ++i)
      if (Npar(a, apar::FF(1) + i) != 0)
        dff[apar::FF(1) + i] = Magnetic_Scattering_Length * (i == 0 ? J[0] : s2 * J[i]);
  }
  Clear(dff2);
}

void Calc_Magnetic_Form_Factor_Expansion_Entry(int pattern, int species, int atom, float s2, float& ff, float& ff2,
                                               float* dff, float* dff2) {
  Calc_Magnetic_Form_Factor_Expansion(pattern, species, atom, s2, ff, ff2, dff, dff2);
}

// ---- Spin-density structure factor -------------------------------------------------------------------

Vec3f Orbital_Direction(int pattern, int phase, int atom, const Vec3f& h, const quellix::Mat3i& r) {
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  Vec3f hr{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) hr[j] += h[i] * static_cast<float>(r[i][j]);
  const Vec3f u = quellix::reflections::Get_Unit_Hkl_Cartesian(hr, ph.Cell[pattern]);
  const PCR_Atom_Type& a = PCR_Atoms[atom];
  // Without a form-factor record there is no local frame, and the crystal-Cartesian direction is
  // returned as it is.
  if (a.Spc < 1 || a.Spc > Max_Form_Factor_Records) return u;
  const Mat3f& L = Form_Factor_Records.Multipole_Records[a.Spc].Rotation;
  Vec3f d{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) d[i] += L[i][j] * u[j];
  return d;
}

// Sums over atoms first + 1 to first + natoms and operators 1 to nops. Form factor, phase angle
// and anisotropic damping are evaluated per operator with the rotated hr, while the isotropic
// damping and occupancy are common to all copies of an atom.
void Calc_Spin_Density_SF(int pattern, int phase, int nops, int natoms, int first, int icent, const Vec3f& h, float s2,
                          std::array<float, 2>& result, std::array<float, 2>* ab) {
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  constexpr double Two_Pi = 6.283185307179586;
  double A = 0.0, B = 0.0;
  for (int j = 1; j <= natoms; ++j) {
    const int at = first + j;
    PCR_Atom_Type& a = PCR_Atoms[at];
    const Model model = Keyword(a);
    const int X1 = SF_Data.Atom_Species(at, 1, pattern), X2 = SF_Data.Atom_Species(at, 2, pattern);
    // Atoms with a positive first species row are not part of this sum.
    if (X1 >= 1) continue;
    double fa = 1.0, fb = 0.0;
    bool per_operator = false;
    if (model == Model::Mpol) {
      float f = 0.0f, f2 = 0.0f;
      // The magnetic species row is stored negated, hence -X2. A non-negative X2 gives a row below
      // 1, for which the exponential sums are zero.
      Calc_Mpol_Form_Factor(pattern, -X2, at, s2, f, f2);
      fa = f;
    } else {
      per_operator = X1 < 0 && Orbital(model) && model != Model::Octu;
      if (!per_operator) continue;  // an orbital atom without a model contributes nothing
    }
    const double tiso = std::exp(-static_cast<double>(xl(a, apar::Biso)) * s2);
    double sr = 0.0, si = 0.0;  // sum over operators of (gr + i gi) exp(i phi)
    for (int i = 1; i <= nops; ++i) {
      const auto& op = ph.Ops[i];
      Vec3f hr{};
      for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) hr[c] += h[r] * static_cast<float>(op.Rotation[r][c]);
      // The phase is 2 pi (hR . x + h . t): the rotation acts on the index, while the translation
      // goes with the unrotated h.
      const double phi = Two_Pi * (hr[0] * xl(a, apar::X) + hr[1] * xl(a, apar::Y) + hr[2] * xl(a, apar::Z) +
                                   h[0] * op.Translation[0] + h[1] * op.Translation[1] + h[2] * op.Translation[2]);
      // Using hr with the atom's own tensor gives the damping of the rotated copy without
      // transforming the tensor. The factor 2 counts the symmetric off-diagonal terms twice.
      const double arg = xl(a, apar::bet11) * hr[0] * hr[0] + xl(a, apar::bet22) * hr[1] * hr[1] +
                         xl(a, apar::bet33) * hr[2] * hr[2] +
                         2.0 * (xl(a, apar::bet12) * hr[0] * hr[1] + xl(a, apar::bet13) * hr[0] * hr[2] +
                                xl(a, apar::bet23) * hr[1] * hr[2]);
      const double ta = std::exp(-arg);
      double gr = 1.0, gi = 0.0;
      if (per_operator) {
        float fr = 0.0f, fi = 0.0f;
        // An orbital is not spherical, so each copy sees the reflection from its own direction and
        // needs a new evaluation. This is the costly step of the loop.
        Select_Form_Factor_Model_Plain(pattern, at, s2, Orbital_Direction(pattern, phase, at, h, op.Rotation), fr, fi);
        gr = fr;
        gi = fi;
      }
      // With icent other than 1 the sine part is dropped, and the factor icent in the final scale
      // accounts for the inverted copies.
      const double c = std::cos(phi), s = icent == 1 ? std::sin(phi) : 0.0;
      sr += ta * (gr * c - gi * s);
      si += ta * (gi * c + gr * s);
    }
    const double wa = fa * tiso * xl(a, apar::Occ), wb = fb * tiso * xl(a, apar::Occ);
    A += wa * sr - wb * si;
    B += wa * si + wb * sr;
  }
  // Dividing by Magnetic_Scattering_Length undoes the factor that both the MPOL and the selector
  // values already carry. Changing the unit in one place requires the same change here.
  const double scale = static_cast<double>(ph.Nlat) * icent / ph.Phase_SF_Norm / Magnetic_Scattering_Length;
  A *= scale;
  B *= scale;
  result[0] = static_cast<float>(std::sqrt(A * A + B * B));
  if (icent != 1) {
    // The phase is taken from the sign of A alone: pi when negative, otherwise 0.
    result[1] = A < 0.0 ? 3.1415927f : 0.0f;
  } else {
    const double C = A * A + B * B;
    // C is the squared modulus. Below 1e-6 the phase is set to 0, and between 1e-6 and 1e-5 the
    // sine is taken as 0, so the phase is 0 or pi by the sign of A.
    if (C >= 1e-6) {
      const double sine = C < 1e-5 ? 0.0 : std::clamp(B / std::sqrt(C), -1.0, 1.0);
      double p = std::asin(sine);
      // asin covers only -pi/2 to pi/2, so the sign of A selects the half plane and negative
      // angles move up by 2 pi. For A = B = -1, p = -0.785 becomes 3.927; for A = 1, B = -1 it
      // becomes 5.498.
      if (A < 0.0) p = 3.141592653589793 - p;
      if (p < 0.0) p += Two_Pi;
      result[1] = static_cast<float>(p);
    } else {
      result[1] = 0.0f;
    }
  }
  if (ab) {
    (*ab)[0] = static_cast<float>(A);
    (*ab)[1] = static_cast<float>(B);
  }
}

// ---- DISP ------------------------------------------------------------------------------------------------

void Calc_Radial_Form_Factor(int atom, float s2, const Vec3f& dir, float& ff_re, float& ff_im, float* dff_re,
                             float* dff_im) {
  PCR_Atom_Type& a = PCR_Atoms[atom];
  ff_re = ff_im = 0.0f;
  Clear(dff_re);
  Clear(dff_im);
  const float q = Four_Pi * std::sqrt(std::max(s2, 0.0f));
  // Writes the reduced phases back into the shared atom record. fmod keeps the sign, so 725
  // becomes 5 and -370 becomes -10.
  for (int k : {apar::FF(4), apar::FF(6), apar::FF(8)}) xl(a, k) = std::fmod(xl(a, k), 360.0f);
  const double N = std::sqrt(static_cast<double>(xl(a, apar::FF(2))) * xl(a, apar::FF(2)) +
                             static_cast<double>(xl(a, apar::FF(3))) * xl(a, apar::FF(3)) +
                             static_cast<double>(xl(a, apar::FF(5))) * xl(a, apar::FF(5)) +
                             static_cast<double>(xl(a, apar::FF(7))) * xl(a, apar::FF(7)));
  // A vanishing amplitude vector cannot be normalised. The value and derivatives stay zero, and
  // the return avoids the division by N.
  if (N <= 1e-5) {
    Report_Zero_Norm_Once(atom);
    return;
  }
  // u = (x, y, z, s); phases of y, z, s in radians.
  const double u[4] = {xl(a, apar::FF(2)) / N, xl(a, apar::FF(3)) / N, xl(a, apar::FF(5)) / N, xl(a, apar::FF(7)) / N};
  const double x = u[0], y = u[1], z = u[2], s = u[3];
  const double py = xl(a, apar::FF(4)) * Deg, pz = xl(a, apar::FF(6)) * Deg, ps = xl(a, apar::FF(8)) * Deg;
  int np = 0, ns = 0, model = 0;
  if (a.Spc >= 1 && a.Spc <= Max_Form_Factor_Records) {
    const auto& e = Form_Factor_Records.Multipole_Records[a.Spc].Exponents;
    np = std::abs(e[1]);
    ns = std::abs(e[2]);
    // A negative third exponent selects Slater-type radial functions; zero or a positive value
    // selects hydrogen-like ones.
    model = e[3];
  }
  const float zp = xl(a, apar::FF(9)), zs = xl(a, apar::FF(10));
  std::array<float, 2> jp{}, djp{}, js{}, djs{};
  float j1 = 0.0f, dj1p = 0.0f, dj1s = 0.0f;
  if (model < 0) {
    Calc_Slater_Radial_Integrals(np, 2, zp, q, jp, djp);
    Calc_Slater_Radial_Integrals(ns, 0, zs, q, js, djs);
    // Normalises r^n exp(-zeta r) so that the integral of its square times r^2 is 1. For np = 1
    // this is the root of (2 zp)^5 / 24.
    const double Sp = std::sqrt(std::pow(2.0 * zp, 2 * np + 3) / quellix::math::Factorial_Real_Dp(2 * np + 2));
    const double Ss = std::sqrt(std::pow(2.0 * zs, 2 * ns + 3) / quellix::math::Factorial_Real_Dp(2 * ns + 2));
    const double I0 = quellix::harmonics::Integral_Slater_Bessel_Dp(np + ns, 1, zp + zs, q);
    // Raising the power of r by one gives minus the derivative of I0 with respect to the summed
    // exponent, which the two derivatives below need.
    const double I1 = quellix::harmonics::Integral_Slater_Bessel_Dp(np + ns + 1, 1, zp + zs, q);
    j1 = static_cast<float>(Sp * Ss * I0);
    // The product rule: (np + 1.5) / zp comes from the norm Sp and the I1 term from the
    // exponential. Below 1e-4 the derivative stays 0 to avoid dividing by a vanishing exponent.
    if (zp > 1e-4f) dj1p = static_cast<float>((np + 1.5) / zp * j1 - Sp * Ss * I1);
    if (zs > 1e-4f) dj1s = static_cast<float>((ns + 1.5) / zs * j1 - Sp * Ss * I1);
  } else {
    Radial_Bessel_Integral(np, 1, 2, zp, q, jp, djp);
    Radial_Bessel_Integral(ns, 0, 0, zs, q, js, djs);
    std::array<float, 1> c{};
    std::array<float, 2> dc{};
    // The cross integral takes one principal number for both functions, and ns is the one passed.
    Calc_Hydrogen_SP_Cross_Integral(ns, zp, zs, q, c, dc);
    j1 = c[0];
    dj1p = dc[0];
    dj1s = dc[1];
  }
  // Harmonics of the direction.
  const double y22c = Get_Real_Spherical_Harmonic(2, 2, 1, dir), y22s = Get_Real_Spherical_Harmonic(2, 2, -1, dir);
  const double y21c = Get_Real_Spherical_Harmonic(2, 1, 1, dir), y21s = Get_Real_Spherical_Harmonic(2, 1, -1, dir);
  const double y20 = Get_Real_Spherical_Harmonic(2, 0, 1, dir);
  const double y11c = Get_Real_Spherical_Harmonic(1, 1, 1, dir), y11s = Get_Real_Spherical_Harmonic(1, 1, -1, dir);
  const double y10 = Get_Real_Spherical_Harmonic(1, 0, 1, dir);
  // Angular integrals of products of real harmonics. b2 is twice a2 and a1 twice 1/sqrt(4 pi),
  // because a mixed product such as x y occurs twice in the squared orbital.
  const double a2 = 0.2185097, b2 = 0.4370194, c2 = 0.12615664, a1 = 0.56418955, y00sq = 0.28209478 * 0.2820948;
  const double cpy = std::cos(py), cpz = std::cos(pz), cyz = std::cos(py - pz), cps = std::cos(ps),
               cys = std::cos(py - ps), czs = std::cos(pz - ps);
  const double spy = std::sin(py), spz = std::sin(pz), syz = std::sin(py - pz), sps = std::sin(ps),
               sys = std::sin(py - ps), szs = std::sin(pz - ps);
  const double S2 = a2 * (x * x - y * y) * y22c + b2 * x * y * cpy * y22s + b2 * x * z * cpz * y21c +
                    b2 * y * z * cyz * y21s + c2 * (2 * z * z - x * x - y * y) * y20;
  const double S1 = a1 * (s * x * cps * y11c + s * y * cys * y11s + s * z * czs * y10);
  // The rank-2 term enters with a minus sign from i^2, and the rank-1 term goes to the imaginary
  // part. At q = 0, with radial integrals <j0> = 1 and <j2> = 0, Rr is 1/(4 pi), so ff_re equals
  // the population.
  const double Rr = y00sq * (x * x + y * y + z * z) * jp[0] + y00sq * s * s * js[0] - jp[1] * S2;
  const double Ri = j1 * S1;
  const double occ = xl(a, apar::FF(1));
  ff_re = static_cast<float>(Four_Pi * occ * Rr);
  ff_im = static_cast<float>(Four_Pi * occ * Ri);
  if (!dff_re || !dff_im) return;
  // Derivatives with respect to the normalised amplitudes (x, y, z, s).
  const double dS2[4] = {2 * a2 * x * y22c + b2 * y * cpy * y22s + b2 * z * cpz * y21c - 2 * c2 * x * y20,
                         -2 * a2 * y * y22c + b2 * x * cpy * y22s + b2 * z * cyz * y21s - 2 * c2 * y * y20,
                         b2 * x * cpz * y21c + b2 * y * cyz * y21s + 4 * c2 * z * y20, 0.0};
  const double dS1[4] = {a1 * s * cps * y11c, a1 * s * cys * y11s, a1 * s * czs * y10,
                         a1 * (x * cps * y11c + y * cys * y11s + z * czs * y10)};
  double gr[4], gi[4];
  for (int i = 0; i < 3; ++i) gr[i] = 2 * y00sq * u[i] * jp[0] - jp[1] * dS2[i];
  gr[3] = 2 * y00sq * s * js[0];
  for (int i = 0; i < 4; ++i) gi[i] = j1 * dS1[i];
  // Projection of the gradient on the amplitude vector. Since u = amplitudes / N, the derivative
  // for amplitude i is (g_i - u_i (u . g)) / N, so scaling all amplitudes together changes
  // nothing.
  double ur = 0.0, ui = 0.0;
  for (int i = 0; i < 4; ++i) {
    ur += u[i] * gr[i];
    ui += u[i] * gi[i];
  }
  // Entries of FF(2), FF(3), FF(5) and FF(7), in the order x, y, z, s; the phases lie in between.
  constexpr int slots[4] = {20, 21, 23, 25};
  for (int i = 0; i < 4; ++i) {
    dff_re[slots[i]] = static_cast<float>(Four_Pi * occ * (gr[i] - u[i] * ur) / N);
    dff_im[slots[i]] = static_cast<float>(Four_Pi * occ * (gi[i] - u[i] * ui) / N);
  }
  // Phases, per degree.
  const double dS2_py = -b2 * x * y * spy * y22s - b2 * y * z * syz * y21s;
  const double dS2_pz = -b2 * x * z * spz * y21c + b2 * y * z * syz * y21s;
  const double dS1_py = -a1 * s * y * sys * y11s, dS1_pz = -a1 * s * z * szs * y10;
  // The s phase occurs only in the s-p products, so it has an imaginary derivative and its real
  // entry keeps the zero from the initial clearing.
  const double dS1_ps = a1 * (-s * x * sps * y11c + s * y * sys * y11s + s * z * szs * y10);
  dff_re[22] = static_cast<float>(Four_Pi * occ * -jp[1] * dS2_py * Deg);
  dff_re[24] = static_cast<float>(Four_Pi * occ * -jp[1] * dS2_pz * Deg);
  dff_im[22] = static_cast<float>(Four_Pi * occ * j1 * dS1_py * Deg);
  dff_im[24] = static_cast<float>(Four_Pi * occ * j1 * dS1_pz * Deg);
  dff_im[26] = static_cast<float>(Four_Pi * occ * j1 * dS1_ps * Deg);
  // Population: the value per unit of Occ, formed directly.
  dff_re[19] = static_cast<float>(Four_Pi * Rr);
  dff_im[19] = static_cast<float>(Four_Pi * Ri);
  // Radial exponents.
  dff_re[27] = static_cast<float>(Four_Pi * occ * (y00sq * (x * x + y * y + z * z) * djp[0] - djp[1] * S2));
  dff_re[28] = static_cast<float>(Four_Pi * occ * y00sq * s * s * djs[0]);
  dff_im[27] = static_cast<float>(Four_Pi * occ * dj1p * S1);
  dff_im[28] = static_cast<float>(Four_Pi * occ * dj1s * S1);
}

// ---- MULT -----------------------------------------------------------------------------------------------

void Calc_Multipole_Form_Factor(int atom, float s2, const Vec3f& dir, float& ff_re, float& ff_im, float* dff_re,
                                float* dff_im) {
  PCR_Atom_Type& a = PCR_Atoms[atom];
  ff_re = ff_im = 0.0f;
  for (float* d : {dff_re, dff_im})
    if (d)
      for (int k = 19; k <= 50; ++k) d[k] = 0.0f;
  const float q = Four_Pi * std::sqrt(std::max(s2, 0.0f));
  const quellix::Slots<int, 6>* e = nullptr;
  if (a.Spc >= 1 && a.Spc <= Max_Form_Factor_Records) e = &Form_Factor_Records.Multipole_Records[a.Spc].Exponents;
  struct Block {
    int l, first, exponent, power_index;
  };
  // Each row gives order, first population, exponent parameter and index of the power of r. For l
  // = 2 the populations m = -2 to 2 are 27 to 31, the exponent is 32 and the power is entry 4.
  static constexpr Block blocks[6] = {{4, 41, 50, 6}, {3, 33, 40, 5}, {2, 27, 32, 4},
                                      {1, 23, 26, 3}, {0, 21, 22, 2}, {0, 19, 20, 1}};
  // The real signs of i^l for l = 0 to 4. Even orders add to the real part and odd ones to the
  // imaginary part.
  static constexpr float signs[5] = {1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
  double re = 0.0, im = 0.0;
  for (const Block& b : blocks) {
    // Converts the exponent from inverse bohr to inverse angstrom, the unit of q. The exponent
    // derivative is divided by Bohr_Radius for the same reason.
    const double zeta = xl(a, b.exponent) / Bohr_Radius;
    // Written as a negated test so that a NaN exponent is skipped as well. A skipped block adds
    // nothing and leaves its derivatives zero.
    if (!(zeta > 0.0)) continue;
    const int n = e ? (*e)[b.power_index] : 0;
    // Normalises the radial density, not its square: the integral of r^(n+2) exp(-zeta r) becomes
    // 1. For n = 2 the factor is zeta^5 / 24.
    const double norm = std::pow(zeta, n + 3) / quellix::math::Factorial_Real_Dp(n + 2);
    const double jl = norm * quellix::harmonics::Integral_Slater_Bessel_Dp(n, b.l, zeta, q);
    const double djl = (n + 3) / zeta * jl - norm * quellix::harmonics::Integral_Slater_Bessel_Dp(n + 1, b.l, zeta, q);
    double S = 0.0;
    float* d = b.l % 2 == 0 ? dff_re : dff_im;
    const double sign = signs[b.l];
    for (int m = -b.l; m <= b.l; ++m) {
      // Negative m, the sine harmonics, come first, so m = 0 sits in the middle of the block: 29
      // for l = 2.
      const int k = b.first + m + b.l;
      const double y = Get_Harmonic_Density_Norm(b.l, std::abs(m), m < 0 ? -1 : 1, dir);
      S += xl(a, k) * y;
      if (d) d[k] = static_cast<float>(Four_Pi * sign * jl * y);
    }
    if (d) d[b.exponent] = static_cast<float>(Four_Pi * sign * S * djl / Bohr_Radius);
    (b.l % 2 == 0 ? re : im) += sign * jl * S;
  }
  ff_re = static_cast<float>(Four_Pi * re);
  ff_im = static_cast<float>(Four_Pi * im);
}

}  // namespace tarnvale
