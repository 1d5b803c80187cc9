// The graphic Fourier program's redraw section on a 128^3 map: a grid layer, an oblique
// (hexagonal) layer sampled twice as fine, and the 50 x 50 plane; each computes into the kept
// section grid without allocating.
#include <benchmark/benchmark.h>

#include <cmath>

#include "density_map.h"
#include "map_sections.h"

namespace {

using namespace lunmaris;

void Load_Map(float gamma) {
  Init_Program_State();
  Init_Map_View();
  Input.Inp_Grid = {128, 128, 128};
  quellix::metrics::Set_Cell_From_Parameters({10, 10, 12}, {90, 90, gamma}, Input.Inp_Cell);
  Map.Xlim = Map.Ylim = Map.Zlim = {0, 1};
  Allocate_Density_Arrays();
  for (int k = 1; k <= 128; ++k)
    for (int j = 1; j <= 128; ++j)
      for (int i = 1; i <= 128; ++i) Map.Rho(i, j, k) = std::sin(0.05f * i) * std::cos(0.07f * j) + 0.01f * k;
  Build_Extended_Map();
}

void BM_Grid_Section(benchmark::State& state) {
  Load_Map(90);
  View.Section_Index = {1, 1, 40};
  for (auto _ : state) {
    Compute_Map_Section();
    benchmark::DoNotOptimize(View.Section_Grid.data());
  }
}
BENCHMARK(BM_Grid_Section);

void BM_Oblique_Section(benchmark::State& state) {
  Load_Map(120);
  View.Section_Index = {1, 1, 40};
  for (auto _ : state) {
    Compute_Map_Section();
    benchmark::DoNotOptimize(View.Section_Grid.data());
  }
}
BENCHMARK(BM_Oblique_Section);

void BM_Plane_Section(benchmark::State& state) {
  Load_Map(90);
  View.Plane_Section = true;
  View.Plane_Angles = {30, 20};
  View.Plane_Extent = {-5, 5, -5, 5};
  View.Plane_Offset = 1;
  View.Sum_Layers = state.range(0) != 0;
  View.Sum_Range = {0.5f, 0.5f};
  for (auto _ : state) {
    Compute_Map_Section();
    benchmark::DoNotOptimize(View.Section_Grid.data());
  }
}
BENCHMARK(BM_Plane_Section)->Arg(0)->Arg(1);

}  // namespace
