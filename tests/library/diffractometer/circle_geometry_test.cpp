// Circle matrices, scattering vectors of the frames and bisecting angles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "diffractometer/diffractometer_geometry.h"

using namespace quellix;
using namespace quellix::diffractometer;

TEST(AngleReduction, HalfTurnAndOneTurn) {
  // The two reductions differ at the ends of the range. Reduce_Angle_180 keeps 180 and -180 as
  // they are, while Reduce_Angle_Turn swaps them. So 540 becomes 180 in the first and -180 in the
  // second, and reduced angles near a half turn cannot be compared by value alone.
  struct Case {
    float in, half, turn;
  } cases[] = {{540, 180, -180}, {-190, 170, 170}, {180, 180, -180}, {-180, -180, 180}, {725, 5, 5}, {-30, -30, -30}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(Reduce_Angle_180(c.in), c.half) << c.in;
    EXPECT_FLOAT_EQ(Reduce_Angle_Turn(c.in), c.turn) << c.in;
  }
}

TEST(CircleMatrices, RotationsAndFrames) {
  const Vec3f v{0.3f, -0.2f, 0.5f};
  // None of the three angles is a multiple of 90, so a wrong sign or a wrong order of the circles
  // changes the result.
  const float omega = 33, chi = -61, phi = 118;
  // Laboratory vector and back.
  const Vec3f lab = Calc_Lab_Vector_From_Phi_Vector(v, omega, chi, phi);
  const Vec3f back = Calc_Phi_Vector_From_Lab(lab, omega, chi, phi);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], v[i], 1e-6f);
  // Chi(chi) Phi(phi) and its inverse.
  const Vec3f w = Rotate_Vector_Z_Then_Y(v, chi, phi);
  // The inverse takes the same positive chi and phi; it reverses the order and the signs itself.
  const Vec3f w0 = Rotate_Vector_Y_Then_Z(w, chi, phi);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(w0[i], v[i], 1e-6f);
  // Phi(90) turns x onto -y; Chi(90) turns z onto x; Psi(90) turns y onto z.
  const Vec3f z = Rotate_Vector_Z(Vec3f{1, 0, 0}, 90);
  EXPECT_NEAR(z[1], -1.0f, 1e-7f);
  const Vec3f zi = Rotate_Vector_Z_Inverse(z, 90);
  EXPECT_NEAR(zi[0], 1.0f, 1e-7f);
  // The matrices act on column vectors, so column 2 is the image of z and row 0 its x component.
  EXPECT_NEAR(Calc_Chi_Matrix(90)[0][2], 1.0f, 1e-7f);
  EXPECT_NEAR(Calc_Psi_Matrix(90)[2][1], 1.0f, 1e-7f);
}

