// The Chi2 of a least-squares cycle and the tests on it: the divergence, the convergence and
// what it rests on, the stop on numbers no longer finite, and the state the cycles end in.
#include "cycle/cycle_equations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/parameter_slots.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "cycle/laue_intensities.h"
#include "cycle/phase_r_factors.h"
#include "cycle/r_factors.h"
#include "cycle/reflection_geometry.h"
#include "cycle/reflection_order.h"
#include "cycle/sx_intensities.h"
#include "data/integrated_intensities.h"
#include "data/resolution_file.h"
#include "model/pcr_codes.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/atom_line_support.h"
#include "reflections/propagation_vector.h"
#include "setup/lp_factor.h"
#include "setup/reflection_lists.h"
#include "setup/reflection_sort.h"
#include "strings/trimming.h"
#include "sfac/sx_structure_factor.h"
#include "system/format_engine.h"

namespace tarnvale {

Cycle_Chi2_Values Cycle_Chi2(const Run_Model& model, Run_Arrays& arrays, Pattern_Statistics_Type& pattern_stats,
                             Integrated_Records& integrated, int npar) {
  const PCR_Control_Type& pcr = model.pcr;
  Run_Statistics_Type& stats = arrays.stats;
  stats.Weighted_Residual_Total = 0.0f;
  Cycle_Chi2_Values chi2;
  Chi2_Terms_Type terms;
  chi2.bragg = chi2.all_points =
      Laue_Cycle_Chi2(pcr, model.patterns, model.phases, model.atoms, arrays.refl, arrays.points, arrays.dims, stats,
                      integrated.data, integrated.stats, terms);
  for (int n = 1; n <= pcr.NPATT; ++n) {
    if (!Pattern_In_Cycles(pcr, n) || Pattern_Integrated(pcr, model.patterns, n)) continue;
    Calc_Pattern_Statistics(n, pcr, model.patterns, arrays.points, pattern_stats);
    const float wn = pcr.W_PAT[n];
    const float ws = wn * static_cast<float>(pattern_stats.Bragg[n].Residual);
    stats.Weighted_Residual_Total += ws;
    chi2.bragg += Pattern_Chi2_Term(pcr, stats, n, ws, npar);
    terms.Add(wn, pattern_stats.Bragg[n].Residual, stats.Points_With_Reflections[n]);
    const Agreement_Factors& all = pattern_stats.All[n];
    chi2.all_points += static_cast<float>(wn * all.Residual / std::max(all.Dof, 1.0));
  }
  // Integrated intensities: the chi2 of each phase's observations, weighted by its pattern.
  for (int n = 1; n <= pcr.NPATT; ++n) {
    if (!Pattern_In_Cycles(pcr, n) || model.patterns[n].Uni == Uni_Laue || !Integrated_Data_Read(n)) continue;
    for (int k = 1; k <= pcr.Nph; ++k) {
      if (!integrated.data[k][n].Read) continue;
      Calc_SX_R_Factors(n, k, 2, pcr, model.patterns, model.phases, model.atoms, arrays.refl, arrays.points,
                        arrays.dims, stats, integrated.data, integrated.stats, integrated.bragg_r);
      if (std::abs(model.phases[k].Irf[n]) == Irf_Integrated) {
        const SX_Stats& st = integrated.stats[k][n];
        const float term = pcr.W_PAT[n] * st.Chi2_Intens;
        chi2.bragg += term;
        chi2.all_points += term;
        terms.Add(pcr.W_PAT[n], st.Weighted_Sum, st.Nobserv);
      }
    }
  }
  chi2.covariance = Covariance_Factor(pcr, chi2.bragg, terms, npar);
  return chi2;
}

float Covariance_Factor(const PCR_Control_Type& pcr, float chi2, const Chi2_Terms_Type& terms, int npar) {
  int patterns = 0;
  for (int n = 1; n <= pcr.NPATT; ++n)
    if (Pattern_In_Cycles(pcr, n)) ++patterns;
  if (patterns <= 1 || !(terms.weighted_count > 0.0)) return std::max(1.0f, chi2);
  // The weights W_PAT (normalised to a sum of 1) make the normal matrix sum_n w_n A_n. Taken as
  // factors of the observations' variances, normalised so that the mean weight of an observation
  // is 1 (w_n N / sum_m w_m N_m), they give the covariance A^-1 max(1, chi2_w), chi2_w the weighted
  // residual over the degrees of freedom of all the patterns together; with equal weights that is
  // the covariance of the unweighted joint fit. A^-1 of the normalised weights is A^-1 of those
  // times the mean weight, hence the factor.
  const double mean_weight = terms.weighted_count / terms.count;
  const double dof = std::max(terms.count - npar, 1.0);
  return static_cast<float>(std::max(mean_weight, terms.weighted_residual / dof));
}

float Pattern_Chi2_Term(const PCR_Control_Type& pcr, const Run_Statistics_Type& stats, int n, float weighted_sum,
                        int npar) {
  const int npatt = std::max(pcr.NPATT, 1);
  int dof = stats.Points_With_Reflections[n] - npar / npatt;
  if (dof < 1) {
    Write_Message_Value(" => No degrees of freedom left in pattern (Chi2 taken over one point):", n, 0.0f, 1);
    dof = 1;
  }
  return weighted_sum / static_cast<float>(dof);
}

bool Track_Chi2(PCR_Control_Type& pcr, const Shell_Modes_Type& modes, int c, const Cycle_Chi2_Values& values,
                Cycle_State& st) {
  const float chi2 = values.bragg;
  st.chi2_last = values.all_points;
  st.last_cycle = c;
  if (values.all_points < st.chi2_lowest) {
    st.chi2_lowest = values.all_points;
    st.lowest_cycle = c;
    // The state this Chi2 was calculated from: the values before the cycle's shifts.
    if (modes.Sequential != 0) {
      st.best_physical = !Negative_Width(pcr, st);
      if (st.best_physical) Keep_Refined_Values(st.best_values);
    }
  }
  if (c == 1) {
    st.chi2_first = chi2;
    if (pcr.Chi2_Previous < 1.0e-4f) pcr.Chi2_Previous = chi2;
  } else if (chi2 > 5000.0f * st.chi2_first) {
    Listing_Line(quellix::system::Write_Format("(a,i4)", " ==> Strong DIVERGENCE!!, at cycle no.:", c));
    Listing_Line("  -> Please, fix some parameters in order to determine the origin of divergence");
    Listing_Line("  -> Check wrong box constraints, 0-initial values, etc");
    Listing_Line(quellix::system::Write_Format("(a,g14.6)", " => Chi2_Previous: ", st.chi2_first));
    Listing_Line(quellix::system::Write_Format("(a,g14.6)", " => Chi2__Current: ", chi2));
    Write_Message_Value("==> Strong DIVERGENCE!!, at cycle no.:", c, 0.0f, 1);
    Write_Screen_Message("==> Please, fix some parameters in order to determine the origin of divergence");
    Write_Screen_Message("==> Check wrong box constraints, 0-initial values, etc");
    Show_Stop_Warning("Unrecoverable divergence!! ", 0);
    Write_Screen_Message("WARNING: Abnormal end, final calculations and writing...");
    return false;
  }
  return true;
}

bool Shift_Convergence_Test(const PCR_Control_Type& pcr, const PCR_Phase_List& phases) {
  for (int p = 1; p <= pcr.Nph; ++p)
    if (std::abs(phases[p].Jbt) == Jbt_Profile_Fixed_Scale) return false;
  return true;
}

Convergence Test_Convergence(const PCR_Control_Type& pcr, const PCR_Phase_List& phases,
                             const Refined_Params_Type& params, int c, float chi2, int npar, Cycle_State& st) {
  const Refined_Params_Type& rp = params;
  if (!Shift_Convergence_Test(pcr, phases)) {
    if (std::fabs(st.chi2_best - chi2) > 0.001f) {
      st.chi2_best = chi2;
      return Convergence::Go_On;
    }
    return Convergence::Converged;
  }
  if (pcr.Dum == 2) {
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
    const float r = rp.VX[p] / std::max(pcr.Eps * std::sqrt(std::fabs(rp.RJAC(p, p))), 1.0e-7f);
    if (std::fabs(r) > rmax) {
      rmax = std::fabs(r);
      rm = r;
      m = p;
    }
  }
  if (rmax <= 1.0f) return Convergence::Converged;
  const std::string ratio = quellix::system::Write_Format("(f10.2)", rm);
  const std::string shift = "[Max] Shift(" + Trimmed_Name(rp, m) + ")/(eps*Sigma)=";
  st.last_unconverged = shift + " " + std::string(quellix::strings::Trim_Blanks(ratio));
  Write_Screen_Message(" Conv. not yet reached -> " + shift + ratio + " abs> 1");
  return Convergence::Go_On;
}

bool Converged_On_Final_Positions(const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                                  const PCR_Phase_List& phases, const Refl_Arrays_Type& refl, int c, Cycle_State& st) {
  bool converged = true;
  for (int n = 1; n <= pcr.NPATT; ++n) {
    if (!Pattern_In_Cycles(pcr, n) || Pattern_Integrated(pcr, patterns, n)) continue;
    const float moved = Refresh_Intensity_Factors(n);
    if (moved > 2.0e-4f) {
      Listing_Line(quellix::system::Write_Format("(a,i3,a,f8.4,a,i4)", " => Intensity factors of pattern", n,
                                                 " brought to the converged positions (largest change", 100.0f * moved,
                                                 " %) after cycle", c));
      converged = false;
    }
    if (pcr.Ias == 1) continue;
    if (const int k = Window_Outgrown(patterns, phases, refl, n, 0.01f)) {
      Listing_Line(quellix::system::Write_Format("(a,i6,a,i3,a,i4)", " => Reflection", k, " of pattern", n,
                                                 " has outgrown its window: windows ordered again after cycle", c));
      st.reorder[n] = true;
      converged = false;
    }
  }
  if (!converged)
    Write_Screen_Message(" => Converged on the start positions' intensity factors or windows: cycles go on");
  return converged;
}

namespace {

std::string Value_Text(float v) { return quellix::system::Write_Format("(g12.5)", v); }

}  // namespace

// The refined values that the control-file reader would refuse, one warning each: a Biso, an
// occupancy or a magnetic moment component the cycles drove beyond the magnitude its quantity
// can have, and a single propagation vector read as equivalent to -k that the cycles moved off
// that point (a single vector no longer describes it). Written over the control file read, such
// a state would leave a file the next run stops on.
void Check_Values_Read_Again(const Run_Model& model, std::vector<std::string>& warnings) {
  const std::string tail = ": the control file written with it would not read again";
  for (int p = 1; p <= std::min(model.pcr.Nph, PCR_Max_Phases); ++p) {
    const PCR_Phase_Type& ph = model.phases[p];
    const bool magnetic = std::abs(ph.Jbt) == Jbt_Magnetic;
    if (ph.Jbt != 0 && !magnetic) continue;
    const int offset = Atom_Offset(p);
    for (int i = 1; i <= ph.Nat; ++i) {
      const PCR_Atom_Type& atom = model.atoms[offset + i];
      const std::string who = " of atom " + std::string(quellix::strings::Trim_Right(atom.Atom)) + " of phase" +
                              quellix::system::Write_Format("(i3)", p) + " is ";
      const auto check = [&](int k, float limit, const std::string& quantity) {
        const float v = atom.Atom_Par[k];
        if (!(std::fabs(v) <= limit))
          warnings.push_back(" => W A R N I N G: the refined " + quantity + who + Value_Text(v) +
                             ", beyond the magnitude its quantity can have (" +
                             std::to_string(static_cast<long long>(limit)) + ")" + tail);
      };
      check(apar::Biso, Biso_Limit, "Biso");
      check(apar::Occ, Occupancy_Limit, "occupancy");
      if (ph.Jbt == Jbt_Magnetic)
        for (int k = apar::Rx; k <= apar::Iz; ++k)
          check(k, Moment_Limit, "magnetic moment component " + std::to_string(k - apar::Rx + 1));
    }
    const Magnetic_Phase_Model& m = ph.Magnetic;
    if (magnetic && ph.Nvk == 1 && ph.Nvk_Negative == 'N' && !m.Chiral_Flag &&
        !quellix::reflections::Is_K_Equiv_Minus_K(m.Kvec[1], std::string(1, Phase_Lattice_Letter(m)))) {
      const Vec3f& k = m.Kvec[1];
      warnings.push_back(quellix::system::Write_Format(
          "(a,i3,a,3f10.6,a)", " => W A R N I N G: the propagation vector of phase", p, " was refined to", k[0], k[1],
          k[2],
          ", which is not equivalent to -k as the one read: a single vector (Nvk 1) does not describe it" + tail +
              " (give Nvk -1, or refine no component of a vector equivalent to -k)"));
    }
  }
}

void Check_TOF_Exponentials_Read_Again(const Run_Model& model, const Refl_Arrays_Type& refl,
                                       const quellix::Slots<IRF_Type, 80>& irf, int n,
                                       std::vector<std::string>& warnings) {
  const PCR_Pattern_Type& pat = model.patterns[n];
  if (pat.Uni != Uni_TOF) return;
  int first = 1, nr = 0;
  Reflection_Block(n, Sort_All_Phases, first, nr);
  for (int p = 1; p <= std::min(model.pcr.Nph, PCR_Max_Phases); ++p) {
    const PCR_Phase_Type& ph = model.phases[p];
    const int npr = ph.Npr[n];
    // The next run's set-up computes the coefficients for the pattern's profile, its cycles for
    // the phase's own.
    const bool exponentials =
        ph.Contrib[n] != 0 && (npr == Npr_TOF_Exp_PV || (pat.Npr == Npr_TOF_Exp_PV && npr >= Npr_Numerical));
    if (!exponentials) continue;
    const IRF_Type& r = irf[n];
    const float a0 = r.Alpha0_i + ph.PAR(par::Alpha0, n), a1 = r.Alpha1_i + ph.PAR(par::Alpha1, n);
    const float b0 = r.Beta0_i + ph.PAR(par::Beta0, n), b1 = r.Beta1_i + ph.PAR(par::Beta1, n);
    // The lowest coefficient at a reflection of the run, and at either end of the range the next
    // run generates (which a refined zero or Dtt1 moves), there with the resolution file's term
    // of the reflection nearest in d: both are monotonic in d.
    struct Lowest {
      float value = 1.0f, d = 0.0f;
      void Take(float v, float at) {
        if (!(v >= value)) value = v, d = at;
      }
    } alpha, beta;
    float d_lo = 1.0e30f, d_hi = 0.0f;
    float alfi_lo = 0.0f, beti_lo = 0.0f, alfi_hi = 0.0f, beti_hi = 0.0f;
    for (int k = 1; k <= nr; ++k) {
      const Reflection_Code_Parts code = Decode_Reflection_Code(refl.IREFS(k, n));
      if (code.phase != p) continue;
      const float q = Make_Reflection_Geometry(ph, code, refl.IHKL(k, n), n, par::Cell_A).q;
      if (!(q > 0.0f)) continue;
      const float d = 1.0f / std::sqrt(q);
      alpha.Take(a0 + a1 / d + refl.ALFI(k, n), d);
      beta.Take(b0 + b1 / (d * d * d * d) + refl.BETI(k, n), d);
      if (d < d_lo) d_lo = d, alfi_lo = refl.ALFI(k, n), beti_lo = refl.BETI(k, n);
      if (d > d_hi) d_hi = d, alfi_hi = refl.ALFI(k, n), beti_hi = refl.BETI(k, n);
    }
    const TOF_D_Range range = TOF_Generation_D_Range(pat, ph.DLIM[n]);
    for (const auto& [d, alfi, beti] :
         {std::array<float, 3>{range.d_min, alfi_lo, beti_lo}, std::array<float, 3>{range.d_max, alfi_hi, beti_hi}}) {
      if (!(d > 0.0f && std::isfinite(d))) continue;
      alpha.Take(a0 + a1 / d + alfi, d);
      beta.Take(b0 + b1 / (d * d * d * d) + beti, d);
    }
    const auto warn = [&](bool rise, const Lowest& low, float c0, float c1) {
      const auto text = [](const char* format, float x) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, format, static_cast<double>(x));
        return std::string(buffer);
      };
      warnings.push_back(
          std::string(" => W A R N I N G: the refined ") +
          (rise ? "rise coefficient alpha = alph0 + alph1/d" : "decay coefficient beta = beta0 + beta1/d^4") +
          " of phase " + std::to_string(p) + " in pattern " + std::to_string(n) + " is " + text("%.6g", low.value) +
          " at d = " + text("%.4f", low.d) + (rise ? ", alph0 = " : ", beta0 = ") + text("%.6g", c0) +
          (rise ? ", alph1 = " : ", beta1 = ") + text("%.6g", c1) +
          ", not positive: the control file written with it would not read again");
    };
    if (!(alpha.value > 0.0f)) warn(true, alpha, a0, a1);
    if (!(beta.value > 0.0f)) warn(false, beta, b0, b1);
  }
}

