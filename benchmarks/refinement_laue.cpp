// The Laue cycle over 10,000 observations of 2,000 generated reflections: corrections (flux of
// ten Chebychev terms, efficiency, isotropic extinction) with their derivatives and the
// normal-equation update, as each cycle runs it; and the corrections of one observation alone.
#include <benchmark/benchmark.h>

#include <random>

#include "cycle/laue_intensities.h"
#include "data/integrated_intensities.h"
#include "data/laue_data.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"

namespace {

using namespace tarnvale;

// Times the Laue part of a refinement cycle on synthetic data held in the program's global
// records. Make_Run resets and sizes them, stores one list of generated reflections and ties every
// observation to an entry of it through Laue_Assignment. BM_Laue_Cycle then runs the routine for
// the whole set, while BM_Laue_Corrections times the corrections of one observation per iteration.
// Observations fill the reflection arrays from the top slot down, and BM_Laue_Corrections walks
// them in that order.
constexpr int Generated = 2000;
constexpr int Observations = 10000;
constexpr int Npar = 14;

void Make_Run() {
  Init_PCR_Defaults();
  Reset_Setup_State();
  Reset_Laue_State();
  PCR.NPATT = 1;
  PCR.Nph = 1;
  PCR.W_PAT[1] = 1.0f;
  Run_Dimensions.MaxPOINT = Observations + 10;
  Run_Dimensions.MaxREFLX = Observations + 2;
  Run_Dimensions.MaxPARAM = Npar + 2;
  Run_Dimensions.MaxOVERL = 50;
  Allocate_Dynamic_Arrays(PCR.NPATT);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Uni = 10;
  pat.Inc_Spect = 1;
  pat.Det_Eff = 1;
  pat.Lambda_min = 0.8f;
  pat.Lambda_max = 3.2f;
  pat.Lambda_norm = 1.5f;
  for (int k = 1; k <= 10; ++k) {
    pat.GLB[40 + k] = 0.1f / static_cast<float>(k);
    // The ten flux terms take numbers 3 to 12; the phase values below take 1 and 2, and GLB[1]
    // takes 13.
    pat.GLB_Aux[40 + k] = static_cast<float>(2 + k);
  }
  pat.GLB[1] = 0.05f;
  pat.GLB_Aux[1] = 13.0f;
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Jbt = 3;  // stored |F|^2: the benchmark measures the Laue part of the cycle
  ph.Contrib[1] = 1;
  ph.Irf[1] = 4;
  ph.Ext_Model = 1;
  ph.Rmua[1] = 1.0f;
  ph.PAR(1, 1) = 2.0f;
  ph.PAR_Aux(1, 1) = 1.0f;
  ph.PAR(13, 1) = 0.02f;
  ph.PAR_Aux(13, 1) = 2.0f;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  Laue_Generated_List list;
  list.N = Generated;
  list.Hkl.Resize(Generated, {1, 0, 0});
  list.Stl.Resize(Generated, 0.0f);
  list.F2.Resize(Generated, 0.0f);
  list.Kvec.Resize(Generated, 0);
  list.Flag.Resize(Generated, -1);
  list.Slot.Resize(Generated, 0);
  for (int g = 1; g <= Generated; ++g) {
    // Stl climbs evenly from just above 0.05 to 0.30. As the wavelengths drawn below stay under
    // 3.15, the sine of theta, wavelength times Stl, stays under 0.945 and every observation can
    // meet Bragg's law.
    list.Stl[g] = 0.05f + 0.25f * static_cast<float>(g) / Generated;
    list.F2[g] = 10.0f + 1000.0f * u(rng);
  }
  Laue_State.Lists.Resize(0);
  // Pushed onto an emptied vector, the list lands at index 1, which Laue_Index[1] and the
  // observation loop use.
  Laue_State.Lists.Push_Back(list);
  Laue_State.Laue_Index[1] = 1;
  PCR.Phase_Pattern_Count[1][1] = Observations;
  const int top = Run_Dimensions.MaxREFLX;
  for (int i = 0; i < Observations; ++i) {
    // With MaxREFLX at 10002 the observations take slots 10002 down to 3. Each generated
    // reflection is observed five times: i = 0 and i = 2000 both give g = 1.
    const int r = top - i;
    const int g = 1 + i % Generated;
    const float s = Laue_State.Lists[1].Stl[g];
    const float lambda = 0.85f + 2.3f * u(rng);
    const float d = 0.5f / s;
    Make_Reflection_Code(1, 0, 0, 1, 1, Refl_Arrays.IREFS(r, 1));
    // This equals 1 / sin^2(theta), since sin(theta) = lambda / (2 d). For s = 0.25, d is 2, and
    // lambda = 2 gives 16 / 4 = 4, a sine of 0.5.
    Refl_Arrays.REFS(r, 3, 1) = 4.0f * d * d / (lambda * lambda);
    Refl_Arrays.REFS(r, 4, 1) = s;
    Refl_Arrays.REFS(r, 5, 1) = lambda;
    Refl_Arrays.BETI(r, 1) = 40.0f * u(rng);
    Refl_Arrays.FOBS(r, 1) = 100.0f + 1000.0f * u(rng);
    Refl_Arrays.SIGM(r, 1) = 5.0f;
    Refl_Arrays.ICOD(r, 1) = 1;
    Laue_Assignment(r, 1) = g;
  }
  Laue_State.Records[1].Size(Observations);
}

void BM_Laue_Cycle(benchmark::State& state) {
  Make_Run();
  for (auto _ : state) {
    Calc_Laue_Intensities(1, Npar, PCR, PCR_Patterns, PCR_Phases, Refined_Params, Refl_Arrays, Pattern_Arrays,
                          Run_Dimensions, Setup_State, SX_Statistics, Laue_State, Extinction_Warning);
    benchmark::DoNotOptimize(Refined_Params.VX[1]);
  }
  state.SetItemsProcessed(state.iterations() * Observations);
}
BENCHMARK(BM_Laue_Cycle)->Unit(benchmark::kMillisecond);

void BM_Laue_Corrections(benchmark::State& state) {
  Make_Run();
  const int top = Run_Dimensions.MaxREFLX;
  int i = 0;
  for (auto _ : state) {
    // Stepping through the observations, and wrapping after 10,000, averages the time over many
    // wavelengths and intensities.
    const int r = top - (i++ % Observations);
    Calc_Laue_Corrections(1, r, 1, {1.0f, 0.0f, 0.0f}, Refl_Arrays.REFS(r, 4, 1), Refl_Arrays.REFS(r, 5, 1), 500.0f, 1,
                          PCR_Patterns, PCR_Phases, Refined_Params, Refl_Arrays, Setup_State, Laue_State.Records[1],
                          Extinction_Warning);
    benchmark::DoNotOptimize(Refl_Arrays.CORR(r, 1));
  }
}
BENCHMARK(BM_Laue_Corrections);

}  // namespace
