// Axis scans that hold a vector on a tilted axis, and d-spacings from the cell parameters.
#include <gtest/gtest.h>

#include <cmath>

#include "diffractometer/diffractometer_geometry.h"
#include "math/trigonometry.h"
#include "metrics/cell.h"

using namespace quellix;
using namespace quellix::diffractometer;

TEST(AxisScan, EverySettingHoldsTheVectorOnTheAxis) {
  const Vec3f v{0.3f, -0.5f, 0.4f};
  // The squared length of v is 0.09 + 0.25 + 0.16 = 0.5.
  const float lv = std::sqrt(0.5f);
  Matrix<float> all(2, 3);
  // Row 0 holds the lower limits and row 1 the upper ones; the columns are omega, chi and phi.
  for (int j = 0; j < 3; ++j) all(0, j) = -180, all(1, j) = 180;
  Matrix<float> narrow = all;
  narrow(0, 1) = 0.0f;  // chi 0..180 only: some points need the equivalent setting
  for (float tilt : {0.0f, 35.0f, -60.0f}) {
    // The axis leans from z towards y by the tilt: 35 degrees gives about (0, 0.574, 0.819).
    const Vec3f axis{0.0f, math::Sin_Deg(tilt), math::Cos_Deg(tilt)};
    for (const Matrix<float>* lim : {&all, &narrow}) {
      std::vector<float> s, o, c, p;
      std::vector<bool> ok;
      Mat3f r0{};
      // Seven points include both ends, so the step is 180 / 6 = 30 degrees and point 3 lies at 0.
      Calc_Axis_Scan_Angles(v, tilt, -90.0f, 90.0f, 7, *lim, s, o, c, p, ok, &r0);
      ASSERT_EQ(o.size(), 7u);
      int inside = 0;
      for (int i = 0; i < 7; ++i) {
        const Vec3f lab = Calc_Lab_Vector_From_Phi_Vector(v, o[i], c[i], p[i]);
        // The vector is checked whatever the flag says, since a setting outside the limits must
        // still hold it on the axis.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(lab[k], lv * axis[k], 2e-5f) << "tilt " << tilt << " point " << i;
        if (ok[i]) {
          ++inside;
          EXPECT_FLOAT_EQ(s[i], -90.0f + 30.0f * static_cast<float>(i));
          if (lim == &narrow) {
            EXPECT_GE(c[i], 0.0f);
          }
        }
      }
      // Under the narrow limits this holds only if a setting with negative chi is exchanged for
      // (omega + 180, -chi, phi + 180), which orients the crystal in the same way.
      EXPECT_EQ(inside, 7);
    }
  }
  // Limits that no setting meets: first solution, scan angle and flag 0; one point does not divide.
  Matrix<float> none(2, 3);
  for (int j = 0; j < 3; ++j) none(0, j) = 500, none(1, j) = 600;
  std::vector<float> s, o, c, p;
  std::vector<bool> ok;
  Calc_Axis_Scan_Angles(v, 10.0f, 20.0f, 40.0f, 1, none, s, o, c, p, ok);
  ASSERT_EQ(s.size(), 1u);
  // The scan angle is 0 and not the requested start of 20, so callers must read the flag before
  // they use s.
  EXPECT_EQ(s[0], 0.0f);
  EXPECT_FALSE(ok[0]);
  EXPECT_TRUE(std::isfinite(o[0]));
}

TEST(DSpacing, TriclinicFormulaMatchesTheCellMetric) {
  const Vec3f lengths{5.1f, 6.2f, 7.3f}, angles{81.5f, 97.2f, 103.4f};
  metrics::Cell_Type cell;
  metrics::Set_Cell_From_Parameters(lengths, angles, cell);
  const Vec3f reflections[] = {{1, 0, 0}, {1, 2, -1}, {-3, 1, 2}, {0, 0, 5}};
  for (const Vec3f& h : reflections) {
    // The sum h G* h, with the reciprocal metric in GR, is 1 / d^2. At wavelength 1 it follows
    // that sin(theta) = sqrt(q) / 2.
    float q = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) q += h[i] * cell.GR[i][j] * h[j];
    float d = 0, theta = 0;
    int ierr = -9;
    Calc_D_Spacing_From_Cell(1.0f, h, lengths, angles, d, theta, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_NEAR(d, 1.0f / std::sqrt(q), 1e-5f);
    EXPECT_NEAR(theta, math::Arcsin_Deg(0.5f * std::sqrt(q)), 1e-3f);
  }
  float d = 0, theta = 0;
  int ierr = 0;
  Calc_D_Spacing_From_Cell(1.0f, Vec3f{0, 0, 0}, lengths, angles, d, theta, ierr);
  EXPECT_EQ(ierr, 1);
  // For (9,9,9) sin(theta) would exceed 1, which gives code 2 and theta 0.
  Calc_D_Spacing_From_Cell(1.0f, Vec3f{9, 9, 9}, lengths, angles, d, theta, ierr);
  EXPECT_EQ(ierr, 2);
  EXPECT_EQ(theta, 0.0f);
  // Three angles of 0 describe no cell with a volume, which has its own code, -1.
  Calc_D_Spacing_From_Cell(1.0f, Vec3f{1, 0, 0}, lengths, Vec3f{0, 0, 0}, d, theta, ierr);
  EXPECT_EQ(ierr, -1);
}

TEST(FixedNormal, ReflectionDiffractsAtTheReportedDetectorPosition) {
  const Mat3f ub{{{0.19f, 0.02f, -0.03f}, {-0.04f, 0.16f, 0.05f}, {0.03f, -0.06f, 0.12f}}};
  const float lambda = 1.2f;
  const Vec3f reflections[] = {{1, 2, 0}, {2, -1, 1}, {0, 1, 3}};
  const Vec3f directions[] = {{0, 0, 1}, {1, 0, 0}, {1, 1, 0}};
  int solved = 0;
  for (const Vec3f& h : reflections)
    for (const Vec3f& d0 : directions) {
      Vec3f v{};
      for (int i = 0; i < 3; ++i) v[i] = ub[i][0] * h[0] + ub[i][1] * h[1] + ub[i][2] * h[2];
      Vec3f d = d0;
      float psi = 0, chi = 0, phi = 0, gamma = 0, omega = 0, nu = 0;
      int ierr = -9;
      Calc_Angles_Fixed_Normal(lambda, v, ub, d, psi, chi, phi, gamma, omega, nu, ierr);
      // Some pairs of reflection and direction have no solution and are passed over. The count
      // after the loops requires at least five of the nine to be solved, so the test cannot pass
      // by skipping them all.
      if (ierr != 0) continue;
      ++solved;
      const Vec3f lab = Calc_Lab_Vector_From_Phi_Vector(v, omega, chi, phi);
      const Vec3f want = Calc_Lab_Vector(lambda, gamma, nu);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(lab[k], want[k], 2e-5f) << h[0] << h[1] << h[2] << " / " << d0[2];
    }
  EXPECT_GE(solved, 5);
  Vec3f d{0, 0, 0};
  float psi = 1, chi = 1, phi = 1, gamma = 1, omega = 1, nu = 1;
  int ierr = 0;
  // A null direction cannot define a normal; the call reports -1 and clears the angles that were
  // set to 1.
  Calc_Angles_Fixed_Normal(lambda, Vec3f{0.2f, 0, 0}, ub, d, psi, chi, phi, gamma, omega, nu, ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(gamma, 0.0f);
}
