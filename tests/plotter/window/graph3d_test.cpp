// The 3-D graph and the 3-D surface from their commands: mode, angles, the pictures (kept in the
// build folder), and the refusal of a series that is too short.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "events.h"
#include "graph3d.h"
#include "graphics.h"
#include "pictures.h"
#include "plot_view.h"
#include "plotter_fixture.h"
#include "root_handler.h"
#include "system/one_based.h"

namespace fs = std::filesystem;
using namespace vistrell;
namespace kt = kit::testing;

namespace {

class Graph3D_Test : public plotter_test::Plotter_Test {
 protected:
  // n patterns of a Gaussian peak moving with temperature.
  void Load(int n, float spread = 0.5f) {
    Start({});
    kt::Resize_Window(0, 1200, 800);
    Plotter_State& s = State();
    for (int k = 1; k <= n; ++k) {
      Diffraction_Pattern& p = s.PAT[k];
      for (int i = 0; i <= 100; ++i) {
        const float x = 20.0f + 0.2f * static_cast<float>(i);
        const float c = 25.0f + 0.5f * static_cast<float>(k);
        p.x.push_back(x);
        p.y.push_back(50.0f + 900.0f * std::exp(-(x - c) * (x - c) / spread));
      }
      p.n_points = 101;
      p.alloc_x = p.alloc_y = true;
      p.x_min = 20.0f, p.x_max = 40.0f, p.y_min = 50.0f, p.y_max = 950.0f;
      p.t_sample = 10.0f * static_cast<float>(k);
      p.scat_var = "2theta";
      s.Prf_Profiles[k].kind = "DATA";
      s.Prf_Profiles[k].file_name = "t" + std::to_string(k) + ".dat";
    }
    s.nperfiles = n;
    s.Xspace = "2theta";
    s.X_Title = "2theta (deg)";
    Plot_ReMake();
  }
  void Send(int id, std::function<void()> step = {}) {
    kt::Script_Begin([] {});
    if (step) kt::Script_Step(step);
    State().Event_Type = kit::Menu_Select;
    State().Event_Message.Command_Value = id;
    Ihand_WinRoot();
    kt::Script_End();
  }
  void Save(const char* name) {
    kit::IGrSelect(2, State().Plot_Bitmap);
    EXPECT_TRUE(kit::IGrSaveImage((plotter_test::Build_Folder() / name).string()));
  }
};

}  // namespace

TEST_F(Graph3D_Test, GraphAndSurfaceFromTheirCommands) {
  Load(13);
  Plotter_State& s = State();
  s.View_Rotation = 50.0f;
  Send(40028);
  EXPECT_EQ(s.Plot_Mode, "graph3d");
  EXPECT_EQ(s.View_Rotation, 0.0f);
  EXPECT_EQ(s.View_Elevation, 22.0f);
  EXPECT_EQ(kt::Bitmap_Pixel(s.Plot_Bitmap, 3, 3), s.Graph3D_Background);
  // The 13th pattern, the farthest back and so the highest curve, takes the colour of style 1.
  kit::Window_Select(0);
  int highest = -1;
  for (int y = 0; y < kit::Window_Info(2) && highest < 0; ++y)
    for (int x = 0; x < kit::Window_Info(1) && highest < 0; ++x) {
      const int c = kt::Bitmap_Pixel(s.Plot_Bitmap, x, y);
      for (int k = 1; k <= 6; ++k)
        if (c == s.Default_Profile_Styles[k].line_colour) highest = c;
    }
  EXPECT_EQ(highest, s.Default_Profile_Styles[1].line_colour);
  Save("vistrell_graph3d.png");

  Send(40125);
  EXPECT_EQ(s.Plot_Mode, "graph3dsurf");
  EXPECT_EQ(s.Grid_Y_Title, "Temperature");
  EXPECT_EQ(s.Grid_Y.size(), 13u);
  EXPECT_EQ(kt::Bitmap_Pixel(s.Plot_Bitmap, 3, 3), s.Surface_Background);
  Save("vistrell_surface.png");
  EXPECT_EQ(Surface_Style_Code(1), 2065);
  EXPECT_EQ(Surface_Style_Code(3), 33);
}

