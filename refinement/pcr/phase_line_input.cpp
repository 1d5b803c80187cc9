// Line access that the phase readers of the control file add to the readers' own.
#include "pcr/phase_line_input.h"

#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"

namespace tarnvale {

namespace qs = quellix::strings;
namespace sys = quellix::system;

// Fetch_Data_Line leaves its outcome in the decoder's shared state: any non-zero code gives false,
// and only -1, the end of the file, has the report added that names the kind of line expected.
bool Fetch_Data_Line(std::string_view pattern) {
  qs::FindFMT(PCR_File_Unit, PCR_Decoder.Line, pattern, PCR_Decoder.Format, PCR_Decoder.Echo_Unit);
  if (qs::FindFMT_Error_Code == -1) Report_Control_File_End("a line of " + Pattern_In_Words(pattern));
  return qs::FindFMT_Error_Code == 0;
}

bool Check_Data_Text(std::string_view text, std::string_view pattern) {
  // The copy comes first so that text may be a view into PCR_Decoder.Line itself, which the next
  // statement overwrites.
  const std::string copy(text);
  qs::Assign_Fixed(PCR_Decoder.Line, copy);
  // The decoder counts a line at every call, also when it reads none.
  qs::Add_FindFMT_Lines(-1);
  qs::FindFMT(0, PCR_Decoder.Line, pattern, PCR_Decoder.Format);
  return qs::FindFMT_Error_Code == 0;
}

bool Read_Whole_Line(std::string& line) {
  if (!Read_Raw_Line(line)) {
    // A failed read leaves an empty line, so the caller never goes on with the text it passed in.
    line.clear();
    return false;
  }
  line = qs::Fit_Text(line, PCR_Line_Length);
  return true;
}

bool Read_Next_Noncomment_Line(std::string& line, bool echo) {
  while (true) {
    if (!Read_Whole_Line(line)) return false;
    if (echo) {
      Keep_Raw_Line(line);
    } else {
      // Without the echo the count still has to move on, or Check_Line_Message would name too
      // early a line.
      qs::Add_FindFMT_Lines(1);
    }
    if (!Is_Comment_Or_Blank(line)) return true;
  }
}

void Set_Reader_Error(std::string_view message, int code) { Set_PCR_Error(code, {std::string(message)}); }

void Set_Reader_Error(std::string_view first, std::string_view second, int code) {
  Set_PCR_Error(code, {std::string(first), std::string(second)});
}

void Set_Reader_Error(std::string_view first, std::string_view second, std::string_view third, int code) {
  Set_PCR_Error(code, {std::string(first), std::string(second), std::string(third)});
}

void Add_Reader_Error_Line(std::string_view message, int code) {
  qs::FindFMT_Error_Code = code;
  auto& block = qs::FindFMT_Messages;
  // A negative count is taken as an empty list, so the first line added goes to index 0.
  if (block.Count < 0) block.Count = 0;
  // With a full list the text is dropped, but the code set above still marks the failure.
  if (block.Count >= qs::FindFMT_Message_Capacity) return;
  block.Lines[block.Count] = std::string(qs::Trim_Right(message.substr(0, qs::FindFMT_Message_Length)));
  ++block.Count;
}

std::string Check_Line_Message() { return Check_Line_Message(qs::FindFMT_Line_Number); }

std::string Check_Line_Message(int line) {
  return " => Please check your input file at line: " + Int_Text(line, 6) + " !";
}

Step_Status Reflection_File_Phase_Line(const std::string& file, int phase_number, std::string_view checking,
                                       std::string& line) {
  line.clear();
  int unit = 0;
  // The unit is opened and closed within this call: each return after a successful open closes it
  // first.
  qs::Get_Free_Logical_Unit(unit);
  sys::Open_Options options;
  options.status = sys::File_Status::Old;
  options.action = sys::File_Action::Read;
  if (unit <= 0 || sys::Open_Unit(unit, file, options) != 0) {
    Set_Run_Error(" => Error opening the file " + file + " when checking " + std::string(checking));
    return Step_Status::Run_Error;
  }
  while (true) {
    // The end of the file and a read error both end here, so a phase that is not found is reported
    // as an error.
    if (sys::Read_Record(unit, line) != 0) {
      sys::Close_Unit(unit);
      line.clear();
      Set_Run_Error(" => Error reading the phase number in the file " + file + " when checking " +
                    std::string(checking));
      return Step_Status::Run_Error;
    }
    const std::size_t at = line.find("Phase No.:");
    int number = 0;
    // The label has 10 characters, so "Phase No.:  2" leaves "  2" to be read as 2. A label
    // without a readable number is passed over and the search goes on.
    if (at != std::string::npos && sys::Read_List(line.substr(at + 10), number) == 0 && number == phase_number) break;
  }
  if (sys::Read_Record(unit, line) != 0) line.clear();
  sys::Close_Unit(unit);
  return Step_Status::Done;
}

std::string Int_Text(long long value, int columns) {
  std::string text = sys::Write_Format("(i" + std::to_string(columns) + ")", value);
  // A field too narrow is filled with asterisks: 12345 in 3 columns gives "***" and is written
  // again as "12345".
  if (text.find('*') != std::string::npos) text = sys::Write_Format("(i0)", value);
  return text;
}

std::string Real_Text(float value) { return std::string(qs::Trim_Blanks(sys::Write_Format("(g12.5)", value))); }

int Field_Count(std::string_view line) {
  int n = 0;
  bool in_field = false;
  for (char c : line) {
    const bool blank = c == ' ' || c == '\t';
    // A field is counted at its first character, so "1.0  2.0" gives 2 and "1,2" gives 1, since a
    // comma does not separate.
    if (!blank && !in_field) ++n;
    in_field = !blank;
  }
  return n;
}

}  // namespace tarnvale
