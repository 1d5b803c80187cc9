// The plotter's profile operations on 100 000 points: Fourier smoothing and the automatic
// detection of peaks and background points (linear passes, work arrays sized once a call).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "feature_detection.h"
#include "profile_smoothing.h"

namespace {

constexpr int Points = 100000;

// Builds the same pattern on every call: a sloping background, a sine ripple in place of random
// noise, and 40 Lorentzian peaks of height 800 centred from 7.0 to 96.7, inside the x range of 5
// to about 105.
vistrell::Diffraction_Pattern Synthetic_Pattern() {
  vistrell::Diffraction_Pattern p;
  p.n_points = Points;
  p.x.resize(Points);
  p.y.resize(Points);
  for (int i = 0; i < Points; ++i) {
    const float x = 5.0f + 0.001f * static_cast<float>(i);
    float y = 50.0f + 0.2f * x + 3.0f * std::sin(37.0f * static_cast<float>(i));
    for (int k = 0; k < 40; ++k) {
      // d is the distance in half widths: 0.05 away from a centre d = 1, and the peak adds 800 / 2
      // = 400.
      const float c = 7.0f + 2.3f * static_cast<float>(k), d = (x - c) / 0.05f;
      y += 800.0f / (1.0f + d * d);
    }
    p.x[i] = x;
    p.y[i] = y;
  }
  p.calc.assign(Points, 0.0f);
  p.background.assign(Points, 0.0f);
  p.file_name = "bench.xy";
  return p;
}

// Changes the working folder of the whole process, so relative paths used afterwards resolve here
// too. The static path is worked out once, and repeated calls are harmless because
// create_directories accepts an existing folder.
void In_Scratch_Folder() {
  static const auto dir = std::filesystem::temp_directory_path() / ("vistrell_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
}

void BM_Fft_Smooth(benchmark::State& state) {
  const auto p = Synthetic_Pattern();
  std::vector<float> y;
  for (auto _ : state) {
    // Smoothing overwrites y, so each pass starts from a new copy; the copy is timed, but after
    // the first pass it reuses y's storage.
    y = p.y;
    vistrell::Fft_Smooth(y.data(), Points, static_cast<float>(state.range(0)));
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_Fft_Smooth)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_Detect_Profile_Features(benchmark::State& state) {
  In_Scratch_Folder();
  const auto p = Synthetic_Pattern();
  const char* mode = state.range(0) == 0 ? "" : "background";
  for (auto _ : state) {
    vistrell::Detection_Result result;
    vistrell::Detect_Profile_Features(p, p.x.front(), p.x.back(), mode, result);
    benchmark::DoNotOptimize(result.Count);
  }
}
BENCHMARK(BM_Detect_Profile_Features)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
