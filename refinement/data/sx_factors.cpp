// Becker-Coppens coefficients and the Lorentz-absorption factor of powder clusters.
#include "data/sx_factors.h"

#include <cmath>

namespace tarnvale {

// Evaluates closed-form fits for reflections and peak clusters without keeping any state.
// Calc_Extinction_Values picks the Gaussian or Lorentzian pair of coefficients by kind, while
// Calc_LP_Absorption_Factor stands apart; both answer a vanishing divisor with false and a value
// of 0 instead of dividing by it.
float Calc_BC_A_Gauss(float c) { return (0.24f * c + 0.48f) * c + 0.58f; }

float Calc_BC_B_Gauss(float c) { return 0.02f - 0.025f * c; }

float Calc_BC_A_Lorentz(float c) { return 0.025f + 0.285f * c; }

float Calc_BC_B_Lorentz(float c) {
  if (c > 0.0f) {
    const float d = 0.75f - c;
    return 0.15f - 0.2f * d * d;
  }
  return -0.45f * c;
}

bool Calc_Extinction_Values(int kind, float lambda, float sin_t, float volume, std::array<float, 3>& values) {
  const float theta = std::asin(std::fmin(sin_t, 1.0f));
  const float sin2t = std::sin(2.0f * theta);
  // Rounding can push sin2t * sin2t just above 1, so fabs keeps the root real. The sign of cos
  // 2theta is lost, so c is never negative here.
  const float c = std::sqrt(std::fabs(1.0f - sin2t * sin2t));
  const bool finite = sin2t > 1.0e-6f && volume > 0.0f;
  values[0] = finite ? 2.0f * 1000.0f * lambda * lambda * lambda / (sin2t * volume * volume) : 0.0f;
  if (kind == 1) {
    values[1] = Calc_BC_A_Gauss(c);
    values[2] = Calc_BC_B_Gauss(c);
  } else if (kind == 2) {
    values[1] = Calc_BC_A_Lorentz(c);
    values[2] = Calc_BC_B_Lorentz(c);
  }
  return finite;
}

bool Calc_LP_Absorption_Factor(int kind, float cos2m, float K, float muR, float q, float cth, float& factor) {
  // This equals sin theta sin 2theta: at theta = 30 degrees, 0.866 * 2 * 0.25 = 0.433 = 0.5 *
  // 0.866.
  const float lorentz_divisor = cth * 2.0f * q;
  if (!(std::fabs(lorentz_divisor) > 1.0e-12f)) {
    factor = 0.0f;
    return false;
  }
  // Cylinder absorption: exp(-(1.7133 - 0.0368 sin^2) muR + (0.0927 + 0.375 sin^2) muR^2).
  const float t = std::exp(((0.375f * q + 0.0927f) * muR - (1.7133f - 0.0368f * q)) * muR);
  factor = t / lorentz_divisor;
  // Masking out the bit of value 2 leaves 0 for kinds 0 and 2 alone.
  if ((kind & ~2) == 0) {
    const float c = 1.0f - 2.0f * q;
    const float c2 = c * c;
    factor *= K > 0.0f ? 1.0f - K + K * c2 : 1.0f + c2 * cos2m;
  }
  return true;
}

}  // namespace tarnvale
