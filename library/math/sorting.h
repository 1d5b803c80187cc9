// Sorting: the index sort of real or integer keys, the in-place sort of a text list, the
// descending sort of eigenvalues with their vectors, a stable counting sort of indices, and
// the exchange family.
//
// Indices are 0-based. Only SORT reports failures, through the math error state.
#pragma once

#include <complex>
#include <span>
#include <string>
#include <vector>

#include "math/small_types.h"

namespace quellix::math {

// Entries of the explicit stack of SORT (25 pending sub-ranges).
inline constexpr int SORT_Stack_Entries = 50;

// indx[0..n-1] = the permutation that orders key[0..n-1] ascending (key is untouched; indx is
// enlarged to n when shorter, n is limited to the keys given, n <= 0 leaves indx alone).
// Quicksort with a median-of-three pivot and straight insertion for sub-ranges of up to 7
// keys, so equal keys keep their input order in lists of up to 7 keys. On a stack overflow
// it reports " NSTACK too small in SORT" and returns false with indx a permutation that is
// not fully ordered. A success returns true and withdraws only an earlier report of SORT's
// own; an error raised by another routine before the call stays in the state.
bool SORT(std::span<const float> key, int n, std::vector<int>& indx);
bool SORT(std::span<const int> key, int n, std::vector<int>& indx);

// The same sort with a stack of fewer entries (at most SORT_Stack_Entries), to exercise the
// overflow report on lists of ordinary size.
bool SORT_With_Stack(std::span<const float> key, int n, std::vector<int>& indx, int stack_entries);

// The texts in ascending order of character codes, trailing blanks not significant.
void Sort_String_Array(std::span<std::string> list);

// d[0..n-1] in descending order by selection (among equal largest values the last one is
// taken); with mode 1 the columns 0..n-1 of v (rows 0..n-1) follow d. n is limited to d, and
// with mode 1 to the rows and columns of v.
void Sort_Eigenvalues(std::span<float> d, Matrix<float>& v, int n, int mode);

// to = from[0..n-1] ordered by ascending key[from[j]], equal keys in the order of from
// (a stable counting sort over the value range of the whole key array). Entries of from that
// do not index key are reported in the math error state and leave to unchanged.
void Sort_Indices_By_Counting(std::span<const int> key, int n, std::span<const int> from, std::vector<int>& to);

// Exchanges. Vectors exchange their common leading elements; matrices are exchanged whole.
void Swap_Integers(int& a, int& b);
void Swap_Integer_Vectors(std::span<int> a, std::span<int> b);
void Swap_Integer_Matrices(Matrix<int>& a, Matrix<int>& b);
void Swap_Integer_Matrices(Mat3i& a, Mat3i& b);
void Swap_Reals(float& a, float& b);
void Swap_Real_Vectors(std::span<float> a, std::span<float> b);
void Swap_Real_Matrices(Matrix<float>& a, Matrix<float>& b);
void Swap_Real_Matrices(Mat3f& a, Mat3f& b);
// The 8-byte members, for double-precision reals and single-precision complex values.
void Swap_Eight_Byte_Values(double& a, double& b);
void Swap_Eight_Byte_Values(std::complex<float>& a, std::complex<float>& b);
void Swap_Eight_Byte_Vectors(std::span<double> a, std::span<double> b);
void Swap_Eight_Byte_Vectors(std::span<std::complex<float>> a, std::span<std::complex<float>> b);
void Swap_Eight_Byte_Matrices(Matrix<double>& a, Matrix<double>& b);
void Swap_Eight_Byte_Matrices(Matrix<std::complex<float>>& a, Matrix<std::complex<float>>& b);

// Masked exchanges of 32-bit numbers: only where the mask is true. A matrix mask holds one
// logical per element, row by row like Matrix::data; elements beyond the mask, or beyond the
// smaller of a and b, stay.
void Masked_Swap_Values(int& a, int& b, bool mask);
void Masked_Swap_Values(float& a, float& b, bool mask);
void Masked_Swap_Vectors(std::span<int> a, std::span<int> b, const std::vector<bool>& mask);
void Masked_Swap_Vectors(std::span<float> a, std::span<float> b, const std::vector<bool>& mask);
void Masked_Swap_Matrices(Matrix<int>& a, Matrix<int>& b, const std::vector<bool>& mask);
void Masked_Swap_Matrices(Matrix<float>& a, Matrix<float>& b, const std::vector<bool>& mask);

}  // namespace quellix::math
