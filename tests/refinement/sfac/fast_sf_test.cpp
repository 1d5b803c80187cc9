// The fast nuclear structure factor against gemmi's calculators and against the general nuclear
// routine (value, stored parts, phase and derivatives), its derivatives against central
// differences, and the per-atom operator variant.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "nuclear_cases.h"
#include "sfac/fast_sf.h"
#include "sfac/nuclear_sf.h"

namespace {

using namespace sfac_test;

using Routine = void (*)(int, int, int, int, int, int, int, const Vec3f&, float, float&);

float Call(Routine r, const Vec3f& h, float s2) {
  const SF_Phase_Type& ph = SF_Data.Phases[1];
  float v = 0;
  r(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, v);
  return v;
}

bool Absent(const Structure_Case& sc, const Vec3f& h) {
  return gemmi::find_spacegroup_by_name(sc.symbol)->operations().is_systematically_absent(
      {{int(h[0]), int(h[1]), int(h[2])}});
}

std::vector<Vec3f> Reflections(const Structure_Case& sc, int n) {
  std::vector<Vec3f> out;
  for (int h = -n; h <= n; ++h)
    for (int k = -n; k <= n; ++k)
      for (int l = -n; l <= n; ++l) {
        const Vec3f v{float(h), float(k), float(l)};
        if ((h || k || l) && !Absent(sc, v)) out.push_back(v);
      }
  return out;
}

// The case as the store holds it: positions, occupancies and displacements rounded to single
// precision, so that gemmi computes with the inputs the routine sees.
Structure_Case Rounded(const Structure_Case& sc, const SF_Phase_Type& ph) {
  Structure_Case r = sc;
  const auto& rl = ph.Cell[1].Rec_Lengths;
  const int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  const double pi2 = M_PI * M_PI;
  for (Site_Case& s : r.sites) {
    for (double* v : {&s.x, &s.y, &s.z, &s.occ}) *v = static_cast<float>(*v);
    s.u_iso = static_cast<float>(8.0 * pi2 * s.u_iso) / (8.0 * pi2);
    for (int p = 0; p < 6; ++p) {
      const double f = 2.0 * pi2 * double(rl[pairs[p][0]]) * double(rl[pairs[p][1]]);
      s.u_aniso[p] = static_cast<float>(f * s.u_aniso[p]) / f;
    }
  }
  return r;
}

class FastAgainstGemmi : public ::testing::TestWithParam<std::tuple<int, Radiation>> {};

// F itself and F2 (Friedel mean and |F(h)|^2) to 1e-5 of their own values, gemmi taking the
// single-precision inputs the routine sees; below 5 % of the strongest F2 (and 0.2 of the largest
// |F|) the bound is that of the floor, where single-precision cancellation sets the error.
TEST_P(FastAgainstGemmi, FriedelMeanSingleAndComplexF) {
  const auto [index, rad] = GetParam();
  Load_Structure(Structures[index], rad);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  const Structure_Case sc = Rounded(Structures[index], ph);
  PCR_Patterns[1].Fou = 1;
  struct Row {
    Vec3f h;
    std::complex<double> ref;
    double mean_ref;
    float mean, single;
    std::complex<float> f;
    float phase;
  };
  std::vector<Row> rows;
  double strongest = 0;
  // Mott-Bethe with this system's constant 0.023934 in place of gemmi's 1/(8 pi^2 a0).
  const double mott = rad == Radiation::Electron ? 0.023934 * 8.0 * M_PI * M_PI * gemmi::bohrradius() : 1.0;
  for (const Vec3f& h : Reflections(sc, 4)) {
    const std::array<int, 3> hi{int(h[0]), int(h[1]), int(h[2])};
    Row r{h, mott * Gemmi_F(sc, rad, hi), 0, 0, 0, {}, 0};
    const std::complex<double> fm = mott * Gemmi_F(sc, rad, {-hi[0], -hi[1], -hi[2]});
    r.mean_ref = 0.5 * (std::norm(r.ref) + std::norm(fm));
    const float s2 = S2_Of(ph, h);
    ph.Irf[1] = 0;
    r.mean = Call(Calc_Structure_Factor_Fast, h, s2);
    r.f = {SF_Data.Refl(1, 1).ASFA, SF_Data.Refl(1, 1).BSFA};
    r.phase = SF_Data.Refl(1, 1).FHASEN;
    ph.Irf[1] = 4;
    r.single = Call(Calc_Structure_Factor_Fast, h, s2);
    strongest = std::max(strongest, std::norm(r.ref));
    rows.push_back(r);
  }
  ASSERT_GT(strongest, 0.0);
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.h[0]) + " " + std::to_string(r.h[1]) + " " + std::to_string(r.h[2]));
    const double single_ref = std::norm(r.ref);
    EXPECT_NEAR(r.mean, r.mean_ref, 1e-5 * std::max(r.mean_ref, 5e-2 * strongest));
    EXPECT_NEAR(r.single, single_ref, 1e-5 * std::max(single_ref, 5e-2 * strongest));
    const double fa = std::max(std::abs(r.ref), 0.2 * std::sqrt(strongest));
    EXPECT_NEAR(r.f.real(), r.ref.real(), 1e-5 * fa);
    EXPECT_NEAR(r.f.imag(), r.ref.imag(), 1e-5 * fa);
    if (std::abs(r.ref) > 1e-2 * std::sqrt(strongest)) {
      const double dphi = std::remainder(r.phase - std::arg(r.ref), 2.0 * M_PI);
      EXPECT_NEAR(dphi, 0.0, 1e-3);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RealStructures, FastAgainstGemmi,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3, 4),
                                            ::testing::Values(Radiation::Xray, Radiation::Neutron,
                                                              Radiation::Electron)));

