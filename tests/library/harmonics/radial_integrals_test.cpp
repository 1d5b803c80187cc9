// Slater-Bessel integrals and spherical Bessel functions, against scipy and closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "harmonics/radial_integrals.h"
#include "reference_table.h"

using namespace quellix::harmonics;
using quellix::harmonics::reference::Reference_Lines;

// Compares the integrals and Bessel functions first with reference rows, then with formulas short
// enough to evaluate in place, and finally probes the limits of their domains. The Bessel routine
// fills arrays owned by the caller and reports in nm the highest order it reached, so many tests
// preload arrays and nm with marker values and check what changed. Tests driven by the reference
// file assert a minimum number of rows first, because a missing file yields no rows and the loop
// would pass without checking anything. A slater row holds n, l, alpha, k and the value.
TEST(IntegralSlaterBessel, AgreesWithQuadrature) {
  const auto lines = Reference_Lines("slater");
  ASSERT_GE(lines.size(), 15u);
  for (const auto& c : lines) {
    const int n = static_cast<int>(c[0]), l = static_cast<int>(c[1]);
    const float alpha = static_cast<float>(c[2]), k = static_cast<float>(c[3]);
    SCOPED_TRACE(::testing::Message() << "n=" << n << " l=" << l << " alpha=" << alpha << " k=" << k);
    const float value = Integral_Slater_Bessel(n, l, alpha, k);
    // A zero reference leaves no scale for a relative limit, so an exact zero is required.
    // Otherwise the limit widens with n - l: n = 4 and l = 1 allow 2e-6 * 5 = 1e-5 of the value.
    if (c[4] == 0.0) {
      EXPECT_EQ(value, 0.0f);
    } else {
      // The upward recurrence subtracts terms of either sign: allow a few units per step.
      EXPECT_NEAR(value, c[4], std::fabs(c[4]) * 2e-6 * (2 + n - l));
    }
  }
}

TEST(IntegralSlaterBessel, ClosedFormsAndDomain) {
  for (auto [alpha, k] : {std::pair{2.0f, 1.5f}, {0.7f, 3.0f}, {5.0f, 0.0f}}) {
    const float d = alpha * alpha + k * k;
    // With d = alpha^2 + k^2, n = -1 gives 1/d, and minus its derivative by alpha gives the n = 0
    // case. For alpha = 2 and k = 1.5, d is 6.25 and the results are 0.16 and 0.1024.
    EXPECT_FLOAT_EQ(Integral_Slater_Bessel(-1, 0, alpha, k), 1.0f / d);
    EXPECT_FLOAT_EQ(Integral_Slater_Bessel(0, 0, alpha, k), 2.0f * alpha / (d * d));
    // The domain is 0 <= l <= n + 1; the three calls from here step just outside it and must
    // return 0.
    EXPECT_EQ(Integral_Slater_Bessel(3, 5, alpha, k), 0.0f) << "l = n + 2";
    EXPECT_EQ(Integral_Slater_Bessel(-2, 0, alpha, k), 0.0f);
    EXPECT_EQ(Integral_Slater_Bessel(2, -1, alpha, k), 0.0f);
  }
  // For n = 0 and l = 1 the closed form is 2k/d^2 = 3 / 39.0625 = 0.0768.
  EXPECT_FLOAT_EQ(Integral_Slater_Bessel(0, 1, 2.0f, 1.5f), 0.0768f);
  EXPECT_NEAR(Integral_Slater_Bessel(6, 2, 5.0f, 2.5f), 0.00341708f, 5e-9);
  // k = 0: only l = 0 survives, as (n + 2)! / alpha^(n + 3).
  for (int n = -1; n <= 8; ++n) {
    SCOPED_TRACE(n);
    const float alpha = 1.7f;
    // tgamma(n + 3) is (n + 2)!, so n = -1 expects 1 / 1.7^2 = 0.346. The limit is relative
    // because the values grow past 10000 by n = 8.
    EXPECT_NEAR(Integral_Slater_Bessel(n, 0, alpha, 0.0f), std::tgamma(n + 3.0) / std::pow(alpha, n + 3.0),
                1e-5 * std::tgamma(n + 3.0) / std::pow(alpha, n + 3.0));
    for (int l = 1; l <= n + 1; ++l) EXPECT_EQ(Integral_Slater_Bessel(n, l, alpha, 0.0f), 0.0f);
  }
  // alpha = k = 0 diverges: 0 rather than an infinity or a NaN.
  EXPECT_EQ(Integral_Slater_Bessel(2, 1, 0.0f, 0.0f), 0.0f);
  EXPECT_EQ(Integral_Slater_Bessel(-1, 0, 0.0f, 0.0f), 0.0f);
}

