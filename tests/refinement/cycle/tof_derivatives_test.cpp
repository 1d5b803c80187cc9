// Time-of-flight reflections and point sums: every parameter kind's derivative of the point value
// against central differences, the peak centres of the diffractometer constants, and the
// coefficients and phase types that cannot be computed.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cycle/phase_r_factors.h"
#include "cycle/reflection_order.h"
#include "metrics/cell.h"
#include "messages/message_boxes.h"
#include "profiles/tof_moderator.h"
#include "profiles/tof_profiles.h"
#include "base/screen_messages.h"
#include "system/format_engine.h"
#include "tof_cycle_fixture.h"
#include "driver/cycle_records.h"

namespace tarnvale {
namespace {

using testing::Item;

float Point_Value(int i) {
  Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1);
  testing::Compute_TOF_Reflections();
  const float x = Pattern_Arrays.TXV(i, 1);
  const Point_Reflections e = Pattern_Arrays.KR(i, 1);
  Calc_Profile_Points_TOF(The_Sweep_Records(), i, 1, x, e.First == 0 ? 0 : 1, e.Last);
  return Pattern_Arrays.YC(i, 1) + Get_Background_Value(PCR_Patterns, Background_Modes, Pattern_Arrays, i, 1);
}

// How far the centre of the reflection nearest to point i moves when the item moves by +-s
// (half the full movement).
double Centre_Move(const Item& it, float s, int i) {
  const float x = Pattern_Arrays.TXV(i, 1);
  const int nr = PCR.Phase_Pattern_Count[1][1];
  const int maxo = Run_Dimensions.MaxOVERL;
  int nearest = 1;
  for (int k = 1; k <= nr; ++k)
    if (std::fabs(TOF_Slot(TOF_Ring, k, maxo).T - x) < std::fabs(TOF_Slot(TOF_Ring, nearest, maxo).T - x)) nearest = k;
  const float v0 = testing::Value_Of(it);
  int g = 0, l = 0;
  testing::Set_Item_Value(it, v0 + s);
  Calc_Reflection_Params_TOF(The_Sweep_Records(), nearest, 1, g, l);
  const double up = TOF_Slot(TOF_Ring, nearest, maxo).T;
  testing::Set_Item_Value(it, v0 - s);
  Calc_Reflection_Params_TOF(The_Sweep_Records(), nearest, 1, g, l);
  const double down = TOF_Slot(TOF_Ring, nearest, maxo).T;
  testing::Set_Item_Value(it, v0);
  Calc_Reflection_Params_TOF(The_Sweep_Records(), nearest, 1, g, l);
  return 0.5 * std::fabs(up - down);
}

struct Profile_Case {
  std::string name;
  int nprof;
  std::vector<Item> items;
  bool microstructure = false;
  bool gaussian = false;   // no Lorentzian width
  bool layered = false;    // stacking along c, and every reflection with its own special block
  int nba = 0;             // a signed background kind other than the polynomial
  float kappa = 0.0f;      // profile 13: a moderator parameter other than the fixture's
  bool real_bank = false;  // the rise, decay and Gaussian terms of a real high-resolution bank
};

// A high-resolution bank's constants, as its instrument file gives them: alph1 4, beta0 0.001,
// beta1 3.63, Sig-2 403.35, Sig-1 10. beta times the Gaussian width runs from about 17 at the
// longest d to 130 at the shortest, and alpha times it from 60 to 170: exp((beta sigma)^2 / 2)
// is far beyond the range of a double for most reflections.
void Set_Real_Bank() {
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.PAR(14, 1) = 0.0f;    // Alpha0
  ph.PAR(36, 1) = 4.0f;    // Alpha1
  ph.PAR(35, 1) = 0.001f;  // Beta0
  ph.PAR(37, 1) = 3.63f;   // Beta1
  ph.PAR(3, 1) = 403.35f;  // Sig-2
  ph.PAR(4, 1) = 10.0f;    // Sig-1
  ph.PAR(5, 1) = 0.0f;     // Sig-0
}

// Cubic harmonic strain (model 14), quadratic size (model 30) and the Laue class m-3m.
void Set_Microstructure() {
  PCR_Phase_Type& ph = PCR_Phases[1];
  const float a = testing::Cubic_A;
  quellix::metrics::Set_Cell_From_Parameters(quellix::Vec3f{a, a, a}, quellix::Vec3f{90.0f, 90.0f, 90.0f},
                                             ph.Phase_Cell, "A");
  ph.Phase_Cell_Set = true;
  for (int i = 1; i <= 3; ++i) ph.Cell_Pattern(i, 1) = a;
  for (int i = 4; i <= 6; ++i) ph.Cell_Pattern(i, 1) = 90.0f;
  ph.Magnetic.Laue = 14;
  ph.Str = 1;
  ph.Strain_Model = 14;
  ph.PAR(18, 1) = 20.0f;
  ph.PAR(19, 1) = -6.0f;
  ph.PAR(33, 1) = 0.3f;  // LorStr
  ph.Size_Model = 30;
  for (int i = 0; i < 6; ++i) ph.PAR(51 + i, 1) = 0.3f * (1.0f + 0.2f * static_cast<float>(i));
  ph.ModS = 114;
  ph.PAR(64, 1) = 0.4f;
  ph.PAR(70, 1) = -0.05f;
}

// Layers stacked along c (the layer term widens hk-reflections), and a special block
// DHG2 DHLo Shft DUS1 DYG2 (slots 98..102) for every reflection.
void Set_Layers_And_Special_Blocks() {
  PCR_Phase_Type& ph = PCR_Phases[1];
  const float a = testing::Cubic_A;
  // The stacking period (only the layer term reads the phase's cell here): 200 angstrom, so that
  // the layer term widens the peaks by a few microseconds.
  quellix::metrics::Set_Cell_From_Parameters(quellix::Vec3f{a, a, 200.0f}, quellix::Vec3f{90.0f, 90.0f, 90.0f},
                                             ph.Phase_Cell, "A");
  ph.Layer_Axis = 3;
  const float block[5] = {3.0f, 0.4f, 1.5f, 2.0f, 0.3f};
  for (int j = 0; j < 5; ++j) ph.PAR(98 + j, 1) = block[j];
  for (int k = 1; k <= PCR.Phase_Pattern_Count[1][1]; ++k) {
    Refl_Arrays.SPEC_REF(k, 1) = 1;
    Refl_Arrays.ICOD(k, 1) = 98 - ph.PAR_Last_Used;  // the first block follows the last used slot
  }
}

const float Cell_Step = 2.5e-5f;

std::vector<Item> Common_Items() {
  return {{"Scale", false, 1},
          {"Zero", true, 1, 1.0f},
          {"Dtt1", true, 2, 1.0f},
          {"Sig-2", false, 3},
          {"Sig-1", false, 4},
          {"Sig-0", false, 5},
          {"G-Size", false, 34, 0.3f},
          {"Gam-2", false, 46},
          {"Gam-1", false, 47},
          {"Gam-0", false, 48},
          {"LStr", false, 49, 0.05f},
          {"Cell_A", false, 6, Cell_Step},
          {"Cell_C", false, 8, Cell_Step},
          {"Bck_0", true, 14},
          {"Bck_1", true, 15}};
}

std::vector<Item> With(std::vector<Item> a, const std::vector<Item>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<Item> Exponential_Items = {
    {"Alpha0", false, 14}, {"Alpha1", false, 36}, {"Beta0", false, 35}, {"Beta1", false, 37}};

// Every refinable term of the time-of-flight shape: the rise and decay constants and the
// Gaussian and Lorentzian widths.
const std::vector<Item> Shape_Items = {
    {"Alpha0", false, 14}, {"Alpha1", false, 36}, {"Beta0", false, 35}, {"Beta1", false, 37}, {"Sig-2", false, 3},
    {"Sig-1", false, 4},   {"Sig-0", false, 5},   {"Gam-2", false, 46}, {"Gam-1", false, 47}, {"Gam-0", false, 48}};

class TOF_Derivatives : public ::testing::TestWithParam<Profile_Case> {};

TEST_P(TOF_Derivatives, AgreeWithCentralDifferencesOfThePointValue) {
  const Profile_Case& pc = GetParam();
  testing::Make_TOF_Run(pc.nprof);
  if (pc.microstructure) Set_Microstructure();
  if (pc.layered) Set_Layers_And_Special_Blocks();
  if (pc.kappa > 0.0f) PCR_Phases[1].PAR(37, 1) = pc.kappa;
  if (pc.real_bank) Set_Real_Bank();
  if (pc.nba != 0) {
    // Cosine series (-4) or the polynomial with damped sines of the amorphous part (-1).
    PCR_Pattern_Type& pat = PCR_Patterns[1];
    pat.Nba = std::abs(pc.nba);
    pat.Nba_Sign = pc.nba < 0 ? -1 : 1;
    for (int j = 1; j <= 8; ++j) pat.GLB[13 + j] = 120.0f / static_cast<float>(j * j);
    pat.GLB[26] = 30.0f;  // A_1
    pat.GLB[27] = 12.0f;  // A_2
    pat.GLB[32] = 2.4f;   // R_1
    pat.GLB[33] = 3.9f;   // R_2
  }
  if (pc.gaussian) {
    PCR_Phases[1].PAR(46, 1) = PCR_Phases[1].PAR(47, 1) = 0.0f;
    PCR_Phases[1].PAR(48, 1) = 0.0005f;
  }
  testing::Refine(pc.items);
  Set_Background_Flags(PCR_Patterns, Background_Modes, 1);
  Prepare_TOF_Ring(TOF_Ring, Run_Dimensions, PCR);
  Point_Deriv.Bind(Refined_Params.DERIV.data(), Run_Dimensions.MaxPARAM);
  Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1);
  testing::Compute_TOF_Reflections();
  Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                    PCR_Patterns[1].NPTS);

