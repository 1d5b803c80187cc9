// Shared kernel of the mixed-radix and three-dimensional transforms: a self-sorting (Stockham)
// mixed-radix transform of many interleaved sequences at once, and its application along one
// axis of a column-major block. Internal to the FFT area.
#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace quellix::fft::detail {

using Complex = std::complex<float>;

// Everything one axis length needs: its factors (one butterfly pass each, in order), the roots
// of unity w^t = exp(sign 2 pi i t / n) for t = 0..n-1, and scratch for odd factors above 7.
struct Line_Plan {
  int n = 0;
  std::vector<int> factors;
  std::vector<Complex> roots;
  int sign = -1;
  mutable std::vector<Complex> odd_scratch;  // 2 x the largest odd factor above 7
};

// Fills a plan for length n (n >= 2) with the given factors (their product must be n) and the
// exponent sign (+1 or -1). Throws std::bad_alloc when the tables cannot be had.
void Make_Line_Plan(Line_Plan& plan, int n, std::span<const int> factors, int sign);

// Buffers of the axis transform, kept by the caller so that repeated axes reuse them.
struct Axis_Buffers {
  std::vector<Complex> first;
  std::vector<Complex> second;
};

// Transforms every line along one axis of a column-major block of `total` elements: the axis
// has length plan.n and element j of a line sits `inner` elements after element j-1 (inner is
// the product of the lengths of the axes before it). Throws std::bad_alloc when the buffers
// cannot be had, before any element is changed.
void Transform_Axis(const Line_Plan& plan, Complex* data, std::size_t total, std::size_t inner, Axis_Buffers& buffers);

}  // namespace quellix::fft::detail
