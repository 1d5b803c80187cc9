// The density-map transform: radix-4 passes (with one radix-2 pass for an odd exponent) along
// each of the three dimensions in turn, through the shared self-sorting kernel.
#include "fft/density_fft.h"

#include <vector>

#include "fft/line_engine.h"

namespace quellix::fft {
namespace {

// The exponent M with 2^M = n for M = 3..20, or 0.
int Density_Exponent(int n) {
  for (int m = 3; m <= 20; ++m)
    if (n == (1 << m)) return m;
  return 0;
}

}  // namespace

void HFFT(std::span<Complex> a, const std::array<int, 3>& shape, int mode, int& ifail) {
  std::array<int, 3> exponent{};
  std::size_t total = 1;
  ifail = 0;
  for (int d = 0; d < 3; ++d) {
    exponent[d] = Density_Exponent(shape[d]);
    if (exponent[d] == 0) ifail = 1;
    total *= static_cast<std::size_t>(shape[d] > 0 ? shape[d] : 0);
  }
  if (ifail == 0 && a.size() < total) ifail = 1;
  if (ifail != 0 || mode == 0) return;

  const int sign = mode > 0 ? +1 : -1;
  if (sign < 0) {
    const float n = static_cast<float>(total);
    for (std::size_t i = 0; i < total; ++i) a[i] = Complex(a[i].real() / n, a[i].imag() / n);
  }
  detail::Line_Plan plan;
  detail::Axis_Buffers buffers;
  std::vector<int> factors;
  std::size_t inner = 1;
  for (int d = 0; d < 3; ++d) {
    factors.clear();
    if (exponent[d] % 2 == 1) factors.push_back(2);
    for (int p = 0; p < exponent[d] / 2; ++p) factors.push_back(4);
    detail::Make_Line_Plan(plan, shape[d], factors, sign);
    detail::Transform_Axis(plan, a.data(), total, inner, buffers);
    inner *= static_cast<std::size_t>(shape[d]);
  }
}

}  // namespace quellix::fft
