// Levenberg-Marquardt fits of a parameter set: Chi2 before and after, standard deviations from
// the curvature at the solution, fitted values written back and a line on the outcome.
#pragma once

#include <span>
#include <string>

#include "leastsquares/lsq_types.h"

namespace quellix::leastsquares {

// Fits the free parameters of `state` to m observations with the analytic-Jacobian iteration
// (ftol = xtol = tolerance, at most max_cycles residual calls). chi2 = sum of squares /
// max(1, m - n), computed in double precision; sigmas from the inverse of the normalised
// curvature J^T J (not scaled by Chi2). Fills Curvature_Matrix, Correlation_Matrix and
// Free_Parameter_Names; `message` receives the outcome line and `converged` whether a test was
// met. The module error state is cleared as the fit starts and set on a singular curvature.
// A parameter set whose codes do not give n_free free parameters, or n_free above
// Max_Free_Parameters, is improper input. `flag` is accepted and ignored.
void LM_Der(const Model_Jacobian_Routine& model, int m, LSQ_Control_Type& control, LSQ_Parameter_Set_Type& state,
            float& chi2, bool flag, std::string& message, std::span<float> residuals = {});

}  // namespace quellix::leastsquares
