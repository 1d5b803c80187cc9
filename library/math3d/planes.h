// Planes a x + b y + c z + D = 0 (unit normal) through points.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "math/small_types.h"

namespace quellix::math3d {

// Weighted best plane through points[0..n-1] with coordinate deviations sig; the deviations of
// the four coefficients are estimated from 200 refits on randomly shifted coordinates. A mode
// whose first non-blank character is F or f marks fractional coordinates, made Cartesian with
// `metric` (x_cart = metric x_frac). Plane and deviations are zero after a failure.
void Get_Plane_From_Points(int n, const std::vector<Vec3f>& points, const std::vector<Vec3f>& sig,
                           std::array<float, 4>& plane, std::array<float, 4>* plane_deviations = nullptr,
                           std::string_view mode = "", const Mat3f* metric = nullptr);

// The plane through three points; all four coefficients are zero for collinear points.
void Get_Plane_From_Three_Points(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, float& a, float& b, float& c,
                                 float& d);

}  // namespace quellix::math3d
