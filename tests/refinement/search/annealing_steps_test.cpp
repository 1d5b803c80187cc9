// The annealing loop's pieces: control checks, moves inside the limits, the Metropolis rule
// and its rate, step adaptation, acceptances, the best list, domain moves and the cost.
#include <gtest/gtest.h>

#include <cmath>

#include "random/random_deviates.h"
#include "search/annealing_steps.h"
#include "base/run_arrays.h"

namespace {

using namespace tarnvale;

PCR_Run_Settings_Type Sound_Settings() {
  PCR_Run_Settings_Type s;
  s.T_ini = 10.0f;
  s.Anneal = 0.9f;
  s.NumTemps = 20;
  s.NCyclM = 10;
  s.NumThCyc = 2;
  s.Nsolu = 5;
  return s;
}

TEST(Annealing_Controls, ValuesThatWouldDivideByZeroAreRefused) {
  struct Case {
    const char* what;
    void (*spoil)(PCR_Run_Settings_Type&);
    int nre;
    const char* message;
  };
  const Case cases[] = {
      {"Anneal 0", [](PCR_Run_Settings_Type& s) { s.Anneal = 0.0f; }, 3, "Anneal must be positive"},
      {"Anneal negative", [](PCR_Run_Settings_Type& s) { s.Anneal = -0.5f; }, 3, "Anneal must be positive"},
      {"T_ini 0", [](PCR_Run_Settings_Type& s) { s.T_ini = 0.0f; }, 3, "T_ini must be positive"},
      {"NumThCyc = NCyclM", [](PCR_Run_Settings_Type& s) { s.NumThCyc = s.NCyclM; }, 3, "NumThCyc must be lower"},
      {"no parameter", [](PCR_Run_Settings_Type&) {}, 0, "No parameters to search"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PCR_Run_Settings_Type s = Sound_Settings();
    c.spoil(s);
    std::string note;
    EXPECT_NE(Check_SA_Controls(s, c.nre, note).find(c.message), std::string::npos);
  }
  PCR_Run_Settings_Type s = Sound_Settings();
  std::string note;
  EXPECT_EQ(Check_SA_Controls(s, 3, note), "");
  EXPECT_EQ(note, "");
  // No temperature step: the schedule's values are never used.
  s.NumTemps = 0;
  s.Anneal = 0.0f;
  EXPECT_EQ(Check_SA_Controls(s, 3, note), "");
}

TEST(Annealing_Controls, MoreSolutionsThanTheListHoldsAreClampedWithANote) {
  PCR_Run_Settings_Type s = Sound_Settings();
  s.Nsolu = 25;
  std::string note;
  EXPECT_EQ(Check_SA_Controls(s, 2, note), "");
  EXPECT_EQ(s.Nsolu, SA_Max_Solutions);
  EXPECT_NE(note.find("10 best configurations"), std::string::npos);
}

TEST(Annealing_Moves, TrialValuesStayInsideTheLimits) {
  struct Case {
    float x, step, u, lo, hi;
    int bound;
    float expected;
  };
  const Case cases[] = {
      {0.05f, 0.3f, 0.0f, 0.0f, 1.0f, 1, 0.75f},  // below the lower limit: re-enters from the top
      {0.05f, 0.3f, 0.0f, 0.0f, 1.0f, 0, 0.0f},   // clamped
      {0.9f, 0.4f, 1.0f, 0.0f, 1.0f, 1, 0.3f},    // above the upper limit: re-enters from the bottom
      {0.9f, 0.4f, 1.0f, 0.0f, 1.0f, 0, 1.0f},   {0.5f, 0.2f, 0.75f, 0.0f, 1.0f, 0, 0.6f},  // inside: x + (2u - 1) step
  };
  for (const Case& c : cases) EXPECT_NEAR(SA_Trial_Value(c.x, c.step, c.u, c.lo, c.hi, c.bound), c.expected, 1e-6f);
}

TEST(Annealing_Metropolis, ProbabilityOfUphillMoves) {
  EXPECT_EQ(Metropolis_Probability(-1.0f, 2.0f), 1.0f);
  EXPECT_EQ(Metropolis_Probability(0.0f, 2.0f), 1.0f);
  EXPECT_NEAR(Metropolis_Probability(1.0f, 2.0f), std::exp(-0.5f), 1e-7f);
  EXPECT_EQ(Metropolis_Probability(100.0f, 1.0f), 0.0f);  // Delta/T = 100: no exponential taken
  EXPECT_GT(Metropolis_Probability(88.0f, 1.0f), 0.0f);
}

TEST(Annealing_Metropolis, UphillMovesAreAcceptedAtTheRateExpMinusDeltaOverT) {
  // For each Delta/T, 1e5 trials: the accepted count against the binomial expectation, as a
  // chi-squared of one degree of freedom over the accepted and refused cells (99.9 %: 10.83).
  quellix::random::Set_Random_Seed(std::vector<int>{12345, 678});
  for (float r : {0.1f, 0.7f, 1.5f, 3.0f}) {
    const int n = 100000;
    int accepted = 0;
    for (int k = 0; k < n; ++k) accepted += Metropolis_Accept(r * 2.0f, 2.0f) ? 1 : 0;
    const double p = std::exp(-static_cast<double>(r));
    const double e1 = n * p, e0 = n * (1.0 - p);
    const double chi2 = std::pow(accepted - e1, 2) / e1 + std::pow((n - accepted) - e0, 2) / e0;
    EXPECT_LT(chi2, 10.83) << "Delta/T " << r << ": " << accepted << " of " << n;
  }
  // Downhill moves draw no number: the sequence after them is the one a fresh seed gives.
  quellix::random::Set_Random_Seed(std::vector<int>{7, 8});
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(Metropolis_Accept(-1.0f, 1.0f));
  const float after = quellix::random::Random_Uniform();
  quellix::random::Set_Random_Seed(std::vector<int>{7, 8});
  EXPECT_EQ(after, quellix::random::Random_Uniform());
}

TEST(Annealing_Steps, AdaptationToTheAcceptanceRatio) {
  struct Case {
    float step;
    int accepted, nc;
    float range, expected;
  };
  const Case cases[] = {
      {0.1f, 7, 10, 1.0f, 0.15f},  // 70 %: times 1.5
      {0.1f, 2, 10, 1.0f, 0.05f},  // 20 %: halved
      {0.1f, 5, 10, 1.0f, 0.1f},   // 40 .. 60 %: kept
      {0.8f, 10, 10, 1.0f, 1.0f},  // widened, never beyond the range
      {0.1f, 0, 10, 1.0f, 0.1f / 3.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(Adapt_SA_Step(c.step, c.accepted, c.nc, c.range), c.expected, 1e-6f);
}

TEST(Annealing_Steps, EachAcceptanceIsOverItsOwnTrials) {
  // 3 parameters over 10 cycles (30 moves, 12 accepted) and 2 switches per cycle (20 trials, 5 accepted).
  const SA_Acceptance a = SA_Step_Acceptance(12, 30, 5, 20);
  EXPECT_NEAR(a.All, 100.0f * 17.0f / 50.0f, 1e-4f);
  EXPECT_NEAR(a.Switches, 25.0f, 1e-4f);
  const SA_Acceptance none = SA_Step_Acceptance(4, 30, 0, 0);
  EXPECT_NEAR(none.All, 100.0f * 4.0f / 30.0f, 1e-4f);
  EXPECT_EQ(none.Switches, 0.0f);
  EXPECT_EQ(SA_Step_Acceptance(0, 0, 0, 0).All, 0.0f);
}

class Annealing_Best_List : public ::testing::Test {
 protected:
  void SetUp() override { Refined_Params.SOLUC.Resize(4, SA_Max_Solutions, 0.0f); }
  // Slots 1..4: v, v + 0.1, v + 0.2, v + 0.3.
  static quellix::Slot_Vector<float> Values(float v) {
    quellix::Slot_Vector<float> s(4);
    for (int k = 1; k <= 4; ++k) s[k] = v + 0.1f * static_cast<float>(k - 1);
    return s;
  }
};

TEST_F(Annealing_Best_List, InsertShiftsTheEntriesBelowAndLosesTheLast) {
  SA_Best_List list;
  list.Clear(5);
  EXPECT_EQ(list.Filled(), 0);
  for (int k = 1; k <= 5; ++k) list.Insert(1, 100.0f - k, Values(float(k)), 4);
  EXPECT_EQ(list.Filled(), 5);
  // Newest (lowest) first: entries hold configurations 5, 4, 3, 2, 1.
  for (int s = 1; s <= 5; ++s) {
    EXPECT_EQ(list.Cost[s], 100.0f - float(6 - s));
    EXPECT_EQ(Refined_Params.SOLUC(1, s), float(6 - s));
    EXPECT_NEAR(Refined_Params.SOLUC(4, s), float(6 - s) + 0.3f, 1e-6f);
  }
  list.Insert(1, 10.0f, Values(9.0f), 4);
  EXPECT_EQ(Refined_Params.SOLUC(1, 1), 9.0f);
  EXPECT_EQ(Refined_Params.SOLUC(1, 5), 2.0f);  // configuration 1 is lost
  // At the last position nothing shifts: the last entry is overwritten.
  list.Insert(5, 50.0f, Values(7.0f), 4);
  EXPECT_EQ(Refined_Params.SOLUC(1, 4), 3.0f);
  EXPECT_EQ(Refined_Params.SOLUC(1, 5), 7.0f);
  EXPECT_EQ(list.Cost[5], 50.0f);
}

TEST(Annealing_Domains, TheStepHalvesUntilTheCompensatingPopulationStaysInRange) {
  struct Case {
    float u, m, step;
    int corrected;
    float final_step;
  };
  const Case cases[] = {
      {0.3f, 1.0f, 0.5f, -1, 0.25f},   // 0.3 - 0.5 < 0: halved once, populations 0.95 and 0.05
      {0.3f, 1.0f, 0.2f, 0, 0.2f},     // fits as it is
      {0.3f, 1.0f, -0.8f, -1, -0.4f},  // 0.3 + 0.8 > 1: halved once
      {1.4f, 1.0f, 0.1f, -1, 0.0f},    // compensating population already out of range: refused
      {-0.2f, 1.0f, 0.1f, -1, 0.0f},
  };
  for (const Case& c : cases) {
    float step = c.step;
    EXPECT_EQ(SA_Domain_Step(c.u, c.m, step), c.corrected);
    EXPECT_NEAR(step, c.final_step, 1e-6f);
  }
}

// Slots 1..3 from start 3 down to end 1 (arrays 1-based, entry 0 unused).
struct Cost_Fixture {
  float fobs[4], sigm[4], calc[4], stl[4];
  int icod[4];
  SA_Intensity_Data Data() {
    SA_Intensity_Data d;
    d.FOBS = fobs;
    d.SIGM = sigm;
    d.Calc = calc;
    d.ICOD = icod;
    d.Stl = stl;
    d.Start = 3;
    d.End = 1;
    return d;
  }
};

TEST(Annealing_Cost, GroupsCloseOnObservedSlots) {
  // Start to end: FOBS 100, -1, 50 with FF 60, 30, 50: groups {100 vs 60}, {50 vs 80}.
  Cost_Fixture f{{0, 50, -1, 100}, {0, 1, 1, 1}, {0, 50, 30, 60}, {0, 0.3f, 0.2f, 0.1f}, {0, 1, 1, 1}};
  EXPECT_NEAR(SA_Intensity_Cost(f.Data(), 150.0f, false, 2, 0), 100.0f * 70.0f / 150.0f, 1e-3f);
  // The last slot unobserved: the trailing group never closes.
  f.fobs[1] = -1;
  EXPECT_NEAR(SA_Intensity_Cost(f.Data(), 150.0f, false, 2, 0), 100.0f * 40.0f / 150.0f, 1e-3f);
  // A slot of code 0 takes no part.
  f.fobs[1] = 50;
  f.icod[2] = 0;
  EXPECT_NEAR(SA_Intensity_Cost(f.Data(), 150.0f, false, 2, 0), 100.0f * (40.0f + 0.0f) / 150.0f, 1e-3f);
  // No observed intensity in the range: 0, not NaN.
  EXPECT_EQ(SA_Intensity_Cost(f.Data(), 0.0f, false, 2, 0), 0.0f);
}

TEST(Annealing_Cost, ChiSquaredWeightsAndDenominator) {
  float q = 0;
  EXPECT_NEAR(SA_Group_Variance(2, 90.0f, 120.0f, 10.0f, 0.2f, 1.0f, {}, q), 584.0f, 1e-3f);
  EXPECT_EQ(q, 1.0f);
  EXPECT_EQ(SA_Group_Variance(1, 90.0f, 120.0f, 10.0f, 0.2f, 7.0f, {}, q), 7.0f);
  EXPECT_EQ(SA_Group_Variance(0, 90.0f, 120.0f, 10.0f, 0.2f, 7.0f, {}, q), 100.0f);
  const quellix::Slots<float, 6> w{0, 0.1f, 2.0f, 0.5f, 3.0f, 4.0f, 0.25f};
  const float i = 0.25f * 90.0f + 0.75f * 120.0f;
  EXPECT_NEAR(SA_Group_Variance(3, 90.0f, 120.0f, 10.0f, 0.2f, 1.0f, w, q),
              100.0f + 3.0f + 4.0f * 0.2f + (0.1f * i) * (0.1f * i) + 2.0f * i, 1e-2f);
  EXPECT_NEAR(q, std::exp(0.5f * 0.04f), 1e-6f);

  Cost_Fixture f{{0, 50, -1, 100}, {0, 5, 1, 10}, {0, 50, 30, 60}, {0, 0.3f, 0.2f, 0.1f}, {0, 1, 1, 1}};
  SA_Intensity_Data d = f.Data();
  const float sum = 40.0f * 40.0f / 100.0f + 30.0f * 30.0f / 25.0f;
  bool flagged = true;
  EXPECT_NEAR(SA_Intensity_Cost(d, 150.0f, true, 4, 2, &flagged), sum / 2.0f, 1e-3f);
  EXPECT_FALSE(flagged);
  // As many parameters as observations: divided by 1, and flagged.
  EXPECT_NEAR(SA_Intensity_Cost(d, 150.0f, true, 2, 2, &flagged), sum, 1e-3f);
  EXPECT_TRUE(flagged);
}

}  // namespace
