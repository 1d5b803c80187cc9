// Reflection lists of a phase in a pattern, generated from the phase's symmetry or read from a
// reflection file, with the per-reflection starting quantities of the cycles.
#include "setup/reflection_lists.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "profile/microstructure.h"
#include "profile/peak_shapes.h"
#include "data/resolution_file.h"
#include "math/trigonometry.h"
#include "patterns/pattern_text.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/pcr_lines.h"
#include "profiles/tof_profiles.h"
#include "reflections/hkl_symmetry.h"
#include "reflections/magnetic_reflections.h"
#include "reflections/reflection_generators.h"
#include "sfac/nuclear_sf.h"
#include "sfac/sf_model.h"
#include "setup/lp_factor.h"
#include "system/format_engine.h"
#include "setup/pref_orientation.h"
#include "base/reflection_code.h"
#include "setup/reflection_sort.h"
#include "base/setup_output.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"
#include "base/run_units.h"

namespace tarnvale {
namespace {

using quellix::Vec3f;
using quellix::Vec3i;

constexpr float Deg = 0.017453292519943295f;
constexpr int Hkl_Unit = Reflection_Input_Unit;

// Everything the entries of one block share, worked out once per call.
struct Block_Context {
  int pattern = 1, phase = 1;
  int uni = 0, npr = 0, npr_pattern = 0, jbt = 0, irf = 0, nat = 0, nvk = 0, res = 0;
  bool generating = false;
  bool keep_outside = false;  // generation with propagation vectors keeps every component
  float intensity_factor = 1.0f;
  float volume = 0.0f, step = 0.0f, z0 = 0.0f, n0 = 0.0f;
  int ncomp = 1;
  std::array<float, 3> lambda{}, rho{};
  float x_lo = 0.0f, x_hi = 0.0f;
  float s_max = 0.0f;
  // Time of flight: widths and exponential coefficients of the phase in the pattern.
  float sig2 = 0, sig1 = 0, sig0 = 0, gam2 = 0, gam1 = 0, gam0 = 0;
  float a0 = 0, a1 = 0, b0 = 0, b1 = 0, a0t = 0, a1t = 0, b0t = 0, b1t = 0;
  float dtt1 = 0, dtt2 = 0, dtt1t = 0, dtt2t = 0;
  int start = 0;      // entries of the phases before this one
  int sp_offset = 0;  // special-reflection parameters of the phases before this one
};

Refl_Arrays_Type& RA() { return Refl_Arrays; }

// Nearest integer, halves away from zero.
int Nint(float x) { return static_cast<int>(std::lround(x)); }

float Safe_Sqrt(float x) { return x > 0.0f ? std::sqrt(x) : 0.0f; }

// Preparation common to reading and generation: volume, step, time-of-flight sums, zero,
// offsets.
void Prepare_Context(Block_Context& c, int pattern, int phase) {
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  PCR_Phase_Type& ph = PCR_Phases[phase];
  const IRF_Type& irf = IRF[pattern];
  c.pattern = pattern;
  c.phase = phase;
  c.uni = pat.Uni;
  c.npr = ph.Npr[pattern];
  c.npr_pattern = pat.Npr;
  c.jbt = ph.Jbt;
  c.irf = ph.Irf[pattern];
  c.nat = ph.Nat;
  c.nvk = ph.Nvk;
  c.res = pat.Res;
  c.volume = ph.Phase_Cell.Volume;
  if (pat.NPTS > 1) {
    c.step =
        (Pattern_Arrays.TXV(pat.NPTS, pattern) - Pattern_Arrays.TXV(1, pattern)) / static_cast<float>(pat.NPTS - 1);
  } else {
    c.step = pat.Step;
  }
  auto par = [&](int slot) { return PAR(phase, slot, pattern); };
  if (c.uni == Uni_TOF) {
    c.sig2 = irf.Sig2_i + par(par::Sig_2) + par(par::Z1);
    c.sig1 = irf.Sig1_i + par(par::Sig_1);
    c.sig0 = irf.Sig0_i + par(par::Sig_0);
    c.gam2 = irf.Gamma2_i + par(par::Gam_2);
    c.gam1 = irf.Gamma1_i + par(par::Gam_1) + par(par::LStr);
    c.gam0 = irf.Gamma0_i + par(par::Gam_0);
    if (c.npr >= Npr_Numerical) {
      c.a0 = irf.Alpha0_i + par(par::Alpha0);
      c.a1 = irf.Alpha1_i + par(par::Alpha1);
      c.b0 = irf.Beta0_i + par(par::Beta0);
      c.b1 = irf.Beta1_i + par(par::Beta1);
      c.a0t = irf.Alpha0t_i + par(par::Alph0t);
      c.a1t = irf.Alpha1t_i + par(par::Alph1t);
      c.b0t = irf.Beta0t_i + par(par::Beta0t);
      c.b1t = irf.Beta1t_i + par(par::Beta1t);
    }
  }
  c.dtt1 = pat.Dtt1_Total;
  c.dtt2 = pat.Dtt2_Total;
  c.dtt1t = pat.Dtt1t_Total;
  c.dtt2t = pat.Dtt2t_Total;
  c.z0 = pat.GLB[glb::Zero] + irf.Zero_i;
  int first = 1, count = 0;
  Reflection_Block(pattern, phase, first, count);
  c.start = first - 1;
  c.sp_offset = 0;
  for (int k = 1; k < phase; ++k) c.sp_offset += 5 * PCR_Phases[k].Nsp_Ref[pattern];
  c.lambda = {0.0f, pat.Lambda1, pat.Lambda2};
  c.rho = {0.0f, 1.0f, pat.Ratio[2]};
  c.ncomp = (std::abs(pat.Lambda2) >= 0.001f && std::abs(pat.Lambda2 - pat.Lambda1) >= 1.0e-6f) ? 2 : 1;
}

// d_lo of time-of-flight limits from t = Thmin/Dtt1.
float TOF_Lower_D(float t, float d_user) {
  float d = t < 0.5f ? t - 0.05f : t < 0.6f ? t - 0.08f : t < 0.7f ? t - 0.1f : t - 0.15f;
  d = std::max(d, 0.1f);
  if (d_user > 0.001f) d = std::max(d, d_user);
  return d;
}

// The listing and screen lines of a list that outgrows the room of the pattern's reflections.
void List_Too_Many(int pattern, int max_reflections) {
  List_Line("(1x,i4,a)", max_reflections, "  Too many reflections");
  Write_Message_Value(" Too many reflections", max_reflections, 0.0f, 1);
  Write_Message_Value(" For pattern number: ", pattern, 0.0f, 1);
}

[[noreturn]] void Stop_Too_Many(int pattern, int max_reflections) {
  List_Too_Many(pattern, max_reflections);
  Stop_Setup(" Too many reflections ");
}

// Index of the observed point nearest to x, kept inside the pattern's points.
int Nearest_Point(int pattern, float x) {
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  if (pat.NPTS < 1) return 0;
  int i;
  if (pat.Constant_Step != 0 && pat.Step > 0.0f) {
    i = quellix::patterns::Int_Part((x - pat.Thmin) / pat.Step + 1.5f);  // saturates: clamped below
  } else {
    const float* tx = &Pattern_Arrays.TXV(1, pattern);
    const float* hit = std::lower_bound(tx, tx + pat.NPTS, x);
    i = static_cast<int>(hit - tx) + 1;
    const auto& txv = Pattern_Arrays.TXV;
    if (i > 1 && (i > pat.NPTS || std::abs(txv(i - 1, pattern) - x) <= std::abs(txv(i, pattern) - x))) --i;
  }
  return std::clamp(i, 1, pat.NPTS);
}

// What a record of a reflection file adds to an entry.
struct Record_Values {
  float F = 0.0f, A = 0.0f, B = 0.0f, Phi = 0.0f;
};

// Where component iw of a scattering vector falls: the angle's sine, cosine and tangent (angle
// data), d, the position u and, with the zero and the shifts, x, and the epithermal cross-over.
struct Component_Place {
  float sin2 = 0.0f, sin_t = 0.0f, cos_t = 1.0f, tan_t = 0.0f, d = 0.0f;
  float u = 0.0f, x = 0.0f, w_cross = 1.0f;
};

// Places component iw of scattering vector hr (s = sin(theta)/lambda) as entry n_next would
// hold it; false when it has no place (a sine out of range, a unit of no position).
bool Place_Component(const Block_Context& c, int n_next, int iw, const Vec3f& hr, float s, Component_Place& at) {
  const int p = c.pattern;
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  const IRF_Type& irf = IRF[p];
  const Setup_Pattern_State& st = Setup_State.Setup_Patterns[p];
  const float lam = c.lambda[iw];
  const float q = 4.0f * s * s;  // 1/d^2
  float& sin2 = at.sin2;
  float& sin_t = at.sin_t;
  float& cos_t = at.cos_t;
  float& tan_t = at.tan_t;
  float& d = at.d;
  float& u = at.u;
  float& x = at.x;
  float& w_cross = at.w_cross;
  d = s > 0.0f ? 0.5f / s : 0.0f;
  float shift = 0.0f;
  switch (c.uni) {
    case Uni_Angle: {
      sin2 = s * s * lam * lam;
      if (sin2 < 1.0e-10f || sin2 >= 1.0f) return false;
      sin_t = std::sqrt(sin2);
      cos_t = std::sqrt(1.0f - sin2);
      tan_t = std::sqrt(sin2 / (1.0f - sin2));
      Calc_Anisotropic_Shift(p, n_next, iw, hr[0], hr[1], hr[2], c.phase, tan_t, shift, q, st.Q);
      u = 2.0f * std::asin(sin_t) / Deg + shift;
      const float cos2t = 1.0f - 2.0f * sin2;
      const float sin2t = 2.0f * sin_t * cos_t;
      const float displacement =
          pat.GLB[glb::SySin] * sin2t + pat.GLB[glb::SyCos] * (pat.Debye_Scherrer ? cos2t : cos_t);
      x = u + c.z0 + displacement;
      break;
    }
    case Uni_TOF: {
      Calc_Anisotropic_Shift(p, n_next, iw, hr[0], hr[1], hr[2], c.phase, d, shift, q, st.Q);
      if (c.npr_pattern == Npr_TOF_Epithermal) {
        w_cross = 0.5f * quellix::profiles::Compute_Erfc((pat.GLB[glb::Width] + irf.wcross_i) *
                                                         (pat.GLB[glb::x_cross] + irf.xcross_i - 1.0f / d));
        u = w_cross * (c.dtt1 * d + pat.GLB[glb::Zero] + irf.Zero_i) +
            (1.0f - w_cross) * (c.dtt1t * d + pat.GLB[glb::Zerot] + irf.Zerot_i - c.dtt2t / d);
        x = u + shift;
      } else {
        u = c.dtt1 * d;
        x = u + c.z0 + c.dtt2 * d * d + shift;
      }
      break;
    }
    case Uni_Energy: {
      Calc_Anisotropic_Shift(p, n_next, iw, hr[0], hr[1], hr[2], c.phase, 1.0f / d, shift, q, st.Q);
      u = c.dtt1 / d;
      x = u + c.z0 + c.dtt2 / (d * d) + shift;
      break;
    }
    case 3:
      u = 4.0f * static_cast<float>(M_PI) * s;
      x = u + c.z0;
      break;
    case 4:
      u = 2.0f * s;
      x = u + c.z0;
      break;
    default: return false;
  }
  return true;
}

// The widths and shape terms of entry n from the component's place, its strain and size terms
// and the layered-structure width xl.
void Set_Peak_Widths(const Block_Context& c, int n, int iw, float s, const Component_Place& at, float strain,
                     float size, float xl) {
  Refl_Arrays_Type& ra = RA();
  const int p = c.pattern;
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  const Setup_Pattern_State& st = Setup_State.Setup_Patterns[p];
  const float lam = c.lambda[iw];
  const float cos_t = at.cos_t, tan_t = at.tan_t, d = at.d;
  const float u = at.u, x = at.x, w_cross = at.w_cross;
  auto par = [&](int slot) { return PAR(c.phase, slot, p); };
  const float ig = par(par::G_Size);
  const float uu = st.U[iw], vv = st.V[iw], ww = st.W[iw];
  float hwidth = 0.0f, eta = 0.0f;
  if (c.uni == Uni_TOF) {
    const float xi = par(par::LorStr);  // LStr itself is a term of gam1
    const float sig = d * d * (d * d * c.sig2 + c.sig1 + strain * (1.0f - xi) * (1.0f - xi)) +
                      (c.dtt1 * d * xl) * (c.dtt1 * d * xl) / 5.5451775f + c.sig0 + ra.GGI(n, p);
    const float gam = d * d * (c.gam2 + size) + c.gam0 + d * (xi * Safe_Sqrt(strain) + c.gam1) + ra.CCI(n, p);
    Calc_TCH_Width_Eta(Safe_Sqrt(5.5451775f * sig), gam, hwidth, eta);
    ra.HALFG(n, p) = sig;
    ra.HALFL(n, p) = gam;
    ra.REFS(n, 1, p) = hwidth;
    ra.GAM(n, p) = eta;
    if (c.npr == Npr_TCH) {
      ra.REFS(n, 5, p) = 0.0f;
      ra.REFS(n, 6, p) = 0.0f;
    } else if (c.npr_pattern == Npr_TOF_Epithermal) {
      ra.REFS(n, 5, p) = 1.0f / (w_cross * (c.a0 + c.a1 * d) + (1.0f - w_cross) * (c.a0t - c.a1t / d));
      ra.REFS(n, 6, p) = 1.0f / (w_cross * (c.b0 + c.b1 * d) + (1.0f - w_cross) * (c.b0t - c.b1t / d));
    } else if (c.npr_pattern == Npr_TOF_Exp_PV) {
      ra.REFS(n, 5, p) = c.a1 / d + c.a0 + ra.ALFI(n, p);
      ra.REFS(n, 6, p) = c.b1 / (d * d * d * d) + c.b0 + ra.BETI(n, p);
      if (!(ra.REFS(n, 5, p) > 0.0f)) Stop_Without_TOF_Exponential(c.phase, p, true, c.a0, c.a1, ra.REFS(n, 5, p), d);
      if (!(ra.REFS(n, 6, p) > 0.0f)) Stop_Without_TOF_Exponential(c.phase, p, false, c.b0, c.b1, ra.REFS(n, 6, p), d);
    } else if (c.npr_pattern == Npr_TOF_Ikeda_Carpenter) {
      ra.REFS(n, 5, p) = 1.0f / (d * c.a1 * pat.GLB[glb::TOF_2Theta] + c.a0) + ra.ALFI(n, p);
      ra.REFS(n, 6, p) = ra.BETI(n, p) + 1.0f / c.b0;
    }
  } else if (c.npr == Npr_TCH && (c.uni == Uni_Angle || c.uni == Uni_Energy)) {
    float hl, hg2;
    if (c.uni == Uni_Angle) {
      const float r = xl * (360.0f / static_cast<float>(M_PI)) * lam / cos_t;
      hl = (size + st.Y) / cos_t + st.X * tan_t + ra.CCI(n, p);
      hg2 = (uu + strain) * tan_t * tan_t + vv * tan_t + ww + r * r + ra.GGI(n, p) + ig / (cos_t * cos_t);
    } else {
      hg2 = ww + ig + u * (u * (uu + strain) + vv) + ra.GGI(n, p);
      hl = st.X * u + size + st.Y + ra.CCI(n, p);
    }
    const float hg = Safe_Sqrt(hg2);
    Calc_TCH_Width_Eta(hg, hl, hwidth, eta);
    ra.HALFL(n, p) = hl;
    ra.HALFG(n, p) = hg;
    ra.REFS(n, 1, p) = hwidth;
    ra.GAM(n, p) = eta;
  } else if (c.uni == Uni_Angle) {
    const float r = xl * (360.0f / static_cast<float>(M_PI)) * lam / cos_t;
    float h2 = (uu + strain) * tan_t * tan_t + ig / (cos_t * cos_t) + r * r + vv * tan_t + ww;
    if (c.npr == Npr_Split_PV) {
      // The left and right terms Shp1/tan^2 and Shp2/tan^2 widen the side that faces the low or
      // the high angles, as in the cycle.
      const float t2 = tan_t * tan_t;
      if (x <= 90.0f) h2 += par(par::Shp1) / t2;
      float right = par(par::U_Rght) * t2 + par(par::V_Rght) * tan_t + par(par::W_Rght);
      if (x > 90.0f) right += par(par::Shp2) / t2;
      ra.HALFL(n, p) = Safe_Sqrt(right);
    }
    ra.REFS(n, 1, p) = Safe_Sqrt(h2);
  } else if (c.uni == Uni_Energy) {
    ra.REFS(n, 1, p) = Safe_Sqrt(size + ig + ww + u * (u * (strain + uu) + vv));
  } else if (c.uni == 3 || c.uni == 4) {
    const float v = std::abs(size + ig + ww + 2.0f * s * (2.0f * s * uu + strain + vv));
    ra.REFS(n, 1, p) = c.uni == 3 ? 2.0f * static_cast<float>(M_PI) * v : v;
  }
}

// The starting squared structure factor of entry n of a profile-matching phase, or what a
// reflection file's record gives it, with its correction factor; lp is the entry's Lorentz-
// polarization factor and mult its multiplicity.
void Set_Starting_Factors(const Block_Context& c, int n, int iw, const Vec3f& hr, float s, const Component_Place& at,
                          float lp, int mult, const Record_Values& rec) {
  Refl_Arrays_Type& ra = RA();
  const int p = c.pattern;
  const PCR_Phase_Type& ph = PCR_Phases[c.phase];
  const float q = 4.0f * s * s;  // 1/d^2
  const float sin2 = at.sin2, sin_t = at.sin_t, cos_t = at.cos_t, d = at.d, x = at.x;
  auto par = [&](int slot) { return PAR(c.phase, slot, p); };
  float m_norm = 0.0f;
  if (c.uni == Uni_Angle && (c.npr != Npr_TCH || c.generating)) m_norm = cos_t * sin2 * c.n0;
  if (c.uni == Uni_TOF) m_norm = c.n0 / (d * d * d * d);
  if (c.uni == Uni_Energy && (c.npr != Npr_TCH || c.generating)) m_norm = c.n0 * q;
  // A zero scale, multiplicity or factor cannot divide: the estimate then uses 1 for it.
  const int ajbt = std::abs(c.jbt);
  const float scale = std::abs(par(par::Scale)) > 1.0e-30f ? par(par::Scale) : 1.0f;
  const float mult_f = mult > 0 ? static_cast<float>(mult) : 1.0f;
  const float lp_f = lp > 0.0f ? lp : 1.0f;
  auto set_corr = [&]() {
    float intensity = 0.0f;
    const Mat3f& gr = ph.Phase_Cell.GR;
    if (c.uni == Uni_Angle) {
      Calc_Pref_Orientation_CW(p, n, iw, c.phase, q, s * s, hr, gr, sin_t, intensity, false);
    } else if (c.uni == Uni_TOF) {
      Calc_Pref_Orientation_TOF(p, n, c.phase, q, s * s, hr, gr, intensity, false);
    } else if (c.uni == Uni_Energy) {
      Calc_Pref_Orientation_ED_List(p, n, c.phase, q, s * s, hr, gr, intensity);
    }
  };
  auto observed_estimate = [&]() {
    const int i = Nearest_Point(p, x);
    const float net = i > 0 ? std::abs(Pattern_Arrays.Y(i, p) - Pattern_Arrays.BK(i, p)) : 0.0f;
    return std::max(net * ra.REFS(n, 1, p) / std::max(1.0f, m_norm), 0.001f);
  };
  if (c.generating) {
    if (ajbt == Jbt_Profile_Fixed_Scale) {
      if (c.nat > 0) {
        float f2 = 0.0f;
        const SF_Phase_Type& sp = SF_Data.Phases[c.phase];
        Calc_Nuclear_Structure_Factor(p, n, c.phase, sp.Nsym, c.nat, Atom_Offset(c.phase), sp.Cen, hr, s * s, f2);
        // The profile multiplies FF by the scale, as it does a structural phase's F^2.
        ra.FF(n, p) = f2;
      } else {
        set_corr();
        const float corr = ra.CORR(n, p) > 0.0f ? ra.CORR(n, p) : 1.0f;
        ra.FF(n, p) = observed_estimate() / (lp_f * scale * corr * mult_f);
      }
    }
  } else {
    const float rho = c.rho[iw];
    if (ajbt == Jbt_Profile_Fixed_Scale || ajbt == Jbt_Profile_Variable_Scale) {
      if (c.jbt == -Jbt_Profile_Variable_Scale || (c.jbt == -Jbt_Profile_Fixed_Scale && std::abs(c.irf) == Irf_List_F))
        ra.FF(n, p) = rec.F * rec.F;
      set_corr();
    } else if (std::abs(c.irf) == Irf_List_F) {
      ra.REFS(n, 3, p) = lp * rec.F;
    }
    if (std::abs(c.irf) == Irf_List_AB) {
      ra.ASFA(n, p) = rec.A;
      ra.BSFA(n, p) = rec.B;
    }
    if (ph.Sol == 1 && c.irf == Irf_List) ra.FHASEN(n, p) = rec.Phi;
    const float corr = ra.CORR(n, p) > 0.0f ? ra.CORR(n, p) : 1.0f;
    if (c.jbt == Jbt_Profile_Variable_Scale) {
      ra.FF(n, p) = rec.F * rho / (mult_f * lp_f * corr);
    } else if (c.jbt == Jbt_Profile_Fixed_Scale && std::abs(c.irf) == Irf_List_F) {
      ra.FF(n, p) = rec.F * rho / (mult_f * lp_f * scale * corr);
    } else if (ajbt == Jbt_Profile_Fixed_Scale && c.irf == Irf_List) {
      ra.FF(n, p) = observed_estimate() * rho / (mult_f * lp_f * scale);
    }
  }
}

// Position, widths and factors of component iw of scattering vector hr; false when the
// component is passed over. Fills entry n when it is kept.
bool Enter_Component(const Block_Context& c, int n_next, int iw, const Vec3i& hi, const Vec3f& hr, float s, int mult,
                     int iv, bool pure_satellite, const Record_Values& rec, int& n) {
  Component_Place at;
  if (!Place_Component(c, n_next, iw, hr, s, at)) return false;
  Refl_Arrays_Type& ra = RA();
  const int p = c.pattern;
  const PCR_Phase_Type& ph = PCR_Phases[c.phase];
  const IRF_Type& irf = IRF[p];
  const Setup_Pattern_State& st = Setup_State.Setup_Patterns[p];
  const float q = 4.0f * s * s;  // 1/d^2
  const float sin2 = at.sin2, sin_t = at.sin_t, cos_t = at.cos_t, tan_t = at.tan_t, d = at.d;
  const float u = at.u, x = at.x;
  const bool inside = x <= c.x_hi && x >= c.x_lo;
  if (!inside && !c.keep_outside) return false;

  n = n_next;
  // Every array the builders fill starts clean for this entry.
  for (auto* a : {&ra.HALFL, &ra.HALFG, &ra.GAM, &ra.GGI, &ra.CCI, &ra.ALFI, &ra.BETI, &ra.SL_I, &ra.DL_I, &ra.FF,
                  &ra.FHASEN, &ra.ASFA, &ra.BSFA})
    (*a)(n, p) = 0.0f;
  ra.CORR(n, p) = 1.0f;
  ra.SPEC_REF(n, p) = 0;
  ra.ICOD(n, p) = 0;

  float lp = 0.0f;
  Calc_LP_Factor(c.phase, p, c.uni == Uni_Angle ? sin2 : d, sin_t, cos_t, u, lp, iw);

  std::int32_t code = 0;
  if (pure_satellite) {
    Make_Reflection_Code(0, 0, 0, iw, c.phase, code);
  } else {
    Make_Reflection_Code(hi[0], hi[1], hi[2], iw, c.phase, code);
  }
  ra.IREFS(n, p) = code;
  ra.MLT(n, p) = mult;
  ra.IHKL(n, p) = iv;

  const int nsp = ph.Nsp_Ref[p];
  if (nsp > 0 && !Sp_Ref_Hkl.values.empty()) {
    for (int m = 1; m <= nsp; ++m) {
      const std::array<int, 4>& sp = Sp_Ref_Hkl(m, c.phase, p);
      if (sp[0] == hi[0] && sp[1] == hi[1] && sp[2] == hi[2] && sp[3] == iv) {
        ra.SPEC_REF(n, p) = 1;  // marks a special reflection (stored as a flag byte)
        ra.ICOD(n, p) = c.sp_offset + 5 * (m - 1) + 1;
      }
    }
  }

  if (c.res != 0) {
    if (c.uni == Uni_Angle) {
      Calc_Instrumental_Widths(p, iw, n, u, tan_t * tan_t, tan_t, cos_t);
    } else if (c.uni == Uni_TOF) {
      if (irf.AlfBet_Table || irf.SigGam_Table) Interpolate_Resolution_Table(p, n, d);
    } else if (c.uni == Uni_Energy) {
      Calc_Instrumental_Widths(p, iw, n, u, u * u, u, 1.0f);
    }
  }

  float strain = 0.0f, size = 0.0f;
  STRAIN(p, n, hr[0], hr[1], hr[2], c.phase, strain, q, st.Q);
  Calc_Anisotropic_Size(p, n, iw, hr[0], hr[1], hr[2], c.phase, size, q, st.Q);

  // Layered-structure width term and multiplicity factor.
  float xl = 0.0f, layer_factor = 1.0f;
  const int axis = ph.Layer_Axis;
  if (axis >= 1 && axis <= 3 && s > 0.0f) {
    const int a0 = axis - 1, a1 = axis % 3, a2 = (axis + 1) % 3;
    const float rec = ph.Phase_Cell.Rec_Lengths[a0];
    if (Nint(hr[a1]) != 0 || Nint(hr[a2]) != 0) {
      xl = hr[a0] * rec * rec / (2.0f * s);
    } else if (ph.Layer_Order > 0 && Nint(hr[a0]) % ph.Layer_Order == 0) {
      layer_factor = static_cast<float>(ph.Layer_Order);
    }
  }

  Set_Peak_Widths(c, n, iw, s, at, strain, size, xl);

  ra.REFS(n, 2, p) = u;
  ra.REFS(n, 3, p) = layer_factor * lp * c.intensity_factor;
  ra.REFS(n, 4, p) = c.uni == Uni_Angle ? sin2 : d;
  Set_Starting_Factors(c, n, iw, hr, s, at, lp, mult, rec);
  return true;
}

// Recorded scattering vectors of a phase with propagation vectors, looked up by a hash of their
// components on a grid of the tolerance: a vector equal to a recorded one within the tolerance
// falls in the same or a neighbouring cell.
class Vector_Record {
 public:
  void Reset(float tolerance, std::size_t expected) {
    tol_ = tolerance;
    cells_.clear();
    vectors_.clear();
    cells_.reserve(expected);
    vectors_.reserve(expected);
  }
  std::size_t Size() const { return vectors_.size(); }
  void Add(const Vec3f& v) {
    vectors_.push_back(v);
    cells_.emplace(Key(Cell(v[0]), Cell(v[1]), Cell(v[2])), static_cast<int>(vectors_.size() - 1));
  }
  // Whether v (and, with also_same false, only its negative) matches a recorded vector.
  bool Matches(const Vec3f& v, bool also_same) const {
    if (also_same && Find(v)) return true;
    return Find(Vec3f{-v[0], -v[1], -v[2]});
  }

