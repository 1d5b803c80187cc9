// Coefficients of the cylindrical-sample absorption correction of a time-of-flight bank.
#include "data/absorption_coefficients.h"

#include <cmath>

namespace tarnvale {

// Fills the one shared Absorption_Coefficients from s alone, so each call replaces the values of
// the bank before it.
void Set_Absorption_Coefficients(float s) {
  Cylinder_Absorption_Coefficients& c = Absorption_Coefficients;
  const float s2 = s * s;
  // A negative s makes this root NaN, which spreads to c1 and c2; p takes the same root itself.
  const float r = std::sqrt(s);
  c.a1 = 1.71133f - 0.0368f * s2;
  c.a2 = -0.0927f - 0.375f * s2;
  c.c0 = 1.697653f;
  // At s = 0 the two terms near 26 cancel to -0.04582, so their last digits matter; sqrt(r) is the
  // fourth root of s.
  c.c1 = 0.109561f * r - 26.0456f + (25.99978f - 0.01911f * std::sqrt(r)) * std::exp(-0.024514f * s);
  c.c2 = ((0.871081f * s + 1.219077f) * r - 0.39499f - 0.2327f * s2) * s - 0.02489f - 1.31268f * s2;
  c.c3 = 0.003045f - 0.03305f * s2 + 0.018167f * s;
  c.u = 0.00044365f - 0.004259f / std::pow(1.0f + 0.41051f * s, 148.42f);
  c.v = (((0.1002088f - 0.0336778f * s) * s - 0.0877629f) * s + 0.11075504f) * s + 0.01433902f;
  c.g = (0.013869f - 0.01249f * s) * std::exp(3.27094f * s) +
        (13.77317f * s + 0.337894f) / std::pow(1.0f + 11.53544f * s, 1.55504f);
  c.p = 1.163198f - 0.13576f * std::sqrt(s) + 1.933433f / std::pow(1.0f + 23.12967f * s, 1.68672f);
}

}  // namespace tarnvale
