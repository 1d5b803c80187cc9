// The main plot's mouse arithmetic: reflection searches, nearest pattern, zoom band, clipboard
// lines and the calculation-mode picks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mouse_picks.h"
#include "plotter_state.h"

using namespace vistrell;

namespace {

class Mouse_Picks : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Plotter_State();
    Pick_Messages() = {};
    Pick_Messages().error_box = [this](const std::string& t) { errors.push_back(t); };
    Pick_Messages().info_box = [this](const std::string& t) { infos.push_back(t); };
    Pick_Messages().status = [this](const std::string& t) { status.push_back(t); };
    Plotter_State& s = State();
    s.X_Plot_Min = 10.0f, s.X_Plot_Max = 20.0f, s.Y_Plot_Min = 0.0f, s.Y_Plot_Max = 100.0f;
  }
  void TearDown() override { Pick_Messages() = {}; }
  // A refinement profile with reflections at the given positions and two tick rows.
  void Prf_With_Reflections(const std::vector<float>& positions) {
    Plotter_State& s = State();
    s.nperfiles = 1;
    s.ProfilePRFactive = 1;
    Profile_PRF_Type& prf = s.Prf_Profiles[1];
    prf.n_refl = static_cast<int>(positions.size());
    prf.refl_pos = positions;
    prf.refl_label = std::vector<std::string>();
    for (std::size_t i = 0; i < positions.size(); ++i)
      prf.refl_label->push_back("(" + std::to_string(i + 1) + " 0 0)  ");
    s.N_Tick_Rows = 2;
    s.Tick_Offset = -20.0f;
    s.Tick_Row_High[1] = 15.0f, s.Tick_Row_Low[1] = 12.0f;
    s.Tick_Row_High[2] = 9.0f, s.Tick_Row_Low[2] = 6.0f;
  }
  std::vector<std::string> errors, infos, status;
};

TEST_F(Mouse_Picks, SpectralLineWavelengthConversion) {
  const float lambda1 = 1.5406f, lambda2 = 1.5444f;
  for (float tt : {20.0f, 45.0f, 100.0f}) {
    const double d = lambda1 / (2.0 * std::sin(tt / 2.0 * M_PI / 180.0));
    const double expected = 2.0 * std::asin(lambda2 / (2.0 * d)) * 180.0 / M_PI;
    EXPECT_NEAR(Convert_2Theta_Wavelength(tt, lambda1, lambda2), expected, 1e-4);
  }
  EXPECT_FLOAT_EQ(Convert_2Theta_Wavelength(170.0f, 1.0f, 2.0f), 180.0f);  // beyond the arc sine: 90 degrees
  const float x[] = {1.0f, 2.0f, 3.0f};
  EXPECT_EQ(Locate_Point(x, 3, 0.5f), 1);
  EXPECT_EQ(Locate_Point(x, 3, 2.0f), 2);
  EXPECT_EQ(Locate_Point(x, 3, 2.9f), 2);
  EXPECT_EQ(Locate_Point(x, 3, 3.0f), 3);
  EXPECT_EQ(Locate_Point(x, 0, 3.0f), 0);
}

