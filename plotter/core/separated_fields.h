// Reals written in fixed fields that stay apart when the line is read back free-format.
#pragma once

#include <string>

namespace vistrell {

// The value in a field of `width` columns with `decimals` decimals (Fw.d), as long as the text
// keeps a blank before it; a value that would fill the field, or not fit it (asterisks), takes
// the columns it needs after one blank, with the same decimals. A line of such fields reads
// back free-format to the values written, where a full field runs into the one before it.
std::string Separated_Real(double value, int width, int decimals);

}  // namespace vistrell
