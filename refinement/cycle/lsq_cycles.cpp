// The loop of the least-squares cycles of a run: each cycle's calculation, solution, shifts and
// listing, the convergence test, the convergence pass and the state the cycles end in.
#include "cycle/lsq_cycles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cycle/cw_profile.h"
#include "cycle/cycle_shifts.h"
#include "cycle/cycle_background.h"
#include "cycle/cycle_equations.h"
#include "cycle/ed_profile.h"
#include "cycle/phase_r_factors.h"
#include "cycle/point_derivatives.h"
#include "cycle/point_sweep.h"
#include "cycle/laue_intensities.h"
#include "cycle/reflection_order.h"
#include "cycle/sx_intensities.h"
#include "cycle/sweep_threads.h"
#include "cycle/tof_profile.h"
#include "data/integrated_intensities.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "setup/lp_factor.h"
#include "sfac/rigid_body_groups.h"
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

// The integrated intensities' agreement factors of the cycle.
void Integrated_R_Factors() {
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (!Pattern_In_Cycles(n) || PCR_Patterns[n].Uni == Uni_Laue || !Integrated_Data_Read(n)) continue;
    for (int k = 1; k <= PCR.Nph; ++k)
      if (Integrated_Data[k][n].Read)
        Calc_SX_R_Factors(n, k, 0, PCR, PCR_Patterns, PCR_Phases, PCR_Atoms, Refl_Arrays, Pattern_Arrays,
                          Run_Dimensions, Run_Statistics, Integrated_Data, SX_Statistics, SX_Bragg_R);
  }
}

// The backgrounds re-estimated by Fourier filtering after the cycle.
void Fourier_Backgrounds() {
  for (int n = 1; n <= PCR.NPATT; ++n) {
    const PCR_Pattern_Type& pat = PCR_Patterns[n];
    if (!Pattern_In_Cycles(n) || Pattern_Integrated(n) || pat.Nba != 2 || pat.Nba_Sign >= 0) continue;
    const int nw = static_cast<int>(std::lround(pat.Fourier_Window));
    Calc_Fourier_Background(n, 4 * (pat.NPTS + nw));
  }
}

// What the per-cycle listing leaves to the cycle: the integrated intensities' factors, the phase
// R-factors (with the intensities of constant-scale profile matching) and the Fourier-filtered
// backgrounds.
void After_Cycle_Listing() {
  Integrated_R_Factors();
  if (PCR.Cry != Cry_Profile) return;
  Calc_Phase_R_Factors(0, 0, PCR, PCR_Patterns, PCR_Phases, Refl_Arrays, Pattern_Arrays, Run_Statistics);
  Fourier_Backgrounds();
}

// Title lines of the cycle headers; the background flags of each pattern are set on the way.
std::vector<std::string> Cycle_Titles() {
  std::vector<std::string> titles;
  titles.push_back("Control file *.pcr: " + std::string(quellix::strings::Trim_Right(Shell_Files.Names[1])));
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (!Pattern_In_Cycles(n)) continue;
    titles.push_back("Pattern: " + std::to_string(n) + " " + std::string(quellix::strings::Trim_Right(Data_File(n))));
    Set_Background_Flags(n);
  }
  return titles;
}

// What a pass of the sweep calculates: a cycle, the model without cycles (NCY 0), or the state a
// series' fit takes back after its cycles.
enum class Pass { Cycle, No_Cycle, Kept_State };

