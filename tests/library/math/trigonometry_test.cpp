// Degree trigonometry, polar angles and points on a segment.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math/trigonometry.h"

namespace qm = quellix::math;
using quellix::Matrix;

// Both overloads of each function are called while the table is built, and the loop only compares.
// Arguments outside [-1, 1] must be pulled back to the nearest limit: std::acos(1.0000001) is NaN,
// which would fail any nearness check, whereas 0 degrees is wanted here and 180 for -1.5.
TEST(Trigonometry, InverseFunctionsInDegrees) {
  struct Case {
    const char* name;
    double got_double;
    float got_float;
    double expected;
  };
  const std::vector<Case> cases = {
      {"acos 1.0000001", qm::Arccos_Deg(1.0000001), qm::Arccos_Deg(1.0000001f), 0.0},
      {"acos -1.5", qm::Arccos_Deg(-1.5), qm::Arccos_Deg(-1.5f), 180.0},
      {"acos 0.5", qm::Arccos_Deg(0.5), qm::Arccos_Deg(0.5f), 60.0},
      {"acos -1", qm::Arccos_Deg(-1.0), qm::Arccos_Deg(-1.0f), 180.0},
      {"asin 2", qm::Arcsin_Deg(2.0), qm::Arcsin_Deg(2.0f), 90.0},
      {"asin -2", qm::Arcsin_Deg(-2.0), qm::Arcsin_Deg(-2.0f), -90.0},
      {"asin 0.5", qm::Arcsin_Deg(0.5), qm::Arcsin_Deg(0.5f), 30.0},
      {"atan 1", qm::Arctan_Deg(1.0), qm::Arctan_Deg(1.0f), 45.0},
      {"atan -inf", qm::Arctan_Deg(-INFINITY), qm::Arctan_Deg(-INFINITY), -90.0},
      {"atan2 1,-1", qm::Arctan2_Deg(1.0, -1.0), qm::Arctan2_Deg(1.0f, -1.0f), 135.0},
      {"atan2 -1,-1", qm::Arctan2_Deg(-1.0, -1.0), qm::Arctan2_Deg(-1.0f, -1.0f), -135.0},
      {"atan2 0,-1", qm::Arctan2_Deg(0.0, -1.0), qm::Arctan2_Deg(0.0f, -1.0f), 180.0},
      {"atan2 -2,0", qm::Arctan2_Deg(-2.0, 0.0), qm::Arctan2_Deg(-2.0f, 0.0f), -90.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.got_double, c.expected, 1.0e-12);
    // The float tolerance grows with the expected angle but has a floor, so a zero result is still
    // testable: 180 degrees allows 1.8e-3, 60 degrees 6.0e-4 and 0 degrees 1.0e-5.
    EXPECT_NEAR(c.got_float, c.expected, 1.0e-5 * std::max(1.0, std::abs(c.expected)));
  }
}

TEST(Trigonometry, DirectFunctionsOfDegrees) {
  struct Case {
    double angle;
    double cos, sin, tan;
  };
  // 390 degrees repeats the values of 30 degrees, so the functions must cope with more than a full
  // turn.
  const std::vector<Case> cases = {
      {60.0, 0.5, std::sqrt(3.0) / 2.0, std::sqrt(3.0)},          {45.0, std::sqrt(0.5), std::sqrt(0.5), 1.0},
      {-30.0, std::sqrt(3.0) / 2.0, -0.5, -1.0 / std::sqrt(3.0)}, {180.0, -1.0, 0.0, 0.0},
      {390.0, std::sqrt(3.0) / 2.0, 0.5, 1.0 / std::sqrt(3.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    EXPECT_NEAR(qm::Cos_Deg(c.angle), c.cos, 1.0e-14);
    EXPECT_NEAR(qm::Sin_Deg(c.angle), c.sin, 1.0e-14);
    EXPECT_NEAR(qm::Tan_Deg(c.angle), c.tan, 1.0e-14);
    const float a = static_cast<float>(c.angle);
    // EXPECT_FLOAT_EQ allows four units in the last place, which near zero is next to nothing.
    // Adding 1 to both sides turns this into an almost absolute check, so a rounding residue in
    // the sine of 180 degrees is accepted. For a cosine of -1 the sum is 0, and there the result
    // must be exactly -1.
    EXPECT_FLOAT_EQ(qm::Cos_Deg(a) + 1.0f, static_cast<float>(c.cos) + 1.0f);
    EXPECT_FLOAT_EQ(qm::Sin_Deg(a) + 1.0f, static_cast<float>(c.sin) + 1.0f);
    EXPECT_FLOAT_EQ(qm::Tan_Deg(a) + 1.0f, static_cast<float>(c.tan) + 1.0f);
  }
  EXPECT_EQ(qm::Tan_Deg(45.0f), 1.0f);
}

// Without a fourth argument the angle comes out in radians, with one in degrees.
TEST(Trigonometry, PolarAngleInBothPrecisions) {
  const double pi = 3.141592653589793;
  struct Case {
    double y, x, radians;
  };
  // Small coordinates snap to zero: (5.0e-6, 5.0e-6) gives 0 and not pi/4, while y = 2.0e-5 still
  // counts and leaves the angle 6.7e-6 short of pi. A negative zero y with x = -1 must give +pi,
  // where std::atan2 would return -pi.
  const std::vector<Case> cases = {
      {0, 0, 0},
      {1, 0, pi / 2},
      {0, -1, pi},
      {-0.0, -1, pi},
      {-1, -1, -0.75 * pi},
      {5.0e-6, 5.0e-6, 0},
      {1, 1, pi / 4},
      {-1, 0, -pi / 2},
      {1, std::sqrt(3.0), pi / 6},
      {std::sqrt(3.0), -1, 2 * pi / 3},
      {2.0e-5, -3.0, pi - std::atan(2.0e-5 / 3.0)},
      {-3.0, 2.0e-6, -pi / 2},  // x within the threshold counts as on the axis
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.y) + ", " + ::testing::PrintToString(c.x));
    // No case expects -99, so an output left unwritten fails the comparison.
    double ad = -99, dd = -99;
    qm::Polar_Angle(c.y, c.x, ad);
    qm::Polar_Angle(c.y, c.x, dd, "d");
    EXPECT_NEAR(ad, c.radians, 1.0e-12);
    // Conversion to degrees multiplies an error by about 57.3, hence the looser bound: 1.0e-12
    // radians becomes 5.7e-11 degrees.
    EXPECT_NEAR(dd, c.radians * 180.0 / pi, 1.0e-10);
    float af = -99, df = -99;
    qm::Polar_Angle(static_cast<float>(c.y), static_cast<float>(c.x), af);
    qm::Polar_Angle(static_cast<float>(c.y), static_cast<float>(c.x), df, "");  // content unread
    EXPECT_NEAR(af, c.radians, 3.0e-7);
    EXPECT_NEAR(df, c.radians * 180.0 / pi, 2.0e-5);
  }
  float a = 0;
  qm::Polar_Angle(1.0f, 0.0f, a);
  EXPECT_EQ(a, 1.5707964f);
}

