// Powder numor files: the readers of the instruments KA7, KB7, KC7, KD7 and KL7 and the entry
// point that picks one by the instrument name.
//
// Each reader loads the file's lines, checks the file's layout (block counts or the instrument
// name of its first A block), reads the header values at their fixed positions in the R, A, F
// and I blocks and, unless only the header is asked for, the counts of every frame. Frame times
// and angles are held in the files in thousandths. A failure (also one of a block the reader
// needs) sets Err_Instrm_Data and ends the reader; what was stored before stays.
#pragma once

#include <string>
#include <string_view>

#include "instrument/numor_records.h"

namespace quellix::instrument {

// True while an entry point runs for the header only: the readers then leave out the counts.
inline bool Numor_Header_Only = false;

// Largest number of cells of a frame array a reader allocates from a file's counts.
inline constexpr long long Max_Numor_Array_Cells = 1ll << 24;

void Read_Numor_KA7(const std::string& filename, Powder_Numor_Type& num);
void Read_Numor_KB7(const std::string& filename, Powder_Numor_Type& num);
void Read_Numor_KC7(const std::string& filename, Powder_Numor_Type& num);
void Read_Numor_KD7(const std::string& filename, Powder_Numor_Type& num);
void Read_Numor_KL7(const std::string& filename, Powder_Numor_Type& num);

// Resets num, then reads the file with the reader of the instrument (its first four
// characters, any case). A blank name reads nothing and sets no error; a ".Z" file is
// refused; an instrument without a reader is an error.
void Read_Powder_Numor(const std::string& filename, const std::string& instrument, Powder_Numor_Type& num,
                       const bool* header_only = nullptr);

}  // namespace quellix::instrument