// At rotation 0 each pattern of the 3-D graph is seen broadside, a curve across the box along
// 2theta, pattern 1 in front (lowest) and the later ones behind it, higher up.
TEST_F(Graph3D_Test, AtItsOpeningAnglesTheGraphShowsEachPatternBroadside) {
  Load(5);
  Plotter_State& s = State();
  Send(40028);
  ASSERT_EQ(s.Plot_Mode, "graph3d");
  kit::Window_Select(0);
  const int width = kit::Window_Info(1), height = kit::Window_Info(2);
  struct Extent {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
  };
  const auto extent_of = [&](int colour) {
    Extent e;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (kt::Bitmap_Pixel(s.Plot_Bitmap, x, y) == colour)
          e.left = std::min(e.left, x), e.right = std::max(e.right, x), e.top = std::min(e.top, y),
          e.bottom = std::max(e.bottom, y);
    return e;
  };
  const Extent second = extent_of(s.Default_Profile_Styles[2].line_colour);
  const Extent fifth = extent_of(s.Default_Profile_Styles[5].line_colour);
  ASSERT_GE(second.right, 0);
  ASSERT_GE(fifth.right, 0);
  EXPECT_GT(second.right - second.left, width / 3);
  EXPECT_GT(fifth.right - fifth.left, width / 3);
  EXPECT_LT(fifth.bottom, second.bottom);  // farther back, higher in the picture
  // The intensity title reads upwards beside its axis: no letters stacked up into the top left.
  int ink = 0;
  for (int y = 0; y < static_cast<int>(0.12 * height); ++y)
    for (int x = 0; x < width / 4; ++x) ink += kt::Bitmap_Pixel(s.Plot_Bitmap, x, y) != s.Graph3D_Background;
  EXPECT_EQ(ink, 0);
  // The patterns are numbered beside the box's right floor edge, away from the intensity numbers.
  int numbers = 0;
  for (int y = static_cast<int>(0.55 * height); y < static_cast<int>(0.8 * height); ++y)
    for (int x = static_cast<int>(0.745 * width); x < static_cast<int>(0.8 * width); ++x)
      numbers += kt::Bitmap_Pixel(s.Plot_Bitmap, x, y) != s.Graph3D_Background;
  EXPECT_GT(numbers, 50);
}

TEST_F(Graph3D_Test, TooShortASeriesIsRefused) {
  Load(3);
  std::string box;
  Send(40125, [&] {
    box = kt::Box_Text();
    kt::Answer_Box(1);
  });
  EXPECT_EQ(box, "ERROR: Data points along Y < 4");
  EXPECT_NE(State().Plot_Mode, "graph3dsurf");
}

