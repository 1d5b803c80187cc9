// Formatted reading: the input edit descriptors applied to fields cut from records.
//
// Input rules as for internal files: a field is cut short at the end of its record;
// blanks are ignored in numeric fields unless BZ is in force (then they are zeros), and an
// all-blank numeric field is zero. A real field without a point takes its last d digits as
// decimals ("12345" in F5.2 is 123.45); the exponent may be written E, D or Q (any case), or as
// a bare sign ("1.5-3" is 0.0015). The scale factor divides a value only when no exponent is
// written.
#include <cctype>
#include <charconv>
#include <limits>

#include "system/format_engine.h"
#include "system/format_fields.h"
#include "system/format_walk.h"

namespace quellix::system {
namespace {

constexpr std::size_t Buffer_Size = 2600;

// The characters of a numeric field with blanks removed (BN) or made zeros (BZ).
// Returns the count; an all-blank field gives 0.
std::size_t Squeeze_Field(std::string_view field, bool blank_zero, char* out) {
  std::size_t first = 0;
  while (first < field.size() && field[first] == ' ') ++first;
  if (first == field.size()) return 0;
  std::size_t n = 0;
  for (std::size_t j = first; j < field.size(); ++j) {
    const char c = field[j];
    if (c == ' ' || c == '\t') {
      if (blank_zero) out[n++] = '0';
    } else {
      out[n++] = c;
    }
  }
  return n;
}

int Read_Integer(std::string_view field, bool blank_zero, long long low, long long high, long long& value) {
  char text[Buffer_Size];
  const std::size_t n = Squeeze_Field(field, blank_zero, text);
  value = 0;
  std::size_t j = 0;
  bool negative = false;
  if (j < n && (text[j] == '+' || text[j] == '-')) {
    negative = text[j++] == '-';
    if (j == n) return IO_Bad_Value;  // a sign without digits
  }
  // Accumulate as a negative number so that the most negative integer fits.
  long long accumulated = 0;
  for (; j < n; ++j) {
    if (!std::isdigit(static_cast<unsigned char>(text[j]))) return IO_Bad_Value;
    const int digit = text[j] - '0';
    if (accumulated < (std::numeric_limits<long long>::min() + digit) / 10) return IO_Value_Overflow;
    accumulated = accumulated * 10 - digit;
  }
  if (!negative) {
    if (accumulated < -high) return IO_Value_Overflow;
    value = -accumulated;
  } else {
    if (accumulated < low) return IO_Value_Overflow;
    value = accumulated;
  }
  return 0;
}

bool Equal_No_Case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t j = 0; j < a.size(); ++j)
    if (std::toupper(static_cast<unsigned char>(a[j])) != std::toupper(static_cast<unsigned char>(b[j]))) return false;
  return true;
}

// Reads a real from a numeric field; T is float or double so that the decimal text is rounded
// once, straight to the target's precision.
template <class T>
int Read_Real(std::string_view field, int d, int scale, bool blank_zero, T& value) {
  char text[Buffer_Size];
  std::size_t n = Squeeze_Field(field, blank_zero, text);
  value = 0;
  std::size_t j = 0;
  bool negative = false;
  if (j < n && (text[j] == '+' || text[j] == '-')) negative = text[j++] == '-';
  const std::string_view rest(text + j, n - j);
  if (Equal_No_Case(rest, "INF") || Equal_No_Case(rest, "INFINITY")) {
    value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    return 0;
  }
  if (Equal_No_Case(rest, "NAN")) {
    value = std::numeric_limits<T>::quiet_NaN();
    return 0;
  }
  // Mantissa digits (leading zeros dropped) and the power of ten of the last one.
  char digits[Buffer_Size + 32];
  std::size_t count = 0;
  long long after_point = -1;  // digits after the point, -1 while no point is seen
  for (; j < n; ++j) {
    const char c = text[j];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (!(count == 0 && c == '0')) digits[count++] = c;
      if (after_point >= 0) ++after_point;
    } else if (c == '.') {
      if (after_point >= 0) return IO_Bad_Value;
      after_point = 0;
    } else {
      break;
    }
  }
  bool has_exponent = false;
  long long exponent = 0;
  if (j < n) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[j])));
    if (c == 'E' || c == 'D' || c == 'Q') {
      ++j;
    } else if (c != '+' && c != '-') {
      return IO_Bad_Value;
    }
    bool exponent_negative = false;
    if (j < n && (text[j] == '+' || text[j] == '-')) exponent_negative = text[j++] == '-';
    if (j >= n) return IO_Bad_Value;
    for (; j < n; ++j) {
      if (!std::isdigit(static_cast<unsigned char>(text[j]))) return IO_Bad_Value;
      if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
    }
    if (exponent_negative) exponent = -exponent;
    has_exponent = true;
  }
  long long power = exponent - (after_point >= 0 ? after_point : d);
  if (!has_exponent) power -= scale;
  if (count == 0) {
    value = negative ? -T(0) : T(0);
    return 0;
  }
  digits[count++] = 'e';
  auto r = std::to_chars(digits + count, digits + sizeof digits, power);
  count = static_cast<std::size_t>(r.ptr - digits);
  T magnitude = 0;
  const auto parsed = std::from_chars(digits, digits + count, magnitude);
  if (parsed.ec == std::errc::result_out_of_range) {
    // Beyond the kind's range: overflow to infinity, underflow to zero, as the run time does.
    const long long magnitude10 = power + static_cast<long long>(count);
    magnitude = magnitude10 > 0 ? std::numeric_limits<T>::infinity() : T(0);
  } else if (parsed.ec != std::errc()) {
    return IO_Bad_Value;
  }
  value = negative ? -magnitude : magnitude;
  return 0;
}

