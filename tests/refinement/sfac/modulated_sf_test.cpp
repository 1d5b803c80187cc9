// Modulated structure factors against gemmi on the explicit P1 supercell (with and without a
// centre at the origin), the supercell rule, the displacement of an atom, the fixed one-atom
// cases and the derivatives against central differences.
#include <gtest/gtest.h>

#include <cmath>

#include "sf_fixture.h"
#include "sfac/modulated_sf.h"

#include <gemmi/it92.hpp>
#include <gemmi/sfcalc.hpp>
#include <gemmi/small.hpp>

namespace {

using namespace sfac_test;

// Leaves one atom at the origin of a 10 Å cubic cell with a single wave on k = (1/2, 0, 0). The
// 0.1 Å cosine amplitude is 0.01 of the cell edge, so the atom sits at +0.01 in even cells and at
// -0.01 in odd ones, where the cosine changes sign.
void One_Atom_Wave_Phase() {
  Reset_Store();
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Jbt = 15;
  ph.Nsym = 1;
  ph.DepMat = 1;
  Set_Cell(ph, {10, 10, 10}, {90, 90, 90});
  ph.Nvk = 1;
  ph.K[1] = {0.5f, 0, 0};
  ph.Nat = 1;
  PCR_Atom_Type& a = PCR_Atoms[1];
  a.Atom_Par[5] = 1;
  a.Nki = 1;
  a.Dep[1] = 1;
  a.Dvek[1] = 1;
  a.Atom_Par[19] = 0.1f;  // R along a, in angstrom
}

TEST(ModulatedStructure, OneAtomOneWave) {
  One_Atom_Wave_Phase();
  struct Row {
    Vec3f h;
    double expected;
  };
  // The expected values come from averaging the two cells by hand. With shifts of +0.01 and -0.01,
  // F = (e^(2πi·0.01h) + e^(2πih)·e^(-2πi·0.01h)) / 2. For h = 1 this is cos(0.02π); for h = 1.5
  // the second term changes sign and leaves i·sin(0.03π). The result is |F|² per cell, not per
  // supercell.
  for (const Row r :
       {Row{{1, 0, 0}, std::pow(std::cos(0.02 * M_PI), 2)}, Row{{1.5f, 0, 0}, std::pow(std::sin(0.03 * M_PI), 2)},
        Row{{0.5f, 0, 0}, std::pow(std::sin(0.01 * M_PI), 2)}}) {
    float result;
    Calc_Modulated_Structure_Factor(1, 1, 1, 1, 1, 0, 1, r.h, 0.01f, result);
    EXPECT_NEAR(result, r.expected, 2e-6) << r.h[0];
  }
  Vec3f u;
  // The trailing 1, 0, 0 select the cell one step along a, where the wave's phase is π, hence
  // -0.01 as a fraction of the edge rather than -0.1 in angstrom.
  Calc_Modulated_Displacement(u, 1, 1, 1, 1, 0, 0);
  EXPECT_NEAR(u[0], -0.01f, 1e-7);
  // Without waves the vector is still declared, so half-integer h stays a valid index. The two
  // cells are then identical: they add up to 1 at h = 1 and cancel at h = 0.5.
  PCR_Atoms[1].Nki = 0;
  Calc_Modulated_Displacement(u, 1, 1, 1, 1, 0, 0);
  EXPECT_EQ(u[0], 0.0f);
  float result;
  Calc_Modulated_Structure_Factor(1, 1, 1, 1, 1, 0, 1, {1, 0, 0}, 0.01f, result);
  EXPECT_NEAR(result, 1.0f, 1e-6);
  Calc_Modulated_Structure_Factor(1, 1, 1, 1, 1, 0, 1, {0.5f, 0, 0}, 0.01f, result);
  EXPECT_NEAR(result, 0.0f, 1e-9);
}

// Supercells: components and their denominators, reduced modulo 1; magnetic vectors add none.
TEST(ModulatedStructure, SupercellMultiplicities) {
  struct Row {
    std::vector<Vec3f> k;
    std::array<int, 3> N;
  };
  // Multiplicities combine as a least common multiple: 1/3 with 1/4 gives 12, while 1/3 twice
  // stays 3. Inexact components take a nearby fraction: 7/57 = 0.12281 stands in for 0.1234567,
  // and 1/715 is the first unit fraction within 0.001 of 0.0004. A tiny nonzero component
  // therefore yields a huge cell instead of counting as zero. The sign and whole part drop out, so
  // -0.25 gives 4 and 100.3 gives 10.
  for (const Row& r :
       {Row{{{0.5f, 0, 0}}, {2, 1, 1}}, Row{{{1.0f / 3, 0, 0}, {0.25f, 0, 0}}, {12, 1, 1}},
        Row{{{0.35f, 0, 0}}, {20, 1, 1}}, Row{{{0.1234567f, 0, 0}}, {57, 1, 1}}, Row{{{0.0004f, 0, 0}}, {715, 1, 1}},
        Row{{{-0.25f, 1, 2.0f / 3}}, {4, 1, 3}}, Row{{{0.9995f, 0, 0}}, {2, 1, 1}},
        Row{{{1.0f / 3, 0, 0}, {1.0f / 3, 0, 0}}, {3, 1, 1}}, Row{{{100.3f, 0, 0}}, {10, 1, 1}}}) {
    Reset_Store();
    SF_Phase_Type& ph = SF_Data.Phases[1];
    for (std::size_t j = 0; j < r.k.size(); ++j) ph.K[j + 1] = r.k[j];
    std::array<int, 3> N;
    Get_Supercell_Multiplicities(1, static_cast<int>(r.k.size()), N);
    EXPECT_EQ(N, r.N) << r.k[0][0];
  }
  Reset_Store();
  SF_Data.Phases[1].K[1] = {0.5f, 0.5f, 0};
  SF_Data.Phases[1].Magnetic_K_Flag[1] = 1;
  std::array<int, 3> N;
  Get_Supercell_Multiplicities(1, 1, N);
  EXPECT_EQ(N, (std::array<int, 3>{1, 1, 1}));
  // With a count of zero the vectors are not consulted, and the result is the single cell.
  Get_Supercell_Multiplicities(1, 0, N);
  EXPECT_EQ(N, (std::array<int, 3>{1, 1, 1}));
  // A vector that carries moments and modulates the structure as well enlarges the supercell.
  SF_Data.Phases[1].Displacive_K_Flag[1] = 1;
  Get_Supercell_Multiplicities(1, 1, N);
  EXPECT_EQ(N, (std::array<int, 3>{2, 2, 1}));
}

// An empty string means the phase is accepted; other text is a refusal. Each bad value is put back
// before the next one is set, so every refusal has a single cause.
TEST(ModulatedStructure, ReadingChecks) {
  One_Atom_Wave_Phase();
  std::string listing;
  EXPECT_EQ(Check_Modulated_Phase(1, 0, &listing), "");
  EXPECT_NE(listing.find("2 x 1 x 1 = 2 cells"), std::string::npos);
  PCR_Atoms[1].Dep[1] = 0;  // a wave that displaces nothing
  EXPECT_EQ(Check_Modulated_Phase(1, 0), "");
  // The phase declares one matrix (DepMat = 1), so a wave asking for the second is refused. The
  // same holds below for Dvek = 2 with one propagation vector.
  PCR_Atoms[1].Dep[1] = 2;
  EXPECT_NE(Check_Modulated_Phase(1, 0), "");
  PCR_Atoms[1].Dep[1] = 1;
  PCR_Atoms[1].Dvek[1] = 2;
  EXPECT_NE(Check_Modulated_Phase(1, 0), "");
  PCR_Atoms[1].Dvek[1] = 1;
  PCR_Atoms[1].Nki = 7;
  EXPECT_NE(Check_Modulated_Phase(1, 0), "");
  PCR_Atoms[1].Nki = 1;
  SF_Data.Atom_Species(1, 1, 1) = -1;
  EXPECT_NE(Check_Modulated_Phase(1, 0), "");
  SF_Data.Atom_Species(1, 1, 1) = 0;
  // The component is valid as a number but leads to 715 cells along a. The phase is refused, yet
  // the listing must still report the size that caused it.
  SF_Data.Phases[1].K[1] = {0.0004f, 0, 0};
  EXPECT_NE(Check_Modulated_Phase(1, 0, &listing), "");
  EXPECT_NE(listing.find("715"), std::string::npos);
}

// A monoclinic phase of four explicit operators (or two and the centre), two atoms with waves
// on two vectors: supercell 2 x 1 x 4.
const Mat3i Rot[4] = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                      {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
                      {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
                      {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}};
const Vec3f Tr[4] = {{0, 0, 0}, {0, 0.5f, 0.5f}, {0, 0, 0}, {0, 0.5f, 0.5f}};
// The sign follows the rotations: the last two matrices of Rot are the negatives of the first two.
const int Dep_Index[4] = {1, 3, -1, -3};
const float Dep_Phase[4] = {0, 0.25f, 0, 0.1f};

// Fills the global store that both the tested routine and Supercell_F read, so it has to run
// before either. With cen = 2 two operators are used and the centre supplies the inverted images;
// with cen = 1 all four are explicit.
void Load_Modulated(int cen) {
  Reset_Store(4, 80);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Jbt = 15;
  ph.Cen = cen;
  ph.Nsym = cen == 2 ? 2 : 4;
  ph.DepMat = 1;
  Set_Cell(ph, {5.4f, 6.2f, 7.1f}, {90, 98, 90});
  ph.Ops.Resize(4);
  for (int s = 1; s <= 4; ++s) {
    ph.Ops[s].Rotation = Rot[s - 1];
    ph.Ops[s].Translation = Tr[s - 1];
    ph.Dep_Index(1, s) = Dep_Index[s - 1];
    ph.Dep_Phase(1, s) = Dep_Phase[s - 1];
  }
  ph.Nvk = 2;
  // Halves along a and quarters along c give the 2 x 1 x 4 supercell that Supercell_F has
  // hard-coded. Changing a vector here means changing N and the final divisor there.
  ph.K[1] = {0.5f, 0, 0};
  ph.K[2] = {0, 0, 0.25f};
  ph.Nat = 2;
  const double a[4] = {11.8, 7.4, 3.3, 1.1}, b[4] = {4.7, 0.3, 22.1, 80.4};
  Set_Species(1, a, b, 1.2, 26, 0.3f, 1.1f);
  const float pos[2][3] = {{0.11f, 0.23f, 0.37f}, {0.62f, 0.08f, 0.79f}};
  for (int j = 1; j <= 2; ++j) {
    PCR_Atom_Type& at = PCR_Atoms[j];
    for (int c = 0; c < 3; ++c) at.Atom_Par[1 + c] = pos[j - 1][c];
    at.Atom_Par[4] = 0.4f;
    at.Atom_Par[5] = j == 1 ? 1.0f : 0.7f;
    SF_Data.Atom_Species(j, 1, 1) = 1;
    // Atom 1 carries one wave on the first vector, atom 2 one wave on each, so both single waves
    // and sums of waves are exercised.
    at.Nki = j;
    for (int i = 1; i <= j; ++i) {
      at.Dep[i] = 1;
      at.Dvek[i] = i;
      // Three cosine amplitudes and three sine amplitudes in angstrom, then a phase in turns. Wave
      // i occupies seven consecutive slots from 7i + 12: 19 to 25 for the first, 26 to 32 for the
      // second.
      const float v[7] = {0.32f * i, -0.2f, 0.12f * j, 0.08f, 0.24f / i, -0.16f, 0.15f * i + 0.05f * j};
      for (int p = 0; p < 7; ++p) at.Atom_Par[7 * i + 12 + p] = v[p];
    }
  }
}

// gemmi's F of the explicit supercell, with the inverted images for a centre at the origin.
std::complex<double> Supercell_F(int cen, const Vec3f& h, bool minus) {
  const SF_Phase_Type& ph = SF_Data.Phases[1];
  const int N[3] = {2, 1, 4};
  gemmi::SmallStructure small;
  const auto& cell = ph.Cell[1];
  small.cell.set(cell.Lengths[0] * N[0], cell.Lengths[1] * N[1], cell.Lengths[2] * N[2], cell.Angles[0], cell.Angles[1],
                 cell.Angles[2]);
  // P 1 adds no symmetry images, so the sum runs over exactly the sites listed below.
  small.cell.set_cell_images_from_spacegroup(gemmi::find_spacegroup_by_name("P 1"));
  for (int j = 1; j <= ph.Nat; ++j) {
    const PCR_Atom_Type& at = PCR_Atoms[j];
    for (int s = 1; s <= ph.Nsym; ++s)
      for (int n1 = 0; n1 < N[0]; ++n1)
        for (int n2 = 0; n2 < N[1]; ++n2)
          for (int n3 = 0; n3 < N[2]; ++n3) {
            double p[3];
            for (int i = 0; i < 3; ++i)
              p[i] = Rot[s - 1][i][0] * at.Atom_Par[1] + Rot[s - 1][i][1] * at.Atom_Par[2] +
                     Rot[s - 1][i][2] * at.Atom_Par[3] + Tr[s - 1][i];
            p[0] += n1;
            p[1] += n2;
            p[2] += n3;
            // The displacement, written out: M(s) (R cos chi + I sin chi) / a, the first operator's
            // matrix the identity.
            for (int i = 1; i <= at.Nki; ++i) {
              const Vec3f& k = ph.K[at.Dvek[i]];
              // The phase depends on the cell indices and not on the atom's position, so an
              // operator's image moves with the cell it is listed in. All terms are in turns until
              // multiplied by 2π.
              const double chi =
                  2 * M_PI * (k[0] * n1 + k[1] * n2 + k[2] * n3 + ph.Dep_Phase(1, s) + at.Atom_Par[7 * i + 18]);
              const Mat3f M = s == 1 ? Point_Rotation_Table(1) : Point_Rotation_Table(ph.Dep_Index(1, s));
              for (int r = 0; r < 3; ++r)
                for (int l = 0; l < 3; ++l)
                  p[r] += M[r][l] *
                          (at.Atom_Par[7 * i + 12 + l] * std::cos(chi) + at.Atom_Par[7 * i + 15 + l] * std::sin(chi)) /
                          cell.Lengths[l];
            }
            // The inversion is applied after the displacement, so the image's shift is reversed
            // along with its position.
            for (int inv = 0; inv < cen; ++inv) {
              gemmi::SmallStructure::Site site;
              site.element = gemmi::Element("Fe");
              const double sg = inv ? -1.0 : 1.0;
              // Positions were built in units of the small cell; dividing by N turns them into
              // supercell fractions.
              site.fract = gemmi::Fractional(sg * p[0] / N[0], sg * p[1] / N[1], sg * p[2] / N[2]);
              site.occ = at.Atom_Par[5];
              // The store holds B, while gemmi expects U = B / 8π².
              site.u_iso = at.Atom_Par[4] / (8 * M_PI * M_PI);
              small.sites.push_back(site);
            }
          }
  }
  // The minus flag asks for F(-h), which differs in modulus from F(h) when f'' is present and the
  // structure has no centre.
  const double sgn = minus ? -1.0 : 1.0;
  // Satellites become integer reflections of the supercell: (1.5, 1, 0.25) maps to (3, 1, 1).
  gemmi::Miller m{
      {int(std::lround(sgn * h[0] * N[0])), int(std::lround(sgn * h[1] * N[1])), int(std::lround(sgn * h[2] * N[2]))}};
  gemmi::StructureFactorCalculator<gemmi::IT92<double>> calc(small.cell);
  // This call also stores the sin²θ/λ² from which gemmi takes the isotropic thermal factor, so it
  // must precede the sums.
  calc.set_stol2_and_scattering_factors(m);
  const double stol2 = small.cell.calculate_stol_sq(m);
  // The form factor is rebuilt from the store's own coefficients, amplitude and exponent
  // alternating, then the constant and f'. The "Fe" label thus has no influence on the comparison.
  const double f0 = SF_Data.Patterns[1].FF_Val[1][1] * std::exp(-SF_Data.Patterns[1].FF_Val[1][2] * stol2) +
                    SF_Data.Patterns[1].FF_Val[1][3] * std::exp(-SF_Data.Patterns[1].FF_Val[1][4] * stol2) +
                    SF_Data.Patterns[1].FF_Val[1][5] * std::exp(-SF_Data.Patterns[1].FF_Val[1][6] * stol2) +
                    SF_Data.Patterns[1].FF_Val[1][7] * std::exp(-SF_Data.Patterns[1].FF_Val[1][8] * stol2) +
                    SF_Data.Patterns[1].FF_Val[1][9] + SF_Data.Patterns[1].Dfp[1];
  std::complex<double> F = 0;
  for (const auto& site : small.sites) {
    F += calc.calculate_sf_from_atom_sf(site.fract, site, m, f0);
    // f'' enters as a second sum turned by 90 degrees, with the same phases, occupancy and thermal
    // factor.
    F += std::complex<double>(0, 1) * calc.calculate_sf_from_atom_sf(site.fract, site, m, SF_Data.Patterns[1].Dfpp[1]);
  }
  // Scales to one cell: 2 · 1 · 4 = 8 cells, and the centre's doubling of the sites is divided out
  // as well.
  return F / double(8 * cen);
}

TEST(ModulatedStructure, EqualsItsP1SupercellInGemmi) {
  for (int cen : {1, 2}) {
    Load_Modulated(cen);
    const SF_Phase_Type& ph = SF_Data.Phases[1];
    for (const Vec3f h :
         {Vec3f{1, 0, 0}, Vec3f{1.5f, 1, 0.25f}, Vec3f{0.5f, 2, -0.75f}, Vec3f{2, -1, 1.5f}, Vec3f{-1.5f, 0, 2.25f}}) {
      const auto& gr = ph.Cell[1].GR;
      // s2 is sin²θ/λ² = h·G*·h / 4, computed with the fractional satellite indices.
      float s2 = 0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s2 += 0.25f * h[i] * gr[i][j] * h[j];
      float avg, single;
      Calc_Modulated_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, cen, h, s2, avg);
      const std::complex<float> F(SF_Data.Refl(1, 1).ASFA, SF_Data.Refl(1, 1).BSFA);
      // With Irf = 4 the result is |F(h)|² alone; with 0 it is the mean over h and -h. The flag
      // goes back to 0 because the next reflection starts with the averaged value.
      SF_Data.Phases[1].Irf[1] = 4;
      Calc_Modulated_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, cen, h, s2, single);
      SF_Data.Phases[1].Irf[1] = 0;
      const auto Fp = Supercell_F(cen, h, false), Fm = Supercell_F(cen, h, true);
      const double ref_avg = 0.5 * (std::norm(Fp) + std::norm(Fm));
      SCOPED_TRACE("cen " + std::to_string(cen) + " h " + std::to_string(h[0]) + " " + std::to_string(h[1]) + " " +
                   std::to_string(h[2]));
      if (getenv("SFAC_SHOW")) printf("%g %g %g %g\n", avg, ref_avg, single, std::norm(Fp));
      // The tolerance is 0.1 absolute plus 0.1 % of the reference, so weak satellites are judged
      // by the absolute part.
      EXPECT_NEAR(avg, ref_avg, 1e-4 * 1000 + 1e-3 * ref_avg);
      EXPECT_NEAR(single, std::norm(Fp), 1e-4 * 1000 + 1e-3 * std::norm(Fp));
      EXPECT_NEAR(F.real(), Fp.real(), 2e-2);
      EXPECT_NEAR(F.imag(), Fp.imag(), 2e-2);
    }
  }
}