// Every atom parameter refined (a negative and a half multiplier among them): the fast routine,
// the per-atom operator routine and the general routine give the same F2, stored parts, phase
// and DERIV, for the Friedel mean and for |F(h)|^2.
TEST(FastStructureFactor, EqualsGeneralRoutineWithDerivatives) {
  for (int index = 0; index < static_cast<int>(Structures.size()); ++index)
    for (int irf : {0, 4}) {
      const Structure_Case& sc = Structures[index];
      Load_Structure(sc, Radiation::Xray);
      SF_Phase_Type& ph = SF_Data.Phases[1];
      ph.Irf[1] = irf;
      PCR_Patterns[1].Fou = 1;
      int n = 0;
      for (int iat = 1; iat <= ph.Nat; ++iat) {
        PCR_Atoms[iat].N_t = 2;
        for (int k : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18})
          Refine(iat, k, ++n, k == 2 ? -0.5f : (k == 3 ? 0.5f : 1.0f));
      }
      for (const Vec3f& h : Reflections(sc, 2)) {
        const float s2 = S2_Of(ph, h);
        struct Out {
          float f2, a, b, phi;
          std::vector<float> d;
        };
        auto run = [&](Routine r) {
          std::fill(Refined_Params.DERIV.begin(), Refined_Params.DERIV.end(), 0.0f);
          Out o{Call(r, h, s2), SF_Data.Refl(1, 1).ASFA, SF_Data.Refl(1, 1).BSFA, SF_Data.Refl(1, 1).FHASEN,
                Refined_Params.DERIV.values};
          return o;
        };
        const Out g = run(Calc_Nuclear_Structure_Factor);
        SCOPED_TRACE(std::string(sc.name) + " irf " + std::to_string(irf) + " h " + std::to_string(h[0]) + " " +
                     std::to_string(h[1]) + " " + std::to_string(h[2]));
        for (Routine r : {Routine(Calc_Structure_Factor_Fast), Routine(Calc_Nuclear_SF_Atom_Operators)}) {
          const Out f = run(r);
          const float big = std::max(g.f2, 1.0f);
          EXPECT_NEAR(f.f2, g.f2, 1e-5f * big);
          EXPECT_NEAR(f.a, g.a, 2e-5f * std::sqrt(big));
          EXPECT_NEAR(f.b, g.b, 2e-5f * std::sqrt(big));
          if (g.a * g.a + g.b * g.b > 1e-2f * big) {
            EXPECT_NEAR(f.phi, g.phi, 1e-4f);
          }
          float dmax = 1.0f;
          for (int q = 1; q <= n; ++q) dmax = std::max(dmax, std::fabs(g.d[q]));
          for (int q = 1; q <= n; ++q) EXPECT_NEAR(f.d[q], g.d[q], 2e-5f * dmax) << "parameter " << q;
        }
      }
    }
}

