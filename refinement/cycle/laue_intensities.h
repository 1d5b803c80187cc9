// Calculated Laue intensities: the corrections of one reflection (incident spectrum, detector
// efficiency, extinction), the squared structure factor of a reflection for the Laue routines,
// the observations' contributions to the normal equations, and the scale estimate.
#pragma once

#include <array>

#include "math/small_types.h"
#include "system/one_based.h"

namespace tarnvale {

// Chebychev term D_k = T_k(x(lambda)) - T_k(x(norm)) of the flux and efficiency models, x the
// wavelength mapped onto [-1, 1] by [lmin, lmax]; 0 for an empty wavelength range.
float Laue_Chebychev_Term(int k, float lambda, float lmin, float lmax, float norm);

// CORR(r, n) of reflection r of Laue pattern n (phase p, H its indices plus vector, s its
// sin(theta)/lambda, lambda its wavelength, F2 its |F|^2), the relative derivatives of the
// corrections in DERIV, and the flux, efficiency, extinction and indices of correction record m.
void Calc_Laue_Corrections(int n, int r, int p, const quellix::Vec3f& H, float s, float lambda, float F2, int m);

// |F|^2 of a reflection of phase p for the Laue routines, by the phase's type, with the
// derivatives in DERIV; slot is the reflection entry of pattern n whose per-reflection data the
// structure-factor routines use (for a magnetic phase the magnetic part goes to BK of the
// entry). F2 keeps its value for a phase type without a routine here.
void Calc_SX_Structure_Factor(int n, int slot, int p, const quellix::Vec3i& hkl, const quellix::Vec3f& H, float s2,
                              float& F2, int kv);

// The Laue intensities of pattern n and their contributions to the normal equations (npar
// refined parameters): one structure factor per generated reflection with the Laue corrections
// (first form), or one per listed reflection with twin-domain fractions and single-crystal
// extinction (the _B form, for runs with domain models).
void Calc_Laue_Intensities(int n, int npar);
void Calc_Laue_Intensities_B(int n, int npar);

// ratio(p) = sum of observed / sum of calculated intensities of each phase with integrated data
// in pattern n (0 when nothing is calculated); other entries untouched.
void Estimate_Laue_Scale_Factors(int n, quellix::Slots<float, 16>& ratio);

// Every cycle: the intensities and normal-equation terms of each Laue pattern in use (the driver
// has refreshed the structure factors' store).
void Calc_Laue_Cycle_Terms(int npar);
// The cycle pass of the Laue R-factors: the sum of W_PAT x Chi2_Intens of every Laue phase.
float Laue_Cycle_Chi2();

// Shows the pending extinction warning once and clears it.
void Show_Laue_Warning();

}  // namespace tarnvale
