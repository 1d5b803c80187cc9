// Extinction correction of single-crystal and integrated-intensity reflections: the Shelx-like
// isotropic and anisotropic models and the Becker-Coppens models with a Gaussian or Lorentzian
// mosaic distribution, with the derivatives by the refined extinction parameters.
#pragma once

#include <array>

#include "system/one_based.h"

namespace tarnvale {

// Kind of the integrated data of each phase (1..16) in each pattern (1..80), as the header of
// the phase's integrated-intensity file gives it: magnitude 2 for powder integrated intensities
// (-2 time of flight), below 2 for single-crystal intensities and flipping ratios.
inline quellix::Slots<quellix::Slots<int, 80>, 16> Integrated_Data_Kind{};

// Names of the extinction models 0..4 in 25-character fields; other numbers mean no correction.
const char* Extinction_Model_Name(int model);

// Stores in CORR(n, pattern) the correction factor a * E of reflection n of the phase, E the
// extinction of the phase's model at indices h (fundamental plus propagation vector for a
// satellite), s = (sin(theta)/lambda)^2 and wavelength lambda; a is the merged-satellite and
// time-of-flight intensity factor. FF(n, pattern) must hold F^2. The entries of DERIV at the
// refined extinction parameters get F^2 dE/dp / E, so that scale * CORR times each is the
// derivative of the calculated intensity. A reflection whose geometry the model cannot take
// (sin(theta) beyond 1, 2theta at 180 degrees, a Becker-Coppens Ext2 of 0) gets CORR = a, no
// derivative and the extinction warning.
void Calc_Extinction_SX(int pattern, int n, int phase, const std::array<float, 3>& h, float s, float lambda);

}  // namespace tarnvale
