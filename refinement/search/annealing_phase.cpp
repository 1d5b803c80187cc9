/*
 * Anneals one phase: checks it, prepares the scattering table and the starting configuration, runs
 * the schedule and puts the best configuration back into the model. The parameter values live
 * twice, in the list p the schedule works on and in the model's items, and the two must agree
 * before the first cost is taken. Model_Hooks ties the schedule to the model: through it a
 * parameter is moved or undone, the cost evaluated and an improvement stored. Reflections are
 * taken downwards from Last, so a shortened search uses the upper end of the slot range.
 */
#include "search/annealing_phase.h"

#include <algorithm>

#include "search/annealing_cost.h"
#include "search/annealing_files.h"
#include "search/annealing_sf.h"
#include "cycle/shift_limits.h"
#include "base/live_plot.h"
#include "base/run_statistics.h"
#include "random/random_deviates.h"
#include "model/pcr_codes.h"

namespace tarnvale {
namespace {

// Holds references to the locals of Search_SA_Phase and must not outlive them. It is filled by a
// brace list in declaration order, so the members up to listing may not be reordered; nat, params
// and settings are set afterwards.
struct Model_Hooks {
  const SA_Phase_Job& job;
  SA_Cross_Reference& x;
  SA_Best_List& best;
  const SA_Cost_Options& opt;
  int start, end;
  float sum_obs;
  std::vector<SA_Temperature_Step>& listing;
  int next = 0, saved = 0;
  int nat = 0;
  void Move(int i, float& d, int& corrected) {
    // Parameter 0 opens a cycle, where the further items start after position Nre; the position
    // moves on from one parameter to the next, so a cycle must take them in order.
    if (i == 0) next = job.Nre;
    saved = next;
    Apply_SA_Move(job.Pattern, job.Phase, i + 1, next, x, d, corrected);
  }
  void Undo(int i, float d) {
    // Rewinds to where the last Move began, so the same further items move back. Only that last
    // Move can be undone, and d must be the step as Move left it, which may be shorter than asked.
    next = saved;
    float back = -d;
    int corrected = 0;
    Apply_SA_Move(job.Pattern, job.Phase, i + 1, next, x, back, corrected);
  }
  const std::vector<SA_Parameter>* params = nullptr;
  // Every evaluation advances the run's cycle counter, which the structure-factor services read.
  float Cost() {
    ++Run_Statistics.Current_Cycle;
    return Calc_SA_Cost(job.Pattern, job.Phase, job.Offset, start, end, sum_obs, opt);
  }
  void Improved(float cost) { Store_SA_Configuration(best, job.Pattern, 1, job.Phase, job.Offset, nat, cost); }
  void End_Cycle(int nt, float t, float cost) {
    if (!job.Listings) return;
    Write_SA_Cycle_Record(nt, t, cost, *params);
    Write_SA_Cycle_Views(job.Pattern, job.Phase, job.Offset);
  }
  void Step(const SA_Temperature_Step& s) {
    listing.push_back(s);
    if (!job.Listings) return;
    Write_SA_Step_Listing(s, *params);
    // The live plot of the observed and calculated intensities of the current configuration.
    if (PCR_Patterns[job.Pattern].Ls2 == 4) {
      // A copy, so that plotting is switched on for this one evaluation only; its cost is dropped
      // and the cycle counter stays.
      SA_Cost_Options plot = opt;
      plot.Plot = true;
      Calc_SA_Cost(job.Pattern, job.Phase, job.Offset, start, end, sum_obs, plot);
      Update_Live_Plot(s.NT);
    }
  }
  void End_Step() { Normalise_Domain_Populations(job.Phase); }
  // The real/imaginary character of the listed basis-function coefficients of the phase.
  const PCR_Run_Settings_Type* settings = nullptr;
  int Switch_Count() {
    const SF_Phase_Type& ph = SF_Data.Phases[job.Phase];
    if (SA_Switches_Stopped || settings == nullptr || ph.Isy != Isy_Basis_Functions) return 0;
    return std::clamp(settings->Var_Real_Imag, 0, Max_Real_Imag_Switches);
  }
  int& Indicator(int j) {
    static int none = 0;
    const int c = settings->Real_Imag_Switch[j + 1];
    auto& flags = SF_Data.Phases[job.Phase].Ci_Indicator;
    // A listed number outside the flags gets a dummy, reset to 0 at each request, so switching it
    // leaves the model alone.
    if (c < 1 || c >= static_cast<int>(flags.size())) return none = 0;
    return flags[c];
  }
  int Switch(int j, int value) {
    int& f = Indicator(j);
    const int old = f;
    f = value;
    return old;
  }
  void Unswitch(int j, int old) { Indicator(j) = old; }
  // Outlasts this phase: Run_Simulated_Annealing clears the flag only once, before its first
  // phase.
  void Stop_Switches() { SA_Switches_Stopped = true; }
};

}  // namespace

SA_Phase_Outcome Search_SA_Phase(const SA_Phase_Job& job, PCR_Run_Settings_Type& s, SA_Best_List& best,
                                 const SA_Cost_Options& cost_options) {
  SA_Phase_Outcome out;
  const int n = job.Nre;
  const int nat = SF_Data.Phases[job.Phase].Nat;
  const int nref = job.Last - job.First + 1;
  if (nref < 1) {
    out.Refusal = "Phase " + std::to_string(job.Phase) + ": no reflections to search";
    return out;
  }
  if (std::string why = Check_SA_Phase_Type(job.Phase); !why.empty()) {
    out.Refusal = why;
    return out;
  }
  if (std::string why = Check_SA_Atoms(job.Pattern, job.Offset, nat); !why.empty()) {
    out.Refusal = why;
    return out;
  }
  if (static_cast<std::int64_t>(nat) * nref > Pattern_Arrays.VAR.n1) {
    // Run_Simulated_Annealing recognises this refusal by its opening words and adds advice, so a
    // change of them must be made there too.
    out.Refusal = "W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF = " + std::to_string(nat * nref);
    return out;
  }
  // Scattering factors of every atom for every reflection of the phase.
  std::vector<float> s2(nref);
  for (int i = job.Last; i >= job.First; --i) {
    const float stl = Refl_Arrays.REFS(i, 4, job.Pattern);
    s2[job.Last - i] = stl * stl;
  }
  Fill_SA_Nuclear_Table(job.Pattern, job.Phase, nat, job.Offset, job.Last, job.First, s2.data());
  if (s.Num_Ref == 0 || s.Num_Ref > nref) s.Num_Ref = nref;
  // With Last = 120 and Num_Ref = 30 the search uses slots 120 down to 91.
  const int end = job.Last - s.Num_Ref + 1;
  const float sum_obs = SA_Observed_Sum(job.Pattern, job.Phase, job.Last, end);
  if (!(sum_obs > 0.0f)) {
    out.Refusal = "Phase " + std::to_string(job.Phase) + ": no observed intensity among the searched reflections";
    return out;
  }
  best.Clear(s.Nsolu);
  // First steps and the initial configuration.
  auto& rp = Refined_Params;
  std::vector<SA_Parameter> p(n);
  const int rows = static_cast<int>(rp.SOLUC.n1);
  quellix::Slot_Vector<float> values(rows, 0.0f);
  Collect_SA_Configuration(job.Pattern, job.Phase, job.Offset, nat, values);
  MagDom_Set_Type* domains = Domain_Record(job.Phase);
  if (s.InitConf != 1 && domains != nullptr && domains->N_Dom >= 1) {
    // The population parameters in order, and one more value within the limits of the last of
    // them for the compensating population; all divided by their sum.
    std::vector<int> pops;
    std::vector<double> v;
    for (int i = 1; i <= n; ++i)
      if (rp.VX[i] == 1.0f && rp.ILI[i] <= rows) {
        const int np = rp.ILI[i];
        pops.push_back(np);
        v.push_back(rp.VLIM1[np] + quellix::random::Random_Uniform() * (rp.VLIM2[np] - rp.VLIM1[np]));
      }
    if (!pops.empty()) {
      const int last_np = pops.back();
      const double extra =
          rp.VLIM1[last_np] + quellix::random::Random_Uniform() * (rp.VLIM2[last_np] - rp.VLIM1[last_np]);
      double sum = extra;
      for (double x : v) sum += x;
      if (sum > 0.0) {
        // Draws of 0.4 and 0.8 with an extra 0.8 add up to 2.0 and become 0.2, 0.4 and 0.4.
        for (std::size_t j = 0; j < pops.size(); ++j) values[pops[j]] = static_cast<float>(v[j] / sum);
        const std::size_t last = std::min(domains->N_Dom, Max_Domains);
        domains->Dom_Pop[last][domains->Dom_Chiral ? 2 : 1] = static_cast<float>(extra / sum);
      }
    }
  }
  bool turned = false;
  for (int i = 1; i <= n; ++i) {
    SA_Parameter& q = p[i - 1];
    const int np = rp.ILI[i];
    q.lo = rp.VLIM1[np];
    q.hi = rp.VLIM2[np];
    q.bound = rp.JPOUT[i];
    // With NAlgor 0 a parameter first steps over its whole range, such as 0.5 for limits 0 to 0.5;
    // populations and the other algorithms start from the step DVX.
    q.step = (s.NAlgor != 0 || rp.VX[i] == 1.0f) ? rp.DVX[i] : q.hi - q.lo;
    // Populations of a phase without a domain record are drawn like the other parameters.
    const bool drawn_above = rp.VX[i] == 1.0f && domains != nullptr && domains->N_Dom >= 1;
    if (s.InitConf != 1 && !drawn_above && np <= rows)
      values[np] = q.lo + quellix::random::Random_Uniform() * (q.hi - q.lo);
    // An angle of the control file beyond its limits starts from its equivalent within them.
    if (s.InitConf == 1 && np <= rows && np <= rp.VL_Ch.Last() && rp.VL_Ch[np] != 0) {
      const float within = Angle_Within_Limits(values[np], q.lo, q.hi);
      turned = turned || within != values[np];
      values[np] = within;
    }
    q.x = np <= rows ? values[np] : 0.0f;
  }
  // Unchanged control file values are already in the model; drawn or turned ones have to be
  // written, along with the items tied to them.
  if (s.InitConf != 1 || turned) {
    // Into the model through the best list's restoring walk (entry 1 is overwritten anyway).
    for (int np = 1; np <= rows; ++np) rp.SOLUC(np, 1) = values[np];
    Set_SA_Configuration(job.Pattern, job.Phase, job.Offset, nat, 1);
  }
  SA_Cross_Reference x;
  if (std::string why = Map_SA_Parameter_Items(job.Pattern, job.Phase, job.Offset, nat, n, x); !why.empty()) {
    out.Refusal = why;
    return out;
  }
  Model_Hooks hooks{job, x, best, cost_options, job.Last, end, sum_obs, out.Listing};
  hooks.nat = nat;
  hooks.params = &p;
  hooks.settings = &s;
  Run_Statistics.Current_Cycle = 0;
  out.Initial = hooks.Cost();
  if (SA_Cost_Last.Denominator_One)
    out.Notes.push_back("Chi-squared denominator (observations - parameters) not positive: divided by 1");
  // Stored before the search begins, so that entry 1 holds a configuration to restore if no trial
  // improves on it.
  hooks.Improved(out.Initial);
  if (job.Listings) {
    std::vector<float> x0;
    for (const SA_Parameter& q : p) x0.push_back(q.x);
    Write_SA_Initial_Listing(out.Initial, x0);
  }
  SA_Schedule sch;
  sch.T_ini = s.T_ini;
  sch.Anneal = s.Anneal;
  sch.Accept = s.Accept;
  sch.NumTemps = s.NumTemps;
  sch.NCyclM = s.NCyclM;
  sch.NumThCyc = s.NumThCyc;
  sch.NAlgor = s.NAlgor;
  const SA_Outcome o = Run_SA_Schedule(sch, p, out.Initial, hooks);
  out.Best = o.Best;
  out.Steps = o.Steps;
  out.Evaluations = o.Evaluations;
  for (int i = 1; i <= n; ++i) {
    const SA_Parameter& q = p[i - 1];
    rp.DVX[i] = q.step;
    // Averages and sigmas come from a temperature step; without one the former VALX and SVALX
    // stay.
    if (o.Steps > 0) {
      rp.VALX[rp.ILI[i]] = q.avg;
      rp.SVALX[rp.ILI[i]] = q.sigma;
    }
  }
  // The best configuration back into the model, and its cost over every reflection.
  Set_SA_Configuration(job.Pattern, job.Phase, job.Offset, nat, 1);
  ++Run_Statistics.Current_Cycle;
  // Taken over Last down to First with the observed sum of that range, so it can differ from Best
  // when Num_Ref cut the search short.
  out.Final = Calc_SA_Cost(job.Pattern, job.Phase, job.Offset, job.Last, job.First,
                           SA_Observed_Sum(job.Pattern, job.Phase, job.Last, job.First), cost_options);
  if (job.Listings) Write_SA_Best_Listing(job.Phase, s.Num_Ref, best, n);
  return out;
}

}  // namespace tarnvale