  // Points on both flanks and on the decaying tail of short, middle and long d reflections.
  const int nr = PCR.Phase_Pattern_Count[1][1];
  const std::vector<int> points =
      testing::Points_Around({1, nr / 2, nr - 1, nr}, {-1.3f, -0.45f, 0.35f, 1.1f, 2.6f},
                             [](int k) { return TOF_Slot(TOF_Ring, k, Run_Dimensions.MaxOVERL).T; });
  ASSERT_GE(points.size(), 15u);
  const auto tolerance = [&pc](const testing::Difference_Sample& d) {
    const Item& it = d.item;
    // A Gaussian case's Lorentzian width (Gam-0 0.0005) lies below the 0.001 under which the
    // peak is taken as Gaussian: the value does not move with it there, and its derivative is the
    // limit at zero width, which the one-sided differences of
    // ALorentzianWidthOfZeroHasItsLimitDerivative check. Refined, it still takes the points
    // through the Lorentzian part, whose eta 0 must leave the other derivatives as they are.
    if (pc.gaussian && !it.global && it.slot == 48) return -1.0;
    // Single-precision sums: the rounding of the value over the step. (The steps of the
    // position-type parameters move a centre near 1e4 microseconds by a few microseconds, many
    // units of its last place.)
    const double noise = 1.0e-6 * d.value / d.step;
    // A centre near 1e4 microseconds moves in steps of its last place: over the half step the
    // nearest centre moves by m, the difference carries a relative error of about ulp/m.
    double rounding = 0.0;
    if ((it.global && it.slot <= 8) || (!it.global && it.slot >= 6 && it.slot <= 11)) {
      const double m = Centre_Move(it, 0.5f * d.step, d.point);
      if (m > 0.0) rounding = 2.0 * 1.2e-7 * Pattern_Arrays.TXV(d.point, 1) / m * std::fabs(d.numeric);
    }
    return 1.0e-3 * std::fabs(d.numeric) + noise + rounding + 1.0e-6;
  };
  testing::Check_Point_Derivatives(pc.items, points, Point_Value, testing::Set_Item_Value, tolerance, pc.name);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, TOF_Derivatives,
    ::testing::Values(
        Profile_Case{"PseudoVoigt7", 7, With(Common_Items(), {{"Dtt2", true, 3, 1.5f}})},
        Profile_Case{"BackToBack9", 9, With(With(Common_Items(), Exponential_Items), {{"Dtt2", true, 3, 1.5f}})},
        Profile_Case{"BackToBack9Gaussian", 9,
                     With(Exponential_Items, {{"Scale", false, 1},
                                              {"Zero", true, 1, 1.0f},
                                              {"Sig-1", false, 4},
                                              {"Cell_A", false, 6, Cell_Step},
                                              {"Gam-0", false, 48, 1.0e-4f}}),
                     false, true},
        Profile_Case{"Moderator13", 13, With(With(Common_Items(), Exponential_Items), {{"Dtt2", true, 3, 1.5f}})},
        Profile_Case{"TwoRegimes10", 10,
                     With(With(Common_Items(), Exponential_Items), {{"Zerot", true, 4, 1.0f},
                                                                    {"Dtt1t", true, 5, 1.0f},
                                                                    {"Dtt2t", true, 6, 1.0f},
                                                                    {"x-cross", true, 7, 0.015f},
                                                                    {"Width", true, 8, 0.08f},
                                                                    {"Alph0t", false, 60},
                                                                    {"Beta0t", false, 61},
                                                                    {"Alph1t", false, 62},
                                                                    {"Beta1t", false, 63}})},
        Profile_Case{"Microstructure9",
                     9,
                     {{"Str1", false, 18},
                      {"Str2", false, 19},
                      {"LorStr", false, 33},
                      {"Size1", false, 51},
                      {"Size4", false, 54},
                      {"Shf1", false, 64, 0.01f}},
                     true},
        // A small Kappa: the pulse's mixing ratio moves with d, and so with the cell.
        Profile_Case{"Moderator13SmallKappa",
                     13,
                     {{"Cell_A", false, 6, Cell_Step}, {"Cell_C", false, 8, Cell_Step}, {"Kappa", false, 37}},
                     false,
                     false,
                     false,
                     0,
                     8.0f},
        Profile_Case{"CosineBackground9",
                     9,
                     {{"Scale", false, 1}, {"Bck_0", true, 14}, {"Bck_2", true, 16}, {"Bck_5", true, 19}},
                     false,
                     false,
                     false,
                     -4},
        Profile_Case{"DampedSineBackground9",
                     9,
                     {{"Bck_0", true, 14},
                      {"Bck_3", true, 17},
                      {"A_1", true, 26},
                      {"A_2", true, 27},
                      {"R_1", true, 32, 2.0e-3f},
                      {"R_2", true, 33, 2.0e-3f}},
                     false,
                     false,
                     false,
                     -1},
        Profile_Case{"RealBank9", 9,
                     With(Shape_Items, {{"Scale", false, 1}, {"Zero", true, 1, 1.0f}, {"Cell_A", false, 6, Cell_Step}}),
                     false, false, false, 0, 0.0f, true},
        Profile_Case{"RealBank9Gaussian", 9,
                     With(Exponential_Items, {{"Sig-2", false, 3}, {"Sig-1", false, 4}, {"Gam-0", false, 48, 1.0e-4f}}),
                     false, true, false, 0, 0.0f, true},
        Profile_Case{"LayersAndSpecialBlocks13",
                     13,
                     {{"Dtt1", true, 2, 1.0f},
                      {"Cell_C", false, 8, Cell_Step},
                      {"DHG2", false, 98},
                      {"DHLo", false, 99},
                      {"Shft", false, 100, 1.0f},
                      {"DUS1", false, 101},
                      {"DYG2", false, 102}},
                     false,
                     false,
                     true}),
    [](const ::testing::TestParamInfo<Profile_Case>& info) { return info.param.name; });

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

