// Trigonometry with angles in degrees, the polar angle of a plane point and equally spaced
// points on a segment.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "math/small_types.h"

namespace quellix::math {

inline constexpr double Degrees_Per_Radian = 57.29577951308232;
inline constexpr double Radians_Per_Degree = 0.017453292519943295;

// Inverse functions with the result in degrees. Arccos_Deg and Arcsin_Deg answer an argument
// beyond [-1, 1] with the end of their range on its side (0 or 180, 90 or -90).
float Arccos_Deg(float x);
double Arccos_Deg(double x);
float Arcsin_Deg(float x);
double Arcsin_Deg(double x);
float Arctan_Deg(float x);
double Arctan_Deg(double x);
// Angle of the point (x, y), -180 to 180; note the order of the arguments.
float Arctan2_Deg(float y, float x);
double Arctan2_Deg(double y, double x);

// Direct functions of an angle in degrees, computed in double precision.
float Cos_Deg(float angle);
double Cos_Deg(double angle);
float Sin_Deg(float angle);
double Sin_Deg(double angle);
float Tan_Deg(float angle);
double Tan_Deg(double angle);

// Polar angle of the point (x, y), -pi to pi (a point on the negative x axis gives +pi, the
// origin and points within 1e-5 of it on both axes give 0). In degrees when deg is present,
// whatever it holds; in radians otherwise.
void Polar_Angle(float y, float x, float& angle, std::optional<std::string_view> deg = std::nullopt);
void Polar_Angle(double y, double x, double& angle, std::optional<std::string_view> deg = std::nullopt);

// A plane point (x, y).
using Plane_Point = std::array<float, 2>;

// n equally spaced points from p1 to p2, both ends included, into columns 0..n-1 of points
// (x in row 0, y in row 1). The whole table is zeroed first (and made 2 x n when it is
// smaller); n <= 1 or ends closer than 1e-4 leave it zero.
void Get_Points_On_Segment(const Plane_Point& p1, const Plane_Point& p2, int n, Matrix<float>& points);

}  // namespace quellix::math
