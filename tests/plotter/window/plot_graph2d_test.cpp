// The 2-D graph on the started plotter: markers, curves, difference, ticks per phase row,
// excluded regions and legend where an independent mapping of the plot limits puts them.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics.h"
#include "pictures.h"
#include "plot_view.h"
#include "plotter_fixture.h"
#include "plot_redraw.h"
#include "root_handler.h"

using namespace vistrell;
namespace kt = kit::testing;

namespace {

class Graph2D : public plotter_test::Plotter_Test {
 protected:
  // Profile nperfiles + 1 on x = 10, 10.5, ..., 20.
  Diffraction_Pattern& Add(const std::vector<float>& y, const char* tag) {
    Plotter_State& s = State();
    const int k = ++s.nperfiles;
    Diffraction_Pattern& p = s.PAT[k];
    p.n_points = static_cast<int>(y.size());
    p.y = y;
    p.x.clear();
    for (std::size_t i = 0; i < y.size(); ++i) p.x.push_back(10.0f + 0.5f * static_cast<float>(i));
    p.alloc_x = p.alloc_y = true;
    p.x_min = p.x.front();
    p.x_max = p.x.back();
    p.y_min = *std::min_element(y.begin(), y.end());
    p.y_max = *std::max_element(y.begin(), y.end());
    p.scat_var = "2theta";
    s.Prf_Profiles[k].kind = tag;
    s.Prf_Profiles[k].file_name = "profile" + std::to_string(k) + ".dat";
    return p;
  }
  // Pixels of a plot point as last drawn.
  static int Px(float x) {
    const Plotter_State& s = State();
    kit::Window_Select(0);
    return static_cast<int>((s.Plot_Frame_Left + (s.Plot_Frame_Right - s.Plot_Frame_Left) * (x - s.X_Units_Min) /
                                                     (s.X_Units_Max - s.X_Units_Min)) *
                            kit::Window_Info(1));
  }
  static int Py(float y) {
    const Plotter_State& s = State();
    kit::Window_Select(0);
    const float f = s.Plot_Frame_Bottom +
                    (s.Plot_Frame_Top - s.Plot_Frame_Bottom) * (y - s.Y_Units_Min) / (s.Y_Units_Max - s.Y_Units_Min);
    return static_cast<int>((1.0f - f) * kit::Window_Info(2));
  }
  // The main window's command as its loop hands it over.
  static void Send(int id) {
    Plotter_State& s = State();
    s.Event_Type = kit::Menu_Select;
    s.Event_Message.Command_Value = id;
    s.Event_Window = 0;
    Ihand_WinRoot();
  }
  static bool Colour_Near(int px, int py, int rgb, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx)
        if (kt::Bitmap_Pixel(State().Plot_Bitmap, px + dx, py + dy) == rgb) return true;
    return false;
  }
};

}  // namespace

