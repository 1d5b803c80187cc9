// Normalised pseudo-Voigt peak, optionally made asymmetric by axial divergence.
#include "profiles/pseudo_voigt.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>

#include "math/exp_float.h"
#include "system/one_based.h"

namespace quellix::profiles {

namespace {

constexpr float Pi = 3.14159265f;
constexpr float Degree = 0.0174532925f;  // radians per degree

// Gaussian part: sqrt(4 ln 2), 2 sqrt(ln 2 / pi) and 8 ln 2; Lorentzian part: 2/pi and 16/pi.
constexpr float Gauss_Width = 1.6651093f;
constexpr float Gauss_Height = 0.93943727f;
constexpr float Gauss_Slope = 5.545178f;
constexpr float Lorentz_Height = 0.63661975f;
constexpr float Lorentz_Slope = 5.092958f;

// The Gaussian is cut off beyond this many FWHM, where it is below 1e-43 of its peak.
constexpr float Gauss_Cutoff = 6.0f;

struct Peak {
  float value, d_x0, d_fwhm, d_eta;
};

inline Peak gaussian(float d, float fwhm) {
  if (std::fabs(d) / fwhm > Gauss_Cutoff) return {0.0f, 0.0f, 0.0f, 0.0f};
  const float r = Gauss_Width * d / fwhm;
  const float q = r * r;
  const float g = Gauss_Height / fwhm * std::exp(-q);
  return {g, Gauss_Slope * d * g / (fwhm * fwhm), (2.0f * q - 1.0f) * g / fwhm, 0.0f};
}

inline Peak lorentzian(float d, float fwhm) {
  const float d2 = 4.0f * d * d;
  const float den = d2 + fwhm * fwhm;
  const float den2 = den * den;
  return {Lorentz_Height * fwhm / den, Lorentz_Slope * fwhm * d / den2, Lorentz_Height * (d2 - fwhm * fwhm) / den2,
          0.0f};
}

inline Peak pseudo_voigt(float d, float eta, float fwhm) {
  const Peak g = gaussian(d, fwhm);
  const Peak l = lorentzian(d, fwhm);
  const float ge = 1.0f - eta;
  return {eta * l.value + ge * g.value, eta * l.d_x0 + ge * g.d_x0, eta * l.d_fwhm + ge * g.d_fwhm, l.value - g.value};
}

// Value of the pseudo-Voigt alone, for the array form.
inline float pseudo_voigt_value(float d, float eta, float fwhm) {
  const float lorentz = Lorentz_Height * fwhm / (4.0f * d * d + fwhm * fwhm);
  if (std::fabs(d) / fwhm > Gauss_Cutoff) return eta * lorentz;
  const float r = Gauss_Width * d / fwhm;
  const float gauss = Gauss_Height / fwhm * std::exp(-r * r);
  return eta * lorentz + (1.0f - eta) * gauss;
}

// Gauss-Legendre rule of n points on [-1, 1]: the n/2 positive nodes in ascending order with
// their weights, by Newton iteration on the Legendre polynomial P_n (three-term recurrence). The
// nodes go through the recurrence a batch at a time, so that the divisions of one node's
// recurrence overlap those of the others; each node's own arithmetic, and with it every result,
// is that of a node taken alone.
void gauss_legendre_positive_half(int n, float* nodes, float* weights) {
  constexpr int Batch = 16;
  const int half = n / 2;
  for (int first = 0; first < half; first += Batch) {
    double x[Batch], derivative[Batch], p0[Batch], p1[Batch];
    bool done[Batch];
    for (int j = 0; j < Batch; ++j) {
      // i-th largest root; the guess is within the root's basin for every n.
      const int i = std::min(first + j, half - 1);
      x[j] = std::cos(3.14159265358979323846 * (i + 0.75) / (n + 0.5));
      derivative[j] = 1.0;
      done[j] = first + j >= half;
    }
    for (int iteration = 0; iteration < 100; ++iteration) {
      for (int j = 0; j < Batch; ++j) {
        p0[j] = 1.0;
        p1[j] = x[j];
      }
      for (int k = 2; k <= n; ++k) {
        for (int j = 0; j < Batch; ++j) {
          const double p2 = ((2.0 * k - 1.0) * x[j] * p1[j] - (k - 1.0) * p0[j]) / k;
          p0[j] = p1[j];
          p1[j] = p2;
        }
      }
      bool all = true;
      for (int j = 0; j < Batch; ++j) {
        if (!done[j]) {
          derivative[j] = n * (x[j] * p1[j] - p0[j]) / (x[j] * x[j] - 1.0);
          const double step = p1[j] / derivative[j];
          x[j] -= step;
          if (std::fabs(step) < 1.0e-16) done[j] = true;
        }
        all = all && done[j];
      }
      if (all) break;
    }
    for (int j = 0; j < Batch && first + j < half; ++j) {
      const int position = half - 1 - (first + j);
      nodes[position] = static_cast<float>(x[j]);
      weights[position] = static_cast<float>(2.0 / ((1.0 - x[j] * x[j]) * derivative[j] * derivative[j]));
    }
  }
}

}  // namespace

namespace {

// The far end of the divergence range of a peak at 2theta0 (cos(2theta0) = c2) with S + D = A, in
// degrees: the largest apparent shift the two widths allow; u = sqrt(1 + A^2) c2 beside it.
float Far_End(float A, float c2, float& u) {
  u = std::sqrt(1.0f + A * A) * c2;
  if (std::fabs(u) <= 1.0f) return std::acos(u) / Degree;
  return u > 0.0f ? 0.0f : 180.0f;
}

// The rule of the range from emin to 2theta0: about one point per thousandth of a degree of range
// (signed: above 90 degrees the range lies above 2theta0 and the smallest rule serves). The first
// rule with trunc(1000 range) <= N, tested as 1000 range < N + 1 so that no cast can overflow.
int Range_Rule(float two_theta0, float emin) {
  const float thousandths = 1000.0f * (two_theta0 - emin);
  for (int i = 0; i < 13; ++i)
    if (thousandths < static_cast<float>(Quadrature_Point_Counts[i] + 1)) return i;
  return 13;
}

// S and D of a key in its convention.
void Widths_Of(float asym1, float asym2, bool sum_difference, float& S, float& D) {
  if (sum_difference) {
    S = 0.5f * (asym1 - asym2);
    D = 0.5f * (asym1 + asym2);
  } else {
    S = asym1;
    D = asym2;
  }
}

}  // namespace

int Axial_Asymmetry_Table_Floats(float two_theta0, float asym1, float asym2, bool sum_difference) {
  float S = 0.0f, D = 0.0f, u = 0.0f;
  Widths_Of(asym1, asym2, sum_difference, S, D);
  const float emin = Far_End(S + D, std::cos(two_theta0 * Degree), u);
  return 5 * 2 * (Quadrature_Point_Counts[Range_Rule(two_theta0, emin)] / 2);
}

// Divergence set-up of one peak (position, parameters in the resolved convention).
void Set_Up_Axial_Asymmetry(Axial_Asymmetry_Setup& c, float two_theta0, float asym1, float asym2, bool sum_difference) {
  c.filled = true;
  c.sum_difference = sum_difference;
  c.two_theta0 = two_theta0;
  c.asym1 = asym1;
  c.asym2 = asym2;
  const float c2 = std::cos(two_theta0 * Degree);
  c.cos_two_theta0 = c2;

  Widths_Of(asym1, asym2, sum_difference, c.S, c.D);
  const float S = c.S, D = c.D;
  c.A = S + D;
  const float B = S - D;
  const bool equal = std::fabs(B) <= 1.0e-6f;

  // Inflection of the weight function, where the detector edge passes the source edge.
  const float t = std::sqrt(1.0f + B * B) * c2;
  if (std::fabs(t) > 1.0f || std::fabs(t) <= std::fabs(c2)) c.einfl = two_theta0;
  else c.einfl = std::acos(t) / Degree;
  c.cos_einfl = std::cos(c.einfl * Degree);
  if (std::fabs(S) <= 1.0e-6f || std::fabs(D) <= 1.0e-6f || equal) c.einfl = two_theta0;

  float u = 0.0f;
  c.emin = Far_End(c.A, c2, u);
  const int rule = Range_Rule(two_theta0, c.emin);
  c.points = Quadrature_Point_Counts[rule];
  c.half_points = c.points / 2;
  c.node_offset = Quadrature_First_Index[rule];

  // The weight function has a square-root singularity at 2theta0: the quadrature runs over t in
  // 0..1 with Delta = 2theta0 - (2theta0 - emin) t^2, whose Jacobian 2 (2theta0 - emin) t takes
  // it out, at the rule's nodes t = (1 +- xi) / 2. The integrand is then smooth up to 2theta0 and
  // the sum moves smoothly with the peak and the widths (the constant factor of the Jacobian
  // cancels in the normalised profile).
  const float range = two_theta0 - c.emin;
  const float abs_c2 = std::fabs(c2);
  const float inner_span = std::fabs(c.einfl - c.emin);
  const float outer_weight = 2.0f * std::min(S, D);
  const bool outer_to_s = D > S;
  // d emin / d(S + D) in degrees, from cos(emin) = sqrt(1 + A^2) cos(2theta0); 0 where emin is
  // held at 0 or 180.
  const float sin_emin = std::sin(c.emin * Degree);
  const float demin_dA = std::fabs(u) <= 1.0f && std::fabs(sin_emin) > 1.0e-12f
                             ? -c.A * c2 / (std::sqrt(1.0f + c.A * c.A) * sin_emin * Degree)
                             : 0.0f;
  c.abscissae = 2 * c.half_points;
  // The owner gives the table its storage: too little of it is a fault of the caller.
  if (5 * c.abscissae > c.table_floats) Index_Out_Of_Bounds(5 * c.abscissae, 0, c.table_floats, 1);
  float* const c_delta = c.delta();
  float* const c_w_G = c.w_G();
  float* const c_w_dG_dS = c.w_dG_dS();
  float* const c_w_dG_dD = c.w_dG_dD();
  float* const c_w_G_move = c.w_G_move();
  int n = 0;
  for (int j = 1; j <= c.half_points; ++j) {
    const float xi = Quadrature_Nodes[c.node_offset + j];
    for (const float sign : {1.0f, -1.0f}) {
      const float t = 0.5f * (1.0f + sign * xi);
      const float w = Quadrature_Weights[c.node_offset + j] * t;
      const float from_peak = range * t * t;  // 2theta0 - Delta
      const float delta = two_theta0 - from_peak;
      float cs = std::cos(delta * Degree);
      if (std::fabs(cs) < 1.0e-15f) cs = 1.0e-15f;
      const float abs_c = std::fabs(cs);
      // cos^2 Delta - cos^2 2theta0 = sin(2theta0 + Delta) sin(2theta0 - Delta), without the
      // cancellation of the difference of squares near the peak.
      const float gap = std::sin((two_theta0 + delta) * Degree) * std::sin(from_peak * Degree);
      const float F = gap > 0.0f ? abs_c2 / std::sqrt(gap) : 0.0f;
      const bool outer = std::fabs(delta - c.emin) > inner_span;
      const float G = outer ? outer_weight * F / abs_c : (c.A * F - 1.0f) / abs_c;
      // dG/d(delta): F' = F cos sin / gap, (1/|c|)' = sgn(c) sin / c^2, per degree.
      const float sn = std::sin(delta * Degree);
      const float dF = gap > 0.0f ? F * cs * sn * Degree / gap : 0.0f;
      const float dinv = (cs > 0.0f ? 1.0f : -1.0f) * sn * Degree / (cs * cs);
      const float dG = outer ? outer_weight * (dF / abs_c + F * dinv) : c.A * dF / abs_c + (c.A * F - 1.0f) * dinv;
      // The abscissa moves with emin by t^2.
      const float move = t * t * demin_dA;
      // dG/dS and dG/dD: F/|c| each in the inner part; 2F/|c| for the smaller width outside.
      const float part = w * F / abs_c;
      c_delta[n] = delta;
      c_w_G[n] = w * G;
      // The inner part as the weight takes it (a comparison of cosines would misplace the nodes
      // next to the peak, where the cosines agree to their last place).
      if (!outer) {
        c_w_dG_dS[n] = part;
        c_w_dG_dD[n] = part;
      } else {
        c_w_dG_dS[n] = outer_to_s ? 2.0f * part : 0.0f;
        c_w_dG_dD[n] = outer_to_s ? 0.0f : 2.0f * part;
      }
      c_w_dG_dS[n] += w * dG * move;
      c_w_dG_dD[n] += w * dG * move;
      c_w_G_move[n] = w * G * move;
      ++n;
    }
  }
  // The weight sums of every point of the peak, in the order the quadrature takes the abscissae.
  c.sum_w_G = c.sum_w_dG_dS = c.sum_w_dG_dD = 0.0f;
  for (int j = 0; j < n; ++j) {
    c.sum_w_G += c_w_G[j];
    c.sum_w_dG_dS += c_w_dG_dS[j];
    c.sum_w_dG_dD += c_w_dG_dD[j];
  }
  bool finite = true;
  c.delta_low = n > 0 ? c_delta[0] : 0.0f;
  c.delta_high = c.delta_low;
  for (int j = 0; j < n; ++j) {
    finite = finite && std::isfinite(c_delta[j]);
    c.delta_low = std::min(c.delta_low, c_delta[j]);
    c.delta_high = std::max(c.delta_high, c_delta[j]);
  }
  if (!finite) c.delta_low = c.delta_high = std::numeric_limits<float>::quiet_NaN();
}

namespace {

// Runs the set-up unless the cache already holds one within 1.0e-6 of this key; fills the
// quadrature tables first if no caller has.
void ensure_set_up(Axial_Asymmetry_Setup& c, float two_theta0, float asym1, float asym2, bool sum_difference) {
  if (!Quadrature_Tables_Ready) {
    Init_Quadrature_Tables();
    c.filled = false;  // a set-up made from empty tables is worthless
    Axial_Asymmetry_Cache.filled = false;
  }
  if (!c.filled || c.sum_difference != sum_difference || std::fabs(two_theta0 - c.two_theta0) > 1.0e-6f ||
      std::fabs(asym1 - c.asym1) > 1.0e-6f || std::fabs(asym2 - c.asym2) > 1.0e-6f)
    Set_Up_Axial_Asymmetry(c, two_theta0, asym1, asym2, sum_difference);
}

// Sums of the quadrature over the divergence range for the profile point x.
struct Axial_Sums {
  float weight = 0.0f;  // sum of w G
  float value = 0.0f;   // sum of w G R
  float d_x0 = 0.0f, d_fwhm = 0.0f, d_eta = 0.0f;
  float s = 0.0f, d = 0.0f;            // sums of w dG/dS R and w dG/dD R
  float norm_s = 0.0f, norm_d = 0.0f;  // sums of w dG/dS and w dG/dD
};

constexpr int Max_Abscissae = 1000;

// v where mask has every bit set, +0 where it is 0 (a select that vectorises).
inline float Masked(float v, std::int32_t mask) { return std::bit_cast<float>(std::bit_cast<std::int32_t>(v) & mask); }

// The pseudo-Voigt at every abscissa first, node by node with the arithmetic of pseudo_voigt()
// (the loops without a library call vectorise), then the sums in the order of the abscissae. The
// sums of the weights alone do not depend on the point: the set-up holds them.
template <bool WithDerivatives>
Axial_Sums axial_quadrature(const Axial_Asymmetry_Setup& c, float x, float eta, float fwhm) {
  Axial_Sums sums;
  sums.weight = c.sum_w_G;
  const int count = std::min(c.abscissae, Max_Abscissae);
  const float* delta = c.delta();
  alignas(32) float d[Max_Abscissae], q[Max_Abscissae], e[Max_Abscissae], v[Max_Abscissae];
  alignas(32) std::int32_t keep[Max_Abscissae];
  for (int n = 0; n < count; ++n) {
    const float dn = x - delta[n];
    const float r = Gauss_Width * dn / fwhm;
    d[n] = dn;
    q[n] = r * r;
    keep[n] = std::fabs(dn) / fwhm > Gauss_Cutoff ? 0 : -1;  // all bits set where the Gaussian counts
  }
  for (int n = 0; n < count; ++n) e[n] = keep[n] ? math::Exp_Float(-q[n]) : 0.0f;
  const float gh = Gauss_Height / fwhm;
  const float f2 = fwhm * fwhm;
  const float ge = 1.0f - eta;
  const float* wG = c.w_G();
  if constexpr (WithDerivatives) {
    sums.norm_s = c.sum_w_dG_dS;
    sums.norm_d = c.sum_w_dG_dD;
    alignas(32) float dx[Max_Abscissae], df[Max_Abscissae], de[Max_Abscissae];
    const float lh = Lorentz_Height * fwhm, ls = Lorentz_Slope * fwhm;
    for (int n = 0; n < count; ++n) {
      const float dn = d[n];
      const float g0 = gh * e[n];
      const float gx0 = Gauss_Slope * dn * g0 / f2;
      const float gf0 = (2.0f * q[n] - 1.0f) * g0 / fwhm;
      const float g = Masked(g0, keep[n]), gx = Masked(gx0, keep[n]), gf = Masked(gf0, keep[n]);
      const float d2 = 4.0f * dn * dn;
      const float den = d2 + f2;
      const float den2 = den * den;
      const float lv = lh / den, lx = ls * dn / den2, lf = Lorentz_Height * (d2 - f2) / den2;
      v[n] = eta * lv + ge * g;
      dx[n] = eta * lx + ge * gx;
      df[n] = eta * lf + ge * gf;
      de[n] = lv - g;
    }
    const float* dS = c.w_dG_dS();
    const float* dD = c.w_dG_dD();
    const float* mv = c.w_G_move();
    for (int n = 0; n < count; ++n) {
      sums.value += wG[n] * v[n];
      sums.d_x0 += wG[n] * dx[n];
      sums.d_fwhm += wG[n] * df[n];
      sums.d_eta += wG[n] * de[n];
      const float moved = mv[n] * dx[n];
      sums.s += dS[n] * v[n] + moved;
      sums.d += dD[n] * v[n] + moved;
    }
  } else {
    const float lh = Lorentz_Height * fwhm;
    for (int n = 0; n < count; ++n) {
      const float dn = d[n];
      const float lorentz = lh / (4.0f * dn * dn + f2);
      const float full = eta * lorentz + ge * (gh * e[n]);
      const float cut = eta * lorentz;
      v[n] = std::bit_cast<float>((std::bit_cast<std::int32_t>(full) & keep[n]) |
                                  (std::bit_cast<std::int32_t>(cut) & ~keep[n]));
    }
    for (int n = 0; n < count; ++n) sums.value += wG[n] * v[n];
  }
  return sums;
}

// Points the several-point quadrature takes side by side, and the abscissae it takes per pass
// (their intermediate values, a few kilobytes, stay in the first-level cache).
constexpr int Lanes = 8;
constexpr int Abscissa_Block = 32;

// A value per lane, and a mask per lane (all bits set or none), as GCC's vector types: the
// operators act lane by lane with the rounding of the scalar operation, on any machine (where
// the instruction set has no vectors this wide the compiler splits them).
using Lane_Floats = float __attribute__((vector_size(Lanes * sizeof(float))));
using Lane_Masks = std::int32_t __attribute__((vector_size(Lanes * sizeof(float))));

// Whether every lane is farther than the Gaussian's cut-off from every abscissa of the set-up, so
// that the full form's mask would clear the Gaussian everywhere. Rounding is monotonic: no lane's
// distance to an abscissa, nor its quotient by a positive FWHM, rounds below the bound's.
inline bool lorentzian_alone(const Axial_Asymmetry_Setup& c, const Lane_Floats& xs, float fwhm) {
  float low = xs[0], high = xs[0];
  bool finite = true;
  for (int l = 0; l < Lanes; ++l) {
    finite = finite && std::isfinite(xs[l]);
    low = std::min(low, xs[l]);
    high = std::max(high, xs[l]);
  }
  return finite && ((low - c.delta_high) / fwhm > Gauss_Cutoff || (c.delta_low - high) / fwhm > Gauss_Cutoff);
}

inline bool any_lane(const Lane_Masks& m) {
  std::int32_t any = 0;
  for (int l = 0; l < Lanes; ++l) any |= m[l];
  return any != 0;
}

// The quadrature sums of the lanes side by side (those of Axial_Sums that depend on the point).
struct Lane_Sums {
  Lane_Floats value, d_x0, d_fwhm, d_eta, s, d;
};

// The quadrature of axial_quadrature for points x[0..points), points at most Lanes, one lane per
// point: every lane takes the abscissae in their order with the arithmetic of the one-point form,
// so that its sums are those of the one-point form bit for bit; the vectors run across the
// lanes, and the sums of the lanes side by side instead of one serial chain each. Lanes past the
// points repeat the last one and are not written.
template <bool WithDerivatives, bool EightExponentials = false>
[[gnu::always_inline]] inline void axial_quadrature_lanes(const Axial_Asymmetry_Setup& c, const float* x, int points,
                                                          float eta, float fwhm, Lane_Sums& sums) {
  Lane_Floats xs;
  for (int l = 0; l < Lanes; ++l) xs[l] = x[std::min(l, points - 1)];
  const int count = std::min(c.abscissae, Max_Abscissae);
  const float* delta = c.delta();
  const float* wG = c.w_G();
  const float* dS = c.w_dG_dS();
  const float* dD = c.w_dG_dD();
  const float* mv = c.w_G_move();
  const float gh = Gauss_Height / fwhm;
  const float f2 = fwhm * fwhm;
  const float ge = 1.0f - eta;
  const float lh = Lorentz_Height * fwhm, ls = Lorentz_Slope * fwhm;
  const Lane_Masks magnitude = Lane_Masks{} + 0x7fffffff;  // std::fabs clears the sign bit
  Lane_Floats value{}, d_x0{}, d_fwhm{}, d_eta{}, s{}, d{};
  // The Lorentzian's terms at abscissa n, offsets dl, and the Gaussian's g, gx, gf (+0 where it
  // is cut off) added to the sums with derivatives, in the one-point form's order.
  auto add_terms = [&](int n, const Lane_Floats& dl, const Lane_Floats& g, const Lane_Floats& gx, const Lane_Floats& gf)
      __attribute__((always_inline)) {
    const float w = wG[n];
    const Lane_Floats d2 = 4.0f * dl * dl;
    const Lane_Floats den = d2 + f2;
    const Lane_Floats den2 = den * den;
    const Lane_Floats lv = lh / den, lx = ls * dl / den2, lf = Lorentz_Height * (d2 - f2) / den2;
    const Lane_Floats v = eta * lv + ge * g;
    const Lane_Floats dx = eta * lx + ge * gx;
    const Lane_Floats df = eta * lf + ge * gf;
    const Lane_Floats de = lv - g;
    value += w * v;
    d_x0 += w * dx;
    d_fwhm += w * df;
    d_eta += w * de;
    const Lane_Floats moved = mv[n] * dx;
    s += dS[n] * v + moved;
    d += dD[n] * v + moved;
  };
  if (lorentzian_alone(c, xs, fwhm)) {
    // The Gaussian's terms are +0 at every abscissa: the same sums without its arithmetic.
    for (int n = 0; n < count; ++n) {
      const Lane_Floats dl = xs - delta[n];
      if constexpr (WithDerivatives) {
        add_terms(n, dl, Lane_Floats{}, Lane_Floats{}, Lane_Floats{});
      } else {
        const Lane_Floats lorentz = lh / (4.0f * dl * dl + f2);
        value += wG[n] * (eta * lorentz);
      }
    }
  } else {
    Lane_Floats dn[Abscissa_Block], q[Abscissa_Block], e[Abscissa_Block];
    Lane_Masks keep[Abscissa_Block];
    for (int first = 0; first < count; first += Abscissa_Block) {
      const int block = std::min(Abscissa_Block, count - first);
      for (int j = 0; j < block; ++j) {
        const Lane_Floats dl = xs - delta[first + j];
        const Lane_Floats r = Gauss_Width * dl / fwhm;
        const Lane_Floats abs_dl = reinterpret_cast<Lane_Floats>(reinterpret_cast<Lane_Masks>(dl) & magnitude);
        dn[j] = dl;
        q[j] = r * r;
        keep[j] = ~(abs_dl / fwhm > Gauss_Cutoff);  // all bits set where the Gaussian counts
        e[j] = Lane_Floats{};
      }
      if constexpr (EightExponentials) {
#if defined(__x86_64__)
        for (int j = 0; j < block; ++j) {
          if (!any_lane(keep[j])) continue;  // +0 in every lane, as the mask leaves it
          const Lane_Floats minus_q = -q[j];
          Lane_Floats g;
          math::Exp_Float_8(reinterpret_cast<const float*>(&minus_q), reinterpret_cast<float*>(&g));
          e[j] = reinterpret_cast<Lane_Floats>(reinterpret_cast<Lane_Masks>(g) & keep[j]);
        }
#endif
      } else {
        for (int j = 0; j < block; ++j)
          for (int l = 0; l < points; ++l)
            if (keep[j][l]) e[j][l] = math::Exp_Float(-q[j][l]);
      }
      for (int j = 0; j < block; ++j) {
        const int n = first + j;
        const Lane_Floats dl = dn[j];
        if constexpr (WithDerivatives) {
          const Lane_Floats g0 = gh * e[j];
          const Lane_Floats gx0 = Gauss_Slope * dl * g0 / f2;
          const Lane_Floats gf0 = (2.0f * q[j] - 1.0f) * g0 / fwhm;
          // Masked as in the one-point form: +0 where the Gaussian is cut off.
          const Lane_Floats g = reinterpret_cast<Lane_Floats>(reinterpret_cast<Lane_Masks>(g0) & keep[j]);
          const Lane_Floats gx = reinterpret_cast<Lane_Floats>(reinterpret_cast<Lane_Masks>(gx0) & keep[j]);
          const Lane_Floats gf = reinterpret_cast<Lane_Floats>(reinterpret_cast<Lane_Masks>(gf0) & keep[j]);
          add_terms(n, dl, g, gx, gf);
        } else {
          const Lane_Floats lorentz = lh / (4.0f * dl * dl + f2);
          const Lane_Floats full = eta * lorentz + ge * (gh * e[j]);
          const Lane_Floats cut = eta * lorentz;
          const Lane_Floats v = reinterpret_cast<Lane_Floats>((reinterpret_cast<Lane_Masks>(full) & keep[j]) |
                                                              (reinterpret_cast<Lane_Masks>(cut) & ~keep[j]));
          value += wG[n] * v;
        }
      }
    }
  }
  sums.value = value;
  if constexpr (WithDerivatives) {
    sums.d_x0 = d_x0;
    sums.d_fwhm = d_fwhm;
    sums.d_eta = d_eta;
    sums.s = s;
    sums.d = d;
  }
}

// The peak and its derivatives from the lanes' sums, the weight sums those of the set-up (the
// divisions of finish_with_derivatives, lane by lane), into the columns from index first, for
// lanes 0 .. points - 1.
[[gnu::always_inline]] inline void finish_lanes_into_columns(const Lane_Sums& sums, const Axial_Asymmetry_Setup& c,
                                                             bool half_sums, int points,
                                                             const Asymmetric_PV_Columns& results, std::size_t first) {
  const float weight = c.sum_w_G;
  const Lane_Floats zero{};
  auto put = [points, first](const std::span<float>& column, const Lane_Floats& v) {
    if (points == Lanes) {
      std::memcpy(column.data() + first, &v, sizeof v);
      return;
    }
    for (int l = 0; l < points; ++l) column[first + static_cast<std::size_t>(l)] = v[l];
  };
  if (std::fabs(weight) <= 1.0e-6f) {
    for (std::span<float> column :
         {results.value, results.d_two_theta0, results.d_fwhm, results.d_eta, results.d_asym1, results.d_asym2})
      put(column, zero);
    return;
  }
  const Lane_Floats value = sums.value / weight;
  const Lane_Floats dP_dS = (sums.s - value * c.sum_w_dG_dS) / weight;
  const Lane_Floats dP_dD = (sums.d - value * c.sum_w_dG_dD) / weight;
  put(results.value, value);
  put(results.d_two_theta0, sums.d_x0 / weight);
  put(results.d_fwhm, sums.d_fwhm / weight);
  put(results.d_eta, sums.d_eta / weight);
  put(results.d_asym1, half_sums ? 0.5f * (dP_dS + dP_dD) : dP_dS);
  put(results.d_asym2, half_sums ? 0.5f * (dP_dD - dP_dS) : dP_dD);
}

// The peak and its derivatives at the points x[0..count) into the columns, Lanes points at a time.
template <bool EightExponentials = false>
[[gnu::always_inline]] inline void lanes_into_columns(const Axial_Asymmetry_Setup& c, const float* x, std::size_t count,
                                                      float eta, float fwhm, bool half_sums,
                                                      const Asymmetric_PV_Columns& results) {
  Lane_Sums sums;
  for (std::size_t first = 0; first < count; first += Lanes) {
    const int points = static_cast<int>(std::min<std::size_t>(Lanes, count - first));
    axial_quadrature_lanes<true, EightExponentials>(c, x + first, points, eta, fwhm, sums);
    finish_lanes_into_columns(sums, c, half_sums, points, results, first);
  }
}

// The values alone from the lanes' sums (the division of finish_value, lane by lane).
[[gnu::always_inline]] inline void finish_lanes_values(const Lane_Sums& sums, const Axial_Asymmetry_Setup& c,
                                                       int points, float* values) {
  const float weight = c.sum_w_G;
  if (std::fabs(weight) <= 1.0e-6f) {
    for (int l = 0; l < points; ++l) values[l] = 0.0f;
    return;
  }
  const Lane_Floats value = sums.value / weight;
  for (int l = 0; l < points; ++l) values[l] = value[l];
}

// The values alone at the points x[0..count), Lanes points at a time.
template <bool EightExponentials = false>
[[gnu::always_inline]] inline void lanes_into_values(const Axial_Asymmetry_Setup& c, const float* x, std::size_t count,
                                                     float eta, float fwhm, float* values) {
  Lane_Sums sums;
  for (std::size_t first = 0; first < count; first += Lanes) {
    const int points = static_cast<int>(std::min<std::size_t>(Lanes, count - first));
    axial_quadrature_lanes<false, EightExponentials>(c, x + first, points, eta, fwhm, sums);
    finish_lanes_values(sums, c, points, values + first);
  }
}

// The several-point quadrature compiled for the base instruction set and, on x86-64, for AVX
// (eight lanes to a vector); the arithmetic of every lane is the same: no instruction set
// fuses a multiply and an add there.
using Lanes_Routine = void (*)(const Axial_Asymmetry_Setup&, const float*, int, float, float, Lane_Sums&);
using Values_Routine = void (*)(const Axial_Asymmetry_Setup&, const float*, std::size_t, float, float, float*);
using Columns_Routine = void (*)(const Axial_Asymmetry_Setup&, const float*, std::size_t, float, float, bool,
                                 const Asymmetric_PV_Columns&);
struct Lanes_Routines {
  Lanes_Routine derivatives;
  Values_Routine values;
  Columns_Routine columns;
};

void lanes_derivatives_base(const Axial_Asymmetry_Setup& c, const float* x, int points, float eta, float fwhm,
                            Lane_Sums& sums) {
  axial_quadrature_lanes<true>(c, x, points, eta, fwhm, sums);
}
void lanes_values_base(const Axial_Asymmetry_Setup& c, const float* x, std::size_t count, float eta, float fwhm,
                       float* values) {
  lanes_into_values(c, x, count, eta, fwhm, values);
}
void columns_base(const Axial_Asymmetry_Setup& c, const float* x, std::size_t count, float eta, float fwhm,
                  bool half_sums, const Asymmetric_PV_Columns& results) {
  lanes_into_columns(c, x, count, eta, fwhm, half_sums, results);
}

#if defined(__x86_64__)
[[gnu::target("avx")]] void lanes_derivatives_avx(const Axial_Asymmetry_Setup& c, const float* x, int points, float eta,
                                                  float fwhm, Lane_Sums& sums) {
  axial_quadrature_lanes<true>(c, x, points, eta, fwhm, sums);
}
[[gnu::target("avx")]] void lanes_values_avx(const Axial_Asymmetry_Setup& c, const float* x, std::size_t count,
                                             float eta, float fwhm, float* values) {
  lanes_into_values(c, x, count, eta, fwhm, values);
}
[[gnu::target("avx")]] void columns_avx(const Axial_Asymmetry_Setup& c, const float* x, std::size_t count, float eta,
                                        float fwhm, bool half_sums, const Asymmetric_PV_Columns& results) {
  lanes_into_columns(c, x, count, eta, fwhm, half_sums, results);
}
// With AVX2 and FMA the exponentials of the Gaussian are taken eight at a time too (the same
// bits as one at a time: only the exponential's own polynomial is fused).
[[gnu::target("avx2,fma")]] void lanes_derivatives_avx2(const Axial_Asymmetry_Setup& c, const float* x, int points,
                                                        float eta, float fwhm, Lane_Sums& sums) {
  axial_quadrature_lanes<true, true>(c, x, points, eta, fwhm, sums);
}
[[gnu::target("avx2,fma")]] void lanes_values_avx2(const Axial_Asymmetry_Setup& c, const float* x, std::size_t count,
                                                   float eta, float fwhm, float* values) {
  lanes_into_values<true>(c, x, count, eta, fwhm, values);
}
[[gnu::target("avx2,fma")]] void columns_avx2(const Axial_Asymmetry_Setup& c, const float* x, std::size_t count,
                                              float eta, float fwhm, bool half_sums,
                                              const Asymmetric_PV_Columns& results) {
  lanes_into_columns<true>(c, x, count, eta, fwhm, half_sums, results);
}
#endif

const Lanes_Routines& lanes_routines() {
#if defined(__x86_64__)
  static const Lanes_Routines routines = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")
                                             ? Lanes_Routines{lanes_derivatives_avx2, lanes_values_avx2, columns_avx2}
                                         : __builtin_cpu_supports("avx")
                                             ? Lanes_Routines{lanes_derivatives_avx, lanes_values_avx, columns_avx}
                                             : Lanes_Routines{lanes_derivatives_base, lanes_values_base, columns_base};
#else
  static const Lanes_Routines routines{lanes_derivatives_base, lanes_values_base, columns_base};
#endif
  return routines;
}

// The peak and its derivatives from the quadrature sums of a point.
Asymmetric_PV_Result finish_with_derivatives(const Axial_Sums& sums, bool half_sums) {
  Asymmetric_PV_Result r;
  // A vanishing weight sum (degenerate range) leaves nothing to average: all results 0.
  if (std::fabs(sums.weight) <= 1.0e-6f) return r;
  r.value = sums.value / sums.weight;
  r.d_two_theta0 = sums.d_x0 / sums.weight;
  r.d_fwhm = sums.d_fwhm / sums.weight;
  r.d_eta = sums.d_eta / sums.weight;

  // P = sum(w G R) / sum(w G) over abscissae that move with emin: its derivatives take the
  // normalisation's change and the move of the abscissae from the same quadrature sums.
  const float dP_dS = (sums.s - r.value * sums.norm_s) / sums.weight;
  const float dP_dD = (sums.d - r.value * sums.norm_d) / sums.weight;
  if (half_sums) {
    r.d_asym1 = 0.5f * (dP_dS + dP_dD);
    r.d_asym2 = 0.5f * (dP_dD - dP_dS);
  } else {
    r.d_asym1 = dP_dS;
    r.d_asym2 = dP_dD;
  }
  return r;
}

// finish_with_derivatives for the lanes' sums at once into records: the divisions of
// finish_lanes_into_columns, each lane's results then into its record. Writes the results of
// lanes 0 .. points - 1.
void finish_lanes_with_derivatives(const Lane_Sums& sums, const Axial_Asymmetry_Setup& c, bool half_sums, int points,
                                   Asymmetric_PV_Result* results) {
  std::array<float, Lanes> value, d_two_theta0, d_fwhm, d_eta, d_asym1, d_asym2;
  finish_lanes_into_columns(sums, c, half_sums, points, {value, d_two_theta0, d_fwhm, d_eta, d_asym1, d_asym2}, 0);
  for (int l = 0; l < points; ++l)
    results[l] = {value[l], d_two_theta0[l], d_fwhm[l], d_eta[l], d_asym1[l], d_asym2[l]};
}

// The peak alone from the quadrature sums of a point.
float finish_value(const Axial_Sums& sums) {
  return std::fabs(sums.weight) <= 1.0e-6f ? 0.0f : sums.value / sums.weight;
}

// Whether the peak is the symmetric pseudo-Voigt: no asymmetry, or too near 90 degrees for it.
bool symmetric_peak(bool use_asymmetry, float two_theta0) {
  return !use_asymmetry || std::fabs(two_theta0 - 90.0f) < 0.4f;
}

}  // namespace

void Init_Quadrature_Tables() {
  Quadrature_Nodes[0] = 0.0f;
  Quadrature_Weights[0] = 0.0f;
  for (std::size_t i = 0; i < Quadrature_Point_Counts.size(); ++i) {
    const int first = Quadrature_First_Index[i] + 1;
    gauss_legendre_positive_half(Quadrature_Point_Counts[i], &Quadrature_Nodes[first], &Quadrature_Weights[first]);
  }
  Quadrature_Tables_Ready = true;
}

void Calc_Gaussian_Peak(float x, float x0, float fwhm, float& d_x0, float& d_fwhm, float& value) {
  const Peak p = gaussian(x - x0, fwhm);
  d_x0 = p.d_x0;
  d_fwhm = p.d_fwhm;
  value = p.value;
}

void Calc_Lorentzian_Peak(float x, float x0, float fwhm, float& d_x0, float& d_fwhm, float& value) {
  const Peak p = lorentzian(x - x0, fwhm);
  d_x0 = p.d_x0;
  d_fwhm = p.d_fwhm;
  value = p.value;
}

void Calc_Pseudo_Voigt_Peak(float x, float x0, float eta, float fwhm, float& d_x0, float& d_fwhm, float& d_eta,
                            float& value) {
  const Peak p = pseudo_voigt(x - x0, eta, fwhm);
  d_x0 = p.d_x0;
  d_fwhm = p.d_fwhm;
  d_eta = p.d_eta;
  value = p.value;
}

float Calc_Axial_Weight_Integral(float psi, float two_theta0) {
  if (std::fabs(psi - two_theta0) < 1.0e-5f) return 0.5f * Pi;
  const float s0 = std::sin(two_theta0);
  const float s = std::sin(psi);
  const float a = std::min(1.0f, (s - s0 * s0) / std::fabs(s0 * (s - 1.0f)));
  const float b = std::max(-1.0f, -(s0 * s0 + s) / std::fabs(s0 * (s + 1.0f)));
  return 0.5f * (std::asin(a) - std::asin(b));
}

float Calc_Axial_Log_Integral(float psi) {
  const float s = std::sin(psi);
  return 0.25f * (std::log(std::fabs(1.0f + s)) - std::log(std::fabs(s - 1.0f)));
}

void Calc_Asymmetric_PV_With_Derivatives(float eta, float fwhm, float asym1, float asym2, float x, float two_theta0,
                                         float& d_two_theta0, float& d_fwhm, float& d_eta, float& d_asym1,
                                         float& d_asym2, float& value, bool use_asymmetry, bool sum_difference,
                                         Axial_Asymmetry_Setup& cache) {
  if (symmetric_peak(use_asymmetry, two_theta0)) {
    const Peak p = pseudo_voigt(x - two_theta0, eta, fwhm);
    value = p.value;
    d_two_theta0 = p.d_x0;
    d_fwhm = p.d_fwhm;
    d_eta = p.d_eta;
    d_asym1 = 0.0f;
    d_asym2 = 0.0f;
    return;
  }
  const bool half_sums = sum_difference || asym2 < 1.0e-6f;
  ensure_set_up(cache, two_theta0, asym1, asym2, half_sums);
  const Asymmetric_PV_Result r = finish_with_derivatives(axial_quadrature<true>(cache, x, eta, fwhm), half_sums);
  value = r.value;
  d_two_theta0 = r.d_two_theta0;
  d_fwhm = r.d_fwhm;
  d_eta = r.d_eta;
  d_asym1 = r.d_asym1;
  d_asym2 = r.d_asym2;
}

void Calc_Asymmetric_PV_Points(float eta, float fwhm, float asym1, float asym2, std::span<const float> x,
                               float two_theta0, bool use_asymmetry, bool sum_difference, Axial_Asymmetry_Setup& cache,
                               std::span<Asymmetric_PV_Result> results) {
  const std::size_t count = std::min(x.size(), results.size());
  if (count == 0) return;
  if (symmetric_peak(use_asymmetry, two_theta0)) {
    for (std::size_t i = 0; i < count; ++i) {
      const Peak p = pseudo_voigt(x[i] - two_theta0, eta, fwhm);
      results[i] = {p.value, p.d_x0, p.d_fwhm, p.d_eta, 0.0f, 0.0f};
    }
    return;
  }
  const bool half_sums = sum_difference || asym2 < 1.0e-6f;
  ensure_set_up(cache, two_theta0, asym1, asym2, half_sums);
  const Lanes_Routine quadrature = lanes_routines().derivatives;
  Lane_Sums sums;
  for (std::size_t first = 0; first < count; first += Lanes) {
    const int points = static_cast<int>(std::min<std::size_t>(Lanes, count - first));
    quadrature(cache, x.data() + first, points, eta, fwhm, sums);
    finish_lanes_with_derivatives(sums, cache, half_sums, points, results.data() + first);
  }
}

void Calc_Asymmetric_PV_Points(float eta, float fwhm, float asym1, float asym2, std::span<const float> x,
                               float two_theta0, bool use_asymmetry, bool sum_difference, Axial_Asymmetry_Setup& cache,
                               const Asymmetric_PV_Columns& results) {
  std::size_t count = x.size();
  for (std::span<float> column :
       {results.value, results.d_two_theta0, results.d_fwhm, results.d_eta, results.d_asym1, results.d_asym2})
    count = std::min(count, column.size());
  if (count == 0) return;
  if (symmetric_peak(use_asymmetry, two_theta0)) {
    for (std::size_t i = 0; i < count; ++i) {
      const Peak p = pseudo_voigt(x[i] - two_theta0, eta, fwhm);
      results.value[i] = p.value;
      results.d_two_theta0[i] = p.d_x0;
      results.d_fwhm[i] = p.d_fwhm;
      results.d_eta[i] = p.d_eta;
      results.d_asym1[i] = results.d_asym2[i] = 0.0f;
    }
    return;
  }
  const bool half_sums = sum_difference || asym2 < 1.0e-6f;
  ensure_set_up(cache, two_theta0, asym1, asym2, half_sums);
  lanes_routines().columns(cache, x.data(), count, eta, fwhm, half_sums, results);
}

void Calc_Asymmetric_PV_Values(float eta, float fwhm, float asym1, float asym2, std::span<const float> x,
                               float two_theta0, bool use_asymmetry, bool sum_difference, Axial_Asymmetry_Setup& cache,
                               std::span<float> values) {
  const std::size_t count = std::min(x.size(), values.size());
  if (count == 0) return;
  if (symmetric_peak(use_asymmetry, two_theta0)) {
    for (std::size_t i = 0; i < count; ++i) values[i] = pseudo_voigt_value(x[i] - two_theta0, eta, fwhm);
    return;
  }
  ensure_set_up(cache, two_theta0, asym1, asym2, sum_difference || asym2 < 1.0e-6f);
  lanes_routines().values(cache, x.data(), count, eta, fwhm, values.data());
}

void Calc_Asymmetric_PV_With_Derivatives(float eta, float fwhm, float asym1, float asym2, float x, float two_theta0,
                                         float& d_two_theta0, float& d_fwhm, float& d_eta, float& d_asym1,
                                         float& d_asym2, float& value, bool use_asymmetry, bool sum_difference) {
  Calc_Asymmetric_PV_With_Derivatives(eta, fwhm, asym1, asym2, x, two_theta0, d_two_theta0, d_fwhm, d_eta, d_asym1,
                                      d_asym2, value, use_asymmetry, sum_difference, Axial_Asymmetry_Cache);
}

float Calc_Asymmetric_PV_Value(float eta, float fwhm, float asym1, float asym2, float x, float two_theta0,
                               bool use_asymmetry, bool sum_difference, Axial_Asymmetry_Setup& cache) {
  if (symmetric_peak(use_asymmetry, two_theta0)) return pseudo_voigt_value(x - two_theta0, eta, fwhm);
  ensure_set_up(cache, two_theta0, asym1, asym2, sum_difference || asym2 < 1.0e-6f);
  return finish_value(axial_quadrature<false>(cache, x, eta, fwhm));
}

void Calc_Asymmetric_PV_Profile(std::span<const float> x, std::span<float> values, float two_theta0, float eta,
                                float fwhm, float asym1, float asym2) {
  const std::size_t n = std::min(x.size(), values.size());
  if (n == 0) return;
  if (std::fabs(asym1) + std::fabs(asym2) < 1.0e-5f || std::fabs(two_theta0 - 90.0f) < 0.4f) {
    for (std::size_t i = 0; i < n; ++i) values[i] = pseudo_voigt_value(x[i] - two_theta0, eta, fwhm);
    return;
  }
  Calc_Asymmetric_PV_Values(eta, fwhm, asym1, asym2, x.first(n), two_theta0, true, asym2 < 1.0e-5f,
                            Axial_Asymmetry_Cache, values.first(n));
}

}  // namespace quellix::profiles
