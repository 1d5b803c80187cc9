// Backgrounds of the cycle: for every kind the derivatives of the point's background by its
// refined parameters against central differences of the value computed, the appended point
// kept apart from the profile coefficients, and the refused models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cw_cycle_fixture.h"

namespace tarnvale {
namespace {

struct Background_Case {
  std::string name;
  int nba;                   // signed Nba
  bool points;               // refined interpolation points
  std::vector<int> refined;  // B_j refined, numbered 1..
};

// B_j of pattern 1.
float& B(int j) { return PCR_Patterns[1].GLB[13 + j]; }

void Set_Model(const Background_Case& bc) {
  testing::Make_CW_Run(5, 0.05f);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Nba = std::abs(bc.nba);
  pat.Nba_Sign = bc.nba < 0 ? -1 : 1;
  pat.Bkg_Refined = bc.points;
  for (int j = 1; j <= 24; ++j) B(j) = 50.0f / static_cast<float>(j) + (j % 3 == 0 ? -7.0f : 3.0f);
  if (bc.nba == -1) {
    for (int m = 1; m <= 6; ++m) B(18 + m) = 1.5f * static_cast<float>(m);  // distances
  }
  if (bc.points) {
    // Points from below the first data point to past 2/3 of the range, unevenly spaced.
    const float pos[6] = {12.0f, 21.5f, 30.0f, 47.25f, 55.0f, 71.0f};
    for (int j = 1; j <= pat.Nba; ++j) {
      pat.Bkg_Pos[j] = pos[j - 1];
      B(j) = 80.0f + 10.0f * static_cast<float>(j % 3);
    }
  }
  if (bc.nba == 1) {
    // A file curve in BK with scale, offset, x stretch and shift.
    for (int i = 1; i <= pat.NPTS; ++i) {
      const float x = Pattern_Arrays.TXV(i, 1);
      Pattern_Arrays.BK(i, 1) = 100.0f + 20.0f * std::sin(x / 7.0f) + 0.01f * x * x;
    }
    B(1) = 1.1f;
    B(2) = 5.0f;
    B(3) = 0.002f;
    B(4) = 0.03f;
  }
  std::vector<testing::Item> items;
  for (int j : bc.refined) items.push_back({"B" + std::to_string(j), true, 13 + j});
  testing::Refine(items);
  Set_Background_Flags(PCR_Patterns, Background_Modes, 1);
  Point_Deriv.Bind(Refined_Params.DERIV.data(), Run_Dimensions.MaxPARAM);
}

float Value_At(int i) {
  if (Background_Modes.Calc_In_Cycle[1])
    Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1);
  return Get_Background_Value(PCR_Patterns, Background_Modes, Pattern_Arrays, i, 1);
}

class Background_Derivatives : public ::testing::TestWithParam<Background_Case> {};

TEST_P(Background_Derivatives, AgreeWithCentralDifferences) {
  const Background_Case& bc = GetParam();
  Set_Model(bc);
  const int npts = PCR_Patterns[1].NPTS;
  std::vector<int> moved(bc.refined.size() + 1, 0);  // points where the parameter acts
  for (int i : {1, 2, 37, 380, 381, 900, 1207, npts - 1, npts}) {
    Value_At(i);
    Point_Deriv.Clear();
    Add_Background_Derivatives(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, i, 1,
                               Pattern_Arrays.TXV(i, 1));
    for (std::size_t q = 1; q <= bc.refined.size(); ++q) {
      const float analytic = Refined_Params.DERIV[static_cast<std::int64_t>(q)];
      float& v = B(bc.refined[q - 1]);
      const float v0 = v, h = std::max(1.0e-2f * std::fabs(v0), 1.0e-3f);
      v = v0 + h;
      const double up = Value_At(i);
      v = v0 - h;
      const double down = Value_At(i);
      v = v0;
      const double numeric = (up - down) / (2.0 * h);
      if (std::fabs(numeric) > 1.0e-5) ++moved[q];
      EXPECT_NEAR(analytic, numeric, 1.0e-3 * std::fabs(numeric) + 2.0e-5 * std::fabs(up) / h + 1.0e-6)
          << bc.name << " B_" << bc.refined[q - 1] << " point " << i;
    }
    Value_At(i);
  }
  for (std::size_t q = 1; q <= bc.refined.size(); ++q) EXPECT_GT(moved[q], 0) << bc.name << " B_" << bc.refined[q - 1];
}

INSTANTIATE_TEST_SUITE_P(Kinds, Background_Derivatives,
                         ::testing::Values(Background_Case{"Polynomial", 0, false, {1, 2, 5, 9, 10, 11, 12}},
                                           Background_Case{"DampedSines", -1, false, {1, 3, 13, 15, 18, 19, 21, 24}},
                                           Background_Case{"Cosines", -4, false, {1, 2, 7, 18}},
                                           Background_Case{"Chebyshev", -5, false, {1, 2, 12, 24}},
                                           Background_Case{"Points", 6, true, {1, 2, 3, 4, 5, 6}},
                                           Background_Case{"FileCurve", 1, false, {1, 2, 3, 4}}),
                         [](const ::testing::TestParamInfo<Background_Case>& info) { return info.param.name; });

// The Chebyshev series at every point, bit for bit the sum of all of its terms in their order:
// with coefficients of 0 among the others, and with every coefficient 0 after a first of -0 (a
// sum of zeros takes the signs of the terms).
TEST(Cycle_Background, ChebyshevValuesAreTheWholeSeries) {
  for (const bool zeros_only : {false, true}) {
    Set_Model({"Chebyshev", -5, false, {1, 2}});
    for (int j = 1; j <= 24; ++j) B(j) = zeros_only || j % 4 != 1 ? 0.0f : 40.0f / static_cast<float>(j);
    if (zeros_only) B(1) = -0.0f;
    Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1);
    const PCR_Pattern_Type& pat = PCR_Patterns[1];
    int differing = 0;
    for (int i = 1; i <= pat.NPTS; ++i) {
      const float x = Pattern_Arrays.TXV(i, 1);
      const float t = std::clamp((x - 0.5f * (pat.Thmin + pat.Thmax)) * 2.0f / (pat.Thmax - pat.Thmin), -1.0f, 1.0f);
      const float phi = std::acos(t);
      float v = B(1);
      for (int l = 1; l <= 23; ++l) v += B(l + 1) * std::cos(static_cast<float>(l) * phi);
      if (std::signbit(v) != std::signbit(Pattern_Arrays.BK(i, 1)) || !(v == Pattern_Arrays.BK(i, 1))) ++differing;
    }
    EXPECT_EQ(differing, 0) << (zeros_only ? "zeros after -0" : "zeros among the coefficients");
  }
}

