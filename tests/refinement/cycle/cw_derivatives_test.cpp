// Derivatives of the constant-wavelength point value against central differences, for every
// profile shape and every kind of parameter that enters the point sum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "cw_cycle_fixture.h"
#include "driver/cycle_records.h"
#include "metrics/cell.h"
#include "cycle/optimised_modes.h"
#include "cycle/point_normal_equations.h"
#include "cycle/reflection_order.h"

namespace tarnvale {
namespace {

using testing::Item;

// Total calculated value (peaks and background) at point i after the reflections and the
// background are recomputed from the current parameters.
float Point_Value(int i) {
  Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1);
  testing::Compute_Reflections();
  const float x = Pattern_Arrays.TXV(i, 1);
  const Point_Reflections e = Pattern_Arrays.KR(i, 1);
  Calc_Profile_Points_CW(The_Sweep_Records(), i, 1, x, e.First == 0 ? 0 : 1, e.Last);
  return Pattern_Arrays.YC(i, 1) + Get_Background_Value(PCR_Patterns, Background_Modes, Pattern_Arrays, i, 1);
}

struct Profile_Case {
  int nprof;
  std::vector<Item> items;
  float asym_limit;             // 2theta below which the asymmetry factor applies
  bool microstructure = false;  // cubic harmonic strain, quadratic size, quartic shifts
};

// The cubic cell of the fixture as the phase's cell record (Laue class m-3m), with the strain
// (Str 1, model 14), size (model 30) and shift (ModS 114) models and their parameters.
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
  ph.PAR(18, 1) = 0.02f;
  ph.PAR(19, 1) = -0.006f;
  ph.Size_Model = 30;
  for (int i = 0; i < 6; ++i) ph.PAR(51 + i, 1) = 0.3f * (1.0f + 0.2f * static_cast<float>(i));
  ph.ModS = 114;
  ph.PAR(64, 1) = 0.4f;
  ph.PAR(70, 1) = -0.05f;
  ph.PAR(71, 1) = 0.03f;
}

std::vector<Item> Microstructure_Items(bool size) {
  // The shift moves the peak by hundredths of a degree: a step large enough for a position in
  // single precision to move by many units of its last place. (The quartic shift terms grow as
  // h^4 over the list: no one step suits both ends of the pattern, their chain is that of Shf1.)
  std::vector<Item> v = {{"Str1", false, 18}, {"Str2", false, 19}, {"Shf1", false, 64, 0.08f}};
  if (size) {
    v.push_back({"Size1", false, 51});
    v.push_back({"Size4", false, 54});
  }
  return v;
}

std::vector<Item> Common_Items() {
  return {{"Scale", false, 1},   {"U", false, 3},          {"V", false, 4},           {"W", false, 5},
          {"G-Size", false, 34}, {"Zero", true, 1, 4e-3f}, {"SyCos", true, 2, 5e-3f}, {"SySin", true, 3, 5e-3f},
          {"Bck_0", true, 14},   {"Bck_1", true, 15},      {"Bck_9", true, 23},       {"Asym1", false, 14},
          {"Asym2", false, 35},  {"Asym3", false, 36},     {"Asym4", false, 37},      {"Shift-zero", false, 95, 4e-3f}};
}

