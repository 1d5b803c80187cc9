// Comparisons within the module tolerance: zero and integer tests, equality, proportionality
// and range tests, and the shared tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "math/comparisons.h"
#include "math/math_state.h"

namespace qm = quellix::math;
using quellix::Matrix;

namespace {

// Checks the tolerance-based comparisons for zero, integer, equal and proportional values, and the
// range tests that use no tolerance. The tolerance is a module-wide value, so each test first
// creates a ToleranceGuard, which restores the default on entry and again when the test ends, even
// after an early return. Without it, a test that changes the tolerance would alter the results of
// those that run later. Vector and matrix routines take a count and look at the leading elements
// alone.
struct ToleranceGuard {
  ToleranceGuard() { qm::Reset_Math_Tolerance(); }
  ~ToleranceGuard() { qm::Reset_Math_Tolerance(); }
};

}  // namespace

TEST(Comparisons, ZeroAndIntegerScalars) {
  ToleranceGuard guard;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x;
    bool zero;
    bool integer;
  };
  // The limit itself counts as inside: 1.0e-5 is zero but 2.0e-5 is not. 2.999995 lies 5e-6 from 3
  // and passes, while 2.9999 lies 1e-4 away and fails. 3.0e9 is a whole number but does not fit a
  // 32-bit int, so it is refused; -2147483648 is the lowest int and is accepted. NaN and infinity
  // fail both tests.
  const std::vector<Case> cases = {
      {0.0f, true, true},
      {1.0e-5f, true, true},
      {-1.0e-5f, true, true},
      {2.0e-5f, false, false},
      {2.999995f, false, true},
      {2.9999f, false, false},
      {-0.5f, false, false},
      {0.5f, false, false},
      {-3.0f, false, true},
      {3.0e9f, false, false},
      {-2147483648.0f, false, true},
      {-3.0e9f, false, false},
      {nan, false, false},
      {std::numeric_limits<float>::infinity(), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(qm::Is_Zero(c.x), c.zero);
    EXPECT_EQ(qm::Is_Integer(c.x), c.integer);
  }
}

TEST(Comparisons, ToleranceIsReadAtEveryCall) {
  // The guard needs a name: an unnamed temporary would be destroyed at once, and the tolerance of
  // -1 set at the end of this test would remain for later ones.
  ToleranceGuard guard;
  EXPECT_FALSE(qm::Is_Zero(2.0e-5f));
  qm::Set_Math_Tolerance(0.001f);
  EXPECT_TRUE(qm::Is_Zero(2.0e-5f));
  // 3.0005 is 5e-4 from 3, inside the widened 0.001 but far outside the default 1e-5.
  EXPECT_TRUE(qm::Is_Integer(3.0005f));
  EXPECT_TRUE(qm::Equal_Real_Vectors(std::vector<float>{1.0f}, std::vector<float>{1.0009f}, 1));
  qm::Reset_Math_Tolerance();
  EXPECT_FALSE(qm::Is_Zero(2.0e-5f));
  EXPECT_FLOAT_EQ(qm::Math_Tolerance, 1.0e-5f);
  qm::Set_Math_Tolerance(-1.0f);  // any value is taken; nothing is then within it
  EXPECT_FALSE(qm::Is_Zero(0.0f));
}

TEST(Comparisons, ComplexZero) {
  ToleranceGuard guard;
  // The modulus is tested, not each part. Here it is 9.92e-6, just inside 1e-5; with 8.1e-6 below
  // it is 10.08e-6 and fails, although both parts are under the limit.
  EXPECT_TRUE(qm::Is_Zero_Complex({6.0e-6f, 7.9e-6f}));
  EXPECT_FALSE(qm::Is_Zero_Complex({6.0e-6f, 8.1e-6f}));
  EXPECT_FALSE(qm::Is_Zero_Complex({1.0e20f, 1.0e20f}));  // the squares do not overflow
  EXPECT_FALSE(qm::Is_Zero_Complex({std::nanf(""), 0.0f}));
}

