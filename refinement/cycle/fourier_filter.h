// Low-pass Fourier filtering of a profile, for the background estimated by filtering, and the
// two in-place power-of-two transforms it rests on.
#pragma once

#include "fft/real_fft.h"
#include "system/one_based.h"

namespace tarnvale {

// The two transforms live in the library's fft area.
using quellix::fft::Transform_Complex_FFT;
using quellix::fft::Transform_Real_FFT;

// Smooths y(1..n) in place: y is padded with zeros to the smallest power of two m >= n + 2 pts,
// the first m/2 values are transformed, the packed spectrum is multiplied by the window
// max(0, 1 - (j pts / m)^2) / (m/2) (every entry after one whose factor has come down to 1e-8 set
// to 0; the highest frequency by max(0, 1 - pts^2/4) / (m/2)) and transformed back: y(1..m/2)
// returns as one half of the filtered values. A padded length above mmax ends the run with
// "=> Too many points for Fourier filtering!". The fourth argument is not used. y(1..m) is
// used (the vector grows to slots 0..m when shorter).
void Fourier_Filter_Profile(quellix::Slot_Vector<float>& y, int n, float pts, int extra, int mmax);

}  // namespace tarnvale
