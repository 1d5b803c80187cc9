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
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"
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
#include "pcr/pcr_codes.h"
#include "base/run_units.h"
#include "base/parameter_slots.h"

namespace tarnvale {
namespace {

namespace qs = quellix::system;

float Ratio_Or_Zero(float num, float den) { return den > 0.0f ? num / den : 0.0f; }

// Refined parameters that belong to the phase in the pattern: its parameter slots and its atoms.
int Phase_Parameter_Count(int p, int n) {
  std::vector<int> seen;
  const auto add = [&](float aux) {
    const int q = static_cast<int>(std::lround(aux));
    if (q > 0 && std::find(seen.begin(), seen.end(), q) == seen.end()) seen.push_back(q);
  };
  const PCR_Phase_Type& ph = PCR_Phases[p];
  for (int s = 1; s <= ph.PAR_Last_Used && s <= PCR_Max_Profile_Parameters; ++s) add(PAR_Aux(p, s, n));
  int offset = 0;
  for (int k = 1; k < p; ++k) offset += PCR_Phases[k].Nat;
  for (int i = 1; i <= ph.Nat; ++i)
    for (float aux : PCR_Atoms[offset + i].Atom_Aux) add(aux);
  return static_cast<int>(seen.size());
}

// Opens one of the run's Laue files: replaced by the first block of the run, appended to by the
// later ones.
bool Open_Block_File(int unit, const std::string& name, bool& started) {
  const qs::Open_Options options{started ? qs::File_Status::Unknown : qs::File_Status::Replace, qs::File_Action::Write,
                                 started ? qs::File_Position::Append : qs::File_Position::Rewind};
  if (qs::Open_Unit(unit, name, options) != 0) return false;
  started = true;
  return true;
}

// Two blanks and the entry's extra text of its data line.
std::string Extra_Text(int r, int n) {
  const auto& t = Refl_Arrays.extraSXinfo(r, n).Text;
  std::string text(t.data(), t.size());
  const std::size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  return "  " + std::string(quellix::strings::Trim_Right(text));
}

// One record of the profile list: s, Fo, Gcal, sigma, Delta_W, the indices and the text.
struct Profile_Record {
  float s, fo, gcal, sigma, delta_w;
  int h, k, l, v;
  std::string text;
};

// The Fourier records of one observation: its entries from the group's first member down to
// the completing entry, the observed amplitude shared out in proportion to the calculated ones.
void Write_Fourier_Records(int n, int p, int from, int to, float icalc_sum) {
  const Refl_Arrays_Type& ra = Refl_Arrays;
  const int fou = std::abs(PCR_Patterns[n].Fou);
  const float fobs = ra.FOBS(to, n);
  const float share = icalc_sum > 0.0f && fobs > 0.0f ? std::sqrt(fobs / icalc_sum) : 1.0f;
  // An observation of zero has no amplitude sigma of its own: the floor below takes over.
  const float sF = fobs > 0.0f ? ra.SIGM(to, n) / (2.0f * fobs) * share : 0.0f;
  for (int j = from; j >= to; --j) {
    const int c = ra.ICOD(j, n);
    if (c == 0) continue;
    const Reflection_Code_Parts hc = Decode_Reflection_Code(ra.IREFS(j, n));
    const float phi = 57.29578f * ra.FHASEN(j, n);
    const float fc = std::sqrt(std::max(ra.FF(j, n), 0.0f));
    const float fo = fc * share;
    const float scale = PAR(p, par::Scale_Slots[std::min(std::abs(c), 24)], n);
    const float sc = scale * ra.CORR(j, n);
    const float sigma = std::max(0.001f * fo, sc > 0.0f ? sF / sc : 0.0f);
    const float s = ra.REFS(j, 4, n);
    switch (fou) {
      case Single_Crystal_Fou_Fc_Phi_Fo_Sigma:
        qs::Write_Format_To_Unit(Fourier_Unit, "(3i5,4f10.4)", hc.h, hc.k, hc.l, fc, phi, fo, sigma);
        break;
      case Fou_SHELX: qs::Write_Format_To_Unit(Fourier_Unit, "(3i4,2f8.2)", hc.h, hc.k, hc.l, fo, sigma); break;
      case Single_Crystal_Fou_AB_Fo_Stl:
        qs::Write_Format_To_Unit(Fourier_Unit, "(3i4,3f10.4,f8.5)", hc.h, hc.k, hc.l, ra.ASFA(j, n), ra.BSFA(j, n), fo,
                                 s);
        break;
      case Single_Crystal_Fou_Fo_Fc_Phi:
        qs::Write_Format_To_Unit(Fourier_Unit, "(3i4,3f12.4)", hc.h, hc.k, hc.l, fo, fc, phi);
        break;
      case Fou_Merged:
        qs::Write_Format_To_Unit(Fourier_Unit, "(3i4,5f14.6)", hc.h, hc.k, hc.l, fc, phi, fo, sigma, s);
        break;
      default: break;
    }
  }
}

// The variance P of an observation Fo (sigma) against Fc at sin(theta)/lambda s under the
// pattern's weighting scheme, and the scheme's factor q of its weight q / P.
float Observation_Variance(const PCR_Pattern_Type& pat, const SX_Stats& st, int n, float s, float Fo, float Fc,
                           float sigma, float& q) {
  if (pat.Iwg == Iwg_Max_Likelihood) return st.MeanVariance;
  if (pat.Iwg == Iwg_Unit) {
    // The same modified weight as the cycle's normal equations.
    const float M = (Fo + 2.0f * Fc) / 3.0f;
    return sigma * sigma + 0.01f * M * M;
  }
  if (pat.Iwg == Iwg_Coefficients) {
    const auto& wg = WGHT(n).W;
    const float x = s;
    if (wg[3] < -1.0e-4f) q = 1.0f - std::exp(wg[3] * x * x);
    else if (wg[3] > 1.0e-4f) q = std::exp(wg[3] * x * x);
    const float M = wg[6] * Fo + (1.0f - wg[6]) * Fc;
    return sigma * sigma + (wg[1] * M) * (wg[1] * M) + wg[2] * M + wg[4] + wg[5] * x;
  }
  return sigma * sigma;
}

// Opens the bad-reflection file of the run (code without its suffix) with its heading; 0 when it
// does not open.
int Open_Bad_Reflection_File(const std::string& code) {
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  if (!Open_Block_File(unit, code + "_bad_refl.hkl", Bad_Reflection_File_Started)) return 0;
  qs::Write_Record(unit, "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
  qs::Write_Record(unit, "  ------------------------------------------------------------");
  qs::Write_Record(unit, "  => PCR-file:" + code + ".pcr");
  qs::Write_Record(unit, "  => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2");
  qs::Write_Record(unit, "   h   k   l ivk   cod       Iobs          Ical       Dif/sig   ");
  return unit;
}

// Adds the correction records of phase p among those of a pattern to the correction file, by
// increasing wavelength.
void Write_Correction_Records(const Laue_Correction_Records& rec, int p) {
  std::vector<int> order;
  for (int m = 1; m <= rec.N && m <= rec.Phase.Last(); ++m)
    if (rec.Phase[m] == p) order.push_back(m);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rec.Lambda[a] < rec.Lambda[b]; });
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  if (!Open_Block_File(unit, "correction_file.inf", Laue_State.Correction_File_Started)) return;
  qs::Write_Record(unit, "   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction");
  for (int m : order)
    qs::Write_Format_To_Unit(unit, "(3i4,5f12.5)", rec.Hkl[m][0], rec.Hkl[m][1], rec.Hkl[m][2], rec.Lambda[m],
                             rec.Flux[m], rec.Absorption[m], rec.Efficiency[m], rec.Extinction[m]);
  qs::Close_Unit(unit);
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

void Calc_Laue_R_Factors(int n, int p, int mode) {
  PCR_Pattern_Type& pat = PCR_Patterns[n];
  PCR_Phase_Type& ph = PCR_Phases[p];
  Refl_Arrays_Type& ra = Refl_Arrays;
  const std::size_t in = n;
  SX_Stats& st = SX_Statistics[p][in];
  const int bk0 = Run_Dimensions.MaxPOINT - Run_Dimensions.MaxREFLX;
  const bool magnetic = ph.Jbt != Jbt_Crystal;
  const float rmub = ph.Rmub[in];
  const bool scale_by_chi2 = ph.Rmuc[in] > 0.9f && st.Chi2_Intens > 0.1f;
  const float chi2_prev = st.Chi2_Intens;
  const std::string code(quellix::strings::Trim_Right(Data_File(0)));
  int first = 0, last = 0;
  Laue_Phase_Block(n, p, first, last);

  // The walk over the phase's entries. With emit the listing and file lines of the final pass
  // are written; bad_unit is 0 when there is no bad-reflection file.
  std::vector<Profile_Record> profile;
  const int fou = std::abs(pat.Fou);
  const bool fourier = fou >= 1 && fou <= 5 && PCR.Cry != Cry_Profile && qs::Is_Unit_Connected(Fourier_Unit);
  const bool live = pat.Ls2 == 4 && pat.Ipr >= 0;
  const bool two_lines = Integrated_Data[p][n].iPow == 1;
  int points = 0;
  const auto walk = [&](bool emit, int bad_unit, float max_difsig) {
    Walk_Sums w;
    points = 0;
    st.SumF2w = st.SumF2w_Fund = st.SumF2w_Sat = 0.0f;
    float icalc_sum = 0.0f;
    int group_first = 0;  // the first member of the group being walked (0: none)
    for (int r = last; r >= first; --r) {
      const Reflection_Code_Parts hc = Decode_Reflection_Code(ra.IREFS(r, n));
      const int v = ra.IHKL(r, n);
      const int c = ra.ICOD(r, n);
      const float scale = PAR(p, par::Scale_Slots[std::min(std::abs(c), 24)], n);
      std::string flag = "     ";
      float icalc = 0.0f, icalc_mag = 0.0f;
      if (c == 0) {
        flag = " Excl";
      } else {
        icalc = scale * ra.CORR(r, n) * ra.FF(r, n);
        if (magnetic && bk0 + r >= 1) icalc_mag = scale * Pattern_Arrays.BK(bk0 + r, n) * ra.CORR(r, n);
        if (PCR.Cry == Cry_All_Integrated) ra.FOBS(r, n) = icalc;
      }
      icalc_sum += icalc;
      const float s = ra.REFS(r, 4, n), lambda = ra.REFS(r, 5, n);
      const float Fo = ra.FOBS(r, n);
      if (Fo < 0.0f) {
        // A member of an observation group: its observation comes with a later entry.
        if (group_first == 0) group_first = r;
        if (emit)
          qs::Write_Format_To_Unit(Listing_Unit, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,a)", hc.h, hc.k, hc.l, v,
                                   c, icalc, icalc_mag, ra.CORR(r, n), flag, s, lambda, Extra_Text(r, n));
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
        P = Observation_Variance(pat, st, n, s, Fo, Fc, sigma, q);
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
      if (counted && live && ++points <= Run_Dimensions.MaxPOINT) {
        Pattern_Arrays.Y(points, n) = Fo;
        Pattern_Arrays.YC(points, n) = Fc;
        Pattern_Arrays.TXV(points, n) = s;
      }
      const float delta_w = counted ? delta * std::sqrt(q / P) : 0.0f;
      if (counted) w.Max_DifSig = std::max(w.Max_DifSig, std::fabs(delta_w));
      if (emit) {
        if (fourier) Write_Fourier_Records(n, p, group_first == 0 ? r : group_first, r, Fc);
        if (two_lines) {
          // Observations of several entries (iPow 1): the completing entry as a member, then
          // the observation under "Iobs", the group's total and the weighted difference.
          qs::Write_Format_To_Unit(Listing_Unit, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5)", hc.h, hc.k, hc.l, v, c,
                                   icalc, icalc_mag, ra.CORR(r, n), flag, s, lambda);
          qs::Write_Format_To_Unit(Listing_Unit, "(22x,2f13.4,14x,f14.4)", Fo, Fc, delta_w);
        } else {
          qs::Write_Format_To_Unit(Listing_Unit, "(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5)", hc.h, hc.k, hc.l, v, c, Fo,
                                   icalc, icalc_mag, delta_w, ra.CORR(r, n), flag, s, lambda);
        }
        if (counted && pat.Prf != Prf_None)
          profile.push_back({s, Fo, Fc, sigma, delta_w, hc.h, hc.k, hc.l, v, Extra_Text(r, n).substr(0, 60)});
        if (bad_unit != 0 && counted && std::fabs(delta_w) > 0.6f * max_difsig)
          qs::Write_Format_To_Unit(bad_unit, "(4i4,i6,2f13.4,f14.4)", hc.h, hc.k, hc.l, v, c, Fo, icalc, delta_w);
      }
      icalc_sum = 0.0f;
      group_first = 0;
    }
    return w;
  };