// The start of a cycle: the caches rebuilt from its parameters, its header, the normal equations
// cleared.
void Start_Cycle(int c, Pass pass, const std::vector<std::string>& titles, int npar) {
  if (pass == Pass::Cycle) Run_Statistics.Current_Cycle = c;
  // Every per-phase cache of the structure factors is rebuilt from this cycle's parameters.
  SF_Setup_Done.Magnetic.fill(0);
  SF_Setup_Done.Modes.fill(0);
  SF_Setup_Done.Objects.fill(0);
  // The structure factors' store copies the model's values: refreshed with the last shifts.
  if (PCR.Cry == Cry_Profile || Integrated_Data_Read()) {
    const std::string why = Load_Structure_Factor_Model();
    if (!why.empty()) Show_Stop_Warning(why, 1);
  }
  Write_Screen_Message("   ");
  if (pass == Pass::No_Cycle)
    Write_Screen_Message(" ===================>>> No cycle (NCY = 0): the pattern is calculated from the model");
  else if (pass == Pass::Kept_State)
    Write_Screen_Message(" ===================>>> The state kept: the pattern is calculated from it");
  else Write_Message_Value(" ===================>>> CYCLE:", c, 0.0f, 1);
  Write_Screen_Message("   ");
  for (const std::string& t : titles) Write_Screen_Message(t);
  Clear_Normal_Equations(npar);
  Calc_Laue_Cycle_Terms(npar, PCR, PCR_Patterns, PCR_Phases, PCR_Settings, Refined_Params, Refl_Arrays, Pattern_Arrays,
                        Run_Dimensions, Setup_State, SX_Statistics, Laue_State, Extinction_Warning);
}

// The profile patterns: reflections ordered where needed, backgrounds, and the sweep of every
// point into the calculated pattern and the normal equations.
void Sweep_Profile_Patterns(int c, Cycle_State& st) {
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (!Pattern_In_Cycles(n) || Pattern_Integrated(n)) continue;
    if (c == 1 || PCR.Ias == 1 || st.reorder[n]) {
      st.reorder[n] = false;
      Order_Reflections(n, PCR_Patterns[n].NPTS);
    } else if (const int k = Peak_Left_Window(n)) {
      // The windows of cycle 1 are kept, but not once a peak has moved out of the middle of
      // its own: the points summed would no longer hold it.
      Listing_Line(quellix::system::Write_Format(
          "(a,i6,a,i3,a,i4)", " => Reflection", k, " of pattern", n,
          " has moved by more than a quarter of its window: windows ordered again at cycle", c));
      Order_Reflections(n, PCR_Patterns[n].NPTS);
    }
  }
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (!Pattern_In_Cycles(n) || Pattern_Integrated(n)) continue;
    Run_Statistics.Points_Computed[n] = 0;
    Run_Statistics.Points_With_Reflections[n] = 0;
    if (Background_Modes.Calc_In_Cycle[n]) Calc_Cycle_Background(n);
  }
  Write_Screen_Message("Calculation of Yi for all points + Normal Matrix & Vector...");
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (!Pattern_In_Cycles(n) || Pattern_Integrated(n)) continue;
    Write_Message_Value(" Calculation for pattern:", n, 0.0f, 1);
    int gauss = 0, lorentz = 0;
    if (PCR_Patterns[n].Uni == Uni_Angle) Sweep_Pattern_Points_CW(n, gauss, lorentz);
    if (PCR_Patterns[n].Uni == Uni_TOF)
      Sweep_Pattern_Points(n, Calc_Reflection_Params_TOF, Calc_Profile_Points_TOF, gauss, lorentz);
    if (PCR_Patterns[n].Uni == Uni_Energy) Sweep_Pattern_Points_ED(n, gauss, lorentz);
    if (gauss != 0) {
      Write_Message_Value(" W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:", n, 0.0f, 1);
      Write_Screen_Message(" The program continue ... but check FWHM parameters next run!");
    }
    if (lorentz != 0) {
      Write_Message_Value(" W A R N I N G: negative LORENTZIAN FWHM somewhere in pattern:", n, 0.0f, 1);
      Write_Screen_Message(" The program continue ... but check FWHM parameters next run!");
    }
    st.negative_fwhm = st.negative_fwhm || gauss != 0 || lorentz != 0;
    st.last_negative[n] = static_cast<std::uint8_t>((gauss != 0 ? 1 : 0) | (lorentz != 0 ? 2 : 0));
  }
}

