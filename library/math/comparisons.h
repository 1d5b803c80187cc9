// Comparisons of numbers, vectors and matrices: exact for integers, within the module's
// absolute tolerance Math_Tolerance for reals and complex values (zero, integer, equality,
// proportionality and range tests).
//
// "Within the tolerance" means not above it; a NaN is never within any tolerance. A count n
// is limited to the sizes of the arrays given, and a count of 0 or less gives true.
#pragma once

#include <complex>
#include <span>

#include "math/small_types.h"

namespace quellix::math {

// abs(x) <= tol.
bool Is_Zero(float x);
// |z| <= tol, the modulus formed in double precision.
bool Is_Zero_Complex(std::complex<float> z);
// abs(nint(x) - x) <= tol in single precision; values beyond the 32-bit range are never
// integral, except -2^31 itself.
bool Is_Integer(float x);
// Every element passes Is_Integer (true for an empty array).
bool Is_Integer_Vector(std::span<const float> v);
bool Is_Integer_Matrix(const Matrix<float>& a);
bool Is_Integer_Matrix(const Mat3f& a);

// Elements 0..n-1 equal (integers) or within tol (reals).
bool Equal_Integer_Vectors(std::span<const int> u, std::span<const int> v, int n);
bool Equal_Real_Vectors(std::span<const float> u, std::span<const float> v, int n);
// Leading n x n blocks equal (integers) or within tol (reals).
bool Equal_Integer_Matrices(const Matrix<int>& a, const Matrix<int>& b, int n);
bool Equal_Integer_Matrices(const Mat3i& a, const Mat3i& b, int n);
bool Equal_Real_Matrices(const Matrix<float>& a, const Matrix<float>& b, int n);
bool Equal_Real_Matrices(const Mat3f& a, const Mat3f& b, int n);

// u = r v on elements 0..n-1: both vectors must have their first non-zero element at the
// same position p, r = u[p]/v[p], and every |u[i] - r v[i]| must be within tol.
bool Proportional_Integer_Vectors(std::span<const int> u, std::span<const int> v, int n);
bool Proportional_Real_Vectors(std::span<const float> u, std::span<const float> v, int n);
bool Proportional_Complex_Vectors(std::span<const std::complex<float>> u, std::span<const std::complex<float>> v,
                                  int n);

// limits(0, i) <= v[i] <= limits(1, i) for i = 0..n-1, exactly (no tolerance). The table has
// two rows, lower bounds in row 0 and upper bounds in row 1, one column per value; a table
// with fewer than two rows holds no bounds, and nothing is within them.
bool Values_Within_Limits(int n, const Matrix<float>& limits, std::span<const float> v);
bool Values_Within_Limits_Integer(int n, const Matrix<int>& limits, std::span<const int> v);
bool Values_Within_Limits_Dp(int n, const Matrix<double>& limits, std::span<const double> v);

}  // namespace quellix::math
