// Levenberg-Marquardt fits of a parameter set: Chi2 before and after, standard deviations from
// the curvature at the solution, fitted values written back and a line on the outcome.
#pragma once

#include <optional>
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

// Fits the first n_free values of x with the analytic-Jacobian iteration (max_cycles below 5 n
// is raised to 100 (n + 1) and written back). sx receives sqrt(|(J^T J)^-1 (i, i)| max(chi2, 1));
// a singular curvature is regularised by SVD, every singular value raised by 1e-6 of the
// largest (tau, up to four times); when that fails too, sigmas are 99999.9. Correlation_Matrix
// holds the correlation coefficients. The error state is cleared as the fit starts and reports
// the regularisation. x or sx shorter than n_free, or n_free above Max_Free_Parameters, is
// improper input.
void Levenberg_Marquardt_Fit(const Model_Jacobian_Routine& model, int m, LSQ_Control_Type& control, std::span<float> x,
                             std::span<float> sx, float& chi2, bool flag, std::string& message,
                             std::span<float> residuals = {});

// Fits the free parameters of `vs` with the forward-difference iteration (max_cycles below 5 n is
// raised to 200 (n + 1)). Sigmas from the inverse of the normalised curvature with 1.0001 on
// its diagonal (not scaled by Chi2); a singular one gives sigmas 99999.9 and sets the error
// state. With a unit, the factors, the curvature diagonal and the inverse are listed on it.
void LM_Dif(const Model_Residual_Routine& model, int m, LSQ_Control_Type& control, LSQ_Parameter_Set_Type& vs,
            float& chi2, std::string& message, std::span<float> residuals = {}, std::optional<int> unit = std::nullopt);

}  // namespace quellix::leastsquares
