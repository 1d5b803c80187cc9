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

// Whether a code marks its value for automatic numbering: no parameter number and a multiplier
// above 0.001 (a smaller one fixes the value, as 0 does).
inline bool Marks_For_Numbering(float code) { return Code_Number(code) == 0 && std::fabs(code) > 0.001f; }

// The multiplier of the parameter a mark for automatic numbering gets: the mark up to 1, one
// less above 1 (1.5 gives 0.5, 2 gives 1), with its sign, wherever in the file the mark stands.
inline float Marked_Multiplier(float mark) {
  const float magnitude = std::fabs(mark);
  if (!(magnitude > 1.001f)) return mark;
  return mark < 0.0f ? -(magnitude - 1.0f) : magnitude - 1.0f;
}

}  // namespace tarnvale
