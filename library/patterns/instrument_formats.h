// Readers of the constant-step instrument formats with fixed layouts: formats 1 (old KA7),
// 3 (KB7, KL7), 4 (NLS), 5 (PB5), 6 (KA7, KC7, PA5, PC5), 8 (DMC, HRPT) and 11 (counts with a
// counting time per point).
//
// Each takes a unit open at the start of the file and the record to fill; the unit is left open.
// A step that is not positive, and a point count the file cannot hold, are refused before any
// array is allocated.
#pragma once

#include "patterns/diffraction_pattern.h"

namespace quellix::patterns {

void Read_Pattern_KB7(int unit, Diffraction_Pattern& pattern);            // format 3
void Read_Pattern_NLS(int unit, Diffraction_Pattern& pattern);            // format 4
void Read_Pattern_PB5(int unit, Diffraction_Pattern& pattern);            // format 5
void Read_Pattern_KA7(int unit, Diffraction_Pattern& pattern);            // format 6
void Read_Pattern_KA7_Old(int unit, Diffraction_Pattern& pattern);        // format 1
void Read_Pattern_DMC(int unit, Diffraction_Pattern& pattern);            // format 8
void Read_Pattern_Time_Variable(int unit, Diffraction_Pattern& pattern);  // format 11

}  // namespace quellix::patterns
