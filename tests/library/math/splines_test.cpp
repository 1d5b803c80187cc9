// Splines: end conditions and values against scipy, straight lines, short tables, the
// spline derivative, and the seven-point smoothing filter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math/splines.h"
#include "reference_tables.h"

namespace qm = quellix::math;

namespace {

// Checks the spline routines by building second derivatives y2 from a table of knots and passing
// them, with the same x and y, to interpolation and differentiation. Reference cases compare
// values and knot slopes with spline_reference.txt, and straight lines, one-point and two-point
// tables cover results known in advance. The setup call must come first, since the later calls
// read the y2 it fills. The smoothing filter is tested separately, in place and into a second
// vector.
std::vector<float> To_Float(const std::vector<double>& v) { return {v.begin(), v.end()}; }

// Exact first derivative of the spline at its knots, from the second derivatives.
std::vector<double> Knot_Slopes(const std::vector<float>& x, const std::vector<float>& y,
                                const std::vector<float>& y2) {
  const std::size_t n = x.size();
  std::vector<double> d(n);
  // Each interval gives the slope at its left knot. For y = x * x between 1 and 3, y2 is 2 at both
  // ends and the slope is 8 / 2 - 2 * (4 + 2) / 6 = 2.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double h = x[i + 1] - x[i];
    d[i] = (y[i + 1] - y[i]) / h - h * (2.0 * y2[i] + y2[i + 1]) / 6.0;
  }
  // The last knot has no interval to its right, so its slope comes from the one on its left, with
  // the weights exchanged and the correction added. This needs at least two knots.
  const double h = x[n - 1] - x[n - 2];
  d[n - 1] = (y[n - 1] - y[n - 2]) / h + h * (y2[n - 2] + 2.0 * y2[n - 1]) / 6.0;
  return d;
}

}  // namespace

TEST(Splines, AgreeWithOracleForEveryEndCondition) {
  const auto refs = qm::testing::Read_Reference("spline_reference.txt");
  ASSERT_GE(refs.size(), 5u);
  for (const auto& ref : refs) {
    const std::string kind = ref.header[0];
    const int n = std::stoi(ref.header[1]);
    SCOPED_TRACE(kind + " " + ref.header[1]);
    // Record layout: x, y, the two end slopes, a line not read here, the evaluation points, the
    // values there, and the slopes at the knots.
    const std::vector<float> x = To_Float(ref.lines[0]);
    const std::vector<float> y = To_Float(ref.lines[1]);
    const float yp1 = static_cast<float>(ref.lines[2][0]);
    const float ypn = static_cast<float>(ref.lines[2][1]);
    const std::vector<double>& at = ref.lines[4];
    const std::vector<double>& want = ref.lines[5];
    const std::vector<double>& slopes = ref.lines[6];
    // Filled with 99 so that an entry the setup leaves unwritten spoils the values and slopes.
    std::vector<float> y2(n, 99.0f);
    if (kind == "secant") qm::Setup_Spline_Secant_Ends(x, y, n, y2);
    else qm::Setup_Spline(x, y, n, yp1, ypn, y2);
    for (std::size_t i = 0; i < at.size(); ++i) {
      float v = 0.0f;
      qm::Interpolate_Spline(x, y, y2, n, static_cast<float>(at[i]), v);
      EXPECT_NEAR(v, want[i], 2.0e-5) << "at " << at[i];
    }
    // The slopes at the first and last knot show directly whether the end condition was met.
    const std::vector<double> got = Knot_Slopes(x, y, y2);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(got[i], slopes[i], 2.0e-5) << "slope at knot " << i;
  }
}

