// Formatted writing: the output edit descriptors and the records they fill.
//
// Reals are converted from their exact binary values with correct rounding (ties to even on
// exact ties, so 0.125 in F5.2 is " 0.12"), as the Fortran run time on this platform does.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "system/format_engine.h"
#include "system/format_fields.h"
#include "system/format_walk.h"

namespace quellix::system {
namespace {

enum class Sign_Mode { Default, Plus, Suppress };

// Room for the longest edited field: widths and digit counts are at most 1000, and a double
// written in fixed point has at most 309 digits before its point.
constexpr std::size_t Buffer_Size = 2600;

// A field under construction. It grows as needed (a text or a width may exceed any fixed
// buffer) and keeps its storage between uses, so steady writing does not allocate.
struct Field {
  std::string text;
  std::size_t length = 0;
  void Clear() {
    text.clear();
    length = 0;
  }
  void Add(char c) {
    text.push_back(c);
    ++length;
  }
  void Add(std::string_view s) {
    text.append(s);
    length += s.size();
  }
  void Add_Repeated(char c, std::size_t n) {
    text.append(n, c);
    length += n;
  }
  std::string_view View() const { return std::string_view(text.data(), length); }
};

bool Needs_Plus(Sign_Mode sign) { return sign == Sign_Mode::Plus; }

// Digits of a real rounded to `significant` digits, and the decimal exponent of the first one
// (value = d.ddd x 10^exponent). Zero gives zeros and exponent 0.
void Significant_Digits(double magnitude, int significant, Field& digits, int& exponent) {
  char buffer[Buffer_Size];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, significant - 1);
  digits.Clear();
  const char* p = buffer;
  exponent = 0;
  for (; p < result.ptr && *p != 'e'; ++p)
    if (*p != '.') digits.Add(*p);
  if (p < result.ptr) std::from_chars(p + (p[1] == '+' ? 2 : 1), result.ptr, exponent);
}

// Inf and NaN as the run time writes them in a real field of width w (0: shortest).
void Edit_Special(double value, int w, Sign_Mode sign, Field& out) {
  out.Clear();
  if (std::isnan(value)) {
    if (w > 0 && w < 3) return out.Add_Repeated('*', w);
    if (w > 3) out.Add_Repeated(' ', w - 3);
    return out.Add("NaN");
  }
  const char sign_char = std::signbit(value) ? '-' : (Needs_Plus(sign) ? '+' : '\0');
  const int sign_room = sign_char != '\0' ? 1 : 0;
  if (w > 0 && (w < 3 || w < 3 + sign_room)) return out.Add_Repeated('*', w);
  const std::string_view word = (w == 0 || w >= 8 + sign_room) ? "Infinity" : "Inf";
  if (w > 0) out.Add_Repeated(' ', w - word.size() - sign_room);
  if (sign_char != '\0') out.Add(sign_char);
  out.Add(word);
}

void Fill_Stars(int w, Field& out) {
  out.Clear();
  out.Add_Repeated('*', w);
}

// Iw.m (m < 0: absent); w = 0 gives the shortest field.
void Edit_Integer(long long value, int w, int m, Sign_Mode sign, Field& out) {
  out.Clear();
  const bool negative = value < 0;
  const unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  char digits[24];
  int count = 0;
  if (!(magnitude == 0 && m == 0)) {
    auto result = std::to_chars(digits, digits + sizeof digits, magnitude);
    count = static_cast<int>(result.ptr - digits);
  }
  const int zeros = m > count ? m - count : 0;
  const bool sign_char = negative || Needs_Plus(sign);
  const int length = count + zeros + (sign_char ? 1 : 0);
  if (w == 0) {
    if (length == 0) return out.Add(' ');
  } else if (length > w) {
    return Fill_Stars(w, out);
  }
  const int field = w > length ? w : length;
  char text[64];
  if (field > static_cast<int>(sizeof text)) {
    out.Add_Repeated(' ', field - length);
    if (sign_char) out.Add(negative ? '-' : '+');
    out.Add_Repeated('0', zeros);
    out.Add(std::string_view(digits, count));
    return;
  }
  // The field is put together in one piece.
  char* p = text;
  std::memset(p, ' ', field - length);
  p += field - length;
  if (sign_char) *p++ = negative ? '-' : '+';
  std::memset(p, '0', zeros);
  p += zeros;
  std::memcpy(p, digits, count);
  p += count;
  out.Add(std::string_view(text, static_cast<std::size_t>(p - text)));
}

// The digits of magnitude rounded to `precision` decimals (ties to even), without the point,
// when magnitude x 10^precision is exact in double precision and below 2^53, as it is for every
// single-precision value with a few decimals: the product is then the exact decimal value,
// whose rounding to a whole number is the rounding of the digits. The digits go to `buffer`
// (room for 32), at least one of them before the point; false when the product is not exact.
bool Exact_Fixed_Digits(double magnitude, int precision, char* buffer, std::string_view& digits,
                        std::size_t& before_point) {
  static constexpr double Powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  if (precision < 0 || precision > 8) return false;
  const double p10 = Powers[precision];
  const double product = magnitude * p10;
  if (!(product < 9007199254740992.0)) return false;
  // The rounding error of the product (Dekker's two-product, exact in round-to-nearest).
  constexpr double Split = 134217729.0;  // 2^27 + 1
  const double ma = magnitude * Split, pa = p10 * Split;
  const double m_hi = ma - (ma - magnitude), m_lo = magnitude - m_hi;
  const double p_hi = pa - (pa - p10), p_lo = p10 - p_hi;
  const double error = ((m_hi * p_hi - product) + m_hi * p_lo + m_lo * p_hi) + m_lo * p_lo;
  if (error != 0.0) return false;
  auto whole = static_cast<unsigned long long>(product);
  const double fraction = product - static_cast<double>(whole);
  if (fraction > 0.5 || (fraction == 0.5 && (whole & 1ULL) != 0)) ++whole;
  // Zeros first, so that the fixed form's "0.050" of 0.05 keeps its digit before the point.
  const std::size_t zeros = static_cast<std::size_t>(precision) + 1;
  std::memset(buffer, '0', zeros);
  const auto result = std::to_chars(buffer + zeros, buffer + 32, whole);
  const std::size_t count = static_cast<std::size_t>(result.ptr - (buffer + zeros));
  const std::size_t length = count > zeros - 1 ? count : zeros;
  digits = std::string_view(result.ptr - length, length);
  before_point = length - precision;
  return true;
}

// Fw.d with scale factor k (the value is shown times 10^k). In the shortest form (w = 0) the
// zero before the point is left out, as the run time does, unless `keep_zero` (G0.d keeps it).
void Edit_Fixed(double value, int w, int d, int k, Sign_Mode sign, Field& out, bool keep_zero = false) {
  if (!std::isfinite(value)) return Edit_Special(value, w, sign, out);
  const bool negative = std::signbit(value);
  double magnitude = std::fabs(value);
  // Digits with d + k decimals, the point then moved k places: exact, no product rounding.
  int precision = d + k;
  int shift = k;
  if (precision < 0) {
    magnitude *= std::pow(10.0, k);
    precision = d;
    shift = 0;
  }
  static Field converted;  // kept between calls: the engine is not re-entrant
  char exact[32];
  // The digits without the point, and where the point stood among them.
  std::string_view digits;
  std::size_t before_point = 0;
  if (!Exact_Fixed_Digits(magnitude, precision, exact, digits, before_point)) {
    char buffer[Buffer_Size];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, precision);
    if (result.ec != std::errc()) return Fill_Stars(w > 0 ? w : 1, out);
    converted.Clear();
    const std::size_t written = static_cast<std::size_t>(result.ptr - buffer);
    const char* dot = static_cast<const char*>(std::memchr(buffer, '.', written));
    before_point = dot != nullptr ? static_cast<std::size_t>(dot - buffer) : written;
    converted.Add(std::string_view(buffer, before_point));
    if (dot != nullptr) converted.Add(std::string_view(dot + 1, written - before_point - 1));
    digits = converted.View();
  }
  int point = static_cast<int>(before_point);
  point += shift;
  // Integer part: digits before the point, without leading zeros.
  int first = 0;
  while (first < point && first < static_cast<int>(digits.size()) && digits[first] == '0') ++first;
  const int int_length = point > first ? point - first : 0;
  const int lead_zeros = point < 0 ? -point : 0;  // zeros after the point when it moved left
  const bool sign_char = negative || Needs_Plus(sign);
  int length = (sign_char ? 1 : 0) + int_length + 1 + d;
  // The zero before the point may be left out for room, unless it would be the only digit.
  bool optional_zero = false;
  if (int_length == 0 && ((w == 0 && keep_zero) || (w > 0 && length + 1 <= w) || d == 0)) {
    optional_zero = true;
    ++length;
  }
  out.Clear();
  if (w > 0 && length > w) return Fill_Stars(w, out);
  const int fraction_start = point > 0 ? point : 0;
  const int zeros = lead_zeros < d ? lead_zeros : d;
  // The field is put together in one piece.
  const int field = w > 0 ? w : length;
  char text[128];
  if (field > static_cast<int>(sizeof text)) {
    if (w > 0) out.Add_Repeated(' ', w - length);
    if (sign_char) out.Add(negative ? '-' : '+');
    if (optional_zero) out.Add('0');
    out.Add(digits.substr(first, int_length));
    out.Add('.');
    out.Add_Repeated('0', zeros);
    out.Add(digits.substr(fraction_start, d - zeros));
    return;
  }
  char* p = text;
  std::memset(p, ' ', field - length);
  p += field - length;
  if (sign_char) *p++ = negative ? '-' : '+';
  if (optional_zero) *p++ = '0';
  std::memcpy(p, digits.data() + first, int_length);
  p += int_length;
  *p++ = '.';
  std::memset(p, '0', zeros);
  p += zeros;
  std::memcpy(p, digits.data() + fraction_start, d - zeros);
  p += d - zeros;
  out.Add(std::string_view(text, static_cast<std::size_t>(p - text)));
}

