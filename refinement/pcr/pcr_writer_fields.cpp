// The fields of the control-file writer's lines: every number stands apart from its neighbours
// and whole, since the reader finds the numbers of a data line by the blanks between them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "pcr/pcr_lines.h"
#include "pcr/pcr_writer.h"
#include "pcr/pcr_writer_lines.h"
#include "strings/trimming.h"

namespace tarnvale::pcr_writer {
namespace {

namespace qsys = quellix::system;

bool Is_Number(const qsys::Written_Field& field, std::span<const qsys::Format_Value> values) {
  using Kind = qsys::Format_Value::Kind;
  const Kind kind = values[field.value].kind;
  return kind == Kind::Integer || kind == Kind::Single || kind == Kind::Double;
}

// A number too wide for its field, in the shortest field that holds it: an integer whole, a real
// of an F field with the field's decimals while its digits are few, any other real with the
// digits that tell every value of its precision apart.
std::string Whole_Number(const qsys::Format_Value& value, const qsys::Written_Field& field) {
  std::string text;
  const qsys::Format_Value one[] = {value};
  if (value.kind == qsys::Format_Value::Kind::Integer) {
    qsys::Write_Format_Text(text, "(I0)", one);
    return text;
  }
  const double magnitude =
      std::fabs(value.kind == qsys::Format_Value::Kind::Single ? static_cast<double>(value.single) : value.real);
  if (field.edit == qsys::Edit::F && field.digits >= 0 && magnitude < 1e9) {
    qsys::Write_Format_Text(text, "(F0." + std::to_string(field.digits) + ")", one);
    if (!text.empty() && text.find('*') == std::string::npos) return text;
  }
  qsys::Write_Format_Text(text, "(G0)", one);
  return text;
}

// What the reader makes of a code: its parameter number, its sign, whether its multiplier is 0,
// and for a code without a number whether its multiplier marks it for automatic numbering.
struct Code_Reading {
  int number;
  bool negative;
  bool no_multiplier;
  bool numbered_by_the_run;
  bool operator==(const Code_Reading&) const = default;
};

Code_Reading Read_Code(float code) {
  const float magnitude = std::fabs(code);
  const int number = static_cast<int>(magnitude / 10.0f);
  const float multiplier = magnitude - 10.0f * static_cast<float>(number);
  const bool marked = number == 0 && multiplier > 0.001f;
  // A code below 10 that marks nothing (0.001 or less) fixes its value, as 0 does.
  if (number == 0 && !marked) return {0, false, true, false};
  return {number, code < 0.0f, multiplier == 0.0f, marked};
}

double Real_Of(const qsys::Format_Value& value) {
  return value.kind == qsys::Format_Value::Kind::Single ? static_cast<double>(value.single) : value.real;
}

// Whether a text reads back as the real written, in the precision of the model's value (single
// for a value that single precision holds, since the reader reads the file's reals so).
bool Gives_Back(const std::string& text, const qsys::Format_Value& value) {
  const double v = Real_Of(value);
  if (value.kind == qsys::Format_Value::Kind::Single || static_cast<double>(static_cast<float>(v)) == v)
    return std::strtof(text.c_str(), nullptr) == static_cast<float>(v);
  return std::strtod(text.c_str(), nullptr) == v;
}

// The text of a real that the control file gave with more digits than its field shows, which
// the run left as it was: the fewest further decimals (of an F field; digits of the mantissa of
// an E field) that give the value back, in the field's width while it holds them, else whole.
// Read again, the value is the same and is written the same.
std::string Kept_Text(const qsys::Format_Value& value, const qsys::Written_Field& field) {
  const qsys::Format_Value one[] = {value};
  const bool exponent = field.edit == qsys::Edit::E;
  const int first = std::max(field.digits, 0) + 1;
  std::string more;
  for (int decimals = first; decimals <= first + 16; ++decimals) {
    const std::string d = "." + std::to_string(decimals) + ")";
    const std::string letter = exponent ? "(E" : "(F";
    qsys::Write_Format_Text(more, letter + std::to_string(field.width) + d, one);
    // A text that fills the field has lost the 0 before its point: written whole, with it.
    if (more.find('*') != std::string::npos || more.front() != ' ') {
      qsys::Write_Format_Text(more, letter + std::to_string(decimals + 24) + d, one);
      more = std::string(quellix::strings::Trim_Blanks(more));
    }
    if (more.find('*') == std::string::npos && Gives_Back(more, value)) return more;
  }
  qsys::Write_Format_Text(more, "(G0)", one);
  return more;
}

// Whether a value read back from its text keeps the meaning the value had.
bool Keeps_Meaning(const Field_Meaning& meaning, float value, float read) {
  switch (meaning.kind) {
    case Field_Meaning::Kind::Code: return Read_Code(read) == Read_Code(value);
    case Field_Meaning::Kind::Above: return !(value > meaning.limit) || read > meaning.limit;
    case Field_Meaning::Kind::Beyond:
      return !(std::fabs(value - meaning.centre) > meaning.limit) || std::fabs(read - meaning.centre) > meaning.limit;
    case Field_Meaning::Kind::Value: break;
  }
  return true;
}

// The text of a real in its field as the writer first writes it: the field's own text, or the
// value whole when it is too wide for it.
std::string Field_Text(const qsys::Format_Value& value, const qsys::Written_Field& field) {
  const qsys::Format_Value one[] = {value};
  std::string text;
  qsys::Write_Format_Text(
      text, "(F" + std::to_string(field.width) + "." + std::to_string(std::max(field.digits, 0)) + ")", one);
  return text.find('*') == std::string::npos ? text : Whole_Number(value, field);
}

// The text of a real of an F field that keeps its meaning: the field's own text when it does,
// else the value with the fewest further decimals that do and that are written again as they
// stand once read (or that give the value back), in the field's width while it holds them, else
// whole. A text of fewer decimals whose value the field's own decimals would round the other way
// is passed over: Brind 0.00049, which three decimals make the default 0, is not written 0.0005,
// which they would write 0.001 at the next write, but 0.00049.
std::string Meant_Text(const std::string& text, const qsys::Format_Value& value, const Field_Meaning& meaning,
                       const qsys::Written_Field& field, int depth = 0) {
  const float v = value.kind == qsys::Format_Value::Kind::Single ? value.single : static_cast<float>(value.real);
  const auto read = [](const std::string& t) { return std::strtof(t.c_str(), nullptr); };
  if (Keeps_Meaning(meaning, v, read(text))) return text;
  const qsys::Format_Value one[] = {value};
  std::string more;
  for (int decimals = std::max(field.digits, 0) + 1; decimals <= 9; ++decimals) {
    const std::string digits = "." + std::to_string(decimals) + ")";
    qsys::Write_Format_Text(more, "(F" + std::to_string(field.width) + digits, one);
    if (more.find('*') != std::string::npos) qsys::Write_Format_Text(more, "(F0" + digits, one);
    const float back = read(more);
    if (back == v) return more;
    if (!Keeps_Meaning(meaning, v, back)) continue;
    // Written again from the value it reads as, the text must stand (a few levels are enough:
    // each reads fewer digits).
    const qsys::Format_Value again(back);
    if (depth >= 4 || quellix::strings::Trim_Blanks(Meant_Text(Field_Text(again, field), again, meaning, field,
                                                               depth + 1)) == quellix::strings::Trim_Blanks(more))
      return more;
  }
  qsys::Write_Format_Text(more, "(G0)", one);
  return more;
}

// The data items of one record in the order of their columns.
std::vector<const qsys::Written_Field*> Record_Fields(const std::vector<qsys::Written_Field>& fields,
                                                      std::size_t record) {
  std::vector<const qsys::Written_Field*> out;
  for (const qsys::Written_Field& f : fields)
    if (f.record == record) out.push_back(&f);
  std::stable_sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->begin < b->begin; });
  return out;
}

