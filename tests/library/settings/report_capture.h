// The lines a report routine writes on a unit, read back from a file of the running test.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "system/units.h"

namespace report_capture {

inline std::vector<std::string> Capture(const std::function<void(int)>& write, int unit = 71) {
  namespace qsys = quellix::system;
  const std::string path = quellix::testing_support::Unique_Temp_Path("report");
  qsys::Open_Unit(unit, path, {qsys::File_Status::Replace, qsys::File_Action::Write});
  write(unit);
  qsys::Close_Unit(unit);
  qsys::Open_Unit(unit, path, {qsys::File_Status::Old, qsys::File_Action::Read});
  std::vector<std::string> lines;
  for (std::string line; qsys::Read_Record(unit, line) == 0;) lines.push_back(line);
  qsys::Close_Unit(unit, true);
  return lines;
}

}  // namespace report_capture
