// The headless run of the constant-wavelength single-peak fit: the points strictly inside the
// fitted range with their weights, the Levenberg-Marquardt fit of the peak model with the
// "continue?" question, the check for non-finite results, the calculated curve and the plot
// layout of the observed-calculated-difference view. The set-up dialog, the listings and the
// control file are the callers' part.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cw_peak_model.h"
#include "tof_peak_model.h"
#include "leastsquares/lsq_types.h"
#include "patterns/diffraction_pattern.h"

namespace vistrell {

struct CW_Fit_Request {
  float x_ini = 0.0f, x_fin = 0.0f;  // the fitted range; its ends are not fitted
  std::vector<float> bkg_x;          // background abscissae (the first and last become x_ini, x_fin)
  float lambda1 = 1.540599f, lambda2 = 1.540599f;
  int n_cycles = 30;
  // Asked when a fit ends without convergence; true to go on from the current values.
  std::function<bool(const std::string& question)> ask_continue;
};

struct CW_Fit_Outcome {
  bool fitted = false;  // false: refused before the fit or a non-finite result
  bool converged = false;
  float chi2 = 0.0f;
  std::string message;      // the routine's outcome and " => Final   Chi2:" line, or the refusal
  std::vector<float> calc;  // the calculated curve over the whole pattern (observed outside the range)
  // The view's layout: y limits, the difference curve's base and the reflection marks' heights.
  float y_low = 0.0f, y_high = 0.0f, difference_base = 0.0f, mark_low = 0.0f, mark_high = 0.0f;
  quellix::leastsquares::LSQ_Control_Type control;  // the conditions of the last LM_Der call
};

inline constexpr const char* Continue_Question = "Convergence not reached!. Do you want continue?";
inline constexpr const char* NaN_Message =
    "NaN has been detected, the initial parameters are surely wrong! Re-start with less peaks or new parameters ....";
inline constexpr const char* Too_Few_Points_Message =
    "Not enough points inside the fitting range for the parameters to refine: fit not done";
inline constexpr const char* No_Refined_Parameter_Message =
    "No parameter is refined: tick the refine box of at least one parameter (fit not done)";

// Fits the state `vs` (n_par = nb + 9 + 4 np, values, codes and names set) to `pattern`. The
// pattern's sigma holds variances when its sigma_is_variance is set, deviations otherwise.
CW_Fit_Outcome Run_CW_Fit(const quellix::patterns::Diffraction_Pattern& pattern, const CW_Fit_Request& request,
                          LSQ_State_Vector_Type& vs);

// The time-of-flight run on the model of tof_peak_model.h, by the same steps and rules (the
// request's lambdas are not used; TOF_Fit().d2tof must be set). The state has 6 + nb + 6 np
// parameters.
CW_Fit_Outcome Run_TOF_Fit(const quellix::patterns::Diffraction_Pattern& pattern, const CW_Fit_Request& request,
                           LSQ_State_Vector_Type& vs);

}  // namespace vistrell
