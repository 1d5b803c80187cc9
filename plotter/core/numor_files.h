// Numors of the institute's powder instruments into the loaded profiles, headless part: the
// instrument from a folder path, the file names of a numor range, the in-process decoding of
// ".Z" numors into the library's private temporary directory, and each numor as a profile.
#include <string>
#include <string_view>
#include <vector>

#pragma once

namespace vistrell {

// The instrument named by a folder path: the component after "data", "data-1..." or a cycle
// number of three digits (its first four characters); blank when there is none.
std::string Instrument_From_Path(std::string_view path);

// The file name of numor n: six digits, with ".Z" when compressed.
std::string Numor_File_Name(int numor, bool compressed);

// Reads the numor files (full paths) of the instrument into the profile list, which they
// replace. A ".Z" file is decoded in-process into a private temporary file (a failed decode
// is reported). A read error ends the load with its box (the profiles read so far stay); a
// numor that fails a check is dropped. bare_names: the profile and recent-file names are the
// file names without ".Z" (else the full paths).
void Load_Numor_Files(const std::vector<std::string>& paths, std::string_view instrument, bool bare_names);

// The numors first..last of the data directory; an inverted or empty range loads nothing and
// keeps the loaded profiles.
void Load_Numor_Range(std::string_view directory, std::string_view instrument, int first, int last, bool compressed);

// Lists the headers of the numor files (powder KA7, KB7, KC7, KD7, KL7; single-crystal KE7, KJ7)
// into the listing file; false after the box of a read error or of an instrument that cannot be
// read (the listing then holds what was written before).
bool Write_Numor_Headers(const std::vector<std::string>& paths, std::string_view instrument,
                         const std::string& listing);

}  // namespace vistrell
