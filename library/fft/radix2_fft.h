// One-dimensional complex FFT of power-of-two length (split radix, single precision).
//
// Forward: X(k) = sum_n x(n) exp(-2 pi i nk/N), unscaled. Inverse (mode "INV", trailing blanks
// ignored, letter case significant): x(n) = (1/N) sum_k X(k) exp(+2 pi i nk/N).
// Usable lengths are N = 2^m, m = 1..20.
#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace quellix::fft {

using Complex = std::complex<float>;

// Largest length the radix-2 transform accepts (2^20).
inline constexpr int Max_Radix2_Length = 1 << 20;

// The exponent m with 2^m = n for m = 1..20, or 0 when n is not such a length.
int Radix2_Exponent(long long n);

// Transforms in place the elements array[0], array[stride], ... (as many as the span holds).
// status (optional) is 0 for a usable length, 1 otherwise. An unusable length, or a stride
// below 1, leaves the array unchanged, with or without status.
void FFT_Radix2(std::span<Complex> array, std::string_view mode = "", int* status = nullptr, std::ptrdiff_t stride = 1);

// The transform of the array as a new array; an unusable length gives an unchanged copy.
std::vector<Complex> FFT_Radix2_Array(std::span<const Complex> array, std::string_view mode = "");

}  // namespace quellix::fft
