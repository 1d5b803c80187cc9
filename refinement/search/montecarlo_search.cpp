/*
 * Ranks configurations of the search parameters by RF2, one integrated-intensity phase at a time.
 * The model already in memory is scored first, then NCyclM drawn configurations; each score comes
 * from calculating the intensities, fitting a scale if asked, and comparing groups of overlapped
 * reflections. A score that beats an entry of the best list is stored at that rank. The best entry
 * then goes back into the model, is scored again over the whole reflection block, and gives the
 * phase its scale factors and R value. Configuration blocks are written once, after all phases,
 * and only if the finiteness check passes.
 */
#include "search/montecarlo_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "search/annealing_cost.h"
#include "search/annealing_files.h"
#include "search/annealing_moves.h"
#include "search/annealing_sf.h"
#include "search/configuration_blocks.h"
#include "cycle/cycle_equations.h"
#include "cycle/sx_intensities.h"
#include "data/integrated_intensities.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "base/stop_file_and_clocks.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {
namespace {

namespace sys = quellix::system;

void Files(std::string_view format, const std::string& text) {
  for (int unit : {Listing_Unit, Summary_Unit})
    if (sys::Is_Unit_Connected(unit)) sys::Write_Format_To_Unit(unit, format, text);
}

void Tell(const std::string& text) {
  Write_Screen_Message(text);
  Files("(a)", " => " + text);
}

// The scale of the calculated intensities: sum_obs over their sum when fitted, else 1.
float Trial_Scale(int pattern, int phase, int start, int end, float sum_obs, bool fit) {
  if (!fit) return 1.0f;
  const auto& r = Refl_Arrays;
  const PCR_Phase_Type& pp = PCR_Phases[phase];
  // The terms are those of MC_Group_RF2 before its scale, so the ratio brings the calculated total
  // to sum_obs: a sum of 50 against 200 observed gives 4. Slots with ICOD 0 are left out in both
  // places.
  double sc = 0.0;
  for (int i = start; i >= end; --i)
    if (r.ICOD(i, pattern) != 0)
      sc += pp.PAR(SA_Scale_Parameter(std::abs(r.ICOD(i, pattern))), pattern) * r.FF(i, pattern) * r.CORR(i, pattern);
  // A calculated sum of 0 leaves the scale alone.
  return sc > 0.0 ? static_cast<float>(sum_obs / sc) : 1.0f;
}

// The numbers and values of the search parameters of entry s, eight to a line, angles in degrees.
void Parameter_Lines(int s, bool files) {
  const Refined_Params_Type& rp = Refined_Params;
  // With Nre 10 the first pass takes parameters 1 to 8 and the second 9 and 10.
  for (int g = 1; g <= PCR.Nre; g += 8) {
    std::vector<int> numbers;
    std::vector<float> values;
    for (int j = g; j <= std::min(PCR.Nre, g + 7); ++j) {
      numbers.push_back(rp.ILI[j]);
      // SOLUC is indexed by the parameter's own number from ILI, not by its place j in the search
      // list.
      values.push_back(SA_Shown_Value(rp.ILI[j], rp.SOLUC(rp.ILI[j], s)));
    }
    for (const std::string& line : {sys::Write_Format(files ? "(2x,8i9)" : "(8i9)", numbers),
                                    sys::Write_Format(files ? "(2x,8f9.4)" : "(8f9.4)", values)}) {
      Write_Screen_Message(line);
      if (files) Files("(a)", line);
    }
  }
}

}  // namespace

float MC_Group_RF2(int pattern, int phase, int start, int end, float scale, float sum_obs) {
  const auto& r = Refl_Arrays;
  const PCR_Phase_Type& pp = PCR_Phases[phase];
  const float rmub = pp.Rmub[pattern];
  // With rmub 1 and SIGM 1, take two slots that calculate 3 and 5 and have FOBS 0 and 10. The
  // first does not close, so run goes on to 8 at the second; the difference is 2, and a sum_obs of
  // 10 gives RF2 20.
  double run = 0.0, d = 0.0;
  for (int i = start; i >= end; --i) {
    if (r.ICOD(i, pattern) == 0) continue;
    run += scale * pp.PAR(SA_Scale_Parameter(std::abs(r.ICOD(i, pattern))), pattern) * r.CORR(i, pattern) *
           r.FF(i, pattern);
    if (rmub * r.SIGM(i, pattern) <= r.FOBS(i, pattern)) {
      d += std::fabs(r.FOBS(i, pattern) - run);
      run = 0.0;
    }
  }
  // Without observed intensity the result is 0 instead of a division by zero, so a caller that
  // ranks by it must rule that case out first.
  return sum_obs > 0.0f ? static_cast<float>(100.0 * d / sum_obs) : 0.0f;
}

