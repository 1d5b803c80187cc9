// Lines of a C++ input stream read as the units read their records: no line beyond the record
// limit is taken into memory, so a file without line ends or a device that never ends is
// refused at its first line instead of growing without end.
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace quellix::system {

// Reads the next line of `in` without its end of line (a trailing carriage return dropped).
// Returns 0, IO_End_Of_File at the end of the stream, or IO_Record_Too_Long for a line longer
// than Max_Record_Length (the line then holds its first Max_Record_Length characters and the
// stream is failed, so that a loop on it ends there).
int Read_Stream_Line(std::istream& in, std::string& line);

// Appends the remaining lines of `in` to `lines`, each as Read_Stream_Line gives it, reading the
// stream in large blocks. Returns 0 at its end, or IO_Record_Too_Long at a line longer than
// Max_Record_Length (the lines before it appended, the stream failed).
int Read_Stream_Lines(std::istream& in, std::vector<std::string>& lines);

// Cuts the lines of a file's contents out of a block that follows `pending` (the part of a line
// the blocks before left open, completed and emptied here): every line ended in the block is
// appended without its end of line and a trailing carriage return, and the rest is left in
// `pending`. With at_end, the block is the file's last: a rest without its end is its last line.
// False at a line longer than Max_Record_Length (lines before it appended), as the units read
// their records.
bool Cut_Record_Lines(std::string_view block, std::string& pending, bool at_end, std::vector<std::string>& lines);

}  // namespace quellix::system
