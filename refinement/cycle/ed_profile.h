// The energy-dispersive routine pair of the cycle: the once-per-cycle parameters of a reflection
// (energy, widths, intensity and its sparse derivative row, kept in the ring of cw_profile.h) and
// the profile sum at a point. The x axis is the photon energy in keV; a reflection of spacing d
// lies at E = Zero + Zero-inst + StE1/d + StE2/d^2 (plus its hkl-dependent shift), StE1 and StE2
// being the pattern's totals Dtt1_Total and Dtt2_Total (GLB 2 and 3 plus the resolution file's
// values) and Zero-inst the resolution file's zero (Peak_Position, profile/peak_position.h).
#pragma once

#include "cycle/point_sweep.h"

namespace tarnvale {

// Parameters of reflection k of energy-dispersive pattern n; the flags become -1 when a
// negative squared Gaussian width or a negative Lorentzian width had to be replaced by 1e-10.
// A phase that does not contribute to the pattern leaves every array of the reflection as it was.
void Calc_Reflection_Params_ED(const Sweep_Records& sweep, int k, int n, int& gauss_flag, int& lorentz_flag);

// The once-a-run warnings of the reflection routine are given again (the sweep calls it in cycle 1).
void Reset_ED_Warnings();

// Point i of pattern n at x with the reflections first..last (first 0: none): YC(i,n), the
// derivatives and the point's terms of the normal equations.
void Calc_Profile_Points_ED(const Sweep_Records& sweep, int i, int n, float x, int first, int last);

// Profiles an energy-dispersive pattern can use: the shapes of one width and mixing (0 Gaussian,
// 1 Lorentzian, 2 and 3 modified Lorentzians, 5 pseudo-Voigt) and 7 (Thompson-Cox-Hastings).
bool ED_Profile_Supported(int nprof);

// All points of energy-dispersive pattern n in one cycle: each reflection's parameters just
// before the first point that needs them, then the point sum. Stops the run when a phase of the
// pattern has a profile the energy-dispersive sum cannot evaluate.
void Sweep_Pattern_Points_ED(const Sweep_Records& sweep, int n, int& gauss_flag, int& lorentz_flag);

}  // namespace tarnvale
