// Small text helpers shared by the readers of refinement instructions.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"

namespace quellix::refinement_codes::detail {

// A word is a number when GETNUM reads exactly one from it.
inline bool Is_Number(std::string_view word, float* value = nullptr, int* integer = nullptr) {
  std::vector<float> reals(5);
  std::vector<int> ints(5);
  int n = 0;
  strings::GETNUM(word, reals, ints, n);
  if (n != 1) return false;
  if (value) *value = reals[0];
  if (integer) *integer = ints[0];
  return true;
}

// Bounds, step and condition of up to four numbers: one number is both bounds, missing ones 0.
struct Group_Numbers {
  float lower = 0, upper = 0, step = 0;
  int condition = 0;
  void Take(int k, float value, int integer) {
    if (k == 0) lower = upper = value;
    else if (k == 1) upper = value;
    else if (k == 2) step = value;
    else if (k == 3) condition = integer;
  }
};

// The line of a file as the readers see it: left-adjusted, cut to 132 characters, without its
// comment; empty for a line to skip.
inline std::string Instruction_Line(std::string_view raw) {
  std::string line = std::string(strings::Trim_Blanks(raw));
  if (line.size() > 132) line.resize(132);
  if (line.empty() || line[0] == '!') return {};
  const std::size_t bang = line.find('!');
  if (bang != std::string::npos) line.resize(bang);
  return std::string(strings::Trim_Right(line));
}

}  // namespace quellix::refinement_codes::detail
