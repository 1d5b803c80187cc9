// Niggli reduction of a lattice (the Krivy-Gruber algorithm) and its entries from cell
// parameters, a cell record and three basis vectors.
//
// The transformation T returned beside the reduced cell is integral with determinant +1; row i
// gives the i-th reduced basis vector on the given basis, so the reduced metric is T GD T^T.
// Outcomes are read from Metrics_Error_State after each call.
#pragma once

#include <array>

#include "metrics/cell.h"
#include "metrics/cell_matching.h"

namespace quellix::metrics {

// Row 0: (A, B, C) = (a^2, b^2, c^2); row 1: (D, E, F) = (bc cos alpha, ac cos beta, ab cos gamma).
using Niggli_Matrix = std::array<Vec3f, 2>;
// (A/C, B/C, 2D/C, 2E/C, 2F/C) of the reduced cell.
using Niggli_Point = std::array<float, 5>;

// Reduces the matrix in place. The reduced cell record is built when `cell` is given, and the
// transformation is computed only when both `cell` and `transformation` are given. Does not
// clear the error state on entry.
void Niggli_Cell_NiggliMat(Niggli_Matrix& matrix, Niggli_Point* point = nullptr, Cell_Type* cell = nullptr,
                           Mat3f* transformation = nullptr);

// From six parameters in one array, replaced by the reduced ones on success.
void Niggli_Cell_From_Cell(Cell_Parameters& parameters, Niggli_Point* point = nullptr, Cell_Type* cell = nullptr,
                           Mat3f* transformation = nullptr);

// From six separate parameters: the reduced cell goes to `cell` when given (the parameters then
// stay as they were), into the parameters otherwise.
void Niggli_Cell_From_Scalars(float& a, float& b, float& c, float& alpha, float& beta, float& gamma,
                              Niggli_Point* point = nullptr, Cell_Type* cell = nullptr,
                              Mat3f* transformation = nullptr);

// From a cell record: the reduced record goes to `reduced` when given, over `cell` otherwise.
void Niggli_Cell_From_Record(Cell_Type& cell, Niggli_Point* point = nullptr, Cell_Type* reduced = nullptr,
                             Mat3f* transformation = nullptr);

// From three basis vectors in Cartesian components (angstrom).
void Niggli_Cell_From_Vectors(const Vec3f& u, const Vec3f& v, const Vec3f& w, Niggli_Point* point = nullptr,
                              Cell_Type* cell = nullptr, Mat3f* transformation = nullptr);

}  // namespace quellix::metrics
