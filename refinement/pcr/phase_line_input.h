// What the phase readers add to the line access of the control-file readers (pcr_lines.h): a
// data line fetched without reading it, a text checked in place, lines read whole and padded,
// comment skipping, further message lines, reflection-file look-ups and message numbers.
#pragma once

#include <string>
#include <string_view>

#include "base/step_status.h"
#include "pcr/pcr_lines.h"
#include "strings/findfmt.h"

namespace tarnvale {

// Length of a control-file line as the readers hold it.
inline constexpr std::size_t PCR_Line_Length = 512;

// Fetches the next data line into PCR_Decoder.Line and checks it against the pattern, without reading
// its fields; false when the decoder rejected it (its code and message lines stand).
[[nodiscard]] bool Fetch_Data_Line(std::string_view pattern);
// Checks a text already in hand against the pattern without reading from the file (the text
// becomes PCR_Decoder.Line); the line count is left as it was.
[[nodiscard]] bool Check_Data_Text(std::string_view text, std::string_view pattern);

// Reads the next line whole, blank-padded to PCR_Line_Length; neither counted nor echoed.
[[nodiscard]] bool Read_Whole_Line(std::string& line);
// Reads lines whole until one that holds data: blank lines and lines whose first non-blank
// character is "!" or "#" are passed over, as the line decoder does; every line read is kept
// (counted, and echoed unless echo is false).
[[nodiscard]] bool Read_Next_Noncomment_Line(std::string& line, bool echo = true);

// The reader's own failure: the message list replaced by one line (or two), the code set.
void Set_Reader_Error(std::string_view message, int code = 100);
void Set_Reader_Error(std::string_view first, std::string_view second, int code = 100);
void Set_Reader_Error(std::string_view first, std::string_view second, std::string_view third, int code = 100);
// A further message line below those present, with the code set.
void Add_Reader_Error_Line(std::string_view message, int code = 100);
// The decoder's line " => Please check your input file at line: " for the current line, or for
// the line given.
std::string Check_Line_Message();
std::string Check_Line_Message(int line);

// Reads into line the line after the "Phase No.:" line of the given phase in a reflection file
// (empty when the file ends there); the file is closed again. Run_Error: the file cannot be
// opened or has no such phase; Run_Error_Message names the file and what was being checked
// ("space group", "cell parameters"), and the control-file reader stops with it.
[[nodiscard]] Step_Status Reflection_File_Phase_Line(const std::string& file, int phase_number,
                                                     std::string_view checking, std::string& line);

// An integer right-aligned in the columns of an I descriptor ("(i3)"); wider numbers in full.
std::string Int_Text(long long value, int columns);
// A real as a G12.5 descriptor writes it, without its blanks ("0.50000E-01", "1000.0").
std::string Real_Text(float value);

// The number of blank-separated fields of a line.
int Field_Count(std::string_view line);

inline bool Reading_Failed() { return quellix::strings::FindFMT_Error_Code != 0; }

}  // namespace tarnvale