TEST(Trigonometry, PointsOnSegment) {
  struct Case {
    qm::Plane_Point p1, p2;
    int n;
    // Row 0 of the table holds x and row 1 holds y, one column per point.
    std::vector<float> x, y;  // empty: the table stays zero
  };
  // The n points are evenly spaced and include both ends: (0, 0) to (3, 4) with n = 3 steps by
  // (1.5, 2). Fewer than two points, or ends only 5.0e-5 apart in each coordinate, give no points
  // at all.
  const std::vector<Case> cases = {
      {{0, 0}, {4, 0}, 5, {0, 1, 2, 3, 4}, {0, 0, 0, 0, 0}},
      {{4, 1}, {0, 1}, 5, {4, 3, 2, 1, 0}, {1, 1, 1, 1, 1}},
      {{2, 0}, {2, -3}, 4, {2, 2, 2, 2}, {0, -1, -2, -3}},
      {{0, 0}, {3, 4}, 3, {0, 1.5f, 3}, {0, 2, 4}},
      {{2, 2}, {0, 0}, 3, {2, 1, 0}, {2, 1, 0}},
      {{-1, 3}, {2, -3}, 4, {-1, 0, 1, 2}, {3, 1, -1, -3}},
      // Far from the origin the single-precision quadratic of the textbook construction
      // cancels to about 0.02; the points must still be exact to rounding.
      {{1000, 1000}, {1003, 1004}, 3, {1000, 1001.5f, 1003}, {1000, 1002, 1004}},
      {{1, 1}, {5, 5}, 2, {1, 5}, {1, 5}},
      {{1, 1}, {5, 5}, 1, {}, {}},
      {{1, 1}, {1.00005f, 1.00005f}, 4, {}, {}},
      {{1, 1}, {5, 5}, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.p1) + " -> " + ::testing::PrintToString(c.p2) +
                 " n=" + std::to_string(c.n));
    // The table starts full of sevens, so the zeros expected in unused columns must be written by
    // the call.
    Matrix<float> points(2, 6, 7.0f);
    qm::Get_Points_On_Segment(c.p1, c.p2, c.n, points);
    ASSERT_EQ(points.rows, 2);
    ASSERT_EQ(points.cols, 6);
    for (int k = 0; k < points.cols; ++k) {
      const bool set = k < static_cast<int>(c.x.size());
      // Neighbouring floats just above 1000 lie 6.1e-5 apart, so this tolerance leaves room for a
      // single rounding step there.
      EXPECT_NEAR(points(0, k), set ? c.x[k] : 0.0f, 1.0e-4f) << "column " << k;
      EXPECT_NEAR(points(1, k), set ? c.y[k] : 0.0f, 1.0e-4f) << "column " << k;
    }
  }
  Matrix<float> small;  // too small a table is made 2 x n
  qm::Get_Points_On_Segment({0, 0}, {0, 2}, 3, small);
  ASSERT_EQ(small.cols, 3);
  EXPECT_FLOAT_EQ(small(1, 1), 1.0f);
}
