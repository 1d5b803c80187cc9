// Once-per-cycle parameters of a time-of-flight reflection: d, centre, variance, Lorentzian
// width, exponential coefficients, intensity and the sparse derivative row of the point sums.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "cycle/cw_profile.h"
#include "cycle/microstructure.h"
#include "cycle/peak_shapes.h"
#include "cycle/reflection_geometry.h"
#include "cycle/tof_profile.h"
#include "data/resolution_file.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"
#include "profiles/tof_profiles.h"
#include "setup/pref_orientation.h"
#include "setup/reflection_code.h"
#include "shell/run_arrays.h"
#include "shell/run_dimensions.h"
#include "shell/screen_messages.h"
#include "system/format_engine.h"
#include "pcr/pcr_codes.h"
#include "shell/run_units.h"

namespace tarnvale {

namespace {

// Parameter slots of a phase in a time-of-flight pattern.
constexpr int S_Scale = 1, S_Sig2 = 3, S_Sig1 = 4, S_Sig0 = 5, S_Cell = 6, S_Alpha0 = 14, S_Strain = 18, S_LorStr = 33,
              S_GSize = 34, S_Beta0 = 35, S_Alpha1 = 36, S_Beta1 = 37, S_Shift = 38, S_Gam2 = 46, S_Gam1 = 47,
              S_Gam0 = 48, S_LStr = 49, S_Size = 51, S_Alph0t = 60, S_Beta0t = 61, S_Alph1t = 62, S_Beta1t = 63,
              S_Shift_Model = 64;
// Global slots of the pattern.
constexpr int G_Zero = 1, G_Dtt1 = 2, G_Dtt2 = 3, G_Zerot = 4, G_Dtt1t = 5, G_Dtt2t = 6, G_Xcross = 7, G_Width = 8;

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
std::array<bool, 17> Warned_No_Structure_Factor{};

}  // namespace

bool TOF_Profile_Supported(int nprof) { return nprof == 7 || nprof == 9 || nprof == 10 || nprof == 13; }

void Prepare_TOF_Ring() {
  const int m = std::max(Run_Dimensions.MaxOVERL, 1);
  TOF_Ring.assign(m + 1, TOF_Ring_Slot{});
  const int npar = std::max(Refined_Count(), 0);
  for (TOF_Ring_Slot& s : TOF_Ring) s.entries.reserve(2 * npar + 32);
  Warned_No_Structure_Factor.fill(false);
}

void Calc_Reflection_Params_TOF(int k, int n, int& gauss_flag, int& lorentz_flag) {
  Refl_Arrays_Type& ra = Refl_Arrays;
  const int maxo = std::max(Run_Dimensions.MaxOVERL, 1);
  TOF_Ring_Slot& slot = TOF_Slot(k, maxo);
  slot.k = -k;  // unusable until the values below are complete
  slot.entries.clear();

  const Reflection_Code_Parts code = Decode_Reflection_Code(ra.IREFS(k, n));
  const int p = code.phase;
  if (p < 1 || p > PCR_Max_Phases) return;
  PCR_Phase_Type& ph = PCR_Phases[p];
  if (ph.Contrib[n] == 0) return;
  const PCR_Pattern_Type& pat = PCR_Patterns[n];
  const IRF_Type& irf = IRF[n];
  const int nprof = ph.Npr[n];
  const int npar = Refined_Count();
  const bool deriv = npar > 0;
  auto par = [&](int s) { return ph.PAR(s, n); };
  auto num = [&](int s) { return Number(ph.PAR_Aux(s, n)); };
  auto mul = [&](int s) { return ph.PAR_Code(s, n); };
  Row_Builder row{&slot};
  auto add = [&](int s, TOF_Quantity kind, float v) { row.Add(num(s), kind, v * mul(s)); };
  auto add_global = [&](int g, TOF_Quantity kind, float v) {
    row.Add(Number(pat.GLB_Aux[g]), kind, v * pat.GLB_Code[g]);
  };

  // Diffraction vector and metric.
  const int kv = ra.IHKL(k, n);
  const Reflection_Geometry geo = Make_Reflection_Geometry(ph, code, kv, n, S_Cell);
  const float* hv = geo.hv;
  const quellix::Mat3f& metric = geo.metric;
  const float h = hv[0], kk = hv[1], l = hv[2];
  const float q = geo.q;
  if (!(q > 0.0f)) return;  // no d: contributes nothing
  const float d = 1.0f / std::sqrt(q);
  const float s2 = 0.25f * q;
  const float bank = pat.GLB[9];  // 2 sin(theta_B)
  const float lambda = d * bank;
  const std::int64_t s = k % maxo + 1;

  // Instrument and phase values.
  const float zero = pat.GLB[G_Zero] + irf.Zero_i;
  const float dtt1 = pat.Dtt1_Total, dtt2 = pat.Dtt2_Total;
  float sp[5] = {0, 0, 0, 0, 0};  // DHG2, DHLo, Shft, DUS1, DYG2
  int sp_first = 0;
  if (ra.SPEC_REF(k, n) & 1) {
    // ICOD numbers the five parameters of the block among the special blocks of the pattern,
    // which follow the phase's last used parameter slot.
    sp_first = ph.PAR_Last_Used + ra.ICOD(k, n);
    for (int j = 0; j < 5; ++j) sp[j] = par(sp_first + j);
  }
  const float sig2 = irf.Sig2_i + par(S_Sig2), sig1 = irf.Sig1_i + par(S_Sig1), sig0 = irf.Sig0_i + par(S_Sig0);
  const float gsize = par(S_GSize);
  const float gam2 = irf.Gamma2_i + par(S_Gam2), gam1 = irf.Gamma1_i + par(S_Gam1), gam0 = irf.Gamma0_i + par(S_Gam0);
  const float lstr = par(S_LStr);
  const float xi = par(S_LorStr);
  float a0 = 0, a1 = 0, b0 = 0, b1 = 0, a0t = 0, a1t = 0, b0t = 0, b1t = 0;
  if (nprof > 7) {
    a0 = irf.Alpha0_i + par(S_Alpha0);
    a1 = irf.Alpha1_i + par(S_Alpha1);
    b0 = irf.Beta0_i + par(S_Beta0);
    b1 = irf.Beta1_i + par(S_Beta1);
    a0t = irf.Alpha0t_i + par(S_Alph0t);
    a1t = irf.Alpha1t_i + par(S_Alph1t);
    b0t = irf.Beta0t_i + par(S_Beta0t);
    b1t = irf.Beta1t_i + par(S_Beta1t);
  }

  // Layered phase: the width term L = Dtt1 d^2 b, b = i_a (r*_a)^2 d, for reflections off the
  // stacking axis.
  float layer_b = 0.0f;
  if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) {
    const int a = ph.Layer_Axis - 1;
    const int o1 = (a + 1) % 3, o2 = (a + 2) % 3;
    if (std::lround(hv[o1]) != 0 || std::lround(hv[o2]) != 0) {
      const float r = ph.Phase_Cell.Rec_Lengths[a];
      layer_b = hv[a] * r * r * d;
    }
  }
  const float L = dtt1 * d * d * layer_b;

