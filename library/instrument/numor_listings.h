// Listings of what a numor record holds: the short header listing and the full listing of a
// powder numor and of a single-crystal numor.
#pragma once

#include <string>
#include <vector>

#include "instrument/numor_records.h"

namespace quellix::instrument {

std::vector<std::string> Numor_Header_Info_Lines(const Powder_Numor_Type& num);
std::vector<std::string> Powder_Numor_Info_Lines(const Powder_Numor_Type& num);
std::vector<std::string> Numor_Info_Lines(const SXTAL_Numor_Type& num);
std::vector<std::string> SXTAL_Numor_Info_Lines(const SXTAL_Numor_Type& num);

// The same listings written to a unit (standard output when absent). The full listings write
// the frames the record's arrays hold.
void Write_Numor_Header_Info(const Powder_Numor_Type& num, const int* unit = nullptr);
void Write_Powder_Numor_Info(const Powder_Numor_Type& num, const int* unit = nullptr);
void Write_Numor_Info(const SXTAL_Numor_Type& num, const int* unit = nullptr);
void Write_SXTAL_Numor_Info(const SXTAL_Numor_Type& num, const int* unit = nullptr);

}  // namespace quellix::instrument
