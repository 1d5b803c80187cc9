// Three-dimensional complex FFT of density arrays whose lengths are powers of two (8 to 2^20),
// and the real map of a Hermitian spectrum held as its half.
//
// With N = n1 n2 n3 and indices from 0:
//   mode +1: A(j) = sum_k a(k) exp(+2 pi i (j1k1/n1 + j2k2/n2 + j3k3/n3)), unscaled;
//   mode -1: A(j) = (1/N) sum_k a(k) exp(-2 pi i (...)), which undoes mode +1;
//   mode 0:  the lengths are checked and nothing is transformed.
// Modes of magnitude 2 or more act as +1 or -1 by their sign.
#pragma once

#include <array>
#include <complex>
#include <span>

namespace quellix::fft {

using Complex = std::complex<float>;

// Transforms in place the column-major array `a` of the given shape (element (i1, i2, i3) at
// i1 + n1 (i2 + n2 i3)). ifail is 1, with the array unchanged, when a length is not a power of
// two from 8 to 2^20 or the span holds fewer than n1 n2 n3 elements; 0 otherwise.
void HFFT(std::span<Complex> a, const std::array<int, 3>& shape, int mode, int& ifail);

// The real map of a Hermitian spectrum (a(-k) = conj(a(k)), the spectrum of a real map), from its
// half along the first axis: `half` holds a(k) for k1 = 0..n1/2, element (k1, k2, k3) at
// k1 + (n1/2 + 1) (k2 + n2 k3), and `map` receives, at i1 + n1 (i2 + n2 i3),
//   rho(i) = sum over the whole spectrum of a(k) exp(-2 pi i (i1k1/n1 + i2k2/n2 + i3k3/n3)),
// unscaled, as HFFT with mode -1 of the whole spectrum gives it times n1 n2 n3, in about half its
// work and memory. `half` is used as work space. ifail as HFFT's (`map` too short also fails).
void HFFT_Hermitian_To_Real(std::span<Complex> half, const std::array<int, 3>& shape, std::span<float> map, int& ifail);

}  // namespace quellix::fft
