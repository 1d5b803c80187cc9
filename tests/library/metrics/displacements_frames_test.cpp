// Displacement-parameter conversions, vector frames, cell transformation, zone bases and the
// derivatives of the Cartesian matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "metrics/cell.h"
#include "metrics/displacements.h"
#include "metrics/frames.h"

using namespace quellix;
using namespace quellix::metrics;

namespace {
// Exercises the conversions and frame routines on cells built by Make, which does not look at the
// error flag and so expects valid parameters. Cubic and tetragonal cells give results that can be
// worked by hand, while lower symmetries bring in the off-diagonal terms, checked by round trips
// or numerical differences. Routines that can fail report through a flag argument, the shared
// Metrics_Error_State or both.
Cell_Type Make(const Vec3f& l, const Vec3f& a, std::string_view frame = "") {
  Cell_Type c;
  Set_Cell_From_Parameters(l, a, c, frame);
  return c;
}
}  // namespace

TEST(Displacements, ConversionsAndTheirInverses) {
  const Aniso u{0.01f, 0.01f, 0.01f, 0, 0, 0};
  const Aniso b = Convert_U_To_B(u);
  // B is 8 pi^2 U, and 78.95683 x 0.01 = 0.789568.
  EXPECT_NEAR(b[0], 0.789568f, 1e-6f);
  const Aniso back = Convert_B_to_U(b);
  for (int q = 0; q < 6; ++q) EXPECT_NEAR(back[q], u[q], 1e-9f);

  const Cell_Type cubic = Make({5, 5, 5}, {90, 90, 90});
  // A diagonal beta is B/4 times the squared reciprocal length: 0.25 x 0.04 = 0.01 for an edge of
  // 5.
  const Aniso beta = Convert_B_to_Beta({1, 1, 1, 0, 0, 0}, cubic);
  EXPECT_NEAR(beta[0], 0.01f, 1e-8f);
  const Aniso biso = Get_Betas_From_Biso(1.0f, cubic);
  for (int q = 0; q < 3; ++q) EXPECT_NEAR(biso[q], 0.01f, 1e-8f);
  for (int q = 3; q < 6; ++q) EXPECT_NEAR(biso[q], 0.0f, 1e-9f);

  // Round trips through a triclinic cell, in both frames alike.
  const Aniso ua{0.012f, 0.02f, 0.015f, 0.003f, -0.002f, 0.001f};
  for (const char* frame : {"A", "C"}) {
    SCOPED_TRACE(frame);
    const Cell_Type tri = Make({5, 6, 7}, {80, 95, 110}, frame);
    const Aniso bt = Convert_U_to_Beta(ua, tri);
    const Aniso ub = Convert_Beta_to_U(bt, tri);
    // Goes U to B to beta and back to B, so the result should be the starting U times 8 pi^2, not
    // U itself.
    const Aniso bb = Convert_Betas_To_B(Convert_B_to_Beta(Convert_U_To_B(ua), tri), tri);
    for (int q = 0; q < 6; ++q) {
      EXPECT_NEAR(ub[q], ua[q], 1e-8f);
      EXPECT_NEAR(bb[q], ua[q] * 78.95683f, 1e-5f);
    }
    // beta of an isotropic B equals B/4 GR, in every frame.
    const Aniso bi = Get_Betas_From_Biso(2.0f, tri);
    // Index 3 follows the three diagonal terms and is the 12 term; with B = 2 the factor B/4 is
    // 0.5.
    EXPECT_NEAR(bi[3], 0.5f * tri.GR[0][1], 1e-7f);
  }
  // With right angles U_eq is the mean of the diagonal, whatever the off-diagonal terms.
  const Cell_Type ortho = Make({4, 5, 6}, {90, 90, 90});
  EXPECT_NEAR(Get_U_Equiv(ortho, {0.01f, 0.02f, 0.03f, 0.5f, -0.4f, 0.3f}), 0.02f, 1e-7f);
  // Isotropic U expressed on a monoclinic cell has U_eq = U.
  const Cell_Type mono = Make({9.2f, 5.6f, 7.7f}, {90, 103.4f, 90});
  // The factor 78.95683 turns U = 0.015 into the B that Get_Betas_From_Biso takes. With beta at
  // 103.4 degrees the tensor has an off-diagonal term, so a plain mean of the diagonal would not
  // be enough.
  const Aniso iso = Convert_Beta_to_U(Get_Betas_From_Biso(78.95683f * 0.015f, mono), mono);
  EXPECT_NEAR(Get_U_Equiv(mono, iso), 0.015f, 1e-6f);
}

