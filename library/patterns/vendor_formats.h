// Readers of the vendors' and programs' pattern files: GSAS raw data, CIF powder patterns,
// Socabim UXD, PANalytical CSV, UDF, XRDML and JCP exports.
//
// Each takes a unit open at the start of the file and the record to fill; the unit stays open.
// No header count makes a reader allocate more points than the file can hold.
#pragma once

#include <optional>
#include <string_view>

#include "patterns/diffraction_pattern.h"

namespace quellix::patterns {

// One bank of a GSAS raw file. Without an option: constant-wavelength data of bank 1
// (coefficients in hundredths of a degree); with an option "TOF" + bank digit: time-of-flight
// data of that bank.
void Read_Pattern_GSAS(int unit, Diffraction_Pattern& pattern, std::optional<std::string_view> option = std::nullopt);

void Read_Pattern_CIF(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_Socabim(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_CSV(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_UDF(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_XRDML(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_JCP(int unit, Diffraction_Pattern& pattern);

}  // namespace quellix::patterns
