// Associated Legendre functions and normalised real spherical harmonics.
#include "harmonics/spherical_harmonics.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>

#include "math/trigonometry.h"

namespace quellix::harmonics {
namespace {

constexpr double Pi = std::numbers::pi;

// P_l^m(x) by the upward recurrence in l from P_m^m and P_{m+1}^m, all in single precision.
// The unnormalised function overflows single precision once (2m-1)!! does, near m = 30.
float Legendre_Single(int l, int m, float x) {
  if (m < 0 || m > l || std::fabs(x) > 1.0f) return 0.0f;
  float pmm = 1.0f;
  if (m > 0) {
    const float s = std::sqrt((1.0f - x) * (1.0f + x));
    float f = 1.0f;
    for (int i = 0; i < m; ++i) {
      pmm = -pmm * s * f;
      f += 2.0f;
    }
  }
  if (l == m) return pmm;
  float pmm1 = x * static_cast<float>(2 * m + 1) * pmm;
  if (l == m + 1) return pmm1;
  float pll = 0.0f;
  for (int ll = m + 2; ll <= l; ++ll) {
    pll =
        (x * pmm1 * static_cast<float>(2 * ll - 1) - static_cast<float>(ll + m - 1) * pmm) / static_cast<float>(ll - m);
    pmm = pmm1;
    pmm1 = pll;
  }
  return pll;
}

// sqrt((2l+1)/(4 pi) (l-m)!/(l+m)!) P_l^m(x) in double precision, by the recurrence of the
// normalised functions, which stays within range for every order (only used where the single
// precision recurrence or the normalisation factor leaves the range of a single).
double Legendre_Normalised(int l, int m, double x) {
  const double s = std::sqrt((1.0 - x) * (1.0 + x));
  double pmm = 1.0;
  for (int i = 1; i <= m; ++i) pmm *= -s * std::sqrt((2.0 * i - 1.0) / (2.0 * i));
  pmm *= std::sqrt((2.0 * m + 1.0) / (4.0 * Pi));
  if (l == m) return pmm;
  double pmm1 = x * std::sqrt(2.0 * m + 3.0) * pmm;
  double previous_a = std::sqrt(2.0 * m + 3.0);
  for (int ll = m + 2; ll <= l; ++ll) {
    const double a = std::sqrt((4.0 * ll * ll - 1.0) / (static_cast<double>(ll) * ll - static_cast<double>(m) * m));
    const double pll = a * (x * pmm1 - pmm / previous_a);
    pmm = pmm1;
    pmm1 = pll;
    previous_a = a;
  }
  return pmm1;
}

// (2l+1)(l-m)!/(l+m)! for 0 <= m <= l, by 2m divisions rather than factorials.
double Order_Ratio(int l, int m) {
  double h = 2.0 * l + 1.0;
  for (int k = l - m + 1; k <= l + m; ++k) h /= static_cast<double>(k);
  return h;
}

// The harmonic t * P * N, or, when the single-precision product overflows or N falls below
// the normal range of a single (orders near 30 and above), the same harmonic from the
// normalised recurrence.
float Combine(int l, int m, float z, float t, double n_factor) {
  const float p_lm = Legendre_Single(l, m, z);
  const float tp = t * p_lm;
  if (std::isfinite(tp) && static_cast<float>(n_factor) >= FLT_MIN) {
    return static_cast<float>(static_cast<double>(tp) * n_factor);
  }
  const double scale = m == 0 ? 1.0 : std::numbers::sqrt2;
  return static_cast<float>(static_cast<double>(t) * scale * Legendre_Normalised(l, m, z));
}

}  // namespace

float Get_Assoc_Legendre(int l, int m, float x) {
  const float value = Legendre_Single(l, m, x);
  if (std::isfinite(value)) return value;
  // The single-precision recurrence overflowed: take the value from the normalised function
  // and its factor in logarithms, so that a value beyond the range of a single comes back as
  // an infinity of the right sign rather than as a NaN.
  const double q = Legendre_Normalised(l, m, x);
  if (q == 0.0) return 0.0f;
  const double log_size = std::log(std::fabs(q)) - 0.5 * std::log((2.0 * l + 1.0) / (4.0 * Pi)) +
                          0.5 * (std::lgamma(l + m + 1.0) - std::lgamma(l - m + 1.0));
  const double size = log_size > std::log(std::numeric_limits<double>::max()) ? std::numeric_limits<double>::infinity()
                                                                              : std::exp(log_size);
  return static_cast<float>(std::copysign(size, q));
}

float Get_Real_Spherical_Harmonic(int l, int m, int p, const Vec3f& v) {
  // Y_00 as the constant the callers have always received, one unit in the last place below
  // the single nearest 1/sqrt(4 pi).
  if (l == 0 && m == 0) return 0.28209478f;
  if (m < 0 || m > l) return 0.0f;
  float x = v[0], y = v[1], z = v[2];
  float r2 = x * x + y * y + z * z;
  if (std::isinf(r2)) {
    // Components so large that the squares overflow: scale first, the direction is the same.
    const float big = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
    x /= big;
    y /= big;
    z /= big;
    r2 = x * x + y * y + z * z;
  }
  if (std::fabs(r2 - 1.0f) > 2.0e-5f) {
    if (!(r2 > 1.0e-5f)) return 0.0f;
    const float r = std::sqrt(r2);
    x /= r;
    y /= r;
    z /= r;
  }
  // A near-unit vector is used as it is, and rounding can leave |z| a little above 1, where
  // the Legendre function would give 0: z is cos(theta), so it is held to [-1, 1].
  z = std::clamp(z, -1.0f, 1.0f);
  float phi = 0.0f;
  if (!(std::fabs(1.0f - z) < 1.0e-5f || std::fabs(1.0f + z) < 1.0e-5f)) phi = std::atan2(y, x);
  const float mphi = static_cast<float>(m) * phi;
  const float t = p > 0 ? std::cos(mphi) : std::sin(mphi);
  // 2 sqrt(pi) and sqrt(pi) held to single precision, as the harmonics have always used them.
  const double h = Order_Ratio(l, m);
  const double n_factor = m == 0 ? std::sqrt(h) / static_cast<double>(static_cast<float>(2.0 * std::sqrt(Pi)))
                                 : std::sqrt(h / 2.0) / static_cast<double>(static_cast<float>(std::sqrt(Pi)));
  return Combine(l, m, z, t, n_factor);
}

float Get_Real_Spherical_Harmonic_Angles(int l, int m, int p, float theta, float phi) {
  if (m < 0 || m > l) return 0.0f;
  const float z = static_cast<float>(std::cos(static_cast<double>(theta) * math::Radians_Per_Degree));
  const double angle = static_cast<double>(static_cast<float>(m) * phi) * math::Radians_Per_Degree;
  const float t = static_cast<float>(p > 0 ? std::cos(angle) : std::sin(angle));
  const double h = Order_Ratio(l, m);
  const double n_factor = m == 0 ? std::sqrt(h / (4.0 * Pi)) : std::sqrt(h / (2.0 * Pi));
  return Combine(l, m, z, t, n_factor);
}

float Get_Harmonic_Density_Norm(int l, int m, int p, const Vec3f& v) {
  if (l < 0 || m < 0 || l > 10 || m > 10 || m > l) return 0.0f;
  const float y = Get_Real_Spherical_Harmonic(l, m, p, v);
  const double factor = Harmonic_Density_Norm_Table[l][m][p > 0 ? 0 : 1];
  return static_cast<float>(static_cast<double>(y) * factor);
}

}  // namespace quellix::harmonics