TEST_F(Mouse_Picks, PrfSearchFirst28ChangesAndTickBand) {
  std::vector<float> positions;
  for (int i = 0; i < 30; ++i) positions.push_back(15.0f + 0.001f * static_cast<float>(i));
  positions.push_back(12.0f);
  Prf_With_Reflections(positions);
  bool fresh = false, gone = false;
  int n = 0;
  Found_Indices idx{};
  // In the band of tick rows (-14 .. -5).
  Search_PRF_Refl(15.01f, -10.0f, fresh, gone, n, idx);
  EXPECT_EQ(n, 28);
  EXPECT_TRUE(fresh);
  EXPECT_EQ(idx[1], 1);
  EXPECT_EQ(idx[28], 28);
  EXPECT_EQ(State().Found_Refl_Label[28], "(28 0 0)  ");
  // The same again: not new.
  Search_PRF_Refl(15.01f, -10.0f, fresh, gone, n, idx);
  EXPECT_FALSE(fresh);
  EXPECT_FALSE(gone);
  // Above the band: nothing found, gone.
  Search_PRF_Refl(15.01f, 50.0f, fresh, gone, n, idx);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(gone);
  // (a, b, c) then (a, b): unchanged.
  Prf_With_Reflections({15.0f, 15.1f, 15.3f});
  State().Prev_Prf_Any = false;
  Search_PRF_Refl(15.15f, -10.0f, fresh, gone, n, idx);
  ASSERT_EQ(n, 3);
  Search_PRF_Refl(15.05f, -10.0f, fresh, gone, n, idx);
  EXPECT_EQ(n, 2);
  EXPECT_FALSE(fresh);
  EXPECT_FALSE(gone);
  // No tick rows (no phase): no search, no row 0 read.
  State().N_Tick_Rows = 0;
  State().Tick_Row_Low[0] = -1e30f;
  Search_PRF_Refl(15.05f, -10.0f, fresh, gone, n, idx);
  EXPECT_EQ(n, 0);
}

TEST_F(Mouse_Picks, HklGenSearchKeepsThePrfResultApart) {
  Prf_With_Reflections({15.0f, 17.0f});
  bool fresh = false, gone = false;
  int n = 0;
  Found_Indices idx{};
  Search_PRF_Refl(15.0f, -10.0f, fresh, gone, n, idx);
  ASSERT_EQ(n, 1);
  Plotter_State& s = State();
  s.HKLGen_Refl = {
      {14.99f, 80.0f, "(1 1 1)"}, {15.02f, 10.0f, "(2 0 0)"}, {15.05f, 90.0f, "(2 2 0)"}, {18.0f, 90.0f, "x"}};
  s.HKLGen_N = 4;
  Search_HKLGen_Refl(15.0f, 50.0f, fresh, gone, n, idx);
  ASSERT_EQ(n, 2);  // the line of (2 0 0) is below the pointer
  EXPECT_EQ(idx[1], 1);
  EXPECT_EQ(idx[2], 3);
  EXPECT_EQ(s.Found_Refl_Label[2], "(2 2 0)");
  // The click list takes the PRF result, not the HKL Gen indices of the shared arrays.
  Found_Indices prf{};
  EXPECT_EQ(Last_Prf_Result(prf), 1);
  EXPECT_EQ(prf[1], 1);
  s.Line_End = "\n";
  EXPECT_EQ(Found_Reflections_Lines(Last_Prf_Result(prf), prf), "   1)    15.0000(1 0 0)\n---------\n");
  Found_Indices two{0, 1, 2};
  EXPECT_EQ(Found_Reflections_Lines(2, two), "   2)    17.0000(2 0 0)\n   1)    15.0000(1 0 0)\n---------\n");
}

TEST_F(Mouse_Picks, PointedPatternTieAndNone) {
  Plotter_State& s = State();
  s.nperfiles = 3;
  for (int i = 1; i <= 3; ++i) {
    Diffraction_Pattern& p = s.PAT[i];
    p.x = {10.0f, 11.0f, 12.0f};
    p.y = {0.0f, i == 3 ? 50.0f : (i == 1 ? 40.0f : 60.0f), 0.0f};
    p.n_points = 3;
    p.x_min = 10.0f, p.x_max = i == 3 ? 11.5f : 12.0f;
  }
  int pattern = -1;
  Search_Pointed_Pattern(11.2f, 50.0f, pattern);  // 1 and 2 are 10 away, 3 is 0 away
  EXPECT_EQ(pattern, 3);
  Search_Pointed_Pattern(11.7f, 50.0f, pattern);  // beyond 3's range: the tie of 1 and 2
  EXPECT_EQ(pattern, 1);
  pattern = -1;
  Search_Pointed_Pattern(30.0f, 50.0f, pattern);
  EXPECT_EQ(pattern, -1);
}

