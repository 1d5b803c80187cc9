// Rotation matrices, orientation and diffractometer angles, frames of three points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/geometry_error.h"
#include "geometry/rotation_angles.h"

using namespace quellix;
using namespace quellix::geometry;

namespace {
// Plain row-by-column product; p starts at zero because the loop accumulates into it. Applied to a
// column vector, b acts first and a second.
Mat3f Product(const Mat3f& a, const Mat3f& b) {
  Mat3f p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) p[i][j] += a[i][k] * b[k][j];
  return p;
}
// The default tolerance allows for single-precision sines and cosines multiplied together.
void Expect_Matrix_Near(const Mat3f& a, const Mat3f& b, float tol = 2e-6f) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tol) << "element " << i << "," << j;
}
}  // namespace

TEST(RotationAngles, EulerMatrixIsTheProductOfAxisRotations) {
  // The order is Rz(30) Ry(40) Rz(50), with the first angle leftmost. Rotations about different
  // axes don't commute, so swapping factors fails the comparison.
  const Mat3f m = Build_Euler_Matrix(30, 40, 50, "D");
  Expect_Matrix_Near(m, Product(Product(Get_Rotation_Matrix_Z(30, "d"), Get_Rotation_Matrix_Y(40, "D")),
                                Get_Rotation_Matrix_Z(50, "D")));
  // Third column: the unit vector of polar angle theta and azimuth phi.
  EXPECT_NEAR(m[0][2], std::sin(40 * M_PI / 180) * std::cos(30 * M_PI / 180), 1e-6);
  // Radians without a mode, or with another letter.
  Expect_Matrix_Near(Get_Rotation_Matrix_X(static_cast<float>(M_PI / 2), "x"), Get_Rotation_Matrix_X(90, "D"));
  Expect_Matrix_Near(Get_Rotation_Matrix_Z(1.0f), Get_Rotation_Matrix_Z(static_cast<float>(180 / M_PI), "D"));
  // In an active rotation by 90 degrees the first column is the image of x, namely (0, 1, 0).
  EXPECT_NEAR(Get_Rotation_Matrix_Z(90, "D")[1][0], 1.0f, 1e-7) << "active: x goes to y";

  Mat3f xyz{};
  Build_Rotation_Matrix_XYZ({90, 0, 0}, xyz);
  Expect_Matrix_Near(xyz, Get_Rotation_Matrix_X(90, "D"));
  Build_Rotation_Matrix_XYZ({0, 0, 90}, xyz);
  Expect_Matrix_Near(xyz, Get_Rotation_Matrix_Z(90, "D"));
  // Two non-zero angles fix the order of the factors, which the single-axis cases above can't
  // show: X stands to the left of Y.
  Build_Rotation_Matrix_XYZ({90, 90, 0}, xyz);
  Expect_Matrix_Near(xyz, Product(Get_Rotation_Matrix_X(90, "D"), Get_Rotation_Matrix_Y(90, "D")));
}

