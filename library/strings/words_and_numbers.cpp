// Words and numbers in blank-padded text.
#include "strings/words_and_numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "strings/fixed_text.h"

namespace quellix::strings {
namespace {

constexpr std::string_view Not_A_Number = "The variable cannot be computed as a number in GETNUM ";
constexpr std::string_view Digit_Limits = "Limits of digit variable exceeded in GETNUM";
constexpr std::string_view Too_Many_Numbers = "Too many numbers for the arrays in GETNUM";
constexpr std::string_view Bad_Format = "Bad format";

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// 10 raised to a whole power in single precision, by repeated squaring as the run time
// evaluates a real raised to an integer.
float Power_Of_Ten(int x) {
  float result = 1.0f;
  float base = 10.0f;
  for (unsigned n = static_cast<unsigned>(x); n != 0; n >>= 1) {
    if (n & 1u) result *= base;
    base *= base;
  }
  return result;
}

// std::pow(10.0f, p) for the whole p a number's digits take, computed once.
constexpr int Lowest_Power = -64, Highest_Power = 64;
using Power_Table = std::array<float, Highest_Power - Lowest_Power + 1>;
const Power_Table& Powers_Of_Ten() {
  static const Power_Table powers = [] {
    Power_Table v{};
    for (int k = Lowest_Power; k <= Highest_Power; ++k) v[k - Lowest_Power] = std::pow(10.0f, static_cast<float>(k));
    return v;
  }();
  return powers;
}

// std::pow(10.0f, p) for a whole p, from the table taken.
float Power_Of_Ten_In(const Power_Table& powers, int p) {
  return p >= Lowest_Power && p <= Highest_Power ? powers[p - Lowest_Power] : std::pow(10.0f, static_cast<float>(p));
}

float Power_Of_Ten_As_Pow(int p) { return Power_Of_Ten_In(Powers_Of_Ten(), p); }

struct Word_Number {
  float real = 0.0f;
  int integer = 0;
};

// Reads one upper-case word as a number. Returns the failure message, or an empty view.
//
// The mantissa is summed digit by digit, each digit weighted by its power of ten, and the
// integer keeps only the digits before the point. An exponent scales the real alone.
std::string_view Read_Word(std::string_view word, Word_Number& number) {
  const std::size_t n = word.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = word[i];
    const bool plain = Is_Digit(c) || c == '.' || c == '-' || c == 'E';
    const bool exponent_sign = c == '+' && i > 0 && word[i - 1] == 'E';
    if (!plain && !exponent_sign) return Not_A_Number;
  }

  const float sign = word[0] == '-' ? -1.0f : 1.0f;
  const std::size_t k0 = word[0] == '-' ? 1 : 0;  // first mantissa character
  const std::size_t e = word.find('E');
  const std::size_t m = e == std::string_view::npos ? n : e;  // end of the mantissa
  const std::size_t point = std::min(word.find('.'), m);
  int p = static_cast<int>(point) - static_cast<int>(k0) - 1;  // power of the first digit

  float r = 0.0f;
  std::int64_t whole = 0;
  int digits = 0;
  bool seen_point = false;
  for (std::size_t i = k0; i < m; ++i) {
    const char c = word[i];
    if (Is_Digit(c)) {
      const int d = c - '0';
      r += static_cast<float>(d) * Power_Of_Ten_As_Pow(p);
      // Beyond 32 bits the integer saturates; the real keeps every digit's weight.
      if (p >= 0) whole = std::min<std::int64_t>(10 * whole + d, std::numeric_limits<int>::max());
      --p;
      ++digits;
    } else if (c == '.') {
      if (seen_point) return Not_A_Number;  // "1.2.3" is no number
      seen_point = true;
    } else {
      return Digit_Limits;
    }
  }
  // A word without a single mantissa digit ("E", "-", ".", "-E5") has no value to give.
  if (digits == 0) return Not_A_Number;

  int x = 0;
  bool negative_exponent = false;
  if (e != std::string_view::npos) {
    std::size_t start = e + 1;
    if (start < n && word[start] == '-') {
      negative_exponent = true;
      ++start;
    } else if (start < n && word[start] == '+') {
      ++start;
    }
    for (std::size_t i = start; i < n; ++i) {
      if (!Is_Digit(word[i])) return Digit_Limits;
      x = std::min(10 * x + (word[i] - '0'), 100000);  // far beyond the single-precision range
    }
  }