 private:
  std::int64_t Cell(float x) const { return static_cast<std::int64_t>(std::floor(x / tol_)); }
  static std::uint64_t Key(std::int64_t a, std::int64_t b, std::int64_t c) {
    return (static_cast<std::uint64_t>(a) * 73856093u) ^ (static_cast<std::uint64_t>(b) * 19349663u) ^
           (static_cast<std::uint64_t>(c) * 83492791u);
  }
  bool Find(const Vec3f& v) const {
    const std::int64_t cx = Cell(v[0]), cy = Cell(v[1]), cz = Cell(v[2]);
    for (std::int64_t i = -1; i <= 1; ++i)
      for (std::int64_t j = -1; j <= 1; ++j)
        for (std::int64_t k = -1; k <= 1; ++k) {
          auto range = cells_.equal_range(Key(cx + i, cy + j, cz + k));
          for (auto it = range.first; it != range.second; ++it) {
            const Vec3f& w = vectors_[it->second];
            if (std::abs(w[0] - v[0]) <= tol_ && std::abs(w[1] - v[1]) <= tol_ && std::abs(w[2] - v[2]) <= tol_)
              return true;
          }
        }
    return false;
  }
  float tol_ = 1.0e-4f;
  std::unordered_multimap<std::uint64_t, int> cells_;
  std::vector<Vec3f> vectors_;
};

// Work areas of the builders, kept between calls.
struct Builder_Work_Areas {
  std::vector<quellix::reflections::Hkl_Record_Type> Generated;
  Vector_Record Recorded;
};
Builder_Work_Areas Builders;

void Finish_Block(int pattern, int phase, int n, const Block_Context& c) {
  PCR.Phase_Pattern_Count[pattern][phase] = n - c.start;
  Sort_Reflections(pattern, Run_Dimensions.MaxREFLX, phase);
}

}  // namespace

std::string Laue_Generation_Symbol(char lattice, std::string_view laue) {
  const std::string l = quellix::strings::Fit_Text(laue, 5);
  std::string tail = " -1";
  if (l == "-1   ") tail = " -1";
  else if (l == "2/m  ") tail = " 2/m";
  else if (l == "mmm  ") tail = " m m m";
  else if (l == "4/m  ") tail = " 4/m";
  else if (l == "4/mmm") tail = " 4/m m m";
  else if (l == "-3   ") tail = " -3";
  else if (l == "-3m  ") tail = " -3 m";
  else if (l == "6/m  ") tail = " 6/m";
  else if (l == "6/mmm") tail = " 6/m m m";
  else if (l == "m-3  ") tail = " m -3";
  else if (l == "m-3m ") tail = " m - 3 m";
  return std::string(1, lattice) + tail;
}

// The top of a constant-wavelength reflection list, read or generated: theta_lim in radians.
// A reflection can reach the pattern while its peak lies within Wdt widths of the last point, so
// the list ends Wdt widths (at most 10 degrees of 2theta) beyond Thmax, with the width at the
// pattern's last angle (theta_max = Thmax/2): the phase's U, V, W and Gaussian size, the
// Lorentzian part added for profile 7; at most 89.5 degrees. A profile-matching phase without
// atoms ends at Thmax.
namespace {

// The width of the phase's peaks at theta (radians): its U, V, W and Gaussian size, with the
// Lorentzian part of profile 7. A negative square is taken by its magnitude (`magnitude`) or
// gives 1e-10.
float Phase_Peak_Width(int pattern, int phase, float theta, bool magnitude) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  const float ct = std::cos(theta), tt = std::tan(theta);
  const float h2 = PAR(phase, par::G_Size, pattern) / (ct * ct) +
                   tt * (tt * PAR(phase, par::U, pattern) + PAR(phase, par::V, pattern)) + PAR(phase, par::W, pattern);
  float h = magnitude ? std::sqrt(std::abs(h2)) : (h2 >= 1.0e-20f ? std::sqrt(h2) : 1.0e-10f);
  if (ph.Npr[pattern] == Npr_TCH) {
    const float hl = PAR(phase, par::Y, pattern) / ct + PAR(phase, par::X, pattern) * tt;
    float total = 0.0f, eta = 0.0f;
    Calc_TCH_Width_Eta(h, hl, total, eta);
    h = total;
  }
  return h;
}

}  // namespace

