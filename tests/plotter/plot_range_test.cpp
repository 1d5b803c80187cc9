// Plot ranges over the loaded profiles, excluded-region cuts and reflection-tick rows.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plot_range.h"
#include "plotter_state.h"

using namespace vistrell;

namespace {

// Adds profile nperfiles + 1 with points at x0, x0 + step, ... and intensities ys.
void Add_Profile(float x0, float step, const std::vector<float>& ys, const char* tag = "DATA",
                 const char* scat_var = "2theta") {
  // The values must not be empty: front, back and the dereferenced minimum and maximum all need at
  // least one point.
  Plotter_State& s = State();
  // The increment comes first, so the first profile lands in slot 1 and slot 0 stays unused. PAT
  // and Prf_Profiles share this index.
  Diffraction_Pattern& p = s.PAT[++s.nperfiles];
  p.n_points = static_cast<int>(ys.size());
  p.y = ys;
  // Points are appended, so the slot has to be empty before, which the reset of the state
  // provides.
  for (std::size_t i = 0; i < ys.size(); ++i) p.x.push_back(x0 + step * static_cast<float>(i));
  p.alloc_x = p.alloc_y = true;
  p.x_min = p.x.front();
  p.x_max = p.x.back();
  p.y_min = *std::min_element(ys.begin(), ys.end());
  p.y_max = *std::max_element(ys.begin(), ys.end());
  p.scat_var = scat_var;
  s.Prf_Profiles[s.nperfiles].kind = tag;
}

// Regions count from 0 inside a profile, while profiles count from 1.
void Add_Region(int profile, float low, float high) {
  Profile_PRF_Type& prf = State().Prf_Profiles[profile];
  prf.excl_min[prf.n_excl] = low;
  prf.excl_max[prf.n_excl] = high;
  ++prf.n_excl;
}

// The ranges are computed from one shared state. Resetting it on both sides keeps profiles from
// leaking into a test here or into one that runs afterwards.
class PlotRange : public ::testing::Test {
 protected:
  void SetUp() override { Reset_Plotter_State(); }
  void TearDown() override { Reset_Plotter_State(); }
};

}  // namespace

TEST_F(PlotRange, RefinementProfileWithThreePhases) {
  Add_Profile(10.0f, 0.5f, {0.0f, 1000.0f, 300.0f}, "PRF");
  State().Prf_Profiles[1].n_phases = 3;
  Compute_Plot_Ranges();
  const Plotter_State& s = State();
  EXPECT_TRUE(s.Prf_Loaded);
  EXPECT_EQ(s.ProfilePRFactive, 1);
  // The highest point, 1000, plus 5 percent.
  EXPECT_FLOAT_EQ(s.Y_Plot_Max, 1050.0f);
  EXPECT_FLOAT_EQ(s.Y_Plot_Min, -200.0f);
  EXPECT_FLOAT_EQ(s.Y_Plot_Min_Prf, -200.0f);
  EXPECT_FLOAT_EQ(s.Tick_Band_Height, 140.0f);
  EXPECT_FLOAT_EQ(s.Tick_Offset, -140.0f);
  // Three rows take 8 units each and 20 more are kept around them: 8 * 3 + 20 = 44 units over a
  // band of 140.
  EXPECT_FLOAT_EQ(s.Tick_Unit, 140.0f / 44.0f);
  EXPECT_EQ(s.N_Tick_Rows, 3);
  // Rows go downwards from the top of the band. Row 1 spans about 85.9 to 108.2 and row 3 spans
  // 35.0 to 57.3; each is 7 units high in a step of 8, which leaves one unit between neighbours.
  for (int j = 1; j <= 3; ++j) {
    EXPECT_FLOAT_EQ(s.Tick_Row_Low[j], 140.0f - static_cast<float>(8 * j + 9) * 140.0f / 44.0f);
    EXPECT_FLOAT_EQ(s.Tick_Row_High[j], 140.0f - static_cast<float>(8 * j + 2) * 140.0f / 44.0f);
  }
  EXPECT_FLOAT_EQ(s.X_Plot_Min, 10.0f);
  EXPECT_FLOAT_EQ(s.X_Plot_Max, 11.0f);
  EXPECT_EQ(s.Series_First, 1);
  EXPECT_EQ(s.Series_Last, 1);
}

