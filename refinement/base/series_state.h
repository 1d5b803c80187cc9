// The state of a sequential series that the steps of each run read: the series' code, the
// files the user keeps, the count of files run so far and the sample-temperature file. The
// series itself runs in driver/sequential_mode.h.
#pragma once

#include <array>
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
// Set by the set-up when the temperature file holds no temperature of the run's data file (the
// pattern keeps the control file's, 0 unless it gives one); the series names such patterns.
inline bool Temperature_Not_Found = false;
// Runs of the last series that ended without their final output.
inline int Sequential_Incomplete_Runs = 0;
// Unit of the series log.
inline constexpr int Series_Log_Unit = 34;

}  // namespace tarnvale