TOF_D_Range TOF_Generation_D_Range(const PCR_Pattern_Type& pat, float d_user) {
  float t_lo = pat.Thmin;
  if (pat.Nex >= 1 && t_lo >= pat.Excl_Low[1] && t_lo < pat.Excl_High[1]) t_lo = pat.Excl_High[1];
  TOF_D_Range range;
  range.d_max = pat.Npr == Npr_TOF_Epithermal && pat.Dtt1t_Total != 0.0f ? pat.Thmax / pat.Dtt1t_Total
                                                                         : pat.Thmax / pat.Dtt1_Total;
  range.d_min = TOF_Lower_D(t_lo / pat.Dtt1_Total, d_user);
  return range;
}

float CW_Theta_Limit(int pattern, int phase) {
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  PCR_Phase_Type& ph = PCR_Phases[phase];
  const float thmax = pat.Thmax * 0.5f * Deg;
  float e = 0.0f;
  if (!(std::abs(ph.Jbt) == Jbt_Profile_Fixed_Scale && ph.Nat == 0)) {
    const float h = Phase_Peak_Width(pattern, phase, thmax, true);
    e = std::isfinite(h) ? std::min(pat.Wdt * h, 10.0f) : 10.0f;
  }
  return std::min(thmax + e * 0.5f * Deg, 1.5620697f);
}

