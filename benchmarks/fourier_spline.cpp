// The Fourier-map program's spline of a 128^3 map: its value, gradient and Hessian at a point,
// the evaluation the peak search makes at every Newton step (about 700,000 in a scan of the noise
// map's every extremum), at random points of the cell and at points whose rows wrap round it.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "fourier_state.h"

namespace {

void BM_Map_Spline_At_128_Cubed(benchmark::State& state) {
  const std::array<int, 3> n = {128, 128, 128};
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coefficient(-1.0f, 1.0f);
  std::vector<float> c(static_cast<std::size_t>(n[0]) * n[1] * n[2]);
  for (float& x : c) x = coefficient(random);
  // Range 0: anywhere in the cell; range 1: within two grid steps of a face along a, so that
  // every row wraps round the cell.
  std::uniform_real_distribution<double> anywhere(0.0, 128.0), near_face(-2.0, 2.0);
  std::vector<std::array<double, 3>> points(4096);
  for (auto& u : points)
    u = {state.range(0) ? near_face(random) : anywhere(random), anywhere(random), anywhere(random)};
  std::size_t next = 0;
  for (auto _ : state) {
    const fourier::Spline_Point p = fourier::Map_Spline_At(c, n, points[next]);
    benchmark::DoNotOptimize(p);
    next = (next + 1) & (points.size() - 1);
  }
}
BENCHMARK(BM_Map_Spline_At_128_Cubed)->Arg(0)->Arg(1);

}  // namespace
