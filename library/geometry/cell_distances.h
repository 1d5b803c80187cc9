// Distances between the atoms of a whole unit cell (lattice translations and centring vectors
// only, as in P1), stored in the cell-atom list with its distinct distances, and the neighbouring
// matrix.
#pragma once

#include <optional>

#include "atoms/cell_atoms.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace quellix::geometry {

// Fills the neighbours of every atom of ac within dmax (neighbour index, distance, translation
// with its centring part), the distinct distances with their label-pair keys, and with lun above
// 0 lists each distance and the matrix of image counts C(i, j). More neighbours around one atom
// than 3 nint(0.74048 (dmax/1.1)^3), or than the list has room for, stop the call with
// "Too many connected atoms! in sub. P1_dist"; a dmax that Search_Distance_Fits refuses searches
// nothing and leaves its message.
void P1_dist(float dmax, const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg,
             atoms::Cell_Atom_List_Type& ac, std::optional<int> lun = std::nullopt);

}  // namespace quellix::geometry
