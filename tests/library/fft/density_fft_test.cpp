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
