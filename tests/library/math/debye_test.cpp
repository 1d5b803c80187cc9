// Debye functions against numerical integration of their defining integral, their error
// reports and the Chebyshev evaluator.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "math/debye.h"
#include "math/debye_chebyshev_tables.h"
#include "math/math_state.h"
#include "reference_tables.h"

namespace qm = quellix::math;

namespace {

struct MathErrorGuard {
  MathErrorGuard() { qm::Reset_Math_Error(); }
  ~MathErrorGuard() { qm::Reset_Math_Error(); }
};

double Debye_Order(int k, double x) {
  switch (k) {
    case 1: return qm::DEBYE1(x);
    case 2: return qm::DEBYE2(x);
    case 3: return qm::DEBYE3(x);
    default: return qm::DEBYE4(x);
  }
}

}  // namespace

// Every argument of the quadrature table, for orders 1 to 8, through every entry that
// covers it: DEBYEN in both precisions, DEBYE1..4 for x >= 0, Debye_Series for |x| <= 2 pi.
TEST(Debye, MatchesQuadratureOfTheDefiningIntegral) {
  MathErrorGuard guard;
  const auto cases = qm::testing::Read_Reference("bessel_and_error_functions_reference.txt");
  int rows = 0;
  for (const auto& c : cases) {
    if (c.header[0] != "debye") continue;
    const int n = std::stoi(c.header[1]);
    for (const auto& line : c.lines) {
      const double x = line[0];
      const double reference = line[1];
      SCOPED_TRACE(::testing::Message() << "D" << n << "(" << x << ")");
      ++rows;
      const double tol = 2.0e-14 * std::abs(reference);
      EXPECT_NEAR(qm::DEBYEN(n, x), reference, tol);
      EXPECT_NEAR(qm::DEBYEN(n, static_cast<float>(x)), reference,
                  1.0e-6 * std::abs(reference) + 2.0 * std::abs(x - static_cast<float>(x)));
      if (n <= 4 && x >= 0.0) {
        EXPECT_NEAR(Debye_Order(n, x), reference, tol);
      }
      if (std::abs(x) <= 6.283185307179586) {
        EXPECT_NEAR(qm::Debye_Series(n, x), reference, tol);
      }
      EXPECT_FALSE(qm::Math_Error_Flag) << qm::Math_Error_Message;
    }
  }
  EXPECT_GT(rows, 100);
}

TEST(Debye, ChebyshevTablesAreThePublishedExpansions) {
  // Leading coefficients as published, and the highest index above eps/100 of each order.
  const std::array<double, 4> first = {2.400659719038141, 2.594381023257077, 2.707737068327441, 2.7818694150205237};
  const std::array<int, 4> highest = {15, 15, 16, 16};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k + 1);
    const auto& a = qm::Debye_Chebyshev_Coefficients[k];
    EXPECT_NEAR(a[0], first[k], 4.0e-16);
    int last = 18;
    while (last > 0 && std::abs(a[last]) <= 2.2204460492503131e-18) --last;
    EXPECT_EQ(last, highest[k]);
    // At x = 0 (t = -1) the series gives D_k(0) = 1.
    EXPECT_NEAR(qm::Evaluate_Chebyshev_Series(18, a, -1.0), 1.0, 1.0e-15);
  }
}

TEST(Debye, EdgeCasesAndJoins) {
  MathErrorGuard guard;
  EXPECT_EQ(qm::DEBYEN(1, 0.0), 1.0);
  EXPECT_EQ(qm::DEBYEN(1, 0.0f), 1.0f);
  EXPECT_NEAR(qm::DEBYEN(2, -1.0), 1.37455, 1.0e-5);
  EXPECT_NEAR(qm::DEBYE1(1.0), 0.777505, 1.0e-6);
  EXPECT_NEAR(qm::DEBYE1(10.0), 0.164443, 1.0e-6);
  EXPECT_NEAR(qm::DEBYE3(4.0), 0.1817369138, 1.0e-10);
  EXPECT_NEAR(qm::DEBYE3(4.0 + 1.0e-9), 0.1817369137, 1.0e-10);
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    // The Chebyshev and exponential forms join at 4, the small-argument form at 4.2e-8,
    // and the one-term form at 35.35.
    EXPECT_NEAR(Debye_Order(k, 4.0), Debye_Order(k, std::nextafter(4.0, 5.0)), 4.0e-15);
    EXPECT_NEAR(Debye_Order(k, 4.2146848510894035e-8), Debye_Order(k, 4.2146848510894040e-8), 1.0e-15);
    const double a = Debye_Order(k, 35.350506208557213), b = Debye_Order(k, 35.350506208557220);
    EXPECT_NEAR(a, b, 1.0e-15 * a);
  }
  EXPECT_EQ(qm::DEBYE2(2.0e154), 0.0);
  EXPECT_EQ(qm::DEBYE1(1000.0), 1.0 / (0.60792710185402665 * 1000.0));
  EXPECT_EQ(qm::DEBYE4(INFINITY), 0.0);
  EXPECT_EQ(qm::DEBYE1(INFINITY), 0.0);
  EXPECT_NEAR(qm::Debye_Series(1, 1.0), qm::DEBYE1(1.0), 1.0e-15);
  // The power series hands over to quadrature beyond |x| = 1.5 without a step.
  for (int n : {1, 5, 9, 40}) {
    SCOPED_TRACE(n);
    EXPECT_NEAR(qm::Debye_Series(n, 1.5), qm::Debye_Series(n, std::nextafter(1.5, 2.0)), 1.0e-15);
    EXPECT_NEAR(qm::Debye_Series(n, -1.5), qm::Debye_Series(n, std::nextafter(-1.5, -2.0)), 1.0e-15);
  }
  EXPECT_FALSE(qm::Math_Error_Flag);
  // The truncated 12-term series alone gives -0.0798 for D_5(6.2); the value is 0.03949.
  EXPECT_NEAR(qm::DEBYEN(5, 6.2), 0.0394909678575533, 1.0e-15);
  EXPECT_NEAR(qm::DEBYEN(5, 6.283185307179586), 0.03772987001966222, 1.0e-15);  // scipy quad
  // High orders: n (t/x)^n gathers at t = x, where the quadrature narrows its panels
  // (reference from scipy quad of the same integral, whose (t/x)^2000 carries some 1e-13).
  EXPECT_NEAR(qm::DEBYEN(2000, 3.0), 0.15735670867802684, 1.0e-12 * 0.157);
  EXPECT_FALSE(qm::Math_Error_Flag);
}

