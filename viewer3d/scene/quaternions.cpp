#include "quaternions.h"

#include <algorithm>
#include <cmath>

#include "math/trigonometry.h"

namespace orrimex {

Quaternion Quaternion_Product(const Quaternion& p, const Quaternion& q) {
  const float a = p[0], b = q[0];
  const float ux = p[1], uy = p[2], uz = p[3];
  const float vx = q[1], vy = q[2], vz = q[3];
  return {a * b - (ux * vx + uy * vy + uz * vz),  //
          a * vx + b * ux + (uy * vz - uz * vy),  //
          a * vy + b * uy + (uz * vx - ux * vz),  //
          a * vz + b * uz + (ux * vy - uy * vx)};
}

Quaternion Quaternion_From_Axis_Angle(float angle, const Vec3f& axis) {
  const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  if (!(length >= 1e-8f)) return {1, 0, 0, 0};
  const float c = quellix::math::Cos_Deg(angle / 2), s = quellix::math::Sin_Deg(angle / 2) / length;
  return {c, s * axis[0], s * axis[1], s * axis[2]};
}

void Quaternion_To_Axis_Angle(const Quaternion& q, float& angle, Vec3f& axis) {
  const double w = std::clamp(static_cast<double>(q[0]), -1.0, 1.0);
  angle = static_cast<float>(2.0 * std::acos(w) * 180.0 / M_PI);
  const double s = std::sqrt(std::max(0.0, 1.0 - w * w));  // sin(angle / 2), angle/2 in [0, 180]
  if (std::fabs(s) <= 1e-10) {
    axis = {q[1], q[2], q[3]};
  } else {
    axis = {static_cast<float>(q[1] / s), static_cast<float>(q[2] / s), static_cast<float>(q[3] / s)};
  }
}

std::array<float, 16> Quaternion_To_Matrix(const Quaternion& q) {
  const float w = q[0], x = q[1], y = q[2], z = q[3];
  return {1 - 2 * (y * y + z * z), 2 * (x * y + w * z),     2 * (x * z - w * y),     0,
          2 * (x * y - w * z),     1 - 2 * (x * x + z * z), 2 * (y * z + w * x),     0,
          2 * (x * z + w * y),     2 * (y * z - w * x),     1 - 2 * (x * x + y * y), 0,
          0,                       0,                       0,                       1};
}

Quaternion Normalise_Quaternion(const Quaternion& q) {
  const double n = std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] + double(q[3]) * q[3]);
  if (!(n > 0) || !std::isfinite(n)) return {1, 0, 0, 0};
  return {float(q[0] / n), float(q[1] / n), float(q[2] / n), float(q[3] / n)};
}

}  // namespace orrimex
