// The cycle driver of a refinement run.
#include "cycle/lsq_cycles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "codes/code_items.h"
#include "cycle/cw_profile.h"
#include "cycle/cycle_shifts.h"
#include "cycle/cycle_background.h"
#include "cycle/ed_profile.h"
#include "cycle/normal_matrix.h"
#include "cycle/optimised_modes.h"
#include "cycle/phase_r_factors.h"
#include "profile/peak_shapes.h"
#include "cycle/point_normal_equations.h"
#include "cycle/point_derivatives.h"
#include "cycle/point_sweep.h"
#include "cycle/laue_intensities.h"
#include "cycle/reflection_order.h"
#include "cycle/restraints.h"
#include "cycle/sx_intensities.h"
#include "cycle/sweep_threads.h"
#include "cycle/tof_profile.h"
#include "data/integrated_intensities.h"
#include "cycle/orx_scene.h"
#include "cycle/r_factors.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"
#include "pcr/pcr_writer.h"
#include "setup/lp_factor.h"
#include "base/reflection_code.h"
#include "setup/reflection_sort.h"
#include "sfac/rigid_body_groups.h"
#include "sfac/sf_model.h"
#include "sfac/sf_model_load.h"
#include "base/live_plot.h"
#include "base/parameter_slots.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "base/stop_file_and_clocks.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "pcr/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {

namespace {

bool Active(int n) { return PCR.Pattern_Refined[n] != 0 || PCR.NPATT == 1; }

void Listing(const std::string& line) {
  if (quellix::system::Is_Unit_Connected(Listing_Unit)) quellix::system::Write_Record(Listing_Unit, line);
}

std::string Trimmed_Name(int p) {
  const Refined_Params_Type& rp = Refined_Params;
  if (!Exists(rp.NAMPAR) || p >= static_cast<int>(rp.NAMPAR.size())) return std::to_string(p);
  return std::string(quellix::strings::Trim_Right(rp.NAMPAR[p]));
}

// Row p of RJAC (upper triangle as accumulated) and VX(p), one record per parameter, in the
// format of NPAR reals of g10.3 and one of g14.3.
void List_Normal_Equations(int npar) {
  const std::string fmt = "(" + quellix::system::Write_Format("(i3)", npar) + "g10.3,g14.3)";
  std::vector<float> row(npar);
  for (int p = 1; p <= npar; ++p) {
    for (int q = 1; q <= npar; ++q) row[q - 1] = Refined_Params.RJAC(p, q);
    Listing(quellix::system::Write_Format(fmt, row, Refined_Params.VX[p]));
  }
}

// The Chi2 of a cycle. bragg is the run's Chi2: S_n is the weighted residual sum of the points
// that reflections reach, the points its divisor counts (a sum over every point would inflate the
// Chi2 of a perfect fit by the share of points without peaks). Those points change from cycle to
// cycle with the peak widths and windows, so cycles are compared by all_points, the same sums
// over every point not excluded, a set that stays the same.
struct Cycle_Chi2_Values {
  float bragg = 0.0f, all_points = 0.0f;
};

// The Chi2 of the cycle and the weighted residual total of its profile patterns (the same in
// every pass).
Cycle_Chi2_Values Cycle_Chi2(int npar) {
  Weighted_Residual_Total = 0.0f;
  Cycle_Chi2_Values chi2;
  chi2.bragg = chi2.all_points = Laue_Cycle_Chi2();
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (!Active(n) || Pattern_Integrated(n)) continue;
    Calc_Pattern_Statistics(n);
    const float wn = PCR.W_PAT[n];
    const float ws = wn * static_cast<float>(Pattern_Statistics.Bragg[n].Residual);
    Weighted_Residual_Total += ws;
    chi2.bragg += Pattern_Chi2_Term(n, ws, npar);
    const Agreement_Factors& all = Pattern_Statistics.All[n];
    chi2.all_points += static_cast<float>(wn * all.Residual / std::max(all.Dof, 1.0));
  }
  // Integrated intensities: the chi2 of each phase's observations, weighted by its pattern.
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (!Active(n) || PCR_Patterns[n].Uni == Uni_Laue || !Integrated_Data_Read(n)) continue;
    for (int k = 1; k <= PCR.Nph; ++k) {
      if (!Integrated_Data[k][n].Read) continue;
      Calc_SX_R_Factors(n, k, 2);
      if (std::abs(PCR_Phases[k].Irf[n]) == Irf_Integrated) {
        const float term = PCR.W_PAT[n] * SX_Statistics[k][n].Chi2_Intens;
        chi2.bragg += term;
        chi2.all_points += term;
      }
    }
  }
  return chi2;
}

// The integrated intensities' agreement factors of the cycle.
void Integrated_R_Factors() {
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (!Active(n) || PCR_Patterns[n].Uni == Uni_Laue || !Integrated_Data_Read(n)) continue;
    for (int k = 1; k <= PCR.Nph; ++k)
      if (Integrated_Data[k][n].Read) Calc_SX_R_Factors(n, k, 0);
  }
}

