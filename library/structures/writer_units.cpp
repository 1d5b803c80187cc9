/*
 * Opens a file for overwriting on a unit picked to avoid clashes, then writes lines there and
 * closes it. The unit returned by the first function is handed to the second, which ends its use.
 */
#include "structures/writer_units.h"

#include <string>

#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/units.h"

namespace quellix::structures {

namespace {
// Highest unit number the unit layer accepts.
constexpr int Last_Unit = 9999;
constexpr int Default_Writer_Unit = 61;
}  // namespace

int Open_Writer_Unit(std::string_view file_name, int* status) {
  const std::string name(strings::Trim_Right(file_name));
  int unit = -1;
  for (int u = 1; u <= Last_Unit && unit < 0; ++u) {
    // The standard units are passed over, so the search cannot close them.
    if (u == system::Standard_Input_Unit || u == system::Standard_Output_Unit) continue;
    if (system::Is_Unit_Connected(u) && system::Unit_File_Name(u) == name) unit = u;
  }
  if (unit >= 0) {
    // Closing frees the number, which is then reused for the same file.
    system::Close_Unit(unit);
  } else if (!system::Is_Unit_Connected(Default_Writer_Unit)) {
    unit = Default_Writer_Unit;
  } else {
    strings::Get_Free_Logical_Unit(unit);
  }
  system::Open_Options options;
  options.status = system::File_Status::Unknown;
  options.action = system::File_Action::Write;
  options.position = system::File_Position::Rewind;
  const int io = unit > 0 ? system::Open_Unit(unit, name, options) : system::IO_Bad_Unit;
  if (status) *status = io;
  return io == 0 ? unit : -1;
}

int Write_Lines_And_Close(int unit, const std::vector<std::string>& lines) {
  int status = 0;
  for (const std::string& line : lines) {
    status = system::Write_Record(unit, line);
    if (status != 0) break;
  }
  // The unit is closed even after a failed write, and the write's status takes precedence over
  // that of the close.
  const int closed = system::Close_Unit(unit);
  return status != 0 ? status : closed;
}

}  // namespace quellix::structures
