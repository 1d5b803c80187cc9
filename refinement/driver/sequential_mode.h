// Sequential mode: one control file refined against a numbered series of data files, one run
// per file, the screen lines of the runs in the series log <code>.log, and the output files
// the user keeps copied under each data file's name.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "base/series_state.h"

namespace tarnvale {

// The options dialog of the window build (start file, data-file code, extension, first, last,
// save switches); returns false when cancelled. Without one installed a blank argument line
// cancels the series.
struct Sequential_Options {
  std::string start_file, data_code, extension;
  int first = 0, last = 0;
  std::array<bool, 6> save{};
};
using Sequential_Options_Dialog = std::function<bool(Sequential_Options& options)>;
void Set_Sequential_Options_Dialog(Sequential_Options_Dialog dialog);

// Runs the series of the argument line "code data[.ext] first last yynny [count] [-temp file]"
// (or of the dialog when the line is blank). On return the line holds what was not consumed.
void Run_Sequential_Mode(std::string& argument_line);

}  // namespace tarnvale
