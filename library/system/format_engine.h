// The Fortran-style format engine: format texts parsed once and cached, formatted writing of a
// list of values into records, formatted reading of a list of targets from records.
//
// Formats are written as in Fortran, e.g. "(i2,f4.0,tr2,a2,i3)" or "(1x,3f10.4,2(1x,es12.4))".
// Supported edit descriptors:
//   data:      Iw Iw.m Fw.d Ew.d Ew.dEe ESw.d ESw.dEe Dw.d Gw.d Gw.dEe G0 G0.d Aw A Lw  (w may be
//              0 for I, F and G: the shortest text); a repeat count may precede each of them
//   position:  nX Tn TLn TRn
//   control:   / (a repeat count allowed)  :  kP  BN BZ  S SP SS
//   text:      'literal' "literal" (a doubled quote stands for itself)  nHtext
//   groups:    r( ... ) nested to any depth; when the values outlast the format, writing and
//              reading go on in a new record from the last top-level group (or from the start).
// Blanks in a format are ignored outside literals; letters may be of either case; text after
// the closing parenthesis must be blank (formats built into fixed-length texts are).
//
// Every call returns an I/O status as Fortran's iostat: 0 success, IO_End_Of_File (-1) when a
// read needs more records than it was given, a positive code for any fault.
#pragma once

#include <cstdint>
#include <span>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "system/units.h"

namespace quellix::system {

// Deepest nesting of groups a format may have.
inline constexpr int Deepest_Nesting = 32;

// Positive I/O status codes of the engine.
inline constexpr int IO_Format_Syntax = 20;       // the format text cannot be parsed
inline constexpr int IO_Format_Mismatch = 21;     // an edit descriptor does not suit its value
inline constexpr int IO_Bad_Value = 22;           // an input field holds text its descriptor rejects
inline constexpr int IO_Value_Overflow = 23;      // an input integer does not fit its target
inline constexpr int IO_No_Data_Descriptor = 24;  // values remain, the format has no data descriptor

enum class Edit : unsigned char {
  I,
  F,
  E,
  ES,
  D,
  G,
  A,
  L,  // data edit descriptors
  X,
  T,
  TL,
  TR,  // positions
  Literal,
  Slash,
  Colon,
  Scale,  // text and control
  Blank_Null,
  Blank_Zero,
  Sign_Plus,
  Sign_Suppress,
  Sign_Default,
  Group_Open,
  Group_Close
};

// One item of a parsed format. Groups appear as an open and a close item that know each other.
struct Format_Item {
  Edit edit = Edit::Literal;
  int repeat = 1;         // repeat count (records for "/", times for a group)
  int width = -1;         // w, n of nX/Tn, k of kP; -1 when absent
  int digits = -1;        // d, or m of Iw.m; -1 when absent
  int exponent = -1;      // e of Ew.dEe; -1 when absent
  int literal_begin = 0;  // literal text: a slice of Parsed_Format::literals
  int literal_length = 0;
  int partner = -1;  // the matching close (for an open) or open (for a close)
};

struct Parsed_Format {
  std::vector<Format_Item> items;  // without the outermost parentheses
  std::string literals;            // texts of all literals, back to back
  int reversion_item = 0;          // where processing restarts when values remain at the end
  bool has_data_edit = false;
  int status = 0;       // 0, or IO_Format_Syntax
  std::string message;  // what is wrong with the text, when status is not 0
};

// The parsed form of a format text, parsed on first use and cached (trailing blanks ignored).
// The reference stays valid for the whole run.
const Parsed_Format& Get_Format(std::string_view text);

// Parses a format text without the cache.
Parsed_Format Parse_Format(std::string_view text);

// A value to write: an integer, a single or double real, a text or a logical.
struct Format_Value {
  enum class Kind : unsigned char { Integer, Single, Double, Text, Logical };
  Kind kind;
  union {
    long long integer;
    float single;
    double real;
    bool logical;
  };
  std::string_view text;

  Format_Value(int v) : kind(Kind::Integer), integer(v) {}
  Format_Value(long v) : kind(Kind::Integer), integer(v) {}
  Format_Value(long long v) : kind(Kind::Integer), integer(v) {}
  Format_Value(unsigned v) : kind(Kind::Integer), integer(v) {}
  Format_Value(unsigned long v) : kind(Kind::Integer), integer(static_cast<long long>(v)) {}
  Format_Value(float v) : kind(Kind::Single), single(v) {}
  Format_Value(double v) : kind(Kind::Double), real(v) {}
  Format_Value(bool v) : kind(Kind::Logical), logical(v) {}
  Format_Value(const char* v) : kind(Kind::Text), integer(0), text(v) {}
  Format_Value(std::string_view v) : kind(Kind::Text), integer(0), text(v) {}
  Format_Value(const std::string& v) : kind(Kind::Text), integer(0), text(v) {}
};

// A variable to read into. A text target's size() is its declared length (Aw with w above it
// keeps the field's rightmost characters, below it pads with blanks); an empty text takes the
// field whole (for a bare A: the rest of the record).
struct Format_Target {
  enum class Kind : unsigned char { Integer32, Integer64, Single, Double, Text, Logical };
  Kind kind;
  void* address;

