// The loop of the least-squares cycles of a run: each cycle's calculation, solution, shifts and
// listing, the convergence test, the convergence pass and the state the cycles end in.
#include "cycle/lsq_cycles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "codes/halved_multipliers.h"
#include "cycle/cw_profile.h"
#include "cycle/cycle_shifts.h"
#include "cycle/cycle_background.h"
#include "cycle/cycle_equations.h"
#include "cycle/cycle_patterns.h"
#include "cycle/ed_profile.h"
#include "cycle/phase_r_factors.h"
#include "cycle/point_derivatives.h"
#include "cycle/point_sweep.h"
#include "cycle/laue_intensities.h"
#include "cycle/reflection_order.h"
#include "cycle/sx_intensities.h"
#include "cycle/sweep_threads.h"
#include "cycle/tof_profile.h"
#include "cycle/width_guard.h"
#include "data/integrated_intensities.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/pcr_writer.h"
#include "setup/lp_factor.h"
#include "sfac/rigid_body_groups.h"
#include "sfac/rigid_body_sf.h"
#include "sfac/sf_model.h"
#include "sfac/sf_model_load.h"
#include "base/live_plot.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "base/stop_file_and_clocks.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace {

// Title lines of the cycle headers, files naming the control file; the background flags of each
// pattern are set in background on the way.
std::vector<std::string> Cycle_Titles(const Run_Model& model, const Shell_Files_Type& files,
                                      Background_Modes_Type& background) {
  const PCR_Control_Type& pcr = model.pcr;
  std::vector<std::string> titles;
  titles.push_back("Control file *.pcr: " + std::string(quellix::strings::Trim_Right(files.Names[1])));
  for (int n = 1; n <= pcr.NPATT; ++n) {
    if (!Pattern_In_Cycles(pcr, n)) continue;
    titles.push_back("Pattern: " + std::to_string(n) + " " + std::string(quellix::strings::Trim_Right(Data_File(n))));
    Set_Background_Flags(model.patterns, background, n);
  }
  return titles;
}

// What a pass of the sweep calculates: a cycle, the model without cycles (NCY 0), the state a
// series' fit takes back after its cycles, or the state the cycles' last shifts left.
enum class Pass { Cycle, No_Cycle, Kept_State, Final_State };

// The start of a cycle: the caches rebuilt from its parameters (the records' sf_setup cleared),
// its header, the normal equations of arrays.params cleared, the Laue patterns' terms and the
// cycle's number in arrays.stats.
void Start_Cycle(const Run_Model& model, Run_Arrays& arrays, Cycle_Records& records, int c, Pass pass,
                 const std::vector<std::string>& titles, int npar) {
  const PCR_Control_Type& pcr = model.pcr;
  SF_Setup_Done_Type& sf_setup = records.sf_setup;
  if (pass == Pass::Cycle) arrays.stats.Current_Cycle = c;
  // Every per-phase cache of the structure factors is rebuilt from this cycle's parameters. The
  // rigid-body groups are placed again at each new cycle number; a pass that keeps the number
  // places them from its own parameters too.
  sf_setup.Magnetic.fill(0);
  sf_setup.Modes.fill(0);
  sf_setup.Objects.fill(0);
  if (pass != Pass::Cycle) records.rigid_body_setup.fill(0);
  // The structure factors' store copies the model's values: refreshed with the last shifts.
  if (pcr.Cry == Cry_Profile || Integrated_Data_Read()) {
    const std::string why = Load_Structure_Factor_Model();
    if (!why.empty()) Show_Stop_Warning(why, 1);
  }
  Write_Screen_Message("   ");
  if (pass == Pass::No_Cycle)
    Write_Screen_Message(" ===================>>> No cycle (NCY = 0): the pattern is calculated from the model");
  else if (pass == Pass::Kept_State)
    Write_Screen_Message(" ===================>>> The state kept: the pattern is calculated from it");
  else if (pass == Pass::Final_State)
    Write_Screen_Message(" ===================>>> The final state: the pattern is calculated from it");
  else Write_Message_Value(" ===================>>> CYCLE:", c, 0.0f, 1);
  Write_Screen_Message("   ");
  for (const std::string& t : titles) Write_Screen_Message(t);
  Clear_Normal_Equations(arrays.params, npar);
  Calc_Laue_Cycle_Terms(npar, pcr, model.patterns, model.phases, model.settings, arrays.params, arrays.refl,
                        arrays.points, arrays.dims, records.setup, records.integrated.stats, records.laue,
                        records.extinction);
}

