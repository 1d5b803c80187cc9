// LU decomposition with implicit row scaling, determinants from the factors, and inversion.
//
// All in single precision. A matrix that cannot be handled is reported in the `singular`
// argument; the module's error state is touched only when a determinant is asked of a block
// larger than the matrix.
#pragma once

#include <complex>
#include <span>
#include <vector>

#include "math/small_types.h"

namespace quellix::math {

// Pivots and row scales at or below this magnitude count as zero.
inline constexpr float LU_Pivot_Floor = 1.0e-7f;
// Inversion refuses a matrix whose determinant magnitude is at or below this.
inline constexpr float LU_Determinant_Floor = 1.0e-36f;

// Factors a (n = its rows; elimination over columns 0..n-1, exchanges over every column) in
// place into P*A = L*U. d is the parity (+1/-1); indx, when given, receives for each step j the
// row exchanged with row j (0-based). A row with no element above the pivot floor stops at
// once with a unchanged; a pivot at or below the floor is replaced by +1e-7 and the
// factorisation completed. Both give singular = true.
void Decompose_LU(Matrix<float>& a, float& d, bool& singular, std::vector<int>* indx = nullptr);

// Determinant of the leading n x n block of a (0 when the decomposition is singular; 1 for
// n <= 0). An n beyond the matrix's extents gives 0 and a message in the math error state.
void Get_Determinant_Real(const Matrix<float>& a, int n, float& det);

// |det|^2 of the leading n x n complex block, as the determinant of its real form of order 2n.
void Get_Determinant_Complex(const Matrix<std::complex<float>>& a, int n, float& det);

// Inverse of the leading n x n block of a (n = rows of a) into b (made n x n). When singular,
// b holds the LU factors instead; perm, when given, receives the pivot record in every case.
void Invert_Matrix_LU(const Matrix<float>& a, Matrix<float>& b, bool& singular, std::vector<int>* perm = nullptr);

// Solves A x = b in place on b with the factors a and pivot record indx of Decompose_LU
// (n = rows of a). A zero diagonal factor, a short or out-of-range pivot record or a short b
// is reported in the math error state, with b unchanged.
void Solve_LU_System(const Matrix<float>& a, std::span<const int> indx, std::span<float> b);

}  // namespace quellix::math