bool Best_State_To_Keep(const PCR_Control_Type& pcr, const Shell_Modes_Type& modes, const Cycle_State& st) {
  return modes.Sequential != 0 && pcr.Cry == Cry_Profile && st.last_cycle > st.lowest_cycle &&
         st.chi2_last > 1.01f * st.chi2_lowest && st.best_physical && !st.best_values.empty();
}

void Check_End_State(const Run_Model& model, const Refl_Arrays_Type& refl, const quellix::Slots<IRF_Type, 80>& irf,
                     Run_Statistics_Type& stats, const quellix::Slot_Vector<std::uint8_t>& last_negative,
                     float chi2_last, int last_cycle, float chi2_lowest, int lowest_cycle) {
  const PCR_Control_Type& pcr = model.pcr;
  for (int n = 1; n <= pcr.NPATT; ++n) {
    if (!Pattern_In_Cycles(pcr, n) || Pattern_Integrated(pcr, model.patterns, n)) continue;
    const std::uint8_t flags = last_negative[n];
    if (flags & 1)
      stats.Unsound_End_State.push_back(
          quellix::system::Write_Format("(a,i3)",
                                        " => W A R N I N G: non-physical profile at the end: negative "
                                        "GAUSSIAN FWHM^2 in pattern",
                                        n) +
          Pattern_Widths(pcr, model.phases, n));
    if (flags & 2)
      stats.Unsound_End_State.push_back(
          quellix::system::Write_Format("(a,i3)",
                                        " => W A R N I N G: non-physical profile at the end: negative "
                                        "LORENTZIAN FWHM in pattern",
                                        n));
    int first = 1, nr = 0;
    Reflection_Block(n, Sort_All_Phases, first, nr);
    for (int p = 1; p <= std::min(pcr.Nph, PCR_Max_Phases); ++p) {
      const PCR_Phase_Type& ph = model.phases[p];
      const int npr = ph.Npr[n];
      if (ph.Contrib[n] == 0 || (npr != Npr_Pseudo_Voigt && npr != Npr_Split_PV && npr != Npr_PV_Axial)) continue;
      float lo = 1.0e30f, hi = -1.0e30f;
      for (int k = 1; k <= nr; ++k) {
        if (Decode_Reflection_Code(refl.IREFS(k, n)).phase != p) continue;
        const float eta = ph.PAR(par::EtaPV, n) + ph.PAR(par::X, n) * refl.REFS(k, 2, n) +
                          (model.patterns[n].Uni == Uni_Energy ? 0.0f : ph.PAR(par::LorStr, n) * refl.REFS(k, 1, n));
        lo = std::min(lo, eta);
        hi = std::max(hi, eta);
      }
      if (lo <= hi && (lo < 0.0f || hi > 1.0f))
        stats.Unsound_End_State.push_back(quellix::system::Write_Format(
            "(a,f8.4,a,f8.4,a,i3,a,i3)", " => W A R N I N G: non-physical profile at the end: eta from", lo, " to", hi,
            " (outside 0..1) for phase", p, " in pattern", n));
    }
    Check_TOF_Exponentials_Read_Again(model, refl, irf, n, stats.Unsound_End_State);
  }
  Check_Values_Read_Again(model, stats.Unsound_End_State);
  // Every non-physical profile, and every value the reader would refuse, keeps the state out of
  // the control file; a fit that got worse than its best cycle does so from the factor of a fit
  // that got worse than its start.
  stats.Unsound_End_Diverts = !stats.Unsound_End_State.empty();
  if (last_cycle > lowest_cycle && !(1.2f * chi2_lowest > chi2_last)) stats.Unsound_End_Diverts = true;
  if (last_cycle > lowest_cycle && chi2_last > 1.01f * chi2_lowest)
    stats.Unsound_End_State.push_back(quellix::system::Write_Format(
        "(a,g12.5,a,i4,a,g12.5,a,i4)",
        " => W A R N I N G: the fit ended worse than its best cycle: Chi2 (all non-excluded points)", chi2_last,
        " at cycle", last_cycle, " against", chi2_lowest, " at cycle", lowest_cycle));
}