// Ew.dEe, Dw.d and ESw.dEe (e < 0: absent) with scale factor k for E and D.
// Returns false when d and k allow no digit (E10.0 without a positive scale factor).
bool Edit_Exponent(double value, int w, int d, int e, int k, bool scientific, char letter, Sign_Mode sign, Field& out) {
  if (scientific) k = 1;
  // The limits on k: -d < k <= 0 gives d + k digits, 0 < k < d + 2 gives d + 1.
  const int significant = k <= 0 ? d + k : d + 1;
  if (significant <= 0 || k >= d + 2) return false;
  if (!std::isfinite(value)) return Edit_Special(value, w, sign, out), true;
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  static Field digits;  // kept between calls: the engine is not re-entrant
  digits.Clear();
  int exponent10 = 0;
  Significant_Digits(magnitude, significant, digits, exponent10);
  // value = 0.d1d2... x 10^(exponent10 + 1); shown with k digits before the point.
  const int shown_exponent = magnitude == 0.0 ? 0 : exponent10 + 1 - k;
  const int exponent_magnitude = shown_exponent < 0 ? -shown_exponent : shown_exponent;
  char exponent_text[16];
  std::size_t exponent_length = 0;
  auto exponent_digits = [&](int count) {
    char tmp[12];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, exponent_magnitude);
    const int have = static_cast<int>(r.ptr - tmp);
    for (int z = have; z < count; ++z) exponent_text[exponent_length++] = '0';
    for (int j = 0; j < have; ++j) exponent_text[exponent_length++] = tmp[j];
    return have;
  };
  const char exponent_sign = shown_exponent < 0 ? '-' : '+';
  if (e > 0) {
    exponent_text[exponent_length++] = letter;
    exponent_text[exponent_length++] = exponent_sign;
    if (exponent_digits(e) > e) return Fill_Stars(w, out), true;
  } else if (w == 0) {
    exponent_text[exponent_length++] = letter;
    exponent_text[exponent_length++] = exponent_sign;
    exponent_digits(1);
  } else if (exponent_magnitude <= 99) {
    exponent_text[exponent_length++] = letter;
    exponent_text[exponent_length++] = exponent_sign;
    exponent_digits(2);
  } else if (exponent_magnitude <= 999) {
    exponent_text[exponent_length++] = exponent_sign;
    exponent_digits(3);
  } else {
    return Fill_Stars(w, out), true;
  }
  const bool sign_char = negative || Needs_Plus(sign);
  const int before = k > 0 ? k : 0;
  const int after = k > 0 ? significant - k : d;
  int length = (sign_char ? 1 : 0) + before + 1 + after + static_cast<int>(exponent_length);
  bool optional_zero = false;
  if (before == 0 && (w == 0 || length + 1 <= w)) {
    optional_zero = true;
    ++length;
  }
  out.Clear();
  if (w > 0 && length > w) return Fill_Stars(w, out), true;
  if (w > 0) out.Add_Repeated(' ', w - length);
  if (sign_char) out.Add(negative ? '-' : '+');
  if (optional_zero) out.Add('0');
  out.Add(std::string_view(digits.text.data(), before));
  out.Add('.');
  if (k < 0) out.Add_Repeated('0', -k);
  out.Add(std::string_view(digits.text.data() + before, significant - before));
  out.Add(std::string_view(exponent_text, exponent_length));
  return true;
}

