// The density-map module's hot paths: the isosurface mesh of a 128^3 map, its statistics, and a
// 50-peak search on a 96^3 map.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "densitymaps/isosurface_mesh.h"
#include "densitymaps/rho_peaks.h"
#include "densitymaps/rho_statistics.h"
#include "spacegroups/set_spacegroup.h"

namespace qd = quellix::densitymaps;

namespace {

// Fills the map through 1-based indices with terms that repeat after n steps along each axis, so
// it joins itself across the cell faces without a jump. The three cosines sum to 3 at (1, 1, 1)
// and to -3 at the middle of an even grid, and the sine adds at most 0.3 either way.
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
  // The vertex buffer is made once at its full size, so its allocation stays out of the timing.
  std::vector<qd::Mesh_Vertex> mesh(qd::Max_Points);
  // The level 0.4 lies well inside the map's range of about -3 to 3, so there is a surface to
  // mesh.
  const float level = 0.4f;
  int count = 0;
  // Arg(0) times mode "TT" and Arg(1) mode "TR", on the same map and level.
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

// Sixty Gaussians of width 0.5 A at scattered places of a 12 A P 1 cell on 96^3 points.
void BM_Search_Rho_Peaks_96(benchmark::State& state) {
  const int n = 96;
  const float a = 12.0f;
  qd::Rho_Grid rho(n, n, n, 0.0f);
  for (int p = 0; p < 60; ++p) {
    // fmod keeps each fractional coordinate in [0, 1). The third is float arithmetic from the
    // left, so the division by 7 drops no remainder: p = 7 gives 1.211 + 0.3 = 1.511, hence 0.511.
    const float c[3] = {std::fmod(0.137f * p + 0.05f, 1.0f), std::fmod(0.291f * p + 0.11f, 1.0f),
                        std::fmod(0.173f * p * p / 7 + 0.3f, 1.0f)};
    // Heights run from 10 to 26 and repeat every 17 peaks, so peaks 0 and 17 are equally high.
    const float h = 10.0f + p % 17;
    const int g[3] = {static_cast<int>(c[0] * n), static_cast<int>(c[1] * n), static_cast<int>(c[2] * n)};
    // One grid step is 12 / 96 = 0.125 A, so six steps reach 0.75 A to each side of the truncated
    // centre.
    for (int dk = -6; dk <= 6; ++dk)
      for (int dj = -6; dj <= 6; ++dj)
        for (int di = -6; di <= 6; ++di) {
          const int i = g[0] + di, j = g[1] + dj, k = g[2] + dk;
          float d2 = 0;
          const int idx[3] = {i, j, k};
          // The distance uses the index before wrapping; a wrapped one would put a point beyond a
          // face almost a whole cell away. For p = 0, c[0] = 0.05 gives g[0] = 4, and di = -6
          // gives i = -2, about 0.85 A from the centre.
          for (int r = 0; r < 3; ++r) d2 += std::pow(a * (static_cast<float>(idx[r]) / n - c[r]), 2.0f);
          // Wrapping happens only for storage, with 1 added for the map's 1-based indices; += lets
          // overlapping peaks add up.
          rho(qd::Wrap_Index(i + 1, n), qd::Wrap_Index(j + 1, n), qd::Wrap_Index(k + 1, n)) += h * std::exp(-2.0f * d2);
        }
  }
  quellix::spacegroups::Spg_Type spg;
  quellix::spacegroups::Set_SpaceGroup("P 1", spg);
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({a, a, a}, {90, 90, 90}, cell);
  qd::Rho_Peak_List peaks(4, 50);
  int found = 0;
  for (auto _ : state) {
    // The count goes in as the number of peaks wanted and is read afterwards as the number found,
    // so it is set again before each search.
    found = 50;
    qd::Search_Rho_Peaks(rho, spg, cell, found, peaks);
    benchmark::DoNotOptimize(peaks.values.data());
  }
  state.counters["peaks"] = found;
}
BENCHMARK(BM_Search_Rho_Peaks_96)->Unit(benchmark::kMillisecond);

}  // namespace