std::vector<Item> With(std::vector<Item> a, const std::vector<Item>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void Set_Shape_Values(int nprof) {
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.PAR(14, 1) = 0.04f;
  ph.PAR(35, 1) = 0.01f;
  ph.PAR(36, 1) = 0.02f;
  ph.PAR(37, 1) = 0.005f;
  ph.PAR(34, 1) = 0.003f;  // G-Size
  ph.PAR(95, 1) = 0.01f;   // phase zero
  ph.Ph_Shift[1] = 1;
  PCR_Patterns[1].GLB[1] = 0.02f;
  PCR_Patterns[1].GLB[2] = 0.01f;
  PCR_Patterns[1].GLB[3] = -0.01f;
  PCR_Patterns[1].GLB[23] = 3.0f;  // B_10, of 1/x
  switch (nprof) {
    case 4:
      ph.PAR(15, 1) = 0.1f;
      ph.PAR(16, 1) = 0.05f;
      ph.PAR(41, 1) = 0.004f;
      ph.PAR(42, 1) = 0.02f;
      break;
    case 5:
    case 12:
      ph.PAR(15, 1) = 0.002f;
      ph.PAR(33, 1) = 0.1f;
      if (nprof == 12) {
        ph.PAR(41, 1) = 0.03f;
        ph.PAR(42, 1) = 0.02f;
      }
      break;
    case 6:
      ph.PAR(15, 1) = 0.1f;
      ph.PAR(16, 1) = 0.01f;
      break;
    case 7:
      ph.PAR(41, 1) = 0.03f;
      ph.PAR(42, 1) = 0.02f;
      ph.PAR(33, 1) = 0.3f;
      break;
    case 11:
      ph.PAR(15, 1) = 0.002f;
      ph.PAR(33, 1) = 0.1f;
      ph.PAR(50, 1) = 0.001f;
      break;
    default: break;
  }
}

class CW_Derivatives : public ::testing::TestWithParam<Profile_Case> {};

TEST_P(CW_Derivatives, AgreeWithCentralDifferencesOfThePointValue) {
  Profile_Case pc = GetParam();
  pc.nprof %= 100;
  testing::Make_CW_Run(pc.nprof);
  PCR_Patterns[1].AsyLim = pc.asym_limit;
  Set_Shape_Values(pc.nprof);
  if (pc.microstructure) Set_Microstructure();
  testing::Refine(pc.items);
  Set_Background_Flags(PCR_Patterns, Background_Modes, 1);
  Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
  Point_Deriv.Bind(Refined_Params.DERIV.data(), Run_Dimensions.MaxPARAM);
  Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1);
  testing::Compute_Reflections();
  Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                    PCR_Patterns[1].NPTS);

  // Points on both flanks (away from the centre, where a split peak has a kink) of two low-angle
  // (asymmetric) and two high-angle peaks.
  const int nr = PCR.Phase_Pattern_Count[1][1];
  const std::vector<int> points = testing::Points_Around({1, 2, nr - 1, nr}, {-1.3f, -0.45f, 0.35f, 1.1f},
                                                         [](int k) { return CW_Slot(CW_Ring, k).T; });
  const auto tolerance = [&](const testing::Difference_Sample& d) {
    const Item& it = d.item;
    const int i = d.point;
    const double h = d.step;
    // Single-precision sums of values near 1e4: allow the rounding of the difference (the steps
    // are large enough for single-precision positions to move by many units of their last place).
    const double noise = 8.0e-6 * d.value / h;
    // A position held in single precision moves in steps of its last place: the difference of
    // a position-type parameter carries that rounding over the step by which T moves.
    const bool position = (it.global && it.slot <= 3) || (!it.global && it.slot == 95);
    double rounding = 0.0;
    if (position) {
      const double x = Pattern_Arrays.TXV(i, 1);
      const double dtdp = it.global && it.slot == 2   ? std::cos(x / 114.59155)
                          : it.global && it.slot == 3 ? std::sin(x / 57.29578)
                                                      : 1.0;
      rounding = 1.7 * std::fabs(d.numeric) * (x * 6.0e-8) / (0.5 * h * std::max(std::fabs(dtdp), 0.05));
    }
    // Under axial asymmetry (profiles 7 and 12) the shape's derivatives by its position, S_L and
    // D_L come from a quadrature over a range that they hold fixed: 1 % there.
    const bool axial = (pc.nprof == 7 || pc.nprof == 12) && Pattern_Arrays.TXV(i, 1) < pc.asym_limit &&
                       (position || it.slot == 41 || it.slot == 42);
    const double relative = axial ? 1.0e-2 : 1.0e-3;
    // Below 25 degrees the quadrature's value is not smooth enough in S_L and D_L for a
    // difference to check their derivative against.
    if (axial && (it.slot == 41 || it.slot == 42) && Pattern_Arrays.TXV(i, 1) < 25.0f) return -1.0;
    return relative * std::fabs(d.numeric) + noise + rounding + 1.0e-6;
  };
  testing::Check_Point_Derivatives(pc.items, points, Point_Value, testing::Set_Slot, tolerance,
                                   "profile " + std::to_string(pc.nprof));
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, CW_Derivatives,
    ::testing::Values(
        Profile_Case{0, Common_Items(), 45.0f}, Profile_Case{1, Common_Items(), 45.0f},
        Profile_Case{2, Common_Items(), 45.0f}, Profile_Case{3, Common_Items(), 45.0f},
        Profile_Case{
            4,
            With(Common_Items(),
                 {{"Eta", false, 17}, {"X", false, 15}, {"Y", false, 16}, {"Shp1", false, 41}, {"Shp2", false, 42}}),
            45.0f},
        Profile_Case{
            5, With(Common_Items(), {{"Eta", false, 17}, {"X", false, 15}, {"LorStr", false, 33}, {"Bov", false, 2}}),
            45.0f},
        Profile_Case{6, With(Common_Items(), {{"MPears", false, 17}, {"X", false, 15}, {"Y", false, 16}}), 45.0f},
        Profile_Case{7,
                     With(Common_Items(), {{"X", false, 15},
                                           {"Y", false, 16},
                                           {"LorStr", false, 33},
                                           {"S_L", false, 41, 1.5e-3f},
                                           {"D_L", false, 42, 1.0e-3f}}),
                     45.0f},
        Profile_Case{11,
                     With(Common_Items(), {{"Eta", false, 17},
                                           {"X", false, 15},
                                           {"LorStr", false, 33},
                                           {"U-Rght", false, 46},
                                           {"V-Rght", false, 47},
                                           {"W-Rght", false, 48},
                                           {"EtaRght0", false, 49},
                                           {"X-Rght", false, 50}}),
                     45.0f},
        Profile_Case{12,
                     With(Common_Items(), {{"Eta", false, 17},
                                           {"X", false, 15},
                                           {"LorStr", false, 33},
                                           {"S_L", false, 41, 1.5e-3f},
                                           {"D_L", false, 42, 1.0e-3f}}),
                     45.0f},
        Profile_Case{105, With(Microstructure_Items(false), {{"LorStr", false, 33}}), 0.0f, true},
        Profile_Case{107, With(Microstructure_Items(true), {{"LorStr", false, 33}, {"X", false, 15}}), 0.0f, true}),
    [](const ::testing::TestParamInfo<Profile_Case>& info) {
      return "Profile" + std::to_string(info.param.nprof % 100) + (info.param.microstructure ? "Microstructure" : "");
    });

