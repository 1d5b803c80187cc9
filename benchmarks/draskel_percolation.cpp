// Percolation analysis of an energy landscape: one level of a 40^3 grid (isosurface, point
// merging into nodes, bonds, components and the wrap test) and a coarse scan of six levels.
#include <benchmark/benchmark.h>

#include <cmath>

#include "draskel.h"

namespace {

// The barrier to cross the cell is about 1 along x, 4 along y and 5 along z, the ripple shifting
// these by at most 0.3. Levels up to 2.5 can therefore open a path along x alone.
quellix::densitymaps::Rho_Grid Landscape(int n) {
  quellix::densitymaps::Rho_Grid E(n, n, n);
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        const double x = (i - 1.0) / n, y = (j - 1.0) / n, z = (k - 1.0) / n;
        E(i, j, k) = static_cast<float>(0.5 * (1 - std::cos(2 * M_PI * x)) + 2.0 * (1 - std::cos(2 * M_PI * y)) +
                                        2.5 * (1 - std::cos(2 * M_PI * z)) +
                                        0.3 * std::sin(6 * M_PI * x) * std::sin(4 * M_PI * z));
      }
  return E;
}

void BM_Percolation_One_Level(benchmark::State& state) {
  const auto E = Landscape(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The three energies go back to -1 before each analysis, so no pass starts from the results of
    // the one before.
    std::array<float, 3> energy{-1.0f, -1.0f, -1.0f};
    draskel::PERCOL_ANALYSIS(E, 0.0f, 1.5f, 1.5f, 0.5f, energy);
    benchmark::DoNotOptimize(energy);
  }
  // These counts are shared state of the analysis and describe its last level, so they are read
  // after the loop.
  state.counters["points"] = draskel::Last_Level_Counts.points;
  state.counters["nodes"] = draskel::Last_Level_Counts.nodes;
}

void BM_Percolation_Scan(benchmark::State& state) {
  const auto E = Landscape(40);
  for (auto _ : state) {
    std::array<float, 3> energy{-1.0f, -1.0f, -1.0f};
    // From 0 to 2.5 in steps of 0.5 makes the six levels 0, 0.5, 1, 1.5, 2 and 2.5.
    draskel::PERCOL_ANALYSIS(E, 0.0f, 0.0f, 2.5f, 0.5f, energy);
    benchmark::DoNotOptimize(energy);
  }
}

}  // namespace

BENCHMARK(BM_Percolation_One_Level)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Percolation_Scan)->Unit(benchmark::kMillisecond);
