// Statistics of a whole periodic density map, resampling of a box of it and plane sections.
#pragma once

#include <array>
#include <span>

#include "densitymaps/density_grid.h"

namespace quellix::densitymaps {

// The maximum, minimum, average and standard deviation of a map.
struct Rho_Statistics {
  float maximum = 0.0f, minimum = 0.0f, average = 0.0f, sigma = 0.0f;
};

// Clears the module's error state, then fills the four results. An empty map (an extent of 0)
// sets the error with "Some dimension on Rho is zero" and leaves `stats` unchanged. The sums run
// in double precision about the first value, so that a map of small values keeps its spread;
// only a variance below zero from rounding is taken as 0.
void Calc_Rho_Statistics(const Rho_Grid& rho, Rho_Statistics& stats);

// Samples the map, periodic on the grid (n1, n2, n3), over the box {x start, x end, y start,
// y end, z start, z end} onto (n1 + 1) x (n2 + 1) x (n3 + 1) points from each start upward by
// |end - start|/n, by trilinear interpolation. The box 0..1 on every axis copies the map closed
// by one extra layer on each upper face. `out` is resized when smaller than that.
void Resample_Rho_Box(const Rho_Grid& rho, const std::array<int, 3>& grid, const std::array<float, 6>& box,
                      Rho_Grid& out);

// Samples the plane perpendicular to one axis (1: first-second plane at third index = layer;
// 2: second-third at first index = layer; 3: third-first at second index = layer) over the
// window {u start, v start, u end, v end} at pu x pv points, bilinearly; the layer is periodic.
// A count of 1 along an axis samples at the window's start. `out` (first index fastest, `ld` >= pu
// values per column, at least pv columns) is zeroed first.
void Calc_Rho_Section(const Rho_Grid& rho, const std::array<int, 3>& grid, int axis, int layer,
                      const std::array<float, 4>& window, int pu, int pv, std::span<float> out, int ld);

}  // namespace quellix::densitymaps
