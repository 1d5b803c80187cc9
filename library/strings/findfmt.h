// FindFMT: the free-format line decoder through which positional input lines are read.
//
// A caller names the fields it expects on the next line in a pattern ("iiiifff": four integers,
// then three reals; a digit 1-9 or a letter A-E is a text field of up to 1-9 or 10-14
// characters). FindFMT fetches the line, finds where every field really lies (fields of any
// width, separated by blanks or TABs) and builds a Fortran format text that reads exactly that
// line, such as "(i2,f4.0,tr2,a2,i3)". It converts no value itself.
//
// Columns and cursors below are 1-based columns of the line, pattern or format text, as a user
// sees them under the caret (0 means "before the first character"). The caller's line and
// format text are fixed buffers: their size() is their declared length, kept on return.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace quellix::strings {

// Length of a decoder message line, and the number of lines the block holds.
inline constexpr std::size_t FindFMT_Message_Length = 132;
inline constexpr int FindFMT_Message_Capacity = 5;

// The message lines of the last fault; the caller prints Lines[0 .. Count-1]. Lines are kept
// without trailing blanks and never longer than FindFMT_Message_Length.
struct FindFMT_Messages_Type {
  int Count = 0;
  std::array<std::string, FindFMT_Message_Capacity> Lines;
};

// The decoder's state (FindFMT_State), shared by every reader of positional input:
// 0 no fault; -1 end of file; -100 - s a read failure with the unit's status s; 1 to 12 a fault
// of the line or pattern. Callers store codes of their own here too (100, -2, ...).
inline int FindFMT_Error_Code = 0;
// The number of the line of the current file the decoder is at (comment and blank lines count).
inline int FindFMT_Line_Number = 0;
inline FindFMT_Messages_Type FindFMT_Messages;

// Field kinds of a pattern letter: integer, real, or 48 + k for a text field of k characters.
inline constexpr int FindFMT_Integer_Field = -1;
inline constexpr int FindFMT_Real_Field = -2;
inline constexpr int FindFMT_Character_Base = 48;

// Starts a new file: line number set, message block emptied; the error code is not touched.
void Reset_FindFMT_State(int line_number = 0);
// Counts n lines that the caller read past the decoder.
void Add_FindFMT_Lines(int n);

// Fetches the next data line from `unit` (unit <= 0: decodes the caller's line as it stands),
// checks it against `pattern` and leaves in format_text the format that reads it. Comment lines
// ("!" or "#" first) and blank lines of a file are skipped and counted; every line read is
// echoed to echo_unit when it is positive. The outcome is in FindFMT_Error_Code.
void FindFMT(int unit, std::string& line, std::string_view pattern, std::string& format_text, int echo_unit = 0);

// The next data line of a unit read as FindFMT reads it with one real field per value ("fff" for
// three), and the fields then read by the format FindFMT makes: the same line, values, error
// code, line number and messages. A line that begins with plain decimal numbers separated by
// blanks is read directly, without the format. Returns 0 or the status of the reading of the
// values; the outcome of the decoding is in FindFMT_Error_Code (-1 at the end of the unit).
int Read_FindFMT_Reals(int unit, std::string& line, std::span<float> values);

// Appends one descriptor and its "," after format column `format_cursor` (kind -1 or -2 with
// width W; kind 48 + j with width b, the blanks before the j characters); fault 9 when the
// format text is full.
void Append_Format_Field(int kind, int width, int& format_cursor, std::string& format_text);
// Steps the pattern cursor to the next letter (of an upper-case pattern of n letters) and gives
// its kind: 0 past the end, fault 6 (kind 0) for a letter outside the table.
void Get_Field_Kind(int& kind, std::string_view pattern, int& pattern_cursor, int n);
// Scans the number field after column `cursor` of a line of trimmed length L: width W (leading
// blanks included) and the cursor on its last character, or a fault. A TAB that opens the field
// is turned into a blank in the line.
void Scan_Number_Field(int kind, std::string& line, int L, int& cursor, int& width);
// Scans a text field of kind 48 + k after column `cursor`: `blanks` before it and, in kind,
// 48 + j for the j characters found; or a fault.
void Scan_Character_Field(int& kind, std::string_view line, int L, int& cursor, int& blanks);

// Fills the message block from FindFMT_Error_Code: what is wrong, the line, and a caret under
// column `cursor` (no caret for a cursor of 0). Codes 0 and -1 leave the block alone.
void Report_FindFMT_Error(std::string_view line, int cursor);

}  // namespace quellix::strings
