// The hot path of the least-squares cycle for an energy-dispersive pattern: 6,000 points from 15
// to 75 keV, two cubic phases of about 120 reflections each with the Thompson-Cox-Hastings profile
// (7) or the pseudo-Voigt (5), their widths, mixing, energy constants, cells and background
// refined: the sweep of one cycle (reflection parameters and point sums with the normal equations).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "driver/cycle_records.h"
#include "cycle/cw_profile.h"
#include "cycle/cycle_background.h"
#include "cycle/ed_profile.h"
#include "cycle/point_derivatives.h"
#include "cycle/reflection_order.h"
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

// The increment comes before the store, so numbers start at 1 and q ends as the count of
// parameters handed out; Make_ED_Run relies on that for Num_Refined.
void Number(float& aux, float& code, int& q) {
  aux = static_cast<float>(++q);
  code = 1.0f;
}

// The order matters: resets first, then the limits, which Allocate_Dynamic_Arrays needs before any
// array is filled, then model, reflections and points, and last the calls that read them all.
void Make_ED_Run(int nprof) {
  Init_PCR_Defaults();
  Reset_Setup_State();
  Reset_Phase_Model();
  PCR.NPATT = 1;
  PCR.Nph = 2;
  PCR.Pattern_Refined[1] = 1;
  PCR.W_PAT[1] = 1.0f;
  Run_Dimensions.MaxPOINT = 6100;
  Run_Dimensions.MaxREFLX = 1200;
  Run_Dimensions.MaxPARAM = 80;
  Run_Dimensions.MaxOVERL = 512;
  Allocate_Dynamic_Arrays(PCR.NPATT);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Job = 0;
  pat.Uni = 2;
  pat.Thmin = 15.0f;
  pat.Step = 0.01f;
  pat.NPTS = 6000;
  // 6000 points span 5999 steps, so the last one lies at 15 + 59.99 = 74.99.
  pat.Thmax = pat.Thmin + pat.Step * 5999.0f;
  pat.Constant_Step = 1;
  pat.Wdt = 8.0f;
  pat.Nba = 0;
  pat.Nba_Sign = 1;
  pat.Bkpos = 40.0f;
  pat.Ymax = 1.0e9f;
  pat.GLB[2] = pat.Dtt1_Total = 69.69f;
  int q = 0;
  // The pattern takes numbers 1 to 5; q then runs on through the phases, so no number is given out
  // twice.
  for (int g : {1, 2, 14, 15, 16}) Number(pat.GLB_Aux[g], pat.GLB_Code[g], q);
  pat.GLB[14] = 100.0f;
  const float cells[2] = {11.3f, 9.83f};
  int total = 0;
  std::vector<std::pair<float, std::int32_t>> list;
  for (int p = 1; p <= 2; ++p) {
    PCR_Phase_Type& ph = PCR_Phases[p];
    ph.Jbt = 3;
    ph.Contrib[1] = 1;
    ph.Npr[1] = nprof;
    const float a2 = 1.0f / (cells[p - 1] * cells[p - 1]);
    ph.PAR(1, 1) = 1.0f;
    ph.PAR(3, 1) = 1.0e-4f;
    ph.PAR(5, 1) = 0.01f;
    ph.PAR(15, 1) = 1.0e-3f;
    ph.PAR(16, 1) = 0.01f;
    ph.PAR(17, 1) = 0.4f;
    ph.PAR(6, 1) = ph.PAR(7, 1) = ph.PAR(8, 1) = a2;
    // Ten numbers per phase: 6 to 15 for the first and 16 to 25 for the second, well below
    // MaxPARAM.
    for (int s : {1, 3, 4, 5, 6, 15, 16, 17, 33, 34}) Number(ph.PAR_Aux(s, 1), ph.PAR_Code(s, 1), q);
    // Slots 7 and 8 share the number of slot 6, which keeps the cell cubic with one parameter.
    // This must follow the loop above, which sets that number.
    for (int s : {7, 8}) {
      ph.PAR_Aux(s, 1) = ph.PAR_Aux(6, 1);
      ph.PAR_Code(s, 1) = 1.0f;
    }
    list.clear();
    // With h >= k >= l each family of cubic equivalents appears once. The bound of 14 loses
    // nothing: for the larger cell 14 0 0 already falls at about 86, above the cut of 74.
    for (int h = 0; h <= 14; ++h)
      for (int k = 0; k <= h; ++k)
        for (int l = 0; l <= k; ++l) {
          // For the 11.3 cell, 2 2 0 gives 69.69 * sqrt(8) / 11.3 = 17.4 and is kept, while 1 1 1
          // gives 10.7 and is dropped. The lower cut also removes 0 0 0. The factor must match
          // GLB[2] above.
          const float e = 69.69f * std::sqrt(a2 * static_cast<float>(h * h + k * k + l * l));
          if (e < 16.0f || e > 74.0f) continue;
          std::int32_t code = 0;
          Make_Reflection_Code(h, k, l, 1, p, code);
          list.push_back({e, code});
        }
    std::sort(list.begin(), list.end());
    PCR.Phase_Pattern_Count[1][p] = static_cast<int>(list.size());
    // total is not reset between phases, so the second phase's slots follow directly after the
    // first's.
    for (const auto& e : list) {
      ++total;
      Refl_Arrays.IREFS(total, 1) = e.second;
      Refl_Arrays.FF(total, 1) = 1000.0f;
      Refl_Arrays.CORR(total, 1) = 1.0f;
      Refl_Arrays.REFS(total, 3, 1) = 5.0f;
    }
  }
  PCR.Num_Refined = q;
  for (int i = 1; i <= pat.NPTS; ++i) {
    Pattern_Arrays.TXV(i, 1) = pat.Thmin + pat.Step * static_cast<float>(i - 1);
    Pattern_Arrays.Y(i, 1) = 150.0f;
    Pattern_Arrays.VAR(i, 1) = 150.0f;
  }
  Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
  // Bind gets a raw pointer into DERIV, so it has to come after the allocation, and again after
  // any later one that moves that storage.
  Point_Deriv.Bind(Refined_Params.DERIV.data(), Run_Dimensions.MaxPARAM);
  Set_Background_Flags(PCR_Patterns, Background_Modes, 1);
  int g = 0, l = 0;
  for (int k = 1; k <= total; ++k) Calc_Reflection_Params_ED(The_Sweep_Records(), k, 1, g, l);
  // The reflection list holds both phases, the second after the first; the windows need one
  // order of position, as the set-up leaves it.
  Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                    pat.NPTS);
}

void BM_ED_Cycle_Pattern(benchmark::State& state) {
  Make_ED_Run(static_cast<int>(state.range(0)));
  const int npar = PCR.Num_Refined;
  Refined_Params_Type& rp = Refined_Params;
  for (auto _ : state) {
    // Only the leading npar by npar block is cleared, column by column with stride n1, so every
    // iteration starts from zero sums like a new cycle.
    for (int p = 1; p <= npar; ++p) {
      rp.VX[p] = 0.0f;
      std::fill_n(rp.RJAC.values.begin() + (p - 1) * rp.RJAC.n1, npar, 0.0f);
    }
    Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1);
    int g = 0, l = 0;
    Sweep_Pattern_Points_ED(The_Sweep_Records(), 1, g, l);
    benchmark::DoNotOptimize(rp.RJAC.data());
  }
  state.counters["parameters"] = npar;
  state.counters["reflections"] = PCR.Phase_Pattern_Count[1][1] + PCR.Phase_Pattern_Count[1][2];
}
BENCHMARK(BM_ED_Cycle_Pattern)->Arg(7)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
