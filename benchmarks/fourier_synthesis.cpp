// The Fourier-map program's synthesis: 20000 reflections of P212121 spread over their
// equivalents and Friedel mates on a 64 x 64 x 64 grid and transformed, the search for the 50
// strongest extrema of that map (random phases: a map of noise, with as many extrema as a grid
// of that size holds), and the 14,895 reflections of a P 1 box on grids of 32^3 to 256^3 that
// scripts/checks/fourier_speed_table.py times against gemmi.
#include <benchmark/benchmark.h>

#include "fourier_state.h"
#include "spacegroups/set_spacegroup.h"

namespace {

void Load_Reflections() {
  using fourier::Fourier;
  fourier::Init_Fourier_Settings();
  quellix::metrics::Set_Cell_From_Parameters({12.1f, 14.3f, 16.7f}, {90, 90, 90}, Fourier.Fourier_Cell);
  quellix::spacegroups::Set_SpaceGroup("P 21 21 21", Fourier.Fourier_SpG);
  Fourier.Grid_Divisions = {64, 64, 64};
  Fourier.S_Min = 0;
  Fourier.S_Max = 10;
  unsigned seed = 12345;
  for (int h = 0; h < 31 && Fourier.Fourier_Reflections.size() < 20000; ++h)
    for (int k = 0; k < 31 && Fourier.Fourier_Reflections.size() < 20000; ++k)
      for (int l = 0; l < 31 && Fourier.Fourier_Reflections.size() < 20000; ++l) {
        if (h + k + l == 0) continue;
        seed = seed * 1103515245u + 12345u;
        fourier::Fourier_Reflection r;
        r.H = h, r.K = k, r.L = l;
        r.Fo = 1.0f + static_cast<float>(seed >> 16) / 65536.0f * 50.0f;
        r.Fc = r.Fo;
        r.Phase = static_cast<float>((seed >> 8) % 360);
        r.S = 0.2f;
        Fourier.Fourier_Reflections.push_back(r);
      }
}

void BM_Fourier_Synthesis_64_Cubed_20000_Reflections(benchmark::State& state) {
  Load_Reflections();
  for (auto _ : state) {
    fourier::Calc_Fourier_Map_FFT();
    benchmark::DoNotOptimize(fourier::Fourier.Rho.data());
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_Fourier_Synthesis_64_Cubed_20000_Reflections)->Unit(benchmark::kMillisecond);

void BM_Fourier_Peaks_64_Cubed_20000_Reflections(benchmark::State& state) {
  using fourier::Fourier;
  Load_Reflections();
  fourier::Calc_Fourier_Map_FFT();
  std::vector<std::array<float, 5>> peaks;
  for (auto _ : state) {
    int n = 50;
    fourier::Search_Density_Peaks(Fourier.Rho, Fourier.Grid_Divisions, Fourier.Fourier_SpG, Fourier.Fourier_Cell, n,
                                  peaks);
    benchmark::DoNotOptimize(peaks.data());
  }
}
BENCHMARK(BM_Fourier_Peaks_64_Cubed_20000_Reflections)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Every reflection of one half of the box |h|, |k|, |l| <= 15 of a P 1 cell (14,895), the grid of
// side n: the comparison of scripts/checks/fourier_speed_table.py with gemmi's synthesis.
void Load_Box_Reflections(int n) {
  using fourier::Fourier;
  fourier::Init_Fourier_Settings();
  quellix::metrics::Set_Cell_From_Parameters({10.0f, 11.0f, 12.0f}, {90, 90, 90}, Fourier.Fourier_Cell);
  quellix::spacegroups::Set_SpaceGroup("P 1", Fourier.Fourier_SpG);
  Fourier.Grid_Divisions = {n, n, n};
  Fourier.S_Min = 0;
  Fourier.S_Max = 10;
  unsigned seed = 12345;
  for (int l = 0; l <= 15; ++l)
    for (int k = -15; k <= 15; ++k)
      for (int h = -15; h <= 15; ++h) {
        if (l == 0 && (k < 0 || (k == 0 && h <= 0))) continue;
        seed = seed * 1103515245u + 12345u;
        fourier::Fourier_Reflection r;
        r.H = h, r.K = k, r.L = l;
        r.Fo = 1.0f + static_cast<float>(seed >> 16) / 65536.0f * 50.0f;
        r.Fc = r.Fo;
        r.Phase = static_cast<float>((seed >> 8) % 360);
        r.S = 0.2f;
        Fourier.Fourier_Reflections.push_back(r);
      }
}

void BM_Fourier_Map_P1_14895_Reflections(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Load_Box_Reflections(n);
  for (auto _ : state) {
    fourier::Calc_Fourier_Map_FFT();
    benchmark::DoNotOptimize(fourier::Fourier.Rho.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n) * n * n);
}
BENCHMARK(BM_Fourier_Map_P1_14895_Reflections)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