// Peak centres of the diffractometer constants: T = Zero + Dtt1 d + Dtt2 d^2 for profiles 7, 9
// and 13 (the stored position leaving out Zero and the Dtt2 term), and for profile 10 the
// epithermal line at short d, the thermal one at long d, their mean at 1/d = x-cross.
TEST(TOF_Reflections, CentresFollowTheDiffractometerConstants) {
  for (int nprof : {7, 9, 13}) {
    testing::Make_TOF_Run(nprof);
    const PCR_Pattern_Type& pat = PCR_Patterns[1];
    const int nr = PCR.Phase_Pattern_Count[1][1];
    for (int k = 1; k <= nr; ++k) {
      const double d = Refl_Arrays.REFS(k, 4, 1);
      const double t = pat.GLB[1] + pat.Dtt1_Total * d + pat.Dtt2_Total * d * d;
      EXPECT_NEAR(TOF_Slot(TOF_Ring, k, Run_Dimensions.MaxOVERL).T, t, 2.0e-6 * t) << nprof << " " << k;
      EXPECT_NEAR(Refl_Arrays.REFS(k, 2, 1), pat.Dtt1_Total * d, 2.0e-6 * t) << nprof << " " << k;
    }
  }
  testing::Make_TOF_Run(10);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  auto centre_at = [&](float d) {
    // One reflection of the given d: its cell coefficient from h00.
    PCR_Phases[1].PAR(6, 1) = 1.0f / (d * d);
    std::int32_t code = 0;
    Make_Reflection_Code(1, 0, 0, 1, 1, code);
    Refl_Arrays.IREFS(1, 1) = code;
    int g = 0, l = 0;
    Calc_Reflection_Params_TOF(The_Sweep_Records(), 1, 1, g, l);
    return static_cast<double>(TOF_Slot(TOF_Ring, 1, Run_Dimensions.MaxOVERL).T);
  };
  const double dc = 1.0 / pat.GLB[7];
  auto epithermal = [&](double d) { return pat.GLB[1] + pat.Dtt1_Total * d; };
  auto thermal = [&](double d) { return pat.GLB[4] + pat.Dtt1t_Total * d - pat.Dtt2t_Total / d; };
  EXPECT_NEAR(centre_at(0.4f), epithermal(0.4), 1.0e-2);
  EXPECT_NEAR(centre_at(4.0f), thermal(4.0), 1.0e-2);
  EXPECT_NEAR(centre_at(static_cast<float>(dc)), 0.5 * (epithermal(dc) + thermal(dc)), 2.0e-2);
}

