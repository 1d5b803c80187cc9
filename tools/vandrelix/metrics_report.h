// The metric report of a cell: direct and reciprocal parameters, metric tensors, the Cartesian
// frame and the Busing-Levy matrices, as lines of the calculators' output text. The symmetry
// calculator carries the same report.
#pragma once

#include <string>
#include <vector>

#include "metrics/cell.h"

namespace vandrelix {

// The report's lines, in order (an empty text stands for an empty line).
std::vector<std::string> Metrics_Report_Lines(const quellix::metrics::Cell_Type& cell);
// The report as an output text: its lines, each ended with CR LF.
std::string Metrics_Report_Text(const quellix::metrics::Cell_Type& cell);

}  // namespace vandrelix
