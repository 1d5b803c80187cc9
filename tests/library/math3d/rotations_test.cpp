// Axis rotations, lengths and point conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math3d/primitives.h"
#include "math3d/rotations.h"

using namespace quellix;
using namespace quellix::math3d;

namespace {
// Checks axis rotations, lengths in a cell and conversions between Cartesian, spherical and
// cylindrical points, mostly through known positions and round trips. Vectors are compared
// component by component within a tolerance, since sines and cosines of right angles are not
// exact. The conversions take an optional mode for degrees or radians and depend on the shared
// Math3D_Epsilon to decide when a point lies on the axis.
void Expect_Near(const Vec3f& a, const Vec3f& b, float tol) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << "component " << k;
}
}  // namespace

// Positive angles turn right-handed: x goes to y about Z, y to z about X, and z to x about Y.
TEST(Rotations, AxisRotationsAndLength) {
  Expect_Near(Rotate_About_Z({1, 0, 0}, 90), {0, 1, 0}, 1e-7f);
  Expect_Near(Rotate_About_X({0, 1, 0}, 90), {0, 0, 1}, 1e-7f);
  Expect_Near(Rotate_About_Y({0, 0, 1}, 90), {1, 0, 0}, 1e-7f);
  Expect_Near(Rotate_About_Z({1, 2, 3}, 180), {-1, -2, 3}, 1e-6f);
  EXPECT_FLOAT_EQ(Get_Cartesian_Length({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {3, 4, 0}), 5.0f);
  EXPECT_FLOAT_EQ(Get_Cartesian_Length({{{4.2f, 0, 0}, {0, 4.2f, 0}, {0, 0, 4.2f}}}, {1, 0, 0}), 4.2f);
}

TEST(Rotations, CartesianToSpherical) {
  struct Case {
    Vec3f point;
    // "D", "d" and "degrees" select degrees; an empty text or "Radians" gives radians.
    std::string mode;
    float r, theta, phi;
  };
  const float pi = 3.14159265f;
  // Theta is measured from the +z axis, and phi keeps its sign, so -y gives -90 and not 270. Where
  // phi has no meaning, at the origin or on the axis, 0 is expected.
  const std::vector<Case> cases = {
      {{0, 0, 0}, "", 0, 0, 0},
      {{0, 0, -2}, "", 2, pi, 0},
      {{0, 0, -2}, "D", 2, 180, 0},
      {{1, 1, 0}, "D", std::sqrt(2.0f), 90, 45},
      {{-1, 0, 0}, "d", 1, 90, 180},
      {{0, -1, 0}, "degrees", 1, 90, -90},
      {{0, -1, 0}, "Radians", 1, pi / 2, -pi / 2},
      {{1e-7f, 1e-7f, 1}, "", 1, 1.4142e-7f, 0},  // on the axis by theta, though x, y differ from 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.point) + " " + c.mode);
    float r, t, p;
    Cartesian_to_Spherical_Point(c.point, r, t, p, c.mode);
    EXPECT_NEAR(r, c.r, 1e-6f);
    EXPECT_NEAR(t, c.theta, 1e-5f);
    EXPECT_NEAR(p, c.phi, 1e-5f);
  }
  Vec3f back{};
  Spherical_to_Cartesian_Point(2, 90, 0, back, "D");
  EXPECT_NEAR(back[0], 2.0f, 1e-6f);
  EXPECT_NE(back[2], 0.0f) << "cos 90 in the routine's precision is tiny, not zero";
  EXPECT_NEAR(back[2], 0.0f, 1e-6f);
  // Round trip away from the axis, both precisions.
  float r, t, p;
  Cartesian_to_Spherical_Point({0.3f, -1.2f, 0.7f}, r, t, p);
  Spherical_to_Cartesian_Point(r, t, p, back);
  Expect_Near(back, {0.3f, -1.2f, 0.7f}, 1e-6f);
  double rd, td, pd;
  Vec3d backd{};
  Cartesian_to_Spherical_Point_dp({0.3, -1.2, 0.7}, rd, td, pd, "d");
  Spherical_to_Cartesian_Point_dp(rd, td, pd, backd, "d");
  EXPECT_NEAR(backd[1], -1.2, 1e-13);
}

// With the default epsilon of 1e-5, x and y of 1e-6 count as zero and phi is 0, yet rho is still
// computed from them.
TEST(Rotations, CartesianToCylindricalTestsXAndY) {
  float rho, phi, z;
  Cartesian_to_Cylindrical_Point({1e-6f, 1e-6f, 0}, rho, phi, z);
  EXPECT_EQ(phi, 0.0f);
  EXPECT_NEAR(rho, std::sqrt(2.0f) * 1e-6f, 1e-12f);
  // Below 1e-6 the same point is off the axis, so phi becomes 45 degrees. The reset must follow,
  // because later conversions read the same value.
  Set_Math3D_Epsilon(1e-7f);
  Cartesian_to_Cylindrical_Point({1e-6f, 1e-6f, 0}, rho, phi, z);
  EXPECT_NEAR(phi, 3.14159265f / 4, 1e-6f);
  Reset_Math3D_Epsilon();
  Cartesian_to_Cylindrical_Point({0, 0, 5}, rho, phi, z);
  EXPECT_EQ(rho, 0.0f);
  EXPECT_EQ(phi, 0.0f);
  EXPECT_EQ(z, 5.0f);
  Vec3f point{};
  Cylindrical_to_Cartesian_Point(2, 90, 1, point, "D");
  Expect_Near(point, {0, 2, 1}, 1e-6f);
  Vec3d pd{};
  Cylindrical_to_Cartesian_Point_dp(2, 3.141592653589793, -1, pd);
  EXPECT_NEAR(pd[0], -2.0, 1e-15);
  double r2, p2, z2;
  Cartesian_to_Cylindrical_Point_dp({-2, 0, -1}, r2, p2, z2, "D");
  // A point on the negative x axis gives +180, not -180.
  EXPECT_NEAR(p2, 180.0, 1e-12);
}
