// Lorentz-polarisation factor of a reflection: Lorentz and polarisation terms, sample absorption
// of the pattern's geometry, the low-angle correction, the absorption of the layers of a stacked
// sample and the user's intensity correction.
#pragma once

namespace tarnvale {

// LP of one reflection of `phase` in `pattern`: d is the d-spacing (time of flight, energy;
// not used for constant wavelength), sin_theta and cos_theta those of the reflection (constant
// wavelength), x its position (2theta in degrees, or the time of flight), iw the wavelength
// component (1, 2) that produced it. Angles go through the degree functions.
void Calc_LP_Factor(int phase, int pattern, float d, float sin_theta, float cos_theta, float x, float& lp, int iw);

inline void Calc_LP_Factor_Entry(int phase, int pattern, float d, float sin_theta, float cos_theta, float x, float& lp,
                                 int iw) {
  Calc_LP_Factor(phase, pattern, d, sin_theta, cos_theta, x, lp, iw);
}

// The intensity factors REFS(k,3) of a pattern's reflections hold the Lorentz-polarisation factor
// of the positions the set-up gave them, the positions of the start values. Keep_... notes the
// positions (REFS(k,2), REFS(k,4)) the factors stand at; Refresh_... multiplies each factor by the
// ratio of the factor at the reflection's present position to the one at the noted position, notes
// the present positions and returns the largest relative change. A fit converged on factors of
// its start positions is thus brought to the factors of its own, which a run of the converged
// model would compute.
void Keep_Intensity_Factor_Positions(int pattern);
float Refresh_Intensity_Factors(int pattern);

// Transmission factor of a cylinder by the Hewat formula, mu = muR, s2 = sin^2(theta).
float Cylinder_Absorption_Hewat(float mu, float s2);
// Transmission factor of a cylinder by the interpolation in sin(theta) of the tabulated values
// (one form below muR = 3, another above), s = sin(theta).
float Cylinder_Absorption_Tabulated(float mu, float s);

// The user's correction factor at position x: interpolation in the table (x_i, y_i) of n points,
// the first interval below x_1 and the last factor from x_n on.
float Interpolate_Correction_Table(const float* x, const float* y, int n, float position);

}  // namespace tarnvale
