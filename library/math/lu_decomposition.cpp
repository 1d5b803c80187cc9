// LU decomposition with implicit row scaling (Crout-style partial pivoting), determinants and
// inversion in single precision.
#include "math/lu_decomposition.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "math/lu_substitution.h"
#include "math/math_state.h"

namespace quellix::math {

namespace {

void Identity_Pivots(std::vector<int>* indx, int n) {
  if (indx == nullptr) return;
  if (static_cast<int>(indx->size()) < n) indx->resize(n);
  for (int i = 0; i < n; ++i) (*indx)[i] = i;
}

// d * prod(sign(u_ii)) * exp(sum ln|u_ii|): the log form keeps the running product of a
// large matrix from overflowing before the end.
float Determinant_From_Factors(const Matrix<float>& lu, int n, float d) {
  float sign = 1.0f;
  float log_sum = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float u = lu(i, i);
    if (u < 0.0f) sign = -sign;
    log_sum += std::log(std::fabs(u));
  }
  return d * sign * std::exp(log_sum);
}

float Determinant_Of_Copy(Matrix<float>& work, int n) {
  float d = 1.0f;
  bool singular = false;
  Decompose_LU(work, d, singular);
  return singular ? 0.0f : Determinant_From_Factors(work, n, d);
}

}  // namespace

void Decompose_LU(Matrix<float>& a, float& d, bool& singular, std::vector<int>* indx) {
  const int n = a.rows;
  const int cols = a.cols;
  singular = false;
  d = 1.0f;
  Identity_Pivots(indx, n);
  if (cols < n) {  // no square block to eliminate on
    singular = true;
    return;
  }

  std::vector<float> scale(n);
  for (int i = 0; i < n; ++i) {
    float big = 0.0f;
    for (int c = 0; c < cols; ++c) big = std::max(big, std::fabs(a(i, c)));
    if (!(big > LU_Pivot_Floor)) {
      singular = true;
      return;
    }
    scale[i] = big;
  }
  for (float& s : scale) s = 1.0f / s;

  for (int j = 0; j < n; ++j) {
    // Implicit scaling: the pivot is chosen as if every row had been normalised to a largest
    // element of 1, so a row's units do not decide the pivot.
    int p = j;
    float best = scale[j] * std::fabs(a(j, j));
    for (int k = j + 1; k < n; ++k) {
      const float cand = scale[k] * std::fabs(a(k, j));
      if (cand > best) {
        best = cand;
        p = k;
      }
    }
    if (p != j) {
      for (int c = 0; c < cols; ++c) std::swap(a(p, c), a(j, c));
      d = -d;
      scale[p] = scale[j];
    }
    if (indx != nullptr) (*indx)[j] = p;
    if (!(std::fabs(a(j, j)) > LU_Pivot_Floor)) {
      // Keep the factors finite so that callers may still look at them.
      a(j, j) = LU_Pivot_Floor;
      singular = true;
    }
    const float pivot = a(j, j);
    for (int r = j + 1; r < n; ++r) a(r, j) /= pivot;
    for (int r = j + 1; r < n; ++r) {
      const float f = a(r, j);
      for (int c = j + 1; c < n; ++c) a(r, c) -= f * a(j, c);
    }
  }
}

void Get_Determinant_Real(const Matrix<float>& a, int n, float& det) {
  if (n <= 0) {
    det = 1.0f;
    return;
  }
  if (n > a.rows || n > a.cols) {
    det = 0.0f;
    Set_Math_Error(" Get_Determinant_Real: the order exceeds the dimensions of the matrix");
    return;
  }
  Matrix<float> work(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) work(i, j) = a(i, j);
  det = Determinant_Of_Copy(work, n);
}

void Get_Determinant_Complex(const Matrix<std::complex<float>>& a, int n, float& det) {
  if (n <= 0) {
    det = 1.0f;
    return;
  }
  if (n > a.rows || n > a.cols) {
    det = 0.0f;
    Set_Math_Error(" Get_Determinant_Complex: the order exceeds the dimensions of the matrix");
    return;
  }
  // (R, -I; I, R) represents multiplication by R + iI on (x, y) = x + iy; its determinant
  // is |det(R + iI)|^2.
  Matrix<float> work(2 * n, 2 * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const float re = a(i, j).real();
      const float im = a(i, j).imag();
      work(i, j) = re;
      work(i, j + n) = -im;
      work(i + n, j) = im;
      work(i + n, j + n) = re;
    }
  det = Determinant_Of_Copy(work, 2 * n);
}

void Invert_Matrix_LU(const Matrix<float>& a, Matrix<float>& b, bool& singular, std::vector<int>* perm) {
  const int n = a.rows;
  singular = false;
  if (n == 0) return;
  if (a.cols < n) {
    singular = true;
    Identity_Pivots(perm, n);
    b = Matrix<float>(n, n);
    return;
  }
  Matrix<float> w(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) w(i, j) = a(i, j);
  std::vector<int> q;
  float d = 1.0f;
  Decompose_LU(w, d, singular, &q);
  if (perm != nullptr) {
    if (static_cast<int>(perm->size()) < n) perm->resize(n);
    std::copy(q.begin(), q.end(), perm->begin());
  }
  if (!singular && !(std::fabs(Determinant_From_Factors(w, n, d)) > LU_Determinant_Floor)) singular = true;
  if (singular) {
    b = std::move(w);
    return;
  }
  b = Matrix<float>(n, n, 0.0f);
  for (int c = 0; c < n; ++c) {
    b(c, c) = 1.0f;
    detail::Substitute_LU(w, q.data(), n, [&b, c](int i) -> float& { return b(i, c); });
  }
}

void Solve_LU_System(const Matrix<float>& a, std::span<const int> indx, std::span<float> b) {
  const int n = a.rows;
  if (a.cols < n || static_cast<int>(indx.size()) < n || static_cast<int>(b.size()) < n) {
    Set_Math_Error(" Solve_LU_System: dimensions of factors, pivots and right-hand side do not agree");
    return;
  }
  for (int i = 0; i < n; ++i) {
    if (indx[i] < 0 || indx[i] >= n) {
      Set_Math_Error(" Solve_LU_System: pivot record out of range");
      return;
    }
    if (a(i, i) == 0.0f) {
      Set_Math_Error(" Solve_LU_System: singular matrix (zero diagonal factor)");
      return;
    }
  }
  detail::Substitute_LU(a, indx.data(), n, [b](int i) -> float& { return b[i]; });
}

}  // namespace quellix::math
