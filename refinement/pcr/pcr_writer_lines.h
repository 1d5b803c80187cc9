// How the control-file writer puts its lines: the text of the file being built, lines written
// through the format engine, and the blocks of the file in the writer's order.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>

#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace tarnvale::pcr_writer {

// The state of the writer while it builds the text of a file.
struct Writer_State_Type {
  // The file being built, one record per line, each ended by '\n'.
  std::string Text;
  // The line (from 1) of the first value that was NaN or infinite, 0 while every value is
  // finite: such a file is not written, since its reader refuses those values.
  int First_Non_Finite_Line = 0;
  // The multi-pattern layout decides the forms of the flag, switch and phase lines.
  bool Single_Layout = false;
  // Form-factor and SASH records are taken in writing order over the whole file.
  int Next_Multipole = 0;
  int Next_SASH = 0;
};

inline Writer_State_Type Writer_State;

// The format with every real field Fw.d made a blank and G16.7 and every integer field Iw a
// blank and I12, outside quoted texts: a value too large for its field keeps its digits instead
// of becoming asterisks that no reader takes.
std::string Widened_Format(std::string_view format);

template <class T>
bool Is_Non_Finite_Value(const T& value) {
  if constexpr (std::is_floating_point_v<T>) {
    return !std::isfinite(value);
  } else if constexpr (requires {
                         value.begin();
                         value.end();
                       } &&
                       !std::is_convertible_v<T, std::string_view>) {
    for (const auto& v : value)
      if (Is_Non_Finite_Value(v)) return true;
    return false;
  } else {
    return false;
  }
}

// One statement: the values through the format, each record one line ending after its last
// non-blank character. A record whose field overflows is written again with wider fields.
template <class... Args>
void Put(std::string_view format, const Args&... values) {
  if (Writer_State.First_Non_Finite_Line == 0 && (Is_Non_Finite_Value(values) || ...))
    Writer_State.First_Non_Finite_Line =
        static_cast<int>(std::count(Writer_State.Text.begin(), Writer_State.Text.end(), '\n')) + 1;
  std::string records = quellix::system::Write_Format(format, values...);
  if (records.find('*') != std::string::npos) {
    const std::string wide = quellix::system::Write_Format(Widened_Format(format), values...);
    if (wide.find('*') == std::string::npos) records = wide;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t end = records.find('\n', start);
    Writer_State.Text += quellix::strings::Trim_Right(
        std::string_view(records).substr(start, end == std::string::npos ? end : end - start));
    Writer_State.Text += '\n';
    if (end == std::string::npos) break;
    start = end + 1;
  }
}
// A line as it stands, without its trailing blanks.
inline void Line(std::string_view text) {
  Writer_State.Text += quellix::strings::Trim_Right(text);
  Writer_State.Text += '\n';
}
// A line kept at its full length (trailing blanks included).
inline void Full_Line(std::string_view text) {
  Writer_State.Text += text;
  Writer_State.Text += '\n';
}

// Blocks of a phase.
void Write_Phase_Head(int ph);
void Write_Atom_Lines(int ph);
void Write_Mode_Blocks(int ph);
void Write_Cell_Transformation(int ph);
void Write_Phase_Pattern_Block(int ph, int p);
void Write_Microstructure_Lines(int ph, int p);
void Write_Pattern_Closing_Lines(int ph, int p);
void Write_Phase_Closing_Lines(int ph);

}  // namespace tarnvale::pcr_writer
