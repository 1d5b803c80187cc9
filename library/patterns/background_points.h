// The background of a pattern from points joined by straight lines or from a polynomial, and
// the background points file (modes INT and POL).
#pragma once

#include <span>
#include <string_view>

#include "patterns/diffraction_pattern.h"

namespace quellix::patterns {

// Fills the allocated background from n points (xb ascending, yb their intensities): the first
// point's intensity up to its position, straight lines between points, the last point's
// intensity from its position on. The caller's arrays are only read.
void Interpolate_Background_Points(Diffraction_Pattern& pattern, std::span<const float> yb, std::span<const float> xb,
                                   int n);

// background(i) = sum of c(j) t^(j-1), t = x(i)/x_ref - 1 (the array reallocated); a zero
// x_ref is an error and leaves the background as it was.
void Calc_Background_Polynomial(Diffraction_Pattern& pattern, float x_ref, std::span<const float> c, int nc);

// Reads pairs of numbers from the file (blank lines and lines whose first non-blank character
// is "!" or "#" are comments) and makes them the background: mode INT points, mode POL the
// first numbers as coefficients with x_ref = 50. The file is closed on every path.
void Load_Background_Points_File(std::string_view file_name, std::string_view mode, Diffraction_Pattern& pattern);

}  // namespace quellix::patterns
