// Changes of setting written as a basis and an origin shift, such as 'a-b,a+b,c;1/2,0,0'.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "math/small_types.h"

namespace quellix::strings {

// Clears the string error state and reads the matrix part (row k from component k) and the
// origin of a setting change; the two parts may come in either order and the text may stand
// in parentheses. `code` gives the three letters and the separator ("abc;" when absent).
// Failures are reported through the string error state.
void Parse_Setting_Transformation(std::string_view text, Mat3f& matrix, Vec3f& origin,
                                  std::optional<std::string_view> code = std::nullopt);

// The matrix part of a setting change, such as 'a-b,a+b,c': row k as a linear expression in
// the three letters, coefficients written as integers, fractions or decimals, no blank.
std::string Write_Setting_Transformation(const Mat3f& matrix, std::string_view letters);

}  // namespace quellix::strings