TEST(SphericalBessel, AgreesWithScipy) {
  // Rows grouped by (n, x); each case calls the routine once.
  std::map<std::pair<int, double>, std::vector<std::vector<double>>> cases;
  // A row holds n, x, the order k, j_k and its derivative. A double works as part of the key
  // because equal text is parsed to the same value.
  for (const auto& c : Reference_Lines("sphj")) cases[{static_cast<int>(c[0]), c[1]}].push_back(c);
  ASSERT_GE(cases.size(), 9u);
  for (const auto& [key, rows] : cases) {
    const auto [n, x] = key;
    SCOPED_TRACE(::testing::Message() << "n=" << n << " x=" << x);
    std::vector<double> sj(n + 1, -7.0), dj(n + 1, -7.0);
    int nm = -5;
    Get_Spherical_Bessel_Functions(n, x, nm, sj, dj);
    EXPECT_EQ(nm, n);
    for (const auto& r : rows) {
      const int k = static_cast<int>(r[2]);
      SCOPED_TRACE(k);
      // The tiny absolute term keeps the limit above zero where the reference itself is 0.
      EXPECT_NEAR(sj[k], r[3], 2e-13 * std::fabs(r[3]) + 1e-300);
      // j_k' = j_(k-1) - (k+1) j_k / x cancels where j_k has a turning point: measure against
      // the size of the terms.
      const double terms =
          k == 0 ? std::fabs(r[3]) / std::fabs(x) + 1.0 : std::fabs(sj[k - 1]) + std::fabs((k + 1) * r[3] / x);
      EXPECT_NEAR(dj[k], r[4], 2e-13 * terms + 1e-300);
    }
  }
}

TEST(SphericalBessel, SmallArguments) {
  // Arguments this small, of either sign, must give the exact values at 0 instead of a division by
  // almost nothing.
  for (double x : {0.0, 1e-30, -1e-30, 5e-31}) {
    SCOPED_TRACE(x);
    std::vector<double> sj(5, 9.0), dj(5, 9.0);
    int nm = -1;
    Get_Spherical_Bessel_Functions(4, x, nm, sj, dj);
    EXPECT_EQ(nm, 4);
    EXPECT_EQ(sj, (std::vector<double>{1, 0, 0, 0, 0}));
    // Near 0, j_1 behaves as x/3, so order 1 is the one with a non-zero slope there.
    EXPECT_EQ(dj, (std::vector<double>{0, 1.0 / 3.0, 0, 0, 0}));
  }
  // With room for a single order the slope 1/3 of order 1 has no slot, so the routine must stop at
  // order 0.
  std::vector<double> sj(1, 9.0), dj(1, 9.0);
  int nm = -1;
  Get_Spherical_Bessel_Functions(0, 0.0, nm, sj, dj);
  EXPECT_EQ(nm, 0);
  EXPECT_EQ(sj[0], 1.0);
  EXPECT_EQ(dj[0], 0.0);
}

TEST(SphericalBessel, LowOrdersAndTheirClosedForms) {
  std::vector<double> sj(2), dj(2);
  int nm = -1;
  Get_Spherical_Bessel_Functions(1, 1.0, nm, sj, dj);
  EXPECT_EQ(nm, 1);
  EXPECT_NEAR(sj[0], 0.8414709848, 1e-10);
  EXPECT_NEAR(sj[1], 0.3011686789, 1e-10);
  EXPECT_NEAR(dj[0], -0.3011686789, 1e-10);
  // From j_1' = j_0 - 2 j_1 / x at x = 1: 0.8414710 - 2 * 0.3011687 = 0.2391336.
  EXPECT_NEAR(dj[1], 0.2391336269, 1e-10);
  std::vector<double> s6(6), d6(6);
  Get_Spherical_Bessel_Functions(5, 1.0, nm, s6, d6);
  EXPECT_EQ(nm, 5);
  EXPECT_NEAR(s6[5], 9.256115861e-5, 1e-14);
  // x = 10: orders 0 to 8 as carried upward from j_0 and j_1 (stable below the argument).
  std::vector<double> s9(9), d9(9), up(9);
  Get_Spherical_Bessel_Functions(8, 10.0, nm, s9, d9);
  up[0] = std::sin(10.0) / 10.0;
  up[1] = (up[0] - std::cos(10.0)) / 10.0;
  for (int k = 1; k < 8; ++k) up[k + 1] = (2.0 * k + 1.0) / 10.0 * up[k] - up[k - 1];
  for (int k = 0; k <= 8; ++k) EXPECT_NEAR(s9[k], up[k], 2e-15 * std::fabs(up[k]) + 1e-17) << k;
  // n < 0 sets nm alone.
  std::vector<double> none(3, 4.0);
  Get_Spherical_Bessel_Functions(-2, 1.0, nm, none, none);
  EXPECT_EQ(nm, -2);
  EXPECT_EQ(none, (std::vector<double>(3, 4.0)));
}

