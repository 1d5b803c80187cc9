// Measured reflections as points of reciprocal space.
#include "measured_reflections.h"

#include <algorithm>
#include <cmath>

#include "diffractometer/diffractometer_geometry.h"
#include "geometry/rotation_angles.h"

namespace reciprocal {

namespace {

using quellix::Mat3f;
using quellix::Vec3f;

Vec3f mul(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}
Vec3f mul_transposed(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i) r[i] = m[0][i] * v[0] + m[1][i] * v[1] + m[2][i] * v[2];
  return r;
}
Vec3f rz(float a, const Vec3f& v) { return mul(quellix::geometry::Get_Rotation_Matrix_Z(a, "D"), v); }
Vec3f rz_t(float a, const Vec3f& v) { return mul_transposed(quellix::geometry::Get_Rotation_Matrix_Z(a, "D"), v); }
Vec3f ry_t(float a, const Vec3f& v) { return mul_transposed(quellix::geometry::Get_Rotation_Matrix_Y(a, "D"), v); }

// The unit vector from the sample to the pixel (slot 5, D, slot 6).
Vec3f pixel_direction(const Angle_Record_Type& r, float distance) {
  Vec3f u{r.Values[5], distance, r.Values[6]};
  const float n = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  for (float& c : u) c /= n;
  return u;
}

Vec3f scattered_minus_incident(const Vec3f& kf, float lambda) {
  return {kf[0] / lambda, (kf[1] - 1.0f) / lambda, kf[2] / lambda};
}

}  // namespace

Vec3f Measured_Reflection_Vector(const Angle_Record_Type& record, int geometry, float lambda, float distance) {
  const auto& s = record.Values;
  const Vec3f beam{0.0f, 1.0f, 0.0f};
  switch (geometry) {
    case 0: {
      // (Rz(t) Ry(c) Rz(p))^T z = Rz(p)^T Ry(c)^T Rz(t)^T z
      const Vec3f z = scattered_minus_incident(rz(2.0f * s[2], beam), lambda);
      return rz_t(s[4], ry_t(s[3], rz_t(s[2], z)));
    }
    case 1: return quellix::diffractometer::Get_Scattering_Vector_4C(lambda, s[0], s[2], s[3], s[4]);
    case 2: {
      const Vec3f z = scattered_minus_incident(rz(s[0], pixel_direction(record, distance)), lambda);
      return rz_t(s[4], ry_t(s[3], rz_t(s[2], z)));
    }
    case 3: return quellix::diffractometer::Get_Scattering_Vector_NB(lambda, s[0], s[2], s[1]);
    default: {
      // The pixel is lifted about x by nu and turned about z in the sense of the normal-beam
      // vector (x = sin gamma cos nu at the detector centre); turning it about z by nu would only
      // add nu to gamma.
      const Vec3f lifted = mul(quellix::geometry::Get_Rotation_Matrix_X(s[1], "D"), pixel_direction(record, distance));
      const Vec3f kf = rz_t(s[0], lifted);
      return rz(s[2], scattered_minus_incident(kf, lambda));
    }
  }
}

void Set_Measured_Reflection_Vectors(const quellix::Mat3f* rotation) {
  Viewer_Model_Type& m = Viewer_Model;
  const int n = std::max(0, std::min(m.N_Angle_Records, m.Angle_Records.Last()));
  m.Spots.assign(n, Spot_Type{});
  const auto& lim = m.XYZ_Limits;
  for (int i = 1; i <= n; ++i) {
    Angle_Record_Type& r = m.Angle_Records[i];
    const Vec3f v = Measured_Reflection_Vector(r, m.Diff_Geometry, m.Wavelength, m.Det_Sample_Distance);
    r.Values[7] = v[0];
    r.Values[8] = v[1];
    r.Values[9] = v[2];
    Spot_Type& spot = m.Spots[i - 1];
    spot.X = v;
    spot.Value = 100.0f;
    spot.Inside =
        lim[0] <= v[0] && v[0] <= lim[3] && lim[1] <= v[1] && v[1] <= lim[4] && lim[2] <= v[2] && v[2] <= lim[5];
    spot.D = 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (rotation) spot.X = mul(*rotation, v);
  }
  m.N_Spots = n;
}

}  // namespace reciprocal
