// Line access of the control-file readers.
#include "pcr/pcr_lines.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "strings/fixed_text.h"
#include "system/units.h"

namespace tarnvale {

using quellix::strings::FindFMT_Error_Code;
using quellix::strings::FindFMT_Messages;

namespace {

// Appends one line to the shared FindFMT message list without touching the error code. Text beyond
// the message length is cut, trailing blanks go, and a message arriving when the list is full is
// dropped silently.
void Add_Message(const std::string& text) {
  // The count serves as the index of the next slot, so a negative one is taken as an empty list.
  if (FindFMT_Messages.Count < 0) FindFMT_Messages.Count = 0;
  if (FindFMT_Messages.Count >= quellix::strings::FindFMT_Message_Capacity) return;
  std::string& target = FindFMT_Messages.Lines[FindFMT_Messages.Count++];
  target = text.substr(0, quellix::strings::FindFMT_Message_Length);
  target.resize(quellix::strings::Len_Trim(target));
}

// The line each number of the model was last read from, by the number's address.
std::unordered_map<const void*, int>& Read_Lines() {
  // Built on first use and kept between calls, so entries last until Forget_Read_Lines.
  static std::unordered_map<const void*, int> lines;
  return lines;
}

// The reals read from the file, by the bits of their values in double precision (a single one
// widened exactly).
std::unordered_set<std::uint64_t>& Read_Values() {
  static std::unordered_set<std::uint64_t> values;
  return values;
}

int Line_Of(const void* address) {
  const auto at = Read_Lines().find(address);
  return at == Read_Lines().end() ? 0 : at->second;
}

}  // namespace

// The argument must be the model's own number: a copy has another address and gives 0.
int Line_Read_Into(const float& value) { return Line_Of(&value); }
int Line_Read_Into(const int& value) { return Line_Of(&value); }

bool Value_Read_From_File(double value) { return Read_Values().contains(std::bit_cast<std::uint64_t>(value)); }

void Forget_Read_Lines() {
  Read_Lines().clear();
  Read_Values().clear();
}

// Merges neighbouring fields of one kind into a run, then joins the runs as a phrase.
// "64fffffiiii" gives "2 words, 5 reals and 4 integers", because a character other than I, F or
// blank, such as a width digit, stands for one word.
std::string Pattern_In_Words(std::string_view pattern) {
  std::vector<std::pair<char, int>> runs;  // 'i' integer, 'f' real, 'a' word
  for (char c : pattern) {
    // toupper is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char.
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const char kind = u == 'I' ? 'i' : u == 'F' ? 'f' : (u == ' ' ? 0 : 'a');
    // A blank is skipped without ending the run, so "f f" still counts as 2 reals.
    if (kind == 0) continue;
    if (!runs.empty() && runs.back().first == kind) {
      ++runs.back().second;
    } else {
      runs.emplace_back(kind, 1);
    }
  }
  std::string text;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const auto [kind, count] = runs[k];
    if (k > 0) text += k + 1 == runs.size() ? " and " : ", ";
    const char* noun = kind == 'i' ? "integer" : kind == 'f' ? "real" : "word";
    text += count == 1 ? (kind == 'i' ? std::string("an ") + noun : std::string("a ") + noun)
                       : std::to_string(count) + " " + noun + "s";
  }
  return text;
}

// Adds to the messages already there and leaves the error code alone. An overlong record is told
// apart from a true end, since both stop the reading in the same way.
void Report_Control_File_End(std::string_view expected) {
  const int last = quellix::system::Unit_Line_Number(PCR_File_Unit);
  if (PCR_Decoder.Record_Too_Long) {
    Add_Message(quellix::system::Write_Format(
        "(a,i0,a,i0,a)", " => Line ", last, " of the control file is longer than ",
        static_cast<int>(quellix::system::Max_Record_Length), " characters: this is no text file"));
    Add_Message(quellix::system::Write_Format("(a,i6,a)", " => Please check your input file at line: ", last, " !"));
    return;
  }
  Add_Message(
      quellix::system::Write_Format("(a,i0,a)", " => The control file ends after line ", last, ": expected there ") +
      std::string(expected));
  Add_Message(quellix::system::Write_Format("(a,i6,a)", " => Please check your input file at line: ", last + 1, " !"));
}

