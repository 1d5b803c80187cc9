// The instrument description file: a keyword text file read into the current instrument.
//
// A line counts to its 120th character; blank lines and lines starting with "!" or "#" are
// skipped; the keyword (any case) is the text before the first blank, the value the rest.
// Numbers are free-format (blanks or commas between them). The blocks UBMAT, ANG_LIMITS,
// DISP_LIMITS and DET_ALPHAS continue on the following lines, one record per line or more.
#pragma once

#include <string>

namespace quellix::instrument {

// Reads the file into Current_Instrm and forms Current_Orientation when it holds a UB. A file
// that cannot be opened or read to its end leaves the instrument and the orientation as they
// were, with the error "Error opening the file: " or "Error in file: " + name + what failed.
void Read_Current_Instrm(const std::string& file_name);

}  // namespace quellix::instrument
