// In-place power-of-two transforms on the library's radix-2 complex FFT.
#include "fft/real_fft.h"

#include <cmath>
#include <span>
#include <vector>

#include "fft/radix2_fft.h"

namespace quellix::fft {

namespace {
// Work array of the complex transform, grown to the longest length met and then reused.
std::vector<Complex> work;
// Adapts 1-based float arrays to the radix-2 complex FFT and builds the real transform on top of
// it. Transform_Real_FFT treats n reals as n/2 complex values and separates or recombines the
// spectrum around one call of Transform_Complex_FFT. All calls share one work array, so two of
// them must not run at the same time.
constexpr double Pi = 3.141592653589793;
}  // namespace

void Transform_Complex_FFT(float* data, int nn, int isign) {
  if (nn < 1) return;
  if (work.size() < static_cast<std::size_t>(nn)) work.resize(nn);
  std::span<Complex> z(work.data(), nn);
  for (int j = 0; j < nn; ++j) z[j] = {data[2 * j + 1], data[2 * j + 2]};
  // A single value is its own transform, and FFT_Radix2 does not accept length 1.
  if (nn >= 2) {
    // The library's forward transform has exp(-2 pi i jk/N); its inverse exp(+...) with 1/N.
    if (isign > 0) {
      FFT_Radix2(z, "INV");
      // Undoes the 1/N of the library's inverse, leaving the sum unnormalised.
      for (auto& v : z) v *= static_cast<float>(nn);
    } else {
      FFT_Radix2(z);
    }
  }
  for (int j = 0; j < nn; ++j) {
    data[2 * j + 1] = z[j].real();
    data[2 * j + 2] = z[j].imag();
  }
}

void Transform_Real_FFT(float* data, int n, int isign) {
  if (n < 2) return;
  double theta = Pi / static_cast<double>(n / 2);
  const float c1 = 0.5f;
  float c2;
  if (isign == 1) {
    c2 = -0.5f;
    Transform_Complex_FFT(data, n / 2, 1);
  } else {
    c2 = 0.5f;
    theta = -theta;
  }
  const double wtemp = std::sin(0.5 * theta);
  const double wpr = -2.0 * wtemp * wtemp;
  const double wpi = std::sin(theta);
  double wr = 1.0 + wpr;
  double wi = wpi;
  // Handles bin k = i - 1 together with bin n/2 - k: for n = 8, i = 2 pairs data[3], data[4] with
  // data[7], data[8]. Bin n/4 is left out because for isign 1 its value is already right.
  for (int i = 2; i <= n / 4; ++i) {
    const int i1 = 2 * i - 1, i2 = i1 + 1, i3 = n + 3 - i2, i4 = i3 + 1;
    const float wrs = static_cast<float>(wr), wis = static_cast<float>(wi);
    const float h1r = c1 * (data[i1] + data[i3]);
    const float h1i = c1 * (data[i2] - data[i4]);
    const float h2r = -c2 * (data[i2] + data[i4]);
    const float h2i = c2 * (data[i1] - data[i3]);
    data[i1] = h1r + wrs * h2r - wis * h2i;
    data[i2] = h1i + wrs * h2i + wis * h2r;
    data[i3] = h1r - wrs * h2r + wis * h2i;
    data[i4] = -h1i + wrs * h2i + wis * h2r;
    // The update of wi needs wr from before this step.
    const double old = wr;
    wr = wr + wr * wpr - wi * wpi;
    wi = wi + wi * wpr + old * wpi;
  }
  if (isign == 1) {
    const float h = data[1];
    data[1] = h + data[2];
    data[2] = h - data[2];
  } else {
    // Halving reverses the forward step: 3 and 1 became 4 and 2, and (4 + 2) / 2 = 3, (4 - 2) / 2
    // = 1. The complex transform comes last here, but first for isign 1.
    const float h = data[1];
    data[1] = c1 * (h + data[2]);
    data[2] = c1 * (h - data[2]);
    Transform_Complex_FFT(data, n / 2, -1);
  }
}

}  // namespace quellix::fft
