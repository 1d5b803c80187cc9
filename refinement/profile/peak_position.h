// The position of a reflection's peak on the x axis of its pattern: the one place the cycle's
// sweep, its reflection windows, the R-factor pass and the writers take it from.
#pragma once

namespace tarnvale {

// The factors of the two displacement terms of a constant-wavelength peak at 2theta (degrees):
// SyCos goes with cos 2theta under the pattern's Debye-Scherrer flag (neutrons, the
// Debye-Scherrer X-ray geometries) and with cos theta otherwise, SySin with sin 2theta.
struct Displacement_Factors {
  float cos_term = 0.0f, sin_term = 0.0f;
};
Displacement_Factors CW_Displacement_Factors(int n, float two_theta);

// The peak of a reflection of phase p in pattern n whose stored centre is `centre` and whose
// spacing is d (REFS(k,2,n) and REFS(k,4,n)), by the pattern's x axis:
//   2theta:  Zero + centre + phZero + (SySin + phSySin) sin 2theta + (SyCos + phSyCos) c, the
//            centre being 2theta_k with its hkl-dependent shifts and the phase terms counting
//            where the phase's shifts are on;
//   time of flight: Zero + Zero-inst + centre + Dtt2 d^2 (Dtt2 the pattern's and the resolution
//            file's), the centre being T_s = Dtt1 d plus the shifts; the two-regime profile's
//            centre is its whole position;
//   energy:  Zero + Zero-inst + centre + StE2 / d^2 (StE2 the pattern's and the resolution
//            file's), the centre being E_s = StE1 / d plus the shifts;
//   other axes: the centre.
float Peak_Position(int n, int p, float centre, float d);

// The peak of reflection k of pattern n from the reflection arrays.
float Reflection_Peak_Position(int n, int k);

}  // namespace tarnvale
