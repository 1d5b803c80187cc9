// Fixed units of the run's files, as the run file catalogue (run_files.cpp) opens them.
#pragma once

namespace tarnvale {

inline constexpr int Control_Unit = 1;             // control file ".pcr" (or the refined ".new"), read
inline constexpr int Rpa_Unit = 2;                 // results file, the run code with ".rpa"
inline constexpr int Symmetry_Unit = 3;            // symmetry file ".sym"
inline constexpr int Data_Unit = 4;                // observed data file of a pattern
inline constexpr int Listing_Unit = 7;             // run listing ".out"
inline constexpr int Summary_Unit = 8;             // summary ".sum"
inline constexpr int Fourier_Unit = 9;             // reflections for Fourier maps ".fou" (".msf": magnetic)
inline constexpr int Reflection_File_Unit = 10;    // reflection file ".hkl" written per pattern
inline constexpr int Saved_Reflections_Unit = 11;  // reflections of every run ".sav", appended
inline constexpr int Background_Unit = 12;         // background points ".bac" of a pattern
inline constexpr int IRF_Unit = 13;                // instrumental resolution file of a pattern
inline constexpr int Simulated_Unit = 14;          // simulated pattern ".sim"
inline constexpr int Reflection_Input_Unit = 15;   // reflections read for a phase ".hkl", ".int"
inline constexpr int Phase_Reflection_Unit = 16;   // reflection list of a phase in a pattern
inline constexpr int Prf_Unit = 17;                // profile plot file ".prf"
inline constexpr int Structure_Plot_Unit = 18;     // structure plot of a phase ".sch"
inline constexpr int New_Control_Unit = 19;        // refined control file ".new", written
inline constexpr int Program_Input_Unit = 21;      // input of another program: SHELX ".ins", or the ".inp" of a pattern
inline constexpr int Atom_File_Unit = 22;          // atoms of a phase ".atm"
inline constexpr int Phase_Profile_Unit = 23;      // profile of a phase in a pattern ".sub"
inline constexpr int Numerical_Profile_Unit = 24;  // numerical profile ".shp" (or "global.shp")
inline constexpr int Correction_Unit = 25;         // corrections of the points ".cor"
inline constexpr int Cluster_Unit = 26;            // cluster intensities of a phase "_cltr.int"
inline constexpr int Microstructure_Unit = 29;     // microstructure file ".mic" of a phase
inline constexpr int Domain_Contributions_Unit = 30;  // magnetic-domain contributions "_mdom.hkl"
inline constexpr int Superflip_Unit = 31;             // charge-flipping input ".spf"
inline constexpr int EDMA_Unit = 32;                  // "edma.input"
inline constexpr int Sequential_Unit = 35;            // results of a sequential run ".seq"
inline constexpr int Grace_Unit = 36;                 // Grace project of a pattern ".agr"
inline constexpr int Difference_Plot_Unit = 37;       // difference against a reference pattern "_dif.pgf"
inline constexpr int Anomalous_Plot_Unit = 38;        // anomalous difference of a pattern "_ano.dat"
inline constexpr int Header_Probe_Unit = 73;          // the head of a control file, read before the run

// The unit of the ".orx" scene file of a phase, and that of its ".ort" orientation listing.
constexpr int ORX_Unit(int phase) { return 130 + phase; }
constexpr int Orientation_Unit(int phase) { return 139 + phase; }

}  // namespace tarnvale
