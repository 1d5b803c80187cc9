// Pelgrin's text utilities and the chemical-formula decoder.
#include "text_utilities.h"

#include <cmath>
#include <cstdlib>

#include "run_state.h"
#include "system/format_engine.h"
#include "system/list_directed.h"

namespace pelgrin {

namespace sys = quellix::system;

namespace {

void Left_Adjust(std::string& text) {
  std::size_t k = 0;
  while (k < text.size() && text[k] == ' ') ++k;
  text.erase(0, k);
}

std::string Trimmed(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text.substr(0, n));
}

std::string Case_Outside_Quotes(std::string_view text, bool upper) {
  std::string out = Trimmed(text);
  char quote = 0;
  for (char& c : out) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (upper && c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (!upper && c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

// Reads the first number of the text as a double; status as the free-format read gives it,
// 3 for a dangling exponent.
int Read_Double(std::string_view text, double& value) {
  const std::string t = Trimmed(text);
  if (t.find_first_of("eE") != std::string::npos && !t.empty() && !Is_Digit(t.back())) return 3;
  double v = 0.0;
  const int status = sys::Read_List(t, v);
  if (status == 0) value = v;
  return status;
}

}  // namespace

bool Is_Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

void Compress_Blanks(std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool in_blank = false;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == ' ' || c == '\t') {
      in_blank = true;
      continue;
    }
    if (u < 33 && u != 0) continue;
    if (u == 0) continue;
    if (in_blank && !out.empty()) out.push_back(' ');
    in_blank = false;
    out.push_back(c);
  }
  text = out;
}

void Delete_Blanks(std::string& text) {
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) > 32) out.push_back(c);
  text = out;
}

void Remove_First_Substring(std::string& text, std::string_view piece) {
  const std::string p = Trimmed(piece);
  if (p.empty()) return;
  const std::size_t at = text.find(p);
  if (at != std::string::npos) text.erase(at, p.size());
}

void Remove_All_Substrings(std::string& text, std::string_view piece) {
  const std::string p = Trimmed(piece);
  if (p.empty()) return;
  for (std::size_t at = text.find(p); at != std::string::npos; at = text.find(p)) text.erase(at, p.size());
}

std::string Upper_Case_Outside_Quotes(std::string_view text) { return Case_Outside_Quotes(text, true); }
std::string Lower_Case_Outside_Quotes(std::string_view text) { return Case_Outside_Quotes(text, false); }

std::string Strip_Trailing_Zeros(std::string_view number) {
  std::string text = Trimmed(number);
  Left_Adjust(text);
  std::string exponent;
  const std::size_t e = text.find_first_of("eE");
  if (e != std::string::npos) {
    exponent = text.substr(e, 10);
    text.erase(e);
  }
  std::size_t last = text.size();
  while (last > 0 && text[last - 1] == '0') --last;
  if (last == 0 || last == text.size()) return text + exponent;
  if (text[last - 1] == '.') return text.substr(0, last) + "0" + exponent;
  if (text.find('.') != std::string::npos) return text.substr(0, last) + exponent;
  return text + exponent;
}

void Read_Real4_From_Text(std::string_view text, float& value, int& status) {
  double v = 0.0;
  status = Read_Double(text, v);
  if (status != 0) return;
  if (std::fabs(v) > 3.4028234663852886e38) {
    status = 15;
    return;
  }
  value = static_cast<float>(v);
}

void Read_Int4_From_Text(std::string_view text, int& value, int& status) {
  double v = 0.0;
  status = Read_Double(text, v);
  if (status != 0) return;
  if (std::fabs(v) > 2147483647.0) {
    status = 15;
    return;
  }
  value = static_cast<int>(std::round(v));  // halves away from zero
}

bool Decode_Chemical_Formula(std::string_view formula, std::vector<std::string>& symbols,
                             std::vector<float>& counts, int* n_distinct, int capacity) {
  symbols.clear();
  counts.clear();
  if (n_distinct) *n_distinct = 0;
  std::vector<std::size_t> open_groups;  // first entry of each open parenthesis
  std::size_t last_group_begin = 0;       // entries of the group a multiplier applies to
  const std::size_t n = formula.size();
  std::size_t p = 0;
  auto skip_blanks = [&] {
    while (p < n && (formula[p] == ' ' || formula[p] == '\t')) ++p;
  };
  // A run of digits and points, read as a count; empty when none stands at p.
  auto read_count = [&](bool& present, float& value) -> bool {
    skip_blanks();
    const std::size_t start = p;
    while (p < n && (Is_Digit(formula[p]) || formula[p] == '.')) ++p;
    present = p > start;
    if (!present) return true;
    const std::string text(formula.substr(start, p - start));
    if (text.find_first_of("0123456789") == std::string::npos) return false;  // points only
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return end && *end == '\0';
  };
  bool too_long = false;
  bool bad = false;
  skip_blanks();
  while (p < n && !bad) {
    const char c = formula[p];
    if (c == ' ' || c == '\t') {
      skip_blanks();
    } else if (c == '(') {
      open_groups.push_back(symbols.size());
      ++p;
    } else if (c == ')') {
      if (open_groups.empty()) {
        bad = true;
        break;
      }
      const std::size_t begin = open_groups.back();
      open_groups.pop_back();
      ++p;
      bool present = false;
      float mult = 1.0f;
      if (!read_count(present, mult)) {
        bad = true;
        break;
      }
      if (present)
        for (std::size_t k = begin; k < counts.size(); ++k) counts[k] *= mult;
      last_group_begin = begin;
    } else if (c >= 'A' && c <= 'Z') {
      std::string symbol(1, c);
      ++p;
      if (p < n && formula[p] >= 'a' && formula[p] <= 'z') symbol.push_back(formula[p++]);
      bool present = false;
      float count = 1.0f;
      if (!read_count(present, count)) {
        bad = true;
        break;
      }
      if (static_cast<int>(symbols.size()) >= capacity) {
        too_long = true;
        break;
      }
      symbols.push_back(symbol);
      counts.push_back(count);
    } else {
      bad = true;
    }
  }
  (void)last_group_begin;
  if (!open_groups.empty()) bad = true;
  if (too_long) {
    Screen(sys::Write_Format("(a,i3,a)", " Formula is too long! Limited to ", capacity, " elements"));
    bad = true;
  }
  if (bad || symbols.empty()) {
    symbols.clear();
    counts.clear();
    return false;
  }
  if (n_distinct) {
    int d = 0;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      bool seen = false;
      for (std::size_t j = 0; j < i; ++j) seen = seen || symbols[j] == symbols[i];
      if (!seen) ++d;
    }
    *n_distinct = d;
  }
  return true;
}

}  // namespace pelgrin
