// A time-of-flight powder run in memory: one bank at 145 degrees, a cubic phase whose
// reflection list and intensities are given (profile matching with the intensities kept), and
// the refinable items of the constant-wavelength fixture.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "cw_cycle_fixture.h"
#include "driver/cycle_records.h"
#include "cycle/tof_profile.h"
#include "data/resolution_file.h"

namespace tarnvale::testing {

// The working diffractometer constants follow their global slots (2, 3, 5, 6) as the shift
// application keeps them.
inline void Set_Item_Value(const Item& it, float v) {
  float& slot = Value_Of(it);
  const float shift = v - slot;
  slot = v;
  if (!it.global) return;
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  if (it.slot == 2) pat.Dtt1_Total += shift;
  if (it.slot == 3) pat.Dtt2_Total += shift;
  if (it.slot == 5) pat.Dtt1t_Total += shift;
  if (it.slot == 6) pat.Dtt2t_Total += shift;
}

inline void Compute_TOF_Reflections() {
  int g = 0, l = 0;
  const int nr = PCR.Phase_Pattern_Count[1][1];
  for (int k = 1; k <= nr; ++k) Calc_Reflection_Params_TOF(The_Sweep_Records(), k, 1, g, l);
}

// Points 3000..15000 microseconds in steps of 4; Dtt1 7000, Dtt2 -2, Zero -5; reflections of a
// primitive cubic cell of 4.2 angstrom between d 0.75 and 2.1 with the given profile and
// typical coefficients of that profile.
inline void Make_TOF_Run(int nprof) {
  Init_PCR_Defaults();
  Reset_Setup_State();
  Reset_Phase_Model();
  IRF[1] = IRF_Type{};
  PCR.NPATT = 1;
  PCR.Nph = 1;
  PCR.Pattern_Refined[1] = 1;
  PCR.W_PAT[1] = 1.0f;
  PCR.Cry = 0;
  PCR.NCY = 1;
  PCR.Eps = 0.1f;
  Run_Dimensions.MaxPOINT = 6100;
  Run_Dimensions.MaxREFLX = 400;
  Run_Dimensions.MaxPARAM = 60;
  Run_Dimensions.MaxOVERL = 200;
  Allocate_Dynamic_Arrays(PCR.NPATT);

  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Job = 1;
  pat.Uni = 1;
  pat.Npr = nprof;
  pat.Iwg = 0;
  pat.Thmin = 3000.0f;
  pat.Step = 4.0f;
  pat.NPTS = 3001;
  pat.Thmax = 15000.0f;
  pat.Constant_Step = 1;
  pat.Wdt = 8.0f;
  pat.Nba = 0;
  pat.Nba_Sign = 1;
  pat.Bkpos = 5000.0f;
  pat.Ymax = 1.0e9f;
  std::fill(pat.GLB.begin(), pat.GLB.end(), 0.0f);
  pat.GLB[1] = -5.0f;
  pat.GLB[2] = 7000.0f;
  pat.GLB[3] = -2.0f;
  pat.GLB[9] = 2.0f * std::sin(72.5f / 57.29578f);
  pat.Dtt1_Total = pat.GLB[2];
  pat.Dtt2_Total = pat.GLB[3];
  if (nprof == 10) {
    pat.GLB[4] = -3.0f;    // Zerot
    pat.GLB[5] = 6990.0f;  // Dtt1t
    pat.GLB[6] = 5.0f;     // Dtt2t
    pat.GLB[7] = 0.95f;    // x-cross (1/d)
    pat.GLB[8] = 4.0f;     // Width
    pat.Dtt1t_Total = pat.GLB[5];
    pat.Dtt2t_Total = pat.GLB[6];
  }
  pat.GLB[14] = 120.0f;  // B_1
  pat.GLB[15] = -20.0f;  // B_2

  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Jbt = 3;
  ph.Nat = 0;
  ph.Contrib[1] = 1;
  ph.Npr[1] = nprof;
  ph.PAR.Fill(0.0f);
  const float a2 = 1.0f / (Cubic_A * Cubic_A);
  ph.PAR(1, 1) = 2.0f;   // Scale
  ph.PAR(3, 1) = 3.0f;   // Sig-2
  ph.PAR(4, 1) = 40.0f;  // Sig-1
  ph.PAR(5, 1) = 4.0f;   // Sig-0
  ph.PAR(6, 1) = ph.PAR(7, 1) = ph.PAR(8, 1) = a2;
  ph.PAR(46, 1) = 0.5f;  // Gam-2
  ph.PAR(47, 1) = 2.0f;  // Gam-1
  ph.PAR(48, 1) = 0.3f;  // Gam-0
  switch (nprof) {
    case 9:
      ph.PAR(14, 1) = 0.02f;   // Alpha0
      ph.PAR(36, 1) = 0.3f;    // Alpha1
      ph.PAR(35, 1) = 0.03f;   // Beta0
      ph.PAR(37, 1) = 0.005f;  // Beta1
      break;
    case 13:
      ph.PAR(14, 1) = 1.0f;   // Alpha0
      ph.PAR(36, 1) = 2.0f;   // Alpha1
      ph.PAR(35, 1) = 30.0f;  // Beta0
      ph.PAR(37, 1) = 30.0f;  // Kappa
      break;
    case 10:
      ph.PAR(14, 1) = 1.0f;   // Alpha0
      ph.PAR(36, 1) = 2.0f;   // Alpha1
      ph.PAR(35, 1) = 20.0f;  // Beta0
      ph.PAR(37, 1) = 10.0f;  // Beta1
      ph.PAR(60, 1) = 6.0f;   // Alph0t
      ph.PAR(62, 1) = 2.0f;   // Alph1t
      ph.PAR(61, 1) = 40.0f;  // Beta0t
      ph.PAR(63, 1) = 5.0f;   // Beta1t
      break;
    default: break;
  }

  struct R {
    int h, k, l;
    float q;
  };
  std::vector<R> list;
  for (int h = 0; h <= 6; ++h)
    for (int k = 0; k <= h; ++k)
      for (int l = 0; l <= k; ++l) {
        if (h + k + l == 0) continue;
        const float q = a2 * static_cast<float>(h * h + k * k + l * l);
        const float d = 1.0f / std::sqrt(q);
        if (d > 0.75f && d < 2.1f) list.push_back({h, k, l, q});
      }
  // In order of time of flight: decreasing 1/d^2.
  std::stable_sort(list.begin(), list.end(), [](const R& a, const R& b) { return a.q > b.q; });
  const int nr = static_cast<int>(list.size());
  PCR.Phase_Pattern_Count[1][1] = nr;
  Refl_Arrays_Type& ra = Refl_Arrays;
  for (int k = 1; k <= nr; ++k) {
    const R& r = list[k - 1];
    std::int32_t code = 0;
    Make_Reflection_Code(r.h, r.k, r.l, 1, 1, code);
    ra.IREFS(k, 1) = code;
    ra.IHKL(k, 1) = 0;
    ra.FF(k, 1) = 1000.0f / static_cast<float>(k);
    ra.CORR(k, 1) = 1.0f;
    ra.REFS(k, 3, 1) = 10.0f + static_cast<float>(k % 3);
  }
  Pattern_Arrays_Type& pa = Pattern_Arrays;
  for (int i = 1; i <= pat.NPTS; ++i) {
    pa.TXV(i, 1) = pat.Thmin + pat.Step * static_cast<float>(i - 1);
    pa.VAR(i, 1) = 1.0f;
    pa.IWW(i, 1) = 1;
  }
  Refine({});
  Prepare_TOF_Ring(TOF_Ring, Run_Dimensions, PCR);
  Compute_TOF_Reflections();
}

}  // namespace tarnvale::testing