// Derivatives against central differences of the fast F2 for a centrosymmetric (Cen 2) and two
// acentric groups with f'' and betas; the cross terms of |F(h)|^2 included.
TEST(FastStructureFactor, DerivativesEqualCentralDifferences) {
  struct Case {
    int structure, irf;
  };
  for (const Case c : {Case{0, 0}, Case{1, 4}, Case{2, 0}, Case{2, 4}, Case{3, 4}}) {
    const Structure_Case& sc = Structures[c.structure];
    Load_Structure(sc, Radiation::Xray);
    SF_Phase_Type& ph = SF_Data.Phases[1];
    ph.Irf[1] = c.irf;
    int n = 0;
    std::vector<std::array<int, 3>> params;
    for (int iat = 1; iat <= ph.Nat; ++iat) {
      PCR_Atoms[iat].N_t = 2;
      for (int k : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18}) {
        Refine(iat, k, ++n, k == 1 ? -1.0f : 0.5f);
        params.push_back({iat, k, n});
      }
    }
    for (const Vec3f h : {Vec3f{1, 1, 1}, Vec3f{3, 1, 1}, Vec3f{2, 1, 3}, Vec3f{-1, 2, 2}}) {
      if (Absent(sc, h)) continue;
      const float s2 = S2_Of(ph, h);
      auto value = [&] { return static_cast<double>(Call(Calc_Structure_Factor_Fast, h, s2)); };
      const double scale = std::max(1.0, value());
      for (const auto& p : params) {
        const float step = p[1] == 4 ? 1e-2f : (p[1] == 5 ? 1e-3f : 1e-4f);
        const double fd = Central_Difference(value, p[0], p[1], step);
        const double sign = Mult(PCR_Atoms[p[0]], p[1]) < 0 ? -1.0 : 1.0;
        const double an = Analytic_Derivative(value, p[2]);
        SCOPED_TRACE(std::string(sc.name) + " atom " + std::to_string(p[0]) + " value " + std::to_string(p[1]));
        EXPECT_NEAR(an, sign * fd, 2e-2 * std::max(std::fabs(fd), 1e-3 * scale / std::max(step, 1e-3f)));
      }
    }
  }
}

// Phase with operators given per atom: an atom with first 3 and last 5 is summed over operators
// 1, 3, 4 and 5; without ranges the variant is the fast factor.
TEST(NuclearAtomOperators, OwnRangeOfOperators) {
  const Structure_Case& sc = Structures[3];  // I 41 m d: eight operators, acentric
  Load_Structure(sc, Radiation::Neutron);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ASSERT_GE(ph.Nsym, 5);
  const Vec3f h{2, 1, 3};
  const float s2 = S2_Of(ph, h);
  const float whole = Call(Calc_Nuclear_SF_Atom_Operators, h, s2);
  EXPECT_NEAR(whole, Call(Calc_Structure_Factor_Fast, h, s2), 1e-6f * whole);
  // Atom 3 restricted to 1, 3, 4, 5: the direct sum over those operators.
  PCR_Atoms[3].In = 3;
  PCR_Atoms[3].Fin = 5;
  const float restricted = Call(Calc_Nuclear_SF_Atom_Operators, h, s2);
  PCR_Atoms[3].In = PCR_Atoms[3].Fin = 0;
  std::complex<double> F = 0;
  for (int iat = 1; iat <= ph.Nat; ++iat) {
    const auto& x = PCR_Atoms[iat].Atom_Par;
    float f = 0, fpp = 0;
    Atom_Scattering_Factor(1, 1, iat, s2, f, fpp);
    const double b = f * std::exp(-x[4] * s2) * x[5];
    std::vector<int> ops = {1, 3, 4, 5};
    if (iat != 3) {
      ops.clear();
      for (int s = 1; s <= ph.Nsym; ++s) ops.push_back(s);
    }
    for (int s : ops) {
      const auto& op = ph.Ops[s];
      const Vec3f hp = Row_Times(h, op.Rotation);
      const double arg = 2 * M_PI * (Dot(hp, {x[1], x[2], x[3]}) + Dot(h, op.Translation));
      F += b * std::polar(1.0, arg);
    }
  }
  const double expected = std::norm(F) * ph.Lattice_Factor_Sq;
  EXPECT_NEAR(restricted, expected, 1e-5 * std::max(expected, double(whole)));
  EXPECT_GT(std::fabs(restricted - whole), 1e-3f * whole);
}

// One atom in P1 with f' and f'' (values by hand): stored parts for Irf 3 and -4, FHASEN only with
// Fou, beta derivatives only for anisotropic atoms, Cry 2, a zero occupancy, a unit scatterer;
// the same for the per-atom operator variant.
class FastSwitches : public ::testing::TestWithParam<Routine> {};

