// Laue corrections, Laue structure factors, calculated Laue intensities with their normal
// equations, and the Laue scale estimate.
#include "cycle/laue_intensities.h"

#include "cycle/sx_intensities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "data/integrated_intensities.h"
#include "data/laue_data.h"
#include "math/vector_matrix.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "base/setup_state.h"
#include "data/sx_extinction.h"
#include "cycle/laue_r_factors.h"
#include "sfac/structure_factor_dispatch.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"

namespace tarnvale {
namespace {

constexpr float Deg = 3.14159265358979f / 180.0f;

// Parameter numbers are held as floats, so this rounds to the nearest integer: 6.9999 gives 7,
// where plain truncation would give 6.
int Number(float aux) { return static_cast<int>(std::lround(aux)); }

// DERIV(q) of the refined parameter q that aux numbers, when it is refined.
void Set_Deriv(quellix::Slot_Vector<float>& deriv, float aux, float value) {
  // Zero or a negative number means the parameter is not refined, and nothing is written. The
  // value is assigned, not added, so it replaces whatever an earlier step left in that entry of
  // DERIV.
  const int q = Number(aux);
  if (q > 0) deriv[q] = value;
}

// The record holds one line only: a later warning overwrites an earlier one. Show_Laue_Warning
// prints it at the end of a routine, so many bad reflections give one message, about the last of
// them.
void Prepare_Warning(Extinction_Warning_Type& warning, const std::string& text) {
  warning.Raised = true;
  warning.Line = text;
}

void Extinction_Warning_For(Extinction_Warning_Type& warning, const quellix::Vec3f& H) {
  Prepare_Warning(warning, quellix::system::Write_Format(
                               "(a,3f8.2,a)", " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: ",
                               H[0], H[1], H[2], "  Check cell parameters !!!"));
}

// Chebychev polynomial T_k(x) by its recurrence (the arccos form inside [-1, 1], its polynomial
// continuation outside).
float Chebychev_T(int k, float x) {
  // k = 1 skips the loop and returns x. For k = 3 and x = 0.5 the loop gives T_2 = 2 * 0.5 * 0.5 -
  // 1 = -0.5, then T_3 = 2 * 0.5 * (-0.5) - 0.5 = -1.
  if (k == 0) return 1.0f;
  float t0 = 1.0f, t1 = x;
  for (int j = 2; j <= k; ++j) {
    const float t2 = 2.0f * x * t1 - t0;
    t0 = t1;
    t1 = t2;
  }
  return t1;
}

// D_1..D_K of one wavelength in one pass of the recurrence (D[0] unused).
template <std::size_t N>
void Chebychev_Terms(int K, float lambda, const PCR_Pattern_Type& pat, std::array<float, N>& D) {
  // Each D_k is T_k(x) - T_k(x0), with x0 the mapped Lambda_norm, so every term vanishes at the
  // normalising wavelength and the model built on them equals 1 there. An empty wavelength range
  // would divide by zero; it gives all zeros instead, which also leaves the model at 1. K must
  // stay below N, the size of D.
  const float range = pat.Lambda_max - pat.Lambda_min;
  if (!(std::fabs(range) > 1.0e-10f)) {
    D.fill(0.0f);
    return;
  }
  const float mid = 0.5f * (pat.Lambda_min + pat.Lambda_max);
  // Maps the wavelength range onto [-1, 1]: with limits 1 and 3 (mid 2, range 2), lambda = 2.5
  // gives x = 2 * 0.5 / 2 = 0.5.
  const float x = 2.0f * (lambda - mid) / range, x0 = 2.0f * (pat.Lambda_norm - mid) / range;
  float a0 = 1.0f, a1 = x, b0 = 1.0f, b1 = x0;
  for (int k = 1; k <= K; ++k) {
    // On entry to step k, a1 and b1 hold T_k at x and at x0; the lines below move both recurrences
    // on to k + 1, so the difference must be taken first.
    D[k] = a1 - b1;
    const float a2 = 2.0f * x * a1 - a0, b2 = 2.0f * x0 * b1 - b0;
    a0 = a1;
    a1 = a2;
    b0 = b1;
    b1 = b2;
  }
}

// Incident flux of a histogram of points (L_i, f_i): linear between the points, with the
// derivatives by the two fluxes into deriv.
float Histogram_Flux(const PCR_Pattern_Type& pat, float lambda, quellix::Slot_Vector<float>& deriv) {
  // Inc_Spect doubles as the number of histogram points here; the caller comes this way only when
  // it is above 2, so there are at least three points and N - 2 below is a valid index.
  const int N = pat.Inc_Spect;
  const float* L = &pat.Flux_Lambda[1];
  // Outside the tabulated range the flux is 1 and no derivative is written, so such a reflection
  // does not act on the flux parameters.
  if (lambda < L[0] || lambda > L[N - 1]) {
    std::fputs("  Error in Incident_Spectrum_Interpolate\n", stdout);
    return 1.0f;
  }
  int i = quellix::math::Locate_In_Sorted_Array(std::span<const float>(L, N), N, lambda);
  // Keeps i + 1 inside the table, also when lambda falls exactly on the last point.
  i = std::clamp(i, 0, N - 2);
  const float width = L[i + 1] - L[i];
  const float t = width > 0.0f ? std::clamp((lambda - L[i]) / width, 0.0f, 1.0f) : 0.0f;
  // Point i (0-based) of the histogram is flux point i + 1.
  const int s1 = glb::Laue_flux_0 + 1 + i, s2 = s1 + 1;
  const float f1 = pat.GLB[s1], f2 = pat.GLB[s2];
  const float phi = f1 + (f2 - f1) * t;
  // The derivatives are those of ln(phi), as Calc_Laue_Intensities multiplies them by the whole
  // intensity later. With f1 = 2, f2 = 4 and t = 0.25, phi is 2.5 and the two entries are 0.75 /
  // 2.5 = 0.3 and 0.25 / 2.5 = 0.1. A vanishing flux gives zero derivatives instead of a division
  // by zero.
  const float inv = phi < 1.0e-10f ? 0.0f : 1.0f / phi;
  Set_Deriv(deriv, pat.GLB_Aux[s1], (1.0f - t) * inv);
  Set_Deriv(deriv, pat.GLB_Aux[s2], t * inv);
  return phi;
}

// Flux of the fixed spectrum of pattern n in setup: linear between its points, the end values
// beyond them.
float Fixed_Flux(int n, float lambda, const Setup_State_Type& setup) {
  // The points are (wavelength, flux) pairs that must be in ascending wavelength, since the end
  // tests and the scan rely on it. An empty spectrum counts as a flux of 1, and no derivatives are
  // produced because nothing in it is refined.
  const auto& spectrum = setup.Fixed_Histogram[n];
  if (spectrum.empty()) return 1.0f;
  if (spectrum.size() == 1 || lambda <= spectrum.front().first) return spectrum.front().second;
  if (lambda >= spectrum.back().first) return spectrum.back().second;
  std::size_t i = 0;
  while (i + 2 < spectrum.size() && spectrum[i + 1].first < lambda) ++i;
  const auto [l1, b1] = spectrum[i];
  const auto [l2, b2] = spectrum[i + 1];
  // Two points at the same wavelength would divide by zero; the flux of the first is taken.
  return l2 > l1 ? b1 + (b2 - b1) * (lambda - l1) / (l2 - l1) : b1;
}

// Work space of the cycle, kept from call to call: the derivatives by parameters 1..npar of each
// generated reflection 1..rows, and the derivative of the current observation.
struct Laue_Work_Space {
  quellix::Table2<float> Dersto;
  quellix::Slot_Vector<float> G;
};
// Shared by Calc_Laue_Intensities and Calc_Laue_Intensities_B. Each calls Prepare_Work anew for
// every phase, so no derivative or open group carries over from one phase to the next.
Laue_Work_Space Work;

void Prepare_Work(int rows, int npar) {
  // The first index is the parameter, the second the generated reflection; at least one parameter
  // row is kept when npar is 0. G only grows, and is cleared over its full length.
  Work.Dersto.Resize(std::max(npar, 1), rows, 0.0f);
  if (Work.G.Last() < npar) Work.G.Resize_Keeping(npar);
  std::fill(Work.G.begin(), Work.G.end(), 0.0f);
}

void Clear_Deriv(quellix::Slot_Vector<float>& deriv, int npar) {
  for (int i = 1; i <= npar; ++i) deriv[i] = 0.0f;
}

// Position of scale factor k in the phase's parameter list.
int Scale_Factor_Slot(int k) { return par::Scale_Slots[std::clamp(k, 0, par::Scale_Count)]; }

// A phase counts when it contributes to pattern n and is either marked there as integrated
// intensities, with either sign of Irf, or the whole job is of the all-integrated kind.
bool Takes_Part(int p, int n, const PCR_Control_Type& pcr, const PCR_Phase_List& phases) {
  const PCR_Phase_Type& ph = phases[p];
  if (ph.Contrib[n] == 0) return false;
  return std::abs(ph.Irf[n]) == Irf_Integrated || pcr.Cry == Cry_All_Integrated;
}

// The observation test and the accumulation of one completed observation into the normal
// equations of params. Returns true when the group ended (Work.G and I_sum to be cleared).
bool Add_Observation(int n, int p, int r, float Isum, int npar, float pattern_weight, const PCR_Pattern_List& patterns,
                     const PCR_Phase_List& phases, Refined_Params_Type& params, const Refl_Arrays_Type& refl,
                     const Pattern_Arrays_Type& points, const SX_Stats_Table& sx_stats) {
  const Refl_Arrays_Type& ra = refl;
  const PCR_Phase_Type& ph = phases[p];
  const std::size_t in = n;
  const float Fo = ra.FOBS(r, n), sigma = ra.SIGM(r, n);
  const float rmub = ph.Rmub[in];
  // This test must come before the next one, which would also be true for a negative Fo and would
  // end the group. Overlapped reflections are listed with a negative Fo except the one that closes
  // the group: for Fo = -1, -1, 250 in visiting order, two calls return false, and the third
  // compares the sum of all three calculated intensities with 250.
  if (Fo < rmub * sigma && Fo < 0.0f) return false;  // a member: its group goes on
  if (Fo < rmub * sigma) return true;                // too weak: dropped
  const PCR_Pattern_Type& pat = patterns[n];
  const SX_Stats& st = sx_stats[p][in];
  const float delta = Fo - Isum;
  float qw = 1.0f, V = sigma * sigma;
  // V starts as sigma squared, which stays in force for any Iwg not listed below.
  if (pat.Iwg == Iwg_Max_Likelihood) {
    V = st.MeanVariance;
  } else if (pat.Iwg == Iwg_Unit) {
    // Adds a tenth of P, squared, to the variance. For Fo = 90 and Isum = 105, P = (210 + 90) / 3
    // = 100, so sigma = 10 gives V = 100 + 100 = 200. The weight therefore depends on the current
    // model and changes from cycle to cycle.
    const float P = (2.0f * Isum + Fo) / 3.0f;
    V = sigma * sigma + 0.01f * P * P;
  } else if (pat.Iwg == Iwg_Coefficients) {
    const auto& w = points.WGHT[n].W;
    const float s = ra.REFS(r, 4, n);
    const float c = w[3];
    // The sign of c picks the trend: a negative c weighs down low s, a positive c gives a factor
    // that grows with s, and a c within 1e-4 of zero leaves qw at 1. For c = -2 and s = 0.5, qw =
    // 1 - exp(-0.5), about 0.39.
    if (c < -1.0e-4f) qw = 1.0f - std::exp(c * s * s);
    else if (c > 1.0e-4f) qw = std::exp(c * s * s);
    const float P = w[6] * std::max(Fo, 0.0f) + (1.0f - w[6]) * Isum;  // SHELXL's: Fo below 0 counts as 0
    V = sigma * sigma + (w[1] * P) * (w[1] * P) + w[2] * P + w[4] + w[5] * s;
  }
  // Optional rescaling of the variance by the chi-squared held in sx_stats for this phase; a value
  // of 0.1 or less, such as one not yet computed, is ignored so that it cannot blow up the
  // weights.
  if (ph.Rmuc[in] > 0.9f && st.Chi2_Intens > 0.1f) V *= st.Chi2_Intens;
  // V is a divisor just below; the floor covers observations with zero sigma.
  V = std::max(V, 1.0e-10f);
  const float factor = qw * ph.Rmua[in] * pattern_weight / V;
  Refined_Params_Type& rp = params;
  // Only the upper triangle (l >= i) of RJAC is filled, so a reader must mirror it or use that
  // half alone. Skipping a zero wi is exact, since every term of row i carries it as a factor.
  // Both sums add to what earlier patterns and phases left there.
  for (int i = 1; i <= npar; ++i) {
    const float wi = Work.G[i] * factor;
    if (wi == 0.0f) continue;
    rp.VX[i] += delta * wi;
    for (int l = i; l <= npar; ++l) rp.RJAC(i, l) += wi * Work.G[l];
  }
  return true;
}

// Indices of a listed reflection, its scattering vector and s^2 from the phase's metric.
void Listed_Reflection(int n, int r, int p, quellix::Vec3i& hkl, quellix::Vec3f& H, float& s2,
                       const PCR_Phase_List& phases, const Refl_Arrays_Type& refl) {
  // hkl keeps the integer indices, while H is shifted by the propagation vector when IHKL is
  // positive; callers need both, as the fractional H sets the length and the integers identify the
  // reflection.
  const Reflection_Code_Parts c = Decode_Reflection_Code(refl.IREFS(r, n));
  hkl = {c.h, c.k, c.l};
  H = {static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
  const int v = refl.IHKL(r, n);
  const PCR_Phase_Type& ph = phases[p];
  if (v > 0) {
    const quellix::Vec3f& k = ph.Magnetic.Kvec[v];
    for (int i = 0; i < 3; ++i) H[i] += k[i];
  }
  const float h = H[0], kk = H[1], l = H[2];
  // This is (sin(theta)/lambda)^2 = 1/(4 d^2). The cross terms enter once, so the Cell_D to Cell_F
  // parameters must already carry their factor 2. For a cubic cell of edge 4, Cell_A = 1/16, and H
  // = (2, 0, 0) gives 0.25 * 4 / 16 = 0.0625, that is s = 0.25 and d = 2.
  s2 = 0.25f * (ph.PAR(par::Cell_A, n) * h * h + ph.PAR(par::Cell_B, n) * kk * kk + ph.PAR(par::Cell_C, n) * l * l +
                ph.PAR(par::Cell_D, n) * kk * l + ph.PAR(par::Cell_E, n) * h * l + ph.PAR(par::Cell_F, n) * h * kk);
}

}  // namespace

// Gives the same value as entry k filled by Chebychev_Terms, for a caller that wants a single
// term; it has to be kept in step with that function's mapping and its zero for an empty range.
float Laue_Chebychev_Term(int k, float lambda, float lmin, float lmax, float norm) {
  const float range = lmax - lmin;
  if (!(std::fabs(range) > 1.0e-10f)) return 0.0f;
  const float mid = 0.5f * (lmin + lmax);
  return Chebychev_T(k, 2.0f * (lambda - mid) / range) - Chebychev_T(k, 2.0f * (norm - mid) / range);
}

// Builds CORR(r, n) as base * extinction * flux * efficiency and writes the derivatives of its
// logarithm into DERIV. The caller must have put d ln(F2) there beforehand and multiplies by the
// full intensity afterwards. m is the 1-based record number; outside the record arrays the
// correction is still computed but not recorded.
void Calc_Laue_Corrections(int n, int r, int p, const quellix::Vec3f& H, float s, float lambda, float F2, int m,
                           const PCR_Pattern_List& patterns, PCR_Phase_List& phases, Refined_Params_Type& params,
                           Refl_Arrays_Type& refl, const Setup_State_Type& setup, Laue_Correction_Records& rec,
                           Extinction_Warning_Type& warning) {
  const PCR_Pattern_Type& pat = patterns[n];
  PCR_Phase_Type& ph = phases[p];
  Refl_Arrays_Type& ra = refl;
  quellix::Slot_Vector<float>& deriv = params.DERIV;
  const bool plain = pat.Inc_Spect == 0 && pat.Abs_Model == 0 && pat.Det_Eff == 0;
  // 1. Base correction.
  float c = plain ? 1.0f : ra.REFS(r, 3, n);
  if (ph.Nvk_Negative == 'Y' && ph.Magnetic.Eff_Moment && ra.IHKL(r, n) != 0) c *= static_cast<float>(2 * ph.Nvk);
  // A reference into the array, set at once, so that each early return below leaves the product
  // reached so far in place.
  float& corr = ra.CORR(r, n);
  corr = c;
  // 2.-3. Obliquity; the origin of reciprocal space takes the base correction only.
  const float cb = std::cos(ra.BETI(r, n) * Deg);
  if (std::fabs(H[0]) + std::fabs(H[1]) + std::fabs(H[2]) <= 1.0e-5f) return;
  const std::size_t in = n;
  const bool records = m >= 1 && m < std::ssize(rec.Flux);
  // 4. Extinction. A reflection whose sin(theta) reaches 1 (2theta 180) has no factor.
  const float sl = s * lambda;
  if (ph.Ext_Model == 1 || ph.Ext_Model == 4) {
    // s is sin(theta)/lambda, so sl is sin(theta): sl = 0.5 means theta = 30 degrees and sin(2
    // theta) = 0.866. The guard keeps asin inside its domain, and the resulting 0 leads to the
    // warning branch, because sin2t is a divisor in both models.
    const float sin2t = std::fabs(sl) < 1.0f ? std::sin(2.0f * std::asin(sl)) : 0.0f;
    if (std::fabs(sin2t) < 1.0e-6f || s <= 0.0f) {
      Extinction_Warning_For(warning, H);
      // Model 4 ends here with the base correction alone, whereas model 1 goes on to the flux and
      // efficiency steps with an extinction factor of 1.
      if (ph.Ext_Model == 4) return;
    } else if (ph.Ext_Model == 1) {
      const float xe = 0.001f * F2 * lambda * lambda * lambda / sin2t;
      // E is a reference to the phase's own parameter: a negative coefficient is reset in the
      // phase itself, and later reflections and cycles see the new value. This is why phases is
      // not const.
      float& E = ph.PAR(par::Ext1, n);
      if (E < 0.0f) E = 1.0e-5f;
      const float y = 1.0f / std::sqrt(std::max(1.0f + E * xe, 1.0e-20f));
      corr = c * y;
      // With y = (1 + E xe)^(-1/2), d ln(y)/dE = -xe / (2 (1 + E xe)) = -0.5 xe y^2. For E = 1 and
      // xe = 3, y = 0.5 and the derivative is -0.375.
      Set_Deriv(deriv, ph.PAR_Aux(par::Ext1, n), y < 1.0e-10f ? 0.0f : -0.5f * xe * y * y);
      if (records) rec.Extinction[m] = y;
    } else {
      const int jtyp = ph.Jtyp[in];
      const float f = (jtyp == 0 || jtyp == 2) ? 1.0e-6f : 1.0e-3f;
      // The factor 0.25 / s^2 equals d^2. It cancels the growth of the quadratic form Q with the
      // length of H, so doubling H leaves the geometric part of X * Q unchanged and the six
      // coefficients describe direction only.
      const float X = (f * F2 * lambda * lambda * lambda / sin2t) * 0.25f / (s * s);
      const float h = H[0], k = H[1], l = H[2];
      // The order hh, kk, ll, hk, hl, kl must match the six consecutive parameters from Ext1; the
      // derivative loop below relies on the same order.
      const std::array<float, 6> q = {h * h, k * k, l * l, h * k, h * l, k * l};
      float Q = 0.0f;
      for (int i = 0; i < 6; ++i) Q += ph.PAR(par::Ext1 + i, n) * q[i];
      const float base = 1.0f + X * Q;
      if (base < 1.0e-10f) {
        // Negative anisotropic coefficients can make the form non-positive: no factor.
        Extinction_Warning_For(warning, H);
        return;
      }
      const float y = 1.0f / std::sqrt(base);
      corr = c * y;
      if (records) rec.Extinction[m] = y;
      const float dy = y < 1.0e-10f ? 0.0f : -0.5f * X * y * y;
      for (int i = 0; i < 6; ++i) Set_Deriv(deriv, ph.PAR_Aux(par::Ext1 + i, n), q[i] * dy);
    }
  }
  // 5. No spectrum, absorption or efficiency model: nothing more.
  if (plain) return;
  // 6. Incident flux.
  float phi = 1.0f;
  if (pat.Inc_Spect == 1) {
    // The series is the unbroken run of non-zero coefficients from the first one: 0.3, -0.1, 0,
    // 0.2 gives N = 2, and the 0.2 has no effect and gets no derivative. With N = 0 the flux stays
    // 1.
    int N = 0;
    while (N < glb::Laue_Flux_Term_Count && std::fabs(pat.GLB[glb::Laue_flux_0 + N + 1]) > 1.0e-10f) ++N;
    if (N > 0) {
      float S = 0.0f;
      std::array<float, glb::Laue_Flux_Term_Count + 1> D{};
      Chebychev_Terms(N, lambda, pat, D);
      for (int k = 1; k <= N; ++k) S += pat.GLB[glb::Laue_flux_0 + k] * D[k];
      // The exponential keeps the flux positive whatever the coefficients are, and makes the
      // logarithmic derivative by coefficient k simply -D_k.
      phi = std::exp(-S);
      for (int k = 1; k <= N; ++k) Set_Deriv(deriv, pat.GLB_Aux[glb::Laue_flux_0 + k], phi < 1.0e-10f ? 0.0f : -D[k]);
    }
  } else if (pat.Inc_Spect == 2) {
    phi = Fixed_Flux(n, lambda, setup);
  } else if (pat.Inc_Spect > 2) {
    phi = Histogram_Flux(pat, lambda, deriv);
  }
  if (records) rec.Flux[m] = phi;
  corr *= phi;
  // 7. Detector efficiency. A reflection at grazing obliquity (cos beta 0) keeps efficiency 1.
  float eps = 1.0f;
  // Both efficiency forms divide by cos(beta). Other values of Det_Eff never use it, so they keep
  // an efficiency of 1 without a warning.
  const bool grazing = std::fabs(cb) < 1.0e-6f;
  if (grazing && (pat.Det_Eff == 0 || pat.Det_Eff == 1)) {
    Prepare_Warning(
        warning, quellix::system::Write_Format(
                     "(a,3f8.2)", " ----> WARNING!: cos(beta) = 0, detector efficiency fixed to 1.0 for reflection: ",
                     H[0], H[1], H[2]));
  } else if (pat.Det_Eff == 0) {
    // Pure obliquity: beta = 60 degrees gives cos(beta) = 0.5 and a factor of 2.
    eps = 1.0f / cb;
  } else if (pat.Det_Eff == 1) {
    std::array<float, glb::Laue_DEff_Count + 1> D{};
    float Se = 0.0f;
    Chebychev_Terms(glb::Laue_DEff_Count, lambda, pat, D);
    for (int k = 1; k <= glb::Laue_DEff_Count; ++k) Se += pat.GLB[glb::Laue_DEff_1 - 1 + k] * D[k];
    eps = 1.0f + Se / cb;
    // The derivative of ln(eps) by coefficient k is D_k / (cos(beta) * eps). For Se = 0.1,
    // cos(beta) = 0.5 and D_k = 0.3, eps is 1.2 and the derivative is 0.3 / 0.5 / 1.2 = 0.5.
    const float inv = std::fabs(eps) < 1.0e-10f ? 0.0f : 1.0f / eps;
    for (int k = 1; k <= glb::Laue_DEff_Count; ++k)
      Set_Deriv(deriv, pat.GLB_Aux[glb::Laue_DEff_1 - 1 + k], D[k] / cb * inv);
  }
  if (records) {
    rec.Efficiency[m] = eps;
    for (int i = 0; i < 3; ++i) rec.Hkl[m][i] = static_cast<int>(std::lround(H[i]));
  }
  corr *= eps;
}

// F2 is both input and output: the caller must load it with the value to keep, since some phase
// types return without touching it. The callers that need derivatives clear DERIV first and read
// it straight after the call. slot names the list entry whose per-reflection arrays are used.
void Calc_SX_Structure_Factor(int n, int slot, int p, const quellix::Vec3i& hkl, const quellix::Vec3f& H, float s2,
                              float& F2, int kv, const PCR_Phase_List& phases) {
  (void)kv;  // the entry's own vector index, IHKL(slot), is the one the routines read
  // Types without a routine here (profile matching, modulated phases, ...) keep the caller's
  // value; the others go through the single-crystal evaluation (magnetic domains and chirality
  // included, the magnetic part to BK).
  const int a = std::abs(phases[p].Jbt);
  if (!(a == 0 || a == 1 || a == 4 || a == 5 || a == 6 || a == 10)) return;
  const Structure_Factor_Call call = Make_Structure_Factor_Call(n, slot, p, H, s2);
  Calc_SX_Structure_Factor_Full(n, slot, p, call.Nsym, call.Nat, call.Offset, call.Cen, {hkl[0], hkl[1], hkl[2]}, H, s2,
                                F2, false);
}

void Show_Laue_Warning(Extinction_Warning_Type& warning) {
  if (!warning.Raised) return;
  Write_Screen_Message(warning.Line);
  warning.Raised = false;
}

// Works in two passes for each phase: structure factors and their derivatives once for each
// generated reflection, then corrections, scale and accumulation for each observation. Several
// observations of one reflection at different wavelengths thus share a single structure-factor
// evaluation.
void Calc_Laue_Intensities(int n, int npar, const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                           PCR_Phase_List& phases, Refined_Params_Type& params, Refl_Arrays_Type& refl,
                           Pattern_Arrays_Type& points, const Run_Dimensions_Type& dims, const Setup_State_Type& setup,
                           const SX_Stats_Table& sx_stats, Laue_State_Type& laue, Extinction_Warning_Type& warning) {
  Refl_Arrays_Type& ra = refl;
  Laue_State_Type& ls = laue;
  quellix::Slot_Vector<float>& deriv = params.DERIV;
  const int maxr = dims.MaxREFLX;
  for (int r = 1; r <= maxr; ++r) ra.FF(r, n) = 0.0f;
  Laue_Correction_Records& rec = ls.Records[n];
  const float wpat = pcr.W_PAT[n];
  // The per-reflection values kept in BK occupy its last maxr places: with MaxPOINT = 1000 and
  // maxr = 200, reflection 1 is at 801. The test on bk0 + r further down guards against a BK
  // shorter than the reflection list.
  const int bk0 = dims.MaxPOINT - maxr;
  int m = 0;  // records numbered on over the phases of the pattern
  for (int p = 1; p <= std::min(pcr.Nph, 16); ++p) {
    const int K = ls.Laue_Index[p];
    if (K == 0 || !Takes_Part(p, n, pcr, phases)) continue;
    Laue_Generated_List& list = ls.Lists[K];
    if (list.N <= 0) continue;
    Prepare_Work(list.N, npar);
    int first = 0, last = 0;
    Laue_Phase_Block(n, p, first, last);
    // The entry of this pattern that holds each generated reflection's per-reflection data.
    std::fill(list.Slot.begin(), list.Slot.end(), 0);
    // Runs downwards and keeps the first hit, so the slot is the highest entry of each generated
    // reflection. The accumulation pass runs in the same direction and meets that entry before the
    // others that copy from it. A slot left at 0 marks a reflection not observed in this pattern.
    for (int r = last; r >= first; --r) {
      const int g = Laue_Assignment(r, n);
      if (g >= 1 && g <= list.N && list.Slot[g] == 0) list.Slot[g] = r;
    }
    // Structure factors, once per generated reflection observed in the pattern.
    for (int g = 1; g <= list.N; ++g) {
      const int slot = list.Slot[g];
      if (list.Flag[g] == 0 || slot == 0) continue;
      const quellix::Vec3i hkl = list.Hkl[g];
      const quellix::Vec3f H{static_cast<float>(hkl[0]), static_cast<float>(hkl[1]), static_cast<float>(hkl[2])};
      const float s = list.Stl[g];
      Clear_Deriv(deriv, npar);
      // A phase type without a structure-factor routine keeps the stored value (0 from set-up).
      float F2 = list.F2[g];
      Calc_SX_Structure_Factor(n, slot, p, hkl, H, s * s, F2, list.Kvec[g], phases);
      // DERIV is reused for the next reflection, so the derivatives of F2 are saved here for the
      // second pass.
      for (int i = 1; i <= npar; ++i) Work.Dersto(i, g) = deriv[i];
      list.F2[g] = F2;
    }
    float Isum = 0.0f;
    for (int r = last; r >= first; --r) {
      Clear_Deriv(deriv, npar);
      const int g = Laue_Assignment(r, n);
      // An entry without a generated reflection is passed over entirely: it neither adds to the
      // open group nor closes it.
      if (g == 0 || g > list.N) continue;
      // Every observation of a generated reflection shares its structure-factor data.
      const int slot = list.Slot[g];
      if (slot != r) {
        ra.ASFA(r, n) = ra.ASFA(slot, n);
        ra.BSFA(r, n) = ra.BSFA(slot, n);
        ra.FHASEN(r, n) = ra.FHASEN(slot, n);
        if (bk0 + r >= 1) points.BK(bk0 + r, n) = points.BK(bk0 + slot, n);
      }
      // The size of ICOD picks the scale factor, and 0 excludes the reflection. An excluded entry
      // contributes no intensity but still reaches Add_Observation, so it can close its group.
      const int k = std::abs(ra.ICOD(r, n));
      float Ir = 0.0f;
      if (k == 0) {
        ra.FF(r, n) = 0.0f;
        ra.CORR(r, n) = 1.0f;
      } else {
        ++m;
        const int sp = Scale_Factor_Slot(k);
        const float scale = phases[p].PAR(sp, n);
        const float lambda = ra.REFS(r, 5, n);
        if (static_cast<std::size_t>(m) < rec.Lambda.size()) {
          rec.Lambda[m] = lambda;
          rec.Phase[m] = p;
        }
        const quellix::Vec3i hkl = list.Hkl[g];
        const quellix::Vec3f H{static_cast<float>(hkl[0]), static_cast<float>(hkl[1]), static_cast<float>(hkl[2])};
        const float s = list.Stl[g];
        const float F2 = list.F2[g];
        if (F2 >= 1.0e-10f) {
          // Turns dF2 into d ln(F2), because the corrections and the scale are logarithmic too and
          // a product's logarithmic derivatives stand side by side. For F2 = 50 and dF2/dq = 5 the
          // entry is 0.1, and with Ir = 200 the sum below gains 20. For a vanishing F2 the cleared
          // zeros stay. This has to precede Calc_Laue_Corrections, whose entries must not be
          // divided by F2.
          for (int i = 1; i <= npar; ++i) deriv[i] = Work.Dersto(i, g) / F2;
        }
        Calc_Laue_Corrections(n, r, p, H, s, lambda, F2, m, patterns, phases, params, refl, setup, rec, warning);
        Ir = ra.CORR(r, n) * scale * F2;
        ra.FF(r, n) = F2;
        const int q = Number(phases[p].PAR_Aux(sp, n));
        if (q > 0 && q <= npar) deriv[q] = scale < 1.0e-15f ? 0.0f : 1.0f / scale;
        // Multiplying by Ir gives dI/dq, summed over the group's members just as Isum is, so that
        // both describe the same total when the group closes.
        for (int i = 1; i <= npar; ++i) Work.G[i] += deriv[i] * Ir;
      }
      Isum += Ir;
      if (Add_Observation(n, p, r, Isum, npar, wpat, patterns, phases, params, refl, points, sx_stats)) {
        std::fill(Work.G.begin(), Work.G.end(), 0.0f);
        Isum = 0.0f;
      }
    }
  }
  rec.N = m;
  Show_Laue_Warning(warning);
}

// The variant for phases with domains: each listed entry has its own structure factor, with
// intensity S * f_d * F2 * CORR for domain d. DERIV holds plain derivatives here, not logarithmic
// ones, so each term is scaled explicitly.
void Calc_Laue_Intensities_B(int n, int npar, const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                             const PCR_Phase_List& phases, const PCR_Run_Settings_Type& settings,
                             Refined_Params_Type& params, Refl_Arrays_Type& refl, const Pattern_Arrays_Type& points,
                             const SX_Stats_Table& sx_stats, Extinction_Warning_Type& warning) {
  Refl_Arrays_Type& ra = refl;
  quellix::Slot_Vector<float>& deriv = params.DERIV;
  for (int p = 1; p <= std::min(pcr.Nph, 16); ++p) {
    if (!Takes_Part(p, n, pcr, phases)) continue;
    const PCR_Phase_Type& ph = phases[p];
    // Domain fractions: the last one is 1 minus the others.
    const float S = ph.PAR(par::Scale, n);
    const int qS = Number(ph.PAR_Aux(par::Scale, n));
    std::array<float, 25> f{};
    std::array<int, 25> qf{};
    // Fraction k sits in scale slot k + 1, as the first slot belongs to the overall scale S.
    for (int k = 1; k <= 23; ++k) {
      f[k] = ph.PAR(Scale_Factor_Slot(k + 1), n);
      qf[k] = Number(ph.PAR_Aux(Scale_Factor_Slot(k + 1), n));
    }
    const int Nd = std::clamp(ph.N_Domains, 0, 24);
    if (Nd >= 1) {
      float sum = 0.0f;
      for (int k = 1; k < Nd; ++k) sum += f[k];
      // For three domains with fractions 0.5 and 0.3 the last becomes 0.2. Its parameter number is
      // cleared because it is not free; its effect reaches the other fractions through the
      // derivatives below.
      f[Nd] = 1.0f - sum;
      qf[Nd] = 0;
    }
    // No rows are needed in Dersto, since derivatives are used at once for each entry; the call
    // serves to size and clear G.
    Prepare_Work(0, npar);
    float Isum = 0.0f;
    int first = 0, last = 0;
    Laue_Phase_Block(n, p, first, last);
    for (int r = last; r >= first; --r) {
      quellix::Vec3i hkl;
      quellix::Vec3f H;
      float s2 = 0.0f;
      Listed_Reflection(n, r, p, hkl, H, s2, phases, refl);
      Clear_Deriv(deriv, npar);
      // Here the size of ICOD is the domain number, capped at 24 to stay inside f and qf.
      const int d = std::min(std::abs(ra.ICOD(r, n)), 24);
      float Ir = 0.0f;
      if (d == 0) {
        ra.FF(r, n) = 0.0f;
        ra.CORR(r, n) = 1.0f;
      } else {
        float F2 = ra.FF(r, n);  // kept by a phase type without a routine here
        Calc_SX_Structure_Factor(n, r, p, hkl, H, s2, F2, ra.IHKL(r, n), phases);
        ra.FF(r, n) = F2;
        const float t = S * f[d];
        // The data set's wavelength; each reflection's own for time of flight or when none is set.
        const float lambda = ph.Jtyp[n] == -1 || settings.SX_Lambda <= 0.0f ? ra.REFS(r, 5, n) : settings.SX_Lambda;
        Calc_Extinction_SX(n, r, p, {H[0], H[1], H[2]}, s2, lambda);
        // Turns dF2/dq into the derivative of S * f_d * F2; it must come before the scale and
        // fraction entries, which already contain their own factors. CORR is applied to all of
        // them together at the end.
        for (int i = 1; i <= npar; ++i) deriv[i] *= t;
        if (qS > 0 && qS <= npar) deriv[qS] = f[d] * F2;
        if (d == Nd) {
          // The last fraction is 1 minus the others, so raising any of them lowers it: with S = 10
          // and F2 = 4, each free fraction gets -40.
          for (int k = 1; k < Nd; ++k) {
            const int q = qf[k];
            if (q > 0 && q <= npar) deriv[q] -= F2 * S;
          }
        } else {
          const int q = qf[d];
          if (q > 0 && q <= npar) deriv[q] += F2 * S;
        }
        for (int i = 1; i <= npar; ++i) Work.G[i] += deriv[i] * ra.CORR(r, n);
        Ir = t * F2 * ra.CORR(r, n);
      }
      Isum += Ir;
      if (Add_Observation(n, p, r, Isum, npar, 1.0f, patterns, phases, params, refl, points, sx_stats)) {
        std::fill(Work.G.begin(), Work.G.end(), 0.0f);
        Isum = 0.0f;
      }
    }
  }
  Show_Laue_Warning(warning);
}

// Sets ratio[p] to the sum of observed over the sum of calculated intensities. The calculated ones
// already include the current scale factors, so the ratio is relative to them: 500 observed
// against 250 calculated gives 2. Phases that take no part keep the entry they came with.
void Estimate_Laue_Scale_Factors(int n, quellix::Slots<float, 16>& ratio, const PCR_Control_Type& pcr,
                                 const PCR_Phase_List& phases, Refl_Arrays_Type& refl,
                                 Extinction_Warning_Type& warning) {
  Refl_Arrays_Type& ra = refl;
  for (int p = 1; p <= std::min(pcr.Nph, 16); ++p) {
    if (!Takes_Part(p, n, pcr, phases)) continue;
    const float rmub = phases[p].Rmub[n];
    double sum_c = 0.0, sum_o = 0.0;
    float Isum = 0.0f;
    int first = 0, last = 0;
    Laue_Phase_Block(n, p, first, last);
    for (int r = last; r >= first; --r) {
      quellix::Vec3i hkl;
      quellix::Vec3f H;
      float s2 = 0.0f;
      Listed_Reflection(n, r, p, hkl, H, s2, phases, refl);
      float Ir = 0.0f;
      if (ra.ICOD(r, n) == 0) {
        ra.FF(r, n) = 0.0f;
        ra.CORR(r, n) = 1.0f;
      } else {
        float F2 = ra.FF(r, n);  // kept by a phase type without a routine here
        Calc_SX_Structure_Factor(n, r, p, hkl, H, s2, F2, ra.IHKL(r, n), phases);
        ra.FF(r, n) = F2;
        const float scale = phases[p].PAR(Scale_Factor_Slot(std::abs(ra.ICOD(r, n))), n);
        Calc_Extinction_SX(n, r, p, {H[0], H[1], H[2]}, s2, ra.REFS(r, 5, n));
        Ir = scale * F2 * ra.CORR(r, n);
      }
      Isum += Ir;
      const float Fo = ra.FOBS(r, n);
      // Follows the group rule of Add_Observation: a negative Fo leaves the sum open for the next
      // entry, a weak one that is not negative discards the group, and an accepted one adds the
      // group to both totals.
      if (Fo < rmub * ra.SIGM(r, n)) {
        if (Fo >= 0.0f) Isum = 0.0f;
      } else {
        sum_c += Isum;
        sum_o += Fo;
        Isum = 0.0f;
      }
    }
    ratio[p] = sum_c > 0.0 ? static_cast<float>(sum_o / sum_c) : 0.0f;
  }
  Show_Laue_Warning(warning);
}

namespace {

bool Laue_Pattern_In_Use(int n, const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns) {
  return patterns[n].Uni == Uni_Laue && (pcr.Pattern_Refined[n] != 0 || pcr.NPATT == 1);
}

}  // namespace

// Both intensity routines add to VX and RJAC, and nothing here clears them, so they must be zeroed
// before a cycle's contributions start. One phase with domains sends every Laue pattern through
// the domain variant.
void Calc_Laue_Cycle_Terms(int npar, const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                           PCR_Phase_List& phases, const PCR_Run_Settings_Type& settings, Refined_Params_Type& params,
                           Refl_Arrays_Type& refl, Pattern_Arrays_Type& points, const Run_Dimensions_Type& dims,
                           const Setup_State_Type& setup, const SX_Stats_Table& sx_stats, Laue_State_Type& laue,
                           Extinction_Warning_Type& warning) {
  bool domains = false;
  for (int k = 1; k <= pcr.Nph; ++k) domains = domains || phases[k].N_Domains != 0;
  for (int n = 1; n <= pcr.NPATT; ++n) {
    if (!Laue_Pattern_In_Use(n, pcr, patterns)) continue;
    if (pcr.Single_Pattern_Form)
      Write_Screen_Message(" Calculation of Integrated intensities/Flipping ratios + Normal Matrix & vector...");
    Write_Message_Value(" Calculation for Laue pattern:", n, 0.0f, 1);
    if (domains)
      Calc_Laue_Intensities_B(n, npar, pcr, patterns, phases, settings, params, refl, points, sx_stats, warning);
    else
      Calc_Laue_Intensities(n, npar, pcr, patterns, phases, params, refl, points, dims, setup, sx_stats, laue, warning);
  }
}

// Sums the patterns' weights times the chi-squared of each phase: weights of 0.5 with values 2 and
// 4 give 3. The same loop hands the weighted sums and observation counts to terms. Phases without
// reflections in a pattern are skipped.
float Laue_Cycle_Chi2(const PCR_Control_Type& pcr, PCR_Pattern_List& patterns, const PCR_Phase_List& phases,
                      const PCR_Atom_List& atoms, Refl_Arrays_Type& refl, Pattern_Arrays_Type& points,
                      const Run_Dimensions_Type& dims, Run_Statistics_Type& stats,
                      const Integrated_Data_Table& integrated, SX_Stats_Table& sx_stats, Chi2_Terms_Type& terms) {
  float chi2 = 0.0f;
  for (int n = 1; n <= pcr.NPATT; ++n) {
    if (!Laue_Pattern_In_Use(n, pcr, patterns)) continue;
    for (int p = 1; p <= std::min(pcr.Nph, 16); ++p) {
      if (!Takes_Part(p, n, pcr, phases) || pcr.Phase_Pattern_Count[n][p] == 0) continue;
      // Must run before the statistics are read, as it is given sx_stats to update.
      // Add_Observation takes its variance scaling from the same table.
      Calc_Laue_R_Factors(n, p, 2, pcr, patterns, phases, atoms, refl, points, dims, stats, integrated, sx_stats);
      const SX_Stats& st = sx_stats[p][n];
      chi2 += pcr.W_PAT[n] * st.Chi2_Intens;
      terms.Add(pcr.W_PAT[n], st.Weighted_Sum, st.Nobserv);
    }
  }
  return chi2;
}

}  // namespace tarnvale
