// Eigenvalues and eigenvectors of real symmetric and complex Hermitian matrices, in single
// precision: Householder tridiagonalisation, then QL iteration with implicit shifts.
//
// Eigenvectors are stored in columns (column j belongs to eigenvalue j). Failures are
// reported in the module's error state; the drivers and the QL solvers clear it at entry.
#pragma once

#include <complex>
#include <span>
#include <vector>

#include "math/small_types.h"

namespace quellix::math {

// Off-diagonal elements, row scales and reflection norms at or below this count as zero.
inline constexpr float Eigen_Negligible = 1.0e-12f;
// QL sweeps allowed for one eigenvalue.
inline constexpr int Eigen_Max_Sweeps = 200;

// Eigenvalues (descending unless no_sort) of the symmetric leading n x n block of a, read
// from its diagonal and lower triangle, into e_val (all its elements zeroed first, grown to
// n when shorter). With e_vect, also the eigenvectors (e_vect grown to n x n when smaller).
// Among equal eigenvalues the descending sort takes the last one met first.
void Diagonalize_SYMM(const Matrix<float>& a, int n, std::vector<float>& e_val, Matrix<float>* e_vect = nullptr,
                      bool no_sort = false);

// The same for a Hermitian matrix (real parts of the diagonal and lower triangle, imaginary
// parts of every element read), solved as the real symmetric problem of order 2n. Vectors
// of a degenerate eigenvalue are returned orthonormal, hence independent. With no_sort the
// eigenvalues come in the order the QL iteration first meets them.
void Diagonalize_HERM(const Matrix<std::complex<float>>& a, int n, std::vector<float>& e_val,
                      Matrix<std::complex<float>>* e_vect = nullptr, bool no_sort = false);

// Householder reduction of the symmetric a (order n; destroyed) to tridiagonal form:
// diagonal d, off-diagonal e with e[0] = 0 and e[i] = T(i, i-1).
void Tridiagonalize_Values_Only(Matrix<float>& a, int n, std::span<float> d, std::span<float> e);

// The same, leaving in a the orthogonal Q of the reduction (A = Q T Q^T), ready for TQLI2.
void Tridiagonalize_With_Vectors(Matrix<float>& a, int n, std::span<float> d, std::span<float> e);

// Eigenvalues of the tridiagonal (d, e) in place on d, unsorted; e is destroyed.
void TQLI1(std::span<float> d, std::span<float> e, int n);

// As TQLI1, rotating z (the Q of the reduction, or the identity) into the eigenvectors.
void TQLI2(std::span<float> d, std::span<float> e, int n, Matrix<float>& z);

}  // namespace quellix::math