// With a real high-resolution bank's constants every peak keeps the whole intensity the listing
// gives its reflection: the point sums over each reflection alone add up to its Icalc, where
// exp((beta sigma)^2 / 2) alone would leave the range of a double.
TEST(TOF_Reflections, EveryPeakOfAHighResolutionBankHoldsItsIntensity) {
  testing::Make_TOF_Run(9);
  Set_Real_Bank();
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.PAR(46, 1) = ph.PAR(47, 1) = ph.PAR(48, 1) = 0.0f;  // no Lorentzian width
  testing::Refine({});
  Prepare_TOF_Ring(TOF_Ring, Run_Dimensions, PCR);
  testing::Compute_TOF_Reflections();
  const PCR_Pattern_Type& pat = PCR_Patterns[1];
  Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                    pat.NPTS);
  const int nr = PCR.Phase_Pattern_Count[1][1];
  std::vector<float> ff(static_cast<std::size_t>(nr) + 1);
  for (int k = 1; k <= nr; ++k) ff[k] = Refl_Arrays.FF(k, 1);
  int checked = 0;
  for (int k = 1; k <= nr; ++k) {
    for (int j = 1; j <= nr; ++j) Refl_Arrays.FF(j, 1) = j == k ? ff[j] : 0.0f;
    testing::Compute_TOF_Reflections();
    const float t = TOF_Slot(TOF_Ring, k, Run_Dimensions.MaxOVERL).T;
    const float s = std::sqrt(Refl_Arrays.HALFG(k, 1));
    const float alpha = Refl_Arrays.REFS(k, 5, 1), beta = Refl_Arrays.REFS(k, 6, 1);
    if (t - 12.0f * s - 30.0f / alpha < pat.Thmin || t + 12.0f * s + 30.0f / beta > pat.Thmax) continue;
    double area = 0.0;
    for (int i = 1; i <= pat.NPTS; ++i) {
      const Point_Reflections e = Pattern_Arrays.KR(i, 1);
      Calc_Profile_Points_TOF(The_Sweep_Records(), i, 1, Pattern_Arrays.TXV(i, 1), e.First == 0 ? 0 : 1, e.Last);
      area += Pattern_Arrays.YC(i, 1) * pat.Step;
    }
    const float icalc =
        Final_Reflection_Intensities(1, 1, k, PCR_Phases, Refl_Arrays, Pattern_Arrays, Run_Dimensions).Icalc;
    ASSERT_GT(icalc, 0.0f);
    EXPECT_NEAR(area / icalc, 1.0, 1.0e-4)
        << "reflection " << k << " d " << Refl_Arrays.REFS(k, 4, 1) << " beta sigma " << beta * s;
    ++checked;
  }
  EXPECT_GT(checked, nr / 2);
  for (int k = 1; k <= nr; ++k) Refl_Arrays.FF(k, 1) = ff[k];
}

