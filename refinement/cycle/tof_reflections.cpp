// Once-per-cycle parameters of a time-of-flight reflection: d, centre, variance, Lorentzian
// width, exponential coefficients, intensity and the sparse derivative row of the point sums.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "cycle/cw_profile.h"
#include "profile/microstructure.h"
#include "profile/peak_position.h"
#include "profile/peak_shapes.h"
#include "cycle/reflection_geometry.h"
#include "cycle/tof_profile.h"
#include "data/resolution_file.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "profiles/tof_profiles.h"
#include "setup/pref_orientation.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/screen_messages.h"
#include "system/format_engine.h"
#include "system/one_based.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"
#include "base/run_units.h"

namespace tarnvale {

namespace {

constexpr float Eight_Ln2 = 5.5451775f;

struct Row_Builder {
  TOF_Ring_Slot* slot = nullptr;
  void Add(int q, TOF_Quantity kind, float v) {
    if (q <= 0 || v == 0.0f) return;
    slot->entries.push_back({q, kind, v});
  }
};

int Number(float aux) { return static_cast<int>(aux); }

// A phase type without a structure factor in time-of-flight patterns is warned about once per
// phase in a run.
quellix::Slots<bool, 16> Warned_No_Structure_Factor{};

// One reflection of a phase in a time-of-flight pattern: its values as the steps find them, and
// the terms of each quantity that the derivative row reads.
struct TOF_Reflection {
  int k, n, p, nprof;
  PCR_Phase_Type& ph;
  const PCR_Pattern_Type& pat;
  const IRF_Type& irf;
  float d = 0.0f, lambda = 0.0f, bank = 0.0f;
  // Instrument and phase values; sp: DHG2, DHLo, Shft, DUS1, DYG2 of a special block (sp_first
  // its first slot, 0 without one).
  float zero = 0.0f, dtt1 = 0.0f, dtt2 = 0.0f;
  float sp[5] = {0, 0, 0, 0, 0};
  int sp_first = 0;
  float sig2 = 0.0f, sig1 = 0.0f, sig0 = 0.0f, gsize = 0.0f, gam2 = 0.0f, gam1 = 0.0f, gam0 = 0.0f, lstr = 0.0f,
        xi = 0.0f;
  float a0 = 0, a1 = 0, b0 = 0, b1 = 0, a0t = 0, a1t = 0, b0t = 0, b1t = 0;
  float L = 0.0f;  // the width term of a layered phase
  // Microstructure: strain and size widths, the hkl-dependent shift, and their derivatives.
  Microstructure_Derivatives dstrain{}, dsize{}, dshift{};
  float ws = 0.0f, wz = 0.0f, sm = 0.0f, hs = 0.0f;
  // Position and exponential coefficients. dX_dd are the derivatives by d, for the cell.
  float alpha = 0.0f, beta = 0.0f, t_s = 0.0f, T = 0.0f;
  float dT_dd = 0.0f, dA_dd = 0.0f, dB_dd = 0.0f;
  float w = 1.0f, dw_du = 0.0f, t_e = 0.0f, t_t = 0.0f;
  float ea = 0.0f, et = 0.0f, eb = 0.0f, ebt = 0.0f;  // the two regimes' 1/alpha and 1/beta
  // Widths.
  float one_xi2 = 0.0f, dS_dd = 0.0f, dG_dd = 0.0f;
  bool sigma_clamped = false, gamma_clamped = false;
  float I = 0.0f;

