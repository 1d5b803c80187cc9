// The cycle driver of a refinement run.
#include "cycle/lsq_cycles.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <span>
#include <string>
#include <thread>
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
#include "cycle/laue_intensities.h"
#include "cycle/reflection_order.h"
#include "cycle/restraints.h"
#include "cycle/sx_intensities.h"
#include "cycle/tof_profile.h"
#include "data/integrated_intensities.h"
#include "cycle/orx_scene.h"
#include "cycle/r_factors.h"
#include "profiles/pseudo_voigt.h"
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
#include "system/threads.h"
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

void Sweep_Pattern_Points_CW(int n, int& gauss_flag, int& lorentz_flag) {
  // The routine pair of the pattern's calculation mode.
  void (*reflection_params)(int, int, int&, int&) = Calc_Reflection_Params_CW;
  void (*profile_points)(int, int, float, int, int) = Calc_Profile_Points_CW;
  switch (Pattern_Family(n)) {
    case CW_Family::Fast_Nuclear:
      reflection_params = Calc_Reflection_Params_Opt;
      profile_points = Calc_Profile_Points_Opt;
      break;
    case CW_Family::Pseudo_Voigt:
      reflection_params = Calc_Reflection_Params_PV;
      profile_points = Calc_Profile_Points_PV;
      break;
    case CW_Family::General: break;
  }
  Sweep_Pattern_Points(n, reflection_params, profile_points, gauss_flag, lorentz_flag);
}