TEST(ModulatedStructure, DerivativesEqualCentralDifferences) {
  for (int cen : {1, 2})
    for (int irf : {0, 4}) {
      Load_Modulated(cen);
      SF_Phase_Type& ph = SF_Data.Phases[1];
      ph.Irf[1] = irf;
      int n = 0;
      std::vector<std::array<int, 3>> params;
      for (int j = 1; j <= 2; ++j) {
        PCR_Atoms[j].N_t = 2;
        PCR_Atoms[j].Atom_Par[13] = 0.004f;
        PCR_Atoms[j].Atom_Par[17] = 0.001f;
        // Position, slots 4 and 5, and the two slots just set, followed by all seven slots of each
        // wave. That makes 14 parameters for atom 1 and 21 for atom 2.
        std::vector<int> ks = {1, 2, 3, 4, 5, 13, 17};
        for (int k = 19; k <= 7 * j + 18; ++k) ks.push_back(k);
        for (int k : ks) {
          // Slot 3 gets a negative multiplier, so that its handling is covered along with the
          // plain case.
          Refine(j, k, ++n, k == 3 ? -2.0f : 1.0f);
          params.push_back({j, k, n});
        }
      }
      // A main reflection and a strong satellite: a weak satellite is a near-cancellation over
      // the supercell, whose central differences in single precision are rounding noise.
      for (const Vec3f h : {Vec3f{1, 1, 0}, Vec3f{0.5f, 1, 0.25f}}) {
        const auto& gr = ph.Cell[1].GR;
        float s2 = 0;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) s2 += 0.25f * h[i] * gr[i][j] * h[j];
        // Recomputes from the current store at each call, which lets the difference quotient see a
        // shifted parameter. s2 can stay fixed since no cell parameter is varied.
        auto value = [&] {
          float r = 0;
          Calc_Modulated_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, cen, h, s2, r);
          return double(r);
        };
        const double scale = value();
        for (const auto& p : params) {
          const float step = p[1] == 4 || p[1] == 5 ? 2e-3f : 1e-3f;
          const double fd = Central_Difference(value, p[0], p[1], step);
          const double an = Analytic_Derivative(value, p[2]);
          // The analytic derivative is expected to carry the multiplier's sign but not its size:
          // for slot 3, with -2, it must equal -fd and not -2·fd.
          const double sign = Mult(PCR_Atoms[p[0]], p[1]) < 0 ? -1 : 1;
          SCOPED_TRACE("cen " + std::to_string(cen) + " irf " + std::to_string(irf) + " atom " + std::to_string(p[0]) +
                       " k " + std::to_string(p[1]));
          // The term proportional to the intensity covers derivatives near zero, where
          // single-precision rounding of the value dominates the difference and a purely relative
          // bound would fail.
          EXPECT_NEAR(an, sign * fd, 2e-2 * std::fabs(fd) + 2e-3 * scale + 1e-5);
        }
      }
    }
}

}  // namespace
