// Setting angles of the four-circle and normal-beam geometries: every solution must bring the
// reflection onto the Ewald sphere at the detector position it names.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "diffractometer/diffractometer_geometry.h"
#include "math/trigonometry.h"

using namespace quellix;
using namespace quellix::diffractometer;

namespace {

Vec3f Mul(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// The text in what tells apart the checks that share this helper when one fails.
void Expect_Vec_Near(const Vec3f& a, const Vec3f& b, float tol, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << what << " component " << i;
}

// A general orientation: UB = U B with a rotation U of three circles and a triclinic B.
Mat3f Test_UB() {
  const Mat3f b{{{0.21f, 0.031f, -0.024f}, {0.0f, 0.17f, 0.018f}, {0.0f, 0.0f, 0.13f}}};
  // Turns about z, y and z again compose a general rotation, so no crystal axis ends up along a
  // circle axis. The product is taken in the order Phi(27) Chi(-38) Phi(61), and B is multiplied
  // on last, from the right.
  const Mat3f u0 = Calc_Phi_Matrix(27.0f), u1 = Calc_Chi_Matrix(-38.0f), u2 = Calc_Phi_Matrix(61.0f);
  Mat3f u{}, r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) u[i][j] += u0[i][k] * u1[k][j];
  Mat3f uu{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) uu[i][j] += u[i][k] * u2[k][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += uu[i][k] * b[k][j];
  return r;
}

const Vec3f Reflections[] = {{1, 0, 0}, {0, 2, 1}, {-1, 1, 3}, {2, -1, -2}, {3, 2, 1}, {0, 0, -4}, {1, -3, 2}};

}  // namespace

TEST(FourCircleAngles, EveryModeBringsTheReflectionIntoDiffraction) {
  const float lambda = 1.1f;
  const Mat3f ub = Test_UB();
  for (int mode = 1; mode <= 4; ++mode)
    for (const Vec3f& h : Reflections) {
      float tt = 0, om = 0, chi = 0, phi = 0;
      int ierr = -9;
      Calc_Angles_From_Hkl(h, lambda, ub, mode, tt, om, chi, phi, ierr);
      ASSERT_EQ(ierr, 0) << "mode " << mode;
      // Modes 3 and 4 hold chi at exactly -90 and 90, which leaves omega to be solved for. Modes 1
      // and 2 are bisecting, so there omega must be half of 2theta.
      if (mode == 3) {
        EXPECT_EQ(chi, -90.0f);
      } else if (mode == 4) {
        EXPECT_EQ(chi, 90.0f);
      } else if (mode <= 2) {
        EXPECT_FLOAT_EQ(om, 0.5f * tt);
      }
      // With nu = 0 the reflection must appear in the horizontal plane at 2theta. This tests the
      // angles by their effect, so it holds for whichever of several equivalent settings a mode
      // picks.
      const Vec3f lab = Calc_Lab_Vector_From_Phi_Vector(Mul(ub, h), om, chi, phi);
      Expect_Vec_Near(lab, Calc_Lab_Vector(lambda, tt, 0.0f), 2e-5f, mode == 3 ? "mode 3" : "mode");
      // And back to UB h through the circle matrices.
      Expect_Vec_Near(Calc_Phi_Vector_From_Angles(lambda, tt, om, chi, phi), Mul(ub, h), 2e-5f, "phi vector");
    }
}

TEST(FourCircleAngles, ChiLimitsErrorsAndUnknownModes) {
  const float lambda = 1.0f;
  // A vector at elevation 15 deg gives chi 165 in mode 2, kept below the limit 200 (-195 + 360 = 165);
  // one at elevation -15 gives 195 (chi -165 becomes 195), and one at elevation -30 keeps -150.
  struct Case {
    float elevation, chi;
  } cases[] = {{15.0f, 165.0f}, {-15.0f, 195.0f}, {30.0f, 150.0f}, {-30.0f, 210.0f - 360.0f}};
  for (const auto& c : cases) {
    const float e = c.elevation;
    // The first column is a vector of length 0.4 at elevation e and azimuth 0, and h = (1,0,0)
    // selects it. The other columns only keep the matrix invertible. With lambda 1, sin(theta) =
    // 0.2, so all four cases can diffract.
    const Mat3f ub{{{0.4f * math::Cos_Deg(e), 0, 0}, {0, 1, 0}, {0.4f * math::Sin_Deg(e), 0, 1}}};
    float tt = 0, om = 0, chi = 0, phi = 0;
    int ierr = 0;
    Calc_Angles_From_Hkl(Vec3f{1, 0, 0}, lambda, ub, 2, tt, om, chi, phi, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_NEAR(chi, c.chi, 1e-4f) << e;
    // Mode 2 reaches the vector over the top of the chi circle, with 180 - e in place of e, and
    // this needs phi turned by 180 from the vector's azimuth.
    EXPECT_NEAR(phi, 180.0f, 1e-4f);
  }
  const Mat3f ub{{{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}}};
  float tt = -1, om = -1, chi = -1, phi = -1;
  int ierr = 0;
  // The vector has length 5 * 0.5 = 2.5, more than 2 / lambda = 2. The outputs keep their old
  // values here, whereas Calc_Bisecting_Angles clears its own on failure, so callers must test
  // ierr first.
  Calc_Angles_From_Hkl(Vec3f{5, 0, 0}, lambda, ub, 1, tt, om, chi, phi, ierr);
  EXPECT_EQ(ierr, 1);  // beyond 2/lambda, nothing written
  EXPECT_EQ(tt, -1.0f);
  for (int mode : {0, 5, -2}) {
    Calc_Angles_From_Hkl(Vec3f{1, 0, 0}, lambda, ub, mode, tt, om, chi, phi, ierr);
    EXPECT_EQ(ierr, 5) << mode;
  }
}

TEST(NormalBeamAngles, BothSidesAndBothVerticalSigns) {
  const float lambda = 1.3f;
  const Mat3f ub = Test_UB();
  int found = 0;
  for (int side : {1, -1})
    for (int vs : {1, -1})
      for (const Vec3f& h : Reflections) {
        // The side goes in through a variable because the call can write to it, as the case j = 0
        // below shows.
        int j = side;
        std::array<float, 4> a{};
        int ierr = -9;
        Calc_Normal_Beam_Angles_From_Hkl(lambda, ub, h, j, a, ierr, nullptr, vs);
        // With only omega to turn the crystal, some reflections never reach the Ewald sphere. At
        // least 20 of the 28 tries must still succeed.
        if (ierr != 0) continue;
        ++found;
        const Vec3f v = Mul(ub, h);
        // Omega(omega) v is the laboratory vector of (gamma, nu) (nu counted with the vertical sign).
        const Vec3f lab = Rotate_Vector_Z(v, a[1]);
        Vec3f want = Calc_Lab_Vector(lambda, a[0], static_cast<float>(vs) * a[2]);
        Expect_Vec_Near(lab, want, 2e-5f, side < 0 ? "side -1" : "side 1");
        EXPECT_EQ(a[0] < 0.0f, side < 0);
        // The angle in a[3] can be negative, so its size is compared with theta from the Bragg
        // condition, sin(theta) = lambda |v| / 2.
        EXPECT_NEAR(std::abs(a[3]),
                    math::Arcsin_Deg(0.5f * lambda * std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])), 1e-4f);
      }
  EXPECT_GE(found, 20);
  int j = 0;
  std::array<float, 4> a{};
  int ierr = 0;
  const Vec3f off{1, 2, 3};
  Calc_Normal_Beam_Angles_From_Hkl(lambda, ub, Reflections[1], j, a, ierr, &off);
  // A side of 0 is replaced by 1 in the caller's variable, and the next call reuses it.
  EXPECT_EQ(j, 1);
  std::array<float, 4> b{};
  Calc_Normal_Beam_Angles_From_Hkl(lambda, ub, Reflections[1], j, b, ierr);
  // The offsets are added to gamma, omega and nu, so the two calls differ by exactly 1, 2 and 3
  // degrees.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i] + off[i], 1e-5f);
  Calc_Normal_Beam_Angles_From_Hkl(lambda, ub, Vec3f{0, 0, 0}, j, a, ierr);
  EXPECT_EQ(ierr, 4);
}