TEST_F(Mouse_Picks, ZoomBandAndButton3Reset) {
  Plotter_State& s = State();
  EXPECT_FALSE(Zoom_From_Band(12.0f, 5.0f, 12.002f, 90.0f));  // a click whatever the height
  EXPECT_EQ(s.X_Plot_Min, 10.0f);
  EXPECT_TRUE(Zoom_From_Band(14.0f, 80.0f, 12.0f, 20.0f));
  EXPECT_EQ(s.X_Plot_Min, 12.0f);
  EXPECT_EQ(s.X_Plot_Max, 14.0f);
  EXPECT_EQ(s.Y_Plot_Min, 20.0f);
  EXPECT_EQ(s.Y_Plot_Max, 80.0f);
  EXPECT_TRUE(Zoom_From_Band(12.5f, 50.0f, 13.5f, 50.0f));  // no height: the y range stays
  EXPECT_EQ(s.X_Plot_Min, 12.5f);
  EXPECT_EQ(s.Y_Plot_Min, 20.0f);
  EXPECT_EQ(s.Y_Plot_Max, 80.0f);
  s.X_Data_Min = 5.0f, s.X_Data_Max = 50.0f, s.Y_Data_Min = 0.0f, s.Y_Data_Max = 200.0f;
  Reset_Calculation_Range();
  EXPECT_EQ(s.X_Plot_Min, 5.0f);
  EXPECT_EQ(s.X_Plot_Max, 50.0f);
  EXPECT_FLOAT_EQ(s.Y_Plot_Min, -10.0f);
  EXPECT_FLOAT_EQ(s.Y_Plot_Max, 210.0f);
}

TEST_F(Mouse_Picks, PeakAndBackgroundPicks) {
  Plotter_State& s = State();
  // Into an empty list: background 0.
  Pick_Peak(15.0f, 50.0f, true, false);
  ASSERT_EQ(s.N_Peaks, 1);
  EXPECT_EQ(s.Peak_List[1].background, 0.0f);
  s.Peak_List[1].background = 10.0f;
  Pick_Peak(17.0f, 60.0f, true, false);
  EXPECT_EQ(s.Peak_List[2].background, 10.0f);  // right of the last: the last one's
  s.Peak_List[2].background = 30.0f;
  Pick_Peak(11.0f, 40.0f, true, false);  // left of every peak: mean of peaks 1 and 2
  ASSERT_EQ(s.N_Peaks, 3);
  EXPECT_EQ(s.Peak_List[1].x, 11.0f);
  EXPECT_EQ(s.Peak_List[1].background, 20.0f);
  Pick_Peak(16.0f, 10.0f, true, false);  // between: mean of its neighbours
  EXPECT_EQ(s.Peak_List[3].x, 16.0f);
  EXPECT_EQ(s.Peak_List[3].background, 20.0f);
  Pick_Peak(16.05f, 99.0f, false, true);  // within 1 % of the x range, whatever y
  EXPECT_EQ(s.N_Peaks, 3);
  EXPECT_EQ(s.Peak_List[3].x, 17.0f);
  Pick_Peak(13.0f, 0.0f, false, true);
  EXPECT_EQ(errors.back(), "No peaks found in this position for removing");
  Pick_Peak(13.0f, 0.0f, true, true);  // both flags: nothing
  EXPECT_EQ(s.N_Peaks, 3);
  s.N_Peaks = 300;
  Pick_Peak(13.0f, 0.0f, true, false);
  EXPECT_EQ(errors.back(), "The limit number of peaks has been attained!");
  EXPECT_EQ(s.N_Peaks, 300);

  Pick_Background_Point(18.0f, 30.0f, true, false);
  Pick_Background_Point(12.0f, 20.0f, true, false);
  ASSERT_EQ(s.N_Background_Points, 2);
  EXPECT_EQ(s.Bkg_Point_List[1].x, 12.0f);
  Pick_Background_Point(12.05f, 25.0f, false, true);  // x within 1 %, y not
  EXPECT_EQ(s.N_Background_Points, 2);
  EXPECT_EQ(errors.back(), "No background point found in this position for removing");
  Pick_Background_Point(12.05f, 20.5f, false, true);
  EXPECT_EQ(s.N_Background_Points, 1);
  EXPECT_EQ(s.Bkg_Point_List[1].x, 18.0f);
  s.N_Background_Points = 300;
  Pick_Background_Point(13.0f, 0.0f, true, false);
  EXPECT_EQ(errors.back(), "The limit number of background points has been attained!");
}