TEST_F(Graph2D, TwoPatternsAndATwoPhaseRefinementProfile) {
  Start({});
  kt::Resize_Window(0, 1200, 800);
  kit::Window_Select(0);
  ASSERT_EQ(kit::Window_Info(1), 1200);
  ASSERT_EQ(kit::Window_Info(2), 800);
  std::vector<float> y1, y2, y3;
  for (int i = 0; i <= 20; ++i) {
    y1.push_back(100.0f + 10.0f * static_cast<float>(i));
    y2.push_back(300.0f - 5.0f * static_cast<float>(i));
    y3.push_back(i == 10 ? 500.0f : 150.0f);
  }
  Add(y1, "DATA");
  Add(y2, "DATA");
  Diffraction_Pattern& prf_pattern = Add(y3, "PRF");
  for (float v : y3) prf_pattern.calc.push_back(0.9f * v);
  prf_pattern.alloc_calc = true;
  Profile_PRF_Type& prf = State().Prf_Profiles[3];
  prf.n_phases = 2;
  prf.n_refl = 3;
  prf.refl_pos = std::vector<float>{12.0f, 15.0f, 17.0f};
  prf.refl_phase = std::vector<int>{1, 2, 1};
  prf.refl_code = std::vector<int>{1, 1, 1};
  prf.refl_label = std::vector<std::string>{"(1 0 0)", "(1 1 0)", "(1 1 1)"};
  prf.n_excl = 1;
  prf.excl_min[0] = 10.0f;
  prf.excl_max[0] = 11.0f;
  Plot_ReMake();
  EXPECT_EQ(State().Plot_Mode, "multi");
  EXPECT_TRUE(State().Prf_Loaded);
  EXPECT_EQ(State().ProfilePRFactive, 3);
  EXPECT_FLOAT_EQ(State().Y_Units_Min, 100.0f - 0.2f * 400.0f);

  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/plotter/graph2d_probes.txt");
  std::string line;
  int probes = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string kind, name;
    double px = 0, py = 0;
    int r = 0, g = 0, b = 0;
    row >> kind >> px >> py >> r >> g >> b;
    std::getline(row, name);
    const int x = static_cast<int>(std::floor(px)), y = static_cast<int>(std::floor(py));
    if (kind == "colour") {
      EXPECT_TRUE(Colour_Near(x, y, RGB(r, g, b), 2)) << name << " at " << x << ", " << y;
    } else EXPECT_FALSE(Colour_Near(x, y, RGB(r, g, b), 1)) << name << " at " << x << ", " << y;
    ++probes;
  }
  EXPECT_EQ(probes, 14);
  // The third profile's name is written in its yellow darkened to be read on the light plot area.
  const int readable = Readable_Text_Colour(RGB(255, 255, 0), State().Graph2D_Foreground);
  int yellow = 0, written = 0;
  for (int y = 180; y <= 205; ++y)
    for (int x = 848; x <= 1000; ++x) {
      const int pixel = kt::Bitmap_Pixel(State().Plot_Bitmap, x, y);
      yellow += pixel == RGB(255, 255, 0) ? 1 : 0;
      written += pixel == readable ? 1 : 0;
    }
  EXPECT_EQ(yellow, 0);
  EXPECT_GT(written, 0);
  kit::IGrSelect(2, State().Plot_Bitmap);
  EXPECT_TRUE(kit::IGrSaveImage((plotter_test::Build_Folder() / "vistrell_two_profiles_and_prf.png").string()));
}

TEST_F(Graph2D, MonoErrorBarsAreOneDeviationOfTheStoredVariance) {
  Start({});
  kt::Resize_Window(0, 1200, 800);
  std::vector<float> y(21, 100.0f);
  y[0] = 0.0f;
  y[20] = 200.0f;
  Diffraction_Pattern& p = Add(y, "MONO");
  p.sigma.assign(21, 400.0f);  // variance: one deviation is 20
  p.alloc_sigma = true;
  p.sigma_is_variance = true;
  State().Default_Profile_Styles[1].marker_type = 1;  // bars alone
  State().Show_Ycalc = State().Show_Difference = false;
  Plot_ReMake();
  // y range 0..200 with 5 % above and 20 % below: 100 +- 20 spans pixels around the middle.
  const double bottom = -40.0, top = 210.0;
  auto py = [&](double v) { return static_cast<int>((1 - (0.15 + (v - bottom) / (top - bottom) * 0.7)) * 800); };
  const int px = static_cast<int>((0.15 + (15.0 - 10.0) / 10.0 * 0.7) * 1200);
  EXPECT_TRUE(Colour_Near(px, py(115.0), RGB(255, 0, 0), 1));
  EXPECT_FALSE(Colour_Near(px, py(130.0), RGB(255, 0, 0), 1));  // a bar of the variance would reach 500
}

