// Mixed-radix transforms: factor order, scaling, dimension selection, argument checks, and a
// status that belongs to each call alone (a failed work-space request must not end later calls).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "fft/density_fft.h"
#include "fft/mixed_radix_fft.h"

namespace qf = quellix::fft;
using C = std::complex<float>;

// This test program counts allocations and can refuse one of a chosen size.
namespace {
std::atomic<long> allocations{0};
std::atomic<std::size_t> refused_size{0};
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (size != 0 && size == refused_size.load()) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::vector<C> Random_Data(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<C> x(n);
  for (auto& z : x) z = C(u(gen), u(gen));
  return x;
}

// The definition summed directly in double precision, along dimension `axis` of a shape.
std::vector<std::complex<double>> Direct_DFT(const std::vector<C>& x, int n, double sign) {
  std::vector<std::complex<double>> out(n);
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      out[k] += std::complex<double>(x[j]) * std::polar(1.0, sign * 2 * M_PI * double(j) * k / n);
  return out;
}

}  // namespace

TEST(MixedRadix, FactorOrder) {
  struct Case {
    int n;
    std::vector<int> factors;
  };
  const std::vector<Case> cases{{1, {}},         {2, {2}},        {3, {3}},
                                {4, {4}},        {8, {2, 2, 2}},  {12, {2, 3, 2}},
                                {16, {4, 4}},    {32, {4, 2, 4}}, {54, {3, 2, 3, 3}},
                                {7, {7}},        {49, {7, 7}},    {1000, {5, 2, 2, 5, 2, 5}},
                                {30, {2, 3, 5}}, {1009, {1009}},  {360, {3, 2, 2, 5, 2, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const std::vector<int> f = qf::FFT_Factors(c.n);
    EXPECT_EQ(f, c.factors);
    long long product = 1;
    for (int p : f) product *= p;
    if (c.n > 1) {
      EXPECT_EQ(product, c.n);
    }
  }
}

TEST(MixedRadix, AgreesWithTheDefinition) {
  for (const int n : {7, 12, 30, 49, 1000, 11, 77, 1009}) {
    SCOPED_TRACE(n);
    const std::vector<C> x = Random_Data(n, static_cast<unsigned>(n));
    for (const bool inv : {false, true}) {
      const std::vector<C> got = qf::FFT_Array(x, std::nullopt, inv);
      const auto want = Direct_DFT(x, n, inv ? 1.0 : -1.0);
      const double s = 1.0 / std::sqrt(double(n));
      double err = 0, peak = 0;
      for (int k = 0; k < n; ++k) {
        err = std::max(err, std::abs(std::complex<double>(got[k]) - s * want[k]));
        peak = std::max(peak, std::abs(s * want[k]));
      }
      EXPECT_LT(err / peak, 5e-6);
    }
  }
}

TEST(MixedRadix, ImpulseAndUnitLengths) {
  for (const int n : {5, 9, 64, 210}) {
    SCOPED_TRACE(n);
    std::vector<C> x(n);
    x[0] = 1;
    const std::vector<C> f = qf::FFT_Array(x);
    for (const C& z : f) {
      EXPECT_NEAR(z.real(), 1.0 / std::sqrt(double(n)), 1e-6);
      EXPECT_NEAR(z.imag(), 0.0, 1e-6);
    }
    const std::vector<C> back = qf::FFT_Array(f, std::nullopt, true);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(std::abs(back[i] - x[i]), 0.0, 2e-6);
  }
  const std::vector<C> one{{2.5f, -1.0f}};
  const int shape[3] = {1, 1, 1};
  EXPECT_EQ(qf::FFT_Array_Shaped(one, shape), one);
}

TEST(MixedRadix, SelectedDimensionsAndScale) {
  // Shape (4, 6), constant along the first index: a transform along the second one only.
  std::vector<C> x(24);
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 4; ++i) x[i + 4 * j] = C(static_cast<float>(j == 0), 0);
  const int second[1] = {1};
  int stat = -1;
  const std::vector<C> along = qf::FFT_Array_2D(x, {4, 6}, std::span<const int>(second), false, &stat);
  EXPECT_EQ(stat, 0);
  for (const C& z : along) EXPECT_NEAR(z.real(), 1.0 / std::sqrt(6.0), 1e-6);
  // All dimensions: the impulse at (0, 0) spreads with 1/sqrt(24).
  std::vector<C> impulse(24);
  impulse[0] = 1;
  for (const C& z : qf::FFT_Array_2D(impulse, {4, 6})) EXPECT_NEAR(z.real(), 1.0 / std::sqrt(24.0), 1e-6);
  // A sel longer than dim: only its first entries count.
  const int long_sel[3] = {1, 0, 1};
  const int both[2] = {1, 0};
  EXPECT_EQ(qf::FFT_Array_2D(x, {4, 6}, std::span<const int>(long_sel)),
            qf::FFT_Array_2D(x, {4, 6}, std::span<const int>(both)));
  // An empty sel transforms nothing and scales by 1.
  EXPECT_EQ(qf::FFT_Array_2D(x, {4, 6}, std::span<const int>()), x);
}

TEST(MixedRadix, RoundTripInThreeAndSevenDimensions) {
  const std::vector<C> x = Random_Data(5 * 8 * 3, 3);
  const std::vector<C> back = qf::FFT_Array_3D(qf::FFT_Array_3D(x, {5, 8, 3}), {5, 8, 3}, std::nullopt, true);
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(std::abs(back[i] - x[i]), 0.0, 2e-6);
  const std::vector<C> y = Random_Data(2 * 3 * 1 * 2 * 5 * 1 * 3, 4);
  const std::array<int, 7> shape{2, 3, 1, 2, 5, 1, 3};
  const std::vector<C> back7 = qf::FFT_Array_7D(qf::FFT_Array_7D(y, shape), shape, std::nullopt, true);
  for (std::size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(std::abs(back7[i] - y[i]), 0.0, 2e-6);
}

TEST(MixedRadix, BadArgumentsLeaveTheData) {
  std::vector<C> x = Random_Data(24, 9);
  const std::vector<C> before = x;
  struct Case {
    const char* what;
    std::vector<int> dim;
    std::vector<int> sel;
  };
  for (const Case& c : std::vector<Case>{{"data too short", {5, 5}, {0}},
                                         {"dimension number too large", {4, 6}, {2}},
                                         {"negative dimension number", {4, 6}, {-1}},
                                         {"negative length", {-4, 6}, {0}}}) {
    SCOPED_TRACE(c.what);
    int stat = -1;
    qf::FFT_Mixed_Radix(x, c.dim, std::span<const int>(c.sel), false, &stat);
    EXPECT_EQ(stat, qf::FFT_Bad_Arguments);
    EXPECT_EQ(x, before);
  }
  int stat = -1;
  qf::FFT_One_Dimension(x, 24, 5, 20, false, &stat);  // nspan does not divide ntot
  EXPECT_EQ(stat, qf::FFT_Bad_Arguments);
  EXPECT_EQ(x, before);
}

TEST(MixedRadix, StatusOfOneCallDoesNotReachTheNext) {
  // Refuse the root table of a 1009-point axis (1009 complex values): the first call fails.
  const std::vector<C> x = Random_Data(1009 * 2, 11);
  refused_size = 1009 * sizeof(C);
  int stat = -1;
  const std::vector<C> failed = qf::FFT_Array_2D(x, {1009, 2}, std::nullopt, false, &stat);
  refused_size = 0;
  EXPECT_EQ(stat, qf::FFT_Work_Space_Failed);
  // A later call whose first dimension has length 1 (which sets no status) still runs fully.
  const std::vector<C> y{{1, 0}, {0, 0}, {0, 0}, {0, 0}};
  const std::vector<C> f = qf::FFT_Array_2D(y, {1, 4}, std::nullopt, false, &stat);
  EXPECT_EQ(stat, 0);
  for (const C& z : f) EXPECT_NEAR(z.real(), 0.5f, 1e-6f);
  // Without a status the failure is an exception, and the data are untouched.
  std::vector<C> z = x;
  refused_size = 1009 * sizeof(C);
  EXPECT_THROW(qf::FFT_One_Dimension(z, z.size(), 1009, 1009), std::bad_alloc);
  refused_size = 0;
  EXPECT_EQ(z, x);
}

TEST(MixedRadix, AllocationsDoNotGrowWithTheNumberOfLines) {
  // Work space is taken per dimension, never per line: the counts for 4 and 4096 lines match.
  auto count_for = [](int lines) {
    std::vector<C> data = Random_Data(15 * lines, 2);
    const int dim[2] = {15, lines};
    const int first[1] = {0};
    const long before = allocations.load();
    int stat = 0;
    qf::FFT_Mixed_Radix(data, dim, std::span<const int>(first), false, &stat);
    return allocations.load() - before;
  };
  EXPECT_EQ(count_for(4), count_for(4096));
  EXPECT_GT(count_for(4), 0);
  std::vector<C> cube(16 * 16 * 16, C(1, 0));
  int ifail = 0;
  const long before = allocations.load();
  qf::HFFT(cube, {16, 16, 16}, 1, ifail);
  EXPECT_LE(allocations.load() - before, 12);
}