template <class T>
T Power_Of_Ten(int n) {
  T r = 1;
  for (int j = 0; j < (n >= 0 ? n : -n); ++j) r *= 10;
  return n >= 0 ? r : T(1) / r;
}

// Gw.dEe for a real, choosing F or E editing as the run time does: the magnitude is compared,
// in the value's own precision, with 0.1 and 10^d less half a unit of the d-th digit, and the
// number of digits before the point is found by bisection over the powers of ten.
template <class T>
bool Edit_General(T value, int w, int d, int e, int k, Sign_Mode sign, Field& out) {
  if (!std::isfinite(value)) return Edit_Special(static_cast<double>(value), w, sign, out), true;
  const T m = std::fabs(value);
  const T r = T(0.5);
  const T exp_d = Power_Of_Ten<T>(d);
  const T r_sc = T(1) - r / exp_d;
  T temp = static_cast<T>(0.1 * static_cast<double>(r_sc));
  if ((m > 0 && (m < temp || r >= exp_d - m)) || d == 0)
    return Edit_Exponent(static_cast<double>(value), w, d, e, k, false, 'E', sign, out);
  int low = 0;
  int high = d + 1;
  int lower = 0;
  int upper = d + 1;
  int mid = 0;
  while (low <= high) {
    mid = (low + high) / 2;
    temp = Power_Of_Ten<T>(mid - 1) * r_sc;
    if (m < temp) {
      upper = mid;
      if (upper == lower + 1) break;
      high = mid - 1;
    } else if (m > temp) {
      lower = mid;
      if (upper == lower + 1) {
        ++mid;
        break;
      }
      low = mid + 1;
    } else {
      ++mid;
      break;
    }
  }
  int blanks = 0;
  if (w > 0) {
    blanks = e <= 0 ? 4 : e + 2;
    if (blanks >= w) blanks = w - 1;
  }
  const int decimals = m == 0 ? d - 1 : d + 1 - mid;
  Edit_Fixed(static_cast<double>(value), w - blanks, decimals, 0, sign, out, true);
  if (out.text[0] == '*' && w > 0) return Fill_Stars(w, out), true;
  out.Add_Repeated(' ', blanks);
  return true;
}