TEST_P(FastSwitches, StoredPartsPhaseDerivativeSwitchesAndUnitScatterer) {
  const Routine routine = GetParam();
  Reset_Store();
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Nsym = 1;
  ph.Cen = 1;
  ph.Nlat = 2;
  Set_Phase_Group_Factors(ph);  // M = 2
  Set_Cell(ph, {10, 10, 10}, {90, 90, 90});
  ph.Nat = 1;
  const double a[4] = {0, 0, 0, 0}, b[4] = {0, 0, 0, 0};
  Set_Species(1, a, b, 3.0, 6.0, 0.0f, 4.0f);  // f = 3, f'' = 4
  SF_Data.Atom_Species(1, 1, 1) = 1;
  PCR_Atom_Type& at = PCR_Atoms[1];
  at.Atom_Par[1] = 0.0625f;  // arg = pi/4 for h = (2 0 0)
  at.Atom_Par[5] = 1.0f;
  const Vec3f h{2, 0, 0};
  const float s2 = 0.01f;
  // F = (3 + 4i) e^{i pi/4}: |F|^2 = 25 for both the mean and the single intensity.
  EXPECT_NEAR(Call(routine, h, s2), 100.0f, 1e-3f);
  const std::complex<float> F = std::complex<float>(3, 4) * std::polar(1.0f, float(M_PI / 4));
  EXPECT_NEAR(SF_Data.Refl(1, 1).ASFA, 2 * F.real(), 1e-5f);
  EXPECT_NEAR(SF_Data.Refl(1, 1).BSFA, 2 * F.imag(), 1e-5f);
  // FHASEN untouched with Fou 0, the phase of F otherwise.
  SF_Data.Refl(1, 1).FHASEN = -7.0f;
  Call(routine, h, s2);
  EXPECT_EQ(SF_Data.Refl(1, 1).FHASEN, -7.0f);
  PCR_Patterns[1].Fou = 1;
  Call(routine, h, s2);
  EXPECT_NEAR(SF_Data.Refl(1, 1).FHASEN, std::arg(F), 1e-5f);
  // Stored parts kept and added (divided by M) for Irf 3 and -4.
  for (int irf : {3, -4}) {
    ph.Irf[1] = irf;
    SF_Data.Refl(1, 1).ASFA = 2.0f;
    SF_Data.Refl(1, 1).BSFA = -6.0f;
    at.Atom_Par[5] = 0.0f;
    EXPECT_NEAR(Call(routine, h, s2), 4.0f * (1.0f + 9.0f), 1e-4f) << irf;
    EXPECT_EQ(SF_Data.Refl(1, 1).ASFA, 2.0f);
    EXPECT_EQ(SF_Data.Refl(1, 1).BSFA, -6.0f);
  }
  ph.Irf[1] = 0;
  // An atom of zero occupancy beside a second atom at the origin: a finite Occ derivative.
  ph.Nat = 2;
  SF_Data.Atom_Species(2, 1, 1) = 1;
  PCR_Atoms[2].Atom_Par[5] = 1.0f;
  Refine(1, 5, 1);
  Refine(1, 13, 2);
  Call(routine, h, s2);
  // d(mean)/dOcc1 = M^2 [Re(conj(F+) dF+) + Re(conj(F-) dF-)], F = 3 + 4i, dF = (3 + 4i) e^{+-i pi/4}.
  EXPECT_NEAR(Refined_Params.DERIV[1], 4.0f * 2.0f * 25.0f * std::cos(float(M_PI / 4)), 1e-3f);
  EXPECT_EQ(Refined_Params.DERIV[2], 0.0f);  // displacement kind 1: no beta derivative
  // Cry 2: value only.
  std::fill(Refined_Params.DERIV.begin(), Refined_Params.DERIV.end(), 0.0f);
  PCR.Cry = 2;
  Call(routine, h, s2);
  EXPECT_EQ(Refined_Params.DERIV[1], 0.0f);
  PCR.Cry = 0;
  // Species 0: unit scatterer without anomalous term.
  ph.Nat = 1;
  SF_Data.Atom_Species(1, 1, 1) = 0;
  at.Atom_Par[5] = 1.0f;
  EXPECT_NEAR(Call(routine, h, s2), 4.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(BothRoutines, FastSwitches,
                         ::testing::Values(Routine(Calc_Structure_Factor_Fast),
                                           Routine(Calc_Nuclear_SF_Atom_Operators)));

}  // namespace
