// Reflection-list generation to sin(theta)/lambda = 1, as every phase of every refinement and
// every plotted pattern needs it: a cubic, a hexagonal and a triclinic group.
#include <benchmark/benchmark.h>

#include "metrics/cell.h"
#include "reflections/reflection_generators.h"
#include "spacegroups/set_spacegroup.h"

namespace {

struct Case {
  const char* symbol;
  quellix::Vec3f lengths, angles;
};

void Generate(benchmark::State& state, const Case& c) {
  quellix::spacegroups::Spg_Type spg;
  quellix::spacegroups::Set_SpaceGroup(c.symbol, spg);
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters(c.lengths, c.angles, cell);
  quellix::reflections::Reflection_List_Type list;
  for (auto _ : state) {
    quellix::reflections::Generate_Reflection_List(cell, spg, true, 0.0f, 1.0f, "", 1000000, list);
    benchmark::DoNotOptimize(list.Nref);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(list.Nref));
  state.counters["reflections"] = list.Nref;
}

void BM_Reflections_Cubic_Fm3m(benchmark::State& state) {
  Generate(state, {"F m -3 m", {10.0f, 10.0f, 10.0f}, {90, 90, 90}});
}
void BM_Reflections_Hexagonal_P63mmc(benchmark::State& state) {
  Generate(state, {"P 63/m m c", {6.0f, 6.0f, 10.0f}, {90, 90, 120}});
}
void BM_Reflections_Triclinic_P1bar(benchmark::State& state) {
  Generate(state, {"P -1", {7.0f, 8.0f, 9.0f}, {80, 85, 95}});
}

}  // namespace

BENCHMARK(BM_Reflections_Cubic_Fm3m)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reflections_Hexagonal_P63mmc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reflections_Triclinic_P1bar)->Unit(benchmark::kMillisecond);