TEST_F(PlotRange, ExcludedRegionsCutTheEnds) {
  // The profile runs from 10 to 100. Only a region that covers one of its ends may move that end;
  // one lying inside leaves the range whole.
  const struct {
    const char* name;
    std::vector<std::pair<float, float>> regions;
    float xmin, xmax;
  } rows[] = {
      {"region from 0 moves the start", {{0.0f, 15.0f}}, 15.0f, 100.0f},
      {"negative low moves the start", {{-5.0f, 12.0f}}, 12.0f, 100.0f},
      {"region past the end moves the end", {{90.0f, 120.0f}}, 10.0f, 90.0f},
      {"middle region changes nothing", {{40.0f, 50.0f}}, 10.0f, 100.0f},
      {"both ends", {{0.0f, 20.0f}, {40.0f, 50.0f}, {80.0f, 200.0f}}, 20.0f, 80.0f},
      {"nothing left falls back to the uncut range", {{0.0f, 200.0f}}, 10.0f, 100.0f},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Reset_Plotter_State();
    // 91 points with step 1 from 10 end at 100. The intensities are flat because only x matters
    // here.
    Add_Profile(10.0f, 1.0f, std::vector<float>(91, 5.0f));
    for (auto [low, high] : r.regions) Add_Region(1, low, high);
    State().Use_Excluded_Regions = true;
    Get_Profiles_XRange();
    EXPECT_FLOAT_EQ(State().X_Data_Min, r.xmin);
    EXPECT_FLOAT_EQ(State().X_Data_Max, r.xmax);
    EXPECT_FLOAT_EQ(State().X_Plot_Min, r.xmin);
    EXPECT_FLOAT_EQ(State().X_Plot_Max, r.xmax);
    // Without the preference the regions do not count.
    State().Use_Excluded_Regions = false;
    // The same profile is measured again, so the full range must return. A result narrowed from
    // the previous call would fail.
    Get_Profiles_XRange();
    EXPECT_FLOAT_EQ(State().X_Data_Min, 10.0f);
    EXPECT_FLOAT_EQ(State().X_Data_Max, 100.0f);
  }
  // The variant reports an empty cut instead of falling back, and changes nothing.
  Reset_Plotter_State();
  Add_Profile(10.0f, 1.0f, std::vector<float>(91, 5.0f));
  Add_Region(1, 0.0f, 200.0f);
  float xmin = 0, xmax = 0;
  bool empty = false;
  // The region 0 to 200 pushes the start to 200, past the end at 100, and that is what counts as
  // empty. The start is handed back as computed, while X_Data_Min still has its reset value.
  Get_Profiles_XRange_Excluded(xmin, xmax, empty);
  EXPECT_TRUE(empty);
  EXPECT_FLOAT_EQ(xmin, 200.0f);
  EXPECT_FLOAT_EQ(State().X_Data_Min, 0.0f);
}

// The three profiles cover x from 5 to 7, 2 to 3 and 1 to 11, so the joint range 1 to 11 comes
// from the last, while the lowest intensity, -10, comes from the second.
TEST_F(PlotRange, SeveralProfilesAndScatteringVariables) {
  Add_Profile(5.0f, 1.0f, {1.0f, 2.0f, 3.0f});
  Add_Profile(2.0f, 1.0f, {-10.0f, 0.0f}, "MONO");
  Add_Profile(1.0f, 10.0f, {4.0f, 40.0f}, "PRF", "TOF");
  Compute_Plot_Ranges();
  const Plotter_State& s = State();
  EXPECT_FLOAT_EQ(s.X_Data_Min, 1.0f);
  EXPECT_FLOAT_EQ(s.X_Data_Max, 11.0f);
  EXPECT_FLOAT_EQ(s.Y_Data_Min, -10.0f);
  EXPECT_FLOAT_EQ(s.Y_Data_Max, 40.0f);
  // Slot 2 has the kind MONO and slot 3 the kind PRF: both count as refinement profiles, and the
  // lower slot wins.
  EXPECT_EQ(s.ProfilePRFactive, 2);  // the first refinement profile in table order
  EXPECT_TRUE(s.Mixed_Scat_Var);
  EXPECT_EQ(s.Series_Last, 3);
}

// A single point at x = 20, y = 7 has no extent, so half a unit is added on each side: 19.5 to
// 20.5 and 6.5 to 7.5. Without it, scaling to the plot would divide by zero.
TEST_F(PlotRange, FlatAndOnePointProfilesGetAUnitRange) {
  Add_Profile(20.0f, 1.0f, {7.0f}, "PRF");
  State().Prf_Profiles[1].n_phases = 1;
  Compute_Plot_Ranges();
  const Plotter_State& s = State();
  EXPECT_FLOAT_EQ(s.X_Plot_Min, 19.5f);
  EXPECT_FLOAT_EQ(s.X_Plot_Max, 20.5f);
  EXPECT_FLOAT_EQ(s.Y_Data_Min, 6.5f);
  EXPECT_FLOAT_EQ(s.Y_Data_Max, 7.5f);
  EXPECT_GT(s.Y_Plot_Max, s.Y_Plot_Min);
  EXPECT_GT(s.Tick_Unit, 0.0f);
  // The band is 0.14 of the data range, here 1; the range of 1000 in the three-phase test gives
  // 140.
  EXPECT_FLOAT_EQ(s.Tick_Band_Height, 0.14f);
  EXPECT_FALSE(s.Mixed_Scat_Var);
}

