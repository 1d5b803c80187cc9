// "Open KVR Instrument + Numors": dialog 182 (instrument, data folder, numor range, compressed,
// and the retrieval program's instruction file) and the command that loads the range.
#pragma once

#include <string>

namespace vistrell {

inline constexpr int Numor_Range_Dialog = 182;

// Dialog 182 with its own event loop (the two Browse buttons act while it is open). Results:
// a blank instrument after Cancel; first 999999 and last 0 when nothing was read.
void Select_Instrument_Numors(std::string& instrument, std::string& directory, int& first, int& last, bool& compressed,
                              bool& only_instruction_file);

// Command 40211: the numors of the chosen range replace the loaded profiles, then the plot is
// rebuilt.
void Open_Instrument_Numors();

// Registers dialog 182 and command 40211.
void Register_Numor_Range_Commands();

}  // namespace vistrell