TEST_F(Mouse_Picks, FittingRangeAndPeaks) {
  Plotter_State& s = State();
  // A Gaussian peak of FWHM 0.4 at 15 over a flat background of 10.
  Diffraction_Pattern& p = s.PAT[1];
  for (int i = 0; i <= 400; ++i) {
    const float x = 10.0f + 0.025f * static_cast<float>(i);
    p.x.push_back(x);
    p.y.push_back(10.0f + 90.0f * std::exp(-4.0f * std::log(2.0f) * (x - 15.0f) * (x - 15.0f) / 0.16f));
  }
  p.n_points = 401;
  p.scat_var = "2theta";
  s.nperfiles = 1;
  s.Calc_Kind = 1;
  Calculation_Pick(16.0f, 10.0f);  // the lower end first
  EXPECT_TRUE(s.Fit_Range_Low_Set);
  EXPECT_EQ(status.back(), "Select now the upper limit on background points");
  Calculation_Pick(12.0f, 10.0f);  // not above it: refused
  EXPECT_FALSE(s.Fit_Range_High_Set);
  EXPECT_EQ(errors.back(), "ERROR: The maximal X-value CANNOT\r       be lower than the minimal X-value");
  s.Fit_Range_Low = {12.0f, 10.0f};
  Calculation_Pick(18.0f, 10.0f);
  EXPECT_TRUE(s.Fit_Range_High_Set);
  EXPECT_EQ(status.back(), "From now, you only need add/delete peaks into the range defined previously");
  Calculation_Pick(18.01f, 50.0f);  // just outside: ignored
  EXPECT_EQ(s.Fit_N_Peaks, 0);
  Calculation_Pick(15.0f, 100.0f);
  ASSERT_EQ(s.Fit_N_Peaks, 1);
  EXPECT_EQ(status.back(), "A peak was added");
  const Fit_Peak& f = s.Fit_Peaks[1];
  EXPECT_TRUE(f.defined && f.half_defined);
  EXPECT_NEAR(f.fwhm, 0.4f, 0.01f);
  EXPECT_NEAR(f.half_x, 15.0f - f.fwhm / 2.0f, 1e-6f);
  EXPECT_FLOAT_EQ(f.half_y, 55.0f);
  Calculation_Pick(18.0f, 10.0f);     // exactly on the upper end: accepted
  EXPECT_EQ(s.Fit_N_Peaks, 1);        // ... but no width there (no peak): ignored
  Calculation_Pick(15.005f, 100.0f);  // within 0.001 of the range width: removed
  EXPECT_EQ(s.Fit_N_Peaks, 0);
  EXPECT_EQ(status.back(), "A peak was deleted");
  // Time of flight: position and height only.
  p.scat_var = "TOF";
  Calculation_Pick(14.0f, 30.0f);
  ASSERT_EQ(s.Fit_N_Peaks, 1);
  EXPECT_FALSE(s.Fit_Peaks[1].half_defined);
  EXPECT_EQ(s.Fit_Peaks[1].fwhm, 0.0f);
  s.Fit_N_Peaks = 300;
  Calculation_Pick(14.0f, 30.0f);
  EXPECT_EQ(infos.back(), "The maximum number of peaks to fit was reached!");
}

}  // namespace
