// The shared profile-derivative routines and the asymmetry functions.
#include "cycle/profile_derivatives.h"

#include <cmath>

#include "profile/peak_shapes.h"
#include "cycle/point_derivatives.h"
#include "base/run_arrays.h"

namespace tarnvale {

// Adds to Point_Deriv without clearing it, so the contributions of successive reflections at one
// point accumulate. An entry whose factor is 0 is skipped, which is how terms such as the
// asymmetry ones drop out when the factor routines leave them at 0.
void Add_Slot_Derivatives(const CW_Ring_Slot& slot, float c, const Quantity_Factors& factors) {
  Point_Derivatives& pd = Point_Deriv;
  for (const CW_Derivative_Entry& e : slot.entries) {
    const float g = factors[e.kind];
    if (g != 0.0f) pd.Add(e.q, e.value * c * g);
  }
}

void TCH_Profile_Factors(const Refl_Arrays_Type& refl, int n, int k, float omega, float a1, float a2, float f,
                         Quantity_Factors& factors) {
  factors.fill(0.0f);
  const float of = omega * f;
  // Written as a negated comparison so that a NaN also returns here. Q_Intensity is still 0 at
  // this point, and Add_TCH_Profile_Derivatives tests just that to skip the slot.
  if (!(of > 1.0e-6f)) return;  // the reflection adds nothing, not even to the intensity
  const Profile_Point_State_Type& st = Profile_Point_State;
  const float hg = refl.HALFG(k, n), hl = refl.HALFL(k, n);
  float dh_dhg = 0.0f, dh_dhl = 0.0f, de_dhg = 0.0f, de_dhl = 0.0f;
  Calc_TCH_Derivatives(hg, hl, st.Fwhm, dh_dhg, dh_dhl, de_dhg, de_dhl);
  // Chain rule: a change of HG or HL reaches Omega both through the mixing eta and through the
  // total width H.
  const float dg = de_dhg * st.dOmega_dEta + dh_dhg * st.dOmega_dH;
  const float dl = de_dhl * st.dOmega_dEta + dh_dhl * st.dOmega_dH;
  const float g = hg > 0.0f ? dg / hg : 0.0f;
  // The other factors are relative to this 1: they are divided by Omega f, so c has to carry Omega
  // f for the products to be derivatives.
  factors[Q_Intensity] = 1.0f;
  factors[Q_Gauss2] = 0.5f * g / of;  // d/d(HG^2) = (d/dHG) / (2 HG)
  factors[Q_Lorentz] = dl / of;
  factors[Q_Peak_Shift] = st.dOmega_dT / of;
  factors[Q_Refl_Position] = factors[Q_Peak_Shift];
  if (st.Asym_On) {
    factors[Q_SL] = st.dOmega_dSL / of;
    factors[Q_DL] = st.dOmega_dDL / of;
    factors[Q_Asym_Fa] = a1 / f;
    factors[Q_Asym_Fb] = a2 / f;
  }
}

void Add_TCH_Profile_Derivatives(const Refl_Arrays_Type& refl, int n, int k, const CW_Ring_Slot& slot, float c,
                                 float omega, float a1, float a2, float f) {
  Quantity_Factors factors;
  TCH_Profile_Factors(refl, n, k, omega, a1, a2, f, factors);
  if (factors[Q_Intensity] == 0.0f) return;
  factors[Q_Refl_Position] *= slot.dT_dTk;
  Add_Slot_Derivatives(slot, c, factors);
}

void PV_Profile_Factors(float omega, float a1, float a2, float a3, float f, Quantity_Factors& factors) {
  factors.fill(0.0f);
  // Set before the threshold test, unlike in TCH_Profile_Factors, so a far tail still adds its
  // intensity terms.
  factors[Q_Intensity] = 1.0f;
  const float of = omega * f;
  if (!(of > 1.0e-10f)) return;
  const Profile_Point_State_Type& st = Profile_Point_State;
  const float h = st.Fwhm;
  factors[Q_Gauss2] = h > 0.0f ? 0.5f * st.dOmega_dH / (h * of) : 0.0f;  // d/d(H^2)
  factors[Q_Eta] = st.dOmega_dEta / of;
  // The asymmetry correction moves with every position alike, so the reflection's own position
  // takes the same factor as the zero-point terms.
  const float tp = (st.dOmega_dT + (st.Asym_On ? 2.0f * st.Delta * a3 / f : 0.0f)) / of;
  factors[Q_Peak_Shift] = tp;
  factors[Q_Refl_Position] = tp;
  if (st.Asym_On) {
    factors[Q_SL] = st.dOmega_dSL / of;
    factors[Q_DL] = st.dOmega_dDL / of;
    factors[Q_Asym_Fa] = a1 / f;
    factors[Q_Asym_Fb] = a2 / f;
  }
}

void Add_PV_Profile_Derivatives(int /*n*/, const CW_Ring_Slot& slot, float c, float omega, float a1, float a2, float a3,
                                float f) {
  Quantity_Factors factors;
  PV_Profile_Factors(omega, a1, a2, a3, f, factors);
  factors[Q_Refl_Position] *= slot.dT_dTk;
  Add_Slot_Derivatives(slot, c, factors);
}

// Reads Fwhm, Delta and Shape_Slope of the current point and must run before PV_Profile_Factors,
// which reads the three derivatives stored here.
void Set_Single_Width_Derivatives(int nprof, float omega, float u2) {
  Profile_Point_State_Type& st = Profile_Point_State;
  const float h = st.Fwhm;
  if (!(h > 0.0f)) {
    st.dOmega_dT = st.dOmega_dH = st.dOmega_dEta = 0.0f;
    return;
  }
  const float slope = st.Shape_Slope;
  st.dOmega_dT = omega * 2.0f * slope * st.Delta / (h * h);
  // Omega is a shape of u2 divided by H, hence the -1; the signs take Shape_Slope as -d
  // ln(shape)/du2. A Gaussian at half maximum has u2 = 0.25 and slope 2.7726, giving 0.386
  // Omega/H.
  st.dOmega_dH = omega * (2.0f * slope * u2 - 1.0f) / h;
  st.dOmega_dEta = nprof == Npr_Pseudo_Voigt ? Pseudo_Voigt_Eta_Derivative(u2) / h : 0.0f;
}

// Both are odd in z, so the correction changes sign across the peak. At z = 0.5, Fa = 0.7788 and
// Fb = 0.7788 (1 - 3) = -1.5576.
void Calc_Asymmetry_Fa_Fb(float z, float& fa, float& fb) {
  fa = 2.0f * z * std::exp(-z * z);
  fb = fa * (4.0f * z * z - 3.0f);
}

void Calc_TCH_Derivatives_Var(float sigma2, float hl, float h, float& dh_dhg, float& dh_dhl, float& deta_dsigma2,
                              float& deta_dhl, float& deta_dh) {
  constexpr float c1 = 2.69269f, c2 = 2.42843f, c3 = 4.47163f, c4 = 0.07842f;
  constexpr float e1 = 1.36603f, e2 = -0.47719f, e3 = 0.11116f;
  dh_dhg = dh_dhl = deta_dsigma2 = deta_dhl = deta_dh = 0.0f;
  if (!(h > 0.0f)) return;
  const float hg2 = 5.5451775f * std::fabs(sigma2);  // 8 ln2 sigma^2
  const float hg = std::sqrt(hg2);
  const float h2 = h * h;
  // Differentiating H^5 = HG^5 + ... + HL^5 gives the factor 1/(5 H^4), so h must already be the
  // width belonging to sigma2 and hl. With hl = 0 and h = HG, dh_dhg is 1 and dh_dhl is 0.2 c1 =
  // 0.5385.
  const float p = 0.2f / (h2 * h2);
  const float g3 = hg2 * hg, g4 = hg2 * hg2, l2 = hl * hl, l3 = l2 * hl, l4 = l2 * l2;
  dh_dhg = p * (5.0f * g4 + 4.0f * c1 * g3 * hl + 3.0f * c2 * hg2 * l2 + 2.0f * c3 * hg * l3 + c4 * l4);
  dh_dhl = p * (c1 * g4 + 2.0f * c2 * g3 * hl + 3.0f * c3 * hg2 * l2 + 4.0f * c4 * hg * l3 + 5.0f * l4);
  const float q = hl / h;
  const float ep = e1 + 2.0f * e2 * q + 3.0f * e3 * q * q;
  // Partial derivative at fixed HL; deta_dsigma2 and deta_dhl already include the change of H, so
  // adding this term to them would count it twice.
  deta_dh = -ep * q / h;
  deta_dsigma2 = hg > 0.0f ? deta_dh * dh_dhg * 2.7725887f / hg : 0.0f;  // dHG/dsigma^2 = 4 ln2 / HG
  deta_dhl = ep * (1.0f - q * dh_dhl) / h;
}

}  // namespace tarnvale