int Read_Logical(std::string_view field, bool& value) {
  std::size_t j = 0;
  while (j < field.size() && field[j] == ' ') ++j;
  if (j < field.size() && field[j] == '.') ++j;
  if (j >= field.size()) return IO_Bad_Value;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(field[j])));
  if (c != 'T' && c != 'F') return IO_Bad_Value;
  value = c == 'T';
  return 0;
}

}  // namespace

namespace detail {
int Read_Integer_Field(std::string_view field, bool blank_zero, long long low, long long high, long long& value) {
  return Read_Integer(field, blank_zero, low, high, value);
}
int Read_Real_Field(std::string_view field, int d, int scale, bool blank_zero, float& value) {
  return Read_Real(field, d, scale, blank_zero, value);
}
int Read_Real_Field(std::string_view field, int d, int scale, bool blank_zero, double& value) {
  return Read_Real(field, d, scale, blank_zero, value);
}
int Read_Logical_Field(std::string_view field, bool& value) { return Read_Logical(field, value); }
}  // namespace detail

namespace {

struct Record_Source {
  // Fetches the next record into `record`; returns an I/O status (IO_End_Of_File when none).
  int (*next)(void* context, std::string_view& record);
  void* context;
};

class Record_Reader {
 public:
  Record_Reader(Record_Source source, std::span<const Format_Target> targets) : source_(source), targets_(targets) {}

  int Start() { return source_.next(source_.context, record_); }