// A Lorentzian width of zero (as an instrument file of Gaussian peaks gives it) refines: the
// derivative by each term of the width is its limit at zero width, the one-sided difference
// towards positive widths (where the peak is no longer Gaussian), for every shape that has a
// Lorentzian part.
TEST(TOF_Reflections, ALorentzianWidthOfZeroHasItsLimitDerivative) {
  for (int nprof : {7, 9, 10, 13}) {
    SCOPED_TRACE(nprof);
    testing::Make_TOF_Run(nprof);
    PCR_Phase_Type& ph = PCR_Phases[1];
    ph.PAR(46, 1) = ph.PAR(47, 1) = ph.PAR(48, 1) = 0.0f;
    const std::vector<Item> items = {{"Gam-2", false, 46}, {"Gam-1", false, 47}, {"Gam-0", false, 48}};
    testing::Refine(items);
    Set_Background_Flags(PCR_Patterns, Background_Modes, 1);
    Prepare_TOF_Ring(TOF_Ring, Run_Dimensions, PCR);
    Point_Deriv.Bind(Refined_Params.DERIV.data(), Run_Dimensions.MaxPARAM);
    Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1);
    testing::Compute_TOF_Reflections();
    Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                      PCR_Patterns[1].NPTS);
    const int nr = PCR.Phase_Pattern_Count[1][1];
    const std::vector<int> points =
        testing::Points_Around({1, nr / 2, nr}, {-1.0f, -0.3f, 0.0f, 0.4f, 1.2f, 3.0f},
                               [](int k) { return TOF_Slot(TOF_Ring, k, Run_Dimensions.MaxOVERL).T; });
    ASSERT_GE(points.size(), 12u);
    int checked = 0;
    for (std::size_t q = 1; q <= items.size(); ++q) {
      // Steps that widen the Lorentzian to a fraction of a microsecond, well beyond the 0.001
      // below which the peak is taken as Gaussian.
      const float h = items[q - 1].slot == 46 ? 0.1f : items[q - 1].slot == 47 ? 0.2f : 0.3f;
      float& v = testing::Value_Of(items[q - 1]);
      for (int i : points) {
        const double v0 = Point_Value(i);
        const float analytic = Refined_Params.DERIV[static_cast<std::int64_t>(q)];
        auto forward = [&](float s) {
          v = s;
          const double up = Point_Value(i);
          v = 0.0f;
          return (up - v0) / s;
        };
        const double limit = 2.0 * forward(0.5f * h) - forward(h);
        EXPECT_NEAR(analytic, limit, 2.0e-2 * std::fabs(limit) + 4.0e-7 * v0 / h)
            << items[q - 1].name << " point " << i;
        checked += std::fabs(limit) > 1.0e-3 * v0 / h;
      }
    }
    EXPECT_GT(checked, 12) << "the width moves the points";
  }
}

