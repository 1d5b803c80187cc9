// The data and preference files of the maximum-entropy program: the observed structure factors
// of a pattern with their phases, written by the single-crystal cycles and by the final output.
#pragma once

#include <string>
#include <string_view>

namespace tarnvale {

// The data file of the maximum-entropy program for pattern p: created by the first phase that
// asks for it, with its header, on a free unit returned in `unit`; later phases of the pattern get
// the same unit. Returns 0, or 1 (message on the screen, unit 0) when the file cannot be opened.
int Write_MEM_Data(int phase, int pattern, int& unit);
// One reflection record of the data file, (3I4,3F14.6,A): h, k, l, the real and imaginary parts
// of F, sigma and the record's tail text (blank for powder reflections).
void Write_MEM_Record(int unit, int h, int k, int l, float real, float imaginary, float sigma,
                      std::string_view tail = {});
// Closes the data file, if one is open, and sets its count to the records written.
void Close_MEM_Data();
// The name of the data file of pattern p (<code>_dys.mem; <code>_<p>_dys.mem with several patterns).
std::string MEM_Data_Name(int pattern);
// The preference file of the maximum-entropy program for pattern p.
void Write_MEM_Preferences(int pattern);

}  // namespace tarnvale
