// Operations on patterns: a peak's width at half height, the merge of several patterns onto
// one grid, background estimation by window averaging and the correction of noisy points.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "patterns/diffraction_pattern.h"

namespace quellix::patterns {

// The full width at half maximum of the peak at x0 of height y_peak over the level y_back,
// searched within `half_width` (0.5 when absent) of it; -1 with Pattern_Error set when the
// position does not locate to a point, the walk meets no point below half height on a side,
// or the crossing would need a point outside the pattern.
float Measure_Peak_FWHM(const Diffraction_Pattern& pattern, float x0, float y_peak, float y_back,
                        std::optional<float> half_width = std::nullopt);

// Merges the selected patterns among the first n (an empty selection selects all) onto an
// equidistant grid over the union of their ranges with the finest step: each pattern scaled to
// the common maximum v_norm (the largest y_max when absent) contributes where its own range
// covers the grid point; its variance is scaled by the square of the same factor.
void Merge_Diffraction_Patterns(std::span<const Diffraction_Pattern> patterns, int n, std::span<const bool> selected,
                                Diffraction_Pattern& merged, std::optional<float> v_norm = std::nullopt);

// The background inside [x_lo, x_hi] (the whole pattern by default; a limit within 1e-4 of an
// end stands for that end) by n_cycles passes of a window of half-width h points (h >= 1) over
// intensities clipped at mean + 2 (mean - min); 0 outside the range.
void Estimate_Pattern_Background(Diffraction_Pattern& pattern, int n_cycles, int h,
                                 std::optional<float> x_lo = std::nullopt, std::optional<float> x_hi = std::nullopt);

// Replaces isolated spikes by the mean of their neighbours; n_noisy receives their number.
// With `report_file` the criterion and every corrected point are listed in that file; a
// report that cannot be created is an error and leaves the pattern unchanged.
void Correct_Noisy_Points(Diffraction_Pattern& pattern, int& n_noisy,
                          std::optional<std::string_view> report_file = std::nullopt);

}  // namespace quellix::patterns