// A negative variance or Lorentzian width is replaced by 1e-10 and raises its flag; a phase type
// without a time-of-flight structure factor gets F2 = 0.
TEST(TOF_Reflections, NegativeWidthsAndMissingStructureFactorsGiveSafeValues) {
  testing::Make_TOF_Run(9);
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.PAR(4, 1) = -200.0f;
  ph.PAR(48, 1) = -50.0f;
  int g = 0, l = 0;
  Calc_Reflection_Params_TOF(The_Sweep_Records(), 1, 1, g, l);
  EXPECT_EQ(g, -1);
  EXPECT_EQ(l, -1);
  EXPECT_FLOAT_EQ(Refl_Arrays.HALFG(1, 1), 1.0e-10f);
  EXPECT_FLOAT_EQ(Refl_Arrays.HALFL(1, 1), 1.0e-10f);
  EXPECT_NEAR(Refl_Arrays.REFS(1, 1, 1), 2.35482e-5f, 1.0e-9f);  // H = HG
  EXPECT_EQ(Refl_Arrays.GAM(1, 1), 0.0f);

  testing::Make_TOF_Run(9);
  PCR_Phases[1].Jbt = 15;
  Refl_Arrays.FF(2, 1) = 777.0f;
  Calc_Reflection_Params_TOF(The_Sweep_Records(), 2, 1, g, l);
  EXPECT_EQ(Refl_Arrays.FF(2, 1), 0.0f);
  EXPECT_EQ(TOF_Slot(TOF_Ring, 2, Run_Dimensions.MaxOVERL).Intensity, 0.0f);
}

// Coefficients whose reciprocal is the rise or decay rate may not vanish.
TEST(TOF_Reflections, ZeroDenominatorsOfTheExponentialCoefficientsStopTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [](int nprof, int slot, float value) {
    quellix::messages::Message_Backend b = quellix::messages::Console_Backend();
    b.Show_Box = [](quellix::messages::Box_Kind, std::string_view, std::string_view text) {
      std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
    };
    quellix::messages::Set_Message_Backend(b);
    testing::Make_TOF_Run(nprof);
    PCR_Phases[1].PAR(slot, 1) = value;
    if (nprof == 13 && slot == 14) PCR_Phases[1].PAR(36, 1) = 0.0f;  // Alpha0 + Alpha1 lambda = 0
    if (nprof == 10) {
      // Both regimes' denominators vanish.
      for (int s : {14, 36, 60, 62, 35, 37, 61, 63}) PCR_Phases[1].PAR(s, 1) = 0.0f;
    }
    int g = 0, l = 0;
    Calc_Reflection_Params_TOF(The_Sweep_Records(), 1, 1, g, l);
  };
  EXPECT_EXIT(run(13, 14, 0.0f), ::testing::ExitedWithCode(1), "Alpha0 \\+ Alpha1\\*lambda is zero");
  EXPECT_EXIT(run(13, 35, 0.0f), ::testing::ExitedWithCode(1), "Beta0 is zero");
  EXPECT_EXIT(run(10, 14, 0.0f), ::testing::ExitedWithCode(1), "Alpha0, Alpha1, Alph0t, Alph1t");
  // Profile 9: a rise or decay coefficient that a refined constant took below zero at some d is
  // named with its value there, not left to make the profile grow without end.
  EXPECT_EXIT(run(9, 36, -3.0f), ::testing::ExitedWithCode(1),
              "The rise coefficient alpha = alph0 \\+ alph1/d of the back-to-back exponentials is not positive for "
              "phase 1 in pattern 1: alpha = -3.8923 at d = 0.7668, alph0 = 0.02, alph1 = -3");
  EXPECT_EXIT(run(9, 35, -0.5f), ::testing::ExitedWithCode(1),
              "The decay coefficient beta = beta0 \\+ beta1/d\\^4 of the back-to-back exponentials is not positive");
}

