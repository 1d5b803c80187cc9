// Isosurface meshes of a periodic density grid: marching cubes over the cube table, one vertex
// at the midpoint of each crossed cube edge, in polygon or triangle form.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "densitymaps/density_grid.h"

namespace quellix::densitymaps {

// Most vertices a mesh holds.
inline constexpr int Max_Points = 500000;

// One mesh vertex: fractional x, y, z and the kind code (1..6) of its group.
using Mesh_Vertex = std::array<float, 4>;

// For each level, every cube of s steps whose lower corner runs over the loop indices
// NINT(lo/g) - 1 .. NINT(hi/g) + 1 of the region (0..1 on each axis without limits; each pair of
// limits in either order) is classified by the corners at or above the level and emits the
// groups of its table entry (triangles when mode, after leading blanks, starts "TR" or "tr";
// polygons otherwise). Vertices of level 1 come first; counts[l] is the number stored for level
// l. A group that would take the vertices past Max_Points (or past mesh.size()) is refused with
// the module error and the scan goes on. The error state is cleared on entry, so one overflow
// does not mark later meshes; steps below 1 count as 1.
void Calc_Isosurface_Mesh(const Rho_Grid& rho, const std::array<int, 3>& ngrid, std::span<const float> levels,
                          std::string_view mode, std::span<int> counts, std::span<Mesh_Vertex> mesh,
                          std::optional<std::array<float, 6>> limits = std::nullopt,
                          std::optional<std::array<int, 3>> steps = std::nullopt);

}  // namespace quellix::densitymaps