// The cycle's shifts (or the convergence pass) applied to the model into the records' shift
// record, with the pattern statistics of the cycle's Chi2.
void Apply_Model_Shifts(const Run_Model& model, Run_Arrays& arrays, Cycle_Records& records, int c, Cycle_Pass pass) {
  Apply_Cycle_Shifts(c, pass, true, model.pcr, model.patterns, model.phases, model.atoms, arrays.params, arrays.points,
                     records.domains, records.mode_tables, records.setup, records.pattern_stats, records.moments,
                     records.shifts, records.work);
}

// Whether the parameters the cycles end in are calculated again before the run ends: a peak
// width went negative in the last calculation, made from the parameters before the last shifts,
// while the run ends in (and writes) the parameters after them.
bool Final_State_Needed(const PCR_Control_Type& pcr, const Cycle_State& st) {
  return pcr.Cry == Cry_Profile && Negative_Width(pcr, st);
}

// The end of a cycle: its shifts and their listing, the live plot and structure files, a finish
// asked for (the stop file, or records.finish_asked) ending the cycles through
// stats.Current_Cycle. The finish is looked for before the listing, so that the cycle it ends is
// listed as the last one (its results in the summary, as after cycle NCY); one asked for while
// the cycle is listed ends the next.
void Finish_Cycle(const Run_Model& model, Run_Arrays& arrays, Cycle_Records& records, int c, int ncy,
                  const Cycle_State& st, const Cycle_Lister& list, const Cycle_Writers& writers) {
  Run_Statistics_Type& stats = arrays.stats;
  Write_Message_Value(" Writing results for cycle", c, 0.0f, 1);
  const int ls2 = model.patterns[1].Ls2;
  int asked = stats.Current_Cycle;
  if (ls2 == -4) Check_Stop_File(asked, model.pcr.NCY);
  const bool exit_chosen = records.finish_asked && asked <= ncy;
  // The pattern statistics are those the cycle's Chi2 made.
  Apply_Model_Shifts(model, arrays, records, c, Cycle_Pass::Cycle);
  records.shifts.Final_State_Follows = Final_State_Needed(model.pcr, st);
  records.shifts.Finish_Asked = exit_chosen || asked > ncy;
  List_And_After(model, arrays, records, list, records.shifts);
  if (records.shifts.Finish_Asked) stats.Current_Cycle = ncy + 1;
  records.shifts.Finish_Asked = false;
  if (ls2 == 4 || ls2 == -4) Update_Live_Plot(c);
  if (ls2 == 5 && writers.phase_scenes) writers.phase_scenes();
  if (exit_chosen)
    Listing_Line(quellix::system::Write_Format("(a,i6)", " => Finish asked by the user (Exit chosen) after cycle", c));
}

// A series' fit that ended worse than its best cycle goes back to that cycle's state (its
// parameters before its shifts), the result of the pattern and the start of the next: the
// patterns are calculated again from it and the equations solved for its standard deviations,
// no shift applied. False on a singular matrix (the run ends as on any).
bool Take_Back_Best_State(Run_Model& model, Run_Arrays& arrays, Cycle_Records& records, int c,
                          const std::vector<std::string>& titles, int npar, Cycle_State& st,
                          const Cycle_Writers& writers) {
  const std::string line = quellix::system::Write_Format(
      "(a,g12.5,a,i4,a,g12.5,a,i4,a)", " => W A R N I N G: the fit ended worse than its best cycle: Chi2", st.chi2_last,
      " at cycle", st.last_cycle, " against", st.chi2_lowest, " at cycle", st.lowest_cycle,
      ": the parameters of that cycle (before its shifts) are kept");
  // The run's last lines say it (Kept_Best_State_Line), with its other unsound end states: here
  // the pass that calculates the kept state again only heads its listing.
  Swap_Refined_Values(st.best_values);
  Start_Cycle(model, arrays, records, c, Pass::Kept_State, titles, npar);
  Sweep_Profile_Patterns(model, arrays, records, c, st);
  Calc_Integrated_Patterns(model, arrays, records.integrated, npar);
  const Cycle_Chi2_Values values = Cycle_Chi2(model, arrays, records.pattern_stats, records.integrated, npar);
  arrays.stats.Chi2_Current = values.bragg;
  Apply_Restraints(model, arrays.params, records.restraints, c, values.bragg, npar);
  if (!Solve_Normal_Equations(model, arrays, records.files, c, values.covariance, npar, st, writers.kept_state))
    return false;
  for (int p = 1; p <= npar; ++p) arrays.params.VX[p] = 0.0f;
  st.chi2_last = values.all_points;
  st.last_cycle = st.lowest_cycle;
  arrays.stats.Kept_Best_Cycle = st.lowest_cycle;
  arrays.stats.Kept_Best_State_Line = line;
  return true;
}

