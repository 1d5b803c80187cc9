// Point generators of the plane plot, the 3-D view and the ED planes.
#include "point_generators.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/rotation_angles.h"
#include "math/trigonometry.h"
#include "math/vector_matrix.h"
#include "messages/message_boxes.h"
#include "orientation.h"
#include "plane_plot.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace reciprocal {

namespace {

using quellix::Mat3f;
using quellix::Vec3f;

// Most points one list takes.
constexpr double Max_Points = 50.0e6;

// The first index of the matrix is the row, the convention in which B h gives Cartesian
// coordinates.
Vec3f times(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// Rounds to nearest, because a sum of float products may land at 1.9999999, which a plain cast
// would turn into 1.
int nint(double x) { return static_cast<int>(std::lround(x)); }

// The loop bound of a range, taken as a real first so that a huge value never reaches an int.
bool bound(double x, int& n) {
  // Written as a negation so that NaN, for example from a zero length, is refused together with
  // negative values.
  if (!(x >= 0.0) || x > 1.0e6) return false;
  n = static_cast<int>(std::ceil(x));
  return true;
}

// Returns true when the caller must stop. Calling it with 0 is how the generators report a range
// that could not be found, and a NaN capacity counts as zero too.
bool refuse(double capacity) {
  const bool zero = !(capacity > 0.0);
  if (!zero && capacity <= Max_Points) return false;
  quellix::messages::Show_Error_Box(zero ? "Number of estimated reflections was zero!"
                                         : "Number of estimated reflections is too large!");
  Viewer_Model.Read_Status = -1;
  return true;
}

}  // namespace

// Works in three stages: index ranges from the metric, a capacity check, then a scan that keeps
// the nodes with d >= d_min. With a cubic cell of 4 angstroms, u = a*, v = b* and d_min 1, each
// range is 1 / 0.25 = 4, the loops run from -5 to 5 and the capacity is 11 * 11 = 121.
int Generate_Plane_Nodes(const Vec3f& u, const Vec3f& v, float d_min, const Vec3f& layer) {
  Viewer_Model_Type& m = Viewer_Model;
  const auto& cell = m.Cells[0];
  const double r = 1.0 / d_min;
  const double lu = quellix::math::Metric_Length(u, cell.GR), lv = quellix::math::Metric_Length(v, cell.GR);
  const double cg = quellix::math::Metric_Scalar_Product(u, v, cell.GR) / (lu * lv);
  // The clamp keeps rounding from making the root's argument negative. Parallel directions give a
  // sine of 0, which the test below refuses before any division by it.
  const double sg = std::sqrt(1.0 - std::min(1.0, cg * cg));
  // |layer + i u + j v| <= r needs |i u + j v| <= r + |layer|, so |i| <= (r + |layer|) / (|u| sin g)
  // and |j| <= (r + |layer|) / (|v| sin g).
  const double reach = r + quellix::math::Metric_Length(layer, cell.GR);
  // The origin has length 0 and so an infinite d, which would pass the d_min test. On an upper
  // layer i = j = 0 is a proper node and stays.
  const bool through_origin = layer[0] == 0.0f && layer[1] == 0.0f && layer[2] == 0.0f;
  int nu = 0, nv = 0;
  if (!(lu > 0.0 && lv > 0.0 && sg > 0.0) || !bound(reach / (lu * sg), nu) || !bound(reach / (lv * sg), nv)) {
    refuse(0.0);
    return 0;
  }
  // Computed in double because the product of two large ranges would overflow an int. The 3 counts
  // the zero row and one extra row on each side.
  const double capacity = (2.0 * nv + 3.0) * (2.0 * nu + 3.0);
  if (refuse(capacity)) return 0;
  Mat3f b{};
  Get_Orientation_Matrix(u, v, cell, b);
  // The lists are cleared only after the last refusal, so a refused plane leaves the previous
  // picture's data in place.
  m.Plane_Reflections.Ref.clear();
  m.Plane_Coords.clear();
  for (int i = -(nu + 1); i <= nu + 1; ++i)
    for (int j = -(nv + 1); j <= nv + 1; ++j) {
      if (through_origin && i == 0 && j == 0) continue;
      const Vec3f w = {i * u[0] + j * v[0], i * u[1] + j * v[1], i * u[2] + j * v[2]};
      const Vec3f h = {layer[0] + w[0], layer[1] + w[1], layer[2] + w[2]};
      const float d = 1.0f / quellix::math::Metric_Length(h, cell.GR);
      if (d < d_min) continue;
      quellix::reflections::Reflection_Type node;
      node.H = {nint(h[0]), nint(h[1]), nint(h[2])};
      // S holds the spacing d here, whereas Generate_Lattice_Nodes stores the length 1/d in the
      // same field.
      node.S = d;
      m.Plane_Reflections.Ref.push_back(node);
      // Only the in-plane part w is placed; the layer offset affects the indices and the d limit
      // but not the drawn position.
      m.Plane_Coords.push_back(times(b, w));
    }
  m.Plane_Reflections.Nref = static_cast<int>(m.Plane_Reflections.Ref.size());
  return m.Plane_Reflections.Nref;
}

void Generate_Lattice_Nodes(const Mat3f* rotation) {
  Viewer_Model_Type& m = Viewer_Model;
  const auto& cell = m.Cells[0];
  const double r = 1.0 / m.D_Min;
  // A node h of length at most r has |h_i| <= r times the direct length of axis i.
  int na = 0, nb = 0, nc = 0;
  // The order of the tests matters: the three ranges must be set before the capacity is computed
  // from them. A cubic cell of 10 angstroms with D_Min 1 gives 23 * 23 * 23 = 12167.
  if (!bound(r * cell.Lengths[0], na) || !bound(r * cell.Lengths[1], nb) || !bound(r * cell.Lengths[2], nc) ||
      refuse((2.0 * nb + 3.0) * (2.0 * na + 3.0) * (2.0 * nc + 3.0)))
    return;
  Mat3f b{};
  Get_Orientation_Matrix({1, 0, 0}, {0, 1, 0}, cell, b);
  m.Plane_Reflections.Ref.clear();
  m.Plane_Coords.clear();
  for (int h = -(na + 1); h <= na + 1; ++h)
    for (int k = -(nb + 1); k <= nb + 1; ++k)
      for (int l = -(nc + 1); l <= nc + 1; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const Vec3f x{float(h), float(k), float(l)};
        const float len = quellix::math::Metric_Length(x, cell.GR);
        if (1.0f / len < m.D_Min) continue;
        quellix::reflections::Reflection_Type node;
        node.H = {h, k, l};
        node.S = len;
        m.Plane_Reflections.Ref.push_back(node);
        m.Plane_Coords.push_back(times(b, x));
      }
  m.Plane_Reflections.Nref = static_cast<int>(m.Plane_Reflections.Ref.size());

  const int n = std::min<int>(m.Obs_Reflections.Nref, static_cast<int>(m.Obs_Reflections.Ref.size()));
  if (n <= 0) {
    // The old spots stay in the vector, so readers must go by N_Spots and not by its size alone.
    m.N_Spots = 0;
    return;
  }
  // The spots are rebuilt from the indices, which drops the turns and zooms that Apply_Drag_Step
  // made in place.
  m.Spots.assign(n, Spot_Type{});
  for (int i = 0; i < n; ++i) {
    const auto& ref = m.Obs_Reflections.Ref[i];
    Spot_Type& s = m.Spots[i];
    const Vec3f x = times(b, {float(ref.H[0]), float(ref.H[1]), float(ref.H[2])});
    s.X = rotation ? times(*rotation, x) : x;
    s.Inside = true;
    // S of an observed record is taken as 1/(2d), so 0.25 gives 2 angstroms; a record without S
    // gets 0 instead of a division by zero.
    s.D = ref.S > 0.0f ? 0.5f / ref.S : 0.0f;  // the d-spacing
    s.H = ref.H;
    // The difference must already have been written by Intensity_Range with kind 2.
    s.Value = m.Intensity_Kind == 0 ? ref.Fo : m.Intensity_Kind == 1 ? ref.Fc : ref.Aux[Difference_Field];
  }
  m.N_Spots = n;
}

void Generate_ED_Points(std::array<ED_Plane_Type, Max_ED_Planes>& planes, int n_planes, float d_min,
                        const Mat3f* rotation) {
  Viewer_Model_Type& m = Viewer_Model;
  const int np = std::clamp(n_planes, 0, Max_ED_Planes);
  const double r = 1.0 / d_min;
  for (int p = 0; p < np; ++p) planes[p].Spot_U1 = planes[p].Spot_U2 = 0;
  // Node ranges of each shown plane from its angle, so that oblique nets keep all their spots.
  std::array<std::array<int, 2>, Max_ED_Planes> range{};
  double capacity = 0.0;
  for (int p = 0; p < np; ++p) {
    if (!planes[p].Shown) continue;
    const double s = std::abs(std::sin(planes[p].Angle * 0.017453292519943295));
    if (!(planes[p].U1_Modulus > 0.0f && planes[p].U2_Modulus > 0.0f && s > 1.0e-6) ||
        !bound(r / (planes[p].U1_Modulus * s), range[p][0]) || !bound(r / (planes[p].U2_Modulus * s), range[p][1])) {
      refuse(0.0);
      return;
    }
    // No extra rows here, since the loops below run exactly from -range to +range.
    capacity += (2.0 * range[p][0] + 1.0) * (2.0 * range[p][1] + 1.0);
  }
  // The first test lets a capacity of 0 through: with no plane shown the result is an empty list,
  // not an error message.
  if (capacity > Max_Points && refuse(capacity)) return;
  m.Spots.clear();
  const auto& lim = m.XYZ_Limits;
  const double r2 = r * r;
  for (int p = 0; p < np; ++p) {
    ED_Plane_Type& plane = planes[p];
    if (!plane.Shown) continue;
    const float cg = quellix::math::Cos_Deg(plane.Angle), sg = quellix::math::Sin_Deg(plane.Angle);
    // Each net is built flat with u1 along x and then turned about x, so the u1 rows of all planes
    // share that axis.
    const Vec3f e1{plane.U1_Modulus, 0.0f, 0.0f}, e2{plane.U2_Modulus * cg, plane.U2_Modulus * sg, 0.0f};
    const Mat3f turn = quellix::geometry::Get_Rotation_Matrix_X(plane.Reference_Angle, "D");
    for (int j = -range[p][0]; j <= range[p][0]; ++j)
      for (int k = -range[p][1]; k <= range[p][1]; ++k) {
        if (j == 0 && k == 0) continue;
        const Vec3f v{j * e1[0] + k * e2[0], j * e1[1] + k * e2[1], 0.0f};
        const double len2 = double(v[0]) * v[0] + double(v[1]) * v[1];
        // The length can be tested before the turn, because a rotation does not change it.
        if (len2 > r2) continue;
        Spot_Type s;
        s.X = times(turn, v);
        // The value marks the plane a spot belongs to: 10 for the first, 20 for the second.
        s.Value = 10.0f * static_cast<float>(p + 1);
        s.D = static_cast<float>(1.0 / std::sqrt(len2));
        s.Inside = lim[0] <= s.X[0] && s.X[0] <= lim[3] && lim[1] <= s.X[1] && s.X[1] <= lim[4] && lim[2] <= s.X[2] &&
                   s.X[2] <= lim[5];
        m.Spots.push_back(s);
        // Numbers count from 1 across all planes; 0 remains when u1 or u2 itself lies outside the
        // sphere.
        const int number = static_cast<int>(m.Spots.size());
        if (j == 1 && k == 0) plane.Spot_U1 = number;
        if (j == 0 && k == 1) plane.Spot_U2 = number;
      }
  }
  // Applied last, so Inside refers to the coordinates before this rotation.
  if (rotation)
    for (Spot_Type& s : m.Spots) s.X = times(*rotation, s.X);
  m.N_Spots = static_cast<int>(m.Spots.size());
  quellix::system::Write_Record(quellix::system::Standard_Output_Unit,
                                " => D_min=" + quellix::system::Write_Format("(f8.3)", d_min) +
                                    "   N_refobs=" + quellix::system::Write_Format("(i6)", m.N_Spots));
}

void Clear_Plot_Area() {
  // Calling an empty std::function would throw, hence the test.
  if (Clear_Plot_Area_Hook) Clear_Plot_Area_Hook();
}

}  // namespace reciprocal
