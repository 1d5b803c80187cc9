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
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"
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
#include "pcr/pcr_codes.h"
#include "base/run_units.h"
#include "base/parameter_slots.h"

namespace tarnvale {

namespace {

using quellix::Vec3f;

// Work vector of the derivatives of the current observation, sized once per call.
quellix::Slot_Vector<float> Work;

int Number_Of(float aux) { return static_cast<int>(aux); }

float Scale_Of(int phase, int pattern, int c) { return Domain_Scale(phase, pattern, c); }
int Scale_Number(int phase, int pattern, int c) {
  const int a = std::abs(c);
  return Number_Of(PAR_Aux(phase, par::Scale_Slots[a > 24 ? 1 : a], pattern));
}

// Variance of an observation by the pattern's weighting scheme (q: the SHELX-like factor).
float Observation_Variance(int pattern, const SX_Stats& st, float fo, float sigma, float ic, float s, float& q) {
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  q = 1.0f;
  switch (pat.Iwg) {
    case Iwg_Max_Likelihood: return st.MeanVariance;
    case Iwg_Unit: {
      const float p = (2.0f * ic + fo) / 3.0f;
      return sigma * sigma + 0.01f * p * p;
    }
    case Iwg_Coefficients: {
      const auto& w = Pattern_Arrays.WGHT[pattern].W;
      const float a = w[1], b = w[2], c = w[3], d = w[4], e = w[5], f = w[6];
      if (c < -1.0e-4f) q = 1.0f - std::exp(c * s * s);
      else if (c > 1.0e-4f) q = std::exp(c * s * s);
      const float p = f * fo + (1.0f - f) * ic;
      return sigma * sigma + d + e * s + (a * p) * (a * p) + b * p;
    }
    default: return sigma * sigma;
  }
}

// The domain fractions of a phase: f_d is Scale(d+1), f_nd = 1 - the others.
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

void Cycle_Pass(int pattern, int npar, bool domains) {
  Refl_Arrays_Type& ra = Refl_Arrays;
  Refined_Params_Type& rp = Refined_Params;
  float* deriv = rp.DERIV.data();
  Work.Resize(npar, 0.0f);
  const int maxr = Run_Dimensions.MaxREFLX;
  const float wpat = domains ? 1.0f : PCR.W_PAT[pattern];
  for (int j = 1; j <= PCR.Nph; ++j) {
    if (!SX_Phase_Takes_Part(j, pattern)) continue;
    const Integrated_Data_Type& d = Integrated_Data[j][pattern];
    if (!d.Read || d.Nref < 1) continue;
    const PCR_Phase_Type& ph = PCR_Phases[j];
    const SX_Stats& st = SX_Statistics[j][pattern];
    const SX_Phase_Walk w = Start_SX_Walk(j, pattern);
    const int jtyp = ph.Jtyp[pattern];
    const float rmua = ph.Rmua[pattern], rmub = ph.Rmub[pattern];
    const bool chi_scale = ph.Rmuc[pattern] > 0.9f && st.Chi2_Intens > 0.1f;
    const int nd = ph.N_Domains;
    std::array<float, 25> frac{};
    std::array<int, 25> frac_num{};
    if (domains) Domain_Fractions(j, pattern, nd, frac, frac_num);
    const float scale1 = PAR(j, par::Scale, pattern);
    const int scale1_num = Scale_Number(j, pattern, 1);
    std::fill(Work.begin(), Work.end(), 0.0f);
    int m = 0;
    float ic = 0.0f;
    // The scale of domain / scale-factor number c and its derivatives for a value v.
    const auto Scale_For = [&](int c) -> float {
      if (!domains) return Scale_Of(j, pattern, c);
      const int dd = std::clamp(std::abs(c), 1, std::max(nd, 1));
      return scale1 * frac[dd];
    };
    const auto Scale_Derivatives = [&](int c, float v) {
      if (!domains) {
        const int num = Scale_Number(j, pattern, c);
        if (num > 0 && num <= npar) deriv[num] = v;
        return;
      }
      const int dd = std::clamp(std::abs(c), 1, std::max(nd, 1));
      if (scale1_num > 0 && scale1_num <= npar) deriv[scale1_num] = frac[dd] * v;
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
    for (int r = w.last; r >= w.first; --r) {
      std::array<int, 3> hint{};
      Vec3f h{};
      SX_Reflection_Vector(w, r, hint, h);
      const float s2 = SX_S2(j, pattern, h);
      Clear_SX_Derivatives(npar);
      const int c = std::abs(ra.ICOD(r, pattern));
      float g = 0.0f, Q = 0.0f;
      float& ff = ra.FF(r, pattern);
      float& corr = ra.CORR(r, pattern);
      const float lambda = jtyp == -1 ? ra.REFS(r, 5, pattern) : w.lambda0;
      int scale_code = c;
      if (!w.half && c == 0) {
        ff = 0.0f;
        corr = 1.0f;
      } else {
        if (c != 0) {
          ff = 0.0f;
          Calc_SX_Structure_Factor_Full(pattern, r, j, w.nsym, w.nat, w.offset, w.cen, hint, h, s2, ff);
          if (w.flipping_ratio_phase) {
            g = 1.0f;
          } else {
            g = Scale_For(c);
            Calc_Extinction_SX(pattern, r, j, {h[0], h[1], h[2]}, s2, lambda);
            for (int i = 1; i <= npar; ++i) deriv[i] *= g;
            Scale_Derivatives(c, ff);
          }
          // A flipping ratio carries its extinction inside the ratio; CORR then holds the
          // spin-flip factor for the listing and does not multiply the ratio.
          const float y = w.flipping_ratio_phase ? 1.0f : corr;
          for (int i = 1; i <= npar; ++i) Work[i] += deriv[i] * y;
        } else {
          ff = 0.0f;
          corr = 1.0f;
          scale_code = std::max(std::abs(Companion_Code(r, pattern)), 1);
          g = Scale_For(scale_code);
        }
        if (w.half && Companion_Code(r, pattern) != 0) {
          ++m;
          const int r2 = maxr - w.T - w.companion_base - m;
          Prepare_SX_Companion_Slot(pattern, r, r2);
          const Vec3f h2{2.0f * h[0], 2.0f * h[1], 2.0f * h[2]};
          const std::array<int, 3> hint2{2 * hint[0], 2 * hint[1], 2 * hint[2]};
          Clear_SX_Derivatives(npar);
          float& ff2 = ra.FF(r2, pattern);
          ff2 = 0.0f;
          Calc_SX_Structure_Factor_Full(pattern, r, j, w.nsym, w.nat, w.offset, w.cen, hint2, h2, 4.0f * s2, ff2);
          Calc_Extinction_SX(pattern, r2, j, {h2[0], h2[1], h2[2]}, 4.0f * s2, 0.5f * lambda);
          const float y2 = ra.CORR(r2, pattern);
          for (int i = 1; i <= npar; ++i) deriv[i] *= g;
          Scale_Derivatives(scale_code, ff2);
          for (int i = 1; i <= npar; ++i) Work[i] += deriv[i] * y2 * w.x_half;
          if (w.n_half > 0 && w.n_half <= npar) Work[w.n_half] += g * ff2 * y2;
          Q = w.x_half * ff2 * y2;
        }
      }
      ic += g * (Q + ff * (w.flipping_ratio_phase && c != 0 ? 1.0f : corr));
      const float fo = ra.FOBS(r, pattern), sigma = ra.SIGM(r, pattern);
      if (fo < rmub * sigma) {
        // A negative value marks a member of an observation group in a file of groups (iPow not
        // 0), whose observation a later entry gives; in a single-crystal file it is an
        // observation too weak to be used, as the agreement factors take it.
        if (fo >= 0.0f || d.iPow == 0) {
          std::fill(Work.begin(), Work.end(), 0.0f);
          ic = 0.0f;
        }
        continue;
      }
      const float delta = fo - ic;
      float q = 1.0f;
      float v = Observation_Variance(pattern, st, fo, sigma, ic, ra.REFS(r, 4, pattern), q);
      if (chi_scale) v *= st.Chi2_Intens;
      v = std::max(v, 1.0e-10f);
      const float wt = q * rmua * wpat / v;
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
int Phase_Parameter_Count(int phase, int pattern) {
  std::vector<int> seen;
  const auto add = [&](float aux) {
    const int n = Number_Of(aux);
    if (n > 0 && std::find(seen.begin(), seen.end(), n) == seen.end()) seen.push_back(n);
  };
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  for (int s = 1; s <= ph.PAR_Last_Used && s <= PCR_Max_Profile_Parameters; ++s) add(PAR_Aux(phase, s, pattern));
  const int offset = Atom_Offset(phase);
  for (int i = 1; i <= ph.Nat; ++i)
    for (float aux : PCR_Atoms[offset + i].Atom_Aux) add(aux);
  return static_cast<int>(seen.size());
}

float Ratio_Or_Zero(float num, float den) { return den > 0.0f ? num / den : 0.0f; }

// ---- The reflection listings and files of the final pass.

struct Entry_Listing {
  std::array<int, 3> hkl{};
  int r = 0, v = 0;
  float icalc = 0.0f, icalc_mag = 0.0f, l2 = 0.0f;
  std::array<float, 6> msf{}, miv{};
  const char* flag = "     ";
  float mag_obs = 0.0f, sig_mag = 0.0f;  // from the Fourier entry (|Fou| 6), else 0
};

// The six values as the format engine takes a list (the final listing only).
std::vector<float> V6(const std::array<float, 6>& a) { return {a.begin(), a.end()}; }

struct Profile_Record {
  float s, fo, gcal, sigma, dw;
  int h, k, l, v;
  std::string text;
};

constexpr int Bad_Refl_Unit = 96;
constexpr int Profile_Unit = Prf_Unit;
bool Bad_Refl_Opened = false;
bool Profile_Open = false;
std::vector<Profile_Record> Profile_Records;

// Mhv (real and imaginary parts of x, y, z) and the magnetic interaction vector of an entry:
// m = M / (a, b, c), u = s H, e = GR u, component a (m_x - e_x u.m) and so on.
void Magnetic_Vectors(int r, const Vec3f& h, float s, const quellix::metrics::Cell_Type& cell,
                      std::array<float, 6>& msf, std::array<float, 6>& miv) {
  const auto& mhv = Refl_Arrays.Mhv;
  std::array<std::complex<float>, 3> m{};
  if (r >= 1 && r <= mhv.n2)
    for (int i = 0; i < 3; ++i) m[i] = mhv(i + 1, r);
  for (int i = 0; i < 3; ++i) {
    msf[2 * i] = m[i].real();
    msf[2 * i + 1] = m[i].imag();
  }
  const Vec3f u{s * h[0], s * h[1], s * h[2]};
  Vec3f e{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i] += cell.GR[i][j] * u[j];
  for (int part = 0; part < 2; ++part) {
    Vec3f mm{};
    for (int i = 0; i < 3; ++i) {
      const float len = cell.Lengths[i];
      const float comp = part == 0 ? m[i].real() : m[i].imag();
      mm[i] = len > 0.0f ? comp / len : 0.0f;
    }
    const float dd = u[0] * mm[0] + u[1] * mm[1] + u[2] * mm[2];
    for (int i = 0; i < 3; ++i) miv[2 * i + part] = cell.Lengths[i] * (mm[i] - e[i] * dd);
  }
}

std::string Extra_Text(int r, int pattern) {
  const auto& t = Refl_Arrays.extraSXinfo(r, pattern).Text;
  std::string out(t.begin(), t.end());
  for (char& ch : out)
    if (ch == '\0') ch = ' ';
  return out;
}

std::string Run_Title() {
  std::string t(quellix::strings::Trim_Right(PCR.Title));
  if (t.rfind("COMM", 0) == 0) {
    const std::size_t sp = t.find(' ');
    t = sp == std::string::npos ? std::string() : t.substr(sp + 1);
  }
  return t;
}

void Open_SX_Listing(int pattern, int phase, const Integrated_Data_Type& d, bool flipping) {
  namespace qs = quellix::system;
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  Profile_Records.clear();
  Profile_Open = false;
  if (pat.Prf != Prf_None) {
    Open_Run_File(run_file::Prf, pattern, -phase);
    if (Run_Error) Show_Stop_Warning(Run_Error_Message, 1);
    Profile_Open = true;
    qs::Write_Record(Profile_Unit, Run_Title());
    qs::Write_Record(Profile_Unit,
                     std::string(" Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv") +
                         "        Additional information            ");
  }
  const std::string msf = "    RMsFx       IMsFx       RMsFy       IMsFy       RMsFz       IMsFz";
  const std::string miv = "         RMiVx       IMiVx       RMiVy       IMiVy       RMiVz       IMiVz";
  if (d.iPow == 2) {
    List_Line("(a)", " => Ical= scale*j*LP*Corr*F2  (C.W.)");
    List_Line("(a)", std::string("   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)") +
                         "      Dif/sig        F2cal(Nuc+Mag)        jLP     Sinthet/lamb" + msf + miv);
  } else if (d.iPow == -2) {
    List_Line("(a)", " => Ical=  j*F2  (T.O.F.)");
    List_Line("(a)", std::string("   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)") +
                         "      Dif/sig        F2cal(Nuc+Mag)        j      Sinthet/lamb" + msf + miv);
  } else if (flipping) {
    if (std::abs(pat.Fou) == Fou_Maximum_Entropy) {
      List_Line("(a)", " => Flipping Ratios (I+/I-), Mag(A)&Mag(B) in 10^-12 cm, Mag(Obs) in uB:");
      List_Line(
          "(a)",
          std::string(
              "   h   k   l ivk   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)      Mag(A)      Mag(B)") +
              "   Extinction(Yp)  (Ym)        (Ypm)       Sinthet/lamb  q2=sin^2(alpha)  Mag(Obs)     Sig(Mag)      Sol.(+)        Sol.(-)");
    } else {
      List_Line("(a)", " => Flipping Ratios (I+/I-), Mag(A)&Mag(B) in 10^-12 cm:");
      List_Line(
          "(a)",
          std::string("   h   k   l ivk   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)") +
              "      Mag(A)      Mag(B)   Extinction(Yp)  (Ym)        (Ypm)       Sinthet/lamb    q2=sin^2(alpha)");
    }
    // The reflection file of the pattern (opened by the final output, or here): a block per phase.
    if (pat.Hkl == Single_Crystal_Hkl_Flipping_Ratios) {
      if (!qs::Is_Unit_Connected(Reflection_File_Unit)) Open_Run_File(run_file::Reflections, pattern, 1);
      if (qs::Is_Unit_Connected(Reflection_File_Unit)) {
        qs::Write_Record(Reflection_File_Unit, " => Flipping Ratios (I+/I-):");
        qs::Write_Record(
            Reflection_File_Unit,
            std::string("   h   k   l   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)") +
                "      Mag(A)      Mag(B)   Extinction(Yp)  (Ym)        (Ypm)       Sinthet/lamb    q2=sin^2(alpha)    Mag(Obs)  Sig(Mag)");
      }
    }
  } else {
    List_Line("(a)", " => F2cal= scale*Corr*F2");
    List_Line("(a)", std::string("   h   k   l ivk   cod      F2obs         F2cal      F2cal(mag)") +
                         "     Dif/sig   Extinction(y)      Sinthet/lamb  Lambda/2-Contr" + msf + miv);
  }
  // The worst observations of every phase and pattern of the run, one block each.
  if (PCR.Cry != Cry_All_Integrated) {
    // The run's file is started by its first block, single-crystal or Laue; later blocks append.
    const std::string code(quellix::strings::Trim_Right(Run_File_Names[1]));
    const bool first = !Bad_Reflection_File_Started;
    const qs::Open_Options options{first ? qs::File_Status::Replace : qs::File_Status::Unknown, qs::File_Action::Write,
                                   first ? qs::File_Position::Rewind : qs::File_Position::Append};
    Bad_Refl_Opened = qs::Open_Unit(Bad_Refl_Unit, code + "_bad_refl.hkl", options) == 0;
    if (!Bad_Refl_Opened) return;
    Bad_Reflection_File_Started = true;
    if (first) {
      qs::Write_Record(Bad_Refl_Unit, "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
      qs::Write_Record(Bad_Refl_Unit, "  ------------------------------------------------------------");
      qs::Write_Record(Bad_Refl_Unit, "  => PCR-file:" + code + ".pcr");
    }
    qs::Write_Format_To_Unit(Bad_Refl_Unit, "(a,i3,a,i3)", "  => Phase:", phase, "  Pattern:", pattern);
    qs::Write_Record(Bad_Refl_Unit, "  => F2cal= scale*Corr*F2");
    qs::Write_Record(Bad_Refl_Unit, "   h   k   l ivk   cod      F2obs         F2cal       Dif/sig   ");
  }
}

void List_Group_Member(int pattern, const Integrated_Data_Type& d, const Entry_Listing& e) {
  const Refl_Arrays_Type& ra = Refl_Arrays;
  const int r = e.r;
  const float s = ra.REFS(r, 4, pattern);
  if (std::abs(d.iPow) >= 2) {
    List_Line("(4i4,i6,13x,f13.4,f14.4,20x,2f14.4,f14.5,2x,6f12.5,2x,6f12.5,2x,a)", e.hkl[0], e.hkl[1], e.hkl[2], e.v,
              ra.MLT(r, pattern), e.icalc, e.icalc_mag, ra.FF(r, pattern), ra.CORR(r, pattern), s, V6(e.msf), V6(e.miv),
              Extra_Text(r, pattern));
  } else {
    List_Line("(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5,2x,a)", e.hkl[0], e.hkl[1], e.hkl[2], e.v,
              ra.ICOD(r, pattern), e.icalc, e.icalc_mag, ra.CORR(r, pattern), std::string(e.flag), s, e.l2, V6(e.msf),
              V6(e.miv), Extra_Text(r, pattern));
  }
}

void List_Observation(int pattern, int phase, const Integrated_Data_Type& d, const Entry_Listing& e, float fc, float dw,
                      bool counts, float max_difsig) {
  namespace qs = quellix::system;
  const Refl_Arrays_Type& ra = Refl_Arrays;
  const int r = e.r;
  const float s = ra.REFS(r, 4, pattern);
  const float fo = ra.FOBS(r, pattern), sigma = ra.SIGM(r, pattern);
  const bool flipping = d.Itypdata == 2;
  (void)phase;
  float listed = dw;
  if (flipping) listed = sigma > 0.0f ? (fo - ra.FF(r, pattern)) / sigma : 0.0f;
  if (Profile_Open && counts) {
    Profile_Records.push_back({s, fo, flipping ? ra.FF(r, pattern) : fc, sigma, listed, e.hkl[0], e.hkl[1], e.hkl[2],
                               e.v, ("  " + Extra_Text(r, pattern)).substr(0, 60)});
  }
  const std::string flag(e.flag);
  if (d.iPow == 1) {
    List_Line("(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5)", e.hkl[0], e.hkl[1], e.hkl[2], e.v,
              ra.ICOD(r, pattern), e.icalc, e.icalc_mag, ra.CORR(r, pattern), flag, s, e.l2, V6(e.msf), V6(e.miv));
    List_Line("(22x,2f13.4,14x,f14.4)", fo, fc, dw);
  } else if (std::abs(d.iPow) >= 2) {
    List_Line("(4i4,i6,13x,f13.4,f14.4,20x,2f14.4,f14.5,2x,6f12.5,2x,6f12.5)", e.hkl[0], e.hkl[1], e.hkl[2], e.v,
              ra.MLT(r, pattern), e.icalc, e.icalc_mag, ra.FF(r, pattern), ra.CORR(r, pattern), s, V6(e.msf),
              V6(e.miv));
    List_Line("(22x,2f13.4,14x,f14.4,a)", fo, fc, dw, flag);
  } else if (flipping) {
    const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
    const std::vector<float> ten{fo,
                                 ra.FF(r, pattern),
                                 listed,
                                 ra.GGI(r, pattern),
                                 ra.CCI(r, pattern),
                                 ra.ASFA(r, pattern),
                                 ra.BSFA(r, pattern),
                                 ra.HALFL(r, pattern),
                                 ra.HALFG(r, pattern),
                                 ra.CORR(r, pattern)};
    if (std::abs(pat.Fou) == Fou_Maximum_Entropy) {
      const auto& aux = ra.Aux_Arr;
      const bool aux_ok = !aux.values.empty() && r <= aux.n2;
      List_Line("(4i4,i6,10f12.4,a,6f14.5)", e.hkl[0], e.hkl[1], e.hkl[2], e.v, ra.ICOD(r, pattern), ten, flag, s,
                ra.GAM(r, pattern), e.mag_obs, e.sig_mag, aux_ok ? aux(2, r) : 0.0f, aux_ok ? aux(3, r) : 0.0f);
    } else {
      List_Line("(4i4,i6,10f12.4,a,2f14.5)", e.hkl[0], e.hkl[1], e.hkl[2], e.v, ra.ICOD(r, pattern), ten, flag, s,
                ra.GAM(r, pattern));
    }
    if (pat.Hkl == Single_Crystal_Hkl_Flipping_Ratios && qs::Is_Unit_Connected(Reflection_File_Unit))
      qs::Write_Format_To_Unit(Reflection_File_Unit, "(3i4,i6,10f12.4,a,4f14.5)", e.hkl[0], e.hkl[1], e.hkl[2],
                               ra.ICOD(r, pattern), ten, flag, s, ra.GAM(r, pattern), e.mag_obs, e.sig_mag);
  } else {
    List_Line("(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5)", e.hkl[0], e.hkl[1], e.hkl[2], e.v,
              ra.ICOD(r, pattern), fo, e.icalc, e.icalc_mag, dw, ra.CORR(r, pattern), flag, s, e.l2, V6(e.msf),
              V6(e.miv));
  }
  const float test = flipping ? listed : dw;
  if (Bad_Refl_Opened && PCR.Cry != Cry_All_Integrated && std::fabs(test) > 0.6f * max_difsig && test != 0.0f)
    qs::Write_Format_To_Unit(Bad_Refl_Unit, "(4i4,i6,2f13.4,f14.4)", e.hkl[0], e.hkl[1], e.hkl[2], e.v,
                             ra.ICOD(r, pattern), fo, e.icalc, test);
}

void Close_SX_Listing(bool flipping) {
  namespace qs = quellix::system;
  if (Profile_Open) {
    std::vector<float> key(Profile_Records.size());
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = Profile_Records[i].s;
    std::vector<int> order;
    quellix::math::SORT(key, static_cast<int>(key.size()), order);
    for (std::size_t i = 0; i < key.size(); ++i) {
      const Profile_Record& p = Profile_Records[order[i]];
      qs::Write_Format_To_Unit(Profile_Unit, flipping ? "(f12.5,4f12.6,3i4,i5,a)" : "(f12.5,4f12.2,3i4,i5,a)", p.s,
                               p.fo, p.gcal, p.sigma, p.dw, p.h, p.k, p.l, p.v, p.text);
    }
    qs::Close_Unit(Profile_Unit);
    Profile_Open = false;
  }
  if (Bad_Refl_Opened) qs::Close_Unit(Bad_Refl_Unit);
  Bad_Refl_Opened = false;
}

// ---- Fourier and maximum-entropy records of the final pass.

struct Fourier_State {
  float Sum_Obs = 0.0f, Sum_Diff = 0.0f;  // the sums of R_Mag
  int Mem_Unit = 0;
  float Mag_Obs = 0.0f, Sig_Mag = 0.0f;  // Fo cos(phi) and sigma of the last flipping-ratio entry
};

void Open_Fourier_Output(int pattern, int phase, Fourier_State& f) {
  namespace qs = quellix::system;
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const int fou = std::abs(pat.Fou);
  if ((fou == Single_Crystal_Fou_Fc_Phi_Fo_Sigma || fou == Fou_SHELX) && qs::Is_Unit_Connected(Fourier_Unit))
    qs::Write_Format_To_Unit(Fourier_Unit, "(a,i3,1x,a30)", " Phase No.: ", phase,
                             quellix::strings::Fit_Text(PCR_Phases[phase].Phase_Name, 30));
  if (fou == Fou_Maximum_Entropy) {
    Write_MEM_Data(phase, pattern, f.Mem_Unit);
    Write_MEM_Preferences(pattern);
  }
}

// The records of one observation: its entries from `first` down to `last` (the completing one).
void Fourier_Records(int pattern, int phase, const Integrated_Data_Type& d, int first, int last, float fsum,
                     const char* flag, Fourier_State& f) {
  namespace qs = quellix::system;
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const Refl_Arrays_Type& ra = Refl_Arrays;
  const int fou = pat.Fou;
  const int af = std::abs(fou);
  if (fou == Fou_None || af > 6) return;
  const bool file = qs::Is_Unit_Connected(Fourier_Unit);
  const std::string tail = std::string("    ") + flag;
  const auto write = [&](int h, int k, int l, float A, float B, float Fc, float Fo, float phi, float sigma, float s,
                         bool ratio) {
    if (file) {
      switch (af) {
        case Single_Crystal_Fou_Fc_Phi_Fo_Sigma:
          qs::Write_Format_To_Unit(Fourier_Unit, "(3i5,4f10.4)", h, k, l, Fc, phi, Fo, sigma);
          break;
        case Fou_SHELX: qs::Write_Format_To_Unit(Fourier_Unit, "(3i4,2f8.2)", h, k, l, Fo, sigma); break;
        case Single_Crystal_Fou_AB_Fo_Stl:
          qs::Write_Format_To_Unit(Fourier_Unit, "(3i4,3f10.4,f8.5)", h, k, l, A, B, Fo, s);
          break;
        case Single_Crystal_Fou_Fo_Fc_Phi:
          qs::Write_Format_To_Unit(Fourier_Unit, "(3i4,3f12.4,a)", h, k, l, Fo, Fc, phi, tail);
          break;
        case Fou_Merged:
          qs::Write_Format_To_Unit(Fourier_Unit, "(3i4,5f14.6,a)", h, k, l, Fc, phi, Fo, ratio ? 1.0e-6f : sigma, s,
                                   tail);
          break;
        default: break;
      }
    }
    if (af == Fou_Maximum_Entropy) {
      const float c = quellix::math::Cos_Deg(phi), sn = quellix::math::Sin_Deg(phi);
      if (fou == Fou_Maximum_Entropy) {
        if (file) {
          if (ratio) qs::Write_Format_To_Unit(Fourier_Unit, "(3i4,2f14.6,a)", h, k, l, Fo * c, sigma, tail);
          else qs::Write_Format_To_Unit(Fourier_Unit, "(3i4,3f14.6,a)", h, k, l, Fo * c, Fo * sn, sigma, tail);
        }
        if (f.Mem_Unit > 0) Write_MEM_Record(f.Mem_Unit, h, k, l, Fo * c, ratio ? 0.0f : Fo * sn, sigma);
      } else {
        if (file) {
          if (ratio) qs::Write_Format_To_Unit(Fourier_Unit, "(3i4,4f14.6,a)", h, k, l, Fo, Fc, phi, sigma, tail);
          else
            qs::Write_Format_To_Unit(Fourier_Unit, "(3i4,3f14.6,a)", h, k, l, (Fo - Fc) * c, (Fo - Fc) * sn, sigma,
                                     tail);
        }
        if (f.Mem_Unit > 0) Write_MEM_Record(f.Mem_Unit, h, k, l, (Fo - Fc) * c, (Fo - Fc) * sn, sigma);
      }
    }
  };
  if (d.Itypdata == 2) {
    const Reflection_Code_Parts c = Decode_Reflection_Code(ra.IREFS(last, pattern));
    const float A = ra.ASFA(last, pattern), B = ra.BSFA(last, pattern);
    const float Fc = std::sqrt(A * A + B * B);
    float Fo = Fc, sigma = 0.0f;
    if (af == Fou_Maximum_Entropy) {
      Fo = ra.ALFI(last, pattern);
      sigma = ra.BETI(last, pattern);
      f.Sum_Obs += std::fabs(Fo);
      f.Sum_Diff += std::fabs(std::fabs(Fo) - std::fabs(A));
    }
    const float phi = 57.29578f * ra.FHASEN(last, pattern);
    f.Mag_Obs = Fo * quellix::math::Cos_Deg(phi);
    f.Sig_Mag = sigma;
    write(c.h, c.k, c.l, A, B, Fc, Fo, phi, sigma, ra.REFS(last, 4, pattern), true);
    return;
  }
  const float fobs = ra.FOBS(last, pattern);
  const float r = fsum > 0.0f && fobs >= 0.0f ? std::sqrt(fobs / fsum) : 1.0f;
  const float sF = fobs > 0.0f ? ra.SIGM(last, pattern) / (2.0f * fobs) * r : 0.0f;
  for (int j = first; j >= last; --j) {
    const int c = ra.ICOD(j, pattern);
    if (c == 0) continue;
    const Reflection_Code_Parts code = Decode_Reflection_Code(ra.IREFS(j, pattern));
    const float Fc = std::sqrt(std::max(ra.FF(j, pattern), 0.0f));
    const float Fo = Fc * r;
    float scale = Scale_Of(phase, pattern, c);
    if (ph.N_Domains > 0) {
      std::array<float, 25> frac{};
      std::array<int, 25> num{};
      Domain_Fractions(phase, pattern, ph.N_Domains, frac, num);
      scale = PAR(phase, par::Scale, pattern) * frac[std::clamp(std::abs(c), 1, std::max(ph.N_Domains, 1))];
    }
    const float corr = ra.CORR(j, pattern);
    const float from_obs = scale * corr > 0.0f ? sF / scale / corr : 0.0f;
    const float sigma = std::max(0.001f * Fo, from_obs);
    write(code.h, code.k, code.l, ra.ASFA(j, pattern), ra.BSFA(j, pattern), Fc, Fo, 57.29578f * ra.FHASEN(j, pattern),
          sigma, ra.REFS(j, 4, pattern), false);
  }
}

// At the last phase of the run: the maximum-entropy file closed, or the Fourier file merged.
void Close_Fourier_Output(int pattern, int phase, const Fourier_State& f) {
  namespace qs = quellix::system;
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  if (phase != PCR.Nph) return;
  if (std::abs(pat.Fou) == Fou_Maximum_Entropy) {
    if (qs::Is_Unit_Connected(Fourier_Unit)) {
      qs::Flush_Unit(Fourier_Unit);
      qs::Close_Unit(Fourier_Unit);
    }
    if (f.Mem_Unit > 0) Close_MEM_Data();
  }
  if (pat.Fou == Fou_Merged && qs::Is_Unit_Connected(Fourier_Unit)) {
    qs::Flush_Unit(Fourier_Unit);
    Merge_Fourier_Reflections(Fourier_Unit, 1, pattern);
    qs::Close_Unit(Fourier_Unit);
  }
}

}  // namespace

void Calc_SX_Intensities(int pattern, int npar) { Cycle_Pass(pattern, npar, false); }

void Calc_SX_Intensities_B(int pattern, int npar) { Cycle_Pass(pattern, npar, true); }

void Simulate_SX_Intensities(int pattern) {
  Refl_Arrays_Type& ra = Refl_Arrays;
  for (int j = 1; j <= PCR.Nph && j <= 16; ++j) {
    if (!SX_Phase_Takes_Part(j, pattern)) continue;
    const Integrated_Data_Type& d = Integrated_Data[j][pattern];
    if (!d.Read || d.Nref < 1) continue;
    const PCR_Phase_Type& ph = PCR_Phases[j];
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

// Lists the agreement factors of phase on pattern: on the screen and in the listing in a cycle
// (mode 0), in the summary and the listing at the end (mode 1); n_eff observations counted above
// rmub sigma, fourier the sums of magnetic amplitudes of a maximum-entropy output.
void List_SX_Agreement(int pattern, int phase, int mode, const SX_Agreement& r, int n_eff, float rmub,
                       const Class_R_Factors& classes, const Fourier_State& fourier) {
  namespace qs = quellix::system;
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const Integrated_Data_Type& d = Integrated_Data[phase][pattern];
  const SX_Stats& st = SX_Statistics[phase][pattern];
  const bool flipping = d.Itypdata == 2;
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
  if (std::abs(d.iPow) >= 2) {
    screen(" =>    RF2 -factor : ", r.f2);
    screen(" =>    RF2w-factor : ", r.f2w);
    screen(" =>    Chi2(Intens): ", st.Chi2_Intens);
    if (mode == 0) Write_Message_Value(" =>  N_eff Reflect.: ", n_eff, rmub, 3, "* sigma < Int");
    both(
        "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    Chi2(Intens): ',g10.3/' =>  N_eff Reflect.: ',i6,' with I >',f6.2,' sigma')",
        phase, r.f2, r.f2w, st.Chi2_Intens, n_eff, rmub);
  } else if (flipping) {
    screen(" =>    R(Flip)   -factor : ", r.flip);
    screen(" =>    R(Flip)W  -factor : ", r.flipw);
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
    both("(a,i6,a,f6.2,a)", " =>  N_eff Reflect.: ", n_eff, " with Rflip >", rmub, " sigma");
    if (mode == 1 && std::abs(pat.Fou) == Fou_Maximum_Entropy) {
      const float rmag = 100.0f * Ratio_Or_Zero(fourier.Sum_Diff, fourier.Sum_Obs);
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
        "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    RF  -factor : ',g10.3/' =>    Chi2(Intens): ',g10.3/' =>  N_eff Reflect.: ',i6,' with I >',f6.2,' sigma')",
        phase, r.f2, r.f2w, r.f, st.Chi2_Intens, n_eff, rmub);
    if (mode == 1 && ph.Nvk != 0) Write_Fundamental_And_Satellite_R(classes);
  }
}

}  // namespace

void Calc_SX_R_Factors(int pattern, int phase, int mode) {
  namespace qs = quellix::system;
  const Refl_Arrays_Type& ra = Refl_Arrays;
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const Integrated_Data_Type& d = Integrated_Data[phase][pattern];
  SX_Stats& st = SX_Statistics[phase][pattern];
  const int maxr = Run_Dimensions.MaxREFLX;
  const bool domains = ph.N_Domains > 0;
  // The live plot: each counted observation becomes the next point of the pattern's plot.
  const bool live =
      pat.Ls2 == 4 && pat.Ipr >= 0 && Pattern_Arrays.Y_Exists && Pattern_Arrays.YC_Exists && Pattern_Arrays.TXV_Exists;
  int points = 0;
  const int nd = ph.N_Domains;
  std::array<float, 25> frac{};
  std::array<int, 25> frac_num{};
  if (domains) Domain_Fractions(phase, pattern, nd, frac, frac_num);
  const float s0 = PAR(phase, par::Scale, pattern);
  float SumS = 0, SumU = 0, SumW = 0, SumS_f = 0, SumU_f = 0, SumW_f = 0, SumS_s = 0, SumU_s = 0, SumW_s = 0;
  st.SumF2w = st.SumF2w_Fund = st.SumF2w_Sat = 0.0f;
  int n_eff = 0;
  if (mode == 0) st.Max_DifSig = 0.0f;
  const bool flipping = d.Itypdata == 2;
  const bool cluster = std::abs(d.iPow) >= 2;
  const float rmub = ph.Rmub[pattern];
  const bool chi_scale = ph.Rmuc[pattern] > 0.9f && st.Chi2_Intens > 0.1f;
  const bool half = Lambda_Half_On(phase, pattern);
  const float x_half = PAR(phase, par::x_Lamb1_2, pattern);
  const int T = SX_Pattern_Total(pattern);
  const int base = SX_Companions_Before(phase, pattern);
  const bool listing = mode == 1 && d.Read;
  Fourier_State fourier;
  int group_first = 0;
  if (listing) {
    Open_SX_Listing(pattern, phase, d, flipping);
    Open_Fourier_Output(pattern, phase, fourier);
  }
  const auto& cell = ph.Phase_Cell;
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
        const int p2 = maxr - T - base - k;
        l2 = s * x_half * ra.CORR(p2, pattern) * ra.FF(p2, pattern);
      }
      const bool ratio = std::abs(ph.Jbt) == Jbt_Nuclear_Magnetic && flipping;
      if (ratio) s = 1.0f;
      const float y = ratio && c != 0 ? 1.0f : ra.CORR(r, pattern);
      icalc = s * y * ra.FF(r, pattern) + l2;
      const int bk = Run_Dimensions.MaxPOINT - maxr + r;
      if (bk >= 1 && bk <= Pattern_Arrays.BK.n1) icalc_mag = s * Pattern_Arrays.BK(bk, pattern) * y;
      if (PCR.Cry == Cry_All_Integrated) Refl_Arrays.FOBS(r, pattern) = icalc;
      flag = "     ";
    }
    icalc_sum += icalc;
    const float fo = ra.FOBS(r, pattern);
    Entry_Listing e;
    if (listing) {
      const Reflection_Code_Parts code = Decode_Reflection_Code(ra.IREFS(r, pattern));
      e.hkl = {code.h, code.k, code.l};
      Vec3f h{static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
      if (ph.Nvk != 0 && v > 0)
        for (int i = 0; i < 3; ++i) h[i] += ph.Magnetic.Kvec[v][i];
      Magnetic_Vectors(r, h, ra.REFS(r, 4, pattern), cell, e.msf, e.miv);
      e.r = r;
      e.v = v;
      e.icalc = icalc;
      e.icalc_mag = icalc_mag;
      e.l2 = l2;
    }
    if (fo < 0.0f && d.iPow != 0) {
      if (group_first == 0) group_first = r;
      if (listing) List_Group_Member(pattern, d, e);
      continue;
    }
    const float sigma = ra.SIGM(r, pattern);
    const float fc = icalc_sum;
    float dw = 0.0f;
    bool counts = false;
    if (!(fo < rmub * sigma) && c != 0) {
      counts = true;
      const float delta = fo - fc;
      ++n_eff;
      const float S = std::fabs(std::sqrt(std::max(fo, 0.0f)) - std::sqrt(std::fabs(fc)));
      const float U = std::fabs(delta);
      SumS += S;
      SumU += U;
      if (v == 0) {
        SumS_f += S;
        SumU_f += U;
      } else {
        SumS_s += S;
        SumU_s += U;
      }
      float q = 1.0f;
      float P = Observation_Variance(pattern, st, fo, sigma, fc, ra.REFS(r, 4, pattern), q);
      if (chi_scale) P *= st.Chi2_Intens;
      P = std::max(P, 1.0e-10f);
      const float wD = q * delta * delta / P;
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
      dw = delta * std::sqrt(q / P);
      if (mode == 0) st.Max_DifSig = std::max(st.Max_DifSig, std::fabs(dw));
      if (live && ++points <= Run_Dimensions.MaxPOINT) {
        Pattern_Arrays.Y(points, pattern) = fo;
        Pattern_Arrays.YC(points, pattern) = fc;
        Pattern_Arrays.TXV(points, pattern) = ra.REFS(r, 4, pattern);
      }
    } else {
      flag = " Excl";
    }
    if (listing) {
      e.flag = counts ? "     " : " Excl";
      Fourier_Records(pattern, phase, d, group_first == 0 ? r : group_first, r, fc, counts ? "     " : " Excl",
                      fourier);
      if (std::abs(pat.Fou) == Fou_Maximum_Entropy) {
        e.mag_obs = fourier.Mag_Obs;
        e.sig_mag = fourier.Sig_Mag;
      }
      List_Observation(pattern, phase, d, e, fc, dw, counts, st.Max_DifSig);
    }
    (void)flag;
    (void)cluster;
    icalc_sum = 0.0f;
    group_first = 0;
  }
  if (live && pattern == PCR.Pattern_to_plot) {
    pat.NPTS = std::min(points, Run_Dimensions.MaxPOINT);
    Update_Live_Plot(Current_Cycle);
  }
  if (listing) {
    Close_SX_Listing(flipping);
    Close_Fourier_Output(pattern, phase, fourier);
    const int a = std::abs(ph.Jbt);
    if ((a == 1 || a == 5) && ph.Magnetic.Mag_Merge) Merge_Mag_Reflections(pattern, phase);
  }
  // Agreement factors; a zero sum gives a factor of 0, never a NaN.
  const float rflip = 100.0f * SumU / std::max(st.SumR, 1.0f);
  const float rflipw = 100.0f * std::sqrt(SumW / std::max(st.SumR2w, 1.0f));
  const float rf2 = 100.0f * Ratio_Or_Zero(SumU, st.SumF2);
  const int dof = st.Nobserv - Phase_Parameter_Count(phase, pattern);
  st.Chi2_Intens = SumW / static_cast<float>(std::max(dof, 1));
  const float rf2w = 100.0f * std::sqrt(Ratio_Or_Zero(SumW, st.SumF2w));
  const float rf = 100.0f * Ratio_Or_Zero(SumS, st.SumF);
  SX_Bragg_R[phase][pattern] = rf2;
  const Class_R_Factors classes =
      ph.Nvk != 0 ? Fundamental_And_Satellite_R(st, {SumS_f, SumW_f, SumU_f}, {SumS_s, SumW_s, SumU_s})
                  : Class_R_Factors{};
  if (PCR.Cry == Cry_All_Integrated && mode == 1) Write_Calc_Intensities_File(phase, pattern);
  if (mode == 2) return;
  const SX_Agreement factors{rflip, rflipw, rf2, rf2w, rf};
  List_SX_Agreement(pattern, phase, mode, factors, n_eff, rmub, classes, fourier);
}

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