  Walk_Sums w = walk(false, 0, 0.0f);
  st.Max_DifSig = w.Max_DifSig;
  if (live && n == PCR.Pattern_to_plot) {
    pat.NPTS = std::min(points, Run_Dimensions.MaxPOINT);
    Update_Live_Plot(Current_Cycle);
  }
  if (mode == 1) {
    // Final pass: the listing of every entry, the bad reflections against this phase's largest
    // difference.
    List_Line("(a)", " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2");
    List_Line("(a,a)", "   h   k   l ivk   cod      Iobs         Ical       Ical(mag)",
              "     Dif/sig  Flux.Ext.Abs.Eff    Sinthet/lamb     Lambda ");
    const int bad_unit = PCR.Cry != Cry_All_Integrated ? Open_Bad_Reflection_File(code) : 0;
    if ((fou == Single_Crystal_Fou_Fc_Phi_Fo_Sigma || fou == Fou_SHELX) && qs::Is_Unit_Connected(Fourier_Unit))
      qs::Write_Format_To_Unit(Fourier_Unit, "(a,i3,1x,a30)", " Phase No.: ", p,
                               quellix::strings::Fit_Text(ph.Phase_Name, 30));
    // The profile file of the phase and pattern.
    constexpr int Profile_Unit = Prf_Unit;
    if (pat.Prf != Prf_None) {
      Open_Run_File(run_file::Prf, n, -p);
      Stop_On_Open_Error();
      std::string_view title = quellix::strings::Trim_Right(PCR.Title);
      if (title.substr(0, 4) == "COMM") title.remove_prefix(4);
      qs::Write_Record(Profile_Unit, title);
      qs::Write_Record(Profile_Unit,
                       std::string(" Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv") +
                           "        Additional information            ");
    }
    w = walk(true, bad_unit, st.Max_DifSig);
    if (pat.Prf != Prf_None) {
      std::stable_sort(profile.begin(), profile.end(),
                       [](const Profile_Record& a, const Profile_Record& b) { return a.s < b.s; });
      for (const Profile_Record& q : profile)
        qs::Write_Format_To_Unit(Profile_Unit, "(f12.5,4f12.2,3i4,i5,a)", q.s, q.fo, q.gcal, q.sigma, q.delta_w, q.h,
                                 q.k, q.l, q.v, q.text);
    }
    // The Fourier file of the pattern is reduced to unique reflections after the last phase.
    if (pat.Fou == Fou_Merged && PCR.Cry != Cry_Profile && p == PCR.Nph && qs::Is_Unit_Connected(Fourier_Unit)) {
      qs::Flush_Unit(Fourier_Unit);
      Merge_Fourier_Reflections(Fourier_Unit, p, n);
      qs::Close_Unit(Fourier_Unit);
    }
    if (bad_unit != 0) qs::Close_Unit(bad_unit);
    if (pat.Prf != Prf_None) qs::Close_Unit(Profile_Unit);
    const int a = std::abs(ph.Jbt);
    if ((a == 1 || a == 5) && ph.Magnetic.Mag_Merge) Merge_Mag_Reflections(n, p);
  }

