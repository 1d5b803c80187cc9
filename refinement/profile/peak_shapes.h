// The normalised peak shapes of the profile sums: the selector by profile number, the point state
// the sums fill before each call, the pseudo-Voigt building blocks, Thompson-Cox-Hastings widths,
// the Pearson VII constants and the three-peak derivatives (the equivalent Voigt breadths are in
// voigt_breadths.h).
//
// A shape is a function of x = (Delta/H)^2, Delta the distance of the point from the peak and H
// its FWHM, normalised to unit area in the pattern's x unit. Single precision throughout.
#pragma once

#include <array>
#include <cmath>
#include <span>

#include "data/voigt_breadths.h"  // Calc_Voigt_Breadths, the equivalent Voigt widths
#include "profiles/pseudo_voigt.h"
#include "system/one_based.h"

namespace tarnvale {

// Results of the asymmetric pseudo-Voigt of one reflection (one set-up variant) at a run of
// points, evaluated together and kept for the calls that follow, point by point: they are those
// of the shape's arguments in the key (every one but the point), compared bit for bit.
struct Axial_Point_Batch {
  static constexpr int Capacity = 8;  // the lane width of the library's several-point form
  float eta = 0.0f, fwhm = 0.0f, two_theta0 = 0.0f, sl = 0.0f, dl = 0.0f;
  bool asym_on = false, value_only = false;
  int asym_mode = 0;
  int count = 0;  // points held; 0 none
  int next = 0;   // where the next look-up starts (the points come in order)
  std::array<float, Capacity> x{};
  std::array<quellix::profiles::Asymmetric_PV_Result, Capacity> results{};  // value only when value_only
};

// The reflection and point a profile sum is evaluating; written by the sums, read by the shapes.
struct Profile_Point_State_Type {
  int Iph = 1;               // phase of the current reflection
  bool Asym_On = false;      // the reflection lies at or below the pattern's asymmetry limit
  int Asym_Mode = 0;         // extra mode of the asymmetric pseudo-Voigt (always 0)
  float Delta = 0.0f;        // x_i - T_k
  float Fwhm = 0.0f;         // H (left-side width of the split pseudo-Voigt)
  float Fwhm_Right = 0.0f;   // right-side width of the split pseudo-Voigt
  float Shape_Slope = 0.0f;  // result: -(1/Omega) dOmega/dx, 0 where a shape does not set it
  float Weight_Plus = 0.0f;  // side-peak weights of the three-peak shape
  float Weight_Minus = 0.0f;
  float Split_Shift = 0.0f;  // distance of the side peaks from the centre
  float SL_Eff = 0.0f;       // axial-divergence ratios S_L and D_L of the reflection
  float DL_Eff = 0.0f;
  float X_Point = 0.0f;  // position of the point
  float T_Refl = 0.0f;   // position of the reflection
  // Results of the asymmetric pseudo-Voigt: derivatives by the position, H, eta, S_L and D_L.
  float dOmega_dT = 0.0f, dOmega_dH = 0.0f, dOmega_dEta = 0.0f, dOmega_dSL = 0.0f, dOmega_dDL = 0.0f;
  // Time-of-flight shape values, entries 1..6: alpha, beta, H, eta, d, Kappa (entry 0 unused).
  quellix::Slots<float, 6> TOF_Shape{};
  // The axial-divergence set-up of the current reflection (Reflection_Axial_Setup), or none: the
  // thread's one set-up serves.
  quellix::profiles::Axial_Asymmetry_Setup* Axial_Setup = nullptr;
  // The results kept for the current reflection with that set-up (Reflection_Axial_Batch), or
  // none: every point is evaluated alone.
  Axial_Point_Batch* Axial_Batch = nullptr;
  // The positions of this point and of those the sum takes after it (the rest of a block of the
  // sweep, or of a reflection's window), in order: the asymmetric pseudo-Voigt evaluates the
  // reflection at the first of them together. Empty, or not starting at X_Point: this point alone.
  std::span<const float> Points_Ahead;
  // The asymmetric pseudo-Voigt computes its value alone: the derivative results are left as
  // they are.
  bool Value_Only = false;
};
// Each thread that sums profiles has its own state (and its own mixing and Pearson constants).
inline thread_local Profile_Point_State_Type Profile_Point_State;

// The divergence set-up kept for reflection k (variant 0 for its value, 1 to 4 for the central
// differences by S_L and D_L), one table per thread, found by the reflection number and checked
// against the key, so that a reflection is set up once per cycle however many reflections
// overlap at a point.
quellix::profiles::Axial_Asymmetry_Setup& Reflection_Axial_Setup(int k, int variant);
// The results kept for reflection k and variant beside its set-up (same table and slot).
Axial_Point_Batch& Reflection_Axial_Batch(int k, int variant);
// Points the state at the set-up and the kept results of reflection k and variant.
void Use_Reflection_Axial_Setup(int k, int variant);
// The values alone of the asymmetric pseudo-Voigt (profiles 7 and 12) of reflection k, the
// state's reflection, at the points x, with the reflection's set-up of variant 0: what the shape
// gives at each point alone, bit for bit, in one pass over the points.
void Asymmetric_PV_Values(int k, float eta, std::span<const float> x, std::span<float> values);
// The shape and its derivatives (profiles 7 and 12) of reflection k, the state's reflection, at
// the points x, with the reflection's set-up of variant 0: what Asymmetric_PV_Shape gives at each
// point, bit for bit, for several points at once, by column.
void Asymmetric_PV_Shapes(int k, float eta, std::span<const float> x,
                          const quellix::profiles::Asymmetric_PV_Columns& results);

// Mixing eta (left side of a split peak) or Pearson exponent m of the current reflection, and the
// right-side eta of the split pseudo-Voigt, per phase 1..16 and pattern 1..80.
inline thread_local quellix::Slots<quellix::Slots<float, 80>, 16> Shape_Eta{};
inline thread_local quellix::Slots<quellix::Slots<float, 80>, 16> Shape_Eta_Right{};

// Constants of the Pearson VII of exponent m, written by Check_Pearson_M.
struct Pearson_VII_Constants_Type {
  float W = 0.0f;              // w = sqrt(2^(1/m) - 1)
  float Norm = 0.0f;           // C_m = 2 w Gamma(m) / (sqrt(pi) Gamma(m - 1/2))
  float Four_W2 = 0.0f;        // 4 w^2
  float Four_M_W2 = 0.0f;      // 4 m w^2
  float Ln2_Term = 0.0f;       // 4 ln2 2^(1/m) / m
  float Half_Ln2_Term = 0.0f;  // ln2 2^(1/m) / (2 w^2)
  float Dlog_Norm = 0.0f;      // d ln C_m / dm
};
inline thread_local quellix::Slots<quellix::Slots<Pearson_VII_Constants_Type, 80>, 16> Pearson_VII_Constants{};

// Unit-width, unit-area pseudo-Voigt and its pieces (x = (Delta/H)^2).
inline float Pseudo_Voigt_Value(float eta, float x);
// -d/dx of Pseudo_Voigt_Value.
inline float Pseudo_Voigt_Slope(float eta, float x);
// d/deta of Pseudo_Voigt_Value.
inline float Pseudo_Voigt_Eta_Derivative(float x);
// The unit-height form and its eta derivative.
inline float Pseudo_Voigt_Height_Form(float eta, float x);
inline float Pseudo_Voigt_Height_Form_Eta_Derivative(float x);

// Omega of profile nprof (0..13) at x for pattern n; T (the reflection's position) selects the
// table of the numerical profile. Sets Profile_Point_State.Shape_Slope. An unknown profile ends
// the run with " Illegal profile function request".
float Calc_Profile_Function(int n, int nprof, float x, float T);

// The asymmetric pseudo-Voigt of profiles 7 and 12 of mixing eta at the point of the state, with
// the state's set-up: the value, and unless Value_Only its derivatives into the state.
float Asymmetric_PV_Shape(float eta);

// Thompson-Cox-Hastings total FWHM H and mixing eta (eta at least 1e-6) from HG and HL.
void Calc_TCH_Width_Eta(float hg, float hl, float& h, float& eta);
// dH/dHG, dH/dHL, deta/dHG, deta/dHL at (HG, HL) with H from Calc_TCH_Width_Eta.
void Calc_TCH_Derivatives(float hg, float hl, float h, float& dh_dhg, float& dh_dhl, float& deta_dhg, float& deta_dhl);
// Mode 0: H from the absolute polynomial, q = HL/H and eta when asked; mode 1: dH/dHG and
// dH/dHL (both outputs needed); mode 2: deta/dq. Other modes do nothing.
void Calc_TCH_Shape(int mode, float hg, float hl, float& h, float& q, float* eta = nullptr, float* dh_dhg = nullptr,
                    float* dh_dhl = nullptr, float* deta_dq = nullptr);

// Pearson VII constants of m = Shape_Eta(Iph, n) into Pearson_VII_Constants(Iph, n); m below 0.6
// is written to the listing and ends the run with " Pearson VII M-value unacceptable!".
void Check_Pearson_M(int n);
// Stops the run when the rise (or decay) coefficient `value` of profile 9 is not positive (zero,
// negative or no number) at the d-spacing d for phase `phase` in pattern `pattern`, naming its two
// constants c0 and c1 (alph0 and alph1, or beta0 and beta1) on the screen and in the listing.
void Stop_Without_TOF_Exponential(int phase, int pattern, bool rise, float c0, float c1, float value = 0.0f,
                                  float d = 0.0f);

// Derivatives of the three-peak shape: mode 1 by eta, 2 by w+, 3 by w-, 4 by the side-peak
// distance; other modes leave result unchanged.
void Calc_PV3_Derivatives(int n, int mode, float& result);

// ---- inline definitions (the shapes run once per reflection and point)

// exp(-4 ln2 x) of the Gaussian part; 0 far in the tail, where the library's exp would underflow
// and take its slow error path (the value there is below the smallest normal float).
inline float Gaussian_Tail(float x) { return x < 31.48f ? std::exp(-2.7725887f * x) : 0.0f; }
inline float Pseudo_Voigt_Value(float eta, float x) {
  return (1.0f - eta) * 0.93943727f * Gaussian_Tail(x) + eta * 0.63661975f / (1.0f + 4.0f * x);
}
inline float Pseudo_Voigt_Slope(float eta, float x) {
  const float d = 1.0f + 4.0f * x;
  return eta * 2.546479f / (d * d) + (1.0f - eta) * 2.6046731f * Gaussian_Tail(x);
}
inline float Pseudo_Voigt_Eta_Derivative(float x) {
  return 0.63661975f / (1.0f + 4.0f * x) - 0.93943727f * Gaussian_Tail(x);
}
inline float Pseudo_Voigt_Height_Form(float eta, float x) {
  return (1.0f - eta) * Gaussian_Tail(x) + eta / (1.0f + 4.0f * x);
}
inline float Pseudo_Voigt_Height_Form_Eta_Derivative(float x) { return 1.0f / (1.0f + 4.0f * x) - Gaussian_Tail(x); }

}  // namespace tarnvale
