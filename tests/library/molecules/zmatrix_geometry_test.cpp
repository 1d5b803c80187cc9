// Z-matrix values of one atom measured against, and placed from, three reference positions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "molecules/zmatrix_geometry.h"

using namespace quellix;
using namespace quellix::molecules;

namespace {

const Vec3f A{0, 0, 0}, B{1, 0, 0}, C{1, 1, 0};

void Expect_Near(const Vec3f& got, const Vec3f& want, float tol) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tol) << "component " << k;
}

}  // namespace

TEST(ZmatrixGeometry, PlacesAgainstTheWorkedFrame) {
  struct Case {
    Vec3f values, x;
  };
  const std::vector<Case> cases = {
      {{1, 90, 90}, {0, 0, 1}},
      {{1, 90, -90}, {0, 0, -1}},
      {{1.5f, 120, 180}, {-0.75f, -1.299038f, 0}},
      {{1, 90, 0}, {0, 1, 0}},
      {{1, 90, 180}, {0, -1, 0}},
      {{2, 0, 37}, {2, 0, 0}},
      {{2, 180, -37}, {-2, 0, 0}},
      {{1, 90, 270}, {0, 0, -1}},
      {{1, 90, -270}, {0, 0, 1}},
      {{1, 90, 540}, {0, -1, 0}},
      {{1, 90, -450}, {0, 0, -1}},
      // Bond angles beyond 0..180 point past the bond: 200 at torsion 0 lies where 160 at 180
      // does, -30 at 90 where 30 at -90 does.
      {{1, 200, 0}, {-0.9396926f, -0.3420201f, 0}},
      {{1, -30, 90}, {0.8660254f, 0, -0.5f}},
      {{1, 270, 0}, {0, -1, 0}},
      {{1, 540, 37}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.values[0]) + " " + std::to_string(c.values[1]) + " " + std::to_string(c.values[2]));
    Vec3f x{};
    ASSERT_TRUE(Place_Atom_By_Zmatrix(c.values, x, A, B, C));
    Expect_Near(x, c.x, 2e-6f);
  }
}

TEST(ZmatrixGeometry, MeasuresWhatItPlaces) {
  // A skew reference chain; every (d, theta, phi) comes back, -180 as +180.
  const Vec3f a{0.3f, -0.2f, 0.5f}, b{1.6f, 0.1f, 0.4f}, c{2.1f, 1.3f, -0.2f};
  for (float theta : {5.0f, 60.0f, 109.47f, 150.0f, 175.0f})
    for (float phi : {-180.0f, -179.0f, -120.0f, -60.0f, -0.5f, 0.0f, 45.0f, 90.0f, 179.5f, 180.0f}) {
      SCOPED_TRACE(std::to_string(theta) + " " + std::to_string(phi));
      Vec3f x{}, values{};
      ASSERT_TRUE(Place_Atom_By_Zmatrix({1.54f, theta, phi}, x, a, b, c));
      ASSERT_TRUE(Calc_Zmatrix_Values(values, x, a, b, c));
      EXPECT_NEAR(values[0], 1.54f, 2e-6f);
      EXPECT_NEAR(values[1], theta, 2e-3f);
      EXPECT_NEAR(values[2], phi == -180.0f ? 180.0f : phi, 3e-3f);
    }
  Vec3f values{};
  ASSERT_TRUE(Calc_Zmatrix_Values(values, {0, 0, 1}, A, B, C));
  Expect_Near(values, {1, 90, 90}, 1e-5f);
}

TEST(ZmatrixGeometry, ATorsionMeansItsAngleModulo360) {
  // A torsion written or moved beyond -180..180 places the atom where the same angle within
  // that range does: t, t + 360 and t - 360 (and twice that) put it at one position, which is
  // not the mirror image of t's through the plane of the references.
  const Vec3f a{0.3f, -0.2f, 0.5f}, b{1.6f, 0.1f, 0.4f}, c{2.1f, 1.3f, -0.2f};
  for (float t : {-179.0f, -163.882f, -90.0f, -35.0f, 0.0f, 16.118f, 90.0f, 135.0f, 180.0f}) {
    Vec3f x{};
    ASSERT_TRUE(Place_Atom_By_Zmatrix({1.43f, 112.0f, t}, x, a, b, c));
    for (float turns : {-2.0f, -1.0f, 1.0f, 2.0f}) {
      SCOPED_TRACE(std::to_string(t) + " + " + std::to_string(turns) + " x 360");
      Vec3f y{};
      ASSERT_TRUE(Place_Atom_By_Zmatrix({1.43f, 112.0f, t + 360.0f * turns}, y, a, b, c));
      // The angle as a float beyond 180 keeps fewer fraction bits: some 1e-5 degree.
      Expect_Near(y, x, 2e-6f);
    }
  }
}