TEST(SphericalBessel, NegligibleHighOrdersAreLeftOut) {
  std::vector<double> sj(301, 5.0), dj(301, 6.0);
  int nm = -1;
  Get_Spherical_Bessel_Functions(300, 1.0, nm, sj, dj);
  // Equals the start order for magnitude 200 at x = 1 checked in StartOrders: j_105(1) is about
  // 2e-201, just past 1e-200.
  EXPECT_EQ(nm, 105);
  // The highest orders lie next to the start of the recurrence and carry a little of its error.
  EXPECT_NEAR(sj[105], 1.959972852810102e-201, 1e-9 * 1.96e-201);
  EXPECT_NEAR(sj[2], 0.062035052011373860, 1e-16);
  // Entries above nm keep what the caller had in them, so a caller must consult nm before reading
  // high orders.
  for (int k = 106; k <= 300; ++k) {
    EXPECT_EQ(sj[k], 5.0) << k;
    EXPECT_EQ(dj[k], 6.0) << k;
  }
}

TEST(SphericalBessel, OddSymmetryInTheArgument) {
  for (double x : {0.8, 3.5, 17.25}) {
    SCOPED_TRACE(x);
    std::vector<double> a(16), da(16), b(16), db(16);
    int na = 0, nb = 0;
    Get_Spherical_Bessel_Functions(15, x, na, a, da);
    Get_Spherical_Bessel_Functions(15, -x, nb, b, db);
    // The loop below indexes both results up to na, so the two calls must have reached the same
    // order.
    ASSERT_EQ(na, nb);
    for (int k = 0; k <= na; ++k) {
      // j_k has the parity of k and its derivative the opposite one: for k = 2 the value is
      // unchanged at -x while the slope changes sign.
      EXPECT_NEAR(b[k], (k % 2 ? -1 : 1) * a[k], 1e-15 * std::fabs(a[k])) << k;
      EXPECT_NEAR(db[k], (k % 2 ? 1 : -1) * da[k], 1e-14 * (std::fabs(da[k]) + std::fabs(a[k]))) << k;
    }
  }
}

TEST(SphericalBessel, ArraysLimitTheOrders) {
  std::vector<double> sj(4, 0.0), dj(3, 0.0);
  int nm = -1;
  Get_Spherical_Bessel_Functions(10, 2.0, nm, sj, dj);
  EXPECT_EQ(nm, 2) << "the shorter array has room for orders 0 to 2";
  // The longer array does have a slot for order 3, but it stays untouched because the derivative
  // has nowhere to go.
  EXPECT_EQ(sj[3], 0.0);
  EXPECT_NEAR(sj[2], (3.0 / 8.0 - 1.0 / 2.0) * std::sin(2.0) - 3.0 / 4.0 * std::cos(2.0), 1e-15);
  std::vector<double> empty;
  Get_Spherical_Bessel_Functions(3, 2.0, nm, empty, empty);
  // The highest order is the shorter size minus one, so empty arrays give 0 - 1 = -1, meaning no
  // order at all.
  EXPECT_EQ(nm, -1);
}

TEST(SphericalBessel, VeryLargeArgument) {
  // Far beyond the backward recurrence's reach the orders below |x| come from the upward one.
  const double x = 3.0e9;
  std::vector<double> sj(4), dj(4);
  int nm = -1;
  Get_Spherical_Bessel_Functions(3, x, nm, sj, dj);
  EXPECT_EQ(nm, 3);
  // The values are near 3e-10 at most, so these limits still ask for close to full double
  // precision.
  EXPECT_NEAR(sj[0], std::sin(x) / x, 1e-25);
  EXPECT_NEAR(sj[3], (15 / (x * x * x * x) - 6 / (x * x)) * std::sin(x) - (15 / (x * x * x) - 1 / x) * std::cos(x),
              1e-24);
}

TEST(StartOrders, Values) {
  EXPECT_EQ(Start_Order_For_Magnitude(1.0, 200), 105);
  EXPECT_EQ(Start_Order_For_Magnitude(-1.0, 200), 105);
  EXPECT_EQ(Start_Order_For_Precision(1.0, 5, 15), 23);
  EXPECT_EQ(Start_Order_For_Precision(20.0, 10, 15), 60);
  EXPECT_EQ(Start_Order_For_Precision(-20.0, 10, 15), 60);
  // The expected numbers are 6.28 * n = 62.8 and 1.36 * x / n = 4.08 / 10 = 0.408.
  EXPECT_DOUBLE_EQ(Bessel_Envelope_Exponent(10, 3.0), 0.5 * std::log10(62.8) - 10 * std::log10(0.408));
  // A zero argument gives an order, not an undefined conversion of a NaN.
  EXPECT_GE(Start_Order_For_Magnitude(0.0, 200), 1);
  EXPECT_GE(Start_Order_For_Precision(0.0, 5, 15), 1);
}
