// The shared profile-derivative routines against central differences of the shape they serve,
// the asymmetry functions and the Thompson-Cox-Hastings derivatives from a variance.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cw_cycle_fixture.h"
#include "profile/peak_shapes.h"
#include "cycle/profile_derivatives.h"

namespace tarnvale {
namespace {

// A slot whose row holds one unit entry per quantity: parameter q enters quantity kinds[q-1].
CW_Ring_Slot Unit_Slot(const std::vector<CW_Quantity>& kinds) {
  CW_Ring_Slot s;
  s.k = 1;
  s.phase = 1;
  s.dT_dTk = 1.0f;
  int q = 0;
  // Parameters are numbered from 1 in the order of the list, so a test reads the derivative for
  // the n-th kind it passed at DERIV[n].
  for (CW_Quantity kind : kinds) s.entries.push_back({++q, kind, 1.0f});
  return s;
}

// Clears what an earlier point left and starts a new one on the same storage. It has to come
// before each Add call whose result is read from DERIV or from Point_Deriv.index.
void Bind_Deriv() {
  std::fill(Refined_Params.DERIV.begin(), Refined_Params.DERIV.end(), 0.0f);
  Point_Deriv.Bind(Refined_Params.DERIV.data(), Run_Dimensions.MaxPARAM);
}

// Omega of the Thompson-Cox-Hastings pseudo-Voigt (no axial asymmetry) at x for HG, HL and T.
float TCH_Omega(float hg, float hl, float T, float x) {
  // The shared point state is overwritten in full view of the derivative routines, so each call
  // here decides for which point a following Add_TCH_Profile_Derivatives works. The asymmetry is
  // switched off every time.
  Profile_Point_State_Type& st = Profile_Point_State;
  float h = 0.0f, eta = 0.0f;
  Calc_TCH_Width_Eta(hg, hl, h, eta);
  // The mixing goes in before the profile function is called, which is not handed eta as an
  // argument.
  Shape_Eta[1][1] = eta;
  st.Iph = 1;
  st.Asym_On = false;
  st.Asym_Mode = 0;
  st.SL_Eff = st.DL_Eff = 0.0f;
  st.Fwhm = h;
  st.X_Point = x;
  st.T_Refl = T;
  st.Delta = x - T;
  const float u = (x - T) / h;
  return Calc_Profile_Function(1, 7, u * u, T);
}

// The pseudo-Voigt test below reuses this struct with hg as the full width and hl as eta.
struct TCH_Point {
  float hg, hl, T, x;
};

TEST(TCH_Profile_Derivatives, EachQuantityTakesTheShapeDerivativeOfItsOwnQuantity) {
  testing::Make_CW_Run(7);
  // The points lie on both sides of the peak, with either the Gaussian or the Lorentzian width the
  // larger one, so that a wrong sign or swapped widths would show.
  for (const TCH_Point& c :
       std::vector<TCH_Point>{{0.12f, 0.05f, 4.0f, 4.03f}, {0.08f, 0.2f, 6.0f, 5.8f}, {0.3f, 0.01f, 2.5f, 2.75f}}) {
    // The routine takes the widths from the reflection arrays, not as arguments; they must equal
    // those given to TCH_Omega or the differences would belong to another shape.
    Refl_Arrays.HALFG(1, 1) = c.hg;
    Refl_Arrays.HALFL(1, 1) = c.hl;
    const CW_Ring_Slot slot =
        Unit_Slot({Q_Intensity, Q_Gauss2, Q_Lorentz, Q_Peak_Shift, Q_Refl_Position, Q_SL, Q_Asym_Fa, Q_Eta});
    Bind_Deriv();
    const float rs = 3.0f;
    const float omega = TCH_Omega(c.hg, c.hl, c.T, c.x);
    // Called before the differences below, since each of their TCH_Omega calls moves the shared
    // state to a displaced point. The 0.7 and 0.2 are asymmetry factors that must have no effect
    // here: d[7] would otherwise be 0.7 rs omega.
    Add_TCH_Profile_Derivatives(Refl_Arrays, 1, 1, slot, rs * omega, omega, 0.7f, 0.2f, 1.0f);
    const float* d = Refined_Params.DERIV.data();

    // The step e is relative, so the quotient is the derivative by a fraction of the quantity, and
    // each use divides by the quantity's size.
    auto fd = [&](auto value) {
      const double e = 1.0e-3;
      return rs * (value(e) - value(-e)) / (2.0 * e);
    };
    const float hg2 = c.hg * c.hg;
    // The quantity is HG squared, hence the root: for HG = 0.12 the square 0.0144 is moved by
    // 1.44e-5 to each side.
    const double d_hg2 = fd([&](double e) { return TCH_Omega(std::sqrt(hg2 * (1.0f + e)), c.hl, c.T, c.x); }) / hg2;
    const double d_hl = fd([&](double e) { return TCH_Omega(c.hg, c.hl * (1.0f + e), c.T, c.x); }) / c.hl;
    const double d_t = fd([&](double e) { return TCH_Omega(c.hg, c.hl, c.T + e * 0.5, c.x); }) / 0.5;
    EXPECT_FLOAT_EQ(d[1], rs * omega);
    // The absolute 1e-4 keeps the check meaningful where the derivative is close to 0 and a
    // relative bound would shrink to nothing.
    EXPECT_NEAR(d[2], d_hg2, 2e-3 * std::fabs(d_hg2) + 1e-4);
    EXPECT_NEAR(d[3], d_hl, 2e-3 * std::fabs(d_hl) + 1e-4);
    EXPECT_NEAR(d[4], d_t, 2e-3 * std::fabs(d_t) + 1e-4);
    // Equal only because Unit_Slot sets dT_dTk to 1; the pseudo-Voigt test uses 0.9 to tell the
    // two apart.
    EXPECT_FLOAT_EQ(d[5], d[4]);
    // Without the asymmetry its parameters do not enter the value; eta is not a quantity of
    // this profile (it follows HG and HL).
    EXPECT_EQ(d[6], 0.0f);
    EXPECT_EQ(d[7], 0.0f);
    EXPECT_EQ(d[8], 0.0f);
  }
}

TEST(TCH_Profile_Derivatives, NegligibleProfileOrZeroWidthsAddNothingTheyCannotCarry) {
  testing::Make_CW_Run(7);
  Refl_Arrays.HALFG(1, 1) = 0.1f;
  Refl_Arrays.HALFL(1, 1) = 0.05f;
  const CW_Ring_Slot slot = Unit_Slot({Q_Intensity, Q_Gauss2, Q_Lorentz});
  // Far in the tail (Omega f below 1e-6): not even the intensity derivative.
  Bind_Deriv();
  // The point sits on the peak itself; it is the factor 1e-8 passed last that makes the product
  // negligible. An Omega of 10 would give 1e-7.
  float omega = TCH_Omega(0.1f, 0.05f, 40.0f, 40.0f);
  Add_TCH_Profile_Derivatives(Refl_Arrays, 1, 1, slot, omega, omega, 0.0f, 0.0f, 1.0e-8f);
  // An empty index shows that no entry was made at all, which zeros in DERIV could not tell from
  // entries of value 0.
  EXPECT_TRUE(Point_Deriv.index.empty());
  // HG = 0: the Gaussian factor is 0, the others are kept.
  Refl_Arrays.HALFG(1, 1) = 0.0f;
  Bind_Deriv();
  omega = TCH_Omega(0.0f, 0.05f, 40.0f, 40.01f);
  Add_TCH_Profile_Derivatives(Refl_Arrays, 1, 1, slot, omega, omega, 0.0f, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(Refined_Params.DERIV[1], omega);
  // The chain rule through HG would divide by 2 HG, here 0; the exact comparison also fails on a
  // NaN.
  EXPECT_EQ(Refined_Params.DERIV[2], 0.0f);
  EXPECT_NE(Refined_Params.DERIV[3], 0.0f);
}

TEST(TCH_Profile_Derivatives, AsymmetryFactorsComeFromTheCallerWhenTheAsymmetryIsOn) {
  testing::Make_CW_Run(7);
  Refl_Arrays.HALFG(1, 1) = 0.1f;
  Refl_Arrays.HALFL(1, 1) = 0.05f;
  const CW_Ring_Slot slot = Unit_Slot({Q_Asym_Fa, Q_Asym_Fb});
  Bind_Deriv();
  const float omega = TCH_Omega(0.1f, 0.05f, 40.0f, 40.02f);
  // Must follow TCH_Omega, which switches the asymmetry off.
  Profile_Point_State.Asym_On = true;
  Add_TCH_Profile_Derivatives(Refl_Arrays, 1, 1, slot, 2.0f, omega, 0.6f, -0.3f, 2.0f);
  // The first 2 stands in the place of rs omega and the last is the factor the routine divides by,
  // which leaves 0.6 here and -0.3 below.
  EXPECT_FLOAT_EQ(Refined_Params.DERIV[1], 2.0f * 0.6f / 2.0f);
  EXPECT_FLOAT_EQ(Refined_Params.DERIV[2], 2.0f * -0.3f / 2.0f);
}

// Omega of the pseudo-Voigt of profile 5 with its derivatives set for the point.
float PV_Omega(float h, float eta, float T, float x) {
  Profile_Point_State_Type& st = Profile_Point_State;
  Shape_Eta[1][1] = eta;
  st.Iph = 1;
  st.Asym_On = false;
  st.Fwhm = h;
  st.Delta = x - T;
  const float u2 = (x - T) * (x - T) / (h * h);
  const float omega = Calc_Profile_Function(1, 5, u2, T);
  // Needs the Omega just computed, and leaves the derivatives of this point in shared state for
  // Add_PV_Profile_Derivatives.
  Set_Single_Width_Derivatives(5, omega, u2);
  return omega;
}

TEST(PV_Profile_Derivatives, WidthMixingAndPositionsAgreeWithCentralDifferences) {
  testing::Make_CW_Run(5);
  // The first point is inside the half-height, u2 = 0.0025 / 0.0225 = 0.11, the second well
  // outside it, 0.25 / 0.16 = 1.56.
  for (const TCH_Point& c : std::vector<TCH_Point>{{0.15f, 0.3f, 4.0f, 4.05f}, {0.4f, 0.8f, 3.0f, 2.5f}}) {
    const float h = c.hg, eta = c.hl;
    CW_Ring_Slot slot = Unit_Slot({Q_Intensity, Q_Gauss2, Q_Eta, Q_Peak_Shift, Q_Refl_Position, Q_Lorentz});
    slot.dT_dTk = 0.9f;
    Bind_Deriv();
    const float rs = 2.0f;
    const float omega = PV_Omega(h, eta, c.T, c.x);
    // As above, this has to precede the differences, whose PV_Omega calls reset the derivatives.
    Add_PV_Profile_Derivatives(1, slot, rs * omega, omega, 0.0f, 0.0f, 0.0f, 1.0f);
    const float* d = Refined_Params.DERIV.data();
    // Here e is the absolute step in the quantity itself, so nothing is divided out afterwards.
    auto fd = [&](auto value, double e) { return rs * (value(e) - value(-e)) / (2.0 * e); };
    const double d_h2 = fd([&](double e) { return PV_Omega(std::sqrt(h * h + e), eta, c.T, c.x); }, 1e-4 * h * h);
    const double d_eta = fd([&](double e) { return PV_Omega(h, eta + e, c.T, c.x); }, 1e-3);
    const double d_t = fd([&](double e) { return PV_Omega(h, eta, c.T + e, c.x); }, 5e-4);
    EXPECT_FLOAT_EQ(d[1], rs * omega);
    EXPECT_NEAR(d[2], d_h2, 2e-3 * std::fabs(d_h2) + 1e-4);
    EXPECT_NEAR(d[3], d_eta, 2e-3 * std::fabs(d_eta) + 1e-4);
    EXPECT_NEAR(d[4], d_t, 2e-3 * std::fabs(d_t) + 1e-4);
    EXPECT_NEAR(d[5], 0.9f * d[4], 1e-5f * std::fabs(d[4]));
    EXPECT_EQ(d[6], 0.0f);  // a Lorentzian width is no quantity of a single-width peak
  }
  // A vanishing profile keeps only the intensity factor.
  Quantity_Factors f;
  PV_Profile_Factors(0.0f, 1.0f, 1.0f, 1.0f, 1.0f, f);
  EXPECT_EQ(f[Q_Intensity], 1.0f);
  // Starts at 1 because Q_Intensity is quantity 0.
  for (int q = 1; q < Q_Count; ++q) EXPECT_EQ(f[q], 0.0f) << q;
}

TEST(Asymmetry_Fa_Fb, ZerosSignChangeAndMaximum) {
  // Starting from 1 shows that the zeros are written by the call.
  float fa = 1.0f, fb = 1.0f;
  Calc_Asymmetry_Fa_Fb(0.0f, fa, fb);
  EXPECT_EQ(fa, 0.0f);
  EXPECT_EQ(fb, 0.0f);
  // Expected values here and below fit Fb = Fa (4 z^2 - 3): 0 at z^2 = 3/4, and -Fa at z^2 = 1/2.
  const float z0 = std::sqrt(3.0f) / 2.0f;
  float fb_below = 0.0f, fb_above = 0.0f;
  Calc_Asymmetry_Fa_Fb(z0 - 1e-3f, fa, fb_below);
  Calc_Asymmetry_Fa_Fb(z0 + 1e-3f, fa, fb_above);
  EXPECT_LT(fb_below, 0.0f);
  EXPECT_GT(fb_above, 0.0f);
  // Fa peaks at z = 1/sqrt(2) with sqrt(2/e); both are odd in z.
  Calc_Asymmetry_Fa_Fb(1.0f / std::sqrt(2.0f), fa, fb);
  EXPECT_NEAR(fa, std::sqrt(2.0f / std::exp(1.0f)), 1e-6f);
  EXPECT_NEAR(fb, fa * (2.0f - 3.0f), 1e-6f);
  float fa_neg = 0.0f, fb_neg = 0.0f;
  Calc_Asymmetry_Fa_Fb(-0.7f, fa_neg, fb_neg);
  Calc_Asymmetry_Fa_Fb(0.7f, fa, fb);
  EXPECT_FLOAT_EQ(fa_neg, -fa);
  EXPECT_FLOAT_EQ(fb_neg, -fb);
}

TEST(TCH_Derivatives_Var, AgreeWithDifferencesOfTheWidthAndMixing) {
  struct Case {
    float sigma2, hl;
  };
  for (const Case& c : std::vector<Case>{{4.0e-4f, 0.02f}, {1.0e-3f, 0.1f}, {2.5e-2f, 0.05f}, {1.0e-4f, 0.0f}}) {
    auto tch = [&](double s2, double hl, float& h, float& eta) {
      // HG^2 = 8 ln 2 sigma^2 turns the variance into a full width at half maximum.
      Calc_TCH_Width_Eta(static_cast<float>(std::sqrt(5.5451775 * s2)), static_cast<float>(hl), h, eta);
    };
    float h = 0.0f, eta = 0.0f;
    tch(c.sigma2, c.hl, h, eta);
    float dh_dhg, dh_dhl, de_ds2, de_dhl, de_dh;
    Calc_TCH_Derivatives_Var(c.sigma2, c.hl, h, dh_dhg, dh_dhl, de_ds2, de_dhl, de_dh);
    // The same width derivatives as the routine that takes HG itself.
    float r_hg, r_hl, r_ehg, r_ehl;
    const float hg = std::sqrt(5.5451775f * c.sigma2);
    Calc_TCH_Derivatives(hg, c.hl, h, r_hg, r_hl, r_ehg, r_ehl);
    EXPECT_NEAR(dh_dhg, r_hg, 1e-5f * std::fabs(r_hg) + 1e-7f);
    EXPECT_NEAR(dh_dhl, r_hl, 1e-5f * std::fabs(r_hl) + 1e-7f);
    // The relative step in HL would also be 0 and the quotient 0/0; the width derivatives above
    // are still checked for this case.
    if (c.hl == 0.0f) continue;  // eta is clamped at 1e-6 there
    const double es = 1e-3 * c.sigma2, el = 1e-3 * c.hl;
    float hp, ep, hm, em;
    tch(c.sigma2 + es, c.hl, hp, ep);
    tch(c.sigma2 - es, c.hl, hm, em);
    const double n_ds2 = (ep - em) / (2.0 * es);
    tch(c.sigma2, c.hl + el, hp, ep);
    tch(c.sigma2, c.hl - el, hm, em);
    const double n_dhl = (ep - em) / (2.0 * el);
    EXPECT_NEAR(de_ds2, n_ds2, 3e-3 * std::fabs(n_ds2));
    EXPECT_NEAR(de_dhl, n_dhl, 3e-3 * std::fabs(n_dhl));
    // Eta depends on HG only through H, and dHG/dsigma2 = 5.5451775 / (2 HG) = 2.7725887 / HG; for
    // sigma2 = 4e-4, HG is 0.0471 and this is about 58.9.
    EXPECT_NEAR(de_ds2, de_dh * dh_dhg * 2.7725887f / hg, 1e-5f * std::fabs(de_ds2));
  }
}

}  // namespace
}  // namespace tarnvale
