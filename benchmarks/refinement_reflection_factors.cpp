// Per-reflection factor routines of the refinement over a 20,000-reflection list: the
// preferred-orientation and intensity factors with derivatives as the cycle calls them, the
// Lorentz-polarisation factor, and the position sort of the whole list.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "math/trigonometry.h"
#include "metrics/cell.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "setup/lp_factor.h"
#include "setup/pref_orientation.h"
#include "setup/reflection_sort.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "spacegroups/set_spacegroup.h"

namespace {

using namespace tarnvale;

// Times three per-reflection routines and one sort on a random reflection list of a hexagonal
// cell. Make_Run resets the global records, sets the phase, its orientation axis and the refined
// codes, and returns reflections with their geometry already worked out. Each benchmark calls it
// before its timed loop and then adjusts the globals its own routine needs, an order that matters
// because Make_Run resets them.
constexpr int Reflections = 20000;

// All three numbers come from the indices: inv_d2 is 1 / d^2, s2 a quarter of it, and sin_theta
// the root of s2 times the wavelength 1.5406. An inv_d2 of 0.16 gives s2 = 0.04 and sin_theta =
// 0.2 x 1.5406 = 0.308.
struct Reflection {
  quellix::Vec3f h;
  float inv_d2, s2, sin_theta;
};

std::vector<Reflection> Make_Run(int nor) {
  Init_PCR_Defaults();
  Reset_Setup_State();
  PCR.NPATT = 1;
  PCR.Nph = 1;
  Run_Dimensions.MaxPOINT = 100;
  Run_Dimensions.MaxREFLX = Reflections + 2;
  Run_Dimensions.MaxPARAM = 40;
  Run_Dimensions.MaxOVERL = 50;
  Allocate_Dynamic_Arrays(PCR.NPATT);
  PCR_Phase_Type& ph = PCR_Phases[1];
  quellix::metrics::Set_Cell_From_Parameters({5.1f, 5.1f, 13.2f}, {90, 90, 120}, ph.Phase_Cell);
  quellix::spacegroups::Set_SpaceGroup("R -3 c", ph.Magnetic.SpG);
  auto& axis = ph.Pref_hkl(1, 1);
  // The last value is the squared reciprocal length of (0 0 1), 1 / 13.2^2 = 0.00574, so the cell
  // has to be set first.
  axis = {0, 0, 0, 1, ph.Phase_Cell.GR[2][2]};
  PCR_Patterns[1].Nor = nor;
  PCR_Patterns[1].MORE = 1;
  PAR(1, 12, 1) = 0.85f;
  PAR(1, 13, 1) = 0.1f;
  PAR(1, 2, 1) = 0.3f;
  PAR_Code(1, 12, 1) = 11.0f;
  PAR_Code(1, 2, 1) = 21.0f;
  PCR.Num_Refined = 30;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> index(-12, 12);
  std::vector<Reflection> list;
  const auto& g = ph.Phase_Cell.GR;
  // Drawing goes on until the list is full. Indices from -12 to 12 give 15,625 triples, fewer than
  // the 20,000 wanted, so some reflections repeat.
  while (static_cast<int>(list.size()) < Reflections) {
    const quellix::Vec3f h{static_cast<float>(index(rng)), static_cast<float>(index(rng)),
                           static_cast<float>(index(rng))};
    // The cross terms count twice because the metric is symmetric. In this cell (1 1 0) gives 4 /
    // 5.1^2 = 0.154, of which the h k term supplies a third.
    const float q = h[0] * h[0] * g[0][0] + h[1] * h[1] * g[1][1] + h[2] * h[2] * g[2][2] +
                    2 * (h[0] * h[1] * g[0][1] + h[0] * h[2] * g[0][2] + h[1] * h[2] * g[1][2]);
    const float s2 = q / 4.0f, sin_theta = std::sqrt(s2) * 1.5406f;
    // Drops (0 0 0), whose q is zero, and reflections out of reach at this wavelength; the cosine
    // taken in BM_LP_Factor needs a sine below 1.
    if (q <= 0.0f || sin_theta >= 1.0f) continue;
    list.push_back({h, q, s2, sin_theta});
  }
  return list;
}

void BM_Pref_Orientation_CW(benchmark::State& state) {
  const auto list = Make_Run(static_cast<int>(state.range(0)));
  const auto& gr = PCR_Phases[1].Phase_Cell.GR;
  for (auto _ : state) {
    float total = 0.0f;
    for (int n = 0; n < Reflections; ++n) {
      const Reflection& r = list[n];
      // The routine changes the intensity in place, so each reflection starts again from 100.
      float intensity = 100.0f;
      Calc_Pref_Orientation_CW_Entry(1, n + 1, 1, 1, r.inv_d2, r.s2, r.h, gr, r.sin_theta, intensity, true);
      total += intensity;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * Reflections);
}
BENCHMARK(BM_Pref_Orientation_CW)->Arg(0)->Arg(1)->Arg(2);

void BM_LP_Factor(benchmark::State& state) {
  const auto list = Make_Run(0);
  PCR_Patterns[1].Cthm = 0.8f;
  for (auto _ : state) {
    float total = 0.0f;
    for (const Reflection& r : list) {
      float lp = 0.0f;
      // The root and the arcsine are inside the timed loop and count towards the result. A sine of
      // 0.5 gives c = 0.866 and a two-theta of 60 degrees.
      const float c = std::sqrt(1.0f - r.sin_theta * r.sin_theta);
      Calc_LP_Factor(1, 1, 0.0f, r.sin_theta, c, 2.0f * quellix::math::Arcsin_Deg(r.sin_theta), lp, 1);
      total += lp;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * Reflections);
}
BENCHMARK(BM_LP_Factor);

void BM_Sort_Whole_List(benchmark::State& state) {
  const auto list = Make_Run(0);
  PCR.Phase_Pattern_Count[1][1] = Reflections;
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> position(5.0f, 150.0f);
  for (auto _ : state) {
    state.PauseTiming();
    // New positions are drawn before each sort, with the clock stopped; otherwise later passes
    // would time the sorting of a list already in order.
    for (int n = 1; n <= Reflections; ++n) Refl_Arrays.REFS(n, 2, 1) = position(rng);
    state.ResumeTiming();
    Sort_Reflections(1, Run_Dimensions.MaxREFLX, Sort_All_Phases);
  }
  state.SetItemsProcessed(state.iterations() * Reflections);
}
BENCHMARK(BM_Sort_Whole_List);

}  // namespace
