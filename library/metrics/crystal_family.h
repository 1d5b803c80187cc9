// The crystal family and system that the equalities among six cell parameters show.
#pragma once

#include <string>

#include "metrics/cell_matching.h"

namespace quellix::metrics {

// Family name ("Cubic" ...), family letter ("c" ...) and crystal system of the parameters as
// given (the cell is not reduced); parameters within 1e-4 count as equal. Combinations that
// fit no family set Metrics_Error_State and leave the three texts empty; a success leaves the
// error state as it was.
void Classify_Crystal_Family(const Cell_Parameters& cell, std::string& family, std::string& letter,
                             std::string& system);

}  // namespace quellix::metrics