// The default markers (type 2 "circle", size 5) are circles a character of size 5 wide: 5 pixels
// on a 1000-pixel window, not squares of a dozen that merge into a band along a pattern.
TEST_F(Graph2D, DefaultMarkersAreCirclesOfTheirSize) {
  Start({});
  kt::Resize_Window(0, 1000, 800);
  std::vector<float> y(21, 100.0f);
  y[20] = 200.0f;
  Add(y, "DATA");
  State().Default_Profile_Styles[1].line_style = -1;  // markers alone
  ASSERT_EQ(State().Default_Profile_Styles[1].marker_type, 2);
  ASSERT_EQ(State().Default_Profile_Styles[1].marker_size, 5);
  Plot_ReMake();
  const int red = RGB(255, 0, 0);
  const int cx = Px(15.0f), cy = Py(100.0f);
  ASSERT_EQ(kt::Bitmap_Pixel(State().Plot_Bitmap, cx, cy), red);
  int run = 1;
  while (run < 20 && kt::Bitmap_Pixel(State().Plot_Bitmap, cx + run, cy) == red) ++run;
  int left = 1;
  while (left < 20 && kt::Bitmap_Pixel(State().Plot_Bitmap, cx - left, cy) == red) ++left;
  const int across = run + left - 1;
  EXPECT_GE(across, 3);
  EXPECT_LE(across, 7);
  // Round: the corners of the square around it are clear.
  for (const auto& [dx, dy] : {std::pair{3, 3}, std::pair{-3, 3}, std::pair{3, -3}, std::pair{-3, -3}})
    EXPECT_NE(kt::Bitmap_Pixel(State().Plot_Bitmap, cx + dx, cy + dy), red) << dx << ", " << dy;
}

// After a zoom the reflection ticks are cut at the plot frame: none below its bottom when the
// tick band lies under the y range, none beside it for reflections outside the x range.
TEST_F(Graph2D, ReflectionTicksStayInsideTheFrameAfterAZoom) {
  Start({});
  kt::Resize_Window(0, 1200, 800);
  std::vector<float> y(21, 150.0f);
  y[10] = 500.0f;
  Diffraction_Pattern& p = Add(y, "PRF");
  p.calc = y;
  p.alloc_calc = true;
  Profile_PRF_Type& prf = State().Prf_Profiles[1];
  prf.n_phases = 1;
  prf.n_refl = 3;
  prf.refl_pos = std::vector<float>{11.0f, 15.0f, 19.0f};
  prf.refl_phase = std::vector<int>{1, 1, 1};
  prf.refl_code = std::vector<int>{1, 1, 1};
  prf.refl_label = std::vector<std::string>{"(1 0 0)", "(1 1 0)", "(1 1 1)"};
  Plot_ReMake();
  Plotter_State& s = State();
  ASSERT_TRUE(s.Prf_Loaded);
  const int tick = s.Reflections_Colour;
  const auto tick_rows = [&](int px, int from, int to) {
    int n = 0;
    for (int py = from; py <= to; ++py)
      for (int dx = -1; dx <= 1; ++dx) n += kt::Bitmap_Pixel(s.Plot_Bitmap, px + dx, py) == tick;
    return n;
  };
  // Unzoomed the ticks are drawn, inside the frame.
  const float band = s.Tick_Offset + 0.5f * (s.Tick_Row_High[1] + s.Tick_Row_Low[1]);
  ASSERT_GT(tick_rows(Px(15.0f), Py(band) - 3, Py(band) + 3), 0);
  // A zoom onto the top of the peak, from 12 to 18.
  s.X_Plot_Min = 12.0f, s.X_Plot_Max = 18.0f;
  s.Y_Plot_Min = 300.0f, s.Y_Plot_Max = 520.0f;
  Redraw_Plot();
  kit::Window_Select(0);
  const int height = kit::Window_Info(2), width = kit::Window_Info(1);
  const int frame_bottom = static_cast<int>((1.0f - s.Plot_Frame_Bottom) * height);
  const int frame_left = static_cast<int>(s.Plot_Frame_Left * width);
  EXPECT_EQ(tick_rows(Px(15.0f), frame_bottom + 2, height - 1), 0);
  // Reflection 1 at 11 lies left of the frame's left edge.
  int beside = 0;
  for (int py = frame_bottom - static_cast<int>(0.7f * height); py < height; ++py)
    for (int px = 0; px < frame_left - 2; ++px) beside += kt::Bitmap_Pixel(s.Plot_Bitmap, px, py) == tick;
  EXPECT_EQ(beside, 0);
}