// The block sums take each reflection at all of its points of a block at once: every point's
// calculated value and its terms of the normal equations are the point routine's, bit for bit,
// whatever the size of the blocks.
struct Block_Case {
  std::string name;
  std::vector<Item> items;
  float asym_limit;
  bool asym_coefficients;  // Asym1..4 as Set_Shape_Values leaves them, else 0 and not refined
  std::size_t block;       // points per call
  float wdt = 0.0f;        // the window in FWHM, 0: the fixture's
  // Every row takes 16 more numbers of the intensity and then 16 of the reflection's position, in
  // runs of consecutive numbers as a structure's atoms give them: segments of eight numbers of
  // one quantity.
  bool long_rows = false;
  // Every long row but rows 4, 8, ... enters its fourth extra number twice, the second time as
  // the position and far larger (a later layer of segments): runs of three such rows between
  // rows that enter each number once.
  bool entered_twice = false;
};

std::uint32_t Bits(float v) {
  std::uint32_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

void Set_Up_Block_Case(const Block_Case& c) {
  testing::Make_CW_Run(7);
  PCR_Patterns[1].AsyLim = c.asym_limit;
  if (c.wdt > 0.0f) PCR_Patterns[1].Wdt = c.wdt;
  Set_Shape_Values(7);
  if (!c.asym_coefficients)
    for (int slot : {14, 35, 36, 37}) PCR_Phases[1].PAR(slot, 1) = 0.0f;
  testing::Refine(c.items);
  Set_Background_Flags(PCR_Patterns, Background_Modes, 1);
  Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
  Point_Deriv.Bind(Refined_Params.DERIV.data(), Run_Dimensions.MaxPARAM);
  Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1);
  testing::Compute_Reflections();
  Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                    PCR_Patterns[1].NPTS);
  if (c.long_rows) {
    const int q0 = PCR.Num_Refined;
    for (int k = 1; k <= PCR.Phase_Pattern_Count[1][1]; ++k) {
      CW_Ring_Slot& slot = CW_Slot(CW_Ring, k);
      if (slot.k != k) continue;
      for (int j = 1; j <= 32; ++j)
        slot.entries.push_back({q0 + j, j <= 16 ? Q_Intensity : Q_Refl_Position,
                                slot.Intensity * (0.01f + 0.003f * static_cast<float>(j % 7))});
      if (c.entered_twice && k % 4 != 0) slot.entries.push_back({q0 + 4, Q_Refl_Position, 123.4567f * slot.Intensity});
    }
    PCR.Num_Refined = q0 + 32;
  }
  Pack_CW_Rows(CW_Ring, CW_Row_Layouts, Run_Dimensions, PCR, PCR.Phase_Pattern_Count[1][1]);
}

