// Contour lines of analytic fields on their levels and against scikit-image's marching squares on
// the same grid; filled bands covering the grid once with the right band; presentation graphics
// drawn where their units say (filled bands between levels, curves, bars, pie slices, surfaces),
// their unit conversions (also on logarithmic axes), their unit errors, and gridding.
#include <gtest/gtest.h>

#include <iterator>

#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "contours.h"
#include "hardcopy.h"
#include "graphics_fixture.h"
#include "pictures.h"
#include "presentation.h"

namespace {

using namespace kit;
using namespace kit_test;
namespace kt = kit::testing;

struct Field {
  const char* Name;
  double (*F)(double, double);
  double Max_Second_Derivative;
  std::vector<float> Levels;
};

// Grid over [-1, 1] by [-1, 1] (paraboloid) or [0, 2 pi] (sines), values z[i + nx * j].
std::vector<float> Sample(const Field& f, int nx, int ny, double lo, double hi) {
  std::vector<float> z(static_cast<std::size_t>(nx) * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      z[i + nx * j] = static_cast<float>(f.F(lo + (hi - lo) * i / (nx - 1), lo + (hi - lo) * j / (ny - 1)));
  return z;
}

const Field Paraboloid{"paraboloid", [](double x, double y) { return x * x + y * y; }, 2.0, {0.137f, 0.55f, 1.3f}};
const Field Sines{
    "sin x sin y", [](double x, double y) { return std::sin(x) * std::sin(y); }, 1.0, {-0.613f, 0.071f, 0.5f}};

TEST(Contour_Lines, LieOnTheLevelWithinTheInterpolationError) {
  for (const auto& [field, lo, hi] : {std::tuple{Paraboloid, -1.0, 1.0}, std::tuple{Sines, 0.0, 2 * M_PI}}) {
    const int n = 41;
    const std::vector<float> z = Sample(field, n, n, lo, hi);
    const double h = (hi - lo) / (n - 1);
    // Linear interpolation along an edge misses the level by at most h^2/8 max|f''|.
    const double bound = h * h / 8 * field.Max_Second_Derivative + 1e-5;
    for (float level : field.Levels) {
      std::vector<Contour_Segment> segments;
      Contour_Segments(z.data(), n, n, level, segments);
      ASSERT_FALSE(segments.empty()) << field.Name << " " << level;
      for (const Contour_Segment& s : segments)
        for (auto [gx, gy] : {std::pair{s.X1, s.Y1}, std::pair{s.X2, s.Y2}}) {
          EXPECT_NEAR(field.F(lo + gx * h, lo + gy * h), level, bound) << field.Name;
          // Each end lies on a grid line.
          EXPECT_TRUE(std::abs(gx - std::round(gx)) < 1e-6 || std::abs(gy - std::round(gy)) < 1e-6);
        }
    }
  }
}

TEST(Contour_Lines, AgreeWithScikitImageMarchingSquares) {
  const std::string dir = quellix::testing_support::Unique_Temp_Path("kit_contours", "");
  std::filesystem::create_directories(dir);
  for (const auto& [field, lo, hi] : {std::tuple{Paraboloid, -1.0, 1.0}, std::tuple{Sines, 0.0, 2 * M_PI}}) {
    const int nx = 33, ny = 29;
    const std::vector<float> z = Sample(field, nx, ny, lo, hi);
    const std::string grid = dir + "/grid.txt";
    {
      std::ofstream out(grid);
      out.precision(9);
      out << nx << " " << ny << "\n";
      for (float v : z) out << v << "\n";
    }
    for (float level : field.Levels) {
      const std::string out = dir + "/contour.txt";
      ASSERT_TRUE(Run_Reader({"/usr/bin/python3", Reader_Script(), "contours", grid, std::to_string(level), out}));
      // Both put one point on every cell edge the level crosses: the sets of points agree.
      auto key = [](double x, double y) { return std::pair{std::lround(x * 1e4), std::lround(y * 1e4)}; };
      std::set<std::pair<long, long>> theirs, ours;
      std::ifstream in(out);
      for (double x, y; in >> x >> y;) theirs.insert(key(x, y));
      std::vector<Contour_Segment> segments;
      Contour_Segments(z.data(), nx, ny, level, segments);
      for (const Contour_Segment& s : segments) {
        ours.insert(key(s.X1, s.Y1));
        ours.insert(key(s.X2, s.Y2));
      }
      EXPECT_FALSE(ours.empty());
      EXPECT_EQ(ours, theirs) << field.Name << " level " << level;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(Filled_Bands, CoverTheGridOnceEachPieceInItsBand) {
  const int n = 30;
  const std::vector<float> z = Sample(Sines, n, n, 0, 2 * M_PI);
  const std::vector<float> bounds = {-0.5f, 0.0f, 0.25f, 0.8f};
  double area = 0;
  long pieces = 0, wrong = 0;
  Band_Pieces(z.data(), n, n, bounds.data(), static_cast<int>(bounds.size()), [&](const float* xy, int m, int band) {
    double a = 0, cx = 0, cy = 0;
    for (int k = 0; k < m; ++k) {
      const int l = (k + 1) % m;
      a += xy[2 * k] * xy[2 * l + 1] - xy[2 * l] * xy[2 * k + 1];
      cx += xy[2 * k] / m;
      cy += xy[2 * k + 1] / m;
    }
    area += std::abs(a) / 2;
    ++pieces;
    // The value at the piece's centre, interpolated bilinearly, lies in the piece's band (to
    // within the difference of bilinear and triangle interpolation).
    const int i = std::min(n - 2, static_cast<int>(cx)), j = std::min(n - 2, static_cast<int>(cy));
    const double u = cx - i, v = cy - j;
    const double value = (1 - u) * (1 - v) * z[i + n * j] + u * (1 - v) * z[i + 1 + n * j] +
                         u * v * z[i + 1 + n * (j + 1)] + (1 - u) * v * z[i + n * (j + 1)];
    const double lo = band == 0 ? -10 : bounds[band - 1], hi = band == 4 ? 10 : bounds[band];
    if (value < lo - 0.02 || value > hi + 0.02) ++wrong;
  });
  EXPECT_NEAR(area, (n - 1) * (n - 1), 1e-3);
  EXPECT_GT(pieces, 0);
  EXPECT_EQ(wrong, 0);
}

class Presentation : public Drawing_Test {
 protected:
  void SetUp() override {
    Drawing_Test::SetUp();
    Pg_Area(0.1f, 0.1f, 0.9f, 0.9f);
    Pg_Granularity(Graded_Colours);
    Pg_Fill_Option(0);
    // The key in its default place, right of the plot area, whatever an earlier test set.
    Pg_Key_Area(1.0f, 1.0f, 0.0f, 0.0f);
  }
  // The distinct colours of the plot area's middle row, white and the given ones left out.
  std::set<int> Row_Colours(std::initializer_list<int> left_out = {}) const {
    std::set<int> colours;
    const int py = height_ / 2;
    for (int px = static_cast<int>(0.1 * width_) + 2; px < static_cast<int>(0.9 * width_) - 2; ++px)
      colours.insert(kt::Pixel(0, px, py));
    colours.erase(White);
    for (int c : left_out) colours.erase(c);
    return colours;
  }
  // Pixel of plot units through the plot area 0.1..0.9 of the window (computed here).
  int Plot_At(double x, double y, double x1, double x2, double y1, double y2) const {
    const double fx = 0.1 + 0.8 * (x - x1) / (x2 - x1), fy = 0.1 + 0.8 * (y - y1) / (y2 - y1);
    return kt::Pixel(0, static_cast<int>(fx * width_), static_cast<int>((1 - fy) * height_));
  }
};

TEST_F(Presentation, FilledBandHasItsColourBetweenTwoLevels) {
  // z = x on a 21 by 11 grid over x 0..1: bands at 0.25, 0.5, 0.75 (and up to 1).
  const int nx = 21, ny = 11;
  std::vector<float> z(nx * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) z[i + nx * j] = static_cast<float>(i) / (nx - 1);
  const int colours[] = {Red, Green, Blue, 0x00FFFF};
  Pg_New_Plot(8, 4, nx * ny);
  for (int k = 0; k < 4; ++k) Pg_Style(k + 1, 0, 1, 0, colours[k], 0);
  IPgUnits(0, 0, 1, 1);
  IPgConFill2(z, nx, ny, {0.25f, 0.5f, 0.75f, 1.0f});
  for (int k = 0; k < 4; ++k)
    for (double y : {0.2, 0.5, 0.8}) EXPECT_EQ(Plot_At(0.125 + 0.25 * k, y, 0, 1, 0, 1), colours[k]) << k << " " << y;
  EXPECT_EQ(kt::Pixel(0, 2, 2), White) << "nothing outside the plot area";
  Pg_Colour_Key("(f5.2)");
  // Contour lines of the same levels in black over the bands, at x = 0.5.
  for (int k = 1; k <= 4; ++k) Pg_Style(k, 0, 0, 1, Black, 0);
  Pg_Contour_Plot(z, nx, ny, {0.5f}, 1);
  int black = 0;
  for (int dx = -1; dx <= 1; ++dx)
    black += Plot_At(0.5, 0.5, 0, 1, 0, 1) == Black ||
             kt::Pixel(0, static_cast<int>(0.5 * width_) + dx, height_ / 2) == Black;
  EXPECT_GT(black, 0);
}

TEST_F(Presentation, KitChosenLevelsKeyAreaAndAxisPlace) {
  // z = x on a 21 by 11 grid over x 0..1, z units 0..1.
  const int nx = 21, ny = 11;
  std::vector<float> z(nx * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) z[i + nx * j] = i / 20.0f;
  IPgUnits(0, 0, 1, 1);
  IPgUnitsZ(0, 1);
  auto colour_near = [&](double x, double y, int want) {
    const int px = static_cast<int>((0.1 + 0.8 * x) * width_), py = static_cast<int>((1 - (0.1 + 0.8 * y)) * height_);
    for (int d = -1; d <= 1; ++d)
      if (Channel_Distance(kt::Pixel(0, px + d, py), want) <= 2) return true;
    return false;
  };
  // Line contours: three data sets give levels 0.25, 0.5, 0.75, graded from blue to red.
  Pg_New_Plot(8, 3, nx * ny);
  Pg_Style(1, 0, 0, 0, Blue, 0);
  Pg_Style(2, 0, 0, 0, Red, 0);
  Pg_Contour_Lines(z, nx, ny);
  const int purple = 0x800080;
  struct Line_Case {
    double X;
    int Colour;
  };
  for (const Line_Case& c : {Line_Case{0.25, Blue}, Line_Case{0.5, purple}, Line_Case{0.75, Red}})
    EXPECT_TRUE(colour_near(c.X, 0.5, c.Colour)) << c.X;
  EXPECT_EQ(Plot_At(0.4, 0.5, 0, 1, 0, 1), White);

  // Filled contours: 16 equal bands graded from set 1's colour to set 2's.
  Window_Clear(White);
  Pg_New_Plot(8, 2, nx * ny);
  Pg_Style(1, 0, 0, 0, Blue, 0);
  Pg_Style(2, 0, 0, 0, Red, 0);
  Pg_Filled_Contours(z, nx, ny);
  auto graded = [](int k) {
    const int r = static_cast<int>(std::lround(255.0 * k / 15)),
              b = static_cast<int>(std::lround(255.0 - 255.0 * k / 15));
    return r + 65536 * b;
  };
  for (const auto& [x, band] : std::vector<std::pair<double, int>>{{0.03, 0}, {0.53, 8}, {0.97, 15}})
    EXPECT_LE(Channel_Distance(Plot_At(x, 0.5, 0, 1, 0, 1), graded(band)), 2) << x;

  // The colour key in a key area right of the plot, bottom box the lowest band, labels in the
  // current colour, which the key leaves as it was.
  Pg_Key_Area(0.91f, 0.1f, 0.99f, 0.9f);
  IGrColourN(Black);
  std::vector<std::string> labels;
  for (int k = 1; k <= Graded_Colours; ++k) labels.push_back(std::to_string(k) + "   ");
  Pg_Colour_Key(labels, Graded_Colours, 3, "U");
  EXPECT_EQ(Current_Colour(), Black);
  auto key_at = [&](double fx, double fy) {
    return kt::Pixel(0, static_cast<int>(fx * width_), static_cast<int>((1 - fy) * height_));
  };
  EXPECT_LE(Channel_Distance(key_at(0.925, 0.1 + 0.025), graded(0)), 2);
  EXPECT_LE(Channel_Distance(key_at(0.925, 0.9 - 0.025), graded(15)), 2);
  int ink = 0;
  for (int px = static_cast<int>(0.945 * width_); px < width_; ++px)
    for (int py = static_cast<int>(0.1 * height_); py < static_cast<int>(0.9 * height_); ++py)
      ink += Channel_Distance(kt::Pixel(0, px, py), Black) < 120;
  EXPECT_GT(ink, 20);

  // A legend in the key area instead of the plot's upper right.
  Window_Clear(White);
  Pg_Key_Area(0.6f, 0.5f, 0.95f, 0.95f);
  Pg_New_Plot(1, 1, 2);
  Pg_Style(1, 0, 0, 1, Green, Green);
  IGrColourN(Black);
  Pg_Legend({"Yobs"}, 1);
  auto green_in = [&](double x1, double y1, double x2, double y2) {
    int n = 0;
    for (int px = static_cast<int>(x1 * width_); px < static_cast<int>(x2 * width_); ++px)
      for (int py = static_cast<int>((1 - y2) * height_); py < static_cast<int>((1 - y1) * height_); ++py)
        n += kt::Pixel(0, px, py) == Green;
    return n;
  };
  EXPECT_GT(green_in(0.6, 0.85, 0.7, 0.95), 0);
  EXPECT_EQ(green_in(0.0, 0.0, 0.6, 1.0), 0);

  // The x axis placed at y = 0.5: its tick there, none at the plot area's bottom edge.
  Window_Clear(White);
  IPgUnits(0, 0, 1, 1);
  Pg_Axis_Position(1, 0.5);
  IGrColourN(Black);
  Pg_X_User_Scale({0.5f}, 1, "T");
  EXPECT_TRUE(colour_near(0.5, 0.5 + 0.006 / 0.8, Black));
  EXPECT_FALSE(colour_near(0.5, 0.006 / 0.8, Black));
  // Numbers of the x axis turned upright reach further down than level ones.
  auto number_rows = [&](float angle) {
    Window_Clear(White);
    Pg_New_Plot(1, 1, 2);
    IPgUnits(0, 0, 1, 1);
    Pg_Axis_Angle(1, angle);
    IGrColourN(Black);
    Pg_X_User_Scale({0.5f}, 1, "N");
    int rows = 0;
    for (int py = static_cast<int>(0.9 * height_); py < height_; ++py) {
      bool any = false;
      for (int px = 0; px < width_ && !any; ++px) any = kt::Pixel(0, px, py) != White;
      rows += any;
    }
    return rows;
  };
  const int level = number_rows(0), upright = number_rows(90);
  EXPECT_GT(level, 3);
  EXPECT_GT(upright, level);
  Pg_Axis_Angle(1, 0);
  // A label with option "N" draws nothing.
  Window_Clear(White);
  Pg_X_Label("Patterns", "N");
  int label_ink = 0;
  for (int px = 0; px < width_; ++px)
    for (int py = static_cast<int>(0.9 * height_); py < height_; ++py) label_ink += kt::Pixel(0, px, py) != White;
  EXPECT_EQ(label_ink, 0);
  Pg_X_Label("Patterns", "C", 0.8);
  int right = 0, left = 0;
  for (int px = 0; px < width_; ++px)
    for (int py = static_cast<int>(0.9 * height_); py < height_; ++py)
      (px > width_ / 2 ? right : left) += kt::Pixel(0, px, py) != White;
  EXPECT_GT(right, 20);
  EXPECT_EQ(left, 0);
}

TEST_F(Presentation, ThreeDLinesFrameWallsAndViewAngleLimits) {
  IPgUnits(0, 0, 1, 1);
  IPgUnitsZ(0, 1);
  Pg_New_Plot(6, 2, 2);
  Pg_Style(1, 0, 0, 1, Red, 0);
  Pg_Style(2, 0, 0, 1, Blue, 0);
  // Seen from the front, untilted: x runs across, z up, y into the page.
  Pg_View_Angles(0, 0);
  Pg_XYZ_Plot(1, {0, 1}, {0.3f, 0.3f}, {0.5f, 0.5f}, 2);
  Pg_XYZ_Plot(2, {0.5f, 0.5f}, {0.9f, 0.9f}, {0.7f, 1.0f}, 2);
  const int cx = static_cast<int>(0.5 * width_), cy = static_cast<int>(0.5 * height_);
  auto near = [&](int x, int y, int colour) {
    for (int d = -1; d <= 1; ++d)
      if (kt::Pixel(0, x, y + d) == colour || kt::Pixel(0, x + d, y) == colour) return true;
    return false;
  };
  EXPECT_TRUE(near(cx, cy, Red));
  EXPECT_TRUE(near(cx - width_ / 8, cy, Red));
  EXPECT_FALSE(near(cx, cy + height_ / 8, Red));
  EXPECT_TRUE(near(cx, cy - height_ / 10, Blue)) << "the upright line above the middle";
  EXPECT_FALSE(near(cx, cy + height_ / 10, Blue));

  // Limits of the view angles: a tilt above 45 degrees is 45; -90 is 270; 400 is none.
  auto picture = [&](float elevation, float azimuth) {
    Window_Clear(White);
    Pg_View_Angles(elevation, azimuth);
    IGrColourN(Black);
    Pg_Frame_3D();
    std::vector<int> pixels;
    for (int y = 0; y < height_; y += 3)
      for (int x = 0; x < width_; x += 3) pixels.push_back(kt::Pixel(0, x, y));
    return pixels;
  };
  EXPECT_EQ(picture(60, 20), picture(45, 20));
  EXPECT_NE(picture(30, 20), picture(45, 20));
  EXPECT_EQ(picture(20, -90), picture(20, 270));
  EXPECT_EQ(picture(20, 400), picture(20, 0));
  EXPECT_NE(picture(20, 30), picture(20, 0));

  // Walls (option 4) in three colours under the edges; any other option none.
  const int walls[3] = {0x808080, 0xA0A0A0, 0xC0C0C0};
  auto wall_pixels = [&](int option) {
    Window_Clear(White);
    Pg_View_Angles(30, 30);
    Pg_Walls_3D(option, walls[0], walls[1], walls[2]);
    IGrColourN(Black);
    Pg_Frame_3D();
    std::vector<int> count(3, 0);
    for (int y = 0; y < height_; y += 2)
      for (int x = 0; x < width_; x += 2)
        for (int k = 0; k < 3; ++k) count[k] += kt::Pixel(0, x, y) == walls[k];
    return count;
  };
  for (int n : wall_pixels(4)) EXPECT_GT(n, 100);
  for (int n : wall_pixels(0)) EXPECT_EQ(n, 0);

  // The z scale: ticks alone, then ticks with numbers, left of the box.
  auto ink_after = [&](const char* option) {
    Window_Clear(White);
    Pg_View_Angles(0, 0);
    IGrColourN(Black);
    Pg_Z_Scale(option);
    int n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_ / 2; ++x) n += Channel_Distance(kt::Pixel(0, x, y), Black) < 120;
    return n;
  };
  const int ticks = ink_after("T"), both = ink_after("TN");
  EXPECT_GT(ticks, 10);
  EXPECT_GT(both, ticks + 20);
}

TEST_F(Presentation, PieStartAndExplodeSharesInTheLegendErrorBarsAndSetLimits) {
  const int cx = width_ / 2, cy = height_ / 2;
  const double r = 0.4 * std::min(width_, height_);
  auto at = [&](double degrees, double fraction) {
    const double a = degrees * M_PI / 180;
    return kt::Pixel(0, static_cast<int>(cx + fraction * r * std::cos(a)),
                     static_cast<int>(cy - fraction * r * std::sin(a)));
  };
  Pg_New_Plot(3, 2, 0);
  Pg_Style(1, 0, 4, 0, Red, 0);
  Pg_Style(2, 0, 4, 0, Blue, 0);
  // The first slice (a quarter) from 90 degrees on: the upper left; the rest blue.
  Pg_Pie_Chart({1, 3}, 2, 90, "          ");
  EXPECT_EQ(at(135, 0.5), Red);
  EXPECT_EQ(at(45, 0.5), Blue);
  EXPECT_EQ(at(135, 1.05), White);
  // Pulled out: the slice moves outwards along its middle, leaving a gap at the centre.
  Window_Clear(White);
  Pg_Pie_Chart({1, 3}, 2, 90, "X");
  EXPECT_EQ(at(135, 1.05), Red);
  EXPECT_EQ(at(135, 0.05), White);
  EXPECT_EQ(at(45, 0.5), Blue);

  // The legend's option "P" adds each slice's share: read from the PostScript copy's texts.
  const std::string eps = File("pie.eps");
  Hardcopy_Select(1, Device_PostScript);
  std::string name = eps;
  WHardcopyOptions(1, &name);
  IGrHardcopy(name);
  Pg_Pie_Chart({1, 3}, 2, 90, "");
  IGrColourN(Black);
  Pg_Legend({"Silicon   ", "Quartz"}, 2, "P");
  ASSERT_TRUE(IGrHardcopy("S"));
  std::ifstream in(eps);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("(Silicon  25.0%)"), std::string::npos);
  EXPECT_NE(text.find("(Quartz  75.0%)"), std::string::npos);

  // Error bars in the current colour between their two ends.
  Window_Clear(White);
  Pg_New_Plot(1, 1, 1);
  IPgUnits(0, 0, 10, 10);
  IGrColourN(Green);
  Pg_Error_Bars({5}, {2}, {5}, {8}, 1);
  auto green_near = [&](double x, double y) {
    const int px = static_cast<int>((0.1 + 0.08 * x) * width_), py = static_cast<int>((1 - (0.1 + 0.08 * y)) * height_);
    for (int d = -1; d <= 1; ++d)
      if (kt::Pixel(0, px + d, py) == Green) return true;
    return false;
  };
  EXPECT_TRUE(green_near(5, 5));
  EXPECT_TRUE(green_near(5, 2.2));
  EXPECT_FALSE(green_near(5, 9));
  EXPECT_FALSE(green_near(6, 5));

  // At most 500 sets: a style for set 501 does nothing, and set 501 draws as the last set.
  Window_Clear(White);
  Pg_New_Plot(1, 600, 2);
  Pg_Style(500, 0, 0, 1, Blue, Blue);
  Pg_Style(501, 0, 0, 1, Red, Red);
  Pg_XY_Plot(501, {0, 10}, {5, 5}, 2);
  EXPECT_EQ(Plot_At(5, 5, 0, 10, 0, 10), Blue);
  // A marker of its own for a set: set 1's points get squares.
  Window_Clear(White);
  Pg_New_Plot(1, 1, 1);
  Pg_Style(1, 0, 1, 0, Red, Red);
  Pg_XY_Plot(1, {5}, {5}, 1);
  EXPECT_EQ(Plot_At(5, 5, 0, 10, 0, 10), White) << "no marker yet";
  Pg_Set_Marker(1, 1);
  Pg_XY_Plot(1, {5}, {5}, 1);
  EXPECT_EQ(Plot_At(5, 5, 0, 10, 0, 10), Red);
}

TEST_F(Presentation, RightAxisGridLinesDecimalsAndTitleOptions) {
  Pg_New_Plot(1, 1, 2);
  IPgUnits(0, 0, 10, 100);
  IGrColourN(Black);
  auto px = [&](double x) { return static_cast<int>((0.1 + 0.08 * x) * width_); };
  auto py = [&](double y) { return static_cast<int>((1 - (0.1 + 0.008 * y)) * height_); };
  auto black_near = [&](int x, int y) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (kt::Pixel(0, x + dx, y + dy) == Black) return true;
    return false;
  };
  // The right y axis at the plot's right edge, ticks pointing inwards; then placed at x = 5.
  Pg_Y_Axis_Positions(0, 10);
  Pg_Y_Scale_Right("T");
  EXPECT_TRUE(black_near(px(10) - 3, py(60)));
  EXPECT_FALSE(black_near(px(10) + 4, py(60)));
  EXPECT_FALSE(black_near(px(0) + 3, py(60)));
  Window_Clear(White);
  Pg_Y_Axis_Positions(0, 5);
  Pg_Y_Scale_Right("T");
  EXPECT_TRUE(black_near(px(5) - 3, py(60)));
  EXPECT_FALSE(black_near(px(10) - 3, py(60)));

  // Grid lines across the plot area at the x ticks (0, 2, 4, ...), none with option 0.
  Window_Clear(White);
  Pg_Grid_Lines(2, 0);
  EXPECT_FALSE(black_near(px(3), py(60)));
  Pg_Grid_Lines(1);
  for (double y : {10.0, 50.0, 90.0}) EXPECT_TRUE(black_near(px(4), py(y))) << y;
  EXPECT_FALSE(black_near(px(5), py(50)));

  // The scales' decimals, read from the PostScript copy's texts; a title with option "N" is left out.
  auto scale_texts = [&](int decimals) {
    const std::string eps = File("scale" + std::to_string(decimals + 1) + ".eps");
    Hardcopy_Select(1, Device_PostScript);
    std::string name = eps;
    WHardcopyOptions(1, &name);
    IGrHardcopy(name);
    Pg_Scale_Decimals(decimals);
    Pg_X_Scale("N");
    Pg_Title("Hidden", 'N');
    EXPECT_TRUE(IGrHardcopy("S"));
    std::ifstream in(eps);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string two = scale_texts(2), shortest = scale_texts(-1);
  EXPECT_NE(two.find("(4.00)"), std::string::npos);
  EXPECT_EQ(two.find("(4)"), std::string::npos);
  EXPECT_NE(shortest.find("(4)"), std::string::npos);
  EXPECT_EQ(two.find("Hidden"), std::string::npos);

  // A curve beyond its units: kept inside the plot area with clipping "P", not without.
  auto outside_ink = [&](const char* option) {
    Window_Clear(White);
    Pg_New_Plot(1, 1, 2);
    IPgUnits(0, 0, 10, 100);
    Pg_Style(1, 0, 0, 1, Red, Red);
    Pg_Clipping(option);
    Pg_XY_Plot(1, {-5, 15}, {50, 50}, 2);
    int n = 0;
    for (int x = 0; x < static_cast<int>(0.1 * width_) - 1; ++x) n += kt::Pixel(0, x, py(50)) == Red;
    return n;
  };
  EXPECT_EQ(outside_ink("P"), 0);
  EXPECT_GT(outside_ink(" "), 10);
  Pg_Clipping("P");

  // The z label beside the box, upright with "V": taller than wide.
  Window_Clear(White);
  IPgUnitsZ(0, 1);
  Pg_View_Angles(0, 0);
  WGrTextFont(101, 0, 0.02f, 0.05f);
  auto extent = [&](const char* option) {
    Window_Clear(White);
    IGrColourN(Black);
    Pg_Z_Label("Intensity", option, 0.8);
    int x1 = width_, x2 = -1, y1 = height_, y2 = -1;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (Channel_Distance(kt::Pixel(0, x, y), Black) < 120)
          x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
    return std::make_pair(x2 - x1, y2 - y1);
  };
  const auto level = extent("C"), upright = extent("CV");
  EXPECT_GT(level.first, level.second);
  EXPECT_GT(upright.second, upright.first);
  EXPECT_EQ(extent("N").first, -1 - width_);  // nothing drawn
}

TEST_F(Presentation, SpacingTickLengthAndCharacterSizes) {
  Pg_New_Plot(1, 1, 2);
  IPgUnits(0, 0, 10, 100);
  WGrTextFont(101, 0, 0.015f, 0.03f);
  // Rows and columns of ink below the plot area: [first row, last row, height].
  auto ink_rows = [&](const std::function<void()>& draw) {
    Window_Clear(White);
    IGrColourN(Black);
    draw();
    int first = -1, last = -1;
    for (int y = static_cast<int>(0.9 * height_) + 1; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (Channel_Distance(kt::Pixel(0, x, y), Black) < 120) {
          if (first < 0) first = y;
          last = y;
          break;
        }
    return std::make_pair(first, last);
  };
  // The x scale's numbers further from the axis with a larger gap.
  Pg_Spacing(4, 0.5f);
  const auto near = ink_rows([] { Pg_X_Scale("N"); });
  Pg_Spacing(4, 3.0f);
  const auto far = ink_rows([] { Pg_X_Scale("N"); });
  ASSERT_GT(near.first, 0);
  ASSERT_GT(far.first, 0);
  EXPECT_GT(far.first - near.first, static_cast<int>(2 * 0.03 * height_));
  Pg_Spacing(4, -1);
  // Numbers twice the size are about twice as tall; the font is the same afterwards.
  Pg_Character_Sizes(2, 1);
  const auto big = ink_rows([] { Pg_X_Scale("N"); });
  Pg_Character_Sizes(1, 1);
  const auto small = ink_rows([] { Pg_X_Scale("N"); });
  EXPECT_GT(big.second - big.first, 3 * (small.second - small.first) / 2);
  float w, h;
  Text_Font_Size(w, h);
  EXPECT_FLOAT_EQ(h, 0.03f);
  // Ticks twice as long reach where the usual ones do not.
  auto tick_at = [&](double above) {
    return kt::Pixel(0, static_cast<int>(0.42 * width_), static_cast<int>((1 - 0.1 - above) * height_)) == Black;
  };
  Window_Clear(White);
  IGrColourN(Black);
  Pg_X_Scale("T");
  EXPECT_TRUE(tick_at(0.006));
  EXPECT_FALSE(tick_at(0.018));
  Pg_Tick_Length(2, 1);
  Window_Clear(White);
  Pg_X_Scale("T");
  EXPECT_TRUE(tick_at(0.018));
  Pg_Tick_Length(1, 1);

  // Y titles by their two-letter options: place along the axis, stacked or turned, or none.
  struct Box {
    int Top = -1, Bottom = -1;
  };
  auto y_title = [&](const char* option) {
    Window_Clear(White);
    IGrColourN(Black);
    Pg_Y_Label("Pattern", option);
    Box b;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < static_cast<int>(0.1 * width_); ++x)
        if (Channel_Distance(kt::Pixel(0, x, y), Black) < 120) {
          if (b.Top < 0) b.Top = y;
          b.Bottom = y;
          break;
        }
    return b;
  };
  EXPECT_EQ(y_title("--").Top, -1);
  const Box top = y_title("T9"), centre = y_title("C9"), bottom = y_title("BR"), stacked = y_title("CV");
  ASSERT_GE(top.Top, 0);
  ASSERT_GE(bottom.Top, 0);
  const int area_top = static_cast<int>(0.1 * height_), area_bottom = static_cast<int>(0.9 * height_);
  EXPECT_NEAR(top.Top, area_top, 0.05 * height_);           // its end at the top of the axis
  EXPECT_NEAR(bottom.Bottom, area_bottom, 0.05 * height_);  // its start at the bottom
  EXPECT_NEAR((centre.Top + centre.Bottom) / 2.0, height_ / 2.0, 0.05 * height_);
  EXPECT_GT(stacked.Bottom - stacked.Top, centre.Bottom - centre.Top);  // letters one under another
}

TEST_F(Presentation, CurvesBarsAndSlicesWhereTheirUnitsSay) {
  Pg_New_Plot(1, 2, 10);
  Pg_Style(1, 0, 0, 1, Red, Red);
  Pg_Style(2, 1, 1, 0, Blue, Blue);
  IPgUnits(0, 0, 10, 100);
  Line_Style(0, 1);
  Pg_XY_Plot(1, {0, 10}, {50, 50}, 2);
  for (double x : {1.0, 5.0, 9.0}) EXPECT_EQ(Plot_At(x, 50, 0, 10, 0, 100), Red) << x;
  Pg_XY_Plot(2, {3}, {20}, 1);  // a filled square marker
  EXPECT_EQ(Plot_At(3, 20, 0, 10, 0, 100), Blue);
  IGrColourN(Black);
  Pg_Border();
  Pg_X_Scale("TN");
  Pg_Y_Scale("TN");
  // Ticks at round values: x = 4 at the bottom edge, y = 60 at the left edge, inside the frame.
  EXPECT_EQ(kt::Pixel(0, static_cast<int>(0.42 * width_), static_cast<int>((1 - 0.105) * height_)), Black);
  EXPECT_EQ(kt::Pixel(0, static_cast<int>(0.105 * width_), static_cast<int>((1 - 0.58) * height_)), Black);
  EXPECT_EQ(kt::Pixel(0, static_cast<int>(0.43 * width_), static_cast<int>((1 - 0.105) * height_)), White);
  // The numbers of the x scale below the frame.
  int ink = 0;
  for (int px = 0; px < width_; ++px)
    for (int py = static_cast<int>(0.905 * height_); py < static_cast<int>(0.97 * height_); ++py)
      ink += Channel_Distance(kt::Pixel(0, px, py), Black) < 120;
  EXPECT_GT(ink, 20);
  Pg_Title("Pattern", 'C');
  Pg_X_Label("2theta");
  Pg_Y_Label("Intensity");
  Pg_Legend({"Yobs", "Ycalc"}, 2);

  // User tick values: ticks at x = 2.5 and y = 30 only, and no numbers with option "T".
  Window_Clear(White);
  IGrColourN(Black);
  Pg_X_User_Scale({2.5f, 7.5f, 99.f}, 2, "T");
  Pg_Y_User_Scale({30.f}, 1, "T");
  auto px = [&](double f) { return static_cast<int>(f * width_); };
  auto py = [&](double f) { return static_cast<int>((1 - f) * height_); };
  // A tick is a one-pixel line: look within a pixel of where it belongs.
  auto ink_near = [&](int x, int y) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (kt::Pixel(0, x + dx, y + dy) == Black) return true;
    return false;
  };
  EXPECT_TRUE(ink_near(px(0.3), py(0.105)));
  EXPECT_TRUE(ink_near(px(0.7), py(0.105)));
  EXPECT_FALSE(ink_near(px(0.42), py(0.105))) << "no tick of its own scale";
  EXPECT_TRUE(ink_near(px(0.105), py(0.34)));
  EXPECT_FALSE(ink_near(px(0.105), py(0.58)));
  int user_ink = 0;
  for (int x = 0; x < width_; ++x)
    for (int y = static_cast<int>(0.905 * height_); y < static_cast<int>(0.97 * height_); ++y)
      user_ink += Channel_Distance(kt::Pixel(0, x, y), Black) < 120;
  EXPECT_EQ(user_ink, 0);

  Window_Clear(White);
  Pg_New_Plot(2, 1, 3);
  Pg_Style(1, 0, 1, 0, Green, Black);
  IPgUnits(0.5, 0, 3.5, 10);
  Pg_Histogram(1, {2, 8, 5}, 3);
  EXPECT_EQ(Plot_At(2, 4, 0.5, 3.5, 0, 10), Green);
  EXPECT_EQ(Plot_At(1, 1.5, 0.5, 3.5, 0, 10), Green);
  EXPECT_EQ(Plot_At(1, 4, 0.5, 3.5, 0, 10), White);
  EXPECT_EQ(Plot_At(1.5, 1, 0.5, 3.5, 0, 10), White) << "between the bars";

  Window_Clear(White);
  Pg_New_Plot(9, 2, 2);
  Pg_Style(1, 0, 1, 0, Red, 0);
  Pg_Style(2, 0, 1, 0, Blue, 0);
  Pg_Pie_Chart({1, 3}, 2);  // a quarter red from +x anticlockwise, the rest blue
  const int cx = width_ / 2, cy = height_ / 2, r = std::min(width_, height_) / 5;
  EXPECT_EQ(kt::Pixel(0, cx + r / 2, cy - r / 2), Red);
  EXPECT_EQ(kt::Pixel(0, cx - r / 2, cy + r / 2), Blue);
  EXPECT_EQ(kt::Pixel(0, cx - r / 2, cy - r / 2), Blue);

  Window_Clear(White);
  Pg_New_Plot(7, 1, 4);
  Pg_Style(1, 0, 0, 1, Black, 0);
  IPgUnitsPolar(2);
  Pg_Polar_Plot(1, {0, 90, 180, 270, 360}, {2, 2, 2, 2, 2}, 5);
  // The outline through the outer radius on +x is drawn.
  const int outer = static_cast<int>(std::min(0.8 * width_, 0.8 * height_) / 2);
  bool found = false;
  for (int dx = -2; dx <= 2; ++dx) found = found || kt::Pixel(0, cx + outer + dx, cy) == Black;
  EXPECT_TRUE(found);
}

TEST_F(Presentation, UnitConversionsAndTheirErrors) {
  // Window units as the plotter sets them; the plot area fractions are single precision.
  IGrUnits(0, 0, 1200, 800);
  IPgUnits(10, -5, 110, 45);
  double gx, gy, x, y;
  Pg_To_Graphics(60, 20, gx, gy);
  EXPECT_NEAR(gx, 600, 1e-3);
  EXPECT_NEAR(gy, 400, 1e-3);
  Graphics_To_Pg(gx, gy, x, y);
  EXPECT_NEAR(x, 60, 1e-3);
  EXPECT_NEAR(y, 20, 1e-3);
  Pg_Log_Axes(false, true);
  IPgUnits(0, 1, 1, 1000);
  Pg_To_Graphics(0.5, 100, gx, gy);
  EXPECT_NEAR(gy, 800 * (0.1 + 0.8 * 2.0 / 3.0), 1e-3);
  Graphics_To_Pg(gx, gy, x, y);
  EXPECT_NEAR(y, 100, 1e-3);
  Pg_Log_Axes(false, false);
  // Equal limits: that axis becomes 0 to 1.
  IPgUnits(5, 2, 5, 4);
  Pg_To_Graphics(1, 4, gx, gy);
  EXPECT_NEAR(gx, 1200 * 0.9, 1e-3);
  EXPECT_NEAR(gy, 800 * 0.9, 1e-3);
}

TEST_F(Presentation, SurfaceAndReliefDrawInsideThePlotArea) {
  const int n = 15;
  const std::vector<float> z = Sample(Paraboloid, n, n, -1, 1);
  Pg_New_Plot(8, 1, n * n);
  Pg_Style(1, 0, 1, 1, 0x80C0FF, Black);
  IPgUnits(-1, -1, 1, 1);
  IPgUnitsZ(0, 2);
  Pg_View_Angles(30, 45);
  IPgSurf3Data(z, n, n);
  int drawn = 0, outside = 0;
  for (int px = 0; px < width_; px += 4)
    for (int py = 0; py < height_; py += 4) {
      const bool inside = px > 0.1 * width_ && px < 0.9 * width_ && py > 0.1 * height_ && py < 0.9 * height_;
      const bool ink = kt::Pixel(0, px, py) != White;
      drawn += inside && ink;
      outside += !inside && ink;
    }
  EXPECT_GT(drawn, 200);
  EXPECT_EQ(outside, 0);
  Window_Clear(White);
  Pg_Contour_Relief(z, n, n, {0.5f, 1.0f}, 2);
  int lines = 0;
  for (int px = 0; px < width_; px += 2)
    for (int py = 0; py < height_; py += 2) lines += kt::Pixel(0, px, py) != White;
  EXPECT_GT(lines, 20);
  IPgSurf3Data({1, 2}, 2, 2);  // a grid smaller than it says: refused

  // Several data sets colour the cells by height, the lattice in palette slot 0's colour.
  const int m = 12;
  std::vector<float> ramp(m * m);
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) ramp[i + m * j] = static_cast<float>(i) / (m - 1);
  IPgUnitsZ(0, 1);
  auto colours_seen = [&](const std::vector<int>& wanted) {
    std::vector<int> seen(wanted.size(), 0);
    for (int px = 0; px < width_; px += 2)
      for (int py = 0; py < height_; py += 2)
        for (std::size_t k = 0; k < wanted.size(); ++k) seen[k] += kt::Pixel(0, px, py) == wanted[k];
    return seen;
  };
  const int lattice = 0x00FFFF;
  Palette_Colour(0, lattice);
  Window_Clear(White);
  Pg_New_Plot(8, 3, m * m);
  Pg_Style(1, 0, 0, 0, Red, Red);
  Pg_Style(2, 0, 0, 0, Green, Green);
  Pg_Style(3, 0, 0, 0, Blue, Blue);
  IPgSurf3Data(ramp, m, m);
  for (int n : colours_seen({Red, Green, Blue, lattice})) EXPECT_GT(n, 10);
  Window_Clear(White);
  Pg_New_Plot(8, 2, m * m);
  Pg_Style(1, 0, 0, 0, Blue, 0);
  Pg_Style(2, 0, 0, 0, Red, 0);
  IPgSurf3Data(ramp, m, m);
  const std::vector<int> ends = colours_seen({Blue, Red, Green});
  EXPECT_GT(ends[0], 10);  // the lowest band in set 1's colour
  EXPECT_GT(ends[1], 10);  // the highest in set 2's
  EXPECT_EQ(ends[2], 0);
  Palette_Colour(0, White);
}

TEST_F(Presentation, StyleCodesGranularityAndFillOption) {
  // z = x on a 41 by 11 grid over x 0..1, z units 0..1, sets 1 and 2 blue and red.
  const int nx = 41, ny = 11;
  std::vector<float> z(nx * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) z[i + nx * j] = static_cast<float>(i) / (nx - 1);
  auto plot = [&](int kind, int sets, int option) {
    Window_Clear(White);
    Pg_New_Plot(kind, sets, nx * ny, option);
    Pg_Style(1, 0, 0, 0, Blue, 0);
    Pg_Style(2, 0, 0, 0, Red, 0);
    IPgUnits(0, 0, 1, 1);
    IPgUnitsZ(0, 1);
  };
  // Granulated fills take as many graded colours as the granularity, kept within 3 to 50; a
  // smooth fill shades in far finer steps.
  struct Grain_Case {
    int Granularity, Option;
    std::size_t Colours;
  };
  for (const Grain_Case& c : {Grain_Case{4, Style_Graded, 4}, Grain_Case{7, Style_Graded, 7},
                              Grain_Case{1, Style_Graded, 3}, Grain_Case{30, 0, 30}}) {
    Pg_Granularity(c.Granularity);
    plot(8, 2, c.Option);
    Pg_Filled_Contours(z, nx, ny);
    EXPECT_EQ(Row_Colours().size(), c.Colours) << c.Granularity;
  }
  Pg_Granularity(99);
  EXPECT_EQ(Pg_Granularity(), 50);
  Pg_Granularity(4);
  plot(8, 2, Style_Smooth | Style_Graded);
  Pg_Filled_Contours(z, nx, ny);
  EXPECT_GT(Row_Colours().size(), 60u);
  EXPECT_LE(Channel_Distance(Plot_At(0.01, 0.5, 0, 1, 0, 1), Blue), 4);
  EXPECT_LE(Channel_Distance(Plot_At(0.99, 0.5, 0, 1, 0, 1), Red), 4);

  // Fine lines (16) are thinner than coarse ones (2064).
  auto ink = [&](int option) {
    plot(8, 1, option);
    Pg_Style(1, 0, 0, 1, Black, 0);
    Pg_Contour_Plot(z, nx, ny, {0.5f}, 1);
    int n = 0;
    for (int py = 0; py < height_; ++py)
      for (int px = 0; px < width_; ++px) n += kt::Pixel(0, px, py) == Black;
    return n;
  };
  const int fine = ink(Style_Graded), coarse = ink(Style_Smooth | Style_Graded);
  EXPECT_GT(fine, 0);
  EXPECT_GE(coarse, 2 * fine - 4);

  // Filled-contour option 0: each level the top of its band, the last band running on; option
  // 10: each level the bottom of its band, nothing below the first level.
  struct Band_Case {
    int Option;
    double X;
    int Colour;
  };
  const std::vector<Band_Case> bands = {{0, 0.1, Red},    {0, 0.4, Green}, {0, 0.6, Blue},   {0, 0.9, Blue},
                                        {10, 0.1, White}, {10, 0.4, Red},  {10, 0.6, Green}, {10, 0.9, Blue}};
  for (const Band_Case& c : bands) {
    Pg_Fill_Option(c.Option);
    plot(8, 3, Style_User);
    Pg_Style(1, 0, 4, 0, Red, Red);
    Pg_Style(2, 0, 4, 0, Green, Green);
    Pg_Style(3, 0, 4, 0, Blue, Blue);
    IPgConFill2(z, nx, ny, {0.25f, 0.5f, 0.75f});
    EXPECT_EQ(Plot_At(c.X, 0.5, 0, 1, 0, 1), c.Colour) << "option " << c.Option << " at " << c.X;
  }
  Pg_Fill_Option(0);
  // The key's given labels beside the middles of their boxes, or at their tops with option "U".
  auto top_ink_row = [&](const char* option) {
    Window_Clear(White);
    IGrColourN(Black);
    Pg_Colour_Key({"1", "2", "3"}, 3, 8, option);
    for (int py = 0; py < height_; ++py)
      for (int px = static_cast<int>(0.955 * width_); px < width_; ++px)
        if (Channel_Distance(kt::Pixel(0, px, py), Black) < 120) return py;
    return height_;
  };
  const int at_top = top_ink_row("U"), at_middle = top_ink_row("");
  EXPECT_LT(at_top, static_cast<int>(0.12 * height_));
  EXPECT_GT(at_middle - at_top, static_cast<int>(0.1 * height_));

  // Surfaces by style code, seen from above: uniform in set 1's colour, graduated in the
  // granularity's steps, smooth in many, one band per set; the lattice in palette slot 0's colour.
  Palette_Colour(0, Black);
  struct Surface_Case {
    int Option;
    std::size_t Min_Colours, Max_Colours;
  };
  Pg_Granularity(5);
  for (const Surface_Case& c :
       {Surface_Case{513, 1, 1}, Surface_Case{33, 5, 5}, Surface_Case{2065, 30, 200}, Surface_Case{17, 2, 2}}) {
    plot(8, 2, c.Option);
    Pg_View_Angles(45, 0);
    IPgSurf3Data(z, nx, ny);
    const std::set<int> colours = Row_Colours({Black});
    EXPECT_GE(colours.size(), c.Min_Colours) << c.Option;
    EXPECT_LE(colours.size(), c.Max_Colours) << c.Option;
    if (c.Option == 513) {
      EXPECT_EQ(colours, std::set<int>{Blue});
    }
    if (c.Option == 17) {
      EXPECT_EQ(colours, (std::set<int>{Blue, Red}));
    }
  }
  // With more sets, graduated takes one band per set and smooth grades through them in order.
  auto three_sets = [&](int option) {
    plot(8, 3, option);
    Pg_Style(3, 0, 0, 0, Green, 0);
    Pg_View_Angles(45, 0);
    IPgSurf3Data(z, nx, ny);
    return Row_Colours({Black});
  };
  EXPECT_EQ(three_sets(33), (std::set<int>{Blue, Red, Green}));
  const std::set<int> smooth = three_sets(2065);
  EXPECT_GT(smooth.size(), 30u);
  int greenish = 0;
  for (int c : smooth) greenish += ((c >> 8) & 255) > 200 && (c & 255) < 60;
  EXPECT_GT(greenish, 0) << "the third set's colour is reached";
  Palette_Colour(0, White);
}

TEST_F(Presentation, ScalesOfAThreeDViewFollowTheBoxFloor) {
  // The box's edges in black, then a scale's ticks in red: every tick starts at a box edge.
  auto red_ticks = [&](bool x_axis, float elevation, float azimuth, bool three_d) {
    Window_Clear(White);
    Pg_New_Plot(6, 1, 2);
    IPgUnits(0, 0, 1, 1);
    IPgUnitsZ(0, 1);
    std::vector<std::pair<int, int>> black, red;
    if (three_d) {
      Pg_View_Angles(elevation, azimuth);
      IGrColourN(Black);
      Pg_Frame_3D();
    } else {
      IGrColourN(Black);
      Pg_Border();
    }
    IGrColourN(Red);
    if (x_axis) {
      Pg_X_Scale("T");
    } else {
      Pg_Y_Scale("T");
    }
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const int c = kt::Pixel(0, x, y);
        if (c == Black) black.emplace_back(x, y);
        if (c == Red) red.emplace_back(x, y);
      }
    // Red pixels farther than the tick's length from every black one.
    int far = 0;
    for (auto [rx, ry] : red) {
      int best = 1 << 30;
      for (auto [bx, by] : black) best = std::min(best, (rx - bx) * (rx - bx) + (ry - by) * (ry - by));
      far += best > 12 * 12;
    }
    struct Result {
      std::size_t Red;
      int Far, Lowest_Row;
    } r{red.size(), far, 0};
    for (auto p : red) r.Lowest_Row = std::max(r.Lowest_Row, p.second);
    return r;
  };
  for (bool x_axis : {true, false})
    for (auto [elevation, azimuth] : {std::pair{30.f, 30.f}, std::pair{20.f, 200.f}, std::pair{40.f, 120.f}}) {
      const auto r = red_ticks(x_axis, elevation, azimuth, true);
      EXPECT_GT(r.Red, 8u) << x_axis << " " << azimuth;
      EXPECT_EQ(r.Far, 0) << x_axis << " " << azimuth;
    }
  // A new plot is flat again: the x scale on the plot area's bottom edge.
  const auto flat = red_ticks(true, 0, 0, false);
  EXPECT_EQ(flat.Far, 0);
  EXPECT_GE(flat.Lowest_Row, static_cast<int>(0.89 * height_));