// Satellites h + k of a propagation vector: the vector's refined components move d, hence the
// centre, widths and exponential coefficients, as a difference of the point value shows.
TEST(TOF_Reflections, PropagationVectorComponentsMoveTheirSatellites) {
  testing::Make_TOF_Run(9);
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Magnetic.Kvec[1] = {0.13f, 0.0f, 0.21f};
  const int nr = PCR.Phase_Pattern_Count[1][1];
  testing::Refine({});
  ph.Magnetic.Kvec_Par[1] = {1.0f, 0.0f, 2.0f};
  ph.Magnetic.Kvec_Code[1] = {1.0f, 0.0f, 1.0f};
  PCR.Num_Refined = 2;
  Set_Background_Flags(PCR_Patterns, Background_Modes, 1);
  Prepare_TOF_Ring(TOF_Ring, Run_Dimensions, PCR);
  Point_Deriv.Bind(Refined_Params.DERIV.data(), Run_Dimensions.MaxPARAM);
  int checked = 0;
  for (int k = 1; k <= nr; k += 6) {
    // One satellite at a time, so that each step suits the one centre that moves.
    for (int j = 1; j <= nr; ++j) Refl_Arrays.IHKL(j, 1) = j == k ? 1 : 0;
    testing::Compute_TOF_Reflections();
    Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                      PCR_Patterns[1].NPTS);
    const float t = TOF_Slot(TOF_Ring, k, Run_Dimensions.MaxOVERL).T, h = Refl_Arrays.REFS(k, 1, 1);
    for (float f : {-0.8f, 0.5f, 1.5f}) {
      const int i = static_cast<int>(std::lround((t + f * h - PCR_Patterns[1].Thmin) / PCR_Patterns[1].Step)) + 1;
      if (i < 1 || i > PCR_Patterns[1].NPTS) continue;
      for (int c : {0, 2}) {
        Point_Value(i);
        const float analytic = Refined_Params.DERIV[c == 0 ? 1 : 2];
        float& v = ph.Magnetic.Kvec[1][c];
        const float v0 = v;
        auto diff = [&](float s) {
          v = v0 + s;
          const double up = Point_Value(i);
          v = v0 - s;
          const double down = Point_Value(i);
          v = v0;
          return (up - down) / (2.0 * s);
        };
        // A step that moves the satellite's centre, near 1e4 microseconds, by 0.6 of them:
        // many units of its last place, a small part of its width.
        int g = 0, l = 0;
        auto centre_at = [&](float value) {
          v = value;
          Calc_Reflection_Params_TOF(The_Sweep_Records(), k, 1, g, l);
          v = v0;
          return static_cast<double>(TOF_Slot(TOF_Ring, k, Run_Dimensions.MaxOVERL).T);
        };
        const double rate = std::fabs(centre_at(v0 + 0.01f) - centre_at(v0 - 0.01f)) / 0.02;
        if (!(rate > 10.0)) continue;  // a component that hardly moves this satellite
        const float step = static_cast<float>(0.6 / rate);
        const double numeric = (4.0 * diff(0.5f * step) - diff(step)) / 3.0;
        const double m = 0.5 * std::fabs(centre_at(v0 + 0.5f * step) - centre_at(v0 - 0.5f * step));
        const double rounding = 2.0 * 1.2e-7 * t / m * std::fabs(numeric);
        EXPECT_NEAR(analytic, numeric,
                    1.0e-3 * std::fabs(numeric) + rounding + 1.0e-5 * std::fabs(Point_Value(i)) / step)
            << "reflection " << k << " point " << i << " component " << c;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 6);
}

// The point windows of the ordering stand around the centres of the profile sum, the working
// Dtt2 (instrumental plus refined) and the instrumental zero included, and the whole two-regime
// position of profile 10: the points just inside either end of a window reach the reflection.
TEST(TOF_Reflections, PointWindowsStandAroundThePeakCentres) {
  for (int nprof : {9, 10}) {
    testing::Make_TOF_Run(nprof);
    PCR_Pattern_Type& pat = PCR_Patterns[1];
    pat.GLB[3] = 0.0f;  // the refined shift; the resolution file's -20 makes the working value
    pat.Dtt2_Total = -20.0f;
    IRF[1].Zero_i = 15.0f;
    testing::Compute_TOF_Reflections();
    Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                      pat.NPTS);
    const int nr = PCR.Phase_Pattern_Count[1][1];
    for (int k = 1; k <= nr; ++k) {
      const float t = TOF_Slot(TOF_Ring, k, Run_Dimensions.MaxOVERL).T, h = Refl_Arrays.REFS(k, 1, 1);
      const float wl = pat.Wdt * (h + 1.3862944f / Refl_Arrays.REFS(k, 5, 1));
      const float wr = pat.Wdt * (h + 1.3862944f / Refl_Arrays.REFS(k, 6, 1));
      for (float x : {t - 0.95f * wl, t + 0.95f * wr}) {
        const int i = static_cast<int>(std::lround((x - pat.Thmin) / pat.Step)) + 1;
        if (i < 1 || i > pat.NPTS) continue;
        const Point_Reflections e = Pattern_Arrays.KR(i, 1);
        EXPECT_TRUE(e.First <= k && k <= e.Last) << "profile " << nprof << " reflection " << k << " point " << i;
      }
    }
  }
}

// The cell moves the widths and the exponential coefficients through d: each entry of the row
// against the difference of the stored value itself (free of the rounding of a large centre).
TEST(TOF_Reflections, CellEntriesFollowTheWidthsAndCoefficients) {
  testing::Make_TOF_Run(10);
  testing::Refine({{"Cell_A", false, 6}});
  Prepare_TOF_Ring(TOF_Ring, Run_Dimensions, PCR);
  const int nr = PCR.Phase_Pattern_Count[1][1];
  float& a = PCR_Phases[1].PAR(6, 1);
  const float a0 = a, h = 2.0e-4f * a0;
  int g = 0, l = 0;
  for (int k = 1; k <= nr; ++k) {
    Calc_Reflection_Params_TOF(The_Sweep_Records(), k, 1, g, l);
    const TOF_Ring_Slot& slot = TOF_Slot(TOF_Ring, k, Run_Dimensions.MaxOVERL);
    double entry[TQ_Count] = {};
    for (const TOF_Derivative_Entry& e : slot.entries)
      if (e.q == 1) entry[e.kind] += e.value / slot.Intensity;
    auto stored = [&](float v) {
      a = v;
      Calc_Reflection_Params_TOF(The_Sweep_Records(), k, 1, g, l);
      a = a0;
      return std::array<double, 4>{Refl_Arrays.HALFG(k, 1), Refl_Arrays.HALFL(k, 1), Refl_Arrays.REFS(k, 5, 1),
                                   Refl_Arrays.REFS(k, 6, 1)};
    };
    const auto up = stored(a0 + h), down = stored(a0 - h);
    const TOF_Quantity kinds[4] = {TQ_Variance, TQ_Gamma, TQ_Alpha, TQ_Beta};
    for (int j = 0; j < 4; ++j) {
      const double numeric = (up[j] - down[j]) / (2.0 * h);
      EXPECT_NEAR(entry[kinds[j]], numeric, 2.0e-3 * std::fabs(numeric) + 1.0e-6 * std::fabs(up[j]) / h)
          << "reflection " << k << " quantity " << j;
    }
  }
}

