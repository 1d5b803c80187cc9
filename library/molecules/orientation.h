// The orientation matrix that carries a molecule's own Cartesian frame into the crystal's.
#pragma once

#include <string_view>

#include "math/small_types.h"

namespace quellix::molecules {

// M = Rz(phi) Ry(theta) Rz(chi) from polar angles in degrees; with kind "E" the angles are
// Euler angles (alpha, beta, gamma), taken as phi = alpha + 90, theta = beta, chi = gamma - 90.
// Any other kind, lower-case "e" included, means polar angles.
void Build_Orientation_Matrix(std::string_view kind, float angle1, float angle2, float angle3, Mat3f& matrix);

}  // namespace quellix::molecules
