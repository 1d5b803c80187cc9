// Lorentz-polarisation factor of a reflection.
#include "setup/lp_factor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "math/trigonometry.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "setup/reflection_sort.h"
#include "base/run_arrays.h"
#include "system/one_based.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"

namespace tarnvale {

using quellix::math::Sin_Deg;
using quellix::math::Tan_Deg;

// Computes the Lorentz-polarisation factor of a reflection and later rescales stored intensity
// factors whose reflections have moved. Calc_LP_Factor multiplies absorption, Lorentz,
// polarisation and the user's correction; the cylinder formulas and the table interpolation serve
// it. Keep_Intensity_Factor_Positions notes the positions of a pattern in Factor_Positions, and
// Refresh_Intensity_Factors compares them with the present ones, scales REFS(k,3) and notes them
// anew. The noting has to come first, since a refresh whose reflection count differs from the
// noted one changes nothing.
float Cylinder_Absorption_Hewat(float mu, float s2) {
  return std::exp(-(1.7133f - 0.0368f * s2) * mu + (0.0927f + 0.375f * s2) * mu * mu);
}

// The exponent of the low form has mu as a common factor, so mu = 0 gives exactly 1. s goes under
// square roots and must not be negative.
float Cylinder_Absorption_Tabulated(float mu, float s) {
  const float s2 = s * s;
  if (mu < 3.0f) {
    const float r = std::sqrt(s);
    const float a = 0.109561f * r - 26.0456f + (25.99978f - 0.01911f * std::sqrt(r)) * std::exp(-0.024514f * s);
    const float bb = ((0.871081f * s + 1.219077f) * r - 0.39499f - 0.2327f * s2) * s - 0.02489f - 1.31268f * s2;
    const float cc = 0.003045f - 0.03305f * s2 + 0.018167f * s;
    return std::exp(-mu * (1.697653f + mu * (a + mu * (bb + mu * cc))));
  }
  // At mu = 3 the base w is 1, so the result is v whatever p is; as mu grows, w grows and the
  // result falls towards u.
  const float u = 0.00044365f - 0.004259f / std::pow(1.0f + 0.41051f * s, 148.42f);
  const float v = (((0.1002088f - 0.0336778f * s) * s - 0.0877629f) * s + 0.11075504f) * s + 0.01433902f;
  const float w = (mu - 3.0f) * ((0.013869f - 0.01249f * s) * std::exp(3.27094f * s) +
                                 (13.77317f * s + 0.337894f) / std::pow(1.0f + 11.53544f * s, 1.55504f)) +
                  1.0f;
  const float p = 1.163198f - 0.13576f * std::sqrt(s) + 1.933433f / std::pow(1.0f + 23.12967f * s, 1.68672f);
  return u + (v - u) / std::pow(w, p);
}

// x and y are read from index 0, so callers with one-based tables pass the address of element 1.
// The bisection needs x in ascending order. An empty table gives the neutral factor 1.
float Interpolate_Correction_Table(const float* x, const float* y, int n, float position) {
  if (n < 1) return 1.0f;
  if (n == 1 || position >= x[n - 1]) return y[n - 1];
  // Interval i with x_i <= position < x_(i+1); below x_1 the first interval.
  int lo = 0, hi = n - 1;
  // With x = 10, 20, 40 and position 25, mid = 1 moves lo to 1 and the loop ends on the interval
  // 20 to 40, a quarter of the way along. Below x[0] lo stays 0 and the fraction turns negative,
  // so the first segment is extended as a line.
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (x[mid] <= position) lo = mid;
    else hi = mid;
  }
  // Two points at the same x would divide by zero; the lower one's factor is taken instead.
  const float dx = x[lo + 1] - x[lo];
  if (dx == 0.0f) return y[lo];
  return y[lo] + (position - x[lo]) / dx * (y[lo + 1] - y[lo]);
}

namespace {

// The pattern's intensity correction at position x.
float Intensity_Correction(const PCR_Pattern_Type& pat, float x) {
  const int count = pat.Int_Cor_Counts[0];
  if (pat.Cor == 1) return Interpolate_Correction_Table(&pat.Int_Cor_Table1[1], &pat.Int_Cor_Table2[1], count, x);
  // Here the table holds polynomial coefficients, constant term first, and the loop is Horner's
  // scheme: for count = 3 it gives c1 + c2 x + c3 x^2.
  if (pat.Cor == 2 && pat.Int_Cor_Counts[1] == 1 && count >= 1) {
    float value = 0.0f;
    for (int j = count; j >= 1; --j) value = value * x + pat.Int_Cor_Table1[j];
    return value;
  }
  return 1.0f;
}

}  // namespace