namespace {

int Requested_Sweep_Threads = 0;

constexpr auto Spin_Time = std::chrono::microseconds(1000);
constexpr auto Busy_Spin_Time = std::chrono::microseconds(50);

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// True when ready() came true within Spin_Time (see Sweep_Pool).
template <class Ready>
bool Watch(Ready ready) {
  const auto start = std::chrono::steady_clock::now();
  const auto busy_until = start + Busy_Spin_Time, until = start + Spin_Time;
  for (;;) {
    for (int j = 0; j < 64; ++j) {
      if (ready()) return true;
      Pause();
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return ready();
    if (now >= busy_until) std::this_thread::yield();
  }
}

// Threads kept for the sweeps of a run: each keeps its own point state and the divergence
// set-ups of the reflections it met, from sweep to sweep. A cycle hands its threads a job
// several times within a few milliseconds, the serial work between two of them lasting up to a
// few hundred microseconds, so a thread that has finished one watches for the next for a moment
// (Spin_Time) before it sleeps, and the run's thread watches for the last job's end the same
// way: a sleeping thread takes tens of microseconds to wake, and the run's thread pays for
// waking the others. Past the first Busy_Spin_Time a watching thread yields its core between
// looks, so that on a loaded machine the watch gives way to the work of others. What the jobs
// compute does not depend on whether a thread watched or slept.
class Sweep_Pool {
 public:
  // Runs job(0) on this thread and job(1) .. job(count - 1) on kept threads, and returns when
  // all have returned. With every false, a job that takes its work from a queue until it is
  // empty: the kept threads that have not come to it by the time job(0) returns (a thread the
  // machine's load keeps away, or one still waking) leave it, there being no work left for
  // them, and the job ends with those that came.
  void Run(int count, const std::function<void(int)>& job, bool every = true) {
    while (static_cast<int>(threads_.size()) < count - 1) {
      const int id = static_cast<int>(threads_.size()) + 1;
      threads_.emplace_back([this, id] { Loop(id); });
    }
    job_ = &job;
    const std::uint64_t handover = Next_Handover(handover_.load(std::memory_order_relaxed), count - 1);
    seats_.store(Seats(handover >> Count_Bits, count - 1, 0), std::memory_order_relaxed);
    {
      // Under the lock, so that a thread about to sleep either sees the new job or is woken.
      std::lock_guard<std::mutex> guard(lock_);
      handover_.store(handover, std::memory_order_release);
    }
    start_.notify_all();
    job(0);
    if (!every) seats_.fetch_and(~(Seat_Mask << Seat_Bits), std::memory_order_acq_rel);  // no one joins now
    auto ended = [&] { return (seats_.load(std::memory_order_acquire) & Free_And_Busy) == 0; };
    if (!Watch(ended)) {
      std::unique_lock<std::mutex> guard(lock_);
      done_.wait(guard, ended);
    }
    job_ = nullptr;
  }

 private:
  // The handover word: the job's serial number above, the number of kept threads it takes below.
  static constexpr int Count_Bits = 20;
  static std::uint64_t Next_Handover(std::uint64_t last, int active) {
    return ((last >> Count_Bits) + 1) << Count_Bits | static_cast<std::uint64_t>(active);
  }
  // The seats of the job: its serial number (that of the handover, its low bits) above, the kept
  // threads that may still take it up in the middle, those at work on it below. A thread takes
  // a seat of the job it was handed only, and once.
  static constexpr int Seat_Bits = 20;
  static constexpr std::uint64_t Seat_Mask = (std::uint64_t{1} << Seat_Bits) - 1;
  static constexpr std::uint64_t Free_And_Busy = (std::uint64_t{1} << (2 * Seat_Bits)) - 1;
  static std::uint64_t Seats(std::uint64_t serial, int free, int busy) {
    return serial << (2 * Seat_Bits) | static_cast<std::uint64_t>(free) << Seat_Bits | static_cast<std::uint64_t>(busy);
  }
  // Takes a free seat of the job of the given serial number; false when it has none left (or
  // a later job has come).
  bool Take_Seat(std::uint64_t serial) {
    const std::uint64_t own = serial & ((std::uint64_t{1} << (64 - 2 * Seat_Bits)) - 1);
    std::uint64_t s = seats_.load(std::memory_order_acquire);
    for (;;) {
      if (s >> (2 * Seat_Bits) != own || ((s >> Seat_Bits) & Seat_Mask) == 0) return false;
      if (seats_.compare_exchange_weak(s, s - (std::uint64_t{1} << Seat_Bits) + 1, std::memory_order_acq_rel))
        return true;
    }
  }
  void Loop(int id) {
    std::uint64_t seen = 0;
    for (;;) {
      auto fresh = [&] { return handover_.load(std::memory_order_acquire) != seen; };
      if (!Watch(fresh)) {
        std::unique_lock<std::mutex> guard(lock_);
        start_.wait(guard, fresh);
      }
      seen = handover_.load(std::memory_order_acquire);
      const int active = static_cast<int>(seen & ((std::uint64_t{1} << Count_Bits) - 1));
      // job_ stays as it is until every thread at work on the job has returned.
      if (id > active || !Take_Seat(seen >> Count_Bits)) continue;
      (*job_)(id);
      if (((seats_.fetch_sub(1, std::memory_order_acq_rel) - 1) & Free_And_Busy) == 0) {
        std::lock_guard<std::mutex> guard(lock_);
        done_.notify_all();
      }
    }
  }
  std::vector<std::thread> threads_;
  std::mutex lock_;
  std::condition_variable start_, done_;
  const std::function<void(int)>* job_ = nullptr;
  std::atomic<std::uint64_t> handover_{0};
  std::atomic<std::uint64_t> seats_{0};
};

// Never destroyed: a run may end (std::exit) from any thread, with the kept threads waiting. A
// child forked from the run (a test's death test) has none of the kept threads: it makes a pool
// of its own at its first job, the parent's left as it was.
Sweep_Pool* Current_Pool = nullptr;  // the run's thread only
Sweep_Pool& Pool() {
  static const bool watched = pthread_atfork(nullptr, nullptr, [] { Current_Pool = nullptr; }) == 0;
  (void)watched;
  if (Current_Pool == nullptr) Current_Pool = new Sweep_Pool;
  return *Current_Pool;
}

// A thread kept beside the sweeps' threads for one task at a time that the run's thread hands
// over and goes on with its own work (which may give the sweeps' threads jobs of their own) until
// it asks for the task's end: the cycle listing, written while the others compute the phase
// R-factors. Like the sweeps' threads it watches for its next task a moment before it sleeps;
// where it has not taken the task up by then (the machine's load keeping it away), the run's
// thread does it itself.
class Side_Worker {
 public:
  void Start(const std::function<void()>& task) {
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    task_ = &task;
    error_ = nullptr;
    done_.store(false, std::memory_order_relaxed);
    taken_.store(false, std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> guard(lock_);
      handover_.fetch_add(1, std::memory_order_release);
    }
    start_.notify_one();
  }
  // The task done here unless the thread beside has taken it up, else its end waited for; what
  // it threw is thrown again.
  void Finish() {
    if (!taken_.exchange(true, std::memory_order_acq_rel)) {
      const std::function<void()>& task = *task_;
      task_ = nullptr;
      task();
      return;
    }
    auto finished = [&] { return done_.load(std::memory_order_acquire); };
    if (!Watch(finished)) {
      std::unique_lock<std::mutex> guard(lock_);
      end_.wait(guard, finished);
    }
    task_ = nullptr;
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  }

 private:
  void Loop() {
    std::uint64_t seen = 0;
    for (;;) {
      auto fresh = [&] { return handover_.load(std::memory_order_acquire) != seen; };
      if (!Watch(fresh)) {
        std::unique_lock<std::mutex> guard(lock_);
        start_.wait(guard, fresh);
      }
      seen = handover_.load(std::memory_order_acquire);
      if (taken_.exchange(true, std::memory_order_acq_rel)) continue;  // done by the run's thread
      try {
        (*task_)();
      } catch (...) {
        error_ = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> guard(lock_);
        done_.store(true, std::memory_order_release);
      }
      end_.notify_one();
    }
  }
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable start_, end_;
  const std::function<void()>* task_ = nullptr;
  std::exception_ptr error_;
  std::atomic<std::uint64_t> handover_{0};
  std::atomic<bool> taken_{true}, done_{false};
};

// Never destroyed, and made afresh in a forked child, as the pool.
Side_Worker* Current_Side_Worker = nullptr;  // the run's thread only
Side_Worker& Side() {
  static const bool watched = pthread_atfork(nullptr, nullptr, [] { Current_Side_Worker = nullptr; }) == 0;
  (void)watched;
  if (Current_Side_Worker == nullptr) Current_Side_Worker = new Side_Worker;
  return *Current_Side_Worker;
}

// Threads of the sweep's count taken by a task beside the run's thread (Run_Beside).
int Threads_Beside = 0;

// side() on the thread beside while this thread runs main(), whose jobs then take one thread
// fewer, so that no more threads work than the sweeps' count; returns when both have returned
// (an exception of either thrown again here, main's first). On one thread, side() then main().
void Run_Beside(const std::function<void()>& side, const std::function<void()>& main) {
  if (Sweep_Thread_Count() < 2) {
    side();
    main();
    return;
  }
  Side().Start(side);
  ++Threads_Beside;
  std::exception_ptr error;
  try {
    main();
  } catch (...) {
    error = std::current_exception();
  }
  --Threads_Beside;
  try {
    Side().Finish();
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  if (error) std::rethrow_exception(error);
}

// job(0) on this thread and job(id) on each kept thread of count that comes to it before job(0)
// has returned: for a job whose threads take its work from a queue until it is empty, so that
// it does not wait for a thread the machine's load keeps away.
void Run_Sweep_Queue(int count, const std::function<void(int)>& job) {
  if (count <= 1) {
    job(0);
    return;
  }
  Pool().Run(count, job, false);
}

// The points in blocks (Sweep_Block_Points), each block summed by the thread that takes it with
// its terms of the normal equations recorded; the records are then added to VX and RJAC in the
// order of the points, exactly as a sweep on one thread adds them: the result does not depend
// on the threads. The records of a sweep's blocks, kept from sweep to sweep (sweeps start on the
// run's thread only):
std::vector<Point_Terms_Record>& Sweep_Records() {
  static std::vector<Point_Terms_Record> records;
  return records;
}

// Blocks from .. to - 1 of the list summed on the sweep's threads, each into its record.
void Sum_Sweep_Blocks(int n, Profile_Points_Routine points, std::span<const Sweep_Point> list, std::size_t from,
                      std::size_t to, bool by_reflections) {
  if (to <= from) return;
  const int max_param = std::max(Run_Dimensions.MaxPARAM, Refined_Count());
  const std::size_t blocks = to - from;
  std::vector<Point_Terms_Record>& records = Sweep_Records();
  const int threads = static_cast<int>(std::min<std::size_t>(Sweep_Thread_Count(), blocks));
  // The blocks taken by the threads heaviest first (the most point-reflection pairs; the peaks
  // widen and crowd towards the end of a pattern), so that the last ones taken are short: the
  // records are added in the order of the points whatever the order they were made in.
  static std::vector<std::size_t> order;
  static std::vector<std::int64_t> pairs;
  order.resize(blocks);
  pairs.resize(blocks);
  for (std::size_t b = 0; b < blocks; ++b) {
    std::int64_t sum = 0;
    const std::size_t begin = (from + b) * Sweep_Block_Points;
    for (std::size_t j = begin; j < std::min(list.size(), begin + Sweep_Block_Points); ++j)
      if (list[j].first > 0) sum += list[j].last - list[j].first + 1;
    pairs[b] = sum;
  }
  for (std::size_t b = 0; b < blocks; ++b) order[b] = b;
  std::stable_sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) { return pairs[a] > pairs[b]; });

  std::atomic<std::size_t> next{0};
  std::mutex lock;
  std::exception_ptr error;
  const std::function<void(int)> work = [&](int id) {
    if (id > 0 && Point_Deriv.mark.Last() != max_param) {
      thread_local quellix::Slot_Vector<float> dense;
      dense.Resize(max_param, 0.0f);
      Point_Deriv.Bind(dense.data(), max_param);
    }
    thread_local std::array<float, Sweep_Block_Points> block_x;
    try {
      for (std::size_t t = next.fetch_add(1); t < blocks; t = next.fetch_add(1)) {
        const std::size_t b = from + order[t];
        Point_Record = &records[b];
        const std::size_t begin = b * Sweep_Block_Points;
        const std::size_t end = std::min(list.size(), begin + Sweep_Block_Points);
        // The block's positions, so that a shape can take a reflection at the points ahead too.
        for (std::size_t j = begin; j < end; ++j) block_x[j - begin] = Pattern_Arrays.TXV(list[j].i, n);
        if (by_reflections) {
          Calc_Profile_Block_CW(n, std::span<const Sweep_Point>(list.data() + begin, end - begin), block_x.data());
        } else {
          for (std::size_t j = begin; j < end; ++j) {
            const Sweep_Point& e = list[j];
            Profile_Point_State.Points_Ahead = std::span<const float>(block_x.data() + (j - begin), end - j);
            points(e.i, n, block_x[j - begin], e.first, e.last);
          }
          Profile_Point_State.Points_Ahead = {};
        }
        Point_Record = nullptr;
        Prepare_Point_Terms(records[b]);
      }
    } catch (...) {
      Point_Record = nullptr;
      Profile_Point_State.Points_Ahead = {};
      next = blocks;
      std::lock_guard<std::mutex> guard(lock);
      if (!error) error = std::current_exception();
    }
  };
  Run_Sweep_Queue(threads, work);
  // DERIV held the last point this thread summed, which depends on the threads: it is left
  // cleared instead.
  Point_Deriv.Clear();
  if (error) std::rethrow_exception(error);
}

// The records of blocks 0 .. blocks - 1 into VX and RJAC, in as many shares of the columns as
// the sweep has threads, each share taken by one thread through every record in order.
void Add_Sweep_Records(std::size_t blocks) {
  if (blocks == 0) return;
  const int threads = static_cast<int>(std::min<std::size_t>(Sweep_Thread_Count(), blocks));
  const std::vector<Point_Terms_Record>& records = Sweep_Records();
  Run_Sweep_Blocks(threads, [&](int part) { Add_Point_Terms_Part(records.data(), blocks, part, threads); });
}

// Reflections per block of a parallel reflection pass: 16 floats of a reflection table fill a
// cache line, so that two threads seldom write into the same line.
constexpr int Reflection_Block_Size = 16;

// What a thread of a reflection pass keeps: the width lines of its reflections in the order it
// met them and the flags it raised.
struct Reflection_Thread_State {
  std::vector<CW_Width_Warning> warnings;
  int gauss = 0, lorentz = 0;
};

// The parameters of reflections first..last of pattern n on the sweep's threads, in blocks of
// the reflection tables' cache lines. A reflection's values, ring slot and derivative row depend
// on it alone (the ring holds a slot for each of them); each thread sums the structure factors'
// derivatives into a row of its own, and the run's thread leaves DERIV cleared as one pass over
// the reflections leaves it. A thread packs the rows of a block as soon as it has made them,
// while they are in its cache (Pack_CW_Row_Range; the packing begun and the layouts numbered by
// the caller). The width lines are then written in the order of the reflections and the flags
// raised as one pass raises them.
void Reflection_Blocks(int n, Reflection_Params_Routine params, int first, int last, int& gauss_flag,
                       int& lorentz_flag) {
  if (last < first) return;
  const int block0 = (first - 1) / Reflection_Block_Size;
  const int blocks = (last - 1) / Reflection_Block_Size - block0 + 1;
  const int threads = std::min(Sweep_Thread_Count(), blocks);
  // Kept from pass to pass (passes start on the run's thread only).
  static std::vector<Reflection_Thread_State> state;
  static std::vector<CW_Width_Warning> lines;
  if (static_cast<int>(state.size()) < threads) state.resize(threads);
  for (Reflection_Thread_State& t : state) {
    t.warnings.clear();
    t.gauss = t.lorentz = 0;
  }
  quellix::Slot_Vector<float>& deriv = Refined_Params.DERIV;
  const int npar = Refined_Count();
  if (npar > 0) std::fill(deriv.data(), deriv.data() + npar + 1, 0.0f);

  std::atomic<int> next{0};
  std::mutex lock;
  std::exception_ptr error;
  const std::function<void(int)> work = [&](int id) {
    Reflection_Thread_State& t = state[id];
    if (id > 0) {
      thread_local quellix::Slot_Vector<float> row;
      if (row.size() != deriv.size()) row.Resize(deriv.Last(), 0.0f);
      Thread_Deriv_Row = &row;
    }
    Keep_CW_Width_Warnings(&t.warnings);
    try {
      for (int b = next.fetch_add(1); b < blocks; b = next.fetch_add(1)) {
        const int from = std::max(first, (block0 + b) * Reflection_Block_Size + 1);
        const int to = std::min(last, (block0 + b + 1) * Reflection_Block_Size);
        for (int k = from; k <= to; ++k) params(k, n, t.gauss, t.lorentz);
        Pack_CW_Row_Range(from, to);
      }
    } catch (...) {
      next = blocks;
      std::lock_guard<std::mutex> guard(lock);
      if (!error) error = std::current_exception();
    }
    Keep_CW_Width_Warnings(nullptr);
    Thread_Deriv_Row = nullptr;
  };
  Run_Sweep_Queue(threads, work);
  if (error) std::rethrow_exception(error);
  lines.clear();
  for (int t = 0; t < threads; ++t) {
    lines.insert(lines.end(), state[t].warnings.begin(), state[t].warnings.end());
    if (state[t].gauss != 0) gauss_flag = state[t].gauss;
    if (state[t].lorentz != 0) lorentz_flag = state[t].lorentz;
  }
  // A reflection's lines are all met by one thread, in their order.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const CW_Width_Warning& a, const CW_Width_Warning& b) { return a.k < b.k; });
  for (const CW_Width_Warning& w : lines) Write_CW_Width_Warning(w);
}

}  // namespace

