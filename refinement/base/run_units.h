// Fixed units of the run's main files, as the run file catalogue (run_files.cpp) opens them.
#pragma once

namespace tarnvale {

inline constexpr int Rpa_Unit = 2;                // results file, the run code with ".rpa"
inline constexpr int Symmetry_Unit = 3;           // symmetry file ".sym"
inline constexpr int Data_Unit = 4;               // observed data file of a pattern
inline constexpr int Listing_Unit = 7;            // run listing ".out"
inline constexpr int Summary_Unit = 8;            // summary ".sum"
inline constexpr int Reflection_File_Unit = 10;   // reflection file ".hkl" written per pattern
inline constexpr int Background_Unit = 12;        // background points ".bac" of a pattern
inline constexpr int Phase_Reflection_Unit = 16;  // reflection list of a phase in a pattern
inline constexpr int Prf_Unit = 17;               // profile plot file ".prf"
inline constexpr int Microstructure_Unit = 29;    // microstructure file ".mic" of a phase
inline constexpr int Sequential_Unit = 35;        // results of a sequential run ".seq"

}  // namespace tarnvale