void Calc_LP_Factor(int phase, int pattern, float d, float sin_theta, float cos_theta, float x, float& lp, int iw) {
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  // Time of flight and energy leave early, so the absorption, low-angle and polarisation terms
  // below touch neither, and sin_theta and cos_theta are not read for them.
  if (pat.Uni == Uni_TOF) {
    const float bank = pat.GLB[glb::TOF_2Theta];  // 2 sin(theta) of the bank
    lp = 0.5f * bank * d * d * d * d * Intensity_Correction(pat, x);
    return;
  }
  if (pat.Uni == Uni_Energy) {
    lp = d * d;
    return;
  }
  const float s = sin_theta, s2 = s * s, c = cos_theta;
  // 1 - 2 sin^2(theta) is cos(2theta), so p2 is cos^2(2theta): s = 0.5, a 2theta of 60 degrees,
  // gives 0.25.
  const float p2 = (1.0f - 2.0f * s2) * (1.0f - 2.0f * s2);
  const int ilo = pat.Ilo, job = pat.Job;
  const bool xray_job = job == Job_Xray || job == Job_Xray_Calc;
  // Sent0 is an angle in 2theta; half of it is compared with theta. With Sent0 = 20 the low-angle
  // factor f0 rises linearly in sin(theta) and reaches 1 at theta = 10 degrees, without a step.
  const float t0 = 0.5f * pat.Sent0;
  const float omega = pat.PSD;

  float f0 = 1.0f;
  if (pat.Sent0 > 0.0f &&
      (ilo == Ilo_Bragg_Brentano || ilo == Ilo_Synchrotron_Debye_Scherrer || ilo == Ilo_Corrected) && xray_job &&
      s <= Sin_Deg(t0))
    f0 = s / Sin_Deg(t0);
  const float fs = ilo == Ilo_Flat_Plate_PSD ? 1.0f + Sin_Deg(omega) / Sin_Deg(x - omega) : 1.0f;

  float a = 1.0f;
  const float mu = pat.muR[iw == 2 ? 2 : 1];
  if (ilo == Ilo_Layers || ilo == Ilo_Layers_Bragg_Brentano) {
    if (xray_job) {
      const float rm = PCR_Phases[phase].Rmua[pattern];
      // Phases with lower numbers count as layers the beam crosses on its way in and out: phase 3
      // is weakened by layers 1 and 2. The own layer's term divides by rm and is therefore left
      // out when rm is close to zero.
      for (int k = 1; k < phase; ++k) a *= std::exp(-2.0f * PCR_Phases[k].Rmua[pattern] / s);
      if (rm > 1.0e-5f) a *= 0.5f * (1.0f - std::exp(-2.0f * rm / s)) / rm;
    }
  } else if (mu < 1.0e-6f) {
    a = 1.0f;
  } else if (ilo == Ilo_Bragg_Brentano || ilo == Ilo_Synchrotron_Debye_Scherrer || ilo == Ilo_Debye_Scherrer_Xray) {
    if (pat.Abs_Switch == 2) a = Cylinder_Absorption_Hewat(mu, s2);
    else if (pat.Abs_Switch == 4) a = Cylinder_Absorption_Tabulated(mu, s);
  } else if (ilo == Ilo_Transmission) {
    a = std::exp(-mu / c) / c;
  } else if (ilo == Ilo_Tilted_Transmission) {
    const float sx = Sin_Deg(x + omega), so = Sin_Deg(omega);
    a = (std::exp(-mu / sx) - std::exp(-mu / so)) / (1.0f - so / sx);
  }

  // The Lorentz term is 1/(2 sin^2(theta) cos(theta)), so theta must lie strictly between 0 and 90
  // degrees; LP_At checks this before it calls.
  if (ilo != Ilo_Corrected) a /= 2.0f * s2 * c * fs;
  if (xray_job) {
    const float k = pat.Rpolarz, cthm = pat.Cthm;
    // Ins = 4 is tested first and overrides the polarisation form of the geometry. With k = 0 the
    // factor is 1, with k = 1 it is cos^2(2theta).
    if (pat.Ins == 4) {
      a *= 1.0f - k + k * p2;
    } else if (ilo == Ilo_Bragg_Brentano || ilo == Ilo_Flat_Plate_PSD || ilo == Ilo_Layers_Bragg_Brentano) {
      a *= f0 * (1.0f + cthm * p2);
    } else if (ilo == Ilo_Transmission || ilo == Ilo_Tilted_Transmission) {
      const float root = std::sqrt(cthm);
      a *= f0 * (k * (1.0f + cthm * p2) / (1.0f + cthm) + (1.0f - k) * (1.0f + root * p2) / (1.0f + root));
    } else if (ilo == Ilo_Synchrotron_Debye_Scherrer || ilo == Ilo_Debye_Scherrer_Xray) {
      a *= 1.0f - k + k * p2;
    }
  }
  if (ilo == Ilo_Layers_Bragg_Brentano) {
    const float theta = 0.5f * x;
    const float tt = Tan_Deg(t0);
    a *= (2.0f * s * tt / (s2 - tt * tt * c * c)) /
         ((1.0f / Sin_Deg(theta + t0) + 1.0f / Sin_Deg(theta - t0)) * Sin_Deg(t0));
  }
  lp = a * Intensity_Correction(pat, x);
}

