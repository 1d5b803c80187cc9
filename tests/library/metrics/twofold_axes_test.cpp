// Two-fold axes of lattices: the cubic set, a lattice without axes and the limit of twelve.
#include <gtest/gtest.h>

#include <cmath>

#include "math/integer_arithmetic.h"
#include "math3d/primitives.h"
#include "metrics/cell.h"
#include "metrics/twofold_axes.h"

using namespace quellix;
using namespace quellix::metrics;

namespace {
Cell_Type Make(const Vec3f& l, const Vec3f& a) {
  Cell_Type c;
  Set_Cell_From_Parameters(l, a, c);
  return c;
}
}  // namespace

TEST(TwofoldAxes, CubicTriclinicAndTheLimitOfTwelve) {
  Twofold_Search_Type axes;
  Search_Twofold_Axes(Make({5, 5, 5}, {90, 90, 90}), 3.0f, axes);
  ASSERT_EQ(axes.N_Axes, 9);
  for (int q = 0; q < 9; ++q) {
    SCOPED_TRACE(q);
    EXPECT_NEAR(axes.Axis_Length[q], q < 3 ? 5.0f : 7.0710678f, 1e-4f);
    EXPECT_EQ(axes.Index_Dot[q], q < 3 ? 1 : 2);
    EXPECT_LT(axes.Axis_Angle[q], 1e-3f);
    for (int r = 0; r < q; ++r) EXPECT_NE(math3d::Cross_Product_Int(axes.Direct_Axes[q], axes.Direct_Axes[r]), Vec3i{});
  }
  EXPECT_FLOAT_EQ(axes.Angle_Tol, 3.0f);
  EXPECT_NEAR(axes.Cart_C[2], 5.0f, 1e-5f);

  const Cell_Type triclinic = Make({5, 6, 7}, {80, 95, 110});
  Search_Twofold_Axes(triclinic, 3.0f, axes);
  EXPECT_EQ(axes.N_Axes, 0);
  EXPECT_EQ(axes.Axis_Length[0], 0.0f);
  EXPECT_EQ(axes.Direct_Axes[0], Vec3i{});
  EXPECT_EQ(axes.Cart_B[1], triclinic.Cr_Orth_cel[1][1]);

  // A tolerance that lets pseudo-axes through stops at twelve, sorted by length, each a
  // primitive lattice row with an index product of 1 or 2, no two parallel.
  Search_Twofold_Axes(triclinic, 60.0f, axes);
  ASSERT_EQ(axes.N_Axes, 12);
  for (int q = 0; q < 12; ++q) {
    SCOPED_TRACE(q);
    if (q > 0) {
      EXPECT_LE(axes.Axis_Length[q - 1], axes.Axis_Length[q]);
    }
    EXPECT_TRUE(math::Is_Coprime_Vector(axes.Direct_Axes[q], 2));
    EXPECT_LE(axes.Axis_Angle[q], 60.0f);
    const Vec3i& d = axes.Direct_Axes[q];
    const Vec3i& r = axes.Recip_Axes[q];
    EXPECT_EQ(axes.Index_Dot[q], std::abs(d[0] * r[0] + d[1] * r[1] + d[2] * r[2]));
    for (int s = 0; s < q; ++s) EXPECT_NE(math3d::Cross_Product_Int(d, axes.Direct_Axes[s]), Vec3i{});
  }
}
