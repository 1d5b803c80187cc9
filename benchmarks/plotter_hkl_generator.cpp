// The hkl generator's marks of one slider step: a triclinic cell over a 2theta window of 10 to
// 150 degrees (about 3000 reflections), the work array and the mark list reused between steps.
#include <benchmark/benchmark.h>

#include <vector>

#include "hkl_generator.h"
#include "plotter_state.h"

namespace {

void BM_Generate_HKL_Marks(benchmark::State& bench) {
  vistrell::Reset_Plotter_State();
  vistrell::Plotter_State& s = vistrell::State();
  vistrell::Diffraction_Pattern& p = s.PAT[1];
  p.n_points = 14001;
  for (int i = 0; i < p.n_points; ++i) {
    p.x.push_back(10.0f + 0.01f * static_cast<float>(i));
    p.y.push_back(100.0f);
  }
  p.wave[0] = 1.5406f;
  s.nperfiles = 1;
  s.Xspace = "2theta";
  s.X_Plot_Min = 10.0f, s.X_Plot_Max = 150.0f;
  s.HKL_Gen_Symbol = "P -1";
  s.HKL_Gen_Crystal_System = "Triclinic";
  std::array<float, 6> cell{7.1f, 8.3f, 9.2f, 88.0f, 95.0f, 101.0f};
  int status = 0;
  std::string message;
  int step = 0;
  for (auto _ : bench) {
    cell[0] = 7.1f * (1.0f + static_cast<float>(step++ % 40) / 200.0f);
    vistrell::Generate_HKL_Marks(cell, status, message);
    benchmark::DoNotOptimize(s.HKLGen_N);
  }
  bench.counters["marks"] = s.HKLGen_N;
}
BENCHMARK(BM_Generate_HKL_Marks)->Unit(benchmark::kMillisecond);

}  // namespace