// The backgrounds re-estimated by Fourier filtering after the cycle.
void Fourier_Backgrounds() {
  for (int n = 1; n <= PCR.NPATT; ++n) {
    const PCR_Pattern_Type& pat = PCR_Patterns[n];
    if (!Active(n) || Pattern_Integrated(n) || pat.Nba != 2 || pat.Nba_Sign >= 0) continue;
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
  Calc_Phase_R_Factors(0, 0);
  Fourier_Backgrounds();
}

// The 3-D viewer structure file of every phase after a cycle (Ls2 = 5): the run's code and the
// phase number; a magnetic phase whose tag "magph" j appears in the title of an earlier phase is
// written into that phase's file.
void Write_Phase_Structure_Files() {
  const int nph = std::min(PCR.Nph, PCR_Max_Phases);
  const std::string code(quellix::strings::Trim_Right(Run_File_Names[1]));
  int offset = 0;
  for (int j = 1; j <= nph; ++j) {
    const PCR_Phase_Type& ph = PCR_Phases[j];
    const int jbt = std::abs(ph.Jbt);
    int host = 0;
    if (jbt == Jbt_Magnetic || jbt == Jbt_Conical) {
      const std::string tag = Magnetic_Phase_Tag(j);
      for (int i = 1; i < j && host == 0; ++i) {
        const std::string title = quellix::strings::Fit_Text(PCR_Phases[i].Phase_Name, 164);
        if (title.find(tag) != std::string::npos) host = i;
      }
    }
    int unit = 130 + j;
    ORX_Write_Mode mode = 0;
    if (host > 0) {
      unit = 130 + host;
      mode = host;
    } else {
      const std::string name = code + quellix::system::Write_Format(j <= 9 ? "(i1)" : "(i2)", j) + ".orx";
      quellix::system::Open_Unit(unit, name,
                                 {quellix::system::File_Status::Replace, quellix::system::File_Action::Write});
      mode = jbt == Jbt_Nuclear_Magnetic ? -10 : (jbt == Jbt_Magnetic || jbt == Jbt_Conical) ? -1 : 0;
    }
    if (quellix::system::Is_Unit_Connected(unit)) Write_ORX_File(j, offset, unit, mode);
    offset += std::max(ph.Nat, 0);
  }
  for (int j = 1; j <= nph; ++j)
    if (quellix::system::Is_Unit_Connected(130 + j)) quellix::system::Close_Unit(130 + j);
}

// The U, V, W of the phases that contribute to pattern n, for the warning of a negative width.
std::string Pattern_Widths(int n) {
  std::string text;
  for (int p = 1; p <= std::min(PCR.Nph, PCR_Max_Phases); ++p) {
    const PCR_Phase_Type& ph = PCR_Phases[p];
    if (ph.Contrib[n] == 0) continue;
    text += quellix::system::Write_Format("(a,i2,a,3g12.4)", " (phase", p, ": U, V, W =", ph.PAR(par::U, n),
                                          ph.PAR(par::V, n), ph.PAR(par::W, n)) +
            ")";
  }
  return text;
}

// The state the cycles end in: a negative width met in the last cycle, a pseudo-Voigt mixing
// outside 0..1 at some reflection, a last Chi2 above the lowest of the run by more than 1 % (the
// Chi2 of every point not excluded, the same points in every cycle). Each goes into
// Unsound_End_State as a warning line; Unsound_End_Diverts says whether the state is kept out of
// the control file.
void Check_End_State(const quellix::Slot_Vector<std::uint8_t>& last_negative, float chi2_last, int last_cycle,
                     float chi2_lowest, int lowest_cycle) {
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (!Active(n) || Pattern_Integrated(n)) continue;
    const std::uint8_t flags = last_negative[n];
    if (flags & 1)
      Unsound_End_State.push_back(
          quellix::system::Write_Format("(a,i3)",
                                        " => W A R N I N G: non-physical profile at the end: negative "
                                        "GAUSSIAN FWHM^2 in pattern",
                                        n) +
          Pattern_Widths(n));
    if (flags & 2)
      Unsound_End_State.push_back(
          quellix::system::Write_Format("(a,i3)",
                                        " => W A R N I N G: non-physical profile at the end: negative "
                                        "LORENTZIAN FWHM in pattern",
                                        n));
    int first = 1, nr = 0;
    Reflection_Block(n, Sort_All_Phases, first, nr);
    for (int p = 1; p <= std::min(PCR.Nph, PCR_Max_Phases); ++p) {
      const PCR_Phase_Type& ph = PCR_Phases[p];
      const int npr = ph.Npr[n];
      if (ph.Contrib[n] == 0 || (npr != Npr_Pseudo_Voigt && npr != Npr_Split_PV && npr != Npr_PV_Axial)) continue;
      float lo = 1.0e30f, hi = -1.0e30f;
      for (int k = 1; k <= nr; ++k) {
        if (Decode_Reflection_Code(Refl_Arrays.IREFS(k, n)).phase != p) continue;
        const float eta =
            ph.PAR(par::EtaPV, n) + ph.PAR(par::X, n) * Refl_Arrays.REFS(k, 2, n) +
            (PCR_Patterns[n].Uni == Uni_Energy ? 0.0f : ph.PAR(par::LorStr, n) * Refl_Arrays.REFS(k, 1, n));
        lo = std::min(lo, eta);
        hi = std::max(hi, eta);
      }
      if (lo <= hi && (lo < 0.0f || hi > 1.0f))
        Unsound_End_State.push_back(quellix::system::Write_Format(
            "(a,f8.4,a,f8.4,a,i3,a,i3)", " => W A R N I N G: non-physical profile at the end: eta from", lo, " to", hi,
            " (outside 0..1) for phase", p, " in pattern", n));
    }
  }
  // Every non-physical profile keeps the state out of the control file; a fit that got worse
  // than its best cycle does so from the factor of a fit that got worse than its start.
  Unsound_End_Diverts = !Unsound_End_State.empty();
  if (last_cycle > lowest_cycle && !(1.2f * chi2_lowest > chi2_last)) Unsound_End_Diverts = true;
  if (last_cycle > lowest_cycle && chi2_last > 1.01f * chi2_lowest)
    Unsound_End_State.push_back(quellix::system::Write_Format(
        "(a,g12.5,a,i4,a,g12.5,a,i4)",
        " => W A R N I N G: the fit ended worse than its best cycle: Chi2 (all non-excluded points)", chi2_last,
        " at cycle", last_cycle, " against", chi2_lowest, " at cycle", lowest_cycle));
}

}  // namespace

