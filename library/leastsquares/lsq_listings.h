// Listings of a fit's outcome on an open text unit: correlations above the threshold, the
// refined parameters with their standard deviations, Chi2, and for fitted curves the agreement
// factors and an optional file of the curve.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "leastsquares/lsq_types.h"

namespace quellix::leastsquares {

// After Levenberg_Marquardt_Fit (Correlation_Matrix holds correlation coefficients): the
// correlations above corr_limit percent, the n_free values and sigmas under `names`, Chi2 and
// the remarks on regularisation and on sigmas scaled by sqrt(Chi2).
void Write_LSQ_Results(float chi2, int unit, const LSQ_Control_Type& control, std::span<const float> values,
                       std::span<const float> sigmas, std::span<const std::string> names);

// After a fit of a parameter set (Correlation_Matrix holds the inverse of the normalised
// curvature): correlations, the coded parameters with their sigmas and Chi2. The module
// matrices are read, not changed, so the listing may be repeated.
void Write_Model_Fit_Results(float chi2, int unit, const LSQ_Control_Type& control,
                             const LSQ_Parameter_Set_Type& state);

// Write_Model_Fit_Results preceded by the agreement factors of the fitted curve (Rwfact and Rex
// over the sum of w yobs^2) and the Marquardt lambda; with a file name, the curve (x, yobs,
// ycalc, sigma = sqrt(1/w), 0 where w <= 0) is written to that file, replacing it. Programs
// that want the curve pass LM_Fit_File, the fitted-curve file of the working directory.
inline constexpr std::string_view LM_Fit_File = "LM_fit.xy";

void Write_LM_Fit_Results(float chi2, float f_lambda, int npts, std::span<const float> x, std::span<const float> yobs,
                          std::span<const float> ycalc, std::span<const float> w, int unit,
                          const LSQ_Control_Type& control, const LSQ_Parameter_Set_Type& state,
                          std::string_view fit_file = {});

}  // namespace quellix::leastsquares
