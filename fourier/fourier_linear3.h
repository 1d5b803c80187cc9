// The 3 x 3 linear algebra of the peak search: determinant, definiteness and solution of a
// system, on the plain arrays its Hessians are.
#pragma once

#include <cmath>

namespace fourier {

// The determinant of a 3 x 3 matrix.
inline double Det3(const double m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Whether the symmetric matrix H is negative definite (its leading minors alternate in sign).
inline bool Negative_Definite(const double H[3][3]) {
  return H[0][0] < 0 && H[0][0] * H[1][1] - H[0][1] * H[1][0] > 0 && Det3(H) < 0;
}

// The solution d of H d = b by Cramer's rule; false when H is singular or d is not finite.
inline bool Solve3(const double H[3][3], const double b[3], double d[3]) {
  const double det = Det3(H);
  if (!(std::fabs(det) > 0)) return false;
  for (int col = 0; col < 3; ++col) {
    double m[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = j == col ? b[i] : H[i][j];
    d[col] = Det3(m) / det;
  }
  return std::isfinite(d[0]) && std::isfinite(d[1]) && std::isfinite(d[2]);
}

}  // namespace fourier
