// Integration of the layer intensity along a rod (h, k): 16-point Gauss-Legendre over one
// interval with form factors interpolated in l, its adaptive form, and the form-factor
// interpolation at arbitrary sample points.
#pragma once

#include "engine_state.h"

namespace stavel {

// The integrators share one argument list so that callers hold either one.
using Rod_Integrator = double (*)(int h, int k, double l0, double l1, bool& ok);

// Integral over [l0, l1] of the rod intensity (no polarisation factor); the rod is prepared.
double GLQ16(int h, int k, double l0, double l1, bool& ok);

// Adaptive bisection of GLQ16 to a tolerance of 5e-4 (absolute or relative, the larger).
double AGLQ16(int h, int k, double l0, double l1, bool& ok);

// Form factors F[L][i] at the 16 targets from n_samples exact samples (sample m at target
// sample_at[m]) and interpolation in l between them.
void APPR_F(Complex F[16][Max_Layers], int h, int k, const double* l_samples, const double* l_targets, int n_samples,
            const int* sample_at, bool& ok);

}  // namespace stavel
