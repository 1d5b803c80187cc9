// The state of a sequential series that the steps of each run read: the series' code, the
// files the user keeps, the count of files run so far and the sample-temperature file. The
// series itself runs in driver/sequential_mode.h.
#pragma once

#include <array>
#include <string>

namespace tarnvale {

struct Series_State_Type {
  // Code of the series: the data-file name without number and extension.
  std::string Data_File_Base;
  // 1 profile, 2 reflection files, 3 microstructure/strain/size files, 4 distance files of each
  // phase, 5 calculated patterns (entry 0 unused).
  std::array<bool, 6> Save_Switches{};
  // Files run so far in the series, from the starting value of the argument line.
  int Processed_File_Count = 0;
  bool Save_Calc_Files = false;
  bool Temperature_File_Given = false;
  std::string Temperature_File;
  // Set by the set-up when the temperature file holds no temperature of the run's data file (the
  // pattern keeps the control file's, 0 unless it gives one); the series names such patterns.
  bool Temperature_Not_Found = false;
  // Runs of the last series that ended without their final output.
  int Sequential_Incomplete_Runs = 0;
};

inline Series_State_Type Series_State;

// Unit of the series log.
inline constexpr int Series_Log_Unit = 34;

}  // namespace tarnvale
