// The line decoder's fault messages, indexed by code + 2 (codes -2 to 12).
#pragma once

#include <array>
#include <string_view>

namespace quellix::strings {

inline constexpr int FindFMT_First_Message_Code = -2;
// Each message fills 48 columns in the listing; the texts are held without their padding.
extern const std::array<std::string_view, 15> FindFMT_Message_Table;

}  // namespace quellix::strings
