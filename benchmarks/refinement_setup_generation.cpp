// Set-up of the reflection list of one phase of about 5,000 reflections: generation by symmetry
// with positions, widths and factors and the position sort, without and with the satellites of
// a propagation vector.
#include <benchmark/benchmark.h>

#include "metrics/cell.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "setup/reflection_lists.h"
#include "setup/scattering_setup.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "spacegroups/set_spacegroup.h"
#include "system/units.h"

namespace {

using namespace tarnvale;

// Make_Phase fills the global model with one pattern and one triclinic phase, and
// BM_Generate_Phase then regenerates that phase's reflections into the same arrays on each
// iteration. Capacity serves both as the MaxREFLX limit, set before the arrays are allocated, and
// as the limit passed to the generator.
constexpr int Capacity = 40000;

void Make_Phase(int nvk) {
  Init_PCR_Defaults();
  Reset_Setup_State();
  PCR.NPATT = 1;
  PCR.Nph = 1;
  Run_Dimensions.MaxPOINT = 100;
  Run_Dimensions.MaxREFLX = Capacity;
  Run_Dimensions.MaxPARAM = 40;
  Run_Dimensions.MaxOVERL = 50;
  Allocate_Dynamic_Arrays(PCR.NPATT);
  quellix::system::Open_Unit(7, "/dev/null", {quellix::system::File_Status::Unknown});
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Job = 0;
  pat.Npr = 7;
  pat.Lambda1 = 1.0f;
  pat.Lambda2 = 0.0f;
  pat.Thmin = 5.0f;
  pat.Thmax = 120.0f;
  pat.Step = 0.01f;
  PCR.W_PAT[1] = 1.0f;
  PCR_Phase_Type& ph = PCR_Phases[1];
  quellix::metrics::Set_Cell_From_Parameters({7.1f, 8.2f, 9.3f}, {85.0f, 95.0f, 100.0f}, ph.Phase_Cell);
  quellix::spacegroups::Set_SpaceGroup("P -1", ph.Magnetic.SpG);
  ph.Npr[1] = 7;
  ph.Contrib[1] = 1;
  ph.Irf[1] = 0;
  // The vector (0, 0, 1/2) is stored in both cases; the benchmark argument, 0 or 1, alone tells
  // them apart.
  ph.Nvk = nvk;
  ph.Magnetic.Kvec[1] = {0.0f, 0.0f, 0.5f};
  PAR(1, 1, 1) = 1.0f;
  PAR(1, 3, 1) = 0.01f;
  PAR(1, 4, 1) = -0.01f;
  PAR(1, 5, 1) = 0.01f;
  PAR(1, 16, 1) = 0.02f;
  // Comes last, once the wavelengths, angular range, cell and profile parameters are in place.
  Set_Pattern_Working_Quantities(1, 1);
}

void BM_Generate_Phase(benchmark::State& state) {
  Make_Phase(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Each pass has to start from a zero count, not from the total the previous pass left.
    PCR.Phase_Pattern_Count[1][1] = 0;
    Generate_Phase_Reflections(1, Capacity, 1);
    benchmark::DoNotOptimize(Refl_Arrays.REFS(1, 2, 1));
  }
  // The count left by the last pass.
  state.counters["reflections"] = PCR.Phase_Pattern_Count[1][1];
  quellix::system::Close_Unit(7);
}
BENCHMARK(BM_Generate_Phase)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
