// Bessel functions, the error function and factorials, against scipy reference values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math/bessel_and_error_functions.h"
#include "reference_tables.h"

namespace qm = quellix::math;

namespace {

// Agreement to single precision: relative for small arguments (tiny values, down to the
// single-precision underflow), absolute against the function's scale of 1 otherwise.
void Expect_Close(double got, double reference, double x, double abs_tol) {
  const double tol =
      std::abs(x) < 0.05 ? 1.0e-5 * std::abs(reference) + 1.0e-37 : std::max(abs_tol, 1.0e-5 * std::abs(reference));
  EXPECT_NEAR(got, reference, tol) << "x = " << x;
}

}  // namespace

TEST(SpecialFunctions, BesselAndErfMatchScipy) {
  const auto cases = qm::testing::Read_Reference("bessel_and_error_functions_reference.txt");
  int rows = 0;
  for (const auto& c : cases) {
    const std::string& family = c.header[0];
    if (family == "debye") continue;
    SCOPED_TRACE(family + (c.header.size() > 1 ? " " + c.header[1] : ""));
    for (const auto& line : c.lines) {
      const float x = static_cast<float>(line[0]);
      const double reference = line[1];
      ++rows;
      if (family == "j0") {
        Expect_Close(qm::Bessel_J0(x), reference, x, 1.0e-6);
        Expect_Close(qm::Bessel_Jn(0, x), reference, x, 1.0e-6);
      } else if (family == "j1") {
        if (std::abs(x) < 1.0e-5f) {
          // Below 1e-5 J1 is taken as exactly 0, an absolute error under 5e-6.
          EXPECT_EQ(qm::Bessel_J1(x), 0.0f);
          EXPECT_NEAR(qm::Bessel_J1(x), reference, 5.0e-6);
          continue;
        }
        Expect_Close(qm::Bessel_J1(x), reference, x, 1.0e-6);
        Expect_Close(qm::Bessel_Jn(1, x), reference, x, 1.0e-6);
      } else if (family == "jn") {
        const int n = std::stoi(c.header[1]);
        Expect_Close(qm::Bessel_Jn(n, x), reference, x, 2.0e-6);
        // J(-n) = (-1)^n J(n).
        Expect_Close(qm::Bessel_Jn(-n, x), n % 2 ? -reference : reference, x, 2.0e-6);
      } else if (family == "erf") {
        Expect_Close(qm::Compute_Erf(x), reference, x, 3.0e-7);
      }
    }
  }
  EXPECT_GT(rows, 150);
}

