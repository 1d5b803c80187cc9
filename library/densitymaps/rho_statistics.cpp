// Map statistics, box resampling and plane sections of a periodic density map.
#include "densitymaps/rho_statistics.h"

#include <algorithm>
#include <cmath>

#include "densitymaps/grid_interpolation.h"

namespace quellix::densitymaps {

void Calc_Rho_Statistics(const Rho_Grid& rho, Rho_Statistics& stats) {
  Reset_Density_Map_Error();
  // The first extent is widened before multiplying, so the point count of a very large map does
  // not overflow int.
  const long long n = static_cast<long long>(rho.n1) * rho.n2 * rho.n3;
  // A value buffer shorter than the extents ask for ends here with the same message, so the loop
  // below cannot read past its end.
  if (n <= 0 || std::ssize(rho.values) < n) {
    Set_Density_Map_Error("Some dimension on Rho is zero");
    return;
  }
  const float v0 = rho.values[0];
  float vmax = v0, vmin = v0;
  double s1 = 0.0, s2 = 0.0;
  for (long long p = 0; p < n; ++p) {
    const float v = rho.values[p];
    vmax = std::max(vmax, v);
    vmin = std::min(vmin, v);
    // Taking v0 off moves the mean but not the spread. For the values 1, 2, 3, 4 the differences
    // are 0, 1, 2, 3, so s1 = 6 and s2 = 14; the average is 1 + 6/4 = 2.5 and the variance 14/4 -
    // 1.5 * 1.5 = 1.25, divided by n and not n - 1.
    const double d = static_cast<double>(v) - v0;
    s1 += d;
    s2 += d * d;
  }
  const double mean_d = s1 / static_cast<double>(n);
  const double variance = s2 / static_cast<double>(n) - mean_d * mean_d;
  stats.maximum = vmax;
  stats.minimum = vmin;
  stats.average = static_cast<float>(v0 + mean_d);
  stats.sigma = variance > 0.0 ? static_cast<float>(std::sqrt(variance)) : 0.0f;
}

namespace {

// Cell of coordinate c (already in [0, 1]) on an axis of n points: the lower index p, its upper
// neighbour (wrapping) and the fraction; within tol of a grid line the point is that line.
struct Axis_Cell {
  // Indices count from 1, so coordinate 0 is index 1.
  int lower, upper;
  float t;
};

Axis_Cell Locate_On_Axis(float c, int n, float tol) {
  const float q = c * static_cast<float>(n);
  const float r = std::nearbyint(q);
  int p;
  float t;
  if (std::fabs(c - r / static_cast<float>(n)) <= tol) {
    p = static_cast<int>(r) + 1;
    t = 0.0f;
  } else {
    p = static_cast<int>(std::ceil(q));
    if (p < 1) p = 1;
    t = (c - static_cast<float>(p - 1) / static_cast<float>(n)) * static_cast<float>(n);
  }
  p = Wrap_Index(p, n);
  return {p, p + 1 == n + 1 ? 1 : p + 1, t};
}

// A box coordinate brought into [0, 1]: exactly 0 or 1 near a face, otherwise periodically.
float Reduce_Box_Coordinate(float c) {
  // Without the snap, a start plus steps that rounds to just under 0 would be moved to just under
  // 1. Away from the faces -0.25 becomes 0.75 and 1.25 becomes 0.25.
  if (std::fabs(c) <= 1.0e-5f) return 0.0f;
  if (std::fabs(c - 1.0f) <= 1.0e-5f) return 1.0f;
  return c - std::floor(c);
}

}  // namespace

void Resample_Rho_Box(const Rho_Grid& rho, const std::array<int, 3>& grid, const std::array<float, 6>& box,
                      Rho_Grid& out) {
  const int n1 = grid[0], n2 = grid[1], n3 = grid[2];
  if (n1 < 1 || n2 < 1 || n3 < 1) return;
  // An `out` that is already large enough keeps its size, and its points beyond n + 1 on an axis
  // are not written.
  if (out.n1 < n1 + 1 || out.n2 < n2 + 1 || out.n3 < n3 + 1)
    out = Rho_Grid(std::max(out.n1, n1 + 1), std::max(out.n2, n2 + 1), std::max(out.n3, n3 + 1));
  auto near = [](float a, float b) { return std::fabs(a - b) <= 1.0e-5f; };
  const bool whole_cell =
      near(box[0], 0) && near(box[1], 1) && near(box[2], 0) && near(box[3], 1) && near(box[4], 0) && near(box[5], 1);
  if (whole_cell) {
    for (int k = 1; k <= n3 + 1; ++k)
      for (int j = 1; j <= n2 + 1; ++j)
        for (int i = 1; i <= n1 + 1; ++i)
          out(i, j, k) = rho(i == n1 + 1 ? 1 : i, j == n2 + 1 ? 1 : j, k == n3 + 1 ? 1 : k);
    return;
  }
  // The sign of the extent is dropped, so a box from 0.75 to 0.25 samples upward from 0.75 to 1.25
  // and wraps.
  const float dx = std::fabs(box[1] - box[0]) / static_cast<float>(n1);
  const float dy = std::fabs(box[3] - box[2]) / static_cast<float>(n2);
  const float dz = std::fabs(box[5] - box[4]) / static_cast<float>(n3);
  for (int k = 1; k <= n3 + 1; ++k) {
    // The same n3 is the number of steps through the box and the period of the map along z.
    const Axis_Cell cz = Locate_On_Axis(Reduce_Box_Coordinate(box[4] + static_cast<float>(k - 1) * dz), n3, 1.0e-5f);
    for (int j = 1; j <= n2 + 1; ++j) {
      const Axis_Cell cy = Locate_On_Axis(Reduce_Box_Coordinate(box[2] + static_cast<float>(j - 1) * dy), n2, 1.0e-5f);
      for (int i = 1; i <= n1 + 1; ++i) {
        const Axis_Cell cx =
            Locate_On_Axis(Reduce_Box_Coordinate(box[0] + static_cast<float>(i - 1) * dx), n1, 1.0e-5f);
        // The eight corners are passed with z changing fastest, then y, then x.
        out(i, j, k) = Trilinear_Interpolation(
            cx.t, cy.t, cz.t, rho(cx.lower, cy.lower, cz.lower), rho(cx.lower, cy.lower, cz.upper),
            rho(cx.lower, cy.upper, cz.lower), rho(cx.lower, cy.upper, cz.upper), rho(cx.upper, cy.lower, cz.lower),
            rho(cx.upper, cy.lower, cz.upper), rho(cx.upper, cy.upper, cz.lower), rho(cx.upper, cy.upper, cz.upper));
      }
    }
  }
}

void Calc_Rho_Section(const Rho_Grid& rho, const std::array<int, 3>& grid, int axis, int layer,
                      const std::array<float, 4>& window, int pu, int pv, std::span<float> out, int ld) {
  // Zeroing comes before the checks, so an early return leaves zeros and not old values.
  std::fill(out.begin(), out.end(), 0.0f);
  if (ld < 1) return;
  const int columns = static_cast<int>(out.size() / ld);
  const int n1 = grid[0], n2 = grid[1], n3 = grid[2];
  if (n1 < 1 || n2 < 1 || n3 < 1 || axis < 1 || axis > 3) return;
  // The counts are cut to what `out` can hold before the steps are computed, so a reduced section
  // still spans the whole window, only more coarsely.
  pu = std::min(pu, ld);
  pv = std::min(pv, columns);
  // Extents along u and v and the normal's extent.
  const int eu = axis == 1 ? n1 : axis == 2 ? n2 : n3;
  const int ev = axis == 1 ? n2 : axis == 2 ? n3 : n1;
  const int en = axis == 1 ? n3 : axis == 2 ? n1 : n2;
  const int l = Wrap_Index(layer, en);
  // Puts the in-plane pair (u, v) back in the map's index order; the choice per axis must match
  // that of eu, ev and en above.
  auto at = [&](int pu_index, int pv_index) {
    switch (axis) {
      case 1: return rho(pu_index, pv_index, l);
      case 2: return rho(l, pu_index, pv_index);
      default: return rho(pv_index, l, pu_index);
    }
  };
  // The step keeps its sign, so a window may run downward.
  const float du = pu > 1 ? (window[2] - window[0]) / static_cast<float>(pu - 1) : 0.0f;
  const float dv = pv > 1 ? (window[3] - window[1]) / static_cast<float>(pv - 1) : 0.0f;
  auto reduce = [](float c) { return c - std::floor(c); };
  for (int j = 1; j <= pv; ++j) {
    const Axis_Cell cv = Locate_On_Axis(reduce(window[1] + static_cast<float>(j - 1) * dv), ev, 1.0e-4f);
    for (int i = 1; i <= pu; ++i) {
      const Axis_Cell cu = Locate_On_Axis(reduce(window[0] + static_cast<float>(i - 1) * du), eu, 1.0e-4f);
      out[i - 1 + static_cast<std::size_t>(ld) * (j - 1)] = Bilinear_Interpolation(
          cu.t, cv.t, at(cu.lower, cv.lower), at(cu.lower, cv.upper), at(cu.upper, cv.lower), at(cu.upper, cv.upper));
    }
  }
}

}  // namespace quellix::densitymaps
