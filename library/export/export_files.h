// Opening and closing the output file of an export on a free unit. Internal to the exports.
#pragma once

#include <string>
#include <string_view>

namespace quellix::exports::detail {

// The file code without trailing blanks followed by the extension.
std::string Export_File_Name(std::string_view filecode, std::string_view extension);

// Opens the file, replacing an existing one, on the first free unit; returns the unit, or -1
// with the export error "Error opening the file: " and the name.
int Open_Export_File(const std::string& name, bool formatted);

// Closes the unit; when the writes failed (or the close does) sets the export error
// "Error writing the file: " and the name and returns false.
bool Close_Export_File(int unit, const std::string& name, bool written);

}  // namespace quellix::exports::detail
