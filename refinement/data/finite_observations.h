// The rule every reader of observations applies to what it stores of one, and the words with
// which it refuses one: the profile readers (a point), the integrated-intensity and Laue readers
// (a reflection).
#pragma once

#include <cmath>
#include <string>
#include <string_view>

namespace tarnvale {

// True when an observation's intensity and variance (the square of its standard deviation), as
// the reader scales and stores them, are finite numbers. A NaN or an infinity of the file, a
// deviation whose square single precision cannot hold (1e30) or an intensity scaled beyond it
// would weigh the observation by nothing or by NaN and make the sums of the weights infinite.
inline bool Finite_Observation(float intensity, float variance) {
  return std::isfinite(intensity) && std::isfinite(variance);
}

// The refusal: " Error reading <file>: <item> whose intensity or variance (the square of its
// standard deviation) is not a finite number ".
std::string Not_Finite_Observation_Message(std::string_view file, std::string_view item);

// The refusal of the other numbers of a record: " Error reading <file>: <item> whose indices,
// position or another of its numbers is not a finite number ".
std::string Not_Finite_Record_Message(std::string_view file, std::string_view item);

// Where: " => Reading of <name> stopped at line <line>".
std::string Reading_Stopped_At(std::string_view name, int line);

}  // namespace tarnvale
