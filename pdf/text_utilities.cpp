// Pelgrin's text utilities and the chemical-formula decoder.
#include "text_utilities.h"

#include <cmath>
#include <cstdlib>

#include "run_state.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"

namespace pelgrin {

namespace sys = quellix::system;

namespace {

// Edits text in place, splits it into words, converts between text and numbers, and takes chemical
// formulas apart. The Read_..._From_Text functions share Read_Double, which yields a double and a
// status; each then narrows the double to its own type and touches the caller's value only when
// the status is 0. Splitting into words runs Compress_Blanks, then Cut_Next_Token for one word at
// a time, then Remove_Escapes on that word. Nothing is remembered between calls.
void Left_Adjust(std::string& text) {
  std::size_t k = 0;
  while (k < text.size() && text[k] == ' ') ++k;
  text.erase(0, k);
}

// Works in one pass with a single state: quote holds the character that opened the current quoted
// part, or 0 outside one. Only that same character closes the part, so an apostrophe inside double
// quotes is ordinary text. Bytes outside A-Z and a-z pass unchanged, and trailing blanks are
// trimmed from the result.
std::string Case_Outside_Quotes(std::string_view text, bool upper) {
  std::string out(quellix::strings::Trim_Right(text));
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
  const std::string t(quellix::strings::Trim_Right(text));
  // The test looks at the last character only: "1.5E" and "1.5E+" end in a non-digit and give 3,
  // "1.5E+1" goes on to the free-format read.
  if (t.find_first_of("eE") != std::string::npos && !t.empty() && !Is_Digit(t.back())) return 3;
  double v = 0.0;
  const int status = sys::Read_List(t, v);
  if (status == 0) value = v;
  return status;
}

}  // namespace

bool Is_Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// A blank is written only once a later character is kept, so leading and trailing blanks vanish
// without a separate trim. Other control characters are skipped without counting as a blank: "a",
// newline, "b" becomes "ab".
void Compress_Blanks(std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool in_blank = false;
  for (char c : text) {
    // Compared as unsigned because a plain char may be signed; bytes above 127 would then be
    // negative and be dropped as control characters.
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
  const std::string p(quellix::strings::Trim_Right(piece));
  if (p.empty()) return;
  const std::size_t at = text.find(p);
  if (at != std::string::npos) text.erase(at, p.size());
}

void Remove_All_Substrings(std::string& text, std::string_view piece) {
  const std::string p(quellix::strings::Trim_Right(piece));
  if (p.empty()) return;
  // The search restarts at the beginning after each removal, so an occurrence formed by closing
  // the gap goes too: "aabb" without "ab" becomes "ab", then empty. The text shrinks each time and
  // p is not empty, so the loop ends.
  for (std::size_t at = text.find(p); at != std::string::npos; at = text.find(p)) text.erase(at, p.size());
}

std::string Upper_Case_Outside_Quotes(std::string_view text) { return Case_Outside_Quotes(text, true); }
std::string Lower_Case_Outside_Quotes(std::string_view text) { return Case_Outside_Quotes(text, false); }

std::string Strip_Trailing_Zeros(std::string_view number) {
  std::string text(quellix::strings::Trim_Right(number));
  Left_Adjust(text);
  std::string exponent;
  // The exponent is set aside first, since its own trailing zeros matter: the 0 of "1.500E+10"
  // must not be stripped. It is put back on every return below.
  const std::size_t e = text.find_first_of("eE");
  if (e != std::string::npos) {
    exponent = text.substr(e, 10);
    text.erase(e);
  }
  // After the loop, last is the length without the trailing zeros: 3 for "1.500", 2 for "2.000", 1
  // for "100".
  std::size_t last = text.size();
  while (last > 0 && text[last - 1] == '0') --last;
  // Text made of zeros only, empty text and text without a trailing zero come back unchanged.
  if (last == 0 || last == text.size()) return text + exponent;
  // One zero is put back after a bare point, so "2.000" gives "2.0" and not "2.".
  if (text[last - 1] == '.') return text.substr(0, last) + "0" + exponent;
  // Zeros are dropped only behind a decimal point; in "100" they carry the magnitude, so it falls
  // through to the last return.
  if (text.find('.') != std::string::npos) return text.substr(0, last) + exponent;
  return text + exponent;
}

void Read_Real4_From_Text(std::string_view text, float& value, int& status) {
  double v = 0.0;
  status = Read_Double(text, v);
  if (status != 0) return;
  // The range is tested while the number is still a double, because converting a double beyond the
  // range of float is undefined in C++.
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
  // Tested before rounding, so the rounded value always fits an int. The limit is symmetric:
  // -2147483648 is refused with 15 as well.
  if (std::fabs(v) > 2147483647.0) {
    status = 15;
    return;
  }
  value = static_cast<int>(std::round(v));  // halves away from zero
}

// Scans once from left to right, appending one entry per symbol and scaling the entries of a group
// when its parenthesis closes. Any failure ends the scan, and the partial lists are cleared before
// returning, so callers see either a whole formula or nothing.
bool Decode_Chemical_Formula(std::string_view formula, std::vector<std::string>& symbols, std::vector<float>& counts,
                             int* n_distinct, int capacity) {
  symbols.clear();
  counts.clear();
  if (n_distinct) *n_distinct = 0;
  std::vector<std::size_t> open_groups;  // first entry of each open parenthesis
  std::size_t last_group_begin = 0;      // entries of the group a multiplier applies to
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
    // The whole run must be one number: for "1.2.3" strtof stops at the second point and the
    // formula is refused.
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
      // The group is remembered by the index its first entry will get: in "Ca(OH)2" that is 1, as
      // Ca already holds entry 0.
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
      // Entries from begin to the end all belong to the closing group, inner groups included, so
      // nested multipliers compound: in "(Ca(OH)2)3" O and H become 2 at the inner parenthesis and
      // 6 at the outer one, where Ca becomes 3.
      if (present)
        for (std::size_t k = begin; k < counts.size(); ++k) counts[k] *= mult;
      last_group_begin = begin;
    } else if (c >= 'A' && c <= 'Z') {
      std::string symbol(1, c);
      ++p;
      // A lower-case letter always joins the capital before it, so "Co" is one symbol and "CO"
      // two. Symbols are not checked against a list of elements.
      if (p < n && formula[p] >= 'a' && formula[p] <= 'z') symbol.push_back(formula[p++]);
      bool present = false;
      float count = 1.0f;
      if (!read_count(present, count)) {
        bad = true;
        break;
      }
      // Tested before the entry is added, so a formula with exactly capacity entries still passes.
      // Repeated symbols each use up an entry.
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
  // Empty text, blanks and "()" break no rule above but yield no symbol, and are refused here.
  if (bad || symbols.empty()) {
    symbols.clear();
    counts.clear();
    return false;
  }
  if (n_distinct) {
    int d = 0;
    // Counts a symbol at its first appearance only: "CH3COOH" has six entries but three distinct
    // symbols.
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      bool seen = false;
      for (std::size_t j = 0; j < i; ++j) seen = seen || symbols[j] == symbols[i];
      if (!seen) ++d;
    }
    *n_distinct = d;
  }
  return true;
}

void Keep_Letters_Only(std::string& text) {
  std::string out;
  for (char c : text)
    if (Is_Letter(c)) out.push_back(c);
  text = out;
}

void Remove_Escapes(std::string& text) {
  Left_Adjust(text);
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\\') {
      // The character after the backslash is taken without being examined, so a doubled backslash
      // leaves one. A backslash at the very end is dropped.
      if (k + 1 < text.size()) out.push_back(text[++k]);
      continue;
    }
    out.push_back(text[k]);
  }
  text = out;
}

