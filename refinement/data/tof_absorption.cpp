// Cylindrical-sample absorption coefficients of a time-of-flight bank.
#include "data/tof_absorption.h"

#include <cmath>

namespace tarnvale {

// Gives the cylinder's transmission in two steps: Set_Absorption_Coefficients evaluates the
// angle-dependent coefficients once for a bank, and TOF_Transmission applies such a set to an
// absorption argument. The sets live in the shared TOF_Absorption table, so the setter has to run
// before a set is taken from there.
void Set_Absorption_Coefficients(float s, int pattern) {
  TOF_Absorption_Coefficients c;
  const float s2 = s * s;
  const float s12 = std::sqrt(s);
  const float s14 = std::sqrt(s12);
  const float s32 = s * s12;
  const float s3 = s * s * s;
  c.a1 = 1.71133f - 0.0368f * s2;
  c.a2 = -0.0927f - 0.375f * s2;
  c.k0 = 1.697653f;
  c.k1 = (25.99978f - 0.01911f * s14) * std::exp(-0.024514f * s) - 26.0456f + 0.109561f * s12;
  c.k2 = (0.871081f * s + 1.219077f) * s32 - 0.02489f - 0.2327f * s3 - 0.39499f * s - 1.31268f * s2;
  c.k3 = 0.018167f * s + 0.003045f - 0.03305f * s2;
  c.t0 = (((0.1002088f - 0.0336778f * s) * s - 0.0877629f) * s + 0.11075504f) * s + 0.01433902f;
  c.kt = (0.013869f - 0.01249f * s) * std::exp(3.27094f * s) +
         (0.337894f + 13.77317f * s) / std::pow(1.0f + 11.53544f * s, 1.555039f);
  c.at = 1.163198f + 1.933433f / std::pow(1.0f + 23.12967f * s, 1.686715f) - 0.13576f * s12;
  c.ti = 0.00044365f - 0.004259f / std::pow(1.0f + 0.41051f * s, 148.4202f);
  TOF_Absorption[0] = c;
  // A pattern outside 1..80, such as the default 0, updates entry 0 alone and cannot write past
  // the table.
  if (pattern >= 1 && pattern <= 80) TOF_Absorption[pattern] = c;
}

float TOF_Transmission(const TOF_Absorption_Coefficients& c, int model, float x) {
  if (model == 2) return std::exp(-(c.a1 + c.a2 * x) * x);
  // The fit changes form at x = 3, where the power law below starts exactly at t0 and then moves
  // toward ti as x grows.
  if (x < 3.0f) return std::exp(-x * (c.k0 + x * (c.k1 + x * (c.k2 + x * c.k3))));
  return c.ti + (c.t0 - c.ti) / std::pow(1.0f + c.kt * (x - 3.0f), c.at);
}

}  // namespace tarnvale