TEST_F(Graph3D_Test, CustomFillContourColoursEachProbeByItsLevel) {
  Load(6, 20.0f);
  Plotter_State& s = State();
  s.Contour_Type = 5;
  s.Contour_Levels = 4;
  s.Series_First = 1, s.Series_Last = 6;
  s.X_Plot_Min = 19.0f, s.X_Plot_Max = 41.0f;
  Send(40031);
  ASSERT_EQ(s.Plot_Mode, "graph2dcontour");
  const int nx = static_cast<int>(s.Grid_X.size()), ny = static_cast<int>(s.Grid_Y.size());
  ASSERT_EQ(ny, 6);
  const float zmin = *std::min_element(s.Grid_Z.begin(), s.Grid_Z.end());
  const float zmax = *std::max_element(s.Grid_Z.begin(), s.Grid_Z.end());
  std::vector<float> v;
  for (int k = 1; k <= 4; ++k) v.push_back(zmin + (zmax - zmin) * static_cast<float>(k) / 4.0f);
  kit::Window_Select(0);
  const int w = kit::Window_Info(1), h = kit::Window_Info(2);
  const float x0 = s.Grid_X.front(), x1 = s.Grid_X.back(), y0 = s.Grid_Y.front(), y1 = s.Grid_Y.back();
  int probes = 0;
  quellix::Slot_Vector<bool> band_seen(4);  // bands 1..4
  for (int k = 1; k < ny - 1; ++k)
    for (int i = 1; i < nx - 1; ++i) {
      const float z = s.Grid_Z[i + nx * k];
      int band = 1;
      for (int j = 0; j < 3; ++j)
        if (z >= v[j]) band = j + 2;
      bool clear = true;  // the node and its neighbours in the same band
      for (int dk = -1; dk <= 1; ++dk)
        for (int di = -1; di <= 1; ++di) {
          const float n = s.Grid_Z[i + di + nx * (k + dk)];
          int b = 1;
          for (int j = 0; j < 3; ++j)
            if (n >= v[j]) b = j + 2;
          clear = clear && b == band;
        }
      if (!clear || band_seen[band]) continue;
      band_seen[band] = true;
      const float gx = s.Grid_X[i], gy = s.Grid_Y[k];
      const int px = static_cast<int>((0.15f + 0.7f * (gx - x0) / (x1 - x0)) * static_cast<float>(w));
      const int py = static_cast<int>((1.0f - (0.15f + 0.7f * (gy - y0) / (y1 - y0))) * static_cast<float>(h));
      EXPECT_EQ(kt::Bitmap_Pixel(s.Plot_Bitmap, px, py), s.Contour_Level_Colours[band])
          << "band " << band << " at z " << z;
      ++probes;
    }
  EXPECT_GE(probes, 3);
  EXPECT_EQ(s.Contour_Levels, 4);
  // The probes numpy predicts for the same series (scripts/reference/gen_plotter_contour_lines_reference.py).
  std::ifstream ref(fs::path(TARNVALE_TEST_DATA) / "plotter" / "contour_fill_probes.txt");
  std::string comment;
  std::getline(ref, comment);
  int rnx = 0, rny = 0, count = 0;
  ref >> rnx >> rny >> count;
  ASSERT_EQ(rnx, nx);
  ASSERT_EQ(rny, ny);
  ASSERT_GT(count, 100);
  int wrong = 0, checked = 0;
  for (int k = 0; k < count; ++k) {
    int i = 0, j = 0, colour = 0;
    ref >> i >> j >> colour;
    ASSERT_TRUE(ref) << "probe file truncated at " << k;
    const int px =
        static_cast<int>((0.15f + 0.7f * static_cast<float>(i) / static_cast<float>(nx - 1)) * static_cast<float>(w));
    const int py = static_cast<int>((1.0f - (0.15f + 0.7f * static_cast<float>(j) / static_cast<float>(ny - 1))) *
                                    static_cast<float>(h));
    // Clear of the axes' tick marks, which reach into the frame.
    if (px < static_cast<int>(0.15f * static_cast<float>(w)) + 14 ||
        py > static_cast<int>(0.85f * static_cast<float>(h)) - 14)
      continue;
    ++checked;
    if (kt::Bitmap_Pixel(s.Plot_Bitmap, px, py) != s.Contour_Level_Colours[colour] && ++wrong <= 5)
      ADD_FAILURE() << "node " << i << ", " << j << " should take colour " << colour;
  }
  EXPECT_GT(checked, 100);
  EXPECT_EQ(wrong, 0);
  Save("vistrell_contour.png");
  // The contour's own mouse: button 3 resets to every pattern over the data range.
  s.Series_First = 2;
  s.Event_Type = kit::Mouse_Button_Down;
  s.Event_Message.Command_Value = 3;
  Ihand_WinRoot();
  EXPECT_EQ(s.Series_First, 1);
  EXPECT_EQ(s.Series_Last, 6);
}

