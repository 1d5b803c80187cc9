// Site-symmetry constraints of a symmetric second-rank tensor attached to an atom (an
// anisotropic displacement tensor in the beta or U_ij form, a local susceptibility tensor).
//
// Components in the order 11, 22, 33, 12, 13, 23. The tensor is the one that transforms as
// R T R^T under an operator of rotation R acting on fractional coordinates (beta, and U_ij
// referred to the reciprocal axes); the site leaves it unchanged.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::atoms {

// Ties the six components of tens_val to the site symmetry of x: components fixed at zero get
// multiplier 0 and code 0, tied ones the leading component's code and their ratio to it as
// multiplier, free ones multiplier 1. Components whose code is below 1 and multiplier above
// 0.01 on entry first receive new codes after code_count, which returns the last one handed
// out. The site operators (0-based indices into Operators, the identity first) are the first
// n_site_ops of site_ops when both are given, else those the site symmetry search finds. With
// a unit, the codes, the relations and the summed test tensor are listed.
void Set_Tensor_Symmetry_Constraints(const Vec3f& x, std::array<float, 6>& tens_val, const spacegroups::Spg_Type& spg,
                                     int& code_count, std::array<int, 6>& codes, std::array<float, 6>& multipliers,
                                     std::optional<int> n_site_ops = std::nullopt,
                                     std::optional<std::span<const int>> site_ops = std::nullopt,
                                     std::optional<int> unit = std::nullopt);

}  // namespace quellix::atoms
