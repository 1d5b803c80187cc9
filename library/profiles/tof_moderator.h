// Time-of-flight peak of a moderator pulse with a fast and a slow (stored) component: four
// exponentials mixed by the wavelength-dependent ratio R, convolved with a pseudo-Voigt.
#pragma once

#include "profiles/tof_profiles.h"

namespace quellix::profiles {

// Peak value at the offset dt (microseconds) of a reflection of d-spacing d (angstrom), fast
// decay rate alpha and slow rate beta (inverse microseconds), pseudo-Voigt FWHM gamma
// (microseconds) and mixing eta, moderator parameter kappa (meV), on a bank with
// two_sin_theta = 2 sin(theta), so that the wavelength is d * two_sin_theta. Derivative fields:
// alpha, beta, dt, sigma, gamma, eta, kappa. Where beta meets alpha or alpha (1 +- 0.05) the
// mixing coefficients have removable poles; the profile there is their finite limit.
void Calc_TOF_Moderator_PV_Profile(float dt, float d, float alpha, float beta, float gamma, float eta, float kappa,
                                   float two_sin_theta, float& value,
                                   TOF_Profile_Derivatives_Type* derivatives = nullptr);

}  // namespace quellix::profiles