// Integrated intensities and flipping ratios (Laue patterns go their own way); a simulation
// computes the pattern without normal equations.
void Calc_Integrated_Patterns(int npar) {
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (!Pattern_In_Cycles(n) || PCR_Patterns[n].Uni == Uni_Laue || !Integrated_Data_Read(n)) continue;
    if (PCR.Cry == Cry_All_Integrated) {
      if (Integrated_Data[1][n].Itypdata == 2) {
        Write_Screen_Message(" Simulation of flipping ratios");
        quellix::Slots<float, 16> ratios{};
        Simulate_Flipping_Ratios(n, ratios);
      } else {
        Write_Screen_Message(" Simulation of single crystal intensities");
        Simulate_SX_Intensities(n, PCR, PCR_Phases, Refl_Arrays, Integrated_Data);
      }
      continue;
    }
    bool domains = false;
    for (int k = 1; k <= PCR.Nph; ++k) domains = domains || PCR_Phases[k].N_Domains > 0;
    if (domains)
      Calc_SX_Intensities_B(n, npar, PCR, PCR_Patterns, PCR_Phases, Refined_Params, Refl_Arrays, Pattern_Arrays,
                            Run_Dimensions, Integrated_Data, SX_Statistics);
    else
      Calc_SX_Intensities(n, npar, PCR, PCR_Patterns, PCR_Phases, Refined_Params, Refl_Arrays, Pattern_Arrays,
                          Run_Dimensions, Integrated_Data, SX_Statistics);
  }
}

// The cycle listing and what follows it. The phase R-factors read nothing the listing writes nor
// it anything they write, and they format nothing but their screen lines: where they come right
// after the listing (no integrated intensities between) and several threads are at hand, the
// listing is written on the thread beside while the others compute them, their screen lines held
// meanwhile and written after the listing's, so the screen and every file are those of one
// thread.
void List_And_After(const Cycle_Lister& list, const Cycle_Shift_Record& shifts) {
  bool integrated = false;
  for (int n = 1; n <= PCR.NPATT; ++n)
    integrated = integrated || (Pattern_In_Cycles(n) && PCR_Patterns[n].Uni != Uni_Laue && Integrated_Data_Read(n));
  if (!list || integrated || PCR.Cry != Cry_Profile || Sweep_Thread_Count() < 2) {
    if (list) list(shifts);
    After_Cycle_Listing();
    return;
  }
  std::vector<Held_Screen_Message> held;
  Run_Beside([&] { list(shifts); },
             [&] {
               Hold_Screen_Messages(&held);
               try {
                 Calc_Phase_R_Factors(0, 0, PCR, PCR_Patterns, PCR_Phases, Refl_Arrays, Pattern_Arrays, Run_Statistics);
               } catch (...) {
                 Hold_Screen_Messages(nullptr);
                 throw;
               }
               Hold_Screen_Messages(nullptr);
             });
  Write_Held_Screen_Messages(held);
  Fourier_Backgrounds();
}

// The end of a cycle: its shifts and their listing, the live plot and structure files, a finish asked for.
void Finish_Cycle(int c, int ncy, const Cycle_Lister& list, const Cycle_Writers& writers) {
  Write_Message_Value(" Writing results for cycle", c, 0.0f, 1);
  // The pattern statistics are those the cycle's Chi2 made.
  const Cycle_Shift_Record& shifts = Apply_Cycle_Shifts(c, Cycle_Pass::Cycle, true);
  List_And_After(list, shifts);
  const int ls2 = PCR_Patterns[1].Ls2;
  if (ls2 == 4 || ls2 == -4) Update_Live_Plot(c);
  if (ls2 == 5 && writers.phase_scenes) writers.phase_scenes();
  if (ls2 == -4) Check_Stop_File(Run_Statistics.Current_Cycle, PCR.NCY);
  if (Finish_Asked_By_User && Run_Statistics.Current_Cycle <= ncy) {
    Run_Statistics.Current_Cycle = ncy + 1;
    Listing_Line(quellix::system::Write_Format("(a,i6)", " => Finish asked by the user (Exit chosen) after cycle", c));
  }
}

