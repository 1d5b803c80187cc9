// Convolution of sampled profiles: Gaussians widen in quadrature, area one, grid handling.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "fft/convolution.h"

namespace qf = quellix::fft;

namespace {

// Normalised Gaussian of standard deviation p[0] centred on zero.
float Gaussian(float x, std::span<const float> p) {
  const float s = p[0];
  return static_cast<float>(std::exp(-0.5 * (x / s) * (x / s)) / (s * std::sqrt(2 * std::numbers::pi)));
}

float Zero(float, std::span<const float>) { return 0.0f; }

}  // namespace

TEST(Convolution, GaussiansOnAnInterval) {
  const float s1[1] = {0.3f}, s2[1] = {0.4f};
  const qf::Sample_Interval_Type grid{1024, -5.0f, 5.0f};
  int status = -1;
  const std::vector<float> r = qf::Convolve_On_Interval(Gaussian, s1, Gaussian, s2, grid, &status);
  ASSERT_EQ(r.size(), 1024u);
  EXPECT_EQ(status, qf::Convolution_Ok);
  const float h = 10.0f / 1023.0f;
  double area = 0;
  for (float v : r) area += v;
  EXPECT_NEAR(area * h, 1.0, 1e-5);
  const float both[1] = {0.5f};  // sqrt(0.3^2 + 0.4^2)
  double err = 0;
  for (int i = 0; i < 1024; ++i) err = std::max(err, double(std::abs(r[i] - Gaussian(-5.0f + i * h, both))));
  EXPECT_LT(err, 2e-3);  // half-step smoothing of a peak of height 0.8
}

TEST(Convolution, AroundZeroGridSizes) {
  const float s1[1] = {0.2f}, s2[1] = {0.25f};
  const float both[1] = {std::sqrt(0.2f * 0.2f + 0.25f * 0.25f)};
  struct Case {
    int n;
  };
  for (const int n : {512, 300, 2, 1}) {
    SCOPED_TRACE(n);
    int status = -1;
    const std::vector<float> r = qf::Convolve_Around_Zero(Gaussian, s1, Gaussian, s2, 10.0f, n, &status);
    ASSERT_EQ(std::ssize(r), n);
    EXPECT_EQ(status, qf::Convolution_Ok);
    const float t = 2.0f;
    if (n > 2) {
      const float ho = 2 * t / (n - 1);
      for (int k = 0; k < n; ++k) EXPECT_NEAR(r[k], Gaussian(-t + k * ho, both), 1.5e-2) << k;
    }
  }
  // n = 1 uses two fine points and returns the one at +t; with n = 512 nothing is interpolated.
  const std::vector<float> one = qf::Convolve_Around_Zero(Gaussian, s1, Gaussian, s2, 10.0f, 1);
  const std::vector<float> two = qf::Convolve_Around_Zero(Gaussian, s1, Gaussian, s2, 10.0f, 2);
  EXPECT_EQ(one[0], two[1]);
}

TEST(Convolution, FailuresAreReported) {
  const float s1[1] = {0.3f};
  int status = -1;
  for (const int np : {0, 1, 3, 1000}) {
    EXPECT_TRUE(qf::Convolve_On_Interval(Gaussian, s1, Gaussian, s1, {np, -1.0f, 1.0f}, &status).empty());
    EXPECT_EQ(status, qf::Convolution_Bad_Grid);
  }
  EXPECT_TRUE(qf::Convolve_Around_Zero(Gaussian, s1, Gaussian, s1, 1.0f, 0, &status).empty());
  EXPECT_EQ(status, qf::Convolution_Bad_Grid);
  EXPECT_TRUE(qf::Convolve_Around_Zero(Gaussian, {}, Gaussian, s1, 1.0f, 8, &status).empty());
  // A g that is zero everywhere: zero area, reported, and no infinities or NaNs come back.
  const std::vector<float> r = qf::Convolve_On_Interval(Gaussian, s1, Zero, s1, {64, -1.0f, 1.0f}, &status);
  EXPECT_EQ(status, qf::Convolution_Zero_Area);
  for (float v : r) EXPECT_EQ(v, 0.0f);
  const std::vector<float> z = qf::Convolve_Around_Zero(Gaussian, s1, Zero, s1, 3.0f, 100, &status);
  EXPECT_EQ(status, qf::Convolution_Zero_Area);
  for (float v : z) EXPECT_TRUE(std::isfinite(v));
}
