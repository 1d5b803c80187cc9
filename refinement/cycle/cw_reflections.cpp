// Once-per-cycle parameters of a constant-wavelength reflection: d, Bragg angle, position,
// widths, intensity and the sparse derivative row of the point sums.
#include <cmath>

#include "cycle/cw_profile.h"
#include "cycle/optimised_modes.h"
#include "cycle/microstructure.h"
#include "cycle/peak_shapes.h"
#include "cycle/reflection_geometry.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"
#include "setup/pref_orientation.h"
#include "setup/reflection_code.h"
#include "sfac/fast_sf.h"
#include "sfac/structure_factor_dispatch.h"
#include "shell/run_arrays.h"
#include "shell/run_dimensions.h"
#include "system/format_engine.h"
#include "pcr/pcr_codes.h"
#include "shell/run_units.h"

namespace tarnvale {

namespace {

constexpr float Deg = 57.29578f;       // 180/pi
constexpr float Two_Deg = 114.59155f;  // 360/pi

// Parameter slots of a phase in a pattern.
constexpr int S_Scale = 1, S_U = 3, S_Cell = 6, S_Asym1 = 14, S_X = 15, S_Y = 16, S_Shape = 17, S_Strain = 18,
              S_LorStr = 33, S_GSize = 34, S_Asym2 = 35, S_Asym3 = 36, S_Asym4 = 37, S_Shift = 38, S_SL = 41, S_DL = 42,
              S_U2 = 43, S_UR = 46, S_VR = 47, S_WR = 48, S_EtaR = 49, S_XR = 50, S_Size = 51, S_Shift_Model = 64,
              S_phZero = 95, S_phSyCos = 96, S_phSySin = 97;

// The one scratch derivative-vector handle of the reflection routine.
struct Row_Builder {
  CW_Ring_Slot* slot = nullptr;
  void Add(int q, CW_Quantity kind, float v) {
    if (q <= 0 || v == 0.0f) return;
    slot->entries.push_back({q, kind, v});
  }
};

int Number(float aux) { return static_cast<int>(aux); }

}  // namespace

int Refined_Count() { return PCR.Num_Refined; }

void Prepare_CW_Ring() {
  const int m = std::max(Run_Dimensions.MaxOVERL, 1);
  CW_Ring.assign(m + 1, CW_Ring_Slot{});
  const int npar = std::max(Refined_Count(), 0);
  for (CW_Ring_Slot& s : CW_Ring) s.entries.reserve(2 * npar + 16);
}

void File_Reflection_Structure_Factor(int n, int k, int p, const float h[3], float s2, float& f2) {
  const PCR_Phase_Type& ph = PCR_Phases[p];
  const int jbt = std::abs(ph.Jbt);
  if (jbt == Jbt_Profile_Fixed_Scale ||
      jbt == Jbt_Profile_Variable_Scale) {  // profile matching: the intensity held in FF is used
    f2 = Refl_Arrays.FF(k, n);
    return;
  }
  const Structure_Factor_Call call = Make_Structure_Factor_Call(n, k, p, Vec3f{h[0], h[1], h[2]}, s2);
  float magnetic = 0.0f;
  float value = 0.0f;
  if (!Calc_Phase_Structure_Factor(call, value, magnetic)) {
    f2 = Refl_Arrays.FF(k, n);
    return;
  }
  f2 = value;
  Refl_Arrays.FF(k, n) = value;
  if (magnetic != 0.0f) {
    const std::int64_t tail = Run_Dimensions.MaxPOINT - Run_Dimensions.MaxREFLX + k;
    if (tail >= 1) Pattern_Arrays.BK(tail, n) = magnetic;
  }
}

namespace {

// The structure factor of the optimised families: the fast one-pass sum for a plain nuclear
// phase (it gives the general routine's value and derivatives), the general call otherwise.
void File_Structure_Factor_Fast(int n, int k, int p, const float h[3], float s2, float& f2) {
  if (PCR_Phases[p].Jbt != Jbt_Crystal) {
    File_Reflection_Structure_Factor(n, k, p, h, s2, f2);
    return;
  }
  const Structure_Factor_Call c = Make_Structure_Factor_Call(n, k, p, Vec3f{h[0], h[1], h[2]}, s2);
  Calc_Structure_Factor_Fast(c.Pattern, c.Reflection, c.Phase, c.Nsym, c.Nat, c.Offset, c.Cen, c.H, c.S2, f2);
  Refl_Arrays.FF(k, n) = f2;
}

// One body for the three routine families: the general one, the fast nuclear one of modes 1 and
// 5 (profiles 5, 7 and 12) and the pseudo-Voigt one of modes 10 and above (every reflection
// profile 7). The families differ only in what they may take as known, never in the result.
template <CW_Family Family>
void Reflection_Params(int k, int n, int& gauss_flag, int& lorentz_flag) {
  Refl_Arrays_Type& ra = Refl_Arrays;
  const int maxo = std::max(Run_Dimensions.MaxOVERL, 1);
  CW_Ring_Slot& slot = CW_Slot(k, maxo);
  slot.k = -k;  // unusable until the values below are complete
  slot.entries.clear();
  slot.Has_Axial_Entries = false;
  slot.Has_Asym_Entries = false;

  const Reflection_Code_Parts code = Decode_Reflection_Code(ra.IREFS(k, n));
  const int p = code.phase;
  if (p < 1 || p > PCR_Max_Phases) return;
  PCR_Phase_Type& ph = PCR_Phases[p];
  if (ph.Contrib[n] == 0) return;
  const PCR_Pattern_Type& pat = PCR_Patterns[n];
  const int w = code.iw == 2 ? 2 : 1;
  const int nprof = Family == CW_Family::Pseudo_Voigt ? 7 : ph.Npr[n];
  const int npar = Refined_Count();
  const bool deriv = npar > 0;
  auto par = [&](int s) { return ph.PAR(s, n); };
  auto num = [&](int s) { return Number(ph.PAR_Aux(s, n)); };
  auto mul = [&](int s) { return ph.PAR_Code(s, n); };
  Row_Builder row{&slot};
  auto add = [&](int s, CW_Quantity kind, float v) { row.Add(num(s), kind, v * mul(s)); };
  auto add_global = [&](int g, CW_Quantity kind, float v) {
    row.Add(Number(pat.GLB_Aux[g]), kind, v * pat.GLB_Code[g]);
  };

  // Diffraction vector and metric.
  const int kv = ra.IHKL(k, n);
  const Reflection_Geometry geo = Make_Reflection_Geometry(ph, code, kv, n, S_Cell);
  const float* hv = geo.hv;
  const quellix::Mat3f& metric = geo.metric;
  const float h = hv[0], kk = hv[1], l = hv[2];
  const float q = geo.q;
  const bool lambda_refined = Number(pat.GLB_Aux[9]) > 0 && pat.GLB[9] > 0.01f;
  const float lambda1 = lambda_refined ? pat.GLB[9] : pat.Lambda1;
  const float lambda = w == 2 ? pat.Lambda2 : lambda1;
  const float sin2 = q * lambda * lambda / 4.0f;
  if (!(sin2 <= 1.0f) || !(q > 0.0f)) return;  // beyond 180 degrees (or no d): contributes nothing
  const float s2 = q / 4.0f;
  const float cos2 = 1.0f - sin2;
  const float tan_t = std::sqrt(sin2 / cos2);
  const float cos_t = std::sqrt(cos2);
  const float sin_t = std::sqrt(sin2);
  const float two_t = 2.0f * std::atan(tan_t);
  const float sin_2t = std::sin(two_t), cos_2t = std::cos(two_t);
  const float tan_2t = std::tan(two_t);
  const float d = 1.0f / std::sqrt(q);
  const std::int64_t s = k % maxo + 1;
  ra.TANN[s] = tan_t;
  ra.TANN2[s] = tan_2t;

  // Widths of the profile line.
  const bool second = w == 2 && pat.Ratio_Negative != 0;
  const int su = second ? S_U2 : S_U;
  const float U = par(su), V = par(su + 1), W = par(su + 2);
  const float gsize = par(S_GSize);
  float sp[6] = {0, 0, 0, 0, 0, 0};  // DHG2, DHLo, Shft, DUS1, DYG2
  int sp_first = 0;
  if (ra.SPEC_REF(k, n) & 1) {
    // ICOD numbers the five parameters of the block among the special blocks of the pattern,
    // which follow the phase's last used parameter slot.
    sp_first = ph.PAR_Last_Used + ra.ICOD(k, n);
    for (int j = 0; j < 5; ++j) sp[j + 1] = par(sp_first + j);
  }

  // Layer broadening.
  float sigma_l = 0.0f;
  if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) {
    const int a = ph.Layer_Axis - 1;
    const int o1 = (a + 1) % 3, o2 = (a + 2) % 3;
    if (std::lround(hv[o1]) != 0 || std::lround(hv[o2]) != 0) {
      const float r = ph.Phase_Cell.Rec_Lengths[a];
      const float b = hv[a] * r * r * d;
      sigma_l = lambda * Two_Deg * b / cos_t;
    }
  }

