// The peak widths of constant-wavelength and time-of-flight reflections kept physical by the
// shifts of a cycle.
//
// The Gaussian FWHM of a constant-wavelength reflection is the square root of HG^2 = U tan^2(theta)
// + V tan(theta) + W (plus the terms of strain, size and the instrument), the variance of a
// time-of-flight one sigma^2 = Sig-2 d^4 + Sig-1 d^2 + Sig-0, and its Lorentzian FWHM gamma = Gam-2
// d^2 + Gam-1 d + Gam-0 (each plus its own such terms): all three a quadratic in one variable x
// (tan theta, d^2 or d), which the peak calculation sets to 1.0e-10 where it comes out negative.
// Near zero the calculated pattern goes with the square root of the Gaussian width, ever steeper
// just above zero and flat below it, so a Gauss-Newton step of its three terms taken from just
// above lands below (a Newton step on the root of g lands at -g); once there a reflection no
// longer tells the step anything, and a fit whose best state lies at the edge (the X-ray pattern
// of the PbSO4 round robin refined with the neutron pattern) wanders there without converging.
// The cycle therefore holds the shifts of the three terms: when they would take the width of a
// reflection the cycle found positive below its floor, they are changed, in the metric of their
// covariance (the least change of the linearised sum), so that the reflection keeps half of its
// width. At a best state on the edge the held shifts tend to zero, so the convergence test is met
// there; a fit that never comes near the edge is not touched. The terms themselves may take any
// sign (a real time-of-flight calibration has a negative Sig-1, a sample's Lorentzian width may
// need a negative Gam-1): only the width is kept.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "base/run_arrays.h"
#include "model/run_model.h"
#include "system/one_based.h"

namespace tarnvale {

// A reflection whose width the cycle found positive: the variable x of its width's quadratic
// (tan(theta); of time of flight d^2 for the Gaussian variance, d for the Lorentzian FWHM), that
// width (the squared Gaussian FWHM, the variance or the Lorentzian FWHM), the floor below which
// the shifts may not take it (a few hundred roundings of its terms) and the set of terms its width
// takes (0: U, V, W, or Sig-2, Sig-1, Sig-0, or Gam-2, Gam-1, Gam-0; 1: the second wavelength's
// U2, V2, W2).
struct Peak_Width {
  float x = 0.0f;
  float width = 0.0f;
  float floor = 0.0f;
  int set = 0;
};

// The width terms of a phase in a pattern: for set s and term j (U, V, W; for time of flight Sig-2,
// Sig-1, Sig-0 or Gam-2, Gam-1, Gam-0, set 0 only) at index 3 s + j, the refined parameter that
// carries it (0: not refined) and the factor R_pr x multiplier by which the parameter's solution
// moves it.
struct Width_Terms {
  std::array<int, 6> number{};
  std::array<float, 6> factor{};
};

// What holding the widths did: the projections made, whether the shifts were scaled at the end,
// and the reflection first held (its index in the list, -1 for none).
struct Width_Hold {
  int projections = 0;
  bool scaled = false;
  int first_held = -1;
};

// The share of a width that the held shifts keep.
inline constexpr float Kept_Width_Share = 0.5f;
// The projections tried before the shifts are scaled.
inline constexpr int Max_Width_Projections = 8;

// Holds the shifts (1-based, those of the refined parameters) so that no width of the list goes
// below min(width, floor): the width that would go lowest is brought to max(0.5 width,
// min(width, floor)) by the least change of the terms' shifts in the metric of their block of the
// covariance (its scale does not matter), then the next, up to Max_Width_Projections times;
// widths still below are met by scaling the terms' shifts. Other shifts are not changed; with no
// width to hold, nothing is. A width of 0 (no term gives one yet) is kept from going below 0.
Width_Hold Hold_Widths(std::span<const Peak_Width> widths, const Width_Terms& terms,
                       const quellix::Table2<float>& covariance, float* shifts);

// Holds the peak widths of every phase in every constant-wavelength and time-of-flight profile
// pattern of the cycles (VX of arrays.params, after the damping; RJAC the covariance): the
// Gaussian widths of the reflections inside the measured range that the cycle computed positive,
// and the Lorentzian widths of time of flight that it computed not negative. A pair whose shifts
// were held writes a warning line to the screen and the listing.
void Hold_Cycle_Widths(const Run_Model& model, Run_Arrays& arrays, int npar);

}  // namespace tarnvale
