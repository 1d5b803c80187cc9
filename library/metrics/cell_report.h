// The metric report of a cell: direct and reciprocal parameters, metric tensors, the Cartesian
// frame and the Busing-Levy matrices, as lines of the symmetry calculators' output text.
#pragma once

#include <string>
#include <vector>

#include "metrics/cell.h"

namespace quellix::metrics {

// The report's lines, in order (an empty text stands for an empty line).
std::vector<std::string> Metrics_Report_Lines(const Cell_Type& cell);
// The report as an output text: its lines, each ended with CR LF.
std::string Metrics_Report_Text(const Cell_Type& cell);

}  // namespace quellix::metrics
