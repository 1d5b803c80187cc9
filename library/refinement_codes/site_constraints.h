// Site-symmetry constraints on the codes and multipliers of an atom's coordinates and
// anisotropic displacement components.
#pragma once

#include <array>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::refinement_codes {

// Coordinates whose code is <= 0 and multiplier above 0.001 in size first receive new codes
// after param_count (x, y, z in turn). Then, by the operators that leave x in place, a
// coordinate fixed by the site gets code 0 and multiplier 0, and a coordinate tied to another
// takes the code of the first coded member of its set with that member's multiplier times the
// ratio 1, -1, 2 or 0.5. param_count is never lowered.
void Set_Position_Constraints(const Vec3f& x, const spacegroups::Spg_Type& spg, int& param_count, Vec3i& codes,
                              Vec3f& multipliers);

// The anisotropic components (11, 22, 33, 12, 13, 23) of an atom at x: components with code
// below 1 and multiplier above 0.01 first receive new codes after param_count; then codes,
// multipliers and values follow the pattern the site symmetry allows: components forced to 0
// get code 0, tied ones follow the first coded member of their set with the ratio to it.
void Set_Beta_Constraints(const Vec3f& x, std::array<float, 6>& beta, const spacegroups::Spg_Type& spg,
                          int& param_count, std::array<int, 6>& codes, std::array<float, 6>& multipliers);

}  // namespace quellix::refinement_codes
