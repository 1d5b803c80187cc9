// Small vector and matrix utilities: a safe Euclidean norm, extreme positions, bisection in
// sorted arrays, reduction into the unit cell, metric lengths, triangular parts, traces, a
// median, an in-place Gauss-Jordan inversion and one quicksort partition step of texts.
//
// Positions are 0-based. A count n used with an array is limited to the array's size.
#pragma once

#include <complex>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "math/small_types.h"

namespace quellix::math {

// Smallest positive normal single-precision number.
inline constexpr float Float_Tiny = 1.1754944e-38f;

// Euclidean norm of the first n elements, without overflow or underflow (three-range sum).
float Safe_Vector_Norm(int n, std::span<const float> x);

// Position of the first largest / smallest element; -1 for an empty vector.
int Index_Of_Maximum_Integer(std::span<const int> v);
int Index_Of_Maximum_Real(std::span<const float> v);
int Index_Of_Minimum_Integer(std::span<const int> v);
int Index_Of_Minimum_Real(std::span<const float> v);

// Bisection in the ascending x[0..n-1]: j with x[j] < v <= x[j+1]; 0 when v <= x[0],
// n-1 when v >= x[n-1]; -1 when n <= 0.
int Locate_In_Sorted_Array(std::span<const float> x, int n, float v);
int Locate_In_Sorted_Array_Whole(std::span<const float> x, float v);
int Locate_In_Sorted_Integer_Array(std::span<const int> x, int n, int v);
int Locate_In_Sorted_Integer_Array_Whole(std::span<const int> x, int v);

// Fraction in [0, 1). Shifting by 10 first makes coordinates within rounding of an integer
// (down to about 1e-6) come out as exactly 0, which symmetry code relies on when it compares
// reduced positions; values that still come out negative are folded with floor.
inline float Modulo_One(float x) {
  const float t = x + 10.0f;
  // Below 2^23 a positive float truncates to its floor exactly, without the library call.
  const float whole = t >= 0.0f && t < 8388608.0f ? static_cast<float>(static_cast<int>(t)) : std::floor(t);
  float y = t - whole;
  if (y >= 1.0f) y = 0.0f;
  return y;
}

// Each element brought into [0, 1): its fractional part, with 1 folded to 0.
std::vector<float> Reduce_Vector_Modulo_One(std::span<const float> x);
inline Vec3f Reduce_Vector_Modulo_One(const Vec3f& x) { return {Modulo_One(x[0]), Modulo_One(x[1]), Modulo_One(x[2])}; }

// sqrt(v.G.v) and u.(G.v). G must have as many elements as the vector's extent squared;
// otherwise 0 is returned and the math error state reports the mismatch. A length whose
// square comes out negative (G not positive definite) is reported the same way.
float Metric_Length(std::span<const float> v, const Matrix<float>& g);
float Metric_Length_Integer(std::span<const int> h, const Matrix<float>& g);
float Metric_Scalar_Product(std::span<const float> u, std::span<const float> v, const Matrix<float>& g);
float Metric_Scalar_Product_Integer(std::span<const int> u, std::span<const int> v, const Matrix<float>& g);
float Metric_Length(const Vec3f& v, const Mat3f& g);
float Metric_Length_Integer(const Vec3i& h, const Mat3f& g);
float Metric_Scalar_Product(const Vec3f& u, const Vec3f& v, const Mat3f& g);
float Metric_Scalar_Product_Integer(const Vec3i& u, const Vec3i& v, const Mat3f& g);

// n x n matrices holding the lower (j <= i) or upper (i <= j) triangle of a, zero elsewhere.
Matrix<int> Lower_Triangular_Integer(const Matrix<int>& a, int n);
Matrix<float> Lower_Triangular_Real(const Matrix<float>& a, int n);
Matrix<int> Upper_Triangular_Integer(const Matrix<int>& a, int n);
Matrix<float> Upper_Triangular_Real(const Matrix<float>& a, int n);

// Sum of the diagonal over min(rows, columns).
int Trace_Integer_Matrix(const Matrix<int>& a);
int Trace_Integer_Matrix(const Mat3i& a);
float Trace_Real_Matrix(const Matrix<float>& a);
float Trace_Real_Matrix(const Mat3f& a);
std::complex<float> Trace_Complex_Matrix(const Matrix<std::complex<float>>& a);

// Median of the first n elements by partial quicksort partitioning; x is left reordered.
void Compute_Median(std::span<float> x, int n, float& xmed);

// Gauss-Jordan inversion of the leading n x n block with full pivoting. A matrix with no
// nonzero pivot left is singular: the math error state says so and a is left part-way.
void Invert_Matrix_In_Place(Matrix<float>& a, int n);

// One partition step of the quicksort of texts, pivot s[0]: elements before the marker
// compare <= the pivot, those from it on >= (texts compare with trailing blanks ignored).
void Partition_String_Array(std::span<std::string> s, int& marker);

}  // namespace quellix::math
