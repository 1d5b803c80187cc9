// The distance, angle and moment restraints of a phase in the run listing and the summary, with
// the symmetry operation that carries the second (and third) atom.
#pragma once

#include <string>

#include "math/small_types.h"

namespace tarnvale {

// The listing line of an operator code (1..24 cubic rotations, -1..-24 with the inversion,
// 25..36 hexagonal rotations, -25..-36 with the inversion) and its translation. A code with no
// table entry (0, or beyond 36) gets a line marked "** no entry **" with the code itself.
std::string Restraint_Operator_Line(int code, const quellix::Vec3f& t);

// The restraints of phase k (units 7 and 8); nothing for a phase without any.
void List_Soft_Constraints(int k);

}  // namespace tarnvale
