// Becker-Coppens coefficients of type I extinction and the Lorentz-absorption-polarisation
// factor of a powder peak cluster, used when integrated intensities are read.
#pragma once

#include <array>

namespace tarnvale {

// A and B of y = (1 + 2x + A x^2 / (1 + B x))^(-1/2) at c = cos(2 theta) (Becker & Coppens,
// Acta Cryst. A30 (1974) 129), for a Gaussian and for a Lorentzian mosaic distribution.
float Calc_BC_A_Gauss(float c);
float Calc_BC_B_Gauss(float c);
float Calc_BC_A_Lorentz(float c);
float Calc_BC_B_Lorentz(float c);

// The extinction values of a constant-wavelength single-crystal reflection from its geometry:
// values[0] = 2000 lambda^3 / (sin 2theta V^2), the extinction argument factor, and for kind 1
// (Gaussian mosaic) or 2 (Lorentzian) values[1], values[2] = A, B at |cos 2theta|; other kinds
// leave A and B as they are. sin_t = s lambda, at most 1 (at or below 0: no argument). At 2theta = 0 or 180 degrees (or
// without a cell volume) the argument has no finite value: values[0] = 0, result false.
[[nodiscard]] bool Calc_Extinction_Values(int kind, float lambda, float sin_t, float volume,
                                          std::array<float, 3>& values);

// Lorentz factor 1/(sin theta sin 2theta) of a cluster times the absorption of a cylinder of
// absorption muR and, for the X-ray kinds 0 and 2, the polarisation factor (K > 0: 1 - K + K
// cos^2 2theta, else 1 + cos2m cos^2 2theta). q = sin^2 theta, cth = cos theta. At theta = 90
// degrees (cth = 0) or q = 0 the Lorentz factor has no finite value: factor 0, result false.
[[nodiscard]] bool Calc_LP_Absorption_Factor(int kind, float cos2m, float K, float muR, float q, float cth,
                                             float& factor);

}  // namespace tarnvale
