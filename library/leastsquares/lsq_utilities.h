// Small least-squares tools: a weighted Chi2 of two curves, the box constraint on drifting free
// parameters and a forward-difference Jacobian of a residual routine.
#pragma once

#include <span>

#include "leastsquares/lsq_types.h"

namespace quellix::leastsquares {

// Sum of w (a - b)^2 over the n points, divided by n_dof (single-precision accumulation).
float Weighted_Chi2(int n_dof, int n, std::span<const float> a, std::span<const float> w, std::span<const float> b);

// Fixes every free parameter j (parameter-set order, x[j - 1], sx[j - 1]) whose relative drift
// |x - v| / |v| from its start value v exceeds 0.01 max_drift_percent (|v| > 1e-7): x = v,
// sx = 0, its free name marked with "-*", its current value v and shift 0. fixed tells whether
// any was fixed.
void Apply_Box_Constraints(std::span<float> x, std::span<float> sx, bool& fixed, const LSQ_Control_Type& control,
                           const LSQ_Parameter_Set_Type& state);

// fjac(i, j) = (f(x + h e_j) - fvec)(i) / h with h = sqrt(max(epsfcn, 2^-23)) |x(j)| (or that
// root itself when x(j) = 0); fcn is called with the caller's iflag, and a negative iflag stops
// at once, leaving the columns from j on untouched and x(j) at its stepped value. x has n
// values, fvec m, fjac m x n column-major with leading dimension m.
void Forward_Difference_Jacobian(const Model_Residual_Routine& fcn, int m, int n, std::span<float> x,
                                 std::span<const float> fvec, std::span<float> fjac, int& iflag, float epsfcn);

}  // namespace quellix::leastsquares