void Damp_Oscillating_Shifts(float* shifts, quellix::Slot_Vector<float>& previous, quellix::Slot_Vector<bool>& accepted,
                             int npar) {
  for (int p = 1; p <= npar; ++p) {
    const float s = shifts[p];
    const float q = previous[p];
    const bool same_sign = (s < 0.0f) == (q < 0.0f);
    if (!accepted[p] || q == 0.0f || same_sign || std::fabs(s) < 0.75f * std::fabs(q)) {
      previous[p] = s;
      accepted[p] = true;
    } else {
      shifts[p] = 0.5f * s;
    }
  }
}

bool Pattern_Integrated(int n) { return PCR_Patterns[n].Int || (n == 1 && PCR.Cry >= 1); }

// A run whose numbers are no longer finite stops: the first refined parameter whose value or
// deviation is NaN or infinite is named (with the stage of the run), else the cost (the Chi2 of a
// cycle, the R-factor of a search) or a calculated pattern that is not finite. Nothing of the
// state is written: the control file read stays as it was, and the run ends without final output
// (status 3). False when the state is finite.
bool Stop_On_Non_Finite_At(std::string_view stage, int npar, std::string_view cost_name, float cost, bool check_cost) {
  const Refined_Params_Type& rp = Refined_Params;
  std::string reason;
  const int last = std::min<int>(npar, Exists(rp.VALX) ? static_cast<int>(rp.VALX.size()) - 1 : 0);
  for (int p = 1; p <= last && reason.empty(); ++p) {
    const bool value = !std::isfinite(rp.VALX[p]);
    if (value || !std::isfinite(rp.SVALX[p]))
      reason = quellix::system::Write_Format("(a,a,a,a,i4,a)", std::string(stage), " parameter ", Trimmed_Name(p),
                                             " (no.", p, value ? ") is not finite" : ") has a deviation not finite");
  }
  if (reason.empty() && check_cost && !std::isfinite(cost))
    reason = quellix::system::Write_Format("(a,a,a,a)", std::string(stage), " the ", std::string(cost_name),
                                           " is not finite");
  if (reason.empty() && PCR.Cry == Cry_Profile) {
    const Pattern_Arrays_Type& pa = Pattern_Arrays;
    for (int n = 1; n <= PCR.NPATT && reason.empty(); ++n) {
      if (!Active(n) || Pattern_Integrated(n) || !pa.YC_Exists || n > pa.YC.n2) continue;
      const int npts = std::min<int>(PCR_Patterns[n].NPTS, pa.YC.n1);
      for (int i = 1; i <= npts; ++i) {
        if (std::isfinite(pa.YC(i, n))) continue;
        reason = quellix::system::Write_Format("(a,a,i3,a,i7)", std::string(stage), " the calculated pattern", n,
                                               " is not finite at point", i);
        break;
      }
    }
  }
  // The intensities the reflection listings print, as they print them.
  for (int n = 1; n <= PCR.NPATT && reason.empty(); ++n) {
    if (!Active(n) || n > Refl_Arrays.IREFS.n2) continue;
    int slots = 0;
    for (int k = 1; k <= std::min(PCR.Nph, PCR_Max_Phases); ++k) slots += PCR.Phase_Pattern_Count[n][k];
    slots = std::min<int>(slots, Refl_Arrays.IREFS.n1);
    for (int j = 1; j <= slots; ++j) {
      const int k = Decode_Reflection_Code(Refl_Arrays.IREFS(j, n)).phase;
      if (k < 1 || k > std::min(PCR.Nph, PCR_Max_Phases)) continue;
      const Reflection_Intensities r = Final_Reflection_Intensities(n, k, j);
      const Refl_Arrays_Type& ra = Refl_Arrays;
      const bool widths = std::isfinite(ra.REFS(j, 1, n)) && std::isfinite(ra.HALFG(j, n)) &&
                          std::isfinite(ra.HALFL(j, n)) && std::isfinite(ra.GAM(j, n));
      if (widths && std::isfinite(r.Icalc) && std::isfinite(r.Imag) && std::isfinite(r.F2)) continue;
      reason = quellix::system::Write_Format("(a,a,a,i6,a,i3,a,i3,a)", std::string(stage),
                                             widths ? " the intensity" : " the peak width", " of reflection", j,
                                             " of phase", k, " in pattern", n, " is not finite");
      break;
    }
  }
  if (reason.empty()) return false;
  const std::string end =
      " => The run stops: a number of the model is no longer finite; check the values of "
      "the control file";
  for (const std::string& line : {reason, end}) {
    Listing(line);
    Write_Screen_Message(line);
  }
  Set_Run_Error(reason);
  Run_Not_Finite = true;
  return true;
}