  // Agreement factors; an empty sum gives 0, the degrees of freedom at least 1.
  const float rf2 = 100.0f * Ratio_Or_Zero(w.SumU, st.SumF2);
  const int dof = st.Nobserv - Phase_Parameter_Count(p, n);
  st.Chi2_Intens = w.SumW / static_cast<float>(std::max(dof, 1));
  const float rf2w = 100.0f * std::sqrt(Ratio_Or_Zero(w.SumW, st.SumF2w));
  const float rf = 100.0f * Ratio_Or_Zero(w.SumS, st.SumF);
  Bragg_R_Table[p][in] = rf2;
  const Class_R_Factors classes =
      ph.Nvk != 0 ? Fundamental_And_Satellite_R(st, {w.SumS_f, w.SumW_f, w.SumU_f}, {w.SumS_s, w.SumW_s, w.SumU_s})
                  : Class_R_Factors{};
  if (mode != 1) return;

  const int ipow = std::abs(Integrated_Data[p][in].iPow);
  List_Agreement(n, p, ipow, rf2, rf2w, rf, st.Chi2_Intens);
  if (ipow < 2 && ph.Nvk != 0) Write_Fundamental_And_Satellite_R(classes);

  Write_Correction_Records(Laue_State.Records[in], p);
}

}  // namespace tarnvale