void Shift_Text(std::string& text, int shift) {
  const int n = static_cast<int>(text.size());
  if (shift == 0 || n == 0) return;
  if (std::abs(shift) >= n) {
    text.assign(n, ' ');
    return;
  }
  // For "abcd" a shift of 1 gives a blank and "abc", and -1 gives "bcd" and a blank. The check
  // above keeps both substr calls inside the text.
  if (shift > 0) text = std::string(shift, ' ') + text.substr(0, n - shift);
  else text = text.substr(-shift) + std::string(-shift, ' ');
}

void Insert_Text(std::string& text, std::string_view piece, int pos) {
  const std::size_t n = text.size();
  const std::string p(quellix::strings::Trim_Right(piece));
  // A position outside 1 to n leaves the text alone, so nothing can be appended behind its end.
  if (pos < 1 || static_cast<std::size_t>(pos) > n) return;
  std::string out = text.substr(0, pos - 1) + p + text.substr(pos - 1);
  // Restores the former length: "XY" put at 3 in "abcdef" makes "abXYcdef", which is cut to
  // "abXYcd".
  out.resize(n, ' ');
  text = out;
}

void Cut_Next_Token(std::string& text, std::string_view delimiters, std::string& token, char* separator) {
  if (separator) *separator = ' ';
  Compress_Blanks(text);
  // Empty text returns before token is cleared, so the caller's token keeps its former content.
  if (text.empty()) return;
  token.clear();
  std::size_t k = 0;
  char found = ' ';
  bool stopped = false;
  while (k < text.size()) {
    const char c = text[k];
    if (c == '\\') {
      // The backslash stays in the token along with the protected character; Split_Delimited_Words
      // removes it afterwards. Removing it here would hide from the caller which characters were
      // escaped.
      token.push_back(c);
      if (k + 1 < text.size()) token.push_back(text[k + 1]);
      k += 2;
      continue;
    }
    if (delimiters.find(c) != std::string_view::npos) {
      found = c;
      stopped = true;
      break;
    }
    token.push_back(c);
    ++k;
  }
  if (!stopped) {
    text.clear();
    return;
  }
  std::string rest = text.substr(k + 1);
  // A blank next to another delimiter does not make an extra word.
  if (found == ' ' && !rest.empty() && rest[0] != ' ' && delimiters.find(rest[0]) != std::string_view::npos) {
    // For "a , b" the word ends at the blank, but the comma is taken as its separator and removed
    // too. Without this the next call would return an empty word. Two commas in a row do still
    // enclose an empty word.
    found = rest[0];
    rest.erase(0, 1);
  }
  if (separator) *separator = found;
  Left_Adjust(rest);
  text = rest;
}

