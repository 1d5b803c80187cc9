// Refinement of a peak found at a grid point of a periodic integer map to a position between
// grid points.
#pragma once

#include <array>

#include "densitymaps/density_grid.h"

namespace quellix::densitymaps {

// The fractional position of the peak at grid point (i, j, k): a quadratic fitted to
// ln(max(1, value)) over the point, its six face and twelve edge neighbours (a Gaussian is a
// quadratic in its logarithm); its stationary point is taken when it lies within one grid step
// on every axis, otherwise the grid point itself. Coordinates within 0.001 of 0 or 1 become 0.
std::array<float, 3> Refine_Grid_Peak_Position(const Rho_Int_Grid& map, int i, int j, int k);

}  // namespace quellix::densitymaps
