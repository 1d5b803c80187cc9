/*
 * Keeps the frame of the scene: the cell with its matrices, the display box, the space group and
 * the centre and extent derived from them. Set_Cell and the box setters store their values first
 * and then call Update_Centre_And_Extent, which reads both the box and the cell. Functions that
 * need a box create the default one when none is set, and conversions without a cell take
 * coordinates as Cartesian.
 */
#include "scene_geometry.h"

#include <algorithm>
#include <cmath>

#include "spacegroups/set_spacegroup.h"

namespace orrimex {

float Vector_Length(const Vec3f& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

Vec3f Unit_Vector(const Vec3f& v) {
  const float r = Vector_Length(v);
  if (r == 0.0f) return v;
  return {v[0] / r, v[1] / r, v[2] / r};
}

float Dot_Product(const Vec3f& u, const Vec3f& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

// A vector along z has no azimuth, so phi is 0. The zero vector gives (0, 0, 90), while (1, 0, 0)
// gives (1, 0, 0). The clamp keeps a rounded quotient inside the domain of acos.
std::array<float, 3> Get_Length_And_Angles(const Vec3f& v) {
  const float r = Vector_Length(v);
  const float phi = (v[0] == 0.0f && v[1] == 0.0f) ? 0.0f : std::atan2(v[1], v[0]) * 57.29578f;
  float theta = 90.0f;
  if (r != 0.0f) theta = 90.0f - std::acos(std::clamp(v[2] / r, -1.0f, 1.0f)) * 57.29578f;
  return {r, phi, theta};
}

Vec3f Multiply_Column_Major(const Mat3_Column_Major& m, const Vec3f& v) {
  return {m[0] * v[0] + m[3] * v[1] + m[6] * v[2], m[1] * v[0] + m[4] * v[1] + m[7] * v[2],
          m[2] * v[0] + m[5] * v[1] + m[8] * v[2]};
}

Vec3f Frac_To_Cart(const Vec3f& point) {
  if (!Scene_Cell) return point;
  return Multiply_Column_Major(Scene_Cell->M, point);
}

void Frac_To_Cart_Array(std::vector<Vec3f>& points) {
  for (auto& p : points) p = Frac_To_Cart(p);
}

// Both -0.15 and 0.15 give 0, so a loop that must reach the cell below a negative limit has to
// start one lower.
int Truncate_Limit(float limit) {
  // The box limits are small fractions; keep the cast defined for any real.
  const float t = std::trunc(std::clamp(limit, -1.0e6f, 1.0e6f));
  return static_cast<int>(t);
}

namespace {

// Needs Scene_Box to be set, as it is read without a test; the cell may be absent, and edges of 1
// then stand in.
void Update_Centre_And_Extent() {
  const auto& b = *Scene_Box;
  Scene_Centre = Frac_To_Cart({(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2});
  double la = 1, lb = 1, lc = 1;
  if (Scene_Cell) {
    la = Scene_Cell->a;
    lb = Scene_Cell->b;
    lc = Scene_Cell->c;
  }
  // The longest box side along the cell edges. The default box on a cubic cell of 10 gives 1.3 x
  // 10 = 13.
  Scene_Extent = std::max({(b[1] - b[0]) * la, (b[3] - b[2]) * lb, (b[5] - b[4]) * lc});
  // A box without extent (one atom of a molecule) would give a degenerate projection.
  if (!(Scene_Extent > 0)) Scene_Extent = 1.0;
}

}  // namespace

void Set_Box_Limits(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax) {
  Scene_Box = std::array<float, 6>{xmin, xmax, ymin, ymax, zmin, zmax};
  Update_Centre_And_Extent();
  Box_Changed = true;
}

void Set_Default_Box() {
  Scene_Box = std::array<float, 6>{-0.15f, 1.15f, -0.15f, 1.15f, -0.15f, 1.15f};
  Update_Centre_And_Extent();
}

bool Set_Cell(float a, float b, float c, float alpha, float beta, float gamma) {
  // The box must exist before the centre and extent are updated at the end.
  if (!Scene_Box) Set_Default_Box();
  if (!(a > 0 && b > 0 && c > 0 && alpha > 0 && beta > 0 && gamma > 0)) return false;
  const double rad = 3.14159265358979323846 / 180.0;
  const double ca = std::cos(alpha * rad), cb = std::cos(beta * rad), cg = std::cos(gamma * rad);
  const double sg = std::sin(gamma * rad);
  // The square of the volume divided by abc: 1 for three right angles, and 0 when the axes lie in
  // one plane.
  const double root = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
  // Angles that admit no cell give a non-positive root (and a NaN matrix): refuse them too.
  if (!(root > 1e-12) || std::fabs(sg) < 1e-9) return false;
  // Only the first cell creates the objects; a later one replaces the parameters and matrices and
  // keeps colour, line width and visibility.
  if (!Scene_Cell) {
    Scene_Cell = Scene_Cell_Type{};
    Axes_Marker = Axes_Marker_Type{};
  }
  auto& cell = *Scene_Cell;
  cell.a = a;
  cell.b = b;
  cell.c = c;
  cell.alpha = alpha;
  cell.beta = beta;
  cell.gamma = gamma;
  const double v = double(a) * b * c * std::sqrt(root);
  cell.volume = static_cast<float>(v);
  // Axis a lies along x and b in the xy plane, and the last element is the height of c above that
  // plane. With b = 10 and gamma = 120, the second column is (-5, 8.66, 0).
  cell.M = {a,
            0,
            0,
            static_cast<float>(b * cg),
            static_cast<float>(b * sg),
            0,
            static_cast<float>(c * cb),
            static_cast<float>(c * (ca - cb * cg) / sg),
            static_cast<float>(v / (double(a) * b * sg))};
  cell.U = {1,
            0,
            0,
            static_cast<float>(cg),
            static_cast<float>(sg),
            0,
            static_cast<float>(cb),
            static_cast<float>((ca - cb * cg) / sg),
            static_cast<float>(v / (double(a) * b * c * sg))};
  Cell_Changed = true;
  // Must follow the assignments above, since the centre uses M and the extent uses the edges.
  Update_Centre_And_Extent();
  return true;
}

void Set_Group_From_Symbol(std::string_view symbol, const std::vector<std::string>* operators, bool complete) {
  if (!Scene_Space_Group) Scene_Space_Group = quellix::spacegroups::Spg_Type{};
  // A null or empty operator list falls back to the symbol alone.
  if (operators && !operators->empty()) {
    quellix::spacegroups::Set_SpaceGroup(symbol, *Scene_Space_Group, operators, static_cast<int>(operators->size()),
                                         complete ? "FIX" : "GEN");
  } else {
    quellix::spacegroups::Set_SpaceGroup(symbol, *Scene_Space_Group);
  }
  Group_Changed = true;
}

void Set_Default_Group() { Set_Group_From_Symbol("P 1"); }

bool Point_In_Box(const Vec3f& p) {
  if (!Scene_Box) Set_Default_Box();
  const auto& b = *Scene_Box;
  // The limits belong to the box, so an atom exactly on a face is shown.
  return b[0] <= p[0] && p[0] <= b[1] && b[2] <= p[1] && p[1] <= b[3] && b[4] <= p[2] && p[2] <= b[5];
}

std::vector<quellix::Vec3i> Cell_Edge_Translations() {
  std::vector<quellix::Vec3i> out;
  if (!Scene_Cell || Scene_Cell->hidden) return out;
  if (!Scene_Cell->multiple) return {{0, 0, 0}};
  if (!Scene_Box) Set_Default_Box();
  const auto& b = *Scene_Box;
  // Whole cells between the truncated limits: -1.2 to 2.1 gives i = -1, 0, 1, while the default
  // box gives only 0.
  for (int i = Truncate_Limit(b[0]); i <= Truncate_Limit(b[1]) - 1; ++i)
    for (int j = Truncate_Limit(b[2]); j <= Truncate_Limit(b[3]) - 1; ++j)
      for (int k = Truncate_Limit(b[4]); k <= Truncate_Limit(b[5]) - 1; ++k) out.push_back({i, j, k});
  return out;
}

void Reset_Scene() {
  View_Orientation = {1, 0, 0, 0};
  Background_Colour = {0.9f, 0.9f, 0.9f, 1.0f};
  Scene_Space_Group.reset();
  Scene_Cell.reset();
  Axes_Marker.reset();
  Scene_Box.reset();
  Scene_Atoms.clear();
  Scene_Bonds.clear();
  Scene_Polyhedra.clear();
  Magnetic_Setup.reset();
  Scene_Mag_Atoms.clear();
  Conn_Search_Distance = 1.9f;
  Molecule_Mode = false;
  Arrow_Displacement = -0.5f;
  Group_Changed = Box_Changed = Cell_Changed = false;
  Scene_Extent = 0;
  Scene_Centre = {0, 0, 0};
}

}  // namespace orrimex