std::vector<Sweep_Step> Plan_Sweep_Steps(std::span<const Sweep_Point> list, int maxo) {
  std::vector<Sweep_Step> steps;
  const std::size_t blocks = (list.size() + Sweep_Block_Points - 1) / Sweep_Block_Points;
  constexpr int none = std::numeric_limits<int>::max();
  // The lowest and highest reflection block b meets (none and 0 where it meets none).
  auto span_of = [&](std::size_t b) {
    std::pair<int, int> s{none, 0};
    for (std::size_t j = b * Sweep_Block_Points; j < std::min(list.size(), (b + 1) * Sweep_Block_Points); ++j)
      if (list[j].first > 0) s = {std::min(s.first, list[j].first), std::max(s.second, list[j].last)};
    return s;
  };
  // Whether reflections low .. high are read and done + 1 .. high computed with a slot each.
  auto fits = [&](int done, int low, int high) {
    const int top = std::max(done, high);
    return low == none || static_cast<std::int64_t>(top) - std::min(low, done + 1) + 1 <= maxo;
  };
  int done = 0;
  std::size_t b = 0;
  while (b < blocks) {
    Sweep_Step step{.computed = done, .compute = done, .from = b, .to = b, .low = none, .high = 0};
    auto [low, high] = span_of(b);
    // Reflections before the block's first that no block needs, in steps of their own.
    while (!fits(done, low, high) && done + 1 < low) {
      const int to = std::min(low - 1, done + maxo);
      steps.push_back({.computed = done, .compute = to, .from = b, .to = b, .low = 0, .high = 0});
      done = to;
    }
    if (!fits(done, low, high)) return {};
    step.computed = done;
    while (b < blocks) {
      const auto [l, h] = span_of(b);
      const int nl = std::min(step.low, l), nh = std::max(step.high, h);
      if (!fits(done, nl, nh)) break;
      step.low = nl;
      step.high = nh;
      ++b;
    }
    step.to = b;
    step.compute = std::max(done, step.high);
    if (step.low == none) step.low = step.high = 0;
    done = step.compute;
    steps.push_back(step);
  }
  return steps;
}