TEST_F(PlotRange, LogarithmicBoundsAreFiniteAndIncreasing) {
  // The upper bound is the natural logarithm of the top, so exp(3) gives 3. A top of 1 gives 0,
  // which equals the lower bound, 0.5 gives a negative value, and 0 or less has no logarithm;
  // these all become 1.
  const struct {
    float top, expected;
  } rows[] = {{std::exp(3.0f), 3.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {-20.0f, 1.0f}, {0.0f, 1.0f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.top);
    State().Plot_Mode = "multi_log";
    State().Y_Plot_Min = -3.0f;
    State().Y_Plot_Max = r.top;
    // Starting values that no row expects, so a bound left unwritten is noticed.
    float ymin = -1, ymax = -1;
    bool log = false;
    Plot_Y_Bounds(ymin, ymax, log);
    EXPECT_TRUE(log);
    EXPECT_FLOAT_EQ(ymin, 0.0f);
    EXPECT_NEAR(ymax, r.expected, 1e-5f);
    EXPECT_TRUE(std::isfinite(ymax) && ymax > ymin);
  }
  State().Plot_Mode = "multi";
  float ymin = 0, ymax = 0;
  bool log = true;
  // In the linear mode the plot limits pass through unchanged: -3, and the 0 left by the last row
  // of the table. The flag starts as true to show that it is cleared.
  Plot_Y_Bounds(ymin, ymax, log);
  EXPECT_FALSE(log);
  EXPECT_FLOAT_EQ(ymin, -3.0f);
  EXPECT_FLOAT_EQ(ymax, 0.0f);
}

TEST_F(PlotRange, MoreThanSixteenPhasesKeepSixteenRows) {
  Add_Profile(1.0f, 1.0f, {0.0f, 1000.0f}, "PRF");
  State().Prf_Profiles[1].n_phases = 20;
  Compute_Plot_Ranges();
  const Plotter_State& s = State();
  EXPECT_EQ(s.N_Tick_Rows, 16);
  // The rows stop at 16 but the phases do not: the unit is 140 / 148, about 0.946, from the capped
  // count. With the actual 20 phases it would be smaller.
  EXPECT_FLOAT_EQ(s.Tick_Unit, 140.0f / (8 * 16 + 20));
  EXPECT_GT(s.Tick_Row_Low[16], 0.0f);
  // Row 0 means that a phase has no row. It is the answer for phases past the cap as well as for
  // zero and negative numbers.
  const struct { int phase, row; } rows[] = {{1, 1}, {16, 16}, {17, 0}, {0, 0}, {-3, 0}};
  for (const auto& r : rows) EXPECT_EQ(Tick_Row_Of_Phase(r.phase), r.row) << r.phase;
  State().N_Tick_Rows = 2;
  // The limit is the current N_Tick_Rows rather than the fixed 16, so with two rows phase 3 has
  // none.
  EXPECT_EQ(Tick_Row_Of_Phase(3), 0);
}

TEST_F(PlotRange, ClearingTheProfileTable) {
  Add_Profile(1.0f, 1.0f, {1.0f, 2.0f}, "PRF");
  Plotter_State& s = State();
  s.Prf_Loaded = true;
  s.ProfilePRFactive = 1;
  s.Profile_Has_Ycalc[1] = 1;
  // Slot 5 was never loaded. Its flag must still come back, so clearing has to go beyond the slots
  // in use.
  s.Profile_Shown[5] = 0;
  s.N_Background_Points = 4;
  s.Insert_Peak_Mode = true;
  s.View_Target_At_Centre = true;
  s.Quick_View_Show_Excluded_Regions = false;
  Clear_Loaded_Profiles_State();
  EXPECT_EQ(s.nperfiles, 0);
  EXPECT_FALSE(s.Prf_Loaded);
  EXPECT_EQ(s.ProfilePRFactive, 0);
  EXPECT_TRUE(s.PAT[1].x.empty());
  EXPECT_EQ(s.Prf_Profiles[1].kind, "");
  EXPECT_TRUE(s.Profile_Shown[5]);
  EXPECT_FALSE(s.Profile_Has_Ycalc[1]);
  EXPECT_TRUE(s.Show_Ycalc && s.Show_Difference && s.Show_Reflections);
  EXPECT_FALSE(s.Insert_Peak_Mode);
  EXPECT_EQ(s.N_Background_Points, 0);
  EXPECT_FALSE(s.View_Target_At_Centre);
  EXPECT_TRUE(s.Quick_View_Show_Excluded_Regions);
}