TEST(Splines, StraightLinesAndShortTables) {
  const std::vector<float> x = {0.0f, 0.5f, 2.0f, 2.25f, 4.0f};
  std::vector<float> y;
  for (float v : x) y.push_back(3.0f * v + 1.0f);
  struct Case {
    const char* what;
    bool secant;
    float yp1, ypn;
  };
  // A straight line has no curvature, so all three end conditions must give y2 = 0. An end slope
  // of 2.0e30 requests a natural end.
  const std::vector<Case> cases = {
      {"natural", false, 2.0e30f, 2.0e30f}, {"secant", true, 0, 0}, {"true slopes", false, 3.0f, 3.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> y2(x.size());
    if (c.secant) qm::Setup_Spline_Secant_Ends(x, y, 5, y2);
    else qm::Setup_Spline(x, y, 5, c.yp1, c.ypn, y2);
    for (float v : y2) EXPECT_NEAR(v, 0.0f, 1.0e-5f);
    // -1 and 5 lie outside the table, where the line must simply continue: 16 at t = 5.
    for (float t : {-1.0f, 0.25f, 2.0f, 3.0f, 5.0f}) {
      float v = 0.0f;
      qm::Interpolate_Spline(x, y, y2, 5, t, v);
      EXPECT_NEAR(v, 3.0f * t + 1.0f, 2.0e-5f) << t;
    }
    std::vector<float> d(x.size());
    qm::Derivative_By_Spline(x, y, 5, y2, d);
    for (float v : d) EXPECT_NEAR(v, 3.0f, 2.0e-5f);
  }

  // A slope of exactly 1e30 is a given slope, not a natural end.
  const std::vector<float> q = {0, 1, 4};
  // n = 3, so only the first three entries of x are used. A natural end has a zero second
  // derivative, while the huge given slope must show up in given[0].
  std::vector<float> natural(3), given(3);
  qm::Setup_Spline(x, q, 3, 2.0e30f, 2.0e30f, natural);
  qm::Setup_Spline(x, q, 3, 1.0e30f, 2.0e30f, given);
  EXPECT_NE(natural[0], given[0]);
  EXPECT_GT(std::fabs(given[0]), 1.0e29f);

  // Two points: only the end conditions; interpolation stays on the chord for a secant spline.
  const std::vector<float> x2 = {1, 3}, y2pts = {2, 6};
  std::vector<float> s2(2, 9.0f);
  // The chord from (1, 2) to (3, 6) has slope 2, and so do the secant ends, which leaves no
  // curvature and the value 4 at x = 2.
  qm::Setup_Spline_Secant_Ends(x2, y2pts, 2, s2);
  EXPECT_NEAR(s2[0], 0.0f, 1.0e-6f);
  EXPECT_NEAR(s2[1], 0.0f, 1.0e-6f);
  float v = 0.0f;
  qm::Interpolate_Spline(x2, y2pts, s2, 2, 2.0f, v);
  EXPECT_FLOAT_EQ(v, 4.0f);

  // One point: no division by a zero step.
  const std::vector<float> one = {5};
  const std::vector<float> one_y = {7};
  std::vector<float> one_y2 = {9};
  qm::Setup_Spline(one, one_y, 1, 0.0f, 0.0f, one_y2);
  EXPECT_EQ(one_y2[0], 0.0f);
  qm::Interpolate_Spline(one, one_y, one_y2, 1, 8.0f, v);
  EXPECT_EQ(v, 7.0f);
  std::vector<float> one_d = {9};
  qm::Derivative_By_Spline(one, one_y, 1, one_y2, one_d);
  EXPECT_EQ(one_d[0], 0.0f);
  // With n = 0 the result is 0; v still holds 7 from the call before, so the write is visible.
  qm::Interpolate_Spline(one, one_y, one_y2, 0, 8.0f, v);
  EXPECT_EQ(v, 0.0f);
}

TEST(Splines, InterpolationAtKnotsReturnsOrdinates) {
  const std::vector<float> x = {1, 2, 4, 7, 8, 10};
  const std::vector<float> y = {3, -1, 2, 2, 5, 0};
  std::vector<float> y2(6);
  qm::Setup_Spline(x, y, 6, 0.5f, 2.0e30f, y2);
  for (std::size_t i = 0; i < x.size(); ++i) {
    float v = 0.0f;
    qm::Interpolate_Spline(x, y, y2, 6, x[i], v);
    // The y2 terms vanish at a knot, so this tests the choice of interval, including at both ends
    // of the table.
    EXPECT_NEAR(v, y[i], 1.0e-5f) << i;
  }
}

TEST(Splines, SmoothingFilter) {
  std::vector<float> spike(20, 0.0f);
  spike[9] = 1.0f;
  qm::Smooth_Profile(spike, 20, 1);
  // The spike reveals the filter weights: 0 at the centre, then 5/16, 5/32 and 1/32 on either
  // side, which sum to 1. Index 9 of 20 keeps the end formulas out of it.
  const std::vector<std::pair<int, float>> expected = {{9, 0.0f},      {8, 0.3125f},  {10, 0.3125f},  {7, 0.15625f},
                                                       {11, 0.15625f}, {6, 0.03125f}, {12, 0.03125f}, {5, 0.0f}};
  for (const auto& [i, v] : expected) EXPECT_FLOAT_EQ(spike[i], v) << i;

  // End formulas renormalise: a constant stays constant, ends included, over many passes.
  struct Case {
    int n, passes;
  };
  // Six points are fewer than the window spans, and with seven only the middle point has a full
  // window.
  for (const Case c : std::vector<Case>{{6, 1}, {7, 3}, {30, 10}}) {
    SCOPED_TRACE(c.n);
    std::vector<float> y(c.n, 2.5f);
    qm::Smooth_Profile(y, c.n, c.passes);
    for (float v : y) EXPECT_NEAR(v, 2.5f, 1.0e-6f);
  }

  // Into out: y unchanged, and further passes work on out.
  std::vector<float> y = {0, 1, 4, 9, 16, 25, 36, 49, 64};
  const std::vector<float> y0 = y;
  std::vector<float> in_place = y;
  qm::Smooth_Profile(in_place, 9, 3);
  std::vector<float> out;
  // If later passes read y again instead of out, the result would differ from three passes in
  // place.
  qm::Smooth_Profile(y, 9, 3, &out);
  EXPECT_EQ(y, y0);
  EXPECT_EQ(out, in_place);
  // First-point formula by hand.
  std::vector<float> one_pass = y;
  qm::Smooth_Profile(one_pass, 9, 1);
  // The point itself has no weight; 10 + 5 + 1 = 16 gives the divisor, and 39 / 16 = 2.4375.
  EXPECT_FLOAT_EQ(one_pass[0], (10.0f * 1 + 5.0f * 4 + 9) * 0.0625f);
  // Here both neighbours exist, so the weights sum to 10 + 10 + 5 + 1 = 26.
  EXPECT_FLOAT_EQ(one_pass[1], (10.0f * (0 + 4) + 5.0f * 9 + 16) / 26.0f);

  // No passes: nothing written. Too short: not smoothed.
  std::vector<float> untouched = {7, 7};
  // The vector also keeps its size of 2 instead of growing to 9.
  qm::Smooth_Profile(y, 9, 0, &untouched);
  EXPECT_EQ(untouched, (std::vector<float>{7, 7}));
  std::vector<float> short_y = {1, 2, 3, 4, 5};
  std::vector<float> short_out;
  // Even when the profile is too short to smooth, it is still copied to out.
  qm::Smooth_Profile(short_y, 5, 2, &short_out);
  EXPECT_EQ(short_out, short_y);
}
