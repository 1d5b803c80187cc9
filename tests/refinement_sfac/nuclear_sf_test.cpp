// Nuclear structure factors of real structures against gemmi's structure-factor calculator
// (X-ray, neutron and electron scattering), the Friedel average, the supplied part, the phase,
// the tabulated form factor and the derivatives against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "sf_fixture.h"
#include "sfac/nuclear_sf.h"

#if __has_include(<gemmi/sfcalc.hpp>)
#include <gemmi/it92.hpp>
#include <gemmi/neutron92.hpp>
#include <gemmi/sfcalc.hpp>
#include <gemmi/small.hpp>
// The comparisons with gemmi and the derivative test are built under this macro. Without the gemmi
// header they drop out, while the table, branch, operator-range and phase tests below still run.
#define HAVE_GEMMI 1
#endif

namespace {

using namespace sfac_test;

// One atom of a test structure in gemmi's terms: fractional coordinates and mean-square
// displacements U. Load_Structure converts U to B and beta for the store, while Gemmi_F passes U
// on as it is.
struct Site_Case {
  const char* element;
  // occ goes unchanged to both the store and gemmi, so an atom on a special position gets no
  // multiplicity correction here on either side.
  double x, y, z, occ;
  // A site in the list below gives either u_iso or u_aniso and leaves the other zero.
  // Load_Structure would pass both on, so a site with both would carry B and betas at once.
  double u_iso;
  std::array<double, 6> u_aniso;  // U11 U22 U33 U12 U13 U23 (zero: isotropic)
  // Used for X-rays only; Load_Structure passes zeros for neutrons and electrons, and Gemmi_F
  // leaves them out there too.
  float fp, fpp;
};

struct Structure_Case {
  const char* name;
  const char* symbol;
  Vec3f lengths, angles;
  std::vector<Site_Case> sites;
};

// The tests pick structures by position in this list (0 to 4), so a new one belongs at the end. An
// insertion would silently change which structure each derivative case runs on.
const std::vector<Structure_Case> Structures = {
    {"rock salt", "F m -3 m", {5.6402f, 5.6402f, 5.6402f}, {90, 90, 90},
     {{"Na", 0, 0, 0, 1, 0.012, {}, 0.13f, 0.12f}, {"Cl", 0.5, 0.5, 0.5, 1, 0.010, {}, 0.35f, 0.70f}}},
    {"GaAs acentric with f' f''", "F -4 3 m", {5.6533f, 5.6533f, 5.6533f}, {90, 90, 90},
     {{"Ga", 0, 0, 0, 1, 0.008, {}, -1.28f, 0.78f}, {"As", 0.25, 0.25, 0.25, 1, 0.007, {}, -0.98f, 1.01f}}},
    {"monoclinic with betas", "P 1 21/c 1", {7.12f, 9.53f, 6.61f}, {90, 104.3f, 90},
     {{"Fe", 0.121, 0.237, 0.318, 1, 0, {0.011, 0.008, 0.013, 0.002, 0.003, -0.001}, 0.3f, 3.2f},
      {"O", 0.412, 0.073, 0.181, 0.8, 0.015, {}, 0.05f, 0.03f},
      {"C", 0.734, 0.401, 0.902, 1, 0, {0.020, 0.015, 0.011, -0.003, 0.004, 0.002}, 0.0f, 0.0f}}},
    {"body-centred acentric", "I 41 m d", {6.05f, 6.05f, 9.71f}, {90, 90, 90},
     {{"Ba", 0.0, 0.0, 0.0, 1, 0.009, {}, -0.5f, 3.0f}, {"Ti", 0.0, 0.0, 0.51, 1, 0.007, {}, 0.2f, 0.4f},
      {"O", 0.21, 0.0, 0.27, 1, 0.012, {}, 0.01f, 0.01f}}},
    {"face-centred, centre away from the origin", "F d -3 m:1", {8.08f, 8.08f, 8.08f}, {90, 90, 90},
     {{"Mg", 0.0, 0.0, 0.0, 1, 0.006, {}, 0.17f, 0.18f}, {"O", 0.387, 0.387, 0.387, 1, 0.008, {}, 0.05f, 0.03f},
      {"Al", 0.625, 0.612, 0.641, 0.4, 0.007, {}, 0.2f, 0.25f}}},
};

enum class Radiation { Xray, Neutron, Electron };

#ifdef HAVE_GEMMI

// Sets the store from a structure case: one species row per site.
void Load_Structure(const Structure_Case& sc, Radiation rad) {
  Reset_Store(8, 40);
  Set_Phase_Group(1, sc.symbol, sc.lengths, sc.angles);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Nat = static_cast<int>(sc.sites.size());
  // 4 makes the calculation treat the coefficients as X-ray ones to be converted for electrons.
  // The coefficients loaded below are therefore the same for X-rays and electrons.
  ph.Jtyp[1] = rad == Radiation::Electron ? 4 : 0;
  const quellix::metrics::Cell_Type& cell = ph.Cell[1];
  for (std::size_t i = 0; i < sc.sites.size(); ++i) {
    const Site_Case& s = sc.sites[i];
    const int iat = static_cast<int>(i) + 1;
    gemmi::Element el(s.element);
    const auto& coef = gemmi::IT92<double>::get(el.elem);
    double a[4], b[4];
    for (int j = 0; j < 4; ++j) {
      // With the four amplitudes zero the Gaussian sum vanishes and only the constant c remains,
      // which is how a neutron scattering length, independent of angle, fits the X-ray form.
      a[j] = rad == Radiation::Neutron ? 0.0 : coef.a(j);
      b[j] = coef.b(j);
    }
    const double c = rad == Radiation::Neutron ? gemmi::Neutron92<double>::get(el.elem).c() : coef.c();
    const bool anomalous = rad == Radiation::Xray;
    // The atomic number is needed for electrons, where the Mott-Bethe conversion works on Z minus
    // the X-ray form factor.
    Set_Species(iat, a, b, c, el.atomic_number(), anomalous ? s.fp : 0.0f, anomalous ? s.fpp : 0.0f);
    // Each site has its own species row, numbered like the atom, so two sites of one element could
    // still carry different f' and f''.
    SF_Data.Atom_Species(iat, 1, 1) = iat;
    PCR_Atom_Type& at = Atom(iat);
    at.Atom_Par[1] = static_cast<float>(s.x);
    at.Atom_Par[2] = static_cast<float>(s.y);
    at.Atom_Par[3] = static_cast<float>(s.z);
    // B = 8 pi^2 U: the sodium value U = 0.012 becomes about 0.947.
    at.Atom_Par[4] = static_cast<float>(8.0 * M_PI * M_PI * s.u_iso);
    at.Atom_Par[5] = static_cast<float>(s.occ);
    // beta_ij = 2 pi^2 a*_i a*_j U_ij
    const double r[3] = {cell.Rec_Lengths[0], cell.Rec_Lengths[1], cell.Rec_Lengths[2]};
    // The pairs follow the order U11 U22 U33 U12 U13 U23, so slots 13 to 18 receive the betas in
    // that same order. For Fe in the monoclinic case a* is about 0.1449, and U11 = 0.011 gives a
    // beta11 of about 0.00456 in slot 13.
    const int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
    for (int p = 0; p < 6; ++p)
      at.Atom_Par[static_cast<std::size_t>(13 + p)] =
          static_cast<float>(2.0 * M_PI * M_PI * r[pairs[p][0]] * r[pairs[p][1]] * s.u_aniso[static_cast<std::size_t>(p)]);
  }
}

// gemmi's F(h) for the whole cell, f'' added as i f'' with the same geometry.
std::complex<double> Gemmi_F(const Structure_Case& sc, Radiation rad, std::array<int, 3> hkl) {
  gemmi::SmallStructure small;
  small.cell.set(sc.lengths[0], sc.lengths[1], sc.lengths[2], sc.angles[0], sc.angles[1], sc.angles[2]);
  small.spacegroup_hm = sc.symbol;
  // gemmi sums over the cell images, so without this call only the listed sites would contribute
  // and the symmetry copies would be missing.
  small.cell.set_cell_images_from_spacegroup(gemmi::find_spacegroup_by_name(sc.symbol));
  for (const Site_Case& s : sc.sites) {
    gemmi::SmallStructure::Site site;
    site.element = gemmi::Element(s.element);
    site.fract = gemmi::Fractional(s.x, s.y, s.z);
    site.occ = s.occ;
    site.u_iso = s.u_iso;
    site.aniso = {s.u_aniso[0], s.u_aniso[1], s.u_aniso[2], s.u_aniso[3], s.u_aniso[4], s.u_aniso[5]};
    small.sites.push_back(site);
  }
  gemmi::Miller m{{hkl[0], hkl[1], hkl[2]}};
  const double stol2 = small.cell.calculate_stol_sq(m);
  std::complex<double> f = 0.0;
  if (rad == Radiation::Xray) {
    gemmi::StructureFactorCalculator<gemmi::IT92<double>> calc(small.cell);
    // This stores the reflection's (sin(theta)/lambda)^2 in the calculator, which the displacement
    // factor in calculate_sf_from_atom_sf needs. It has to come before those calls.
    calc.set_stol2_and_scattering_factors(m);
    for (std::size_t i = 0; i < small.sites.size(); ++i) {
      const auto& site = small.sites[i];
      const double f0 = gemmi::IT92<double>::get(site.element.elem).calculate_sf(stol2);
      f += calc.calculate_sf_from_atom_sf(site.fract, site, m, f0 + sc.sites[i].fp);
      // The function takes a real scattering factor, so f'' goes through a second call and the
      // result is multiplied by i. Adding it to f0 + f' would lose the difference between F(h) and
      // F(-h).
      f += std::complex<double>(0.0, 1.0) * calc.calculate_sf_from_atom_sf(site.fract, site, m, sc.sites[i].fpp);
    }
  } else if (rad == Radiation::Neutron) {
    gemmi::StructureFactorCalculator<gemmi::Neutron92<double>> calc(small.cell);
    f = calc.calculate_sf_from_small_structure(small, m);
  } else {
    gemmi::StructureFactorCalculator<gemmi::IT92<double>> calc(small.cell);
    calc.set_stol2_and_scattering_factors(m);
    for (const auto& site : small.sites) {
      const double fx = gemmi::IT92<double>::get(site.element.elem).calculate_sf(stol2);
      // The Mott-Bethe factor is negative and divides by (sin(theta)/lambda)^2, so fx - Z,
      // negative as well, gives a positive electron factor. The reflection 0 0 0 would divide by
      // zero; the test skips it.
      f += calc.calculate_sf_from_atom_sf(site.fract, site, m, calc.mott_bethe_factor() * (fx - site.element.atomic_number()));
    }
  }
  return f;
}

// (sin(theta)/lambda)^2 = 1/(4 d^2), from the reciprocal metric tensor. For 2 0 0 in the rock salt
// cell, 4 / 5.6402^2 = 0.1257 and a quarter of that is 0.0314.
float S2_Of(const SF_Phase_Type& ph, const Vec3f& h) {
  const auto& gr = ph.Cell[1].GR;
  float q = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += h[i] * gr[i][j] * h[j];
  return 0.25f * q;
}

class NuclearAgainstGemmi : public ::testing::TestWithParam<std::tuple<int, Radiation>> {};

TEST_P(NuclearAgainstGemmi, FriedelPairAndAverageMatch) {
  const auto [index, rad] = GetParam();
  const Structure_Case& sc = Structures[static_cast<std::size_t>(index)];
  // Results are collected first and compared afterwards, because the tolerance depends on the
  // strongest reflection of the whole set.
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
        if (h == 0 && k == 0 && l == 0) continue;
        // The reflection lists hold no lattice absences: the reduced sums assume the centring.
        if (gemmi::find_spacegroup_by_name(sc.symbol)->operations().is_systematically_absent({{h, k, l}})) continue;
        Row row{{h, k, l}, 0, 0, {}, 0, 0, {}};
        const std::complex<double> fp = Gemmi_F(sc, rad, {h, k, l});
        // With f'' in an acentric group F(-h) is not the conjugate of F(h), so the average of the
        // two intensities differs from either one and needs both references.
        const std::complex<double> fm = Gemmi_F(sc, rad, {-h, -k, -l});
        row.f_ref = fp;
        row.single_ref = std::norm(fp);
        row.avg_ref = 0.5 * (std::norm(fp) + std::norm(fm));
        // The store is loaded again for each reflection because Irf is set to 4 further down, and
        // the next averaged calculation must not start with that value.
        Load_Structure(sc, rad);
        SF_Phase_Type& ph = SF_Data.Phases[1];
        const Vec3f hv{float(h), float(k), float(l)};
        const float s2 = S2_Of(ph, hv);
        Calc_Nuclear_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, hv, s2, row.avg);
        // The real and imaginary parts are copied before the second call, which works on the same
        // reflection slot.
        row.f = {SF_Data.Refl(1, 1).ASFA, SF_Data.Refl(1, 1).BSFA};
        // Irf 4 asks for the intensity of h alone; with the value left by Load_Structure the call
        // returns the mean of h and -h.
        ph.Irf[1] = 4;
        Calc_Nuclear_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, hv, s2, row.single);
        strongest = std::max(strongest, row.single_ref);
        rows.push_back(row);
      }
  ASSERT_GT(strongest, 0.0);
  // Intensities may differ by 1e-4 of the strongest one, amplitudes by the square root of that. If
  // the strongest is 10000 (|F| = 100), the limits are 1 in intensity and 1 in each part of F, so
  // weak reflections are judged on the scale of the strong ones.
  const double tol = 1e-4 * strongest;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.hkl[0]) + " " + std::to_string(r.hkl[1]) + " " + std::to_string(r.hkl[2]));
    EXPECT_NEAR(r.avg, r.avg_ref, tol);
    EXPECT_NEAR(r.single, r.single_ref, tol);
    EXPECT_NEAR(r.f.real(), r.f_ref.real(), std::sqrt(tol));
    EXPECT_NEAR(r.f.imag(), r.f_ref.imag(), std::sqrt(tol));
  }
}

