// Pelgrin's result files: the pairs list of a phase, the calculated G(r) and the profile file.
#pragma once

#include <string>
#include <string_view>

#include "pdf_model.h"

namespace pelgrin {

// The pair kinds of the last calculation of the phase with their distances, widths and
// multiplicities (from the histogram of the computation), into the phase's pairs file or `name`.
void Write_Pairs_List(int i_pattern, int i_phase, std::string_view name = {});
// The calculated G(r) of the pattern as an XYDATA file; without a name, Pdf_File less its last
// extension + "_gr.dat".
void Write_Calculated_PDF(const PDF_Pattern_Type* pattern, std::string_view name = {}, std::string_view title = {});
// The observed-calculated profile file; ".prf" is appended to a name that does not hold it.
void Write_PDF_Profile_File(const PDF_Pattern_Type& pattern, std::string_view name);

// A file name without its own extension: the path's directories are kept whole.
std::string Without_Extension(std::string_view name);

}  // namespace pelgrin
