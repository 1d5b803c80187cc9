// Cube corner codes and edge crossings of the isosurface code.
#include "densitymaps/grid_interpolation.h"

#include <cmath>

namespace quellix::densitymaps {

int Get_Cube_Corner_Code(const Cube_Flags& flags, bool upper) {
  int code = 0;
  for (int m = 0; m < 8; ++m) code += flags[m] << m;
  if (upper && code <= 127) return 255 - code;
  if (!upper && code >= 128) return 255 - code;
  return code;
}

Cube_Flags Get_Cube_Corner_Flags(int code) {
  Cube_Flags flags{};
  int rest = code;
  for (int m = 7; m >= 1; --m) {
    flags[m] = rest / (1 << m);
    rest -= flags[m] * (1 << m);
  }
  flags[0] = rest;
  return flags;
}

namespace {
// Per edge: its corners at t = 0 and t = 1 (0-based) and the cube-local point as (fixed x or
// -1 for the running coordinate, fixed y, fixed z).
struct Edge_Row {
  int from, to;
  float x, y, z;
};
constexpr Edge_Row Edges[12] = {
    {0, 1, -1, 0, 0}, {1, 2, 1, -1, 0}, {3, 2, -1, 1, 0}, {0, 3, 0, -1, 0}, {4, 5, -1, 0, 1}, {5, 6, 1, -1, 1},
    {7, 6, -1, 1, 1}, {4, 7, 0, -1, 1}, {0, 4, 0, 0, -1}, {1, 5, 1, 0, -1}, {3, 7, 0, 1, -1}, {2, 6, 1, 1, -1},
};
}  // namespace

Cube_Point Get_Cube_Edge_Crossing(int edge, float level, const Cube_Values& v) {
  if (edge < 1 || edge > 12) return {0.0f, 0.0f, 0.0f};
  const Edge_Row& e = Edges[edge - 1];
  const float va = v[e.from], vb = v[e.to];
  const float t = std::fabs(vb - va) <= 1.0e-5f ? 0.5f : (level - va) / (vb - va);
  return {e.x < 0 ? t : e.x, e.y < 0 ? t : e.y, e.z < 0 ? t : e.z};
}

}  // namespace quellix::densitymaps
