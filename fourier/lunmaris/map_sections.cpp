// Map sections: grid layers and layer sums read straight from the closed grid, oblique cells
// sampled bilinearly on a Cartesian grid twice as fine, and planes sampled trilinearly.
#include "map_sections.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/checked_files.h"

namespace lunmaris {

namespace {

// Builds the two-dimensional density section in View.Section_Grid and reads values back from it.
// Compute_Map_Section sets the frame, sizes and zeroes the grid, then fills it from the closed
// grid, through Sample_Oblique_Layer or through Compute_Plane_Section. Those two add to what the
// grid holds and rely on that preparation, so they must not run on their own.
// Value_At_Section_Point needs the view settings the section was computed with, whereas
// Write_Section_Ascii reads the closed grid directly and needs no computed section.
constexpr float Tol = 1.0e-4f;
constexpr float Deg = 3.14159265358979323846f / 180.0f;

Point3 Times(const quellix::Mat3f& m, const Point3& x) {
  Point3 r;
  for (int i = 0; i < 3; ++i) {
    r[i] = m[i][0] * x[0] + m[i][1] * x[1] + m[i][2] * x[2];
    // Rounding noise is set to exactly 0, so a fraction of -0.00003 stays at the cell origin;
    // Reduce would otherwise carry it to 0.99997.
    if (std::fabs(r[i]) <= Tol) r[i] = 0;
  }
  return r;
}

// (u + 10) - floor(u + 10), in double so that the offset keeps single precision.
float Reduce(float u) { return static_cast<float>((u + 10.0) - std::floor(u + 10.0)); }

// Zero counts as positive, so each finite value belongs to exactly one of the two signed filters.
bool Passes(float v, Sum_Filter kind) {
  return kind == Sum_Filter::All || (kind == Sum_Filter::Positive ? v >= 0 : v < 0);
}

// The cell (1-based) of the grid of n divisions that holds u in [0, 1), and the offset of u in
// it. A point within rounding of a grid plane reads the plane's value from either side, since
// the interpolation is continuous; choosing the holding cell keeps points close to a plane from
// being extrapolated out of the neighbouring cell.
int Holding_Cell(float u, int n, float& offset) {
  // A coordinate that is not finite (a cell without a metric) reads the first cell.
  float t = u * n;
  if (!(t >= 0 && t <= n)) t = 0;
  // With n = 10, u = 0.37 gives cell 4 and offset 0.7. If u has rounded up to 1, the clamp gives
  // cell 10 with offset 1, which reads the next grid plane and stays inside the array.
  const int k = std::clamp(static_cast<int>(std::floor(t)) + 1, 1, n);
  offset = t - (k - 1);
  return k;
}

// Closes the periodic grid for the upper neighbour: n + 1 becomes 1. One period is taken off at
// most, so i must not exceed 2n.
int Wrap(int i, int n) { return i > n ? i - n : i; }

// Halves round away from zero.
int Nint(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

Point3 Cell_Frac_To_Cart(const Point3& x) { return Times(Input.Inp_Cell.Cr_Orth_cel, x); }
Point3 Cell_Cart_To_Frac(const Point3& c) { return Times(Input.Inp_Cell.Orth_Cr_cel, c); }

// The three results are cyclic permutations, which keeps the axes right-handed. A direction other
// than 2 or 3 is treated as 1.
std::array<int, 3> Section_Axes(int direction) {
  switch (direction) {
    case 2: return {1, 2, 0};
    case 3: return {2, 0, 1};
    default: return {0, 1, 2};
  }
}

// Turns by theta about y, then by phi about z. The frame's third axis (0, 0, 1) thereby becomes
// (sin t cos f, sin t sin f, cos t), the plane normal.
Point3 Plane_Frame_To_Cartesian(const Point3& p) {
  const float t = View.Plane_Angles[0] * Deg, f = View.Plane_Angles[1] * Deg;
  const float q = std::cos(t) * p[0] + std::sin(t) * p[2];
  return {std::cos(f) * q - std::sin(f) * p[1], std::sin(f) * q + std::cos(f) * p[1],
          -std::sin(t) * p[0] + std::cos(t) * p[2]};
}

// The transpose of the rotation in Plane_Frame_To_Cartesian, and so its inverse; a change to one
// needs the matching change to the other.
Point3 Cartesian_To_Plane_Frame(const Point3& c) {
  const float t = View.Plane_Angles[0] * Deg, f = View.Plane_Angles[1] * Deg;
  const float q = std::cos(f) * c[0] + std::sin(f) * c[1];
  return {std::cos(t) * q - std::sin(t) * c[2], -std::sin(f) * c[0] + std::cos(f) * c[1],
          std::sin(t) * q + std::cos(t) * c[2]};
}

void Sample_Oblique_Layer(int layer) {
  auto& v = View;
  const auto ax = Section_Axes(v.Section_Direction);
  const auto& g = Input.Inp_Grid;
  const int nh = g[ax[0]], nv = g[ax[1]], nd = g[ax[2]];
  const int m1 = 2 * nh + 1, m2 = 2 * nv + 1;
  // Rho has no closing layer, so layer nd + 1 is read as layer 1, its periodic equal.
  const int map_layer = layer == nd + 1 ? 1 : layer;
  Point3 start{};
  start[ax[0]] = v.Section_Start[0];
  start[ax[1]] = v.Section_Start[1];
  start[ax[2]] = (layer - 1) * v.Section_Step[2] + v.Section_Start[2];
  // The Cartesian height of the layer, found once from its start corner and used for all sample
  // points.
  const float fixed = Cell_Frac_To_Cart(start)[ax[2]];
  const auto& rho = Map.Rho;
  std::array<int, 3> lower{}, upper{};
  // The index across the section is the same for all four corners; only the two indices in the
  // section change in the loop.
  lower[ax[2]] = upper[ax[2]] = map_layer;
  for (int j = 1; j <= m2; ++j) {
    for (int i = 1; i <= m1; ++i) {
      Point3 c{};
      c[ax[0]] = v.Plot_Window[0] + (i - 1) * v.Plot_Step[0];
      c[ax[1]] = v.Plot_Window[2] + (j - 1) * v.Plot_Step[1];
      c[ax[2]] = fixed;
      const Point3 x = Cell_Cart_To_Frac(c);
      const float uh = Reduce(x[ax[0]]), uv = Reduce(x[ax[1]]);
      float wh = 0, wv = 0;
      const int kh = Holding_Cell(uh, nh, wh), kv = Holding_Cell(uv, nv, wv);
      lower[ax[0]] = kh;
      upper[ax[0]] = Wrap(kh + 1, nh);
      lower[ax[1]] = kv;
      upper[ax[1]] = Wrap(kv + 1, nv);
      const float r00 = rho(lower[0], lower[1], lower[2]);
      // The corners are reached by raising one index at a time: horizontal for r10, then from
      // lower again vertical for r01, and horizontal on top of that for r11.
      std::array<int, 3> p = lower;
      p[ax[0]] = upper[ax[0]];
      const float r10 = rho(p[0], p[1], p[2]);
      p = lower;
      p[ax[1]] = upper[ax[1]];
      const float r01 = rho(p[0], p[1], p[2]);
      p[ax[0]] = upper[ax[0]];
      const float r11 = rho(p[0], p[1], p[2]);
      const float value = (1 - wv) * ((1 - wh) * r00 + wh * r10) + wv * ((1 - wh) * r01 + wh * r11);
      // The filter tests the interpolated value of this layer, before it is added to the sum.
      if (Passes(value, v.Sum_Kind)) v.Section_Grid(i, j) += value;
    }
  }
}

void Compute_Plane_Section() {
  auto& v = View;
  const auto& g = Input.Inp_Grid;
  const auto& rho = Map.Rho;
  // 50 points span 49 steps, so the first and last points fall on the edges of the extent. An
  // extent without width takes a step of 1.
  const float sh = std::fabs(v.Plane_Extent[1] - v.Plane_Extent[0]) > Tol
                       ? std::fabs(v.Plane_Extent[1] - v.Plane_Extent[0]) / 49
                       : 1;
  const float sv = std::fabs(v.Plane_Extent[3] - v.Plane_Extent[2]) > Tol
                       ? std::fabs(v.Plane_Extent[3] - v.Plane_Extent[2]) / 49
                       : 1;
  float w0 = v.Plane_Offset, w1 = v.Plane_Offset, dw = 1;
  if (v.Sum_Layers) {
    // A layer sum takes slices on both sides of the plane: offset 2 with Sum_Range {0.5, 1.5} runs
    // from 1.5 to 3.5 in steps of 0.2, 11 slices in all.
    w0 = v.Plane_Offset - std::fabs(v.Sum_Range[0]);
    w1 = v.Plane_Offset + std::fabs(v.Sum_Range[1]);
    const float range = w1 - w0;
    dw = range > Tol ? range / 10 : 1;
  }
  for (int d = 0; d < 11; ++d) {
    const float w = w0 + d * dw;
    // The small allowance keeps rounding from dropping the last slice. When the range is almost
    // zero, the step of 1 passes w1 and only the first slice is taken.
    if (w > w1 + Tol * dw) break;
    for (int j = 1; j <= Plane_Points; ++j)
      for (int i = 1; i <= Plane_Points; ++i) {
        const Point3 c =
            Plane_Frame_To_Cartesian({v.Plane_Extent[0] + (i - 1) * sh, v.Plane_Extent[2] + (j - 1) * sv, w});
        const Point3 x = Cell_Cart_To_Frac(c);
        std::array<int, 3> lo{}, hi{};
        std::array<float, 3> t{};
        for (int a = 0; a < 3; ++a) {
          const int l = Holding_Cell(Reduce(x[a]), g[a], t[a]);
          lo[a] = l;
          hi[a] = Wrap(l + 1, g[a]);
        }
        float sum = 0;
        for (int corner = 0; corner < 8; ++corner) {
          // The three bits of corner choose the lower or upper neighbour per axis: corner 5 takes
          // the upper a, lower b and upper c. The eight weights add up to 1, each being 0.125 at
          // the cell middle.
          const int b0 = corner & 1, b1 = (corner >> 1) & 1, b2 = (corner >> 2) & 1;
          const float weight = (b0 ? t[0] : 1 - t[0]) * (b1 ? t[1] : 1 - t[1]) * (b2 ? t[2] : 1 - t[2]);
          sum += weight * rho(b0 ? hi[0] : lo[0], b1 ? hi[1] : lo[1], b2 ? hi[2] : lo[2]);
        }
        v.Section_Grid(i, j) += sum;
      }
    if (!v.Sum_Layers) break;
  }
}

void Compute_Map_Section() {
  auto& v = View;
  const auto ax = Section_Axes(v.Section_Direction);
  const auto& g = Input.Inp_Grid;
  const std::array<const std::array<float, 2>*, 3> lims{&Map.Xlim, &Map.Ylim, &Map.Zlim};
  // A plane section takes precedence over the oblique flag, which is stored per section direction.
  const bool oblique = !v.Plane_Section && Map.Oblique[v.Section_Direction - 1] != 0;
  if (!v.Plane_Section) {
    for (int a = 0; a < 3; ++a) {
      // Start, end and step are stored in screen order (horizontal, vertical, across), while
      // limits and grid are in map order; ax translates between them.
      v.Section_Start[a] = (*lims[ax[a]])[0];
      v.Section_End[a] = (*lims[ax[a]])[1];
      v.Section_Step[a] = std::fabs(v.Section_End[a] - v.Section_Start[a]) / g[ax[a]];
    }
  }
  const int nh = g[ax[0]], nv = g[ax[1]], nd = g[ax[2]];
  // Section_Index is stored per map axis, so each direction remembers its own layer.
  const int index = v.Section_Index[ax[2]];
  if (oblique) {
    const float d = (index - 1) * v.Section_Step[2] + v.Section_Start[2];
    const float hs = v.Section_Start[0], he = v.Section_End[0], vs = v.Section_Start[1], ve = v.Section_End[1];
    const std::array<std::array<float, 2>, 4> corners{{{hs, vs}, {hs, ve}, {he, ve}, {he, vs}}};
    // Starts with the extremes reversed, so that the first corner sets all four bounds.
    v.Plot_Window = {3.4e38f, -3.4e38f, 3.4e38f, -3.4e38f};
    for (int c = 0; c < 4; ++c) {
      Point3 x{};
      x[ax[0]] = corners[c][0];
      x[ax[1]] = corners[c][1];
      x[ax[2]] = d;
      const Point3 cart = Cell_Frac_To_Cart(x);
      v.Cell_Outline[c] = {cart[ax[0]], cart[ax[1]]};
      v.Plot_Window[0] = std::min(v.Plot_Window[0], cart[ax[0]]);
      v.Plot_Window[1] = std::max(v.Plot_Window[1], cart[ax[0]]);
      v.Plot_Window[2] = std::min(v.Plot_Window[2], cart[ax[1]]);
      v.Plot_Window[3] = std::max(v.Plot_Window[3], cart[ax[1]]);
    }
    // The window bounds the slanted cell and is cut into twice the grid divisions, matching the 2n
    // + 1 points per side set below.
    v.Plot_Step = {(v.Plot_Window[1] - v.Plot_Window[0]) / (2 * nh), (v.Plot_Window[3] - v.Plot_Window[2]) / (2 * nv)};
  }
  int m1 = nh + 1, m2 = nv + 1;
  if (v.Plane_Section) {
    m1 = m2 = Plane_Points;
  } else if (oblique) {
    m1 = 2 * nh + 1;
    m2 = 2 * nv + 1;
  }
  // Resize keeps the capacity of an earlier section of this size or larger.
  v.Section_Grid.Resize(m1, m2, 0.0f);
  if (v.Plane_Section) return Compute_Plane_Section();
  // Only two intervals are stored, so the count is held to 1 or 2.
  const int intervals = v.Sum_Layers ? std::clamp(v.Sum_Count, 1, 2) : 1;
  const auto& ext = Map.Rho_Ext;
  for (int k = 0; k < intervals; ++k) {
    int l1 = index, l2 = index;
    if (v.Sum_Layers) {
      l1 = std::clamp(Nint(v.Sum_Intervals[k][0] / v.Section_Step[2]), 1, nd);
      l2 = std::clamp(Nint(v.Sum_Intervals[k][1] / v.Section_Step[2]), 1, nd);
    }
    for (int layer = l1; layer <= l2; ++layer) {
      if (oblique) {
        Sample_Oblique_Layer(layer);
        continue;
      }
      std::array<int, 3> p{};
      p[ax[2]] = layer;
      for (int j = 1; j <= m2; ++j) {
        p[ax[1]] = j;
        // The first index runs fastest, so the points of one j lie next to each other and are
        // reached from a zero-based pointer.
        float* row = v.Section_Grid.Column(j);
        for (int i = 1; i <= m1; ++i) {
          p[ax[0]] = i;
          const float value = ext(p[0], p[1], p[2]);
          // Each layer is filtered before it is added: 2 and -3 with the positive filter give 2,
          // where filtering the total of -1 would give nothing.
          if (Passes(value, v.Sum_Kind)) row[i - 1] += value;
        }
      }
    }
  }
}

float Value_At_Section_Point(float x, float y) {
  const auto& v = View;
  const int m1 = v.Section_Grid.n1, m2 = v.Section_Grid.n2;
  // Interpolation needs two points each way; a section not yet computed gives 0.
  if (m1 < 2 || m2 < 2) return 0;
  float x0, y0, sx, sy;
  if (v.Plane_Section) {
    x0 = v.Plane_Extent[0];
    y0 = v.Plane_Extent[2];
    sx = std::fabs(v.Plane_Extent[1] - v.Plane_Extent[0]) / 49;
    sy = std::fabs(v.Plane_Extent[3] - v.Plane_Extent[2]) / 49;
  } else if (Map.Oblique[v.Section_Direction - 1]) {
    // Each branch must use the origin and step with which that kind of section was filled, or the
    // value belongs to another point.
    x0 = v.Plot_Window[0];
    y0 = v.Plot_Window[2];
    sx = v.Plot_Step[0];
    sy = v.Plot_Step[1];
  } else {
    x0 = v.Section_Start[0];
    y0 = v.Section_Start[1];
    sx = v.Section_Step[0];
    sy = v.Section_Step[1];
  }
  auto cell = [](float t, float t0, float step, int m, float& w) {
    if (!(step > 0)) {
      w = 0;
      return 1;
    }
    // Tested as a real before it becomes an index: a tiny step or a point far off gives a huge f.
    float f = (t - t0) / step;
    // The negated test also sends a value that is not a number to the first point.
    if (!(f >= 0)) f = 0;
    if (f > m - 1) f = static_cast<float>(m - 1);
    // The index stops at m - 1 because the caller reads i + 1. With m = 50, the far edge f = 49
    // gives index 49 and weight 1, which is the last point.
    const int i = std::clamp(static_cast<int>(std::floor(f)) + 1, 1, m - 1);
    w = std::clamp(f - (i - 1), 0.0f, 1.0f);
    return i;
  };
  float wx = 0, wy = 0;
  const int i = cell(x, x0, sx, m1, wx), j = cell(y, y0, sy, m2, wy);
  auto at = [&](int a, int b) { return v.Section_Grid(a, b); };
  return (1 - wy) * ((1 - wx) * at(i, j) + wx * at(i + 1, j)) + wy * ((1 - wx) * at(i, j + 1) + wx * at(i + 1, j + 1));
}

void Write_Section_Ascii() {
  namespace sys = quellix::system;
  const auto& v = View;
  const auto ax = Section_Axes(v.Section_Direction);
  const auto& g = Input.Inp_Grid;
  const auto& cell = Input.Inp_Cell;
  quellix::system::Checked_Ofstream out(State.Asc_File, std::ios::trunc);
  if (!out) {
    Show_Error("Cannot open the file " + State.Asc_File);
    State.Error_Flag = true;
    return;
  }
  out << quellix::strings::Fit_Text(Input.Inp_Title, 80) << '\n';
  out << "CELL "
      << sys::Write_Format("(6f12.5)", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2], cell.Angles[0],
                           cell.Angles[1], cell.Angles[2])
      << '\n';
  // The grid frame of the layer, whatever the screen shows.
  std::array<float, 3> start{}, step{};
  const std::array<const std::array<float, 2>*, 3> lims{&Map.Xlim, &Map.Ylim, &Map.Zlim};
  for (int a = 0; a < 2; ++a) {
    start[a] = (*lims[ax[a]])[0];
    step[a] = std::fabs((*lims[ax[a]])[1] - start[a]) / g[ax[a]];
  }
  std::array<int, 3> p{};
  p[ax[2]] = v.Section_Index[ax[2]];
  // Runs to the grid size plus one to include the closing point of Rho_Ext; the vertical
  // coordinate changes fastest in the file.
  for (int i = 1; i <= g[ax[0]] + 1; ++i)
    for (int j = 1; j <= g[ax[1]] + 1; ++j) {
      p[ax[0]] = i;
      p[ax[1]] = j;
      out << sys::Write_Format("(2f10.4,3x,f15.3)", start[0] + (i - 1) * step[0], start[1] + (j - 1) * step[1],
                               Map.Rho_Ext(p[0], p[1], p[2]))
          << '\n';
    }
  // Closing flushes the buffered text, so a write failure such as a full disk may show only now;
  // the stream is therefore tested again.
  out.close();
  if (!out) {
    Show_Error("Cannot write the file " + State.Asc_File);
    State.Error_Flag = true;
  }
}

}  // namespace lunmaris
