// Voigt breadths equivalent to a pseudo-Voigt (the inverse of the usual pseudo-Voigt
// approximation of a Voigt, through its integral-breadth ratio).
#include "data/voigt_breadths.h"

#include <cmath>

namespace tarnvale {

void Calc_Voigt_Breadths(float h, float eta, float& gaussian, float& lorentzian) {
  // a: the ratio FWHM / integral breadth of the pseudo-Voigt, in units of 1/2.
  constexpr float Gauss_Ratio = 2.1289341f;  // 2 sqrt(pi / ln 2): twice the breadth-to-FWHM ratio of a Gaussian
  constexpr float Two_Over_Pi = 0.63661975f;
  const float a = 2.0f * (eta / 3.14159265f + (1.0f - eta) / Gauss_Ratio);
  const float b = h / a;
  if (a < Two_Over_Pi) {
    gaussian = 2.0f * b / Gauss_Ratio;
    lorentzian = 0.0f;
    return;
  }
  gaussian = 2.0f * b * ((1.8706f * a - 2.2043f) * a + 0.642f + 1.4187f * std::sqrt(a - Two_Over_Pi)) / Gauss_Ratio;
  // Near the pure Lorentzian the fitted Gaussian dips below zero: no breadth is negative.
  if (gaussian < 0.0f) gaussian = 0.0f;
  lorentzian = Two_Over_Pi * b * ((-1.7756f * a - 0.4803f) * a + 2.0207f);
}

}  // namespace tarnvale
