// Fraction writers: integers, fractions of small numerators and denominators, or decimals.
#include "strings/fractions.h"

#include <cmath>
#include <string_view>

#include "math/comparisons.h"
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
};

constexpr Fraction_Style Wide = {24, "(i3)", "(i4)", "(f9.4)", "(f10.4)"};
constexpr Fraction_Style Short = {9, "(i2)", "(i3)", "(f7.3)", "(f8.4)"};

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
    // Nearest integer, halves away from zero; Is_Integer holds only within 32-bit range.
    const long long n = std::llround(static_cast<double>(value));
    return sign + Compact_Field(positive ? style.integer_positive : style.integer, n);
  }

  // Numerators in increasing order give the fraction in lowest terms (0.5 is "1/2", never
  // "2/4"); the difference is taken in single precision. A NaN or an infinity matches none
  // and is written by the decimal field.
  const float a = std::abs(value);
  for (int n = 1; n <= style.largest; ++n)
    for (int d = 2; d <= style.largest; ++d)
      if (math::Is_Zero(static_cast<float>(n) / static_cast<float>(d) - a)) {
        std::string fraction(1, positive ? '+' : '-');
        fraction.append(std::to_string(n)).append(1, '/').append(std::to_string(d));
        return fraction;
      }

  return sign + Compact_Field(positive ? style.decimal_positive : style.decimal, value);
}

// "(c1,c2,c3)" from the component texts without their "+" signs.
std::string Write_Vector(const Vec3f& vector, const Fraction_Style& style) {
  std::string out = "(";
  for (int i = 0; i < 3; ++i) {
    std::string cell = Write_Value(vector[static_cast<std::size_t>(i)], style);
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
