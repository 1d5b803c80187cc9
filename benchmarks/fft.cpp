// The transforms at the sizes the Fourier-map and pair-distribution work uses them.
#include <benchmark/benchmark.h>

#include <complex>
#include <vector>

#include "fft/density_fft.h"
#include "fft/mixed_radix_fft.h"
#include "fft/radix2_fft.h"

namespace qf = quellix::fft;
using C = std::complex<float>;

namespace {

// A fixed pattern without random numbers gives every run the same input: real parts cycle through
// -8 to 8 and imaginary parts through 0 to 4, so i = 20 gives (-5, 0).
std::vector<C> Data(std::size_t n) {
  std::vector<C> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = C(static_cast<float>(i % 17) - 8.0f, static_cast<float>(i % 5));
  return x;
}

void BM_Radix2(benchmark::State& state) {
  std::vector<C> x = Data(state.range(0));
  for (auto _ : state) {
    qf::FFT_Radix2(x);
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Both lengths are powers of two, 2^10 and 2^16, as a radix-2 transform needs.
BENCHMARK(BM_Radix2)->Arg(1024)->Arg(1 << 16);

void BM_MixedRadix1D(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<C> x = Data(n);
  const int dim[1] = {n};
  for (auto _ : state) {
    qf::FFT_Mixed_Radix(x, dim);
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
// The lengths exercise different factorings: 1000 = 2^3 x 5^3, 4096 = 2^12, 1680 = 2^4 x 3 x 5 x
// 7, and 1009, a prime that cannot be split into smaller factors.
BENCHMARK(BM_MixedRadix1D)->Arg(1000)->Arg(4096)->Arg(3 * 5 * 7 * 16)->Arg(1009);

void BM_MixedRadix3D(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // The cast comes before the multiplications, so the point count is formed in size_t and not in
  // int.
  std::vector<C> x = Data(static_cast<std::size_t>(n) * n * n);
  const int dim[3] = {n, n, n};
  for (auto _ : state) {
    qf::FFT_Mixed_Radix(x, dim);
    benchmark::DoNotOptimize(x.data());
  }
  // An item is one grid point, 48^3 = 110,592 or 60^3 = 216,000 a transform, which makes the rates
  // of different sizes comparable.
  state.SetItemsProcessed(state.iterations() * n * n * n);
}
BENCHMARK(BM_MixedRadix3D)->Arg(48)->Arg(60);

void BM_DensityMap(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<C> x = Data(static_cast<std::size_t>(n) * n * n);
  int ifail = 0;
  for (auto _ : state) {
    qf::HFFT(x, {n, n, n}, -1, ifail);
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(state.iterations() * n * n * n);
}
// These sides are powers of two, giving 32,768 and 262,144 points.
BENCHMARK(BM_DensityMap)->Arg(32)->Arg(64);

}  // namespace
