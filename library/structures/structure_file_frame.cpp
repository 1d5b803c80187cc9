#include "structures/structure_file_frame.h"

#include "strings/fixed_text.h"
#include "strings/keyword_readers.h"

namespace quellix::structures {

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
