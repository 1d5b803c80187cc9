// G(r) by the direct sine transform of reciprocal-space data: a single Q point, both variants,
// the Qmax default, the window's limit at x = 0, and data too short to have a step.
#include <gtest/gtest.h>

#include <cmath>

#include "fourier_data.h"

namespace {

using namespace pelgrin;

quellix::Matrix<float> Data(int nq, float dq) {
  quellix::Matrix<float> d(nq, 2, 0.0f);
  for (int k = 0; k < nq; ++k) d(k, 0) = dq * static_cast<float>(k + 1);
  return d;
}

void Grid() {
  Work_Pattern = PDF_Pattern_Type{};
  Work_Pattern.Npts = 200;
  Work_Pattern.X.resize(200);
  for (int i = 0; i < 200; ++i) Work_Pattern.X[i] = 0.1f * static_cast<float>(i);
}

TEST(PelgrinFourier, SinglePointBothVariantsAndWindow) {
  Grid();
  quellix::Matrix<float> d = Data(300, 0.1f);
  d(99, 1) = 1.0f;  // Y = 1 at Q0 = 10
  ASSERT_TRUE(Fourier_Transform_Data(d));
  for (int i = 0; i < 200; ++i) {
    const double r = Work_Pattern.X[i];
    EXPECT_NEAR(Work_Pattern.Y[i], 2.0 / M_PI * 10.0 * 0.1 * std::sin(10.0f * static_cast<float>(r)), 1e-5);
  }
  // With the window and a Q = 0 point: the same result from both variants, no NaN.
  d(0, 0) = 0.0f;
  for (int k = 1; k < 300; ++k) d(k, 0) = 0.1f * static_cast<float>(k);
  for (int k = 0; k < 300; ++k)
    d(k, 1) = std::exp(-0.01f * static_cast<float>(k)) * std::sin(0.3f * static_cast<float>(k));
  Work_Pattern.Modif_Given = true;
  Work_Pattern.Modif = {0.95f, 10.0f, 0.0f};
  ASSERT_TRUE(Fourier_Transform_Data(d));
  const std::vector<float> outer = Work_Pattern.Y;
  ASSERT_TRUE(Fourier_Transform_Data_Mat(d));
  for (int i = 0; i < 200; ++i) {
    EXPECT_TRUE(std::isfinite(outer[i]));
    EXPECT_NEAR(Work_Pattern.Y[i], outer[i], 1e-5);
  }
}

TEST(PelgrinFourier, QmaxDefaultShortDataAndFreeing) {
  Grid();
  Work_Pattern.Qmax_Large = true;
  Work_Pattern.Qmax = 0.0f;
  ASSERT_TRUE(Fourier_Transform_Data(Data(50, 0.5f)));
  EXPECT_FLOAT_EQ(Work_Pattern.Qmax, 25.0f);
  for (float g : Work_Pattern.Y) EXPECT_EQ(g, 0.0f);
  Work_Pattern.Y.assign(200, 7.0f);
  EXPECT_FALSE(Fourier_Transform_Data(Data(1, 0.5f)));
  EXPECT_FALSE(Fourier_Transform_Data_Mat(Data(1, 0.5f)));
  EXPECT_EQ(Work_Pattern.Y[0], 7.0f);
  Deallocate_PDF_Pattern(Work_Pattern);
  EXPECT_TRUE(Work_Pattern.X.empty());
  EXPECT_EQ(Work_Pattern.Npts, 200);
  Deallocate_PDF_Pattern(Work_Pattern);
  quellix::Matrix<double> p;
  Outer_Product_Matrix({1, 2, 3}, {10, 20}, p);
  ASSERT_EQ(p.rows, 2);
  ASSERT_EQ(p.cols, 3);
  EXPECT_DOUBLE_EQ(p(1, 2), 60.0);
}

}  // namespace
