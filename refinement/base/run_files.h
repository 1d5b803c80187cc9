// The run file catalogue: every file of a run opened by its option (run_file::Option) on its
// fixed unit, under names built from the file code, the pattern's data-file name, the pattern
// suffix and the phase tag, with the fallbacks and failure messages of each option.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnvale {

namespace run_file {

// The options of the catalogue, named by the file each opens (the unit is in run_units.h).
enum Option : int {
  Refined_Control = -1,     // the refined control file ".new", read
  Control = 1,              // the control file ".pcr", read
  Listing = 2,              // the listing ".out" and the summary ".sum"
  Symmetry = 3,             // ".sym"
  Rpa = 4,                  // the results ".rpa", appended
  Data = 5,                 // the observed data of pattern n, with the extensions tried in turn
  Reflection_Input = 6,     // the reflections read for a phase: ".hkl", ".int" or the data file's
  Fourier = 7,              // ".fou", or ".msf" when a kind is given
  Reflections = 8,          // the reflection file ".hkl" of a pattern, written
  Saved_Reflections = 9,    // ".sav", appended
  Phase_Reflections = 10,   // the reflection file of a profile-matching phase (Phase_Reflection_File_Name)
  Prf = 11,                 // the profile plot file ".prf" (of a phase -phase, for phase below -1)
  Background = 12,          // the background points ".bac", read
  Background_Update = -12,  // the same, read and written
  IRF = 13,                 // the instrumental resolution file of pattern n
  Simulated = 14,           // the simulated pattern ".sim"
  Structure_Plot = 15,      // ".sch" of a phase
  New_Control = 16,         // the refined control file ".new", written
  Program_Input = 17,       // the input of another program: SHELX ".ins", or the ".inp" of pattern n
  Atom_File = 18,           // ".atm" of a phase
  Phase_Profile = 19,       // ".sub", the profile of a phase in a pattern
  Numerical_Profile = 20,   // ".shp", else "global.shp"
  Corrections = 21,         // ".cor" of a pattern, else "cor" + suffix + ".cor"
  Cluster = 22,             // "_cltr.int" of a phase
  Microstructure = 24,      // ".mic" of a phase in a pattern
  Superflip = 25,           // the charge-flipping input ".spf"
  EDMA = 26,                // "edma.input"
  Grace = 27,               // the Grace project ".agr" of a pattern
  Difference_Plot = 28,     // "_dif.pgf" of a pattern
  Anomalous_Plot = 29,      // "_ano.dat" of a pattern
  Pattern_Suffix = 1000,    // opens nothing: per-pattern names carry the pattern suffix from now on
};

}  // namespace run_file

// The suffix of the per-pattern names.
struct Pattern_Names_Type {
  // Set by run_file::Pattern_Suffix and kept for the rest of the process: per-pattern names carry
  // "_" and the pattern number.
  bool Suffix_On = false;
  // "_n" of the last call (plain digits), "_" alone for n below 1, empty while the suffix is off.
  std::string Suffix;
};
inline Pattern_Names_Type Pattern_Names;
// True once run_file::Reflection_Input has tried a reflection-file name other than its first.
inline bool Alt_Reflection_Name = false;
// Unit of the file being opened.
inline int Open_Unit = 0;

// The tag of phase p (1..16): "1" to "16".
std::string Phase_Tag(int phase);
// The name of the reflection file a profile-matching phase writes for pattern n (run_file::Phase_Reflections): the
// run's code, or "hkl_out" when the reflections were read from a file of another name, then the
// phase number, the pattern suffix of a run of several patterns and ".hkl".
std::string Phase_Reflection_File_Name(int n, int phase);

// Opens a run file by option (see the catalogue in run_files.cpp); on failure Run_Error is set
// with its message and Shell_Files.Open_Names(0) holds the last name tried. run_file::Control and
// run_file::Refined_Control always open an existing control file ("old").
void Open_Run_File(int option, int n = 0, int phase = 1, std::optional<std::string_view> kind = std::nullopt);

// The generic failure report: " => Error opening file: " + the name + " Unit:" + the unit.
void Report_Open_Error(int unit);

}  // namespace tarnvale
