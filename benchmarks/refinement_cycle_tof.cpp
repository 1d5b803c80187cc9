// The hot path of the least-squares cycle on a 6,000-point time-of-flight bank: one tetragonal
// phase of about 400 reflections, the reflection parameters and the point sums with their
// normal-matrix update, the profile, cell, exponential and background parameters refined, for
// the pseudo-Voigt (7), back-to-back (9), two-regime (10) and moderator (13) shapes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "driver/cycle_records.h"
#include "cycle/cycle_background.h"
#include "cycle/point_sweep.h"
#include "cycle/point_derivatives.h"
#include "cycle/reflection_order.h"
#include "cycle/tof_profile.h"
#include "data/resolution_file.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/setup_state.h"
#include "cycle/cw_profile.h"
#include "cycle/cycle_background.h"
#include "cycle/point_sweep.h"
#include "cycle/tof_profile.h"
#include "model/run_model.h"
#include "sfac/sf_model.h"

namespace {

using namespace tarnvale;

// Builds one synthetic run in the program's global records and times a full pattern pass on it for
// each profile shape. Make_Run resets those records, fills them and numbers the refined values
// through Number, which counts up from 1 and stores the count beside a code of 1. It then works
// out the reflection parameters once and orders the reflections. BM_TOF_Cycle_Pattern does all
// this untimed, then repeats clearing, background and point sweep on the same globals.
void Number(float& aux, float& code, int& q) {
  aux = static_cast<float>(++q);
  code = 1.0f;
}

// The benchmark library may call the timed function several times for one shape while it settles
// the iteration count, so each call resets the globals first; values of an earlier shape would
// otherwise carry over.
void Make_Run(int nprof) {
  Init_PCR_Defaults();
  Reset_Setup_State();
  Reset_Phase_Model();
  IRF[1] = IRF_Type{};
  PCR.NPATT = 1;
  PCR.Nph = 1;
  PCR.Pattern_Refined[1] = 1;
  PCR.W_PAT[1] = 1.0f;
  Run_Dimensions.MaxPOINT = 6100;
  Run_Dimensions.MaxREFLX = 1200;
  Run_Dimensions.MaxPARAM = 80;
  Run_Dimensions.MaxOVERL = 1024;
  // The limits have to be set before this call. They leave room to spare: 6,000 points under
  // 6,100, at most 400 reflections under 1,200, at most 27 parameters under 80.
  Allocate_Dynamic_Arrays(PCR.NPATT);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Job = -1;
  pat.Uni = 1;
  pat.Npr = nprof;
  pat.Thmin = 3000.0f;
  pat.Step = 2.0f;
  pat.NPTS = 6000;
  pat.Thmax = pat.Thmin + pat.Step * 5999.0f;
  pat.Constant_Step = 1;
  pat.Wdt = 8.0f;
  pat.Nba = 5;
  pat.Nba_Sign = -1;  // Chebyshev series
  pat.Ymax = 1.0e9f;
  pat.GLB[1] = -5.0f;
  pat.GLB[2] = pat.Dtt1_Total = 7000.0f;
  pat.GLB[3] = pat.Dtt2_Total = -2.0f;
  pat.GLB[9] = 2.0f * std::sin(72.5f / 57.29578f);
  if (nprof == 10) {
    pat.GLB[4] = -3.0f;
    pat.GLB[5] = pat.Dtt1t_Total = 6990.0f;
    pat.GLB[6] = pat.Dtt2t_Total = 5.0f;
    pat.GLB[7] = 0.95f;
    pat.GLB[8] = 4.0f;
  }
  // q ends as the parameter count: the background terms take 1 to 12, GLB[1] and GLB[2] take 13
  // and 14, nine phase slots bring it to 23, and the four extra slots of the shapes other than 7
  // to 27.
  int q = 0;
  for (int j = 1; j <= 12; ++j) {
    pat.GLB[13 + j] = j == 1 ? 100.0f : 1.0f;
    Number(pat.GLB_Aux[13 + j], pat.GLB_Code[13 + j], q);
  }
  Number(pat.GLB_Aux[1], pat.GLB_Code[1], q);
  Number(pat.GLB_Aux[2], pat.GLB_Code[2], q);
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Jbt = 3;
  ph.Contrib[1] = 1;
  ph.Npr[1] = nprof;
  const float a = 5.43f, c = 7.9f;
  const float a2 = 1.0f / (a * a), c2 = 1.0f / (c * c);
  ph.PAR(1, 1) = 1.0f;
  ph.PAR(3, 1) = 3.0f;
  ph.PAR(4, 1) = 40.0f;
  ph.PAR(5, 1) = 4.0f;
  ph.PAR(6, 1) = ph.PAR(7, 1) = a2;
  ph.PAR(8, 1) = c2;
  ph.PAR(46, 1) = 0.5f;
  ph.PAR(47, 1) = 2.0f;
  ph.PAR(48, 1) = 0.3f;
  // The second coefficient goes to slot 36 and the third to slot 35, so this list is not in slot
  // order.
  const float coefficients[4] = {nprof == 9 ? 0.02f : 1.0f, nprof == 9 ? 0.3f : 2.0f, nprof == 9 ? 0.03f : 30.0f,
                                 nprof == 9 ? 0.005f : 30.0f};
  ph.PAR(14, 1) = coefficients[0];
  ph.PAR(36, 1) = coefficients[1];
  ph.PAR(35, 1) = coefficients[2];
  ph.PAR(37, 1) = coefficients[3];
  ph.PAR(60, 1) = 6.0f;
  ph.PAR(62, 1) = 2.0f;
  ph.PAR(61, 1) = 40.0f;
  ph.PAR(63, 1) = 5.0f;
  std::vector<int> slots = {1, 3, 4, 5, 6, 8, 46, 47, 48};
  if (nprof != 7) slots.insert(slots.end(), {14, 35, 36, 37});
  for (int s : slots) Number(ph.PAR_Aux(s, 1), ph.PAR_Code(s, 1), q);
  // Slot 7 holds the same a2 as slot 6 and shares its number, so both equal edges belong to one
  // parameter and q does not grow.
  ph.PAR_Aux(7, 1) = ph.PAR_Aux(6, 1);
  ph.PAR_Code(7, 1) = 1.0f;
  // Reflections h >= k >= 0 between d 0.45 and 2.6 angstrom, in order of time of flight.
  std::vector<std::pair<float, std::int32_t>> list;
  // The limits cover the whole d window: 5.43 / 0.45 = 12.07 allows h up to 12, and 7.9 / 0.45 =
  // 17.6 allows l up to 17. For example (2 1 0) has d = 2.43 and is kept, while (1 1 0) with d =
  // 3.84 is dropped.
  for (int h = 0; h <= 12; ++h)
    for (int k = 0; k <= h; ++k)
      for (int l = 0; l <= 17; ++l) {
        if (h + k + l == 0) continue;
        const float qq = a2 * static_cast<float>(h * h + k * k) + c2 * static_cast<float>(l * l);
        const float d = 1.0f / std::sqrt(qq);
        if (d < 0.45f || d > 2.6f) continue;
        std::int32_t code = 0;
        Make_Reflection_Code(h, k, l, 1, 1, code);
        list.push_back({d, code});
      }
  std::sort(list.begin(), list.end());
  // The sort put the shortest d first, so erasing from the front keeps the 400 longest.
  if (list.size() > 400) list.erase(list.begin(), list.end() - 400);
  PCR.Phase_Pattern_Count[1][1] = static_cast<int>(list.size());
  int total = 0;
  for (const auto& e : list) {
    ++total;
    Refl_Arrays.IREFS(total, 1) = e.second;
    Refl_Arrays.FF(total, 1) = 1000.0f;
    Refl_Arrays.CORR(total, 1) = 1.0f;
    Refl_Arrays.REFS(total, 3, 1) = 5.0f;
  }
  PCR.Num_Refined = q;
  for (int i = 1; i <= pat.NPTS; ++i) {
    Pattern_Arrays.TXV(i, 1) = pat.Thmin + pat.Step * static_cast<float>(i - 1);
    Pattern_Arrays.Y(i, 1) = 150.0f;
    Pattern_Arrays.VAR(i, 1) = 150.0f;
  }
  Prepare_TOF_Ring(TOF_Ring, Run_Dimensions, PCR);
  Point_Deriv.Bind(Refined_Params.DERIV.data(), Run_Dimensions.MaxPARAM);
  Set_Background_Flags(PCR_Patterns, Background_Modes, 1);
  int g = 0, l = 0;
  for (int k = 1; k <= total; ++k) Calc_Reflection_Params_TOF(The_Sweep_Records(), k, 1, g, l);
  Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                    pat.NPTS);
}

void BM_TOF_Cycle_Pattern(benchmark::State& state) {
  Make_Run(static_cast<int>(state.range(0)));
  const int npar = PCR.Num_Refined;
  Refined_Params_Type& rp = Refined_Params;
  for (auto _ : state) {
    for (int p = 1; p <= npar; ++p) {
      rp.VX[p] = 0.0f;
      // The sums accumulate over a sweep, so each pass starts from zero. Just the leading npar by
      // npar block is cleared: column p begins at (p - 1) * n1, and its entries past npar are left
      // alone.
      std::fill_n(rp.RJAC.values.begin() + (p - 1) * rp.RJAC.n1, npar, 0.0f);
    }
    Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1);
    int g = 0, l = 0;
    Sweep_Pattern_Points(The_Sweep_Records(), 1, Calc_Reflection_Params_TOF, Calc_Profile_Points_TOF, g, l);
    benchmark::DoNotOptimize(rp.RJAC.data());
  }
  state.counters["parameters"] = npar;
  state.counters["reflections"] = PCR.Phase_Pattern_Count[1][1];
}
BENCHMARK(BM_TOF_Cycle_Pattern)->Arg(7)->Arg(9)->Arg(10)->Arg(13)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