namespace {

bool CW_Reflection_Routine(Reflection_Params_Routine params) {
  return params == Calc_Reflection_Params_CW || params == Calc_Reflection_Params_Opt ||
         params == Calc_Reflection_Params_PV;
}

// The constant-wavelength point routines are safe to run on several threads at once: the sweep
// takes them in blocks.
bool Blocks_Possible(Profile_Points_Routine points) {
  return points == Calc_Profile_Points_CW || points == Calc_Profile_Points_Opt || points == Calc_Profile_Points_PV;
}

// The sweep of the list in blocks, step by step (Plan_Sweep_Steps): each step's reflections on
// the sweep's threads where they may be taken so (thread_safe), else one after another, their
// rows packed; the layouts of the rows its blocks read numbered; its blocks summed; at the end
// every block's terms added in the order of the points. Where the ring holds every reflection
// of the pattern (1 .. last_reflection, the last of a point not excluded) there is one step,
// and every row of the ring is packed and numbered in the order of the reflections.
void Sweep_In_Steps(int n, Reflection_Params_Routine params, Profile_Points_Routine points,
                    std::span<const Sweep_Point> list, const std::vector<Sweep_Step>& steps, int last_reflection,
                    bool thread_safe, int& gauss_flag, int& lorentz_flag) {
  const bool whole = last_reflection < std::max(Run_Dimensions.MaxOVERL, 1);
  const std::size_t blocks = (list.size() + Sweep_Block_Points - 1) / Sweep_Block_Points;
  std::vector<Point_Terms_Record>& records = Sweep_Records();
  if (records.size() < blocks) records.resize(blocks);
  for (std::size_t b = 0; b < blocks; ++b) records[b].Clear();
  Begin_CW_Row_Packing(last_reflection);
  for (const Sweep_Step& step : steps) {
    if (step.compute > step.computed) {
      if (thread_safe) {
        Reflection_Blocks(n, params, step.computed + 1, step.compute, gauss_flag, lorentz_flag);
      } else {
        for (int k = step.computed + 1; k <= step.compute; ++k) params(k, n, gauss_flag, lorentz_flag);
        constexpr int Pack_Block = 32;
        Run_Sweep_Ranges(step.computed + 1, step.compute, Pack_Block, Pack_CW_Row_Range);
      }
    }
    if (whole) {
      if (last_reflection > step.compute) Pack_CW_Row_Range(step.compute + 1, last_reflection);
      Number_CW_Rows(1, last_reflection);
    } else if (step.to > step.from) {
      Number_CW_Rows(step.low, step.high);
    }
    if (step.to > step.from) {
      if (!quellix::profiles::Quadrature_Tables_Ready) quellix::profiles::Init_Quadrature_Tables();
      Sum_Sweep_Blocks(n, points, list, step.from, step.to,
                       CW_Block_Sums_Possible(n, points, whole ? 1 : step.low, whole ? last_reflection : step.high));
    }
  }
  Add_Sweep_Records(blocks);
}

}  // namespace

