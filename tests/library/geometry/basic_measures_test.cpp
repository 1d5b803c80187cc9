// Distances, angles between vectors, torsion angles and reductions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/basic_measures.h"
#include "geometry/geometry_error.h"
#include "metrics/cell.h"

using namespace quellix;
using namespace quellix::geometry;

namespace {
// Builds the cell from its edges and its angles in degrees; the tests below use its metric tensor
// GD or hand the whole cell to the distance functions.
metrics::Cell_Type Make_Cell(Vec3f lengths, Vec3f angles) {
  metrics::Cell_Type cell;
  metrics::Set_Cell_From_Parameters(lengths, angles, cell);
  return cell;
}
}  // namespace

TEST(BasicMeasures, TorsionSignAndDegenerateChains) {
  struct Case {
    const char* what;
    Vec3f p1, p2, p3, p4;
    float expected;
  };
  // In the first case the bonds are (-1,0,0), (0,0,1) and (0,1,0), whose triple product is +1, yet
  // the angle is -90: the sign convention is the reverse of the product's. The trans chain must
  // give -180 and not +180, which the tolerance would reject. Chains with three points in line
  // have no defined torsion and give 0.
  const std::vector<Case> cases = {
      {"opposite to the triple product", {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, -90.0f},
      {"mirror image", {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, -1, 1}, 90.0f},
      {"planar trans", {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {-1, 0, 1}, -180.0f},
      {"planar cis", {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, 0.0f},
      {"p1 p2 p3 collinear", {0, 0, -1}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, 0.0f},
      {"p2 p3 p4 collinear", {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 2}, 0.0f},
      {"60 degrees", {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0.5f, -0.8660254f, 1}, 60.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(Calc_Torsion_Angle(c.p1, c.p2, c.p3, c.p4), c.expected, 2e-4);
    // The vector form takes the three successive bonds, each running from one point to the next;
    // it must agree with the point form exactly, not just within a tolerance.
    const Vec3f u1{c.p2[0] - c.p1[0], c.p2[1] - c.p1[1], c.p2[2] - c.p1[2]};
    const Vec3f u2{c.p3[0] - c.p2[0], c.p3[1] - c.p2[1], c.p3[2] - c.p2[2]};
    const Vec3f u3{c.p4[0] - c.p3[0], c.p4[1] - c.p3[1], c.p4[2] - c.p3[2]};
    EXPECT_EQ(Calc_Torsion_Angle_Vectors(u1, u2, u3), Calc_Torsion_Angle(c.p1, c.p2, c.p3, c.p4));
  }
  // Negative zero compares equal to zero, so only the sign bit can show it.
  EXPECT_TRUE(std::signbit(Calc_Torsion_Angle({1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1})))
      << "the cis chain gives negative zero";
}

TEST(BasicMeasures, AnglesBetweenVectors) {
  const metrics::Cell_Type hex = Make_Cell({3, 3, 5}, {90, 90, 120});
  // Without a metric the components count as Cartesian, so the same two vectors give 90 here and
  // 120 with the hexagonal tensor on the next line.
  EXPECT_FLOAT_EQ(Calc_Angle_Vectors_Metric(Vec3f{1, 0, 0}, Vec3f{0, 1, 0}), 90.0f);
  EXPECT_NEAR(Calc_Angle_Vectors_Metric(Vec3f{1, 0, 0}, Vec3f{0, 1, 0}, hex.GD), 120.0f, 1e-4);
  EXPECT_EQ(Calc_Angle_Vectors_Metric(Vec3f{1e-6f, 0, 0}, Vec3f{0, 1, 0}), 0.0f) << "a vector shorter than 1e-5";
  // Rounding can push the cosine of parallel vectors above 1: the arc cosine answers 0.
  EXPECT_EQ(Calc_Angle_Vectors_Metric(Vec3f{0.1f, 0.7f, 0.3f}, Vec3f{0.1f, 0.7f, 0.3f}), 0.0f);
  // With a = b = 3 and 120 degrees between them, a.(a+b) = 9 - 4.5 = 4.5 and |a+b|^2 = 9, so the
  // cosine is 4.5 / 9 = 0.5.
  EXPECT_NEAR(Calc_Angle_Int_Vectors_Metric(Vec3i{1, 0, 0}, Vec3i{1, 1, 0}, hex.GD), 60.0f, 1e-4);
  EXPECT_FLOAT_EQ(Calc_Angle_Int_Vectors_Metric(Vec3i{1, 0, 0}, Vec3i{-1, 0, 0}), 180.0f);

  // The n-component forms, with and without a metric.
  const std::vector<float> u{1, 0, 0, 0}, v{0, 0, 0, 1};
  EXPECT_FLOAT_EQ(Calc_Angle_Vectors_Metric(u, v), 90.0f);
  Matrix<float> g(4, 4);
  for (int i = 0; i < 4; ++i) g(i, i) = 1;
  // The off-diagonal term couples the first and last axes: both vectors keep length 1 and their
  // product becomes 0.5, hence 60 degrees where the plain form gave 90. Both entries are set to
  // keep the metric symmetric.
  g(0, 3) = g(3, 0) = 0.5f;
  EXPECT_NEAR(Calc_Angle_Vectors_Metric(u, v, g), 60.0f, 1e-4);
  const std::vector<int> iu{1, 0, 0, 0}, iv{0, 0, 0, 1};
  EXPECT_NEAR(Calc_Angle_Int_Vectors_Metric(iu, iv, g), 60.0f, 1e-4);

  // The error flag is shared state that outlives a call. It is cleared before each failing call,
  // so that the flag seen belongs to that call, and once more at the end so that later tests start
  // without it.
  Reset_Error_Geometry();
  const std::vector<float> short_v{0, 1};
  EXPECT_EQ(Calc_Angle_Vectors_Metric(u, short_v), 0.0f);
  EXPECT_TRUE(Err_Geometry) << "vectors of different dimensions";
  Reset_Error_Geometry();
  // A 3 by 3 metric does not fit four components; the answer is 0 together with the flag, so the
  // returned angle alone cannot tell a failure from parallel vectors.
  EXPECT_EQ(Calc_Angle_Vectors_Metric(u, v, Matrix<float>(3, 3)), 0.0f);
  EXPECT_TRUE(Err_Geometry) << "a metric of the wrong size";
  Reset_Error_Geometry();
}

TEST(BasicMeasures, Distances) {
  const metrics::Cell_Type mono = Make_Cell({5, 6, 7}, {90, 100, 90});
  // |a/2 + c/2| in a monoclinic cell: sqrt(2.5^2 + 3.5^2 + 2 x 2.5 x 3.5 cos(100)).
  const double expected = std::sqrt(6.25 + 12.25 + 17.5 * std::cos(100.0 * M_PI / 180.0));
  EXPECT_NEAR(Calc_Distance_Cell({0, 0, 0}, {0.5f, 0, 0.5f}, mono), expected, 1e-5);
  // Both points are shifted, but their difference is still (0.5, 0, 0.5), so the distance stays at
  // about 3.932.
  EXPECT_NEAR(Calc_Distance_Cell_Double({0.1, 0.2, 0.3}, {0.6, 0.2, 0.8}, mono), expected, 1e-6);
  EXPECT_EQ(Calc_Distance_Cell({0.3f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.3f}, mono), 0.0f);

  struct Case {
    const char* mode;
    float expected;
  };
  // The points differ only in the third component, by 90. Mode S, in either letter case, reads
  // that as an angle and gives the chord sqrt(2) between unit vectors at right angles. C and the
  // empty mode give 90 itself, and the unknown X gives 0.
  const Vec3f p0{1, 90, 0}, p1{1, 90, 90};
  for (const Case& c : std::vector<Case>{{"S", std::sqrt(2.0f)},
                                         {"s", std::sqrt(2.0f)},
                                         {"X", 0.0f},
                                         {"", std::sqrt(8100.0f)},
                                         {"C", std::sqrt(8100.0f)}}) {
    SCOPED_TRACE(c.mode);
    EXPECT_NEAR(Calc_Distance_Polar(p0, p1, c.mode), c.expected, 1e-5);
  }
}

TEST(BasicMeasures, Reductions) {
  struct Case {
    float in, out;
  };
  const float pi = static_cast<float>(M_PI);
  // The results lie from -pi upwards with +pi excluded: 1.5 pi loses one full turn to become -0.5
  // pi, and -7 pi ends on -pi, not on +pi.
  for (const Case& c :
       std::vector<Case>{{1.5f * pi, -0.5f * pi}, {-0.5f * pi, -0.5f * pi}, {0.3f, 0.3f}, {-7.0f * pi, -pi}}) {
    SCOPED_TRACE(c.in);
    EXPECT_NEAR(Reduce_Angle_To_Pi(c.in), c.out, 2e-5);
  }
  EXPECT_NEAR(Reduce_Angle_To_Pi(pi), -pi, 1e-5) << "the single pi lies above the double pi";
  // Whole numbers go to 0 and -0.25 to 0.75, but -10.5 gives -0.5: callers cannot count on a
  // result between 0 and 1 for input that far below zero.
  for (const Case& c : std::vector<Case>{{-0.25f, 0.75f}, {1.0f, 0.0f}, {-10.5f, -0.5f}, {3.25f, 0.25f}}) {
    SCOPED_TRACE(c.in);
    EXPECT_FLOAT_EQ(Reduce_Modulo_One(c.in), c.out);
  }
  const std::vector<float> x{-0.25f, 1.0f, 2.5f};
  // The inputs are exact binary fractions, so exact equality holds here.
  EXPECT_EQ(Reduce_Array_Modulo_One(x), (std::vector<float>{0.75f, 0.0f, 0.5f}));
  const std::vector<float> a{1.5f * pi, 0.1f};
  const std::vector<float> ra = Reduce_Angle_Array_To_Pi(a);
  // Checked with ASSERT because the next lines index both elements.
  ASSERT_EQ(ra.size(), 2u);
  EXPECT_EQ(ra[0], Reduce_Angle_To_Pi(a[0]));
  EXPECT_EQ(ra[1], Reduce_Angle_To_Pi(a[1]));
}
