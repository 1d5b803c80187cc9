// Nuclear structure factors of real structures against gemmi's structure-factor calculator
// (X-ray, neutron and electron scattering), the Friedel average, the supplied part, the phase,
// the tabulated form factor and the derivatives against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "nuclear_cases.h"
#include "sfac/nuclear_sf.h"

namespace {

using namespace sfac_test;

// Checks the nuclear structure-factor routine against gemmi, against numerical derivatives and
// against small cases worked by hand. The comparison and derivative tests load a structure into
// the global store, call the routine for one reflection at a time and read the intensity from its
// last argument, with amplitudes and derivatives left in global records. Irf of the phase selects
// what is computed: 0 the Friedel average, 4 the single intensity, 3 a part supplied in the
// reflection record. Since this state is shared, each test sets up the store before it calculates.
class NuclearAgainstGemmi : public ::testing::TestWithParam<std::tuple<int, Radiation>> {};

TEST_P(NuclearAgainstGemmi, FriedelPairAndAverageMatch) {
  const auto [index, rad] = GetParam();
  const Structure_Case& sc = Structures[index];
  struct Row {
    std::array<int, 3> hkl;
    double avg_ref, single_ref;
    std::complex<double> f_ref;
    float avg, single;
    std::complex<float> f;
  };
  std::vector<Row> rows;
  double strongest = 0;
  for (int h = -3; h <= 3; ++h)
    for (int k = -3; k <= 3; ++k)
      for (int l = -3; l <= 3; ++l) {
        // The Mott-Bethe factor divides by s^2, which is zero for 000.
        if (h == 0 && k == 0 && l == 0) continue;
        // The reflection lists hold no lattice absences: the reduced sums assume the centring.
        if (gemmi::find_spacegroup_by_name(sc.symbol)->operations().is_systematically_absent({{h, k, l}})) continue;
        Row row{{h, k, l}, 0, 0, {}, 0, 0, {}};
        const std::complex<double> fp = Gemmi_F(sc, rad, {h, k, l});
        const std::complex<double> fm = Gemmi_F(sc, rad, {-h, -k, -l});
        row.f_ref = fp;
        row.single_ref = std::norm(fp);
        row.avg_ref = 0.5 * (std::norm(fp) + std::norm(fm));
        // Reloaded for each reflection because the second calculation below sets Irf to 4, while
        // the first one needs the averaging mode.
        Load_Structure(sc, rad);
        SF_Phase_Type& ph = SF_Data.Phases[1];
        const Vec3f hv{float(h), float(k), float(l)};
        const float s2 = S2_Of(ph, hv);
        Calc_Nuclear_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, hv, s2, row.avg);
        // Taken before the next call, which works on the same reflection record.
        row.f = {SF_Data.Refl(1, 1).ASFA, SF_Data.Refl(1, 1).BSFA};
        ph.Irf[1] = 4;
        Calc_Nuclear_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, hv, s2, row.single);
        strongest = std::max(strongest, row.single_ref);
        rows.push_back(row);
      }
  // Also catches an empty reflection list, for which the loop below would pass without checking
  // anything.
  ASSERT_GT(strongest, 0.0);
  // The tolerance is tied to the strongest reflection because weak ones are small differences of
  // large float terms. If the strongest |F| is 100, intensities may differ by 1 and, through the
  // square root, amplitudes by 1 as well.
  const double tol = 1e-4 * strongest;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.hkl[0]) + " " + std::to_string(r.hkl[1]) + " " + std::to_string(r.hkl[2]));
    EXPECT_NEAR(r.avg, r.avg_ref, tol);
    EXPECT_NEAR(r.single, r.single_ref, tol);
    EXPECT_NEAR(r.f.real(), r.f_ref.real(), std::sqrt(tol));
    EXPECT_NEAR(r.f.imag(), r.f_ref.imag(), std::sqrt(tol));
  }
}

// The values index Structures, so a structure added there runs only once its index is listed here.
// Five structures and three radiations give 15 runs.
INSTANTIATE_TEST_SUITE_P(RealStructures, NuclearAgainstGemmi,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3, 4),
                                            ::testing::Values(Radiation::Xray, Radiation::Neutron,
                                                              Radiation::Electron)));

