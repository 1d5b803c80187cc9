// Data directories of the instrument-data module and the paths of numor files.
//
// Numors lie under one data root: R + YYC/ + instrument/ [+ sub-directory/] + six-digit numor,
// YYC being the year's last two digits and the reactor cycle (1 to 7), or in the undated
// directories "data" and "data-1". The instruments kb7, kl7, ke7, kg7, kj7 and kh7 split their
// numors into name_D/, D the second digit of the six-digit numor. Old numors may be compressed
// (".Z"): they are decoded in-process into the module's private temporary directory.
//
// Directory texts end with "/" when not blank; "\" in a given directory is read as "/".
// Instrument directories are always the instrument name in lower case.
#pragma once

#include <string>
#include <string_view>

namespace quellix::instrument {

// ---- module settings

inline std::string KVR_Data_Directory;  // data root, from KVRDATA (no default root elsewhere)
inline bool KVR_Data_Directory_Set = false;
inline std::string Temp_Directory;  // private directory (mode 0700) where decoded numors go
inline bool Temp_Directory_Set = false;
inline std::string Instrm_Data_Directory;
inline bool Instrm_Data_Directory_Set = false;
inline std::string Instrm_Geometry_Directory;  // kept for the programs
inline bool Instrm_Geometry_Directory_Set = false;
// Kept for the callers that show or set it; ".Z" numors are decoded in-process, never by a command.
inline std::string Uncompress_Command;
inline int Search_Year = 0;   // 0-99
inline int Search_Cycle = 0;  // 1-7

// The directory text as the module keeps it: trailing blanks removed, "\" turned into "/",
// "/" appended when not blank.
std::string Directory_Text(std::string_view dir);

void Set_Default_Data_Directory();
// KVR_Data_Directory from the environment variable KVRDATA; blank (not set) when it is empty.
void Set_Default_KVR_Data_Directory();
// Creates, once per process, a private directory under TMPDIR (else TEMP, TMP, else /tmp) and
// makes it Temp_Directory; Temp_Directory_Set false (error set) when it cannot be made.
void Set_Default_Temp_Directory();
void Set_KVR_Data_Directory(std::string_view dir);
void Set_Instrm_Data_Directory(const std::string* work_dir = nullptr, const std::string* instrm = nullptr,
                               const int* year = nullptr, const int* cycle = nullptr);
void Set_Instrm_Geometry_Directory(const std::string* dir = nullptr);
void Set_Uncompress_Command(std::string_view command);

// The year-cycle search: reset to this year and cycle 7, keep (reset false), or one cycle back
// (reset absent). The YYC text, blank once the search reaches year 72.
void Next_Year_Cycle(std::string& year_cycle, const bool* reset = nullptr);
// YYC of a year (any number of digits: its last two count) and a cycle.
std::string Year_Cycle_Text(int year, int cycle);
// The numor's place below the root for a directory ("data", "data-1" or a YYC): dir/instr/[sub/]N.
std::string Numor_Place(std::string_view dir, int numor, std::string_view instrm);

// Finds the numor's file; path blank when not found. A ".Z" file found in a year-cycle
// directory is decoded into Temp_Directory/N: path is that file and compressed_path the ".Z"
// file; a failed decode is reported through Err_Instrm_Data and gives blank paths.
void Build_Numor_Path(int numor, std::string_view instrm, std::string& path, const int* year = nullptr,
                      const int* cycle = nullptr, std::string* compressed_path = nullptr);

// Lines before the first "SSSSSSSSSS" marker, and lines of one frame with its marker.
void Count_Header_Frame_Lines(const std::string& file_name, int& header_lines, int& lines_per_frame);

}  // namespace quellix::instrument
