// Debye functions.
//
// Orders 1 to 4 follow ACM Algorithm 757 (A. J. MacLeod, ACM Trans. Math. Software 22 (1996)
// 288-301): on [0, 4] D_k(x) + k x/(2(k+1)) is a Chebyshev series in x^2/8 - 1; beyond 4,
// D_k(x) = k! zeta(k+1) k / x^k - k sum_{i>=1} e^{-ix} (...), summed until the exponential
// terms underflow. The constants below are those of that algorithm for IEEE double precision.
#include "math/debye.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "math/debye_chebyshev_tables.h"
#include "math/math_state.h"

namespace quellix::math {

namespace {

constexpr double Two_Pi = 6.283185307179586;
// The coefficients used run up to the last one above eps/100.
constexpr double Coefficient_Cutoff = 2.2204460492503131e-18;
// Below sqrt(8 eps) the first terms of the Taylor series are exact.
constexpr double Small_Argument = 4.2146848510894035e-8;
// Above -ln(2 eps) one exponential term suffices; above -ln(smallest normal) none is left.
constexpr double One_Term_Limit = 35.350506208557213;
constexpr double Underflow_Limit = 708.39641853226408;

// B_2, B_4, ..., B_24.
constexpr std::array<double, 12> Bernoulli = {
    1.0 / 6.0, -1.0 / 30.0,     1.0 / 42.0,      -1.0 / 30.0,       5.0 / 66.0,       -691.0 / 2730.0,
    7.0 / 6.0, -3617.0 / 510.0, 43867.0 / 798.0, -174611.0 / 330.0, 854513.0 / 138.0, -236364091.0 / 2730.0};

// Up to this |x| the 12-term series is exact to double precision: its first omitted term is
// about 2 zeta(26) (x / 2 pi)^26, below 1e-16 here.
constexpr double Series_Limit = 1.5;

double Fail(std::string_view message) {
  Set_Math_Error(message);
  return 0.0;
}

// Highest coefficient index above the cut-off, found by scanning down from 18.
int Highest_Index(const std::array<double, 19>& a) {
  int n = 18;
  while (n > 0 && std::abs(a[n]) <= Coefficient_Cutoff) --n;
  return n;
}

double Power_Series(int n, double x) {
  double sum = 0.0;
  double factorial = 1.0;
  for (int k = 1; k <= 12; ++k) {
    factorial *= static_cast<double>(2 * k - 1) * (2 * k);
    sum += Bernoulli[k - 1] * std::pow(x, 2 * k) / (static_cast<double>(n + 2 * k) * factorial);
  }
  return 1.0 - x * n / (2.0 * n + 2.0) + n * sum;
}

// Nodes and weights of the 20-point Gauss-Legendre rule on [-1, 1], by Newton's method on
// the Legendre polynomial.
struct Gauss_Rule {
  static constexpr int Points = 20;
  std::array<double, Points> node{};
  std::array<double, Points> weight{};
  Gauss_Rule() {
    const double pi = 3.141592653589793;
    for (int i = 0; i < Points; ++i) {
      double z = std::cos(pi * (i + 0.75) / (Points + 0.5));
      double derivative = 1.0;
      for (int iteration = 0; iteration < 100; ++iteration) {
        double p0 = 1.0, p1 = 0.0;
        for (int j = 1; j <= Points; ++j) {
          const double p2 = p1;
          p1 = p0;
          p0 = ((2.0 * j - 1.0) * z * p1 - (j - 1.0) * p2) / j;
        }
        derivative = Points * (z * p0 - p1) / (z * z - 1.0);
        const double step = p0 / derivative;
        z -= step;
        if (std::abs(step) < 1.0e-16) break;
      }
      node[i] = z;
      weight[i] = 2.0 / ((1.0 - z * z) * derivative * derivative);
    }
  }
};

// D_n(a) for a > 0 as n * integral_0^a (t/a)^n / (e^t - 1) dt, by composite Gauss-Legendre
// quadrature. The integrand is analytic within 2 pi of the real axis; panels are narrowed
// for high orders, whose (t/a)^n rises steeply towards t = a, and the stretch where
// (t/a)^n < e^-700 is left out.
double Quadrature(int n, double a) {
  static const Gauss_Rule rule;
  const double order = n;
  const double lower = order > 700.0 ? a * (1.0 - 700.0 / order) : 0.0;
  const double width = std::min(0.5, 10.0 * a / order);
  const int panels = std::max(1, static_cast<int>(std::ceil((a - lower) / width)));
  const double h = (a - lower) / panels;
  // The nodes are placed by their distance s = a - t from the upper end, and (t/a)^n is
  // formed as exp(n log1p(-s/a)): for high orders a relative error eps in t/a would become
  // n eps in the integrand.
  double sum = 0.0;
  for (int p = 0; p < panels; ++p) {
    const double middle = panels - p - 0.5;  // panel centre, in widths below a
    for (int i = 0; i < Gauss_Rule::Points; ++i) {
      const double s = h * (middle - 0.5 * rule.node[i]);
      sum += rule.weight[i] * std::exp(order * std::log1p(-s / a)) / std::expm1(a - s);
    }
  }
  return order * 0.5 * h * sum;
}

// The constants and forms of one order of the expansions for x > 4.
struct Order_Form {
  double zero_limit;  // above it the value underflows to 0 (infinity for order 1)
  double (*leading)(double x);
  double (*one_term)(double x);          // S(x)
  double (*term)(double xk, double rk);  // T(xk, rk)
  double (*small)(double x);             // below Small_Argument
  double linear;                         // coefficient of the linear term
};

const std::array<Order_Form, 4> Forms = {{
    {std::numeric_limits<double>::infinity(), [](double x) { return 1.0 / (0.60792710185402665 * x); },
     [](double x) { return 1.0 + 1.0 / x; }, [](double xk, double rk) { return (1.0 + 1.0 / xk) / rk; },
     [](double x) { return ((x - 9.0) * x + 36.0) / 36.0; }, 0.25},
    {1.4700100144297856e154, [](double x) { return 4.8082276126383769 / (x * x); },
     [](double x) { return ((x + 2.0) * x + 2.0) / (x * x); },
     [](double xk, double rk) { return (1.0 + 2.0 / xk + 2.0 / (xk * xk)) / rk; },
     [](double x) { return ((x - 8.0) * x + 24.0) / 24.0; }, 1.0 / 3.0},
    {9.5666896418644089e102, [](double x) { return 1.0 / (0.051329911273421673 * x * x * x); },
     [](double x) { return (((x + 3.0) * x + 6.0) * x + 6.0) / (x * x * x); },
     [](double xk, double rk) { return (((6.0 / xk + 6.0) / xk + 3.0) / xk + 1.0) / rk; },
     [](double x) { return ((x - 7.5) * x + 20.0) / 20.0; }, 0.375},
    {2.5862400047479688e77, [](double x) { return 99.545064493763519 / (x * x * x * x); },
     [](double x) { return ((((x + 4.0) * x + 12.0) * x + 24.0) * x + 24.0) / (x * x * x * x); },
     [](double xk, double rk) { return ((((24.0 / xk + 24.0) / xk + 12.0) / xk + 4.0) / xk + 1.0) / rk; },
     [](double x) { return ((2.5 * x - 18.0) * x + 45.0) / 45.0; }, 0.4},
}};

double Debye_Order(int k, double x) {
  if (x < 0.0) return Fail("DEBYE" + std::to_string(k) + " doesn't work with negative Argument");
  const Order_Form& form = Forms[k - 1];
  if (x <= 4.0) {
    if (x < Small_Argument) return form.small(x);
    const auto& a = Debye_Chebyshev_Coefficients[k - 1];
    const double t = ((x * x / 8.0) - 0.5) - 0.5;
    return Evaluate_Chebyshev_Series(Highest_Index(a), a, t) - form.linear * x;
  }
  if (x > form.zero_limit) return 0.0;
  const double leading = form.leading(x);
  if (x >= Underflow_Limit) return leading;
  const double e = std::exp(-x);
  if (x > One_Term_Limit) return leading - k * form.one_term(x) * e;
  // sum_i e^{-ix} T(i x, i) by Horner's rule in e, from the last term that does not
  // underflow. i x is formed afresh for each i: stepping it down by x would gather the
  // rounding of some 170 subtractions (errors near 1e-13 just above 4).
  const int m = static_cast<int>(std::trunc(Underflow_Limit / x));
  double sum = 0.0;
  for (int i = m; i >= 1; --i) {
    const double rk = i;
    sum = sum * e + form.term(rk * x, rk);
  }
  return leading - k * sum * e;
}

}  // namespace

double Evaluate_Chebyshev_Series(int n, std::span<const double> a, double t) {
  n = std::min(n, static_cast<int>(a.size()) - 1);
  if (n < 0) return 0.0;
  auto at = [&a](int i) { return a[i]; };
  if (std::abs(t) < 0.6) {
    double u0 = 0.0, u1 = 0.0, u2 = 0.0;
    const double tt = t + t;
    for (int i = n; i >= 0; --i) {
      u2 = u1;
      u1 = u0;
      u0 = tt * u1 + at(i) - u2;
    }
    return (u0 - u2) / 2.0;
  }
  // Near the ends the differences d = u(i) - u(i+1) (or the sums, near -1) are recurred
  // instead, which keeps the rounding errors from growing.
  double d1 = 0.0, d2 = 0.0, u1 = 0.0, u2 = 0.0;
  if (t >= 0.6) {
    const double tt = 2.0 * ((t - 0.5) - 0.5);
    for (int i = n; i >= 0; --i) {
      d2 = d1;
      u2 = u1;
      d1 = tt * u2 + at(i) + d2;
      u1 = d1 + u2;
    }
    return (d1 + d2) / 2.0;
  }
  const double tt = 2.0 * ((t + 0.5) + 0.5);
  for (int i = n; i >= 0; --i) {
    d2 = d1;
    u2 = u1;
    d1 = tt * u2 + at(i) - d2;
    u1 = d1 - u2;
  }
  return (d1 - d2) / 2.0;
}

double Debye_Series(int n, double x) {
  if (n <= 0) return Fail("The order for Debye function was ZERO!");
  if (std::abs(x) > Two_Pi) return Fail("The absolute value of argument for DEBYEN was greater than 2PI ");
  const double a = std::abs(x);
  if (!(a > Series_Limit)) return Power_Series(n, x);
  const double positive = Quadrature(n, a);
  return x < 0.0 ? positive + n * a / (n + 1.0) : positive;
}

double DEBYE1(double x) { return Debye_Order(1, x); }
double DEBYE2(double x) { return Debye_Order(2, x); }
double DEBYE3(double x) { return Debye_Order(3, x); }
double DEBYE4(double x) { return Debye_Order(4, x); }

double DEBYEN(int n, double x) {
  if (n <= 0) return Fail("The order for Debye function was ZERO!");
  if (x < 0.0) {
    if (std::abs(x) > Two_Pi) return Fail("The argument is negative and less than 2Pi");
    return Debye_Series(n, x);
  }
  if (n <= 4) return Debye_Order(n, x);
  if (x > Two_Pi) return Fail("The argument was greater then 2Pi and the order >= 5!");
  return Debye_Series(n, x);
}

float DEBYEN(int n, float x) {
  // A failure below returns 0 already reported; it passes through unchanged.
  const double value = DEBYEN(n, static_cast<double>(x));
  if (value > 3.4028234663852886e38)
    return static_cast<float>(Fail("The value is greater than huge value for real case! in Debye Function"));
  return static_cast<float>(value);
}

}  // namespace quellix::math
