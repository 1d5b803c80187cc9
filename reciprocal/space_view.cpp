// The 3-D view's arithmetic.
#include "space_view.h"

#include <limits>

namespace reciprocal {

namespace {
constexpr int Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
}  // namespace

void Reset_Space_Plot(Space_Plot_Type& plot) {
  plot.Bitmap_3D = 0;
  plot.Show_Cell = {false, false, false};
  for (auto& cell : plot.Cell_Ranges) cell = {{{0, 1}, {0, 1}, {0, 1}}};
  plot.Cell_Colours = {
      {{16711680, 255, 65280}, {65535, 16776960, 16711935}, {Rgb(0, 0, 191), Rgb(0, 0, 251), Rgb(3, 222, 222)}}};
  plot.View_Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  plot.ED_Transform = plot.View_Rotation;
}

int Space_Intensity_Class(float value, float vmin, float step) {
  if (!(step > 0.0f)) return 1;
  const float ratio = (value - vmin) / step;
  if (!(ratio >= 1.0f)) return 1;  // also a value that is not a number
  if (ratio >= static_cast<float>(Space_Intensity_Classes)) return Space_Intensity_Classes;
  return std::clamp(static_cast<int>(std::lround(ratio)), 1, Space_Intensity_Classes);
}

void Sort_Spots_By_Depth(const std::vector<Spot_Type>& spots, int n, Depth_Order_Type& order) {
  const int count = std::clamp(n, 0, static_cast<int>(spots.size()));
  order.Keys.resize(count);
  for (int i = 0; i < count; ++i) {
    const float z = spots[i].X[2];
    order.Keys[i] = {z == z ? z : -std::numeric_limits<float>::infinity(), i};
  }
  // The index in the key breaks ties: equal depths keep their list order without a stable sort's buffer.
  std::sort(order.Keys.begin(), order.Keys.end());
  order.Order.resize(count);
  for (int i = 0; i < count; ++i) order.Order[i] = order.Keys[i].second;
}

quellix::Mat3f Axes_Times_Inverse(const Cell_Axes_Block& axes, const quellix::Mat3f& inverse) {
  quellix::Mat3f out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float sum = 0.0f;
      // Column k of the axes matrix is axis k (a*, b*, c*), stored after the origin.
      for (int k = 0; k < 3; ++k) sum += axes[3 + 3 * k + i] * inverse[k][j];
      out[i][j] = sum;
    }
  return out;
}

std::array<int, 3> Axes_By_Depth(const Cell_Axes_Block& axes) {
  std::array<int, 3> order{0, 1, 2};
  // Insertion by z of the tip: equal depths keep the order a*, b*, c*.
  for (int i = 1; i < 3; ++i)
    for (int j = i; j > 0 && axes[5 + 3 * order[j]] < axes[5 + 3 * order[j - 1]]; --j)
      std::swap(order[j], order[j - 1]);
  return order;
}

Plot_Units_Type Space_Plot_Units(const Viewer_Model_Type& m, int width, int height) {
  if (m.ED_Planes_Loaded && m.D_Min > 0.0f) {
    const float r = 1.0f / m.D_Min;
    return Fit_Plot_Units(-r, r, -r, r, width, height);
  }
  const int n = std::min<int>(m.N_Spots, static_cast<int>(m.Spots.size()));
  float mx = 0.0f, my = 0.0f;
  for (int i = 0; i < n; ++i) {
    if (std::isfinite(m.Spots[i].X[0])) mx = std::max(mx, std::fabs(m.Spots[i].X[0]));
    if (std::isfinite(m.Spots[i].X[1])) my = std::max(my, std::fabs(m.Spots[i].X[1]));
  }
  return Fit_Plot_Units(-mx, mx, -my, my, width, height);
}

}  // namespace reciprocal