  Microstructure_Derivatives dstrain{}, dsize{}, dshift{};
  float ws = 0.0f, wz = 0.0f, sm = 0.0f;
  STRAIN(n, k, h, kk, l, p, ws, q, metric, deriv ? &dstrain : nullptr);
  Calc_Anisotropic_Size(n, k, w, h, kk, l, p, wz, q, metric, deriv ? &dsize : nullptr);
  const float xi = par(S_LorStr);
  float ue = U + ws, xe = 0.0f, ye = 0.0f;
  const float hss = std::sqrt(std::fabs(ws));
  if (nprof == 7) {
    ra.HSS[s] = hss;
    xe = par(S_X) + xi * hss;
    ye = par(S_Y) + sp[5] + wz;
    ue = U + sp[4] + (1.0f - xi) * (1.0f - xi) * ws;
  }
  Calc_Anisotropic_Shift(n, k, w, h, kk, l, p, tan_t, sm, q, metric, deriv ? &dshift : nullptr);
  const float tk = sp[3] + sm + two_t * Deg;
  ra.REFS(k, 2, n) = tk;
  ra.REFS(k, 4, n) = d;
  const bool asym_on = tk <= pat.AsyLim;

  const float geom_c = pat.Debye_Scherrer ? cos_2t : cos_t;
  float hg2 = ue * tan_t * tan_t + V * tan_t + W + gsize / cos2 + ra.GGI(k, n) + sp[1] + sigma_l * sigma_l;
  const float tprime = tk + pat.GLB[2] * geom_c + pat.GLB[3] * sin_2t;
  const bool left90 = tprime <= 90.0f;
  if (nprof == 11 && left90) hg2 += par(S_SL) / (tan_t * tan_t);
  const bool hg_clamped = hg2 < 0.0f;
  if (!hg_clamped) {
    ra.HALFG(k, n) = std::sqrt(hg2);
  } else {
    // The fast nuclear family closes its line in its own words.
    const char* fix = Family == CW_Family::Fast_Nuclear ? "  Fixing to HG=1.0e-10" : " -> Fixing to HG=1.0e-10";
    quellix::system::Write_Format_To_Unit(Listing_Unit, "(A,F8.3,A,I4,A)", " => Square of FWHM(G) < 0 at 2theta: ", tk,
                                          " for phase no. ", p, fix);
    gauss_flag = -1;
    ra.HALFG(k, n) = 1.0e-10f;
  }
  float H = ra.HALFG(k, n);
  bool hl_clamped = false;
  if (nprof == 7) {
    const float hl = sp[2] + ra.CCI(k, n) + ye / cos_t + xe * tan_t;
    if (hl >= 0.0f) {
      ra.HALFL(k, n) = hl;
    } else {
      const bool fast = Family == CW_Family::Fast_Nuclear;
      quellix::system::Write_Format_To_Unit(
          7, "(A,F8.3,A,I4,A)", fast ? " => Lorentzian FWHM <0 at 2theta: " : " => Lorentzian FWHM < 0 at 2theta: ", tk,
          " for phase no. ", p, fast ? "  Fixing to HL=1.0e-10" : " -> Fixing to HL=1.0e-10");
      lorentz_flag = -1;
      ra.HALFL(k, n) = 1.0e-10f;
      hl_clamped = true;
    }
    float eta = 0.0f;
    Calc_TCH_Width_Eta(ra.HALFG(k, n), ra.HALFL(k, n), H, eta);
    ra.GAM(k, n) = eta;
  }
  bool hr_clamped = false;
  if (nprof == 11) {
    float hr2 = gsize / cos2 + par(S_WR) + ((ws + par(S_UR)) * tan_t + par(S_VR)) * tan_t;
    if (!left90) hr2 += par(S_DL) / (tan_t * tan_t);
    hr_clamped = hr2 < 0.0f;
    ra.HALFL(k, n) = hr_clamped ? 1.0e-10f : std::sqrt(hr2);
  }
  ra.REFS(k, 1, n) = H;
  if (nprof == 7)
    Calc_TCH_Derivatives(ra.HALFG(k, n), ra.HALFL(k, n), H, slot.TCH_dH_dHG, slot.TCH_dH_dHL, slot.TCH_dEta_dHG,
                         slot.TCH_dEta_dHL);

