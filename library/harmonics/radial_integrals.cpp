// Slater-Bessel radial integrals and spherical Bessel functions.
#include "harmonics/radial_integrals.h"

#include <algorithm>
#include <cmath>

#include "math/bessel_and_error_functions.h"

namespace quellix::harmonics {
namespace {

// base^e for e >= 0 by repeated squaring, in single precision (std::pow would widen to double).
float Power(float base, int e) {
  float result = 1.0f;
  while (e > 0) {
    if (e & 1) result *= base;
    base *= base;
    e >>= 1;
  }
  return result;
}

// Orders beyond which the searches do not go (far past any argument the recurrence can serve).
constexpr double Highest_Search_Order = 1.0e9;

// The secant search for the order s with E(s, a) = target, from s0 and s0 + 5. A step that
// is not finite ends the search at the last order reached, and orders are held to
// 1..Highest_Search_Order, so that a degenerate argument (a = 0) gives an order rather than
// an undefined conversion.
int Secant_Order(double a, double s0_real, double target) {
  int s0 = s0_real >= 1.0 ? static_cast<int>(std::min(s0_real, Highest_Search_Order)) : 1;
  double f0 = Bessel_Envelope_Exponent(s0, a) - target;
  int s1 = s0 + 5;
  double f1 = Bessel_Envelope_Exponent(s1, a) - target;
  int s = s1;
  for (int step = 0; step < 20; ++step) {
    const double next = s1 - (s1 - s0) / (1.0 - f0 / f1);
    if (!std::isfinite(next)) break;
    s = static_cast<int>(std::clamp(next, 1.0, Highest_Search_Order));
    if (s == s1) break;
    s0 = s1;
    f0 = f1;
    s1 = s;
    f1 = Bessel_Envelope_Exponent(s, a) - target;
  }
  return s;
}

// Beyond this |x| the backward recurrence, which starts near 1.1 |x|, would take too long;
// there the orders below |x| are carried upward, which is stable in that range.
constexpr double Upward_Argument = 1.0e7;

// Scale applied when the backward recurrence's values grow past Rescale_Above.
constexpr double Rescale_Above = 1.0e250;
constexpr double Rescale_By = 1.0e-250;

}  // namespace

float Integral_Slater_Bessel(int n, int l, float alpha, float k) {
  if (n < -1 || l < 0 || l > n + 1) return 0.0f;
  const float d = alpha * alpha + k * k;
  if (!(d > 0.0f)) return 0.0f;  // the integral diverges for alpha = k = 0
  const float q = Power(2.0f * k / d, l);
  float lower;  // I(l + 1)
  float upper;  // I(l + 2)
  if (l <= 12) {
    const float lf = static_cast<float>(math::Factorial_Integer(l));
    lower = lf * q / d;
    upper = static_cast<float>(2 * l + 2) * lf * q * alpha / d / d;
  } else {
    // l! no longer fits a 32-bit integer: form l! q in double, where neither part overflows.
    const float lfq = static_cast<float>(math::Factorial_Real_Dp(l) * std::pow(static_cast<double>(2.0f * k / d), l));
    lower = lfq / d;
    upper = static_cast<float>(2 * l + 2) * lfq * alpha / d / d;
  }
  if (l == n + 1) return lower;
  if (l == n) return upper;
  // I(p + 1) = (2 alpha p I(p) - (p + l)(p - l - 1) I(p - 1)) / D, integrating by parts in r.
  for (int p = l + 2; p <= n + 1; ++p) {
    const float next =
        (2.0f * alpha * static_cast<float>(p) * upper - static_cast<float>((p + l) * (p - l - 1)) * lower) / d;
    lower = upper;
    upper = next;
  }
  return upper;
}

double Integral_Slater_Bessel_Dp(int n, int l, double alpha, double k) {
  if (n < -1 || l < 0 || l > n + 1) return 0.0;
  const double d = alpha * alpha + k * k;
  if (!(d > 0.0)) return 0.0;
  const double lfq = math::Factorial_Real_Dp(l) * std::pow(2.0 * k / d, l);
  double lower = lfq / d;                                               // I(l + 1)
  double upper = static_cast<double>(2 * l + 2) * lfq * alpha / d / d;  // I(l + 2)
  if (l == n + 1) return lower;
  if (l == n) return upper;
  for (int p = l + 2; p <= n + 1; ++p) {
    const double next = (2.0 * alpha * p * upper - static_cast<double>((p + l) * (p - l - 1)) * lower) / d;
    lower = upper;
    upper = next;
  }
  return upper;
}

double Bessel_Envelope_Exponent(int n, double x) { return 0.5 * std::log10(6.28 * n) - n * std::log10(1.36 * x / n); }

int Start_Order_For_Magnitude(double x, int mp) {
  const double a = std::fabs(x);
  return Secant_Order(a, std::floor(1.1 * a) + 1.0, mp);
}

int Start_Order_For_Precision(double x, int n, int mp) {
  const double a = std::fabs(x);
  const double h = 0.5 * mp;
  const double e = Bessel_Envelope_Exponent(n, a);
  if (e <= h) return Secant_Order(a, std::floor(1.1 * a) + 1.0, mp) + 10;
  return Secant_Order(a, n, h + e) + 10;
}

void Get_Spherical_Bessel_Functions(int n, double x, int& nm, std::span<double> sj, std::span<double> dj) {
  // Orders beyond the room of either array are not computed.
  const long long room = static_cast<long long>(std::min(sj.size(), dj.size())) - 1;
  if (n > room) n = static_cast<int>(room);
  nm = n;
  if (n < 0) return;
  if (std::fabs(x) <= 1.0e-30) {
    std::fill(sj.begin(), sj.begin() + n + 1, 0.0);
    std::fill(dj.begin(), dj.begin() + n + 1, 0.0);
    sj[0] = 1.0;
    if (n >= 1) dj[1] = 1.0 / 3.0;
    return;
  }
  const double sa = std::sin(x) / x;
  const double sb = (sa - std::cos(x)) / x;
  sj[0] = sa;
  if (n >= 1) sj[1] = sb;
  if (n >= 2 && std::fabs(x) > Upward_Argument && n < std::fabs(x)) {
    for (int k = 1; k < n; ++k) sj[k + 1] = (2.0 * k + 1.0) * sj[k] / x - sj[k - 1];
  } else if (n >= 2) {
    int m = Start_Order_For_Magnitude(x, 200);
    if (m < n) {
      nm = m;  // the orders above m lie below 1e-200
    } else {
      m = Start_Order_For_Precision(x, n, 15);
    }
    // Backward recurrence j_k = (2k + 3)/x j_(k+1) - j_(k+2) from an arbitrary small start,
    // rescaled on the way when it grows towards overflow (very small |x|).
    double f0 = 0.0, f1 = 1.0e-100, at0 = 0.0, at1 = 0.0;
    for (int k = m; k >= 0; --k) {
      const double f = (2.0 * k + 3.0) * f1 / x - f0;
      if (k <= nm) sj[k] = f;
      if (k == 1) at1 = f;
      if (k == 0) at0 = f;
      f0 = f1;
      f1 = f;
      if (std::fabs(f1) > Rescale_Above) {
        f0 *= Rescale_By;
        f1 *= Rescale_By;
        at0 *= Rescale_By;
        at1 *= Rescale_By;
        for (int i = std::max(k, 0); i <= nm; ++i) sj[i] *= Rescale_By;
      }
    }
    const double cs = std::fabs(sa) > std::fabs(sb) ? sa / at0 : sb / at1;
    for (int k = 0; k <= nm; ++k) sj[k] *= cs;
  }
  dj[0] = (std::cos(x) - std::sin(x) / x) / x;
  for (int k = 1; k <= nm; ++k) dj[k] = sj[k - 1] - (k + 1.0) * sj[k] / x;
}

}  // namespace quellix::harmonics