// The record with a blank put before every number that touches the text before it and after
// every one that touches the text after it, and a number too wide for its field (written as
// asterisks) written whole.
std::string Separated_Record(const std::string& record, const std::vector<const qsys::Written_Field*>& fields,
                             std::span<const qsys::Format_Value> values, std::span<const Field_Meaning> meanings) {
  std::string out;
  out.reserve(record.size() + 16);
  std::size_t at = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const qsys::Written_Field& f = *fields[i];
    if (f.begin < at || f.begin + f.width > record.size() || !Is_Number(f, values)) continue;
    out.append(record, at, f.begin - at);
    std::string text = record.substr(f.begin, f.width);
    if (text.find('*') != std::string::npos) text = Whole_Number(values[f.value], f);
    const qsys::Format_Value& value = values[f.value];
    const bool real = value.kind != qsys::Format_Value::Kind::Integer;
    if (real && (f.edit == qsys::Edit::F || f.edit == qsys::Edit::E) && Value_Read_From_File(Real_Of(value)) &&
        !Gives_Back(text, value)) {
      // The value as the file gave it, which means what it meant when it was read.
      text = Kept_Text(value, f);
    } else if (f.value < meanings.size() && meanings[f.value].kind != Field_Meaning::Kind::Value &&
               f.edit == qsys::Edit::F && real) {
      text = Meant_Text(text, value, meanings[f.value], f);
    }
    if (!text.empty() && text.front() != ' ' && !out.empty() && out.back() != ' ') out.push_back(' ');
    out += text;
    at = f.begin + f.width;
    const bool number_follows =
        i + 1 < fields.size() && fields[i + 1]->begin == at && Is_Number(*fields[i + 1], values);
    if (at < record.size() && record[at] != ' ' && !text.empty() && text.back() != ' ' && !number_follows)
      out.push_back(' ');
  }
  out.append(record, at, std::string::npos);
  return out;
}

}  // namespace

std::string Separated_Records(std::string_view format, std::span<const quellix::system::Format_Value> values,
                              std::span<const Field_Meaning> meanings) {
  static std::vector<std::string> records;
  static std::vector<qsys::Written_Field> fields;
  if (qsys::Write_Format_Records(records, qsys::Get_Format(format), values, fields) != 0) return {};
  std::string text;
  for (std::size_t r = 0; r < records.size(); ++r) {
    if (r > 0) text.push_back('\n');
    text += Separated_Record(records[r], Record_Fields(fields, r), values, meanings);
  }
  return text;
}

}  // namespace tarnvale::pcr_writer

namespace tarnvale {

float Value_As_Written(float value, const char* format) {
  const std::string text = pcr_writer::Format(format, value);
  char* end = nullptr;
  const float read = std::strtof(text.c_str(), &end);
  return end == text.c_str() ? value : read;
}

}  // namespace tarnvale