  // Structure factor and corrections; DERIV then holds dI/dp of the structural and correction
  // parameters.
  float* dv = Refined_Params.DERIV.data.data();
  if (deriv) std::fill(dv, dv + npar + 1, 0.0f);
  float f2 = 0.0f;
  if constexpr (Family == CW_Family::General) File_Reflection_Structure_Factor(n, k, p, hv, s2, f2);
  else File_Structure_Factor_Fast(n, k, p, hv, s2, f2);
  const quellix::Mat3f& gr = geo.gr;
  const quellix::Vec3f hvec = geo.Vector();
  Calc_Pref_Orientation_CW_Entry(n, k, w, p, q, s2, hvec, gr, sin_t, f2, deriv);
  const float I = f2;

  // Peak position with the zero and displacement terms, fixed for the cycle.
  const bool ph_shift = ph.Ph_Shift[n] != 0;
  const float phz = ph_shift ? par(S_phZero) : 0.0f, phc = ph_shift ? par(S_phSyCos) : 0.0f,
              phs = ph_shift ? par(S_phSySin) : 0.0f;
  const float tk_rad_half = tk / (2.0f * Deg);
  const float pos_c = pat.Debye_Scherrer ? std::cos(tk / Deg) : std::cos(tk_rad_half);
  const float pos_s = std::sin(tk / Deg);
  slot.T = pat.GLB[1] + tk + phz + (pat.GLB[3] + phs) * pos_s + (pat.GLB[2] + phc) * pos_c;
  const float dc = pat.Debye_Scherrer ? -std::sin(tk / Deg) / Deg : -0.5f * std::sin(tk_rad_half) / Deg;
  slot.dT_dTk = 1.0f + (pat.GLB[3] + phs) * std::cos(tk / Deg) / Deg + (pat.GLB[2] + phc) * dc;
  slot.phase = p;
  slot.Tan_Theta = tan_t;
  slot.Tan_2Theta = tan_2t;
  slot.Scale = par(S_Scale);
  slot.Intensity = I;

