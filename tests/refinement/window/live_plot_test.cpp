// The live plot drawn into its bitmap: limits, curves, reflection marks and excluded regions where
// an independent numpy mapping of the plot frame puts them (tests/data/refinement_window/, made
// by scripts/reference/make_live_plot_reference.py); unit ranges of empty and flat patterns; the mark
// corrections of time-of-flight and energy patterns; the titles; and the zoom rectangle of the
// plot pane in both drag directions.
#include <cmath>

#include "graphics.h"
#include "kit_types.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "base/live_plot.h"
#include "base/run_arrays.h"
#include "testing.h"
#include "window/live_plot_window.h"
#include "window/run_start.h"
#include "window/window_main.h"
#include "window/window_messages.h"
#include "window/window_state.h"
#include "window_fixture.h"
#include "windows.h"

namespace tarnvale::window {
namespace {

namespace kt = kit::testing;
using testing_support::Load_Reference_Pattern;
using testing_support::Plot_Reference;

// Drives the live plot through shared global state: the pattern arrays go in, Reset_Plot_Limits
// turns them into ranges, Setup_Plot_Frame fixes the mapping and Draw_Live_Plot fills a bitmap
// whose pixels are compared by colour. Limits must therefore be reset after a pattern is changed
// and before the frame is set up. The Live_Plot tests open the window themselves and call these
// steps directly. The zoom test instead runs the whole program with scripted mouse events, copies
// the limits between steps and compares them once the program has ended.
class Live_Plot : public testing_support::Window_Test {
 protected:
  void SetUp() override {
    Window_Test::SetUp();
    Register_Window_Resources();
    kit::Kit_Init();
    Open_Main_Window();
    Install_Window_Forms();
  }
  // Undoes SetUp while the kit is still open: the script and the drawer go first, so that neither
  // outlives the window, then the arrays filled by the loaded pattern are released before the base
  // fixture cleans up.
  void TearDown() override {
    kit::testing::Script_End();
    Set_Live_Plot_Drawer(nullptr);
    kit::Kit_Close();
    Deallocate_Dynamic_Arrays();
    Window_Test::TearDown();
  }
  // Searches the square of side 2 * radius + 1 around the point for an exact colour match, so
  // radius 1 looks at 9 pixels. Anti-aliased or blended shades would not count.
  static bool Colour_Near(int x, int y, int radius, int rgb) {
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        if (kt::Bitmap_Pixel(Live_Plot_State.Plot_Bitmap, x + dx, y + dy) == rgb) return true;
    return false;
  }
};

TEST_F(Live_Plot, CurvesMarksAndExcludedRegionLieWhereTheReferenceMappingPutsThem) {
  const Plot_Reference ref = Load_Reference_Pattern();
  Reset_Plot_Limits();
  EXPECT_FLOAT_EQ(Live_Plot_State.Plot_Limits.Xmin, ref.xmin);
  EXPECT_FLOAT_EQ(Live_Plot_State.Plot_Limits.Xmax, ref.xmax);
  EXPECT_FLOAT_EQ(Live_Plot_State.Plot_Limits.Ymin, ref.ymin);
  EXPECT_FLOAT_EQ(Live_Plot_State.Plot_Limits.Ymax, ref.ymax);
  // The margin is compared with an absolute tolerance, unlike the four limits, which must agree to
  // within float rounding.
  EXPECT_NEAR(Live_Plot_State.Plot_Limits.Margin, ref.margin, 1e-4);
  Setup_Plot_Frame();
  Draw_Live_Plot();
  ASSERT_NE(Live_Plot_State.Plot_Bitmap, 0);
  // Window_Info reports on the selected window, so the pane has to be selected before its width
  // and height are read.
  kit::Window_Select(Window_State.Plot_Pane);
  const int width = kit::Window_Info(1), height = kit::Window_Info(2);
  ASSERT_GT(width, 100);
  ASSERT_GT(height, 100);
  // With an empty probe list the loop below would pass without checking a single pixel.
  ASSERT_FALSE(ref.probes.empty());
  for (const auto& p : ref.probes) {
    // Probe positions are fractions of the pane, which keeps the reference independent of the
    // window size: fx = 0.5 in a pane 400 wide is column 200.
    const int x = static_cast<int>(std::lround(p.fx * width));
    const int y = static_cast<int>(std::lround(p.fy * height));
    SCOPED_TRACE(p.kind + " " + p.what + " at " + std::to_string(x) + ", " + std::to_string(y));
    // One pixel more than the reference's radius for the rounding of line ends and markers.
    if (p.kind == "probe") {
      EXPECT_TRUE(Colour_Near(x, y, p.radius + 1, p.rgb));
    } else {
      // Other kinds demand that the colour is absent. The radius is not widened here, since an
      // extra pixel could reach into a neighbouring curve.
      EXPECT_FALSE(Colour_Near(x, y, p.radius, p.rgb));
    }
  }
  // The pane shows the bitmap.
  EXPECT_EQ(kt::Pixel(Window_State.Plot_Pane, width / 2, height / 2),
            kt::Bitmap_Pixel(Live_Plot_State.Plot_Bitmap, width / 2, height / 2));
}

TEST_F(Live_Plot, IntegratedDataAreDrawnAsMarkersWithAZeroLineAndNoReflectionMarks) {
  Load_Reference_Pattern();
  // Set before the limits are reset, because the integrated flag changes how they are computed.
  PCR_Patterns[1].Int = true;
  Reset_Plot_Limits();
  // Integrated data: the points' range widened by 0.02, intensities from 0.
  EXPECT_FLOAT_EQ(Live_Plot_State.Plot_Limits.Xmin, 10.0f - 0.02f);
  EXPECT_FLOAT_EQ(Live_Plot_State.Plot_Limits.Xmax, 50.0f + 0.02f);
  EXPECT_FLOAT_EQ(Live_Plot_State.Plot_Limits.Ymin, 0.0f);
  Setup_Plot_Frame();
  Draw_Live_Plot();
  kit::Window_Select(Window_State.Plot_Pane);
  const int width = kit::Window_Info(1), height = kit::Window_Info(2);
  const Plot_Limits_Type& L = Live_Plot_State.Plot_Limits;
  // The frame reaches three margins below Ymin, which leaves room for the difference curve, and
  // one margin above Ymax.
  const double y_low = L.Ymin - 3.0 * L.Margin, y_high = L.Ymax + L.Margin;
  // Repeats the frame's mapping independently; the leading 1 - flips the axis because bitmap rows
  // count downwards. With Ymin 0, Ymax 100 and Margin 8, the frame runs from -24 to 108, and the
  // zero line at -16 falls at 0.8076 of the height, row 323 of 400.
  auto pixel_y = [&](double y) {
    return static_cast<int>(std::lround((1.0 - (0.15 + 0.7 * (y - y_low) / (y_high - y_low))) * height));
  };
  // The zero line of the difference runs across the plot at Ymin - 2 Margin.
  const int zero_y = pixel_y(L.Ymin - 2.0 * L.Margin);
  int blue = 0, green = 0;
  for (int x = static_cast<int>(0.2 * width); x < static_cast<int>(0.8 * width); ++x) {
    if (Colour_Near(x, zero_y, 1, 255 * 65536)) ++blue;
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (kt::Bitmap_Pixel(Live_Plot_State.Plot_Bitmap, x, y) == 128 * 256) ++green;
  // The scan covers 0.6 of the width and 0.55 must be blue, so a few columns may be hidden by
  // other drawing. At width 400 that is more than 220 of 240 columns.
  EXPECT_GT(blue, static_cast<int>(0.55 * width));
  EXPECT_EQ(green, 0);
}

TEST_F(Live_Plot, EmptyAndFlatPatternsGetAUnitRange) {
  Load_Reference_Pattern();
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  // Without excluded regions the limits depend on the points alone.
  pat.Nex = 0;
  struct Case {
    const char* what;
    int points;
    bool integrated;
    float xmin, xmax, ymin, ymax;
  };
  // A single point at x = 10 is centred in its unit range, 9.5 to 10.5, whereas a flat intensity
  // of 10 is extended upwards, 10 to 11. The three flat points already span 10 to 11 in x.
  const Case cases[] = {
      {"no points, profile", 0, false, 0.0f, 1.0f, 0.0f, 1.0f},
      {"no points, integrated", 0, true, 0.0f, 1.0f, 0.0f, 1.0f},
      {"one point", 1, false, 9.5f, 10.5f, 10.0f, 11.0f},
      {"flat", 3, false, 10.0f, 11.0f, 10.0f, 11.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pat.NPTS = c.points;
    pat.Int = c.integrated;
    for (int i = 1; i <= 3; ++i) Pattern_Arrays.Y(i, 1) = 10.0f;
    Reset_Plot_Limits();
    EXPECT_FLOAT_EQ(Live_Plot_State.Plot_Limits.Xmin, c.xmin);
    EXPECT_FLOAT_EQ(Live_Plot_State.Plot_Limits.Xmax, c.xmax);
    EXPECT_FLOAT_EQ(Live_Plot_State.Plot_Limits.Ymin, c.ymin);
    EXPECT_FLOAT_EQ(Live_Plot_State.Plot_Limits.Ymax, c.ymax);
    // A zero margin would leave no space between the curves and the edge of the frame.
    EXPECT_GT(Live_Plot_State.Plot_Limits.Margin, 0.0f);
    Setup_Plot_Frame();
    Draw_Live_Plot();
    EXPECT_NE(Live_Plot_State.Plot_Bitmap, 0);
  }
}

TEST_F(Live_Plot, AnExcludedRegionOverTheLowerLimitMovesItToTheRegionsEnd) {
  Load_Reference_Pattern();
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  // The second region, 5 to 12.5, covers the first point at 10, so the lower limit moves to 12.5
  // while the upper one stays.
  pat.Nex = 2;
  pat.Excl_Low[2] = 5.0f;
  pat.Excl_High[2] = 12.5f;
  Reset_Plot_Limits();
  EXPECT_FLOAT_EQ(Live_Plot_State.Plot_Limits.Xmin, 12.5f);
  EXPECT_FLOAT_EQ(Live_Plot_State.Plot_Limits.Xmax, 50.0f);
}

TEST_F(Live_Plot, MarksOfTimeOfFlightAndEnergyPatternsTakeTheirCorrections) {
  Load_Reference_Pattern();
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  // Reflection 2 gets position 5000 and the value 2, whose square enters the correction: times 0.5
  // for Uni 1, giving 5005, and dividing 0.5 for Uni 2, giving 5003.125.
  Refl_Arrays.REFS(2, 2, 1) = 5000.0f;
  Refl_Arrays.REFS(2, 4, 1) = 2.0f;
  pat.GLB[1] = 3.0f;
  pat.GLB[3] = 0.5f;
  pat.Dtt2_Total = 0.5f;  // as the reader makes it without a resolution file
  pat.Uni = 1;
  EXPECT_NEAR(Reflection_Mark_X(2, 1), 5000.0 + 3.0 + 0.5 * 4.0, 1e-3);
  const int npr = PCR_Phases[1].Npr[1];
  PCR_Phases[1].Npr[1] = 10;  // the two-regime profile: the mark stands at the position itself
  EXPECT_NEAR(Reflection_Mark_X(2, 1), 5000.0, 1e-3);
  // The profile number is put back, since 10 would suppress the correction in the energy case as
  // well.
  PCR_Phases[1].Npr[1] = npr;
  pat.Uni = 2;
  EXPECT_NEAR(Reflection_Mark_X(2, 1), 5000.0 + 3.0 + 0.5 / 4.0, 1e-3);
  pat.Uni = 0;
}

TEST_F(Live_Plot, TitlesNameTheCounterTheTemperatureAndTheDataFile) {
  Load_Reference_Pattern();
  Live_Plot_State.Plot_Counter = 7;
  EXPECT_EQ(Live_Plot_Title(1).substr(0, 20), "Cycle:  7     Chi2: ");
  // Characters 20 to 28 hold the Chi2 value, which is skipped because this test does not set it.
  EXPECT_EQ(Live_Plot_Title(1).substr(29), "plot.dat  ");
  PCR_Patterns[1].Tsamp = 295.5f;
  EXPECT_EQ(Live_Plot_Title(1).substr(0, 36), "Temperature:   295.50    Cycle:  7  ");
  // The sample temperature is still 295.5 here, so the exact comparison also shows that this title
  // leaves it out.
  PCR.Cry = 3;
  Live_Plot_State.Plot_Counter = 12345;
  EXPECT_EQ(Live_Plot_Title(1), "Function evaluations:      12345" + std::string(11, ' ') + "plot.dat  ");
  PCR.Cry = 0;
  PCR_Patterns[1].Tsamp = 0.0f;
}

TEST_F(Live_Plot, AnUpdateWithoutACycleSetsTheLimitsUpButDrawsNothing) {
  Load_Reference_Pattern();
  Update_Live_Plot(0);
  EXPECT_TRUE(Live_Plot_State.Plot_Initialised);
  EXPECT_EQ(Live_Plot_State.Plot_Bitmap, 0);
  EXPECT_FLOAT_EQ(Live_Plot_State.Plot_Limits.Xmax, 50.0f);
  // Limits kept during a run; a run start asks for them afresh.
  Live_Plot_State.Plot_Limits.Xmax = 30.0f;
  Update_Live_Plot(1);
  EXPECT_FLOAT_EQ(Live_Plot_State.Plot_Limits.Xmax, 30.0f);
  EXPECT_NE(Live_Plot_State.Plot_Bitmap, 0);
  Live_Plot_State.Plot_Reset_Pending = true;
  Update_Live_Plot(2);
  EXPECT_FLOAT_EQ(Live_Plot_State.Plot_Limits.Xmax, 50.0f);
  EXPECT_FALSE(Live_Plot_State.Plot_Reset_Pending);
  EXPECT_EQ(Live_Plot_State.Plot_Counter, 2);
}

// Needs no window set-up of its own, because the test goes through Run_Program.
class Zoom : public testing_support::Window_Test {};

TEST_F(Zoom, BothDragDirectionsGiveTheSameRangesAndAClickLeavesThem) {
  Write("z.pcr", testing_support::Control_Head(2));
  // The run: the reference pattern and one update of the cycles.
  Set_Run_Launcher([this] {
    // This launcher records the run itself, for the count checked after the program ends.
    runs_.emplace_back();
    Load_Reference_Pattern();
    Update_Live_Plot(1);
  });
  Plot_Limits_Type full, first, second, after_click, after_reset;
  int width = 0, height = 0;
  // Reads width and height by reference, so it is usable only after the first step has stored
  // them.
  auto pixel = [&](double fx, double fy, int& x, int& y) {
    x = static_cast<int>(std::lround(fx * width));
    y = static_cast<int>(std::lround(fy * height));
  };
  kt::Script_Begin();
  kt::Script_Step([&] {
    full = Live_Plot_State.Plot_Limits;
    kit::Window_Select(Window_State.Plot_Pane);
    width = kit::Window_Info(1);
    height = kit::Window_Info(2);
    int x, y;
    pixel(0.3, 0.3, x, y);
    kt::Mouse_Press(Window_State.Plot_Pane, x, y, kit::Left_Button);
  });
  kt::Script_Step([&] {
    int x, y;
    pixel(0.5, 0.5, x, y);
    kt::Mouse_Move(Window_State.Plot_Pane, x, y, kit::Left_Bit);
  });
  kt::Script_Step([&] {
    int x, y;
    pixel(0.6, 0.7, x, y);
    kt::Mouse_Release(Window_State.Plot_Pane, x, y, kit::Left_Button);
  });
  // The first drag has been handled by now. The right press then restores the full range, so the
  // reverse drag starts from the same limits as the first one.
  kt::Script_Step([&] {
    first = Live_Plot_State.Plot_Limits;
    int x, y;
    pixel(0.5, 0.5, x, y);
    kt::Mouse_Press(Window_State.Plot_Pane, x, y, kit::Right_Button);
  });
  kt::Script_Step([&] {
    after_reset = Live_Plot_State.Plot_Limits;
    int x, y;
    pixel(0.6, 0.7, x, y);
    kt::Mouse_Press(Window_State.Plot_Pane, x, y, kit::Left_Button);
  });
  kt::Script_Step([&] {
    int x, y;
    pixel(0.3, 0.3, x, y);
    kt::Mouse_Release(Window_State.Plot_Pane, x, y, kit::Left_Button);
  });
  kt::Script_Step([&] {
    second = Live_Plot_State.Plot_Limits;
    int x, y;
    pixel(0.4, 0.4, x, y);
    kt::Mouse_Press(Window_State.Plot_Pane, x, y, kit::Left_Button);
  });
  kt::Script_Step([&] {
    int x, y;
    pixel(0.4, 0.4, x, y);
    kt::Mouse_Release(Window_State.Plot_Pane, x, y, kit::Left_Button);
  });
  kt::Script_Step([&] { after_click = Live_Plot_State.Plot_Limits; });
  EXPECT_EQ(Run_Program({"z.pcr"}), 1);
  ASSERT_EQ(runs_.size(), 1u);
  // The zoomed ranges by the frame's linear mapping (plot area 0.15 to 0.85 of the pane).
  const double y_low = full.Ymin - 3.0 * full.Margin, y_high = full.Ymax + full.Margin;
  // Inverse of the frame mapping: for a range of 10 to 50, f = 0.3 gives 10 + 0.15 / 0.7 * 40 =
  // 18.57.
  auto px = [&](double f) { return full.Xmin + (f - 0.15) / 0.7 * (full.Xmax - full.Xmin); };
  auto py = [&](double f) { return y_low + ((1.0 - f) - 0.15) / 0.7 * (y_high - y_low); };
  // Two pixels expressed in data units, to absorb the rounding of the mouse positions. A range of
  // 40 in a pane 400 wide gives 80 / 280 = 0.286.
  const double tol_x = 2.0 * (full.Xmax - full.Xmin) / (0.7 * width);
  const double tol_y = 2.0 * (y_high - y_low) / (0.7 * height);
  EXPECT_NEAR(first.Xmin, px(0.3), tol_x);
  EXPECT_NEAR(first.Xmax, px(0.6), tol_x);
  // The lower edge of the drag, at 0.7 of the height, gives Ymin because rows count downwards.
  EXPECT_NEAR(first.Ymin, py(0.7), tol_y);
  EXPECT_NEAR(first.Ymax, py(0.3), tol_y);
  EXPECT_FLOAT_EQ(first.Margin, 0.08f * (first.Ymax - first.Ymin));
  EXPECT_FLOAT_EQ(after_reset.Xmin, full.Xmin);
  EXPECT_FLOAT_EQ(after_reset.Ymax, full.Ymax);
  // Both drags use the same pixel corners, so their limits must agree to float rounding rather
  // than to the pixel tolerance.
  EXPECT_FLOAT_EQ(second.Xmin, first.Xmin);
  EXPECT_FLOAT_EQ(second.Xmax, first.Xmax);
  EXPECT_FLOAT_EQ(second.Ymin, first.Ymin);
  EXPECT_FLOAT_EQ(second.Ymax, first.Ymax);
  // Compared with the zoomed limits, not the full ones: a press and release at one point neither
  // zooms nor resets.
  EXPECT_FLOAT_EQ(after_click.Xmin, second.Xmin);
  EXPECT_FLOAT_EQ(after_click.Ymax, second.Ymax);
  Deallocate_Dynamic_Arrays();
}

}  // namespace
}  // namespace tarnvale::window