// Gets the next data line through FindFMT, converts it into the targets, then checks and records
// the values. On false the error code and messages are set, but targets may already have been
// overwritten, as the finiteness test runs after the conversion.
bool Read_Data_Line(std::string_view pattern, std::span<const quellix::system::Format_Target> targets) {
  quellix::strings::FindFMT(PCR_File_Unit, PCR_Decoder.Line, pattern, PCR_Decoder.Format, PCR_Decoder.Echo_Unit);
  if (FindFMT_Error_Code == -1) Report_Control_File_End("a line of " + Pattern_In_Words(pattern));
  if (FindFMT_Error_Code != 0) return false;
  if (quellix::system::Read_Format(PCR_Decoder.Line, PCR_Decoder.Format, targets) != 0) {
    Set_PCR_Error_At(100, quellix::strings::FindFMT_Line_Number,
                     {" Error reading the values of the line:",
                      std::string(quellix::strings::Trim_Right(PCR_Decoder.Line.substr(0, 130)))});
    return false;
  }
  // NaN and infinities are no value of any quantity of the file (a real too large for its
  // type reads as an infinity).
  for (const quellix::system::Format_Target& t : targets) {
    using Kind = quellix::system::Format_Target::Kind;
    // Integers and texts pass, since only reals can hold NaN or infinity.
    const bool finite = t.kind == Kind::Single   ? std::isfinite(*static_cast<const float*>(t.address))
                        : t.kind == Kind::Double ? std::isfinite(*static_cast<const double*>(t.address))
                                                 : true;
    if (finite) continue;
    Set_PCR_Error_At(100, quellix::strings::FindFMT_Line_Number,
                     {" A number that is not finite on the line:",
                      std::string(quellix::strings::Trim_Right(PCR_Decoder.Line.substr(0, 130)))});
    return false;
  }
  // A separate loop after the finiteness test, so a rejected line leaves no entry for any of its
  // numbers.
  for (const quellix::system::Format_Target& t : targets) {
    using Kind = quellix::system::Format_Target::Kind;
    if (t.kind != Kind::Single && t.kind != Kind::Double && t.kind != Kind::Integer32) continue;
    // Assignment replaces an earlier entry, so a number read twice keeps its latest line.
    Read_Lines()[t.address] = quellix::strings::FindFMT_Line_Number;
    if (t.kind == Kind::Integer32) continue;
    const double value = t.kind == Kind::Single ? static_cast<double>(*static_cast<const float*>(t.address))
                                                : *static_cast<const double*>(t.address);
    Read_Values().insert(std::bit_cast<std::uint64_t>(value));
  }
  // A text field comes back as the model holds texts: without trailing blanks (a field the line
  // does not reach is read as blanks, so it comes back empty).
  for (const quellix::system::Format_Target& t : targets) {
    if (t.kind != quellix::system::Format_Target::Kind::Text) continue;
    std::string& text = *static_cast<std::string*>(t.address);
    text.resize(quellix::strings::Len_Trim(text));
  }
  return true;
}

// Neither counts nor echoes the line: the caller follows with Keep_Raw_Line to consume it or
// Step_Back_Line to return it. False covers both the end of the file and an overlong record; the
// flag tells the error routines which it was.
bool Read_Raw_Line(std::string& line) {
  const int status = quellix::system::Read_Record(PCR_File_Unit, line);
  if (status == quellix::system::IO_Record_Too_Long) PCR_Decoder.Record_Too_Long = true;
  return status == 0;
}

void Keep_Raw_Line(std::string_view line) {
  quellix::strings::Add_FindFMT_Lines(1);
  if (PCR_Decoder.Echo_Unit > 0)
    quellix::system::Write_Record(PCR_Decoder.Echo_Unit, quellix::strings::Trim_Right(line));
}

// Undoes one Read_Raw_Line. It belongs before any Keep_Raw_Line for that line, or the line would
// be counted and echoed again when reread.
void Step_Back_Line() { quellix::system::Backspace_Unit(PCR_File_Unit); }

// Only spaces are skipped, so a line starting with a tab counts as data.
bool Is_Comment_Or_Blank(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos || line[first] == '!' || line[first] == '#';
}

