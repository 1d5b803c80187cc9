// Model selection, the MPOL form factor and the spin-density structure factor of a phase, the
// latter against the P1 expansion of its orbital atoms.
#include <gtest/gtest.h>

#include <complex>

#include "ff_fixture.h"
#include "reflections/hkl_symmetry.h"

namespace ff_test {
namespace {

constexpr float K = 0.269542f;

void Dipole_Atom(int iat) {
  Make_Model_Atom(iat, "DIPO", {0, 2, 0, 0, 0, 0});
  P(iat, 19) = 0.9f;
  P(iat, 20) = 0.3f;
  P(iat, 21) = 0.5f;
  P(iat, 22) = 40.0f;
  P(iat, 23) = 0.8f;
  P(iat, 24) = -25.0f;
  P(iat, 25) = 3.0f;
}

TEST(FormFactorSelection, ScalesTheModelAndKeepsOnlyRefinedDerivatives) {
  Reset_Store();
  Dipole_Atom(1);
  const quellix::Vec3f dir{0.6f, 0.0f, 0.8f};
  float re0 = 0, im0 = 0, re = 0, im = 0;
  std::array<float, 65> d0{}, d0i{}, dre{}, dim{};
  Calc_Orbital_Form_Factor_Dipole(1, 1, 0.1f, dir, re0, im0, d0.data(), d0i.data());
  Refine(1, 20, 1);
  Refine(1, 25, 2);
  dre.fill(9.0f);
  dim.fill(9.0f);
  Select_Form_Factor_Model(1, 1, 0.1f, dir, re, im, dre.data(), dim.data());
  EXPECT_NEAR(re, K * re0, 1e-7);
  for (int k = 19; k <= 32; ++k) {
    const float want = (k == 20 || k == 25) ? K * d0[k] : 0.0f;
    EXPECT_NEAR(dre[k], want, 1e-7) << k;
  }
  for (int k = 1; k <= 18; ++k) EXPECT_EQ(dre[k], 0.0f);
  // With one derivative array only, the model runs without derivatives and the array is zero.
  dre.fill(9.0f);
  Select_Form_Factor_Model(1, 1, 0.1f, dir, re, im, dre.data(), nullptr);
  EXPECT_NEAR(re, K * re0, 1e-7);
  for (int k = 1; k <= 64; ++k) EXPECT_EQ(dre[k], 0.0f);
  float rp = 0, ip = 0;
  Select_Form_Factor_Model_Plain(1, 1, 0.1f, dir, rp, ip);
  EXPECT_EQ(rp, re);
  // A keyword outside the five returns zero, whatever the outputs held.
  PCR_Atoms[1].Typ = "OCTU";
  rp = 3.0f;
  ip = 4.0f;
  Select_Form_Factor_Model_Plain(1, 1, 0.1f, dir, rp, ip);
  EXPECT_EQ(rp, 0.0f);
  EXPECT_EQ(ip, 0.0f);
}

TEST(MpolFormFactor, ExponentialSumsWeightedByTheAtomsCoefficients) {
  Reset_Store();
  Set_Magnetic_Row(2, {{{0.4f, 12.f, 0.5f, 4.f, 0.1f, 1.f, -0.01f},
                        {1.1f, 9.f, 0.7f, 3.f, 0.2f, 1.f, 0.01f},
                        {0.9f, 8.f, 0.5f, 2.f, 0.1f, 1.f, 0.00f},
                        {0.3f, 7.f, 0.2f, 2.f, 0.1f, 1.f, 0.00f}}});
  PCR_Atoms[1].Typ = "MPOL";
  P(1, 19) = 1.2f;
  P(1, 20) = 0.3f;
  P(1, 21) = -0.2f;
  P(1, 22) = 0.1f;
  Refine(1, 19, 1);
  Refine(1, 21, 2);
  float ff = 0, ff2 = 5;
  std::array<float, 65> d{}, d2;
  d2.fill(3.0f);
  Calc_Magnetic_Form_Factor_Expansion(1, 2, 1, 0.0f, ff, ff2, d.data(), d2.data());
  EXPECT_NEAR(ff, K * 1.2f * (0.4f + 0.5f + 0.1f - 0.01f), 1e-6);
  EXPECT_EQ(ff2, 0.0f);
  EXPECT_EQ(d[21], 0.0f);  // s2 = 0
  for (float v : d2) EXPECT_EQ(v, 0.0f);
  const float s2 = 0.2f;
  Calc_Magnetic_Form_Factor_Expansion(1, 2, 1, s2, ff, ff2, d.data(), d2.data());
  auto J = [&](std::array<float, 7> c) {
    return c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) + c[6];
  };
  const float j0 = J({0.4f, 12.f, 0.5f, 4.f, 0.1f, 1.f, -0.01f}), j2 = J({1.1f, 9.f, 0.7f, 3.f, 0.2f, 1.f, 0.01f}),
              j4 = J({0.9f, 8.f, 0.5f, 2.f, 0.1f, 1.f, 0.0f}), j6 = J({0.3f, 7.f, 0.2f, 2.f, 0.1f, 1.f, 0.0f});
  EXPECT_NEAR(ff, K * (1.2f * j0 + s2 * (0.3f * j2 - 0.2f * j4 + 0.1f * j6)), 1e-6);
  EXPECT_NEAR(d[19], K * j0, 1e-6);
  EXPECT_EQ(d[20], 0.0f);  // not refined
  EXPECT_NEAR(d[21], K * s2 * j4, 1e-6);
  float mp = 0, mp2 = 1;
  Calc_Mpol_Form_Factor(1, 2, 1, s2, mp, mp2);
  EXPECT_EQ(mp, ff);
  EXPECT_EQ(mp2, 0.0f);
}

// The structure factor of the P1 expansion: each copy R x + t of an orbital atom carries the
// frame L R_c^-1 (R_c the operator in Cartesian axes) and sees h at L R_c^-1 unit(h).
std::complex<double> P1_Expansion(int phase, int first, int natoms, const quellix::Vec3f& h, float s2) {
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  const auto& cell = ph.Cell[1];
  const quellix::Vec3f uh = quellix::reflections::Get_Unit_Hkl_Cartesian(h, cell);
  std::complex<double> F = 0.0;
  for (int j = 1; j <= natoms; ++j) {
    const int a = first + j;
    const quellix::Mat3f& L = Form_Factor_Records.Multipole_Records[PCR_Atoms[a].Spc].Rotation;
    for (int i = 1; i <= ph.Nsym; ++i) {
      const auto& op = ph.Ops[i];
      // R_c = Cr_Orth R Orth_Cr, orthogonal: its inverse is its transpose.
      double Rc[3][3] = {};
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
          for (int k = 0; k < 3; ++k)
            for (int m = 0; m < 3; ++m) Rc[r][c] += cell.Cr_Orth_cel[r][k] * op.Rotation[k][m] * cell.Orth_Cr_cel[m][c];
      quellix::Vec3f w{}, d{};
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) w[r] += static_cast<float>(Rc[c][r]) * uh[c];
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) d[r] += L[r][c] * w[c];
      float fr = 0, fi = 0;
      Calc_Orbital_Form_Factor_Dipole(1, a, s2, d, fr, fi);
      double phase_arg = 0.0;
      for (int r = 0; r < 3; ++r) {
        double x = op.Translation[r];
        for (int c = 0; c < 3; ++c) x += op.Rotation[r][c] * P(a, 1 + c);
        phase_arg += h[r] * x;
      }
      F += std::complex<double>(fr, fi) * std::polar(1.0, 2.0 * 3.141592653589793 * phase_arg) *
           static_cast<double>(P(a, 5));
    }
  }
  return F;
}

