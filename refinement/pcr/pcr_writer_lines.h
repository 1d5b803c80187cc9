// How the control-file writer puts its lines: the text of the file being built, lines written
// through the format engine, and the blocks of the file in the writer's order.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <span>
#include <type_traits>
#include <vector>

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
  // The file of a state kept by a run that stopped before its final output, which wrote no
  // reflection file: each profile-matching phase is written with the Irf it holds and the file
  // with its Aut, not with the Irf 2 and the numbering of a run that named its reflection file.
  bool Kept_State = false;
};

inline Writer_State_Type Writer_State;

// The records the values give through the format, separated by '\n', with every number apart
// from the text beside it: a number that fills its field is put after a blank, one too wide for
// its field (asterisks) is written whole. The reader finds the numbers of a data line by the
// blanks between them, so a number glued to its neighbour or given as asterisks would not read
// back. Every field a value fits keeps its column. Empty when the format does not suit the values.
std::string Separated_Records(std::string_view format, std::span<const quellix::system::Format_Value> values);

// Separated_Records of a list of values (or vectors of them).
template <class... Args>
std::string Format(std::string_view format, const Args&... values) {
  std::vector<quellix::system::Format_Value> list;
  list.reserve(sizeof...(values));
  (quellix::system::detail::Append_Items(list, values), ...);
  return Separated_Records(format, list);
}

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

// One statement: the values through the format (Separated_Records), each record one line ending
// after its last non-blank character.
template <class... Args>
void Put(std::string_view format, const Args&... values) {
  if (Writer_State.First_Non_Finite_Line == 0 && (Is_Non_Finite_Value(values) || ...))
    Writer_State.First_Non_Finite_Line =
        static_cast<int>(std::count(Writer_State.Text.begin(), Writer_State.Text.end(), '\n')) + 1;
  const std::string records = Format(format, values...);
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
