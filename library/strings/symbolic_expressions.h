// Readers of symbolic linear expressions such as "x-y" or 'a+b' and of three of them as the
// rows of a 3x3 matrix ("-y,x-y,z"), with coefficients written as fractions ("1/2", "-3/4").
#pragma once

#include <string_view>

#include "math/small_types.h"

namespace quellix::strings {

// The number a coefficient text stands for: "1/2", "-3/4", "0.5", or 1.0 for a blank text or
// "+" and -1.0 for "-". On failure value is 0.0 and the string error state is set.
void Read_Fraction_Number(std::string_view text, float& value);

// Coefficients of the three letters (letters[j] goes to coefficients[j]) in an expression of
// at most three terms, such as '2x-y/2+1/2'; constant terms are passed over. On failure the
// string error state is set and the coefficients read so far are kept.
void Read_Linear_Expression(std::string_view text, Vec3f& coefficients, std::string_view letters);

// Clears the string error state, then reads the three comma-separated components of the text
// into the rows of the matrix (component k gives row k). A failing component does not stop
// the others; the error state keeps the last failure.
void Read_Symbolic_Matrix(std::string_view text, Mat3f& matrix, std::string_view letters);

}  // namespace quellix::strings