// A series' fit that ended worse than its best cycle goes back to that cycle's state (its
// parameters before its shifts), the result of the pattern and the start of the next: the
// patterns are calculated again from it and the equations solved for its standard deviations,
// no shift applied. False on a singular matrix (the run ends as on any).
bool Take_Back_Best_State(int c, const std::vector<std::string>& titles, int npar, Cycle_State& st,
                          const Cycle_Writers& writers) {
  const std::string line = quellix::system::Write_Format(
      "(a,g12.5,a,i4,a,g12.5,a,i4,a)", " => W A R N I N G: the fit ended worse than its best cycle: Chi2", st.chi2_last,
      " at cycle", st.last_cycle, " against", st.chi2_lowest, " at cycle", st.lowest_cycle,
      ": the parameters of that cycle (before its shifts) are kept");
  Listing_Line(line);
  Write_Screen_Message(line);
  Swap_Refined_Values(st.best_values);
  Start_Cycle(c, Pass::Kept_State, titles, npar);
  Sweep_Profile_Patterns(c, st);
  Calc_Integrated_Patterns(npar);
  const Cycle_Chi2_Values values = Cycle_Chi2(npar);
  Run_Statistics.Chi2_Current = values.bragg;
  Apply_Restraints(c, values.bragg, npar);
  if (!Solve_Normal_Equations(c, values.bragg, npar, st, writers.kept_state)) return false;
  for (int p = 1; p <= npar; ++p) Refined_Params.VX[p] = 0.0f;
  st.chi2_last = values.all_points;
  st.last_cycle = st.lowest_cycle;
  Run_Statistics.Kept_Best_Cycle = st.lowest_cycle;
  Run_Statistics.Kept_Best_State_Line = line;
  return true;
}

// After the cycles: the final pass, the live plot of a calculated pattern, the warnings and the
// state the run ends in.
void End_Cycles(const Cycle_State& st, int c, int npar, bool pass_final, bool calc_only, bool no_cycle,
                const Cycle_Lister& list) {
  const int ncy = PCR.NCY;
  if (pass_final || (ncy >= 1 && npar == 0 && !calc_only && c <= ncy)) {
    for (int p = 1; p <= npar; ++p) Refined_Params.VX[p] = 0.0f;
    Run_Statistics.Current_Cycle = ncy;
    Setup_Done_Flag.fill(0);  // rigid-body groups regenerated from the last shifts
    if (PCR.Cry == Cry_Profile || Integrated_Data_Read()) Run_Statistics.Chi2_Current = Cycle_Chi2(npar).bragg;
    const Cycle_Shift_Record& shifts = Apply_Cycle_Shifts(c, Cycle_Pass::Convergence, true);
    if (list) list(shifts);
  }
  const PCR_Pattern_Type& p1 = PCR_Patterns[1];
  if (std::abs(p1.Ls2) == 4 && std::abs(p1.Job) > 1 && PCR.Cry != Cry_All_Integrated) {
    Pattern_Arrays_Type& pa = Pattern_Arrays;
    for (int i = 1; i <= p1.NPTS; ++i) pa.Y(i, 1) = pa.YC(i, 1) + pa.BK(i, 1);
    Update_Live_Plot(1);
  }
  if (st.negative_fwhm) {
    Write_Screen_Message("Negative GAUSSIAN and/or LORENTZIAN FWHM detected ...");
    Write_Screen_Message("Check the FWHM in the list of reflections given in the OUT file ...");
    Write_Screen_Message("Restart, eventually, with new values of half-width parameters ...");
  }
  if (!calc_only && !no_cycle && PCR.Cry == Cry_Profile) {
    Check_End_State(st.last_negative, st.chi2_last, st.last_cycle, st.chi2_lowest, st.lowest_cycle);
    for (const std::string& line : Run_Statistics.Unsound_End_State) {
      Listing_Line(line);
      Write_Screen_Message(line);
    }
  }
  Write_Screen_Message("Normal end, final calculations and writing...");
}

}  // namespace