TEST(Comparisons, IntegerArrays) {
  ToleranceGuard guard;
  // With no elements there is nothing that could fail, so empty input counts as integer.
  EXPECT_TRUE(qm::Is_Integer_Vector(std::vector<float>{}));
  EXPECT_TRUE(qm::Is_Integer_Matrix(Matrix<float>{}));
  EXPECT_TRUE(qm::Is_Integer_Vector(std::vector<float>{1.0f, -2.0f, 3.000001f}));
  EXPECT_FALSE(qm::Is_Integer_Vector(std::vector<float>{1.0f, 0.5f}));
  Matrix<float> m(2, 3, 1.0f);
  EXPECT_TRUE(qm::Is_Integer_Matrix(m));
  // The last element of a non-square matrix, so that mixing up rows and columns or stopping early
  // would be noticed.
  m(1, 2) = 0.25f;
  EXPECT_FALSE(qm::Is_Integer_Matrix(m));
  quellix::Mat3f r{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  EXPECT_TRUE(qm::Is_Integer_Matrix(r));
  r[2][1] = 1.0f / 3.0f;
  EXPECT_FALSE(qm::Is_Integer_Matrix(r));
}

TEST(Comparisons, EqualityOnLeadingElements) {
  ToleranceGuard guard;
  const std::vector<int> iu = {1, 2, 3}, iv = {1, 2, 4};
  EXPECT_TRUE(qm::Equal_Integer_Vectors(iu, iv, 2));
  EXPECT_FALSE(qm::Equal_Integer_Vectors(iu, iv, 3));
  // A count of zero or less compares nothing and gives true, even for arrays that differ.
  EXPECT_TRUE(qm::Equal_Integer_Vectors(iu, iv, 0));
  EXPECT_TRUE(qm::Equal_Integer_Vectors(iu, iv, -4));
  EXPECT_FALSE(qm::Equal_Integer_Vectors(iu, iv, 9));  // limited to the arrays, still compared

  const std::vector<float> ru = {1.0f, 2.0f}, rv = {1.000009f, 2.0001f};
  // The first elements differ by 9e-6, within the tolerance, and the second by 1e-4, outside it.
  EXPECT_TRUE(qm::Equal_Real_Vectors(ru, rv, 1));
  EXPECT_FALSE(qm::Equal_Real_Vectors(ru, rv, 2));
  // NaN is not equal to itself, so two identical NaN vectors are reported as different.
  EXPECT_FALSE(qm::Equal_Real_Vectors(std::vector<float>{std::nanf("")}, std::vector<float>{std::nanf("")}, 1));

  Matrix<int> a(3, 3, 0), b(3, 3, 0);
  b(2, 2) = 5;
  // The count selects the leading n by n block: the 5 at (2, 2) lies outside the 2 by 2 block and
  // is seen when n is 3.
  EXPECT_TRUE(qm::Equal_Integer_Matrices(a, b, 2));
  EXPECT_FALSE(qm::Equal_Integer_Matrices(a, b, 3));
  EXPECT_TRUE(qm::Equal_Integer_Matrices(a, b, 0));
  Matrix<float> fa(3, 3, 1.0f), fb(3, 3, 1.0f);
  fb(0, 2) = 1.1f;
  EXPECT_FALSE(qm::Equal_Real_Matrices(fa, fb, 3));
  fb(0, 2) = 1.000005f;
  EXPECT_TRUE(qm::Equal_Real_Matrices(fa, fb, 3));

  const quellix::Mat3i ma{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  quellix::Mat3i mb = ma;
  mb[1][2] = 7;
  EXPECT_TRUE(qm::Equal_Integer_Matrices(ma, mb, 1));
  EXPECT_FALSE(qm::Equal_Integer_Matrices(ma, mb, 3));
  // The single difference, 2.0e-5 in the last corner, is twice the tolerance and enters the
  // comparison at n = 3.
  const quellix::Mat3f mf{}, mg{{{0, 0, 0}, {0, 0, 0}, {0, 0, 2.0e-5f}}};
  EXPECT_TRUE(qm::Equal_Real_Matrices(mf, mg, 2));
  EXPECT_FALSE(qm::Equal_Real_Matrices(mf, mg, 3));
}

TEST(Comparisons, ProportionalIntegerAndRealVectors) {
  ToleranceGuard guard;
  struct IntCase {
    std::vector<int> u, v;
    int n;
    bool proportional;
  };
  // Pairs of zeros are passed over, but a zero facing a non-zero value breaks proportionality. {1,
  // 2, 3} against {2, 4, 6} has the ratio 1/2, which integer division would turn into 0. {2, 4, 6}
  // against {1, 2, 4} holds for two elements with ratio 2 and fails at the third, where 6 is not 2
  // times 4.
  const std::vector<IntCase> ints = {
      {{0, 2, 4}, {0, 1, 2}, 3, true},  {{2, 4, 0}, {0, 2, 4}, 3, false}, {{0, 0, 0}, {0, 0, 0}, 3, true},
      {{2, 4, 6}, {1, 2, 4}, 3, false}, {{2, 4, 6}, {1, 2, 4}, 2, true},  {{1, 2, 3}, {2, 4, 6}, 3, true},  // ratio 1/2
      {{-3, 6}, {1, -2}, 2, true},      {{2, 4, 6}, {1, 2, 4}, 0, true},  {{2, 0}, {1, 1}, 2, false},
      {{2, 2}, {1, 0}, 2, false},  // zero of v facing non-zero u
  };
  for (const auto& c : ints) {
    SCOPED_TRACE(::testing::PrintToString(c.u) + " " + ::testing::PrintToString(c.v));
    EXPECT_EQ(qm::Proportional_Integer_Vectors(c.u, c.v, c.n), c.proportional);
  }
  struct RealCase {
    std::vector<float> u, v;
    bool proportional;
  };
  // A value within the tolerance counts as zero on either side, so 1.0e-6 may face 0. Two vectors
  // that are zero in this sense are proportional.
  const std::vector<RealCase> reals = {
      {{1.0e-6f, 1.0f}, {0.0f, 2.0f}, true},  // first element of u counts as zero
      {{1.0f, 1.0e-6f}, {2.0f, 0.0f}, true}, {{0.5f, 1.5f}, {1.0f, 3.0f}, true},    {{0.5f, 1.5f}, {1.0f, 3.1f}, false},
      {{0.0f, 1.0f}, {1.0f, 2.0f}, false},   {{0.0f, 0.0f}, {5.0e-6f, 0.0f}, true},
  };
  for (const auto& c : reals) {
    SCOPED_TRACE(::testing::PrintToString(c.u) + " " + ::testing::PrintToString(c.v));
    EXPECT_EQ(qm::Proportional_Real_Vectors(c.u, c.v, 2), c.proportional);
  }
}

TEST(Comparisons, ProportionalComplexVectors) {
  ToleranceGuard guard;
  using C = std::complex<float>;
  // The common factor may be complex: 2i times (1+i) is -2+2i, and 2i times (-2+0.5i) is -1-4i.
  const C r{0.0f, 2.0f};  // a rotation and stretch
  const std::vector<C> v = {{0, 0}, {1, 1}, {-2, 0.5f}};
  std::vector<C> u;
  for (const C& z : v) u.push_back(r * z);
  EXPECT_TRUE(qm::Proportional_Complex_Vectors(u, v, 3));
  // Only the third element is disturbed, by 1e-3, so the vectors still agree over the first two.
  u[2] += C{0.0f, 1.0e-3f};
  EXPECT_FALSE(qm::Proportional_Complex_Vectors(u, v, 3));
  EXPECT_TRUE(qm::Proportional_Complex_Vectors(u, v, 2));
  const std::vector<C> w = {{1, 0}, {1, 1}, {0, 0}};
  EXPECT_FALSE(qm::Proportional_Complex_Vectors(w, v, 3));  // first non-zero at 0 against 1
}

TEST(Comparisons, RangeTestsAreExactAndInclusive) {
  ToleranceGuard guard;
  // Row 0 holds the lower limits and row 1 the upper ones, with a column for each value: the first
  // value may run from -1 to 1, the second from 0 to 10.
  Matrix<float> limits(2, 2);
  limits(0, 0) = -1.0f;
  limits(1, 0) = 1.0f;
  limits(0, 1) = 0.0f;
  limits(1, 1) = 10.0f;
  struct Case {
    std::vector<float> v;
    int n;
    bool inside;
  };
  // Values exactly on a limit are inside, and the next float beyond is outside. With n = 1 the 11
  // in second place is not looked at, and with n = 0 the answer is true. NaN is outside.
  const std::vector<Case> cases = {
      {{-1.0f, 10.0f}, 2, true},
      {{1.0f, 0.0f}, 2, true},
      {{std::nextafter(1.0f, 2.0f), 5.0f}, 2, false},
      {{0.0f, std::nextafter(0.0f, -1.0f)}, 2, false},  // no tolerance: -1e-45 is outside
      {{0.0f, 11.0f}, 1, true},
      {{5.0f, 5.0f}, 0, true},
      {{std::nanf(""), 5.0f}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.v));
    EXPECT_EQ(qm::Values_Within_Limits(c.n, limits, c.v), c.inside);
  }
  // The columns give the ranges 0 to 0, -1 to 1 and -2 to 2, so -2 fails as the second value
  // though it would pass as the third.
  Matrix<int> ilim(2, 3);
  for (int i = 0; i < 3; ++i) {
    ilim(0, i) = -i;
    ilim(1, i) = i;
  }
  EXPECT_TRUE(qm::Values_Within_Limits_Integer(3, ilim, std::vector<int>{0, -1, 2}));
  EXPECT_FALSE(qm::Values_Within_Limits_Integer(3, ilim, std::vector<int>{0, -2, 2}));
  Matrix<double> dlim(2, 1);
  dlim(0, 0) = 0.1;
  dlim(1, 0) = 0.2;
  EXPECT_TRUE(qm::Values_Within_Limits_Dp(1, dlim, std::vector<double>{0.1}));
  // The excess of 1e-10 is smaller than the spacing of floats near 0.2, so this would pass if the
  // values went through single precision.
  EXPECT_FALSE(qm::Values_Within_Limits_Dp(1, dlim, std::vector<double>{0.2000000001}));
  // A limits matrix with one row has no upper limits, and the answer is false.
  EXPECT_FALSE(qm::Values_Within_Limits_Dp(1, Matrix<double>(1, 1), std::vector<double>{0.0}));
}