void Split_Delimited_Words(std::string_view text, std::string_view delimiters, std::vector<std::string>& words,
                           int& count, std::size_t word_length) {
  std::string rest(text);
  Compress_Blanks(rest);
  for (std::string& w : words) w.clear();
  count = 0;
  while (!quellix::strings::Trim_Right(rest).empty()) {
    Compress_Blanks(rest);
    std::string token;
    Cut_Next_Token(rest, delimiters, token);
    // Escapes go only after the cut, so a protected delimiter ends up inside the word; the length
    // limit then applies to the unescaped text.
    Remove_Escapes(token);
    if (token.size() > word_length) token.resize(word_length);
    // Surplus words are counted but not stored, so count can exceed words.size() and must not be
    // used as an index bound unchecked.
    if (static_cast<std::size_t>(count) < words.size()) words[count] = token;
    ++count;
  }
}

void Read_Real8_From_Text(std::string_view text, double& value, int& status) {
  double v = 0.0;
  status = Read_Double(text, v);
  if (status == 0) value = v;
}

void Read_Int8_From_Text(std::string_view text, long long& value, int& status) {
  double v = 0.0;
  status = Read_Double(text, v);
  if (status != 0) return;
  if (std::fabs(v) > 9.223372036854776e18) {
    status = 15;
    return;
  }
  value = std::llround(v);
}

namespace {
// Wraps the descriptor in parentheses to make a complete format. A blank descriptor or one over 78
// characters is refused before the format engine sees it, and text is then left empty.
template <class T>
bool Write_Value(T value, std::string& text, std::string_view descriptor) {
  const std::string d(quellix::strings::Trim_Right(descriptor));
  text.clear();
  if (d.empty() || d.size() > 78) return false;
  text = sys::Write_Format("(" + d + ")", value);
  Left_Adjust(text);
  return !text.empty();
}
}  // namespace