TEST(SpecialFunctions, BesselEdgeCases) {
  EXPECT_EQ(qm::Bessel_J0(0.0f), 1.0f);
  EXPECT_EQ(qm::Bessel_J0(9.0e-6f), 1.0f);
  EXPECT_EQ(qm::Bessel_J1(0.0f), 0.0f);
  EXPECT_EQ(qm::Bessel_J1(-9.0e-6f), 0.0f);
  // Continuity across the change of form at 8.
  EXPECT_NEAR(qm::Bessel_J0(std::nextafter(8.0f, 0.0f)), qm::Bessel_J0(8.0f), 2.0e-6f);
  EXPECT_NEAR(qm::Bessel_J1(std::nextafter(8.0f, 0.0f)), qm::Bessel_J1(8.0f), 2.0e-6f);
  EXPECT_NEAR(qm::Bessel_J0(8.0f), 0.17165f, 1.0e-5f);
  EXPECT_NEAR(qm::Bessel_J1(8.0f), 0.23464f, 1.0e-5f);
  EXPECT_EQ(qm::Bessel_J1(-8.5f), -qm::Bessel_J1(8.5f));
  EXPECT_EQ(qm::Bessel_Jn(2, 0.0f), 0.0f);
  EXPECT_NEAR(qm::Bessel_Jn(2, 3.0f), 0.48609f, 1.0e-5f);
  EXPECT_NEAR(qm::Bessel_Jn(5, 2.0f), 0.0070396f, 1.0e-7f);
  EXPECT_EQ(qm::Bessel_Jn(3, -4.0f), -qm::Bessel_Jn(3, 4.0f));
  EXPECT_NEAR(qm::Bessel_Jn(3, -4.0f), -0.43017f, 1.0e-5f);
  EXPECT_EQ(qm::Bessel_Jn(3, -2.0f), -qm::Bessel_Jn(3, 2.0f));
  EXPECT_EQ(qm::Bessel_Jn(4, -2.0f), qm::Bessel_Jn(4, 2.0f));
  // Tiny arguments, where the downward recurrence would overflow to inf/inf: finite values
  // of the power series, down to an underflow to 0.
  struct Tiny {
    int n;
    float x;
    double value;
  };
  const std::vector<Tiny> tiny = {
      {2, 1.0e-30f, 1.25e-61},
      {2, 1.0e-12f, 1.25e-25},
      {3, 2.0e-6f, 1.0e-18 / 6.0},
      {2, 1.0e-20f, 1.25e-41},
  };
  for (const auto& t : tiny) {
    SCOPED_TRACE(t.x);
    const float got = qm::Bessel_Jn(t.n, t.x);
    EXPECT_TRUE(std::isfinite(got));
    EXPECT_NEAR(got, t.value, 1.0e-5 * t.value + 1.0e-45);
  }
  EXPECT_EQ(qm::Bessel_Jn(7, 1.0e-30f), 0.0f);
  // A high order with a large argument (upward) and a small one (downward).
  // Reference values from scipy.special.jv.
  EXPECT_NEAR(qm::Bessel_Jn(30, 5.0f), 2.6711772782508136e-21, 1.0e-5 * 2.67e-21);
  EXPECT_NEAR(qm::Bessel_Jn(40, 60.0f), -0.07764619740471507, 2.0e-6);
  EXPECT_EQ(qm::Bessel_Jn(1000, 10.0f), 0.0f);
}

TEST(SpecialFunctions, ErfEdgeCases) {
  EXPECT_EQ(qm::Compute_Erf(0.0f), 0.0f);
  EXPECT_NEAR(qm::Compute_Erf(0.5f), 0.5205f, 1.0e-4f);
  EXPECT_NEAR(qm::Compute_Erf(-1.0f), -0.8427f, 1.0e-4f);
  EXPECT_EQ(qm::Compute_Erf(6.0f), 1.0f);
  EXPECT_EQ(qm::Compute_Erf(-7.0f), -1.0f);
  EXPECT_EQ(qm::Compute_Erf(INFINITY), 1.0f);
  // Odd symmetry over every range.
  for (float x : {0.3f, 0.5f, 2.0f, 4.0f, 4.5f, 5.9f}) EXPECT_EQ(qm::Compute_Erf(-x), -qm::Compute_Erf(x)) << x;
  // Joins between the ranges.
  for (float edge : {0.5f, 4.0f, 5.8f})
    EXPECT_NEAR(qm::Compute_Erf(std::nextafter(edge, 0.0f)), qm::Compute_Erf(edge), 1.0e-6f) << edge;
}

TEST(SpecialFunctions, Factorials) {
  struct Case {
    int n;
    int integer;
    double real;
  };
  const std::vector<Case> cases = {
      {-3, 1, 1.0},
      {0, 1, 1.0},
      {1, 1, 1.0},
      {5, 120, 120.0},
      {10, 3628800, 3628800.0},
      {12, 479001600, 479001600.0},
      {13, 0, 6227020800.0},
      {20, 0, 2432902008176640000.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(qm::Factorial_Integer(c.n), c.integer);
    EXPECT_FLOAT_EQ(qm::Factorial_Real(c.n), static_cast<float>(c.real));
    EXPECT_DOUBLE_EQ(qm::Factorial_Real_Dp(c.n), c.real);
  }
  EXPECT_EQ(qm::Factorial_Real(35), INFINITY);  // 35! > 3.4e38
  EXPECT_NEAR(qm::Factorial_Real_Dp(170), 7.257415615307994e306, 1.0e293);
  EXPECT_EQ(qm::Factorial_Real_Dp(171), INFINITY);
}