// Five structures times three radiations, 15 runs. The indices are written out, so a structure
// added to the list is not tested until its index is added here.
INSTANTIATE_TEST_SUITE_P(RealStructures, NuclearAgainstGemmi,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3, 4),
                                            ::testing::Values(Radiation::Xray, Radiation::Neutron, Radiation::Electron)));

// Derivatives of the averaged and the single intensity against central differences, for a
// centrosymmetric (Cen 2) and an acentric group with f'' and betas.
TEST(NuclearDerivatives, EqualCentralDifferences) {
  struct Case {
    int structure;
    int irf;
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{1, 4}, Case{2, 0}, Case{2, 4}, Case{3, 0}, Case{4, 4}}) {
    const Structure_Case& sc = Structures[static_cast<std::size_t>(c.structure)];
    Load_Structure(sc, Radiation::Xray);
    SF_Phase_Type& ph = SF_Data.Phases[1];
    ph.Irf[1] = c.irf;
    int n = 0;
    std::vector<std::array<int, 3>> params;  // atom, k, n
    for (int iat = 1; iat <= ph.Nat; ++iat) {
      Atom(iat).N_t = 2;
      // Coordinates, B, occupancy and the six betas: 11 parameters per atom, numbered on through
      // the atoms, so a two-atom structure uses 1 to 22.
      for (int k : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18}) {
        // The y coordinate gets a negative multiplier so that the handling of its sign is tested
        // as well.
        Refine(iat, k, ++n, k == 2 ? -0.5f : 1.0f);
        params.push_back({iat, k, n});
      }
    }
    for (const Vec3f h : {Vec3f{1, 1, 1}, Vec3f{2, 0, 2}, Vec3f{3, 1, 1}, Vec3f{2, 1, 3}, Vec3f{-1, 2, 2}}) {
      // For example, 2 1 3 mixes odd and even indices and is absent in the F-centred cases. The
      // reduced sums do not hold for such reflections.
      if (gemmi::find_spacegroup_by_name(sc.symbol)->operations().is_systematically_absent(
              {{int(h[0]), int(h[1]), int(h[2])}}))
        continue;
      const float s2 = S2_Of(ph, h);
      // Recalculates the intensity from the atoms as they stand at the call, so it follows a
      // parameter that has been shifted. s2 stays fixed because no cell parameter is varied.
      auto value = [&] {
        float r = 0;
        Calc_Nuclear_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, r);
        return static_cast<double>(r);
      };
      const double scale = std::max(1.0, value());
      for (const auto& p : params) {
        // B moves by 0.01, the occupancy by 0.001, coordinates and betas by 0.0001. The intensity
        // is single precision, so a much smaller step would drown the difference in rounding.
        const float step = p[1] == 4 ? 1e-2f : (p[1] == 5 ? 1e-3f : (p[1] >= 13 ? 1e-4f : 1e-4f));
        const double fd = Central_Difference(value, p[0], p[1], step);
        // Only the sign of the multiplier enters the expected value, not its size: a difference
        // quotient of 8 for y, with multiplier -0.5, must be met by -8.
        const double sign = Mult(Atom(p[0]), p[1]) < 0 ? -1.0 : 1.0;
        const double an = Analytic_Derivative(value, p[2]);
        SCOPED_TRACE("h " + std::to_string(h[0]) + std::to_string(h[1]) + std::to_string(h[2]) + " structure " + std::to_string(c.structure) + " irf " + std::to_string(c.irf) + " atom " +
                     std::to_string(p[0]) + " k " + std::to_string(p[1]));
        // Two per cent of the derivative, with a floor for derivatives near zero, where rounding
        // dominates. For an intensity of 1000 and a coordinate step the floor is 1000 and the
        // tolerance 20; for B it is 100 and 2.
        EXPECT_NEAR(an, sign * fd, 2e-2 * std::max(std::fabs(fd), 1e-3 * scale / std::max(step, 1e-3f)));
      }
    }
  }
}

