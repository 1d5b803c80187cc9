// Map limits, layer-sum intervals, the plane section and the isosurface box.
#include "map_limits.h"

#include <algorithm>
#include <cmath>

#include "density_map.h"
#include "isosurface_view.h"
#include "system/format_engine.h"

namespace lunmaris {

// Turns the choices of a user about what to draw into fields of the shared View and Map records,
// which the section and isosurface code reads afterwards. The routines that can refuse their input
// return false and put the reason in the message argument. Setting the map limits also rebuilds
// the closed grid, and setting the isosurface box recomputes the surface and the plot window at
// once.
bool Set_Map_Limits(const std::array<float, 6>& limits, std::string& message) {
  static const char* axes[3] = {"X", "Y", "Z"};
  for (int a = 0; a < 3; ++a)
    if (!(limits[2 * a + 1] - limits[2 * a] > 0.0001f)) {
      message = std::string("The maximum of ") + axes[a] + " must be above its minimum";
      return false;
    }
  View.Section_Index = {1, 1, 1};
  View.Sum_Layers = false;
  View.Sum_Count = 1;
  Map.Xlim = {limits[0], limits[1]};
  Map.Ylim = {limits[2], limits[3]};
  Map.Zlim = {limits[4], limits[5]};
  for (int a = 0; a < 3; ++a) {
    // Limits 0 to 1 on 50 divisions give a step of 0.02. The floor of 1 avoids a division by zero
    // while the grid is still {0, 0, 0}, its start value.
    const float step = std::fabs(limits[2 * a + 1] - limits[2 * a]) / std::max(1, Input.Inp_Grid[a]);
    Map.Map_Step[a] = step > 0.0001f ? step : 1;
  }
  Build_Extended_Map();
  return true;
}

bool Set_Sum_Intervals(float f, float t, Sum_Filter kind, std::string& message) {
  auto& v = View;
  v.Sum_Kind = kind;
  v.Sum_Layers = true;
  // Cleared first, so that a sum over one interval keeps nothing of an earlier second interval.
  v.Sum_Intervals = {};
  if (f >= 0 && t >= 0) {
    // Two bounds beyond the first cell are brought back by the lattice period: 2.2 and 2.6 become
    // 0.2 and 0.6.
    if (f > 1 && t > 1) {
      f -= std::trunc(f);
      t -= std::trunc(t);
    }
    const float lo = std::min(f, t), hi = std::max(f, t);
    v.Sum_Range = {lo, hi};
    // An interval that crosses the cell end is split in two: 0.8 to 1.3 becomes 0.8 to 1 and 0 to
    // 0.3.
    if (hi > 1) {
      v.Sum_Count = 2;
      v.Sum_Intervals = {{{lo, 1}, {0, hi - std::trunc(hi)}}};
    } else {
      v.Sum_Count = 1;
      v.Sum_Intervals[0] = {lo, hi};
    }
  } else if (f < 0 && t < 0) {
    v.Sum_Range = {f + 1, t + 1};
    v.Sum_Count = 1;
    // Both bounds move up one cell: -0.4 and -0.1 become 0.6 to 0.9.
    v.Sum_Intervals[0] = {std::min(f, t) + 1, std::max(f, t) + 1};
  } else {
    const float hi = std::max(f, t), lo = std::min(f, t);
    v.Sum_Range = {f, t};
    if (hi - lo > 2) {
      message = "Interval exceedes 2 units";
      return false;
    }
    if (hi > 1) {
      message = "Upper conditions exceedes the unit";
      return false;
    }
    v.Sum_Count = 2;
    // The part below zero is taken from the top of the cell: -0.2 to 0.3 becomes 0 to 0.3 and 0.8
    // to 1.
    v.Sum_Intervals = {{{0, hi}, {lo + 1, 1}}};
  }
  return true;
}

bool Define_Plane(const std::array<Point3, 3>& points, float radius, std::string& message) {
  auto& v = View;
  v.Plane_Angles = {0, 0};
  std::array<Point3, 3> c{};
  for (int i = 0; i < 3; ++i) c[i] = Cell_Frac_To_Cart(points[i]);
  const Point3 u{c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
  const Point3 w{c[2][0] - c[0][0], c[2][1] - c[0][1], c[2][2] - c[0][2]};
  // The cross product of two edges from the first point; its length is near zero when points
  // coincide or lie on one line.
  const Point3 n{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(length > 0.0001f)) {
    message = "The points aren't defining a plane";
    return false;
  }
  if (std::fabs(n[0]) <= 0.0001f && std::fabs(n[1]) <= 0.0001f && std::fabs(n[2]) >= 0.0001f) {
    message = "For these points you don't need define a plane";
    return false;
  }
  v.Plane_Normal = n;
  const float deg = 180.0f / 3.14159265358979323846f;
  // Adding 360 before the remainder maps the atan2 range to 0 to 360: -90 becomes 270.
  const float phi = std::fmod(std::atan2(n[1], n[0]) * deg + 360, 360.0f);
  // Rounding can push the quotient slightly past 1, where acos has no value, hence the clamp.
  const float theta = std::fmod(std::acos(std::clamp(n[2] / length, -1.0f, 1.0f)) * deg + 360, 360.0f);
  // Must be stored before the loop below, since Cartesian_To_Plane_Frame reads the angles from
  // View.
  v.Plane_Angles = {theta, phi};
  std::array<Point3, 3> p{};
  for (int i = 0; i < 3; ++i) p[i] = Cartesian_To_Plane_Frame(c[i]);
  auto middle = [&p](int a) {
    const float lo = std::min({p[0][a], p[1][a], p[2][a]}), hi = std::max({p[0][a], p[1][a], p[2][a]});
    return 0.5f * (lo + hi);
  };
  const float mu = middle(0), mv = middle(1);
  v.Plane_Extent = {mu - radius, mu + radius, mv - radius, mv + radius};
  // The third component is the distance along the normal, equal for the three points up to
  // rounding, so the first one serves.
  v.Plane_Offset = p[0][2];
  v.Plane_Section = true;
  for (int i = 0; i < 3; ++i) {
    std::string text;
    for (int a = 0; a < 3; ++a) {
      std::string field = quellix::system::Write_Format("(f12.4)", points[i][a]);
      while (!field.empty() && field.back() == ' ') field.pop_back();
      text += (a ? "   " : "") + field;
    }
    const auto first = text.find_first_not_of(' ');
    text = first == std::string::npos ? std::string{} : text.substr(first);
    v.Plane_Points_Text[i] = text.substr(0, std::min<std::size_t>(40, text.size()));
  }
  return true;
}

void Set_Isosurface_Limits(const Point3& centre, float range) {
  auto& v = View;
  const auto& l = Input.Inp_Cell.Lengths;
  for (int a = 0; a < 3; ++a) {
    // Converts angstrom to a fraction of the axis: a range of 5 on an axis of 10 gives 0.25 on
    // either side of the centre.
    const float half = l[a] > 0 ? range / (2 * l[a]) : 0;
    v.Isosurface_Box[2 * a] = centre[a] - half;
    v.Isosurface_Box[2 * a + 1] = centre[a] + half;
  }
  v.Keep_Isosurface_Limits = true;
  if (Bonds.Bond_List_Loaded) {
    Recentre_Bond_List();
    const Point3 c = Cell_Frac_To_Cart(centre);
    for (auto& p : Bonds.Bond_Points)
      for (int a = 0; a < 3; ++a) p[a] += Bonds.Bond_Centre[a] - c[a];
    Bonds.Bond_Centre = c;
  }
  Compute_Isosurface();
  // The window is the bounding rectangle of what is drawn, without a margin.
  float xmin = 3.4e38f, xmax = -3.4e38f, ymin = 3.4e38f, ymax = -3.4e38f;
  auto take = [&](float x, float y) {
    xmin = std::min(xmin, x), xmax = std::max(xmax, x), ymin = std::min(ymin, y), ymax = std::max(ymax, y);
  };
  if (Bonds.Bond_List_Loaded) {
    for (const auto& p : Bonds.Bond_Points) take(p[0], p[1]);
  } else {
    for (int i = 0; i < v.Isosurface_Count; ++i) take(v.Isosurface_Points[i][0], v.Isosurface_Points[i][1]);
  }
  // With nothing drawn the start extremes remain, the test fails and the earlier window is kept;
  // the same holds for a rectangle without width or height.
  if (xmax > xmin && ymax > ymin) v.Plot_Window = {xmin, xmax, ymin, ymax};
}

}  // namespace lunmaris