TEST(Frames, VectorModes) {
  const Cell_Type cubic = Make({4, 4, 4}, {90, 90, 90});
  const Vec3f r = Get_Cartesian_Vector("r", {1, 0, 0}, cubic);
  EXPECT_NEAR(r[0], 0.25f, 1e-7f);
  EXPECT_FALSE(Metrics_Error_State.Flag);
  // Same direction as above, but Convert_Vector_To_Cartesian returns a unit vector where
  // Get_Cartesian_Vector keeps the length, here 1/4. The d modes show the same difference: 4
  // against 0.7071.
  EXPECT_NEAR(Convert_Vector_To_Cartesian("R", {1, 0, 0}, cubic)[0], 1.0f, 1e-7f);
  const Vec3f d = Get_Cartesian_Vector("d  ", {1, 1, 0}, cubic);
  EXPECT_NEAR(d[0], 4.0f, 1e-6f);
  EXPECT_NEAR(d[1], 4.0f, 1e-6f);
  EXPECT_NEAR(Convert_Vector_To_Cartesian("D", {1, 1, 0}, cubic)[0], 0.7071068f, 1e-6f);
  EXPECT_NEAR(Get_Cartesian_Vector("BL", {0, 0, 1}, cubic)[2], 0.25f, 1e-7f);
  EXPECT_NEAR(Get_Cartesian_Vector("bld", {0, 0, 1}, cubic)[2], 4.0f, 1e-5f);
  // Trailing blanks are accepted, as in "d  " above, but a leading blank, mixed case, an unknown
  // letter and an empty mode are not.
  for (const char* bad : {" d", "Bl", "x", ""}) {
    SCOPED_TRACE(bad);
    const Vec3f v = Get_Cartesian_Vector(bad, {1, 1, 1}, cubic);
    EXPECT_TRUE(Metrics_Error_State.Flag) << "an unknown mode is an error";
    EXPECT_EQ(v, (Vec3f{0, 0, 0}));
  }
}

TEST(Frames, AxisRotationAndCellTransformation) {
  const Mat3f rz = Get_Axis_Rotation_Matrix({0, 0, 1}, 90);
  EXPECT_NEAR(rz[1][0], 1.0f, 1e-7f);  // (1,0,0) -> (0,1,0)
  EXPECT_NEAR(rz[0][0], 0.0f, 1e-7f);
  const Mat3f r0 = Get_Axis_Rotation_Matrix({0, 0, 0}, 90);
  EXPECT_EQ(r0, rz) << "a zero axis turns about z";
  const Cell_Type hex = Make({4, 4, 6}, {90, 90, 120});
  // Passing a cell makes the axis refer to that cell. In this hexagonal one c lies along z, so the
  // turn leaves the z element at 1.
  const Mat3f about_c = Get_Axis_Rotation_Matrix({0, 0, 1}, 30, &hex);
  EXPECT_NEAR(about_c[2][2], 1.0f, 1e-6f);

  const Cell_Type tet = Make({4, 4, 6}, {90, 90, 90});
  Cell_Type big;
  const Mat3f m{{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}};
  // The rows are the new edges a+b and -a+b, each sqrt(32) = 5.6569 long and at right angles. The
  // determinant is 2, hence the doubled volume.
  Transform_Cell_By_Matrix(tet, m, big);
  EXPECT_NEAR(big.Lengths[0], 5.6569f, 1e-4f);
  EXPECT_NEAR(big.Lengths[1], 5.6569f, 1e-4f);
  EXPECT_NEAR(big.Lengths[2], 6.0f, 1e-5f);
  EXPECT_NEAR(big.Angles[2], 90.0f, 1e-4f);
  EXPECT_NEAR(big.Volume, 2 * tet.Volume, 1e-3f);
  // The monoclinic cell of (1,0,0),(0,1,0),(1,0,1) as rows, and as columns with "IT".
  const Mat3f shear{{{1, 0, 0}, {0, 1, 0}, {1, 0, 1}}};
  Cell_Type rows, cols;
  Transform_Cell_By_Matrix(tet, shear, rows);
  Transform_Cell_By_Matrix(tet, shear, cols, "IT");
  // Row three is a+c, of length sqrt(16 + 36). Read by columns, that combination is the first edge
  // instead.
  EXPECT_NEAR(rows.Lengths[2], std::sqrt(52.0f), 1e-5f);
  EXPECT_NEAR(cols.Lengths[0], std::sqrt(52.0f), 1e-5f);
  Cell_Type mixed;
  Transform_Cell_By_Matrix(tet, shear, mixed, "It");
  EXPECT_NEAR(mixed.Lengths[2], std::sqrt(52.0f), 1e-5f) << "only it or IT selects the transpose";
}

