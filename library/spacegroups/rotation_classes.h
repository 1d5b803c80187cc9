// Classification of rotations: the signed order of a rotation matrix, and the Laue class and
// point group of a reduced operator list.
#pragma once

#include <string>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::spacegroups {

// Signed order from determinant and trace: 1, 2, 3, 4, 6 for proper rotations, -1 (inversion),
// -2 (mirror), -3, -4, -6 for rotoinversions, 0 for a matrix that is no crystallographic rotation.
int Find_Rotation_Order(const Mat3i& rotation);

// Laue class and point group names of a group from its reduced operators, centre code and axes.
void Deduce_Laue_And_Point_Group(const Spg_Type& group, std::string& laue_class, std::string& point_group);

}  // namespace quellix::spacegroups
