// The free-format line decoder: fields found on a line and the format text that reads them.
#include "strings/findfmt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::strings {
namespace {

constexpr char Tab = '\t';

// Fault codes of the decoder.
constexpr int Blank_Pattern = 1;
constexpr int Point_In_Integer = 3;
constexpr int Doubled_Character = 4;
constexpr int Exponent_In_Integer = 5;
constexpr int Invalid_Pattern_Letter = 6;
constexpr int Invalid_Number_Character = 7;
constexpr int Empty_Field = 8;
constexpr int Format_Text_Full = 9;
constexpr int Missing_Separator = 10;
constexpr int Incomplete_Exponent = 11;
constexpr int Incomplete_Number = 12;

bool Is_Sign(char c) { return c == '+' || c == '-'; }
bool Is_Exponent_Letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }
bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// A number right-aligned in the columns of an integer descriptor such as "(i4)"; a number too
// wide for them keeps all its digits rather than turning into asterisks.
std::string Right_Aligned(int value, std::string_view descriptor) {
  std::string text = system::Write_Format(descriptor, value);
  if (text.find('*') != std::string::npos) text = system::Write_Format("(i0)", value);
  return text;
}

// Adds a line below the message block's last one; a full block keeps what it holds.
void Add_Message_Line(std::string_view text) {
  if (FindFMT_Messages.Count < 0) FindFMT_Messages.Count = 0;
  if (FindFMT_Messages.Count >= FindFMT_Message_Capacity) return;
  FindFMT_Messages.Lines[FindFMT_Messages.Count] = std::string(Trim_Right(text.substr(0, FindFMT_Message_Length)));
  ++FindFMT_Messages.Count;
}

// Completes a fault of the line or pattern: the code, the report with its caret, the line number.
void Fail(int code, std::string_view line, int cursor) {
  FindFMT_Error_Code = code;
  Report_FindFMT_Error(line, cursor);
  Add_Message_Line(" => Please check your input file at line: " + Right_Aligned(FindFMT_Line_Number, "(i6)") + " !");
}

char At(std::string_view text, int column) { return text[column - 1]; }

// Writes one character after the format cursor if it still fits.
bool Put(char c, int& format_cursor, std::string& format_text) {
  if (format_cursor + 1 > static_cast<int>(format_text.size())) {
    format_cursor = static_cast<int>(format_text.size()) + 1;
    FindFMT_Error_Code = Format_Text_Full;
    return false;
  }
  ++format_cursor;
  format_text[format_cursor - 1] = c;
  return true;
}

bool Put_Each(std::string_view piece, int& format_cursor, std::string& format_text) {
  for (char c : piece)
    if (!Put(c, format_cursor, format_text)) return false;
  return true;
}

// Fetches the next data line of a unit into the caller's buffer, skipping comments and blank
// lines. Returns false when the fetch ended the call (end of file or read failure).
bool Fetch_Line(int unit, std::string& line, int echo_unit, int& length) {
  static std::string record;  // kept from line to line: the decoder is not re-entrant
  while (true) {
    const int status = system::Read_Record(unit, record);
    if (status == system::IO_End_Of_File) {
      FindFMT_Error_Code = -1;
      Add_Message_Line(" => Non FATAL End of file !,  logical unit: " + Right_Aligned(unit, "(i4)"));
      return false;
    }
    if (status == system::IO_Record_Too_Long) {
      // A file without line ends (or no text at all) is refused at the line that overflows.
      FindFMT_Error_Code = -100 - status;
      FindFMT_Messages.Count = 0;
      Add_Message_Line(" => Line " + std::to_string(FindFMT_Line_Number) + " is longer than " +
                       std::to_string(system::Max_Record_Length) + " characters: this is no text file");
      Add_Message_Line(" => Please check your input file at line: " + Right_Aligned(FindFMT_Line_Number, "(i6)") +
                       " !");
      return false;
    }
    if (status != 0) {
      // Nothing usable was read: the report quotes a blank line.
      Assign_Fixed(line, "");
      Fail(-100 - status, line, 0);
      return false;
    }
    Assign_Fixed(line, record);
    Adjust_Left(line);
    length = Len_Trim(line);
    if (echo_unit > 0) system::Write_Record(echo_unit, std::string_view(line).substr(0, length));
    if (length == 0 || line[0] == '!' || line[0] == '#') {
      ++FindFMT_Line_Number;
      continue;
    }
    return true;
  }
}

}  // namespace

