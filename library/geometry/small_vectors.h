// The few 3-vector operations the geometry routines share: scalar product, length, difference
// and a matrix applied to a column vector, all in single precision and in a fixed order of
// summation (so that a distance computed in two places comes out the same).
#pragma once

#include <cmath>

#include "math/small_types.h"

namespace quellix::geometry {

inline float Dot(const Vec3f& a, const Vec3f& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float Norm(const Vec3f& a) { return std::sqrt(Dot(a, a)); }
inline Vec3f Difference(const Vec3f& a, const Vec3f& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
// (m v)_i = sum over j of m[i][j] v[j].
inline Vec3f Apply(const Mat3f& m, const Vec3f& v) {
  Vec3f w{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) w[i] += m[i][j] * v[j];
  return w;
}

}  // namespace quellix::geometry