// Derivatives of the averaged and the single intensity against central differences, for a
// centrosymmetric (Cen 2) and an acentric group with f'' and betas.
TEST(NuclearDerivatives, EqualCentralDifferences) {
  struct Case {
    int structure;
    int irf;
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{1, 4}, Case{2, 0}, Case{2, 4}, Case{3, 0}, Case{4, 4}}) {
    const Structure_Case& sc = Structures[c.structure];
    Load_Structure(sc, Radiation::Xray);
    SF_Phase_Type& ph = SF_Data.Phases[1];
    ph.Irf[1] = c.irf;
    int n = 0;
    std::vector<std::array<int, 3>> params;  // atom, k, n
    for (int iat = 1; iat <= ph.Nat; ++iat) {
      PCR_Atoms[iat].N_t = 2;
      // Slots 1-3 are the coordinates, 4 is B, 5 the occupancy and 13-18 the betas. With 11 slots
      // per atom, n runs on across atoms: x of atom 2 is parameter 12.
      for (int k : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18}) {
        // The negative multiplier on y checks that the sign of a constraint reaches the
        // derivative; the comparison below applies that sign but not the size 0.5.
        Refine(iat, k, ++n, k == 2 ? -0.5f : 1.0f);
        params.push_back({iat, k, n});
      }
    }
    for (const Vec3f h : {Vec3f{1, 1, 1}, Vec3f{2, 0, 2}, Vec3f{3, 1, 1}, Vec3f{2, 1, 3}, Vec3f{-1, 2, 2}}) {
      if (gemmi::find_spacegroup_by_name(sc.symbol)->operations().is_systematically_absent(
              {{int(h[0]), int(h[1]), int(h[2])}}))
        continue;
      const float s2 = S2_Of(ph, h);
      // Reads the atoms from the store at each call, so it sees the shifted parameter. s2 can stay
      // fixed because no cell parameter is varied.
      auto value = [&] {
        float r = 0;
        Calc_Nuclear_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, r);
        return static_cast<double>(r);
      };
      const double scale = std::max(1.0, value());
      for (const auto& p : params) {
        // B gets the largest step and the occupancy a middle one. Coordinates and betas enter the
        // phase or exponent multiplied by indices or their products, so they need a small one.
        const float step = p[1] == 4 ? 1e-2f : (p[1] == 5 ? 1e-3f : (p[1] >= 13 ? 1e-4f : 1e-4f));
        const double fd = Central_Difference(value, p[0], p[1], step);
        const double sign = Mult(PCR_Atoms[p[0]], p[1]) < 0 ? -1.0 : 1.0;
        const double an = Analytic_Derivative(value, p[2]);
        SCOPED_TRACE("h " + std::to_string(h[0]) + std::to_string(h[1]) + std::to_string(h[2]) + " structure " +
                     std::to_string(c.structure) + " irf " + std::to_string(c.irf) + " atom " + std::to_string(p[0]) +
                     " k " + std::to_string(p[1]));
        // Allows 2 % of the derivative, with a floor for derivatives near zero, where float
        // rounding divided by the step dominates. At scale 1000 the floor is 20 for a coordinate
        // and 2 for B.
        EXPECT_NEAR(an, sign * fd, 2e-2 * std::max(std::fabs(fd), 1e-3 * scale / std::max(step, 1e-3f)));
      }
    }
  }
}

// Table interpolation: ends held, inner abscissae hit exactly, one-point tables.
TEST(TabulatedFormFactor, InterpolatesAndHoldsEnds) {
  Reset_Store();
  auto& t = SF_Data.Patterns[1];
  t.FF_Npts[2] = 3;
  // Entry 0 is unused, so the points are (0,10), (100,8) and (300,4); x = 200 lies halfway along
  // the last interval and gives 6.
  t.FF_X[2] = {0, 0, 100, 300};
  t.FF_Val[2] = {0, 10, 8, 4};
  t.FF_Npts[3] = 1;
  t.FF_X[3][1] = 50;
  t.FF_Val[3][1] = 7;
  struct Row {
    int spc;
    float x, f;
  };
  for (const Row r : {Row{2, -5, 10}, Row{2, 0, 10}, Row{2, 100, 8}, Row{2, 200, 6}, Row{2, 300, 4}, Row{2, 900, 4},
                      Row{3, 0, 7}, Row{3, 500, 7}}) {
    // Starts at a value that no row expects, so a call that leaves f untouched fails.
    float f = 1.0f;
    Interpolate_Tabulated_Form_Factor(1, r.x, r.spc, f);
    EXPECT_FLOAT_EQ(f, r.f) << r.spc << " " << r.x;
  }
}

// A table whose abscissae do not ascend is refused when read, instead of silently giving f = 1.
TEST(TabulatedFormFactor, NonAscendingTableRefused) {
  const float good[] = {0, 100, 300};
  // Equal neighbours are refused too, since an interval of zero width cannot be interpolated.
  const float flat[] = {0, 100, 100};
  const float down[] = {0, 300, 100};
  EXPECT_EQ(Check_Tabulated_Form_Factor(good, 3), "");
  EXPECT_NE(Check_Tabulated_Form_Factor(flat, 3), "");
  EXPECT_NE(Check_Tabulated_Form_Factor(down, 3), "");
  EXPECT_NE(Check_Tabulated_Form_Factor(good, 0), "");
  std::vector<float> many(61, 0.0f);
  // The abscissae ascend, so the count alone can cause the refusal.
  for (int i = 0; i < 61; ++i) many[i] = float(i);
  EXPECT_EQ(Check_Tabulated_Form_Factor(many.data(), 61), " Too many scattering factor entries ");
}

