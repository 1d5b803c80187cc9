// ISIS profile files with several banks: one record per bank.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "patterns/diffraction_pattern.h"

namespace quellix::patterns {

// Opens the file, names every record after it and, for the mode word "ISIS", reads its banks
// (n: the records accepted in, the banks read out) and labels the records as neutron
// time-of-flight data. Any other mode word, or none, reads nothing and fails with
// "Invalid Mode". The file is closed on every path.
void Read_ISIS_Pattern_File(std::string_view file_name, std::span<Diffraction_Pattern> patterns, int& n,
                            std::optional<std::string_view> mode = std::nullopt);

// Reads every bank of the ISIS file open on `unit` (positioned at its start) into the records.
// RALF bins, and the bins of unequal widths of a file whose header says its intensities are
// counts per bin (States_Counts_Per_Bin), become counts per unit of time of flight.
void Read_ISIS_Patterns(int unit, std::span<Diffraction_Pattern> patterns, int& n);

}  // namespace quellix::patterns
