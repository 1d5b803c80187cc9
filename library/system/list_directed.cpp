// List-directed input and the list-directed text of a real.
#include "system/list_directed.h"

#include <charconv>
#include <limits>

#include "system/format_fields.h"

namespace quellix::system {
namespace {

bool Is_Blank(char c) { return c == ' ' || c == '\t'; }

// Where the records come from: a list given by the caller, or a unit read record by record.
struct List_Source {
  std::span<const std::string_view> records;
  std::size_t next = 0;
  int unit = -1;
  std::string* buffer = nullptr;

  int Fetch(std::string_view& record) {
    if (unit >= 0) {
      if (const int status = Read_Record(unit, *buffer)) return status;
      record = *buffer;
      return 0;
    }
    if (next >= records.size()) return IO_End_Of_File;
    record = records[next++];
    return 0;
  }
};

class List_Reader {
 public:
  List_Reader(List_Source& source, std::span<const Format_Target> targets) : source_(source), targets_(targets) {}

  int Run() {
    if (const int status = source_.Fetch(record_)) return status;
    std::size_t t = 0;
    bool value_just_read = false;
    while (t < targets_.size()) {
      if (const int status = Skip_Blanks_Across_Records()) return status;
      const char c = record_[position_];
      if (c == '/') return 0;
      if (c == ',') {
        ++position_;
        if (value_just_read) {
          value_just_read = false;  // the comma that ends the value before
        } else {
          ++t;  // a null value
        }
        continue;
      }
      // A value, perhaps with a repeat count "r*".
      int repeat = 1;
      if (Repeat_Count(repeat)) {
        if (position_ >= record_.size() || Is_Blank(record_[position_]) || record_[position_] == ',' ||
            record_[position_] == '/') {
          t += repeat;  // "r*": r null values
          value_just_read = true;
          continue;
        }
      }
      if (const int status = Value_Token()) return status;
      for (int r = 0; r < repeat && t < targets_.size(); ++r, ++t)
        if (const int status = Assign(targets_[t])) return status;
      value_just_read = true;
    }
    return 0;
  }

 private:
  // Skips blanks; an end of record counts as a blank and brings in the next record.
  int Skip_Blanks_Across_Records() {
    for (;;) {
      while (position_ < record_.size() && Is_Blank(record_[position_])) ++position_;
      if (position_ < record_.size()) return 0;
      if (const int status = source_.Fetch(record_)) return status;
      position_ = 0;
    }
  }

  // "r*" at the position: consumes it and gives r; otherwise leaves the position alone.
  bool Repeat_Count(int& repeat) {
    std::size_t j = position_;
    long long r = 0;
    while (j < record_.size() && record_[j] >= '0' && record_[j] <= '9') {
      r = r * 10 + (record_[j] - '0');
      if (r > std::numeric_limits<int>::max()) return false;
      ++j;
    }
    if (j == position_ || j >= record_.size() || record_[j] != '*' || r == 0) return false;
    repeat = static_cast<int>(r);
    position_ = j + 1;
    return true;
  }

  // Cuts the next value into token_ (quoted texts unquoted, possibly over several records).
  int Value_Token() {
    token_.clear();
    quoted_ = false;
    const char first = record_[position_];
    if (first == '\'' || first == '"') {
      quoted_ = true;
      ++position_;
      for (;;) {
        if (position_ >= record_.size()) {
          // The end of a record inside a quoted text is not part of it.
          if (const int status = source_.Fetch(record_)) return status;
          position_ = 0;
          continue;
        }
        const char c = record_[position_++];
        if (c == first) {
          if (position_ < record_.size() && record_[position_] == first) {
            token_.push_back(first);
            ++position_;
            continue;
          }
          break;
        }
        token_.push_back(c);
      }
      return 0;
    }
    while (position_ < record_.size()) {
      const char c = record_[position_];
      if (Is_Blank(c) || c == ',' || c == '/') break;
      token_.push_back(c);
      ++position_;
    }
    return 0;
  }

  int Assign(const Format_Target& target) const {
    using Kind = Format_Target::Kind;
    if (quoted_ && target.kind != Kind::Text) return IO_Bad_Value;
    long long integer = 0;
    switch (target.kind) {
      case Kind::Integer32: {
        const int s = detail::Read_Integer_Field(token_, false, std::numeric_limits<int>::min(),
                                                 std::numeric_limits<int>::max(), integer);
        if (s == 0) *static_cast<int*>(target.address) = static_cast<int>(integer);
        return s;
      }
      case Kind::Integer64: {
        const int s = detail::Read_Integer_Field(token_, false, std::numeric_limits<long long>::min(),
                                                 std::numeric_limits<long long>::max(), integer);
        if (s == 0) *static_cast<long long*>(target.address) = integer;
        return s;
      }
      case Kind::Single: return detail::Read_Real_Field(token_, 0, 0, false, *static_cast<float*>(target.address));
      case Kind::Double: return detail::Read_Real_Field(token_, 0, 0, false, *static_cast<double*>(target.address));
      case Kind::Logical: return detail::Read_Logical_Field(token_, *static_cast<bool*>(target.address));
      case Kind::Text: {
        std::string& text = *static_cast<std::string*>(target.address);
        const std::size_t length = text.size();
        text.assign(token_);
        if (length > 0) text.resize(length, ' ');
        return 0;
      }
    }
    return IO_Format_Mismatch;
  }

  List_Source& source_;
  std::span<const Format_Target> targets_;
  std::string_view record_;
  std::size_t position_ = 0;
  std::string& token_ = Token_Buffer();
  bool quoted_ = false;