TEST(CW_Block_Sums, GiveEveryPointThePointRoutinesBits) {
  std::vector<Item> items = With(Common_Items(), {{"X", false, 15}, {"Y", false, 16}, {"LorStr", false, 33}});
  std::vector<Item> without_asym;
  for (const Item& it : items)
    if (it.global || (it.slot != 14 && it.slot != 35 && it.slot != 36 && it.slot != 37)) without_asym.push_back(it);
  const std::vector<Block_Case> cases = {
      {"axial divergence and asymmetry coefficients, blocks of 64", items, 45.0f, true, 64},
      {"axial divergence and asymmetry coefficients, blocks of 7", items, 45.0f, true, 7},
      {"axial divergence alone, every peak", without_asym, 180.0f, false, 64},
      {"symmetric peaks, blocks of 23", without_asym, 0.0f, false, 23},
      {"nothing refined: values only", {}, 180.0f, false, 64},
      // Windows of 30 FWHM, overlapping: points side by side meet different reflections, and a
      // point that takes the rows of some of them does not take those of others.
      {"wide windows", items, 45.0f, true, 64, 30.0f},
      {"long rows", items, 45.0f, true, 64, 0.0f, true},
      {"long rows, wide windows, some numbers entered twice", items, 45.0f, true, 64, 30.0f, true, true},
  };
  for (const Block_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set_Up_Block_Case(c);
    const int nr = PCR.Phase_Pattern_Count[1][1];
    ASSERT_TRUE(CW_Block_Sums_Possible(CW_Ring, PCR_Phases, 1, Calc_Profile_Points_CW, nr));
    const int npts = PCR_Patterns[1].NPTS;
    std::vector<Sweep_Point> list;
    for (int i = 1; i <= npts; ++i) {
      const Point_Reflections e = Pattern_Arrays.KR(i, 1);
      const bool any = e.First != 0 && e.Last != 0;
      list.push_back({i, any ? e.First : 0, any ? e.Last : 0});
    }
    // Point by point.
    Point_Terms_Record one;
    std::vector<float> yc_one(npts + 1), yc_block(npts + 1);
    Point_Record = &one;
    for (const Sweep_Point& e : list) {
      Calc_Profile_Points_CW(The_Sweep_Records(), e.i, 1, Pattern_Arrays.TXV(e.i, 1), e.first, e.last);
      yc_one[e.i] = Pattern_Arrays.YC(e.i, 1);
      Pattern_Arrays.YC(e.i, 1) = -1.0f;
    }
    // By blocks, in the widest form of the row sums and in the eight-lane form.
    for (const bool widest : {true, false}) {
      SCOPED_TRACE(widest ? "the widest row sums" : "the eight-lane row sums");
      Use_Widest_Block_Rows(widest);
      Point_Terms_Record block;
      Point_Record = &block;
      std::vector<float> x;
      for (std::size_t b = 0; b < list.size(); b += c.block) {
        const std::size_t count = std::min(c.block, list.size() - b);
        x.clear();
        for (std::size_t j = b; j < b + count; ++j) x.push_back(Pattern_Arrays.TXV(list[j].i, 1));
        Calc_Profile_Block_CW(The_Sweep_Records(), 1, std::span<const Sweep_Point>(list.data() + b, count), x.data());
      }
      Point_Record = nullptr;
      for (int i = 1; i <= npts; ++i) yc_block[i] = Pattern_Arrays.YC(i, 1);

      int peaks = 0;
      for (int i = 1; i <= npts; ++i) {
        ASSERT_EQ(Bits(yc_one[i]), Bits(yc_block[i])) << "YC at point " << i;
        if (yc_one[i] > 0.0f) ++peaks;
      }
      EXPECT_GT(peaks, npts / 4);
      ASSERT_EQ(one.points.size(), block.points.size());
      for (std::size_t j = 0; j < one.points.size(); ++j) {
        const Point_Terms_Record::Point &a = one.points[j], &b = block.points[j];
        ASSERT_EQ(a.first, b.first) << "point " << j;
        ASSERT_EQ(a.count, b.count) << "point " << j;
        ASSERT_EQ(Bits(a.r), Bits(b.r)) << "point " << j;
        ASSERT_EQ(Bits(a.wp), Bits(b.wp)) << "point " << j;
      }
      ASSERT_EQ(one.index, block.index);
      ASSERT_EQ(one.value.size(), block.value.size());
      for (std::size_t t = 0; t < one.value.size(); ++t) {
        ASSERT_EQ(Bits(one.value[t]), Bits(block.value[t])) << t;
      }
    }
    Use_Widest_Block_Rows(true);
    if (!c.items.empty()) {
      EXPECT_GT(one.value.size(), one.points.size());
    }
  }
}

