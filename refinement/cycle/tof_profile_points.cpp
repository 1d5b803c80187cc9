// The profile sum of a time-of-flight pattern at one point, its derivatives and its contribution
// to the normal equations.
#include <algorithm>
#include <array>
#include <cmath>

#include "cycle/peak_shapes.h"
#include "cycle/point_derivatives.h"
#include "cycle/point_normal_equations.h"
#include "cycle/tof_profile.h"
#include "cycle/cw_profile.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"
#include "profiles/pseudo_voigt.h"
#include "profiles/tof_moderator.h"
#include "profiles/tof_profiles.h"
#include "shell/run_arrays.h"
#include "shell/run_dimensions.h"

namespace tarnvale {

void Calc_Profile_Points_TOF(int i, int n, float x, int first, int last) {
  namespace qp = quellix::profiles;
  Refl_Arrays_Type& ra = Refl_Arrays;
  const PCR_Pattern_Type& pat = PCR_Patterns[static_cast<std::size_t>(n)];
  const int npar = Refined_Count();
  const bool want = std::abs(pat.Job) < 2 && npar > 0;
  const int maxo = std::max(Run_Dimensions.MaxOVERL, 1);
  const float bank = pat.GLB[9];
  Point_Derivatives& pd = Point_Deriv;
  pd.Clear();
  float yc = 0.0f;
  std::array<float, TQ_Count> G{};

  if (first > 0 && last >= first) {
    for (int k = first; k <= last; ++k) {
      const TOF_Ring_Slot& slot = TOF_Slot(k, maxo);
      if (slot.k != k) continue;  // no d, or a phase switched off
      const int nprof = slot.nprof;
      if (!TOF_Profile_Supported(nprof)) continue;  // refused by the set-up
      const float H = ra.REFS(k, 1, n);
      const float alpha = ra.REFS(k, 5, n), beta = ra.REFS(k, 6, n);
      const float gamma = ra.HALFL(k, n);
      const float eta = ra.GAM(k, n);
      const bool lorentzian = gamma > 0.001f;
      qp::TOF_Lorentzian_Component = lorentzian;
      const float delta = x - slot.T;
      float omega = 0.0f;
      float dO_dT = 0.0f, dO_dH = 0.0f, dO_deta = 0.0f, dO_da = 0.0f, dO_db = 0.0f, dO_dk = 0.0f;
      qp::TOF_Profile_Derivatives_Type der;
      switch (nprof) {
        case 9:
        case 10:
          qp::Calc_BackToBack_PV_Profile(delta, alpha, beta, H, eta, omega, want ? &der : nullptr);
          break;
        case 13:
          qp::Calc_TOF_Moderator_PV_Profile(delta, slot.d, alpha, beta, H, eta, slot.Kappa, bank, omega,
                                            want ? &der : nullptr);
          break;
        default: {  // 7: pseudo-Voigt without exponentials
          float d1 = 0.0f, d2 = 0.0f;
          qp::Calc_Asymmetric_PV_With_Derivatives(eta, H, 0.0f, 0.0f, x, slot.T, dO_dT, dO_dH, dO_deta, d1, d2, omega,
                                                  false, false);
          break;
        }
      }
      if (nprof != 7 && want) {
        dO_dT = -der.dt;
        dO_dH = der.gamma;
        dO_deta = lorentzian ? der.eta : 0.0f;
        dO_da = der.alpha;
        dO_db = der.beta;
        dO_dk = nprof == 13 ? der.kappa : 0.0f;
      }
      const float rs = slot.Scale * ra.REFS(k, 3, n);
      const float c = rs * omega;
      yc += slot.Intensity * c;
      if (!want || slot.entries.empty()) continue;

      // H and eta follow HG and gamma (Thompson-Cox-Hastings); without a Lorentzian part H = HG.
      const float sigma2 = ra.HALFG(k, n);
      const float hg = 2.35482f * std::sqrt(sigma2);
      float dh_dhg = 1.0f, dh_dhl = 0.0f, de_dhg = 0.0f, de_dhl = 0.0f;
      if (lorentzian) Calc_TCH_Derivatives(hg, gamma, H, dh_dhg, dh_dhl, de_dhg, de_dhl);
      const float dhg_dvar = hg > 0.0f ? 0.5f * 5.5451775f / hg : 0.0f;
      G[TQ_Intensity] = c;
      G[TQ_Centre] = rs * dO_dT;
      G[TQ_Variance] = rs * (dO_dH * dh_dhg + dO_deta * de_dhg) * dhg_dvar;
      G[TQ_Gamma] = lorentzian ? rs * (dO_dH * dh_dhl + dO_deta * de_dhl) : 0.0f;
      G[TQ_Alpha] = rs * dO_da;
      G[TQ_Beta] = rs * dO_db;
      G[TQ_Kappa] = rs * dO_dk;
      for (const TOF_Derivative_Entry& e : slot.entries) pd.Add(e.q, e.value * G[e.kind]);
    }
  }
  Finish_Profile_Point(i, n, x, yc);
}

}  // namespace tarnvale
