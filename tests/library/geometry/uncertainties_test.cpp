// Standard uncertainties of distances, angles and torsions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/basic_measures.h"
#include "geometry/geometry_error.h"
#include "geometry/uncertainties.h"
#include "metrics/cell.h"
#include "metrics/frames.h"

using namespace quellix;
using namespace quellix::geometry;

namespace {
// Cell and derivatives of its orthogonalisation matrix, kept together because the distance and
// angle routines need both from the same cell.
struct Cell_With_Derivatives {
  metrics::Cell_Type cell;
  std::array<Mat3f, 6> d{};
};
// Gives the three edges the same length and uncertainty and the right angles none, so the expected
// sigmas can be worked out by hand.
Cell_With_Derivatives Cubic(float a, float sa) {
  Cell_With_Derivatives c;
  const Vec3f ls{sa, sa, sa}, as{0, 0, 0};
  metrics::Set_Cell_From_Parameters({a, a, a}, {90, 90, 90}, c.cell, "A", &ls, &as);
  metrics::Get_Orth_Matrix_Derivatives(c.cell, c.d, "A");
  return c;
}
const Vec3f Zero{0, 0, 0};
}  // namespace

TEST(Uncertainties, DistanceSigma) {
  struct Case {
    const char* what;
    float sa;
    Vec3f s;
    float dist, sdist;
  };
  // The atoms are 0.5 x 10 = 5 A apart along x. An edge uncertainty of 0.01 scales the same way to
  // 0.005. A coordinate uncertainty of 0.001 is 0.01 A per atom, and two independent atoms add in
  // quadrature to 0.01 sqrt(2) = 0.01414.
  const std::vector<Case> cases = {{"cell s.u. only", 0.01f, Zero, 5.0f, 0.005f},
                                   {"position s.u. only", 0.0f, {0.001f, 0, 0}, 5.0f, 0.014142136f},
                                   {"no s.u.", 0.0f, Zero, 5.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto cell = Cubic(10, c.sa);
    float d = 0, sd = 0;
    Calc_Distance_Sigma(cell.cell, cell.d, {0, 0, 0}, {0.5f, 0, 0}, c.s, c.s, d, sd);
    EXPECT_NEAR(d, c.dist, 1e-6);
    EXPECT_NEAR(sd, c.sdist, 1e-7);
  }
  // Coincident positions: reported instead of a division by zero.
  const auto cell = Cubic(10, 0.01f);
  Reset_Error_Geometry();
  // Non-zero starting values prove that the zeros expected below were written by the call.
  float d = 1, sd = 1;
  Calc_Distance_Sigma(cell.cell, cell.d, {0.2f, 0.2f, 0.2f}, {0.2f, 0.2f, 0.2f}, Zero, Zero, d, sd);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(sd, 0);
  EXPECT_FALSE(std::isnan(sd));
  EXPECT_TRUE(Err_Geometry);
  Reset_Error_Geometry();
}

TEST(Uncertainties, AngleSigma) {
  // With exact cell edges, just the atom positions contribute to the angle's uncertainty.
  const auto cell = Cubic(10, 0.0f);
  float a = 0, sa = 0;
  const Vec3f s{0.001f, 0.001f, 0.001f};
  Calc_Angle_Sigma(cell.cell, cell.d, {0.1f, 0, 0}, {0, 0, 0}, {0, 0.1f, 0}, s, s, s, a, sa);
  EXPECT_FALSE(Err_Geometry);
  EXPECT_NEAR(a, 90, 1e-4);
  // Each distance has s.u. 0.01 sqrt(2) (1 A bonds, 1.414 A across): the three terms of the
  // law-of-cosines propagation.
  const double q12 = 0.01 * std::sqrt(2.0), q3 = 0.01 * std::sqrt(2.0), l3 = std::sqrt(2.0);
  // In numbers: (q3 l3)^2 = 0.0004 and 2 q12^2 = 0.0004, so the root is 0.0283 radians, or about
  // 1.62 degrees.
  EXPECT_NEAR(sa, 57.29577951308232 * std::sqrt(q3 * l3 * q3 * l3 + 2 * q12 * q12), 1e-4);
  Calc_Angle_Sigma(cell.cell, cell.d, {0.1f, 0, 0}, {0, 0, 0}, {0, 0.1f, 0}, Zero, Zero, Zero, a, sa);
  EXPECT_EQ(sa, 0);

  a = 5;
  sa = 5;
  // Atom 1 coincides with the centre, so one side of the triangle has no length and the angle is
  // undefined. Both outputs are set to zero, replacing the 5s.
  Calc_Angle_Sigma(cell.cell, cell.d, {0, 0, 0}, {0, 0, 0}, {0, 0.1f, 0}, s, s, s, a, sa);
  EXPECT_TRUE(Err_Geometry);
  EXPECT_EQ(Err_Geometry_Mess, "Some of the distances between atoms are zero!");
  EXPECT_EQ(a, 0);
  EXPECT_EQ(sa, 0);
  Reset_Error_Geometry();
}

TEST(Uncertainties, TorsionSigma) {
  const auto cell = Cubic(10, 0.0f);
  struct Case {
    const char* what;
    Vec3f x1, x2, x3, x4;
    float tau;
    const char* message;
  };
  // The first two chains differ in the side on which atom 4 lies, which flips the sign. In the
  // third, atoms 1 to 3 are in line and span no plane. The loop doesn't reset the error state, so
  // the two cases expecting an empty message stand before the two that set one.
  const std::vector<Case> cases = {
      {"sign of the triple product", {0.1f, 0, 0}, Zero, {0, 0, 0.1f}, {0, 0.1f, 0.1f}, 90.0f, ""},
      {"mirror image", {0.1f, 0, 0}, Zero, {0, 0, 0.1f}, {0, -0.1f, 0.1f}, -90.0f, ""},
      {"collinear start",
       {0, 0, -0.1f},
       Zero,
       {0, 0, 0.1f},
       {0, 0.1f, 0.1f},
       0.0f,
       "Problem in Torsion and Sigma routine!. Please check!"},
      {"coincident atoms",
       Zero,
       Zero,
       {0, 0, 0.1f},
       {0, 0.1f, 0.1f},
       0.0f,
       "Some of the distances between atoms are zero!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float tau = 7, stau = 7;
    const Vec3f s{0.001f, 0.001f, 0.001f};
    Calc_Torsion_Sigma(cell.cell, c.x1, c.x2, c.x3, c.x4, s, s, s, s, tau, stau);
    EXPECT_NEAR(tau, c.tau, 1e-3);
    EXPECT_EQ(Err_Geometry_Mess, c.message);
    if (*c.message == '\0') {
      EXPECT_GT(stau, 0);
      // The torsion without s.u. has the opposite sign.
      const Mat3f& m = cell.cell.Cr_Orth_cel;
      // Calc_Torsion_Angle needs Cartesian points, while Calc_Torsion_Sigma was given the
      // fractional ones.
      auto cart = [&](const Vec3f& x) {
        return Vec3f{m[0][0] * x[0] + m[0][1] * x[1] + m[0][2] * x[2], m[1][0] * x[0] + m[1][1] * x[1] + m[1][2] * x[2],
                     m[2][0] * x[0] + m[2][1] * x[1] + m[2][2] * x[2]};
      };
      EXPECT_NEAR(Calc_Torsion_Angle(cart(c.x1), cart(c.x2), cart(c.x3), cart(c.x4)), -c.tau, 1e-3);
    } else {
      EXPECT_EQ(stau, 0);
    }
  }
  float tau = 0, stau = 1;
  Calc_Torsion_Sigma(cell.cell, {0.1f, 0, 0}, Zero, {0, 0, 0.1f}, {0, 0.1f, 0.1f}, Zero, Zero, Zero, Zero, tau, stau);
  EXPECT_EQ(stau, 0) << "no s.u. anywhere";
  // A planar trans chain: +-180.
  Calc_Torsion_Sigma(cell.cell, {0.1f, 0, 0}, Zero, {0, 0, 0.1f}, {-0.1f, 0, 0.1f}, Zero, Zero, Zero, Zero, tau, stau);
  // Both signs describe the same flat chain and rounding may decide between them, so the magnitude
  // is compared.
  EXPECT_NEAR(std::abs(tau), 180, 1e-3);
  Reset_Error_Geometry();
}