void Edit_Text(std::string_view text, int w, Field& out) {
  out.Clear();
  if (w < 0) return out.Add(text);
  const std::size_t width = w;
  if (width > text.size()) {
    out.Add_Repeated(' ', width - text.size());
    out.Add(text);
  } else {
    out.Add(text.substr(0, width));
  }
}

void Edit_Logical(bool value, int w, Field& out) {
  out.Clear();
  if (w > 1) out.Add_Repeated(' ', w - 1);
  out.Add(value ? 'T' : 'F');
}

class Record_Writer {
 public:
  Record_Writer(std::vector<std::string>& records, std::span<const Format_Value> values)
      : records_(records), values_(values) {
    Start_Record();
  }

  int Data(const Format_Item& item, std::size_t index) {
    const Format_Value& v = values_[index];
    using Kind = Format_Value::Kind;
    const bool real = v.kind == Kind::Single || v.kind == Kind::Double;
    const double as_double = v.kind == Kind::Single ? static_cast<double>(v.single) : v.real;
    switch (item.edit) {
      case Edit::I:
        if (v.kind != Kind::Integer) return IO_Format_Mismatch;
        Edit_Integer(v.integer, item.width, item.digits, sign_, field_);
        break;
      case Edit::F:
        if (!real) return IO_Format_Mismatch;
        Edit_Fixed(as_double, item.width, item.digits, scale_, sign_, field_);
        break;
      case Edit::E:
      case Edit::D:
      case Edit::ES:
        if (!real) return IO_Format_Mismatch;
        if (!Edit_Exponent(as_double, item.width, item.digits, item.exponent, scale_, item.edit == Edit::ES,
                           item.edit == Edit::D ? 'D' : 'E', sign_, field_))
          return IO_Format_Mismatch;
        break;
      case Edit::G:
        if (v.kind == Kind::Integer) {
          Edit_Integer(v.integer, item.width, -1, sign_, field_);
        } else if (v.kind == Kind::Text) {
          Edit_Text(v.text, item.width == 0 ? -1 : item.width, field_);
        } else if (v.kind == Kind::Logical) {
          Edit_Logical(v.logical, item.width == 0 ? 1 : item.width, field_);
        } else {
          // G0 without digits: enough digits to tell every value of the kind apart.
          int digits = item.digits;
          if (digits < 0) {
            if (item.width > 0) return IO_Format_Mismatch;
            digits = v.kind == Kind::Single ? 9 : 17;
          }
          const bool done = v.kind == Kind::Single
                                ? Edit_General(v.single, item.width, digits, item.exponent, scale_, sign_, field_)
                                : Edit_General(v.real, item.width, digits, item.exponent, scale_, sign_, field_);
          if (!done) return IO_Format_Mismatch;
        }
        break;
      case Edit::A:
        if (v.kind != Kind::Text) return IO_Format_Mismatch;
        Edit_Text(v.text, item.width, field_);
        break;
      case Edit::L:
        if (v.kind != Kind::Logical) return IO_Format_Mismatch;
        Edit_Logical(v.logical, item.width, field_);
        break;
      default: return IO_Format_Mismatch;
    }
    if (fields_ != nullptr) fields_->push_back({count_ - 1, position_, field_.length, index, item.edit, item.digits});
    Put(field_.View());
    return 0;
  }

