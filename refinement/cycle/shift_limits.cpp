// Parameter shifts with box limits and the common update of a refined value.
#include "cycle/shift_limits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "model/pcr_model.h"

namespace tarnvale {

void Start_Cycle_Work(int nfitpar, bool limits_in_use, Refined_Params_Type& params, Cycle_Work_Type& work) {
  work.NPOUT = 0;
  work.Recorded.Resize(std::max(Recorded_Slots, nfitpar), 0);
  if (work.First_Multiplier.Last() < nfitpar) work.First_Multiplier.Resize(nfitpar, 1.0f);
  if (limits_in_use && nfitpar > 0) {
    auto& iana = params.IANA;
    const int n = std::min<int>(nfitpar, static_cast<int>(iana.size()) - 1);
    for (int i = 1; i <= n; ++i) iana[i] = 0;
  }
}

void Apply_Shift_With_Limits(float& value, float shift, float multiplier, int i, Refined_Params_Type& params,
                             Cycle_Work_Type& work) {
  auto& rp = params;
  if (rp.NUMPAR[i] == 0) {
    value += shift;
    return;
  }
  if (work.First_Multiplier.Last() < i) work.First_Multiplier.Resize_Keeping(i, 1.0f);
  float& first = work.First_Multiplier[i];
  if (rp.IANA[i] == 1) {
    // SHF holds the first value's shift, its multiplier included.
    const float ratio = first != 0.0f ? multiplier / first : multiplier;
    value += rp.SHF[i] * ratio;
    return;
  }
  const float old = value;
  float moved = old + shift;
  rp.IANA[i] = 1;
  first = multiplier;
  // An angle of a rigid group means itself modulo a turn: it is compared with its limits by the
  // equivalent that lies within them, or by the one nearest to them. Only the first value takes
  // the turns: later values move by the shift itself.
  float turns = 0.0f;
  if (Exists(rp.VL_Ch) && i <= rp.VL_Ch.Last() && rp.VL_Ch[i] != 0) {
    const float within = Angle_Within_Limits(moved, rp.VLIM1[i], rp.VLIM2[i]);
    turns = within - moved;
    moved = within;
  }
  if (rp.VLIM1[i] > moved) {
    value = rp.VLIM1[i];
    rp.SHF[i] = rp.VLIM1[i] - turns - old;
    ++work.NPOUT;
    rp.JPOUT[work.NPOUT] = -i;
  } else if (moved > rp.VLIM2[i]) {
    value = rp.VLIM2[i];
    rp.SHF[i] = rp.VLIM2[i] - turns - old;
    ++work.NPOUT;
    rp.JPOUT[work.NPOUT] = i;
  } else {
    value = moved;
    rp.SHF[i] = shift;
  }
}

float Angle_Within_Limits(float angle, float lower, float upper) {
  constexpr double turn = 2.0 * std::numbers::pi;
  if (!(upper >= lower) || !std::isfinite(angle) || !std::isfinite(lower) || !std::isfinite(upper)) return angle;
  if (angle >= lower && angle <= upper) return angle;
  // The equivalent in [lower, lower + turn), then the nearer end when it lies beyond upper.
  const double above = std::fmod(static_cast<double>(angle) - lower, turn);
  const double inside = lower + (above < 0.0 ? above + turn : above);
  if (inside <= upper) return static_cast<float>(inside);
  const double past_upper = inside - upper, before_lower = lower + turn - inside;
  return static_cast<float>(past_upper <= before_lower ? inside : inside - turn);
}

float Shift_Refined_Value(float& value, float relaxation, float multiplier, int i, const PCR_Control_Type& pcr,
                          Refined_Params_Type& params, Cycle_Work_Type& work) {
  if (i <= 0 || i >= std::ssize(params.VX.values)) return 0.0f;
  const float shift = relaxation * multiplier * params.VX[i];
  if (pcr.Nre != 0 && i <= pcr.Num_Refined) {
    Apply_Shift_With_Limits(value, shift, multiplier, i, params, work);
  } else {
    value += shift;
  }
  return shift;
}

float Refined_Sigma(int i, float m, const Refined_Params_Type& params) {
  if (i <= 0 || i > params.RJAC.n1) return 0.0f;
  return std::fabs(m * std::sqrt(std::fabs(params.RJAC(i, i))));
}

void Record_Refined_Value(int i, float value, float sigma, float shift, float m, Refined_Params_Type& params,
                          Cycle_Work_Type& work) {
  if (i <= 0) return;
  auto& rec = work.Recorded;
  if (rec.Last() < i) rec.Resize_Keeping(i, 0);
  Run_Flag& flag = rec[i];
  // 2: defined by a positive multiplier; 1: held so far only by a negative one.
  if (flag == 2) return;
  if (m > 0.0f || flag == 0) {
    params.VALX[i] = value;
    params.SVALX[i] = sigma;
    params.DVX[i] = shift;
    flag = m > 0.0f ? 2 : 1;
  }
}

void Update_Refined_Value(float& value, int i, float m, float r, float& shift, float& sigma,
                          const PCR_Control_Type& pcr, Refined_Params_Type& params, Cycle_Work_Type& work) {
  shift = 0.0f;
  sigma = 0.0f;
  if (!Valid_Parameter(i, params)) return;
  sigma = Refined_Sigma(i, m, params);
  shift = Shift_Refined_Value(value, r, m, i, pcr, params, work);
  Record_Refined_Value(i, value, sigma, shift, m, params, work);
}

}  // namespace tarnvale
