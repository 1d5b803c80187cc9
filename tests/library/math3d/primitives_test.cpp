// 3-D primitives: products, determinants, the two inverses and the module state.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math3d/primitives.h"

using namespace quellix;
using namespace quellix::math3d;

// Checks the vector products, determinants, matrix inverses and shared settings of the 3-D
// primitives on small inputs with known results. The two kinds of inverse are set against each
// other: one reports through ifail and the error state, the other returns a zero matrix and leaves
// that state alone. The error state and the epsilon outlive a test, so tests that change them put
// them back or start by overwriting them.
TEST(Math3DPrimitives, CrossDyadicAndTripleProducts) {
  EXPECT_EQ(Cross_Product_Real({1, 0, 0}, {0, 1, 0}), (Vec3f{0, 0, 1}));
  EXPECT_EQ(Cross_Product_Real({0, 1, 0}, {1, 0, 0}), (Vec3f{0, 0, -1}));
  EXPECT_EQ(Cross_Product_Int({1, 2, 3}, {4, 5, 6}), (Vec3i{-3, 6, -3}));
  EXPECT_EQ(Cross_Product_Real_dp({1, 2, 3}, {4, 5, 6}), (Vec3d{-3, 6, -3}));
  const Complex i(0, 1);
  const Vec3<Complex> w = Cross_Product_Complex({i, 0, 0}, {0, i, 0});
  // The z component is i * i = -1; conjugating one factor would turn it into +1.
  EXPECT_EQ(w[2], Complex(-1, 0)) << "no conjugation";
  EXPECT_EQ(Cross_Product_Complex_sp({Complex_sp(0, 1), 0, 0}, {0, Complex_sp(0, 1), 0})[2], Complex_sp(-1, 0));

  const Mat3f m = Cross_Product_Matrix_Real({1, 2, 3});
  EXPECT_EQ(m, (Mat3f{{{0, 3, -2}, {-3, 0, 1}, {2, -1, 0}}}));
  // M x = x cross v for x = (1, 0, 0): the first column.
  EXPECT_EQ((Vec3f{m[0][0], m[1][0], m[2][0]}), Cross_Product_Real({1, 0, 0}, {1, 2, 3}));
  EXPECT_EQ(Cross_Product_Matrix_Int({1, 2, 3})[2][0], 2);

  // Element [r][c] is a[r] * b[c], so [1][1] is 2 * 5 = 10.
  EXPECT_EQ(Dyadic_Product_Int({1, 2, 3}, {4, 5, 6}), (Mat3i{{{4, 5, 6}, {8, 10, 12}, {12, 15, 18}}}));
  EXPECT_EQ(Dyadic_Product_Complex({i, 0, 0}, {i, 0, 0})[0][0], Complex(-1, 0));

  EXPECT_EQ(Triple_Product({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1.0f);
  EXPECT_EQ(Triple_Product({0, 1, 0}, {1, 0, 0}, {0, 0, 1}), -1.0f);
  // The cross product of the last two vectors is (1, 1, -1), and its dot product with (1, 1, 0) is
  // 2.
  EXPECT_EQ(Triple_Product_Int({1, 1, 0}, {0, 1, 1}, {1, 0, 1}), 2);
}

TEST(Math3DPrimitives, Determinants) {
  EXPECT_EQ(Determinant_Int3({{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}), -1);
  EXPECT_EQ(Determinant_Int3({{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}), 1) << "three-fold rotation";
  // Expanded along the first row: 2 * (12 - 1) - 1 * (4 - 0) = 18.
  EXPECT_FLOAT_EQ(Determinant_Real3({{{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}}), 18.0f);
}

TEST(Math3DPrimitives, InvertMatrix3ReportsSingularAndKeepsTheAdjugate) {
  Mat3f b{};
  int ifail = -1;
  // An old error and ifail = -1 are planted, so the checks below prove that a successful inversion
  // resets both.
  Set_Math3D_Error("old");
  Invert_Matrix3({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, b, ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_FALSE(Math3D_Error_State.Flag);
  EXPECT_TRUE(Math3D_Error_State.Message.empty());
  EXPECT_EQ(b, (Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));

  const Mat3f a{{{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}};
  Invert_Matrix3(a, b, ifail);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      float s = 0;
      for (int k = 0; k < 3; ++k) s += a[r][k] * b[k][c];
      EXPECT_NEAR(s, r == c ? 1.0f : 0.0f, 1e-6f);
    }

  // The determinant is about 1e-21, under the 1e-20 limit. The result then keeps the undivided
  // adjugate, whose diagonal is 1e-7 * 1e-7 = 1e-14.
  Invert_Matrix3({{{1e-7f, 0, 0}, {0, 1e-7f, 0}, {0, 0, 1e-7f}}}, b, ifail);
  EXPECT_EQ(ifail, 1);
  EXPECT_TRUE(Math3D_Error_State.Flag);
  EXPECT_EQ(Math3D_Error_State.Message, "Singular Matrix: inversion imposible");
  EXPECT_NEAR(b[0][0], 1e-14f, 1e-20f);
  EXPECT_EQ(b[0][1], 0.0f);

  // Strict threshold: the single value nearest 1e-20 as determinant is inverted.
  Invert_Matrix3({{{1e-20f, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, b, ifail);
  EXPECT_EQ(ifail, 0);

  Invert_Matrix3({{{1, 2, 3}, {0, 0, 0}, {4, 5, 7}}}, b, ifail);
  EXPECT_EQ(ifail, 1) << "a zero row";
  // This element is -(2 * 7 - 3 * 5) = 1, so callers must look at ifail and not expect zeros after
  // a failure.
  EXPECT_NE(b[0][1], 0.0f) << "the adjugate's column of the zero row is non-zero";

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Every ordered comparison with NaN is false, so a bare "smaller than the limit" test would let
  // this matrix through.
  Invert_Matrix3({{{nan, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, b, ifail);
  EXPECT_EQ(ifail, 1) << "a determinant that is not a number is singular";
}

TEST(Math3DPrimitives, InverseOrZero) {
  Set_Math3D_Error("kept");
  // The second row is twice the first, so the determinant is exactly 0.
  EXPECT_EQ(Invert_Matrix3_Or_Zero({{{1, 2, 3}, {2, 4, 6}, {0, 0, 1}}}), Mat3f{});
  EXPECT_EQ(Math3D_Error_State.Message, "kept");
  // A determinant near 1e-30 is still inverted here, while Invert_Matrix3 refuses the same matrix
  // below.
  const Mat3f big = Invert_Matrix3_Or_Zero({{{1e-10f, 0, 0}, {0, 1e-10f, 0}, {0, 0, 1e-10f}}});
  EXPECT_NEAR(big[0][0], 1e10f, 1e4f);
  Mat3f b{};
  int ifail = 0;
  Invert_Matrix3({{{1e-10f, 0, 0}, {0, 1e-10f, 0}, {0, 0, 1e-10f}}}, b, ifail);
  EXPECT_EQ(ifail, 1);
  const Mat3d d = Invert_Matrix3_Or_Zero_dp({{{0, 1, 0}, {-1, 0, 0}, {0, 0, 2}}});
  EXPECT_EQ(d, (Mat3d{{{0, -1, 0}, {1, 0, 0}, {0, 0, 0.5}}}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(Invert_Matrix3_Or_Zero_dp({{{nan, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), Mat3d{});
  Reset_Math3D_Error();
}

TEST(Math3DPrimitives, EpsilonSetAndReset) {
  EXPECT_FLOAT_EQ(Math3D_Epsilon, 1.0e-5f);
  Set_Math3D_Epsilon(0.01f);
  EXPECT_FLOAT_EQ(Math3D_Epsilon, 0.01f);
  // The epsilon is shared by the whole module; left at 0.01, it would loosen comparisons in tests
  // that run later.
  Reset_Math3D_Epsilon();
  EXPECT_FLOAT_EQ(Math3D_Epsilon, 1.0e-5f);
}
