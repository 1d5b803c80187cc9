// The single-crystal extinction correction over a 20,000-reflection list, per model, with the
// derivatives of refined extinction parameters, as the integrated-intensity cycle calls it.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/setup_state.h"
#include "data/sx_extinction.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"

namespace {

using namespace tarnvale;

// Make_Run fills the global arrays and parameters once and returns the indices and s of each
// reflection; BM_Extinction then calls the correction over that list, once per model from 1 to 4.
// Reflections are numbered from 1 in both the list and the arrays, so list[0] stays empty.
constexpr int Reflections = 20000;

struct Reflection {
  std::array<float, 3> h;
  float s;
};

std::vector<Reflection> Make_Run() {
  Init_PCR_Defaults();
  Reset_Setup_State();
  PCR.NPATT = 1;
  PCR.Nph = 1;
  Run_Dimensions.MaxPOINT = 100;
  Run_Dimensions.MaxREFLX = Reflections + 2;
  Run_Dimensions.MaxPARAM = 40;
  Run_Dimensions.MaxOVERL = 50;
  Allocate_Dynamic_Arrays(PCR.NPATT);
  const std::array<float, 6> ext{0.3f, 0.8f, 0.2f, 0.05f, -0.02f, 0.01f};
  for (int j = 0; j < 6; ++j) {
    PAR(1, 13 + j, 1) = ext[j];
    // Parameters 13 to 18 get the numbers 1 to 6, so DERIV[1] belongs to the first of them.
    PAR_Aux(1, 13 + j, 1) = static_cast<float>(j + 1);
  }
  PCR_Phases[1].Jtyp[1] = 1;
  // The fixed seed repeats the same draws in every run of the program.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> index(-12, 12);
  std::uniform_real_distribution<float> value(0.0f, 1.0f);
  std::vector<Reflection> list(Reflections + 1);
  const float a = 11.3f, b = 12.7f, c = 14.1f;  // orthorhombic: s = (h/a)^2 + ... over 4
  for (int n = 1; n <= Reflections; ++n) {
    Reflection& r = list[n];
    // Here s is (sin(theta)/lambda)^2, so s * 0.84^2 is sin^2(theta). The index triple (0,0,0) is
    // drawn again; (12,12,12) gives s of about 0.686 and sin^2(theta) of about 0.48, and is kept.
    // Repeated triples are allowed, and certain: 25^3 is only 15,625.
    do {
      r.h = {static_cast<float>(index(rng)), static_cast<float>(index(rng)), static_cast<float>(index(rng))};
      r.s = ((r.h[0] / a) * (r.h[0] / a) + (r.h[1] / b) * (r.h[1] / b) + (r.h[2] / c) * (r.h[2] / c)) / 4.0f;
    } while (r.s == 0.0f || r.s * 0.84f * 0.84f >= 0.99f);
    Refl_Arrays.FF(n, 1) = 50.0f + 2000.0f * value(rng);
    Refl_Arrays.REFS(n, 1, 1) = 0.5f + value(rng);
    Refl_Arrays.REFS(n, 2, 1) = 0.2f * value(rng);
    Refl_Arrays.REFS(n, 3, 1) = 0.1f * value(rng);
  }
  return list;
}

void BM_Extinction(benchmark::State& state) {
  // Being static, the list is made on the first call alone, outside the timed loop, and the later
  // models reuse it.
  static const std::vector<Reflection> list = Make_Run();
  PCR_Phases[1].Ext_Model = static_cast<int>(state.range(0));
  float lambda = 0.84f;
  for (auto _ : state) {
    for (int n = 1; n <= Reflections; ++n) {
      const Reflection& r = list[n];
      float s = r.s;
      Calc_Extinction_SX(1, n, 1, r.h, s, lambda);
    }
    benchmark::DoNotOptimize(Refl_Arrays.CORR(1, 1));
    benchmark::DoNotOptimize(Refined_Params.DERIV[1]);
  }
  state.SetItemsProcessed(state.iterations() * Reflections);
}
BENCHMARK(BM_Extinction)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
