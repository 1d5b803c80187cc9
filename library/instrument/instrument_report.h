// The current instrument back into text: the instrument file that Read_Current_Instrm reads
// back, or the listing of the instrument and its orientation; and the update in place of an
// instrument file's UB matrix and wavelength.
#pragma once

#include <string>
#include <vector>

#include "math/small_types.h"

namespace quellix::instrument {

// The lines of the instrument file (as_file) or of the listing of Current_Instrm and
// Current_Orientation. The file holds the UB without its setting (the reader applies the
// setting), the band of a Laue instrument as WAVE_LIMITS, and every pixel efficiency (twelve
// a line), so that it reads back to the same instrument.
std::vector<std::string> Current_Instrm_Report_Lines(bool as_file);
// Writes them to the unit (standard output when absent); reports nothing.
void Report_Current_Instrm(const int* unit = nullptr, bool as_file = false);

// Replaces the WAVE value and the three lines after UBMAT of an instrument file (a copy of the
// old file kept as file + ".bak") and makes S x UB the current orientation. Lines are kept
// whole. A file without a WAVE line or a UBMAT line followed by three lines is not rewritten.
void Rewrite_Instrm_File_UB(const std::string& file_name, const Mat3f& ub, float wave);

}  // namespace quellix::instrument