TEST(SpinDensityStructureFactor, EqualsTheP1ExpansionOfTheOrbitalAtoms) {
  Reset_Store();
  Set_Phase_Group(1, "P 6", {5.1f, 5.1f, 4.3f}, {90, 90, 120});
  for (int iat : {1, 2}) {
    Dipole_Atom(iat);
    SF_Data.Atom_Species(iat, 1, 1) = -1;
    P(iat, 5) = 1.0f;
  }
  P(1, 1) = 0.31f, P(1, 2) = 0.12f, P(1, 3) = 0.05f;
  P(2, 1) = 0.333f, P(2, 2) = 0.667f, P(2, 3) = 0.41f;
  P(2, 20) = -0.7f;
  // A local frame that is not the identity: a rotation about (1, 1, 1).
  Form_Factor_Records.Multipole_Records[2].Rotation = quellix::Mat3f{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
  for (quellix::Vec3f h : {quellix::Vec3f{1, 0, 0}, quellix::Vec3f{2, -1, 1}, quellix::Vec3f{1, 2, 3}}) {
    const auto& cell = SF_Data.Phases[1].Cell[1];
    float s2 = 0;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) s2 += h[r] * cell.GR[r][c] * h[c];
    s2 /= 4.0f;
    std::array<float, 2> result{}, ab{};
    Calc_Spin_Density_SF(1, 1, SF_Data.Phases[1].Nsym, 2, 0, 1, h, s2, result, &ab);
    const std::complex<double> want = P1_Expansion(1, 0, 2, h, s2);
    EXPECT_NEAR(ab[0], want.real(), 2e-5) << h[0] << h[1] << h[2];
    EXPECT_NEAR(ab[1], want.imag(), 2e-5);
    EXPECT_NEAR(result[0], std::abs(want), 2e-5);
    if (std::abs(want) > 1e-3) {
      EXPECT_NEAR(std::polar(1.0, static_cast<double>(result[1])).real(), want.real() / std::abs(want), 1e-4);
    }
  }
}