  Microstructure_Derivatives dstrain{}, dsize{}, dshift{};
  float ws = 0.0f, wz = 0.0f, sm = 0.0f;
  STRAIN(n, k, h, kk, l, p, ws, q, metric, deriv ? &dstrain : nullptr);
  Calc_Anisotropic_Size(n, k, 1, h, kk, l, p, wz, q, metric, deriv ? &dsize : nullptr);
  Calc_Anisotropic_Shift(n, k, 1, h, kk, l, p, d, sm, q, metric, deriv ? &dshift : nullptr);
  const float hs = 2.35482f * std::sqrt(std::fabs(ws));
  ra.HSS[s] = hs;

  // Position and exponential coefficients. dX_dd are the derivatives by d, for the cell.
  float alpha = 0.0f, beta = 0.0f, t_s = 0.0f, T = 0.0f;
  float dT_dd = 0.0f, dA_dd = 0.0f, dB_dd = 0.0f;
  float w = 1.0f, dw_du = 0.0f, u = 0.0f, t_e = 0.0f, t_t = 0.0f;
  float ea = 0.0f, et = 0.0f, eb = 0.0f, ebt = 0.0f;  // the two regimes' 1/alpha and 1/beta
  const float shifts = sm + ra.SL_I(k, n) + sp[2];
  switch (nprof) {
    case 9:
      alpha = a0 + a1 / d + ra.ALFI(k, n);
      beta = b0 + b1 / (d * d * d * d) + ra.BETI(k, n);
      dA_dd = -a1 / (d * d);
      dB_dd = -4.0f * b1 / (d * d * d * d * d);
      break;
    case 13: {
      const float den = a0 + a1 * lambda;
      if (den == 0.0f)
        Show_Stop_Warning(" => Alpha0 + Alpha1*lambda is zero for a moderator-pulse reflection: no rise coefficient",
                          1);
      if (b0 == 0.0f) Show_Stop_Warning(" => Beta0 is zero for a moderator-pulse reflection: no decay coefficient", 1);
      alpha = 1.0f / den + ra.ALFI(k, n);
      beta = 1.0f / b0 + ra.BETI(k, n);
      dA_dd = -a1 * bank / (den * den);
      break;
    }
    case 10: {
      const float xc = pat.GLB[G_Xcross] + irf.xcross_i, wd = pat.GLB[G_Width] + irf.wcross_i;
      u = wd * (xc - 1.0f / d);
      w = 0.5f * quellix::profiles::Compute_Erfc(u);
      dw_du = 0.5f * quellix::profiles::Compute_Erfc_Derivative(u);
      const float zt = pat.GLB[G_Zerot] + irf.Zerot_i, d1t = pat.Dtt1t_Total, d2t = pat.Dtt2t_Total;
      t_e = zero + dtt1 * d;
      t_t = zt + d1t * d - d2t / d;
      ea = a0 + a1 * d;
      et = a0t - a1t / d;
      eb = b0 + b1 * d;
      ebt = b0t - b1t / d;
      const float da = (1.0f - w) * et + w * ea, db = (1.0f - w) * ebt + w * eb;
      if (da == 0.0f)
        Show_Stop_Warning(" => The two-regime rise coefficient has a zero denominator (Alpha0, Alpha1, Alph0t, Alph1t)",
                          1);
      if (db == 0.0f)
        Show_Stop_Warning(" => The two-regime decay coefficient has a zero denominator (Beta0, Beta1, Beta0t, Beta1t)",
                          1);
      alpha = 1.0f / da;
      beta = 1.0f / db;
      const float dw_dd = dw_du * wd / (d * d);
      dA_dd = -alpha * alpha * ((1.0f - w) * a1t / (d * d) + w * a1 + dw_dd * (ea - et));
      dB_dd = -beta * beta * ((1.0f - w) * b1t / (d * d) + w * b1 + dw_dd * (eb - ebt));
      // The hkl-dependent and the reflection's own shifts move the two-regime peak as Shft_ref.
      t_s = shifts + w * t_e + (1.0f - w) * t_t;
      T = t_s;
      dT_dd = w * dtt1 + (1.0f - w) * (d1t + d2t / (d * d)) + (t_e - t_t) * dw_dd;
      break;
    }
    default: break;
  }
  if (nprof == 7 || nprof == 9 || nprof == 13) {
    t_s = shifts + dtt1 * d;
    T = zero + t_s + dtt2 * d * d;
    dT_dd = dtt1 + 2.0f * dtt2 * d;
  }
  ra.REFS(k, 4, n) = d;
  ra.REFS(k, 5, n) = alpha;
  ra.REFS(k, 6, n) = beta;
  if (TOF_Profile_Supported(nprof)) ra.REFS(k, 2, n) = t_s;