Step_Status Run_MonteCarlo_Search(int& pattern) {
  PCR_Run_Settings_Type& s = PCR_Settings;
  const std::string title = PCR.Cry < 0 ? " **** GRID SEARCH FOR STARTING CONFIGURATION ****"
                                        : " **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****";
  if (s.Nsolu > SA_Max_Solutions) {
    Tell("Nsolu above " + std::to_string(SA_Max_Solutions) + ": " + std::to_string(SA_Max_Solutions) +
         " best configurations are kept");
    s.Nsolu = SA_Max_Solutions;
  }
  // Entry 1 is read after the loop whatever the settings say, so the list keeps at least one.
  if (s.Nsolu < 1) s.Nsolu = 1;
  if (const std::string why = Search_Parameter_Outside_Model(pattern); !why.empty()) {
    Tell(why);
    Show_Stop_Warning(" " + why, 1);
    return Step_Status::Done;
  }
  const std::array<int, 2> seeds{s.Seed_Random[1], s.Seed_Random[2]};
  // Seeded once ahead of the phase loop, not again for each phase.
  Set_Random_Seed(seeds);
  SA_Best_List best;
  int offset = 0;
  // The offset is the number of atoms in the phases before p. It advances in the loop header so
  // that a phase passed over by continue still counts: with 5 and 3 atoms in the first two, phase
  // 3 starts at 8.
  for (int p = 1; p <= PCR.Nph; offset += PCR_Phases[p].Nat, ++p) {
    PCR_Phase_Type& ph = PCR_Phases[p];
    if (std::abs(ph.Irf[pattern]) != Irf_Integrated) continue;
    const Integrated_Data_Type& data = Integrated_Data[p][pattern];
    const int nat = SF_Data.Phases[p].Nat;
    if (!data.Read || data.Nref < 1) {
      Tell("Phase " + std::to_string(p) + ": no integrated intensities to search");
      continue;
    }
    if (std::string why = Check_SA_Phase_Type(p); !why.empty()) {
      Tell(why);
      continue;
    }
    if (std::string why = Check_SA_Atoms(pattern, offset, nat); !why.empty()) {
      Tell(why);
      continue;
    }
    const int n_block = data.Nref;
    // The block fills slots First_Slot to last and is walked from last downwards, so "start" is
    // the higher slot in the calls below.
    const int last = data.First_Slot + n_block - 1;
    // The product is taken in 64 bits so that the comparison itself cannot overflow.
    if (static_cast<std::int64_t>(nat) * n_block > Pattern_Arrays.VAR.n1) {
      Write_Message_Value("W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =", nat * n_block, 0.0f,
                          1);
      Show_Stop_Warning(" To overcome this problem increase MaxPOINT above NATM x NREF in tarnvale.dim", 1);
      return Step_Status::Done;
    }
    // A count of 0, or one larger than the block, means all its reflections.
    if (s.Num_Ref == 0 || s.Num_Ref > n_block) s.Num_Ref = n_block;
    // Trials use the Num_Ref highest slots: with last 100 and Num_Ref 30 they run from 100 down to
    // 71.
    const int first = std::max(0, last - s.Num_Ref) + 1;
    const float sum_obs = SA_Observed_Sum(pattern, p, last, first);
    // Written as a negation so that a sum that is not a number is passed over too.
    if (!(sum_obs > 0.0f)) {
      Tell("Phase " + std::to_string(p) + ": no observed intensity among the searched reflections");
      continue;
    }
    // The scattering table of the whole block, once: a trial computes only the sums.
    std::vector<float> s2(n_block);
    // Entry 0 belongs to slot last and entry n_block - 1 to First_Slot, the order in which the
    // block is walked.
    for (int i = last; i >= data.First_Slot; --i) {
      const float stl = Refl_Arrays.REFS(i, 4, pattern);
      s2[last - i] = stl * stl;
    }
    // The table reaches down to First_Slot even when trials stop earlier, because the final pass
    // covers the whole block.
    Fill_SA_Nuclear_Table(pattern, p, nat, offset, last, data.First_Slot, s2.data());
    const bool fit = s.Nscalef != 0;
    // Scores whatever values the model holds now, so a configuration must be set or drawn before
    // the call. The scale and RF2 use the same slots and observed sum, and the scale is not yet
    // put into the model.
    auto rf2_of_model = [&](int to, float sum) {
      ++Run_Statistics.Current_Cycle;
      Calc_SA_Intensities(pattern, p, offset, last, to);
      return MC_Group_RF2(pattern, p, last, to, Trial_Scale(pattern, p, last, to, sum, fit), sum);
    };
    best.Clear(s.Nsolu);
    // The filler is so large that an ordinary RF2 ranks ahead of an empty entry.
    for (int e = 1; e <= s.Nsolu; ++e) best.Cost[e] = MC_Empty_RF2;
    // The configuration of the control file first: no entry is ever unfilled.
    Run_Statistics.Current_Cycle = 0;
    Store_SA_Configuration(best, pattern, 1, p, offset, nat, rf2_of_model(first, sum_obs));
    int improvements = 0;
    for (int c = 1; c <= s.NCyclM; ++c) {
      Draw_SA_Configuration(pattern, p, offset, nat, true);
      const float rf2 = rf2_of_model(first, sum_obs);
      int pos = 0;
      // Finds the first entry that the trial beats. The comparison is strict, so an equal score
      // stays behind the older one: with costs 10, 12 and 15, a trial of 12 takes rank 3 and a
      // trial of 15 is dropped.
      for (int e = 1; e <= s.Nsolu; ++e)
        if (rf2 < best.Cost[e]) {
          pos = e;
          break;
        }
      if (pos == 0) continue;  // also a trial whose RF2 is not a number
      // The title is repeated before improvements 1, 5, 9 and so on.
      if (improvements % 4 == 0) {
        Write_Screen_Message("");
        Write_Screen_Message(title);
        Write_Screen_Message("");
      }
      Write_Screen_Message(
          "  " + sys::Write_Format("(a,i2,a,f8.3)", " => RF2-Factor for the best", pos, "th solution: ", rf2));
      ++improvements;
      Store_SA_Configuration(best, pattern, pos, p, offset, nat, rf2);
      if (c != 1) Write_Message_Value(" -> Parameters of configuration no.: ", c, 0.0f, 1);
      Parameter_Lines(pos, false);
    }
    // The best configuration into the model, and the list over the whole block.
    Set_SA_Configuration(pattern, p, offset, nat, 1);
    // This equals First_Slot, so the sums below include reflections that the trials may have
    // skipped.
    const int whole = last - n_block + 1;
    const float total = SA_Observed_Sum(pattern, p, last, whole);
    const std::string head = "     => BEST STARTING CONFIGURATIONS FOR PHASE:";
    Write_Screen_Message("");
    Write_Message_Value(head, p, 0.0f, 1);
    for (int unit : {Listing_Unit, Summary_Unit})
      if (sys::Is_Unit_Connected(unit))
        sys::Write_Format_To_Unit(unit, "(/,5x,a,i3,/)", "=> BEST STARTING CONFIGURATIONS FOR PHASE:", p);
    std::string line = " -> Configuration parameters (       reflections):";
    // Fills six of the seven blanks after the parenthesis, which leaves one before "reflections".
    line.replace(30, 6, sys::Write_Format("(i6)", s.Num_Ref));
    Write_Screen_Message(line);
    Files("(a,/)", line);
    for (int e = 1; e <= s.Nsolu; ++e) {
      // An entry that no configuration reached still holds MC_Empty_RF2 here.
      const float cost = best.Cost[e];
      Write_Screen_Message("   " + sys::Write_Format("(a,i2,a,f8.3,a)", " Sol#:", e, " RF2=", cost, " :: "));
      for (int unit : {Summary_Unit, Listing_Unit})
        if (sys::Is_Unit_Connected(unit))
          sys::Write_Format_To_Unit(unit, "(/,a,i2,a,f8.3,a)", " Sol#:", e, " RF2=", cost, " :: ");
      Parameter_Lines(e, true);
    }
    ++Run_Statistics.Current_Cycle;
    Calc_SA_Intensities(pattern, p, offset, last, whole);
    // The scale is fitted afresh on the whole block, so this RF2 can differ from best.Cost[1] when
    // Num_Ref is smaller than the block.
    const float scale = Trial_Scale(pattern, p, last, whole, total, fit);
    const float rf2 = MC_Group_RF2(pattern, p, last, whole, scale, total);
    Write_Screen_Message("");
    Write_Screen_Message(
        sys::Write_Format("(a,f8.3)", " => RF2-Factor for the best solution (all reflections): ", rf2));
    Write_Screen_Message("");
    Run_Statistics.Bragg_R_Table[p][pattern] = rf2;
    // Until now the fitted scale entered only the RF2 sums. Multiplying it into the slots makes
    // the model itself give the scaled intensities.
    if (fit)
      for (int c = 1; c <= 6; ++c) ph.PAR(par::Scale_Slots[c], pattern) *= scale;  // Scale1..Scale6
  }
  // A search whose numbers left the reals writes no configuration and no final output.
  if (Stop_On_Non_Finite_At(The_Run_Model(), The_Run_Arrays(), Shell_Modes, " => After the Monte Carlo search",
                            PCR.Num_Refined, "RF2 of the best solution", best.Cost[1], true,
                            Integrated_Records{Integrated_Data, SX_Statistics, SX_Bragg_R}))
    return Step_Status::Cycles_Failed;
  Write_Configuration_PCR(pattern, best);
  return Step_Status::Done;
}

}  // namespace tarnvale
