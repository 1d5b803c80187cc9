// The shifts of U, V and W held where they would take a reflection's squared Gaussian width below
// zero: the Caglioti terms of the X-ray PbSO4 round robin refined with its neutron pattern, whose
// best state has the width near zero at about 110 degrees 2theta, with a covariance of correlated
// U, V, W and an unrelated fourth parameter; and the Lorentzian terms of time of flight refined
// from 0, whose widths of 0 are not taken below it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cycle/width_guard.h"

namespace tarnvale {
namespace {

constexpr float U = 0.00357f, V = -0.01017f, W = 0.00725f;

float Hg2(float t) { return U * t * t + V * t + W; }

// Widths from tan(theta) 0.15 to 3 (2theta 17 to 143 degrees), the vertex at tan 1.42.
std::vector<Peak_Width> Parabola_Widths() {
  std::vector<Peak_Width> w;
  for (float t = 0.15f; t < 3.0f; t += 0.01f) {
    const float scale = std::fabs(U) * t * t + std::fabs(V) * t + std::fabs(W);
    w.push_back({.x = t, .width = Hg2(t), .floor = 1.0e-5f * scale, .set = 0});
  }
  return w;
}

// U, V, W refined as parameters 1, 2, 3 (relaxation 0.7, multiplier 1), the second wavelength's
// U2, V2, W2 as 5, 6, 7.
Width_Terms Terms() {
  Width_Terms t;
  t.number = {1, 2, 3, 5, 6, 7};
  t.factor = {0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f};
  return t;
}

// A covariance with the correlations of U, V, W in a powder fit (about -0.95 and 0.85), the same
// block for U2, V2, W2, and a fourth parameter correlated with them.
quellix::Table2<float> Covariance() {
  quellix::Table2<float> c(7, 7, 0.0f);
  const float s[3] = {9.0e-4f, 1.1e-3f, 3.5e-4f};
  const float r[3][3] = {{1.0f, -0.95f, 0.85f}, {-0.95f, 1.0f, -0.95f}, {0.85f, -0.95f, 1.0f}};
  for (int base : {0, 4})
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) c(base + a + 1, base + b + 1) = r[a][b] * s[a] * s[b];
  c(4, 4) = 1.0e-4f;
  c(4, 1) = c(1, 4) = 0.3f * 1.0e-2f * s[0];
  return c;
}

// The squared width after shifts (1-based, parameters 1..7).
double After(const Peak_Width& w, const std::vector<float>& shifts) {
  const double t = w.x;
  const int b = w.set == 0 ? 1 : 5;
  return w.width + 0.7 * (shifts[b] * t * t + shifts[b + 1] * t + shifts[b + 2]);
}

TEST(Gaussian_Width_Hold, ShiftsThatKeepEveryWidthAboveItsFloorAreNotTouched) {
  const std::vector<Peak_Width> widths = Parabola_Widths();
  struct Case {
    const char* what;
    std::vector<float> shifts;
  };
  const std::vector<Case> cases = {
      {"widths grow", {0.0f, 1.0e-4f, -1.0e-4f, 2.0e-4f, 0.3f, 0.0f, 0.0f, 0.0f}},
      {"a tenth of the smallest width taken", {0.0f, 0.0f, 0.0f, -0.1f * 7.6e-6f / 0.7f, 0.3f, -1.0f, 2.0f, 3.0f}},
      {"nothing moves", std::vector<float>(8, 0.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> shifts = c.shifts;
    const Width_Hold hold = Hold_Widths(widths, Terms(), Covariance(), shifts.data());
    EXPECT_EQ(hold.first_held, -1);
    EXPECT_EQ(hold.projections, 0);
    EXPECT_FALSE(hold.scaled);
    for (int p = 1; p <= 7; ++p) EXPECT_EQ(shifts[p], c.shifts[p]) << p;
  }
}

TEST(Gaussian_Width_Hold, AWidthGoingBelowZeroKeepsHalfOfItsSquareByTheLeastChangeInTheCovariance) {
  // One width: W would drop by twice the width's square.
  const quellix::Table2<float> c = Covariance();
  const Peak_Width w{.x = 1.4f, .width = Hg2(1.4f), .floor = 1.0e-7f, .set = 0};
  std::vector<float> shifts = {0.0f, 2.0e-6f, -1.0e-6f, -2.0f * w.width / 0.7f, 0.5f, 0.0f, 0.0f, 0.0f};
  const std::vector<float> before = shifts;
  const Width_Hold hold = Hold_Widths(std::span(&w, 1), Terms(), c, shifts.data());
  EXPECT_EQ(hold.first_held, 0);
  EXPECT_EQ(hold.projections, 1);
  EXPECT_FALSE(hold.scaled);
  EXPECT_NEAR(After(w, shifts), 0.5 * w.width, 1.0e-4 * w.width);
  // The change is C a times a number, a = 0.7 (t^2, t, 1): the least in the metric of C.
  const double t = w.x, a[3] = {0.7 * t * t, 0.7 * t, 0.7};
  double ca[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ca[i] += c(i + 1, j + 1) * a[j];
  const double k = (shifts[3] - before[3]) / ca[2];
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(shifts[i + 1] - before[i + 1], k * ca[i], 1.0e-4 * std::fabs(k * ca[i])) << i;
  // The other parameters keep their shifts, those of the second wavelength among them.
  for (int p = 4; p <= 7; ++p) EXPECT_EQ(shifts[p], before[p]) << p;
}

TEST(Gaussian_Width_Hold, NoWidthOfTheRangeGoesBelowItsFloorWhateverHoldsIt) {
  struct Case {
    const char* what;
    std::vector<float> shifts;
    bool singular;  // a covariance without the block: the shifts can only be scaled
    int set;        // the set of the widths
  };
  const std::vector<Case> cases = {
      {"the vertex pushed down", {0.0f, -3.0e-4f, 4.0e-4f, -1.5e-4f, 0.2f, 0.0f, 0.0f, 0.0f}, false, 0},
      {"the whole curve dropped", {0.0f, 0.0f, 0.0f, -2.0e-3f, 0.2f, 0.0f, 0.0f, 0.0f}, false, 0},
      {"the second wavelength's widths", {0.0f, 1.0f, 2.0f, 3.0f, 0.2f, -3.0e-4f, 4.0e-4f, -1.5e-4f}, false, 1},
      {"no covariance", {0.0f, -3.0e-4f, 4.0e-4f, -1.5e-4f, 0.2f, 0.0f, 0.0f, 0.0f}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Peak_Width> widths = Parabola_Widths();
    for (Peak_Width& w : widths) w.set = c.set;
    // One width at the vertex already below its floor: the shifts may not take it lower (with
    // only a scaling to meet it, that would leave no shift at all).
    if (!c.singular) widths[127].width = 0.5f * widths[127].floor;
    const quellix::Table2<float> cov = c.singular ? quellix::Table2<float>(7, 7, 0.0f) : Covariance();
    std::vector<float> shifts = c.shifts;
    const Width_Hold hold = Hold_Widths(widths, Terms(), cov, shifts.data());
    EXPECT_GE(hold.first_held, 0);
    EXPECT_EQ(hold.scaled, c.singular);
    for (const Peak_Width& w : widths) {
      const double floor = std::min(w.width, w.floor);
      EXPECT_GE(After(w, shifts), floor * (1.0 - 1.0e-4) - 1.0e-12) << "tan " << w.x;
    }
    // The set the widths do not take keeps its shifts, and so does the fourth parameter.
    const int other = c.set == 0 ? 5 : 1;
    for (int p = other; p < other + 3; ++p) EXPECT_EQ(shifts[p], c.shifts[p]) << p;
    EXPECT_EQ(shifts[4], c.shifts[4]);
    if (c.singular) {
      // Scaled: the three shifts keep their ratios.
      EXPECT_NEAR(shifts[2] / shifts[1], c.shifts[2] / c.shifts[1], 1.0e-5);
      EXPECT_NEAR(shifts[3] / shifts[1], c.shifts[3] / c.shifts[1], 1.0e-5);
    }
  }
}

// Gam-2, Gam-1 and Gam-0 refined from 0 (a Lorentzian width of 0 at every d from 0.5 to 4.5): a
// step that takes some or all of the widths below zero is held so that none goes below zero (a
// width fixed at 1e-10 there would give its terms no derivative), while a step that widens every
// peak is not touched. The terms' covariance is that of U, V, W above.
TEST(Gaussian_Width_Hold, LorentzianWidthsOfZeroAreNotTakenBelowIt) {
  std::vector<Peak_Width> widths;
  for (float d = 0.5f; d < 4.5f; d += 0.05f) widths.push_back({.x = d, .width = 0.0f, .floor = 0.0f, .set = 0});
  struct Case {
    const char* what;
    std::vector<float> shifts;  // Gam-2, Gam-1, Gam-0 as parameters 1, 2, 3
    bool held;
  };
  const std::vector<Case> cases = {
      {"every width grows", {0.0f, 0.1f, 2.0f, 1.0f, 0.3f, 0.0f, 0.0f, 0.0f}, false},
      {"the long-d widths taken below zero", {0.0f, 0.0f, -2.0f, 4.0f, 0.3f, 0.0f, 0.0f, 0.0f}, true},
      {"every width taken below zero", {0.0f, -0.1f, -1.0f, -0.5f, 0.3f, 0.0f, 0.0f, 0.0f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> shifts = c.shifts;
    const Width_Hold hold = Hold_Widths(widths, Terms(), Covariance(), shifts.data());
    EXPECT_EQ(hold.first_held >= 0, c.held);
    for (const Peak_Width& w : widths) EXPECT_GE(After(w, shifts), 0.0) << "d " << w.x;
    if (!c.held) {
      for (int p = 1; p <= 3; ++p) EXPECT_EQ(shifts[p], c.shifts[p]) << p;
    }
    for (int p = 4; p <= 7; ++p) EXPECT_EQ(shifts[p], c.shifts[p]) << p;
  }
}

}  // namespace
}  // namespace tarnvale
