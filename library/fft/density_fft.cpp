// The density-map transform: radix-4 passes (with one radix-2 pass for an odd exponent) along
// each of the three dimensions in turn, through the shared self-sorting kernel.
#include "fft/density_fft.h"

#include <algorithm>
#include <cmath>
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

// The passes of an axis of length n = 2^m: one radix-2 pass for an odd m, radix-4 passes.
void Make_Axis_Plan(detail::Line_Plan& plan, int n, int m, int sign) {
  std::vector<int> factors;
  if (m % 2 == 1) factors.push_back(2);
  for (int p = 0; p < m / 2; ++p) factors.push_back(4);
  detail::Make_Line_Plan(plan, n, factors, sign);
}

}  // namespace

void HFFT_Hermitian_To_Real(std::span<Complex> half, const std::array<int, 3>& shape, std::span<float> map,
                            int& ifail) {
  std::array<int, 3> exponent{};
  ifail = 0;
  for (int d = 0; d < 3; ++d) {
    exponent[d] = Density_Exponent(shape[d]);
    if (exponent[d] == 0) ifail = 1;
  }
  if (ifail != 0) return;
  const std::size_t n1 = shape[0], n2 = shape[1], n3 = shape[2];
  const std::size_t h1 = n1 / 2 + 1, m = n1 / 2, lines = n2 * n3;
  if (half.size() < h1 * lines || map.size() < n1 * lines) {
    ifail = 1;
    return;
  }
  detail::Line_Plan plan;
  detail::Axis_Buffers buffers;
  // The second and third axes as complex lines, on the half spectrum only.
  Make_Axis_Plan(plan, shape[1], exponent[1], -1);
  detail::Transform_Axis(plan, half.data(), h1 * lines, h1, buffers);
  Make_Axis_Plan(plan, shape[2], exponent[2], -1);
  detail::Transform_Axis(plan, half.data(), h1 * lines, h1 * n2, buffers);

  // Along the first axis each line X(0..n1/2) is Hermitian, its n1 values real: they are the real
  // and imaginary parts of a complex line of length m = n1/2, z(j) = x(2j) + i x(2j+1), whose
  // spectrum is Z(k) = X(k) + X(k+m) + i w^k (X(k) - X(k+m)), w = exp(-2 pi i / n1), with
  // X(k+m) = conj(X(m-k)). Each line's Z is formed in place and moved down to m values a line.
  std::vector<Complex> w(m);
  for (std::size_t k = 0; k < m; ++k) {
    const double a = -2.0 * 3.14159265358979323846 * static_cast<double>(k) / static_cast<double>(n1);
    w[k] = Complex(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
  }
  const Complex i_unit(0.0f, 1.0f);
  for (std::size_t line = 0; line < lines; ++line) {
    Complex* x = half.data() + line * h1;
    const Complex x0 = x[0], xm = std::conj(x[m]);
    x[0] = (x0 + xm) + i_unit * (x0 - xm);
    for (std::size_t k = 1; 2 * k <= m; ++k) {
      const std::size_t j = m - k;
      const Complex a = x[k], b = x[j];
      x[k] = (a + std::conj(b)) + i_unit * w[k] * (a - std::conj(b));
      if (j != k) x[j] = (b + std::conj(a)) + i_unit * w[j] * (b - std::conj(a));
    }
    if (line > 0) std::copy(x, x + m, half.data() + line * m);
  }
  Make_Axis_Plan(plan, static_cast<int>(m), exponent[0] - 1, -1);
  detail::Transform_Axis(plan, half.data(), m * lines, 1, buffers);
  for (std::size_t p = 0; p < m * lines; ++p) {
    map[2 * p] = half[p].real();
    map[2 * p + 1] = half[p].imag();
  }
}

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
