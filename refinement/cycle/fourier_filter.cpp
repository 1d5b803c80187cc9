// Low-pass Fourier filtering of a profile with power-of-two transforms.
#include "cycle/fourier_filter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <span>

#include "fft/radix2_fft.h"
#include "base/screen_messages.h"

namespace tarnvale {

void Fourier_Filter_Profile(quellix::Slot_Vector<float>& y, int n, float pts, int /*extra*/, int mmax) {
  // The padded length, doubled only while it stays within mmax (a huge pts cannot overflow it).
  long long m = 2;
  const double wanted = static_cast<double>(n) + 2.0 * static_cast<double>(pts);
  const long long nmin = std::isfinite(wanted) ? static_cast<long long>(std::min(wanted, 9.0e18)) : (1LL << 62);
  while (m < nmin && m <= mmax) m *= 2;
  if (m > mmax) {
    Show_Stop_Warning("=> Too many points for Fourier filtering!", 1);
    return;
  }
  // m <= mmax here, so it is an int.
  const int last = static_cast<int>(m);
  if (y.Last() < last) y.Resize_Keeping(last, 0.0f);
  const double c =
      (static_cast<double>(pts) / static_cast<double>(m)) * (static_cast<double>(pts) / static_cast<double>(m));
  for (int i = std::max(n, 0) + 1; i <= last; ++i) y[i] = 0.0f;
  const int mo2 = static_cast<int>(m / 2);
  float* data = y.data();
  Transform_Real_FFT(data, mo2, 1);
  data[1] = data[1] / static_cast<float>(mo2);
  double f = 1.0;
  for (int j = 1; j <= mo2 - 1; ++j) {
    if (std::fabs(f) <= 1.0e-8) {
      data[2 * j + 1] = 0.0f;
      data[2 * j + 2] = 0.0f;
    } else {
      f = std::max(0.0, (1.0 - c * static_cast<double>(j) * j) / mo2);
      data[2 * j + 1] *= static_cast<float>(f);
      data[2 * j + 2] *= static_cast<float>(f);
    }
  }
  data[2] *= static_cast<float>(std::max(0.0, (1.0 - 0.25 * static_cast<double>(pts) * pts) / mo2));
  Transform_Real_FFT(data, mo2, -1);
}

}  // namespace tarnvale