  float Par(int s) const { return ph.PAR(s, n); }
};

void Read_Shape_Parameters(TOF_Reflection& r, const Refl_Arrays_Type& ra) {
  const int k = r.k, n = r.n;
  const PCR_Phase_Type& ph = r.ph;
  const IRF_Type& irf = r.irf;
  r.zero = r.pat.GLB[glb::Zero] + irf.Zero_i;
  r.dtt1 = r.pat.Dtt1_Total;
  r.dtt2 = r.pat.Dtt2_Total;
  if (ra.SPEC_REF(k, n) & 1) {
    // ICOD numbers the five parameters of the block among the special blocks of the pattern,
    // which follow the phase's last used parameter slot.
    r.sp_first = ph.PAR_Last_Used + ra.ICOD(k, n);
    for (int j = 0; j < 5; ++j) r.sp[j] = r.Par(r.sp_first + j);
  }
  r.sig2 = irf.Sig2_i + r.Par(par::Sig_2);
  r.sig1 = irf.Sig1_i + r.Par(par::Sig_1);
  r.sig0 = irf.Sig0_i + r.Par(par::Sig_0);
  r.gsize = r.Par(par::G_Size);
  r.gam2 = irf.Gamma2_i + r.Par(par::Gam_2);
  r.gam1 = irf.Gamma1_i + r.Par(par::Gam_1);
  r.gam0 = irf.Gamma0_i + r.Par(par::Gam_0);
  r.lstr = r.Par(par::LStr);
  r.xi = r.Par(par::LorStr);
  if (r.nprof > Npr_TCH) {
    r.a0 = irf.Alpha0_i + r.Par(par::Alpha0);
    r.a1 = irf.Alpha1_i + r.Par(par::Alpha1);
    r.b0 = irf.Beta0_i + r.Par(par::Beta0);
    r.b1 = irf.Beta1_i + r.Par(par::Beta1);
    r.a0t = irf.Alpha0t_i + r.Par(par::Alph0t);
    r.a1t = irf.Alpha1t_i + r.Par(par::Alph1t);
    r.b0t = irf.Beta0t_i + r.Par(par::Beta0t);
    r.b1t = irf.Beta1t_i + r.Par(par::Beta1t);
  }
}

// Layered phase: the width term L = Dtt1 d^2 b, b = i_a (r*_a)^2 d, for reflections off the
// stacking axis.
float Layer_Width_Term(const PCR_Phase_Type& ph, const float* hv, float d, float dtt1) {
  float layer_b = 0.0f;
  if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) {
    const int a = ph.Layer_Axis - 1;
    const int o1 = (a + 1) % 3, o2 = (a + 2) % 3;
    if (std::lround(hv[o1]) != 0 || std::lround(hv[o2]) != 0) {
      const float rl = ph.Phase_Cell.Rec_Lengths[a];
      layer_b = hv[a] * rl * rl * d;
    }
  }
  return dtt1 * d * d * layer_b;
}

// Position and exponential coefficients of each profile form, filed in REFS.
void Set_Position_And_Coefficients(TOF_Reflection& r, Refl_Arrays_Type& ra) {
  const int k = r.k, n = r.n;
  const float d = r.d;
  const float a0 = r.a0, a1 = r.a1, b0 = r.b0, b1 = r.b1;
  const float shifts = r.sm + ra.SL_I(k, n) + r.sp[2];
  switch (r.nprof) {
    case Npr_TOF_Exp_PV:
      r.alpha = a0 + a1 / d + ra.ALFI(k, n);
      r.beta = b0 + b1 / (d * d * d * d) + ra.BETI(k, n);
      // A refined constant may take the coefficient through zero at some d.
      if (!(r.alpha > 0.0f)) Stop_Without_TOF_Exponential(r.p, r.n, true, a0, a1, r.alpha, d);
      if (!(r.beta > 0.0f)) Stop_Without_TOF_Exponential(r.p, r.n, false, b0, b1, r.beta, d);
      r.dA_dd = -a1 / (d * d);
      r.dB_dd = -4.0f * b1 / (d * d * d * d * d);
      break;
    case Npr_TOF_Ikeda_Carpenter: {
      const float den = a0 + a1 * r.lambda;
      if (den == 0.0f)
        Show_Stop_Warning(" => Alpha0 + Alpha1*lambda is zero for a moderator-pulse reflection: no rise coefficient",
                          1);
      if (b0 == 0.0f) Show_Stop_Warning(" => Beta0 is zero for a moderator-pulse reflection: no decay coefficient", 1);
      r.alpha = 1.0f / den + ra.ALFI(k, n);
      r.beta = 1.0f / b0 + ra.BETI(k, n);
      r.dA_dd = -a1 * r.bank / (den * den);
      break;
    }
    case Npr_TOF_Epithermal: {
      const PCR_Pattern_Type& pat = r.pat;
      const IRF_Type& irf = r.irf;
      const float xc = pat.GLB[glb::x_cross] + irf.xcross_i, wd = pat.GLB[glb::Width] + irf.wcross_i;
      const float u = wd * (xc - 1.0f / d);
      r.w = 0.5f * quellix::profiles::Compute_Erfc(u);
      r.dw_du = 0.5f * quellix::profiles::Compute_Erfc_Derivative(u);
      const float w = r.w;
      const float zt = pat.GLB[glb::Zerot] + irf.Zerot_i, d1t = pat.Dtt1t_Total, d2t = pat.Dtt2t_Total;
      r.t_e = r.zero + r.dtt1 * d;
      r.t_t = zt + d1t * d - d2t / d;
      r.ea = a0 + a1 * d;
      r.et = r.a0t - r.a1t / d;
      r.eb = b0 + b1 * d;
      r.ebt = r.b0t - r.b1t / d;
      const float da = (1.0f - w) * r.et + w * r.ea, db = (1.0f - w) * r.ebt + w * r.eb;
      if (da == 0.0f)
        Show_Stop_Warning(" => The two-regime rise coefficient has a zero denominator (Alpha0, Alpha1, Alph0t, Alph1t)",
                          1);
      if (db == 0.0f)
        Show_Stop_Warning(" => The two-regime decay coefficient has a zero denominator (Beta0, Beta1, Beta0t, Beta1t)",
                          1);
      r.alpha = 1.0f / da;
      r.beta = 1.0f / db;
      const float dw_dd = r.dw_du * wd / (d * d);
      r.dA_dd = -r.alpha * r.alpha * ((1.0f - w) * r.a1t / (d * d) + w * a1 + dw_dd * (r.ea - r.et));
      r.dB_dd = -r.beta * r.beta * ((1.0f - w) * r.b1t / (d * d) + w * b1 + dw_dd * (r.eb - r.ebt));
      // The hkl-dependent and the reflection's own shifts move the two-regime peak as Shft_ref.
      r.t_s = shifts + w * r.t_e + (1.0f - w) * r.t_t;
      r.T = Peak_Position(r.n, r.p, r.t_s, d);
      r.dT_dd = w * r.dtt1 + (1.0f - w) * (d1t + d2t / (d * d)) + (r.t_e - r.t_t) * dw_dd;
      break;
    }
    default: break;
  }
  if (r.nprof == Npr_TCH || r.nprof == Npr_TOF_Exp_PV || r.nprof == Npr_TOF_Ikeda_Carpenter) {
    r.t_s = shifts + r.dtt1 * d;
    r.T = Peak_Position(r.n, r.p, r.t_s, d);
    r.dT_dd = r.dtt1 + 2.0f * r.dtt2 * d;
  }
  ra.REFS(k, 4, n) = d;
  ra.REFS(k, 5, n) = r.alpha;
  ra.REFS(k, 6, n) = r.beta;
  if (TOF_Profile_Supported(r.nprof)) ra.REFS(k, 2, n) = r.t_s;
}

// Gaussian variance and Lorentzian width, each clamped (and flagged) when negative, the TCH width
// and mixing, and their derivatives by d.
void Set_Widths(TOF_Reflection& r, Refl_Arrays_Type& ra, int& gauss_flag, int& lorentz_flag) {
  const int k = r.k, n = r.n;
  const float d = r.d, L = r.L, xi = r.xi, ws = r.ws;
  const float* sp = r.sp;
  r.one_xi2 = (1.0f - xi) * (1.0f - xi);
  const float one_xi2 = r.one_xi2;
  const float sigma2 = r.sig0 + (r.sig1 + sp[3]) * d * d + (r.sig2 + r.gsize) * d * d * d * d + one_xi2 * ws * d * d +
                       L * L / Eight_Ln2 + ra.GGI(k, n) + sp[0];
  const float gamma =
      r.gam0 + sp[1] + (r.gam1 + r.lstr + xi * r.hs) * d + (r.gam2 + sp[4] + r.wz) * d * d + ra.CCI(k, n);
  r.sigma_clamped = sigma2 < 0.0f;
  r.gamma_clamped = gamma < 0.0f;
  if (r.sigma_clamped) {
    quellix::system::Write_Format_To_Unit(Listing_Unit, "(A,F8.3,A,I4,A,F14.4,A)",
                                          " => Square of Gaussian-FWHM <0 :", sigma2, " for phase no. ", r.p,
                                          " at TOF:", ra.REFS(k, 2, n), " Fixing to HG=1.0e-10");
    gauss_flag = -1;
    ra.HALFG(k, n) = 1.0e-10f;
  } else {
    ra.HALFG(k, n) = sigma2;
  }
  if (r.gamma_clamped) {
    quellix::system::Write_Format_To_Unit(Listing_Unit, "(A,F8.3,A,I4,A,F14.4,A)", " => Lorentzian-FWHM <0 :", gamma,
                                          " for phase no. ", r.p, " at TOF:", ra.REFS(k, 2, n),
                                          " Fixing to HL=1.0e-10");
    lorentz_flag = -1;
    ra.HALFL(k, n) = 1.0e-10f;
  } else {
    ra.HALFL(k, n) = gamma;
  }
  const float hg = 2.35482f * std::sqrt(ra.HALFG(k, n));
  float H = hg, eta = 0.0f;
  if (gamma > 0.001f) Calc_TCH_Width_Eta(hg, gamma, H, eta);
  ra.REFS(k, 1, n) = H;
  ra.GAM(k, n) = eta;
  r.dS_dd = 2.0f * (r.sig1 + sp[3]) * d + 4.0f * (r.sig2 + r.gsize) * d * d * d + 2.0f * one_xi2 * ws * d +
            6.0f * L * L / (Eight_Ln2 * d);
  r.dG_dd = r.gam1 + r.lstr + xi * r.hs + 2.0f * (r.gam2 + sp[4] + r.wz) * d;
}

// The sparse derivative row of a reflection, parameter by parameter.
struct TOF_Row {
  Row_Builder row;
  const TOF_Reflection& r;