// A ring prepared again for a new run (its slots kept with their storage) holds nothing of the
// reflections of the last one.
TEST(CW_Ring, PreparedAgainHoldsNoReflectionOfTheLastRun) {
  Set_Up_Block_Case({"", Common_Items(), 45.0f, true, 64});
  const int m = Run_Dimensions.MaxOVERL;
  int filled = 0;
  for (int s = 1; s <= m; ++s)
    if (CW_Ring[s].k > 0 && CW_Ring[s].packed && !CW_Ring[s].entries.empty() && !CW_Ring[s].segments.empty()) ++filled;
  ASSERT_GT(filled, 10);
  Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
  ASSERT_EQ(CW_Ring.Last(), m);
  for (int s = 0; s <= m; ++s) {
    const CW_Ring_Slot& slot = CW_Ring[s];
    EXPECT_EQ(slot.k, 0) << s;
    EXPECT_FALSE(slot.packed) << s;
    EXPECT_EQ(slot.layout, -1) << s;
    EXPECT_EQ(slot.H, 0.0f) << s;
    EXPECT_TRUE(slot.entries.empty() && slot.runs.empty() && slot.run_values.empty() && slot.segments.empty() &&
                slot.segment_values.empty() && slot.segment_kinds.empty())
        << s;
  }
}