int Sweep_Thread_Count() {
  const int count = Requested_Sweep_Threads > 0 ? Requested_Sweep_Threads : quellix::system::Machine_Thread_Count();
  return std::max(count - Threads_Beside, 1);
}

void Set_Sweep_Threads(int threads) { Requested_Sweep_Threads = std::max(threads, 0); }

void Run_Sweep_Threads(int count, const std::function<void(int)>& job) {
  if (count <= 1) {
    job(0);
    return;
  }
  Pool().Run(count, job);
}

void Run_Sweep_Ranges(int first, int last, int size, const std::function<void(int, int)>& range) {
  if (last < first || size < 1) return;
  Run_Sweep_Blocks((last - first) / size + 1, [&](int b) {
    const int from = first + b * size;
    range(from, std::min(last, from + (size - 1)));
  });
}

void Run_Sweep_Blocks(int blocks, const std::function<void(int)>& block) {
  if (blocks < 1) return;
  std::atomic<int> next{0};
  std::mutex lock;
  std::exception_ptr error;
  const std::function<void(int)> job = [&](int) {
    try {
      for (int b = next.fetch_add(1); b < blocks; b = next.fetch_add(1)) block(b);
    } catch (...) {
      next = blocks;
      std::lock_guard<std::mutex> guard(lock);
      if (!error) error = std::current_exception();
    }
  };
  Run_Sweep_Queue(std::min(Sweep_Thread_Count(), blocks), job);
  if (error) std::rethrow_exception(error);
}

