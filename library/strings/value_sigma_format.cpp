// Values with their standard uncertainties as value(uncertainty) texts.
#include "strings/value_sigma_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/list_directed.h"

namespace quellix::strings {
namespace {

constexpr std::size_t Buffer_Length = 40;
// Below this an uncertainty counts as none: the value is written alone.
constexpr float Negligible_Sigma = 1.0e-7f;

// The value in fixed-point notation (Fw.d) or exponent notation (Ew.d).
std::string Write_Real(char notation, int width, int decimals, float value) {
  const std::string format = std::string("(") + notation + std::to_string(width) + "." + std::to_string(decimals) + ")";
  return system::Write_Format(format, value);
}

// Without its leading and trailing blanks.
std::string Stripped(std::string text) {
  Adjust_Left(text);
  text.resize(Len_Trim(text));
  return text;
}

// The decimal digits of a whole, non-negative number.
std::string Whole_Digits(float whole) {
  char buffer[64];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(whole), std::chars_format::fixed, 0).ptr;
  return std::string(buffer, end);
}

// A leading blank sets a positive value off from what stands before it, when there is room.
std::string Finish(std::string text, std::size_t length) {
  if (!text.empty() && text[0] != '-' && text.size() < length) text.insert(text.begin(), ' ');
  text.resize(std::min(text.size(), length));
  return text;
}

}  // namespace

std::string Format_Value_Field(float value, int width) {
  const int w = std::clamp(width, 3, static_cast<int>(Buffer_Length));
  std::string result(Buffer_Length, ' ');
  if (std::isnan(value) || std::isinf(value)) {
    result.replace(w - 3, 3, std::isnan(value) ? "NaN" : "INF");
    return result;
  }
  // Values just below zero (above -0.001) count as not negative and keep every decimal.
  const float u = value + 0.001f;
  const bool negative = !(u > 0.0f);
  float v = negative ? std::fabs(u) : u;
  const double limit = std::pow(10.0, negative ? w - 2 : w - 1) - 1.0;

  std::string field;
  if (v > limit) {
    int digits = w - 6 - (negative ? 1 : 0);
    if (digits < 0) digits = 1;
    field = Write_Real('E', w, digits, value);
  } else {
    // The places before the point, plus the point and one more, leave w - c decimals.
    int c = 2;
    do {
      v /= 10.0f;
      ++c;
    } while (v > 1.0f);
    const int decimals = std::max(w - c - (negative ? 1 : 0), 0);
    field = Write_Real('F', w, decimals, value);
  }
  result.replace(0, w, Fit_Text(field, w));
  return result;
}

std::string Format_Value_Sigma(float value, float sigma, int length) {
  const std::size_t t = std::max(length, 0);
  // An uncertainty has no sign; one that is not a number, or infinite, tells nothing of the
  // value's precision, which is then written as if it had none.
  float s = std::isfinite(sigma) ? std::fabs(sigma) : 0.0f;
  if (s < Negligible_Sigma) {
    return Finish(Stripped(Format_Value_Field(value, 8)), t);
  }

  // Scale the uncertainty into [2, 20): n decimals of the value, and the uncertainty written
  // with one digit from 2 to 9 or with two digits from 10 to 19.
  int n = 0;
  while (s < 2.0f) {
    s *= 10.0f;
    ++n;
  }
  const float scaled = std::round(s);  // halves away from zero

  // The value's free-format text sets the field: wide enough for the value's own digits, and
  // for n decimals after at least five other places.
  const int free_length = static_cast<int>(system::List_Directed_Real_Text(value).size());
  const int w = std::max(free_length, n + 6);
  std::string text = Stripped(Write_Real('F', w, n, value));
  text.resize(std::min(text.size(), t));
  if (!text.empty() && text.back() == '.') text.pop_back();  // "123." is written "123"

  text.push_back('(');
  const int j = static_cast<int>(text.size());
  const int room = static_cast<int>(t) - j - 1;
  const std::string digits = Whole_Digits(scaled);
  if (static_cast<int>(digits.size()) > room) {
    // Too little room: the value loses its last digit and the uncertainty its last digits.
    text.resize(std::max(j - 2, 0));
    text.push_back('(');
    text.append(digits, 0, std::max(room, 0));
  } else {
    text.append(digits);
  }
  text.push_back(')');
  std::erase(text, ' ');
  return Finish(std::move(text), t);
}

}  // namespace quellix::strings
