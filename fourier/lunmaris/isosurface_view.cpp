// The isosurface and the bond list drawn with it, in the view's turned Cartesian frame.
#include "isosurface_view.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>

#include "densitymaps/isosurface_mesh.h"
#include "fourier_text.h"
#include "spacegroups/operator_algebra.h"

namespace lunmaris {

namespace {

constexpr float Deg = 3.14159265358979323846f / 180.0f;

// Whole numbers at the start of a line, as far as they read.
std::vector<long long> Line_Integers(const std::string& line) {
  std::vector<long long> values;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // Reading stops at the first word that is not a whole number within 1e9: "3.0" counts as 3,
    // while "3.5" or "4a" ends the list and keeps what came before. The size limit also keeps the
    // cast in range.
    if (end == word.c_str() || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 1e9 || std::floor(v) != v) break;
    values.push_back(static_cast<long long>(v));
  }
  return values;
}

// Uses x and y only, since z is the depth. An x extent of 0 to 10 gives a window from -2 to 12.
// With no points the window stays as it was, so the starting extremes never reach it.
void Window_Around(std::span<const std::array<float, 3>> points) {
  float xmin = 3.4e38f, xmax = -3.4e38f, ymin = 3.4e38f, ymax = -3.4e38f;
  for (const auto& p : points) {
    xmin = std::min(xmin, p[0]);
    xmax = std::max(xmax, p[0]);
    ymin = std::min(ymin, p[1]);
    ymax = std::max(ymax, p[1]);
  }
  if (points.empty()) return;
  const float wx = 0.2f * std::fabs(xmax - xmin), wy = 0.2f * std::fabs(ymax - ymin);
  View.Plot_Window = {xmin - wx, xmax + wx, ymin - wy, ymax + wy};
}

}  // namespace

// The three turns share one sense, opposite to the right-hand rule. Here 90 degrees takes (0, 1,
// 0) to (0, 0, -1).
Point3 Turn_About_X(const Point3& p, float degrees) {
  const float c = std::cos(degrees * Deg), s = std::sin(degrees * Deg);
  return {p[0], c * p[1] + s * p[2], -s * p[1] + c * p[2]};
}

// By 90 degrees (1, 0, 0) goes to (0, 0, 1).
Point3 Turn_About_Y(const Point3& p, float degrees) {
  const float c = std::cos(degrees * Deg), s = std::sin(degrees * Deg);
  return {c * p[0] - s * p[2], p[1], s * p[0] + c * p[2]};
}

// By 90 degrees (1, 0, 0) goes to (0, -1, 0).
Point3 Turn_About_Z(const Point3& p, float degrees) {
  const float c = std::cos(degrees * Deg), s = std::sin(degrees * Deg);
  return {c * p[0] + s * p[1], -s * p[0] + c * p[1], p[2]};
}

// Linear between the limits, then truncated: with lo 0 and hi 12, z = 3 gives (249 + 855) / 12 =
// 92. A z below lo is held at 95; nothing holds a z above hi at 83.
int Depth_Colour(float z, float lo, float hi) {
  if (!(std::fabs(hi - lo) > 0)) return 95;
  return static_cast<int>(std::min(95.0f, (83 * (z - lo) - 95 * (z - hi)) / (hi - lo)));
}

// Starts again from Bond_Frac, so repeated calls do not add up and any turn of the points is
// dropped. Bond_Centre is kept because Compute_Isosurface moves the surface by the same vector.
void Recentre_Bond_List() {
  auto& b = Bonds;
  for (int e = 0; e < b.Bond_Count; ++e) b.Bond_Points[e] = Cell_Frac_To_Cart(b.Bond_Frac[e]);
  b.Bond_Centre = {0, 0, 0};
  if (b.Bond_Count == 0) return;
  for (const auto& p : b.Bond_Points)
    for (int a = 0; a < 3; ++a) b.Bond_Centre[a] += p[a] / b.Bond_Count;
  for (auto& p : b.Bond_Points)
    for (int a = 0; a < 3; ++a) p[a] -= b.Bond_Centre[a];
  Window_Around(b.Bond_Points);
}

