// Chebyshev coefficient tables of the Debye functions of orders 1 to 4 (generated).
#pragma once

#include <array>

namespace quellix::math {

// Row k-1 holds a_0 .. a_18 of D_k(x) + k x/(2(k+1)) in T_i(x^2/8 - 1), 0 <= x <= 4.
extern const std::array<std::array<double, 19>, 4> Debye_Chebyshev_Coefficients;

}  // namespace quellix::math
