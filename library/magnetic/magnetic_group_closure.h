// Whether a list of magnetic operators, each with its time reversal, is a group, and whether it is
// the group of the database that its symbol names.
#pragma once

#include <string>

#include "magnetic/magnetic_types.h"

namespace quellix::magnetic {

// The first product of two of the group's Multip operators (the listed representatives first, then
// all) that is none of its operators, as a message naming both operators by their number (from 1)
// and giving the product; empty when the operators are closed under multiplication. Translations are
// compared modulo lattice translations; the moment matrices, time reversal included, exactly.
std::string Missing_Product(const Magnetic_Space_Group_Type& group);

// The first operator of `reference` that `group` lacks, or a difference of order, as a message;
// empty when both hold the same operators.
std::string Missing_Operator(const Magnetic_Space_Group_Type& group, const Magnetic_Space_Group_Type& reference);

}  // namespace quellix::magnetic
