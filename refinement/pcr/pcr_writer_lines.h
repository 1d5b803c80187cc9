// How the control-file writer puts its lines: the text of the file being built, lines written
// through the format engine, and the blocks of the file in the writer's order.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <span>
#include <type_traits>
#include <vector>

#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace tarnvale {
struct PCR_Atom_Type;
struct Multipole_Record;
struct SASH_Record;
}  // namespace tarnvale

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
  // The model is one a run's set-up took (its codes were decoded): the cycles of a refinement
  // keep their shifts where the reader put the steps of the limit lines.
  bool Run_Model = false;
};

inline Writer_State_Type Writer_State;

// What the reader makes of a real beyond its value, which the rounding of its field must not
// change: a refinement code gives a parameter number and a multiplier; a value that the reader
// takes as "use the default" (or as another switch) at or below a limit, or within a distance of
// a centre, must stay above the limit, or beyond the distance, when it was.
struct Field_Meaning {
  enum class Kind : unsigned char { Value, Code, Above, Beyond };
  Kind kind = Kind::Value;
  float limit = 0.0f;
  float centre = 0.0f;
};

// A refinement code: written so that it reads back with its parameter number, its sign and a
// multiplier that is 0 only when its own is (and above 0.001 without a number when its own is:
// the mark of a value for automatic numbering).
struct Code {
  float value;
};
// Codes of consecutive fields.
struct Code_List {
  std::vector<float> values;
};
// A value the reader takes as "use the default" at or below `limit`: one above it reads back
// above it.
struct Above {
  float value;
  float limit = 0.0f;
};
// A value the reader takes in another meaning within `limit` of `centre` (by default: a sign
// that sets a switch, or a value the reader takes for "none" at 0): one beyond the distance
// reads back beyond it.
struct Beyond {
  float value;
  float limit = 0.0f;
  float centre = 0.0f;
};

// The records the values give through the format, separated by '\n', with every number apart
// from the text beside it: a number that fills its field is put after a blank, one too wide for
// its field (asterisks) is written whole. The reader finds the numbers of a data line by the
// blanks between them, so a number glued to its neighbour or given as asterisks would not read
// back. Every field a value fits keeps its column. A value with a meaning (one entry of
// `meanings` per value, or none) that its field's rounding would change takes the further
// decimals that keep it, in its field's columns while they hold it. Empty when the format does
// not suit the values.
std::string Separated_Records(std::string_view format, std::span<const quellix::system::Format_Value> values,
                              std::span<const Field_Meaning> meanings = {});

namespace detail {
inline void Append_Meant(std::vector<quellix::system::Format_Value>& list, std::vector<Field_Meaning>& meanings,
                         const Code& code) {
  list.emplace_back(code.value);
  meanings.push_back({Field_Meaning::Kind::Code});
}
inline void Append_Meant(std::vector<quellix::system::Format_Value>& list, std::vector<Field_Meaning>& meanings,
                         const Code_List& codes) {
  for (float c : codes.values) Append_Meant(list, meanings, Code{c});
}
inline void Append_Meant(std::vector<quellix::system::Format_Value>& list, std::vector<Field_Meaning>& meanings,
                         const Above& value) {
  list.emplace_back(value.value);
  meanings.push_back({Field_Meaning::Kind::Above, value.limit});
}
inline void Append_Meant(std::vector<quellix::system::Format_Value>& list, std::vector<Field_Meaning>& meanings,
                         const Beyond& value) {
  list.emplace_back(value.value);
  meanings.push_back({Field_Meaning::Kind::Beyond, value.limit, value.centre});
}
template <class T>
void Append_Meant(std::vector<quellix::system::Format_Value>& list, std::vector<Field_Meaning>& meanings,
                  const T& value) {
  quellix::system::detail::Append_Items(list, value);
  meanings.resize(list.size());
}
}  // namespace detail

// Separated_Records of a list of values (or vectors of them, codes and values with a meaning).
template <class... Args>
std::string Format(std::string_view format, const Args&... values) {
  std::vector<quellix::system::Format_Value> list;
  std::vector<Field_Meaning> meanings;
  list.reserve(sizeof...(values));
  (detail::Append_Meant(list, meanings, values), ...);
  return Separated_Records(format, list, meanings);
}

template <class T>
bool Is_Non_Finite_Value(const T& value) {
  if constexpr (std::is_same_v<T, Code> || std::is_same_v<T, Above> || std::is_same_v<T, Beyond>) {
    return !std::isfinite(value.value);
  } else if constexpr (std::is_same_v<T, Code_List>) {
    return Is_Non_Finite_Value(value.values);
  } else if constexpr (std::is_floating_point_v<T>) {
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

// A value as a field of `decimals` decimals gives it: the comment lines that add the shifts of a
// pattern or a phase to the instrument's values show the shifts the file holds, so that a file
// written again from what it holds says the same.
inline float As_Written(float value, int decimals) {
  return std::strtof(quellix::system::Write_Format("(F0." + std::to_string(decimals) + ")", value).c_str(), nullptr);
}

// Records the line about to be written as the first with a value that is not finite, unless an
// earlier one was.
inline void Note_Non_Finite_Line() {
  if (Writer_State.First_Non_Finite_Line == 0)
    Writer_State.First_Non_Finite_Line =
        static_cast<int>(std::count(Writer_State.Text.begin(), Writer_State.Text.end(), '\n')) + 1;
}

// One statement: the values through the format (Separated_Records), each record one line ending
// after its last non-blank character.
template <class... Args>
void Put(std::string_view format, const Args&... values) {
  if ((Is_Non_Finite_Value(values) || ...)) Note_Non_Finite_Line();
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
// An atom's SASH record: its type, count of terms and rotation, then its indices.
void Write_SASH_Record(const SASH_Record& r);
// What the reader takes after the codes of an atom of a form-factor phase whose N_t is 4, 5 or
// -5: its form-factor parameters and codes, the exponents and frame of its multipole model, its
// SASH record and, for 5, its betas. `next_multipole` and `next_sash` give the record of the
// atom when its species has one (nullptr when there is none).
void Write_Form_Factor_Lines(const PCR_Atom_Type& a, const std::function<const Multipole_Record*()>& next_multipole,
                             const std::function<const SASH_Record*()>& next_sash);
void Write_Mode_Blocks(int ph);
void Write_Cell_Transformation(int ph);
void Write_Phase_Pattern_Block(int ph, int p);
void Write_Microstructure_Lines(int ph, int p);
void Write_Pattern_Closing_Lines(int ph, int p);
void Write_Phase_Closing_Lines(int ph);

}  // namespace tarnvale::pcr_writer
