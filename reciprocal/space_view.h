// The arithmetic of the 3-D reciprocal-lattice view, apart from the kit: the drawing state, the
// plot units that fit the spot list, the spots' colour classes, their painting order by depth, the
// lattice lines of a cell's box, the axes ordered by depth and the rotations the view accumulates.
// The painting routines take a painter (Colour(value), Disc(x, y, r), Line(x1, y1, x2, y2) in plot
// units) so that the window draws through the kit and the benchmark through a counter; none of
// them allocates once the depth order has grown to the spot count.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "math/small_types.h"
#include "plane_plot.h"
#include "space_navigation.h"
#include "viewer_model.h"

namespace reciprocal {

inline constexpr int Space_Intensity_Classes = 20;
inline constexpr float Spot_Disc_Radius = 0.004f;  // 1/angstrom

// Index ranges (lo, hi) of the first, second and third index of a cell's lattice box.
using Cell_Range_Block = std::array<std::array<int, 2>, 3>;

// Spot indices by increasing z (Order), sorted through (z, index) keys; both lists are kept between
// redraws so that a redraw allocates nothing once they have grown.
struct Depth_Order_Type {
  std::vector<std::pair<float, int>> Keys;
  std::vector<int> Order;
};

// Drawing state of the 3-D view (the shift, zoom and mouse modes are Space_View's).
// Colours are r + 256 g + 65536 b.
struct Space_Plot_Type {
  int Bitmap_3D = 0;  // off-screen picture of the view; 0 when none
  std::array<bool, 3> Show_Cell{};
  std::array<Cell_Range_Block, 3> Cell_Ranges{};
  std::array<std::array<int, 3>, 3> Cell_Colours{};
  quellix::Mat3f View_Rotation{};  // rotation and zoom accumulated by the view
  quellix::Mat3f ED_Transform{};   // the rotation alone
  // Work lists kept between redraws: spot indices by increasing z.
  Depth_Order_Type Depth_Order;
};

inline Space_Plot_Type Space_Plot;

// The start values: default colours, boxes of one cell (0..1 in every index), nothing shown,
// both matrices the identity.
void Reset_Space_Plot(Space_Plot_Type& plot);

// Class 1..20 of a display value: nint((value - vmin) / step) clamped; a zero step (all values
// equal) or a value that is not a number gives class 1 without dividing.
int Space_Intensity_Class(float value, float vmin, float step);

// Spot indices 0..n-1 in the order of increasing z (equal z keep their list order; a z that is not a
// number counts as the farthest).
void Sort_Spots_By_Depth(const std::vector<Spot_Type>& spots, int n, Depth_Order_Type& order);

// The matrix whose columns are a*, b*, c* of an axes block, times the inverse orientation.
quellix::Mat3f Axes_Times_Inverse(const Cell_Axes_Block& axes, const quellix::Mat3f& inverse);

// The three axes (0 a*, 1 b*, 2 c*) ordered by increasing z of their tips.
std::array<int, 3> Axes_By_Depth(const Cell_Axes_Block& axes);

// Plot units of the 3-D view: the spots' x and y ranges made symmetric about 0 (or +-1/D_Min for
// electron-diffraction planes); no spot gives unit ranges.
Plot_Units_Type Space_Plot_Units(const Viewer_Model_Type& m, int width, int height);

// The visible spots (d not below D_Min, inside the limits) from the farthest to the nearest, as
// discs of 0.004 1/angstrom in their class colours.
template <typename Painter>
void Paint_Spots(const Viewer_Model_Type& m, float shift_x, float shift_y, float scale,
                 const std::array<int, 20>& colours, Depth_Order_Type& order, Painter& painter);

// The lines of a cell's box: the a* family in the first colour, then b*, then c*.
template <typename Painter>
void Paint_Cell_Edges(const Cell_Axes_Block& axes, const Cell_Range_Block& ranges, const std::array<int, 3>& colours,
                      float shift_x, float shift_y, float scale, Painter& painter);

// --- template definitions

template <typename Painter>
void Paint_Spots(const Viewer_Model_Type& m, float shift_x, float shift_y, float scale,
                 const std::array<int, 20>& colours, Depth_Order_Type& order, Painter& painter) {
  const int n = std::min<int>(m.N_Spots, static_cast<int>(m.Spots.size()));
  if (n <= 0) return;
  float vmin = m.Spots[0].Value, vmax = vmin;
  for (int i = 1; i < n; ++i) {
    vmin = std::min(vmin, m.Spots[i].Value);
    vmax = std::max(vmax, m.Spots[i].Value);
  }
  const float step = std::fabs(vmax - vmin) / static_cast<float>(Space_Intensity_Classes);
  Sort_Spots_By_Depth(m.Spots, n, order);
  const float r = Spot_Disc_Radius * scale;
  int colour = -1;
  for (int i : order.Order) {
    const Spot_Type& s = m.Spots[i];
    if (m.D_Min > s.D || !s.Inside) continue;
    const int c = colours[Space_Intensity_Class(s.Value, vmin, step) - 1];
    if (c != colour) painter.Colour(colour = c);
    painter.Disc((shift_x + s.X[0]) * scale, (shift_y + s.X[1]) * scale, r);
  }
}

template <typename Painter>
void Paint_Cell_Edges(const Cell_Axes_Block& axes, const Cell_Range_Block& ranges, const std::array<int, 3>& colours,
                      float shift_x, float shift_y, float scale, Painter& painter) {
  // x and y of t1 a* + t2 b* + t3 c*, shifted and scaled.
  const auto point = [&](int t1, int t2, int t3, float& x, float& y) {
    x = (shift_x + t1 * axes[3] + t2 * axes[6] + t3 * axes[9]) * scale;
    y = (shift_y + t1 * axes[4] + t2 * axes[7] + t3 * axes[10]) * scale;
  };
  const auto line = [&](int a1, int a2, int a3, int b1, int b2, int b3) {
    float x1, y1, x2, y2;
    point(a1, a2, a3, x1, y1);
    point(b1, b2, b3, x2, y2);
    painter.Line(x1, y1, x2, y2);
  };
  const auto& [lo1, hi1] = ranges[0];
  const auto& [lo2, hi2] = ranges[1];
  const auto& [lo3, hi3] = ranges[2];
  painter.Colour(colours[0]);
  for (int t3 = lo3; t3 <= hi3; ++t3)
    for (int t2 = lo2; t2 <= hi2; ++t2) line(lo1, t2, t3, hi1, t2, t3);
  painter.Colour(colours[1]);
  for (int t3 = lo3; t3 <= hi3; ++t3)
    for (int t1 = lo1; t1 <= hi1; ++t1) line(t1, lo2, t3, t1, hi2, t3);
  painter.Colour(colours[2]);
  for (int t1 = lo1; t1 <= hi1; ++t1)
    for (int t2 = lo2; t2 <= hi2; ++t2) line(t1, t2, lo3, t1, t2, hi3);
}

}  // namespace reciprocal
