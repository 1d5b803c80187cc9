// Low-pass Fourier filtering of a profile, for the background estimated by filtering.
#pragma once

#include <vector>

namespace tarnvale {

// Smooths y(1..n) in place: y is padded with zeros to the smallest power of two m >= n + 2 pts,
// the first m/2 values are transformed, frequency j (of that m/2-point transform) is multiplied
// by max(0, 1 - (j pts / m)^2) (and every higher one set to 0 once a factor has come down to
// 1e-8 of 2/m), the highest by max(0, 1 - pts^2/4), and transformed back: y(1..m/2) returns as
// one half of the filtered values. A padded length above mmax ends the run with "=> Too many
// points for Fourier filtering!". The fourth argument is not used. y needs m + 1 entries.
void Fourier_Filter_Profile(std::vector<float>& y, int n, float pts, int extra, int mmax);

}  // namespace tarnvale
