// Loading pattern data files into the loaded profiles: the format from the extension or asked,
// every name of a selection read by the pattern module (ISIS files bank by bank), checked and
// put into the recent-file list.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrell {

// Mode names by format code 1..15 (entry 0 unused).
inline constexpr std::array<const char*, 16> Pattern_Format_Names{
    "",        "FreeFormat", "KB7",  "NLS",     "PB5",         "KA7",          "KA7OLD", "DMC",
    "SOCABIM", "XYSIGMA",    "GSAS", "GSASTOF", "PANALYTICAL", "TIMEVARIABLE", "ISIS",   "CIF"};

// The format code an extension (".xy", any case) decides by itself; 0 when the user is asked.
int Format_Code_For_Extension(std::string_view extension);

// The format an ISIS or GSAS file suggests, for the format dialog to start on: 14 for ".isis";
// for ".gsa" or ".gss" 10 (constant wavelength), or time of flight when the file holds more than
// one bank or its first bank's bins are not constant steps: 14 (the banks read as an ISIS file's)
// for GSAS's x-y-sigma layout (FXYE), 11 for the others; 0 for any other file.
int Format_Code_Suggested_By(const std::string& path);

// The window's choosers: the files (one path, or the directory and the names each after a NUL;
// false when cancelled) and the format dialog 104, which starts on the code it is given when
// that is 1 to 15, else on the last format used (false when cancelled).
struct Data_Load_Dialogs {
  std::function<bool(std::string& names)> choose_files;
  std::function<bool(int& code)> choose_format;
};
Data_Load_Dialogs& Data_Dialogs();

// A chooser's answer split into the directory and the file names: "dir\0a\0b" (several files,
// empty names skipped) or one path, cut at its last separator (no directory when it has none).
struct Chosen_Files {
  std::string directory;
  std::vector<std::string> names;
};
Chosen_Files Split_Chosen_Files(std::string_view answer, char separator);

// Loads the named file(s); blank: the files are chosen. Errors are shown in error boxes.
void Load_Data_File(std::string_view names);

// The number of detector cells of a raw data file by its name: 50; 70 for ".pe5"; 20 for
// ".pa5o" (tested last).
int Raw_Data_Cell_Count(std::string_view name);
// Loads a raw multi-detector file (one profile per detector); with correct_efficiency the
// counts are divided by the detectors' efficiencies (the option stays set). Every profile of
// the file is dropped when the reader fails or the x-space check refuses one of them.
void Open_Raw_Data_File(std::string_view name, bool correct_efficiency);

}  // namespace vistrell
