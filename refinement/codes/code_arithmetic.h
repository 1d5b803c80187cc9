// Arithmetic of a refinement code c: parameter number trunc(|c|/10), multiplier
// sign(c)(|c| - 10 n), and the code composed back from the two.
#pragma once

#include <climits>
#include <cmath>

namespace tarnvale {

// trunc(|c| / 10) in single precision; a code too large for an integer (or not a number) gives
// INT_MAX, which no run accepts as a parameter number.
inline int Code_Number(float code) {
  const float q = std::fabs(code) / 10.0f;
  if (!(q < 2.0e9f)) return INT_MAX;
  return static_cast<int>(q);
}

// sign(c) (|c| - 10 n), n the code's number, in single precision; +0 and -0 count as positive.
inline float Code_Multiplier(float code) {
  const int n = Code_Number(code);
  if (n == INT_MAX) return 0.0f;
  const float m = std::fabs(code) - 10.0f * static_cast<float>(n);
  return code < 0.0f ? -m : m;
}

// s (10 n + |m|), s the sign of m: the code of parameter n with multiplier m (10 n taken in
// double, which holds it for every int).
inline float Compose_Code(int number, float multiplier) {
  const float magnitude = static_cast<float>(10.0 * number) + std::fabs(multiplier);
  return multiplier < 0.0f ? -magnitude : magnitude;
}

}  // namespace tarnvale