TEST(SpinDensityStructureFactor, PlainOctuAndSpeciesLessAtomsAddNothing) {
  Reset_Store();
  Set_Phase_Group(1, "P -1", {4.0f, 4.0f, 4.0f}, {90, 90, 90});
  const quellix::Vec3f h{1, 1, 0};
  std::array<float, 2> result{5.0f, 5.0f};
  Dipole_Atom(1);
  Make_Model_Atom(2, "OCTU");
  Dipole_Atom(3);
  SF_Data.Atom_Species(1, 1, 1) = 2;   // plain atom
  SF_Data.Atom_Species(2, 1, 1) = -1;  // no model for OCTU
  SF_Data.Atom_Species(3, 1, 1) = 0;   // orbital atom without species
  for (int iat = 1; iat <= 3; ++iat) P(iat, 5) = 1.0f;
  Calc_Spin_Density_SF(1, 1, SF_Data.Phases[1].Nsym, 3, 0, 2, h, 0.03f, result);
  EXPECT_EQ(result[0], 0.0f);
  EXPECT_EQ(result[1], 0.0f);
  // An MPOL atom with no species row of its own still contributes, with phase 0 or pi.
  PCR_Atoms[4].Typ = "MPOL";
  P(4, 5) = 1.0f;
  P(4, 19) = 1.0f;
  P(4, 1) = 0.5f;
  SF_Data.Atom_Species(4, 1, 1) = 0;
  SF_Data.Atom_Species(4, 2, 1) = -1;
  Set_Magnetic_Row(1, {{{1.0f, 5.f, 0.f, 0.f, 0.f, 0.f, 0.f}, {}, {}, {}}});
  std::array<float, 2> ab{};
  Calc_Spin_Density_SF(1, 1, SF_Data.Phases[1].Nsym, 4, 0, 2, h, 0.03f, result, &ab);
  // cos(2 pi 0.5) = -1 for the identity; the inverted copy is the other half of the sum (factor 2).
  EXPECT_NEAR(ab[0], -2.0f * std::exp(-5.f * 0.03f), 1e-5);
  EXPECT_NEAR(result[1], 3.1415927f, 1e-6);
}

}  // namespace
}  // namespace ff_test
