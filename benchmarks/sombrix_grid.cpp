// The propagation-vector grid search: calculated satellite positions of every parent and the
// candidate scan of every observation, one row of 201 k-points (the inner loop of a 201^3 grid).
#include <benchmark/benchmark.h>

#include <string>

#include "sombrix.h"
#include "system/units.h"

namespace {

// Load_Example reads one example into the global search state and generates its parents, with the
// results unit opened on /dev/null so that printed output is dropped. BM_Grid_Row then steps the
// third component of k, computing positions and matching them against the observations at each
// point.
void Load_Example(const char* name) {
  namespace sys = quellix::system;
  sombrix::Input_File = std::string(TARNVALE_SOURCE_DIR) + "/docs/examples/sombrix/" + name + ".sat";
  sys::Open_Unit(sombrix::Results_Unit, "/dev/null", {sys::File_Status::Unknown, sys::File_Action::Write});
  int error = 0;
  sombrix::Read_Satellite_Input(error);
  sys::Close_Unit(sombrix::Results_Unit);
  sombrix::Reset_Search();
  sombrix::Generate_Parents();
}

void BM_Grid_Row(benchmark::State& state, const char* name, int harmonic) {
  Load_Example(name);
  // A nonzero harmonic doubles the number of positions to match, two for each parent.
  const int positions = harmonic != 0 ? 2 * sombrix::State.parents : sombrix::State.parents;
  int matched = 0;
  for (auto _ : state) {
    for (int i = 0; i <= 200; ++i) {
      // Steps of 0.005 run from 0 to 1 with both ends included, hence 201 points.
      const std::array<float, 3> k{0.1f, 0.35f, static_cast<float>(i) * 0.005f};
      sombrix::Calc_Satellite_Positions(k, harmonic);
      if (sombrix::Match_Satellites(positions)) matched += 1;
    }
    benchmark::DoNotOptimize(matched);
  }
  state.counters["parents"] = sombrix::State.parents;
  state.SetItemsProcessed(state.iterations() * 201);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Grid_Row, orthorhombic_c, "orthorhombic_c", 0);
BENCHMARK_CAPTURE(BM_Grid_Row, monoclinic_p, "monoclinic_p", 0);
BENCHMARK_CAPTURE(BM_Grid_Row, monoclinic_p_harmonic, "monoclinic_p", 2);