  int Other(const Format_Item& item) {
    switch (item.edit) {
      case Edit::Literal: Put(std::string_view(literals_).substr(item.literal_begin, item.literal_length)); break;
      case Edit::X:
      case Edit::TR:
      case Edit::TL:
      case Edit::T: detail::Move_Position(item, position_); break;
      case Edit::Scale: scale_ = item.width; break;
      case Edit::Sign_Plus: sign_ = Sign_Mode::Plus; break;
      case Edit::Sign_Suppress: sign_ = Sign_Mode::Suppress; break;
      case Edit::Sign_Default: sign_ = Sign_Mode::Default; break;
      default:  // blank modes act on input only
        break;
    }
    return 0;
  }

  int Next_Record() {
    Start_Record();
    return 0;
  }

  void Finish() { records_.resize(count_); }
  void Set_Literals(std::string_view literals) { literals_ = literals; }
  void Set_Fields(std::vector<Written_Field>* fields) { fields_ = fields; }

 private:
  void Start_Record() {
    if (count_ < records_.size()) {
      records_[count_].clear();
    } else {
      records_.emplace_back();
    }
    record_ = &records_[count_];
    ++count_;
    position_ = 0;
  }

  // Writes at the current position; a gap left by X or T is filled with blanks.
  void Put(std::string_view text) {
    if (position_ == record_->size()) {
      record_->append(text);  // the common case: the record grows at its end
    } else {
      if (record_->size() < position_ + text.size()) record_->resize(position_ + text.size(), ' ');
      std::memcpy(record_->data() + position_, text.data(), text.size());
    }
    position_ += text.size();
  }

