// The propagation-vector description of a magnetic space group: its operators taken over as they
// stand, in the magnetic cell ("MC") or in the crystal cell of its parent group ("CC"), with a
// null propagation vector.
#pragma once

#include <string_view>

#include "magnetic/magnetic_types.h"

namespace quellix::magnetic {

// Fills sym from the group (its previous contents discarded). Mode: the first two characters,
// in any case. "MC" needs the group's magnetic cell, "CC" a parent group with a transformation
// that can be read; otherwise Err_Magnetic is set with its message and sym stays cleared. Any
// other mode leaves sym cleared without an error. The description is by magnetic matrices (one
// per operator, no representations), so Set_Magnetic_Group_From_Symmetry_K gives the group back.
// The operator texts are filled from the operators where the group has none.
void Set_Magnetic_Symmetry_From_Group(const Magnetic_Space_Group_Type& group, std::string_view mode,
                                      Magnetic_Symmetry_K_Type& sym);

}  // namespace quellix::magnetic
