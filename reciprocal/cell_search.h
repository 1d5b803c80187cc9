// Cell classification of the viewer's cell search: from three indexed reciprocal vectors to
// the conventional cell of their lattice.
#pragma once

#include <string>

#include "math/small_types.h"
#include "viewer_model.h"
#include "metrics/cell.h"

namespace reciprocal {

// Three reciprocal vectors given by their lengths (1/angstrom), the angles (degrees) of the
// third with the first and with the second Cartesian axis, the angle between the first two,
// and their index triples. Returns the conventional cell of the lattice they span, the
// transformation from the input indices to that cell's indices, ok and the cell-type text
// ("Triclinic cell (Niggli Cell)" when the lattice has no two-fold axis). Vectors or index
// triples that span no cell, or a failed Niggli reduction, give ok false with the reason in
// cell_type and leave cell and trans untouched.
// Searches the cells whose reciprocal lattice indexes the flagged spots of the spot list (spot
// and inter-spot vectors, grouped by direction, averaged, triples of short directions with
// direct volumes of 40 to 8000 cubic angstrom and an indexing residual of at most 0.2), reduces
// each to its Niggli and conventional cell and lists them on standard output. The best becomes
// cell 1 of the model, every spot gets its indices and, with ED planes, every plane whose basis
// spots exist the indices of its basis vectors and its zone axis. found is false when no cell
// is accepted (the model is then unchanged). Candidates whose Niggli reduction fails are dropped.
void Determine_Unit_Cell(bool& found);

void Classify_Cell_From_Basis(float len1, float len2, float len3, float ang31, float ang32, float ang12,
                              const quellix::Vec3i& h1, const quellix::Vec3i& h2, const quellix::Vec3i& h3,
                              quellix::metrics::Cell_Type& cell, quellix::Mat3f& trans, bool& ok,
                              std::string& cell_type);

}  // namespace reciprocal
