// The Gaussian smoothing of a row of the selected-area image, checked against the kernel written
// out by hand: weights exp(-m^2 / 2 sigma^2) cut at five sigma and normalised over their width.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numeric>
#include <vector>

#include "sadp_image.h"

using namespace stavel;

namespace {

std::vector<double> Spike_Row(int n, int at, double value) {
  std::vector<double> row(static_cast<std::size_t>(n), 0.0);
  row[static_cast<std::size_t>(at)] = value;
  return row;
}

double Total(const std::vector<double>& row) { return std::accumulate(row.begin(), row.end(), 0.0); }

}  // namespace

TEST(ImageSmoothing, SpikeSpreadsOverFiveSigmaWithTheNormalisedWeights) {
  // sigma 1: norm = 1 / (1 + 2 (e^-0.5 + e^-2 + e^-4.5 + e^-8 + e^-12.5)) = 0.39894.
  auto row = Spike_Row(256, 127, 100.0);
  ASSERT_TRUE(SMUDGE(row, 1.0, Pixel_Max_16_Bit));
  const std::array<double, 6> expected = {39.894, 24.197, 5.399, 0.443, 0.013, 0.0001};
  const std::array<double, 6> tolerance = {5e-4, 5e-4, 5e-4, 5e-4, 5e-4, 5e-5};
  for (int m = 0; m <= 5; ++m) {
    EXPECT_NEAR(row[127 + m], expected[m], tolerance[m]) << m;
    EXPECT_NEAR(row[127 - m], expected[m], tolerance[m]) << -m;
  }
  EXPECT_EQ(row[127 + 6], 0.0);
  EXPECT_EQ(row[127 - 6], 0.0);
  EXPECT_NEAR(Total(row), 100.0, 1e-9);
}

TEST(ImageSmoothing, AnEdgePixelLosesTheWeightsBeyondTheRow) {
  auto row = Spike_Row(256, 0, 100.0);
  ASSERT_TRUE(SMUDGE(row, 1.0, Pixel_Max_16_Bit));
  EXPECT_NEAR(row[0], 39.894, 5e-4);
  EXPECT_NEAR(row[1], 24.197, 5e-4);
  EXPECT_NEAR(Total(row), 69.947, 1e-3);
}

TEST(ImageSmoothing, ClippingAndTheSigmasThatDoNotBlur) {
  struct Case {
    double sigma, pixel_max, in, out;
  };
  // sigma 0 returns the row untouched, values above the largest pixel included; sigma 0.05 cuts
  // the kernel at nint(0.25) = 0 pixels, so the row is only clipped.
  const Case cases[] = {
      {0.0, Pixel_Max_8_Bit, 300.0, 300.0},
      {0.05, Pixel_Max_8_Bit, 300.0, 255.0},
      {0.05, Pixel_Max_16_Bit, 300.0, 300.0},
      {0.05, Pixel_Max_16_Bit, 40000.0, 32767.0},
  };
  for (const Case& c : cases) {
    std::vector<double> row = {c.in, 7.0, c.in};
    ASSERT_TRUE(SMUDGE(row, c.sigma, c.pixel_max));
    EXPECT_EQ(row[0], c.out) << c.sigma << " " << c.pixel_max;
    EXPECT_EQ(row[1], 7.0);
    EXPECT_EQ(row[2], c.out);
  }
  // A clipped value is blurred as clipped: 300 in an 8-bit image spreads 255's weights.
  auto row = Spike_Row(256, 127, 300.0);
  ASSERT_TRUE(SMUDGE(row, 1.0, Pixel_Max_8_Bit));
  EXPECT_NEAR(row[127], 255.0 * 0.398942, 1e-3);
}

TEST(ImageSmoothing, AKernelWiderThanTheRowStopsAtItsLength) {
  // sigma 100 would reach 500 pixels; on 4 pixels the weights run to m = 4 and the sums of a
  // flat row follow by hand.
  std::vector<double> row = {1.0, 1.0, 1.0, 1.0};
  ASSERT_TRUE(SMUDGE(row, 100.0, Pixel_Max_16_Bit));
  const double k = 0.5 / (100.0 * 100.0);
  double sum = 1.0;
  for (int m = 1; m <= 4; ++m) sum += 2.0 * std::exp(-k * m * m);
  double first = 1.0;
  for (int m = 1; m <= 3; ++m) first += std::exp(-k * m * m);
  EXPECT_NEAR(row[0], first / sum, 1e-14);
  EXPECT_NEAR(row[3], first / sum, 1e-14);
  EXPECT_GT(row[1], row[0]);
}

TEST(ImageSmoothing, RowsItCannotTakeAreLeftAsTheyAre) {
  std::vector<double> longer(257, 500.0);
  EXPECT_FALSE(SMUDGE(longer, 1.0, Pixel_Max_8_Bit));
  EXPECT_EQ(longer[0], 500.0);
  std::vector<double> row = {500.0, 0.0};
  for (double sigma : {-1.0, std::nan(""), static_cast<double>(INFINITY)}) {
    EXPECT_FALSE(SMUDGE(row, sigma, Pixel_Max_8_Bit)) << sigma;
    EXPECT_EQ(row[0], 500.0);
  }
}