TEST(NormalBeamAngles, RotationAboutTheVerticalAxisAndFixedNu) {
  const float lambda = 1.2f;
  const Vec3f vectors[] = {{0.3f, -0.2f, 0.1f}, {-0.5f, 0.4f, -0.2f}, {0.1f, 0.6f, 0.3f}, {-0.7f, -0.3f, 0.05f}};
  for (const Vec3f& v : vectors) {
    float gamma = 0, phi = 0, nu = 0;
    int ierr = -9;
    Calc_Normal_Beam_Angles(lambda, v, gamma, phi, nu, ierr);
    ASSERT_EQ(ierr, 0);
    // In this function phi is the turn about the vertical axis, and it takes the part that omega
    // has in the array version above.
    Expect_Vec_Near(Rotate_Vector_Z(v, phi), Calc_Lab_Vector(lambda, gamma, nu), 2e-5f, "normal beam");
    float lam = 0, g2 = 0, n2 = 0;
    Calc_Gamma_Nu_From_Lab_Vector(Calc_Lab_Vector(lambda, gamma, nu), lam, g2, n2, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(lam, lambda, 1e-5f);
    EXPECT_NEAR(g2, gamma, 1e-3f);
    EXPECT_NEAR(n2, nu, 1e-3f);
    // With nu held at a chosen value, the other circles must bring the vector to that height, so
    // the check runs through omega, chi and phi together.
    for (float fixed_nu : {-10.0f, 0.0f, 12.5f}) {
      float chi = 0, ph = 0, g = 0, om = 0;
      Calc_Angles_Fixed_Nu(lambda, v, fixed_nu, chi, ph, g, om, ierr);
      ASSERT_EQ(ierr, 0);
      Expect_Vec_Near(Calc_Lab_Vector_From_Phi_Vector(v, om, chi, ph), Calc_Lab_Vector(lambda, g, fixed_nu), 2e-5f,
                      "fixed nu");
    }
  }
  float lam = 1, g = 1, n = 1;
  int ierr = 0;
  // The laboratory y of a diffracting vector is (cos(gamma) cos(nu) - 1) / lambda, which is never
  // positive. With y = 0.2 no wavelength fits, so the call gives code 1 and clears lam.
  Calc_Gamma_Nu_From_Lab_Vector(Vec3f{0.1f, 0.2f, 0.0f}, lam, g, n, ierr);  // y must point back
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(lam, 0.0f);
}

TEST(GeometryConversions, FourCircleToNormalBeamAndBack) {
  const float lambda = 1.0f;
  struct Case {
    float tt, chi, phi;
  } cases[] = {{40, 20, 10}, {75, -35, -120}, {-50, 15, 60}, {110, 5, 170}};
  for (const auto& c : cases) {
    float gamma = 0, om = 0, nu = 0;
    int ierr = -9;
    // For 2theta 40 and chi 20, the vertical component gives sin(nu) = 2 sin(20) sin(20) = 0.234,
    // so nu is about 13.5 degrees. Then cos(gamma) = cos(40) / cos(nu) = 0.788, so gamma is about
    // 38 degrees.
    Convert_Four_Circle_To_Normal_Beam(c.tt, 0.5f * c.tt, c.chi, c.phi, gamma, om, nu, ierr);
    ASSERT_EQ(ierr, 0);
    // Both settings put the same phi-axis vector at the same detector position (on the positive
    // side; a negative 2theta mirrors the elevation's sign convention).
    if (c.tt > 0) {
      const Vec3f v = Calc_Phi_Vector_From_Angles(lambda, c.tt, 0.5f * c.tt, c.chi, c.phi);
      Expect_Vec_Near(Rotate_Vector_Z(v, om), Calc_Lab_Vector(lambda, gamma, nu), 2e-5f, "normal beam");
    }
    float tt = 0, o4 = 0, chi = 0, phi = 0;
    Convert_Normal_Beam_To_Four_Circle(gamma, om, nu, tt, o4, chi, phi);
    EXPECT_NEAR(tt, c.tt, 1e-3f);
    EXPECT_NEAR(chi, c.chi, 1e-3f);
    // Phi may come back a whole turn away from where it started, so the difference is reduced
    // before the comparison.
    EXPECT_NEAR(Reduce_Angle_Turn(phi - c.phi), 0.0f, 1e-3f);
  }
}
