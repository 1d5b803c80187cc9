// Small arithmetic shared by the magnetic-symmetry routines: integer matrices times a sign,
// fractions of the database, and the axial-vector matrix of a rotation.
#pragma once

#include "math/small_types.h"
#include "math3d/primitives.h"

namespace quellix::magnetic {

// The matrix with every element multiplied by f.
inline Mat3i Scaled_Matrix(const Mat3i& m, int f) {
  Mat3i r = m;
  for (auto& row : r)
    for (int& x : row) x *= f;
  return r;
}

// The matrix by which a moment (an axial vector) turns under the rotation: det(R) R.
inline Mat3i Axial_Matrix(const Mat3i& rotation) { return Scaled_Matrix(rotation, math3d::Determinant_Int3(rotation)); }

// Integer numerators over a common denominator as a real vector.
inline Vec3f Fraction_Vector(const Vec3i& numerators, int denominator) {
  const float d = static_cast<float>(denominator);
  return {static_cast<float>(numerators[0]) / d, static_cast<float>(numerators[1]) / d,
          static_cast<float>(numerators[2]) / d};
}

}  // namespace quellix::magnetic
