// The records a test wrote to a file, read back through a unit; the file is removed after.
#pragma once

#include <string>
#include <vector>

#include "system/units.h"

namespace quellix::testing_support {

inline std::vector<std::string> Read_Unit_Lines(const std::string& path, int unit) {
  namespace qs = quellix::system;
  qs::Open_Unit(unit, path, {qs::File_Status::Old, qs::File_Action::Read});
  std::vector<std::string> lines;
  std::string line;
  while (qs::Read_Record(unit, line) == 0) lines.push_back(line);
  qs::Close_Unit(unit, true);
  return lines;
}

}  // namespace quellix::testing_support
