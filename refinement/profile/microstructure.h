// hkl-dependent broadening and shifts of the peaks: anisotropic microstrain (squared Gaussian
// width), anisotropic size (Lorentzian width) and peak shifts, each with the derivatives by its
// parameters.
//
// The metric record holds the coefficients of d*^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk in
// its upper triangle: m[0][0] A, m[1][1] B, m[2][2] C, m[1][2] D, m[0][2] E, m[0][1] F.
// Derivative arrays have slots 1..21 (entry 0 unused) and are zeroed on entry when given.
#pragma once

#include <array>

#include "math/small_types.h"

namespace tarnvale {

using Microstructure_Derivatives = std::array<float, 22>;

// The phase's Laue-class numbers 1..14 ("-1" .. "m-3m") and -2 (2/m with c unique) select the
// harmonic sets; 0 when the set is not defined. Fills y(1..count) for the unit vector c of the
// diffraction vector in the phase's Cartesian frame and returns count.
int Harmonic_Functions(int laue, const quellix::Vec3f& c, std::array<float, 16>& y);

// Microstrain contribution W_S of reflection k of phase p in pattern n at (h, k, l), with
// q = 1/d^2 and the phase's metric record; a reflection number above MaxREFLX ends the run.
void STRAIN(int n, int k, float h, float kk, float l, int p, float& ws, float q, const quellix::Mat3f& metric,
            Microstructure_Derivatives* derivatives = nullptr);

// Size contribution W_Z to the Lorentzian width; wavelength index 1 or 2 selects lambda.
void Calc_Anisotropic_Size(int n, int k, int wavelength, float h, float kk, float l, int p, float& wz, float q,
                           const quellix::Mat3f& metric, Microstructure_Derivatives* derivatives = nullptr);

// Peak shift D in the pattern's x unit; g is tan(theta) (2theta data), d (time of flight) or
// 1/d (energy).
void Calc_Anisotropic_Shift(int n, int k, int wavelength, float h, float kk, float l, int p, float g, float& shift,
                            float q, const quellix::Mat3f& metric, Microstructure_Derivatives* derivatives = nullptr);

}  // namespace tarnvale