  // Axis titles: beside the box's floor edges in a 3-D view, below and left of the plot area
  // when flat. The centre of the ink in fractions of the window.
  auto title_centre = [&](bool x_axis, bool three_d) {
    Window_Clear(White);
    Pg_New_Plot(6, 1, 2);
    IPgUnits(0, 0, 1, 1);
    IPgUnitsZ(0, 1);
    if (three_d) Pg_View_Angles(10, 30);
    IGrColourN(Black);
    if (x_axis) {
      Pg_X_Label("Patterns", "C", 0.6);
    } else {
      Pg_Y_Label("Intensity", "C", 0.6);
    }
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (Channel_Distance(kt::Pixel(0, x, y), Black) < 120) sx += x, sy += y, ++n;
    return std::pair{n > 0 ? sx / n / width_ : -1.0, n > 0 ? sy / n / height_ : -1.0};
  };
  EXPECT_GT(title_centre(true, false).second, 0.9);
  EXPECT_LT(title_centre(false, false).first, 0.1);
  const auto x3 = title_centre(true, true), y3 = title_centre(false, true);
  EXPECT_GT(x3.second, 0.5);
  EXPECT_LT(x3.second, 0.9);
  EXPECT_GT(y3.first, 0.1);
}

TEST_F(Presentation, CallsDrawInTheirSetsColoursAndKeepTheCurrentColour) {
  const int nx = 11, ny = 11;
  std::vector<float> z(nx * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) z[i + nx * j] = i / 10.0f;
  struct Case {
    const char* Name;
    std::function<void()> Draw;
  };
  const std::vector<Case> cases = {
      {"contour plot",
       [&] {
         Pg_Contour_Plot(z, nx, ny, {0.3f, 0.6f}, 2);
       }},
      {"kit-chosen lines", [&] { Pg_Contour_Lines(z, nx, ny); }},
      {"kit-chosen fill", [&] { Pg_Filled_Contours(z, nx, ny); }},
      {"filled contours",
       [&] {
         IPgConFill2(z, nx, ny, {0.3f, 0.6f});
       }},
      {"curve",
       [&] {
         Pg_XY_Plot(1, {0, 1}, {0, 1}, 2);
       }},
      {"histogram",
       [&] {
         Pg_Histogram(1, {0.5f, 1}, 2);
       }},
      {"pie",
       [&] {
         Pg_Pie_Chart({1, 2}, 2);
       }},
      {"surface", [&] { IPgSurf3Data(z, nx, ny); }},
      {"relief", [&] { Pg_Contour_Relief(z, nx, ny, {0.5f}, 1); }},
      {"3-D line",
       [&] {
         Pg_XYZ_Plot(2, {0, 1}, {0, 1}, {0, 1}, 2);
       }},
  };
  const std::string copy = File("kept.svg");
  for (bool recording : {false, true}) {
    if (recording) {
      Hardcopy_Select(1, Device_SVG);
      std::string name = copy;
      WHardcopyOptions(1, &name);
      ASSERT_TRUE(IGrHardcopy(name));
    }
    for (const Case& c : cases) {
      Window_Clear(White);
      Pg_New_Plot(8, 2, nx * ny);
      Pg_Style(1, 0, 1, 1, Red, Red);
      Pg_Style(2, 0, 1, 1, Blue, Blue);
      IPgUnits(0, 0, 1, 1);
      IPgUnitsZ(0, 1);
      IGrColourN(Green);
      c.Draw();
      EXPECT_EQ(Current_Colour(), Green) << c.Name << (recording ? " (recorded)" : "");
    }
    if (recording) {
      ASSERT_TRUE(IGrHardcopy("S"));
    }
  }
  // The edges of a walled box are drawn in the current colour, not in the last wall's.
  Window_Clear(White);
  Pg_View_Angles(30, 30);
  Pg_Walls_3D(4, 0x808080, 0xA0A0A0, 0xC0C0C0);
  IGrColourN(Red);
  Pg_Frame_3D();
  Pg_Walls_3D(0, 0, 0, 0);
  int red = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) red += kt::Pixel(0, x, y) == Red;
  EXPECT_GT(red, 200);
  EXPECT_EQ(Current_Colour(), Red);
}

