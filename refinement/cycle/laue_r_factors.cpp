// Laue agreement factors, reflection listing, bad-reflection file and correction file.
#include "cycle/laue_r_factors.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "cycle/sx_intensities.h"
#include "data/integrated_intensities.h"
#include "data/laue_data.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "base/setup_output.h"
#include "data/reflection_merging.h"
#include "base/live_plot.h"
#include "base/run_files.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_statistics.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"
#include "base/parameter_slots.h"

namespace tarnvale {
namespace {

namespace qs = quellix::system;

float Ratio_Or_Zero(float num, float den) { return den > 0.0f ? num / den : 0.0f; }

// Refined parameters that belong to the phase in the pattern: its parameter slots and its atoms.
int Phase_Parameter_Count(int p, int n, const PCR_Phase_List& phases, const PCR_Atom_List& atoms) {
  std::vector<int> seen;
  const auto add = [&](float aux) {
    const int q = static_cast<int>(std::lround(aux));
    if (q > 0 && std::find(seen.begin(), seen.end(), q) == seen.end()) seen.push_back(q);
  };
  const PCR_Phase_Type& ph = phases[p];
  for (int s = 1; s <= ph.PAR_Last_Used && s <= PCR_Max_Profile_Parameters; ++s) add(ph.PAR_Aux(s, n));
  int offset = 0;
  for (int k = 1; k < p; ++k) offset += phases[k].Nat;
  for (int i = 1; i <= ph.Nat; ++i)
    for (float aux : atoms[offset + i].Atom_Aux) add(aux);
  return static_cast<int>(seen.size());
}

// The variance P of an observation Fo (sigma) against Fc at sin(theta)/lambda s under the
// weighting scheme of pattern n (pat, with its weighting record in points), and the scheme's
// factor q of its weight q / P.
float Observation_Variance(const PCR_Pattern_Type& pat, const Pattern_Arrays_Type& points, const SX_Stats& st, int n,
                           float s, float Fo, float Fc, float sigma, float& q) {
  if (pat.Iwg == Iwg_Max_Likelihood) return st.MeanVariance;
  if (pat.Iwg == Iwg_Unit) {
    // The same modified weight as the cycle's normal equations.
    const float M = (Fo + 2.0f * Fc) / 3.0f;
    return sigma * sigma + 0.01f * M * M;
  }
  if (pat.Iwg == Iwg_Coefficients) {
    const auto& wg = points.WGHT[n].W;
    const float x = s;
    if (wg[3] < -1.0e-4f) q = 1.0f - std::exp(wg[3] * x * x);
    else if (wg[3] > 1.0e-4f) q = std::exp(wg[3] * x * x);
    const float M = wg[6] * std::max(Fo, 0.0f) + (1.0f - wg[6]) * Fc;  // SHELXL's: Fo below 0 counts as 0
    return sigma * sigma + (wg[1] * M) * (wg[1] * M) + wg[2] * M + wg[4] + wg[5] * x;
  }
  return sigma * sigma;
}

// Lists the agreement factors of phase p on pattern n in the listing and the summary; with
// observations of several entries (ipow 2 and above) RF is left out.
void List_Agreement(int n, int p, int ipow, float rf2, float rf2w, float rf, float chi2) {
  for (int unit : {Listing_Unit, Summary_Unit}) {
    qs::Write_Format_To_Unit(unit, "(/,a)", "     -----------------------------------------------------");
    qs::Write_Format_To_Unit(unit, "(a,i3)", "     R-Factors and Chi2 for Integrated Intensity Pattern #", n);
    qs::Write_Format_To_Unit(unit, "(a)", "     -----------------------------------------------------");
  }
  for (int unit : {Summary_Unit, Listing_Unit}) {
    if (ipow < 2) {
      qs::Write_Format_To_Unit(unit,
                               "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    "
                               "RF  -factor : ',g10.3/' =>    Chi2(Intens): ',g10.3)",
                               p, rf2, rf2w, rf, chi2);
    } else {
      qs::Write_Format_To_Unit(unit,
                               "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    "
                               "Chi2(Intens): ',g10.3)",
                               p, rf2, rf2w, chi2);
    }
  }
}

struct Walk_Sums {
  int N_eff = 0;
  float SumS = 0, SumU = 0, SumW = 0;
  float SumS_f = 0, SumU_f = 0, SumW_f = 0, SumS_s = 0, SumU_s = 0, SumW_s = 0;
  float Max_DifSig = 0;
};

}  // namespace

void Calc_Laue_R_Factors(int n, int p, int mode, const PCR_Control_Type& pcr, PCR_Pattern_List& patterns,
                         const PCR_Phase_List& phases, const PCR_Atom_List& atoms, Refl_Arrays_Type& refl,
                         Pattern_Arrays_Type& points, const Run_Dimensions_Type& dims, Run_Statistics_Type& stats,
                         const Integrated_Data_Table& integrated, SX_Stats_Table& sx_stats, Laue_Final_Files* files) {
  PCR_Pattern_Type& pat = patterns[n];
  const PCR_Phase_Type& ph = phases[p];
  Refl_Arrays_Type& ra = refl;
  const std::size_t in = n;
  SX_Stats& st = sx_stats[p][in];
  const int bk0 = dims.MaxPOINT - dims.MaxREFLX;
  const bool magnetic = ph.Jbt != Jbt_Crystal;
  const float rmub = ph.Rmub[in];
  const bool scale_by_chi2 = ph.Rmuc[in] > 0.9f && st.Chi2_Intens > 0.1f;
  const float chi2_prev = st.Chi2_Intens;
  int first = 0, last = 0;
  Laue_Phase_Block(n, p, first, last);

  // The walk over the phase's entries. With files (the final pass) each entry is handed to the
  // listing and files, with the phase's largest weighted difference of the walk before.
  const bool live = pat.Ls2 == 4 && pat.Ipr >= 0;
  int plotted = 0;
  const auto walk = [&](Laue_Final_Files* emit, float max_difsig) {
    Walk_Sums w;
    plotted = 0;
    st.SumF2w = st.SumF2w_Fund = st.SumF2w_Sat = 0.0f;
    float icalc_sum = 0.0f;
    int group_first = 0;  // the first member of the group being walked (0: none)
    for (int r = last; r >= first; --r) {
      const int v = ra.IHKL(r, n);
      const int c = ra.ICOD(r, n);
      const float scale = ph.PAR(par::Scale_Slots[std::min(std::abs(c), 24)], n);
      const char* flag = "     ";
      float icalc = 0.0f, icalc_mag = 0.0f;
      if (c == 0) {
        flag = " Excl";
      } else {
        icalc = scale * ra.CORR(r, n) * ra.FF(r, n);
        if (magnetic && bk0 + r >= 1) icalc_mag = scale * points.BK(bk0 + r, n) * ra.CORR(r, n);
        if (pcr.Cry == Cry_All_Integrated) ra.FOBS(r, n) = icalc;
      }
      icalc_sum += icalc;
      const float s = ra.REFS(r, 4, n);
      const float Fo = ra.FOBS(r, n);
      if (Fo < 0.0f) {
        // A member of an observation group: its observation comes with a later entry.
        if (group_first == 0) group_first = r;
        if (emit != nullptr) emit->Group_Member(n, p, {r, v, c, icalc, icalc_mag, flag});
        continue;
      }
      const float sigma = ra.SIGM(r, n);
      const float Fc = icalc_sum;
      float delta = Fo - Fc, P = 1.0e20f, q = 1.0f;
      bool counted = false;
      if (Fo < rmub * sigma || c == 0) {
        delta = 0.0f;
        flag = " Excl";
      } else {
        counted = true;
        ++w.N_eff;
        const float S = std::fabs(std::sqrt(Fo) - std::sqrt(std::fabs(Fc)));
        const float U = std::fabs(delta);
        w.SumS += S;
        w.SumU += U;
        (v == 0 ? w.SumS_f : w.SumS_s) += S;
        (v == 0 ? w.SumU_f : w.SumU_s) += U;
        P = Observation_Variance(pat, points, st, n, s, Fo, Fc, sigma, q);
        if (scale_by_chi2) P *= chi2_prev;
        P = std::max(P, 1.0e-10f);
        const float wD = q * delta * delta / P;
        const float wG = q * Fo * Fo / P;
        w.SumW += wD;
        st.SumF2w += wG;
        if (v == 0) {
          w.SumW_f += wD;
          st.SumF2w_Fund += wG;
        } else {
          w.SumW_s += wD;
          st.SumF2w_Sat += wG;
        }
      }
      // The live plot: each counted observation becomes the next point of the pattern.
      if (counted && live && ++plotted <= dims.MaxPOINT) {
        points.Y(plotted, n) = Fo;
        points.YC(plotted, n) = Fc;
        points.TXV(plotted, n) = s;
      }
      const float delta_w = counted ? delta * std::sqrt(q / P) : 0.0f;
      if (counted) w.Max_DifSig = std::max(w.Max_DifSig, std::fabs(delta_w));
      if (emit != nullptr)
        emit->Observation(n, p, {r, v, c, icalc, icalc_mag, flag}, group_first == 0 ? r : group_first, Fc, delta_w,
                          counted, max_difsig);
      icalc_sum = 0.0f;
      group_first = 0;
    }
    return w;
  };

  Walk_Sums w = walk(nullptr, 0.0f);
  st.Max_DifSig = w.Max_DifSig;
  if (live && n == pcr.Pattern_to_plot) {
    pat.NPTS = std::min(plotted, dims.MaxPOINT);
    Update_Live_Plot(stats.Current_Cycle);
  }
  if (mode == 1 && files != nullptr) {
    // Final pass: the listing of every entry, the bad reflections against this phase's largest
    // difference.
    files->Open(n, p);
    w = walk(files, st.Max_DifSig);
    files->Close(n, p);
  }

  // Agreement factors; an empty sum gives 0, the degrees of freedom at least 1.
  const float rf2 = 100.0f * Ratio_Or_Zero(w.SumU, st.SumF2);
  const int dof = st.Nobserv - Phase_Parameter_Count(p, n, phases, atoms);
  st.Chi2_Intens = w.SumW / static_cast<float>(std::max(dof, 1));
  st.Weighted_Sum = w.SumW;
  const float rf2w = 100.0f * std::sqrt(Ratio_Or_Zero(w.SumW, st.SumF2w));
  const float rf = 100.0f * Ratio_Or_Zero(w.SumS, st.SumF);
  stats.Bragg_R_Table[p][in] = rf2;
  const Class_R_Factors classes =
      ph.Nvk != 0 ? Fundamental_And_Satellite_R(st, {w.SumS_f, w.SumW_f, w.SumU_f}, {w.SumS_s, w.SumW_s, w.SumU_s})
                  : Class_R_Factors{};
  if (mode != 1) return;

  const int ipow = std::abs(integrated[p][in].iPow);
  List_Agreement(n, p, ipow, rf2, rf2w, rf, st.Chi2_Intens);
  if (ipow < 2 && ph.Nvk != 0) Write_Fundamental_And_Satellite_R(classes);

  if (files != nullptr) files->After_Agreement(n, p);
}

}  // namespace tarnvale
