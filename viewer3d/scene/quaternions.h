// Unit quaternions (w, x, y, z) of the view orientation: products, axis-angle conversions in
// degrees and the OpenGL rotation matrix.
#pragma once

#include <array>

#include "scene_model.h"

namespace orrimex {

using Quaternion = std::array<float, 4>;  // w, then the vector part x, y, z

// p q, p on the left.
Quaternion Quaternion_Product(const Quaternion& p, const Quaternion& q);
// The rotation by angle (degrees) about an axis of any length; the identity for an axis
// shorter than 1e-8.
Quaternion Quaternion_From_Axis_Angle(float angle, const Vec3f& axis);
// The angle (degrees) and axis of q. A w outside [-1, 1] by rounding is taken as -1 or 1; when
// sin(angle / 2) is at most 1e-10 the axis is the vector part as it stands.
void Quaternion_To_Axis_Angle(const Quaternion& q, float& angle, Vec3f& axis);
// The 4 x 4 rotation matrix in column order, as glMultMatrixf takes it (q is not normalised).
std::array<float, 16> Quaternion_To_Matrix(const Quaternion& q);
// The unit vector of the virtual trackball under the window point (X, Y), pixels with Y growing
// downwards; points outside the window are taken at its border.
Vec3f Trackball_Point(float X, float Y, float width, float height);
// The rotation that carries p0 to p1, 112.5 degrees per unit of chord. The identity when the
// points coincide, and when they are opposite or parallel (the axis p0 x p1 is then undefined).
Quaternion Trackball_Rotation(const Vec3f& p0, const Vec3f& p1);

// q divided by its length; the identity when the length is zero or not finite.
Quaternion Normalise_Quaternion(const Quaternion& q);

}  // namespace orrimex