  // Phase slot s, global slot g: the refined parameter's number and its multiplier.
  void Add(int s, TOF_Quantity kind, float v) {
    row.Add(Number(r.ph.PAR_Aux(s, r.n)), kind, v * r.ph.PAR_Code(s, r.n));
  }
  void Add_Global(int g, TOF_Quantity kind, float v) { row.Add(Number(r.pat.GLB_Aux[g]), kind, v * r.pat.GLB_Code[g]); }
  // A parameter moving d moves the centre, the widths and the exponential coefficients.
  void Add_Through_D(int number, float sign, float dd) {
    if (number <= 0 || !TOF_Profile_Supported(r.nprof)) return;
    const float I = r.I;
    row.Add(number, TQ_Centre, sign * I * r.dT_dd * dd);
    if (!r.sigma_clamped) row.Add(number, TQ_Variance, sign * I * r.dS_dd * dd);
    if (!r.gamma_clamped) row.Add(number, TQ_Gamma, sign * I * r.dG_dd * dd);
    if (r.nprof == Npr_TOF_Exp_PV || r.nprof == Npr_TOF_Epithermal || r.nprof == Npr_TOF_Ikeda_Carpenter) {
      row.Add(number, TQ_Alpha, sign * I * r.dA_dd * dd);
      row.Add(number, TQ_Beta, sign * I * r.dB_dd * dd);
    }
    // The moderator pulse sees d only through its mixing ratio exp(-81.799/(Kappa lambda^2)),
    // lambda = 2 sin(theta_B) d: a change of d acts as a change 2 Kappa/d of Kappa.
    if (r.nprof == Npr_TOF_Ikeda_Carpenter && r.d > 0.0f)
      row.Add(number, TQ_Kappa, sign * I * (2.0f * r.b1 / r.d) * dd);
  }
};

// The cell terms and the propagation vector's components, through d = q^(-1/2): dd/dq = -d^3/2.
void Add_Cell_Derivatives(TOF_Row& row, const Reflection_Geometry& geo, int kv) {
  const TOF_Reflection& r = row.r;
  const float d = r.d;
  const float dd_dq = -0.5f * d * d * d;
  const std::array<float, 6> mono = geo.Monomials();
  for (int c = 0; c < 6; ++c)
    row.Add_Through_D(Number(r.ph.PAR_Aux(par::Cell_A + c, r.n)), r.ph.PAR_Code(par::Cell_A + c, r.n), dd_dq * mono[c]);
  if (Satellite_Vector_Slot(kv) != 0) {
    const std::size_t v = Satellite_Vector_Slot(kv);
    const std::array<float, 3> dq = geo.Dq_Dh();
    for (int c = 0; c < 3; ++c) {
      const float sgn = r.ph.Magnetic.Kvec[v][c] < 0.0f ? -1.0f : 1.0f;
      row.Add_Through_D(Number(r.ph.Magnetic.Kvec_Par[v][c]), sgn * r.ph.Magnetic.Kvec_Code[v][c], dd_dq * dq[c]);
    }
  }
}

// Diffractometer constants.
void Add_Instrument_Derivatives(TOF_Row& row) {
  const TOF_Reflection& r = row.r;
  const float I = r.I, d = r.d, w = r.w;
  if (r.nprof == Npr_TOF_Epithermal) {
    row.Add_Global(glb::Zero, TQ_Centre, w * I);
    row.Add_Global(glb::Dtt1, TQ_Centre, w * d * I);
    row.Add_Global(glb::Zerot, TQ_Centre, (1.0f - w) * I);
    row.Add_Global(glb::Dtt1t, TQ_Centre, (1.0f - w) * d * I);
    row.Add_Global(glb::Dtt2t, TQ_Centre, -(1.0f - w) * I / d);
    // x-cross and Width move the regime weight w, hence the centre and both coefficients.
    const float xc = r.pat.GLB[glb::x_cross] + r.irf.xcross_i, wd = r.pat.GLB[glb::Width] + r.irf.wcross_i;
    const float dw[2] = {r.dw_du * wd, r.dw_du * (xc - 1.0f / d)};
    for (int j = 0; j < 2; ++j) {
      row.Add_Global(glb::x_cross + j, TQ_Centre, (r.t_e - r.t_t) * dw[j] * I);
      row.Add_Global(glb::x_cross + j, TQ_Alpha, -r.alpha * r.alpha * (r.ea - r.et) * dw[j] * I);
      row.Add_Global(glb::x_cross + j, TQ_Beta, -r.beta * r.beta * (r.eb - r.ebt) * dw[j] * I);
    }
  } else {
    row.Add_Global(glb::Zero, TQ_Centre, I);
    row.Add_Global(glb::Dtt1, TQ_Centre, d * I);
    row.Add_Global(glb::Dtt2, TQ_Centre, d * d * I);
  }
  if (r.L != 0.0f && r.dtt1 != 0.0f && !r.sigma_clamped)
    row.Add_Global(glb::Dtt1, TQ_Variance, 2.0f * r.L * (r.L / r.dtt1) / Eight_Ln2 * I);
}

// Exponential coefficients.
void Add_Coefficient_Derivatives(TOF_Row& row, const Refl_Arrays_Type& ra) {
  const TOF_Reflection& r = row.r;
  const float I = r.I, d = r.d, w = r.w, alpha = r.alpha, beta = r.beta;
  switch (r.nprof) {
    case Npr_TOF_Exp_PV:
      row.Add(par::Alpha0, TQ_Alpha, I);
      row.Add(par::Alpha1, TQ_Alpha, I / d);
      row.Add(par::Beta0, TQ_Beta, I);
      row.Add(par::Beta1, TQ_Beta, I / (d * d * d * d));
      break;
    case Npr_TOF_Ikeda_Carpenter: {
      const float ra2 = (alpha - ra.ALFI(r.k, r.n)) * (alpha - ra.ALFI(r.k, r.n));
      const float rb2 = (beta - ra.BETI(r.k, r.n)) * (beta - ra.BETI(r.k, r.n));
      row.Add(par::Alpha0, TQ_Alpha, -ra2 * I);
      row.Add(par::Alpha1, TQ_Alpha, -r.lambda * ra2 * I);
      row.Add(par::Beta0, TQ_Beta, -rb2 * I);
      row.Add(par::Beta1, TQ_Kappa, I);
      break;
    }
    case Npr_TOF_Epithermal: {
      const float a2 = alpha * alpha, b2 = beta * beta;
      row.Add(par::Alpha0, TQ_Alpha, -a2 * w * I);
      row.Add(par::Alpha1, TQ_Alpha, -a2 * w * d * I);
      row.Add(par::Beta0, TQ_Beta, -b2 * w * I);
      row.Add(par::Beta1, TQ_Beta, -b2 * w * d * I);
      row.Add(par::Alph0t, TQ_Alpha, -a2 * (1.0f - w) * I);
      row.Add(par::Alph1t, TQ_Alpha, a2 * (1.0f - w) * I / d);
      row.Add(par::Beta0t, TQ_Beta, -b2 * (1.0f - w) * I);
      row.Add(par::Beta1t, TQ_Beta, b2 * (1.0f - w) * I / d);
      break;
    }
    default: break;
  }
}

// Widths, the special block's parameters and the peak shifts of the phase's shift model.
void Add_Width_And_Shift_Derivatives(TOF_Row& row) {
  const TOF_Reflection& r = row.r;
  const float I = r.I, d = r.d, xi = r.xi, ws = r.ws;
  const float d2 = d * d, d4 = d2 * d2;
  if (!r.sigma_clamped) {
    row.Add(par::Sig_2, TQ_Variance, d4 * I);
    row.Add(par::Sig_1, TQ_Variance, d2 * I);
    row.Add(par::Sig_0, TQ_Variance, I);
    row.Add(par::G_Size, TQ_Variance, d4 * I);
    row.Add(par::LorStr, TQ_Variance, -2.0f * (1.0f - xi) * ws * d2 * I);
    for (int j = 1; j <= par::Strain_Count; ++j)
      row.Add(par::Str1 + j - 1, TQ_Variance, r.one_xi2 * d2 * r.dstrain[j] * I);
  }
  if (!r.gamma_clamped) {
    row.Add(par::Gam_2, TQ_Gamma, d2 * I);
    row.Add(par::Gam_1, TQ_Gamma, d * I);
    row.Add(par::Gam_0, TQ_Gamma, I);
    row.Add(par::LStr, TQ_Gamma, d * I);
    row.Add(par::LorStr, TQ_Gamma, r.hs * d * I);
    // H_S = 2.35482 sqrt|W_S|.
    if (ws != 0.0f) {
      const float dhs = 2.35482f * (ws < 0.0f ? -1.0f : 1.0f) / (2.0f * std::sqrt(std::fabs(ws)));
      for (int j = 1; j <= par::Strain_Count; ++j)
        row.Add(par::Str1 + j - 1, TQ_Gamma, xi * d * dhs * r.dstrain[j] * I);
    }
    for (int j = 1; j <= par::Size_Count; ++j) row.Add(par::Size1 + j - 1, TQ_Gamma, d2 * r.dsize[j] * I);
  }
  if (r.sp_first > 0) {
    if (!r.sigma_clamped) {
      row.Add(r.sp_first + 0, TQ_Variance, I);
      row.Add(r.sp_first + 3, TQ_Variance, d2 * I);
    }
    if (!r.gamma_clamped) {
      row.Add(r.sp_first + 1, TQ_Gamma, I);
      row.Add(r.sp_first + 4, TQ_Gamma, d2 * I);
    }
    row.Add(r.sp_first + 2, TQ_Centre, I);
  }
  const bool shift_slots = r.ph.ModS == 1 || r.ph.ModS == -1 || r.ph.ModS == 2;
  for (int j = 1; j <= par::Shift_Model_Count; ++j) {
    const float v = r.dshift[j];
    if (v == 0.0f) continue;
    row.Add(shift_slots ? par::Shift1 + j - 1 : par::Shf1 + j - 1, TQ_Centre, v * I);
  }
}

}  // namespace

