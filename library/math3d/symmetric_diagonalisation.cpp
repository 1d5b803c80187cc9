// Cyclic Jacobi diagonalisation of a real symmetric 3x3 matrix.
#include "math3d/symmetric_diagonalisation.h"

#include <cmath>

#include "math3d/primitives.h"

namespace quellix::math3d {

void Diagonalize_Symmetric_Matrix3(const Mat3f& a, Vec3f& lambda, Mat3f& e) {
  Reset_Math3D_Error();
  constexpr float tau = 1.0e-7f;
  constexpr float half_angle = 0.70710677f;
  constexpr int max_sweeps = 50;

  // Full symmetric work copy built from the upper triangle.
  Mat3f w{};
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) w[i][j] = w[j][i] = a[i][j];
  e = Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  auto diagonal_squares = [&w] { return w[0][0] * w[0][0] + w[1][1] * w[1][1] + w[2][2] * w[2][2]; };
  float b = diagonal_squares();

  static constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int sweep = 0; sweep < max_sweeps; ++sweep) {
    for (const auto& pq : pairs) {
      const int p = pq[0], q = pq[1];
      const float d = w[p][p] - w[q][q];
      float c = 0, s = 0;
      if (std::fabs(d) <= tau) {
        c = s = half_angle;
      } else if (std::fabs(w[p][q]) <= tau) {
        w[p][q] = w[q][p] = 0.0f;
        continue;
      } else {
        const float g = 2.0f * w[p][q] * std::fabs(d) / d;
        const float h = std::sqrt(d * d + g * g);
        c = std::sqrt((std::fabs(d) / h + 1.0f) * 0.5f);
        s = g / (2.0f * h * c);
      }
      // W <- R W R with R symmetric, R(p,p) = c, R(p,q) = R(q,p) = s, R(q,q) = -c.
      for (int k = 0; k < 3; ++k) {  // rows p and q: R W
        const float wp = w[p][k], wq = w[q][k];
        w[p][k] = c * wp + s * wq;
        w[q][k] = s * wp - c * wq;
      }
      for (int k = 0; k < 3; ++k) {  // columns p and q: (R W) R; E <- E R likewise
        const float wp = w[k][p], wq = w[k][q];
        w[k][p] = c * wp + s * wq;
        w[k][q] = s * wp - c * wq;
        const float ep = e[k][p], eq = e[k][q];
        e[k][p] = c * ep + s * eq;
        e[k][q] = s * ep - c * eq;
      }
      w[p][q] = w[q][p] = 0.0f;
    }
    const float big_b = diagonal_squares();
    bool converged = false;
    if (big_b > 0.0f) {
      converged = 1.0f - b / big_b <= 1.0e-7f;
    } else {
      // All diagonal entries zero: the matrix is diagonal already when nothing is left off the
      // diagonal (the zero matrix), which the relative test cannot see.
      converged = std::fabs(w[0][1]) <= tau && std::fabs(w[0][2]) <= tau && std::fabs(w[1][2]) <= tau;
    }
    if (converged) {
      lambda = {w[0][0], w[1][1], w[2][2]};
      return;
    }
    b = big_b;
  }
  lambda = {w[0][0], w[1][1], w[2][2]};
  Set_Math3D_Error(" Convergence not reached in diagonalization ");
}

}  // namespace quellix::math3d
