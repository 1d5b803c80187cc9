// Sequential mode: one control file refined against a numbered series of data files, one run
// per file, the screen lines of the runs in the series log <code>.log, and the output files
// the user keeps copied under each data file's name.
#pragma once

#include <array>
#include <functional>
#include <string>

namespace tarnvale {

// Code of the series: the data-file name without number and extension.
inline std::string Data_File_Base;
// 1 profile, 2 reflection files, 3 microstructure/strain/size files, 4 distance files of each
// phase, 5 calculated patterns (entry 0 unused).
inline std::array<bool, 6> Save_Switches{};
// Files run so far in the series, from the starting value of the argument line.
inline int Processed_File_Count = 0;
inline bool Save_Calc_Files = false;
inline bool Temperature_File_Given = false;
inline std::string Temperature_File;
// Runs of the last series that ended without their final output.
inline int Sequential_Incomplete_Runs = 0;
// Unit of the series log.
inline constexpr int Series_Log_Unit = 34;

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
