// Measured reflections as reciprocal vectors: the length 2 sin(theta)/lambda in every geometry,
// the normal-beam area detector against the point detector, and the spot list with its flags.
#include <gtest/gtest.h>

#include <cmath>

#include "diffractometer/diffractometer_geometry.h"
#include "measured_reflections.h"

using quellix::Vec3f;

namespace {

float norm(const Vec3f& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
float deg(float a) { return a * 3.14159265f / 180.0f; }

reciprocal::Angle_Record_Type record(std::array<float, 7> slots) {
  reciprocal::Angle_Record_Type r;
  std::copy(slots.begin(), slots.end(), r.Values.begin());
  return r;
}

}  // namespace

// |v| = 2 sin(theta) / lambda whatever the crystal angles; theta from the detector angles (in the
// four-circle area detector a pixel on +x lowers 2theta, Rz(2theta) turning the beam towards -x).
TEST(MeasuredReflections, LengthInEveryGeometry) {
  const float lambda = 0.84f, distance = 400.0f;
  struct Case {
    int code;
    std::array<float, 7> slots;
    float two_theta;
  };
  const float two_theta_nb = std::acos(std::cos(deg(35.0f)) * std::cos(deg(12.0f))) * 180.0f / 3.14159265f;
  const float pixel_two_theta = std::acos(std::cos(deg(30.0f) - std::atan(50.0f / 400.0f))) * 180.0f / 3.14159265f;
  for (const Case& c :
       {Case{0, {0, 0, 21.0f, 33.0f, -71.0f, 0, 0}, 42.0f}, Case{1, {42.0f, 0, 17.0f, 33.0f, -71.0f, 0, 0}, 42.0f},
        Case{2, {42.0f, 0, 17.0f, 33.0f, -71.0f, 0, 0}, 42.0f},
        Case{3, {35.0f, 12.0f, 64.0f, 0, 0, 0, 0}, two_theta_nb},
        Case{4, {35.0f, 12.0f, 64.0f, 0, 0, 0, 0}, two_theta_nb},
        Case{2, {30.0f, 0, 10.0f, 0, 0, 50.0f, 0}, pixel_two_theta}}) {
    const Vec3f v = reciprocal::Measured_Reflection_Vector(record(c.slots), c.code, lambda, distance);
    EXPECT_NEAR(norm(v), 2.0f * std::sin(deg(c.two_theta) / 2.0f) / lambda, 1e-5f) << c.code;
  }
}

// The area detector in normal-beam geometry: its centre is the point detector at (gamma, nu); a
// horizontal pixel offset adds to gamma, a vertical one at nu = 0 acts as nu.
TEST(MeasuredReflections, NormalBeamAreaDetector) {
  const float lambda = 1.2f, distance = 300.0f;
  const float gamma = 41.0f, omega = -23.0f, nu = 17.0f;
  auto same = [](const Vec3f& a, const Vec3f& b) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 2e-6f) << i;
  };
  for (int code : {4, 5}) {
    same(reciprocal::Measured_Reflection_Vector(record({gamma, nu, omega, 0, 0, 0, 0}), code, lambda, distance),
         quellix::diffractometer::Get_Scattering_Vector_NB(lambda, gamma, omega, nu));
    const float x = 60.0f, dg = std::atan(x / distance) * 180.0f / 3.14159265f;
    same(reciprocal::Measured_Reflection_Vector(record({gamma, 0, omega, 0, 0, x, 0}), code, lambda, distance),
         quellix::diffractometer::Get_Scattering_Vector_NB(lambda, gamma + dg, omega, 0.0f));
    same(reciprocal::Measured_Reflection_Vector(record({gamma, 0, omega, 0, 0, 0, x}), code, lambda, distance),
         quellix::diffractometer::Get_Scattering_Vector_NB(lambda, gamma, omega, dg));
  }
  // The point detector: the formula itself.
  const Vec3f v = quellix::diffractometer::Get_Scattering_Vector_NB(lambda, 90.0f, 90.0f, 0.0f);
  same(v, Vec3f{1.0f / lambda, 1.0f / lambda, 0.0f});  // Rz(90) (1, -1, 0) / lambda
  const Vec3f w = quellix::diffractometer::Get_Scattering_Vector_4C(lambda, 90.0f, 0.0f, 0.0f, 90.0f);
  same(w, Vec3f{1.0f / lambda, 1.0f / lambda, 0.0f});
}

// The spot list: one spot per record, value 100, flags and d-spacings of the unrotated vectors.
TEST(MeasuredReflections, SpotList) {
  auto& m = reciprocal::Viewer_Model;
  m.Wavelength = 1.0f;
  m.Diff_Geometry = 3;
  m.XYZ_Limits = {-0.3f, -1.0f, -1.0f, 0.3f, 1.0f, 1.0f};
  m.Angle_Records.Resize(2, reciprocal::Angle_Record_Type{});
  m.Angle_Records[1] = record({10.0f, 0, 0, 0, 0, 0, 0});  // x = sin 10 = 0.17
  m.Angle_Records[2] = record({30.0f, 0, 0, 0, 0, 0, 0});  // x = 0.5, outside
  m.N_Angle_Records = 2;
  const quellix::Mat3f turn{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  reciprocal::Set_Measured_Reflection_Vectors(&turn);
  ASSERT_EQ(m.N_Spots, 2);
  ASSERT_EQ(m.Spots.size(), 2u);
  EXPECT_TRUE(m.Spots[0].Inside);
  EXPECT_FALSE(m.Spots[1].Inside);
  EXPECT_FLOAT_EQ(m.Spots[0].Value, 100.0f);
  EXPECT_NEAR(m.Spots[0].D, 1.0f / (2.0f * std::sin(deg(5.0f))), 1e-3f);
  EXPECT_NEAR(m.Spots[1].X[1], std::sin(deg(30.0f)), 1e-6f);  // turned: x went to y
  EXPECT_NEAR(m.Angle_Records[2].Values[7], std::sin(deg(30.0f)), 1e-6f);
  EXPECT_EQ(m.Spots[0].H, (quellix::Vec3i{0, 0, 0}));
  // Bisecting geometry with omega 0: the null vector and an infinite spacing.
  m.Diff_Geometry = 0;
  m.N_Angle_Records = 1;
  m.Angle_Records[1] = record({0, 0, 0, 10.0f, 20.0f, 0, 0});
  reciprocal::Set_Measured_Reflection_Vectors();
  ASSERT_EQ(m.N_Spots, 1);
  EXPECT_EQ(m.Spots[0].X, (Vec3f{0, 0, 0}));
  EXPECT_TRUE(std::isinf(m.Spots[0].D));
  m.N_Angle_Records = 0;
  reciprocal::Set_Measured_Reflection_Vectors();
  EXPECT_EQ(m.N_Spots, 0);
  EXPECT_TRUE(m.Spots.empty());
}