TEST(RotationAngles, PolarAnglesBackFromTheMatrix) {
  struct Case {
    // Input angles build the matrix and output angles are what must come back. They differ where
    // the matrix doesn't determine the first and last angle separately.
    Vec3f in, out;
  };
  // At theta 0 both outer rotations turn about z and just their sum is fixed: 10 and 20 return as
  // phi 0, chi 30. At theta 180 the difference counts, so 10 and 20 return as 0 and 10.
  const std::vector<Case> cases = {{{30, 40, 50}, {30, 40, 50}},
                                   {{-120, 100, 170}, {-120, 100, 170}},
                                   {{10, 0, 20}, {0, 0, 30}},
                                   {{0, 0, -30}, {0, 0, 30}},
                                   {{10, 180, 20}, {0, 180, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in[0]);
    // Clears the shared flag so that the check after the call reports on this case alone.
    Reset_Error_Geometry();
    float p = 0, t = 0, x = 0;
    Get_PhiTheChi(Build_Euler_Matrix(c.in[0], c.in[1], c.in[2], "D"), p, t, x, "D");
    EXPECT_FALSE(Err_Geometry);
    EXPECT_NEAR(p, c.out[0], 2e-3);
    EXPECT_NEAR(t, c.out[1], 2e-3);
    EXPECT_NEAR(x, c.out[2], 2e-3);
  }
  float p = 0, t = 0, x = 0;
  Get_PhiTheChi(Build_Euler_Matrix(30, 40, 50, "D"), p, t, x, "x");
  EXPECT_NEAR(t, 40 * M_PI / 180, 1e-5) << "radians with another code letter";
  Get_PhiTheChi(Build_Euler_Matrix(30, 40, 50, "D"), p, t, x, "d");
  EXPECT_NEAR(t, 40, 1e-3);
}

TEST(RotationAngles, OrthogonalityTest) {
  struct Case {
    float off;
    bool fails;
  };
  // The two values bracket the tolerance. For this matrix the product with its transpose has the
  // element off beside the diagonal, so the deviation from the unit matrix is 1e-4 or 1e-5
  // directly.
  for (const Case& c : std::vector<Case>{{1e-4f, true}, {1e-5f, false}}) {
    SCOPED_TRACE(c.off);
    Mat3f m{{{1, c.off, 0}, {0, 1, 0}, {0, 0, 1}}};
    // Distinct starting values show that a refused matrix leaves the output angles untouched.
    float a = 7, b = 8, d = 9;
    Reset_Error_Geometry();
    Get_PhiTheChi(m, a, b, d, "D");
    EXPECT_EQ(Err_Geometry, c.fails);
    if (c.fails) {
      EXPECT_EQ(Err_Geometry_Mess, " Error in Get_PhiTheChi ... the input matrix is not orthogonal!");
      EXPECT_EQ(a, 7);
      EXPECT_EQ(b, 8);
      EXPECT_EQ(d, 9);
    }
    Reset_Error_Geometry();
    // In the accepted case the first call has overwritten a, so it's set again before the second
    // routine is tested.
    a = 7;
    Get_OmegaChiPhi(m, a, b, d, "D");
    EXPECT_EQ(Err_Geometry, c.fails);
    if (c.fails) {
      EXPECT_EQ(Err_Geometry_Mess, " Error in Get_OmegaChiPhi ... the input matrix is not orthogonal!");
      EXPECT_EQ(a, 7);
    }
  }
  Reset_Error_Geometry();
}

TEST(RotationAngles, DiffractometerAngles) {
  struct Case {
    Vec3f in, out;
  };
  const std::vector<Case> cases = {{{30, 40, 50}, {30, 40, 50}},
                                   {{10, 0, 20}, {0, 0, 30}},
                                   {{0, 180, 30}, {0, 180, 150}},
                                   {{20, 180, 30}, {0, 180, 170}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in[0]);
    // Here the matrix is Rz(-omega) Ry(chi) Rz(-phi): the outer angles have the opposite sense to
    // those of Build_Euler_Matrix. With chi 0 just omega + phi is fixed, so 10 and 20 return as 0
    // and 30.
    const Mat3f m = Product(Product(Get_Rotation_Matrix_Z(-c.in[0], "D"), Get_Rotation_Matrix_Y(c.in[1], "D")),
                            Get_Rotation_Matrix_Z(-c.in[2], "D"));
    float o = 0, x = 0, p = 0;
    Get_OmegaChiPhi(m, o, x, p, "D");
    EXPECT_NEAR(o, c.out[0], 2e-3);
    EXPECT_NEAR(x, c.out[1], 2e-3);
    EXPECT_NEAR(p, c.out[2], 2e-3);
  }
}

TEST(RotationAngles, AxisAndAngle) {
  Vec3f axis{};
  float angle = 0;
  Get_Rotation_Axis_Angle(Get_Rotation_Matrix_Z(30, "D"), axis, angle);
  EXPECT_NEAR(angle, 30, 1e-4);
  // The axis isn't a unit vector: its length is 2 sin(angle), here 2 x 0.5 = 1.
  EXPECT_NEAR(axis[2], -2 * std::sin(30 * M_PI / 180), 1e-6) << "opposite to the axis of the active rotation";
  Get_Rotation_Axis_Angle(Get_Rotation_Matrix_X(180, "D"), axis, angle);
  EXPECT_FLOAT_EQ(angle, 180);
  // At 180 degrees the sine vanishes and so would an axis of that length; the expected result has
  // length sqrt(2) instead. Normalise before using it as a direction.
  EXPECT_NEAR(axis[0], 1.4142135f, 1e-6);
  EXPECT_NEAR(axis[1], 0, 1e-3);
  EXPECT_NEAR(axis[2], 0, 1e-3);
  EXPECT_FALSE(std::isnan(axis[1])) << "cos(180) + 1 rounding below zero";
  Get_Rotation_Axis_Angle({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, axis, angle);
  EXPECT_EQ(angle, 0);
  // Without a rotation there is no axis, and the zero vector marks this case.
  EXPECT_EQ(axis, (Vec3f{0, 0, 0}));
}

TEST(RotationAngles, FrameOfThreePoints) {
  const Mat3f unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  struct Case {
    Vec3f x1, x2;
    Vec3f angles;
  };
  // The frame's third column points along the first point, so its azimuth and polar angle are the
  // first two results: (1, 1, 0) gives 45 and 90. The second point fixes the turn about that
  // direction and needn't be perpendicular to the first.
  const std::vector<Case> cases = {
      {{1, 0, 0}, {0, 1, 0}, {0, 90, 90}}, {{1, 1, 0}, {0, 1, 0}, {45, 90, 90}}, {{0, 0, 1}, {1, 0, 0}, {0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angles[0]);
    Reset_Error_Geometry();
    float p = 1, t = 1, x = 1;
    Mat3f r{};
    Get_Frame_Angles_From_Points(c.x1, c.x2, {0, 0, 0}, unit, p, t, x, &r, "D");
    EXPECT_FALSE(Err_Geometry);
    EXPECT_NEAR(p, c.angles[0], 1e-3);
    EXPECT_NEAR(t, c.angles[1], 1e-3);
    EXPECT_NEAR(x, c.angles[2], 1e-3);
    // Picks the first case. With points on x and y, the columns are the frame axes: y, z and x in
    // that order.
    if (c.angles[0] == 0 && c.angles[1] == 90) Expect_Matrix_Near(r, {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}});
  }
  // Collinear and coincident points are refused instead of dividing by a zero length.
  for (const Vec3f& x2 : {Vec3f{2, 0, 0}, Vec3f{0, 0, 0}}) {
    Reset_Error_Geometry();
    // Values the routine wouldn't return here, to show that an error leaves them alone.
    float p = 5, t = 5, x = 5;
    Get_Frame_Angles_From_Points({1, 0, 0}, x2, {0, 0, 0}, unit, p, t, x, nullptr, "D");
    EXPECT_TRUE(Err_Geometry);
    EXPECT_EQ(p, 5);
  }
  Reset_Error_Geometry();
}

TEST(RotationAngles, RotationBetweenVectors) {
  Mat3f r{};
  Vec3f axis{9, 9, 9};
  float angle = 9;
  Get_Rotation_Between_Vectors({1, 0, 0}, {0, 1, 1}, r, &axis, &angle);
  // The axis is the plain cross product (1, 0, 0) x (0, 1, 1) = (0, -1, 1), not normalised.
  EXPECT_EQ(axis, (Vec3f{0, -1, 1}));
  EXPECT_NEAR(angle, 90, 1e-4);
  EXPECT_NEAR(r[0][0], 0, 1e-6);
  // The first column of r is where x goes, the unit vector along (0, 1, 1).
  EXPECT_NEAR(r[1][0], 0.70710678f, 1e-6);
  EXPECT_NEAR(r[2][0], 0.70710678f, 1e-6);

  // Just directions matter: doubling the length still gives the unit matrix, a zero axis and a
  // zero angle.
  Get_Rotation_Between_Vectors({1, 0, 0}, {2, 0, 0}, r, &axis, &angle);
  Expect_Matrix_Near(r, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  EXPECT_EQ(axis, (Vec3f{0, 0, 0}));
  EXPECT_EQ(angle, 0);
  Get_Rotation_Between_Vectors({1, 0, 0}, {-2, 0, 0}, r);
  Expect_Matrix_Near(r, {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}});

  // Largest components at different places: the full rotation is built.
  const Vec3f u{1, 1, 0}, v{1, 1.1f, 0};
  Get_Rotation_Between_Vectors(u, v, r, &axis, &angle);
  EXPECT_GT(angle, 0);
  // r applied to u = (1, 1, 0), which is the sum of the first two columns. A rotation keeps the
  // length of u, so both sides are divided by their own lengths before comparing; the turn is
  // about 2.7 degrees.
  const Vec3f ru{r[0][0] + r[0][1], r[1][0] + r[1][1], r[2][0] + r[2][1]};
  const float lv = std::sqrt(1 + 1.21f), lu = std::sqrt(2.0f);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ru[i] / lu, v[i] / lv, 1e-5);

  Reset_Error_Geometry();
  // A zero vector has no direction to rotate from, so an error is expected instead of a matrix.
  Get_Rotation_Between_Vectors({0, 0, 0}, {1, 0, 0}, r);
  EXPECT_TRUE(Err_Geometry);
  Reset_Error_Geometry();
}