  if (deriv) {
    for (int q2 = 1; q2 <= npar; ++q2) {
      if (dv[q2] != 0.0f) slot.entries.push_back({q2, Q_Intensity, dv[q2]});
      dv[q2] = 0.0f;
    }
    const float scale = par(S_Scale);
    if (scale != 0.0f) add(S_Scale, Q_Intensity, I / scale);
    // Cell: d(2theta)/dQ = (lambda^2/4) (360/pi) / (2 sin cos) times the monomials.
    const float g = I * (lambda * lambda / 4.0f) * Two_Deg / (2.0f * sin_t * cos_t);
    const std::array<float, 6> mono = geo.Monomials();
    for (int c = 0; c < 6; ++c) add(S_Cell + c, Q_Refl_Position, g * mono[c]);
    if (Satellite_Vector_Slot(kv) != 0) {
      const std::size_t v = Satellite_Vector_Slot(kv);
      const std::array<float, 3> dq = geo.Dq_Dh();
      for (int c = 0; c < 3; ++c) {
        const float sgn = ph.Magnetic.Kvec[v][c] < 0.0f ? -1.0f : 1.0f;
        row.Add(Number(ph.Magnetic.Kvec_Par[v][c]), Q_Refl_Position, g * sgn * dq[c] * ph.Magnetic.Kvec_Code[v][c]);
      }
    }
    // Lambda moves 2theta (through the position only).
    if (lambda_refined && w == 1) add_global(9, Q_Refl_Position, I * Two_Deg * tan_t / lambda1);
    // Gaussian widths: Caglioti terms, size, strain.
    const float t2 = tan_t * tan_t;
    const float ws_factor = nprof == 7 ? (1.0f - xi) * (1.0f - xi) : 1.0f;
    if (!hg_clamped) {
      add(su, Q_Gauss2, I * t2);
      add(su + 1, Q_Gauss2, I * tan_t);
      add(su + 2, Q_Gauss2, I);
      add(S_GSize, Q_Gauss2, I / cos2);
      for (int j = 1; j <= 15; ++j) add(S_Strain + j - 1, Q_Gauss2, I * t2 * ws_factor * dstrain[j]);
      if (nprof == 11 && left90) add(S_SL, Q_Gauss2, I / t2);
      if (nprof == 7) add(S_LorStr, Q_Gauss2, -2.0f * I * (1.0f - xi) * ws * t2);
    }
    // Shifts.
    const bool shift_slots = ph.ModS == 1 || ph.ModS == -1 || ph.ModS == 2;
    for (int j = 1; j <= 21; ++j) {
      const float v = dshift[j];
      if (v == 0.0f) continue;
      add(shift_slots ? S_Shift + j - 1 : S_Shift_Model + j - 1, Q_Refl_Position, I * v);
    }
    add_global(1, Q_Peak_Shift, I);
    add_global(2, Q_Peak_Shift, I * pos_c);
    add_global(3, Q_Peak_Shift, I * pos_s);
    if (ph_shift) {
      add(S_phZero, Q_Peak_Shift, I);
      add(S_phSyCos, Q_Peak_Shift, I * pos_c);
      add(S_phSySin, Q_Peak_Shift, I * pos_s);
    }
    if (sp_first > 0) {
      auto add_sp = [&](int j, CW_Quantity kind, float v) {
        row.Add(Number(ph.PAR_Aux(sp_first + j, n)), kind, v * ph.PAR_Code(sp_first + j, n));
      };
      if (!hg_clamped) add_sp(0, Q_Gauss2, I);
      add_sp(2, Q_Refl_Position, I);
      if (nprof == 7) {
        if (!hl_clamped) add_sp(1, Q_Lorentz, I);
        if (!hg_clamped) add_sp(3, Q_Gauss2, I * t2);
        if (!hl_clamped) add_sp(4, Q_Lorentz, I / cos_t);
      }
    }
    if (asym_on) {
      add(S_Asym1, Q_Asym_Fa, I / tan_t);
      add(S_Asym2, Q_Asym_Fb, I / tan_t);
      add(S_Asym3, Q_Asym_Fa, I / tan_2t);
      add(S_Asym4, Q_Asym_Fb, I / tan_2t);
    }
    if (nprof == 7) {
      if (!hl_clamped) {
        // HL = ... + (X + xi sqrt|W_S|) tan + (Y + W_Z) / cos.
        const float sg = ws < 0.0f ? -1.0f : 1.0f;
        if (hss > 0.0f)
          for (int j = 1; j <= 15; ++j)
            add(S_Strain + j - 1, Q_Lorentz, I * xi * tan_t * sg * dstrain[j] / (2.0f * hss));
        for (int j = 1; j <= 9; ++j) add(S_Size + j - 1, Q_Lorentz, I * dsize[j] / cos_t);
        add(S_LorStr, Q_Lorentz, I * hss * tan_t);
        add(S_X, Q_Lorentz, I * tan_t);
        add(S_Y, Q_Lorentz, I / cos_t);
      }
      add(S_SL, Q_SL, I);
      add(S_DL, Q_DL, I);
    } else {
      switch (nprof) {
        case 4:
          add(S_Shape, Q_Eta, I);
          add(S_X, Q_Weight_Plus, I);
          add(S_Y, Q_Weight_Minus, I);
          add(S_SL, Q_Split, I * Deg * tan_t);
          add(S_DL, Q_Weight_Minus, I * tan_t);
          break;
        case 5:
        case 12:
          add(S_Shape, Q_Eta, I);
          add(S_X, Q_Eta, I * tk);
          add(S_LorStr, Q_Eta, I * H);
          if (nprof == 12) {
            add(S_SL, Q_SL, I);
            add(S_DL, Q_DL, I);
          }
          break;
        case 6:
          add(S_Shape, Q_Eta, I);
          add(S_X, Q_Eta, 100.0f * I / tk);
          add(S_Y, Q_Eta, 10000.0f * I / (tk * tk));
          break;
        case 11:
          add(S_Shape, Q_Eta, I);
          add(S_X, Q_Eta, I * tk);
          add(S_LorStr, Q_Eta, I * H);
          add(S_EtaR, Q_Eta_Right, I);
          add(S_XR, Q_Eta_Right, I * tk);
          if (!hr_clamped) {
            add(S_UR, Q_Right2, I * t2);
            add(S_VR, Q_Right2, I * tan_t);
            add(S_WR, Q_Right2, I);
            add(S_GSize, Q_Right2, I / cos2);
            for (int j = 1; j <= 15; ++j) add(S_Strain + j - 1, Q_Right2, I * t2 * dstrain[j]);
            if (!left90) add(S_DL, Q_Right2, I / t2);
          }
          break;
        default: break;
      }
    }
  }
  for (const CW_Derivative_Entry& e : slot.entries) {
    if (e.kind == Q_SL || e.kind == Q_DL) slot.Has_Axial_Entries = true;
    if (e.kind == Q_Asym_Fa || e.kind == Q_Asym_Fb) slot.Has_Asym_Entries = true;
  }
  slot.k = k;
}

}  // namespace

void Calc_Reflection_Params_CW(int k, int n, int& gauss_flag, int& lorentz_flag) {
  Reflection_Params<CW_Family::General>(k, n, gauss_flag, lorentz_flag);
}

void Calc_Reflection_Params_Opt(int k, int n, int& gauss_flag, int& lorentz_flag) {
  Reflection_Params<CW_Family::Fast_Nuclear>(k, n, gauss_flag, lorentz_flag);
}

void Calc_Reflection_Params_PV(int k, int n, int& gauss_flag, int& lorentz_flag) {
  Reflection_Params<CW_Family::Pseudo_Voigt>(k, n, gauss_flag, lorentz_flag);
}

}  // namespace tarnvale
