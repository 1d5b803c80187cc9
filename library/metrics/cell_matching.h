// Changes of basis of a cell record: the cell of a new basis, the search for a small integer
// matrix that turns one cell into another, and the primitive cell of a centred cell.
//
// A change of basis is a matrix whose row i gives the i-th new basis vector on the old basis,
// so that the new direct metric tensor is M GD M^T.
#pragma once

#include <array>
#include <string_view>

#include "metrics/cell.h"

namespace quellix::metrics {

// Six cell parameters: a, b, c (angstrom), alpha, beta, gamma (degrees).
using Cell_Parameters = std::array<float, 6>;

// The cell of the basis whose rows are those of m (frame C, no s.u.).
void Apply_Cell_Transformation(const Cell_Type& cell, const Mat3f& m, Cell_Type& new_cell);

// The parameters that Apply_Cell_Transformation gives to the new record, without building it.
Cell_Parameters Transformed_Cell_Parameters(const Mat3f& gd, const Mat3f& m);

// The first integer matrix with elements in -2..2 and determinant +1 (elements running upward,
// column by column, M(0,0) the slowest) whose cell lies within `tolerance` of the target in
// the sum of the absolute differences of the six parameters. ok false when none does; m then
// holds the last candidate examined.
void Find_Cell_Transformation(const Cell_Type& cell, const Cell_Parameters& target, Mat3f& m, bool& ok,
                              float tolerance = 0.3f);

// The primitive cell of a cell centred as the first non-blank character of `centring` says
// (A, B, C, I, R or F in either case) and the matrix that gives it; any other letter copies the
// cell with the identity.
void Primitive_Cell_From_Centring(std::string_view centring, const Cell_Type& cell, Cell_Type& primitive, Mat3f& m);

}  // namespace quellix::metrics