void Reset_FindFMT_State(int line_number) {
  FindFMT_Line_Number = line_number;
  FindFMT_Messages.Count = 0;
  for (std::string& text : FindFMT_Messages.Lines) text.clear();
}

void Add_FindFMT_Lines(int n) { FindFMT_Line_Number += n; }

void Get_Field_Kind(int& kind, std::string_view pattern, int& pattern_cursor, int n) {
  ++pattern_cursor;
  kind = 0;
  if (pattern_cursor > n || pattern_cursor > static_cast<int>(pattern.size()) || pattern_cursor < 1) return;
  const char letter = At(pattern, pattern_cursor);
  if (letter == 'I') {
    kind = FindFMT_Integer_Field;
  } else if (letter == 'F') {
    kind = FindFMT_Real_Field;
  } else if (letter >= '1' && letter <= '9') {
    kind = FindFMT_Character_Base + (letter - '0');
  } else if (letter >= 'A' && letter <= 'E') {
    kind = FindFMT_Character_Base + 10 + (letter - 'A');
  } else {
    FindFMT_Error_Code = Invalid_Pattern_Letter;
  }
}

void Append_Format_Field(int kind, int width, int& format_cursor, std::string& format_text) {
  if (kind == FindFMT_Integer_Field || kind == FindFMT_Real_Field) {
    if (!Put(kind == FindFMT_Integer_Field ? 'i' : 'f', format_cursor, format_text)) return;
    if (!Put_Each(std::to_string(width), format_cursor, format_text)) return;
    if (kind == FindFMT_Real_Field && !Put_Each(".0", format_cursor, format_text)) return;
  } else if (kind > FindFMT_Character_Base && kind <= FindFMT_Character_Base + 14) {
    if (width <= 0) {
      if (!Put('a', format_cursor, format_text)) return;
    } else {
      // "trB,a" goes in whole or not at all.
      const std::string piece = "tr" + std::to_string(width) + ",a";
      if (format_cursor + static_cast<int>(piece.size()) > static_cast<int>(format_text.size())) {
        format_cursor = static_cast<int>(format_text.size()) + 1;
        FindFMT_Error_Code = Format_Text_Full;
        return;
      }
      Put_Each(piece, format_cursor, format_text);
    }
    if (!Put_Each(std::to_string(kind - FindFMT_Character_Base), format_cursor, format_text)) return;
  } else {
    FindFMT_Error_Code = Invalid_Pattern_Letter;
    return;
  }
  Put(',', format_cursor, format_text);
}

