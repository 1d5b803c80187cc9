// Peak shapes of the profile sums: areas, peak values, slopes, Pearson constants, TCH widths,
// three-peak derivatives, numerical profile and Voigt breadths.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "profile/peak_shapes.h"
#include "profile/numerical_profile_tables.h"

namespace tarnvale {
namespace {

constexpr int Pat = 1;
constexpr int Ph = 1;

// Omega of profile nprof at Delta for width h, with the point state set as a profile sum sets it.
float shape_at(int nprof, float delta, float h, float h_right = 0.0f) {
  Profile_Point_State.Iph = Ph;
  Profile_Point_State.Delta = delta;
  Profile_Point_State.Fwhm = h;
  Profile_Point_State.Fwhm_Right = h_right;
  const float width = (nprof == 11 && delta > 0.0f) ? h_right : h;
  const float x = delta * delta / (width * width);
  return Calc_Profile_Function(Pat, nprof, x, 0.0f);
}

double area(int nprof, float h, float range, float h_right = 0.0f) {
  const int steps = 400000;
  const double dx = 2.0 * range / steps;
  double sum = 0.0;
  for (int i = 0; i <= steps; ++i) {
    const float d = static_cast<float>(-range + i * dx);
    sum += shape_at(nprof, d, h, h_right) * ((i == 0 || i == steps) ? 0.5 : 1.0);
  }
  return sum * dx;
}

TEST(PeakShapes, PeakValuesAtTheCentre) {
  Shape_Eta[Ph][Pat] = 0.5f;
  const float h = 0.2f;
  struct Case {
    int nprof;
    float expected;
  } cases[] = {{0, 0.93943727f}, {1, 0.63661975f}, {2, 0.81944966f}, {3, 0.76642096f}, {5, 0.78802851f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(shape_at(c.nprof, 0.0f, h), c.expected / h, 1e-5f / h) << "profile " << c.nprof;
  }
}

TEST(PeakShapes, UnitAreaOverTheNormalisedShapes) {
  Shape_Eta[Ph][Pat] = 0.3f;
  Shape_Eta_Right[Ph][Pat] = 0.7f;
  const float h = 0.15f;
  // Lorentzian tails converge slowly: the range 2000 H leaves 1 - (2/pi) atan(4000) of the area.
  EXPECT_NEAR(area(0, h, 20.0f * h), 1.0, 1e-4);
  EXPECT_NEAR(area(1, h, 2000.0f * h), 1.0 - 2.0 / 3.14159265 / 4000.0, 2e-4);
  EXPECT_NEAR(area(2, h, 2000.0f * h), 1.0, 1e-3);
  EXPECT_NEAR(area(3, h, 2000.0f * h), 1.0, 2e-3);
  EXPECT_NEAR(area(5, h, 2000.0f * h), 1.0 - 0.3 * 2.0 / 3.14159265 / 4000.0, 2e-4);
  // Split pseudo-Voigt with unequal sides keeps one normalisation for both.
  EXPECT_NEAR(area(11, h, 2000.0f * h, 0.3f), 1.0, 1e-3);
  // Pearson VII, m = 2.5: a short-tailed case of the general exponent.
  Shape_Eta[Ph][Pat] = 2.5f;
  Profile_Point_State.Iph = Ph;
  Check_Pearson_M(Pat);
  EXPECT_NEAR(area(6, h, 400.0f * h), 1.0, 1e-4);
}

// Shape_Slope is -(1/Omega) dOmega/dx, x = (Delta/H)^2: compared with a central difference in x.
TEST(PeakShapes, ShapeSlopeIsTheLogarithmicDerivative) {
  const float h = 0.1f;
  Shape_Eta[Ph][Pat] = 0.4f;
  Shape_Eta_Right[Ph][Pat] = 0.6f;
  Profile_Point_State.Weight_Plus = 0.2f;
  Profile_Point_State.Weight_Minus = 0.1f;
  Profile_Point_State.Split_Shift = 0.0f;  // side peaks on the centre: slope of one pseudo-Voigt
  for (int nprof : {0, 1, 2, 3, 4, 5, 6, 11}) {
    if (nprof == 6) {
      Shape_Eta[Ph][Pat] = 1.7f;
      Check_Pearson_M(Pat);
    }
    for (float x : {0.1f, 0.7f, 2.3f}) {
      // The three-peak shape reads Delta itself: every evaluation sets Delta to match x.
      auto at = [&](float xx) {
        Profile_Point_State.Iph = Ph;
        Profile_Point_State.Delta = h * std::sqrt(xx);
        Profile_Point_State.Fwhm = h;
        Profile_Point_State.Fwhm_Right = h;
        return static_cast<double>(Calc_Profile_Function(Pat, nprof, xx, 0.0f));
      };
      const float e = 1e-3f;
      const double up = at(x + e);
      const double dn = at(x - e);
      const double mid = at(x);
      const double expected = -(up - dn) / (2.0 * e) / mid;
      EXPECT_NEAR(Profile_Point_State.Shape_Slope, expected, 2e-3 * std::fabs(expected) + 1e-4)
          << "profile " << nprof << " x " << x;
    }
  }
}

TEST(PeakShapes, PearsonConstantsFollowTheGammaFunction) {
  for (float m : {0.6f, 0.87f, 1.0f, 1.59f, 2.31f, 7.5f}) {
    Shape_Eta[Ph][Pat] = m;
    Profile_Point_State.Iph = Ph;
    Check_Pearson_M(Pat);
    const Pearson_VII_Constants_Type c = Pearson_VII_Constants[Ph][Pat];
    auto norm = [](double mm) {
      const double w = std::sqrt(std::pow(2.0, 1.0 / mm) - 1.0);
      return 2.0 * w * std::tgamma(mm) / (std::sqrt(3.14159265358979) * std::tgamma(mm - 0.5));
    };
    // R(m) is interpolated linearly in a table of step 0.02: about 1e-4 relative.
    EXPECT_NEAR(c.Norm, norm(m), 2e-4 * norm(m)) << "m " << m;
    const double dlog = (std::log(norm(m + 1e-4)) - std::log(norm(m - 1e-4))) / 2e-4;
    EXPECT_NEAR(c.Dlog_Norm, dlog, 1e-3 * std::fabs(dlog) + 2e-4) << "m " << m;
    const double w2 = std::pow(2.0, 1.0 / m) - 1.0;
    EXPECT_NEAR(c.Four_W2, 4.0 * w2, 1e-5);
    EXPECT_NEAR(c.Four_M_W2, 4.0 * m * w2, 1e-4);
  }
  // m = 1 is the Lorentzian.
  Shape_Eta[Ph][Pat] = 1.0f;
  Check_Pearson_M(Pat);
  EXPECT_NEAR(Pearson_VII_Constants[Ph][Pat].Norm, 0.63661975f, 1e-6f);
  EXPECT_NEAR(shape_at(6, 0.03f, 0.1f), shape_at(1, 0.03f, 0.1f), 1e-4f);
}

TEST(PeakShapesDeathTest, ExponentBelowTheTableAndUnknownProfileStopTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Shape_Eta[Ph][Pat] = 0.59f;
  Profile_Point_State.Iph = Ph;
  EXPECT_EXIT(Check_Pearson_M(Pat), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(Calc_Profile_Function(Pat, 14, 0.0f, 0.0f), ::testing::ExitedWithCode(1), "");
}

TEST(PeakShapes, ThompsonCoxHastingsWidthsAndDerivatives) {
  float h = 0.0f, eta = 0.0f;
  Calc_TCH_Width_Eta(0.2f, 0.0f, h, eta);
  EXPECT_NEAR(h, 0.2f, 1e-6f);
  EXPECT_FLOAT_EQ(eta, 1e-6f);
  Calc_TCH_Width_Eta(0.0f, 0.3f, h, eta);
  EXPECT_NEAR(h, 0.3f, 1e-6f);
  EXPECT_NEAR(eta, 1.36603f - 0.47719f + 0.11116f, 1e-5f);
  for (auto [hg, hl] : {std::pair{0.1f, 0.05f}, std::pair{0.05f, 0.2f}, std::pair{0.3f, 0.3f}}) {
    float h0, e0;
    Calc_TCH_Width_Eta(hg, hl, h0, e0);
    float a, b, c, d;
    Calc_TCH_Derivatives(hg, hl, h0, a, b, c, d);
    const double eps = 1e-4;
    auto width = [](double g, double l) {
      return std::pow(std::pow(g, 5) + 2.69269 * std::pow(g, 4) * l + 2.42843 * std::pow(g, 3) * l * l +
                          4.47163 * g * g * std::pow(l, 3) + 0.07842 * g * std::pow(l, 4) + std::pow(l, 5),
                      0.2);
    };
    auto mix = [&](double g, double l) {
      const double q = l / width(g, l);
      return 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q;
    };
    EXPECT_NEAR(a, (width(hg + eps, hl) - width(hg - eps, hl)) / (2 * eps), 1e-4);
    EXPECT_NEAR(b, (width(hg, hl + eps) - width(hg, hl - eps)) / (2 * eps), 1e-4);
    EXPECT_NEAR(c, (mix(hg + eps, hl) - mix(hg - eps, hl)) / (2 * eps), 1e-3);
    EXPECT_NEAR(d, (mix(hg, hl + eps) - mix(hg, hl - eps)) / (2 * eps), 1e-3);
    float hs = 0.0f, q = 0.0f, es = 0.0f, dg = 0.0f, dl = 0.0f, dq = 0.0f;
    Calc_TCH_Shape(0, hg, hl, hs, q, &es);
    EXPECT_FLOAT_EQ(hs, h0);
    EXPECT_FLOAT_EQ(es, e0);
    Calc_TCH_Shape(1, hg, hl, hs, q, nullptr, &dg, &dl);
    EXPECT_FLOAT_EQ(dg, a);
    EXPECT_FLOAT_EQ(dl, b);
    Calc_TCH_Shape(2, hg, hl, hs, q, nullptr, nullptr, nullptr, &dq);
    EXPECT_NEAR(dq, 1.36603f - 0.95438f * q + 0.33348f * q * q, 1e-6f);
  }
}

TEST(PeakShapes, ThreePeakDerivativesAgreeWithDifferences) {
  const float h = 0.2f;
  Profile_Point_State.Iph = Ph;
  Profile_Point_State.Fwhm = h;
  Profile_Point_State.Delta = 0.07f;
  auto value = [&](float eta, float wp, float wm, float d) {
    Shape_Eta[Ph][Pat] = eta;
    Profile_Point_State.Weight_Plus = wp;
    Profile_Point_State.Weight_Minus = wm;
    Profile_Point_State.Split_Shift = d;
    return static_cast<double>(Calc_Profile_Function(Pat, 4, 0.07f * 0.07f / (h * h), 0.0f)) * h;
  };
  const float eta = 0.4f, wp = 0.15f, wm = 0.1f, d = 0.12f, e = 1e-3f;
  const double expected[5] = {0.0, (value(eta + e, wp, wm, d) - value(eta - e, wp, wm, d)) / (2 * e),
                              (value(eta, wp + e, wm, d) - value(eta, wp - e, wm, d)) / (2 * e),
                              (value(eta, wp, wm + e, d) - value(eta, wp, wm - e, d)) / (2 * e),
                              (value(eta, wp, wm, d + e) - value(eta, wp, wm, d - e)) / (2 * e)};
  value(eta, wp, wm, d);
  for (int mode = 1; mode <= 4; ++mode) {
    float r = 0.0f;
    Calc_PV3_Derivatives(Pat, mode, r);
    EXPECT_NEAR(r, expected[mode], 2e-3 * std::fabs(expected[mode]) + 1e-4) << "mode " << mode;
  }
  float untouched = 7.0f;
  Calc_PV3_Derivatives(Pat, 5, untouched);
  EXPECT_EQ(untouched, 7.0f);
}

TEST(PeakShapes, NumericalProfileInterpolatesAndBlendsTables) {
  Numerical_Profile_Tables_Type& t = Numerical_Profile_Tables;
  t = Numerical_Profile_Tables_Type{};
  t.Points = 5;
  t.Tables = 2;
  const float grid[6] = {0, -2.0f, -1.0f, 0.0f, 1.0f, 2.0f};
  for (int d = 1; d <= 5; ++d) {
    t.Grid[d] = grid[d];
    t.Values[d][1] = 1.0f - std::fabs(grid[d]) * 0.5f;  // triangle of height 1
    t.Values[d][2] = 2.0f * t.Values[d][1];             // twice as high
  }
  t.Positions[1] = 20.0f;
  t.Positions[2] = 60.0f;
  const float h = 0.5f;
  Profile_Point_State.Iph = Ph;
  Profile_Point_State.Fwhm = h;
  auto at = [&](float delta, float T) {
    Profile_Point_State.Delta = delta;
    return Calc_Profile_Function(Pat, 8, delta * delta / (h * h), T);
  };
  EXPECT_NEAR(at(0.25f, 20.0f), (1.0f - 0.25f) / h, 1e-6f);         // u = 0.5 on table 1
  EXPECT_NEAR(at(0.25f, 40.0f), 1.5f * (1.0f - 0.25f) / h, 1e-6f);  // halfway between the tables
  EXPECT_NEAR(at(0.25f, 90.0f), 2.0f * (1.0f - 0.25f) / h, 1e-6f);  // beyond the last table: the last
  EXPECT_EQ(at(1.1f, 20.0f), 0.0f);                                 // u = 2.2: outside the grid
  EXPECT_EQ(at(-1.1f, 20.0f), 0.0f);
  at(0.25f, 20.0f);
  // v = 1 - u/2 at u = 0.5: slope -0.5 / (u v) / 2 ... -0.5 s / (u v) with s = -0.5.
  EXPECT_NEAR(Profile_Point_State.Shape_Slope, 0.25f / (0.5f * 0.75f), 1e-5f);
}

TEST(PeakShapes, VoigtBreadthsOfThePseudoVoigt) {
  struct Case {
    float eta, gaussian, lorentzian;
  } cases[] = {{0.0f, 1.00278f, 0.00166f}, {0.5f, 0.73746f, 0.43591f}, {1.0f, 0.0f, 0.99531f}};
  for (const Case& c : cases) {
    float g = -1.0f, l = -1.0f;
    Calc_Voigt_Breadths(1.0f, c.eta, g, l);
    EXPECT_NEAR(g, c.gaussian, 2e-5f) << "eta " << c.eta;
    EXPECT_NEAR(l, c.lorentzian, 2e-5f) << "eta " << c.eta;
    EXPECT_GE(g, 0.0f);
  }
  float g = 0.0f, l = 0.0f;
  Calc_Voigt_Breadths(0.3f, 0.5f, g, l);  // breadths scale with the FWHM
  EXPECT_NEAR(g, 0.3f * 0.73746f, 2e-5f);
  EXPECT_NEAR(l, 0.3f * 0.43591f, 2e-5f);
}

// The asymmetric pseudo-Voigt of one reflection and set-up variant at a point, as the sweep
// calls it: with the points ahead and the reflection's kept results, or alone.
struct Axial_Call {
  int k, variant;
  float two_theta0, eta, fwhm, sl, dl;
  bool value_only;
};
struct Shape_Results {
  float value, d_t, d_h, d_eta, d_sl, d_dl;
};

Shape_Results asymmetric_shape(const Axial_Call& c, float x, std::span<const float> ahead, bool together) {
  Profile_Point_State_Type& s = Profile_Point_State;
  s.Asym_On = true;
  s.Asym_Mode = 0;
  s.T_Refl = c.two_theta0;
  s.SL_Eff = c.sl;
  s.DL_Eff = c.dl;
  s.Fwhm = c.fwhm;
  s.X_Point = x;
  s.Value_Only = c.value_only;
  // Left as they are by the value alone.
  s.dOmega_dT = s.dOmega_dH = s.dOmega_dEta = s.dOmega_dSL = s.dOmega_dDL = -7.0f;
  if (together) {
    Use_Reflection_Axial_Setup(c.k, c.variant);
    s.Points_Ahead = ahead;
  } else {
    s.Axial_Setup = nullptr;
    s.Axial_Batch = nullptr;
    s.Points_Ahead = {};
  }
  Shape_Results r{};
  r.value = Asymmetric_PV_Shape(c.eta);
  r = {r.value, s.dOmega_dT, s.dOmega_dH, s.dOmega_dEta, s.dOmega_dSL, s.dOmega_dDL};
  s.Axial_Setup = nullptr;
  s.Axial_Batch = nullptr;
  s.Points_Ahead = {};
  s.Value_Only = false;
  return r;
}

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

TEST(PeakShapes, AsymmetricShapeWithThePointsAheadGivesThePointByPointBits) {
  // A sweep over 21 points: overlapping reflections, the value alone at shifted widths (the
  // central differences), a mixing that changes from one point on, a reflection met only at some
  // points, one whose kept results share a slot of the table with another's, one in the
  // symmetric band about 90 degrees, and points ahead that do not start at the point.
  std::vector<float> xs;
  for (int i = 0; i <= 20; ++i) xs.push_back(29.6f + 0.04f * i);
  const std::vector<Axial_Call> calls = {
      {1, 0, 30.0f, 0.4f, 0.08f, 0.023f, 0.018f, false}, {1, 1, 30.0f, 0.4f, 0.08f, 0.0236f, 0.018f, true},
      {1, 2, 30.0f, 0.4f, 0.08f, 0.0224f, 0.018f, true}, {2, 0, 30.2f, 0.6f, 0.1f, 0.023f, 0.0f, false},
      {820, 1, 29.9f, 0.3f, 0.07f, 0.03f, 0.01f, false}, {3, 0, 90.1f, 0.5f, 0.2f, 0.023f, 0.018f, false}};
  for (std::size_t i = 0; i < xs.size(); ++i) {
    for (std::size_t c = 0; c < calls.size(); ++c) {
      Axial_Call call = calls[c];
      if (call.k == 1 && i >= 9) call.eta = 0.45f;
      if (call.k == 2 && i % 5 == 2) continue;
      SCOPED_TRACE(testing::Message() << "point " << i << ", reflection " << call.k << " variant " << call.variant);
      std::span<const float> ahead(xs.data() + i, xs.size() - i);
      if (call.k == 820 && i == 11) ahead = ahead.subspan(1);
      const Shape_Results alone = asymmetric_shape(call, xs[i], {}, false);
      const Shape_Results together = asymmetric_shape(call, xs[i], ahead, true);
      EXPECT_EQ(bits(together.value), bits(alone.value));
      EXPECT_EQ(bits(together.d_t), bits(alone.d_t));
      EXPECT_EQ(bits(together.d_h), bits(alone.d_h));
      EXPECT_EQ(bits(together.d_eta), bits(alone.d_eta));
      EXPECT_EQ(bits(together.d_sl), bits(alone.d_sl));
      EXPECT_EQ(bits(together.d_dl), bits(alone.d_dl));
    }
  }
  // Reflection 2 was taken at points 0 to 7, 8 to 15 and 16 to 20 together, skipping those it
  // does not reach; reflection 820 (variant 1) shares the slot of reflection 1 (variant 0), so
  // that each takes its point alone.
  const Axial_Point_Batch& kept = Reflection_Axial_Batch(2, 0);
  EXPECT_EQ(kept.count, 5);
  EXPECT_EQ(bits(kept.x[0]), bits(xs[16]));
  EXPECT_EQ(kept.next, 5);
  EXPECT_EQ(&Reflection_Axial_Batch(820, 1), &Reflection_Axial_Batch(1, 0));
}

TEST(PeakShapes, AsymmetricValuesOverAWindowGiveThePointByPointBits) {
  // Windows shorter than, as long as and longer than the lanes, divergence on and off, the
  // symmetric band about 90 degrees, D_L below the half-sum limit, a reflection whose kept
  // set-up holds a key within 1e-6 of the new one (a nearby key must not serve it), and one
  // whose kept set-up's table holds a rule of fewer abscissae than its new key's (reflection 8
  // at 12 degrees after 120).
  struct Window_Case {
    int k, points;
    float two_theta0, eta, fwhm, sl, dl;
    bool asym_on;
  };
  const std::vector<Window_Case> cases = {
      {5, 1, 30.0f, 0.4f, 0.08f, 0.023f, 0.018f, true},    {5, 7, 30.0f, 0.4f, 0.08f, 0.023f, 0.018f, true},
      {6, 8, 45.0f, 0.7f, 0.12f, 0.03f, 0.0f, true},       {7, 9, 12.0f, 0.2f, 0.05f, 0.04f, 0.02f, true},
      {8, 37, 120.0f, 0.5f, 0.3f, 0.02f, 0.015f, true},    {9, 20, 90.2f, 0.5f, 0.2f, 0.023f, 0.018f, true},
      {10, 15, 30.0f, 0.4f, 0.08f, 0.023f, 0.018f, false}, {5, 12, 30.0f, 0.4f, 0.08f, 0.0230001f, 0.018f, true},
      {8, 9, 12.0f, 0.2f, 0.05f, 0.04f, 0.02f, true}};
  Profile_Point_State_Type& s = Profile_Point_State;
  for (const Window_Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reflection " << c.k << ", " << c.points << " points at " << c.two_theta0);
    std::vector<float> xs;
    for (int i = 0; i < c.points; ++i) xs.push_back(c.two_theta0 - 0.3f + 0.6f * i / std::max(c.points - 1, 1));
    s.Asym_On = c.asym_on;
    s.Asym_Mode = 0;
    s.T_Refl = c.two_theta0;
    s.SL_Eff = c.sl;
    s.DL_Eff = c.dl;
    s.Fwhm = c.fwhm;
    std::vector<float> values(xs.size(), -1.0f);
    const int storage_before = Reflection_Axial_Setup(c.k, 0).table_floats;
    Asymmetric_PV_Values(c.k, c.eta, xs, values);
    for (std::size_t i = 0; i < xs.size(); ++i) {
      s.X_Point = xs[i];
      s.Value_Only = true;
      s.Axial_Setup = nullptr;
      s.Axial_Batch = nullptr;
      s.Points_Ahead = {};
      EXPECT_EQ(bits(values[i]), bits(Asymmetric_PV_Shape(c.eta))) << "point " << i;
    }
    s.Value_Only = false;
    // The reflection's own set-up now holds this key exactly.
    if (c.asym_on && std::fabs(c.two_theta0 - 90.0f) >= 0.4f) {
      const quellix::profiles::Axial_Asymmetry_Setup& setup = Reflection_Axial_Setup(c.k, 0);
      EXPECT_EQ(bits(setup.asym1), bits(c.sl));
      EXPECT_EQ(bits(setup.two_theta0), bits(c.two_theta0));
      // Its table takes the storage its rule needs, not that of the largest rule: kept where the
      // storage it had holds the rule, else new storage, at least twice the old.
      const int floats = quellix::profiles::Axial_Asymmetry_Table_Floats(c.two_theta0, c.sl, c.dl, c.dl < 1.0e-6f);
      EXPECT_EQ(floats, 5 * setup.abscissae);
      const int expected = floats <= storage_before ? storage_before
                                                    : std::min(std::max(floats, 2 * storage_before),
                                                               quellix::profiles::Axial_Table_Floats_Max);
      EXPECT_EQ(setup.table_floats, expected);
    }
  }
}

}  // namespace
}  // namespace tarnvale
