// Products of operators: the multiplication table of a group and the product of two texts.
#pragma once

#include <string>
#include <string_view>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::spacegroups {

// table(i, j) = number (1-based) of the operator equal to operator i times operator j, up to the
// group's lattice (the reduced operators and their inversions), or, with `full`, up to whole cell
// translations over every stored operator. The table is resized to d x d; a product that matches
// no operator sets the symmetry error.
void Get_Multiplication_Table(const Spg_Type& group, Matrix<int>& table, bool full = false);

// The operator first(second(p)) as text, its translation brought into [0, 1) unless reduce is
// false. An unreadable operator leaves its error in the module state and an empty product.
std::string Multiply_Operator_Texts(std::string_view first, std::string_view second, bool reduce = true);

}  // namespace quellix::spacegroups