  // Widths.
  const float one_xi2 = (1.0f - xi) * (1.0f - xi);
  const float sigma2 = sig0 + (sig1 + sp[3]) * d * d + (sig2 + gsize) * d * d * d * d + one_xi2 * ws * d * d +
                       L * L / Eight_Ln2 + ra.GGI(k, n) + sp[0];
  const float gamma = gam0 + sp[1] + (gam1 + lstr + xi * hs) * d + (gam2 + sp[4] + wz) * d * d + ra.CCI(k, n);
  const bool sigma_clamped = sigma2 < 0.0f;
  const bool gamma_clamped = gamma < 0.0f;
  if (sigma_clamped) {
    quellix::system::Write_Format_To_Unit(Listing_Unit, "(A,F8.3,A,I4,A,F14.4,A)",
                                          " => Square of Gaussian-FWHM <0 :", sigma2, " for phase no. ", p,
                                          " at TOF:", ra.REFS(k, 2, n), " Fixing to HG=1.0e-10");
    gauss_flag = -1;
    ra.HALFG(k, n) = 1.0e-10f;
  } else {
    ra.HALFG(k, n) = sigma2;
  }
  if (gamma_clamped) {
    quellix::system::Write_Format_To_Unit(Listing_Unit, "(A,F8.3,A,I4,A,F14.4,A)", " => Lorentzian-FWHM <0 :", gamma,
                                          " for phase no. ", p, " at TOF:", ra.REFS(k, 2, n), " Fixing to HL=1.0e-10");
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
  const float dS_dd = 2.0f * (sig1 + sp[3]) * d + 4.0f * (sig2 + gsize) * d * d * d + 2.0f * one_xi2 * ws * d +
                      6.0f * L * L / (Eight_Ln2 * d);
  const float dG_dd = gam1 + lstr + xi * hs + 2.0f * (gam2 + sp[4] + wz) * d;

  // Structure factor and corrections; DERIV then holds dI/dp of the structural and correction
  // parameters.
  float* dv = Refined_Params.DERIV.data.data();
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
    File_Reflection_Structure_Factor(n, k, p, hv, s2, f2);
  }
  const quellix::Mat3f& gr = geo.gr;
  const quellix::Vec3f hvec = geo.Vector();
  Calc_Pref_Orientation_TOF_Entry(n, k, p, q, s2, hvec, gr, f2, deriv);
  const float I = f2;

