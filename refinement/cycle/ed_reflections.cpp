// Once-per-cycle parameters of an energy-dispersive reflection: d, energy, widths as polynomials
// in E, intensity and the sparse derivative row of the point sums.
#include <algorithm>
#include <cmath>
#include <array>
#include <string>

#include "cycle/cw_profile.h"
#include "cycle/ed_profile.h"
#include "profile/microstructure.h"
#include "profile/peak_position.h"
#include "profile/peak_shapes.h"
#include "cycle/reflection_geometry.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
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

int Number(float aux) { return static_cast<int>(aux); }

// Phases whose structure factor the energy-dispersive pattern cannot compute are told once a run.
quellix::Slots<bool, 16> Warned_Phase{};

// The squared structure factor of reflection k of phase p on pattern n (hv its vector, s2 its
// (sin(theta)/lambda)^2). Only nuclear, rigid-body and profile-matching phases have an
// energy-dispersive intensity: another phase gets 0, and a warning the first time.
float ED_Structure_Factor(const Sweep_Records& sweep, int n, int k, int p, const float* hv, float s2) {
  float f2 = 0.0f;
  const PCR_Phase_List& phases = sweep.model.phases;
  const int jbt = std::abs(phases[p].Jbt);
  if (jbt == Jbt_Crystal || jbt == Jbt_Rigid_Bodies || jbt == Jbt_Profile_Fixed_Scale ||
      jbt == Jbt_Profile_Variable_Scale) {
    File_Reflection_Structure_Factor(phases, sweep.arrays.refl, sweep.arrays.points, sweep.arrays.dims, n, k, p, hv, s2,
                                     f2);
    return f2;
  }
  sweep.arrays.refl.FF(k, n) = 0.0f;
  if (!Warned_Phase[p]) {
    Warned_Phase[p] = true;
    const std::string line = " => Warning: phase " + std::to_string(p) +
                             " has no energy-dispersive structure factor: its intensities are zero";
    Write_Screen_Message(line);
    quellix::system::Write_Format_To_Unit(Listing_Unit, "(A)", line);
  }
  return 0.0f;
}

}  // namespace

void Reset_ED_Warnings() { Warned_Phase.fill(false); }

