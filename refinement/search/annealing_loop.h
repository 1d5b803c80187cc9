// The temperature steps of the annealing on one phase: moves of each parameter in turn inside
// its limits, the Metropolis rule, the statistics of each temperature step, the step adaptation
// and the stopping rules. The model is reached through the caller's hooks, so the same loop runs
// on the refinement's model and on small problems.
#pragma once

#include <cmath>
#include <vector>

#include "search/annealing_steps.h"
#include "random/random_deviates.h"

namespace tarnvale {

struct SA_Schedule {
  float T_ini = 1.0f, Anneal = 0.9f, Accept = 0.0f;
  int NumTemps = 1, NCyclM = 1, NumThCyc = 0, NAlgor = 0;
};

// One search parameter: current value, limits, step and boundary condition (0 clamps, else wraps).
struct SA_Parameter {
  float x = 0.0f, lo = 0.0f, hi = 1.0f, step = 0.1f;
  int bound = 0;
  float avg = 0.0f, sigma = 0.0f;  // over the counted cycles of the last temperature step
};

// What one temperature step reports.
struct SA_Temperature_Step {
  int NT = 0;
  float T = 0.0f, Acceptance = 0.0f, Switch_Acceptance = 0.0f, Mean_Cost = 0.0f, Mean_Abs_Delta = 0.0f,
        Mean_Delta = 0.0f, Cp = 0.0f, Mean_Step = 0.0f;
  int Evaluations = 0;
};

struct SA_Outcome {
  float Current = 0.0f, Best = 0.0f;
  int Steps = 0, Evaluations = 0;
};

// hooks.Move(i, d, corrected) moves parameter i (0-based) by d in the model (d may be reduced,
// corrected -1 then); hooks.Undo(i, d) takes the move back; hooks.Cost() evaluates the model;
// hooks.Improved(cost) stores the current configuration as the new best; hooks.Step(record)
// lists a finished temperature step. Optional hooks: Switch_Count() (the real/imaginary
// switches still tried), Switch(j, value) -> old value and Unswitch(j, old) for switch j
// (0-based); Stop_Switches() once their acceptance fell below 5 %; End_Cycle(NT, T, cost) after
// the moves of each cycle (before its switch trials); End_Step() after each temperature step
// (the domain populations are renormalised there). The schedule must have
// passed Check_SA_Controls.
template <class Hooks>
SA_Outcome Run_SA_Schedule(const SA_Schedule& s, std::vector<SA_Parameter>& p, float initial_cost, Hooks& hooks) {
  SA_Outcome out;
  out.Current = out.Best = initial_cost;
  if (s.NumTemps < 1 || p.empty()) return out;
  const int n = static_cast<int>(p.size());
  const int nc = s.NCyclM - s.NumThCyc;
  std::vector<int> nacc(n, 0);
  std::vector<double> sx(n), sx2(n);
  float t = s.T_ini / s.Anneal;
  for (int nt = 1; nt <= s.NumTemps; ++nt) {
    t *= s.Anneal;
    int accepted = 0;
    double sum_r = 0.0, sum_abs = 0.0, sum_d = 0.0, sum_d2 = 0.0;
    float last_delta = 0.0f;
    int switch_trials = 0, switch_accepted = 0;
    std::fill(sx.begin(), sx.end(), 0.0);
    std::fill(sx2.begin(), sx2.end(), 0.0);
    for (int cycle = 1; cycle <= s.NCyclM; ++cycle) {
      for (int i = 0; i < n; ++i) {
        SA_Parameter& q = p[i];
        const float u = quellix::random::Random_Uniform();
        const float trial = SA_Trial_Value(q.x, q.step, u, q.lo, q.hi, q.bound);
        float d = trial - q.x;
        int corrected = 0;
        hooks.Move(i, d, corrected);
        ++out.Evaluations;
        const float cost = hooks.Cost();
        const float delta = cost - out.Current;
        last_delta = delta;
        if (Metropolis_Accept(delta, t)) {
          q.x += d;
          out.Current = cost;
          if (cost < out.Best) {
            out.Best = cost;
            hooks.Improved(cost);
          }
          if (cycle > s.NumThCyc) {
            ++nacc[i];
            ++accepted;
            sum_r += cost;
            sum_abs += std::fabs(delta);
            sum_d += delta;
            sum_d2 += static_cast<double>(delta) * delta;
          }
        } else {
          hooks.Undo(i, d);
        }
      }
      if constexpr (requires { hooks.End_Cycle(nt, t, out.Current); }) hooks.End_Cycle(nt, t, out.Current);
      if constexpr (requires { hooks.Switch_Count(); }) {
        const int nsw = hooks.Switch_Count();
        for (int j = 0; j < nsw; ++j) {
          const int value = quellix::random::Random_Uniform() < 0.5f ? 0 : 1;
          const int old = hooks.Switch(j, value);
          ++out.Evaluations;
          const float cost = hooks.Cost();
          const float delta = cost - out.Current;
          last_delta = delta;
          if (cycle > s.NumThCyc) ++switch_trials;
          if (Metropolis_Accept(delta, t)) {
            out.Current = cost;
            if (cost < out.Best) {
              out.Best = cost;
              hooks.Improved(cost);
            }
            if (cycle > s.NumThCyc) {
              ++switch_accepted;
              sum_r += cost;
              sum_abs += std::fabs(delta);
              sum_d += delta;
              sum_d2 += static_cast<double>(delta) * delta;
            }
          } else {
            hooks.Unswitch(j, old);
          }
        }
      }
      if (cycle > s.NumThCyc)
        for (int i = 0; i < n; ++i) {
          const double x = p[i].x;
          sx[i] += x;
          sx2[i] += x * x;
        }
    }
    SA_Temperature_Step rec;
    rec.NT = nt;
    rec.T = t;
    const SA_Acceptance acc = SA_Step_Acceptance(accepted, n * nc, switch_accepted, switch_trials);
    rec.Acceptance = acc.All;
    rec.Switch_Acceptance = acc.Switches;
    if constexpr (requires { hooks.Stop_Switches(); })
      if (switch_trials > 0 && acc.Switches < 5.0f) hooks.Stop_Switches();
    accepted += switch_accepted;
    if (accepted > 0) {
      rec.Mean_Cost = static_cast<float>(sum_r / accepted);
      rec.Mean_Abs_Delta = static_cast<float>(sum_abs / accepted);
      rec.Mean_Delta = static_cast<float>(sum_d / accepted);
      const double d2 = sum_d2 / accepted;
      rec.Cp = static_cast<float>((d2 - rec.Mean_Delta * static_cast<double>(rec.Mean_Delta)) /
                                  (static_cast<double>(t) * t));
    } else {
      rec.Mean_Cost = out.Current;
      rec.Mean_Abs_Delta = std::fabs(last_delta);
      rec.Mean_Delta = last_delta;
      rec.Cp = 0.0f;
    }
    float step_sum = 0.0f;
    for (int i = 0; i < n; ++i) {
      SA_Parameter& q = p[i];
      q.avg = static_cast<float>(sx[i] / nc);
      q.sigma = static_cast<float>(std::sqrt(std::fabs(sx2[i] / nc - q.avg * static_cast<double>(q.avg))));
      step_sum += q.step;
    }
    rec.Mean_Step = step_sum / static_cast<float>(n);
    rec.Evaluations = out.Evaluations;
    out.Steps = nt;
    hooks.Step(rec);
    if (rec.Acceptance <= s.Accept) break;
    if (s.NAlgor == 0 || s.NAlgor == 1) {
      if (s.Accept > rec.Mean_Step) break;
      for (int i = 0; i < n; ++i) {
        SA_Parameter& q = p[i];
        q.step = Adapt_SA_Step(q.step, nacc[i], nc, q.hi - q.lo);
      }
    }
    if constexpr (requires { hooks.End_Step(); }) hooks.End_Step();
    std::fill(nacc.begin(), nacc.end(), 0);
  }
  return out;
}

}  // namespace tarnvale