void Load_Bond_List() {
  auto& b = Bonds;
  const std::string name = State.Code_Name + ".enl";
  std::vector<std::string> lines;
  {
    std::ifstream in(name);
    for (std::string line; std::getline(in, line);) {
      if (line.size() > 150) line.resize(150);
      lines.push_back(line);
    }
  }
  // A file that cannot be opened gives no lines and ends here too, before anything in Bonds is
  // changed.
  if (lines.size() < 2) return;
  // One line is taken as not being an entry: four lines with one '!' line give three places, all
  // filled. Further blank or '!' lines leave empty places at the end.
  b.Bond_Count = static_cast<int>(lines.size()) - 1;
  b.Bond_Links.assign(b.Bond_Count, {});
  b.Bond_Frac.assign(b.Bond_Count, {0, 0, 0});
  b.Bond_Points.assign(b.Bond_Count, {0, 0, 0});
  const auto& atoms = Input.Inp_Atoms;
  const auto& ops = Map.Map_SpG.Operators;
  std::vector<int> skipped;
  int e = 0;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const auto first = lines[n].find_first_not_of(" \t");
    if (first == std::string::npos || lines[n][first] == '!') continue;
    const int line_number = static_cast<int>(n) + 1;
    // The numbers are atom, operator, neighbour count, then the neighbours. "5 1 2 3 4" is atom 5
    // under operator 1 with neighbours 3 and 4, stored in links as 5, 2, 3, 4. The length of v is
    // tested before its later numbers are read.
    const auto v = Line_Integers(lines[n]);
    // An entry is kept only when it fits its place and every number names something.
    bool fits = e < b.Bond_Count && v.size() >= 3 && v[2] >= 0 && v[2] <= 10 &&
                static_cast<long long>(v.size()) >= 3 + v[2] && v[0] >= 1 && v[0] <= atoms.Natoms && v[1] >= 1 &&
                v[1] <= static_cast<long long>(ops.size());
    // A neighbour may be an entry further down the file, so it is checked against the whole list
    // and not against the entries read so far.
    for (long long k = 0; fits && k < v[2]; ++k) fits = v[3 + k] >= 1 && v[3 + k] <= b.Bond_Count;
    // Neighbour numbers count entries, so a rejected line must still use up its place; otherwise
    // every later entry would move down one and the links would join the wrong atoms.
    if (!fits) {
      skipped.push_back(line_number);
      if (e < b.Bond_Count) ++e;  // the entry's place stays empty
      continue;
    }
    // links[0] holds the 1-based atom number, and 0 there marks an empty place. The pass after
    // this loop relies on that, and has to wait until all entries are in.
    auto& links = b.Bond_Links[e];
    links[0] = static_cast<int>(v[0]);
    links[1] = static_cast<int>(v[2]);
    for (long long k = 0; k < v[2]; ++k) links[2 + k] = static_cast<int>(v[3 + k]);
    b.Bond_Frac[e] = quellix::spacegroups::Apply_Symmetry_Operator(ops[v[1] - 1], atoms.Atom[v[0] - 1].X);
    ++e;
  }
  // Neighbour numbers that name an empty place draw nothing.
  for (auto& links : b.Bond_Links)
    for (int k = 0; k < links[1]; ++k)
      if (b.Bond_Links[links[2 + k] - 1][0] == 0) links[2 + k] = 0;
  if (!skipped.empty()) {
    std::string text =
        "Bond list " + name + ": lines skipped (too many, over 10 neighbours, or numbers outside their lists):";
    for (std::size_t i = 0; i < skipped.size() && i < 10; ++i) text += " " + std::to_string(skipped[i]);
    if (skipped.size() > 10) text += " ...";
    Show_Info(text);
  }
  // The points and their centre must be ready before Bond_List_Loaded is set, because that flag
  // makes the other functions here use them.
  Recentre_Bond_List();
  b.Bond_List_Loaded = true;
}

