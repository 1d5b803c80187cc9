// In-place power-of-two transforms of single-precision data held 1-based (data[1..]), as the
// Fourier filters of the refinement program and the plotter use them.
#pragma once

namespace quellix::fft {

// In place on data[1..2 nn] (nn complex values, real and imaginary parts interleaved, nn a power
// of two): F_k = sum_j d_j exp(2 pi i isign j k / nn), unnormalised; isign +1 or -1.
void Transform_Complex_FFT(float* data, int nn, int isign);

// In place on data[1..n] (n a power of two). isign 1: the transform of n reals packed in n places
// (data[1] = F_0, data[2] = F_{n/2}, data[2k+1], data[2k+2] the real and imaginary parts of F_k,
// F_k = sum_t y_t exp(2 pi i k t / n)); any other isign: from such a spectrum, n/2 times the
// real data it came from.
void Transform_Real_FFT(float* data, int n, int isign);

}  // namespace quellix::fft