// Electron diffraction converts coefficient records by Mott-Bethe but never a table; a unit
// scatterer, the operator range and the supplied part of the structure factor.
TEST(NuclearStructureFactor, ScatteringFactorBranchesAndSuppliedPart) {
  Reset_Store();
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Nsym = 1;
  ph.Cen = 1;
  ph.Nlat = 1;
  Set_Phase_Group_Factors(ph);
  Set_Cell(ph, {10, 10, 10}, {90, 90, 90});
  ph.Nat = 1;
  PCR_Atoms[1].Atom_Par[5] = 1.0f;
  auto& t = SF_Data.Patterns[1];
  PCR_Patterns[1].Nsc = -1;
  t.FF_Npts[1] = 2;
  // The abscissa runs as 2000 sin(theta)/lambda: 0.05 falls at x = 100, where f = 4.9. Type 4 must
  // leave this value unconverted.
  t.FF_X[1] = {0, 0, 2000};
  t.FF_Val[1] = {0, 5, 3};
  SF_Data.Atom_Species(1, 1, 1) = 1;
  ph.Jtyp[1] = 4;
  float r = 0;
  const Vec3f h{1, 0, 0};
  const float s2 = 0.0025f;  // sin(theta)/lambda = 0.05: the table gives 5 - 2 * 0.05
  Calc_Nuclear_Structure_Factor(1, 1, 1, 1, 1, 0, 1, h, s2, r);
  EXPECT_NEAR(r, 4.9f * 4.9f, 1e-4);
  // Unit scatterer (species 0): |sum of exp(i phi)|^2 with f = 1.
  SF_Data.Atom_Species(1, 1, 1) = 0;
  PCR_Atoms[1].Atom_Par[1] = 0.1f;
  Calc_Nuclear_Structure_Factor(1, 1, 1, 1, 1, 0, 1, h, s2, r);
  EXPECT_NEAR(r, 1.0f, 1e-6);
  // Supplied part with an empty phase: ASFA^2 + BSFA^2.
  ph.Irf[1] = 3;
  // The lattice factor must not scale the supplied part: 3^2 + 4^2 = 25 is expected, not 100.
  ph.Lattice_Factor = 2;
  ph.Lattice_Factor_Sq = 4;
  SF_Data.Refl(1, 1).ASFA = 3;
  SF_Data.Refl(1, 1).BSFA = -4;
  Calc_Nuclear_Structure_Factor(1, 1, 1, 1, 0, 0, 1, h, s2, r);
  EXPECT_NEAR(r, 25.0f, 1e-5);
  EXPECT_FLOAT_EQ(SF_Data.Refl(1, 1).ASFA, 3);
}

TEST(NuclearStructureFactor, OperatorRange) {
  PCR_Atom_Type a;
  int ops[8];
  a.In = 3;
  a.Fin = 5;
  // The count is Fin - In + 1 and operator 1 takes the first place, so 3 to 5 gives 1, 4, 5. In =
  // 0 means all the operators, and Fin below In gives none.
  ASSERT_EQ(Atom_Operator_Range(a, 8, ops), 3);
  EXPECT_EQ(ops[0], 1);
  EXPECT_EQ(ops[1], 4);
  EXPECT_EQ(ops[2], 5);
  a.In = 0;
  EXPECT_EQ(Atom_Operator_Range(a, 8, ops), 8);
  a.In = 5;
  a.Fin = 4;
  EXPECT_EQ(Atom_Operator_Range(a, 8, ops), 0);
}

TEST(NuclearStructureFactor, PhaseOfStructureFactor) {
  EXPECT_NEAR(Structure_Factor_Phase(1, 0), 0, 1e-6);
  EXPECT_NEAR(Structure_Factor_Phase(0, 1), M_PI / 2, 1e-6);
  EXPECT_NEAR(Structure_Factor_Phase(-1, 0), M_PI, 1e-6);
  // Phases are expected from 0 up to 2 pi, so this one is 1.5 pi and not -pi/2.
  EXPECT_NEAR(Structure_Factor_Phase(0, -1), 1.5 * M_PI, 1e-5);
  // A small amplitude must keep its phase and not be treated as zero.
  EXPECT_NEAR(Structure_Factor_Phase(-1e-4f, 0), M_PI, 1e-6);
}

// Cry 2 or no refined parameters leave DERIV untouched.
TEST(NuclearStructureFactor, DerivativeSwitch) {
  Reset_Store();
  SF_Phase_Type& ph = SF_Data.Phases[1];
  Set_Cell(ph, {5, 5, 5}, {90, 90, 90});
  ph.Nat = 1;
  PCR_Atoms[1].Atom_Par = {};
  PCR_Atoms[1].Atom_Par[1] = 0.1f;
  PCR_Atoms[1].Atom_Par[5] = 1;
  Refine(1, 1, 1);
  float r;
  PCR.Cry = 2;
  Calc_Nuclear_Structure_Factor(1, 1, 1, 1, 1, 0, 1, {1, 2, 0}, 0.05f, r);
  EXPECT_EQ(Refined_Params.DERIV[1], 0.0f);
  // Put back to 0 so that the second check depends on Num_Refined alone.
  PCR.Cry = 0;
  PCR.Num_Refined = 0;
  Calc_Nuclear_Structure_Factor(1, 1, 1, 1, 1, 0, 1, {1, 2, 0}, 0.05f, r);
  EXPECT_EQ(Refined_Params.DERIV[1], 0.0f);
}

}  // namespace
