// What the CIF converter is asked to do: the structure files (one given alone, or listed in a
// buffer file), the pattern rows of a .felvar command file, the name of the control file to
// write, and the check that every file named can be read before anything is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace felvarin {

// Structure-file kinds by extension (any case): .cif, .xtd, .res or .ins (SHELX), .pcr; a
// buffer file .buf lists structure files, one name a line.
enum class Input_Kind { Unknown, Cif, Xtd, Shelx, Pcr, Buffer };
Input_Kind Kind_Of(std::string_view file_name);

// One pattern row of the command file: "IRF_FILE: name type job" and
// "DAT_FILE: name instrument integrated".
struct Pattern_Row {
  std::string Irf_File;
  int Irf_Type = 0;
  int Job = 0;  // 0 X-rays, 1 constant-wavelength neutrons, -1 time of flight
  std::string Dat_File;
  int Instrument = 0;
  int Integrated = 0;  // 1 integrated intensities, 0 a profile
};

struct Request {
  std::string Input_File;                    // the structure or buffer file the run is named after
  std::vector<std::string> Structure_Files;  // one phase each, in order
  std::vector<Pattern_Row> Patterns;         // empty: one pattern of the defaults
  std::string Output_File;                   // the control file to write
};

// Builds the request from the program's one argument and, for "-file", the command file. On
// failure returns false with the reason in `error`.
bool Build_Request(const std::vector<std::string>& arguments, Request& request, std::string& error);

// The command file: line 1 the buffer or structure file, then "NPATT n" and per pattern its
// IRF_FILE and DAT_FILE lines (lines starting with "!" are comments).
bool Read_Command_File(const std::string& path, Request& request, std::string& error);

// The structure files of a buffer file, one name a line (blank lines skipped).
bool Read_Buffer_File(const std::string& path, std::vector<std::string>& names, std::string& error);

// The control file named after the input: the text up to the last "." of the file name (not of
// its directory) followed by ".pcr", or "_new.pcr" when the input is itself a control file
// (extension "pcr" exactly); a name without an extension gets ".pcr".
std::string Output_Name(std::string_view input_file);

// Every structure and pattern file of the request that cannot be opened for reading, with the
// reason ("missing" or "unreadable"), in request order; empty when all can be read.
std::vector<std::string> Unreadable_Files(const Request& request);

}  // namespace felvarin
