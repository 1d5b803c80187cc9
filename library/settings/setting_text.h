// A change of setting (new axes and origin) written as one line: a'=a-b, b'=a+b, c'=c  -> Origin: (0,0,0).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "math/small_types.h"

namespace quellix::settings {

// True when the option selects the column convention: its first two characters are exactly
// "it" or "IT". Otherwise (absent, shorter, mixed case) the matrix holds one new axis per row.
bool Columns_Are_Axes(std::optional<std::string_view> option);

// The line describing the new axes (rows of the matrix, or its columns with option "it"/"IT")
// as expressions of a, b, c, followed by the origin in old fractional coordinates. Callers that
// keep a fixed width cut it (80 or 180 characters).
std::string Get_Setting_Text(const Mat3f& matrix, const Vec3f& origin,
                             std::optional<std::string_view> option = std::nullopt);

}  // namespace quellix::settings