  std::vector<std::string>& records_;
  std::span<const Format_Value> values_;
  std::string_view literals_;
  std::size_t count_ = 0;
  std::string* record_ = nullptr;
  std::size_t position_ = 0;
  int scale_ = 0;
  Sign_Mode sign_ = Sign_Mode::Default;
  Field field_;
  std::vector<Written_Field>* fields_ = nullptr;
};

}  // namespace

void Append_Integer_Field(std::string& text, long long value, int w) {
  static Field field;  // kept between calls: the engine is not re-entrant
  Edit_Integer(value, w, -1, Sign_Mode::Default, field);
  text.append(field.View());
}

void Append_Fixed_Field(std::string& text, double value, int w, int d) {
  static Field field;
  Edit_Fixed(value, w, d, 0, Sign_Mode::Default, field);
  text.append(field.View());
}

void Append_Fixed_Field(std::string& text, float value, int w, int d) {
  // A float times 10^d is exact in a double for d <= 12 (24 bits of the float and at most 28 of
  // 5^d), so rounding that product to an integer (ties to even) rounds the value exactly as
  // Edit_Fixed does, without its general decimal conversion.
  static constexpr double Scale[13] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
  const double scaled = static_cast<double>(value) * (d >= 0 && d <= 12 ? Scale[d] : 0.0);
  if (w <= 0 || d < 0 || d > 12 || !std::isfinite(value) || !(std::fabs(scaled) < 0x1p53))
    return Append_Fixed_Field(text, static_cast<double>(value), w, d);
  const auto units = static_cast<unsigned long long>(std::nearbyint(std::fabs(scaled)));
  const auto one = static_cast<unsigned long long>(Scale[d]);
  const unsigned long long whole = units / one, fraction = units % one;
  char digits[24];
  const int int_length = whole == 0 ? 0 : static_cast<int>(std::to_chars(digits, digits + 24, whole).ptr - digits);
  const bool negative = std::signbit(value);
  int length = (negative ? 1 : 0) + int_length + 1 + d;
  // The zero before the point when there is room for it, or when it would be the only digit.
  const bool zero = int_length == 0 && (length + 1 <= w || d == 0);
  if (zero) ++length;
  if (length > w) {
    text.append(static_cast<std::size_t>(w), '*');
    return;
  }
  text.append(static_cast<std::size_t>(w - length), ' ');
  if (negative) text.push_back('-');
  if (zero) text.push_back('0');
  text.append(digits, static_cast<std::size_t>(int_length));
  text.push_back('.');
  if (d == 0) return;
  char tail[24];
  const int tail_length = static_cast<int>(std::to_chars(tail, tail + 24, fraction).ptr - tail);
  text.append(static_cast<std::size_t>(d - tail_length), '0');
  text.append(tail, static_cast<std::size_t>(tail_length));
}

