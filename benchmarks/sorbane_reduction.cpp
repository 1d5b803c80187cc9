// Sorting and averaging of 400000 observations of equivalent reflections in P 21 21 21.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "math/math_state.h"
#include "reflections/hkl_symmetry.h"
#include "sorbane.h"
#include "spacegroups/set_spacegroup.h"

namespace {

// Make_Observations draws random indices with intensities near 1000 whatever the indices, and
// BM_Reduce400000 sorts and averages a copy of that list in each pass. With 25^3 = 15,625 possible
// triples, each one turns up about 26 times on average. The columns of the list run in parallel,
// so every accepted draw adds one value to each before n goes up.
sorbane::Observation_List_Type Make_Observations(const sorbane::Reduction_Control_Type& ctl, int count) {
  sorbane::Observation_List_Type obs;
  obs.Reserve(count);
  std::mt19937 rng(54);
  std::uniform_int_distribution<int> index(-12, 12);
  std::uniform_real_distribution<float> noise(0.9f, 1.1f);
  while (obs.n < count) {
    const quellix::Vec3f h{float(index(rng)), float(index(rng)), float(index(rng))};
    if (h[0] == 0 && h[1] == 0 && h[2] == 0) continue;
    const float s = quellix::reflections::Get_SinTheta_Lambda_Real(h, ctl.cell);
    // lambda * s is sin(theta), which must stay below 1 for the angle to exist; a value of 0.5
    // gives a 2theta of 60 degrees.
    if (ctl.lambda * s >= 1.0f) continue;
    obs.hkl.push_back(h);
    obs.I.push_back(1000.0f * noise(rng));
    obs.sigma.push_back(30.0f * noise(rng));
    obs.tth.push_back(2.0f * std::asin(ctl.lambda * s) * 57.29578f);
    obs.numor.push_back(obs.n + 1);
    obs.ang2.push_back(0);
    obs.ang3.push_back(0);
    obs.ang4.push_back(0);
    ++obs.n;
  }
  return obs;
}

void BM_Reduce400000(benchmark::State& state) {
  sorbane::Reduction_Control_Type ctl;
  quellix::metrics::Set_Cell_From_Parameters({10.1f, 11.3f, 12.7f}, {90, 90, 90}, ctl.cell);
  ctl.lambda = 0.7f;
  quellix::math::Set_Math_Tolerance(0.01f);
  quellix::spacegroups::Spg_Type spg;
  quellix::spacegroups::Set_SpaceGroup("P 21 21 21", spg);
  const auto original = Make_Observations(ctl, 400000);
  sorbane::Averaging_Result result;
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass needs the unsorted order again; the copy is made with the clock stopped.
    auto obs = original;
    state.ResumeTiming();
    sorbane::Sort_Observations(obs);
    sorbane::Average_Equivalents(obs, spg, ctl, result);
    benchmark::DoNotOptimize(result.r_internal);
  }
  state.counters["independent"] = static_cast<double>(result.reflections.size());
}
BENCHMARK(BM_Reduce400000)->Unit(benchmark::kMillisecond);

}  // namespace
