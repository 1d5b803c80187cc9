/*
 * Does the rotation arithmetic of the view: building, combining and converting quaternions, and
 * turning mouse positions into rotations. For a drag, Trackball_Point maps two window points onto
 * a unit hemisphere and Trackball_Rotation makes the rotation between them. Degenerate input gives
 * the identity instead of a division by zero.
 */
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
  // Written as a negated comparison so that a NaN length also ends here.
  if (!(length >= 1e-8f)) return {1, 0, 0, 0};
  // Dividing the sine by the length normalises the axis in the same step. For 90 degrees about (0,
  // 0, 2), s is 0.3536 and the result is (0.7071, 0, 0, 0.7071).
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
  // The first four values are the first column, the image of x. A quarter turn about z gives 0, 1,
  // 0, 0 there, so x goes to y.
  return {1 - 2 * (y * y + z * z),
          2 * (x * y + w * z),
          2 * (x * z - w * y),
          0,
          2 * (x * y - w * z),
          1 - 2 * (x * x + z * z),
          2 * (y * z + w * x),
          0,
          2 * (x * z + w * y),
          2 * (y * z - w * x),
          1 - 2 * (x * x + y * y),
          0,
          0,
          0,
          0,
          1};
}

Vec3f Trackball_Point(float X, float Y, float width, float height) {
  const float x = X < 0 ? -1.0f : X > width ? 1.0f : (2 * X - width) / width;
  const float y = Y < 0 ? 1.0f : Y > height ? -1.0f : (height - 2 * Y) / height;
  const float r = std::sqrt(x * x + y * y);
  // Outside the unit circle the point is pulled to the rim, where z is 0; inside, it is lifted
  // onto the hemisphere.
  if (r > 1) return {x / r, y / r, 0};
  return {x, y, std::sqrt(std::max(0.0f, 1 - r * r))};
}

Quaternion Trackball_Rotation(const Vec3f& p0, const Vec3f& p1) {
  const float dx = p0[0] - p1[0], dy = p0[1] - p1[1], dz = p0[2] - p1[2];
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (!(d > 1e-8f)) return {1, 0, 0, 0};
  const Vec3f n{p0[1] * p1[2] - p0[2] * p1[1], p0[2] * p1[0] - p0[0] * p1[2], p0[0] * p1[1] - p0[1] * p1[0]};
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(length > 1e-8f)) return {1, 0, 0, 0};
  // Half the rotation angle in radians, hence 360 and not 180: a chord of 1 turns by 112.5 degrees
  // and h stands for 56.25.
  const double h = 112.5 * d * M_PI / 360.0;
  const float s = static_cast<float>(std::sin(h)) / length;
  return {static_cast<float>(std::cos(h)), n[0] * s, n[1] * s, n[2] * s};
}

Quaternion Normalise_Quaternion(const Quaternion& q) {
  // Summed in double so that the squares of large floats do not overflow.
  const double n = std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] + double(q[3]) * q[3]);
  if (!(n > 0) || !std::isfinite(n)) return {1, 0, 0, 0};
  return {float(q[0] / n), float(q[1] / n), float(q[2] / n), float(q[3] / n)};
}

}  // namespace orrimex
