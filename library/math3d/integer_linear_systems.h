// Small linear systems with integer coefficients and real right-hand sides, solved exactly and
// returned in parametric form.
//
// The solution of variable u (0-based position) is c[u] when p[u] == 0 and c[u] + k[u] * s
// otherwise, where s is the value of variable number p[u] (1-based), which is itself free
// (c = 0, k = 1, p = its own number). Failures are reported through Math3D_Error_State and leave
// c = 0, k = 1, p = 0.
#pragma once

#include <array>

#include "math/small_types.h"

namespace quellix::math3d {

// a[e][u]: coefficient of variable u in equation e.
void Solve_Linear_System_3x3(const Mat3i& a, const Vec3f& t, Vec3f& c, Vec3f& k, Vec3i& p);
void Solve_Linear_System_2x3(const std::array<std::array<int, 3>, 2>& a, const std::array<float, 2>& t, Vec3f& c,
                             Vec3f& k, Vec3i& p);
void Solve_Linear_System_2x2(const std::array<std::array<int, 2>, 2>& a, const std::array<float, 2>& t,
                             std::array<float, 2>& c, std::array<float, 2>& k, std::array<int, 2>& p);
// The single equation w . x = t.
void Solve_Linear_System_1x3(const Vec3i& w, float t, Vec3f& c, Vec3f& k, Vec3i& p);
void Solve_Linear_System_1x2(const std::array<int, 2>& w, float t, std::array<float, 2>& c, std::array<float, 2>& k,
                             std::array<int, 2>& p);

}  // namespace quellix::math3d