  Format_Target(int& v) : kind(Kind::Integer32), address(&v) {}
  Format_Target(long long& v) : kind(Kind::Integer64), address(&v) {}
  Format_Target(long& v) : kind(Kind::Integer64), address(&v) { static_assert(sizeof(long) == 8); }
  Format_Target(float& v) : kind(Kind::Single), address(&v) {}
  Format_Target(double& v) : kind(Kind::Double), address(&v) {}
  Format_Target(std::string& v) : kind(Kind::Text), address(&v) {}
  Format_Target(bool& v) : kind(Kind::Logical), address(&v) {}
};

// ---- writing

// Writes the values through the format into records ("/" and reversion start new ones); the
// vector is refilled, reusing its strings. A record ends at its last character written.
int Write_Format_Records(std::vector<std::string>& records, const Parsed_Format& format,
                         std::span<const Format_Value> values);
int Write_Format_Records(std::vector<std::string>& records, std::string_view format,
                         std::span<const Format_Value> values);

// Where one data item stands in the records written: the record (from 0), its first column
// (from 0), its width, the index of its value, its edit descriptor and the descriptor's d.
struct Written_Field {
  std::size_t record = 0;
  std::size_t begin = 0;
  std::size_t width = 0;
  std::size_t value = 0;
  Edit edit = Edit::A;
  int digits = -1;
};

// The same, with the place of every data item written (in the order written) in `fields`, for
// writers whose readers take the fields by the blanks between them.
int Write_Format_Records(std::vector<std::string>& records, const Parsed_Format& format,
                         std::span<const Format_Value> values, std::vector<Written_Field>& fields);

// Writes the values through the format into `text`, records separated by '\n'.
int Write_Format_Text(std::string& text, std::string_view format, std::span<const Format_Value> values);

// Writes the values through the format, each record as one record of the unit.
int Write_Format_Unit(int unit, std::string_view format, std::span<const Format_Value> values);

// One Iw or Fw.d field (w > 0) appended to `text` as the engine writes it, for the writers of
// long runs of records of one layout, where parsing the format and listing the values for each
// record would cost more than the fields.
void Append_Integer_Field(std::string& text, long long value, int w);
void Append_Fixed_Field(std::string& text, double value, int w, int d);
// The same for a single-precision value, written as Write_Format writes it (through its double).
void Append_Fixed_Field(std::string& text, float value, int w, int d);

// ---- reading

// Reads the targets through the format from the records ("/" and reversion take the next
// record; IO_End_Of_File when there is none). A field running past a record's end is cut short
// there: numbers read from what it holds (BZ adds no zeros), texts are blank-padded.
// Targets read before a fault keep their new values.
int Read_Format_Records(std::span<const std::string_view> records, const Parsed_Format& format,
                        std::span<const Format_Target> targets);
int Read_Format(std::string_view record, std::string_view format, std::span<const Format_Target> targets);

// Reads the targets through the format from the next records of a unit.
int Read_Format_Unit(int unit, std::string_view format, std::span<const Format_Target> targets);

// ---- variadic forms: values, targets, or vectors of them, as the argument list

namespace detail {
template <class T>
struct Is_Vector : std::false_type {};
template <class T, class A>
struct Is_Vector<std::vector<T, A>> : std::true_type {};

template <class Item, class Arg>
void Append_Items(std::vector<Item>& items, Arg&& arg) {
  using Plain = std::remove_cvref_t<Arg>;
  if constexpr (Is_Vector<Plain>::value && !std::is_same_v<Plain, std::vector<char>>) {
    for (auto&& element : arg) items.emplace_back(element);
  } else {
    items.emplace_back(std::forward<Arg>(arg));
  }
}

// Scratch lists reused from call to call (the engine is not re-entrant).
std::vector<Format_Value>& Value_Scratch();
std::vector<Format_Target>& Target_Scratch();
std::vector<std::string>& Record_Scratch();
}  // namespace detail

// The records written, separated by '\n'; an empty text when the write fails.
template <class... Args>
std::string Write_Format(std::string_view format, const Args&... values) {
  auto& list = detail::Value_Scratch();
  list.clear();
  (detail::Append_Items(list, values), ...);
  std::string text;
  if (Write_Format_Text(text, format, list) != 0) text.clear();
  return text;
}

// A real in the field of the descriptor Fw.d when that text reads back as the value itself;
// otherwise the shortest fixed-point text that does, right-justified in w columns after at least
// one blank. A file written again from what it was read into so keeps a value given with more
// decimals than its field shows, instead of rounding it a little more at each save.
std::string Write_Fixed_Keeping_Value(float value, int width, int decimals);
// A real in the field of the descriptor Fw.d when that text gives it back to a millionth of itself,
// otherwise with the fewest more decimals that do (at most nine), right-justified in w columns
// after at least one blank. For files and dialog fields whose reading of a number may move it by a
// unit or two of its last float digit: the text of such a value read back is the same text, so
// that a value given with more decimals than its field shows survives any number of saves without
// growing digits at each.
std::string Write_Fixed_Within_A_Millionth(float value, int width, int decimals);
// Values one after another, each as Write_Fixed_Within_A_Millionth gives it in Fw.d and always
// after a blank, so that a value that fills its field does not run into the one before it.
std::string Write_Fixed_Fields_Within_A_Millionth(std::initializer_list<float> values, int width, int decimals);

template <class... Args>
int Write_Format_To_Unit(int unit, std::string_view format, const Args&... values) {
  auto& list = detail::Value_Scratch();
  list.clear();
  (detail::Append_Items(list, values), ...);
  return Write_Format_Unit(unit, format, list);
}

template <class... Args>
int Read_Format(std::string_view record, std::string_view format, Args&... targets) {
  auto& list = detail::Target_Scratch();
  list.clear();
  (detail::Append_Items(list, targets), ...);
  return Read_Format(record, format, std::span<const Format_Target>(list));
}

template <class... Args>
int Read_Format_From_Unit(int unit, std::string_view format, Args&... targets) {
  auto& list = detail::Target_Scratch();
  list.clear();
  (detail::Append_Items(list, targets), ...);
  return Read_Format_Unit(unit, format, list);
}

}  // namespace quellix::system
