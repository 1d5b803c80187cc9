// Writing rational numbers of small denominators ("+1/2", "-3/4", "+2") and vectors of three
// of them ('(1/2,-1/4,0)'); values that match no small fraction are written as decimals.
#pragma once

#include <string>

#include "math/small_types.h"

namespace quellix::strings {

// The value as an integer, a fraction n/d with n, d up to 24, or a decimal with 4 decimals,
// with its "+" sign kept and no blank; at most 10 characters.
std::string Write_Real_As_Fraction(float value);

// The same with n, d up to 9 and decimals with 3 (4 for negative values); at most 8 characters.
std::string Write_Real_As_Short_Fraction(float value);

// "(x,y,z)" with each component written as by Write_Real_As_Fraction, without "+" signs.
std::string Write_Fraction_Vector(const Vec3f& vector);

// "(x,y,z)" with each component written as by Write_Real_As_Short_Fraction, without "+" signs.
std::string Write_Signed_Fraction_Vector(const Vec3f& vector);

}  // namespace quellix::strings
