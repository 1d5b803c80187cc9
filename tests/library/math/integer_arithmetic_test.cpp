// Greatest common divisor, least common multiple, coprimality and reduction of vectors, and the
// saturating conversion of reals.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <numeric>
#include <vector>

#include "math/integer_arithmetic.h"

namespace qm = quellix::math;

TEST(IntegerArithmetic, PrimesTableHoldsTheFirstThousandPrimes) {
  const auto& p = qm::Primes_Table;
  // Known ordinals: the 1st, 10th, 100th, 500th and 1000th primes.
  EXPECT_EQ(p[0], 2);
  EXPECT_EQ(p[9], 29);
  EXPECT_EQ(p[99], 541);
  EXPECT_EQ(p[499], 3571);
  EXPECT_EQ(p[999], 7919);
  // Every number up to 7919 is in the table exactly when trial division finds no divisor.
  std::size_t next = 0;
  for (int x = 2; x <= 7919; ++x) {
    bool prime = true;
    for (int d = 2; d * d <= x && prime; ++d) prime = x % d != 0;
    if (prime) {
      ASSERT_LT(next, p.size());
      ASSERT_EQ(p[next], x);
      ++next;
    }
  }
  EXPECT_EQ(next, p.size());
}

TEST(IntegerArithmetic, GreatestCommonDivisor) {
  struct Case {
    int a, b, gcd;
  };
  const std::vector<Case> cases = {
      {12, 8, 4},
      {8, 12, 4},
      {7, 3, 1},
      {6, 6, 6},
      {5, 1, 1},
      {1071, 462, 21},
      // Zero and negative arguments are answered by the magnitudes instead of a division by 0.
      {0, 5, 5},
      {5, 0, 5},
      {0, 0, 0},
      {-12, 8, 4},
      {12, -18, 6},
      {INT_MAX, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.a) + ", " + ::testing::PrintToString(c.b));
    EXPECT_EQ(qm::Greatest_Common_Divisor(c.a, c.b), c.gcd);
  }
  for (int a = 1; a <= 40; ++a)
    for (int b = 1; b <= 40; ++b) ASSERT_EQ(qm::Greatest_Common_Divisor(a, b), std::gcd(a, b));
}

TEST(IntegerArithmetic, LeastCommonMultiple) {
  struct Case {
    int a, b, lcm;
  };
  const std::vector<Case> cases = {
      {4, 6, 12},
      {2, 3, 6},
      {3, 3, 3},
      {5, 5, 5},
      {3, 8, 24},
      {1, 7, 7},
      {0, 9, 9},
      {9, 0, 9},
      {997, 2, 1994},
      {-4, 6, 6},
      {7919, 7907, 7919 * 7907},
      {46349, 46349 * 2, 46349 * 2},  // a prime above the trial bound of the smaller argument
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.a) + ", " + ::testing::PrintToString(c.b));
    EXPECT_EQ(qm::Least_Common_Multiple(c.a, c.b), c.lcm);
  }
  // The denominators of propagation vectors, combined pairwise as the structure-factor code does.
  for (int a = 2; a <= 120; ++a)
    for (int b = 2; b <= 120; ++b) ASSERT_EQ(qm::Least_Common_Multiple(a, b), std::lcm(a, b)) << a << " " << b;
}

TEST(IntegerArithmetic, CoprimeVectors) {
  struct Case {
    std::vector<int> v;
    std::optional<int> imax;
    bool coprime;
  };
  const std::vector<Case> cases = {
      {{2, 4, 6}, {}, false}, {{1, 2, 0}, {}, true},         {{0, 0, 0}, {}, false},  {{3, 6, 9}, 2, true},
      {{3, 6, 9}, {}, false}, {{0, 0, 5}, {}, false},        {{1, 0, 0}, {}, true},   {{}, {}, false},
      {{-2, 4}, {}, false},   {{3, 6, 9}, 3, false},         {{5, 10}, 3, true},  // only 2 and 3 are tried
      {{25, 35}, {}, false},  {{7919 * 2, 7919}, {}, false}, {{6, 10, 15}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.v));
    EXPECT_EQ(qm::Is_Coprime_Vector(c.v, c.imax), c.coprime);
  }
}

TEST(IntegerArithmetic, ReduceIntegerVector) {
  struct Case {
    std::vector<int> v, w;
    int k;
  };
  const std::vector<Case> cases = {
      {{2, 4, -6}, {1, 2, -3}, 2},       {{0, 6}, {0, 1}, 6},       {{1, 5}, {1, 5}, 1},
      {{8000, 16000}, {8000, 16000}, 1}, {{0, 0}, {0, 0}, 1},       {{}, {}, 1},
      {{-12, -18, 30}, {-2, -3, 5}, 6},  {{7907, 0}, {1, 0}, 7907}, {{64, 128}, {1, 2}, 64},
      {{INT_MIN, 2}, {INT_MIN, 2}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.v));
    std::vector<int> w = {99};
    int k = -1;
    qm::Reduce_Integer_Vector(c.v, w, &k);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(k, c.k);
    std::vector<int> w2;
    qm::Reduce_Integer_Vector(c.v, w2);  // without the factor
    EXPECT_EQ(w2, c.w);
  }
}

TEST(IntegerArithmetic, SaturatedIntIsDefinedForEveryReal) {
  struct Case {
    double x;
    int expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {0.0, 0},
      {2.9, 2},
      {-2.9, -2},
      {2147483646.5, 2147483646},
      {2147483647.0, INT_MAX},
      {2147483648.0, INT_MAX},
      {1.5e12, INT_MAX},
      {inf, INT_MAX},
      {-2147483648.0, INT_MIN},
      {-2147483649.0, INT_MIN},
      {-inf, INT_MIN},
      {std::numeric_limits<double>::quiet_NaN(), INT_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(qm::Saturated_Int(c.x), c.expected) << c.x;
}
