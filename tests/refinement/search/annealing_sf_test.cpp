// The search's nuclear structure factor against the refinement's on a table of structures, and
// its small known answers.
#include <gtest/gtest.h>

#include <cmath>

#include "../sfac/nuclear_cases.h"
#include "search/annealing_sf.h"
#include "sfac/nuclear_sf.h"

namespace {

using namespace sfac_test;
using tarnvale::Calc_Nuclear_Structure_Factor_SA;

const std::vector<std::array<int, 3>> Indices = {{1, 1, 1}, {2, 0, 0}, {1, 2, 3},  {-2, 1, 4},
                                                 {3, 3, 1}, {0, 4, 2}, {5, 1, -3}, {2, -2, 2}};

// Fills the table for slots 8 .. 1 (slot 8 first) and compares both sums slot by slot.
void Compare_With_Refinement(int irf, int ipow) {
  for (const Structure_Case& sc : Structures) {
    for (Radiation rad : {Radiation::Xray, Radiation::Neutron}) {
      SCOPED_TRACE(sc.name);
      Load_Structure(sc, rad);
      SF_Phase_Type& ph = SF_Data.Phases[1];
      ph.Irf[1] = irf;
      ph.ipow[1] = ipow;
      const int n = static_cast<int>(Indices.size());
      std::vector<float> s2(n);
      for (int slot = n; slot >= 1; --slot) {
        const auto& m = Indices[n - slot];
        s2[n - slot] = S2_Of(ph, Vec3f{float(m[0]), float(m[1]), float(m[2])});
      }
      tarnvale::Fill_SA_Nuclear_Table(1, 1, ph.Nat, 0, n, 1, s2.data());
      for (int slot = n; slot >= 1; --slot) {
        const auto& m = Indices[n - slot];
        const Vec3f h{float(m[0]), float(m[1]), float(m[2])};
        const float q = s2[n - slot];
        float ref = 0, sa = 0;
        Calc_Nuclear_Structure_Factor(1, slot, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, q, ref);
        const float a_ref = Refl_Arrays.ASFA(slot, 1), b_ref = Refl_Arrays.BSFA(slot, 1);
        Calc_Nuclear_Structure_Factor_SA(1, n, slot, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, q, sa);
        EXPECT_NEAR(sa, ref, 2e-4f * std::max(1.0f, ref)) << m[0] << m[1] << m[2];
        EXPECT_NEAR(Refl_Arrays.ASFA(slot, 1), a_ref, 1e-3f * std::max(1.0f, std::fabs(a_ref)));
        EXPECT_NEAR(Refl_Arrays.BSFA(slot, 1), b_ref, 1e-3f * std::max(1.0f, std::fabs(b_ref)));
      }
    }
  }
}

TEST(Annealing_Nuclear_SF, EqualsTheRefinementSumOnEveryReflectionOfEveryStructure) {
  Compare_With_Refinement(0, 0);  // powder: the Friedel average
  Compare_With_Refinement(4, 0);  // single crystal: |F(h)|^2 with the anomalous cross term
}

// One atom of f = 2, the identity only, read from the table.
void One_Atom(float x, int cen) {
  Reset_Store(4, 10);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Nat = 1;
  ph.Nsym = 1;
  ph.Cen = cen;
  ph.Lattice_Factor_Sq = 1;
  ph.Lattice_Factor = 1;
  PCR_Atoms[1].Atom_Par[1] = x;
  PCR_Atoms[1].Atom_Par[5] = 1.0f;
  for (int r = 1; r <= 4; ++r) Pattern_Arrays.VAR(r, 1) = 2.0f;
}

TEST(Annealing_Nuclear_SF, KnownAnswersOfOneAtom) {
  struct Case {
    float x;
    int cen;
    Vec3f h;
    float f2, a, b;
  };
  const Case cases[] = {
      {0.0f, 1, {1, 0, 0}, 4.0f, 2.0f, 0.0f},  // at the origin every H gives 4
      {0.0f, 1, {3, -2, 5}, 4.0f, 2.0f, 0.0f},
      {0.25f, 1, {1, 0, 0}, 4.0f, 0.0f, 2.0f},  // phase pi/2: all in B
      {0.25f, 2, {1, 0, 0}, 0.0f, 0.0f, 0.0f},  // centric: no sine sum
  };
  for (const Case& c : cases) {
    One_Atom(c.x, c.cen);
    float f2 = -1;
    Calc_Nuclear_Structure_Factor_SA(1, 2, 2, 1, 1, 1, 0, c.cen, c.h, 0.1f, f2);
    EXPECT_NEAR(f2, c.f2, 1e-5f);
    EXPECT_NEAR(Refl_Arrays.ASFA(2, 1), c.a, 1e-5f);
    EXPECT_NEAR(Refl_Arrays.BSFA(2, 1), c.b, 1e-5f);
  }
}

TEST(Annealing_Nuclear_SF, AnomalousTermSplitsFriedelPairsOnlyForSingleCrystalIntensities) {
  for (int ipow : {0, 2}) {
    One_Atom(0.1f, 1);
    PCR_Atoms[1].Atom_Par[2] = 0.3f;
    SF_Data.Atom_Species(1, 1, 1) = 1;
    SF_Data.Patterns[1].Dfpp[1] = 0.8f;
    // A second atom so that the anomalous part does not only rotate F.
    SF_Data.Phases[1].Nat = 2;
    PCR_Atoms[2].Atom_Par[5] = 1.0f;
    for (int r = 1; r <= 4; ++r) Pattern_Arrays.VAR(r, 1) = 2.0f;  // rows 1, 2: atoms 1, 2 of slot 1
    SF_Data.Phases[1].Irf[1] = 4;
    SF_Data.Phases[1].ipow[1] = ipow;
    float p2 = 0, m2 = 0;
    Calc_Nuclear_Structure_Factor_SA(1, 1, 1, 1, 1, 2, 0, 1, Vec3f{1, 2, 0}, 0.05f, p2);
    Calc_Nuclear_Structure_Factor_SA(1, 1, 1, 1, 1, 2, 0, 1, Vec3f{-1, -2, 0}, 0.05f, m2);
    if (ipow == 0) {
      EXPECT_GT(std::fabs(p2 - m2), 0.1f);
    } else EXPECT_NEAR(p2, m2, 1e-5f);
  }
}

TEST(Annealing_Nuclear_SF, TheTableWritesBothColumnsAndRefusesAtomsItCannotHold) {
  One_Atom(0.0f, 1);
  Pattern_Arrays.VAR(1, 2) = 7.0f;  // a variance left from before the search
  const float s2[1] = {0.04f};
  tarnvale::Fill_SA_Nuclear_Table(1, 1, 1, 0, 1, 1, s2);
  EXPECT_EQ(Pattern_Arrays.VAR(1, 1), 1.0f);  // species row 0: f = 1
  EXPECT_EQ(Pattern_Arrays.VAR(1, 2), 0.0f);  // no magnetic species: 0, not the stale value
  EXPECT_EQ(tarnvale::Check_SA_Atoms(1, 0, 1), "");
  PCR_Atoms[1].Atom = "Ob1";
  PCR_Atoms[1].Typ = "SASH";
  EXPECT_NE(tarnvale::Check_SA_Atoms(1, 0, 1).find("Atom Ob1: SASH and object atoms"), std::string::npos);
  PCR_Atoms[1].Typ = "O";
  SF_Data.Atom_Species(1, 1, 1) = -2;  // an object atom
  EXPECT_NE(tarnvale::Check_SA_Atoms(1, 0, 1), "");
}

TEST(Annealing_Nuclear_SF, SuppliedPartsAreReadNeverWritten) {
  One_Atom(0.0f, 1);
  SF_Data.Phases[1].Irf[1] = -4;
  Refl_Arrays.ASFA(1, 1) = 3.0f;
  Refl_Arrays.BSFA(1, 1) = 4.0f;
  float f2 = 0;
  Calc_Nuclear_Structure_Factor_SA(1, 1, 1, 1, 1, 1, 0, 1, Vec3f{1, 0, 0}, 0.0f, f2);
  EXPECT_NEAR(f2, 5.0f * 5.0f + 4.0f * 4.0f, 1e-4f);  // (2 + 3) + 4 i
  EXPECT_EQ(Refl_Arrays.ASFA(1, 1), 3.0f);
  EXPECT_EQ(Refl_Arrays.BSFA(1, 1), 4.0f);
}

TEST(Annealing_Nuclear_SF, AnAtomWithAnOperatorRangeSumsOnlyThoseOperators) {
  // P -1 written out as two operators: with In = Fin = 1 only the identity counts.
  One_Atom(0.1f, 1);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Ops.Push_Back({quellix::Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, quellix::Vec3f{0, 0, 0}});
  ph.Nsym = 2;
  float both = 0, one = 0;
  Calc_Nuclear_Structure_Factor_SA(1, 1, 1, 1, 2, 1, 0, 1, Vec3f{1, 0, 0}, 0.0f, both);
  PCR_Atoms[1].In = 1;
  PCR_Atoms[1].Fin = 1;
  Calc_Nuclear_Structure_Factor_SA(1, 1, 1, 1, 2, 1, 0, 1, Vec3f{1, 0, 0}, 0.0f, one);
  EXPECT_NEAR(both, std::pow(4.0f * std::cos(Two_Pi * 0.1f), 2.0f), 1e-4f);
  EXPECT_NEAR(one, 4.0f, 1e-4f);
}

}  // namespace

