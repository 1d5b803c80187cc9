// Texts of small structure files held as lines, shared by the structure-file tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace quellix::structures::testing {

// The lines of a text, one per "\n"-separated record (a last empty record is dropped).
inline std::vector<std::string> Split_Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace quellix::structures::testing