int Write_Format_Records(std::vector<std::string>& records, const Parsed_Format& format,
                         std::span<const Format_Value> values) {
  Record_Writer writer(records, values);
  writer.Set_Literals(format.literals);
  const int status = detail::Walk_Format(format, values.size(), writer);
  writer.Finish();
  return status;
}

int Write_Format_Records(std::vector<std::string>& records, const Parsed_Format& format,
                         std::span<const Format_Value> values, std::vector<Written_Field>& fields) {
  fields.clear();
  Record_Writer writer(records, values);
  writer.Set_Literals(format.literals);
  writer.Set_Fields(&fields);
  const int status = detail::Walk_Format(format, values.size(), writer);
  writer.Finish();
  return status;
}

int Write_Format_Records(std::vector<std::string>& records, std::string_view format,
                         std::span<const Format_Value> values) {
  return Write_Format_Records(records, Get_Format(format), values);
}

int Write_Format_Text(std::string& text, std::string_view format, std::span<const Format_Value> values) {
  auto& records = detail::Record_Scratch();
  const int status = Write_Format_Records(records, Get_Format(format), values);
  text.clear();
  for (std::size_t r = 0; r < records.size(); ++r) {
    if (r > 0) text.push_back('\n');
    text += records[r];
  }
  return status;
}

int Write_Format_Unit(int unit, std::string_view format, std::span<const Format_Value> values) {
  auto& records = detail::Record_Scratch();
  const int status = Write_Format_Records(records, Get_Format(format), values);
  if (status != 0) return status;
  for (const std::string& record : records)
    if (const int s = Write_Record(unit, record)) return s;
  return 0;
}

std::string Write_Fixed_Keeping_Value(float value, int width, int decimals) {
  const std::string fixed = Write_Format("(f" + std::to_string(width) + "." + std::to_string(decimals) + ")", value);
  if (!std::isfinite(value)) return fixed;
  float read = 0;
  if (detail::Read_Real_Field(fixed, decimals, 0, false, read) == 0 && read == value) return fixed;
  std::array<char, 64> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
  if (end.ec != std::errc()) return fixed;
  std::string text(digits.data(), end.ptr);
  // A point, so that a formatted read takes no implied decimals from the field.
  if (text.find('.') == std::string::npos) text += '.';
  const int pad = std::max(1, width - static_cast<int>(text.size()));
  return std::string(static_cast<std::size_t>(pad), ' ') + text;
}

std::string Write_Fixed_Within_A_Millionth(float value, int width, int decimals) {
  const std::string fixed = Write_Format("(f" + std::to_string(width) + "." + std::to_string(decimals) + ")", value);
  if (!std::isfinite(value)) return fixed;
  const float tolerance = std::max(1.0e-6f * std::fabs(value), 4.0f * std::numeric_limits<float>::denorm_min());
  const auto gives_back = [&](const std::string& text) {
    const char* first = text.c_str();
    char* end = nullptr;
    const float read = std::strtof(first, &end);
    return end != first && std::fabs(read - value) <= tolerance;
  };
  if (fixed.find('*') == std::string::npos && gives_back(fixed)) return fixed;
  std::array<char, 64> digits{};
  for (int more = decimals + 1; more <= 9; ++more) {
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, more);
    if (end.ec != std::errc()) break;
    const std::string text(digits.data(), end.ptr);
    if (!gives_back(text) && more < 9) continue;
    const int pad = std::max(1, width - static_cast<int>(text.size()));
    return std::string(static_cast<std::size_t>(pad), ' ') + text;
  }
  return Write_Fixed_Keeping_Value(value, width, decimals);
}

std::string Write_Fixed_Fields_Within_A_Millionth(std::initializer_list<float> values, int width, int decimals) {
  std::string text;
  for (const float v : values) {
    const std::string field = Write_Fixed_Within_A_Millionth(v, width, decimals);
    if (field.empty() || field.front() != ' ') text.push_back(' ');
    text += field;
  }
  return text;
}

}  // namespace quellix::system