  slot.phase = p;
  slot.nprof = nprof;
  slot.T = T;
  slot.d = d;
  slot.Kappa = nprof == 13 ? b1 : 0.0f;
  slot.Scale = par(S_Scale);
  slot.Intensity = I;

  if (deriv) {
    for (int q2 = 1; q2 <= npar; ++q2) {
      if (dv[q2] != 0.0f) slot.entries.push_back({q2, TQ_Intensity, dv[q2]});
      dv[q2] = 0.0f;
    }
    const bool has_shape = TOF_Profile_Supported(nprof);
    const bool exps = nprof == 9 || nprof == 10 || nprof == 13;
    const float scale = par(S_Scale);
    if (scale != 0.0f) add(S_Scale, TQ_Intensity, I / scale);
    // A parameter moving d moves the centre, the widths and the exponential coefficients.
    auto add_through_d = [&](int number, float sign, float dd) {
      if (number <= 0 || !has_shape) return;
      row.Add(number, TQ_Centre, sign * I * dT_dd * dd);
      if (!sigma_clamped) row.Add(number, TQ_Variance, sign * I * dS_dd * dd);
      if (!gamma_clamped) row.Add(number, TQ_Gamma, sign * I * dG_dd * dd);
      if (exps) {
        row.Add(number, TQ_Alpha, sign * I * dA_dd * dd);
        row.Add(number, TQ_Beta, sign * I * dB_dd * dd);
      }
      // The moderator pulse sees d only through its mixing ratio exp(-81.799/(Kappa lambda^2)),
      // lambda = 2 sin(theta_B) d: a change of d acts as a change 2 Kappa/d of Kappa.
      if (nprof == 13 && d > 0.0f) row.Add(number, TQ_Kappa, sign * I * (2.0f * b1 / d) * dd);
    };
    // d = q^(-1/2): dd/dq = -d^3/2.
    const float dd_dq = -0.5f * d * d * d;
    const std::array<float, 6> mono = geo.Monomials();
    for (int c = 0; c < 6; ++c) add_through_d(num(S_Cell + c), mul(S_Cell + c), dd_dq * mono[c]);
    if (Satellite_Vector_Slot(kv) != 0) {
      const std::size_t v = Satellite_Vector_Slot(kv);
      const std::array<float, 3> dq = geo.Dq_Dh();
      for (int c = 0; c < 3; ++c) {
        const float sgn = ph.Magnetic.Kvec[v][c] < 0.0f ? -1.0f : 1.0f;
        add_through_d(Number(ph.Magnetic.Kvec_Par[v][c]), sgn * ph.Magnetic.Kvec_Code[v][c], dd_dq * dq[c]);
      }
    }
    if (has_shape) {
      // Diffractometer constants.
      if (nprof == 10) {
        add_global(G_Zero, TQ_Centre, w * I);
        add_global(G_Dtt1, TQ_Centre, w * d * I);
        add_global(G_Zerot, TQ_Centre, (1.0f - w) * I);
        add_global(G_Dtt1t, TQ_Centre, (1.0f - w) * d * I);
        add_global(G_Dtt2t, TQ_Centre, -(1.0f - w) * I / d);
        // x-cross and Width move the regime weight w, hence the centre and both coefficients.
        const float xc = pat.GLB[G_Xcross] + irf.xcross_i, wd = pat.GLB[G_Width] + irf.wcross_i;
        const float dw[2] = {dw_du * wd, dw_du * (xc - 1.0f / d)};
        for (int j = 0; j < 2; ++j) {
          add_global(G_Xcross + j, TQ_Centre, (t_e - t_t) * dw[j] * I);
          add_global(G_Xcross + j, TQ_Alpha, -alpha * alpha * (ea - et) * dw[j] * I);
          add_global(G_Xcross + j, TQ_Beta, -beta * beta * (eb - ebt) * dw[j] * I);
        }
      } else {
        add_global(G_Zero, TQ_Centre, I);
        add_global(G_Dtt1, TQ_Centre, d * I);
        add_global(G_Dtt2, TQ_Centre, d * d * I);
      }
      if (L != 0.0f && dtt1 != 0.0f && !sigma_clamped)
        add_global(G_Dtt1, TQ_Variance, 2.0f * L * (L / dtt1) / Eight_Ln2 * I);

      // Exponential coefficients.
      switch (nprof) {
        case 9:
          add(S_Alpha0, TQ_Alpha, I);
          add(S_Alpha1, TQ_Alpha, I / d);
          add(S_Beta0, TQ_Beta, I);
          add(S_Beta1, TQ_Beta, I / (d * d * d * d));
          break;
        case 13: {
          const float ra2 = (alpha - ra.ALFI(k, n)) * (alpha - ra.ALFI(k, n));
          const float rb2 = (beta - ra.BETI(k, n)) * (beta - ra.BETI(k, n));
          add(S_Alpha0, TQ_Alpha, -ra2 * I);
          add(S_Alpha1, TQ_Alpha, -lambda * ra2 * I);
          add(S_Beta0, TQ_Beta, -rb2 * I);
          add(S_Beta1, TQ_Kappa, I);
          break;
        }
        case 10: {
          const float a2 = alpha * alpha, b2 = beta * beta;
          add(S_Alpha0, TQ_Alpha, -a2 * w * I);
          add(S_Alpha1, TQ_Alpha, -a2 * w * d * I);
          add(S_Beta0, TQ_Beta, -b2 * w * I);
          add(S_Beta1, TQ_Beta, -b2 * w * d * I);
          add(S_Alph0t, TQ_Alpha, -a2 * (1.0f - w) * I);
          add(S_Alph1t, TQ_Alpha, a2 * (1.0f - w) * I / d);
          add(S_Beta0t, TQ_Beta, -b2 * (1.0f - w) * I);
          add(S_Beta1t, TQ_Beta, b2 * (1.0f - w) * I / d);
          break;
        }
        default: break;
      }

      // Widths.
      const float d2 = d * d, d4 = d2 * d2;
      if (!sigma_clamped) {
        add(S_Sig2, TQ_Variance, d4 * I);
        add(S_Sig1, TQ_Variance, d2 * I);
        add(S_Sig0, TQ_Variance, I);
        add(S_GSize, TQ_Variance, d4 * I);
        add(S_LorStr, TQ_Variance, -2.0f * (1.0f - xi) * ws * d2 * I);
        for (int j = 1; j <= 15; ++j) add(S_Strain + j - 1, TQ_Variance, one_xi2 * d2 * dstrain[j] * I);
      }
      if (!gamma_clamped) {
        add(S_Gam2, TQ_Gamma, d2 * I);
        add(S_Gam1, TQ_Gamma, d * I);
        add(S_Gam0, TQ_Gamma, I);
        add(S_LStr, TQ_Gamma, d * I);
        add(S_LorStr, TQ_Gamma, hs * d * I);
        // H_S = 2.35482 sqrt|W_S|.
        if (ws != 0.0f) {
          const float dhs = 2.35482f * (ws < 0.0f ? -1.0f : 1.0f) / (2.0f * std::sqrt(std::fabs(ws)));
          for (int j = 1; j <= 15; ++j) add(S_Strain + j - 1, TQ_Gamma, xi * d * dhs * dstrain[j] * I);
        }
        for (int j = 1; j <= 9; ++j) add(S_Size + j - 1, TQ_Gamma, d2 * dsize[j] * I);
      }
      if (sp_first > 0) {
        auto add_sp = [&](int j, TOF_Quantity kind, float v) {
          row.Add(Number(ph.PAR_Aux(sp_first + j, n)), kind, v * ph.PAR_Code(sp_first + j, n));
        };
        if (!sigma_clamped) {
          add_sp(0, TQ_Variance, I);
          add_sp(3, TQ_Variance, d2 * I);
        }
        if (!gamma_clamped) {
          add_sp(1, TQ_Gamma, I);
          add_sp(4, TQ_Gamma, d2 * I);
        }
        add_sp(2, TQ_Centre, I);
      }
      // Peak shifts of the phase's shift model.
      const bool shift_slots = ph.ModS == 1 || ph.ModS == -1 || ph.ModS == 2;
      for (int j = 1; j <= 21; ++j) {
        const float v = dshift[j];
        if (v == 0.0f) continue;
        add(shift_slots ? S_Shift + j - 1 : S_Shift_Model + j - 1, TQ_Centre, v * I);
      }
    }
  }
  slot.k = k;
}

}  // namespace tarnvale