TEST(Gridding, ScatteredPointsOntoAGrid) {
  kit_test::Register_Test_Resources();
  Pg_Area(0, 0, 1, 1);
  IPgUnits(0, 0, 2, 2);
  Pg_Grid_Settings(0);
  // Four points at the corners of the unit square and one in its middle.
  const std::vector<float> x = {0, 2, 0, 2, 1}, y = {0, 0, 2, 2, 1}, z = {1, 2, 3, 4, 10};
  std::vector<float> grid;
  Pg_Grid_Scattered(x, y, z, 5, 3, 3, grid);
  ASSERT_EQ(grid.size(), 9u);
  EXPECT_FLOAT_EQ(grid[0], 1);
  EXPECT_FLOAT_EQ(grid[2], 2);
  EXPECT_FLOAT_EQ(grid[6], 3);
  EXPECT_FLOAT_EQ(grid[8], 4);
  EXPECT_FLOAT_EQ(grid[4], 10);
  // The node (1, 0): distances 1, 1, sqrt 5, sqrt 5, 1 -> weights 1, 1, 0.2, 0.2, 1.
  EXPECT_NEAR(grid[1], (1 + 2 + 0.2 * 3 + 0.2 * 4 + 10) / 3.4, 1e-5);
  // Within a radius only the near points count.
  Pg_Grid_Settings(1.01f);
  Pg_Grid_Scattered(x, y, z, 5, 3, 3, grid);
  EXPECT_NEAR(grid[1], (1 + 2 + 10) / 3.0, 1e-5);
  // A rectangular search, wide in x and narrow in y, and a value for the nodes it leaves empty.
  Pg_Grid_Search(1.01f, 0.5f);
  Pg_Grid_Empty(-100000);
  const std::vector<float> x2 = {0, 2, 1}, y2 = {0, 0, 2}, z2 = {1, 3, 5};
  Pg_Grid_Scattered(x2, y2, z2, 3, 3, 3, grid);
  EXPECT_FLOAT_EQ(grid[1], 2);        // (1, 0): the two bottom points, at distance 1 each
  EXPECT_FLOAT_EQ(grid[7], 5);        // (1, 2): the top point alone
  EXPECT_FLOAT_EQ(grid[4], -100000);  // (1, 1): every point more than 0.5 away in y
  EXPECT_FLOAT_EQ(grid[3], -100000);
  Pg_Grid_Settings(0);  // back to the circular search over all points
  Pg_Grid_Empty(0);
  Pg_Grid_Scattered(x2, y2, z2, 3, 3, 3, grid);
  EXPECT_GT(grid[4], 1);
}

}  // namespace