// Comments and blanks passed on the way are consumed and echoed; the line found is copied out and
// left for the next reader.
bool Peek_Noncomment_Line(std::string& line) {
  while (Read_Raw_Line(line)) {
    if (!Is_Comment_Or_Blank(line)) {
      Step_Back_Line();
      return true;
    }
    Keep_Raw_Line(line);
  }
  return false;
}

// Only '!' lines are skipped. A blank line is returned as an empty name, and one starting with '#'
// is a name too.
bool Read_Name_Line(std::string& line) {
  while (true) {
    if (!Read_Raw_Line(line)) return false;
    Keep_Raw_Line(line);
    const std::size_t first = line.find_first_not_of(' ');
    line = first == std::string::npos ? std::string() : line.substr(first);
    line.resize(quellix::strings::Len_Trim(line));
    if (line.empty() || line[0] != '!') return true;
  }
}

void Set_PCR_End_Of_File(std::string_view expected) {
  // Must come before the report, because it clears the messages. It may also replace the code for
  // an overlong record, and then the test for -1 keeps the end-of-file text from being added.
  Set_PCR_Error(-1, {" => Non FATAL End of file !,  logical unit:    1"});
  if (FindFMT_Error_Code == -1) Report_Control_File_End(expected);
}

// Replaces all earlier messages, unlike Add_Message. Lines beyond the capacity are dropped.
void Set_PCR_Error(int code, std::initializer_list<std::string> lines) {
  if (code < 0 && PCR_Decoder.Record_Too_Long) {
    // What ended the reading is no end of the file but a line beyond any record length.
    const int line = quellix::system::Unit_Line_Number(PCR_File_Unit);
    FindFMT_Error_Code = -100 - quellix::system::IO_Record_Too_Long;
    FindFMT_Messages.Count = 0;
    Add_Message(quellix::system::Write_Format(
        "(a,i0,a,i0,a)", " => Line ", line, " of the control file is longer than ",
        static_cast<int>(quellix::system::Max_Record_Length), " characters: this is no text file"));
    Add_Message(quellix::system::Write_Format("(a,i6,a)", " => Please check your input file at line: ", line, " !"));
    return;
  }
  FindFMT_Error_Code = code;
  FindFMT_Messages.Count = 0;
  for (const std::string& l : lines) {
    if (FindFMT_Messages.Count >= quellix::strings::FindFMT_Message_Capacity) break;
    std::string& target = FindFMT_Messages.Lines[FindFMT_Messages.Count++];
    target = l.substr(0, quellix::strings::FindFMT_Message_Length);
    target.resize(quellix::strings::Len_Trim(target));
  }
}

// Takes the line number as an argument, so a caller can name a line it saved before reading
// further. The position text goes last and counts against the message capacity.
void Set_PCR_Error_At(int code, int line_number, std::initializer_list<std::string> lines) {
  std::vector<std::string> all(lines);
  all.push_back(
      quellix::system::Write_Format("(a,i6,a)", " => Please check your input file at line: ", line_number, " !"));
  FindFMT_Error_Code = code;
  FindFMT_Messages.Count = 0;
  for (const std::string& l : all) {
    if (FindFMT_Messages.Count >= quellix::strings::FindFMT_Message_Capacity) break;
    std::string& target = FindFMT_Messages.Lines[FindFMT_Messages.Count++];
    target = l.substr(0, quellix::strings::FindFMT_Message_Length);
    target.resize(quellix::strings::Len_Trim(target));
  }
}

bool Count_Within_Lines(long long count, std::string_view what) {
  const long long left = quellix::system::Unit_Records_Left(PCR_File_Unit, count);
  // A count equal to the lines left passes; 50 with 12 left sets error 100 and names both numbers.
  if (count <= left) return true;
  const int line = quellix::system::Unit_Line_Number(PCR_File_Unit);
  Set_PCR_Error_At(
      100, line,
      {quellix::system::Write_Format("(a,i0,a,a,a,i0,a)", " => The line ", line, " gives ", what, " ", count, ","),
       quellix::system::Write_Format("(a,i0,a)", "    but only ", left, " line(s) follow it")});
  return false;
}

// The number is written without padding, so the text must bring its own trailing blank: "pattern "
// and 3 give "pattern 3".
std::string Text_And_Number(std::string_view text, int n) { return quellix::system::Write_Format("(a,i0)", text, n); }

}  // namespace tarnvale