// Only the asymmetric pseudo-Voigt with S_L and D_L held is summed by blocks.
TEST(CW_Block_Sums, AreTakenForTheAsymmetricPseudoVoigtWithItsDivergenceHeld) {
  Set_Up_Block_Case({"", {{"Scale", false, 1}, {"S_L", false, 41}}, 45.0f, true, 64});
  const int nr = PCR.Phase_Pattern_Count[1][1];
  EXPECT_FALSE(CW_Block_Sums_Possible(CW_Ring, PCR_Phases, 1, Calc_Profile_Points_CW, nr));
  testing::Refine({{"Scale", false, 1}});
  testing::Compute_Reflections();
  EXPECT_TRUE(CW_Block_Sums_Possible(CW_Ring, PCR_Phases, 1, Calc_Profile_Points_CW, nr));
  EXPECT_FALSE(CW_Block_Sums_Possible(CW_Ring, PCR_Phases, 1, Calc_Profile_Points_CW, Run_Dimensions.MaxOVERL));
  PCR_Phases[1].Npr[1] = 5;
  EXPECT_FALSE(CW_Block_Sums_Possible(CW_Ring, PCR_Phases, 1, Calc_Profile_Points_CW, nr));
  EXPECT_TRUE(CW_Block_Sums_Possible(CW_Ring, PCR_Phases, 1, Calc_Profile_Points_PV, nr));
}

// The cell coefficients move the peak through its position only: their derivative of 2theta_k
// against a difference of the position itself.
TEST(CW_Reflections, CellCoefficientsMoveThePositionAsItsDifference) {
  testing::Make_CW_Run(5);
  testing::Refine({{"Cell_A", false, 6},
                   {"Cell_B", false, 7},
                   {"Cell_C", false, 8},
                   {"Cell_D", false, 9},
                   {"Cell_E", false, 10},
                   {"Cell_F", false, 11}});
  Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
  const int nr = PCR.Phase_Pattern_Count[1][1];
  int g = 0, l = 0;
  for (int k = 1; k <= nr; ++k) {
    Calc_Reflection_Params_CW(The_Sweep_Records(), k, 1, g, l);
    const CW_Ring_Slot& slot = CW_Slot(CW_Ring, k);
    for (int c = 0; c < 6; ++c) {
      float analytic = 0.0f;
      for (const CW_Derivative_Entry& e : slot.entries)
        if (e.q == c + 1 && e.kind == Q_Refl_Position) analytic += e.value / slot.Intensity;
      float& v = PCR_Phases[1].PAR(6 + c, 1);
      const float v0 = v, h = 5.0e-3f * PCR_Phases[1].PAR(6, 1);
      v = v0 + h;
      Calc_Reflection_Params_CW(The_Sweep_Records(), k, 1, g, l);
      const double up = Refl_Arrays.REFS(k, 2, 1);
      v = v0 - h;
      Calc_Reflection_Params_CW(The_Sweep_Records(), k, 1, g, l);
      const double down = Refl_Arrays.REFS(k, 2, 1);
      v = v0;
      Calc_Reflection_Params_CW(The_Sweep_Records(), k, 1, g, l);
      const double numeric = (up - down) / (2.0 * h);
      EXPECT_NEAR(analytic, numeric, 2.0e-3 * std::fabs(numeric) + 1.0e-2)
          << "reflection " << k << " coefficient " << c;
    }
  }
}

// A special reflection takes its five parameters from the block its ICOD numbers among the
// blocks that follow the phase's last used slot: its shift moves 2theta_k by exactly Shft_ref.
TEST(CW_Reflections, SpecialReflectionsReadTheirOwnBlock) {
  testing::Make_CW_Run(5);
  PCR_Phase_Type& ph = PCR_Phases[1];
  const int k = 3;
  int g = 0, l = 0;
  Calc_Reflection_Params_CW(The_Sweep_Records(), k, 1, g, l);
  const float plain = Refl_Arrays.REFS(k, 2, 1), width = Refl_Arrays.HALFG(k, 1);
  const int first = ph.PAR_Last_Used + 1;
  ph.PAR(first, 1) = 0.0f;        // DHG2
  ph.PAR(first + 2, 1) = 0.125f;  // Shft
  Refl_Arrays.SPEC_REF(k, 1) = 1;
  Refl_Arrays.ICOD(k, 1) = 1;
  Calc_Reflection_Params_CW(The_Sweep_Records(), k, 1, g, l);
  EXPECT_FLOAT_EQ(Refl_Arrays.REFS(k, 2, 1), plain + 0.125f);
  EXPECT_FLOAT_EQ(Refl_Arrays.HALFG(k, 1), width);
}

}  // namespace
}  // namespace tarnvale
