// Reduced symmetry operators of a Hermann-Mauguin symbol read into its symmetry directions, and
// the product of two operators with the translation brought into the cell.
#pragma once

#include <array>
#include <span>

#include "spacegroups/spg_types.h"

namespace quellix::spacegroups {

// The symmetry directions of a symbol: three words of four upper-case characters, blank where
// nothing was read (P 21/c -> "1   ", "21/C", "1   " once the monoclinic word is moved to b).
using HM_Direction_Table = std::array<std::array<char, 4>, 3>;

// Most operators a symbol yields (the 24 rotations of m-3m without the inversion).
inline constexpr int Max_HM_Operators = 24;

// Builds operators 2..count of the reduced set (identity, powers of the principal axis, their
// products with one secondary generator) from a checked direction table. The group is built with
// the inversion at the origin and, for R, on hexagonal axes. `crystal_system` is 1..7
// (triclinic..cubic), `lattice_index` 1..7 (P A B C I R F), `acentric` 1 or 0 and may be
// lowered to 0. `ops` holds at least Max_HM_Operators entries with ops[0] the identity; the
// translations are left unreduced unless the rules reduce them.
void Build_HM_Operators(const HM_Direction_Table& directions, int crystal_system, int num_directions, int lattice_index,
                        int& acentric, int& count, std::span<Symmetry_Operator_Type> ops);

// op1 after op2: rotation R1 R2, translation R1 t2 + t1, reduced into [0,1) unless `reduce` is false.
Symmetry_Operator_Type Multiply_Symmetry_Operators_Reduced(const Symmetry_Operator_Type& op1,
                                                           const Symmetry_Operator_Type& op2, bool reduce = true);

}  // namespace quellix::spacegroups