// The patterns calculated once more from the final parameters (Final_State_Needed): the check of
// the widths at the end, the Chi2, the R-factors, the reflection listing and the files then all
// take the state written. Nothing is solved or shifted: the covariance stays that of the last
// cycle. False when that state is not finite (the run ends as on any such state).
bool Calculate_Final_State(const Run_Model& model, Run_Arrays& arrays, Cycle_Records& records, int c,
                           const std::vector<std::string>& titles, int npar, Cycle_State& st) {
  const std::string line =
      " => A peak width went negative in the calculation of the last cycle (before its shifts): the patterns are "
      "calculated again from the final parameters";
  Listing_Line(line);
  Write_Screen_Message(line);
  Refined_Params_Type& rp = arrays.params;
  const std::int64_t ld = rp.RJAC.n1;
  std::vector<float> covariance;
  for (int q = 0; q < npar; ++q)
    covariance.insert(covariance.end(), rp.RJAC.values.begin() + q * ld, rp.RJAC.values.begin() + q * ld + npar);
  Start_Cycle(model, arrays, records, c, Pass::Final_State, titles, npar);
  Sweep_Profile_Patterns(model, arrays, records, c, st);
  // The windows of the reflections were ordered with the widths of an earlier calculation, some
  // clamped to nothing: where the final widths have outgrown them, they are ordered again from
  // these and the patterns calculated once more.
  bool outgrown = false;
  for (int n = 1; n <= model.pcr.NPATT; ++n) {
    if (!Pattern_In_Cycles(model.pcr, n) || Pattern_Integrated(model.pcr, model.patterns, n)) continue;
    if (Window_Outgrown(model.patterns, model.phases, arrays.refl, n, 0.01f) != 0) st.reorder[n] = outgrown = true;
  }
  if (outgrown) Sweep_Profile_Patterns(model, arrays, records, c, st);
  Calc_Integrated_Patterns(model, arrays, records.integrated, npar);
  const Cycle_Chi2_Values values = Cycle_Chi2(model, arrays, records.pattern_stats, records.integrated, npar);
  arrays.stats.Chi2_Current = values.bragg;
  st.chi2_last = values.all_points;
  for (int q = 0; q < npar; ++q)
    std::copy_n(covariance.begin() + static_cast<std::ptrdiff_t>(q) * npar, npar, rp.RJAC.values.begin() + q * ld);
  for (int p = 1; p <= npar; ++p) rp.VX[p] = 0.0f;
  if (!Negative_Width(model.pcr, st) && Stop_On_Non_Finite(model, arrays, records.modes, c, npar, values.bragg, true))
    return false;
  After_Cycle_Listing(model, arrays, records);
  return true;
}

// The atoms of the rigid groups placed from the group parameters and the cell the cycles end in:
// a cycle places them from its own parameters, before its shifts, and a file written with those
// atoms would be placed elsewhere by the next run (by the whole last shift after a first cycle
// that converged). They are placed from the parameters as the control file gives them, rounded
// to their fields (an angle to 0.0005 degrees moves an atom 40 A from its group's origin by
// 3e-4 A), so that the next run places them where the file has them; the parameters keep the
// values refined. The groups' set-up flags are cleared again, so that a later structure factor
// sets them up in full.
void Place_Rigid_Groups_At_End(const Run_Model& model, Cycle_Records& records) {
  int offset = 0;
  for (int p = 1; p <= std::min(model.pcr.Nph, PCR_Max_Phases); offset += model.phases[p].Nat, ++p) {
    const PCR_Phase_Type& ph = model.phases[p];
    if (std::abs(ph.Jbt) != Jbt_Rigid_Bodies) continue;
    const quellix::Vec3f lengths{ph.Cell_Pattern(1, 1), ph.Cell_Pattern(2, 1), ph.Cell_Pattern(3, 1)};
    const quellix::Vec3f angles{ph.Cell_Pattern(4, 1), ph.Cell_Pattern(5, 1), ph.Cell_Pattern(6, 1)};
    Place_Rigid_Groups_As_Written(p, [&] { Place_Rigid_Body_Groups_In_Cell(p, ph.Nat, offset, lengths, angles); });
  }
  records.rigid_body_setup.fill(0);
}

