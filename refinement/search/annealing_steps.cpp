/*
 * Supplies the arithmetic of an annealing step: control values are checked, a trial value is drawn
 * within its limits, its cost is computed and accepted or refused, and the step width follows the
 * acceptance rate. Costs come from SA_Intensity_Cost, which asks SA_Group_Variance for the weight
 * of each group when chi-squared is wanted. Most functions work on their arguments alone; the
 * exceptions are Metropolis_Accept, which advances the shared random generator, and SA_Best_List,
 * which keeps its costs itself but its parameter values in the shared SOLUC. The list has to be
 * cleared before a search fills it.
 */
#include "search/annealing_steps.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "random/random_deviates.h"
#include "model/pcr_codes.h"

namespace tarnvale {

std::string Check_SA_Controls(PCR_Run_Settings_Type& s, int nre, std::string& note, const void** refused) {
  note.clear();
  const auto refuse = [refused](const void* value, const char* why) {
    if (refused) *refused = value;
    return std::string(why);
  };
  if (nre < 1) return refuse(nullptr, "No parameters to search: the limits block lists none");
  // With NumTemps below 1 the temperature controls are not looked at, and only Nsolu is still
  // adjusted.
  if (s.NumTemps >= 1) {
    // Written as a negated comparison so that a NaN is refused too; the tests below do the same.
    if (!(s.T_ini > 0.0f)) return refuse(&s.T_ini, "The starting temperature T_ini must be positive");
    // The temperature of each step is the last one's times Anneal: a factor above 1 heats, and a
    // large one makes the temperatures infinite within a few steps.
    if (!(s.Anneal > 0.0f && s.Anneal <= 1.0f))
      return refuse(&s.Anneal, "The cooling factor Anneal must be positive and at most 1");
    // The specific heat of a temperature is the spread of the costs over its square: below a last
    // temperature of 1e-12 (R-factors keep within a few hundred) it leaves the single precision
    // it is listed in, as "Cp: Infinity" for a T_ini of 1e-40 or an Anneal of 0.0005.
    if (!(static_cast<double>(s.T_ini) * std::pow(static_cast<double>(s.Anneal), s.NumTemps - 1) >= 1.0e-12))
      return refuse(&s.Anneal, "The last temperature, T_ini x Anneal^(NumTemps-1), must not be below 1.0E-12");
    if (s.NumThCyc >= s.NCyclM)
      return refuse(&s.NCyclM, "NumThCyc must be lower than NCyclM: no cycle would gather statistics");
  }
  if (s.Nsolu > SA_Max_Solutions) {
    note = "Nsolu above " + std::to_string(SA_Max_Solutions) + ": " + std::to_string(SA_Max_Solutions) +
           " best configurations are kept";
    s.Nsolu = SA_Max_Solutions;
  }
  // Raised without a note, unlike the reduction above.
  if (s.Nsolu < 1) s.Nsolu = 1;
  return "";
}

// A u from 0 to 1 spreads the move evenly over -step to +step. With x = 0.9, step = 0.3, u = 1 and
// limits 0 and 1, t is 1.2: bound 0 gives 1.0, any other bound wraps it to 0.2.
float SA_Trial_Value(float x, float step, float u, float lo, float hi, int bound) {
  float t = x + (2.0f * u - 1.0f) * step;
  if (bound == 0) return std::min(hi, std::max(lo, t));
  // One wrap is enough only while x lies within the limits and step does not exceed the range,
  // which Adapt_SA_Step ensures for the steps it returns.
  const float range = hi - lo;
  if (t < lo) t += range;
  if (t > hi) t -= range;
  return t;
}

float Metropolis_Probability(float delta, float t) {
  if (delta <= 0.0f) return 1.0f;
  const float r = delta / t;
  if (r > SA_Exp_Limit) return 0.0f;
  return std::exp(-r);
}

bool Metropolis_Accept(float delta, float t) {
  // Returning before the draw leaves the seeded sequence where it was; a draw added here would
  // change all later trials of a run.
  if (delta <= 0.0f) return true;
  const float p = Metropolis_Probability(delta, t);
  return quellix::random::Random_Uniform() < p;
}

float Adapt_SA_Step(float step, int accepted, int nc, float range) {
  constexpr float c = 2.0f;
  // A step of 0.1 accepted in 80 of 100 cycles is multiplied by 1 + 2 x 0.2 / 0.4 = 2 and becomes
  // 0.2; with 20 of 100 it becomes 0.05. The change is at most a factor of 3, and nc = 0 counts as
  // no acceptance.
  const float r = nc > 0 ? static_cast<float>(accepted) / static_cast<float>(nc) : 0.0f;
  if (r > 0.6f) step *= 1.0f + c * (r - 0.6f) / 0.4f;
  else if (r < 0.4f) step /= 1.0f + c * (0.4f - r) / 0.4f;
  return std::min(step, range);
}

SA_Acceptance SA_Step_Acceptance(int accepted_moves, int move_trials, int accepted_switches, int switch_trials) {
  SA_Acceptance a;
  const int trials = move_trials + switch_trials;
  if (trials > 0) a.All = 100.0f * static_cast<float>(accepted_moves + accepted_switches) / static_cast<float>(trials);
  if (switch_trials > 0)
    a.Switches = 100.0f * static_cast<float>(accepted_switches) / static_cast<float>(switch_trials);
  return a;
}

void SA_Best_List::Clear(int nsolu) {
  Nsolu = std::clamp(nsolu, 1, SA_Max_Solutions);
  // Only the costs are reset. Old values stay in SOLUC, and the empty cost alone marks them as
  // void.
  std::fill(Cost.begin(), Cost.end(), SA_Empty_Cost);
}

int SA_Best_List::Filled() const {
  int n = 0;
  for (int s = 1; s <= Nsolu; ++s)
    if (Cost[s] < SA_Filled_Below) ++n;
  return n;
}

// The costs are not compared here: the caller must pass the position that keeps them ascending. A
// position outside 1..Nsolu changes nothing.
void SA_Best_List::Insert(int position, float cost, const quellix::Slot_Vector<float>& values, int nparam) {
  auto& soluc = Refined_Params.SOLUC;
  const std::int64_t rows = std::min<std::int64_t>(nparam, soluc.n1);
  if (position < 1 || position > Nsolu) return;
  // Runs from the bottom up so that each entry is copied before it is overwritten: with Nsolu 3
  // and position 1, entry 2 goes to 3, then 1 to 2.
  for (int s = Nsolu; s > position; --s) {
    Cost[s] = Cost[s - 1];
    for (std::int64_t np = 1; np <= rows; ++np) soluc(np, s) = soluc(np, s - 1);
  }
  Cost[position] = cost;
  for (int np = 1; np <= rows && np <= values.Last(); ++np) soluc(np, position) = values[np];
}

int SA_Domain_Step(float u, float m, float& step) {
  if (!(u >= 0.0f && u <= 1.0f)) {
    step = 0.0f;
    return -1;
  }
  int corrected = 0;
  // For u = 0.1, m = 1 and step = 0.5 the step halves three times to 0.0625, leaving 0.0375. With
  // u = 0 and m step positive no halving helps, so the count ends the loop and the move is
  // refused.
  for (int k = 0; k < 64; ++k) {
    const float v = u - m * step;
    if (v >= 0.0f && v <= 1.0f) return corrected;
    step *= 0.5f;
    corrected = -1;
  }
  step = 0.0f;
  return -1;
}

float SA_Group_Variance(int iwg, float fobs, float calc, float sigm, float stl, float constant,
                        const quellix::Slots<float, 6>& w, float& q) {
  q = 1.0f;
  switch (iwg) {
    case Iwg_Max_Likelihood: return constant;
    case Iwg_Unit: {
      // Adds 20 % of the mean m in quadrature: fobs = 30, calc = 15 and sigm = 3 give m = 20 and a
      // variance of 9 + 16 = 25.
      const float m = (fobs + 2.0f * calc) / 3.0f;
      return sigm * sigm + 0.04f * m * m;
    }
    case Iwg_Coefficients: {
      const float i = w[6] * fobs + (1.0f - w[6]) * calc;
      // A w[3] within 1E-4 of zero leaves q at 1. A negative one makes q grow from 0 towards 1
      // with stl, which weakens the low-angle groups.
      if (w[3] > 1E-4f) q = std::exp(w[3] * stl * stl);
      else if (w[3] < -1E-4f) q = 1.0f - std::exp(w[3] * stl * stl);
      return sigm * sigm + w[4] + w[5] * stl + (w[1] * i) * (w[1] * i) + w[2] * i;
    }
    default: return sigm * sigm;
  }
}

float SA_Intensity_Cost(const SA_Intensity_Data& d, float sum_obs, bool chi2, int nobs, int npar,
                        bool* denominator_flag) {
  double sum = 0.0, run = 0.0;
  for (int i = d.Start; i >= d.End; --i) {
    if (d.ICOD[i] == 0) continue;
    // Overlapping reflections add up until a slot with FOBS >= 0 closes the group: Calc 10 and 20
    // with FOBS -1 and 35 give a difference of 5. Slots with ICOD 0 neither add nor close, and a
    // sum left open at End is dropped.
    run += d.Calc[i];
    if (d.FOBS[i] < 0.0f) continue;
    const double diff = static_cast<double>(d.FOBS[i]) - run;
    if (chi2) {
      float q = 1.0f;
      const float v = SA_Group_Variance(d.Iwg, d.FOBS[i], static_cast<float>(run), d.SIGM ? d.SIGM[i] : 0.0f,
                                        d.Stl ? d.Stl[i] : 0.0f, d.Constant_Variance, d.W, q);
      // A group whose variance is not positive adds nothing to the sum, though nobs is not lowered
      // for it.
      if (v > 0.0f) sum += q * diff * diff / v;
    } else {
      sum += std::fabs(diff);
    }
    run = 0.0;
  }
  if (denominator_flag) *denominator_flag = false;
  if (chi2) {
    int den = nobs - npar;
    if (den <= 0) {
      den = 1;
      if (denominator_flag) *denominator_flag = true;
    }
    return static_cast<float>(sum / den);
  }
  if (!(sum_obs > 0.0f)) return 0.0f;
  return static_cast<float>(100.0 * sum / sum_obs);
}

}  // namespace tarnvale
