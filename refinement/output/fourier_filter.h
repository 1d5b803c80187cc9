// Low-pass Fourier filtering of a profile, for the background estimated by filtering, and the
// two in-place power-of-two transforms it rests on.
#pragma once

#include <vector>

namespace tarnvale {

// In place on data[1..2 nn] (nn complex values, real and imaginary parts interleaved, nn a power
// of two): F_k = sum_j d_j exp(2 pi i isign j k / nn), unnormalised; isign +1 or -1.
void Transform_Complex_FFT(float* data, int nn, int isign);

// In place on data[1..n] (n a power of two). isign 1: the transform of n reals packed in n places
// (data[1] = F_0, data[2] = F_{n/2}, data[2k+1], data[2k+2] the real and imaginary parts of F_k,
// F_k = sum_t y_t exp(2 pi i k t / n)); any other isign: from such a spectrum, n/2 times the
// real data it came from.
void Transform_Real_FFT(float* data, int n, int isign);

// Smooths y(1..n) in place: y is padded with zeros to the smallest power of two m >= n + 2 pts,
// the first m/2 values are transformed, the packed spectrum is multiplied by the window
// max(0, 1 - (j pts / m)^2) / (m/2) (every entry after one whose factor has come down to 1e-8 set
// to 0; the highest frequency by max(0, 1 - pts^2/4) / (m/2)) and transformed back: y(1..m/2)
// returns as one half of the filtered values. A padded length above mmax ends the run with
// "=> Too many points for Fourier filtering!". The fourth argument is not used. y(1..m) is
// used (the vector grows to m + 1 entries when shorter).
void Fourier_Filter_Profile(std::vector<float>& y, int n, float pts, int extra, int mmax);

}  // namespace tarnvale
