// Shubnikov groups from primed Hermann-Mauguin symbols, and their listing.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "magnetic/magnetic_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::magnetic {

inline constexpr int Max_Shubnikov_Operators = 192;

struct Shubnikov_Group_Type {
  std::string Shubnikov_Symbol;                              // [50] left-adjusted, lower case from its first blank on
  spacegroups::Spg_Type SpG;                                 // the space group of the symbol without primes
  std::array<int, Max_Shubnikov_Operators> Time_Reversal{};  // +1 or -1 per operator of SpG
};

// Builds the group of a symbol such as "P 21'/c'" or "P m' m' m": the primed elements carry
// time reversal, and the signs of all operators follow from those of the symbol's elements by
// multiplication. A symbol whose elements cannot be matched or give contradicting signs sets
// Err_Magnetic (the signs of the matched elements are then kept as found). `model` is cleared.
void Set_Shubnikov_Group(std::string_view symbol, Shubnikov_Group_Type& group, Magnetic_Symmetry_K_Type& model);

// The description of the group: symbol, space-group descriptors, asymmetric unit, centre,
// centring vectors and every operator with its geometric symbol (standard output without unit).
void Write_Shubnikov_Group(const Shubnikov_Group_Type& group, std::optional<int> unit = std::nullopt);

}  // namespace quellix::magnetic