// A polynomial whose origin lies so near 0 that the high powers of its variable are beyond the
// floats (an origin of 0.0004 degree, read as given): the background is that of the coefficients
// it has, a constant here, at every point, rather than NaN from 0 times an infinite power.
TEST(Cycle_Background, ACoefficientOfZeroAddsNothingWhateverItsPower) {
  Set_Model({"Polynomial", 0, false, {}});
  for (int j = 1; j <= 24; ++j) B(j) = j == 1 ? 100.0f : 0.0f;
  PCR_Patterns[1].Bkpos = 0.0004f;
  Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1);
  int others = 0;
  for (int i = 1; i <= PCR_Patterns[1].NPTS; ++i)
    if (!(Pattern_Arrays.BK(i, 1) == 100.0f)) ++others;
  EXPECT_EQ(others, 0);
}

// With 377 points the appended point at Thmax carries the last height, and the first profile
// coefficient (slot 378 of the heights) is not touched.
TEST(Cycle_Background, AppendedPointKeepsApartFromTheProfileCoefficients) {
  testing::Make_CW_Run(5, 0.05f);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Nba = 377;
  pat.Nba_Sign = 1;
  pat.Bkg_Refined = true;
  for (int j = 1; j <= 377; ++j) {
    pat.Bkg_Pos[j] = 15.0f + 0.15f * static_cast<float>(j - 1);
    B(j) = 10.0f + static_cast<float>(j % 5);
  }
  B(378) = 123.0f;  // a profile coefficient
  Set_Background_Flags(PCR_Patterns, Background_Modes, 1);
  Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1);
  EXPECT_FLOAT_EQ(B(378), 123.0f);
  EXPECT_TRUE(Background_Modes.Appended[1].Present);
  EXPECT_FLOAT_EQ(Pattern_Arrays.BK(pat.NPTS, 1), B(377));
}

}  // namespace
}  // namespace tarnvale
