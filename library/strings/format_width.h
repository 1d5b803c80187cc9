// The number of columns one record of a fixed-column numeric format occupies.
#pragma once

#include <string_view>

namespace quellix::strings {

// Total width of a format of F, I, G, E and X items such as "(3F10.4,2X,I5)" (37); on an
// illegal format width is 0 and the string-utilities error state is set. The state is not
// cleared on success.
void NumCol_from_NumFmt(std::string_view format, int& width);

}  // namespace quellix::strings