// The line contour map (type 1) of the ridge against skimage's marching squares: every vertex of
// the reference lines has a pixel of its level's colour within a pixel, and every drawn pixel
// inside the frame lies within 1.5 pixels of a reference segment.
TEST_F(Graph3D_Test, LineContoursLieOnTheReferenceLines) {
  std::ifstream in(fs::path(TARNVALE_TEST_DATA) / "plotter" / "contour_lines_reference.txt");
  ASSERT_TRUE(in) << "missing contour reference";
  std::string comment;
  std::getline(in, comment);
  int rnx = 0, rny = 0, nlev = 0;
  float rzmin = 0, rzmax = 0;
  in >> rnx >> rny >> rzmin >> rzmax >> nlev;
  std::vector<float> levels(nlev);
  for (float& l : levels) in >> l;
  struct Line {
    int level;
    std::vector<std::pair<float, float>> points;  // grid steps
  };
  std::vector<Line> lines;
  for (int k = 0; k < nlev; ++k) {
    int count = 0;
    in >> count;
    for (int l = 0; l < count; ++l) {
      Line line{k, {}};
      int n = 0;
      in >> n;
      line.points.resize(n);
      for (auto& p : line.points) in >> p.first >> p.second;
      lines.push_back(std::move(line));
    }
  }
  ASSERT_TRUE(in) << "contour reference truncated";
  ASSERT_EQ(nlev, 10);

  Load(6, 20.0f);
  Plotter_State& s = State();
  s.Contour_Type = 1;
  s.Series_First = 1, s.Series_Last = 6;
  s.X_Plot_Min = 19.0f, s.X_Plot_Max = 41.0f;
  Send(40031);
  ASSERT_EQ(s.Plot_Mode, "graph2dcontour");
  const int nx = static_cast<int>(s.Grid_X.size()), ny = static_cast<int>(s.Grid_Y.size());
  ASSERT_EQ(nx, rnx);
  ASSERT_EQ(ny, rny);
  EXPECT_NEAR(*std::min_element(s.Grid_Z.begin(), s.Grid_Z.end()), rzmin, 1e-3f);
  EXPECT_NEAR(*std::max_element(s.Grid_Z.begin(), s.Grid_Z.end()), rzmax, 1e-3f);
  Save("vistrell_contour_lines.png");

  kit::Window_Select(0);
  const int w = kit::Window_Info(1), h = kit::Window_Info(2);
  auto pixel_of = [&](float i, float j) {
    return std::pair<double, double>{(0.15 + 0.7 * i / (nx - 1)) * w, (1.0 - (0.15 + 0.7 * j / (ny - 1))) * h};
  };
  // The level colours graded from the lowest level's colour to the highest's.
  auto level_colour = [&](int k) {
    int rgb = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = (s.Contour_MinZ_Colour >> shift) & 255, b = (s.Contour_MaxZ_Colour >> shift) & 255;
      rgb |= static_cast<int>(std::lround(a + k / 9.0 * (b - a))) << shift;
    }
    return rgb;
  };
  const int left = static_cast<int>(0.15 * w) + 3, right = static_cast<int>(0.85 * w) - 3;
  const int top = static_cast<int>(0.15 * h) + 3, bottom = static_cast<int>(0.85 * h) - 3;
  int vertices = 0, missed = 0;
  for (const Line& line : lines)
    for (const auto& p : line.points) {
      const auto [px, py] = pixel_of(p.first, p.second);
      const int cx = static_cast<int>(std::floor(px)), cy = static_cast<int>(std::floor(py));
      if (cx < left || cx > right || cy < top || cy > bottom) continue;
      ++vertices;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx)
          found = kt::Bitmap_Pixel(s.Plot_Bitmap, cx + dx, cy + dy) == level_colour(line.level);
      if (!found) {
        ++missed;
        ADD_FAILURE() << "level " << line.level + 1 << " vertex (" << p.first << ", " << p.second << ") at pixel " << cx
                      << ", " << cy;
      }
    }
  EXPECT_GT(vertices, 100);
  EXPECT_EQ(missed, 0);

  // Segment lists in pixels for the converse.
  std::vector<std::array<double, 4>> segments;
  for (const Line& line : lines)
    for (std::size_t k = 1; k < line.points.size(); ++k) {
      const auto a = pixel_of(line.points[k - 1].first, line.points[k - 1].second);
      const auto b = pixel_of(line.points[k].first, line.points[k].second);
      segments.push_back({a.first, a.second, b.first, b.second});
    }
  // Clear of the axes' tick marks, which reach into the frame.
  int drawn = 0, stray = 0;
  for (int y = top + 14; y <= bottom - 14; ++y)
    for (int x = left + 14; x <= right - 14; ++x) {
      if (kt::Bitmap_Pixel(s.Plot_Bitmap, x, y) == s.Contour_Foreground) continue;
      ++drawn;
      const double qx = x + 0.5, qy = y + 0.5;
      double best = 1e30;
      for (const auto& g : segments) {
        const double dx = g[2] - g[0], dy = g[3] - g[1], len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((qx - g[0]) * dx + (qy - g[1]) * dy) / len2, 0.0, 1.0) : 0.0;
        const double ex = g[0] + t * dx - qx, ey = g[1] + t * dy - qy;
        best = std::min(best, ex * ex + ey * ey);
      }
      if (best > 1.5 * 1.5) {
        if (++stray <= 5) {
          ADD_FAILURE() << "drawn pixel " << x << ", " << y << " is " << std::sqrt(best) << " px off";
        }
      }
    }
  EXPECT_GT(drawn, 500);
  EXPECT_EQ(stray, 0);
}