Step_Status Run_LSQ_Cycles(int npar, const Cycle_Lister& list, const Cycle_Writers& writers) {
  Refined_Params_Type& rp = Refined_Params;
  const int ncy = PCR.NCY;
  Point_Deriv.Bind(rp.DERIV.data(), std::max(Run_Dimensions.MaxPARAM, npar));
  Prepare_CW_Ring();
  // The time-of-flight ring serves the time-of-flight patterns alone.
  bool tof = false;
  for (int n = 1; n <= PCR.NPATT; ++n) tof = tof || PCR_Patterns[n].Uni == Uni_TOF;
  if (tof) Prepare_TOF_Ring();
  Clear_Measured_Shares();
  Run_Statistics.Unsound_End_State.clear();
  Run_Statistics.Unsound_End_Diverts = false;
  Run_Statistics.Kept_Best_Cycle = 0;
  Run_Statistics.Kept_Best_State_Line.clear();
  const std::vector<std::string> titles = Cycle_Titles();

  Cycle_State st;
  st.previous.Resize(npar, 0.0f);
  st.accepted.Resize(npar);
  st.last_negative.Resize(PCR.NPATT, 0);
  st.reorder.Resize(PCR.NPATT);
  if (PCR.Cry == Cry_Profile) {
    for (int n = 1; n <= PCR.NPATT; ++n)
      if (Pattern_In_Cycles(n) && !Pattern_Integrated(n)) Keep_Intensity_Factor_Positions(n);
  }
  bool pass_final = false;
  int c = 1;
  const bool calc_only = std::abs(PCR_Patterns[1].Job) > 1 && PCR_Patterns[1].Job != Job_Electron;

  // Without cycles (NCY 0) the pattern is calculated once from the model: no equations are
  // solved and no shift is applied.
  const bool no_cycle = ncy < 1;
  while (c <= std::max(ncy, 1)) {
    Start_Cycle(c, no_cycle ? Pass::No_Cycle : Pass::Cycle, titles, npar);
    if (PCR.Cry == Cry_Profile) Sweep_Profile_Patterns(c, st);
    Calc_Integrated_Patterns(npar);
    if (calc_only) {
      if (Stop_On_Non_Finite(c, 0, 0.0f, false)) return Step_Status::Cycles_Failed;
      break;
    }
    if (no_cycle) {
      if (PCR.Cry == Cry_Profile || Integrated_Data_Read()) Run_Statistics.Chi2_Current = Cycle_Chi2(npar).bragg;
      if (Stop_On_Non_Finite(c, npar, Run_Statistics.Chi2_Current, true)) {
        return Step_Status::Cycles_Failed;
      }
      After_Cycle_Listing();
      // Nothing was solved: no shift and no standard deviation comes out of the matrix.
      Clear_Normal_Equations(npar);
      break;
    }

    if (npar > 0) Write_Screen_Message(" Solving L.S. equations...");
    const Cycle_Chi2_Values values = Cycle_Chi2(npar);
    const float chi2 = values.bragg;
    Run_Statistics.Chi2_Current = chi2;
    // Widths gone negative are met by the singular matrix they make, which keeps the last
    // physical state.
    if (!Negative_Width(st) && Stop_On_Non_Finite(c, npar, chi2, true)) {
      return Step_Status::Cycles_Failed;
    }
    if (PCR.Pcr != 0 && PCR.Cry == Cry_Profile && !Negative_Width(st)) {
      Keep_Refined_Values(st.physical_values);
      st.physical_cycle = c;
      st.physical_chi2 = chi2;
    }
    if (!Track_Chi2(c, values, st)) {
      return Step_Status::Cycles_Failed;
    }
    Apply_Restraints(c, chi2, npar);
    if (!Solve_Normal_Equations(c, chi2, npar, st, writers.kept_state)) {
      return Step_Status::Cycles_Failed;
    }
    Finish_Cycle(c, ncy, list, writers);
    if (Stop_On_Non_Finite(c, npar, chi2, false)) {
      return Step_Status::Cycles_Failed;
    }
    if (ncy < Run_Statistics.Current_Cycle) {
      Write_Message_Value(" Termination forced by user at cycle", c, 0.0f, 1);
      Write_Screen_Message(" The program proceeds with final calculations");
      break;
    }
    const Convergence test = Test_Convergence(c, chi2, npar, st);
    if (test == Convergence::Stop) return Step_Status::Done;
    bool converged = test == Convergence::Converged;
    if (converged && PCR.Cry == Cry_Profile && c < ncy) converged = Converged_On_Final_Positions(c, st);
    if (converged) {
      pass_final = true;
      break;
    }
    ++c;
  }
  if (!calc_only && !no_cycle && Best_State_To_Keep(st)) {
    if (!Take_Back_Best_State(c, titles, npar, st, writers)) return Step_Status::Cycles_Failed;
    pass_final = true;
  }
  End_Cycles(st, c, npar, pass_final, calc_only, no_cycle, list);
  return Step_Status::Done;
}

}  // namespace tarnvale
