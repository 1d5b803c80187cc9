// The cells of the grid where the quintic spline of a map can have a maximum or a minimum: those
// whose spline coefficients do not rise (or fall) all along an axis.
#include <algorithm>
#include <cmath>

#include "fourier_state.h"

namespace fourier {

namespace {

// Grid index i of an axis of n points brought into 0..n-1.
inline int Wrapped(int i, int n) { return ((i % n) + n) % n; }

// The most the coefficients of a cell's rim can weigh in its spline's derivative along an axis.
// At u = v + t (0 <= t < 1) in the cell from grid point v, the spline sums the coefficients of
// the grid points v - 2 to v + 3 along each axis with the quintic B-spline's weights B5(t - m)
// (positive, of sum 1), and its derivative along an axis sums the differences c(v + i) -
// c(v + i - 1), i from -1 to 3, with the quartic's, B4(t - i + 1/2). The differences i = 0 to 2
// along the axis and the points -1 to 2 along the others are the cell's core; the rest, its rim,
// weighs at most B4(3/2) = 1/24 along the axis and B5(2) = 1/120 along each other one, so in all
// at most 1 - (23/24) (119/120)^2.
constexpr double Rim_Weight = 1.0 - (23.0 / 24.0) * (119.0 / 120.0) * (119.0 / 120.0);

// Whether the derivative along axis `axis` of the spline of the 6 x 6 x 6 coefficients `block`
// (first index fastest, point v - 2 first) can vanish in the cell: with the least and largest
// difference of the core and of all (the rim's are among them), the derivative is at least
// (1 - w) core_low + w low for some w up to Rim_Weight, and at most the same with the largest.
bool Derivative_May_Vanish(const float block[6][6][6], int axis) {
  const int step = axis == 0 ? 1 : axis == 1 ? 6 : 36;
  const float* c = &block[0][0][0];
  float low = 0, high = 0, core_low = 0, core_high = 0;
  bool first = true, core_first = true;
  for (int k = 0; k < 6; ++k)
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < 6; ++i) {
        const int at[3] = {i, j, k};
        if (at[axis] == 0) continue;  // the difference c(v + i) - c(v + i - 1) is taken at v + i
        const int here = i + 6 * j + 36 * k;
        const float d = c[here] - c[here - step];
        if (first) low = high = d, first = false;
        else low = std::min(low, d), high = std::max(high, d);
        bool core = true;
        for (int a = 0; a < 3; ++a) core = core && (a == axis ? at[a] >= 2 && at[a] <= 4 : at[a] >= 1 && at[a] <= 4);
        if (!core) continue;
        if (core_first) core_low = core_high = d, core_first = false;
        else core_low = std::min(core_low, d), core_high = std::max(core_high, d);
      }
  if (low > 0 || high < 0) return false;
  const double w = Rim_Weight;
  const double least = std::min(double{core_low}, (1 - w) * core_low + w * low);
  const double most = std::max(double{core_high}, (1 - w) * core_high + w * high);
  return least <= 0 && most >= 0;
}

}  // namespace

float Corner_Magnitude(const std::vector<float>& rho, const std::array<int, 3>& n, const std::array<int, 3>& corner) {
  const std::size_t nx = n[0], nxy = nx * n[1];
  float corners = 0;
  for (int dz = 0; dz < 2; ++dz)
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx)
        corners =
            std::max(corners, std::fabs(rho[static_cast<std::size_t>(Wrapped(corner[0] + dx, n[0])) +
                                            nx * Wrapped(corner[1] + dy, n[1]) + nxy * Wrapped(corner[2] + dz, n[2])]));
  return corners;
}

std::vector<Extremum_Cell> Cells_Reaching(const std::vector<float>& rho, const std::array<int, 3>& n,
                                          const Scan_Region& region, float least) {
  std::vector<Extremum_Cell> cells;
  // Per axis the strides of the wrapped indices first to first + count: a cell's two corners.
  std::vector<std::size_t> along[3];
  const std::size_t stride[3] = {1, static_cast<std::size_t>(n[0]),
                                 static_cast<std::size_t>(n[0]) * static_cast<std::size_t>(n[1])};
  for (int a = 0; a < 3; ++a)
    for (int i = 0; i <= region.count[a]; ++i)
      along[a].push_back(stride[a] * static_cast<std::size_t>(Wrapped(region.first[a] + i, n[a])));
  for (int k = 0; k < region.count[2]; ++k)
    for (int j = 0; j < region.count[1]; ++j)
      for (int i = 0; i < region.count[0]; ++i) {
        float corners = 0;
        for (int dz = 0; dz < 2; ++dz)
          for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
              corners = std::max(corners, std::fabs(rho[along[0][i + dx] + along[1][j + dy] + along[2][k + dz]]));
        if (corners >= least && corners > 0)
          cells.push_back({{Wrapped(region.first[0] + i, n[0]), Wrapped(region.first[1] + j, n[1]),
                            Wrapped(region.first[2] + k, n[2])},
                           corners});
      }
  return cells;
}

bool Cell_May_Hold_Extremum(const std::vector<float>& coefficients, const std::array<int, 3>& n,
                            const std::array<int, 3>& corner) {
  std::size_t along[3][6];
  const std::size_t stride[3] = {1, static_cast<std::size_t>(n[0]),
                                 static_cast<std::size_t>(n[0]) * static_cast<std::size_t>(n[1])};
  for (int a = 0; a < 3; ++a)
    for (int i = 0; i < 6; ++i) along[a][i] = stride[a] * static_cast<std::size_t>(Wrapped(corner[a] - 2 + i, n[a]));
  float block[6][6][6];
  for (int c = 0; c < 6; ++c)
    for (int b = 0; b < 6; ++b)
      for (int a = 0; a < 6; ++a) block[c][b][a] = coefficients[along[0][a] + along[1][b] + along[2][c]];
  return Derivative_May_Vanish(block, 0) && Derivative_May_Vanish(block, 1) && Derivative_May_Vanish(block, 2);
}

}  // namespace fourier