void Scan_Number_Field(int kind, std::string& line, int L, int& cursor, int& width) {
  const bool real = kind == FindFMT_Real_Field;
  const int start = cursor;
  int w = 0;
  width = 0;
  auto Fault = [&](int code) {
    FindFMT_Error_Code = code;
    width = w;
  };

  // Lead-in: blanks and one sign before the first significant character.
  bool sign = false;
  char c = ' ';
  while (true) {
    ++cursor;
    if (cursor > L) {
      // A sign with nothing after it is no number.
      if (sign) return Fault(Incomplete_Number);
      width = w;
      return;
    }
    ++w;
    c = At(line, cursor);
    if (c == Tab) {
      if (w == 1 && cursor != 1) {
        line[cursor - 1] = ' ';
        c = ' ';
      } else {
        if (sign) return Fault(Incomplete_Number);
        --cursor;
        width = w - 1;
        return;
      }
    }
    if (Is_Sign(c)) {
      if (sign) return Fault(Doubled_Character);
      sign = true;
    } else if (c == ' ') {
      if (sign) return Fault(Incomplete_Number);  // a sign must touch its digits
    } else {
      break;
    }
  }

  // The first significant character.
  if (start >= 2 && w == 1) return Fault(Missing_Separator);
  bool point = false;
  bool exponent = false;
  if (c == '.') {
    if (!real) return Fault(Point_In_Integer);
    point = true;
  } else if (Is_Exponent_Letter(c)) {
    return Fault(real ? Incomplete_Exponent : Exponent_In_Integer);
  } else if (!Is_Digit(c)) {
    return Fault(Invalid_Number_Character);
  }

  // Body: digits, one point, and an exponent letter with its optional sign.
  char previous = c;
  // An exponent letter must be followed by digits (after its optional sign).
  auto Exponent_Without_Digits = [&] { return exponent && Is_Exponent_Letter(previous); };
  while (true) {
    ++cursor;
    if (cursor > L) {
      if (Is_Sign(previous)) return Fault(Incomplete_Number);
      if (Exponent_Without_Digits()) {
        --cursor;
        return Fault(Incomplete_Exponent);
      }
      break;
    }
    ++w;
    c = At(line, cursor);
    if (c == '.') {
      if (point || exponent) return Fault(Doubled_Character);
      if (!real) return Fault(Point_In_Integer);
      point = true;
    } else if (c == ' ' || c == Tab) {
      if (Is_Sign(previous)) return Fault(Incomplete_Number);
      if (Exponent_Without_Digits()) {
        --cursor;
        return Fault(Incomplete_Exponent);
      }
      --cursor;
      --w;
      break;
    } else if (Is_Sign(c)) {
      if (Is_Sign(previous)) return Fault(Doubled_Character);
      if (!(real && Is_Exponent_Letter(previous))) {
        // The sign begins the next field.
        --cursor;
        --w;
        break;
      }
    } else if (Is_Exponent_Letter(c)) {
      if (!real) return Fault(Exponent_In_Integer);
      if (Is_Sign(previous)) return Fault(Incomplete_Exponent);
      if (exponent) return Fault(Doubled_Character);
      exponent = true;
    } else if (!Is_Digit(c)) {
      return Fault(Invalid_Number_Character);
    }
    previous = c;
  }
  // A real beyond the range of single precision would be read as infinite, which no file the
  // suite writes can hold: the field is refused as no number.
  if (real) {
    std::string field(line.substr(start, cursor - start));
    for (char& f : field)
      if (Is_Exponent_Letter(f)) f = 'E';
    const double value = std::strtod(field.c_str(), nullptr);
    if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max()))) {
      cursor = std::min(cursor, L);  // the caret under the field's last character
      return Fault(Invalid_Number_Character);
    }
  }
  width = w;
}

void Scan_Character_Field(int& kind, std::string_view line, int L, int& cursor, int& blanks) {
  const int k = kind - FindFMT_Character_Base;
  blanks = 0;
  if (cursor >= 2) {
    if (cursor + 1 > L) {
      ++cursor;
      FindFMT_Error_Code = Empty_Field;
      return;
    }
    const char c = At(line, cursor + 1);
    if (c != ' ' && c != Tab) {
      ++cursor;
      FindFMT_Error_Code = Missing_Separator;
      return;
    }
    ++cursor;
    blanks = 1;
  } else if (cursor == 1 && cursor < L && At(line, cursor + 1) == Tab) {
    // A TAB after a field in column 1 separates the cells as it does anywhere else.
    ++cursor;
    blanks = 1;
  }
  while (cursor < L && At(line, cursor + 1) == ' ') {
    ++cursor;
    ++blanks;
  }
  int j = 0;
  while (cursor < L && j < k) {
    const char c = At(line, cursor + 1);
    if (c == ' ' || c == Tab) break;
    ++cursor;
    ++j;
  }
  if (j == 0) {
    FindFMT_Error_Code = Empty_Field;
    return;
  }
  kind = FindFMT_Character_Base + j;
}