namespace {

// Where each reflection's intensity factor stands: the reflection (its code and propagation-vector
// number: the cycle may sort a list of several phases anew), its position and its d (sin^2 theta,
// as the set-up leaves it for 2theta patterns: not read there).
struct Factor_Position {
  std::int32_t code = 0, vector = 0;
  float x = 0.0f, d = 0.0f;
};
// One list per pattern, with reflection k at index k - 1, holding the positions the factors in
// REFS(k,3) currently stand at.
quellix::Slots<std::vector<Factor_Position>, PCR_Max_Patterns> Factor_Positions;

// The vector number passes through 32 unsigned bits first; otherwise the sign bits of a negative
// one would overwrite the code in the upper half.
std::uint64_t Reflection_Key(std::int32_t code, std::int32_t vector) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(code)) << 32) | static_cast<std::uint32_t>(vector);
}

float LP_At(int pattern, const Factor_Position& at) {
  const Reflection_Code_Parts c = Decode_Reflection_Code(at.code);
  if (c.phase < 1 || c.phase > PCR.Nph) return 0.0f;
  float lp = 0.0f;
  if (PCR_Patterns[pattern].Uni == Uni_Angle) {
    const float theta = 0.5f * at.x * 0.017453292f;
    const float s = std::sin(theta), co = std::cos(theta);
    // Written as negated comparisons so that a NaN position is turned away too. Zero tells
    // Refresh_Intensity_Factors to leave the factor alone.
    if (!(s > 0.0f) || !(co > 0.0f)) return 0.0f;
    Calc_LP_Factor(c.phase, pattern, s * s, s, co, at.x, lp, c.iw);
  } else {
    Calc_LP_Factor(c.phase, pattern, at.d, 0.0f, 1.0f, at.x, lp, c.iw);
  }
  return std::isfinite(lp) ? lp : 0.0f;
}

Factor_Position Present_Position(int pattern, int k) {
  const Refl_Arrays_Type& ra = Refl_Arrays;
  return {ra.IREFS(k, pattern), ra.IHKL(k, pattern), ra.REFS(k, 2, pattern), ra.REFS(k, 4, pattern)};
}

}  // namespace

void Keep_Intensity_Factor_Positions(int pattern) {
  if (pattern < 1 || pattern > PCR_Max_Patterns) return;
  int first = 1, nr = 0;
  Reflection_Block(pattern, Sort_All_Phases, first, nr);
  std::vector<Factor_Position>& kept = Factor_Positions[pattern];
  kept.resize(std::max(nr, 0));
  for (int k = 1; k <= nr; ++k) kept[k - 1] = Present_Position(pattern, k);
}

float Refresh_Intensity_Factors(int pattern) {
  if (pattern < 1 || pattern > PCR_Max_Patterns) return 0.0f;
  const int uni = PCR_Patterns[pattern].Uni;
  if (uni < 0 || uni > 2) return 0.0f;
  std::vector<Factor_Position>& kept = Factor_Positions[pattern];
  int first = 1, nr = 0;
  Reflection_Block(pattern, Sort_All_Phases, first, nr);
  // Without a one-to-one count the noted positions can't be paired with the list, so factors and
  // notes both stay as they are.
  if (static_cast<std::size_t>(nr) != kept.size()) return 0.0f;
  // The kept entries by reflection (a key met twice is taken in its order).
  std::unordered_multimap<std::uint64_t, std::size_t> where;
  where.reserve(kept.size());
  for (std::size_t i = kept.size(); i-- > 0;) where.emplace(Reflection_Key(kept[i].code, kept[i].vector), i);
  // Each noted entry is used up by one reflection, so two reflections sharing a key don't both
  // pair with the same entry.
  std::vector<std::uint8_t> used(kept.size(), 0);
  float largest = 0.0f;
  for (int k = 1; k <= nr; ++k) {
    const Factor_Position now = Present_Position(pattern, k);
    const auto range = where.equal_range(Reflection_Key(now.code, now.vector));
    const Factor_Position* then = nullptr;
    for (auto it = range.first; it != range.second; ++it) {
      if (used[it->second]) continue;
      used[it->second] = 1;
      then = &kept[it->second];
      break;
    }
    if (then == nullptr || (now.x == then->x && (uni == Uni_Angle || now.d == then->d))) continue;
    const float lp_then = LP_At(pattern, *then), lp_now = LP_At(pattern, now);
    if (!(lp_then > 0.0f) || !(lp_now > 0.0f)) continue;
    // Only the ratio is applied, so whatever else is multiplied into REFS(k,3) survives: factors
    // of 20 then and 21 now scale it by 1.05 and report a change of 0.05.
    const float ratio = lp_now / lp_then;
    Refl_Arrays.REFS(k, 3, pattern) *= ratio;
    largest = std::max(largest, std::fabs(ratio - 1.0f));
  }
  // The factors now belong to the present positions; without noting these, the next call would
  // apply the same ratio again.
  Keep_Intensity_Factor_Positions(pattern);
  return largest;
}

}  // namespace tarnvale
