// Streak scans along a rod and their broadening.
#include <gtest/gtest.h>
#include <initializer_list>

#include "engine_fixture.h"
#include "layer_intensity.h"
#include "streak_scans.h"

using namespace stavel;
using namespace stavel_test;

namespace {
// Slots 1..n holding the values in order.
template <class T>
quellix::Slot_Vector<T> Slots_From_One(std::initializer_list<T> values) {
  quellix::Slot_Vector<T> s;
  for (const T& v : values) s.Push_Back(v);
  return s;
}

Streak_Set One_Streak(int h, int k, float l0, float l1, double dl, int points) {
  Streak_Set s;
  s.n_streaks = 1;
  s.h = Slots_From_One({h}), s.k = Slots_From_One({k}), s.npts = Slots_From_One({1, points});
  s.l0 = Slots_From_One({l0}), s.l1 = Slots_From_One({l1}), s.dl = Slots_From_One({dl});
  return s;
}

void Fcc_Model() {
  const double a = 2.5;
  Begin_Model(a, a, a * std::sqrt(2.0 / 3.0), 120, X_Ray);
  const std::vector<double> c = {12.8376, 3.8785, 7.292, 0.2565, 4.4438, 12.1763, 2.38, 66.3421, 1.0341};
  int ni = Add_Atom_Type("NI", 10.3, c, 28);
  Add_Layer({{ni, 0, 0, 0, 1, 0.4}}, true);
  Set_Transition(1, 1, 1.0, 1.0 / 3, 2.0 / 3, 1.0);
  ASSERT_TRUE(Prepare_Model());
  Eng.pv_u = 0.01, Eng.pv_v = -0.005, Eng.pv_w = 0.01;
  Eng.pv_dg = Eng.pv_dl = 1e5f;
}
}  // namespace

TEST(StreakScan, PointsIntervalsAndDirections) {
  Screen_Capture screen;
  Fcc_Model();
  bool ok = true;
  Streak_Set s = One_Streak(1, 0, 0.0f, 1.0f, 0.01, 101);
  Streak_Scan(s, GLQ16, ok);
  ASSERT_TRUE(ok);
  // Point 35 is the integral over [0.34, 0.35] with the polarisation factor at its middle.
  Set_HK_Phases(1, 0);
  Set_HK_Stacking_Factors(1, 0);
  bool fine = true;
  const double expected_raw = GLQ16(1, 0, 0.34, 0.35, fine);
  const double theta = std::asin(0.5 * Eng.lambda * std::sqrt(Q2_At(1, 0, 0.345)));
  EXPECT_NEAR(Eng.spectrum[35], expected_raw * 0.5 * (1 + std::pow(std::cos(2 * theta), 2)), 1e-12);
  EXPECT_NEAR(streak_2theta[35], 2 * theta * 180 / M_PI, 1e-4);
  // Downwards: l0 = 2, l1 = 0 with a positive step is turned round, 21 points.
  Streak_Set down = One_Streak(1, 0, 2.0f, 0.0f, 0.1, 21);
  Streak_Scan(down, GLQ16, ok);
  EXPECT_TRUE(screen.Has(" => l0 is greater than l1. -ve dl assumed"));
  const double top = GLQ16(1, 0, 1.9, 2.0, fine);
  const double t1 = std::asin(0.5 * Eng.lambda * std::sqrt(Q2_At(1, 0, 1.95)));
  EXPECT_NEAR(Eng.spectrum[1], top * 0.5 * (1 + std::pow(std::cos(2 * t1), 2)), 1e-12);
  EXPECT_GT(Eng.spectrum[21], 0.0);
  // l0 = l1 is a failure.
  Streak_Set none = One_Streak(1, 0, 1.0f, 1.0f, 0.1, 1);
  Streak_Scan(none, GLQ16, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(screen.Has(" => Illegal input: l0 equals l1"));
  // Beyond 180 degrees: a warning and an angle of 180, not an undefined one.
  ok = true;
  Streak_Set far = One_Streak(1, 0, 0.0f, 6.0f, 0.5, 13);
  Streak_Scan(far, GLQ16, ok);
  EXPECT_TRUE(screen.Has(" exceeds 180 degree scattering angle!"));
  EXPECT_FLOAT_EQ(streak_2theta[13], 180.0f);
}

TEST(StreakScan, BroadeningKeepsTheStreaksApartAndUnbroadenCopies) {
  Fcc_Model();
  bool ok = true;
  Streak_Set s = One_Streak(1, 0, 0.5f, 1.5f, 0.005, 201);
  s.unbroaden = true;
  Calc_Streak_Intensity(s, ok);
  ASSERT_TRUE(ok);
  for (int p = 1; p <= 201; ++p) ASSERT_EQ(Eng.brd_spectrum[p], Eng.spectrum[p]);
  s.unbroaden = false;
  Calc_Streak_Intensity(s, ok);
  // Two streaks of one array: with the second streak's own points at zero, the broadening of
  // the first leaves it at zero.
  Streak_Set two;
  two.n_streaks = 2;
  two.h = Slots_From_One({1, 0}), two.k = Slots_From_One({0, 0}), two.npts = Slots_From_One({1, 202, 402});
  two.l0 = Slots_From_One({0.5f, 0.1f}), two.l1 = Slots_From_One({1.5f, 0.2f}),
  two.dl = Slots_From_One({0.005, 0.0005});
  Streak_Scan(two, GLQ16, ok);
  ASSERT_TRUE(ok);
  for (int p = 202; p <= 402; ++p) Eng.spectrum[p] = 0.0;
  std::fill(Eng.brd_spectrum.begin(), Eng.brd_spectrum.end(), 0.0);
  Convolve_Streaks(two);
  double first_sum = 0;
  for (int p = 1; p <= 201; ++p) first_sum += Eng.brd_spectrum[p];
  EXPECT_GT(first_sum, 0.0);
  for (int p = 202; p <= 402; ++p) ASSERT_EQ(Eng.brd_spectrum[p], 0.0) << p;
}
