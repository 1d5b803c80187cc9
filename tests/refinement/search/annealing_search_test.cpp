// The annealing loop on known-answer problems: intensities of a known structure (from the
// refinement's own structure factor), a random start, a fixed seed; the search must find the
// structure again (R below 1 %, coordinates within 0.005 of an equivalent description) and
// repeat itself exactly with the same seed.
#include <gtest/gtest.h>

#include <cmath>

#include "../sfac/nuclear_cases.h"
#include "search/annealing_loop.h"
#include "search/annealing_phase.h"
#include "search/annealing_sf.h"
#include "sfac/nuclear_sf.h"

namespace {

using namespace sfac_test;

TEST(Annealing_Search, RealImaginarySwitchesAreTriedAndStopWhenRarelyAccepted) {
  // One parameter whose moves never change the cost and one switch: imaginary (1) costs 10 more
  // (plus `drift` per evaluation). At T = 0.01 an uphill trial is never accepted.
  struct Switching {
    int flag = 1, stopped = 0, evaluations = 0;
    float drift = 0.0f;
    std::vector<tarnvale::SA_Temperature_Step> steps;
    void Move(int, float&, int& corrected) { corrected = 0; }
    void Undo(int, float) {}
    float Cost() {
      ++evaluations;
      return 10.0f * static_cast<float>(flag) + drift * static_cast<float>(evaluations);
    }
    void Improved(float) {}
    void Step(const tarnvale::SA_Temperature_Step& s) { steps.push_back(s); }
    int Switch_Count() const { return stopped ? 0 : 1; }
    int Switch(int, int value) {
      const int old = flag;
      flag = value;
      return old;
    }
    void Unswitch(int, int old) { flag = old; }
    void Stop_Switches() { stopped = 1; }
  } hooks;
  quellix::random::Set_Random_Seed(std::vector<int>{5, 6});
  std::vector<tarnvale::SA_Parameter> p(1);
  tarnvale::SA_Schedule s;
  s.T_ini = 0.01f;
  s.Anneal = 0.9f;
  s.NumTemps = 3;
  s.NCyclM = 20;
  s.NumThCyc = 0;
  s.NAlgor = 2;
  const tarnvale::SA_Outcome out = tarnvale::Run_SA_Schedule(s, p, 10.0f, hooks);
  EXPECT_EQ(hooks.flag, 0);
  EXPECT_EQ(out.Best, 0.0f);
  ASSERT_GE(hooks.steps.size(), 2u);
  // Step 1: 20 moves (all accepted, no change) and 20 switches, of which only the first move
  // from 1 to 0 changes the flag; draws of 0 from 0 are accepted too (no change of cost).
  EXPECT_GT(hooks.steps[0].Switch_Acceptance, 0.0f);
  EXPECT_NEAR(hooks.steps[0].Acceptance, 100.0f * (20.0f + hooks.steps[0].Switch_Acceptance * 20.0f / 100.0f) / 40.0f,
              1e-3f);
  // Every evaluation counted: moves and switches.
  EXPECT_EQ(out.Evaluations, hooks.evaluations);
  EXPECT_EQ(hooks.stopped, 0);

  // A cost that rises with every evaluation: no switch (and no move) is accepted in the first
  // step, so the switch trials stop, and the 0 % acceptance ends the search.
  hooks = Switching{};
  hooks.drift = 1.0f;
  const tarnvale::SA_Outcome uphill = tarnvale::Run_SA_Schedule(s, p, 0.0f, hooks);
  EXPECT_EQ(hooks.stopped, 1);
  EXPECT_EQ(hooks.steps[0].Switch_Acceptance, 0.0f);
  EXPECT_EQ(hooks.steps[0].Evaluations, 40);
  EXPECT_EQ(uphill.Steps, 1);  // nothing accepted at all: 0 % ends the search
}

// P 1 21/m 1 with two atoms on the mirror (x, 1/4, z): four free coordinates.
const Structure_Case Mirror_Case = {
    "two atoms on the mirror",
    "P 1 21/m 1",
    {5.21f, 6.13f, 7.34f},
    {90, 102.4f, 90},
    {{"Fe", 0.137, 0.25, 0.291, 0.5, 0.004, {}, 0, 0}, {"Ti", 0.382, 0.25, 0.803, 0.5, 0.006, {}, 0, 0}}};

struct Search_Problem {
  std::vector<Vec3f> H;
  std::vector<float> S2, Fobs, Calc, Sigm, Stl;
  std::vector<int> Icod;
  float Sum_Obs = 0.0f;
  int N = 0;
};

// Loads the structure, lists reflections up to sin(theta)/lambda 0.45 and their intensities.
Search_Problem Make_Problem(const Structure_Case& sc) {
  Search_Problem pr;
  for (int h = -5; h <= 5; ++h)
    for (int k = 0; k <= 5; ++k)
      for (int l = 0; l <= 6; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        pr.H.push_back(Vec3f{float(h), float(k), float(l)});
      }
  Load_Structure(sc, Radiation::Neutron);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  std::vector<Vec3f> kept;
  for (const Vec3f& h : pr.H)
    if (S2_Of(ph, h) < 0.45f * 0.45f) kept.push_back(h);
  pr.H = kept;
  pr.N = static_cast<int>(kept.size());
  // Reflection arrays large enough for every slot.
  for (auto* a : {&Refl_Arrays.ASFA, &Refl_Arrays.BSFA, &Refl_Arrays.FHASEN, &Refl_Arrays.FF}) Make_Array(*a, pr.N, 1);
  Make_Array(Refl_Arrays.IHKL, pr.N, 1);
  Make_Array(Refl_Arrays.Mhv, 3, pr.N);
  Make_Array(Pattern_Arrays.VAR, pr.N * ph.Nat, 2);
  pr.Fobs.assign(pr.N + 1, 0.0f);
  pr.Calc = pr.Sigm = pr.Stl = pr.Fobs;
  pr.Icod.assign(pr.N + 1, 1);
  pr.S2.resize(pr.N);
  for (int slot = pr.N; slot >= 1; --slot) {
    const int k = pr.N - slot;
    const Vec3f& h = pr.H[k];
    pr.S2[k] = S2_Of(ph, h);
    float f2 = 0;
    Calc_Nuclear_Structure_Factor(1, slot, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, pr.S2[k], f2);
    pr.Fobs[slot] = f2;
    pr.Sum_Obs += f2;
  }
  tarnvale::Fill_SA_Nuclear_Table(1, 1, ph.Nat, 0, pr.N, 1, pr.S2.data());
  return pr;
}

// The hooks: parameter i is coordinate x (even i) or z (odd i) of atom i / 2 + 1.
struct Mirror_Hooks {
  Search_Problem& pr;
  std::vector<std::array<float, 4>> best;
  std::vector<tarnvale::SA_Temperature_Step> steps;
  static float& Coordinate(int i) { return PCR_Atoms[i / 2 + 1].Atom_Par[i % 2 == 0 ? 1 : 3]; }
  void Move(int i, float& d, int& corrected) {
    corrected = 0;
    Coordinate(i) += d;
  }
  void Undo(int i, float d) { Coordinate(i) -= d; }
  float Cost() {
    const SF_Phase_Type& ph = SF_Data.Phases[1];
    for (int slot = pr.N; slot >= 1; --slot) {
      const int k = pr.N - slot;
      float f2 = 0;
      tarnvale::Calc_Nuclear_Structure_Factor_SA(1, pr.N, slot, 1, ph.Nsym, ph.Nat, 0, ph.Cen, pr.H[k], pr.S2[k], f2);
      pr.Calc[slot] = f2;
    }
    tarnvale::SA_Intensity_Data d;
    d.FOBS = pr.Fobs.data();
    d.SIGM = pr.Sigm.data();
    d.Calc = pr.Calc.data();
    d.ICOD = pr.Icod.data();
    d.Stl = pr.Stl.data();
    d.Start = pr.N;
    d.End = 1;
    return tarnvale::SA_Intensity_Cost(d, pr.Sum_Obs, false, pr.N, 0);
  }
  void Improved(float) { best.push_back({Coordinate(0), Coordinate(1), Coordinate(2), Coordinate(3)}); }
  void Step(const tarnvale::SA_Temperature_Step& s) { steps.push_back(s); }
};

// Distance of a found (x1, z1, x2, z2) to the known one under the group's origin choices and
// the inversion (y stays on the mirror at 1/4 or 3/4, which the screw axis makes equivalent).
float Distance_To_Known(const std::array<float, 4>& f, const std::array<float, 4>& known) {
  float best = 1.0f;
  for (float ox : {0.0f, 0.5f})
    for (float oz : {0.0f, 0.5f})
      for (float sgn : {1.0f, -1.0f}) {
        float worst = 0.0f;
        for (int c = 0; c < 4; ++c) {
          float d = sgn * f[c] + (c % 2 == 0 ? ox : oz) - known[c];
          d -= std::round(d);
          worst = std::max(worst, std::fabs(d));
        }
        best = std::min(best, worst);
      }
  return best;
}

struct Run_Result {
  float best_cost;
  std::array<float, 4> coordinates;
  std::vector<float> step_costs;
};

Run_Result Search_From_A_Random_Start(int seed) {
  Search_Problem pr = Make_Problem(Mirror_Case);
  quellix::random::Set_Random_Seed(std::vector<int>{seed, 4711});
  std::vector<tarnvale::SA_Parameter> p(4);
  for (int i = 0; i < 4; ++i) {
    p[i].x = quellix::random::Random_Uniform();
    p[i].step = 1.0f;  // NAlgor 0: the full range
    p[i].bound = 1;
    Mirror_Hooks::Coordinate(i) = p[i].x;
  }
  Mirror_Hooks hooks{pr, {}, {}};
  tarnvale::SA_Schedule s;
  s.T_ini = 40.0f;
  s.Anneal = 0.93f;
  s.NumTemps = 120;
  s.NCyclM = 60;
  s.NumThCyc = 5;
  s.NAlgor = 0;
  s.Accept = 0.0001f;
  const float start = hooks.Cost();
  hooks.Improved(start);
  const tarnvale::SA_Outcome out = tarnvale::Run_SA_Schedule(s, p, start, hooks);
  Run_Result r{out.Best, hooks.best.back(), {}};
  for (const auto& st : hooks.steps) r.step_costs.push_back(st.Mean_Cost);
  // The temperatures follow the schedule: T_ini, T_ini Anneal, ...
  EXPECT_FLOAT_EQ(hooks.steps.front().T, 40.0f);
  EXPECT_GT(hooks.steps.size(), 2u);
  if (hooks.steps.size() > 2) {
    EXPECT_NEAR(hooks.steps[2].T, 40.0f * 0.93f * 0.93f, 1e-4f);
  }
  return r;
}

TEST(Annealing_Search, FindsACentrosymmetricStructureFromARandomStart) {
  const std::array<float, 4> known{0.137f, 0.291f, 0.382f, 0.803f};
  const int seed = 20261219;  // seeds 1 to 5 find it too
  const Run_Result r = Search_From_A_Random_Start(seed);
  EXPECT_LT(r.best_cost, 1.0f);
  EXPECT_LT(Distance_To_Known(r.coordinates, known), 0.005f)
      << r.coordinates[0] << " " << r.coordinates[1] << " " << r.coordinates[2] << " " << r.coordinates[3];
  // The same seed repeats the run exactly.
  const Run_Result again = Search_From_A_Random_Start(seed);
  EXPECT_EQ(again.best_cost, r.best_cost);
  EXPECT_EQ(again.coordinates, r.coordinates);
  EXPECT_EQ(again.step_costs, r.step_costs);
}

TEST(Annealing_Search, NoTemperatureStepMakesNoTrial) {
  Search_Problem pr = Make_Problem(Mirror_Case);
  Mirror_Hooks hooks{pr, {}, {}};
  std::vector<tarnvale::SA_Parameter> p(4);
  tarnvale::SA_Schedule s;
  s.NumTemps = 0;
  const tarnvale::SA_Outcome out = tarnvale::Run_SA_Schedule(s, p, 42.0f, hooks);
  EXPECT_EQ(out.Evaluations, 0);
  EXPECT_EQ(out.Best, 42.0f);
  EXPECT_TRUE(hooks.steps.empty());
}

TEST(Annealing_Search, ALowAcceptanceEndsTheSearchAfterThatStep) {
  // A cost that rises with every move at a tiny temperature: nothing is accepted, the first step
  // has 0 % acceptance and ends the search once listed.
  struct Uphill {
    float c = 0.0f;
    std::vector<tarnvale::SA_Temperature_Step> steps;
    void Move(int, float&, int& corrected) { corrected = 0; }
    void Undo(int, float) {}
    float Cost() { return c += 1.0f; }
    void Improved(float) {}
    void Step(const tarnvale::SA_Temperature_Step& s) { steps.push_back(s); }
  } hooks;
  quellix::random::Set_Random_Seed(std::vector<int>{1, 2});
  std::vector<tarnvale::SA_Parameter> p(2);
  tarnvale::SA_Schedule s;
  s.T_ini = 1e-3f;
  s.Anneal = 0.9f;
  s.NumTemps = 10;
  s.NCyclM = 5;
  s.NumThCyc = 1;
  s.Accept = 5.0f;
  s.NAlgor = 2;
  const tarnvale::SA_Outcome out = tarnvale::Run_SA_Schedule(s, p, 0.0f, hooks);
  ASSERT_EQ(hooks.steps.size(), 1u);
  EXPECT_EQ(hooks.steps[0].Acceptance, 0.0f);
  EXPECT_EQ(out.Evaluations, 10);
  EXPECT_EQ(p[0].step, 0.1f);  // NAlgor 2: steps never change
}

// The same problem through the model: reflections in the run arrays, the four coordinates as
// search parameters 1..4 with their limits, a random start drawn by the preparation.
struct Model_Run {
  tarnvale::SA_Phase_Outcome outcome;
  std::array<float, 4> coordinates;
};

// With population set, parameter 5 is a domain population (step given negative), limits 0.2 to
// 0.8: of a record of two domains when domains is set, else of a phase without one.
Model_Run Search_Through_The_Model(int seed, int numref = 0, bool population = false, bool domains = false,
                                   int numtemps = 120, int switches = 0) {
  Search_Problem pr = Make_Problem(Mirror_Case);
  const int n = pr.N;
  for (auto* a : {&Refl_Arrays.FOBS, &Refl_Arrays.SIGM, &Refl_Arrays.CORR}) Make_Array(*a, n, 1);
  for (auto* a : {&Refl_Arrays.ICOD, &Refl_Arrays.IREFS}) Make_Array(*a, n, 1);
  Refl_Arrays.REFS.Resize(n, 6, 1, 0.0f);
  for (int slot = n; slot >= 1; --slot) {
    const Vec3f& h = pr.H[n - slot];
    Refl_Arrays.FOBS(slot, 1) = pr.Fobs[slot];
    Refl_Arrays.SIGM(slot, 1) = 1.0f;
    Refl_Arrays.CORR(slot, 1) = 1.0f;
    Refl_Arrays.ICOD(slot, 1) = 1;
    Refl_Arrays.IREFS(slot, 1) = ((int(h[0]) + 128) << 16) | ((int(h[1]) + 128) << 8) | (int(h[2]) + 128);
    Refl_Arrays.REFS(slot, 4, 1) = std::sqrt(pr.S2[n - slot]);
  }
  PCR_Phases[1].PAR.Fill(0.0f);
  PCR_Phases[1].PAR_Aux.Fill(0.0f);
  PCR_Phases[1].PAR(1, 1) = 1.0f;
  PCR_Phases[1].Rmub[1] = 0.0f;
  PCR_Phases[1].Magnetic.MagDom_Set = 0;
  auto& rp = Refined_Params;
  for (auto* a : {&rp.ILI, &rp.NUMPAR, &rp.IANA, &rp.JPOUT}) Make_Array(*a, 8);
  for (auto* a : {&rp.VLIM1, &rp.VLIM2, &rp.SHF, &rp.VX, &rp.DVX, &rp.VALX, &rp.SVALX}) Make_Array(*a, 8);
  Make_Array(rp.SOLUC, 8, tarnvale::SA_Max_Solutions);
  for (int i = 1; i <= 4; ++i) {
    rp.ILI[i] = i;
    rp.NUMPAR[i] = 1;
    rp.VLIM1[i] = 0.0f;
    rp.VLIM2[i] = 1.0f;
    rp.JPOUT[i] = 1;
    rp.DVX[i] = 0.1f;
    PCR_Atom_Type& a = PCR_Atoms[(i - 1) / 2 + 1];
    const std::size_t slot = (i - 1) % 2 == 0 ? 1 : 3;
    a.Atom_Aux[slot] = static_cast<float>(i);
    a.Atom_Codes[slot] = 1.0f;
  }
  const int nre = population ? 5 : 4;
  if (population) {
    rp.ILI[5] = 5;
    rp.NUMPAR[5] = 1;
    rp.VLIM1[5] = 0.2f;
    rp.VLIM2[5] = 0.8f;
    rp.VX[5] = 1.0f;
    rp.DVX[5] = 0.05f;
    if (domains) {
      tarnvale::MagDom_Set_Type& d = tarnvale::Magnetic_Domains.Sets[1];
      d = {};
      d.N_Dom = 2;
      d.Dom_Pop[1][1] = 0.5f;
      d.Dom_Pop[2][1] = 0.5f;
      d.Dom_Pop_Par[1][1] = 5.0f;
      d.Dom_Pop_Code[1][1] = 1.0f;
      PCR_Phases[1].Magnetic.MagDom_Set = 1;
    }
  }
  PCR_Run_Settings_Type s;
  s.T_ini = 40.0f;
  s.Anneal = 0.93f;
  s.NumTemps = numtemps;
  s.NCyclM = 60;
  s.NumThCyc = 5;
  s.NAlgor = 0;
  s.Accept = 0.0001f;
  s.Nsolu = 3;
  s.InitConf = 0;
  s.Num_Ref = numref;
  // Real/imaginary switches of basis-function coefficient 1 (a phase of basis functions).
  s.Var_Real_Imag = switches;
  s.Real_Imag_Switch[1] = 1;
  SF_Data.Phases[1].Isy = switches > 0 ? -2 : 0;
  tarnvale::SA_Switches_Stopped = false;
  std::string note;
  EXPECT_EQ(tarnvale::Check_SA_Controls(s, nre, note), "");
  quellix::random::Set_Random_Seed(std::vector<int>{seed, 99});
  tarnvale::SA_Best_List best;
  tarnvale::SA_Phase_Job job;
  job.Last = n;
  job.First = 1;
  job.Nre = nre;
  Model_Run r;
  r.outcome = tarnvale::Search_SA_Phase(job, s, best, {});
  PCR_Phases[1].Magnetic.MagDom_Set = 0;
  SF_Data.Phases[1].Isy = 0;
  rp.VX[5] = 0.0f;
  rp.NUMPAR[5] = 0;
  r.coordinates = {PCR_Atoms[1].Atom_Par[1], PCR_Atoms[1].Atom_Par[3], PCR_Atoms[2].Atom_Par[1],
                   PCR_Atoms[2].Atom_Par[3]};
  EXPECT_EQ(s.Num_Ref, numref == 0 ? n : numref);
  return r;
}

TEST(Annealing_Search, ThroughTheModelTheBestConfigurationEndsInTheModel) {
  const std::array<float, 4> known{0.137f, 0.291f, 0.382f, 0.803f};
  const Model_Run r = Search_Through_The_Model(31);
  ASSERT_EQ(r.outcome.Refusal, "");
  EXPECT_GT(r.outcome.Initial, 5.0f);  // a random start is far off
  EXPECT_LT(r.outcome.Best, 1.0f);
  EXPECT_NEAR(r.outcome.Final, r.outcome.Best, 1e-3f);  // all reflections were searched
  EXPECT_LT(Distance_To_Known(r.coordinates, known), 0.005f)
      << r.coordinates[0] << " " << r.coordinates[1] << " " << r.coordinates[2] << " " << r.coordinates[3];
  EXPECT_LT(Refined_Params.DVX[1], 0.1f);  // the adapted steps go back
  const Model_Run again = Search_Through_The_Model(31);
  EXPECT_EQ(again.coordinates, r.coordinates);
  EXPECT_EQ(again.outcome.Evaluations, r.outcome.Evaluations);
}

// The random start of domain populations: the population parameter and one more draw within its
// limits, both divided by their sum, the second going to the last domain; without a domain
// record the population is drawn like any parameter.
TEST(Annealing_Search, ARandomStartDrawsDomainPopulationsThatSumToOne) {
  Search_Through_The_Model(7, 0, true, true, 0);
  const tarnvale::MagDom_Set_Type& d = tarnvale::Magnetic_Domains.Sets[1];
  EXPECT_NEAR(d.Dom_Pop[1][1] + d.Dom_Pop[2][1], 1.0f, 1e-6f);
  EXPECT_NE(d.Dom_Pop[1][1], 0.5f);
  // Both draws lie in 0.2 .. 0.8, so each share lies in 0.2 / 1.0 .. 0.8 / 1.0.
  EXPECT_GT(d.Dom_Pop[1][1], 0.2f);
  EXPECT_LT(d.Dom_Pop[1][1], 0.8f);
  EXPECT_EQ(Refined_Params.SOLUC(5, 1), d.Dom_Pop[1][1]);
  // No record: the population parameter starts inside its limits like the others.
  Search_Through_The_Model(7, 0, true, false, 0);
  EXPECT_GE(Refined_Params.SOLUC(5, 1), 0.2f);
  EXPECT_LE(Refined_Params.SOLUC(5, 1), 0.8f);
}

// The switch trials of the listed coefficient run in every cycle of every temperature step, one
// evaluation each, on the phase's real/imaginary indicator; a nuclear cost does not see them, so
// all are accepted and they are never stopped.
TEST(Annealing_Search, RealImaginarySwitchesOfThePhaseAreTriedInEveryCycle) {
  const Model_Run plain = Search_Through_The_Model(5, 0, false, false, 2, 0);
  const Model_Run switched = Search_Through_The_Model(5, 0, false, false, 2, 1);
  EXPECT_EQ(plain.outcome.Evaluations, 2 * 60 * 4);
  EXPECT_EQ(switched.outcome.Evaluations, 2 * 60 * 4 + 2 * 60);
  EXPECT_FALSE(tarnvale::SA_Switches_Stopped);
  ASSERT_EQ(switched.outcome.Listing.size(), 2u);
  EXPECT_EQ(switched.outcome.Listing[0].Switch_Acceptance, 100.0f);
}

TEST(Annealing_Search, APhaseWithoutObservedIntensityIsRefused) {
  Search_Problem pr = Make_Problem(Mirror_Case);
  for (auto* a : {&Refl_Arrays.FOBS, &Refl_Arrays.SIGM, &Refl_Arrays.CORR}) Make_Array(*a, pr.N, 1);
  Refl_Arrays.REFS.Resize(pr.N, 6, 1, 0.1f);
  PCR_Run_Settings_Type s;
  s.NumTemps = 0;
  tarnvale::SA_Best_List best;
  tarnvale::SA_Phase_Job job;
  job.Last = pr.N;
  job.First = 1;
  const tarnvale::SA_Phase_Outcome o = tarnvale::Search_SA_Phase(job, s, best, {});
  EXPECT_NE(o.Refusal.find("no observed intensity"), std::string::npos);
}

}  // namespace
