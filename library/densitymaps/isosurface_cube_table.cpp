// Midpoints of the cube edges of the isosurface code.
#include "densitymaps/isosurface_cube_table.h"

namespace quellix::densitymaps {

// Edges 1..4 go round the cube face z = 0, 5..8 repeat them at z = 1, and 9..12 run along z; the
// one halved coordinate marks the edge's direction, so edge 7 gives (0.5, 1, 1).
std::array<float, 3> Get_Cube_Edge_Midpoint(int edge) {
  std::array<float, 3> p{0.0f, 0.0f, 0.0f};
  switch (edge) {
    case 1: p = {0.5f, 0, 0}; break;
    case 2: p = {1, 0.5f, 0}; break;
    case 3: p = {0.5f, 1, 0}; break;
    case 4: p = {0, 0.5f, 0}; break;
    case 5: p = {0.5f, 0, 1}; break;
    case 6: p = {1, 0.5f, 1}; break;
    case 7: p = {0.5f, 1, 1}; break;
    case 8: p = {0, 0.5f, 1}; break;
    case 9: p = {0, 0, 0.5f}; break;
    case 10: p = {1, 0, 0.5f}; break;
    case 11: p = {0, 1, 0.5f}; break;
    case 12: p = {1, 1, 0.5f}; break;
    default: break;
  }
  return p;
}

}  // namespace quellix::densitymaps