namespace {

// Two atoms of f = 2 in P 1, the first displaced along x by a mode: coefficient 0.5, vector
// (0.1, 0, 0), amplitude 0.4 (phase parameter 98 for mode 1), so by 0.02.
void Displaced_Pair() {
  One_Atom(0.1f, 1);
  SF_Data.Phases[1].Nat = 2;
  PCR_Atoms[1].Atom = "Ti1";
  PCR_Atoms[2].Atom = "O1";
  PCR_Atoms[2].Atom_Par[5] = 1.0f;
  for (int r = 1; r <= 4; ++r) Pattern_Arrays.VAR(r, 1) = 2.0f;
  tarnvale::PCR_Phases[1].N_vector_modes = 2;
  tarnvale::Mode_Tables.Vector_Modes = quellix::Table2<tarnvale::Vector_Mode_Type, 0, 0>(3, 2);
  tarnvale::Mode_Tables.Vector_Modes(1, 1) = {1, "Ti1", "GM1", 0.5f, 0.1f, 0.0f, 0.0f};
  tarnvale::Mode_Tables.Vector_Modes(2, 1) = {1, "Ti2", "GM1", 0.5f, 0.0f, 0.3f, 0.0f};  // no such atom: nothing moves
  tarnvale::PCR_Phases[1].PAR(98, 1) = 0.4f;
  tarnvale::SA_Displaced.Valid[1] = false;
}

TEST(Annealing_Cached_SF, DisplacedPositionsAreComputedOnceAndKeptUntilTheFlagIsCleared) {
  Displaced_Pair();
  const Vec3f h{1, 0, 0};
  float cached = 0, moved = 0;
  tarnvale::Calc_SA_Cached_Structure_Factor(1, 1, 1, 1, 1, 2, 0, 1, h, 0.0f, cached);
  // The same sum with the first atom moved by hand: |2 + 2 exp(2 pi i 0.12)|^2.
  PCR_Atoms[1].Atom_Par[1] = 0.12f;
  Calc_Nuclear_Structure_Factor_SA(1, 1, 1, 1, 1, 2, 0, 1, h, 0.0f, moved);
  EXPECT_NEAR(cached, moved, 1e-4f);
  EXPECT_NEAR(cached, 8.0f * (1.0f + std::cos(Two_Pi * 0.12f)), 1e-4f);
  EXPECT_NEAR(tarnvale::SA_Displaced.Positions[1][0], 0.12f, 1e-6f);
  // The model moved (0.12 now): the cache still holds 0.12 from 0.1 + 0.02 until cleared.
  PCR_Atoms[1].Atom_Par[1] = 0.3f;
  float again = 0;
  tarnvale::Calc_SA_Cached_Structure_Factor(1, 1, 1, 1, 1, 2, 0, 1, h, 0.0f, again);
  EXPECT_EQ(again, cached);
  tarnvale::SA_Displaced.Valid[1] = false;
  tarnvale::Calc_SA_Cached_Structure_Factor(1, 1, 1, 1, 1, 2, 0, 1, h, 0.0f, again);
  EXPECT_NEAR(again, 8.0f * (1.0f + std::cos(Two_Pi * 0.32f)), 1e-4f);
  // Without mode entries the cached sum is the plain one.
  tarnvale::PCR_Phases[1].N_vector_modes = 0;
  tarnvale::SA_Displaced.Valid[1] = false;
  float plain = 0;
  tarnvale::Calc_SA_Cached_Structure_Factor(1, 1, 1, 1, 1, 2, 0, 1, h, 0.0f, again);
  Calc_Nuclear_Structure_Factor_SA(1, 1, 1, 1, 1, 2, 0, 1, h, 0.0f, plain);
  EXPECT_EQ(again, plain);
}

TEST(Annealing_Cached_SF, TheTableMustHoldEveryAtomOfEveryReflection) {
  Reset_Store(4, 10);  // VAR of MaxPOINT rows
  const int rows = static_cast<int>(Pattern_Arrays.VAR.n1);
  EXPECT_TRUE(tarnvale::SA_Table_Fits(2, rows / 2));
  EXPECT_FALSE(tarnvale::SA_Table_Fits(2, rows / 2 + 1));
  EXPECT_TRUE(tarnvale::SA_Table_Fits(1, rows));
}

}  // namespace
