// Absorption of a cylindrical sample for time-of-flight banks: the coefficients of the
// transmission factor as functions of the bank's fixed Bragg angle.
#pragma once

namespace tarnvale {

// The ten coefficients of one bank (s = sin theta of the bank).
struct TOF_Absorption_Coefficients {
  float a1 = 0.0f, a2 = 0.0f;                        // model 2: A = exp(-(a1 + a2 x) x)
  float k0 = 0.0f, k1 = 0.0f, k2 = 0.0f, k3 = 0.0f;  // model 4, x below 3
  float t0 = 0.0f, kt = 0.0f, at = 0.0f, ti = 0.0f;  // model 4, x of 3 or more
};

// One set per pattern (entry p for pattern p, 1..80), so that banks at different angles keep
// their own; entry 0 holds the set of the last call, for callers that ask for no pattern.
inline TOF_Absorption_Coefficients TOF_Absorption[81];

// Computes the coefficients for sin theta = s (0 < s <= 1) into the pattern's set (and entry 0).
void Set_Absorption_Coefficients(float s, int pattern = 0);

// The transmission factor of model 2 or 4 at the absorption argument x, from a set.
float TOF_Transmission(const TOF_Absorption_Coefficients& c, int model, float x);

}  // namespace tarnvale