#endif  // HAVE_GEMMI

// Table interpolation: ends held, inner abscissae hit exactly, one-point tables.
TEST(TabulatedFormFactor, InterpolatesAndHoldsEnds) {
  Reset_Store();
  auto& t = SF_Data.Patterns[1];
  // The tables count from 1, so the leading zero in each list below only fills the unused element
  // 0. The three points are (0, 10), (100, 8) and (300, 4).
  t.FF_Npts[2] = 3;
  t.FF_X[2] = {0, 0, 100, 300};
  t.FF_Val[2] = {0, 10, 8, 4};
  t.FF_Npts[3] = 1;
  t.FF_X[3][1] = 50;
  t.FF_Val[3][1] = 7;
  struct Row {
    int spc;
    float x, f;
  };
  // 200 lies halfway between 100 and 300, so f is halfway between 8 and 4. Outside the table -5
  // takes the first value and 900 the last.
  for (const Row r : {Row{2, -5, 10}, Row{2, 0, 10}, Row{2, 100, 8}, Row{2, 200, 6}, Row{2, 300, 4}, Row{2, 900, 4},
                      Row{3, 0, 7}, Row{3, 500, 7}}) {
    // No expected value is 1, so a call that left f untouched would fail the comparison.
    float f = 1.0f;
    Interpolate_Tabulated_Form_Factor(1, r.x, r.spc, f);
    EXPECT_FLOAT_EQ(f, r.f) << r.spc << " " << r.x;
  }
}