// After the cycles: the final pass, the live plot of a calculated pattern, the warnings and the
// state the run ends in.
void End_Cycles(const Run_Model& model, Run_Arrays& arrays, Cycle_Records& records, const Cycle_State& st, int c,
                int npar, bool pass_final, bool final_state, bool calc_only, bool no_cycle, const Cycle_Lister& list) {
  const PCR_Control_Type& pcr = model.pcr;
  Run_Statistics_Type& stats = arrays.stats;
  const int ncy = pcr.NCY;
  const bool nothing_refined = ncy >= 1 && npar == 0 && !calc_only && c <= ncy;
  if (pass_final || final_state || nothing_refined) {
    for (int p = 1; p <= npar; ++p) arrays.params.VX[p] = 0.0f;
    stats.Current_Cycle = ncy;
    records.rigid_body_setup.fill(0);  // rigid-body groups regenerated from the last shifts
    if (pcr.Cry == Cry_Profile || Integrated_Data_Read())
      stats.Chi2_Current = Cycle_Chi2(model, arrays, records.pattern_stats, records.integrated, npar).bragg;
    records.shifts.Kept_Cycle = stats.Kept_Best_Cycle;
    const bool converged = pass_final || nothing_refined;
    Apply_Model_Shifts(model, arrays, records, std::min(c, std::max(ncy, 1)),
                       converged ? Cycle_Pass::Convergence : Cycle_Pass::Final_State);
    if (list) list(records.shifts);
    records.shifts.Kept_Cycle = 0;
  }
  if (!calc_only && !no_cycle && npar > 0) Place_Rigid_Groups_At_End(model, records);
  const PCR_Pattern_Type& p1 = model.patterns[1];
  if (std::abs(p1.Ls2) == 4 && std::abs(p1.Job) > 1 && pcr.Cry != Cry_All_Integrated) {
    Pattern_Arrays_Type& pa = arrays.points;
    for (int i = 1; i <= p1.NPTS; ++i) pa.Y(i, 1) = pa.YC(i, 1) + pa.BK(i, 1);
    Update_Live_Plot(1);
  }
  if (st.negative_fwhm) {
    Write_Screen_Message("Negative GAUSSIAN and/or LORENTZIAN FWHM detected ...");
    Write_Screen_Message("Check the FWHM in the list of reflections given in the OUT file ...");
    Write_Screen_Message("Restart, eventually, with new values of half-width parameters ...");
  }
  if (!calc_only && !no_cycle && pcr.Cry == Cry_Profile) {
    Check_End_State(model, arrays.refl, records.irf, stats, st.last_negative, st.chi2_last, st.last_cycle,
                    st.chi2_lowest, st.lowest_cycle);
    for (const std::string& line : stats.Unsound_End_State) {
      Listing_Line(line);
      Write_Screen_Message(line);
    }
  }
  for (const std::string& line : Halved_Multiplier_Lines()) {
    Listing_Line(line);
    Write_Screen_Message(line);
  }
  Write_Screen_Message("Normal end, final calculations and writing...");
}

}  // namespace