CW_Generation_Top CW_Generation_Limit(int pattern, int phase) {
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  PCR_Phase_Type& ph = PCR_Phases[phase];
  float e = 0.0f;
  if (!(std::abs(ph.Jbt) == Jbt_Profile_Fixed_Scale && ph.Nat == 0)) {
    e = pat.Wdt * Phase_Peak_Width(pattern, phase, pat.Thmax * 0.25f * Deg, false) * (ph.Nvk > 0 ? 6.0f : 3.0f);
    if (pat.Lambda1 < 0.5f) e *= 0.5f;
    if (pat.Lambda1 > 2.5f) e *= 3.0f;
    if (!std::isfinite(e)) e = 179.0f;
  }
  CW_Generation_Top top;
  top.X_Hi = std::min(pat.Thmax + e, 179.0f);
  top.Theta_Lim = std::min((pat.Thmax + e) * 0.5f * Deg, 1.569051f);
  return top;
}

namespace {

// The number of magnetic reflections h + k (and -h + k) between s_min and s_max whose h the group
// that generates the phase's reflections forbids while its lattice allows it, and to which the
// phase's magnetic operators and moments give a structure factor with a component perpendicular
// to the scattering vector (form factors taken as 1). Magnetic scattering does not follow the
// glide and screw conditions of a nuclear group, so such a group loses these reflections.
int Excluded_Magnetic_Reflections(int phase, const quellix::spacegroups::Spg_Type& group, float s_min, float s_max,
                                  int max_reflections) {
  namespace qr = quellix::reflections;
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const Magnetic_Phase_Model& m = ph.Magnetic;
  if (std::abs(ph.Jbt) != Jbt_Magnetic || m.MagMat < 1 || m.Nsym < 1 || ph.Nvk < 1 || s_max <= s_min) return 0;
  quellix::spacegroups::Spg_Type lattice;
  quellix::spacegroups::Set_SpaceGroup(Laue_Generation_Symbol(group.Lattice_Type, group.Laue_Class), lattice);
  if (quellix::spacegroups::Symmetry_Error_Flag) {
    quellix::spacegroups::Reset_Error_Symmetry();
    return 0;
  }
  std::vector<qr::Hkl_Record_Type> list(std::max(max_reflections, 1));
  int n = 0;
  qr::Generate_Hkl_Records(ph.Phase_Cell, lattice, true, s_min, s_max, n, list);

  const quellix::metrics::Cell_Type& cell = ph.Phase_Cell;
  const int offset = Atom_Offset(phase);
  // Moments in Cartesian components, and the largest structure factor the atoms could give.
  std::vector<std::array<std::complex<float>, 3>> moments(ph.Nat + 1);
  float scale = 0.0f;
  for (int j = 1; j <= ph.Nat; ++j) {
    const auto& x = PCR_Atoms[offset + j].Atom_Par;
    for (int c = 0; c < 3; ++c) {
      std::complex<float> v{};
      if (ph.Jbt > 0) {
        // Components along the cell axes in Bohr magnetons: the Cartesian vector is Cr (m_i / a_i).
        for (int i = 0; i < 3; ++i)
          v += cell.Cr_Orth_cel[c][i] * std::complex<float>(x[apar::Rx + i], x[apar::Ix + i]) / cell.Lengths[i];
      }
      moments[j][c] = v;
    }
    if (ph.Jbt < 0) {
      // Spherical components: modulus, azimuth, polar angle of the real and imaginary parts.
      auto dir = [&](int at) {
        const float p = x[at + 1] * Deg, t = x[at + 2] * Deg;
        return std::array<float, 3>{x[at] * std::sin(t) * std::cos(p), x[at] * std::sin(t) * std::sin(p),
                                    x[at] * std::cos(t)};
      };
      const auto r = dir(apar::Rmom), i = dir(apar::Imon);
      for (int c = 0; c < 3; ++c) moments[j][c] = {r[c], i[c]};
    }
    float size = 0.0f;
    for (const auto& v : moments[j]) size += std::norm(v);
    scale += std::abs(x[apar::Occ]) * std::sqrt(size);
  }
  scale *= static_cast<float>(m.Nsym * (m.Cen == 2 ? 2 : 1));
  if (scale <= 0.0f) return 0;

  // The moment matrices act on components along the cell axes: in Cartesian form C = Cr D M D^-1 Orth
  // with D the cell lengths.
  auto cartesian = [&](const Mat3f& M) {
    Mat3f c{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b)
            c[i][j] += cell.Cr_Orth_cel[i][a] / cell.Lengths[a] * M[a][b] * cell.Lengths[b] * cell.Orth_Cr_cel[b][j];
    return c;
  };
  auto perpendicular_squared = [&](const Vec3f& H, int kv) {
    std::array<std::complex<float>, 3> F{};
    for (int j = 1; j <= ph.Nat; ++j) {
      const PCR_Atom_Type& atom = PCR_Atoms[offset + j];
      if (atom.Vek != 0 && atom.Vek != kv) continue;
      const int set = atom.Mag >= 1 && atom.Mag <= m.MagMat ? atom.Mag : 1;
      const Vec3f r{atom.Atom_Par[apar::X], atom.Atom_Par[apar::Y], atom.Atom_Par[apar::Z]};
      for (int sgn : {1, -1}) {
        if (sgn < 0 && m.Cen != 2) break;
        for (int op = 1; op <= m.Nsym; ++op) {
          const Mat3f R = Point_Rotation_Table(m.Sym_Index[op]);
          float arg = m.MagMat_Phase(set, op);
          for (int i = 0; i < 3; ++i) {
            float y = m.Sym_Trans[op][i];
            for (int c = 0; c < 3; ++c) y += R[i][c] * r[c];
            arg += H[i] * sgn * y;
          }
          const std::complex<float> phase_factor =
              std::polar(std::abs(atom.Atom_Par[apar::Occ]), 2.0f * static_cast<float>(M_PI) * arg);
          const Mat3f C = cartesian(Point_Rotation_Table(m.MagMat_Index(set, op)));
          const float reversal = sgn < 0 ? static_cast<float>(m.Time_Rev[m.Nsym + 1] == -1 ? -1 : 1) : 1.0f;
          for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 3; ++c) F[i] += reversal * C[i][c] * moments[j][c] * phase_factor;
        }
      }
    }
    // The component perpendicular to the scattering vector, H in Cartesian form Orth^T H.
    Vec3f e{};
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < 3; ++c) e[i] += cell.Orth_Cr_cel[c][i] * H[c];
    const float len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    if (len <= 0.0f) return 0.0f;
    std::complex<float> along{};
    float total = 0.0f;
    for (int i = 0; i < 3; ++i) {
      along += F[i] * (e[i] / len);
      total += std::norm(F[i]);
    }
    return total - std::norm(along);
  };

  int excluded = 0;
  for (int r = 0; r < n; ++r) {
    const Vec3i h = list[r].H;
    if (!qr::Is_Hkl_Absent(h, group)) continue;
    const Vec3f hf{static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
    for (int i = 1; i <= ph.Nvk; ++i) {
      const Vec3f& k = m.Kvec[i];
      for (int sgn : {1, -1}) {
        const Vec3f H{sgn * hf[0] + k[0], sgn * hf[1] + k[1], sgn * hf[2] + k[2]};
        // With k = 0 (or -h + k equal to a vector already counted) the second term repeats the first.
        if (sgn < 0 && std::abs(k[0]) + std::abs(k[1]) + std::abs(k[2]) < 1.0e-5f) continue;
        const float s = qr::Get_SinTheta_Lambda_Real(H, cell);
        if (s < s_min || s > s_max) continue;
        if (perpendicular_squared(H, i) > 1.0e-6f * scale * scale) ++excluded;
      }
    }
  }
  return excluded;
}