// Turns the points in place, so a second call would turn them twice. Call it on freshly centred
// points, as Set_Isosurface_Level does.
void Apply_View_Orientation() {
  const auto& a = View.Isosurface_Axes;
  // Each row of the axes is where one unit vector ends up: (1, 0, 0) goes to a[0].
  auto turn = [&](float x, float y, float z) {
    return Point3{x * a[0][0] + y * a[1][0] + z * a[2][0], x * a[0][1] + y * a[1][1] + z * a[2][1],
                  x * a[0][2] + y * a[1][2] + z * a[2][2]};
  };
  if (Bonds.Bond_List_Loaded)
    for (auto& p : Bonds.Bond_Points) p = turn(p[0], p[1], p[2]);
  for (int i = 0; i < View.Isosurface_Count; ++i) {
    auto& p = View.Isosurface_Points[i];
    const Point3 q = turn(p[0], p[1], p[2]);
    p[0] = q[0];
    p[1] = q[1];
    p[2] = q[2];
  }
}

void Compute_Isosurface() {
  auto& v = View;
  namespace dm = quellix::densitymaps;
  if (v.Isosurface_Points.size() != dm::Max_Points) v.Isosurface_Points.assign(dm::Max_Points, {0, 0, 0, 0});
  // With a mean of 0.1 and a sigma of 0.2, Sigma_Level 1.5 gives a density of 0.4.
  const float level = v.Sigma_Level * Map.Rho_Sigma + Map.Rho_Ave;
  std::array<int, 1> counts{};
  std::optional<std::array<float, 6>> box;
  if (v.Keep_Isosurface_Limits) box = v.Isosurface_Box;
  dm::Calc_Isosurface_Mesh(Map.Rho, Input.Inp_Grid, std::span<const float>(&level, 1), "TT", counts,
                           v.Isosurface_Points, box);
  // The loops below index the buffer by this count, so it must not exceed the buffer's size.
  v.Isosurface_Count = std::clamp(counts[0], 0, dm::Max_Points);
  Point3 centre{};
  for (int i = 0; i < v.Isosurface_Count; ++i) {
    auto& p = v.Isosurface_Points[i];
    // Only the first three components change; the fourth carries the group code that
    // Walk_Isosurface_Groups reads.
    const Point3 c = Cell_Frac_To_Cart({p[0], p[1], p[2]});
    p[0] = c[0];
    p[1] = c[1];
    p[2] = c[2];
    for (int a = 0; a < 3; ++a) centre[a] += c[a];
  }
  // Surface and bonds must be shifted by the same centre, or they would no longer overlie each
  // other.
  if (Bonds.Bond_List_Loaded) {
    centre = Bonds.Bond_Centre;
  } else if (v.Isosurface_Count > 0) {
    for (auto& c : centre) c /= v.Isosurface_Count;
  }
  for (int i = 0; i < v.Isosurface_Count; ++i) {
    auto& p = v.Isosurface_Points[i];
    for (int a = 0; a < 3; ++a) p[a] -= centre[a];
  }
  // The window of the counted points only: the slots past the count hold nothing of this surface.
  if (!v.Keep_Isosurface_Limits && !Bonds.Bond_List_Loaded && v.Isosurface_Count > 0) {
    float xmin = 3.4e38f, xmax = -3.4e38f, ymin = 3.4e38f, ymax = -3.4e38f;
    for (int i = 0; i < v.Isosurface_Count; ++i) {
      const auto& p = v.Isosurface_Points[i];
      xmin = std::min(xmin, p[0]);
      xmax = std::max(xmax, p[0]);
      ymin = std::min(ymin, p[1]);
      ymax = std::max(ymax, p[1]);
    }
    const float wx = 0.2f * std::fabs(xmax - xmin), wy = 0.2f * std::fabs(ymax - ymin);
    v.Plot_Window = {xmin - wx, xmax + wx, ymin - wy, ymax + wy};
  }
  // A flat window (one point, or a surface in a plane seen edge-on) gets a unit extent.
  auto& w = v.Plot_Window;
  // A point at x = 2 gets the window 1.5 to 2.5, so the width is never zero for whatever scales by
  // it.
  if (!(w[1] - w[0] > 1e-6f)) w[0] -= 0.5f, w[1] += 0.5f;
  if (!(w[3] - w[2] > 1e-6f)) w[2] -= 0.5f, w[3] += 0.5f;
  // The new points are unturned, so the axes must say so. A caller that wants to keep the
  // orientation saves the axes first and turns the points afterwards.
  v.Isosurface_Axes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

// These are depths in the current orientation, so they have to be taken again after each turn.
std::array<float, 2> Isosurface_Depth_Limits() {
  const auto& v = View;
  if (v.Isosurface_Count <= 0) return {0, 0};
  float lo = 3.4e38f, hi = -3.4e38f;
  for (int i = 0; i < v.Isosurface_Count; ++i) {
    lo = std::min(lo, v.Isosurface_Points[i][2]);
    hi = std::max(hi, v.Isosurface_Points[i][2]);
  }
  return {lo, hi};
}

void Walk_Isosurface_Groups(const std::function<void(int code, int first, int count)>& group) {
  const auto& v = View;
  // Indexed by code; entry 0 is not used. A code 2 at point 0 covers points 0 to 3, and the next
  // code is read at point 4.
  static constexpr int sizes[7] = {1, 3, 4, 7, 10, 4, 7};
  int i = 0;
  while (i < v.Isosurface_Count) {
    const int code = static_cast<int>(std::lround(v.Isosurface_Points[i][3]));
    const int n = code >= 1 && code <= 6 ? sizes[code] : 1;
    if (i + n > v.Isosurface_Count) break;
    if (code >= 1 && code <= 6) group(code, i, n);
    i += n;
  }
}

std::array<int, 4> Quadrilateral_Outline(int first) {
  const auto& p = View.Isosurface_Points;
  // Lengths are taken in three dimensions, so turning the view does not change which outline is
  // right.
  const auto length = [&](int i, int j) {
    const float dx = p[i][0] - p[j][0], dy = p[i][1] - p[j][1], dz = p[i][2] - p[j][2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  };
  const int a = first, b = first + 1, c = first + 2, d = first + 3;
  // Of the three places of the fourth vertex, the outline that does not cross itself is the
  // shortest: a crossing one runs along both diagonals.
  const std::array<std::array<int, 4>, 3> outlines{{{a, b, c, d}, {a, b, d, c}, {a, d, b, c}}};
  // For a unit square with its corners in order, the first outline measures 4 and the other two
  // about 4.83. On a tie the earlier outline stays.
  std::size_t best = 0;
  float shortest = 0;
  for (std::size_t k = 0; k < outlines.size(); ++k) {
    const auto& o = outlines[k];
    const float perimeter = length(o[0], o[1]) + length(o[1], o[2]) + length(o[2], o[3]) + length(o[3], o[0]);
    if (k == 0 || perimeter < shortest) best = k, shortest = perimeter;
  }
  return outlines[best];
}

void Walk_Bond_Lines(const std::function<void(int from, int to)>& line) {
  const auto& b = Bonds;
  if (!b.Bond_List_Loaded) return;
  // As this work area is shared by all calls, the callback must not call Walk_Bond_Lines itself.
  static std::vector<int> order;
  order.resize(b.Bond_Count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return b.Bond_Points[x][2] < b.Bond_Points[y][2]; });
  for (int e : order) {
    const auto& links = b.Bond_Links[e];
    for (int k = 0; k < links[1]; ++k) {
      const int to = links[2 + k];
      // Load_Bond_List sets links to empty places to 0, and they are dropped here.
      if (to < 1 || to > b.Bond_Count) continue;
      // A bond listed at both its ends is passed on from the lower one only, or from both when the
      // depths are equal.
      if (b.Bond_Points[e][2] <= b.Bond_Points[to - 1][2]) line(e + 1, to);
    }
  }
}

}  // namespace lunmaris
