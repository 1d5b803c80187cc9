// The profile sum of a time-of-flight pattern at one point, its derivatives and its contribution
// to the normal equations.
#include <algorithm>
#include <array>
#include <cmath>

#include "profile/peak_shapes.h"
#include "cycle/point_derivatives.h"
#include "cycle/point_normal_equations.h"
#include "cycle/tof_profile.h"
#include "cycle/cw_profile.h"
#include "model/pcr_model.h"
#include "data/resolution_file.h"
#include "model/pcr_phase_model.h"
#include "profiles/pseudo_voigt.h"
#include "profiles/tof_moderator.h"
#include "profiles/tof_profiles.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/parameter_slots.h"

namespace tarnvale {

namespace {

struct Shape_Derivatives {
  float T = 0.0f, H = 0.0f, eta = 0.0f, alpha = 0.0f, beta = 0.0f, kappa = 0.0f;
};

// The peak of profile nprof at Delta = x - T: back-to-back exponentials with a pseudo-Voigt (9,
// 10), the moderator pulse (13), the pseudo-Voigt alone (7); the Lorentzian part only when the
// reflection has one. Derivatives by T, H, eta, alpha, beta and Kappa when asked.
float TOF_Shape(int nprof, float delta, float T, float d, float alpha, float beta, float H, float eta, float kappa,
                float bank, bool lorentzian, Shape_Derivatives* der) {
  namespace qp = quellix::profiles;
  qp::TOF_Lorentzian_Component = lorentzian;
  float omega = 0.0f;
  if (nprof == Npr_TCH) {
    Shape_Derivatives local;
    Shape_Derivatives& o = der ? *der : local;
    float d1 = 0.0f, d2 = 0.0f;
    qp::Calc_Asymmetric_PV_With_Derivatives(eta, H, 0.0f, 0.0f, T + delta, T, o.T, o.H, o.eta, d1, d2, omega, false,
                                            false);
    return omega;
  }
  qp::TOF_Profile_Derivatives_Type r;
  if (nprof == Npr_TOF_Ikeda_Carpenter) {
    qp::Calc_TOF_Moderator_PV_Profile(delta, d, alpha, beta, H, eta, kappa, bank, omega, der ? &r : nullptr);
  } else {
    qp::Calc_BackToBack_PV_Profile(delta, alpha, beta, H, eta, omega, der ? &r : nullptr);
  }
  if (der) {
    der->T = -r.dt;
    der->H = r.gamma;
    der->eta = lorentzian ? r.eta : 0.0f;
    der->alpha = r.alpha;
    der->beta = r.beta;
    der->kappa = nprof == Npr_TOF_Ikeda_Carpenter ? r.kappa : 0.0f;
  }
  return omega;
}

}  // namespace

float TOF_Peak_Value(const PCR_Pattern_List& patterns, const PCR_Phase_List& phases, const Refl_Arrays_Type& refl,
                     const quellix::Slots<IRF_Type, 80>& irf, int n, int k, float delta) {
  const Refl_Arrays_Type& ra = refl;
  const int p = Decode_Reflection_Code(ra.IREFS(k, n)).phase;
  if (p < 1 || p > PCR_Max_Phases) return 0.0f;
  const PCR_Phase_Type& ph = phases[p];
  const int nprof = ph.Npr[n];
  if (!TOF_Profile_Supported(nprof)) return 0.0f;
  const float kappa = nprof == Npr_TOF_Ikeda_Carpenter ? irf[n].Beta1_i + ph.PAR(par::Beta1, n) : 0.0f;
  return TOF_Shape(nprof, delta, 0.0f, ra.REFS(k, 4, n), ra.REFS(k, 5, n), ra.REFS(k, 6, n), ra.REFS(k, 1, n),
                   ra.GAM(k, n), kappa, patterns[n].GLB[glb::TOF_2Theta], ra.HALFL(k, n) > 0.001f, nullptr);
}

void Calc_Profile_Points_TOF(const Sweep_Records& sweep, int i, int n, float x, int first, int last) {
  const Refl_Arrays_Type& ra = sweep.arrays.refl;
  const PCR_Pattern_Type& pat = sweep.model.patterns[n];
  quellix::Slot_Vector<TOF_Ring_Slot>& tof_ring = sweep.tof_ring;
  const int npar = Refined_Count(sweep.model.pcr);
  const bool want = std::abs(pat.Job) < 2 && npar > 0;
  const int maxo = std::max(sweep.arrays.dims.MaxOVERL, 1);
  const float bank = pat.GLB[glb::TOF_2Theta];
  Point_Derivatives& pd = Point_Deriv;
  pd.Clear();
  float yc = 0.0f;
  std::array<float, TQ_Count> G{};

  if (first > 0 && last >= first) {
    for (int k = first; k <= last; ++k) {
      const TOF_Ring_Slot& slot = TOF_Slot(tof_ring, k, maxo);
      if (slot.k != k) continue;  // no d, or a phase switched off
      const int nprof = slot.nprof;
      if (!TOF_Profile_Supported(nprof)) continue;  // refused by the set-up
      const float H = ra.REFS(k, 1, n);
      const float alpha = ra.REFS(k, 5, n), beta = ra.REFS(k, 6, n);
      const float gamma = ra.HALFL(k, n);
      const float eta = ra.GAM(k, n);
      const bool lorentzian = gamma > 0.001f;
      // A Lorentzian width of (nearly) zero leaves the peak Gaussian (eta 0), but its derivative
      // by a refined width is the limit at zero width, which needs the Lorentzian part: with
      // eta 0 the shape then gives the same value and the other derivatives, and L - G by eta.
      const bool zero_width_limit = want && !lorentzian && slot.Gamma_Refined;
      Shape_Derivatives der;
      const float omega = TOF_Shape(nprof, x - slot.T, slot.T, slot.d, alpha, beta, H, eta, slot.Kappa, bank,
                                    lorentzian || zero_width_limit, want ? &der : nullptr);
      const float dO_dT = der.T, dO_dH = der.H, dO_deta = der.eta, dO_da = der.alpha, dO_db = der.beta,
                  dO_dk = der.kappa;
      const float rs = slot.Scale * ra.REFS(k, 3, n);
      const float c = rs * omega;
      yc += slot.Intensity * c;
      if (!want || slot.entries.empty()) continue;

      // H and eta follow HG and gamma (Thompson-Cox-Hastings); without a Lorentzian part H = HG.
      const float sigma2 = ra.HALFG(k, n);
      const float hg = 2.35482f * std::sqrt(sigma2);
      float dh_dhg = 1.0f, dh_dhl = 0.0f, de_dhg = 0.0f, de_dhl = 0.0f;
      if (lorentzian) {
        Calc_TCH_Derivatives(hg, gamma, H, dh_dhg, dh_dhl, de_dhg, de_dhl);
      } else if (zero_width_limit) {
        // At zero width H = HG: dH/dgamma = 0.53854 and deta/dgamma = 1.36603 / H.
        float unused_h = 0.0f, unused_eta = 0.0f;
        Calc_TCH_Derivatives(hg, 0.0f, H, unused_h, dh_dhl, unused_eta, de_dhl);
      }
      const float dhg_dvar = hg > 0.0f ? 0.5f * 5.5451775f / hg : 0.0f;
      G[TQ_Intensity] = c;
      G[TQ_Centre] = rs * dO_dT;
      G[TQ_Variance] = rs * (dO_dH * dh_dhg + dO_deta * de_dhg) * dhg_dvar;
      G[TQ_Gamma] = lorentzian || zero_width_limit ? rs * (dO_dH * dh_dhl + dO_deta * de_dhl) : 0.0f;
      G[TQ_Alpha] = rs * dO_da;
      G[TQ_Beta] = rs * dO_db;
      G[TQ_Kappa] = rs * dO_dk;
      for (const TOF_Derivative_Entry& e : slot.entries) pd.Add(e.q, e.value * G[e.kind]);
    }
  }
  Finish_Profile_Point(sweep, i, n, x, yc);
}

void Sweep_Pattern_Points_TOF(const Sweep_Records& sweep, int n, int& gauss_flag, int& lorentz_flag) {
  Sweep_Pattern_Points(sweep, n, Calc_Reflection_Params_TOF, Calc_Profile_Points_TOF, gauss_flag, lorentz_flag);
}

}  // namespace tarnvale