// The range of sin(theta)/lambda and d of the reflections a phase generates for a pattern.
struct Generation_Range {
  float s_min = 0.0f, s_max = 0.0f, d_min = 0.0f, d_max = 0.0f;
};

// Sets the range of the generated reflections of phase on pattern from the pattern's limits,
// d_user the user's lower limit of d (none below 0.001), with the context's limits of the
// scattering variable and its normalisation.
Generation_Range Generation_Range_Of(int pattern, int phase, float d_user, Block_Context& c) {
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  Generation_Range range;
  float& s_min = range.s_min;
  float& s_max = range.s_max;
  float& d_min = range.d_min;
  float& d_max = range.d_max;
  switch (c.uni) {
    case Uni_Angle: {
      const float l1 = pat.Lambda1;
      s_min = std::max(std::sin(pat.Thmin * 0.5f * Deg) / l1, 0.001f);
      const CW_Generation_Top top = CW_Generation_Limit(pattern, phase);
      s_max = std::sin(top.Theta_Lim) / l1;
      c.x_hi = top.X_Hi;
      c.x_lo = pat.Thmin;
      if (pat.Lambda2 > l1) s_min *= l1 / pat.Lambda2;
      if (pat.Lambda2 > 0.0f && pat.Lambda2 < l1) s_max *= l1 / pat.Lambda2;
      if (d_user > 0.001f) s_max = std::min(s_max, 0.5f / d_user);
      c.n0 = c.volume * 0.8772982f * c.step / (l1 * l1 * l1);
      d_max = 0.5f / s_min;
      d_min = 0.5f / s_max;
      break;
    }
    case Uni_TOF: {
      const TOF_D_Range d_range = TOF_Generation_D_Range(pat, d_user);
      d_max = d_range.d_max;
      d_min = d_range.d_min;
      s_min = 0.0f;
      s_max = 0.5f / d_min;
      c.x_lo = d_min * c.dtt1;
      c.x_hi = pat.Thmax;
      c.n0 = c.step * 4.0f * static_cast<float>(M_PI) * c.volume / c.dtt1;
      break;
    }
    case Uni_Energy: {
      float e_top = pat.Thmax;
      const std::size_t last = std::max(pat.Nex, 0);
      if (pat.Nex >= 1 && e_top > pat.Excl_Low[last] && e_top <= pat.Excl_High[last]) e_top = pat.Excl_Low[last];
      d_max = c.dtt1 / pat.Thmin;
      d_min = c.dtt1 / e_top;
      s_min = 0.5f / d_max;
      s_max = 0.5f / d_min;
      if (d_user > 0.001f) s_max = std::min(s_max, 0.5f / d_user);
      d_min = 0.5f / s_max;
      c.x_lo = pat.Thmin;
      c.x_hi = pat.Thmax;
      c.n0 = c.step * 4.0f * static_cast<float>(M_PI) * c.volume / c.dtt1;
      break;
    }
    case 3:
      s_min = pat.Thmin / (4.0f * static_cast<float>(M_PI));
      s_max = pat.Thmax / (4.0f * static_cast<float>(M_PI));
      c.x_lo = pat.Thmin;
      c.x_hi = pat.Thmax;
      break;
    case 4:
      s_min = pat.Thmin * 0.5f;
      s_max = pat.Thmax * 0.5f;
      c.x_lo = pat.Thmin;
      c.x_hi = pat.Thmax;
      break;
    default: break;
  }
  return range;
}

