// Low-pass Fourier filtering of a profile with the library's power-of-two FFT.
#include "output/fourier_filter.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "fft/radix2_fft.h"
#include "shell/screen_messages.h"

namespace tarnvale {

namespace {
std::vector<quellix::fft::Complex> spectrum;
}

void Fourier_Filter_Profile(std::vector<float>& y, int n, float pts, int /*extra*/, int mmax) {
  int m = 2;
  const double wanted = static_cast<double>(n) + 2.0 * static_cast<double>(pts);
  const long long nmin = static_cast<long long>(wanted);
  while (m < nmin && m <= mmax) m *= 2;
  if (m > mmax) {
    Show_Stop_Warning("=> Too many points for Fourier filtering!", 1);
    return;
  }
  if (static_cast<int>(y.size()) < m + 1) y.resize(static_cast<std::size_t>(m) + 1, 0.0f);
  for (int i = n + 1; i <= m; ++i) y[static_cast<std::size_t>(i)] = 0.0f;
  const int half = m / 2;
  const double c = (static_cast<double>(pts) / m) * (static_cast<double>(pts) / m);
  spectrum.assign(static_cast<std::size_t>(half), {0.0f, 0.0f});
  for (int i = 0; i < half; ++i) spectrum[static_cast<std::size_t>(i)] = {y[static_cast<std::size_t>(i + 1)], 0.0f};
  if (half >= 2) quellix::fft::FFT_Radix2(spectrum);
  // The window of the packed real transform: the factors (1 - c j^2)/half come down with j; once
  // one has reached 1e-8 every higher frequency is cut. Frequency j and half - j share a factor.
  double f = 1.0;
  for (int j = 1; j < half / 2; ++j) {
    double w = 0.0;
    if (std::fabs(f) > 1.0e-8) {
      f = std::max(0.0, (1.0 - c * j * j) / half);
      w = f * half;
    } else {
      f = 0.0;
    }
    spectrum[static_cast<std::size_t>(j)] *= static_cast<float>(w);
    spectrum[static_cast<std::size_t>(half - j)] *= static_cast<float>(w);
  }
  if (half >= 2) {
    const double top = std::max(0.0, 1.0 - 0.25 * static_cast<double>(pts) * pts);
    spectrum[static_cast<std::size_t>(half / 2)] *= static_cast<float>(top);
    quellix::fft::FFT_Radix2(spectrum, "INV");
  }
  // The half of the filtered values, as the packed real transforms return them.
  for (int i = 0; i < half; ++i) y[static_cast<std::size_t>(i + 1)] = 0.5f * spectrum[static_cast<std::size_t>(i)].real();
}

}  // namespace tarnvale
