// Bessel functions J0, J1, Jn, the error function and factorials.
//
// J0 and J1 use the classic rational approximations on |x| < 8 and the Hankel asymptotic
// form with polynomial corrections beyond; erf uses rational approximations on |x| <= 0.5,
// (0.5, 4] and (4, 5.8) of the kind Cody published for the error function.
#include "math/bessel_and_error_functions.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace quellix::math {

namespace {

// J0 or J1 of a >= 8 by the asymptotic form sqrt(2/(pi a)) (P cos w - z Q sin w), where
// z = 8/a, w = a - phase; the argument reductions are in single precision.
template <class Pfun, class Qfun>
float Bessel_Asymptotic(float a, float phase, Pfun p1, Qfun q1) {
  const float z = 8.0f / a;
  const float w = a - phase;
  const double y = static_cast<double>(z * z);
  const float s = std::sin(w);
  const float c = std::cos(w);
  const float amplitude = std::sqrt(0.63661975f / a);
  return static_cast<float>(amplitude * (c * p1(y) - z * s * q1(y)));
}

float J0_Of(float x) {
  const float a = std::abs(x);
  if (a < 1.0e-5f) return 1.0f;
  if (a < 8.0f) {
    const double y = static_cast<double>(x * x);
    const double p =
        57568490574.0 +
        y * (-13362590354.0 + y * (651619640.7 + y * (-11214424.18 + y * (77392.33017 + y * (-184.9052456)))));
    const double q = 57568490411.0 + y * (1029532985.0 + y * (9494680.718 + y * (59272.64853 + y * (267.8532712 + y))));
    return static_cast<float>(p / q);
  }
  return Bessel_Asymptotic(
      a, 0.7853982f,
      [](double y) {
        return 1.0 + y * (-0.001098628627 + y * (2.734510407e-5 + y * (-2.073370639e-6 + y * 2.093887211e-7)));
      },
      [](double y) {
        return -0.01562499995 +
               y * (0.0001430488765 + y * (-6.911147651e-6 + y * (7.621095161e-7 + y * (-9.34945152e-8))));
      });
}

float J1_Of(float x) {
  const float a = std::abs(x);
  if (a < 1.0e-5f) return 0.0f;
  if (a < 8.0f) {
    const double y = static_cast<double>(x * x);
    const double p =
        72362614232.0 +
        y * (-7895059235.0 + y * (242396853.1 + y * (-2972611.439 + y * (15704.4826 + y * (-30.16036606)))));
    const double q =
        144725228442.0 + y * (2300535178.0 + y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y))));
    return static_cast<float>(x * p / q);
  }
  const float value = Bessel_Asymptotic(
      a, 2.3561945f,
      [](double y) {
        return 1.0 + y * (0.00183105 + y * (-3.516396496e-5 + y * (2.457520174e-6 + y * (-2.40337019e-7))));
      },
      [](double y) {
        return 0.04687499995 + y * (-0.0002002690873 + y * (8.449199096e-6 + y * (-8.8228987e-7 + y * 1.05787412e-7)));
      });
  return x < 0.0f ? -value : value;
}

// Below this magnitude Jn (n >= 2) is its power series (a/2)^n/n! (1 - (a/2)^2/(n+1)) to
// single precision; the downward recurrence, whose steps grow like 2j/a, would overflow there.
constexpr float Jn_Series_Limit = 1.0e-5f;

float Jn_Series(int n, float a) {
  const double h = 0.5 * static_cast<double>(a);
  double term = 1.0;
  for (int k = 1; k <= n; ++k) term *= h / k;  // underflows to 0 gracefully
  return static_cast<float>(term * (1.0 - h * h / (n + 1)));
}

