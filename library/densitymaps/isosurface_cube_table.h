// The isosurface cube table: per corner code the surface pieces inside a grid cube, as polygons
// (codes 0..127) or as triangles (128..255), and the midpoints of the cube edges.
#pragma once

#include <array>

namespace quellix::densitymaps {

// Slot 1 the group count (0..4), slot 2 the group kind (1..6, 0 without groups), slots 3..14
// the edge numbers 1..12 of the groups in order, zero behind them. Points per group by kind:
// 1 a triangle (3); 2 a quadrilateral in boundary order (4); 3 a triangle and a quadrilateral
// (7); 4 two triangles and a quadrilateral (10); 5 a quadrilateral as one of its triangles and
// its fourth vertex (4); 6 a triangle and a kind-5 quadrilateral (7).
using Isosurface_Cube_Entry = std::array<int, 14>;

// The constant rows the table is filled from (generated).
extern const std::array<Isosurface_Cube_Entry, 256> Isosurface_Cube_Rows;

// The module's table, indexed by the corner code; empty until the first fill.
inline std::array<Isosurface_Cube_Entry, 256> Isosurface_Cube_Table{};

// Writes all 256 entries in full; calling it again rewrites the same values.
inline void Fill_Isosurface_Cube_Table() { Isosurface_Cube_Table = Isosurface_Cube_Rows; }

// Number of edge numbers in one group of the kind (0 for an unknown kind).
inline int Isosurface_Group_Points(int kind) {
  constexpr int points[7] = {0, 3, 4, 7, 10, 4, 7};
  return kind >= 0 && kind <= 6 ? points[kind] : 0;
}

// The cube-local midpoint of edge 1..12 (each coordinate 0, 0.5 or 1); (0, 0, 0) otherwise.
std::array<float, 3> Get_Cube_Edge_Midpoint(int edge);

}  // namespace quellix::densitymaps