TEST(BisectingAngles, VectorsComeBackFromTheAngles) {
  const float lambda = 1.3f;
  const Vec3f vectors[] = {{0.3f, -0.2f, 0.5f}, {-0.4f, -0.1f, -0.2f}, {0.0f, 0.6f, 0.0f}, {0.7f, 0.0f, 0.9f}};
  for (const Vec3f& v : vectors) {
    float tt = 0, om = 0, chi = 0, phi = 0;
    int ierr = -7;
    Calc_Bisecting_Angles(lambda, v, tt, om, chi, phi, ierr);
    ASSERT_EQ(ierr, 0);
    // Bisecting means omega is half of 2theta, which is also theta; the comparison with
    // Calc_D_Spacing_Theta below relies on that.
    EXPECT_FLOAT_EQ(om, 0.5f * tt);
    const Vec3f a = Calc_Phi_Vector_From_Angles(lambda, tt, om, chi, phi);
    const Vec3f b = Calc_Phi_Vector_From_Four_Circle(lambda, tt, om, chi, phi);
    // This function takes chi and phi before the detector angle and omega. With nu = 0 its gamma
    // is simply 2theta, so all three routes must give v back. For (0, 0.6, 0), sin(theta) = 1.3 *
    // 0.6 / 2 = 0.39 and theta is about 22.95 degrees.
    const Vec3f c = Calc_Phi_Vector_From_Angles_Nu(lambda, chi, phi, tt, om, 0.0f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(a[i], v[i], 2e-6f);
      EXPECT_NEAR(b[i], v[i], 2e-6f);
      EXPECT_NEAR(c[i], v[i], 2e-6f);
    }
    float d = 0, theta = 0;
    Calc_D_Spacing_Theta(lambda, v, d, theta, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(theta, om, 1e-5f);
    EXPECT_NEAR(d, 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1e-6f);
  }
}

TEST(BisectingAngles, AxisNullAndBeyondTheSphere) {
  float tt = 1, om = 1, chi = 1, phi = 1;
  int ierr = 0;
  // A vector along the phi axis does not change when phi turns, so phi is undetermined and is set
  // to 0.
  Calc_Bisecting_Angles(1.0f, Vec3f{0, 0, 0.5f}, tt, om, chi, phi, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(phi, 0.0f);
  EXPECT_EQ(chi, 90.0f);
  struct Case {
    Vec3f v;
    // Length 0 has no direction and gives 1; length 2.5 exceeds 2 / lambda = 2 and gives 2. The
    // angles start at 3 to show that both failures write zeros.
    int err;
  } cases[] = {{{0, 0, 0}, 1}, {{0, 0, 2.5f}, 2}};
  for (const auto& c : cases) {
    tt = om = chi = phi = 3;
    Calc_Bisecting_Angles(1.0f, c.v, tt, om, chi, phi, ierr);
    EXPECT_EQ(ierr, c.err);
    EXPECT_EQ(tt, 0.0f);
    EXPECT_EQ(om, 0.0f);
    EXPECT_EQ(chi, 0.0f);
    EXPECT_EQ(phi, 0.0f);
  }
  float d = 5, theta = 5;
  Calc_D_Spacing_Theta(1.0f, Vec3f{0, 0, 0}, d, theta, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(d, 0.0f);
  // Here sin(theta) would be 2, so theta is 0 with code 2, but d = 1 / 4 needs no diffraction and
  // is still returned.
  Calc_D_Spacing_Theta(1.0f, Vec3f{0, 0, 4}, d, theta, ierr);
  EXPECT_EQ(ierr, 2);
  EXPECT_FLOAT_EQ(d, 0.25f);
  EXPECT_EQ(theta, 0.0f);
  Vec3f n{0, 0, 0};
  Normalize_Vector3(n, ierr);
  EXPECT_EQ(ierr, -1);
}

// The circle conventions against an independent diffractometer toolbox: for random settings of
// omega, chi, phi and a detector at (gamma, nu), the phi-axis vector equals the table's.
TEST(CircleMatrices, PhiVectorsAgreeWithIndependentQConversion) {
  std::FILE* f = std::fopen(TARNVALE_TEST_DATA "/diffractometer/circle_reference.txt", "r");
  ASSERT_NE(f, nullptr);
  float lambda, om, chi, phi, gamma, nu, qx, qy, qz;
  int n = 0;
  // Reading stops at the first line that does not yield nine numbers, so the count of 40 after the
  // loop is what proves that the whole table was compared.
  while (std::fscanf(f, "%f %f %f %f %f %f %f %f %f", &lambda, &om, &chi, &phi, &gamma, &nu, &qx, &qy, &qz) == 9) {
    ++n;
    const Vec3f q = Calc_Phi_Vector_From_Angles_Nu(lambda, chi, phi, gamma, om, nu);
    EXPECT_NEAR(q[0], qx, 1e-5f) << n;
    EXPECT_NEAR(q[1], qy, 1e-5f) << n;
    EXPECT_NEAR(q[2], qz, 1e-5f) << n;
    if (nu == 0.0f) continue;
    // The detector position is recovered from the laboratory vector.
    float lam = 0, g = 0, v = 0;
    int ierr = 0;
    // The wavelength can be recovered too, because a vector on the Ewald sphere satisfies lambda =
    // -2y / |q|^2 in laboratory axes.
    Calc_Gamma_Nu_From_Lab_Vector(Calc_Lab_Vector_From_Phi_Vector(q, om, chi, phi), lam, g, v, ierr);
    ASSERT_EQ(ierr, 0) << n;
    EXPECT_NEAR(lam, lambda, 1e-4f);
    EXPECT_NEAR(g, gamma, 2e-3f);
    EXPECT_NEAR(v, nu, 2e-3f);
  }
  std::fclose(f);
  EXPECT_EQ(n, 40);
}
