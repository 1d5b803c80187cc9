// Fraction writers: integers, fractions of small numerators and denominators, or decimals.
#include "strings/fractions.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "math/comparisons.h"
#include "math/math_state.h"
#include "system/format_engine.h"

namespace quellix::strings {
namespace {

// The two variants of the writer: how far fractions are tried and the fields an integer or a
// decimal is written in (the sign "+" of a value above zero comes in front of the field).
struct Fraction_Style {
  int largest;                        // numerators from 1 and denominators from 2 up to this
  std::string_view integer_positive;  // integer above zero
  std::string_view integer;           // integer zero or below
  std::string_view decimal_positive;  // decimal above zero
  std::string_view decimal;           // decimal below zero
  long long integer_positive_top;     // the largest integer its field holds
  long long integer_bottom;           // the smallest (negative) integer its field holds
};

constexpr Fraction_Style Wide = {24, "(i3)", "(i4)", "(f9.4)", "(f10.4)", 999, -999};
constexpr Fraction_Style Short = {9, "(i2)", "(i3)", "(f7.3)", "(f8.4)", 99, -99};

// The field written through the format, its blanks removed; a number that does not fit
// comes out as asterisks filling the field.
template <class T>
std::string Compact_Field(std::string_view format, T value) {
  std::string text = system::Write_Format(format, value);
  std::erase(text, ' ');
  return text;
}

std::string Write_Value(float value, const Fraction_Style& style) {
  const bool positive = value > 0.0f;
  const std::string sign = positive ? "+" : "";

  if (math::Is_Integer(value)) {
    // Nearest integer, halves away from zero; Is_Integer holds only within 32-bit range. An
    // integer its field holds is its digits; a wider one comes out as the field's asterisks.
    const long long n = std::llround(static_cast<double>(value));
    if (positive ? n <= style.integer_positive_top : n >= style.integer_bottom) return sign + std::to_string(n);
    return sign + Compact_Field(positive ? style.integer_positive : style.integer, n);
  }

  // Numerators in increasing order give the fraction in lowest terms (0.5 is "1/2", never
  // "2/4"); the difference is taken in single precision. A NaN or an infinity matches none
  // and is written by the decimal field.
  const float a = std::abs(value);
  const auto fraction = [&](int n, int d) {
    std::string text(1, positive ? '+' : '-');
    text.append(std::to_string(n)).append(1, '/').append(std::to_string(d));
    return text;
  };
  const int top = style.largest;
  // Two fractions of terms up to `top` differ by at least 1/(top (top - 1)): with a tolerance
  // below half of that at most one value matches, found from each denominator's nearest
  // numerator; the smallest denominator that matches gives the lowest terms, as the search
  // by numerators does.
  if (2.0f * math::Math_Tolerance < 1.0f / static_cast<float>(top * (top - 1))) {
    if (!(a < static_cast<float>(top) + 1.0f))
      return sign + Compact_Field(positive ? style.decimal_positive : style.decimal, value);
    for (int d = 2; d <= top; ++d) {
      const int n = static_cast<int>(std::lround(a * static_cast<float>(d)));
      for (int m = std::max(1, n - 1); m <= std::min(top, n + 1); ++m)
        if (math::Is_Zero(static_cast<float>(m) / static_cast<float>(d) - a)) return fraction(m, d);
    }
  } else {
    for (int n = 1; n <= top; ++n)
      for (int d = 2; d <= top; ++d)
        if (math::Is_Zero(static_cast<float>(n) / static_cast<float>(d) - a)) return fraction(n, d);
  }

  return sign + Compact_Field(positive ? style.decimal_positive : style.decimal, value);
}

// "(c1,c2,c3)" from the component texts without their "+" signs.
std::string Write_Vector(const Vec3f& vector, const Fraction_Style& style) {
  std::string out = "(";
  for (int i = 0; i < 3; ++i) {
    std::string cell = Write_Value(vector[i], style);
    if (const std::size_t plus = cell.find('+'); plus != std::string::npos) cell.erase(plus, 1);
    out += cell;
    out += i < 2 ? ',' : ')';
  }
  return out;
}

}  // namespace

std::string Write_Real_As_Fraction(float value) { return Write_Value(value, Wide); }

std::string Write_Real_As_Short_Fraction(float value) { return Write_Value(value, Short); }

std::string Write_Fraction_Vector(const Vec3f& vector) { return Write_Vector(vector, Wide); }

std::string Write_Signed_Fraction_Vector(const Vec3f& vector) { return Write_Vector(vector, Short); }

}  // namespace quellix::strings