// A run whose numbers are no longer finite stops: the first refined parameter whose value or
// deviation is NaN or infinite is named (with the stage of the run), else the cost (the Chi2 of a
// cycle, the R-factor of a search) or a calculated pattern that is not finite. Nothing of the
// state is written: the control file read stays as it was, and the run ends without final output
// (status 3). False when the state is finite.
bool Stop_On_Non_Finite_At(const Run_Model& model, const Run_Arrays& arrays, Shell_Modes_Type& modes,
                           std::string_view stage, int npar, std::string_view cost_name, float cost, bool check_cost,
                           const std::optional<Integrated_Records>& integrated) {
  const PCR_Control_Type& pcr = model.pcr;
  PCR_Pattern_List& patterns = model.patterns;
  const Refined_Params_Type& rp = arrays.params;
  std::string reason;
  const int last = std::min<int>(npar, Exists(rp.VALX) ? static_cast<int>(rp.VALX.size()) - 1 : 0);
  for (int p = 1; p <= last && reason.empty(); ++p) {
    const bool value = !std::isfinite(rp.VALX[p]);
    if (value || !std::isfinite(rp.SVALX[p]))
      reason = quellix::system::Write_Format("(a,a,a,a,i4,a)", std::string(stage), " parameter ", Trimmed_Name(rp, p),
                                             " (no.", p, value ? ") is not finite" : ") has a deviation not finite");
  }
  if (reason.empty() && check_cost && !std::isfinite(cost))
    reason = quellix::system::Write_Format("(a,a,a,a)", std::string(stage), " the ", std::string(cost_name),
                                           " is not finite");
  if (reason.empty() && pcr.Cry == Cry_Profile) {
    const Pattern_Arrays_Type& pa = arrays.points;
    for (int n = 1; n <= pcr.NPATT && reason.empty(); ++n) {
      if (!Pattern_In_Cycles(pcr, n) || Pattern_Integrated(pcr, patterns, n) || !pa.YC_Exists || n > pa.YC.n2) continue;
      const int npts = std::min<int>(patterns[n].NPTS, pa.YC.n1);
      for (int i = 1; i <= npts; ++i) {
        if (std::isfinite(pa.YC(i, n))) continue;
        reason = quellix::system::Write_Format("(a,a,i3,a,i7)", std::string(stage), " the calculated pattern", n,
                                               " is not finite at point", i);
        break;
      }
    }
  }
  // A search keeps only its cost (an R-factor), which may stay finite while the weighted sums of
  // the final output overflow: their Chi2 is evaluated as the final output evaluates it, and the
  // statistics are put back, so that the final output starts from them as before.
  for (int n = 1; integrated && n <= std::min(pcr.NPATT, PCR_Max_Patterns) && reason.empty(); ++n) {
    if (patterns[n].Uni == Uni_Laue) continue;
    for (int k = 1; k <= std::min(pcr.Nph, PCR_Max_Phases) && reason.empty(); ++k) {
      if (!integrated->data[k][n].Read) continue;
      const SX_Stats kept = integrated->stats[k][n];
      const float kept_r = integrated->bragg_r[k][n];
      const int kept_points = patterns[n].NPTS;
      Calc_SX_R_Factors(n, k, 2, pcr, patterns, model.phases, model.atoms, arrays.refl, arrays.points, arrays.dims,
                        arrays.stats, integrated->data, integrated->stats, integrated->bragg_r);
      const float chi2 = integrated->stats[k][n].Chi2_Intens;
      integrated->stats[k][n] = kept;
      integrated->bragg_r[k][n] = kept_r;
      patterns[n].NPTS = kept_points;
      if (!std::isfinite(chi2))
        reason = quellix::system::Write_Format("(a,a,i3,a,i3,a)", std::string(stage),
                                               " the Chi2 of the integrated intensities of phase", k, " in pattern", n,
                                               " is not finite");
    }
  }
  // The intensities the reflection listings print, as they print them.
  const Refl_Arrays_Type& ra = arrays.refl;
  for (int n = 1; n <= pcr.NPATT && reason.empty(); ++n) {
    if (!Pattern_In_Cycles(pcr, n) || n > ra.IREFS.n2) continue;
    int slots = 0;
    for (int k = 1; k <= std::min(pcr.Nph, PCR_Max_Phases); ++k) slots += pcr.Phase_Pattern_Count[n][k];
    slots = std::min<int>(slots, ra.IREFS.n1);
    for (int j = 1; j <= slots; ++j) {
      const int k = Decode_Reflection_Code(ra.IREFS(j, n)).phase;
      if (k < 1 || k > std::min(pcr.Nph, PCR_Max_Phases)) continue;
      const Reflection_Intensities r =
          Final_Reflection_Intensities(n, k, j, model.phases, ra, arrays.points, arrays.dims);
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
    Listing_Line(line);
    Write_Screen_Message(line);
  }
  modes.Not_Finite = true;
  return true;
}

bool Stop_On_Non_Finite(const Run_Model& model, const Run_Arrays& arrays, Shell_Modes_Type& modes, int c, int npar,
                        float chi2, bool check_chi2) {
  return Stop_On_Non_Finite_At(model, arrays, modes, quellix::system::Write_Format("(a,i4)", " => At cycle", c), npar,
                               "Chi2", chi2, check_chi2);
}

}  // namespace tarnvale