bool Write_Value_To_Text(double value, std::string& text, std::string_view descriptor) {
  return Write_Value(value, text, descriptor);
}
bool Write_Value_To_Text(float value, std::string& text, std::string_view descriptor) {
  return Write_Value(value, text, descriptor);
}
bool Write_Value_To_Text(long long value, std::string& text, std::string_view descriptor) {
  return Write_Value(value, text, descriptor);
}
bool Write_Value_To_Text(int value, std::string& text, std::string_view descriptor) {
  return Write_Value(value, text, descriptor);
}

void Write_Name_Value(int unit, std::string_view name, double value, std::string_view descriptor) {
  std::string text;
  Write_Value_To_Text(value, text, descriptor);
  std::string line(" ");
  line.append(std::string(quellix::strings::Trim_Right(name)));
  line.append(" = ");
  line.append(Strip_Trailing_Zeros(text));
  sys::Write_Record(unit, line);
}

void Read_Next_Data_Line(int unit, std::string& line, int& status) {
  while (true) {
    status = sys::Read_Record(unit, line);
    if (status != 0) return;
    Left_Adjust(line);
    if (!line.empty() && line[0] == '!') continue;
    // The rest of the line from "!" on is removed, and the blank test comes after that cut. The
    // loop goes on until a line has data or the read returns a nonzero status, such as at the end
    // of the input.
    const std::size_t at = line.find('!');
    if (at != std::string::npos) line.erase(at);
    if (!quellix::strings::Trim_Right(line).empty()) return;
  }
}

void Find_Matching_Delimiter(std::string_view text, int pos, int& match) {
  const std::string open = "([{<", close = ")]}>";
  if (pos < 1 || pos > std::ssize(text)) {
    Screen("  has no matching delimiter");
    return;
  }
  const char c = text[pos - 1];
  const std::size_t o = open.find(c), cl = close.find(c);
  if (o == std::string::npos && cl == std::string::npos) {
    Screen(std::string(1, c) + " is not a valid delimiter");
    return;
  }
  const bool forward = o != std::string::npos;
  const char partner = forward ? close[o] : open[cl];
  const int last = static_cast<int>(quellix::strings::Trim_Right(text).size());
  // The bracket at pos counts as level 1. For "(a(b)c)" from position 1 the level goes to 2 at 3,
  // back to 1 at 5 and to 0 at 7, the match. Brackets of the other kinds are not looked at.
  int level = 1;
  for (int k = forward ? pos + 1 : pos - 1; forward ? k <= last : k >= 1; k += forward ? 1 : -1) {
    const char x = text[k - 1];
    if (x == c) ++level;
    if (x == partner && --level == 0) {
      match = k;
      return;
    }
  }
  Screen(std::string(1, c) + " has no matching delimiter");
}

// Consumes text from the front and removes what it used from formula. Each symbol enters with
// count 1, which a number behind it then replaces: "C6H5O" gives C 6, H 5, O 1.
void Decode_Formula_Group(std::string& formula, std::vector<std::string>& symbols, std::vector<float>& counts, int& n,
                          int capacity) {
  symbols.clear();
  counts.clear();
  n = 0;
  std::size_t p = 0;
  while (p < formula.size() && n < capacity) {
    const char c = formula[p];
    if (c == ' ' || c == '\t') {
      ++p;
      continue;
    }
    if (Is_Digit(c) || c == '.') {
      const std::size_t start = p;
      while (p < formula.size() && (Is_Digit(formula[p]) || formula[p] == '.')) ++p;
      float v = 1.0f;
      int st = 0;
      Read_Real4_From_Text(formula.substr(start, std::min<std::size_t>(p - start, 6)), v, st);
      // A number with no symbol before it is consumed and ignored, and one that cannot be read
      // leaves the count at 1.
      if (!counts.empty() && st == 0) counts.back() = v;
      continue;
    }
    std::string sym(1, c);
    ++p;
    if (p < formula.size() && formula[p] >= 'a' && formula[p] <= 'z') sym.push_back(formula[p++]);
    symbols.push_back(sym);
    counts.push_back(1.0f);
    ++n;
  }
  formula.erase(0, p);
  if (quellix::strings::Trim_Right(formula).empty()) formula.clear();
}

}  // namespace pelgrin
