// Orientation of a reciprocal lattice in the viewer's Cartesian frame.
//
// Get_Orientation_Matrix gives, for a cell and two reciprocal directions given by their
// indices, the matrix B that turns the indices h of any reciprocal-lattice vector into its
// Cartesian coordinates B h (1/angstrom) in a frame where the first direction lies along +x
// and the second in the xy plane with positive y. B^T B equals the reciprocal metric tensor of
// the cell for every cell, oblique ones included.
#pragma once

#include "math/small_types.h"
#include "metrics/cell.h"

namespace reciprocal {

using quellix::Mat3f;
using quellix::Vec3f;

// 0.7 times the length of the first direction of the last orientation (1/angstrom); the
// lattice drawing scales its axes by it.
inline float Orientation_Reference_Length = 0.0f;

// r1 and r2 must not be parallel. A singular index matrix [r1 r2 r3] gives B = 0.
void Get_Orientation_Matrix(const Vec3f& r1, const Vec3f& r2, const quellix::metrics::Cell_Type& cell, Mat3f& b);

// Cartesian reciprocal axes of every viewer cell (a* along x, b* in the xy plane), their
// working copy, and the inverse orientation matrix of cell 1 (Viewer_Model).
void Set_Cell_Axes();

// Layers of the plane view from the index ranges of the viewer's reflection list: each of the
// directions a*, b*, c* ranges from the smallest to the largest index and starts at the
// smallest one, or at 0 when the range holds negative indices.
void Set_Layer_Ranges();

}  // namespace reciprocal
