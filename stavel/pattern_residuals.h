// The calculated pattern on the observed points (scaled spectrum, interpolated background,
// Chebyshev background, background patterns of other phases), the share of each phase, and the
// weighted residuals with chi-square and the R-factor.
#pragma once

#include <span>

#include "observed_data.h"

namespace stavel {

// The calculated intensities of `pattern` from the engine's broadened spectrum (point i of the
// spectrum belongs to observed point i) and the backgrounds; fvec(i) = (y - ycalc) / sqrt(variance)
// for every point outside the excluded regions (a point of zero variance counts with the
// variance max(|y|, 1)). chi2 = sum of squares / (points used - n_par, at least 1); r_factor in
// percent. The percentages of the main phase and of the background patterns go to Shares.
void Calc_Pattern_And_Residuals(Diffraction_Pattern& pattern, std::span<float> fvec, float& chi2, float& r_factor);

// The Chebyshev background of the observed points: b = sum of c(k) T(k-1)(t) with
// t = 2 (x - x_mid) / (x_last - x_first); `background` (one value per point) is set first to 0.
void Calc_Chebyshev_Background(std::span<float> background);

}  // namespace stavel