bool Stop_On_Non_Finite(int c, int npar, float chi2, bool check_chi2) {
  return Stop_On_Non_Finite_At(quellix::system::Write_Format("(a,i4)", " => At cycle", c), npar, "Chi2", chi2,
                               check_chi2);
}

bool Shift_Convergence_Test() {
  for (int p = 1; p <= PCR.Nph; ++p)
    if (std::abs(PCR_Phases[p].Jbt) == Jbt_Profile_Fixed_Scale) return false;
  return true;
}

float Pattern_Chi2_Term(int n, float weighted_sum, int npar) {
  const int npatt = std::max(PCR.NPATT, 1);
  int dof = Points_With_Reflections[n] - npar / npatt;
  if (dof < 1) {
    Write_Message_Value(" => No degrees of freedom left in pattern (Chi2 taken over one point):", n, 0.0f, 1);
    dof = 1;
  }
  return weighted_sum / static_cast<float>(dof);
}

namespace {

// What the cycles keep from one to the next.
struct Cycle_State {
  quellix::Slot_Vector<float> previous;
  // A parameter is damped only against a shift that was accepted before.
  quellix::Slot_Vector<bool> accepted;  // parameters 1..npar
  float chi2_first = 1.0e38f, chi2_best = 1.0e38f;
  // The lowest Chi2 of the run and its cycle, the last cycle's Chi2 (both over every point not
  // excluded) and the negative-FWHM flags of the last cycle of each pattern (1 Gaussian, 2
  // Lorentzian), for the state the run ends in.
  float chi2_lowest = 1.0e38f, chi2_last = 0.0f;
  int lowest_cycle = 0, last_cycle = 0;
  quellix::Slot_Vector<std::uint8_t> last_negative;
  // Patterns whose reflection windows are ordered again at the next cycle (the windows of cycle 1
  // no longer hold the converged peaks).
  quellix::Slot_Vector<bool> reorder;  // patterns 1..NPATT
  bool negative_fwhm = false;
  // The values of the refined items at the start of the last cycle whose peak widths were all
  // physical, that cycle and its Chi2: the state a singular stop saves.
  std::vector<float> physical_values;
  int physical_cycle = 0;
  float physical_chi2 = 0.0f;
  // In a series, the values of the refined items at the start of the cycle of the lowest Chi2,
  // and whether that cycle's peak widths were all physical.
  std::vector<float> best_values;
  bool best_physical = false;
};

// Whether a width of some pattern went negative in the cycle's sweep.
bool Negative_Width(const Cycle_State& st) {
  for (int n = 1; n <= PCR.NPATT; ++n)
    if (st.last_negative[n] != 0) return true;
  return false;
}

// The values of the refined items (those with a parameter number), in the order of the walk.
void Keep_Refined_Values(std::vector<float>& values) {
  values.clear();
  For_Every_Item([&](const Code_Item& item) {
    if (Number_Of(item.number) != 0) values.push_back(item.value);
  });
}

// Exchanges the values of the refined items with those kept by Keep_Refined_Values.
void Swap_Refined_Values(std::vector<float>& values) {
  std::size_t j = 0;
  For_Every_Item([&](const Code_Item& item) {
    if (Number_Of(item.number) != 0 && j < values.size()) std::swap(item.value, values[j++]);
  });
}

// A run that stops on a singular matrix at cycle c keeps a state in <code>.new, the control file
// read staying as it was: the state it solved from (the start values, or the parameters after
// the shifts of cycle c - 1), unless a peak width of that state went negative; then the last
// state whose widths were all physical, when there was one.
void Keep_Last_Good_State(int c, Cycle_State& st) {
  if (PCR.Pcr == 0) return;
  const bool earlier = Negative_Width(st) && st.physical_cycle > 0;
  const float chi2 = Chi2_Current;
  if (earlier) {
    Swap_Refined_Values(st.physical_values);
    Chi2_Current = st.physical_chi2;
  }
  const int pcr = PCR.Pcr;
  PCR.Pcr = 2;
  const bool written = Write_PCR_File();
  PCR.Pcr = pcr;
  if (earlier) {
    Swap_Refined_Values(st.physical_values);
    Chi2_Current = chi2;
  }
  if (!written) return;
  const std::string file = std::string(quellix::strings::Trim_Right(Run_File_Names[1])) + ".new";
  const std::string line =
      earlier ? quellix::system::Write_Format("(a,i4,a,a)", " => The parameters of cycle", st.physical_cycle,
                                              " (before its shifts), the last with physical peak widths, are saved in ",
                                              file)
              : quellix::system::Write_Format("(a,i4,a,a)", " => The parameters of cycle", c,
                                              " (before its shifts) are saved in ", file);
  Listing(line);
  Write_Screen_Message(line);
}

// Why the matrix of the cycle is singular when a peak width went negative in its sweep: where a
// width is clamped no point depends on its parameters.
void List_Singular_Cause(const Cycle_State& st) {
  for (int n = 1; n <= PCR.NPATT; ++n) {
    const std::uint8_t flags = st.last_negative[n];
    if (flags == 0) continue;
    const std::string line = quellix::system::Write_Format("(a,a,a,i3)", " ==> The matrix is singular because the ",
                                                           (flags & 1) ? "GAUSSIAN FWHM^2" : "LORENTZIAN FWHM",
                                                           " went negative in pattern", n) +
                             ((flags & 1) ? Pattern_Widths(n) : std::string()) +
                             ": a width fixed at 1e-10 does not depend on its parameters";
    Listing(line);
    Write_Screen_Message(line);
  }
}

// Title lines of the cycle headers; the background flags of each pattern are set on the way.
std::vector<std::string> Cycle_Titles() {
  std::vector<std::string> titles;
  titles.push_back("Control file *.pcr: " + std::string(quellix::strings::Trim_Right(Run_File_Names[1])));
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (!Active(n)) continue;
    titles.push_back("Pattern: " + std::to_string(n) + " " + std::string(quellix::strings::Trim_Right(Data_File(n))));
    Set_Background_Flags(n);
  }
  return titles;
}

