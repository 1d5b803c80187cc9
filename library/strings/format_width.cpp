// Record width of a numeric format: repeat counts times field widths, plus skipped columns.
#include "strings/format_width.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "strings/fixed_text.h"
#include "strings/string_utilities.h"

namespace quellix::strings {
namespace {

// Items are examined through a work text of this many characters.
constexpr std::size_t Item_Length = 10;

bool Is_Item_Letter(char c) { return c == 'F' || c == 'I' || c == 'G' || c == 'E' || c == 'X'; }

// Blank-separated integers read in free form from the text, as many as asked; nothing when one
// of them is missing or is not an integer.
std::optional<std::vector<long long>> Read_Integers(std::string_view text, int count) {
  std::vector<long long> values;
  std::size_t at = 0;
  while (static_cast<int>(values.size()) < count) {
    at = text.find_first_not_of(' ', at);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view token = text.substr(at, end - at);
    if (!token.empty() && token[0] == '+') token.remove_prefix(1);
    long long value = 0;
    const auto [last, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || last != token.data() + token.size() || token.empty()) return std::nullopt;
    values.push_back(value);
    at = end;
  }
  return values;
}

// The columns one item contributes, or nothing when the item has no letter (illegal format).
std::optional<long long> Item_Width(std::string_view whole_item) {
  std::string item(whole_item.substr(0, Item_Length));
  const std::size_t point = item.find('.');
  if (point != std::string::npos) item.resize(point);
  std::size_t letter = 0;
  while (letter < item.size() && !Is_Item_Letter(item[letter])) ++letter;
  if (letter == item.size()) return std::nullopt;
  const bool skip = item[letter] == 'X';
  item[letter] = ' ';

  if (letter == 0) {
    const auto value = Read_Integers(item, 1);
    return value ? (*value)[0] : 0;
  }
  if (skip) {
    const auto value = Read_Integers(item, 1);
    return value ? (*value)[0] : 0;
  }
  const auto values = Read_Integers(item, 2);
  return values ? (*values)[0] * (*values)[1] : 0;
}

}  // namespace

void NumCol_from_NumFmt(std::string_view format, int& width) {
  width = 0;
  std::string work;
  for (char c : Make_Upper_Case(format))
    if (c != ' ') work.push_back(c);
  // Without its first and last characters (the parentheses) the text is the item list.
  const std::string_view list =
      work.size() >= 2 ? std::string_view(work).substr(1, work.size() - 2) : std::string_view();

  long long total = 0;
  bool legal = true;
  std::size_t start = 0;
  while (legal) {
    std::size_t comma = list.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? list.size() : comma;
    const auto item = Item_Width(list.substr(start, end - start));
    if (!item) {
      legal = false;
      break;
    }
    total += *item;
    // A sum beyond a 32-bit width is no record length.
    if (total > std::numeric_limits<std::int32_t>::max() || total < std::numeric_limits<std::int32_t>::min()) {
      legal = false;
      break;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (legal && total != 0) {
    width = static_cast<int>(total);
    return;
  }
  width = 0;
  Set_String_Error("Illegal format string passed to subroutine:  NumCol_from_NumFmt");
}

}  // namespace quellix::strings