TEST(Debye, FailuresReportAndReturnZero) {
  MathErrorGuard guard;
  // Each failure on a clean state: 0 returned, the flag raised, the message exact.
  auto expect_failure = [](auto call, const std::string& message) {
    SCOPED_TRACE(message);
    qm::Reset_Math_Error();
    const double value = call();
    EXPECT_EQ(value, 0.0);
    EXPECT_TRUE(qm::Math_Error_Flag);
    EXPECT_EQ(qm::Math_Error_Message, message);
  };
  expect_failure([] { return qm::DEBYEN(0, 1.0); }, "The order for Debye function was ZERO!");
  expect_failure([] { return qm::DEBYEN(0, 1.0f); }, "The order for Debye function was ZERO!");
  expect_failure([] { return qm::DEBYE1(-1.0); }, "DEBYE1 doesn't work with negative Argument");
  expect_failure([] { return qm::DEBYEN(-2, 1.0f); }, "The order for Debye function was ZERO!");
  expect_failure([] { return qm::DEBYEN(3, -7.0f); }, "The argument is negative and less than 2Pi");
  expect_failure([] { return qm::DEBYEN(5, 6.3); }, "The argument was greater then 2Pi and the order >= 5!");
  expect_failure([] { return qm::DEBYE4(-0.1); }, "DEBYE4 doesn't work with negative Argument");
  expect_failure([] { return qm::DEBYE2(-0.1); }, "DEBYE2 doesn't work with negative Argument");
  expect_failure([] { return qm::Debye_Series(1, 7.0); },
                 "The absolute value of argument for DEBYEN was greater than 2PI");
  expect_failure([] { return qm::Debye_Series(-2, 1.0); }, "The order for Debye function was ZERO!");

  // A successful call leaves an earlier failure in place; a reset clears it.
  qm::Reset_Math_Error();
  qm::DEBYEN(0, 1.0);
  EXPECT_NEAR(qm::DEBYEN(1, 1.0), 0.777505, 1.0e-6);
  EXPECT_TRUE(qm::Math_Error_Flag);
  qm::Reset_Math_Error();
  EXPECT_FALSE(qm::Math_Error_Flag);
  EXPECT_TRUE(qm::Math_Error_Message.empty());
  qm::DEBYE3(-1.0);
  EXPECT_TRUE(qm::Math_Error_Flag);
  EXPECT_EQ(qm::Math_Error_Message, "DEBYE3 doesn't work with negative Argument");
}

TEST(Debye, ChebyshevEvaluatorInAllThreeRanges) {
  const std::vector<double> half = {2.0};
  const std::vector<double> linear = {0.0, 1.0};
  const std::vector<double> cubic = {0.5, -1.0, 0.25, 2.0};  // 0.25 - T1 + T2/4 + 2 T3
  for (double t : {-1.0, -0.9, -0.6, -0.3, 0.0, 0.3, 0.59, 0.6, 0.8, 1.0}) {
    SCOPED_TRACE(t);
    EXPECT_DOUBLE_EQ(qm::Evaluate_Chebyshev_Series(0, half, t), 1.0);
    EXPECT_NEAR(qm::Evaluate_Chebyshev_Series(1, linear, t), t, 1.0e-15);
    const double t2 = 2 * t * t - 1, t3 = 4 * t * t * t - 3 * t;
    EXPECT_NEAR(qm::Evaluate_Chebyshev_Series(3, cubic, t), 0.25 - t + 0.25 * t2 + 2.0 * t3, 1.0e-14);
    EXPECT_NEAR(qm::Evaluate_Chebyshev_Series(9, cubic, t), 0.25 - t + 0.25 * t2 + 2.0 * t3, 1.0e-14);
  }
  EXPECT_EQ(qm::Evaluate_Chebyshev_Series(-1, half, 0.5), 0.0);
  EXPECT_EQ(qm::Evaluate_Chebyshev_Series(0, std::vector<double>{}, 0.5), 0.0);
}
