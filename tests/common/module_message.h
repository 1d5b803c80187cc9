// A module's error message as the module keeps it: at most `length` characters (150 for most
// modules), the blanks that end the cut text dropped, so that a message naming a long path (a
// deep temporary folder) ends inside the path. Tests that build the message they expect from a
// path compare through this form, whatever the path's length.
#pragma once

#include <cstddef>
#include <string>

namespace testing_support {

inline std::string Module_Message(const std::string& text, std::size_t length = 150) {
  if (text.size() <= length) return text;
  std::string cut = text.substr(0, length);
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut;
}

}  // namespace testing_support
