// Whole-word, case-insensitive matching of VARY and FIX keywords.
#include "pcr/vary_fix_keywords.h"

#include <cctype>
#include <string>

#include "system/list_directed.h"

namespace tarnvale {
namespace {

// Words are cut at these characters. The carriage return is included so that the last word of a
// line with a CR LF ending still compares equal to its keyword.
bool Is_Separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

bool Same_Letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts are needed because std::tolower is undefined for a negative char value.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Calls f(word, rest_of_line) for every word until f returns true.
template <class F>
bool For_Each_Word(std::string_view line, F&& f) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && Is_Separator(line[i])) ++i;
    const std::size_t begin = i;
    while (i < line.size() && !Is_Separator(line[i])) ++i;
    // The test i > begin drops the empty word that trailing separators would otherwise yield.
    if (i > begin && f(line.substr(begin, i - begin), line.substr(i))) return true;
  }
  return false;
}

// Reads an optional sign and the digits after it, and ignores what follows: " 8 abs" gives 8,
// while "abs" or a lone "-" gives nothing.
std::optional<int> Leading_Integer(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t,");
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t end = first;
  if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
  const std::size_t digits = end;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  if (end == digits) return std::nullopt;
  int value = 0;
  // A nonzero status from Read_List is reported as no integer.
  if (quellix::system::Read_List(std::string(text.substr(first, end - first)), value) != 0) return std::nullopt;
  return value;
}

}  // namespace

bool Has_Keyword(std::string_view line, std::string_view keyword) {
  return For_Each_Word(line, [&](std::string_view word, std::string_view) { return Same_Letters(word, keyword); });
}

std::optional<int> Keyword_Count(std::string_view line, std::string_view keyword) {
  std::optional<int> count;
  For_Each_Word(line, [&](std::string_view word, std::string_view rest) {
    // The keyword need only be a prefix here, so "back_6" matches "back_". The first word with
    // that prefix ends the search, even when it yields no count.
    if (word.size() < keyword.size() || !Same_Letters(word.substr(0, keyword.size()), keyword)) return false;
    if (word.size() == keyword.size()) {
      count = Leading_Integer(rest);
    } else {
      const std::string_view tail = word.substr(keyword.size());
      std::optional<int> n = Leading_Integer(tail);
      // The whole remainder of the word must be the number ("back_6x" is no count).
      if (n && tail.find_first_not_of("+-0123456789") == std::string_view::npos) count = n;
    }
    return true;
  });
  return count;
}

}  // namespace tarnvale
