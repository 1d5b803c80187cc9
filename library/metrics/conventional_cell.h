// The conventional cell of a lattice from its two-fold axes: the number of axes gives the
// crystal system, their geometry the conventional basis and the index of that basis the centring.
#pragma once

#include <optional>
#include <string>

#include "metrics/cell.h"
#include "metrics/twofold_axes.h"

namespace quellix::metrics {

// The conventional cell of the lattice whose axes are in `twofold`, with m the integer matrix
// whose rows are the conventional basis vectors on the cell searched, and a message naming the
// outcome ("Cubic, F-centred cell" ...). ok false on failure, and also when the result is
// doubtful: "Hexagonal, centred cell? possible mistake" and "Error in monoclinic cell" come
// back with ok false and the cell written. `length_tolerance` (angstrom, 0.2 by default) is
// used for the cubic and hexagonal systems. Touches Metrics_Error_State only by building the cell.
void Get_Conventional_Cell(const Twofold_Search_Type& twofold, Cell_Type& cell, Mat3i& m, std::string& message,
                           bool& ok, std::optional<float> length_tolerance = std::nullopt);

}  // namespace quellix::metrics
