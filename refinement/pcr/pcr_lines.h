// How the control-file readers take their lines: data lines checked by FindFMT and read through
// the format it builds, raw lines read, counted and echoed by the reader itself, one-line step
// backs, and the reader's own error reports.
#pragma once

#include <initializer_list>
#include <span>
#include <vector>
#include <string>
#include <string_view>

#include "base/run_units.h"
#include "strings/findfmt.h"
#include "system/format_engine.h"

namespace tarnvale {

// The control file's unit, and the unit of the debug echo.
inline constexpr int PCR_File_Unit = Control_Unit;
inline constexpr int PCR_Debug_Echo_Unit = 111;

// The line decoder of the control-file reader.
struct PCR_Decoder_Type {
  // The line buffer shared with FindFMT (512 characters) and the format it built.
  std::string Line = std::string(512, ' ');
  std::string Format = std::string(512, ' ');
  // The unit of the debug echo: 111 while it is on, else 0.
  int Echo_Unit = 0;
  // Set by Read_Raw_Line when a line of the control file is longer than any record the unit
  // takes (a file without line ends): the end of the reading is then reported as such a line.
  bool Record_Too_Long = false;
};

inline PCR_Decoder_Type PCR_Decoder;

// Fetches the next data line through FindFMT with the pattern and reads its fields into the
// targets in order, texts without trailing blanks. False when FindFMT_Error_Code is not 0
// afterwards (its message lines say why).
[[nodiscard]] bool Read_Data_Line(std::string_view pattern, std::span<const quellix::system::Format_Target> targets);
template <class... Args>
[[nodiscard]] bool Read_Data_Line(std::string_view pattern, Args&... targets) {
  std::vector<quellix::system::Format_Target> list;
  list.reserve(sizeof...(targets));
  (quellix::system::detail::Append_Items(list, targets), ...);
  return Read_Data_Line(pattern, std::span<const quellix::system::Format_Target>(list));
}

// The line of the control file from which a number of the model was last read by
// Read_Data_Line (0 when none was), for a check that can only be made once the reading is done;
// Forget_Read_Lines starts a new file.
int Line_Read_Into(const float& value);
int Line_Read_Into(const int& value);
void Forget_Read_Lines();
// Whether a real of exactly this value was read from the control file by Read_Data_Line since
// Forget_Read_Lines: a value the run left as the file gave it, which the writer writes back with
// every digit it was given, though its field shows fewer (a refined value, which the run moved,
// takes its field's decimals).
bool Value_Read_From_File(double value);

// Reads the next line of the control file as it stands (nothing counted or echoed); false at
// the end of the file or on a read failure.
[[nodiscard]] bool Read_Raw_Line(std::string& line);
// Counts one line read raw (Add_FindFMT_Lines) and copies it to the echo when that is on.
void Keep_Raw_Line(std::string_view line);
// Steps back over the line last read raw: the next read returns it again. A line stepped back
// over was neither counted nor echoed.
void Step_Back_Line();
// True for a line the line decoder passes over: blank, or beginning (after blanks) with "!" or "#".
bool Is_Comment_Or_Blank(std::string_view line);

// Looks at the next line that holds data (not blank, not a "!" or "#" comment): the lines
// before it are kept (counted and echoed), the line itself is stepped back over, so that it is
// neither counted nor echoed until it is read. False at the end of the file.
[[nodiscard]] bool Peek_Noncomment_Line(std::string& line);
// Reads raw lines, keeping (counting and echoing) each, until one that does not begin with "!"
// after its leading blanks; that line comes back left-adjusted. False at the end of the file.
[[nodiscard]] bool Read_Name_Line(std::string& line);

// Sets the reader's own error: the code and the message lines (replacing those there). A
// failed read (a negative code) met by a line too long is reported as that line instead.
void Set_PCR_Error(int code, std::initializer_list<std::string> lines);
// The end of the control file where a line was still expected: the decoder's end-of-file line,
// then the last line read and what was expected after it (in words).
void Set_PCR_End_Of_File(std::string_view expected);
// Adds to the message lines of an end of the file met by the decoder the last line read and
// what was expected after it.
void Report_Control_File_End(std::string_view expected);
// The same, with a last line naming the line of the control file to check.
void Set_PCR_Error_At(int code, int line_number, std::initializer_list<std::string> lines);

// A count the line last read gives of the lines after it (modes, rows of a table): true when so
// many lines are left in the control file; otherwise the error names the line, the count and the
// lines left, and nothing is sized from the count. A control file read from a stream that cannot
// be positioned passes (the reading then stops at its end).
[[nodiscard]] bool Count_Within_Lines(long long count, std::string_view what);

// The fields a line pattern of the decoder asks for, in words: "7 integers", "an integer,
// 5 reals and a word".
std::string Pattern_In_Words(std::string_view pattern);

// A text followed by an integer in exactly its digits.
std::string Text_And_Number(std::string_view text, int n);

}  // namespace tarnvale