bool TOF_Profile_Supported(int nprof) {
  return nprof == Npr_TCH || nprof == Npr_TOF_Exp_PV || nprof == Npr_TOF_Epithermal || nprof == Npr_TOF_Ikeda_Carpenter;
}

void Prepare_TOF_Ring(quellix::Slot_Vector<TOF_Ring_Slot>& ring, const Run_Dimensions_Type& dims,
                      const PCR_Control_Type& pcr) {
  const int m = std::max(dims.MaxOVERL, 1);
  if (ring.Last() != m) {
    ring.Resize(m);
  } else {
    // Every slot as a new ring has it, its row keeping its storage.
    for (int s = 0; s <= m; ++s) {
      std::vector<TOF_Derivative_Entry> entries = std::move(ring[s].entries);
      entries.clear();
      ring[s] = TOF_Ring_Slot{};
      ring[s].entries = std::move(entries);
    }
  }
  const int npar = std::max(Refined_Count(pcr), 0);
  for (int s = 1; s <= m; ++s) ring[s].entries.reserve(2 * npar + 32);
  Warned_No_Structure_Factor.fill(false);
}

void Calc_Reflection_Params_TOF(const Sweep_Records& sweep, int k, int n, int& gauss_flag, int& lorentz_flag) {
  Refl_Arrays_Type& ra = sweep.arrays.refl;
  const int maxo = std::max(sweep.arrays.dims.MaxOVERL, 1);
  TOF_Ring_Slot& slot = TOF_Slot(sweep.tof_ring, k, maxo);
  slot.k = -k;  // unusable until the values below are complete
  slot.entries.clear();
  slot.Gamma_Refined = false;

  const Reflection_Code_Parts code = Decode_Reflection_Code(ra.IREFS(k, n));
  const int p = code.phase;
  if (p < 1 || p > PCR_Max_Phases) return;
  PCR_Phase_Type& ph = sweep.model.phases[p];
  if (ph.Contrib[n] == 0) return;
  const int npar = Refined_Count(sweep.model.pcr);
  const bool deriv = npar > 0;
  TOF_Reflection r{
      .k = k, .n = n, .p = p, .nprof = ph.Npr[n], .ph = ph, .pat = sweep.model.patterns[n], .irf = sweep.irf[n]};

  // Diffraction vector and metric.
  const int kv = ra.IHKL(k, n);
  const Reflection_Geometry geo = Make_Reflection_Geometry(ph, code, kv, n, par::Cell_A);
  const float* hv = geo.hv;
  const quellix::Mat3f& metric = geo.metric;
  const float h = hv[0], kk = hv[1], l = hv[2];
  const float q = geo.q;
  if (!(q > 0.0f)) return;  // no d: contributes nothing
  const float d = 1.0f / std::sqrt(q);
  r.d = d;
  const float s2 = 0.25f * q;
  r.bank = r.pat.GLB[glb::TOF_2Theta];  // 2 sin(theta_B)
  r.lambda = d * r.bank;
  const std::int64_t s = k % maxo + 1;

  Read_Shape_Parameters(r, ra);
  r.L = Layer_Width_Term(ph, hv, d, r.dtt1);
  STRAIN(n, k, h, kk, l, p, r.ws, q, metric, deriv ? &r.dstrain : nullptr);
  Calc_Anisotropic_Size(n, k, 1, h, kk, l, p, r.wz, q, metric, deriv ? &r.dsize : nullptr);
  Calc_Anisotropic_Shift(n, k, 1, h, kk, l, p, d, r.sm, q, metric, deriv ? &r.dshift : nullptr);
  r.hs = 2.35482f * std::sqrt(std::fabs(r.ws));
  ra.HSS[s] = r.hs;
  Set_Position_And_Coefficients(r, ra);
  Set_Widths(r, ra, gauss_flag, lorentz_flag);

  // Structure factor and corrections; DERIV then holds dI/dp of the structural and correction
  // parameters.
  float* dv = sweep.arrays.params.DERIV.data();
  if (deriv) std::fill(dv, dv + npar + 1, 0.0f);
  float f2 = 0.0f;
  if (std::abs(ph.Jbt) == Jbt_Modulated) {
    // No structure factor of this phase type for time-of-flight data.
    if (!Warned_No_Structure_Factor[p]) {
      Warned_No_Structure_Factor[p] = true;
      Write_Message_Value(" => W A R N I N G: no time-of-flight structure factor for the type of phase", p, 0.0f, 1,
                          "(its reflections get F2 = 0)");
    }
    ra.FF(k, n) = 0.0f;
  } else {
    File_Reflection_Structure_Factor(sweep.model.phases, ra, sweep.arrays.points, sweep.arrays.dims, n, k, p, hv, s2,
                                     f2);
  }
  Calc_Pref_Orientation_TOF_Entry(n, k, p, q, s2, geo.Vector(), geo.gr, f2, deriv);
  r.I = f2;
  const float I = r.I;

  slot.phase = p;
  slot.nprof = r.nprof;
  slot.T = r.T;
  slot.d = d;
  slot.Kappa = r.nprof == Npr_TOF_Ikeda_Carpenter ? r.b1 : 0.0f;
  slot.Scale = r.Par(par::Scale);
  slot.Intensity = I;

  if (deriv) {
    for (int q2 = 1; q2 <= npar; ++q2) {
      if (dv[q2] != 0.0f) slot.entries.push_back({q2, TQ_Intensity, dv[q2]});
      dv[q2] = 0.0f;
    }
    TOF_Row row{Row_Builder{&slot}, r};
    const float scale = r.Par(par::Scale);
    if (scale != 0.0f) row.Add(par::Scale, TQ_Intensity, I / scale);
    Add_Cell_Derivatives(row, geo, kv);
    if (TOF_Profile_Supported(r.nprof)) {
      Add_Instrument_Derivatives(row);
      Add_Coefficient_Derivatives(row, ra);
      Add_Width_And_Shift_Derivatives(row);
    }
    slot.Gamma_Refined = std::any_of(slot.entries.begin(), slot.entries.end(),
                                     [](const TOF_Derivative_Entry& e) { return e.kind == TQ_Gamma; });
  }
  slot.k = k;
}

}  // namespace tarnvale
