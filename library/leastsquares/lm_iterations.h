// The Levenberg-Marquardt iteration with a trust region (MINPACK's method) in single precision.
#pragma once

#include <span>

#include "leastsquares/lsq_types.h"

namespace quellix::leastsquares {

// Minimises the sum of squares of the m residuals of fcn in the n values of x with an analytic
// Jacobian. fvec (m) receives the final residuals; fjac (m x n, leading dimension m) the pivoted
// QR of the last Jacobian (R in its upper n x n triangle); ipvt (n, 0-based) the permutation.
// info: 0 improper input; 1 sum of squares within ftol; 2 iterates within xtol; 3 both; 4 fvec
// orthogonal to the Jacobian within gtol; 5 maxfev residual calls; 6, 7, 8 ftol, xtol, gtol
// too small; negative: the iflag the model set to stop. Mode 2 is taken as mode 1 (scaling by
// the Jacobian's column norms), the only scaling this interface can carry.
void LM_Der_Iterate(const Model_Jacobian_Routine& fcn, int m, int n, std::span<float> x, std::span<float> fvec,
                    std::span<float> fjac, float ftol, float xtol, float gtol, int maxfev, int mode, float factor,
                    int nprint, int& info, int& nfev, int& njev, std::span<int> ipvt);

// The same iteration with the Jacobian formed by forward differences (step sqrt(max(epsfcn,
// 2^-23)) |x(j)|, or that root when x(j) = 0); nfev counts every model call, the n difference
// calls of each Jacobian included, and maxfev limits them all.
void LM_Dif_Iterate(const Model_Residual_Routine& fcn, int m, int n, std::span<float> x, std::span<float> fvec,
                    float ftol, float xtol, float gtol, int maxfev, float epsfcn, int mode, float factor, int nprint,
                    int& info, int& nfev, std::span<float> fjac, std::span<int> ipvt);

// One-tolerance entries: ftol = xtol = tol, gtol 0, at most 200 (n + 1) model calls (forward
// differences) or 100 (n + 1) residual calls (analytic), factor 100; code 8 is reported as 4.
// n <= 0, n > m or tol < 0 return info 0 before any call.
void LM_Dif_With_Tolerance(const Model_Residual_Routine& fcn, int m, int n, std::span<float> x, std::span<float> fvec,
                           float tol, int nprint, int& info, std::span<int> ipvt);
void LM_Der_With_Tolerance(const Model_Jacobian_Routine& fcn, int m, int n, std::span<float> x, std::span<float> fvec,
                           std::span<float> fjac, float tol, int nprint, int& info, std::span<int> ipvt);

}  // namespace quellix::leastsquares
