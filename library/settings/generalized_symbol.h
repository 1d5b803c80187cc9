// The generalised symbol of a short generator list: lattice part, one element symbol per
// generator (kind and intrinsic translation) and the inversion centre when it is off the origin,
// for example -P 2(0,1/2,0) or C 4 -1(1/4,1/4,0).
#pragma once

#include <string>
#include <vector>

namespace quellix::settings {

// generators[0] is a lattice part (P, A, B, C, I, R, F or Z, optionally after "-") or an operator
// text; the others, of the first `count`, are operator texts. Returns the symbol, trimmed.
std::string Get_Generalized_Symbol(const std::vector<std::string>& generators, int count);

}  // namespace quellix::settings