  float value = sign * r;
  if (x > 0 && r != 0.0f) value = negative_exponent ? value * (1.0f / Power_Of_Ten(x)) : value * Power_Of_Ten(x);
  // A value beyond the single-precision range is refused rather than returned as infinity.
  if (!std::isfinite(value)) return Digit_Limits;
  number.real = value;
  number.integer = static_cast<int>(sign) * static_cast<int>(whole);
  return {};
}

// The next blank-separated word of `text` from `from`, which moves past it; empty at the end.
std::string_view Next_Word(std::string_view text, std::size_t& from) {
  std::size_t begin = from;
  while (begin < text.size() && text[begin] == ' ') ++begin;
  if (begin >= text.size()) {
    from = text.size();
    return {};
  }
  std::size_t end = begin;
  while (end < text.size() && text[end] != ' ') ++end;
  from = end;
  return text.substr(begin, end - begin);
}

// True when `text` holds exactly one word that reads as a number, as a value or an uncertainty
// of a value(uncertainty) pair must.
bool Read_Single_Number(std::string_view text, float& value) {
  const std::string upper = Make_Upper_Case(text);
  std::size_t from = 0;
  const std::string_view word = Next_Word(upper, from);
  if (word.empty() || !Next_Word(upper, from).empty()) return false;
  Word_Number number;
  if (!Read_Word(word, number).empty()) return false;
  value = number.real;
  return true;
}

// The decimals written after the point of a value text and the exponent that follows them:
// "1.5E2" has 1 decimal and exponent 2. The text has already been read as a number.
int Last_Place_Power(std::string_view value_text) {
  const std::size_t e = std::min(value_text.find_first_of("Ee"), value_text.size());
  const std::size_t point = value_text.find('.');
  const int decimals = point == std::string_view::npos || point > e ? 0 : static_cast<int>(e - point - 1);
  int exponent = 0;
  std::size_t i = e + 1;
  const bool negative = i < value_text.size() && value_text[i] == '-';
  if (i < value_text.size() && (value_text[i] == '-' || value_text[i] == '+')) ++i;
  for (; i < value_text.size(); ++i) exponent = std::min(10 * exponent + (value_text[i] - '0'), 100000);
  return (negative ? -exponent : exponent) - decimals;
}

// A word of a value and its uncertainty has no ")" without a "(" before it, nor the reverse.
bool Balanced_Parentheses(std::string_view word) {
  const std::size_t open = word.find('('), close = word.find(')');
  const bool has_open = open != std::string_view::npos, has_close = close != std::string_view::npos;
  return has_open == has_close && (!has_open || close > open);
}

// The value of a word with balanced parentheses and the uncertainty in them (0 without), in
// units of the value's last written place; false when either does not read, value_read saying
// whether the value did.
bool Read_Value_And_Sigma(std::string_view word, float& value, float& sigma, bool& value_read) {
  const std::size_t open = word.find('('), close = word.find(')');
  const bool has_open = open != std::string_view::npos;
  const std::string_view value_text = word.substr(0, has_open ? open : word.size());
  value_read = Read_Single_Number(value_text, value);
  sigma = 0.0f;
  if (!value_read) return false;
  if (!has_open) return true;
  // What follows the ")" in the word is ignored.
  float u = 0.0f;
  if (!Read_Single_Number(word.substr(open + 1, close - open - 1), u) || u < 0.0f) return false;
  // The uncertainty counts in units of the value's last written place, exponent included:
  // "1.5E2(3)" is 150 with 30.
  const int power = Last_Place_Power(value_text);
  sigma = power >= 0 ? u * Power_Of_Ten(power) : u / Power_Of_Ten(-power);
  return std::isfinite(sigma);
}

// The digit sum of Read_Word over the digits of text[from, to), which hold at most one point,
// the first digit weighted by 10^p.
float Digit_Sum(std::string_view text, std::size_t from, std::size_t to, int p) {
  const Power_Table& powers = Powers_Of_Ten();
  float r = 0.0f;
  for (std::size_t i = from; i < to; ++i) {
    if (text[i] == '.') continue;
    r += static_cast<float>(text[i] - '0') * Power_Of_Ten_In(powers, p);
    --p;
  }
  return r;
}

enum class Plain_Word { Other, Read, Refused };

// A word in the form almost every number of a data file takes: an optional minus sign, digits
// with at most one point, then nothing or an uncertainty of digits in parentheses that end the
// word ("-0.1234(5)", "12", ".5(1)"). It is read in one pass, with the sums and scalings
// Read_Value_And_Sigma makes, so the value and the uncertainty are those it gives. A word of any
// other form is left to it (Other).
Plain_Word Read_Plain_Decimal(std::string_view word, float& value, float& sigma) {
  const std::size_t n = word.size();
  const std::size_t k0 = n > 0 && word[0] == '-' ? 1 : 0;
  std::size_t i = k0, point = std::string_view::npos;
  for (; i < n; ++i) {
    const char c = word[i];
    if (Is_Digit(c)) continue;
    if (c != '.' || point != std::string_view::npos) break;
    point = i;
  }
  const std::size_t end = i;  // of the value
  const std::size_t digits = end - k0 - (point == std::string_view::npos ? 0 : 1);
  if (digits == 0) return Plain_Word::Other;
  std::size_t open = end, close = end;
  if (end < n) {
    if (word[end] != '(') return Plain_Word::Other;
    open = end;
    for (close = open + 1; close < n && Is_Digit(word[close]); ++close) {
    }
    if (close == open + 1 || close + 1 != n || word[close] != ')') return Plain_Word::Other;
  }
  const std::size_t first_power = point == std::string_view::npos ? end : point;
  const float sign = k0 == 1 ? -1.0f : 1.0f;
  const float v = sign * Digit_Sum(word, k0, end, static_cast<int>(first_power) - static_cast<int>(k0) - 1);
  if (!std::isfinite(v)) return Plain_Word::Refused;
  float s = 0.0f;
  if (open < n) {
    const float u = Digit_Sum(word, open + 1, close, static_cast<int>(close - open) - 2);
    if (!std::isfinite(u)) return Plain_Word::Refused;
    const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(end - point - 1);
    s = decimals == 0 ? u : u / Power_Of_Ten(decimals);
    if (!std::isfinite(s)) return Plain_Word::Refused;
  }
  value = v;
  sigma = s;
  return Plain_Word::Read;
}

}  // namespace

