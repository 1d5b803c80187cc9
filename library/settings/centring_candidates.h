// Lattice translations of a group seen from a new cell: the candidates from which the centring
// of the new cell is deduced.
#pragma once

#include <array>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::settings {

struct Centring_Candidates {
  std::array<Vec3f, spacegroups::Max_Centring_Vectors> vectors{};
  int count = 0;
};

// Gathers, reduced into the new cell (q maps old coordinates to new ones): the old centring
// vectors, the old cell edges and, when `cell_points` > 1 (the volume ratio of the new cell),
// the old lattice points (i,j,k), 0 <= i,j,k < cell_points, until cell_points - 1 further distinct
// vectors are found. Zero vectors are left out; duplicates only in the last search. False when
// the list overflows its capacity.
bool Gather_Centring_Candidates(const Mat3f& q, int cell_points, const spacegroups::Spg_Type& group,
                                Centring_Candidates& list);

}  // namespace quellix::settings
