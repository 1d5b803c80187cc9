// The magnetic space group of a propagation-vector description of magnetic symmetry.
#pragma once

#include "magnetic/magnetic_types.h"

namespace quellix::magnetic {

// Builds the group of a description in magnetic matrices with null propagation vectors: every
// crystallographic operator with its first magnetic matrix (which must be det(R) R or its
// negative), the inversion when the crystal is centric (with time reversal when the magnetic
// structure is anti-centric) and the centring copies. Other descriptions (propagation vectors
// other than zero, basis functions) cannot be turned into a magnetic space group here and set
// Err_Magnetic; the group then holds no operators.
void Set_Magnetic_Group_From_Symmetry_K(const Magnetic_Symmetry_K_Type& description, Magnetic_Space_Group_Type& group);

}  // namespace quellix::magnetic
