// Axis rotations and coordinate conversions of points.
#include "math3d/rotations.h"

#include <cmath>

#include "math/trigonometry.h"
#include "math3d/primitives.h"

namespace quellix::math3d {
namespace {

constexpr double To_Radians = 0.017453292519943295;
constexpr double To_Degrees = 57.29577951308232;

// Only the first character counts, so "deg" selects degrees but a leading blank means radians. The
// empty test must come first, because mode[0] may not be read from an empty view.
bool Degrees(std::string_view mode) { return !mode.empty() && (mode[0] == 'D' || mode[0] == 'd'); }

// Single-precision conversions apply the factor in double precision and round.
template <class T>
T Scale(T angle, double factor) {
  return static_cast<T>(static_cast<double>(angle) * factor);
}

// phi is a by-value copy, so converting it to radians does not reach the caller. With rho = 2, phi
// = 90 and mode "D", the point is (0, 2, z) up to rounding.
template <class T>
void Cylindrical_To_Cartesian(T rho, T phi, T z, Vec3<T>& point, std::string_view mode) {
  if (Degrees(mode)) phi = Scale(phi, To_Radians);
  point = {rho * std::cos(phi), rho * std::sin(phi), z};
}

// Outputs are written while point is still being read, so they must not refer to its components.
template <class T>
void Cartesian_To_Cylindrical(const Vec3<T>& point, T& rho, T& phi, T& z, std::string_view mode) {
  // Read at each call, so Set_Math3D_Epsilon affects later conversions in both precisions.
  const T eps = static_cast<T>(Math3D_Epsilon);
  z = point[2];
  // Near the z axis the azimuth would be rounding noise, so it is set to zero, while rho keeps its
  // true value. With the default tolerance, x = y = 1e-6 gives phi = 0 and rho of about 1.4e-6.
  phi = (std::fabs(point[1]) > eps || std::fabs(point[0]) > eps) ? std::atan2(point[1], point[0]) : T(0);
  rho = std::sqrt(point[0] * point[0] + point[1] * point[1]);
  if (Degrees(mode)) phi = Scale(phi, To_Degrees);
}

template <class T>
void Spherical_To_Cartesian(T r, T theta, T phi, Vec3<T>& point, std::string_view mode) {
  if (Degrees(mode)) {
    theta = Scale(theta, To_Radians);
    phi = Scale(phi, To_Radians);
  }
  point = {r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(theta)};
}

template <class T>
void Cartesian_To_Spherical(const Vec3<T>& point, T& r, T& theta, T& phi, std::string_view mode) {
  const T eps = static_cast<T>(Math3D_Epsilon);
  r = std::sqrt(point[0] * point[0] + point[1] * point[1] + point[2] * point[2]);
  // Keeps the origin out of the division by r; a NaN r also takes the other branch and gets zero
  // angles.
  if (r > T(0)) {
    T q = point[2] / r;
    // Rounding can push z / r slightly past 1 in magnitude, where acos would return NaN.
    if (std::fabs(q) > T(1)) q = q >= T(0) ? T(1) : T(-1);
    theta = std::acos(q);
    // The tolerance is an angle in radians here, not a length as in the cylindrical case, so this
    // test must precede the conversion to degrees. For (0, 0.001, 1000), theta is about 1e-6 and
    // phi becomes 0, whereas the cylindrical phi is pi/2.
    const bool on_axis =
        std::fabs(theta) < eps || std::fabs(static_cast<double>(theta) - 3.141592653589793) < static_cast<double>(eps);
    phi = on_axis ? T(0) : std::atan2(point[1], point[0]);
  } else {
    theta = T(0);
    phi = T(0);
  }
  if (Degrees(mode)) {
    theta = Scale(theta, To_Degrees);
    phi = Scale(phi, To_Degrees);
  }
}

// A plain matrix-vector product; r need not be orthogonal, which Get_Cartesian_Length relies on.
Vec3f Rotate(const Mat3f& r, const Vec3f& v) {
  return {r[0][0] * v[0] + r[0][1] * v[1] + r[0][2] * v[2], r[1][0] * v[0] + r[1][1] * v[1] + r[1][2] * v[2],
          r[2][0] * v[0] + r[2][1] * v[1] + r[2][2] * v[2]};
}

}  // namespace

// The angle is in degrees, with no mode argument. A turn of 90 takes +y to +z.
Vec3f Rotate_About_X(const Vec3f& v, float angle) {
  const float c = math::Cos_Deg(angle), s = math::Sin_Deg(angle);
  return Rotate({{{1, 0, 0}, {0, c, -s}, {0, s, c}}}, v);
}

// The minus sign sits below the diagonal, unlike the x and z matrices, because the cyclic order
// takes +z to +x at 90 degrees.
Vec3f Rotate_About_Y(const Vec3f& v, float angle) {
  const float c = math::Cos_Deg(angle), s = math::Sin_Deg(angle);
  return Rotate({{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}}, v);
}

Vec3f Rotate_About_Z(const Vec3f& v, float angle) {
  const float c = math::Cos_Deg(angle), s = math::Sin_Deg(angle);
  return Rotate({{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}}, v);
}

// The columns of m are the Cartesian images of the basis vectors. With m = diag(2,3,4) and v =
// (1,1,0), the length is sqrt(13), about 3.61.
float Get_Cartesian_Length(const Mat3f& m, const Vec3f& v) {
  const Vec3f w = Rotate(m, v);
  return std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
}

void Cylindrical_to_Cartesian_Point(float rho, float phi, float z, Vec3f& point, std::string_view mode) {
  Cylindrical_To_Cartesian(rho, phi, z, point, mode);
}
void Cylindrical_to_Cartesian_Point_dp(double rho, double phi, double z, Vec3d& point, std::string_view mode) {
  Cylindrical_To_Cartesian(rho, phi, z, point, mode);
}
void Cartesian_to_Cylindrical_Point(const Vec3f& point, float& rho, float& phi, float& z, std::string_view mode) {
  Cartesian_To_Cylindrical(point, rho, phi, z, mode);
}
void Cartesian_to_Cylindrical_Point_dp(const Vec3d& point, double& rho, double& phi, double& z, std::string_view mode) {
  Cartesian_To_Cylindrical(point, rho, phi, z, mode);
}
void Spherical_to_Cartesian_Point(float r, float theta, float phi, Vec3f& point, std::string_view mode) {
  Spherical_To_Cartesian(r, theta, phi, point, mode);
}
void Spherical_to_Cartesian_Point_dp(double r, double theta, double phi, Vec3d& point, std::string_view mode) {
  Spherical_To_Cartesian(r, theta, phi, point, mode);
}
void Cartesian_to_Spherical_Point(const Vec3f& point, float& r, float& theta, float& phi, std::string_view mode) {
  Cartesian_To_Spherical(point, r, theta, phi, mode);
}
void Cartesian_to_Spherical_Point_dp(const Vec3d& point, double& r, double& theta, double& phi, std::string_view mode) {
  Cartesian_To_Spherical(point, r, theta, phi, mode);
}

}  // namespace quellix::math3d
