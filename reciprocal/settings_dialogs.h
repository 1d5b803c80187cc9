// Rules of the viewer's modal settings dialogs that need no window: the cell text of the unit-cell
// dialog, reading cell parameters back from it, and the resolution limits the viewer accepts.
#pragma once

#include <string>
#include <string_view>

#include "metrics/cell.h"

namespace reciprocal {

// a, b, c in 11 columns with 5 decimals, then the three angles in 10 columns with 3 decimals.
std::string Cell_Dialog_Text(const quellix::metrics::Cell_Type& cell);

// Builds cell from the first six numbers of text. Returns "" on success; else the message to
// show, with cell unchanged: "6 real numbers should be given for the cell parameters", or the
// cell module's message for impossible parameters.
std::string Read_Cell_Text(std::string_view text, quellix::metrics::Cell_Type& cell);

// "" when 0 < d_min < d_max (angstroms); else the message that refuses the limits, because the
// point generators would run without bound.
std::string Resolution_Error(float d_min, float d_max);

}  // namespace reciprocal
