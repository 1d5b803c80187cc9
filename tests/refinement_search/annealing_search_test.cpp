// The annealing loop on known-answer problems: intensities of a known structure (from the
// refinement's own structure factor), a random start, a fixed seed; the search must find the
// structure again (R below 1 %, coordinates within 0.005 of an equivalent description) and
// repeat itself exactly with the same seed.
#include <gtest/gtest.h>

#include <cmath>

#include "../refinement_sfac/nuclear_cases.h"
#include "codes/annealing_loop.h"
#include "codes/annealing_sf.h"
#include "sfac/nuclear_sf.h"

namespace {

using namespace sfac_test;

#ifdef HAVE_GEMMI

// P 1 21/m 1 with two atoms on the mirror (x, 1/4, z): four free coordinates.
const Structure_Case Mirror_Case = {"two atoms on the mirror", "P 1 21/m 1", {5.21f, 6.13f, 7.34f}, {90, 102.4f, 90},
                                    {{"Fe", 0.137, 0.25, 0.291, 0.5, 0.004, {}, 0, 0},
                                     {"Ti", 0.382, 0.25, 0.803, 0.5, 0.006, {}, 0, 0}}};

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
  pr.Fobs.assign(static_cast<std::size_t>(pr.N + 1), 0.0f);
  pr.Calc = pr.Sigm = pr.Stl = pr.Fobs;
  pr.Icod.assign(static_cast<std::size_t>(pr.N + 1), 1);
  pr.S2.resize(static_cast<std::size_t>(pr.N));
  for (int slot = pr.N; slot >= 1; --slot) {
    const int k = pr.N - slot;
    const Vec3f& h = pr.H[static_cast<std::size_t>(k)];
    pr.S2[static_cast<std::size_t>(k)] = S2_Of(ph, h);
    float f2 = 0;
    Calc_Nuclear_Structure_Factor(1, slot, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, pr.S2[static_cast<std::size_t>(k)], f2);
    pr.Fobs[static_cast<std::size_t>(slot)] = f2;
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
  static float& Coordinate(int i) { return Atom(i / 2 + 1).Atom_Par[static_cast<std::size_t>(i % 2 == 0 ? 1 : 3)]; }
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
      tarnvale::Calc_Nuclear_Structure_Factor_SA(1, pr.N, slot, 1, ph.Nsym, ph.Nat, 0, ph.Cen,
                                                 pr.H[static_cast<std::size_t>(k)], pr.S2[static_cast<std::size_t>(k)], f2);
      pr.Calc[static_cast<std::size_t>(slot)] = f2;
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
          float d = sgn * f[static_cast<std::size_t>(c)] + (c % 2 == 0 ? ox : oz) - known[static_cast<std::size_t>(c)];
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
    p[static_cast<std::size_t>(i)].x = quellix::random::Random_Uniform();
    p[static_cast<std::size_t>(i)].step = 1.0f;  // NAlgor 0: the full range
    p[static_cast<std::size_t>(i)].bound = 1;
    Mirror_Hooks::Coordinate(i) = p[static_cast<std::size_t>(i)].x;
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

#endif

}  // namespace
