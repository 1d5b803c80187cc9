// Reading fractions, linear expressions in three letters and symbolic 3x3 matrices.
#include "strings/symbolic_expressions.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "strings/fixed_text.h"
#include "strings/string_utilities.h"

namespace quellix::strings {
namespace {

constexpr std::string_view Illegal_Symbol = " The provided symbol is illegal: ";

// The most terms a component may have: the letters' three terms, or two and a constant.
constexpr std::size_t Max_Terms = 3;

void Report_Illegal(std::string_view symbol) { Set_String_Error(std::string(Illegal_Symbol) + std::string(symbol)); }

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// Reads the first value of a text in free format: leading blanks skipped, the value ending at
// a blank, a comma or the text's end. The value must be a whole real number (optional sign,
// digits with an optional decimal point, optional exponent with E or D) that is finite in
// single precision.
bool Read_Free_Real(std::string_view text, float& value) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  const std::size_t end = text.find_first_of(" ,", i);
  const std::string_view token = text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);

  std::string number;  // the token in the form std::from_chars takes: no "+", exponent "e"
  std::size_t k = 0;
  auto take_sign = [&] {
    if (k < token.size() && (token[k] == '+' || token[k] == '-')) {
      if (token[k] == '-') number.push_back('-');
      ++k;
    }
  };
  auto take_digits = [&] {
    const std::size_t first = k;
    while (k < token.size() && Is_Digit(token[k])) number.push_back(token[k++]);
    return k - first;
  };
  take_sign();
  std::size_t digits = take_digits();
  if (k < token.size() && token[k] == '.') {
    number.push_back(token[k++]);
    digits += take_digits();
  }
  if (digits == 0) return false;
  if (k < token.size() && std::string_view("eEdD").find(token[k]) != std::string_view::npos) {
    number.push_back('e');
    ++k;
    take_sign();
    if (take_digits() == 0) return false;
  }
  if (k != token.size()) return false;

  double d = 0.0;
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), d);
  if (ec != std::errc() || ptr != number.data() + number.size()) return false;
  // A magnitude beyond single precision would come back as an infinity.
  if (!(std::abs(d) <= std::numeric_limits<float>::max())) return false;
  value = static_cast<float>(d);
  return true;
}

// Reads "n/d" or a plain number. On failure `failed` is the part that did not read.
bool Parse_Fraction(std::string_view text, float& value, std::string_view& failed) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) {
    failed = Trim_Right(text);
    return Read_Free_Real(text, value);
  }
  float numerator = 0.0f, denominator = 0.0f;
  if (!Read_Free_Real(text.substr(0, slash), numerator)) {
    failed = text.substr(0, slash);
    return false;
  }
  if (!Read_Free_Real(text.substr(slash + 1), denominator)) {
    failed = Trim_Right(text.substr(slash + 1));
    return false;
  }
  // A zero denominator, or a quotient beyond single precision, is no coefficient.
  value = numerator / denominator;
  if (denominator == 0.0f || !std::isfinite(value)) {
    failed = Trim_Right(text);
    return false;
  }
  return true;
}

// A lone "+"/"-" or an empty text stands for a coefficient of one, but never for a constant.
bool Is_Constant(std::string_view term) {
  if (term.empty() || term == "+" || term == "-") return false;
  float value = 0.0f;
  std::string_view failed;
  return Parse_Fraction(term, value, failed);
}

// Positions of the signs of an expression within its trimmed length: "+" and "-" outside the
// quoted stretches (a double quote opens one that ends at the next quote or at the end).
std::vector<std::size_t> Sign_Positions(std::string_view text) {
  std::vector<std::size_t> signs;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      const std::size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos) break;
      i = close;
    } else if (text[i] == '+' || text[i] == '-') {
      signs.push_back(i);
    }
  }
  return signs;
}

// Turns a term holding `letter` at position k into the coefficient text it stands for:
// "x" and 'x/2' give "1" and "1/2", '-x/2' gives "-1/2"; elsewhere the letter just goes
// ("-x" gives "-", "2x" gives "2", '3x/4' gives "3/4").
std::string Coefficient_Text(std::string term, std::size_t k) {
  const bool before_slash = k + 1 < term.size() && term[k + 1] == '/';
  const bool stands_for_one =
      (k == 0 && (term.size() == 1 || before_slash)) || (k > 0 && term[k - 1] == '-' && before_slash);
  if (stands_for_one) {
    term[k] = '1';
  } else {
    term.erase(k, 1);
  }
  return term;
}

}  // namespace

void Read_Fraction_Number(std::string_view text, float& value) {
  const std::string_view trimmed = Trim_Right(text);
  if (trimmed.empty() || trimmed == "+") {
    value = 1.0f;
    return;
  }
  if (trimmed == "-") {
    value = -1.0f;
    return;
  }
  std::string_view failed;
  if (!Parse_Fraction(text, value, failed)) {
    value = 0.0f;
    Report_Illegal(failed);
  }
}

void Read_Linear_Expression(std::string_view text, Vec3f& coefficients, std::string_view letters) {
  coefficients = {0.0f, 0.0f, 0.0f};
  const std::string_view expression = Trim_Right(text);
  if (expression.empty()) return;  // an empty component: every coefficient zero
  letters = letters.substr(0, 3);

  // Each sign starts a term, a "-" staying with it and a "+" dropped; the blanks before a
  // leading sign make no term.
  const std::vector<std::size_t> signs = Sign_Positions(expression);
  std::vector<std::string> terms;
  for (std::size_t i = 0; i <= signs.size(); ++i) {
    const std::size_t start = i == 0 ? 0 : signs[i - 1];
    const std::size_t end = i == signs.size() ? expression.size() : signs[i];
    std::string term = Remove_Blanks(expression.substr(start, end - start));
    term.resize(Len_Trim(term));
    if (i == 0 && !signs.empty() && term.empty()) continue;
    if (!term.empty() && term[0] == '+') term.erase(0, 1);
    terms.push_back(std::move(term));
  }
  if (terms.size() > Max_Terms) {
    Report_Illegal(expression);
    return;
  }

  std::string used;
  for (const std::string& term : terms) {
    std::size_t j = 0, k = std::string::npos;
    for (; j < letters.size(); ++j)
      if ((k = term.find(letters[j])) != std::string::npos) break;
    if (k == std::string::npos) {
      // A constant (the translation of "z+1/2") is passed over; anything else, such as a
      // letter the caller did not name, makes the expression illegal.
      if (!Is_Constant(term)) Report_Illegal(expression);
      continue;
    }
    if (used.find(letters[j]) != std::string::npos) {
      Report_Illegal(expression);
      return;
    }
    used.push_back(letters[j]);
    Read_Fraction_Number(Coefficient_Text(term, k), coefficients[j]);
  }
}

void Read_Symbolic_Matrix(std::string_view text, Mat3f& matrix, std::string_view letters) {
  Reset_String_Error();
  const std::size_t c1 = text.find(',');
  const std::size_t c2 = text.rfind(',');
  std::string_view parts[3];
  if (c1 == std::string_view::npos) {
    parts[2] = text;
  } else {
    parts[0] = text.substr(0, c1);
    parts[1] = c2 > c1 ? text.substr(c1 + 1, c2 - c1 - 1) : std::string_view();
    parts[2] = text.substr(c2 + 1);
  }
  for (int k = 0; k < 3; ++k) Read_Linear_Expression(Remove_Blanks(parts[k]), matrix[k], letters);
}

}  // namespace quellix::strings