// The group that generates the reflections of phase ph for a pattern, named in the listing; the
// symbol "X 1" of a magnetic phase is first set to "X -1". A phase given by its Shubnikov group
// generates through that group's operators and gets no group here.
quellix::spacegroups::Spg_Type Generating_Group(int pattern, PCR_Phase_Type& ph) {
  quellix::spacegroups::Spg_Type group;
  const int ajbt = std::abs(ph.Jbt);
  const bool shubnikov = ph.Magnetic.Shubnikov_Input;
  if (ph.Isy == Isy_Symbol || shubnikov) {
    if ((ajbt == Jbt_Nuclear_Magnetic || ajbt == Jbt_Modulated) && !shubnikov) {
      const std::string symbol = Laue_Generation_Symbol(ph.Magnetic.SpG.Lattice_Type, ph.Magnetic.SpG.Laue_Class);
      quellix::spacegroups::Set_SpaceGroup(symbol, group);
      List_Line("(/,a,a5,a,i3)", " => Laue symmetry ", quellix::strings::Fit_Text(group.Laue_Class, 5),
                " will be used to generate HKL for pattern# ", pattern);
      List_Line("(a)", " => Only Lattice reflection conditions are considered (magnetic phase)");
    } else if (shubnikov) {
      List_Line("(/,a,i3)",
                " => Full List of symmetry operators for the Shubnikov group " +
                    std::string(quellix::strings::Trim_Right(ph.Magnetic.Mag_Group.BNS_Symbol)) +
                    " will be used to generate HKL for pattern# ",
                pattern);
    } else {
      group = ph.Magnetic.SpG;
      List_Line("(/,a,a5,a,i3)", " => Laue symmetry ", quellix::strings::Fit_Text(group.Laue_Class, 5),
                " will be used to generate HKL for pattern# ", pattern);
    }
  } else {
    std::string& symbol = ph.Magnetic.SpG_Symbol;
    if (ajbt == Jbt_Magnetic || ajbt == Jbt_Conical || ajbt == Jbt_Nuclear_Magnetic) {
      const std::string t = quellix::strings::Fit_Text(symbol, 20);
      const char l = t[0];
      if (std::string("PABCIFR").find(l) != std::string::npos && t.substr(1, 3) == " 1 ")
        symbol = std::string(1, l) + " -1";
    }
    quellix::spacegroups::Set_SpaceGroup(symbol, group);
    List_Line("(/,a,a5,a,i3)", " => Laue symmetry ", quellix::strings::Fit_Text(group.Laue_Class, 5),
              " will be used to generate HKL for pattern# ", pattern);
  }

  return group;
}

}  // namespace

namespace {

// The fewest reflections the cell and the range can give: the reciprocal-lattice points within
// sin(theta)/lambda = s_max (a sphere of radius 2 s_max in a lattice of one point per 1/V) over
// the group's equivalents with Friedel's law and its centring absences. A metric the group does
// not keep only makes more of them.
double Fewest_Reflections(const quellix::metrics::Cell_Type& cell, const quellix::spacegroups::Spg_Type& group,
                          float s_max) {
  const double radius = 2.0 * static_cast<double>(s_max);
  const double points = 4.0 / 3.0 * 3.14159265358979 * radius * radius * radius * static_cast<double>(cell.Volume);
  const double equivalents = std::max(group.Multiplicity, 1) * (group.Centre_Code == 1 ? 2.0 : 1.0);
  return points / equivalents;
}

}  // namespace

void Check_Generated_Count(int pattern, int phase, const quellix::spacegroups::Spg_Type& group, float s_max,
                           int max_reflections, double factor, std::string_view check, int check_line) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const double fewest = Fewest_Reflections(ph.Phase_Cell, group, s_max);
  if (!(fewest > factor * max_reflections)) return;
  const std::string line = " => The cell of phase " + std::to_string(phase) + " and the range of pattern " +
                           std::to_string(pattern) + " give at least " +
                           std::to_string(static_cast<long long>(std::min(fewest, 9.0e18))) +
                           " reflections, more than the " + std::to_string(max_reflections) +
                           " of the run (MaxREFLX): check " + std::string(check);
  List_Line("(a)", line);
  Write_Screen_Message(line);
  const int at = check_line > 0 ? check_line : Line_Read_Into(ph.PAR(par::Cell_A, pattern));
  if (at > 0)
    Write_Screen_Message(
        quellix::system::Write_Format("(a,i6,a)", " => Please check your input file at line: ", at, " !"));
  Stop_Setup(" Too many reflections ");
}

