// Speed of the cycle listings and plot files: the profile-parameter update of 16 phases of
// 1800 refined slots, the Fourier filter at 2^18 points and the profile file of 70000 points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "metrics/cell.h"
#include "output/cycle_listing.h"
#include "cycle/fourier_filter.h"
#include "output/prf_file.h"
#include "cycle/shift_limits.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "system/units.h"

namespace {

using namespace tarnvale;

// The limits must be set before the allocation that uses them. Callers fill the arrays afterwards,
// with indices no higher than the values passed here.
void Make_Run(int points, int reflections, int params) {
  Init_PCR_Defaults();
  Reset_Setup_State();
  PCR.NPATT = 1;
  Run_Dimensions.MaxPOINT = points;
  Run_Dimensions.MaxREFLX = reflections;
  Run_Dimensions.MaxPARAM = params;
  Run_Dimensions.MaxOVERL = 50;
  Allocate_Dynamic_Arrays(PCR.NPATT);
}

void BM_Profile_Update_16_Phases(benchmark::State& state) {
  Make_Run(100, 100, 500);
  PCR.Nph = 16;
  PCR.Num_Refined = 500;
  PCR.Pattern_Refined[1] = 1;
  for (int i = 1; i <= 500; ++i) {
    // Shifts run from 0 to 6e-7, with zero for every seventh parameter, so the values drift very
    // little however many iterations are run.
    Refined_Params.VX[i] = 1.0e-7f * static_cast<float>(i % 7);
    Refined_Params.RJAC(i, i) = 1.0e-6f;
  }
  for (int p = 1; p <= 16; ++p) {
    auto& ph = PCR_Phases[p];
    ph.Contrib[1] = 1;
    ph.Magnetic.Laue = 3;
    for (int n = 1; n <= 3; ++n) ph.Cell_Pattern(n, 1) = 5.0f + n;
    for (int n = 4; n <= 6; ++n) ph.Cell_Pattern(n, 1) = 90.0f;
    for (int k = 1; k <= PCR_Max_Profile_Parameters; ++k) {
      PAR(p, k, 1) = 0.5f;
      // The remainder keeps numbers within 1 to 500, the size passed to Make_Run. Slot 1 of phase
      // 1 gets 1 + 38 = 39, and slot 1 of phase 16 gets 1 + 593 % 500 = 94. Slots 500 apart share
      // a parameter.
      PAR_Aux(p, k, 1) = static_cast<float>(1 + (k + 37 * p) % 500);
      PAR_Code(p, k, 1) = 1.0f;
    }
    // These replace the 0.5 from the loop with 1/a², 1/b² and 1/c² for the 6, 7, 8 cell set above,
    // so both descriptions of the cell agree.
    PAR(p, 6, 1) = 1.0f / 36.0f;
    PAR(p, 7, 1) = 1.0f / 49.0f;
    PAR(p, 8, 1) = 1.0f / 64.0f;
    // The cross terms vanish for right angles, and their parameter number is cleared too.
    for (int k = 9; k <= 11; ++k) {
      PAR(p, k, 1) = 0.0f;
      PAR_Aux(p, k, 1) = 0.0f;
    }
  }
  Profile_Shifts pair;
  for (auto _ : state) {
    // Runs once per cycle, before the phase loop, since all 16 phases share Cycle_Work.
    Start_Cycle_Work(PCR.Num_Refined, false, Refined_Params, Cycle_Work);
    Next_Profile_Cycle();
    for (int p = 1; p <= 16; ++p) {
      pair.Phase = p;
      pair.Pattern = 1;
      // The same pair goes to the update and then to the listing, so the two calls must stay in
      // this order for each phase.
      Apply_Profile_Shifts(1, p, PCR, PCR_Patterns, PCR_Phases, Refined_Params, Setup_State, pair, Cycle_Work);
      List_Cycle_Profile_Parameters(pair, false, false);
    }
    benchmark::DoNotOptimize(PAR(16, 1, 1));
  }
  state.SetItemsProcessed(state.iterations() * 16 * PCR_Max_Profile_Parameters);
}
BENCHMARK(BM_Profile_Update_16_Phases)->Unit(benchmark::kMillisecond);

void BM_Fourier_Filter_2_18(benchmark::State& state) {
  const int m = 1 << 18;
  quellix::Slot_Vector<float> profile(m, 0.0f);
  // 262144 / 4 - 64 = 65472 points, so twice that, 130944, stays just under half of m. The slots
  // past the last point remain zero.
  const int points = m / 4 - 64;
  for (int i = 1; i <= points; ++i) profile[i] = 100.0f + 20.0f * std::sin(0.01f * i);
  quellix::Slot_Vector<float> y = profile;
  for (auto _ : state) {
    state.PauseTiming();
    // Restores y from the untouched profile off the clock, so each iteration filters the same
    // input.
    std::copy(profile.begin(), profile.end(), y.begin());
    state.ResumeTiming();
    Fourier_Filter_Profile(y, 2 * points, 30.0f, 0, m);
    benchmark::DoNotOptimize(y[1]);
  }
}
BENCHMARK(BM_Fourier_Filter_2_18)->Unit(benchmark::kMillisecond);

void BM_PRF_File_70000_Points(benchmark::State& state) {
  const int npts = 70000, nref = 4000;
  Make_Run(npts, nref, 20);
  PCR.Nph = 2;
  quellix::metrics::Set_Cell_From_Parameters({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, PCR_Phases[1].Phase_Cell);
  auto& pat = PCR_Patterns[1];
  pat.NPTS = npts;
  pat.Prf = 3;
  for (int i = 1; i <= npts; ++i) {
    Pattern_Arrays.TXV(i, 1) = 5.0f + 0.002f * i;
    Pattern_Arrays.Y(i, 1) = 1000.0f + 500.0f * std::sin(0.001f * i);
    Pattern_Arrays.YC(i, 1) = 990.0f + 500.0f * std::sin(0.001f * i);
    Pattern_Arrays.BK(i, 1) = 300.0f;
  }
  PCR.Phase_Pattern_Count[1][1] = nref / 2;
  PCR.Phase_Pattern_Count[1][2] = nref / 2;
  for (int j = 1; j <= nref; ++j) {
    std::int32_t code = 0;
    // The indices repeat every 20 * 13 * 7 = 1820 reflections and bear no relation to the position
    // below; the first 2000 belong to phase 1, matching the counts above.
    Make_Reflection_Code(j % 20, j % 13, j % 7, 1, j <= nref / 2 ? 1 : 2, code);
    Refl_Arrays.IREFS(j, 1) = code;
    // Positions run from 5.035 to 145, the same range as the points.
    Refl_Arrays.REFS(j, 2, 1) = 5.0f + 0.035f * j;
  }
  const std::string path = (std::filesystem::temp_directory_path() / "bench_prf_file.prf").string();
  for (auto _ : state) {
    state.PauseTiming();
    // The writer receives neither path nor unit, so unit 17 must be open before the call. Replace
    // starts every iteration with a new file, and opening and closing stay outside the timing.
    quellix::system::Open_Unit(17, path, {quellix::system::File_Status::Replace});
    state.ResumeTiming();
    Write_PRF_File(1, nref, 0, 300.0f, 1500.0f);
    state.PauseTiming();
    quellix::system::Close_Unit(17);
    state.ResumeTiming();
  }
  // Done after the last Close_Unit, so the file is no longer open when it is deleted.
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * npts);
}
BENCHMARK(BM_PRF_File_70000_Points)->Unit(benchmark::kMillisecond);

}  // namespace
