// The decoder's fault report: what is wrong, the offending line, and a caret under the column.
#include <array>
#include <string>
#include <string_view>

#include "strings/findfmt.h"
#include "strings/findfmt_messages.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace quellix::strings {
namespace {

std::string_view Message_Of(int code) { return FindFMT_Message_Table[code - FindFMT_First_Message_Code]; }

// A number right-aligned in the columns of an integer descriptor such as "(i4)"; a number too
// wide for them keeps all its digits rather than turning into asterisks.
std::string Right_Aligned(long long value, std::string_view descriptor) {
  std::string text = system::Write_Format(descriptor, value);
  if (text.find('*') != std::string::npos) text = system::Write_Format("(i0)", value);
  return text;
}

void Set_Line(int index, std::string_view text) {
  FindFMT_Messages.Lines[index] = std::string(Trim_Right(text.substr(0, FindFMT_Message_Length)));
}

std::string Joined(std::string_view a, std::string_view b, std::string_view c) {
  std::string out;
  out.reserve(a.size() + b.size() + c.size());
  out.append(a).append(b).append(c);
  return out;
}

// The longest line shown whole between a blank and two apostrophes in a message line.
constexpr int Quoted_Limit = static_cast<int>(FindFMT_Message_Length) - 3;
// The most characters of a long line that fit after the leading blank.
constexpr int Window_Length = static_cast<int>(FindFMT_Message_Length) - 1;

}  // namespace

void Report_FindFMT_Error(std::string_view line, int cursor) {
  const int code = FindFMT_Error_Code;
  if (code == 0 || code == -1) return;

  std::string first = " ";
  if (code <= -2) {
    first.append(Message_Of(-2)).append(Right_Aligned(-100LL - code, "(i4)"));
  } else if (code <= 12) {
    first.append(Message_Of(code));
  } else {
    first.append("FMT decode error number:").append(Right_Aligned(code, "(i2)"));
  }
  Set_Line(0, first);
  FindFMT_Messages.Count = 2;
  int shown = Len_Trim(line);
  if (shown == 0) shown = 1;
  const std::string text = Fit_Text(line, shown);

  if (shown <= Quoted_Limit) {
    // Character k of the line stands in column k + 2.
    Set_Line(1, Joined(" '", text, "'"));
    if (cursor >= 2) {
      if (cursor + 2 > static_cast<int>(FindFMT_Message_Length)) return;  // the caret would not fit
      Set_Line(2, Joined(" ", std::string(cursor, '-'), "^"));
      FindFMT_Messages.Count = 3;
    } else if (cursor == 1) {
      Set_Line(2, "  ^----");
      FindFMT_Messages.Count = 3;
    }
    return;
  }

  // A long line goes without apostrophes, character k in column k + 1. When the faulty column
  // lies beyond what fits, a window of the line around it is shown instead, so that the caret
  // still stands under the faulty character.
  int start = 1;
  if (cursor > Window_Length) start = cursor - Window_Length / 2;
  const std::string window = start <= shown ? text.substr(start - 1) : std::string();
  Set_Line(1, Joined(" ", window, ""));
  if (cursor >= 1) {
    Set_Line(2, Joined(" ", std::string(cursor - start, '-'), "^"));
    FindFMT_Messages.Count = 3;
  }
}

}  // namespace quellix::strings