// Jn(a) for n >= 2, a > 0.
float Jn_Positive(int n, float a) {
  if (a < Jn_Series_Limit) return Jn_Series(n, a);
  const float t = 2.0f / a;
  if (a > static_cast<float>(n)) {
    // Upward recurrence J(j+1) = (2j/a) J(j) - J(j-1), stable while j < a.
    float b0 = J0_Of(a);
    float b1 = J1_Of(a);
    for (int j = 1; j < n; ++j) {
      const float b2 = static_cast<float>(j) * t * b1 - b0;
      b0 = b1;
      b1 = b2;
    }
    return b1;
  }
  // Miller's downward recurrence from an even order well above n, normalised by the sum
  // J0 + 2 (J2 + J4 + ...) = 1.
  // The starting order is formed in 64 bits: it exceeds n by about sqrt(40 n).
  const long long m = 2 * ((n + static_cast<long long>(std::sqrt(40.0f * static_cast<float>(n)))) / 2);
  float b = 1.0f, bp = 0.0f, v = 0.0f, s = 0.0f;
  bool even = false;
  for (long long j = m; j >= 1; --j) {
    const float bm = static_cast<float>(j) * t * b - bp;
    bp = b;
    b = bm;
    if (std::abs(b) > 1.0e10f) {
      b *= 1.0e-10f;
      bp *= 1.0e-10f;
      v *= 1.0e-10f;
      s *= 1.0e-10f;
    }
    if (even) s += b;
    even = !even;
    if (j == n) v = bp;
  }
  s = 2.0f * s - b;
  return v / s;
}

}  // namespace

float Bessel_J0(float x) { return J0_Of(x); }

float Bessel_J1(float x) { return J1_Of(x); }

float Bessel_Jn(int n, float x) {
  if (n < 0) {
    // J(-n) = (-1)^n J(n). The order -2^31 has no 32-bit negation; its value comes from the
    // recurrence J(m+1) = (2m/x) J(m) - J(m-1) with m = 2^31 - 1.
    if (n == std::numeric_limits<int>::min()) {
      if (x == 0.0f) return 0.0f;
      const int m = std::numeric_limits<int>::max();
      return static_cast<float>(2.0 * m / x * Bessel_Jn(m, x) - Bessel_Jn(m - 1, x));
    }
    const float value = Bessel_Jn(-n, x);
    return (n % 2 != 0) ? -value : value;
  }
  if (n == 0) return J0_Of(x);
  if (n == 1) return J1_Of(x);
  const float a = std::abs(x);
  if (a == 0.0f) return 0.0f;
  const float value = Jn_Positive(n, a);
  return (x < 0.0f && n % 2 != 0) ? -value : value;
}

float Compute_Erf(float x) {
  const float a = std::abs(x);
  const float y = x * x;
  if (a <= 0.5f) {
    const double yd = y;
    const double num =
        1.128379167095513 +
        yd * (0.0479137145607681 + yd * (0.0323076579225834 + yd * (-0.00133733772997339 + yd * 7.7105849500132e-5)));
    const double den = 1.0 + yd * (0.375795757275549 + yd * (0.0538971687740286 + yd * 0.00301048631703895));
    return x * (static_cast<float>(num) / static_cast<float>(den));
  }
  if (a >= 5.8f) return x >= 0.0f ? 1.0f : -1.0f;
  float q;
  if (a <= 4.0f) {
    const double ad = a;
    const double num =
        300.459261020162 +
        ad * (451.918953711873 +
              ad * (339.320816734344 +
                    ad * (152.98928504694 +
                          ad * (43.1622272220567 +
                                ad * (7.21175825088309 + ad * (0.564195517478974 + ad * (-1.36864857382717e-7)))))));
    const double den =
        300.459260956983 +
        ad * (790.950925327898 +
              ad * (931.35409485061 +
                    ad * (638.980264465631 +
                          ad * (277.585444743988 + ad * (77.0001529352295 + ad * (12.7827273196294 + ad))))));
    q = static_cast<float>(std::exp(-y) * num / den);
  } else {
    const double yd = y;
    const double u = 1.0 / yd;
    const double r =
        (0.282094791773523 +
         u * (4.6580782871847 + u * (21.3688200555087 + u * (26.2370141675169 + u * 2.10144126479064)))) /
        (yd * (1.0 + u * (18.0124575948747 + u * (99.0191814623914 + u * (187.11481179959 + u * 94.153775055546)))));
    q = static_cast<float>(std::exp(-y) * (0.5641896f - r) / a);
  }
  return x >= 0.0f ? 1.0f - q : q - 1.0f;
}

int Factorial_Integer(int n) {
  if (n > 12) return 0;  // 13! does not fit in 32 bits
  int f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

float Factorial_Real(int n) {
  float f = 1.0f;
  for (int i = 2; i <= n; ++i) f *= static_cast<float>(i);
  return f;
}

double Factorial_Real_Dp(int n) {
  double f = 1.0;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

}  // namespace quellix::math