void Generate_Phase_Reflections(int pattern, int max_reflections, int phase) {
  namespace qr = quellix::reflections;
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  PCR_Phase_Type& ph = PCR_Phases[phase];
  Block_Context c;
  Prepare_Context(c, pattern, phase);
  c.generating = true;
  c.keep_outside = ph.Nvk > 0;
  const bool pm_k = ph.Nvk_Negative == 'Y';
  const float tau = pm_k && ph.Magnetic.Mag_Merge ? 1.0e-5f : 1.0e-4f;
  c.intensity_factor = pm_k && ph.Magnetic.Mag_Merge ? static_cast<float>(ph.Nvk) : 1.0f;
  const float d_user = ph.DLIM[pattern];

  const Generation_Range range = Generation_Range_Of(pattern, phase, d_user, c);
  const float s_min = range.s_min, s_max = range.s_max, d_min = range.d_min, d_max = range.d_max;
  c.s_max = s_max;

  const quellix::spacegroups::Spg_Type group = Generating_Group(pattern, ph);
  const bool shubnikov = ph.Magnetic.Shubnikov_Input;
  Builders.Generated.assign(std::max(max_reflections, 1), qr::Hkl_Record_Type{});
  int ngen = 0;
  const bool by_magnetic_group = shubnikov;
  if (by_magnetic_group) {
    qr::Generate_Mag_Reflection_List(ph.Phase_Cell, ph.Magnetic.Mag_Group, s_max + 0.1f, ngen, Builders.Generated);
  } else if (c.uni >= 0 && c.uni <= 4 && s_max > s_min) {
    // The estimate of the sphere holds to a few per cent for a large count, and zones of glides
    // and screws lose a few more: only a count well above the run's is stopped here.
    Check_Generated_Count(pattern, phase, group, s_max, max_reflections, 1.2);
    qr::Generate_Hkl_Records(ph.Phase_Cell, group, true, s_min, s_max, ngen, Builders.Generated);
    if (ph.Isy != Isy_Symbol) {
      if (const int lost = Excluded_Magnetic_Reflections(phase, group, s_min, s_max, max_reflections); lost > 0) {
        const std::string line = " => Warning: phase " + std::to_string(phase) + ": the group \"" +
                                 std::string(quellix::strings::Trim_Blanks(group.HM_Symbol)) +
                                 "\" that generates its reflections excludes " + std::to_string(lost) +
                                 " magnetic reflections of non-zero structure factor; give a group of its lattice "
                                 "without glide or screw conditions (" +
                                 Laue_Generation_Symbol(group.Lattice_Type, group.Laue_Class) + ")";
        Write_Screen_Message(line);
        List_Line("(a)", line);
      }
    }
  }

  List_Line("(a,f8.4,a,f8.4,a)", " => Reflections generated between S(1/d)min:", d_max > 0.0f ? 1.0f / d_max : 0.0f,
            " A-1 and S(1/d)max:", d_min > 0.0f ? 1.0f / d_min : 0.0f, " A-1");
  List_Line("(a,f8.4,a,f8.4,a)", " =>                                    dmax:", d_max, " A   and      dmin:", d_min,
            " A");
  List_Line("(a,i6)", " => The number of reflections generated is: ", ngen);
  List_Line("(a,f14.4)", " => The max. scatt. variable (gen.ref.) is: ", c.x_hi);
  if (ph.Isy != Isy_Symbol && !shubnikov) {
    if (c.irf == Irf_Generated) {
      List_Line("(a,/,a,/)", " => A new file with relevant HKLs for the present model will be written",
                "    because isym/=0");
    } else if (c.irf == Irf_Generated_Satellites) {
      List_Line("(a,/,a,/,a,/)", " => (hkl) progenitors generated from space group symbol",
                "     a file with hkl-satellites relevant to the present model", "     will be written");
    }
  }
  if (d_user > 0.001f) {
    List_Line("(a,f14.6,a)", " => Generation of reflections limited by user to d > dmin: ", d_user, " Angstroms");
    if (c.uni == Uni_Angle) {
      c.x_hi = std::min(c.x_hi, 2.0f * quellix::math::Arcsin_Deg(pat.Lambda1 * 0.5f / d_user));
      List_Line("(a,f14.6,a)", "                                         2Theta(max) = ", c.x_hi, " degrees ");
    } else if (c.uni == Uni_TOF) {
      c.x_lo = std::max(c.x_lo, c.dtt1 * d_user);
      List_Line("(a,f14.6,a)", "                                         T.O.F.(min) = ", c.x_lo, " micro-seconds ");
    } else if (c.uni == Uni_Energy) {
      c.x_hi = std::min(c.x_hi, c.dtt1 / d_user);
      List_Line("(a,f14.6,a)", "                                         Energy(max) = ", c.x_hi, " KeV ");
    }
  }

  int n = c.start;
  const int nvk = ph.Nvk;
  Builders.Recorded.Reset(tau, nvk > 0 ? static_cast<std::size_t>(ngen) * (2 * static_cast<std::size_t>(nvk) + 1) : 0);
  auto record = [&](const Vec3f& v) {
    if (nvk == 0) return;
    if (static_cast<int>(Builders.Recorded.Size()) >= max_reflections) {
      Write_Message_Value(" Too many reflections", max_reflections, 0.0f, 1);
      Stop_Setup(" Too many reflections ");
    }
    Builders.Recorded.Add(v);
  };
  auto enter = [&](const Vec3i& hi, const Vec3f& hr, float s, int mult, int iv, bool pure) {
    bool any = false;
    for (int iw = 1; iw <= c.ncomp; ++iw) {
      int m = n;
      if (Enter_Component(c, n + 1, iw, hi, hr, s, mult, iv, pure, Record_Values{}, m)) {
        n = m;
        any = true;
      }
    }
    return any;
  };

  // The propagation vectors alone come first.
  for (int i = 1; i <= nvk; ++i) {
    const Vec3f& k = ph.Magnetic.Kvec[i];
    if (std::abs(k[0]) + std::abs(k[1]) + std::abs(k[2]) < 1.0e-5f) continue;
    const float s = qr::Get_SinTheta_Lambda_Real(k, ph.Phase_Cell);
    if (n > max_reflections - 2) Stop_Too_Many(pattern, max_reflections);
    if (enter(Vec3i{0, 0, 0}, k, s, pm_k ? 1 : 2, i, true)) record(k);
  }

  const bool merge_negatives_only = pm_k && ph.Magnetic.Mag_Merge;
  for (int r = 0; r < ngen; ++r) {
    const qr::Hkl_Record_Type& g = Builders.Generated[r];
    const Vec3i h = g.H;
    if (!Index_Fits_Code(h[0]) || !Index_Fits_Code(h[1]) || !Index_Fits_Code(h[2])) continue;
    const int axis = ph.Layer_Axis;
    if (axis >= 1 && axis <= 3 && ph.Layer_Order > 0) {
      const int a0 = axis - 1, a1 = axis % 3, a2 = (axis + 1) % 3;
      if (h[a1] == 0 && h[a2] == 0 && h[a0] % ph.Layer_Order != 0) continue;
    }
    const Vec3f hf{static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
    auto try_vector = [&](const Vec3i& hi, const Vec3f& hr, int iv) {
      if (by_magnetic_group && iv == 0) iv = g.Code;
      if (nvk > 0 && Builders.Recorded.Size() > 0 && Builders.Recorded.Matches(hr, !merge_negatives_only)) return;
      const float s = qr::Get_SinTheta_Lambda_Real(hr, ph.Phase_Cell);
      if (s < s_min || s > s_max) return;
      if (n > max_reflections - 2) Stop_Too_Many(pattern, max_reflections);
      if (enter(hi, hr, s, g.Mult, iv, false)) record(hr);
    };
    if (c.irf != Irf_Generated_Satellites) try_vector(h, hf, 0);
    for (int i = 1; i <= nvk; ++i) {
      const Vec3f& k = ph.Magnetic.Kvec[i];
      try_vector(h, Vec3f{hf[0] + k[0], hf[1] + k[1], hf[2] + k[2]}, i);
    }
    if (nvk > 0) {
      const Vec3i hn{-h[0], -h[1], -h[2]};
      for (int i = 1; i <= nvk; ++i) {
        const Vec3f& k = ph.Magnetic.Kvec[i];
        try_vector(hn, Vec3f{-hf[0] + k[0], -hf[1] + k[1], -hf[2] + k[2]}, i);
      }
    }
  }
  if (d_user > 0.001f) List_Line("(a,i8)", " => The effective number of generated reflections is: ", n - c.start);
  Finish_Block(pattern, phase, n, c);
}

Read_Status Read_Reflection_List(int pattern, int max_reflections, int phase) {
  namespace qs = quellix::system;
  namespace qr = quellix::reflections;
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  PCR_Phase_Type& ph = PCR_Phases[phase];
  Block_Context c;
  Prepare_Context(c, pattern, phase);
  const float d_user = ph.DLIM[pattern];
  const float l1 = pat.Lambda1;

  switch (c.uni) {
    case Uni_Angle: {
      const float th_lim = CW_Theta_Limit(pattern, phase);
      c.x_hi = 2.0f * th_lim / Deg;
      c.x_lo = pat.Thmin;
      c.s_max = std::sin(th_lim) / l1;
      if (d_user > 0.001f) c.s_max = std::min(c.s_max, 0.5f / d_user);
      if (pat.Lambda2 > 0.0f && pat.Lambda2 < l1) c.s_max *= l1 / pat.Lambda2;
      c.n0 = c.step * c.volume * 0.8772982f / (l1 * l1 * l1);
      break;
    }
    case Uni_TOF: {
      const float d_lo = TOF_Lower_D(pat.Thmin / c.dtt1, d_user);
      c.x_hi = pat.Thmax;
      c.x_lo = d_lo * c.dtt1;
      c.s_max = 0.5f / d_lo;
      c.n0 = c.step * 4.0f * static_cast<float>(M_PI) * c.volume / c.dtt1;
      break;
    }
    case Uni_Energy:
      c.x_hi = pat.Thmax;
      c.x_lo = pat.Thmin;
      c.s_max = 0.5f * pat.Thmax / c.dtt1;
      c.n0 = c.step * 4.0f * static_cast<float>(M_PI) * c.volume / c.dtt1;
      break;
    case 3:
      c.x_hi = pat.Thmax;
      c.x_lo = pat.Thmin;
      c.s_max = pat.Thmax / (4.0f * static_cast<float>(M_PI));
      break;
    case 4:
      c.x_hi = pat.Thmax;
      c.x_lo = pat.Thmin;
      c.s_max = 0.5f * pat.Thmax;
      break;
    default: c.x_hi = c.x_lo = c.s_max = 0.0f; break;
  }
  if (d_user > 0.001f) {
    List_Line("(a,f14.6,a)", " => Reading of reflections limited by user to d > ", d_user, " Angtroms");
    if (c.uni == Uni_Angle) {
      c.x_hi = std::min(c.x_hi, 2.0f * quellix::math::Arcsin_Deg(l1 * 0.5f / d_user));
      List_Line("(a,f14.6,a)", "                                2Theta(max) = ", c.x_hi, " degrees ");
    } else if (c.uni == Uni_TOF) {
      c.x_lo = std::max(c.x_lo, d_user * c.dtt1);
      List_Line("(a,f14.6,a)", "                                T.O.F.(min) = ", c.x_lo, " micro-seconds ");
    } else if (c.uni == Uni_Energy) {
      c.x_hi = std::min(c.x_hi, c.dtt1 / d_user);
      List_Line("(a,f14.6,a)", "                                Energy(max) = ", c.x_hi, " KeV ");
    }
  }
  List_Line("(/,a,a5,a)", " => Given Laue symmetry ", quellix::strings::Fit_Text(ph.Magnetic.SpG.Laue_Class, 5),
            " Indices are read from file");

  // The file and its header.
  std::string line;
  const std::string name(quellix::strings::Trim_Right(ph.Hkl_File[pattern]));
  if (!name.empty()) {
    qs::Open_Options o;
    o.status = qs::File_Status::Old;
    o.action = qs::File_Action::Read;
    if (qs::Open_Unit(Hkl_Unit, name, o) != 0) return Setup_Reading_Stopped(" => Error opening the file " + name);
    List_Line("(a,a)", " => Reflections file name: ", name);
    bool found = false;
    while (qs::Read_Record(Hkl_Unit, line) == 0) {
      const std::size_t at = line.find("Phase No.:");
      if (at == std::string::npos) continue;
      int number = 0;
      if (qs::Read_List(std::string_view(line).substr(at + 10), number) == 0 && number == ph.Hkl_File_Phase) {
        found = true;
        break;
      }
    }
    if (!found) {
      qs::Close_Unit(Hkl_Unit);
      return Setup_Reading_Stopped(" Error reading the phase number in file:" + name);
    }
    qs::Read_Record(Hkl_Unit, line);
  } else {
    Open_Run_File(run_file::Reflection_Input, pattern, phase);
    if (Open_Error_Stop() == Read_Status::Stopped) return Read_Status::Stopped;
    qs::Read_Record(Hkl_Unit, line);
    qs::Read_Record(Hkl_Unit, line);
  }
  if (!line.empty() && line[0] == '!') qs::Read_Record(Hkl_Unit, line);
  if (const std::size_t at = line.find("ATZ:"); at != std::string::npos) {
    float atz = 0.0f;
    if (qs::Read_List(std::string_view(line).substr(at + 4), atz) == 0) ph.ATZ = atz;
  }
  const int nvk = ph.Nvk;
  const bool magnetic = std::abs(ph.Jbt) == Jbt_Magnetic || std::abs(ph.Jbt) == Jbt_Nuclear_Magnetic;
  if (nvk > 0) {
    qs::Read_Record(Hkl_Unit, line);
    int count = -1;
    if (line.size() >= 34) qs::Read_List(std::string_view(line).substr(31, 3), count);
    if (count != nvk) {
      Write_Screen_Message(" => Header: " + line);
      qs::Close_Unit(Hkl_Unit);
      return Setup_Reading_Stopped(" Wrong number of k-vectors!! ");
    }
    if (c.irf == Irf_List && magnetic) qs::Read_Record(Hkl_Unit, line);
    for (int i = 1; i <= nvk; ++i) {
      qs::Read_Record(Hkl_Unit, line);
      int index = 0;
      float kx = 0, ky = 0, kz = 0;
      qs::Read_List(line, index, kx, ky, kz);
      // "1 0 0 1/2" would be compared as the vector (0, 0, 1) and only warned about.
      if (qs::Slash_Hides_Values(line)) {
        const std::string message = " A k-vector at line " + std::to_string(qs::Unit_Line_Number(Hkl_Unit)) + " of " +
                                    qs::Unit_File_Name(Hkl_Unit) + " is no number: a '/' ends the line's values ";
        qs::Close_Unit(Hkl_Unit);
        return Setup_Reading_Stopped(message);
      }
      const Vec3f& k = ph.Magnetic.Kvec[i];
      if (std::abs(kx - k[0]) >= 1.0e-4f || std::abs(ky - k[1]) >= 1.0e-4f || std::abs(kz - k[2]) >= 1.0e-4f)
        Write_Message_Value(" Warning! difference between read and supplied K-vectors:", index, 0.0f, 1);
    }
  }
  if (c.irf == Irf_List && magnetic) qs::Read_Record(Hkl_Unit, line);

  // The records.
  const int kind = std::abs(c.irf);
  int n = c.start;
  while (qs::Read_Record(Hkl_Unit, line) == 0) {
    int h = 0, k = 0, l = 0, iv = 0, mult = 0;
    Record_Values rec;
    int status;
    if (kind == 1 && ph.Sol != 1) {
      status = nvk > 0 ? qs::Read_List(line, h, k, l, iv, mult) : qs::Read_List(line, h, k, l, mult);
    } else if (kind == 1) {
      status = nvk > 0 ? qs::Read_List(line, h, k, l, iv, mult, rec.Phi) : qs::Read_List(line, h, k, l, mult, rec.Phi);
    } else if (kind == 2) {
      status = nvk > 0 ? qs::Read_List(line, h, k, l, iv, mult, rec.F) : qs::Read_List(line, h, k, l, mult, rec.F);
    } else {
      status = nvk > 0 ? qs::Read_List(line, h, k, l, iv, mult, rec.A, rec.B)
                       : qs::Read_List(line, h, k, l, mult, rec.A, rec.B);
    }
    if (status != 0) break;
    // A '/' ends a record's values: "21/2" for an F was read as 21, "6/2 22.0" left F at 0.
    if (qs::Slash_Hides_Values(line)) {
      const std::string message = " A reflection at line " + std::to_string(qs::Unit_Line_Number(Hkl_Unit)) + " of " +
                                  qs::Unit_File_Name(Hkl_Unit) + " is no number: a '/' ends the line's values ";
      qs::Close_Unit(Hkl_Unit);
      return Setup_Reading_Stopped(message);
    }
    // A record the reflection code cannot hold, or naming no propagation vector, ends the list
    // as an unreadable one does.
    if (!Index_Fits_Code(h) || !Index_Fits_Code(k) || !Index_Fits_Code(l) || iv < 0 || iv > nvk) break;
    Vec3f hr{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
    if (iv > 0) {
      const Vec3f& kv = ph.Magnetic.Kvec[iv];
      hr = Vec3f{hr[0] + kv[0], hr[1] + kv[1], hr[2] + kv[2]};
    }
    const float s = qr::Get_SinTheta_Lambda_Real(hr, ph.Phase_Cell);
    if (s > c.s_max) continue;
    if (n > max_reflections - 2) {
      qs::Close_Unit(Hkl_Unit);
      List_Too_Many(pattern, max_reflections);
      return Setup_Reading_Stopped(" Too many reflections ");
    }
    for (int iw = 1; iw <= c.ncomp; ++iw) {
      int m = n;
      if (Enter_Component(c, n + 1, iw, Vec3i{h, k, l}, hr, s, mult, iv, false, rec, m)) n = m;
    }
  }
  List_Line("(/,a,i5,2(a,i3))", " => The Number of Reflections read for phase ", phase, " and pattern# ", pattern,
            " is: ", n - c.start);
  qs::Close_Unit(Hkl_Unit);
  Finish_Block(pattern, phase, n, c);
  return Read_Status::Done;
}

}  // namespace tarnvale
