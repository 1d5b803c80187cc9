// Single-crystal integrated intensities and flipping ratios in the cycle.
#include "cycle/sx_intensities.h"

#include <algorithm>
#include <complex>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/calc_intensities_file.h"
#include "data/integrated_intensities.h"
#include "math/sorting.h"
#include "math/trigonometry.h"
#include "metrics/cell.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "data/mem_data_file.h"
#include "data/reflection_merging.h"
#include "setup/magnetic_vectors.h"
#include "base/reflection_code.h"
#include "base/setup_output.h"
#include "data/sx_extinction.h"
#include "sfac/magnetic_operator_sf.h"
#include "sfac/basis_function_sf.h"
#include "sfac/flipping_ratio.h"
#include "sfac/sf_model.h"
#include "sfac/modulated_sf.h"
#include "sfac/nuclear_sf.h"
#include "sfac/shubnikov_sf.h"
#include "sfac/structure_factor_dispatch.h"
#include "sfac/symmetry_mode_sf.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_files.h"
#include "base/live_plot.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/one_based.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"
#include "base/parameter_slots.h"

namespace tarnvale {

namespace {

using quellix::Vec3f;

// Work vector of the derivatives of the current observation, sized once per call.
quellix::Slot_Vector<float> Work;

// A parameter number is kept as a float in the Aux arrays; the cast drops any fraction toward
// zero, and the callers take a result of 0 or below as not refined.
int Number_Of(float aux) { return static_cast<int>(aux); }

float Scale_Of(int phase, int pattern, int c) { return Domain_Scale(phase, pattern, c); }
// Takes the slot from the size of the reflection code, its sign ignored. Codes above 24 fall back
// to the first scale: c = -3 reads Scale_Slots[3], c = 30 reads Scale_Slots[1].
int Scale_Number(int phase, int pattern, int c) {
  const int a = std::abs(c);
  return Number_Of(PAR_Aux(phase, par::Scale_Slots[a > 24 ? 1 : a], pattern));
}

// Variance of an observation by the weighting scheme of pattern (pat, its weighting record in
// points; q: the SHELX-like factor).
float Observation_Variance(int pattern, const PCR_Pattern_Type& pat, const Pattern_Arrays_Type& points,
                           const SX_Stats& st, float fo, float sigma, float ic, float s, float& q) {
  // q multiplies the weight and stays 1 in each scheme but the coefficient one. The result is
  // returned as it comes: both callers raise it to at least 1.0e-10 before they divide by it.
  q = 1.0f;
  switch (pat.Iwg) {
    case Iwg_Max_Likelihood: return st.MeanVariance;
    // Adds a tenth of a mean value, squared, to the counting variance. With fo = 130, ic = 100 and
    // sigma = 5, p = (200 + 130) / 3 = 110, so the variance is 25 + 121 = 146.
    case Iwg_Unit: {
      const float p = (2.0f * ic + fo) / 3.0f;
      return sigma * sigma + 0.01f * p * p;
    }
    case Iwg_Coefficients: {
      const auto& w = points.WGHT[pattern].W;
      // The sign of c picks the form of q: a negative c gives 1 - exp(c s^2), which is 0 at s = 0
      // and grows with s; a positive c gives exp(c s^2). Between -1.0e-4 and 1.0e-4 q remains 1.
      const float a = w[1], b = w[2], c = w[3], d = w[4], e = w[5], f = w[6];
      if (c < -1.0e-4f) q = 1.0f - std::exp(c * s * s);
      else if (c > 1.0e-4f) q = std::exp(c * s * s);
      // SHELXL's P: an observation below zero counts as zero.
      const float p = f * std::max(fo, 0.0f) + (1.0f - f) * ic;
      // The term in d, e and b can lower the variance when those coefficients are negative. With f
      // = 1/3, fo = -6 and ic = 30, the observation enters P as 0 and p = 20.
      return sigma * sigma + d + e * s + (a * p) * (a * p) + b * p;
    }
    default: return sigma * sigma;
  }
}

// The pass of Calc_SX_Intensities (domains false) and Calc_SX_Intensities_B (true).
void Cycle_Pass(int pattern, int npar, bool domains, const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                const PCR_Phase_List& phases, Refined_Params_Type& params, Refl_Arrays_Type& refl,
                const Pattern_Arrays_Type& points, const Run_Dimensions_Type& dims,
                const Integrated_Data_Table& integrated, const SX_Stats_Table& sx_stats) {
  Refl_Arrays_Type& ra = refl;
  Refined_Params_Type& rp = params;
  // The same storage as params.DERIV, indexed by refined-parameter number from 1 to npar. The
  // lambdas below write the scale derivatives into it beside those of the structure factor.
  float* deriv = rp.DERIV.data();
  // Work is shared by both kinds of pass at namespace scope, so two passes must not run at the
  // same time. DERIV holds the derivatives of one reflection, Work their sum over the entries of
  // one observation.
  Work.Resize(npar, 0.0f);
  const int maxr = dims.MaxREFLX;
  // The pattern weight is applied only in the pass without domains; the domain pass weighs with 1.
  const float wpat = domains ? 1.0f : pcr.W_PAT[pattern];
  const PCR_Pattern_Type& pat = patterns[pattern];
  for (int j = 1; j <= pcr.Nph; ++j) {
    if (!SX_Phase_Takes_Part(j, pattern)) continue;
    const Integrated_Data_Type& d = integrated[j][pattern];
    // A phase without data read, or with an empty list, adds nothing; its walk is not started.
    if (!d.Read || d.Nref < 1) continue;
    const PCR_Phase_Type& ph = phases[j];
    const SX_Stats& st = sx_stats[j][pattern];
    const SX_Phase_Walk w = Start_SX_Walk(j, pattern);
    const int jtyp = ph.Jtyp[pattern];
    const float rmua = ph.Rmua[pattern], rmub = ph.Rmub[pattern];
    // Calc_SX_R_Factors stores this Chi2, so the variance is scaled by the result of an earlier
    // agreement calculation. The lower bound of 0.1 keeps a Chi2 still at 0 from shrinking the
    // variance to its floor.
    const bool chi_scale = ph.Rmuc[pattern] > 0.9f && st.Chi2_Intens > 0.1f;
    const int nd = ph.N_Domains;
    std::array<float, 25> frac{};
    std::array<int, 25> frac_num{};
    if (domains) Domain_Fractions(j, pattern, nd, frac, frac_num);
    const float scale1 = ph.PAR(par::Scale, pattern);
    const int scale1_num = Scale_Number(j, pattern, 1);
    // Cleared for each phase, with ic below, so that a group left open at the end of one phase
    // does not run into the first observation of the next.
    std::fill(Work.begin(), Work.end(), 0.0f);
    // Counts the half-wavelength companions met so far and thereby fixes their slots.
    // Calc_SX_R_Factors finds the same slots again with its own counter k, so the order of the
    // walk and the condition for counting must stay alike in both.
    int m = 0;
    float ic = 0.0f;
    // The scale of domain / scale-factor number c and its derivatives for a value v.
    const auto Scale_For = [&](int c) -> float {
      if (!domains) return Scale_Of(j, pattern, c);
      // The domain number is held within 1..nd, or 1 when there are no domains: with nd = 3, a
      // code of -5 takes domain 3.
      const int dd = std::clamp(std::abs(c), 1, std::max(nd, 1));
      return scale1 * frac[dd];
    };
    // Must be called after DERIV has been multiplied by the scale: v is the value without its
    // scale, and the entries written here would otherwise be scaled a second time.
    const auto Scale_Derivatives = [&](int c, float v) {
      if (!domains) {
        const int num = Scale_Number(j, pattern, c);
        if (num > 0 && num <= npar) deriv[num] = v;
        return;
      }
      const int dd = std::clamp(std::abs(c), 1, std::max(nd, 1));
      // The domain's value is scale1 * frac[dd] * v, so the derivative by the common scale is
      // frac[dd] * v and that by the fraction is scale1 * v.
      if (scale1_num > 0 && scale1_num <= npar) deriv[scale1_num] = frac[dd] * v;
      // The last fraction is 1 minus the others and has no number of its own. Its reflections
      // therefore pull on each other fraction with the opposite sign: with nd = 3, a reflection of
      // domain 3 adds -scale1 * v to the derivatives of fractions 1 and 2.
      if (dd == std::max(nd, 1)) {
        for (int e = 1; e < nd; ++e) {
          const int num = frac_num[e];
          if (num > 0 && num <= npar) deriv[num] -= scale1 * v;
        }
      } else {
        const int num = frac_num[dd];
        if (num > 0 && num <= npar) deriv[num] += scale1 * v;
      }
    };
    // Runs from the highest slot down. The members of a group stand in higher slots than the entry
    // with their observation, so their sum is complete when that entry is reached.
    for (int r = w.last; r >= w.first; --r) {
      std::array<int, 3> hint{};
      Vec3f h{};
      SX_Reflection_Vector(w, r, hint, h);
      const float s2 = SX_S2(j, pattern, h);
      // The derivatives of the reflection before must be gone, since what DERIV holds is added to
      // Work below.
      Clear_SX_Derivatives(npar);
      const int c = std::abs(ra.ICOD(r, pattern));
      float g = 0.0f, Q = 0.0f;
      // References into the reflection table: what is stored through them stays there for
      // Calc_SX_R_Factors, which forms the calculated intensities from FF and CORR again.
      float& ff = ra.FF(r, pattern);
      float& corr = ra.CORR(r, pattern);
      // For Jtyp -1 each reflection has its own wavelength, in column 5 of REFS; otherwise the
      // walk's single wavelength serves all.
      const float lambda = jtyp == -1 ? ra.REFS(r, 5, pattern) : w.lambda0;
      int scale_code = c;
      // Without a code and without a half-wavelength part the entry calculates nothing. g stays 0,
      // so ic and Work are left as they were, and an observation made up of such entries alone
      // changes neither VX nor RJAC.
      if (!w.half && c == 0) {
        ff = 0.0f;
        corr = 1.0f;
      } else {
        if (c != 0) {
          ff = 0.0f;
          Calc_SX_Structure_Factor_Full(pattern, r, j, w.nsym, w.nat, w.offset, w.cen, hint, h, s2, ff);
          if (w.flipping_ratio_phase) {
            // A ratio of intensities does not depend on the scale, so neither the scale nor its
            // derivatives are applied here.
            g = 1.0f;
          } else {
            g = Scale_For(c);
            Calc_Extinction_SX(pattern, r, j, {h[0], h[1], h[2]}, s2, lambda);
            // Scaling comes first, then the derivatives of the scale itself are put in, still
            // without the scale. Both are multiplied by y when they are added to Work.
            for (int i = 1; i <= npar; ++i) deriv[i] *= g;
            Scale_Derivatives(c, ff);
          }
          // A flipping ratio carries its extinction inside the ratio; CORR then holds the
          // spin-flip factor for the listing and does not multiply the ratio.
          const float y = w.flipping_ratio_phase ? 1.0f : corr;
          for (int i = 1; i <= npar; ++i) Work[i] += deriv[i] * y;
        } else {
          // The reflection itself is absent but its half-wavelength companion may count: ff = 0
          // removes the main term, and the scale comes from the companion's code, taken as at
          // least 1.
          ff = 0.0f;
          corr = 1.0f;
          scale_code = std::max(std::abs(Companion_Code(r, pattern)), 1);
          g = Scale_For(scale_code);
        }
        if (w.half && Companion_Code(r, pattern) != 0) {
          ++m;
          // Companion slots go down from near the top of the table, one for each companion met.
          // With maxr - T - companion_base = 900, the first companion takes slot 899 and the
          // second 898.
          const int r2 = maxr - w.T - w.companion_base - m;
          Prepare_SX_Companion_Slot(pattern, r, r2);
          // At half the wavelength the same setting reflects from doubled indices: (1,0,2) becomes
          // (2,0,4), and s^2 grows fourfold, from 0.04 to 0.16 for instance.
          const Vec3f h2{2.0f * h[0], 2.0f * h[1], 2.0f * h[2]};
          const std::array<int, 3> hint2{2 * hint[0], 2 * hint[1], 2 * hint[2]};
          // Cleared again because the main reflection's derivatives are already in Work; without
          // this they would be added a second time with the companion's.
          Clear_SX_Derivatives(npar);
          float& ff2 = ra.FF(r2, pattern);
          ff2 = 0.0f;
          Calc_SX_Structure_Factor_Full(pattern, r, j, w.nsym, w.nat, w.offset, w.cen, hint2, h2, 4.0f * s2, ff2);
          Calc_Extinction_SX(pattern, r2, j, {h2[0], h2[1], h2[2]}, 4.0f * s2, 0.5f * lambda);
          const float y2 = ra.CORR(r2, pattern);
          // g is still the scale chosen for the main reflection, or the one taken from the
          // companion's code when c is 0. The half-wavelength fraction x_half comes in only on
          // adding to Work.
          for (int i = 1; i <= npar; ++i) deriv[i] *= g;
          Scale_Derivatives(scale_code, ff2);
          for (int i = 1; i <= npar; ++i) Work[i] += deriv[i] * y2 * w.x_half;
          // The companion adds g * x_half * ff2 * y2 to the intensity, so its derivative by x_half
          // is g * ff2 * y2. It is added straight to Work, as DERIV has been taken over already.
          if (w.n_half > 0 && w.n_half <= npar) Work[w.n_half] += g * ff2 * y2;
          // Q leaves the scale out, since g multiplies it together with the main term below.
          Q = w.x_half * ff2 * y2;
        }
      }
      // With g = 2, Q = 4, ff = 100 and a correction of 0.9, the entry adds 2 * (4 + 90) = 188.
      // The sum goes on over the entries of a group until an observation closes it.
      ic += g * (Q + ff * (w.flipping_ratio_phase && c != 0 ? 1.0f : corr));
      const float fo = ra.FOBS(r, pattern), sigma = ra.SIGM(r, pattern);
      if (fo < rmub * sigma) {
        // A negative value marks a member of an observation group in a file of groups (iPow not
        // 0), whose observation a later entry gives; in a single-crystal file it is an
        // observation too weak to be used, as the agreement factors take it.
        if (fo >= 0.0f || d.iPow == 0) {
          // An observation too weak to use ends its sum as well; what was collected for it must
          // not pass to the next one. For a group member neither is cleared: entries with FOBS -1,
          // -1 and 500 in a file of groups compare the sum of all three with 500.
          std::fill(Work.begin(), Work.end(), 0.0f);
          ic = 0.0f;
        }
        continue;
      }
      const float delta = fo - ic;
      float q = 1.0f;
      // The variance takes the calculated sum of the whole observation, but s from the closing
      // entry.
      float v = Observation_Variance(pattern, pat, points, st, fo, sigma, ic, ra.REFS(r, 4, pattern), q);
      if (chi_scale) v *= st.Chi2_Intens;
      // Keeps the division below finite when sigma is 0 or the weighting coefficients give a
      // variance of zero or less.
      v = std::max(v, 1.0e-10f);
      // With q = 1, rmua = 1, a pattern weight of 0.5 and v = 25, the weight is 0.02.
      const float wt = q * rmua * wpat / v;
      // Adds the observation to the normal equations: weight * delta * derivative to VX and weight
      // * derivative * derivative to the upper triangle of RJAC. Both are added to, not cleared,
      // in this pass. Parameters with a zero derivative are passed over, which changes no sum.
      for (int i = 1; i <= npar; ++i) {
        const float u = Work[i] * wt;
        if (u == 0.0f) continue;
        rp.VX[i] += delta * u;
        for (int k = i; k <= npar; ++k) rp.RJAC(i, k) += Work[k] * u;
      }
      std::fill(Work.begin(), Work.end(), 0.0f);
      ic = 0.0f;
    }
  }
  Report_Extinction_Warning();
}

// Distinct refined-parameter numbers of the phase's parameters in the pattern and of its atoms.
int Phase_Parameter_Count(int phase, int pattern, const PCR_Phase_List& phases, const PCR_Atom_List& atoms) {
  // A number shared by several constrained parameters is one degree of freedom, so it is counted
  // once: numbers 3, 3, 0 and 7 count as 2.
  std::vector<int> seen;
  const auto add = [&](float aux) {
    const int n = Number_Of(aux);
    if (n > 0 && std::find(seen.begin(), seen.end(), n) == seen.end()) seen.push_back(n);
  };
  const PCR_Phase_Type& ph = phases[phase];
  for (int s = 1; s <= ph.PAR_Last_Used && s <= PCR_Max_Profile_Parameters; ++s) add(ph.PAR_Aux(s, pattern));
  // The phase's atoms lie in one run of the common atom list, after those counted by the offset.
  const int offset = Atom_Offset(phase);
  for (int i = 1; i <= ph.Nat; ++i)
    for (float aux : atoms[offset + i].Atom_Aux) add(aux);
  return static_cast<int>(seen.size());
}

// Also gives 0 for a negative or NaN denominator, as neither compares greater than 0.
float Ratio_Or_Zero(float num, float den) { return den > 0.0f ? num / den : 0.0f; }

}  // namespace

// Fraction d is read from scale number d + 1, because number 1 is the common scale. With nd = 3
// and values 0.2 and 0.3 in numbers 2 and 3, f is 0.2, 0.3 and 0.5. With nd of 0 or 1, f[1] is 1.
// num of the last domain stays 0. The arrays hold indices 0 to 24, so nd may be at most 24.
void Domain_Fractions(int phase, int pattern, int nd, std::array<float, 25>& f, std::array<int, 25>& num) {
  f.fill(0.0f);
  num.fill(0);
  float sum = 0.0f;
  for (int d = 1; d < nd; ++d) {
    f[d] = Scale_Of(phase, pattern, d + 1);
    num[d] = Scale_Number(phase, pattern, d + 1);
    sum += f[d];
  }
  f[std::max(nd, 1)] = 1.0f - sum;
}

// Adds to VX and RJAC of params and leaves FF and CORR in refl, so it has to run before
// Calc_SX_R_Factors reads them.
void Calc_SX_Intensities(int pattern, int npar, const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                         const PCR_Phase_List& phases, Refined_Params_Type& params, Refl_Arrays_Type& refl,
                         const Pattern_Arrays_Type& points, const Run_Dimensions_Type& dims,
                         const Integrated_Data_Table& integrated, const SX_Stats_Table& sx_stats) {
  Cycle_Pass(pattern, npar, false, pcr, patterns, phases, params, refl, points, dims, integrated, sx_stats);
}

// Here the reflection code picks a domain, whose fraction multiplies the first scale, instead of
// picking a scale factor of its own.
void Calc_SX_Intensities_B(int pattern, int npar, const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                           const PCR_Phase_List& phases, Refined_Params_Type& params, Refl_Arrays_Type& refl,
                           const Pattern_Arrays_Type& points, const Run_Dimensions_Type& dims,
                           const Integrated_Data_Table& integrated, const SX_Stats_Table& sx_stats) {
  Cycle_Pass(pattern, npar, true, pcr, patterns, phases, params, refl, points, dims, integrated, sx_stats);
}

// Leaves FF, and the extinction correction outside flipping-ratio phases, in the reflection table
// without a scale, derivatives or a comparison with observations. Calc_SX_R_Factors applies the
// scale later and, for Cry_All_Integrated, stores the result as the observation.
void Simulate_SX_Intensities(int pattern, const PCR_Control_Type& pcr, const PCR_Phase_List& phases,
                             Refl_Arrays_Type& refl, const Integrated_Data_Table& integrated) {
  Refl_Arrays_Type& ra = refl;
  for (int j = 1; j <= pcr.Nph && j <= 16; ++j) {
    if (!SX_Phase_Takes_Part(j, pattern)) continue;
    const Integrated_Data_Type& d = integrated[j][pattern];
    if (!d.Read || d.Nref < 1) continue;
    const PCR_Phase_Type& ph = phases[j];
    const SX_Phase_Walk w = Start_SX_Walk(j, pattern);
    const int jtyp = ph.Jtyp[pattern];
    for (int r = w.last; r >= w.first; --r) {
      std::array<int, 3> hint{};
      Vec3f h{};
      SX_Reflection_Vector(w, r, hint, h);
      const float s2 = SX_S2(j, pattern, h);
      float& ff = ra.FF(r, pattern);
      ff = 0.0f;
      Calc_SX_Structure_Factor_Full(pattern, r, j, w.nsym, w.nat, w.offset, w.cen, hint, h, s2, ff);
      if (!w.flipping_ratio_phase)
        Calc_Extinction_SX(pattern, r, j, {h[0], h[1], h[2]}, s2, jtyp == -1 ? ra.REFS(r, 5, pattern) : w.lambda0);
    }
  }
  Report_Extinction_Warning();
}

namespace {

// The agreement factors of a phase on a single-crystal pattern, in percent: R(Flip) and its
// weighted form, and RF2, RF2w and RF (R(1-Flip) and its weighted form for flipping ratios).
struct SX_Agreement {
  float flip = 0, flipw = 0, f2 = 0, f2w = 0, f = 0;
};

// The sigma threshold of the effective observations in the six columns of F6.2, or, where it
// does not fit them (-100 and below, 1000 and above), whole after a blank rather than as
// asterisks.
std::string Threshold_Field(float rmub) {
  // A value too wide for the format comes back as asterisks, and their presence is the test: 3
  // gives "  3.00", while 1234.5 needs seven columns and is written again as " 1234.50".
  const std::string fixed = quellix::system::Write_Format("(f6.2)", rmub);
  return fixed.find('*') == std::string::npos ? fixed : " " + quellix::system::Write_Format("(f0.2)", rmub);
}

// Lists the agreement factors of phase on pattern: on the screen and in the listing in a cycle
// (mode 0), in the summary and the listing at the end (mode 1); n_eff observations counted above
// rmub sigma, files (at the end) with the sums of magnetic amplitudes of a maximum-entropy output;
// ph, pat, d and st the phase, the pattern, and the phase's data and statistics in it.
void List_SX_Agreement(int pattern, int phase, int mode, const SX_Agreement& r, int n_eff, float rmub,
                       const Class_R_Factors& classes, const SX_Final_Files* files, const PCR_Phase_Type& ph,
                       const PCR_Pattern_Type& pat, const Integrated_Data_Type& d, const SX_Stats& st) {
  namespace qs = quellix::system;
  const bool flipping = d.Itypdata == 2;
  // Writes to the listing in either mode and to the summary only at the end, so the text of each
  // cycle stays out of the summary.
  const auto both = [&](std::string_view format, const auto&... values) {
    if (mode == 1) {
      qs::Write_Format_To_Unit(Summary_Unit, format, values...);
      qs::Write_Format_To_Unit(Listing_Unit, format, values...);
    } else {
      qs::Write_Format_To_Unit(Listing_Unit, format, values...);
    }
  };
  if (mode == 1) {
    for (int unit : {Listing_Unit, Summary_Unit}) {
      qs::Write_Format_To_Unit(unit, "(/,a)", "     -----------------------------------------------------");
      qs::Write_Format_To_Unit(unit, "(a,i3)", "     R-Factors and Chi2 for Integrated Intensity Pattern #", pattern);
      qs::Write_Format_To_Unit(unit, "(a)", "     -----------------------------------------------------");
    }
  }
  const auto screen = [&](const char* text, float value) {
    if (mode == 0) Write_Message_Value(text, 0, value, 2);
  };
  if (mode == 0) Write_Message_Value(" => Phase:", phase, 0.0f, 1);
  // Tested before the flipping ratios, so data with iPow of size 2 or more get this short list
  // whatever their data type.
  if (std::abs(d.iPow) >= 2) {
    screen(" =>    RF2 -factor : ", r.f2);
    screen(" =>    RF2w-factor : ", r.f2w);
    screen(" =>    Chi2(Intens): ", st.Chi2_Intens);
    if (mode == 0) Write_Message_Value(" =>  N_eff Reflect.: ", n_eff, rmub, 3, "* sigma < Int");
    both(
        "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    Chi2(Intens): ',g10.3/' =>  N_eff Reflect.: ',i6,' with I >',a,' sigma')",
        phase, r.f2, r.f2w, st.Chi2_Intens, n_eff, Threshold_Field(rmub));
  } else if (flipping) {
    screen(" =>    R(Flip)   -factor : ", r.flip);
    screen(" =>    R(Flip)W  -factor : ", r.flipw);
    // For flipping ratios f2 and f2w hold the factors relative to 1 - ratio, because the sums
    // under them were formed that way.
    screen(" =>    R(1-Flip) -factor : ", r.f2);
    screen(" =>    R(1-Flip)W-factor : ", r.f2w);
    screen(" =>    Chi2(I+/I-)       : ", st.Chi2_Intens);
    if (mode == 0) Write_Message_Value(" =>    N_eff Reflections : ", n_eff, rmub, 3, "* sigma < Int");
    both("(a,i3)", " => Phase:", phase);
    both("(a,g11.4)",
         " =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |Flipobs|}        = ", r.flip);
    both("(a,g11.4)",
         " =>    RFlipW-factor     = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|Flipobs|^2})     = ", r.flipw);
    both("(a,g11.4)",
         " =>    R(1-Flip)-factor  = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |1.0-Flipobs|}    = ", r.f2);
    both("(a,g11.4)",
         " =>    R(1-Flip)W-factor = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|1.0-Flipobs|^2}) = ", r.f2w);
    both("(a,g11.4)",
         " =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)                  = ", st.Chi2_Intens);
    both("(a,i6,a,a,a)", " =>  N_eff Reflect.: ", n_eff, " with Rflip >", Threshold_Field(rmub), " sigma");
    if (mode == 1 && std::abs(pat.Fou) == Fou_Maximum_Entropy) {
      const float rmag = files != nullptr
                             ? 100.0f * Ratio_Or_Zero(files->Magnetic_Difference_Sum(), files->Magnetic_Observed_Sum())
                             : 0.0f;
      both("(a,g11.4)",
           " =>    R_Mag-factor      = 100 x      Sum(||Fmag(obs)|-|Fmag(cal)||)/Sum(|Fmag(obs)|)    =", rmag);
      Write_Message_Value(" =>    R_Mag-factor(%)   : ", 0, rmag, 2);
    }
  } else {
    screen(" =>    RF2 -factor : ", r.f2);
    screen(" =>    RF2w-factor : ", r.f2w);
    screen(" =>    RF  -factor : ", r.f);
    screen(" =>    Chi2(Intens): ", st.Chi2_Intens);
    if (mode == 0) Write_Message_Value(" =>  N_eff Reflect.: ", n_eff, rmub, 3, "* sigma < Int");
    if (ph.Nvk != 0) {
      screen(" => RF2-satellites : ", classes.rf2_s);
      screen(" => RF -satellites : ", classes.rf_s);
    }
    both(
        "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    RF  -factor : ',g10.3/' =>    Chi2(Intens): ',g10.3/' =>  N_eff Reflect.: ',i6,' with I >',a,' sigma')",
        phase, r.f2, r.f2w, r.f, st.Chi2_Intens, n_eff, Threshold_Field(rmub));
    if (mode == 1 && ph.Nvk != 0) Write_Fundamental_And_Satellite_R(classes);
  }
}

}  // namespace

// Reads the FF and CORR left by the intensity pass and repeats its grouping of entries. Mode 0 is
// a cycle, mode 1 the end with its files, and mode 2 updates the statistics and returns without
// listing. Chi2_Intens, stored at the end, feeds the weights of later passes when chi scaling is
// on.
void Calc_SX_R_Factors(int pattern, int phase, int mode, const PCR_Control_Type& pcr, PCR_Pattern_List& patterns,
                       const PCR_Phase_List& phases, const PCR_Atom_List& atoms, Refl_Arrays_Type& refl,
                       Pattern_Arrays_Type& points, const Run_Dimensions_Type& dims, const Run_Statistics_Type& stats,
                       const Integrated_Data_Table& integrated, SX_Stats_Table& sx_stats, SX_Bragg_R_Table& sx_bragg_r,
                       SX_Final_Files* files) {
  namespace qs = quellix::system;
  const Refl_Arrays_Type& ra = refl;
  const PCR_Phase_Type& ph = phases[phase];
  PCR_Pattern_Type& pat = patterns[pattern];
  const Integrated_Data_Type& d = integrated[phase][pattern];
  SX_Stats& st = sx_stats[phase][pattern];
  const int maxr = dims.MaxREFLX;
  const bool domains = ph.N_Domains > 0;
  // The live plot: each counted observation becomes the next point of the pattern's plot.
  const bool live = pat.Ls2 == 4 && pat.Ipr >= 0 && points.Y_Exists && points.YC_Exists && points.TXV_Exists;
  int plotted = 0;
  const int nd = ph.N_Domains;
  std::array<float, 25> frac{};
  std::array<int, 25> frac_num{};
  if (domains) Domain_Fractions(phase, pattern, nd, frac, frac_num);
  const float s0 = ph.PAR(par::Scale, pattern);
  float SumS = 0, SumU = 0, SumW = 0, SumS_f = 0, SumU_f = 0, SumW_f = 0, SumS_s = 0, SumU_s = 0, SumW_s = 0;
  // These weighted denominators are rebuilt at each call because the weights may depend on the
  // calculated values. SumF, SumF2, SumR and SumR2w are taken from st as they stand.
  st.SumF2w = st.SumF2w_Fund = st.SumF2w_Sat = 0.0f;
  int n_eff = 0;
  // Reset and raised only in a cycle, so that at the end the files receive the largest deviation
  // kept from mode 0.
  if (mode == 0) st.Max_DifSig = 0.0f;
  const bool flipping = d.Itypdata == 2;
  const bool cluster = std::abs(d.iPow) >= 2;
  const float rmub = ph.Rmub[pattern];
  // Read before the loop and replaced after it, so all observations of one call are scaled by the
  // same earlier Chi2.
  const bool chi_scale = ph.Rmuc[pattern] > 0.9f && st.Chi2_Intens > 0.1f;
  const bool half = Lambda_Half_On(phase, pattern);
  const float x_half = ph.PAR(par::x_Lamb1_2, pattern);
  const int T = SX_Pattern_Total(pattern);
  const int base = SX_Companions_Before(phase, pattern);
  const bool listing = mode == 1 && d.Read && files != nullptr;
  int group_first = 0;
  if (listing) files->Open(pattern, phase);
  int k = 0;
  float icalc_sum = 0.0f;
  for (int r = d.First_Slot + d.Nref - 1; d.Read && r >= d.First_Slot; --r) {
    const int c = ra.ICOD(r, pattern);
    const int v = ra.IHKL(r, pattern);
    float s = domains ? s0 * frac[std::clamp(std::abs(c), 1, std::max(nd, 1))] : Scale_Of(phase, pattern, c);
    float icalc = 0.0f, icalc_mag = 0.0f, l2 = 0.0f;
    const char* flag = " Excl";
    if (c != 0 || half) {
      if (c == 0) s = Scale_Of(phase, pattern, Companion_Code(r, pattern));
      if (half && Companion_Code(r, pattern) != 0) {
        ++k;
        // The same slot formula as in the pass, with k in place of m.
        const int p2 = maxr - T - base - k;
        l2 = s * x_half * ra.CORR(p2, pattern) * ra.FF(p2, pattern);
      }
      const bool ratio = std::abs(ph.Jbt) == Jbt_Nuclear_Magnetic && flipping;
      if (ratio) s = 1.0f;
      const float y = ratio && c != 0 ? 1.0f : ra.CORR(r, pattern);
      icalc = s * y * ra.FF(r, pattern) + l2;
      // The magnetic parts lie at the end of BK, its last point matching the last reflection slot:
      // with MaxPOINT = 1000 and maxr = 200, slot 150 is point 950. Outside the array the magnetic
      // part stays 0.
      const int bk = dims.MaxPOINT - maxr + r;
      if (bk >= 1 && bk <= points.BK.n1) icalc_mag = s * points.BK(bk, pattern) * y;
      // Written through refl, the table that ra also refers to, so FOBS read just below is already
      // the calculated value.
      if (pcr.Cry == Cry_All_Integrated) refl.FOBS(r, pattern) = icalc;
      flag = "     ";
    }
    icalc_sum += icalc;
    const float fo = ra.FOBS(r, pattern);
    const SX_Listed_Entry e{r, v, icalc, icalc_mag, l2};
    if (fo < 0.0f && d.iPow != 0) {
      // Remembers the first slot of the group, which the listing gets with the observation that
      // closes it.
      if (group_first == 0) group_first = r;
      if (listing) files->Group_Member(pattern, phase, e);
      continue;
    }
    const float sigma = ra.SIGM(r, pattern);
    const float fc = icalc_sum;
    float dw = 0.0f;
    bool counts = false;
    // A negated comparison, matching the pass, which drops an observation on fo < rmub * sigma.
    // The code of the closing entry must also be nonzero.
    if (!(fo < rmub * sigma) && c != 0) {
      counts = true;
      const float delta = fo - fc;
      ++n_eff;
      // The difference of amplitudes, with a negative observation taken as 0: fo = 100 and fc = 81
      // give S = |10 - 9| = 1 and U = 19.
      const float S = std::fabs(std::sqrt(std::max(fo, 0.0f)) - std::sqrt(std::fabs(fc)));
      const float U = std::fabs(delta);
      SumS += S;
      SumU += U;
      // The closing entry alone decides the class of the whole observation: IHKL 0 counts as
      // fundamental, anything else as satellite.
      if (v == 0) {
        SumS_f += S;
        SumU_f += U;
      } else {
        SumS_s += S;
        SumU_s += U;
      }
      float q = 1.0f;
      // The same variance, Chi2 scaling and floor as in the pass; the phase and pattern weights
      // rmua and W_PAT are left out here.
      float P = Observation_Variance(pattern, pat, points, st, fo, sigma, fc, ra.REFS(r, 4, pattern), q);
      if (chi_scale) P *= st.Chi2_Intens;
      P = std::max(P, 1.0e-10f);
      const float wD = q * delta * delta / P;
      // A flipping ratio is measured by its distance from 1: a ratio of 1.2 adds 0.04 before
      // weighting, where its square would add 1.44.
      const float G = flipping ? (fo - 1.0f) * (fo - 1.0f) : fo * fo;
      const float wG = q * G / P;
      SumW += wD;
      st.SumF2w += wG;
      if (v == 0) {
        SumW_f += wD;
        st.SumF2w_Fund += wG;
      } else {
        SumW_s += wD;
        st.SumF2w_Sat += wG;
      }
      // The signed deviation in units of the weighted sigma; its square is wD.
      dw = delta * std::sqrt(q / P);
      if (mode == 0) st.Max_DifSig = std::max(st.Max_DifSig, std::fabs(dw));
      if (live && ++plotted <= dims.MaxPOINT) {
        points.Y(plotted, pattern) = fo;
        points.YC(plotted, pattern) = fc;
        points.TXV(plotted, pattern) = ra.REFS(r, 4, pattern);
      }
    } else {
      flag = " Excl";
    }
    if (listing)
      files->Observation(pattern, phase, e, group_first == 0 ? r : group_first, fc, dw, counts, st.Max_DifSig);
    (void)flag;
    (void)cluster;
    // Done for excluded observations too, so that the calculated sum of a skipped group does not
    // reach the next one.
    icalc_sum = 0.0f;
    group_first = 0;
  }
  if (live && pattern == pcr.Pattern_to_plot) {
    // plotted goes on counting past the size of the arrays, so the number of points is cut to what
    // was stored.
    pat.NPTS = std::min(plotted, dims.MaxPOINT);
    Update_Live_Plot(stats.Current_Cycle);
  }
  if (listing) files->Close(pattern, phase);
  // Agreement factors; a zero sum gives a factor of 0, never a NaN.
  const float rflip = 100.0f * SumU / std::max(st.SumR, 1.0f);
  const float rflipw = 100.0f * std::sqrt(SumW / std::max(st.SumR2w, 1.0f));
  const float rf2 = 100.0f * Ratio_Or_Zero(SumU, st.SumF2);
  // Uses the number of observations in st, not n_eff. With 120 observations, 20 distinct
  // parameters and SumW = 250, Chi2 is 2.5; with no more observations than parameters the divisor
  // is 1.
  const int dof = st.Nobserv - Phase_Parameter_Count(phase, pattern, phases, atoms);
  st.Chi2_Intens = SumW / static_cast<float>(std::max(dof, 1));
  st.Weighted_Sum = SumW;
  const float rf2w = 100.0f * std::sqrt(Ratio_Or_Zero(SumW, st.SumF2w));
  const float rf = 100.0f * Ratio_Or_Zero(SumS, st.SumF);
  sx_bragg_r[phase][pattern] = rf2;
  const Class_R_Factors classes =
      ph.Nvk != 0 ? Fundamental_And_Satellite_R(st, {SumS_f, SumW_f, SumU_f}, {SumS_s, SumW_s, SumU_s})
                  : Class_R_Factors{};
  // Comes before the listing, which reads the magnetic sums of files for the R_Mag factor.
  if (pcr.Cry == Cry_All_Integrated && mode == 1 && files != nullptr) files->After_Agreement(pattern, phase);
  if (mode == 2) return;
  const SX_Agreement factors{rflip, rflipw, rf2, rf2w, rf};
  List_SX_Agreement(pattern, phase, mode, factors, n_eff, rmub, classes, files, ph, pat, d, st);
}

// Needs the class sums SumF2w_Fund and SumF2w_Sat that Calc_SX_R_Factors has just rebuilt. A class
// whose amplitude sum is not above 1 is passed over and keeps the initial values of
// Class_R_Factors. With S = 5 and SumF_Fund = 200, rf_f is 2.5 percent.
Class_R_Factors Fundamental_And_Satellite_R(const SX_Stats& st, const Reflection_Class_Sums& fundamental,
                                            const Reflection_Class_Sums& satellite) {
  Class_R_Factors r;
  if (st.SumF_Fund > 1.0f) {
    r.rf_f = 100.0f * fundamental.S / st.SumF_Fund;
    r.rf2w_f = 100.0f * std::sqrt(Ratio_Or_Zero(fundamental.W, st.SumF2w_Fund));
    r.rf2_f = 100.0f * Ratio_Or_Zero(fundamental.U, st.SumF2_Fund);
  }
  if (st.SumF_Sat > 1.0f) {
    r.rf_s = 100.0f * satellite.S / st.SumF_Sat;
    r.rf2w_s = 100.0f * std::sqrt(Ratio_Or_Zero(satellite.W, st.SumF2w_Sat));
    r.rf2_s = 100.0f * Ratio_Or_Zero(satellite.U, st.SumF2_Sat);
  }
  return r;
}

// Writes to both units without looking at a mode, so the caller has to hold it back until the end
// of the run.
void Write_Fundamental_And_Satellite_R(const Class_R_Factors& r) {
  namespace qs = quellix::system;
  for (int unit : {Summary_Unit, Listing_Unit}) {
    qs::Write_Format_To_Unit(unit, "(a,g10.3)", " =>    RF2 - fundamental reflections: ", r.rf2_f);
    qs::Write_Format_To_Unit(unit, "(a,g10.3)", " =>    RF  - fundamental reflections: ", r.rf_f);
    qs::Write_Format_To_Unit(unit, "(a,g10.3)", " =>    RF2w- fundamental reflections: ", r.rf2w_f);
  }
  for (int unit : {Summary_Unit, Listing_Unit}) {
    qs::Write_Format_To_Unit(unit, "(a,g10.3)", " =>    RF2 - satellite   reflections: ", r.rf2_s);
    qs::Write_Format_To_Unit(unit, "(a,g10.3)", " =>    RF  - satellite   reflections: ", r.rf_s);
    qs::Write_Format_To_Unit(unit, "(a,g10.3)", " =>    RF2w- satellite   reflections: ", r.rf2w_s);
  }
}

}  // namespace tarnvale