// The moderator pulse depends on d only through its mixing ratio exp(-81.799/(Kappa lambda^2)),
// lambda = 2 sin(theta_B) d: its derivative by d is that by Kappa times 2 Kappa/d.
TEST(TOF_Reflections, ModeratorPulseSeesDThroughKappaLambdaSquared) {
  namespace qp = quellix::profiles;
  const float bank = 2.0f * std::sin(72.5f / 57.29578f);
  for (bool lorentzian : {false, true}) {
    qp::TOF_Lorentzian_Component = lorentzian;
    for (float d : {0.8f, 1.5f, 2.5f})
      for (float dt : {-6.0f, 0.0f, 5.0f, 25.0f}) {
        const float alpha = 0.3f, beta = 0.04f, H = 12.0f, eta = 0.3f, kappa = 8.0f;
        qp::TOF_Profile_Derivatives_Type der;
        float v = 0.0f;
        qp::Calc_TOF_Moderator_PV_Profile(dt, d, alpha, beta, H, eta, kappa, bank, v, &der);
        const float s = 1.0e-3f * d;
        float vu = 0.0f, vd = 0.0f;
        qp::Calc_TOF_Moderator_PV_Profile(dt, d + s, alpha, beta, H, eta, kappa, bank, vu);
        qp::Calc_TOF_Moderator_PV_Profile(dt, d - s, alpha, beta, H, eta, kappa, bank, vd);
        const double numeric = (static_cast<double>(vu) - vd) / (2.0 * s);
        EXPECT_NEAR(der.kappa * 2.0 * kappa / d, numeric, 2.0e-3 * std::fabs(numeric) + 1.0e-5 * std::fabs(v) / s)
            << "d " << d << " dt " << dt << " lorentzian " << lorentzian;
      }
  }
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

// The reflections of a time-of-flight bank crowd towards the short times (small d): an overlap
// beyond the rings is met at the start of the bank, and besides a smaller WDT the stop names the
// cure there, an excluded region up to the last point that overlaps too much.
TEST(TOF_Reflections, ExcessiveOverlapAtShortTimesNamesTheExcludedRegion) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::Make_TOF_Run(9);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  testing::Compute_TOF_Reflections();
  Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                    pat.NPTS);
  // The reflections of each point as the overlap check counts them: the last point that starts
  // from reflection 1 may have been made to (the first whose first reflection was above 1), and
  // is passed over.
  int forced = 0;
  for (int i = 1; i <= pat.NPTS; ++i)
    if (Pattern_Arrays.KR(i, 1).First == 1) forced = i;
  auto count = [&](int i) {
    const Point_Reflections e = Pattern_Arrays.KR(i, 1);
    return e.First == 0 || Point_Skipped(e) || i == forced ? 0 : e.Last - e.First + 1;
  };
  int widest = 0;
  for (int i = 1; i <= pat.NPTS; ++i) widest = std::max(widest, count(i));
  ASSERT_GT(widest, 4);
  const int limit = widest / 2;
  int last = 0;
  for (int i = 1; i <= pat.NPTS; ++i)
    if (count(i) > limit) last = i;
  ASSERT_LT(Pattern_Arrays.TXV(last, 1), 0.5f * (pat.Thmin + pat.Thmax)) << "the crowd is at short times";
  auto run = [&] {
    quellix::messages::Message_Backend b = quellix::messages::Console_Backend();
    b.Show_Box = [](quellix::messages::Box_Kind, std::string_view, std::string_view text) {
      std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
    };
    quellix::messages::Set_Message_Backend(b);
    Set_Screen_Line_Writer(
        [](std::string_view line) { std::fprintf(stderr, "%.*s\n", int(line.size()), line.data()); });
    Run_Dimensions.MaxOVERL = limit;
    Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                      pat.NPTS);
  };
  const std::string up_to = quellix::system::Write_Format("(f12.2)", Pattern_Arrays.TXV(last, 1));
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(1),
              "Or exclude the short times of flight, where the reflections crowd: an excluded region up to " + up_to +
                  " microseconds");
  Run_Dimensions.MaxOVERL = 200;
}

}  // namespace
}  // namespace tarnvale