  static std::string& Token_Buffer() {
    static std::string buffer;  // keeps its capacity between reads
    return buffer;
  }
};

}  // namespace

int Read_List_Records(std::span<const std::string_view> records, std::span<const Format_Target> targets) {
  List_Source source;
  source.records = records;
  List_Reader reader(source, targets);
  return reader.Run();
}

namespace {

// The values of a record that begins with one plain number for each target, separated by
// blanks (sign, digits, point, an exponent in E for reals; sign and digits for integers), read
// as the list-directed reader reads them: both round the decimal value once to the target's
// precision. False for anything else (separators, repeat counts, texts, values out of range,
// too few values), which the reader then takes itself; nothing is stored then.
bool Plain_List(std::string_view record, std::span<const Format_Target> targets) {
  using Kind = Format_Target::Kind;
  constexpr std::size_t Most = 16;
  if (targets.empty() || targets.size() > Most) return false;
  union Slot {
    long long integer;
    float single;
    double real;
  } read[Most];
  std::size_t at = 0;
  for (std::size_t t = 0; t < targets.size(); ++t) {
    const Kind kind = targets[t].kind;
    while (at < record.size() && record[at] == ' ') ++at;
    std::size_t end = at;
    while (end < record.size() && record[end] != ' ') ++end;
    std::string_view token = record.substr(at, end - at);
    at = end;
    if (token.empty()) return false;
    for (const char c : token)
      if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) return false;
    if (token[0] == '+') token.remove_prefix(1);
    if (token.empty() || token[0] == '+') return false;
    const char* first = token.data();
    const char* last = token.data() + token.size();
    std::from_chars_result parsed{};
    if (kind == Kind::Integer32 || kind == Kind::Integer64) {
      parsed = std::from_chars(first, last, read[t].integer);
      if (kind == Kind::Integer32 && parsed.ec == std::errc() &&
          (read[t].integer < std::numeric_limits<int>::min() || read[t].integer > std::numeric_limits<int>::max()))
        return false;
    } else if (kind == Kind::Single || kind == Kind::Double) {
      // The reader's own grammar: digits with at most one point, then an exponent with digits.
      std::size_t j = token[0] == '-' ? 1 : 0, digits = 0;
      while (j < token.size() && token[j] >= '0' && token[j] <= '9') ++j, ++digits;
      if (j < token.size() && token[j] == '.')
        for (++j; j < token.size() && token[j] >= '0' && token[j] <= '9'; ++j) ++digits;
      if (digits == 0) return false;
      if (j < token.size()) {
        if (token[j] != 'e' && token[j] != 'E') return false;
        if (++j < token.size() && (token[j] == '+' || token[j] == '-')) ++j;
        if (j == token.size()) return false;
        for (; j < token.size(); ++j)
          if (token[j] < '0' || token[j] > '9') return false;
      }
      parsed = kind == Kind::Single ? std::from_chars(first, last, read[t].single)
                                    : std::from_chars(first, last, read[t].real);
    } else {
      return false;
    }
    if (parsed.ec != std::errc() || parsed.ptr != last) return false;
  }
  for (std::size_t t = 0; t < targets.size(); ++t) {
    void* address = targets[t].address;
    switch (targets[t].kind) {
      case Kind::Integer32: *static_cast<int*>(address) = static_cast<int>(read[t].integer); break;
      case Kind::Integer64: *static_cast<long long*>(address) = read[t].integer; break;
      case Kind::Single: *static_cast<float*>(address) = read[t].single; break;
      default: *static_cast<double*>(address) = read[t].real; break;
    }
  }
  return true;
}

}  // namespace

int Read_List(std::string_view record, std::span<const Format_Target> targets) {
  if (Plain_List(record, targets)) return 0;
  return Read_List_Records(std::span<const std::string_view>(&record, 1), targets);
}

namespace {

std::string& Unit_Record_Buffer() {
  static std::string buffer;  // keeps its capacity between reads
  return buffer;
}

// Whether a number begins at the position: a digit, or a sign or point followed by one.
bool Number_Begins(std::string_view record, std::size_t at) {
  const auto digit = [&](std::size_t j) { return j < record.size() && record[j] >= '0' && record[j] <= '9'; };
  if (digit(at)) return true;
  if (at < record.size() && (record[at] == '+' || record[at] == '-')) ++at;
  if (digit(at)) return true;
  return at < record.size() && record[at] == '.' && digit(at + 1);
}

}  // namespace

bool Slash_Hides_Values(std::string_view record) {
  char quote = 0;
  for (std::size_t at = 0; at < record.size(); ++at) {
    const char c = record[at];
    if (quote != 0) {
      if (c == quote) quote = 0;  // a doubled quote closes and reopens: the same to this scan
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '!') {
      return false;
    } else if (c == '/') {
      std::size_t next = at + 1;
      while (next < record.size() && (Is_Blank(record[next]) || record[next] == ',')) ++next;
      return Number_Begins(record, next);
    }
  }
  return false;
}

std::string_view Last_List_Unit_Record() { return Unit_Record_Buffer(); }

int Read_List_Unit(int unit, std::span<const Format_Target> targets) {
  std::string& buffer = Unit_Record_Buffer();
  buffer.clear();
  List_Source source;
  source.unit = unit;
  source.buffer = &buffer;
  List_Reader reader(source, targets);
  return reader.Run();
}

std::string List_Directed_Real_Text(float value) {
  static std::vector<std::string> records;
  const Format_Value values[] = {Format_Value(value)};
  Write_Format_Records(records, Get_Format("(g0.7)"), values);
  return records.empty() ? std::string() : records.front();
}

}  // namespace quellix::system