// A table whose abscissae do not ascend is refused when read, instead of silently giving f = 1.
TEST(TabulatedFormFactor, NonAscendingTableRefused) {
  const float good[] = {0, 100, 300};
  // Equal neighbours count as not ascending: interpolating between them would divide by a zero
  // interval.
  const float flat[] = {0, 100, 100};
  const float down[] = {0, 300, 100};
  EXPECT_EQ(Check_Tabulated_Form_Factor(good, 3), "");
  EXPECT_NE(Check_Tabulated_Form_Factor(flat, 3), "");
  EXPECT_NE(Check_Tabulated_Form_Factor(down, 3), "");
  EXPECT_NE(Check_Tabulated_Form_Factor(good, 0), "");
  std::vector<float> many(61, 0.0f);
  // The 61 points ascend properly, so only their number can cause the refusal.
  for (int i = 0; i < 61; ++i) many[static_cast<std::size_t>(i)] = float(i);
  EXPECT_EQ(Check_Tabulated_Form_Factor(many.data(), 61), " Too many scattering factor entries ");
}

// Electron diffraction converts coefficient records by Mott-Bethe but never a table; a unit
// scatterer, the operator range and the supplied part of the structure factor.
TEST(NuclearStructureFactor, ScatteringFactorBranchesAndSuppliedPart) {
  Reset_Store();
  SF_Phase_Type& ph = SF_Data.Phases[1];
  // One operator, no inversion and one lattice point: F is the atom's scattering factor times a
  // phase, so the expected values can be worked out by hand.
  ph.Nsym = 1;
  ph.Cen = 1;
  ph.Nlat = 1;
  Set_Phase_Group_Factors(ph);
  Set_Cell(ph, {10, 10, 10}, {90, 90, 90});
  ph.Nat = 1;
  Atom(1).Atom_Par[5] = 1.0f;
  auto& t = SF_Data.Patterns[1];
  PCR_Patterns[1].Nsc = -1;
  t.FF_Npts[1] = 2;
  t.FF_X[1] = {0, 0, 2000};
  // The expected 4.9 fixes the scale of the abscissa as 1000/d: 1 0 0 in a cell of 10 has 1/d =
  // 0.1, hence x = 100, and 5 - 2 * 100 / 2000 = 4.9.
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
  // Off the origin the phase is 36 degrees, so both the cosine and the sine part contribute, and
  // their squares must still add up to 1.
  Atom(1).Atom_Par[1] = 0.1f;
  Calc_Nuclear_Structure_Factor(1, 1, 1, 1, 1, 0, 1, h, s2, r);
  EXPECT_NEAR(r, 1.0f, 1e-6);
  // Supplied part with an empty phase: ASFA^2 + BSFA^2.
  ph.Irf[1] = 3;
  // Factors other than 1 show that the supplied part is not scaled by the centring: 3^2 + 4^2 must
  // come out as 25, not 100.
  ph.Lattice_Factor = 2;
  ph.Lattice_Factor_Sq = 4;
  SF_Data.Refl(1, 1).ASFA = 3;
  SF_Data.Refl(1, 1).BSFA = -4;
  Calc_Nuclear_Structure_Factor(1, 1, 1, 1, 0, 0, 1, h, s2, r);
  EXPECT_NEAR(r, 25.0f, 1e-5);
  // The supplied part must also stand in its slot at its own scale after the call.
  EXPECT_FLOAT_EQ(SF_Data.Refl(1, 1).ASFA, 3);
}

