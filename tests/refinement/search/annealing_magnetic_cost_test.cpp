// The annealing cost of magnetic phases through the model: the magnetic-matrix chain equals an
// independent real-space sum of the moments; domains weight each domain's intensity by its
// population; without domains the chirality switch mixes in the chiral form by the chiral
// fraction; the magnetic part lands in the pattern's magnetic slot.
#include <gtest/gtest.h>

#include <cmath>

#include "../sfac/magnetic_oracle.h"
#include "../sfac/sf_fixture.h"
#include "search/annealing_cost.h"
#include "search/annealing_sf.h"
#include "sfac/magnetic_operator_sf.h"
#include "sfac/shubnikov_sf.h"

namespace {

using namespace sfac_test;

// P 1 21/c 1 with the magnetic group P 21'/c (moment matrices on cell-axis components).
const Mat3i Rotations[4] = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                            {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
                            {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
                            {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}};
// Row s belongs to row s of Rotations: identity, twofold screw axis, inversion, glide plane. The
// first two rows alone already form P 1 21 1, which is why a test can cut the group down by
// setting Nsym to 2.
const Vec3f Translations[4] = {{0, 0, 0}, {0, 0.5f, 0.5f}, {0, 0, 0}, {0, 0.5f, 0.5f}};
// Applied to the moment only, while Rotations moves the site. In row 2 the matrix is the rotation
// with its sign reversed; in row 3 the position is inverted and the moment is kept.
const Mat3i Moment_Matrices[4] = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                                  {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
                                  {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                                  {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}};
// Signed matrix number per operator, read by the matrix chain, whereas the oracle reads
// Moment_Matrices. The two tables must describe the same action: -3 stands for diag(1, -1, 1).
const int Matrix_Index[4] = {1, -3, 1, -3};
// Entry 0 belongs to slot 3 and entry 2 to slot 1, hence the 3 - slot in every lookup.
const Vec3f Indices[3] = {{1, 2, -1}, {2, 1, 3}, {0, 1, 1}};

// A quarter of the quadratic form of h in the cell's GR matrix, the s2 that enters exp(-B s2). It
// reads phase 1, so Set_Cell must have run before.
float S2_Of(const Vec3f& h) {
  const auto& gr = SF_Data.Phases[1].Cell[1].GR;
  float q = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += h[i] * gr[i][j] * h[j];
  return 0.25f * q;
}

// Two magnetic atoms, three slots (3 down to 1) with the table of the search filled.
void Load() {
  Reset_Store(3, 60);
  for (auto* a : {&Refl_Arrays.FOBS, &Refl_Arrays.SIGM, &Refl_Arrays.CORR}) Make_Array(*a, 3, 1);
  for (auto* a : {&Refl_Arrays.ICOD, &Refl_Arrays.IREFS}) Make_Array(*a, 3, 1);
  Refl_Arrays.REFS.Resize(3, 6, 1, 0.0f);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Jbt = 1;
  ph.Nsym = 4;
  ph.Cen = 1;
  ph.Nlat = 1;
  Set_Cell(ph, {5.2f, 6.1f, 7.3f}, {90, 101, 90});
  ph.Ops.Resize(4);
  for (int s = 1; s <= 4; ++s) {
    ph.Ops[s].Rotation = Rotations[s - 1];
    ph.Ops[s].Translation = Translations[s - 1];
  }
  ph.Nat = 2;
  Set_Magnetic_Row(1, {0.42f, 15.1f, 0.57f, 5.4f, -0.02f, 1.9f, 0.03f});
  const float xyz[2][3] = {{0.12f, 0.27f, 0.36f}, {0.64f, 0.05f, 0.81f}};
  const float mom[2][3] = {{1.2f, -0.8f, 2.0f}, {-0.6f, 1.7f, 0.4f}};
  for (int j = 1; j <= 2; ++j) {
    PCR_Atom_Type& a = PCR_Atoms[j];
    for (int c = 0; c < 3; ++c) a.Atom_Par[1 + c] = xyz[j - 1][c];
    // Displacement factors 0.3 and 0.6 differ between the atoms, as do positions and moments, so
    // mixing up the two atoms would change the sum.
    a.Atom_Par[4] = 0.3f * j;
    a.Atom_Par[5] = 0.9f;
    a.Mag = 1;
    // Both atoms point to species 1, the one whose magnetic row is set above.
    SF_Data.Atom_Species(j, 1, 1) = 1;
    SF_Data.Atom_Species(j, 2, 1) = 1;
    for (int c = 0; c < 3; ++c) a.Atom_Par[6 + c] = mom[j - 1][c];
  }
  ph.MagMat = 1;
  for (int s = 1; s <= 4; ++s) ph.Mag_Index(1, s) = Matrix_Index[s - 1];
  // Depends on the operators entered above; a test that changes Nsym or the group afterwards has
  // to call it again.
  Set_Phase_Group_Factors(ph);
  float s2[3];
  for (int slot = 3; slot >= 1; --slot) {
    const Vec3f& h = Indices[3 - slot];
    s2[3 - slot] = S2_Of(h);
    // Each index is shifted by 128 to stay non-negative in its own byte: (1, 2, -1) becomes 129,
    // 130, 127, packed as 8487551. This holds for indices from -128 to 127.
    Refl_Arrays.IREFS(slot, 1) = ((int(h[0]) + 128) << 16) | ((int(h[1]) + 128) << 8) | (int(h[2]) + 128);
    Refl_Arrays.REFS(slot, 4, 1) = std::sqrt(s2[3 - slot]);
    // Unit multiplicity code, correction and scale leave FF as the bare intensity, so it can be
    // compared directly with a calculated sum.
    Refl_Arrays.ICOD(slot, 1) = 1;
    Refl_Arrays.CORR(slot, 1) = 1.0f;
    Refl_Arrays.FOBS(slot, 1) = 1.0f;
  }
  // s2 runs in the order of the slots, 3 first. The table is filled once here; tests that later
  // change moments, Nsym or the phase type go on using it.
  tarnvale::Fill_SA_Nuclear_Table(1, 1, 2, 0, 3, 1, s2);
  PCR_Phases[1].PAR.Fill(0.0f);
  PCR_Phases[1].PAR(1, 1) = 1.0f;
  // These settings live in global storage, so a domain set or chiral switch left by an earlier
  // case would otherwise alter the next one.
  PCR_Phases[1].Magnetic.MagDom_Set = 0;
  PCR_Phases[1].Magnetic.Chiral_Flag = false;
}

// The intensity of real-space moments on the four images of each atom.
double Oracle(const Vec3f& h) {
  // Builds eight sites, four images of two atoms, from the current atom store. It uses only moment
  // components 6 to 8 and all four operators, so it does not fit a model with imaginary moment
  // parts or a reduced Nsym.
  const SF_Phase_Type& ph = SF_Data.Phases[1];
  const float s2 = S2_Of(h);
  std::vector<Oracle_Site> sites;
  for (int j = 1; j <= 2; ++j) {
    const PCR_Atom_Type& a = PCR_Atoms[j];
    for (int s = 0; s < 4; ++s) {
      Oracle_Site site{};
      for (int i = 0; i < 3; ++i)
        site.r[i] = Rotations[s][i][0] * a.Atom_Par[1] + Rotations[s][i][1] * a.Atom_Par[2] +
                    Rotations[s][i][2] * a.Atom_Par[3] + Translations[s][i];
      site.weight = 0.269542 * a.Atom_Par[5] * std::exp(-a.Atom_Par[4] * s2) * Magnetic_Form_Factor(1, j, s2);
      for (int i = 0; i < 3; ++i) {
        double m = 0;
        for (int c = 0; c < 3; ++c) m += Moment_Matrices[s][i][c] * a.Atom_Par[6 + c];
        site.S[i] = m;
      }
      sites.push_back(site);
    }
  }
  return Oracle_Intensity(ph.Cell[1], sites, {0, 0, 0}, {1, 1, 1}, {h[0], h[1], h[2]});
}

// The refinement's own magnetic sum of slot i with the given options.
float Refinement_Intensity(int slot, const tarnvale::Magnetic_Call_Options& o) {
  const Vec3f& h = Indices[3 - slot];
  float v = 0;
  // The flags are cleared before each call because successive calls differ in domain rotation or
  // chirality, and tables kept from the previous call must not be reused.
  SF_Setup_Done.Magnetic.fill(0);
  tarnvale::Calc_Magnetic_Structure_Factor(1, slot, 1, SF_Data.Phases[1].Nsym, 2, 0, 1, h, S2_Of(h), v, o);
  return v;
}

// The returned cost is not looked at: the evaluation leaves each slot's intensity in FF, and that
// is compared. The lower bound on the oracle keeps the relative tolerance from being applied to a
// vanishing intensity.
TEST(Annealing_Magnetic_Cost, TheMagneticChainEqualsRealSpaceMoments) {
  Load();
  tarnvale::Calc_SA_Cost(1, 1, 0, 3, 1, 3.0f, {});
  for (int slot = 3; slot >= 1; --slot) {
    const double oracle = Oracle(Indices[3 - slot]);
    ASSERT_GT(oracle, 1e-3);
    EXPECT_NEAR(Refl_Arrays.FF(slot, 1), oracle, 2e-4 * oracle) << slot;
  }
  EXPECT_EQ(tarnvale::Check_SA_Phase_Type(1), "");
}

// The expected value is put together from separate refinement sums, one per domain and chirality,
// because the oracle knows neither domains nor imaginary moments.
TEST(Annealing_Magnetic_Cost, DomainsAndChiralFormsAreWeightedByTheirPopulations) {
  struct Case {
    const char* name;
    bool domains, chiral_domains, chiral_switch;
  };
  const Case cases[] = {{"two domains", true, false, false},
                        {"two chiral domain pairs", true, true, false},
                        {"chirality switch without domains", false, false, true}};
  // A proper rotation exchanging the first two axes. It is no symmetry of this monoclinic cell, so
  // the second domain is not just a copy of the first.
  const Mat3i swap{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load();
    // P 1 21 1 alone and an imaginary part of the first moment, so that the chiral form differs
    // from the plain one.
    SF_Data.Phases[1].Nsym = 2;
    Set_Phase_Group_Factors(SF_Data.Phases[1]);
    PCR_Atoms[1].Atom_Par[9] = 0.5f;
    PCR_Atoms[1].Atom_Par[10] = 0.3f;
    PCR_Atoms[1].Atom_Par[11] = -0.4f;
    tarnvale::MagDom_Set_Type& d = tarnvale::Magnetic_Domains.Sets[1];
    // d refers to the global set, so this wipes the rotations and populations of the previous
    // case.
    d = {};
    if (c.domains) {
      PCR_Phases[1].Magnetic.MagDom_Set = 1;
      d.N_Dom = 2;
      d.Dom_Chiral = c.chiral_domains;
      d.Dom_Rot[1] = Rotations[0];
      d.Dom_Rot[2] = swap;
      // Index 1 is the plain population and index 2 the chiral one. With chiral pairs the four are
      // 0.5, 0.2, 0.2 and 0.1, which sum to 1.
      d.Dom_Pop[1] = {0, 0.5f, c.chiral_domains ? 0.2f : 0.0f};
      d.Dom_Pop[2] = {0, c.chiral_domains ? 0.2f : 0.5f, c.chiral_domains ? 0.1f : 0.0f};
      // Without chiral pairs the populations become 0.7 and 0.3; two equal halves would not show a
      // swap of the domains.
      if (!c.chiral_domains) d.Dom_Pop[1][1] = 0.7f, d.Dom_Pop[2][1] = 0.3f;
    }
    PCR_Phases[1].Magnetic.Chiral_Flag = c.chiral_switch;
    // The chiral fraction is set in every case, but only the case with the switch on expects it to
    // count; with domains their own populations do the weighting.
    PCR_Phases[1].PAR(39, 1) = 0.25f;
    tarnvale::Calc_SA_Cost(1, 1, 0, 3, 1, 3.0f, {});
    for (int slot = 3; slot >= 1; --slot) {
      double expected = 0;
      if (c.domains) {
        for (int k = 1; k <= 2; ++k) {
          tarnvale::Magnetic_Call_Options o;
          o.TM = d.Dom_Rot[k];
          o.Selector = 'N';
          expected += d.Dom_Pop[k][1] * Refinement_Intensity(slot, o);
          if (c.chiral_domains) {
            o.Chirality = true;
            expected += d.Dom_Pop[k][2] * Refinement_Intensity(slot, o);
          }
        }
      } else {
        tarnvale::Magnetic_Call_Options o;
        const float plain = Refinement_Intensity(slot, o);
        o.Chirality = true;
        const float chiral = Refinement_Intensity(slot, o);
        EXPECT_GT(std::fabs(chiral - plain), 1e-3f * plain);  // the mixing is seen
        expected = 0.75 * plain + 0.25 * chiral;
      }
      // Relative tolerance for intensities above 1, absolute 2e-4 below, so a weak reflection is
      // not held to an impossibly small difference.
      EXPECT_NEAR(Refl_Arrays.FF(slot, 1), expected, 2e-4 * std::max(1.0, expected)) << slot;
    }
    PCR_Phases[1].Magnetic.MagDom_Set = 0;
  }
}

// The same structure as a nuclear-and-magnetic phase in its Shubnikov group P 21'/c: F2 is the
// nuclear plus the magnetic part; over two domains the magnetic part is weighted by the
// populations and the nuclear part taken once.
TEST(Annealing_Magnetic_Cost, AShubnikovGroupPhaseAddsItsNuclearAndMagneticParts) {
  const Mat3i swap{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  for (bool domains : {false, true}) {
    SCOPED_TRACE(domains ? "two domains" : "no domain record");
    Load();
    SF_Phase_Type& ph = SF_Data.Phases[1];
    ph.Jbt = 10;
    ph.Isy = 2;
    // This group's operators count from 0 and carry their moment matrices directly, unlike Ops,
    // which counts from 1 and goes through Mag_Index.
    ph.MGp.Multip = 4;
    ph.MGp.Symop.resize(4);
    ph.MGp.MSymop.resize(4);
    for (int k = 0; k < 4; ++k) {
      ph.MGp.Symop[k].Rotation = Rotations[k];
      ph.MGp.Symop[k].Translation = Translations[k];
      ph.MGp.MSymop[k].Rot = Moment_Matrices[k];
    }
    Set_Phase_Group_Factors(ph);
    tarnvale::MagDom_Set_Type& d = tarnvale::Magnetic_Domains.Sets[1];
    d = {};
    if (domains) {
      PCR_Phases[1].Magnetic.MagDom_Set = 1;
      d.N_Dom = 2;
      d.Dom_Rot[1] = Rotations[0];
      d.Dom_Rot[2] = swap;
      // The populations sum to 1, so the weighted magnetic part stays on the same footing as the
      // nuclear part added once.
      d.Dom_Pop[1][1] = 0.6f;
      d.Dom_Pop[2][1] = 0.4f;
    }
    EXPECT_EQ(tarnvale::Check_SA_Phase_Type(1), "");
    tarnvale::Calc_SA_Cost(1, 1, 0, 3, 1, 3.0f, {});
    for (int slot = 3; slot >= 1; --slot) {
      const Vec3f& h = Indices[3 - slot];
      double expected = 0;
      float fn = 0, fm = 0;
      if (!domains) {
        tarnvale::Calc_Shubnikov_Group_SF(1, slot, 1, 2, 0, 1, h, S2_Of(h), fn, fm);
        expected = fn + fm;
      } else {
        for (int k = 1; k <= 2; ++k) {
          // Every call overwrites both fn and fm, so fm has to be weighted inside the loop.
          tarnvale::Calc_Shubnikov_Group_SF(1, slot, 1, 2, 0, 1, h, S2_Of(h), fn, fm, &d.Dom_Rot[k], nullptr, "N");
          expected += d.Dom_Pop[k][1] * fm;
        }
        // fn still holds the value of the last domain, which serves for both since the nuclear
        // part does not depend on the domain. The total is 0.6 fm(1) + 0.4 fm(2) + fn.
        expected += fn;
      }
      ASSERT_GT(expected, 1e-3);
      EXPECT_NEAR(Refl_Arrays.FF(slot, 1), expected, 2e-4 * expected) << slot;
    }
    PCR_Phases[1].Magnetic.MagDom_Set = 0;
  }
}

}  // namespace
