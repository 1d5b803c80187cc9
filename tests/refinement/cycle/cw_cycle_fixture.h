// A constant-wavelength powder run in memory: one pattern, a cubic phase whose reflection list
// and intensities are given (profile matching with the intensities kept), and a table of the
// refinable items with their parameter numbers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "codes/refinement_codes.h"
#include "cycle/cw_profile.h"
#include "cycle/cycle_background.h"
#include "cycle/lsq_cycles.h"
#include "cycle/point_derivatives.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_statistics.h"
#include "driver/cycle_records.h"

namespace tarnvale::testing {

// A refinable value of the fixture: a phase slot, or a global slot when global.
struct Item {
  std::string name;
  bool global = false;
  int slot = 0;
  float step = 0.0f;  // step of the central difference; 0: 2e-3 of the value (at least 1e-4)
};

inline float& Value_Of(const Item& it) {
  return it.global ? PCR_Patterns[1].GLB[it.slot] : PCR_Phases[1].PAR(it.slot, 1);
}

// Gives the items parameter numbers 1.. with multiplier 1 (the run is decoded); the other
// slots are fixed.
inline void Refine(const std::vector<Item>& items) {
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  PCR_Phase_Type& ph = PCR_Phases[1];
  std::fill(pat.GLB_Aux.begin(), pat.GLB_Aux.end(), 0.0f);
  std::fill(pat.GLB_Code.begin(), pat.GLB_Code.end(), 0.0f);
  ph.PAR_Aux.Fill(0.0f);
  ph.PAR_Code.Fill(0.0f);
  int q = 0;
  for (const Item& it : items) {
    ++q;
    if (it.global) {
      pat.GLB_Aux[it.slot] = static_cast<float>(q);
      pat.GLB_Code[it.slot] = 1.0f;
    } else {
      ph.PAR_Aux(it.slot, 1) = static_cast<float>(q);
      ph.PAR_Code(it.slot, 1) = 1.0f;
    }
  }
  PCR.Num_Refined = q;
  Codes_Decoded = true;
}

// One pass over the reflections of the pattern in the cycle's order (the reflection
// parameters, KR from the ordering of cycle 1 must exist).
inline void Compute_Reflections() {
  int g = 0, l = 0;
  int first = 1, nr = 0;
  nr = PCR.Phase_Pattern_Count[1][1];
  (void)first;
  for (int k = 1; k <= nr; ++k) Calc_Reflection_Params_CW(The_Sweep_Records(), k, 1, g, l);
}

constexpr float Cubic_A = 4.2f;  // angstrom

// The run: points 15..95 degrees in steps of 0.02, Cu K-alpha 1, a polynomial background,
// reflections hkl of a primitive cubic cell up to |h| 4 with the given profile.
inline void Make_CW_Run(int nprof, float step = 0.02f, int max_param = 60) {
  Init_PCR_Defaults();
  Reset_Setup_State();
  Reset_Phase_Model();
  PCR.NPATT = 1;
  PCR.Nph = 1;
  PCR.Pattern_Refined[1] = 1;
  PCR.W_PAT[1] = 1.0f;
  PCR.Cry = 0;
  PCR.NCY = 1;
  PCR.Eps = 0.1f;
  Run_Dimensions.MaxPOINT = 6000;
  Run_Dimensions.MaxREFLX = 400;
  Run_Dimensions.MaxPARAM = max_param;
  Run_Dimensions.MaxOVERL = 200;
  Allocate_Dynamic_Arrays(PCR.NPATT);
  // The point sums' accumulator follows the new DERIV (the old one is freed).
  Point_Deriv.Bind(Refined_Params.DERIV.data(), Run_Dimensions.MaxPARAM);

  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Job = 0;
  pat.Uni = 0;
  pat.Iwg = 0;
  pat.Lambda1 = pat.Lambda2 = 1.5406f;
  pat.Thmin = 15.0f;
  pat.Step = step;
  pat.NPTS = static_cast<int>(std::lround(80.0f / step)) + 1;
  pat.Thmax = pat.Thmin + step * static_cast<float>(pat.NPTS - 1);
  pat.Constant_Step = 1;
  pat.Wdt = 8.0f;
  pat.AsyLim = 0.0f;
  pat.Nba = 0;
  pat.Nba_Sign = 1;
  pat.Bkpos = 50.0f;
  pat.Ymax = 1.0e9f;
  pat.Debye_Scherrer = false;
  std::fill(pat.GLB.begin(), pat.GLB.end(), 0.0f);
  pat.GLB[14] = 120.0f;  // B_1
  pat.GLB[15] = -20.0f;  // B_2

  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Jbt = 3;  // intensities kept as given
  ph.Nat = 0;
  ph.Contrib[1] = 1;
  ph.Npr[1] = nprof;
  ph.PAR.Fill(0.0f);
  const float a2 = 1.0f / (Cubic_A * Cubic_A);
  ph.PAR(1, 1) = 2.0f;     // Scale
  ph.PAR(3, 1) = 0.02f;    // U
  ph.PAR(4, 1) = -0.015f;  // V
  ph.PAR(5, 1) = 0.012f;   // W
  ph.PAR(6, 1) = ph.PAR(7, 1) = ph.PAR(8, 1) = a2;
  ph.PAR(17, 1) = nprof == 6 ? 1.7f : 0.4f;  // eta, or the Pearson exponent
  if (nprof == 7) {
    ph.PAR(15, 1) = 0.01f;  // X
    ph.PAR(16, 1) = 0.02f;  // Y
  }
  if (nprof == 11) {
    ph.PAR(46, 1) = 0.03f;
    ph.PAR(47, 1) = -0.01f;
    ph.PAR(48, 1) = 0.015f;
    ph.PAR(49, 1) = 0.55f;
  }

  // Reflections in order of position.
  struct R {
    int h, k, l;
    float q;
  };
  std::vector<R> list;
  for (int h = 0; h <= 4; ++h)
    for (int k = 0; k <= h; ++k)
      for (int l = 0; l <= k; ++l) {
        if (h + k + l == 0) continue;
        const float q = a2 * static_cast<float>(h * h + k * k + l * l);
        const float s = q * pat.Lambda1 * pat.Lambda1 / 4.0f;
        const float tt = 2.0f * std::asin(std::sqrt(s)) * 57.29578f;
        if (s < 1.0f && tt > 17.0f && tt < 93.0f) list.push_back({h, k, l, q});
      }
  std::stable_sort(list.begin(), list.end(), [](const R& a, const R& b) { return a.q < b.q; });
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
  // Positions and widths as the set-up leaves them with the list.
  Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
  Compute_Reflections();
}

// The central differences of value() in one parameter at steps h and h/2, combined to cancel
// the h^2 term; set(x) puts the parameter at x, and it is left at v0.
template <class Set, class Value>
double Combined_Central_Difference(float v0, float h, Set set, Value value) {
  auto diff = [&](float s) {
    set(v0 + s);
    const double up = value();
    set(v0 - s);
    const double down = value();
    set(v0);
    return (up - down) / (2.0 * s);
  };
  return (4.0 * diff(0.5f * h) - diff(h)) / 3.0;
}

// The points t + f w (t the centre centre(k) of reflection k, w its full width) for each
// reflection and offset, those that fall inside pattern 1.
template <class Centre>
std::vector<int> Points_Around(std::initializer_list<int> reflections, std::initializer_list<float> offsets,
                               Centre centre) {
  std::vector<int> points;
  const PCR_Pattern_Type& pat = PCR_Patterns[1];
  for (int k : reflections) {
    const float t = centre(k), w = Refl_Arrays.REFS(k, 1, 1);
    for (float f : offsets) {
      const int i = static_cast<int>(std::lround((t + f * w - pat.Thmin) / pat.Step)) + 1;
      if (i >= 1 && i <= pat.NPTS) points.push_back(i);
    }
  }
  return points;
}

// One comparison of the check below: the item, the point, the step, the combined difference and
// the magnitude of the point value.
struct Difference_Sample {
  const Item& item;
  int point;
  float step;
  double numeric;
  double value;
};

// For every refined item (parameter q = its place in items, from 1) and every point: the
// derivative the point sum leaves in DERIV[q] against the combined central difference of
// value(point). set(item, x) moves the item; tolerance(sample) is the difference allowed, or
// negative where the point cannot check the item; label begins a failure's message.
template <class Value, class Set, class Tolerance>
void Check_Point_Derivatives(const std::vector<Item>& items, const std::vector<int>& points, Value value, Set set,
                             Tolerance tolerance, const std::string& label) {
  for (std::size_t q = 1; q <= items.size(); ++q) {
    const Item& it = items[q - 1];
    for (int i : points) {
      value(i);
      const float analytic = Refined_Params.DERIV[static_cast<std::int64_t>(q)];
      const float v0 = Value_Of(it);
      const float h = it.step > 0.0f ? it.step : std::max(std::fabs(v0) * 2.0e-3f, 1.0e-4f);
      const double magnitude = std::fabs(value(i));
      const double numeric = Combined_Central_Difference(
          v0, h, [&](float x) { set(it, x); }, [&] { return value(i); });
      const double allowed = tolerance(Difference_Sample{it, i, h, numeric, magnitude});
      if (allowed < 0.0) continue;
      EXPECT_NEAR(analytic, numeric, allowed) << label << " parameter " << it.name << " point " << i;
    }
  }
}

// Moves an item's slot, and nothing else.
inline void Set_Slot(const Item& it, float x) { Value_Of(it) = x; }

}  // namespace tarnvale::testing