TEST(NuclearStructureFactor, OperatorRange) {
  PCR_Atom_Type a;
  int ops[8];
  // The range means operators In + 1 to Fin, with the identity put in front: 3 and 5 give 1, 4, 5.
  // In = 0 gives all 8, and a range that ends before it starts gives none, not even the identity.
  a.In = 3;
  a.Fin = 5;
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
  // The phase runs from 0 to 2 pi, so a negative imaginary part gives 1.5 pi and not -pi/2.
  EXPECT_NEAR(Structure_Factor_Phase(0, -1), 1.5 * M_PI, 1e-5);
  // A small negative real part still has to decide the half-plane; treated as zero it would lose
  // the phase of pi.
  EXPECT_NEAR(Structure_Factor_Phase(-1e-4f, 0), M_PI, 1e-6);
}

// Cry 2 or no refined parameters leave DERIV untouched.
TEST(NuclearStructureFactor, DerivativeSwitch) {
  Reset_Store();
  SF_Phase_Type& ph = SF_Data.Phases[1];
  Set_Cell(ph, {5, 5, 5}, {90, 90, 90});
  ph.Nat = 1;
  Atom(1).Atom_Par = {};
  Atom(1).Atom_Par[1] = 0.1f;
  Atom(1).Atom_Par[5] = 1;
  Refine(1, 1, 1);
  float r;
  PCR.Cry = 2;
  // 0.05 is the value that belongs to 1 2 0 in this cell: (1 + 4) / 25 / 4.
  Calc_Nuclear_Structure_Factor(1, 1, 1, 1, 1, 0, 1, {1, 2, 0}, 0.05f, r);
  EXPECT_EQ(Refined_Params.DERIV[1], 0.0f);
  // Cry goes back to 0 so that the second call is stopped by the zero parameter count alone.
  PCR.Cry = 0;
  PCR.Num_Refined = 0;
  Calc_Nuclear_Structure_Factor(1, 1, 1, 1, 1, 0, 1, {1, 2, 0}, 0.05f, r);
  EXPECT_EQ(Refined_Params.DERIV[1], 0.0f);
}

}  // namespace
