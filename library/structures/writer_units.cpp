// Units of the structure-file writers.
#include "structures/writer_units.h"

#include <string>

#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/units.h"

namespace quellix::structures {

int Open_Structure_Output(std::string_view file_name) {
  const std::string name(strings::Trim_Right(file_name));
  int unit = -1;
  for (int u = 1; u <= 499 && unit < 0; ++u)
    if (system::Is_Unit_Connected(u) && system::Unit_File_Name(u) == name) unit = u;
  if (unit > 0) system::Close_Unit(unit);
  constexpr int Default_Unit = 61;
  if (unit < 0) unit = system::Is_Unit_Connected(Default_Unit) ? -1 : Default_Unit;
  if (unit < 0) strings::Get_Free_Logical_Unit(unit);
  if (unit < 0) return -1;
  system::Open_Options options;
  options.status = system::File_Status::Replace;
  options.action = system::File_Action::Write;
  options.position = system::File_Position::Rewind;
  return system::Open_Unit(unit, name, options) == 0 ? unit : -1;
}

}  // namespace quellix::structures