  int Data(const Format_Item& item, std::size_t index) {
    const Format_Target& target = targets_[index];
    using Kind = Format_Target::Kind;
    Edit edit = item.edit;
    // G reads as the kind of its target asks.
    if (edit == Edit::G) {
      if (target.kind == Kind::Integer32 || target.kind == Kind::Integer64) edit = Edit::I;
      else if (target.kind == Kind::Text) edit = Edit::A;
      else if (target.kind == Kind::Logical) edit = Edit::L;
      else edit = Edit::F;
    }
    switch (edit) {
      case Edit::I: {
        if (item.width == 0) return IO_Format_Mismatch;
        const std::string_view field = Take(item.width);
        long long v = 0;
        if (target.kind == Kind::Integer32) {
          const int s =
              Read_Integer(field, blank_zero_, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v);
          if (s != 0) return s;
          *static_cast<int*>(target.address) = static_cast<int>(v);
        } else if (target.kind == Kind::Integer64) {
          const int s = Read_Integer(field, blank_zero_, std::numeric_limits<long long>::min(),
                                     std::numeric_limits<long long>::max(), v);
          if (s != 0) return s;
          *static_cast<long long*>(target.address) = v;
        } else {
          return IO_Format_Mismatch;
        }
        return 0;
      }
      case Edit::F:
      case Edit::E:
      case Edit::ES:
      case Edit::D: {
        if (item.width <= 0) return IO_Format_Mismatch;
        const std::string_view field = Take(item.width);
        const int d = item.digits < 0 ? 0 : item.digits;
        if (target.kind == Kind::Single)
          return Read_Real(field, d, scale_, blank_zero_, *static_cast<float*>(target.address));
        if (target.kind == Kind::Double)
          return Read_Real(field, d, scale_, blank_zero_, *static_cast<double*>(target.address));
        return IO_Format_Mismatch;
      }
      case Edit::A: {
        if (target.kind != Kind::Text) return IO_Format_Mismatch;
        std::string& text = *static_cast<std::string*>(target.address);
        std::size_t length = text.size();
        std::size_t width = item.width > 0 ? static_cast<std::size_t>(item.width) : length;
        if (width == 0) width = position_ < record_.size() ? record_.size() - position_ : 0;
        if (length == 0) length = width;
        const std::string_view field = Take(width);
        width = field.size();
        if (width >= length) {
          text.assign(field.substr(width - length));
        } else {
          text.assign(field);
          text.resize(length, ' ');
        }
        return 0;
      }
      case Edit::L: {
        if (target.kind != Kind::Logical) return IO_Format_Mismatch;
        return Read_Logical(Take(item.width), *static_cast<bool*>(target.address));
      }
      default: return IO_Format_Mismatch;
    }
  }

  int Other(const Format_Item& item) {
    switch (item.edit) {
      case Edit::Literal: return IO_Format_Mismatch;  // a literal cannot be read into
      case Edit::X:
      case Edit::TR:
      case Edit::TL:
      case Edit::T: detail::Move_Position(item, position_); break;
      case Edit::Scale: scale_ = item.width; break;
      case Edit::Blank_Null: blank_zero_ = false; break;
      case Edit::Blank_Zero: blank_zero_ = true; break;
      default:  // sign modes act on output only
        break;
    }
    return 0;
  }

  int Next_Record() {
    position_ = 0;
    return source_.next(source_.context, record_);
  }

 private:
  // The next `width` columns of the record; a field that runs past the record's end is cut
  // short there (so BZ adds no zeros and A takes only what the record holds).
  std::string_view Take(std::size_t width) {
    std::string_view field;
    if (position_ < record_.size()) field = record_.substr(position_, width);
    position_ += width;
    return field;
  }

  Record_Source source_;
  std::span<const Format_Target> targets_;
  std::string_view record_;
  std::size_t position_ = 0;
  int scale_ = 0;
  bool blank_zero_ = false;
};

int Read_With_Source(Record_Source source, const Parsed_Format& format, std::span<const Format_Target> targets) {
  if (format.status != 0) return format.status;
  Record_Reader reader(source, targets);
  if (const int status = reader.Start()) return status;
  return detail::Walk_Format(format, targets.size(), reader);
}

struct Record_List {
  std::span<const std::string_view> records;
  std::size_t next = 0;
};

int Next_From_List(void* context, std::string_view& record) {
  auto& list = *static_cast<Record_List*>(context);
  if (list.next >= list.records.size()) return IO_End_Of_File;
  record = list.records[list.next++];
  return 0;
}

struct Unit_Source {
  int unit;
  std::string buffer;
};

int Next_From_Unit(void* context, std::string_view& record) {
  auto& source = *static_cast<Unit_Source*>(context);
  if (const int status = Read_Record(source.unit, source.buffer)) return status;
  record = source.buffer;
  return 0;
}

}  // namespace

int Read_Format_Records(std::span<const std::string_view> records, const Parsed_Format& format,
                        std::span<const Format_Target> targets) {
  Record_List list{records, 0};
  return Read_With_Source(Record_Source{Next_From_List, &list}, format, targets);
}

int Read_Format(std::string_view record, std::string_view format, std::span<const Format_Target> targets) {
  return Read_Format_Records(std::span<const std::string_view>(&record, 1), Get_Format(format), targets);
}

int Read_Format_Unit(int unit, std::string_view format, std::span<const Format_Target> targets) {
  static Unit_Source source;  // its buffer keeps its capacity between reads
  source.unit = unit;
  return Read_With_Source(Record_Source{Next_From_Unit, &source}, Get_Format(format), targets);
}

}  // namespace quellix::system