void FindFMT(int unit, std::string& line, std::string_view pattern, std::string& format_text, int echo_unit) {
  Assign_Fixed(format_text, "()");
  int format_cursor = 1;
  FindFMT_Error_Code = 0;
  const int n = Len_Trim(pattern);
  ++FindFMT_Line_Number;

  if (n == 0) return Fail(Blank_Pattern, line, 0);
  const std::string letters = Make_Upper_Case(pattern);

  int L = 0;
  if (unit <= 0) {
    L = Len_Trim(line);
  } else if (!Fetch_Line(unit, line, echo_unit, L)) {
    return;
  }

  int cursor = 0;
  int pattern_cursor = 0;
  for (int i = 1; i <= n; ++i) {
    int kind = 0;
    Get_Field_Kind(kind, letters, pattern_cursor, n);
    if (FindFMT_Error_Code != 0) return Fail(FindFMT_Error_Code, line, cursor);

    int width = 0;
    if (kind < 0) {
      Scan_Number_Field(kind, line, L, cursor, width);
      if (FindFMT_Error_Code != 0) return Fail(FindFMT_Error_Code, line, cursor);
      if (width == 0) return Fail(Empty_Field, line, cursor);
    } else if (cursor < L) {
      Scan_Character_Field(kind, line, L, cursor, width);
      if (FindFMT_Error_Code != 0) return Fail(FindFMT_Error_Code, line, cursor);
    }
    // A text field beyond the end of the text keeps its full k characters and no blanks.
    Append_Format_Field(kind, width, format_cursor, format_text);
    if (FindFMT_Error_Code != 0) return Fail(FindFMT_Error_Code, line, cursor);

    if (cursor < L) continue;  // any text after the last field is ignored

    // The text is used up: the remaining fields read one blank column each (0 or blanks).
    for (int rest = i + 1; rest <= n; ++rest) {
      Get_Field_Kind(kind, letters, pattern_cursor, n);
      if (FindFMT_Error_Code != 0) return Fail(FindFMT_Error_Code, line, cursor);
      Append_Format_Field(kind, 1, format_cursor, format_text);
      if (FindFMT_Error_Code != 0) return Fail(FindFMT_Error_Code, line, cursor);
    }
    break;
  }
  format_text[format_cursor - 1] = ')';
}

namespace {

// The values of a line whose first fields are plain decimal numbers (sign, digits, point, an
// exponent in E) separated by blanks: what FindFMT and the F descriptors of its format read from
// them, for both round the decimal value once to single precision. False for anything else
// (tabs, other exponent letters, fields that touch, too few fields, magnitudes near the range
// of single precision, which FindFMT refuses): the decoder then reads the line itself.
bool Plain_Reals(std::string_view text, std::span<float> values) {
  if (text.find(Tab) != std::string_view::npos || values.size() > 16) return false;
  float read[16];
  std::size_t at = 0;
  for (float& value : std::span<float>(read, values.size())) {
    while (at < text.size() && text[at] == ' ') ++at;
    std::size_t end = at;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    const std::size_t body = end;
    std::size_t digits = 0;
    while (end < text.size() && Is_Digit(text[end])) ++end, ++digits;
    if (end < text.size() && text[end] == '.') {
      ++end;
      while (end < text.size() && Is_Digit(text[end])) ++end, ++digits;
    }
    if (digits == 0) return false;
    if (end < text.size() && (text[end] == 'E' || text[end] == 'e')) {
      ++end;
      if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
      const std::size_t exponent = end;
      while (end < text.size() && Is_Digit(text[end])) ++end;
      if (end == exponent) return false;
    }
    if (end < text.size() && text[end] != ' ') return false;
    const bool negative = text[at] == '-';
    float magnitude = 0.0f;
    const auto parsed = std::from_chars(text.data() + body, text.data() + end, magnitude);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + end || !(magnitude < 1.0e37f)) return false;
    value = negative ? -magnitude : magnitude;
    at = end;
  }
  std::copy(read, read + values.size(), values.begin());
  return true;
}

}  // namespace

int Read_FindFMT_Reals(int unit, std::string& line, std::span<float> values) {
  FindFMT_Error_Code = 0;
  ++FindFMT_Line_Number;
  if (values.empty()) {
    Fail(Blank_Pattern, line, 0);
    return 0;
  }
  int length = 0;
  if (unit > 0) {
    if (!Fetch_Line(unit, line, 0, length)) return 0;
  } else {
    length = Len_Trim(line);
  }
  if (Plain_Reals(std::string_view(line).substr(0, static_cast<std::size_t>(length)), values)) return 0;
  // Anything else goes through the decoder, which counts the line again.
  --FindFMT_Line_Number;
  static std::string format;
  format.assign(132, ' ');
  FindFMT(0, line, std::string(values.size(), 'f'), format);
  if (FindFMT_Error_Code != 0) return 0;
  std::vector<system::Format_Target> targets(values.begin(), values.end());
  return system::Read_Format(line, format, targets);
}

}  // namespace quellix::strings
