// The run file catalogue: every file of a run opened by option number on its fixed unit, under
// names built from the file code, the pattern's data-file name, the pattern suffix and the
// phase tag, with the fallbacks and failure messages of each option.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnvale {

// Set by option 1000 and kept for the rest of the process: per-pattern names carry "_" and the
// pattern number.
inline bool Pattern_Suffix_On = false;
// "_n" of the last call (plain digits), "_" alone for n below 1, empty while the suffix is off.
inline std::string Pattern_Suffix;
// True once option 6 has tried a reflection-file name other than its first.
inline bool Alt_Reflection_Name = false;
// Unit of the file being opened.
inline int Open_Unit = 0;

// The tag of phase p (1..16): "1" to "16".
std::string Phase_Tag(int phase);
// The name of the reflection file a profile-matching phase writes for pattern n (option 10): the
// run's code, or "hkl_out" when the reflections were read from a file of another name, then the
// phase number, the pattern suffix of a run of several patterns and ".hkl".
std::string Phase_Reflection_File_Name(int n, int phase);

// Opens a run file by option (see the catalogue in run_files.cpp); on failure Run_Error is set
// with its message and Open_File_Names(0) holds the last name tried. Options 1 and -1 always
// open an existing control file ("old").
void Open_Run_File(int option, int n = 0, int phase = 1, std::optional<std::string_view> kind = std::nullopt);

// The generic failure report: " => Error opening file: " + the name + " Unit:" + the unit.
void Report_Open_Error(int unit);

}  // namespace tarnvale