Step_Status Run_LSQ_Cycles(Run_Model& model, Run_Arrays& arrays, Cycle_Records& records, int npar,
                           const Cycle_Lister& list, const Cycle_Writers& writers) {
  const PCR_Control_Type& pcr = model.pcr;
  Refined_Params_Type& rp = arrays.params;
  Run_Statistics_Type& stats = arrays.stats;
  const int ncy = pcr.NCY;
  Point_Deriv.Bind(rp.DERIV.data(), std::max(arrays.dims.MaxPARAM, npar));
  Prepare_CW_Ring(records.cw_ring, arrays.dims, pcr);
  // The time-of-flight ring serves the time-of-flight patterns alone.
  bool tof = false;
  for (int n = 1; n <= pcr.NPATT; ++n) tof = tof || model.patterns[n].Uni == Uni_TOF;
  if (tof) Prepare_TOF_Ring(records.tof_ring, arrays.dims, pcr);
  Clear_Measured_Shares();
  Clear_Halved_Multipliers();
  stats.Unsound_End_State.clear();
  stats.Unsound_End_Diverts = false;
  stats.Kept_Best_Cycle = 0;
  stats.Kept_Best_State_Line.clear();
  stats.Unconverged_End.clear();
  records.shifts.Final_State_Follows = false;
  const std::vector<std::string> titles = Cycle_Titles(model, records.files, records.background);

  Cycle_State st;
  st.previous.Resize(npar, 0.0f);
  st.accepted.Resize(npar);
  st.last_negative.Resize(pcr.NPATT, 0);
  st.reorder.Resize(pcr.NPATT);
  if (pcr.Cry == Cry_Profile) {
    for (int n = 1; n <= pcr.NPATT; ++n)
      if (Pattern_In_Cycles(pcr, n) && !Pattern_Integrated(pcr, model.patterns, n)) Keep_Intensity_Factor_Positions(n);
  }
  bool pass_final = false;
  int c = 1;
  const bool calc_only = std::abs(model.patterns[1].Job) > 1 && model.patterns[1].Job != Job_Electron;

  // Without cycles (NCY 0) the pattern is calculated once from the model: no equations are
  // solved and no shift is applied.
  const bool no_cycle = ncy < 1;
  while (c <= std::max(ncy, 1)) {
    Start_Cycle(model, arrays, records, c, no_cycle ? Pass::No_Cycle : Pass::Cycle, titles, npar);
    if (pcr.Cry == Cry_Profile) Sweep_Profile_Patterns(model, arrays, records, c, st);
    Calc_Integrated_Patterns(model, arrays, records.integrated, npar);
    if (calc_only) {
      if (Stop_On_Non_Finite(model, arrays, records.modes, c, 0, 0.0f, false)) return Step_Status::Cycles_Failed;
      break;
    }
    if (no_cycle) {
      if (pcr.Cry == Cry_Profile || Integrated_Data_Read())
        stats.Chi2_Current = Cycle_Chi2(model, arrays, records.pattern_stats, records.integrated, npar).bragg;
      if (Stop_On_Non_Finite(model, arrays, records.modes, c, npar, stats.Chi2_Current, true)) {
        return Step_Status::Cycles_Failed;
      }
      After_Cycle_Listing(model, arrays, records);
      // Nothing was solved: no shift and no standard deviation comes out of the matrix.
      Clear_Normal_Equations(rp, npar);
      break;
    }

    if (npar > 0) Write_Screen_Message(" Solving L.S. equations...");
    const Cycle_Chi2_Values values = Cycle_Chi2(model, arrays, records.pattern_stats, records.integrated, npar);
    const float chi2 = values.bragg;
    stats.Chi2_Current = chi2;
    // Widths gone negative are met by the singular matrix they make, which keeps the last
    // physical state.
    if (!Negative_Width(pcr, st) && Stop_On_Non_Finite(model, arrays, records.modes, c, npar, chi2, true)) {
      return Step_Status::Cycles_Failed;
    }
    if (pcr.Pcr != 0 && pcr.Cry == Cry_Profile && !Negative_Width(pcr, st)) {
      Keep_Refined_Values(st.physical_values);
      st.physical_cycle = c;
      st.physical_chi2 = chi2;
    }
    if (!Track_Chi2(model.pcr, records.modes, c, values, st)) {
      return Step_Status::Cycles_Failed;
    }
    Apply_Restraints(model, rp, records.restraints, c, chi2, npar);
    if (!Solve_Normal_Equations(model, arrays, records.files, c, values.covariance, npar, st, writers.kept_state)) {
      return Step_Status::Cycles_Failed;
    }
    if (pcr.Cry == Cry_Profile) Hold_Cycle_Widths(model, arrays, npar);
    Finish_Cycle(model, arrays, records, c, ncy, st, list, writers);
    if (Stop_On_Non_Finite(model, arrays, records.modes, c, npar, chi2, false)) {
      return Step_Status::Cycles_Failed;
    }
    if (ncy < stats.Current_Cycle) {
      Write_Message_Value(" Termination forced by user at cycle", c, 0.0f, 1);
      Write_Screen_Message(" The program proceeds with final calculations");
      break;
    }
    const Convergence test = Test_Convergence(pcr, model.phases, rp, c, chi2, npar, st);
    if (test == Convergence::Stop) return Step_Status::Done;
    bool converged = test == Convergence::Converged;
    if (converged && pcr.Cry == Cry_Profile && c < ncy)
      converged = Converged_On_Final_Positions(pcr, model.patterns, model.phases, arrays.refl, c, st);
    if (converged) {
      pass_final = true;
      break;
    }
    ++c;
  }
  // The cycles ran out with c one past the last.
  const int last = std::min(c, std::max(ncy, 1));
  if (!calc_only && !no_cycle && !pass_final && c > ncy && npar > 0) stats.Unconverged_End = st.last_unconverged;
  const bool final_state = !calc_only && !no_cycle && Final_State_Needed(pcr, st);
  if (final_state && !Calculate_Final_State(model, arrays, records, last, titles, npar, st))
    return Step_Status::Cycles_Failed;
  if (!calc_only && !no_cycle && Best_State_To_Keep(pcr, records.modes, st)) {
    if (!Take_Back_Best_State(model, arrays, records, c, titles, npar, st, writers)) return Step_Status::Cycles_Failed;
    pass_final = true;
  }
  End_Cycles(model, arrays, records, st, c, npar, pass_final, final_state, calc_only, no_cycle, list);
  return Step_Status::Done;
}

}  // namespace tarnvale