TEST(Frames, BasisVectorsOfAZone) {
  const Cell_Type cubic = Make({5, 5, 5}, {90, 90, 90});
  Zone_Basis_Type z;
  bool ok = false;
  // With true the search runs over direct lattice vectors: edges of 5 lie within the limit of 5.5,
  // while the face diagonal of 7.07 does not.
  Get_Basis_Vectors_In_Plane(5.5f, {0, 0, 1}, cubic, z, ok, true);
  EXPECT_TRUE(ok);
  EXPECT_EQ(z.Basis_1, (Vec3i{1, 0, 0}));
  EXPECT_EQ(z.Basis_2, (Vec3i{0, 1, 0}));
  EXPECT_EQ(z.Direction, (Vec3i{0, 0, 1}));
  Get_Basis_Vectors_In_Plane(4.0f, {0, 0, 1}, cubic, z, ok, true);
  EXPECT_FALSE(ok);
  // No vector is as short as 4, and the basis then holds these fixed values, so ok must be looked
  // at before the basis is used.
  EXPECT_EQ(z.Basis_1, (Vec3i{71, 121, 113}));
  EXPECT_EQ(z.Basis_2, (Vec3i{117, 91, -111}));
  // Reciprocal plane perpendicular to [111]: the shortest vectors are of type <1-10>.
  Get_Basis_Vectors_In_Plane(1.0f, {1, 1, 1}, cubic, z, ok);
  EXPECT_TRUE(ok);
  for (const Vec3i& v : {z.Basis_1, z.Basis_2}) {
    // A zero sum places the vector in the plane normal to [111]. The choice among equivalent
    // vectors and signs is left open.
    EXPECT_EQ(v[0] + v[1] + v[2], 0);
    EXPECT_EQ(std::abs(v[0]) + std::abs(v[1]) + std::abs(v[2]), 2);
  }
  Get_Basis_Vectors_In_Plane(1.0f, {0, 0, 0}, cubic, z, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Metrics_Error_State.Flag) << "a zero direction is an error";
  Get_Basis_Vectors_In_Plane(0.0f, {0, 0, 1}, cubic, z, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Metrics_Error_State.Flag);
}

TEST(Frames, OrthMatrixDerivativesMatchFiniteDifferences) {
  const Vec3f l{5, 6, 7}, ang{80, 95, 110};
  const Cell_Type cell = Make(l, ang);
  for (const char* frame : {"A", "C"}) {
    SCOPED_TRACE(frame);
    std::array<Mat3f, 6> d{};
    Get_Orth_Matrix_Derivatives(cell, d, frame);
    for (int k = 0; k < 6; ++k) {
      // Angles step in degrees, derivatives are per radian.
      const float h = k < 3 ? 1e-2f : 0.5f;
      // Fresh copies each time keep the other five parameters at their nominal values while one is
      // moved both ways.
      Vec3f lp = l, lm = l, ap = ang, am = ang;
      if (k < 3) {
        lp[k] += h;
        lm[k] -= h;
      } else {
        ap[k - 3] += h;
        am[k - 3] -= h;
      }
      Mat3f mp{}, mm{};
      Get_Cr_Orth_Cel(lp, ap, mp, frame);
      Get_Cr_Orth_Cel(lm, am, mm, frame);
      // 57.29578 is 180/pi and turns a slope per degree into one per radian; lengths need no
      // factor.
      const float per = k < 3 ? 1.0f : 57.29578f;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          EXPECT_NEAR(d[k][i][j], (mp[i][j] - mm[i][j]) / (2 * h) * per, 2e-3f) << k << " " << i << j;
    }
  }
}
