// The linear algebra of the Levenberg-Marquardt iterations, in single precision: the QR
// factorisation of a Jacobian with column pivoting, the least-squares solve of the system
// augmented by a diagonal, and the search for the damping parameter of a trust region.
//
// Matrices are column-major with a leading dimension ld (element (i, j) at i + j ld, 0-based);
// ipvt holds 0-based column numbers: column j of A P is column ipvt[j] of A.
#pragma once

#include <span>

namespace quellix::leastsquares {

// Householder QR of the m x n matrix a with optional column pivoting (rdiag of non-increasing
// magnitude, ties to the lower column). On return the strict upper part of a holds R's, rdiag its
// diagonal, the lower trapezoid the Householder vectors, acnorm the norms of a's input columns;
// ipvt is written only when pivoting.
void QR_Factorization(int m, int n, std::span<float> a, int lda, bool pivot, std::span<int> ipvt,
                      std::span<float> rdiag, std::span<float> acnorm);

// Least-squares solution x of A x = b, D x = 0 from A P = Q R (R in the upper triangle of the
// n x n block r, kept; its strict lower triangle receives S transposed), qtb the first n of Q^T b.
// sdiag receives the diagonal of S with P^T (A^T A + D D) P = S^T S. A singular S is solved on
// its leading non-singular part, the rest set to 0.
void QR_Solve_Diagonal(int n, std::span<float> r, int ldr, std::span<const int> ipvt, std::span<const float> diag,
                       std::span<const float> qtb, std::span<float> x, std::span<float> sdiag);

// The Levenberg-Marquardt parameter par (in: an estimate) for which the step x, the solution of
// A x = b, sqrt(par) D x = 0, has ||D x|| within 10 % of delta, or par = 0 when the Gauss-Newton
// step is already shorter; at most ten solves.
void LM_Parameter(int n, std::span<float> r, int ldr, std::span<const int> ipvt, std::span<const float> diag,
                  std::span<const float> qtb, float delta, float& par, std::span<float> x, std::span<float> sdiag);

}  // namespace quellix::leastsquares
