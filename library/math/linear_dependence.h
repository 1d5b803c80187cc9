// Tests of linear dependence of a vector together with the rows or the columns of a matrix,
// by the numerical rank (singular values above 1e-6) of the combined set.
//
// With na = mb, a is taken with the nb rows of b (even when na = nb too); otherwise, with
// na = nb, with the mb columns. dependent is true when the whole set is dependent, and also
// whenever an error is reported in the module's error state (cleared at entry).
#pragma once

#include <complex>
#include <span>

#include "math/small_types.h"

namespace quellix::math {

// Singular values strictly above this count towards the rank.
inline constexpr double Dependence_Rank_Threshold = 1.0e-6;

void Linear_DependentR(std::span<const float> a, int na, const Matrix<float>& b, int nb, int mb, bool& dependent);
// Integers pass through single precision first (24 significant bits).
void Linear_DependentI(std::span<const int> a, int na, const Matrix<int>& b, int nb, int mb, bool& dependent);
// Dependence over the complex numbers.
void Linear_DependentC(std::span<const std::complex<float>> a, int na, const Matrix<std::complex<float>>& b, int nb,
                       int mb, bool& dependent);

}  // namespace quellix::math
