// Where separators and substrings stand in a blank-padded text, so that callers can cut it
// into fields.
#pragma once

#include <string_view>
#include <vector>

namespace quellix::strings {

// Positions (0-based, increasing) of every `separator` within the trimmed text that lies
// outside double-quoted stretches; a quote never closed runs to the end of the trimmed text.
// `positions` is resized to hold them all and `count` is their number.
void Locate_Separators(std::string_view text, char separator, std::vector<int>& positions, int& count);

// Start positions (0-based) of every occurrence of the trimmed pattern inside the trimmed
// text, overlapping ones included; a blank pattern stands at every position of the text.
void Locate_Substring(std::string_view text, std::string_view pattern, std::vector<int>& positions, int& count);

}  // namespace quellix::strings
