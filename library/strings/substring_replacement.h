// Replacing every occurrence of a searched text in a blank-padded text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quellix::strings {

// Longest piece between two occurrences that the piece mode keeps; longer ones are cut.
inline constexpr std::size_t Replace_Piece_Length = 1024;

// Replaces every occurrence of `searched` in `text` by `replacement`, keeping text's length.
// When the replacement holds the searched text, the text is cut at the occurrences and joined
// again with the replacement between the pieces (trailing blanks of each part dropped);
// `warning` is then non-empty if a piece had to be cut. Otherwise `warning` is empty.
void Replace_Substring(std::string& text, std::string_view searched, std::string_view replacement,
                       std::string& warning);

}  // namespace quellix::strings
