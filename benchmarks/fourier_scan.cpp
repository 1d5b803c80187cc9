// The Fourier-map program's scan on a 128^3 map of noise: the P 1 box of 20 A with every
// reflection to d = 0.65 A (61,028, random amplitudes and phases, as
// ../shared/data/found/fourier_coarse_grid/noise/make_noise_fou.py makes them: a map of about
// 24,500 extrema), its synthesis and the peak list of 50, 5,000 and 100,000 (every extremum) of its
// largest extrema.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "fourier_state.h"
#include "spacegroups/set_spacegroup.h"

namespace {

void Load_Noise_Map() {
  using fourier::Fourier;
  fourier::Init_Fourier_Settings();
  constexpr float a = 20.0f, d_min = 0.65f;
  quellix::metrics::Set_Cell_From_Parameters({a, a, a}, {90, 90, 90}, Fourier.Fourier_Cell);
  quellix::spacegroups::Set_SpaceGroup("P 1", Fourier.Fourier_SpG);
  Fourier.Grid_Divisions = {128, 128, 128};
  const int hm = static_cast<int>(std::ceil(a / d_min));
  std::mt19937 random(7);
  const auto uniform = [&] { return (static_cast<double>(random()) + 0.5) / 4294967296.0; };
  for (int h = 0; h <= hm; ++h)
    for (int k = -hm; k <= hm; ++k)
      for (int l = -hm; l <= hm; ++l) {
        if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
        if (std::sqrt(double(h * h + k * k + l * l)) / a > 1.0 / d_min) continue;
        fourier::Fourier_Reflection r;
        r.H = h, r.K = k, r.L = l;
        r.Fo = r.Fc = static_cast<float>(-10.0 * std::log(uniform()));
        r.Phase = static_cast<float>(360.0 * uniform());
        r.S = 0.5f * static_cast<float>(std::sqrt(double(h * h + k * k + l * l)) / a);
        Fourier.Fourier_Reflections.push_back(r);
      }
  Fourier.S_Min = 0;
  Fourier.S_Max = 10;
  Fourier.Hkl_Abs_Max = {hm, hm, hm};
}

void BM_Fourier_Noise_Synthesis_128_Cubed(benchmark::State& state) {
  Load_Noise_Map();
  for (auto _ : state) {
    fourier::Calc_Fourier_Map_FFT();
    benchmark::DoNotOptimize(fourier::Fourier.Rho.data());
  }
}
BENCHMARK(BM_Fourier_Noise_Synthesis_128_Cubed)->Unit(benchmark::kMillisecond);

void BM_Fourier_Noise_Scan_128_Cubed(benchmark::State& state) {
  using fourier::Fourier;
  Load_Noise_Map();
  fourier::Calc_Fourier_Map_FFT();
  for (auto _ : state) {
    Fourier.Peak_Count = static_cast<int>(state.range(0));
    fourier::Find_Map_Peaks();
    benchmark::DoNotOptimize(Fourier.Peak_List.data());
    state.counters["peaks"] = Fourier.Peaks_Found;
  }
}
BENCHMARK(BM_Fourier_Noise_Scan_128_Cubed)->Arg(50)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
