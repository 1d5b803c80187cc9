// Complex FFTs of any length in one or more dimensions (mixed radix, single precision).
//
// Along each transformed dimension of length n: X(k) = s sum_j x(j) exp(-+2 pi i jk/n), the
// minus sign forward and the plus sign inverse, s = sqrt(1/P) with P the product of the
// lengths of the transformed dimensions, in both directions. Arrays of several dimensions are
// held in column-major order (the first dimension varies fastest). Dimension numbers in `sel`
// are 0-based positions in `dim`, transformed in the order given.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace quellix::fft {

using Complex = std::complex<float>;

// Status codes of the mixed-radix transforms.
inline constexpr int FFT_Status_Ok = 0;
inline constexpr int FFT_Work_Space_Failed = 1;  // a work-space request could not be met
inline constexpr int FFT_Bad_Arguments = 2;      // sizes or dimension numbers do not fit; data unchanged

// The factors of n in the order of the butterfly passes: the square factors (4 for each 16,
// then odd j for each j^2), the square-free rest, then the square factors again in reverse
// order; e.g. 12 -> (2, 3, 2), 32 -> (4, 2, 4), 54 -> (3, 2, 3, 3). Empty for n < 2.
std::vector<int> FFT_Factors(int n);

// Transforms data[0..ntot) along one dimension of length n, nspan being n times the product of
// the lengths of the dimensions before it. Unscaled. n < 2 returns at once, stat untouched.
// Without stat a work-space failure throws std::bad_alloc; with stat it is reported there and
// the data are unchanged.
void FFT_One_Dimension(std::span<Complex> data, std::size_t ntot, int n, std::size_t nspan, bool inv = false,
                       int* stat = nullptr);

// Transforms, in place, the column-major array of shape `dim` held in data along the dimensions
// of sel (all, in order, when absent; only the first dim.size() entries of a longer sel).
// Every element is first multiplied by sqrt(1/P). stat starts at 0 on every call; after a
// failed dimension the remaining ones are skipped.
void FFT_Mixed_Radix(std::span<Complex> data, std::span<const int> dim,
                     std::optional<std::span<const int>> sel = std::nullopt, bool inv = false, int* stat = nullptr);

// The transform of an array of the given shape (1 to 7 dimensions) as a new array; the
// argument is unchanged. The status of this call alone goes to stat when given.
std::vector<Complex> FFT_Array_Shaped(std::span<const Complex> array, std::span<const int> shape,
                                      std::optional<std::span<const int>> sel = std::nullopt, bool inv = false,
                                      int* stat = nullptr);

// One-dimensional member of the family.
std::vector<Complex> FFT_Array(std::span<const Complex> array, std::optional<std::span<const int>> sel = std::nullopt,
                               bool inv = false, int* stat = nullptr);

// Members for 2 to 7 dimensions.
template <std::size_t Rank>
std::vector<Complex> FFT_Array_ND(std::span<const Complex> array, const std::array<int, Rank>& shape,
                                  std::optional<std::span<const int>> sel = std::nullopt, bool inv = false,
                                  int* stat = nullptr) {
  static_assert(Rank >= 1 && Rank <= 7);
  return FFT_Array_Shaped(array, shape, sel, inv, stat);
}
inline std::vector<Complex> FFT_Array_2D(std::span<const Complex> array, const std::array<int, 2>& shape,
                                         std::optional<std::span<const int>> sel = std::nullopt, bool inv = false,
                                         int* stat = nullptr) {
  return FFT_Array_ND<2>(array, shape, sel, inv, stat);
}
inline std::vector<Complex> FFT_Array_3D(std::span<const Complex> array, const std::array<int, 3>& shape,
                                         std::optional<std::span<const int>> sel = std::nullopt, bool inv = false,
                                         int* stat = nullptr) {
  return FFT_Array_ND<3>(array, shape, sel, inv, stat);
}
inline std::vector<Complex> FFT_Array_4D(std::span<const Complex> array, const std::array<int, 4>& shape,
                                         std::optional<std::span<const int>> sel = std::nullopt, bool inv = false,
                                         int* stat = nullptr) {
  return FFT_Array_ND<4>(array, shape, sel, inv, stat);
}
inline std::vector<Complex> FFT_Array_5D(std::span<const Complex> array, const std::array<int, 5>& shape,
                                         std::optional<std::span<const int>> sel = std::nullopt, bool inv = false,
                                         int* stat = nullptr) {
  return FFT_Array_ND<5>(array, shape, sel, inv, stat);
}
inline std::vector<Complex> FFT_Array_6D(std::span<const Complex> array, const std::array<int, 6>& shape,
                                         std::optional<std::span<const int>> sel = std::nullopt, bool inv = false,
                                         int* stat = nullptr) {
  return FFT_Array_ND<6>(array, shape, sel, inv, stat);
}
inline std::vector<Complex> FFT_Array_7D(std::span<const Complex> array, const std::array<int, 7>& shape,
                                         std::optional<std::span<const int>> sel = std::nullopt, bool inv = false,
                                         int* stat = nullptr) {
  return FFT_Array_ND<7>(array, shape, sel, inv, stat);
}

}  // namespace quellix::fft
