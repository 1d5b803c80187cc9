// Lines of a C++ input stream read as the units read their records: no line beyond the record
// limit is taken into memory, so a file without line ends or a device that never ends is
// refused at its first line instead of growing without end.
#pragma once

#include <istream>
#include <string>

namespace quellix::system {

// Reads the next line of `in` without its end of line (a trailing carriage return dropped).
// Returns 0, IO_End_Of_File at the end of the stream, or IO_Record_Too_Long for a line longer
// than Max_Record_Length (the line then holds its first Max_Record_Length characters and the
// stream is failed, so that a loop on it ends there).
int Read_Stream_Line(std::istream& in, std::string& line);

}  // namespace quellix::system
