// The constant-step writers of a pattern: the integer-counts file (range line and rounded
// counts, ten per line) and the counts-block file (header, range, intensities and standard
// deviations, eight per line).
//
// Excluded points are bridged in the written file only, by the mean of the nearest kept
// neighbours below and above (one neighbour when there is only one, the point's own value when
// there is none); the caller's pattern is never changed. A window whose bounds are given in
// reverse order is the same window; a pattern without points is refused.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "patterns/diffraction_pattern.h"

namespace quellix::patterns {

void Write_Pattern_File(std::string_view file_name, const Diffraction_Pattern& pattern,
                        std::span<const bool> excluded = {}, std::optional<float> x_from = std::nullopt,
                        std::optional<float> x_to = std::nullopt);

void Write_Pattern_Free_Format(std::string_view file_name, const Diffraction_Pattern& pattern,
                               std::span<const bool> excluded = {}, std::optional<float> x_from = std::nullopt,
                               std::optional<float> x_to = std::nullopt, bool with_sigma = false);

}  // namespace quellix::patterns