void Calc_Reflection_Params_ED(const Sweep_Records& sweep, int k, int n, int& gauss_flag, int& lorentz_flag) {
  Refl_Arrays_Type& ra = sweep.arrays.refl;
  const int maxo = std::max(sweep.arrays.dims.MaxOVERL, 1);
  CW_Ring_Slot& slot = Begin_CW_Slot(sweep.cw_ring, k);

  const Reflection_Code_Parts code = Decode_Reflection_Code(ra.IREFS(k, n));
  const int p = code.phase;
  if (p < 1 || p > PCR_Max_Phases) return;
  PCR_Phase_Type& ph = sweep.model.phases[p];
  if (ph.Contrib[n] == 0) return;
  const PCR_Pattern_Type& pat = sweep.model.patterns[n];
  const int nprof = ph.Npr[n];
  const int npar = Refined_Count(sweep.model.pcr);
  const bool deriv = npar > 0;
  auto value = [&](int s) { return ph.PAR(s, n); };
  auto num = [&](int s) { return Number(ph.PAR_Aux(s, n)); };
  auto mul = [&](int s) { return ph.PAR_Code(s, n); };
  auto add_entry = [&](int q, CW_Quantity kind, float v) {
    if (q > 0 && v != 0.0f) slot.entries.push_back({q, kind, v});
  };
  auto add = [&](int s, CW_Quantity kind, float v) { add_entry(num(s), kind, v * mul(s)); };
  auto add_global = [&](int g, CW_Quantity kind, float v) {
    add_entry(Number(pat.GLB_Aux[g]), kind, v * pat.GLB_Code[g]);
  };

  // Diffraction vector, metric, d and the energy.
  const int kv = ra.IHKL(k, n);
  const Reflection_Geometry geo = Make_Reflection_Geometry(ph, code, kv, n, par::Cell_A);
  const float* hv = geo.hv;
  const quellix::Mat3f& metric = geo.metric;
  const float h = hv[0], kk = hv[1], l = hv[2];
  const float q = geo.q;
  if (!(q > 0.0f)) return;  // no spacing: contributes nothing
  const float s2 = 0.25f * q;
  const float s = std::sqrt(q);
  const float d = 1.0f / s;
  const float K = pat.Dtt1_Total, ste2 = pat.Dtt2_Total;
  const float E = K * s;
  const std::int64_t ring = k % maxo + 1;
  ra.TANN[ring] = E;

  // Microstrain (Gaussian), size (Lorentzian) and the hkl-dependent shift, by 1/d.
  Microstructure_Derivatives dstrain{}, dsize{}, dshift{};
  float ws = 0.0f, wz = 0.0f, sm = 0.0f;
  STRAIN(n, k, h, kk, l, p, ws, q, metric, deriv ? &dstrain : nullptr);
  Calc_Anisotropic_Size(n, k, code.iw, h, kk, l, p, wz, q, metric, deriv ? &dsize : nullptr);
  Calc_Anisotropic_Shift(n, k, code.iw, h, kk, l, p, s, sm, q, metric, deriv ? &dshift : nullptr);
  const float xi = value(par::LorStr);
  const float hss = std::sqrt(std::fabs(ws));
  float ws_eff = ws, l0 = 0.0f, l1 = 0.0f;
  if (nprof == Npr_TCH) {
    ws_eff = (1.0f - xi) * (1.0f - xi) * ws;
    ra.HSS[ring] = hss;
    l0 = value(par::Y) + wz;
    l1 = value(par::X) + xi * hss;
  }
  const float es = sm + E;
  ra.REFS(k, 2, n) = es;
  ra.REFS(k, 4, n) = d;

  // Widths: HG^2 = GGI + W + G-Size + V E + (U + W_S') E^2; HL = L_1 E + CCI + L_0.
  const float U = value(par::U), V = value(par::V), W = value(par::W), gsize = value(par::G_Size);
  const float hg2 = ra.GGI(k, n) + W + gsize + V * E + (U + ws_eff) * E * E;
  const bool hg_clamped = hg2 < 0.0f;
  if (hg_clamped) {
    quellix::system::Write_Format_To_Unit(Listing_Unit, "(A,F8.3,A,I4,A)", " => Square of FWHM(G) < 0 at Energy: ", es,
                                          " for phase no. ", p, " -> Fixing to HG=1.0e-10");
    gauss_flag = -1;
    ra.HALFG(k, n) = 1.0e-10f;
  } else {
    ra.HALFG(k, n) = std::sqrt(hg2);
  }
  float H = ra.HALFG(k, n);
  bool hl_clamped = false;
  if (nprof == Npr_TCH) {
    const float hl = l1 * E + ra.CCI(k, n) + l0;
    if (hl < 0.0f) {
      quellix::system::Write_Format_To_Unit(Listing_Unit, "(A,F8.3,A,I4,A)", " => Lorentzian FWHM < 0 at Energy: ", es,
                                            " for phase no. ", p, " -> Fixing to HL=1.0e-10");
      lorentz_flag = -1;
      ra.HALFL(k, n) = 1.0e-10f;
      hl_clamped = true;
    } else {
      ra.HALFL(k, n) = hl;
    }
    float eta = 0.0f;
    Calc_TCH_Width_Eta(ra.HALFG(k, n), ra.HALFL(k, n), H, eta);
    ra.GAM(k, n) = eta;
  }
  ra.REFS(k, 1, n) = H;

  // Structure factor by the phase type; DERIV then holds dI/dp of the structural parameters.
  float* dv = sweep.arrays.params.DERIV.data();
  if (deriv) std::fill(dv, dv + npar + 1, 0.0f);
  float f2 = ED_Structure_Factor(sweep, n, k, p, hv, s2);
  const quellix::Mat3f& gr = geo.gr;
  const quellix::Vec3f hvec = geo.Vector();
  Calc_Pref_Orientation_ED(n, k, p, q, s2, hvec, gr, f2, deriv);
  const float I = f2;

  slot.T = Peak_Position(n, p, es, d);
  slot.dT_dTk = 1.0f;
  slot.phase = p;
  slot.Tan_Theta = 0.0f;
  slot.Tan_2Theta = 0.0f;
  slot.Scale = value(par::Scale);
  slot.Intensity = I;

  if (deriv) {
    for (int q2 = 1; q2 <= npar; ++q2) {
      if (dv[q2] != 0.0f) slot.entries.push_back({q2, Q_Intensity, dv[q2]});
      dv[q2] = 0.0f;
    }
    const float scale = value(par::Scale);
    if (scale != 0.0f) add(par::Scale, Q_Intensity, I / scale);
    // Positions: E_s = K s + S_M, T = Zero + E_s + StE2 s^2. A parameter that moves E also widens
    // the peak (HG^2 and HL are polynomials in E) and, for the pseudo-Voigt, changes its mixing
    // (eta = Shape1 + X E_s): each such parameter gets those entries beside its position entry.
    const float dhg2_de = hg_clamped ? 0.0f : V + 2.0f * (U + ws_eff) * E;
    const float dhl_de = nprof == Npr_TCH && !hl_clamped ? l1 : 0.0f;
    const float x_eta = nprof == Npr_Pseudo_Voigt ? value(par::X) : 0.0f;
    auto position = [&](int q2, float dt, float de, float des) {
      if (q2 <= 0) return;
      add_entry(q2, Q_Refl_Position, I * dt);
      add_entry(q2, Q_Gauss2, I * de * dhg2_de);
      add_entry(q2, Q_Lorentz, I * de * dhl_de);
      add_entry(q2, Q_Eta, I * des * x_eta);
    };
    // dT/dQ = 0.5 K d + StE2 for Q = 1/d^2, dE/dQ = 0.5 K d.
    const float dt_dq = 0.5f * K * d + ste2, de_dq = 0.5f * K * d;
    const std::array<float, 6> mono = geo.Monomials();
    for (int c = 0; c < 6; ++c) {
      const float m = mono[c] * mul(par::Cell_A + c);
      position(num(par::Cell_A + c), dt_dq * m, de_dq * m, de_dq * m);
    }
    if (Satellite_Vector_Slot(kv) != 0) {
      const std::size_t v = Satellite_Vector_Slot(kv);
      const std::array<float, 3> dq = geo.Dq_Dh();
      for (int c = 0; c < 3; ++c) {
        const float sgn = ph.Magnetic.Kvec[v][c] < 0.0f ? -1.0f : 1.0f;
        const float m = sgn * dq[c] * ph.Magnetic.Kvec_Code[v][c];
        position(Number(ph.Magnetic.Kvec_Par[v][c]), dt_dq * m, de_dq * m, de_dq * m);
      }
    }
    add_global(glb::Zero, Q_Peak_Shift, I);
    add_global(glb::StE2, Q_Peak_Shift, I * q);
    {
      const float m = pat.GLB_Code[glb::StE1];
      position(Number(pat.GLB_Aux[glb::StE1]), s * m, s * m, s * m);
    }
    const bool shift_slots = ph.ModS == 1 || ph.ModS == -1 || ph.ModS == 2;
    for (int j = 1; j <= par::Shift_Model_Count; ++j) {
      const float v = dshift[j];
      if (v == 0.0f) continue;
      const int slot_j = shift_slots ? par::Shift1 + j - 1 : par::Shf1 + j - 1;
      position(num(slot_j), v * mul(slot_j), 0.0f, v * mul(slot_j));
    }
    // Gaussian width.
    if (!hg_clamped) {
      const float e2 = E * E;
      add(par::U, Q_Gauss2, I * e2);
      add(par::V, Q_Gauss2, I * E);
      add(par::W, Q_Gauss2, I);
      add(par::G_Size, Q_Gauss2, I);
      const float wf = nprof == Npr_TCH ? (1.0f - xi) * (1.0f - xi) : 1.0f;
      for (int j = 1; j <= par::Strain_Count; ++j) add(par::Str1 + j - 1, Q_Gauss2, I * e2 * wf * dstrain[j]);
      if (nprof == Npr_TCH) add(par::LorStr, Q_Gauss2, -2.0f * I * (1.0f - xi) * ws * e2);
    }
    if (nprof == Npr_TCH) {
      if (!hl_clamped) {
        const float sg = ws < 0.0f ? -1.0f : 1.0f;
        if (hss > 0.0f)
          for (int j = 1; j <= par::Strain_Count; ++j)
            add(par::Str1 + j - 1, Q_Lorentz, I * xi * E * sg * dstrain[j] / (2.0f * hss));
        for (int j = 1; j <= par::Size_Count; ++j) add(par::Size1 + j - 1, Q_Lorentz, I * dsize[j]);
        add(par::LorStr, Q_Lorentz, I * hss * E);
        add(par::X, Q_Lorentz, I * E);
        add(par::Y, Q_Lorentz, I);
      }
    } else if (nprof == Npr_Pseudo_Voigt) {
      // eta = Shape1 + X E_s.
      add(par::Shape1, Q_Eta, I);
      add(par::X, Q_Eta, I * es);
    }
  }
  slot.k = k;
}

}  // namespace tarnvale
