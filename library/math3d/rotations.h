// Rotations about the axes, lengths after a change of frame, and point conversions between
// Cartesian, cylindrical and spherical coordinates.
//
// The conversions work in radians unless `mode` begins with "D" or "d" (degrees for every
// angle of the call). Spherical (r, theta, phi): theta from +z, phi the azimuth from +x towards
// +y in (-pi, pi]. Cylindrical (rho, phi, z).
#pragma once

#include <string_view>

#include "math/small_types.h"

namespace quellix::math3d {

// Active rotations of v by +angle degrees about x, y or z (right-hand rule).
Vec3f Rotate_About_X(const Vec3f& v, float angle);
Vec3f Rotate_About_Y(const Vec3f& v, float angle);
Vec3f Rotate_About_Z(const Vec3f& v, float angle);

// |M v|.
float Get_Cartesian_Length(const Mat3f& m, const Vec3f& v);

void Cylindrical_to_Cartesian_Point(float rho, float phi, float z, Vec3f& point, std::string_view mode = "");
void Cylindrical_to_Cartesian_Point_dp(double rho, double phi, double z, Vec3d& point, std::string_view mode = "");
void Cartesian_to_Cylindrical_Point(const Vec3f& point, float& rho, float& phi, float& z, std::string_view mode = "");
void Cartesian_to_Cylindrical_Point_dp(const Vec3d& point, double& rho, double& phi, double& z,
                                       std::string_view mode = "");
void Spherical_to_Cartesian_Point(float r, float theta, float phi, Vec3f& point, std::string_view mode = "");
void Spherical_to_Cartesian_Point_dp(double r, double theta, double phi, Vec3d& point, std::string_view mode = "");
void Cartesian_to_Spherical_Point(const Vec3f& point, float& r, float& theta, float& phi, std::string_view mode = "");
void Cartesian_to_Spherical_Point_dp(const Vec3d& point, double& r, double& theta, double& phi,
                                     std::string_view mode = "");

}  // namespace quellix::math3d