namespace {

// Delivers the queued pointer messages of the main window to its handler.
void Deliver_Pointer() {
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Poll(kind, m);
    if (kind == 0) return;
    if (kind < kit::Mouse_Button_Down || kind > kit::Mouse_Move) continue;
    Plotter_State& s = State();
    s.Event_Type = kind;
    s.Event_Message.Command_Value = m.Command_Value;
    s.Event_Message.Plot_X = m.GX;
    s.Event_Message.Plot_Y = m.GY;
    s.Event_Message.Pixel_X = m.X;
    s.Event_Message.Pixel_Y = m.Y;
    Ihand_WinRoot();
  }
}

}  // namespace

// The contour map's zoom band with the real pointer: both drag directions give the same x range
// and the patterns whose temperatures the band spans, the map redrawn on them; a click keeps the
// range drawn; button 3 returns to every pattern over the data.
TEST_F(Graph3D_Test, ContourZoomBandWithThePointer) {
  Load(6, 20.0f);
  Plotter_State& s = State();
  s.Contour_Type = 5;
  s.Series_First = 1, s.Series_Last = 6;
  s.X_Plot_Min = 19.0f, s.X_Plot_Max = 41.0f;
  Send(40031);
  kt::Idle(50);
  Send(40031);
  ASSERT_EQ(s.Plot_Mode, "graph2dcontour");
  kit::Window_Select(0);
  const int w = kit::Window_Info(1), h = kit::Window_Info(2);
  // Pixels of a point of the map as drawn: x over the grid's x, y over its temperatures.
  auto px = [&](float x) {
    return static_cast<int>((0.15f + 0.7f * (x - s.Grid_X.front()) / (s.Grid_X.back() - s.Grid_X.front())) * w);
  };
  auto py = [&](float t) {
    return static_cast<int>((1.0f - (0.15f + 0.7f * (t - s.Grid_Y.front()) / (s.Grid_Y.back() - s.Grid_Y.front()))) *
                            h);
  };
  ASSERT_FLOAT_EQ(s.Grid_Y.front(), 10.0f);
  ASSERT_FLOAT_EQ(s.Grid_Y.back(), 60.0f);
  struct Case {
    const char* name;
    float x0, t0, x1, t1;
  } cases[] = {{"lower left to upper right", 24.0f, 15.0f, 32.0f, 52.0f},
               {"upper right to lower left", 32.0f, 52.0f, 24.0f, 15.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Back to every pattern over the data range first.
    kt::Mouse_Press(0, px(30.0f), py(30.0f), 3);
    Deliver_Pointer();
    ASSERT_EQ(s.Series_First, 1);
    ASSERT_EQ(s.Series_Last, 6);
    ASSERT_FLOAT_EQ(s.Grid_Y.back(), 60.0f);
    const float dx = (s.Grid_X.back() - s.Grid_X.front()) / (0.7f * static_cast<float>(w));  // one pixel in x
    kt::Mouse_Press(0, px(c.x0), py(c.t0), 1);
    Deliver_Pointer();
    EXPECT_EQ(s.Contour_Zoom_State.band_state, 1);
    kt::Mouse_Move(0, px(c.x1), py(c.t1), 1);
    Deliver_Pointer();
    kt::Mouse_Release(0, px(c.x1), py(c.t1), 1);
    Deliver_Pointer();
    EXPECT_EQ(s.Contour_Zoom_State.band_state, 0);
    EXPECT_NEAR(s.X_Plot_Min, 24.0f, 2.0f * dx);
    EXPECT_NEAR(s.X_Plot_Max, 32.0f, 2.0f * dx);
    // Temperatures 15 to 52: from the pattern at 10 K to the one at 50 K.
    EXPECT_EQ(s.Series_First, 1);
    EXPECT_EQ(s.Series_Last, 5);
    // Redrawn on them.
    EXPECT_EQ(s.Series_First_Drawn, 1);
    EXPECT_EQ(s.Series_Last_Drawn, 5);
    ASSERT_EQ(s.Grid_Y.size(), 5u);
    EXPECT_FLOAT_EQ(s.Grid_Y.back(), 50.0f);
    EXPECT_GE(s.Grid_X.front(), s.X_Plot_Min - 1e-4f);
    EXPECT_LE(s.Grid_X.back(), s.X_Plot_Max + 1e-4f);
    EXPECT_NEAR(s.Grid_X.front(), 24.0f, 0.21f);
    EXPECT_NEAR(s.Grid_X.back(), 32.0f, 0.21f);
  }
  Save("vistrell_contour_zoomed.png");
  // A click (no x extent) keeps the range drawn.
  const float xlo = s.X_Units_Min, xhi = s.X_Units_Max;
  const int cx = px(28.0f), cy = py(30.0f);
  kt::Mouse_Press(0, cx, cy, 1);
  Deliver_Pointer();
  kt::Mouse_Release(0, cx, cy, 1);
  Deliver_Pointer();
  EXPECT_FLOAT_EQ(s.X_Plot_Min, xlo);
  EXPECT_FLOAT_EQ(s.X_Plot_Max, xhi);
  EXPECT_EQ(s.Series_First, 1);
  EXPECT_EQ(s.Series_Last, 5);
}

// The turned numbers of the 3-D surface stay with it: the 2-D graph drawn afterwards has the
// same level numbers under its x axis as before.
TEST_F(Graph3D_Test, TheTwoDimensionalGraphAfterASurfaceHasItsNumbersLevel) {
  Load(5);
  Plotter_State& s = State();
  Send(40027);
  kit::Window_Select(0);
  const int width = kit::Window_Info(1), height = kit::Window_Info(2);
  const int from = static_cast<int>((1.0f - s.Plot_Frame_Bottom) * static_cast<float>(height)) + 4;
  const auto numbers = [&] {
    std::vector<int> band;
    for (int y = from; y < std::min(height, from + 40); ++y)
      for (int x = 0; x < width; ++x) band.push_back(kt::Bitmap_Pixel(s.Plot_Bitmap, x, y));
    return band;
  };
  const std::vector<int> before = numbers();
  Send(40125);
  ASSERT_EQ(s.Plot_Mode, "graph3dsurf");
  Send(40027);
  ASSERT_EQ(s.Plot_Mode, "multi");
  EXPECT_TRUE(numbers() == before);
}

namespace {

bool Overlap(const kt::Drawn_Text& a, const kt::Drawn_Text& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

bool Is_Number(const std::string& text) {
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size();
}

// The titles (of the picture and of its axes) that overlap a number of an axis, as "title / number".
std::vector<std::string> Titles_Over_Numbers(const std::vector<kt::Drawn_Text>& texts) {
  std::vector<std::string> found;
  for (const kt::Drawn_Text& title : texts)
    if (!Is_Number(title.Text))
      for (const kt::Drawn_Text& number : texts)
        if (Is_Number(number.Text) && Overlap(title, number)) found.push_back(title.Text + " / " + number.Text);
  return found;
}

bool Drawn(const std::vector<kt::Drawn_Text>& texts, const std::string& text) {
  return std::any_of(texts.begin(), texts.end(), [&](const kt::Drawn_Text& t) { return t.Text == text; });
}

}  // namespace

// Both pictures, at their opening angles and turned: the titles of the picture and of its axes
// stand clear of every number of the axes, and the 3-D graph numbers its pattern axis.
TEST_F(Graph3D_Test, TitlesStandClearOfTheAxisNumbers) {
  Load(5);
  Plotter_State& s = State();
  s.Graph3D_Title = "Five patterns by temperature";
  s.Surface_Title = "Five patterns by temperature";
  // The surface's grid is made by its command; the turned views draw on it again.
  const struct {
    const char* view;
    std::function<void()> draw;
    bool patterns_numbered;
  } views[] = {
      {"graph at its opening angles", [&] { Send(40028); }, true},
      {"graph turned", [&] { Draw_Graph_3D(5, s.X_Plot_Min, s.X_Plot_Max, s.Y_Data_Min, s.Y_Data_Max, 60, 40); }, true},
      {"surface at its opening angles", [&] { Send(40125); }, false},
      {"surface turned", [&] { Draw_Graph_3D_Surface(60, 40); }, false},
  };
  for (const auto& v : views) {
    SCOPED_TRACE(v.view);
    kt::Record_Drawn_Texts(true);
    v.draw();
    const std::vector<kt::Drawn_Text> texts = kt::Drawn_Texts();
    kt::Record_Drawn_Texts(false);
    ASSERT_TRUE(Drawn(texts, "Five patterns by temperature")) << "no title";
    EXPECT_EQ(Titles_Over_Numbers(texts), std::vector<std::string>{});
    if (v.patterns_numbered) {
      for (const char* pattern : {"1", "2", "3", "4", "5"}) EXPECT_TRUE(Drawn(texts, pattern)) << "pattern " << pattern;
    }
  }
}
