// The plotter's preference file: 59 lines in a fixed order, written and read back whole.
#pragma once

#include <string>
#include <string_view>

namespace vistrell {

// The file's path for the scope ("local" or "global"): on Windows the working directory for
// "local", else Suite_Directory (or the start directory when it is blank); on Linux and macOS
// $HOME/.tvs whatever the scope (created when missing).
std::string Preferences_File_Path(std::string_view scope);

// Writes every preference; error true with "Unable to write setting file" when it cannot.
void Write_Preferences_File(bool& error, std::string& message, std::string_view scope);
// Reads the file at path; error stays true with the reason on a failure that stops the reader
// (the values read until then stay set).
void Read_Preferences_File(const std::string& path, bool& error, std::string& message);

}  // namespace vistrell
