// The rule of finite observations and the words of its refusal.
#include "data/finite_observations.h"

#include <cstdlib>
#include <limits>

#include "strings/words_and_numbers.h"

namespace tarnvale {

bool Not_Finite_Number_Word(std::string_view word) {
  if (word.empty() || word.size() > 64) return false;
  char text[65];
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    // A blank, or a hexadecimal number, is no word of a number here.
    if (c == ' ' || c == '\t' || c == 'x' || c == 'X') return false;
    text[i] = c == 'd' || c == 'D' || c == 'q' || c == 'Q' ? 'e' : c;
  }
  text[word.size()] = '\0';
  // strtod reads nan, inf and infinity, and gives an infinity for a real beyond its range.
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  return end == text + word.size() && !(std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max()));
}

bool Holds_Not_Finite_Number_Word(std::string_view text, std::string_view separators) {
  for (const std::string& word : quellix::strings::Split_Words_At(text, separators))
    if (Not_Finite_Number_Word(word)) return true;
  return false;
}

std::string Not_Finite_Observation_Message(std::string_view file, std::string_view item) {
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
