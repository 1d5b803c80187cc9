// The density-map transform: usable shapes, both modes, plane waves and round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "fft/density_fft.h"

namespace qf = quellix::fft;
using C = std::complex<float>;

TEST(DensityFFT, ImpulseAndConstant) {
  std::vector<C> a(512);
  a[0] = 1;
  int ifail = -1;
  qf::HFFT(a, {8, 8, 8}, 1, ifail);
  EXPECT_EQ(ifail, 0);
  for (const C& z : a) EXPECT_NEAR(std::abs(z - C(1, 0)), 0.0, 1e-6);
  std::vector<C> ones(512, C(1, 0));
  qf::HFFT(ones, {8, 8, 8}, -1, ifail);
  EXPECT_EQ(ifail, 0);
  for (std::size_t i = 0; i < ones.size(); ++i) EXPECT_NEAR(std::abs(ones[i] - C(i == 0, 0)), 0.0, 1e-6);
}

TEST(DensityFFT, UnusableShapesLeaveTheArray) {
  struct Case {
    std::array<int, 3> shape;
    std::size_t size;
  };
  for (const Case& c : std::vector<Case>{{{4, 8, 8}, 256}, {{8, 12, 8}, 768}, {{8, 8, 0}, 0}, {{8, 8, 8}, 511}}) {
    SCOPED_TRACE(c.size);
    std::vector<C> a(c.size, C(2, 3));
    int ifail = 0;
    qf::HFFT(a, c.shape, 1, ifail);
    EXPECT_EQ(ifail, 1);
    EXPECT_EQ(a, std::vector<C>(c.size, C(2, 3)));
  }
}

TEST(DensityFFT, PlaneWaves) {
  // Along each axis in turn: exp(-2 pi i k/N) goes to N at index 1 with mode +1, and
  // exp(+2 pi i k/N) to 1 at index 1 with mode -1.
  const std::array<int, 3> shape{8, 16, 32};
  const int total = 8 * 16 * 32;
  for (int axis = 0; axis < 3; ++axis) {
    for (const int mode : {1, -1}) {
      SCOPED_TRACE(axis * 10 + mode);
      std::vector<C> a(total);
      const int stride = axis == 0 ? 1 : axis == 1 ? 8 : 128;
      for (int i = 0; i < total; ++i) {
        const int k = (i / stride) % shape[axis];
        a[i] = std::polar(1.0f, static_cast<float>(-mode * 2 * std::numbers::pi * k / shape[axis]));
      }
      int ifail = -1;
      qf::HFFT(a, shape, mode, ifail);
      const float peak = mode == 1 ? static_cast<float>(total) : 1.0f;
      for (int i = 0; i < total; ++i) {
        const float want = i == stride ? peak : 0.0f;
        ASSERT_NEAR(std::abs(a[i] - C(want, 0)), 0.0, 1e-5 * peak) << i;
      }
    }
  }
}

TEST(DensityFFT, RoundTripAndModes) {
  std::mt19937 gen(1);
  std::uniform_real_distribution<float> u(-1, 1);
  for (const std::array<int, 3> shape : {std::array<int, 3>{16, 32, 64}, std::array<int, 3>{8, 128, 8}}) {
    std::vector<C> x(shape[0] * shape[1] * shape[2]);
    for (auto& z : x) z = C(u(gen), u(gen));
    std::vector<C> a = x;
    int ifail = -1;
    qf::HFFT(a, shape, 0, ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(a, x);
    qf::HFFT(a, shape, 1, ifail);
    std::vector<C> twice = x;
    qf::HFFT(twice, shape, 2, ifail);  // magnitude 2 acts like 1
    EXPECT_EQ(twice, a);
    qf::HFFT(a, shape, -1, ifail);
    EXPECT_EQ(ifail, 0);
    double err = 0;
    for (std::size_t i = 0; i < x.size(); ++i) err = std::max(err, double(std::abs(a[i] - x[i])));
    EXPECT_LT(err, 5e-6);
  }
}

// The real map of a Hermitian spectrum from its half equals the whole complex transform (times
// the number of points), whose imaginary part vanishes; shapes with the first axis short, long
// and of an odd power of two.
TEST(DensityFFT, RealMapFromTheHalfSpectrum) {
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> u(-1, 1);
  for (const std::array<int, 3> shape : {std::array<int, 3>{8, 8, 8}, std::array<int, 3>{16, 8, 32},
                                         std::array<int, 3>{128, 16, 8}, std::array<int, 3>{32, 64, 16}}) {
    SCOPED_TRACE(shape[0]);
    const int n1 = shape[0], n2 = shape[1], n3 = shape[2], h1 = n1 / 2 + 1;
    const std::size_t total = static_cast<std::size_t>(n1) * n2 * n3;
    // A Hermitian spectrum: random values, each point's mate the conjugate, the points that are
    // their own mates real.
    std::vector<C> full(total);
    const auto index = [&](int k1, int k2, int k3) {
      const auto wrap = [](int k, int n) { return ((k % n) + n) % n; };
      return wrap(k1, n1) + static_cast<std::size_t>(n1) * (wrap(k2, n2) + static_cast<std::size_t>(n2) * wrap(k3, n3));
    };
    for (int k3 = 0; k3 < n3; ++k3)
      for (int k2 = 0; k2 < n2; ++k2)
        for (int k1 = 0; k1 < n1; ++k1) {
          const std::size_t here = index(k1, k2, k3), mate = index(-k1, -k2, -k3);
          if (mate < here) continue;
          full[here] = C(u(gen), mate == here ? 0.0f : u(gen));
          full[mate] = std::conj(full[here]);
        }
    std::vector<C> half(static_cast<std::size_t>(h1) * n2 * n3);
    for (int k3 = 0; k3 < n3; ++k3)
      for (int k2 = 0; k2 < n2; ++k2)
        for (int k1 = 0; k1 < h1; ++k1)
          half[k1 + h1 * (k2 + static_cast<std::size_t>(n2) * k3)] = full[index(k1, k2, k3)];
    std::vector<float> map(total);
    int ifail = -1;
    qf::HFFT_Hermitian_To_Real(half, shape, map, ifail);
    ASSERT_EQ(ifail, 0);
    qf::HFFT(full, shape, -1, ifail);
    ASSERT_EQ(ifail, 0);
    double top = 0;
    for (float v : map) top = std::max(top, std::fabs(double{v}));
    ASSERT_GT(top, 1.0);
    for (std::size_t i = 0; i < total; ++i) {
      ASSERT_NEAR(map[i], full[i].real() * static_cast<float>(total), 2e-6 * top) << i;
      ASSERT_NEAR(full[i].imag() * static_cast<float>(total), 0.0, 2e-6 * top) << i;
    }
  }
  // Shapes the transform does not take, and arrays too short.
  std::vector<C> half(5 * 8 * 8);
  std::vector<float> map(512);
  int ifail = 0;
  qf::HFFT_Hermitian_To_Real(half, {12, 8, 8}, map, ifail);
  EXPECT_EQ(ifail, 1);
  qf::HFFT_Hermitian_To_Real(std::span<C>(half).first(100), {8, 8, 8}, map, ifail);
  EXPECT_EQ(ifail, 1);
  qf::HFFT_Hermitian_To_Real(half, {8, 8, 8}, std::span<float>(map).first(511), ifail);
  EXPECT_EQ(ifail, 1);
}
