// Symmetry constraints on anisotropic displacement factors from one site-symmetry operator.
//
// The constrained tensor is beta (components 11, 22, 33, 12, 13, 23), which an operator of
// rotation R, acting on fractional coordinates, carries into R beta R^T; the site demands
// R beta R^T = beta. U_ij and B_ij referred to the reciprocal axes obey the same relations in
// the conventional settings.
#pragma once

#include <array>
#include <string_view>

#include "math/small_types.h"

namespace quellix::settings {

// Per component k (0-based): codes[k] = k + 1 with multiplier 1, free; codes[k] = k + 1 with
// multiplier 0, fixed at zero; codes[k] = j + 1 for another component j, component k equals
// multipliers[k] times component j, which is itself free. A component that no such relation
// describes keeps code -1 and multiplier 0, and the space-group error state says
// "Symmetry relations in B Factors are wrong! ".
void Get_Aniso_Constraints(const Mat3i& rotation, std::array<int, 6>& codes, std::array<float, 6>& multipliers);

// The same for the rotation of an operator text ("y,x,-z"); the translation plays no part.
void Get_Aniso_Constraints_Text(std::string_view text, std::array<int, 6>& codes, std::array<float, 6>& multipliers);

}  // namespace quellix::settings