void Clear_Normal_Equations(int npar) {
  Refined_Params_Type& rp = Refined_Params;
  const std::int64_t ld = rp.RJAC.n1;
  for (int p = 1; p <= npar; ++p) {
    rp.VX[p] = 0.0f;
    std::fill(rp.RJAC.values.begin() + (p - 1) * ld, rp.RJAC.values.begin() + (p - 1) * ld + npar, 0.0f);
  }
}

// What a pass of the sweep calculates: a cycle, the model without cycles (NCY 0), or the state a
// series' fit takes back after its cycles.
enum class Pass { Cycle, No_Cycle, Kept_State };

// The start of a cycle: the caches rebuilt from its parameters, its header, the normal equations
// cleared.
void Start_Cycle(int c, Pass pass, const std::vector<std::string>& titles, int npar) {
  if (pass == Pass::Cycle) Current_Cycle = c;
  // Every per-phase cache of the structure factors is rebuilt from this cycle's parameters.
  Magnetic_Setup_Done.fill(0);
  Modes_Setup_Done.fill(0);
  Objects_Setup_Done.fill(0);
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
  Calc_Laue_Cycle_Terms(npar);
}

// The profile patterns: reflections ordered where needed, backgrounds, and the sweep of every
// point into the calculated pattern and the normal equations.
void Sweep_Profile_Patterns(int c, Cycle_State& st) {
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (!Active(n) || Pattern_Integrated(n)) continue;
    if (c == 1 || PCR.Ias == 1 || st.reorder[n]) {
      st.reorder[n] = false;
      Order_Reflections(n, PCR_Patterns[n].NPTS);
    } else if (const int k = Peak_Left_Window(n)) {
      // The windows of cycle 1 are kept, but not once a peak has moved out of the middle of
      // its own: the points summed would no longer hold it.
      Listing(quellix::system::Write_Format(
          "(a,i6,a,i3,a,i4)", " => Reflection", k, " of pattern", n,
          " has moved by more than a quarter of its window: windows ordered again at cycle", c));
      Order_Reflections(n, PCR_Patterns[n].NPTS);
    }
  }
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (!Active(n) || Pattern_Integrated(n)) continue;
    Points_Computed[n] = 0;
    Points_With_Reflections[n] = 0;
    if (Bkg_Calc_In_Cycle[n]) Calc_Cycle_Background(n);
  }
  Write_Screen_Message("Calculation of Yi for all points + Normal Matrix & Vector...");
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (!Active(n) || Pattern_Integrated(n)) continue;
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
    if (!Active(n) || PCR_Patterns[n].Uni == Uni_Laue || !Integrated_Data_Read(n)) continue;
    if (PCR.Cry == Cry_All_Integrated) {
      if (Integrated_Data[1][n].Itypdata == 2) {
        Write_Screen_Message(" Simulation of flipping ratios");
        quellix::Slots<float, 16> ratios{};
        Simulate_Flipping_Ratios(n, ratios);
      } else {
        Write_Screen_Message(" Simulation of single crystal intensities");
        Simulate_SX_Intensities(n);
      }
      continue;
    }
    bool domains = false;
    for (int k = 1; k <= PCR.Nph; ++k) domains = domains || PCR_Phases[k].N_Domains > 0;
    if (domains) Calc_SX_Intensities_B(n, npar);
    else Calc_SX_Intensities(n, npar);
  }
}

