// The rule of finite observations and the words of its refusal.
#include "data/finite_observations.h"

namespace tarnvale {

// Composes the refusal texts and nothing more: the finiteness test is the header's
// Finite_Observation, and showing the text or stopping is left to the caller.
std::string Not_Finite_Observation_Message(std::string_view file, std::string_view item) {
  // The views are copied into strings first, since operator+ may not join a string with a
  // string_view.
  return " Error reading " + std::string(file) + ": " + std::string(item) +
         " whose intensity or variance (the square of its standard deviation) is not a finite number ";
}

std::string Not_Finite_Record_Message(std::string_view file, std::string_view item) {
  return " Error reading " + std::string(file) + ": " + std::string(item) +
         " whose indices, position or another of its numbers is not a finite number ";
}

std::string Reading_Stopped_At(std::string_view name, int line) {
  return " => Reading of " + std::string(name) + " stopped at line " + std::to_string(line);
}

}  // namespace tarnvale
