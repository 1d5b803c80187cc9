// Fixed units of the run's main files, as the run file catalogue (run_files.cpp) opens them.
#pragma once

namespace tarnvale {

inline constexpr int Rpa_Unit = 2;               // results file, the run code with ".rpa"
inline constexpr int Symmetry_Unit = 3;          // symmetry file ".sym"
inline constexpr int Data_Unit = 4;              // observed data file of a pattern
inline constexpr int Listing_Unit = 7;           // run listing ".out"
inline constexpr int Summary_Unit = 8;           // summary ".sum"
inline constexpr int Reflection_File_Unit = 10;  // reflection file ".hkl" written per pattern
inline constexpr int Prf_Unit = 17;              // profile plot file ".prf"

}  // namespace tarnvale
