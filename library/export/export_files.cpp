// Output files of the exports: a unit obtained afresh for every call, replaced if it exists.
#include "export/export_files.h"

#include "export/export_error.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/units.h"

namespace quellix::exports::detail {

// The extension is appended as it stands and must bring its own dot: "map  " and ".grd" give
// "map.grd".
std::string Export_File_Name(std::string_view filecode, std::string_view extension) {
  std::string name(strings::Trim_Right(filecode));
  name += extension;
  return name;
}

// Returns -1 with the export error set on failure; otherwise the caller owns the unit and ends
// with Close_Export_File.
int Open_Export_File(const std::string& name, bool formatted) {
  int unit = -1;
  strings::Get_Free_Logical_Unit(unit);
  system::Open_Options options;
  options.status = system::File_Status::Replace;
  options.action = system::File_Action::Write;
  options.form = formatted ? system::File_Form::Formatted : system::File_Form::Unformatted;
  // A negative unit means none was free, and testing it first keeps it away from Open_Unit.
  if (unit < 0 || system::Open_Unit(unit, name, options) != 0) {
    Set_Export_Error("Error opening the file: " + name);
    return -1;
  }
  return unit;
}

bool Close_Export_File(int unit, const std::string& name, bool written) {
  // Closing comes before the test of written, so the unit is released even after a failed write.
  const bool closed = system::Close_Unit(unit) == 0;
  if (!written || !closed) {
    Set_Export_Error("Error writing the file: " + name);
    return false;
  }
  return true;
}

}  // namespace quellix::exports::detail
