// The density-map module's hot paths: the isosurface mesh of a 128^3 map and its statistics.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "densitymaps/isosurface_mesh.h"
#include "densitymaps/rho_statistics.h"

namespace qd = quellix::densitymaps;

namespace {

qd::Rho_Grid Smooth_Map(int n) {
  qd::Rho_Grid rho(n, n, n);
  const float w = 6.2831853f / static_cast<float>(n);
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i)
        rho(i, j, k) = std::cos(w * (i - 1)) + std::cos(w * (j - 1)) + std::cos(w * (k - 1)) +
                       0.3f * std::sin(2 * w * (i + j + k));
  return rho;
}

void BM_Isosurface_Mesh_128(benchmark::State& state) {
  const qd::Rho_Grid rho = Smooth_Map(128);
  std::vector<qd::Mesh_Vertex> mesh(qd::Max_Points);
  const float level = 0.4f;
  int count = 0;
  const char* mode = state.range(0) ? "TR" : "TT";
  for (auto _ : state) {
    qd::Calc_Isosurface_Mesh(rho, {128, 128, 128}, {&level, 1}, mode, {&count, 1}, mesh);
    benchmark::DoNotOptimize(count);
  }
  state.counters["vertices"] = count;
}
BENCHMARK(BM_Isosurface_Mesh_128)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Rho_Statistics_128(benchmark::State& state) {
  const qd::Rho_Grid rho = Smooth_Map(128);
  qd::Rho_Statistics s;
  for (auto _ : state) {
    qd::Calc_Rho_Statistics(rho, s);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_Rho_Statistics_128)->Unit(benchmark::kMillisecond);

}  // namespace