void Sweep_Pattern_Points(int n, Reflection_Params_Routine params, Profile_Points_Routine points, int& gauss_flag,
                          int& lorentz_flag, Reflection_Threads threads) {
  const PCR_Pattern_Type& pat = PCR_Patterns[n];
  const int npts = pat.NPTS;
  if (npts < 1) return;
  Pattern_Arrays_Type& pa = Pattern_Arrays;
  const bool bkg_cycle = Bkg_Calc_In_Cycle[n];
  const bool background = bkg_cycle || Bkg_Mode_One[n];
  // The points before the pattern's first reflection add their background derivatives before
  // any reflection clears DERIV, and the passes that write DERIV directly (single-crystal and
  // Laue intensities, such as the integrated patterns of the cycle before) leave their last
  // reflection's values in it, unmarked: the sweep starts from a clear row.
  Point_Deriv.Clear();
  std::fill(Refined_Params.DERIV.begin(), Refined_Params.DERIV.end(), 0.0f);
  // A point's bookkeeping; true when reflections cover it.
  auto note_point = [&](const Point_Reflections& e) {
    First_Refl_Of_Point[n] = e.First;
    Last_Refl_Of_Point[n] = e.Last;
    ++Points_Computed[n];
    if (e.First == 0 || e.Last == 0) return false;
    ++Points_With_Reflections[n];
    return true;
  };
  int last_reflection = 0;
  for (const Point_Reflections* e = pa.KR.Column(n); e != pa.KR.Column(n) + npts; ++e)
    if (!Point_Skipped(*e)) last_reflection = std::max(last_reflection, e->Last);
  if (Blocks_Possible(points)) {
    // The points first, then the parameters of every reflection they meet (1 up to the last of
    // a covered point), then the point sums, in steps where the ring does not hold them all.
    static std::vector<Sweep_Point> list;  // kept from sweep to sweep (the run's thread only)
    int last_met = 0;
    // The bookkeeping of note_point, kept in locals over the points and stored once; the list
    // (at most one entry a point, its storage kept from sweep to sweep) filled through a local
    // pointer, which the compiler keeps in a register where it reloads the end of a vector after
    // every store.
    const Point_Reflections* kr = pa.KR.Column(n);  // point i at kr[i - 1]
    int computed = 0, with_reflections = 0, last_noted = 0;
    if (list.size() < static_cast<std::size_t>(npts)) list.resize(static_cast<std::size_t>(npts));
    Sweep_Point* out = list.data();
    for (int i = 1; i <= npts; ++i) {
      const Point_Reflections e = kr[i - 1];
      if (Point_Skipped(e)) continue;
      ++computed;
      last_noted = i;
      if (e.First != 0 && e.Last != 0) {
        ++with_reflections;
        *out++ = {i, e.First, e.Last};
        last_met = std::max(last_met, e.Last);
      } else if (background) {
        *out++ = {i, 0, 0};
      } else {
        pa.YC(i, n) = 0.0f;  // as the sweep point by point leaves it
      }
    }
    const std::span<const Sweep_Point> swept(list.data(), static_cast<std::size_t>(out - list.data()));
    const std::vector<Sweep_Step> steps = Plan_Sweep_Steps(swept, std::max(Run_Dimensions.MaxOVERL, 1));
    if (!steps.empty()) {
      if (last_noted > 0) {
        First_Refl_Of_Point[n] = kr[last_noted - 1].First;
        Last_Refl_Of_Point[n] = kr[last_noted - 1].Last;
      }
      Points_Computed[n] += computed;
      Points_With_Reflections[n] += with_reflections;
      Sweep_In_Steps(n, params, points, swept, steps, last_reflection,
                     (threads == Reflection_Threads::Declared_Safe || CW_Reflection_Routine(params)) &&
                         CW_Reflections_Thread_Safe(n, last_met),
                     gauss_flag, lorentz_flag);
      return;
    }
  }
  // The parameters of the reflections a point is the first to meet, then the point.
  int r = 1;
  for (int i = 1; i <= npts; ++i) {
    const Point_Reflections e = pa.KR(i, n);
    if (Point_Skipped(e)) continue;
    if (note_point(e)) {
      for (int k = r; k <= e.Last; ++k) params(k, n, gauss_flag, lorentz_flag);
      r = std::max(r, e.Last + 1);
      points(i, n, pa.TXV(i, n), e.First, e.Last);
    } else if (background) {
      points(i, n, pa.TXV(i, n), 0, 0);
    } else {
      pa.YC(i, n) = 0.0f;
    }
  }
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