TEST(ZmatrixGeometry, ABondAngleBeyond180TurnsTheTorsion) {
  // theta beyond 0..180 places the atom of the angle it points along: theta modulo 360, and
  // when that lies below 0 its opposite with the torsion turned by 180. The values measured back
  // are those, so that a refined angle passing 180 keeps one position for each value.
  const Vec3f a{0.3f, -0.2f, 0.5f}, b{1.6f, 0.1f, 0.4f}, c{2.1f, 1.3f, -0.2f};
  struct Case {
    float theta, phi, same_theta, same_phi;
  };
  const Case cases[] = {
      {200, 0, 160, 180},  {200, 60, 160, -120}, {181, -90, 179, 90}, {-30, 45, 30, -135},
      {-170, 180, 170, 0}, {380, 120, 20, 120},  {-200, 10, 160, 10}, {520, -60, 160, -60},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.theta) + " " + std::to_string(k.phi));
    Vec3f x{}, y{}, values{};
    ASSERT_TRUE(Place_Atom_By_Zmatrix({1.54f, k.theta, k.phi}, x, a, b, c));
    ASSERT_TRUE(Place_Atom_By_Zmatrix({1.54f, k.same_theta, k.same_phi}, y, a, b, c));
    Expect_Near(x, y, 1e-5f);
    ASSERT_TRUE(Calc_Zmatrix_Values(values, x, a, b, c));
    EXPECT_NEAR(values[1], k.same_theta, 2e-3f);
    EXPECT_NEAR(std::remainder(values[2] - k.same_phi, 360.0f), 0.0f, 3e-3f);
  }
}

TEST(ZmatrixGeometry, TorsionNearMinus180IsStoredAs180) {
  // The atom at angle 90 with torsion t lies at (0, cos t, sin t) for the worked frame.
  struct Case {
    double torsion;
    float expected;
  };
  for (const Case& c : std::vector<Case>{{-179.9995, 180.0f}, {-179.9, -179.9f}, {179.9995, 179.9995f}}) {
    SCOPED_TRACE(c.torsion);
    const double t = c.torsion * 0.017453292519943295;
    const Vec3f p{0, static_cast<float>(std::cos(t)), static_cast<float>(std::sin(t))};
    Vec3f values{};
    ASSERT_TRUE(Calc_Zmatrix_Values(values, p, A, B, C));
    EXPECT_NEAR(values[2], c.expected, 2e-4f);
  }
}

TEST(ZmatrixGeometry, UndefinedFramesAreRefused) {
  const Vec3f untouched{7, 7, 7};
  struct Case {
    std::string what;
    Vec3f values, a, b, c;
    bool defined;
  };
  const std::vector<Case> cases = {
      {"A and B coincide", {1, 90, 30}, A, A, C, false},
      {"A, B, C on one line, atom off it", {1, 90, 30}, A, B, {2, 0, 0}, false},
      {"C coincides with B, atom off the line", {1, 90, 30}, A, B, B, false},
      {"A, B, C on one line, atom on it (theta 180)", {1, 180, 30}, A, B, {2, 0, 0}, true},
      {"A, B, C on one line, atom on it (theta 0)", {1, 0, 0}, A, B, {3, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vec3f x = untouched;
    EXPECT_EQ(Place_Atom_By_Zmatrix(c.values, x, c.a, c.b, c.c), c.defined);
    if (!c.defined) {
      EXPECT_EQ(x, untouched);
      continue;
    }
    for (float v : x) EXPECT_TRUE(std::isfinite(v));
    Vec3f values = untouched;
    ASSERT_TRUE(Calc_Zmatrix_Values(values, x, c.a, c.b, c.c));
    EXPECT_NEAR(values[0], c.values[0], 1e-6f);
    EXPECT_NEAR(values[1], c.values[1], 1e-3f);
    EXPECT_EQ(values[2], 0.0f);  // no torsion on the axis
  }
  // Measuring: coincident A and B, or an atom off the line of collinear references.
  Vec3f values = untouched;
  EXPECT_FALSE(Calc_Zmatrix_Values(values, {0, 1, 0}, A, A, C));
  EXPECT_FALSE(Calc_Zmatrix_Values(values, {0, 1, 0}, A, B, {2, 0, 0}));
  EXPECT_EQ(values, untouched);
  // An atom on its partner has distance 0 and no angles.
  ASSERT_TRUE(Calc_Zmatrix_Values(values, A, A, B, C));
  EXPECT_EQ(values, (Vec3f{0, 0, 0}));
}
