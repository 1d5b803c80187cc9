// The azimuth psi about the scattering vector: references, settings of a psi and the psi of a setting.
#include <gtest/gtest.h>

#include "diffractometer/diffractometer_geometry.h"

using namespace quellix;
using namespace quellix::diffractometer;

namespace {
Vec3f Mul(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}
// Every element is non-zero, so no reciprocal axis lies along a laboratory axis.
const Mat3f UB{{{0.19f, 0.02f, -0.03f}, {-0.04f, 0.16f, 0.05f}, {0.03f, -0.06f, 0.12f}}};
}  // namespace

TEST(PsiReference, AxisChoiceAndNullIndices) {
  // The reference is the c* axis unless h itself lies along it, as for (0,0,2), where b* takes
  // over; a reference parallel to h would leave psi undefined. It comes back as UB times the axis,
  // not scaled to length 1.
  struct Case {
    Vec3f h;
    Vec3f axis;
  } cases[] = {{{0, 0, 2}, {0, 1, 0}}, {{1, 0, 2}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}}};
  for (const auto& c : cases) {
    Vec3f p{}, q{};
    int ierr = -9;
    Get_Psi_Reference_Vectors(c.h, UB, p, q, ierr);
    EXPECT_EQ(ierr, 0);
    const Vec3f want = Mul(UB, c.axis);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(p[i], want[i]);
    EXPECT_EQ(q, (Vec3f{0, 0, 1}));
  }
  Vec3f p{}, q{};
  int ierr = 0;
  Get_Psi_Reference_Vectors(Vec3f{0, 0, 0}, UB, p, q, ierr);
  EXPECT_EQ(ierr, -1);
}

TEST(PsiAngles, TurningKeepsDiffractionAndPsiComesBack) {
  const float lambda = 1.2f;
  const Vec3f reflections[] = {{1, 2, 0}, {2, -1, 1}, {0, 1, 3}, {-1, 0, -2}, {3, 1, -1}};
  for (const Vec3f& h : reflections) {
    const Vec3f v = Mul(UB, h);
    float tt = 0, om0 = 0, chi0 = 0, phi0 = 0;
    int ierr = 0;
    Calc_Angles_From_Hkl(h, lambda, UB, 1, tt, om0, chi0, phi0, ierr);
    ASSERT_EQ(ierr, 0);
    // Psi turns the crystal about the scattering vector, so this laboratory vector must be the
    // same at every psi.
    const Vec3f lab = Calc_Lab_Vector_From_Phi_Vector(v, om0, chi0, phi0);
    float psi0 = 0;
    Calc_Psi_From_Angles(h, v, om0, chi0, phi0, UB, psi0, ierr);
    ASSERT_EQ(ierr, 0);
    // The psi found gives back the starting setting: the same angles when chi lies strictly
    // between 0 and 180, otherwise the equivalent (omega + 180, -chi, phi + 180).
    float om = om0, chi = chi0, phi = phi0;
    Calc_Psi_Angles(h, v, psi0, UB, om, chi, phi, ierr);
    ASSERT_EQ(ierr, 0);
    // A start at chi0 = -40, for example, comes back as chi = 40 with omega and phi each turned by
    // 180. It is the same orientation of the crystal, so only the expected numbers change.
    const bool same = chi0 > 0.0f && chi0 < 180.0f;
    EXPECT_NEAR(Reduce_Angle_Turn(om - om0 - (same ? 0.0f : 180.0f)), 0.0f, 2e-3f);
    EXPECT_NEAR(chi, same ? chi0 : -chi0, 2e-3f);
    EXPECT_NEAR(Reduce_Angle_Turn(phi - phi0 - (same ? 0.0f : 180.0f)), 0.0f, 2e-3f);
    for (float psi : {-120.0f, -30.0f, 45.0f, 160.0f}) {
      // The call overwrites the three angles, so they are put back to the bisecting setting before
      // each psi.
      om = om0, chi = chi0, phi = phi0;
      Calc_Psi_Angles(h, v, psi, UB, om, chi, phi, ierr);
      ASSERT_EQ(ierr, 0);
      const Vec3f turned = Calc_Lab_Vector_From_Phi_Vector(v, om, chi, phi);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(turned[i], lab[i], 2e-5f) << psi;
      float back = 0;
      Calc_Psi_From_Angles(h, v, om, chi, phi, UB, back, ierr);
      // Psi is defined only up to whole turns, so the difference is reduced before it is compared:
      // -200 against 160 counts as equal.
      EXPECT_NEAR(Reduce_Angle_Turn(back - psi), 0.0f, 2e-3f) << psi;
    }
  }
}
