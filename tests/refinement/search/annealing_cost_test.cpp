// The model's annealing cost: groups of the worked example through the real arrays, the scale
// fit and its empty sum, the cache flags cleared per evaluation, phase types refused.
#include <gtest/gtest.h>

#include <cmath>

#include "../sfac/sf_fixture.h"
#include "search/annealing_cost.h"
#include "search/annealing_sf.h"
#include "search/montecarlo_search.h"
#include "pcr/profile_points_file.h"

namespace {

using namespace sfac_test;

// Three slots 3..1 of a one-atom phase at the origin whose table makes FF 60, 30, 50.
void Three_Slots(float ff3, float ff2, float ff1) {
  Reset_Store(3, 10);
  for (auto* a : {&Refl_Arrays.FOBS, &Refl_Arrays.SIGM, &Refl_Arrays.CORR}) Make_Array(*a, 3, 1);
  for (auto* a : {&Refl_Arrays.ICOD, &Refl_Arrays.IREFS}) Make_Array(*a, 3, 1);
  Refl_Arrays.REFS.Resize(3, 6, 1, 0.0f);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Jbt = 0;
  ph.Nat = 1;
  ph.Nsym = 1;
  ph.Cen = 1;
  ph.Lattice_Factor = 1;
  ph.Lattice_Factor_Sq = 1;
  PCR_Atoms[1].Atom_Par[5] = 1.0f;
  const float ff[4] = {0, ff1, ff2, ff3};
  for (int slot = 3; slot >= 1; --slot) {
    Pattern_Arrays.VAR(3 - slot + 1, 1) = std::sqrt(ff[slot]);
    Refl_Arrays.ICOD(slot, 1) = 1;
    Refl_Arrays.CORR(slot, 1) = 1.0f;
    Refl_Arrays.IREFS(slot, 1) = (128 << 16) | (128 << 8) | 128;
  }
  Refl_Arrays.FOBS(3, 1) = 100.0f;
  Refl_Arrays.FOBS(2, 1) = -1.0f;
  Refl_Arrays.FOBS(1, 1) = 50.0f;
  PCR_Phases[1].PAR.Fill(0.0f);
  for (int k = 1; k <= 24; ++k) PCR_Phases[1].PAR(tarnvale::SA_Scale_Parameter(k), 1) = 1.0f;
  PCR_Patterns[1].Iwg = 0;
}

TEST(Annealing_Model_Cost, TheWorkedExampleThroughTheModel) {
  Three_Slots(60, 30, 50);
  SF_Setup_Done.Magnetic[1] = 1;
  SF_Setup_Done.Modes[1] = 1;
  const float cost = tarnvale::Calc_SA_Cost(1, 1, 0, 3, 1, 150.0f, {});
  EXPECT_NEAR(cost, 46.6667f, 1e-3f);
  EXPECT_NEAR(Refl_Arrays.FF(2, 1), 30.0f, 1e-4f);
  // Every evaluation works on a moved model: the caches are rebuilt.
  EXPECT_EQ(SF_Setup_Done.Magnetic[1], 0);
  EXPECT_EQ(SF_Setup_Done.Modes[1], 0);
}

TEST(Annealing_Model_Cost, PlotModeGivesTheClosedGroupsToThePlot) {
  Three_Slots(60, 30, 50);
  for (auto* a : {&Pattern_Arrays.Y, &Pattern_Arrays.YC, &Pattern_Arrays.TXV}) Make_Array(*a, 3, 1);
  Pattern_Arrays.Y_Exists = Pattern_Arrays.YC_Exists = Pattern_Arrays.TXV_Exists = true;
  Refl_Arrays.REFS(3, 4, 1) = 0.1f;
  Refl_Arrays.REFS(1, 4, 1) = 0.3f;
  tarnvale::SA_Cost_Options opt;
  opt.Plot = true;
  EXPECT_NEAR(tarnvale::Calc_SA_Cost(1, 1, 0, 3, 1, 150.0f, opt), 46.6667f, 1e-3f);
  EXPECT_EQ(PCR_Patterns[1].NPTS, 2);
  EXPECT_EQ(Pattern_Arrays.Y(1, 1), 100.0f);
  EXPECT_NEAR(Pattern_Arrays.YC(1, 1), 60.0f, 1e-4f);
  EXPECT_EQ(Pattern_Arrays.TXV(1, 1), 0.1f);
  EXPECT_EQ(Pattern_Arrays.Y(2, 1), 50.0f);
  EXPECT_NEAR(Pattern_Arrays.YC(2, 1), 80.0f, 1e-4f);  // slots 2 and 1 together
  EXPECT_EQ(Pattern_Arrays.TXV(2, 1), 0.3f);           // of the slot that closes the group
}

// The Monte-Carlo RF2: a reflection below RMub sigma hands its calculated intensity on to the
// next observed one further down; a trailing group that nothing closes does not count.
TEST(Monte_Carlo_RF2, GroupsCloseOnObservedReflections) {
  struct Case {
    float fobs1, scale, rf2;
  };
  const Case cases[] = {
      {50.0f, 1.0f, 100.0f * (40.0f + 30.0f) / 150.0f},  // {3} 100 vs 60, {2, 1} 50 vs 80
      {0.5f, 1.0f, 100.0f * 40.0f / 150.0f},             // slots 2 and 1 never close
      {50.0f, 0.5f, 100.0f * (70.0f + 10.0f) / 150.0f},  // half the calculated: 100 vs 30, 50 vs 40
  };
  for (const Case& c : cases) {
    Three_Slots(60, 30, 50);
    tarnvale::Calc_SA_Intensities(1, 1, 0, 3, 1);
    PCR_Phases[1].Rmub[1] = 1.0f;
    for (int slot = 1; slot <= 3; ++slot) Refl_Arrays.SIGM(slot, 1) = 1.0f;
    Refl_Arrays.FOBS(2, 1) = 5.0f;
    Refl_Arrays.SIGM(2, 1) = 10.0f;  // 5 < 1 x 10: not observed
    Refl_Arrays.FOBS(1, 1) = c.fobs1;
    EXPECT_NEAR(tarnvale::MC_Group_RF2(1, 1, 3, 1, c.scale, 150.0f), c.rf2, 1e-3f) << c.fobs1 << " " << c.scale;
  }
  EXPECT_EQ(tarnvale::MC_Group_RF2(1, 1, 3, 1, 1.0f, 0.0f), 0.0f);  // no observed sum: 0, not NaN
}

// Profile points: a point with two contributions (weights 0.2, 0.8 on slots 2 and 3) takes
// 0.8 FF(2) + 0.2 FF(3) = 36, a point on slot 1 alone FF(1) = 50.
TEST(Annealing_Model_Cost, ProfilePointsTakeTheirWeightsInReverseOrder) {
  Three_Slots(60, 30, 50);
  PCR_Patterns[1].Ipr = -2;
  tarnvale::Spr_Data.Points.Resize(2);
  tarnvale::Spr_Data.Points[1].Yobs = 40.0f;
  tarnvale::Spr_Data.Points[1].Ref_Lo = 2;
  tarnvale::Spr_Data.Points[1].N_Contrib = 2;
  tarnvale::Spr_Data.Points[1].Contrib.Resize(2);
  tarnvale::Spr_Data.Points[1].Contrib[1] = 0.2f;
  tarnvale::Spr_Data.Points[1].Contrib[2] = 0.8f;
  tarnvale::Spr_Data.Points[1].Sigma2 = 4.0f;
  tarnvale::Spr_Data.Points[2].Yobs = 45.0f;
  tarnvale::Spr_Data.Points[2].Ref_Lo = 1;
  tarnvale::Spr_Data.Points[2].N_Contrib = 1;
  tarnvale::Spr_Data.Points[2].Contrib.Resize(1);
  tarnvale::Spr_Data.Points[2].Contrib[1] = 1.0f;
  tarnvale::Spr_Data.Points[2].Sigma2 = 25.0f;
  tarnvale::Spr_Data.Npoints = 2;
  tarnvale::Spr_Data.Sum_Yobs = 85.0f;
  tarnvale::SA_Cost_Options opt;
  EXPECT_NEAR(tarnvale::Calc_SA_Cost(1, 1, 0, 3, 1, 150.0f, opt), 100.0f * (4.0f + 5.0f) / 85.0f, 1e-3f);
  EXPECT_NEAR(tarnvale::Spr_Data.Points[1].Ycal, 36.0f, 1e-4f);
  EXPECT_NEAR(tarnvale::Spr_Data.Points[2].Ycal, 50.0f, 1e-4f);
  // Chi-squared of the two points with their own variances, over 2 - 0 points.
  opt.Chi2 = true;
  EXPECT_NEAR(tarnvale::Calc_SA_Cost(1, 1, 0, 3, 1, 150.0f, opt), (16.0f / 4.0f + 25.0f / 25.0f) / 2.0f, 1e-4f);
  // Two parameters leave no degree of freedom: divided by 1, and said so.
  opt.Parameters = 2;
  EXPECT_NEAR(tarnvale::Calc_SA_Cost(1, 1, 0, 3, 1, 150.0f, opt), 5.0f, 1e-4f);
  EXPECT_TRUE(tarnvale::SA_Cost_Last.Denominator_One);
  // The scale fitted to the observed sum: 85 / 86.
  opt = {};
  opt.Fit_Scale = true;
  tarnvale::Calc_SA_Cost(1, 1, 0, 3, 1, 150.0f, opt);
  EXPECT_NEAR(PCR_Phases[1].PAR(1, 1), 85.0f / 86.0f, 1e-5f);
  EXPECT_NEAR(tarnvale::Spr_Data.Points[1].Ycal + tarnvale::Spr_Data.Points[2].Ycal, 85.0f, 1e-3f);
  PCR_Patterns[1].Ipr = 0;
  tarnvale::Spr_Data.Npoints = 0;
}

TEST(Annealing_Model_Cost, TheScaleFitSetsAllTwentyFourScales) {
  Three_Slots(60, 30, 50);  // sum of calculated 140 = 2 x sum_obs 70
  tarnvale::SA_Cost_Options opt;
  opt.Fit_Scale = true;
  const float cost = tarnvale::Calc_SA_Cost(1, 1, 0, 3, 1, 70.0f, opt);
  const int params[] = {1, 2, 3, 4, 5, 12, 20, 27, 34, 36, 37, 38};
  for (int p : params) EXPECT_NEAR(PCR_Phases[1].PAR(p, 1), 0.5f, 1e-6f) << p;
  EXPECT_NEAR(cost, 100.0f * (70.0f + 10.0f) / 70.0f, 1e-3f);  // 100 vs 30, 50 vs 40
  EXPECT_FALSE(tarnvale::SA_Cost_Last.Scale_Skipped);
}

TEST(Annealing_Model_Cost, AnEmptyCalculatedSumLeavesTheScalesAlone) {
  Three_Slots(0, 0, 0);
  tarnvale::SA_Cost_Options opt;
  opt.Fit_Scale = true;
  const float cost = tarnvale::Calc_SA_Cost(1, 1, 0, 3, 1, 150.0f, opt);
  EXPECT_TRUE(tarnvale::SA_Cost_Last.Scale_Skipped);
  EXPECT_EQ(PCR_Phases[1].PAR(1, 1), 1.0f);
  EXPECT_NEAR(cost, 100.0f, 1e-4f);
  EXPECT_FALSE(std::isnan(cost));
}

TEST(Annealing_Model_Cost, PhaseTypesWithoutASearchStructureFactorAreRefused) {
  Reset_Store(1, 1);
  for (int jbt : {0, 4, 6}) {
    SF_Data.Phases[1].Jbt = jbt;
    EXPECT_EQ(tarnvale::Check_SA_Phase_Type(1), "");
  }
  for (int jbt : {2, -3, 7, -4}) {
    SF_Data.Phases[1].Jbt = jbt;
    EXPECT_NE(tarnvale::Check_SA_Phase_Type(1).find("no structure factor"), std::string::npos) << jbt;
  }
}

// Phase type 6: every evaluation starts from the moved model, so the displaced positions of the
// last one are not reused.
TEST(Annealing_Model_Cost, DisplacedPositionsAreRebuiltAtEveryEvaluation) {
  Three_Slots(60, 30, 50);
  SF_Data.Phases[1].Jbt = 6;
  PCR_Phases[1].N_vector_modes = 0;
  const float before = tarnvale::Calc_SA_Cost(1, 1, 0, 3, 1, 150.0f, {});
  EXPECT_NEAR(before, 46.6667f, 1e-3f);
  EXPECT_TRUE(tarnvale::SA_Displaced.Valid[1]);
  // H = 0 gives the same F2 wherever the atom is; the cached position must follow the model.
  PCR_Atoms[1].Atom_Par[1] = 0.25f;
  tarnvale::Calc_SA_Cost(1, 1, 0, 3, 1, 150.0f, {});
  EXPECT_NEAR(tarnvale::SA_Displaced.Positions[1][0], 0.25f, 1e-6f);
}

}  // namespace