void Cut_First_Word(std::string& text, int* rest_length, std::string* word, int* word_length) {
  if (rest_length) *rest_length = 0;
  if (word) word->clear();
  if (word_length) *word_length = 0;
  Adjust_Left(text);
  if (Len_Trim(text) == 0) return;

  const std::size_t length = text.size();
  const std::size_t p = text.find(' ');
  if (length == 1 || p == std::string::npos) {
    if (word) *word = text;
    if (word_length) *word_length = static_cast<int>(length);
    text.assign(length, ' ');
  } else {
    if (word) word->assign(text, 0, p);
    if (word_length) *word_length = static_cast<int>(p);
    text.erase(0, p);
    text.resize(length, ' ');
  }
  Adjust_Left(text);
  if (rest_length) *rest_length = Len_Trim(text);
}

void Append_Words_At(std::string_view text, std::string_view separators, std::vector<std::string>& words) {
  std::size_t start = text.find_first_not_of(separators);
  while (start != std::string_view::npos) {
    const std::size_t end = text.find_first_of(separators, start);
    words.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = text.find_first_not_of(separators, end);
  }
}

std::vector<std::string> Split_Words_At(std::string_view text, std::string_view separators) {
  std::vector<std::string> words;
  Append_Words_At(text, separators, words);
  return words;
}

bool Not_Finite_Number_Word(std::string_view word) {
  if (word.empty() || word.size() > 64) return false;
  char text[65];
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    // A blank, or a hexadecimal number, is no word of a number here.
    if (c == ' ' || c == '\t' || c == 'x' || c == 'X') return false;
    text[i] = c == 'd' || c == 'D' || c == 'q' || c == 'Q' ? 'e' : c;
  }
  text[word.size()] = '\0';
  // strtod reads nan, inf and infinity, and gives an infinity for a real beyond its range.
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  return end == text + word.size() && !(std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max()));
}

bool Holds_Not_Finite_Number_Word(std::string_view text, std::string_view separators) {
  for (const std::string& word : Split_Words_At(text, separators))
    if (Not_Finite_Number_Word(word)) return true;
  return false;
}