// "Graph 2D (Log-Scale)" draws ln(y) on an axis of ln units from its first picture on (0 at one
// count), as a redraw does; "Graph 2D" takes the counts back.
TEST_F(Graph2D, LogScaleDrawsTheLogarithmOnAnAxisOfItsUnits) {
  Start({});
  kt::Resize_Window(0, 1200, 800);
  Add(std::vector<float>(21, std::exp(5.0f)), "DATA");
  Add(std::vector<float>(21, std::exp(3.0f)), "DATA");
  Plot_ReMake();
  Plotter_State& s = State();
  ASSERT_EQ(s.Plot_Mode, "multi");
  const int red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  const float top_counts = s.Y_Plot_Max;
  Send(40226);
  ASSERT_EQ(s.Plot_Mode, "multi_log");
  EXPECT_FLOAT_EQ(s.Y_Units_Min, 0.0f);
  EXPECT_NEAR(s.Y_Units_Max, std::log(top_counts), 1e-4f);
  EXPECT_TRUE(Colour_Near(Px(15.0f), Py(5.0f), red, 2));
  EXPECT_TRUE(Colour_Near(Px(15.0f), Py(3.0f), blue, 2));
  Redraw_Plot();
  EXPECT_TRUE(Colour_Near(Px(15.0f), Py(5.0f), red, 2));
  EXPECT_TRUE(Colour_Near(Px(15.0f), Py(3.0f), blue, 2));
  Send(40027);
  ASSERT_EQ(s.Plot_Mode, "multi");
  EXPECT_NEAR(s.Y_Units_Max, top_counts, 1e-2f);
  EXPECT_TRUE(Colour_Near(Px(15.0f), Py(std::exp(5.0f)), red, 2));
  EXPECT_TRUE(Colour_Near(Px(15.0f), Py(std::exp(3.0f)), blue, 2));
}

namespace {

double Test_Luminance(int colour) {
  double sum = 0;
  const double weights[3] = {0.2126, 0.7152, 0.0722};
  for (int k = 0; k < 3; ++k) {
    const double c = ((colour >> (8 * k)) & 255) / 255.0;
    sum += weights[k] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return sum;
}

}  // namespace

// A legend text keeps its colour where it can be read on the plot area and is darkened (on a dark
// area lightened) to a contrast of 3 where it cannot, its hue kept.
TEST(Readable_Text_Colour, ChangesOnlyAColourThatCannotBeRead) {
  const int light_grey = RGB(235, 235, 235), black = RGB(0, 0, 0);
  const struct {
    int colour, background;
    bool kept;
  } rows[] = {
      {RGB(255, 255, 0), light_grey, false}, {RGB(0, 255, 0), light_grey, false}, {RGB(255, 0, 0), light_grey, true},
      {RGB(0, 0, 255), light_grey, true},    {RGB(255, 255, 0), black, true},     {RGB(0, 0, 128), black, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.colour);
    const int c = Readable_Text_Colour(r.colour, r.background);
    if (r.kept) {
      EXPECT_EQ(c, r.colour);
      continue;
    }
    EXPECT_NE(c, r.colour);
    const double a = Test_Luminance(c), b = Test_Luminance(r.background);
    EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 3.0);
    // The channels that were off stay off, the equal ones equal.
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 3; ++j) {
        const int ck = (r.colour >> (8 * k)) & 255, cj = (r.colour >> (8 * j)) & 255;
        if (ck == cj) {
          EXPECT_EQ((c >> (8 * k)) & 255, (c >> (8 * j)) & 255);
        }
      }
  }
}