// The cycle's Chi2 against those before (the lowest and the last over every point not excluded);
// false after a strong divergence (the run ends).
bool Track_Chi2(int c, const Cycle_Chi2_Values& values, Cycle_State& st) {
  const float chi2 = values.bragg;
  st.chi2_last = values.all_points;
  st.last_cycle = c;
  if (values.all_points < st.chi2_lowest) {
    st.chi2_lowest = values.all_points;
    st.lowest_cycle = c;
    // The state this Chi2 was calculated from: the values before the cycle's shifts.
    if (Sequential_Mode != 0) {
      st.best_physical = !Negative_Width(st);
      if (st.best_physical) Keep_Refined_Values(st.best_values);
    }
  }
  if (c == 1) {
    st.chi2_first = chi2;
    if (Chi2_Initial < 1.0e-4f) Chi2_Initial = chi2;
  } else if (chi2 > 5000.0f * st.chi2_first) {
    Listing(quellix::system::Write_Format("(a,i4)", " ==> Strong DIVERGENCE!!, at cycle no.:", c));
    Listing("  -> Please, fix some parameters in order to determine the origin of divergence");
    Listing("  -> Check wrong box constraints, 0-initial values, etc");
    Listing(quellix::system::Write_Format("(a,g14.6)", " => Chi2_Previous: ", st.chi2_first));
    Listing(quellix::system::Write_Format("(a,g14.6)", " => Chi2__Current: ", chi2));
    Write_Message_Value("==> Strong DIVERGENCE!!, at cycle no.:", c, 0.0f, 1);
    Write_Screen_Message("==> Please, fix some parameters in order to determine the origin of divergence");
    Write_Screen_Message("==> Check wrong box constraints, 0-initial values, etc");
    Show_Stop_Warning("Unrecoverable divergence!! ", 0);
    Write_Screen_Message("WARNING: Abnormal end, final calculations and writing...");
    return false;
  }
  return true;
}

// The restraints added to the normal equations, listed as the Mat switch asks.
void Apply_Restraints(int c, float chi2, int npar) {
  Refined_Params_Type& rp = Refined_Params;
  if (PCR.Any_Soft_Constraints) Apply_Soft_Restraints(chi2);
  if (PCR.Mat == 3 && npar > 0) {
    const std::string title = quellix::system::Write_Format(
        "(a,i4)", " => LSQ matrix and vector before applying restraints and inversion at cycle:", c);
    Listing(title);
    Write_Screen_Message(title);
    List_Normal_Equations(npar);
  }
  if (PCR.NLI > 0) Apply_Linear_Restraints(chi2);
  if (PCR.Mat == 3 && npar > 0) {
    Listing(quellix::system::Write_Format("(a,i4)", " => LSQ matrix and vector before inversion at cycle:", c));
    List_Normal_Equations(npar);
  }
  if (PCR.Mat == 2 && npar > 0) {
    Listing(quellix::system::Write_Format("(a,i4)", " => Diagonal of LSQ matrix before inversion at cycle:", c));
    std::string line;
    for (int p = 1; p <= npar; ++p) line += quellix::system::Write_Format("(i4,a,g12.4)", p, ":", rp.RJAC(p, p));
    Listing(line);
  }
}

