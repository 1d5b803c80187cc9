// Convolution by the convolution theorem: f sampled with the grid's middle point moved to
// position 0 (so the result is centred like g), both transformed, multiplied, transformed back.
// Adjacent samples are averaged to undo the half-step shift of an even-length grid.
#include "fft/convolution.h"

#include <cmath>
#include <complex>

#include "fft/radix2_fft.h"

namespace quellix::fft {
namespace {

// f shifted by half the grid and g unshifted, both sampled at x(i); returns the inverse
// transform of the product of their transforms.
std::vector<Complex> Convolved_Samples(const Profile_Function& f, std::span<const float> pf, const Profile_Function& g,
                                       std::span<const float> pg, int np, float x0, float h) {
  std::vector<Complex> first(np), second(np);
  for (int i = 0; i < np; ++i) {
    const float x = x0 + static_cast<float>(i) * h;
    const float fv = f(x, pf);
    const float gv = g(x, pg);
    first[(i + np / 2) % np] = Complex(fv, 0.0f);
    second[i] = Complex(gv, 0.0f);
  }
  FFT_Radix2(first);
  FFT_Radix2(second);
  for (int i = 0; i < np; ++i) {
    const Complex a = second[i], b = first[i];
    first[i] = Complex(a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real());
  }
  FFT_Radix2(first, "INV");
  return first;
}

bool Usable_Divisor(float d) { return d != 0.0f && std::isfinite(d); }

}  // namespace

std::vector<float> Convolve_On_Interval(const Profile_Function& f, std::span<const float> pf, const Profile_Function& g,
                                        std::span<const float> pg, const Sample_Interval_Type& interval, int* status) {
  const int np = interval.n_points;
  if (Radix2_Exponent(np) == 0) {
    if (status) *status = Convolution_Bad_Grid;
    return {};
  }
  const float h = (interval.x_last - interval.x_first) / static_cast<float>(np - 1);
  const std::vector<Complex> product = Convolved_Samples(f, pf, g, pg, np, interval.x_first, h);
  std::vector<float> result(np, 0.0f);
  result[0] = product[0].real();
  for (int j = 1; j < np; ++j) result[j] = 0.5f * (product[j - 1].real() + product[j].real());
  float sum = 0.0f;
  for (const float v : result) sum += v;
  const float area = h * sum;
  if (!Usable_Divisor(area)) {
    if (status) *status = Convolution_Zero_Area;
    return result;
  }
  for (float& v : result) v /= area;
  if (status) *status = Convolution_Ok;
  return result;
}

std::vector<float> Convolve_Around_Zero(const Profile_Function& f, std::span<const float> pf, const Profile_Function& g,
                                        std::span<const float> pg, float range, int n, int* status) {
  if (n < 1 || pf.empty()) {
    if (status) *status = Convolution_Bad_Grid;
    return {};
  }
  int m = 2;
  while (m < n && m < Max_Radix2_Length) m *= 2;
  const float t = pf[0] * range;
  const float hf = 2.0f * t / static_cast<float>(m - 1);
  std::vector<Complex> r = Convolved_Samples(f, pf, g, pg, m, -t, hf);
  // Averages of neighbours, in place from the top so that each uses the unaveraged values.
  for (int j = m - 1; j >= 1; --j) r[j] = 0.5f * (r[j - 1] + r[j]);
  float s = 0.0f;
  for (const Complex& z : r) s += z.real();
  const float divisor = s * hf;
  const bool normalise = Usable_Divisor(divisor);
  if (normalise)
    for (Complex& z : r) z /= divisor;
  if (status) *status = normalise ? Convolution_Ok : Convolution_Zero_Area;

  std::vector<float> result(n, 0.0f);
  if (n == m) {
    for (int j = 0; j < n; ++j) result[j] = r[j].real();
    return result;
  }
  result[n - 1] = r[m - 1].real();
  if (n == 1) return result;
  const float ho = 2.0f * t / static_cast<float>(n - 1);
  int j = 0;  // fine-grid point at or below x; x grows with k
  for (int k = 0; k < n - 1; ++k) {
    const float x = -t + static_cast<float>(k) * ho;
    while (j < m - 2 && -t + static_cast<float>(j + 1) * hf < x) ++j;
    const float xj = -t + static_cast<float>(j) * hf;
    result[k] = r[j].real() + (x - xj) * (r[j + 1].real() - r[j].real()) / hf;
  }
  return result;
}

}  // namespace quellix::fft
