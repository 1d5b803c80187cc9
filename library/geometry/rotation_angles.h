// Rotation matrices from angles, orientation and diffractometer angles from matrices, the
// frame of three points and the rotation that turns one vector onto another.
//
// Rotations are active and right-handed; Rx, Ry, Rz as usual (Rz(a) has first row
// (cos a, -sin a, 0)). An angle mode starting "D"/"d" means degrees, anything else radians.
// Orientation angles (phi, theta, chi) stand for Rz(phi) Ry(theta) Rz(chi); diffractometer
// angles (omega, chi, phi) for Rz(-omega) Ry(chi) Rz(-phi).
#pragma once

#include <string_view>

#include "math/small_types.h"

namespace quellix::geometry {

Mat3f Get_Rotation_Matrix_X(float angle, std::string_view mode = "");
Mat3f Get_Rotation_Matrix_Y(float angle, std::string_view mode = "");
Mat3f Get_Rotation_Matrix_Z(float angle, std::string_view mode = "");
// Rz(phi) Ry(theta) Rz(chi).
Mat3f Build_Euler_Matrix(float phi, float theta, float chi, std::string_view mode = "");
// Rx(angles[0]) Ry(angles[1]) Rz(angles[2]), angles always in degrees.
void Build_Rotation_Matrix_XYZ(const Vec3f& angles, Mat3f& matrix);

// Inverse of Build_Euler_Matrix. A matrix that is not orthogonal (sum of |M^T M - I| above
// 5e-5) sets the error state and leaves the outputs as they were.
void Get_PhiTheChi(const Mat3f& m, float& phi, float& theta, float& chi, std::string_view code = "");
// Diffractometer angles of m, with the same orthogonality test.
void Get_OmegaChiPhi(const Mat3f& m, float& omega, float& chi, float& phi, std::string_view code = "");
// Angle (degrees) and un-normalised axis of a rotation; the axis points opposite to the axis of
// the active rotation (Rz(30) gives (0, 0, -1)).
void Get_Rotation_Axis_Angle(const Mat3f& m, Vec3f& axis, float& angle);

// The frame of x0, x1, x2 (coordinates made Cartesian by a): z from x0 to x1, x in the plane on
// the side of x2, y the plane normal; its rotation (columns x, y, z) to r when given, and its
// orientation angles. Coincident or collinear points set the error state.
void Get_Frame_Angles_From_Points(const Vec3f& x1, const Vec3f& x2, const Vec3f& x0, const Mat3f& a, float& phi,
                                  float& theta, float& chi, Mat3f* r = nullptr, std::string_view code = "");
// The rotation r that turns u onto the direction of v, with its axis u x v and angle (degrees)
// when asked for; parallel vectors give I (or -I when opposite). A zero vector sets the error
// state and gives I.
void Get_Rotation_Between_Vectors(const Vec3f& u, const Vec3f& v, Mat3f& r, Vec3f* axis = nullptr,
                                  float* angle = nullptr);

}  // namespace quellix::geometry
