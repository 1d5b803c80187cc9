// Singular value decomposition A = U diag(w) V^T (Golub-Reinsch), its helpers, and the rank.
//
// Singular values come in the order the diagonalisation leaves them: not sorted. Failures
// are reported in the module's error state, which every decomposition clears at entry.
#pragma once

#include <span>
#include <vector>

#include "math/small_types.h"

namespace quellix::math {

// QR passes allowed for one singular value (the last can only detect convergence).
inline constexpr int SVD_Max_Passes = 500;

// a (m x n) is replaced by U; w (exactly n elements) receives the singular values, v
// (exactly n x n) V itself. Sizes that do not agree are reported with nothing changed.
void SVDcmp_dp(Matrix<double>& a, std::vector<double>& w, Matrix<double>& v);
void SVDcmp_sp(Matrix<float>& a, std::vector<float>& w, Matrix<float>& v);

// sqrt(x^2 + y^2) without intermediate overflow.
double Hypotenuse_dp(double x, double y);
float Hypotenuse(float x, float y);

// The matrix x y^T.
Matrix<double> Outer_Product_dp(std::span<const double> x, std::span<const double> y);
Matrix<float> Outer_Product(std::span<const float> x, std::span<const float> y);

// Number of singular values strictly above tol (0 when the decomposition fails or a has no
// columns); a is not changed.
void Get_Matrix_Rank_dp(const Matrix<double>& a, double tol, int& r);
void Get_Matrix_Rank_sp(const Matrix<float>& a, float tol, int& r);

}  // namespace quellix::math
