// The Gaussian and Lorentzian breadths of the Voigt function equivalent to a pseudo-Voigt.
#pragma once

namespace tarnvale {

// A pseudo-Voigt of full width at half maximum h and Lorentzian fraction eta: the Gaussian and
// the Lorentzian breadth (FWHM) of the Voigt function with the same shape.
void Calc_Voigt_Breadths(float h, float eta, float& gaussian, float& lorentzian);

}  // namespace tarnvale