// The normal equations solved: the matrix inverted and scaled by Chi2, the shifts damped where
// they oscillate. False for a singular matrix (the last good state is kept and the run ends).
bool Solve_Normal_Equations(int c, float chi2, int npar, Cycle_State& st) {
  Refined_Params_Type& rp = Refined_Params;
  if (npar == 0) {
    Condition_Number = 0.0f;
    return true;
  }
  for (int p = 1; p <= npar; ++p)
    for (int q = p + 1; q <= npar; ++q) rp.RJAC(q, p) = rp.RJAC(p, q);
  for (int p = 1; p <= npar; ++p) {
    if (rp.RJAC(p, p) < 1.0e-30f) {
      const std::string name = Trimmed_Name(p);
      Listing(quellix::system::Write_Format("(a,i4,a,a)", " ==> Singular matrix!!, problem with parameter no.:", p,
                                            " ->", name));
      Write_Message_Value(" ==> Singular matrix!!, problem with " + name + " no.:", p, 0.0f, 1);
      if (Negative_Width(st)) {
        List_Singular_Cause(st);
      } else {
        const std::string line =
            " ==> The matrix is singular because no calculated point depends on " + name + " (its derivatives are 0)";
        Listing(line);
        Write_Screen_Message(line);
      }
      Show_Stop_Warning(" Singular Matrix!! ", 0);
      Keep_Last_Good_State(c, st);
      return false;
    }
  }
  if (const int p = Invert_Normal_Matrix(rp.RJAC, rp.VX, npar, Condition_Number)) {
    // The column of parameter p depends on the others: name it with the one it goes with.
    const Column_Correlation with = Most_Correlated_Column(rp.RJAC, npar, p);
    const std::string line =
        with.q > 0 ? quellix::system::Write_Format("(a,a,a,a,a,f8.5)", " ==> Singular matrix!!, parameters ",
                                                   Trimmed_Name(p), " and ", Trimmed_Name(with.q),
                                                   ": correlation of their columns ", with.correlation)
                   : " ==> Singular matrix!!, problem with parameter " + Trimmed_Name(p);
    Listing(line);
    Write_Screen_Message(line);
    List_Singular_Cause(st);
    Show_Stop_Warning(" Singular Matrix!! ", 0);
    Keep_Last_Good_State(c, st);
    return false;
  }
  const float f = std::max(1.0f, chi2);
  for (int p = 1; p <= npar; ++p)
    for (int q = 1; q <= npar; ++q) rp.RJAC(p, q) *= f;
  Damp_Oscillating_Shifts(rp.VX.data(), st.previous, st.accepted, npar);
  return true;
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
    integrated = integrated || (Active(n) && PCR_Patterns[n].Uni != Uni_Laue && Integrated_Data_Read(n));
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
                 Calc_Phase_R_Factors(0, 0);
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
void Finish_Cycle(int c, int ncy, const Cycle_Lister& list) {
  Write_Message_Value(" Writing results for cycle", c, 0.0f, 1);
  // The pattern statistics are those the cycle's Chi2 made.
  const Cycle_Shift_Record& shifts = Apply_Cycle_Shifts(c, Cycle_Pass::Cycle, true);
  List_And_After(list, shifts);
  const int ls2 = PCR_Patterns[1].Ls2;
  if (ls2 == 4 || ls2 == -4) Update_Live_Plot(c);
  if (ls2 == 5) Write_Phase_Structure_Files();
  if (ls2 == -4) Check_Stop_File(Current_Cycle, PCR.NCY);
  if (Finish_Asked_By_User && Current_Cycle <= ncy) {
    Current_Cycle = ncy + 1;
    Listing(quellix::system::Write_Format("(a,i6)", " => Finish asked by the user (Exit chosen) after cycle", c));
  }
}

enum class Convergence { Go_On, Converged, Stop };

// The convergence test: every shift within Eps of its deviation when the shift test is on (with
// Dum 2 a Chi2 that rises stops the run), else a Chi2 that no longer moves.
Convergence Test_Convergence(int c, float chi2, int npar, Cycle_State& st) {
  const Refined_Params_Type& rp = Refined_Params;
  if (!Shift_Convergence_Test()) {
    if (std::fabs(st.chi2_best - chi2) > 0.001f) {
      st.chi2_best = chi2;
      return Convergence::Go_On;
    }
    return Convergence::Converged;
  }
  if (PCR.Dum == 2) {
    if (st.chi2_best - chi2 > 0.0f) {
      st.chi2_best = chi2;
    } else {
      Write_Message_Value(" STOP at cycle", c, 0.0f, 1);
      Write_Screen_Message(" because of divergence");
      Show_Stop_Warning(" STOP because of divergence", 1);
      return Convergence::Stop;
    }
  }
  if (npar < 1) return Convergence::Converged;
  int m = 1;
  float rmax = -1.0f, rm = 0.0f;
  for (int p = 1; p <= npar; ++p) {
    const float r = rp.VX[p] / std::max(PCR.Eps * std::sqrt(std::fabs(rp.RJAC(p, p))), 1.0e-7f);
    if (std::fabs(r) > rmax) {
      rmax = std::fabs(r);
      rm = r;
      m = p;
    }
  }
  if (rmax <= 1.0f) return Convergence::Converged;
  Write_Screen_Message(" Conv. not yet reached -> [Max] Shift(" + Trimmed_Name(m) +
                       ")/(eps*Sigma)=" + quellix::system::Write_Format("(f10.2)", rm) + " abs> 1");
  return Convergence::Go_On;
}

// A fit converged on what the start values fixed is the fit of those: the intensity factors
// (Lorentz-polarisation) of the start positions, and windows of an earlier ordering that may
// cut a peak short. The same model read again would refine elsewhere. When the factors have
// moved by more than 2e-4, or a window no longer holds its peak (cut short by more than 1 % of
// its width), they are brought to the converged positions and the cycles go on. Returns whether
// the fit stays converged.
bool Converged_On_Final_Positions(int c, Cycle_State& st) {
  bool converged = true;
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (!Active(n) || Pattern_Integrated(n)) continue;
    const float moved = Refresh_Intensity_Factors(n);
    if (moved > 2.0e-4f) {
      Listing(quellix::system::Write_Format("(a,i3,a,f8.4,a,i4)", " => Intensity factors of pattern", n,
                                            " brought to the converged positions (largest change", 100.0f * moved,
                                            " %) after cycle", c));
      converged = false;
    }
    if (PCR.Ias == 1) continue;
    if (const int k = Window_Outgrown(n, 0.01f)) {
      Listing(quellix::system::Write_Format("(a,i6,a,i3,a,i4)", " => Reflection", k, " of pattern", n,
                                            " has outgrown its window: windows ordered again after cycle", c));
      st.reorder[n] = true;
      converged = false;
    }
  }
  if (!converged)
    Write_Screen_Message(" => Converged on the start positions' intensity factors or windows: cycles go on");
  return converged;
}

