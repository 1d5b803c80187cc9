/*
 * Supplies what the structure-file readers share: a test of the cell edges with the text that
 * refuses a bad one, and the loading of a text file into memory. Loading counts the lines, then
 * reads that many, and reports failure through the module's error state. The caller's
 * File_Lines_Type is filled only after both passes succeed.
 */
#include "structures/structure_file_frame.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "strings/fixed_text.h"
#include "strings/keyword_readers.h"

namespace quellix::structures {

// The test is negated so that a NaN edge, for which both comparisons are false, is refused too.
int Edge_Beyond_Bound(const Vec3f& lengths) {
  for (int k = 0; k < 3; ++k)
    if (!(lengths[k] > 0.0f && lengths[k] <= Longest_Cell_Edge)) return k;
  return -1;
}

std::string Edge_Bound_Message(int edge, float length) {
  const std::string name = std::string("the cell edge ") + "abc"[std::clamp(edge, 0, 2)];
  // Only a finite zero or negative length is quoted; NaN, infinity and too long an edge get the
  // bound instead.
  if (std::isfinite(length) && length <= 0.0f) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, length).ptr;
    return name + " of " + std::string(text, end) + " angstroms is not a positive length";
  }
  return name + " is not a length within 1.0E+06 angstroms";
}

void Load_File_Lines(std::string_view file_name, File_Lines_Type& file_lines) {
  file_lines = File_Lines_Type{};
  const std::string name(strings::Trim_Right(file_name));
  int count = 0;
  strings::Reset_String_Error();
  strings::Count_File_Lines(name, count);
  if (strings::String_Error_Flag) {
    Set_Error_Formats(strings::String_Error_Message);
    return;
  }
  if (count <= 0) {
    std::string message = "The file ";
    message.append(name).append(" contains nothing");
    Set_Error_Formats(message);
    return;
  }
  std::vector<std::string> lines(count);
  strings::Read_File_Lines(name, count, lines);
  if (strings::String_Error_Flag) {
    // The file changed or became unreadable between counting and reading.
    Set_Error_Formats(strings::String_Error_Message);
    return;
  }
  for (std::string& line : lines) {
    if (line.size() > File_Line_Length) line.resize(File_Line_Length);
  }
  file_lines.NLines = count;
  file_lines.Line = std::move(lines);
}

}  // namespace quellix::structures