void Split_Into_Words(std::string_view line, std::vector<std::string>& words, int& count) {
  Reset_String_Error();
  count = 0;
  const std::size_t capacity = words.size();
  std::string work(line);
  const std::size_t length = work.size();
  std::string word;
  while (true) {
    Adjust_Left(work);
    int word_length = 0;
    if (!work.empty() && work[0] == '"') {
      const std::size_t q = work.find('"', 1);
      if (q == std::string::npos) {
        Set_String_Error("Non balanced quotes!");
        return;
      }
      // Blanks inside the quotes belong to the word, leading ones included.
      const std::string_view inside = std::string_view(work).substr(1, q - 1);
      word_length = Len_Trim(inside);
      word.assign(inside.substr(0, word_length));
      work.erase(0, q + 1);
      work.resize(length, ' ');
    } else {
      Cut_First_Word(work, nullptr, &word, &word_length);
    }
    // The line is used up; an empty or blank quoted word ends the split as well.
    if (word_length == 0) return;
    ++count;
    if (static_cast<std::size_t>(count) > capacity) {
      Set_String_Error("Dimension of DIRE exceeded");
      return;
    }
    words[count - 1] = word;
  }
}

void GETNUM(std::string_view text, std::vector<float>& reals, std::vector<int>& integers, int& count) {
  Reset_String_Error();
  count = 0;
  std::fill(reals.begin(), reals.end(), 0.0f);
  std::fill(integers.begin(), integers.end(), 0);
  const std::size_t capacity = std::min(reals.size(), integers.size());

  const std::string work = Make_Upper_Case(text);
  std::size_t from = 0;
  for (std::string_view word = Next_Word(work, from); !word.empty(); word = Next_Word(work, from)) {
    Word_Number number;
    const std::string_view failure = Read_Word(word, number);
    if (!failure.empty()) {
      Set_String_Error(failure);
      return;
    }
    if (static_cast<std::size_t>(count) >= capacity) {
      Set_String_Error(Too_Many_Numbers);
      return;
    }
    reals[count] = number.real;
    integers[count] = number.integer;
    ++count;
  }
}

void Get_Numbers_Sigma(std::string_view line, std::vector<float>& values, std::vector<float>& sigmas, int& count) {
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(sigmas.begin(), sigmas.end(), 0.0f);
  count = 0;
  Reset_String_Error();
  if (Len_Trim(line) == 0) {
    Set_String_Error("Blank line");
    return;
  }
  const std::size_t capacity = std::min(values.size(), sigmas.size());

  // A "#" starts a comment only on a line without "!".
  std::size_t cut = line.find('!');
  if (cut == std::string_view::npos) cut = line.find('#');
  std::string work(line.substr(0, cut));
  Adjust_Left(work);

  std::string word;
  while (Len_Trim(work) > 0) {
    Cut_First_Word(work, nullptr, &word);
    if (!Balanced_Parentheses(word)) {
      Set_String_Error("Wrong format using Standard values");
      return;
    }
    if (static_cast<std::size_t>(count) >= capacity) {
      Set_String_Error("Too many numbers for the arrays");
      return;
    }
    float value = 0.0f, sigma = 0.0f;
    bool value_read = false;
    const bool read = Read_Value_And_Sigma(word, value, sigma, value_read);
    if (value_read) values[count++] = value;
    if (!read) {
      Set_String_Error(Bad_Format);
      return;
    }
    sigmas[count - 1] = sigma;
  }
}

bool Read_Number_Sigma_Word(std::string_view word, float& value, float& sigma) {
  if (const Plain_Word plain = Read_Plain_Decimal(word, value, sigma); plain != Plain_Word::Other)
    return plain == Plain_Word::Read;
  if (word.empty() || !Balanced_Parentheses(word)) return false;
  for (const char c : word)
    if (c == ' ' || c == '!' || c == '#') return false;
  float v = 0.0f, s = 0.0f;
  bool value_read = false;
  if (!Read_Value_And_Sigma(word, v, s, value_read)) return false;
  value = v;
  sigma = s;
  return true;
}

int Count_Line_Items(std::string_view text, char separator) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  const std::size_t last = text.find_last_not_of(' ');
  const std::string_view item_text = text.substr(first, last - first + 1);
  int count = 1;
  for (std::size_t i = 0; i < item_text.size(); ++i) {
    const char next = i + 1 < item_text.size() ? item_text[i + 1] : ' ';
    if (item_text[i] == separator && next != separator) ++count;
  }
  return count;
}

}  // namespace quellix::strings