// Whether a series' fit ended worse than its best cycle (by more than 1 % in the Chi2 of every
// point not excluded) whose state was physical.
bool Best_State_To_Keep(const Cycle_State& st) {
  return Sequential_Mode != 0 && PCR.Cry == Cry_Profile && st.last_cycle > st.lowest_cycle &&
         st.chi2_last > 1.01f * st.chi2_lowest && st.best_physical && !st.best_values.empty();
}

// A series' fit that ended worse than its best cycle goes back to that cycle's state (its
// parameters before its shifts), the result of the pattern and the start of the next: the
// patterns are calculated again from it and the equations solved for its standard deviations,
// no shift applied. False on a singular matrix (the run ends as on any).
bool Take_Back_Best_State(int c, const std::vector<std::string>& titles, int npar, Cycle_State& st) {
  const std::string line = quellix::system::Write_Format(
      "(a,g12.5,a,i4,a,g12.5,a,i4,a)", " => W A R N I N G: the fit ended worse than its best cycle: Chi2", st.chi2_last,
      " at cycle", st.last_cycle, " against", st.chi2_lowest, " at cycle", st.lowest_cycle,
      ": the parameters of that cycle (before its shifts) are kept");
  Listing(line);
  Write_Screen_Message(line);
  Swap_Refined_Values(st.best_values);
  Start_Cycle(c, Pass::Kept_State, titles, npar);
  Sweep_Profile_Patterns(c, st);
  Calc_Integrated_Patterns(npar);
  const Cycle_Chi2_Values values = Cycle_Chi2(npar);
  Chi2_Current = values.bragg;
  Apply_Restraints(c, values.bragg, npar);
  if (!Solve_Normal_Equations(c, values.bragg, npar, st)) return false;
  for (int p = 1; p <= npar; ++p) Refined_Params.VX[p] = 0.0f;
  st.chi2_last = values.all_points;
  st.last_cycle = st.lowest_cycle;
  Kept_Best_Cycle = st.lowest_cycle;
  Kept_Best_State_Line = line;
  return true;
}

// After the cycles: the final pass, the live plot of a calculated pattern, the warnings and the
// state the run ends in.
void End_Cycles(const Cycle_State& st, int c, int npar, bool pass_final, bool calc_only, bool no_cycle,
                const Cycle_Lister& list) {
  const int ncy = PCR.NCY;
  if (pass_final || (ncy >= 1 && npar == 0 && !calc_only && c <= ncy)) {
    for (int p = 1; p <= npar; ++p) Refined_Params.VX[p] = 0.0f;
    Current_Cycle = ncy;
    Setup_Done_Flag.fill(0);  // rigid-body groups regenerated from the last shifts
    if (PCR.Cry == Cry_Profile || Integrated_Data_Read()) Chi2_Current = Cycle_Chi2(npar).bragg;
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
    for (const std::string& line : Unsound_End_State) {
      Listing(line);
      Write_Screen_Message(line);
    }
  }
  Write_Screen_Message("Normal end, final calculations and writing...");
}

}  // namespace

Step_Status Run_LSQ_Cycles(int npar, const Cycle_Lister& list) {
  Refined_Params_Type& rp = Refined_Params;
  const int ncy = PCR.NCY;
  Point_Deriv.Bind(rp.DERIV.data(), std::max(Run_Dimensions.MaxPARAM, npar));
  Prepare_CW_Ring();
  // The time-of-flight ring serves the time-of-flight patterns alone.
  bool tof = false;
  for (int n = 1; n <= PCR.NPATT; ++n) tof = tof || PCR_Patterns[n].Uni == Uni_TOF;
  if (tof) Prepare_TOF_Ring();
  Clear_Measured_Shares();
  Unsound_End_State.clear();
  Unsound_End_Diverts = false;
  Kept_Best_Cycle = 0;
  Kept_Best_State_Line.clear();
  const std::vector<std::string> titles = Cycle_Titles();

  Cycle_State st;
  st.previous.Resize(npar, 0.0f);
  st.accepted.Resize(npar);
  st.last_negative.Resize(PCR.NPATT, 0);
  st.reorder.Resize(PCR.NPATT);
  if (PCR.Cry == Cry_Profile) {
    for (int n = 1; n <= PCR.NPATT; ++n)
      if (Active(n) && !Pattern_Integrated(n)) Keep_Intensity_Factor_Positions(n);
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
      if (PCR.Cry == Cry_Profile || Integrated_Data_Read()) Chi2_Current = Cycle_Chi2(npar).bragg;
      if (Stop_On_Non_Finite(c, npar, Chi2_Current, true)) {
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
    Chi2_Current = chi2;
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
    if (!Solve_Normal_Equations(c, chi2, npar, st)) {
      return Step_Status::Cycles_Failed;
    }
    Finish_Cycle(c, ncy, list);
    if (Stop_On_Non_Finite(c, npar, chi2, false)) {
      return Step_Status::Cycles_Failed;
    }
    if (ncy < Current_Cycle) {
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
    if (!Take_Back_Best_State(c, titles, npar, st)) return Step_Status::Cycles_Failed;
    pass_final = true;
  }
  End_Cycles(st, c, npar, pass_final, calc_only, no_cycle, list);
  return Step_Status::Done;
}

}  // namespace tarnvale
