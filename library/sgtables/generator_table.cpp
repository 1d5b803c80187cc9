// Filling of the generator table and lookup of a group's generators.
#include "sgtables/generator_table.h"

#include <cstdint>
#include <optional>

#include "sgtables/table_rows.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/error_state.h"

namespace quellix::sgtables {
namespace {

constexpr std::size_t Row_Length = 120;
constexpr std::size_t Symbol_Length = 10;
constexpr std::size_t Generators_Column = 11;  // column 12, 0-based

bool is_separator_blank(char c) { return c == ' ' || c == '\t'; }

// The first item of a free-format (list-directed) read of one integer: leading blanks are
// skipped and the item ends at a blank, a comma, a slash or the end of the text. A repeat
// count "r*" before the value is allowed. No value when the item is not an integer, the text
// is blank, or the item is empty (a null value): the caller then treats the text as a symbol.
std::optional<int> read_free_integer(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_separator_blank(text[i])) ++i;
  std::size_t end = i;
  while (end < text.size() && !is_separator_blank(text[end]) && text[end] != ',' && text[end] != '/') ++end;
  std::string_view item = text.substr(i, end - i);
  const std::size_t star = item.find('*');
  if (star != std::string_view::npos) {
    std::string_view count = item.substr(0, star);
    if (count.empty() || count.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    item = item.substr(star + 1);
  }
  if (item.empty()) return std::nullopt;
  std::size_t k = 0;
  bool negative = false;
  if (item[0] == '+' || item[0] == '-') {
    negative = item[0] == '-';
    k = 1;
  }
  if (k == item.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; k < item.size(); ++k) {
    if (item[k] < '0' || item[k] > '9') return std::nullopt;
    value = value * 10 + (item[k] - '0');
    if (value > INT32_MAX + std::int64_t{1}) return std::nullopt;  // overflow is a failed read
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<int>(value);
}

void fail_lookup() {
  Set_Error(Space_Group_Tables_Error_Flag, Space_Group_Tables_Error_Message,
            " Error in the symbol or number of the space group");
}

}  // namespace

void Load_Generator_Table() {
  for (int n = 0; n < Generator_Count; ++n) Generator_Table[n] = strings::Fit_Text(Generator_Rows[n], Row_Length);
  Generator_Table_Filled = true;
}

void Get_Generators_From_Table(std::string_view group, std::string& generators) {
  Space_Group_Tables_Error_Flag = false;
  if (!Generator_Table_Filled) Load_Generator_Table();

  if (std::optional<int> number = read_free_integer(group)) {
    if (*number >= 1 && *number <= Generator_Count) {
      strings::Assign_Fixed(generators, std::string_view(Generator_Table[*number - 1]).substr(Generators_Column));
      return;
    }
    strings::Assign_Fixed(generators, std::string_view(Generator_Table[0]).substr(Generators_Column));
    fail_lookup();
    return;
  }

  // A text with nothing in it names no group (it would match the first row otherwise).
  if (strings::Trim_Right(group).empty()) {
    fail_lookup();
    return;
  }

  // By symbol: the row's 10-character symbol, cut or blank-padded to the input's length,
  // equals the input over all its characters, letter case ignored. A shorter input thus
  // finds the first row whose symbol begins with it.
  const std::size_t length = group.size();
  for (const std::string& row : Generator_Table) {
    bool equal = true;
    for (std::size_t i = 0; i < length && equal; ++i) {
      const char stored = i < Symbol_Length ? strings::Upper_Case_Char(row[i]) : ' ';
      equal = stored == strings::Upper_Case_Char(group[i]);
    }
    if (equal) {
      strings::Assign_Fixed(generators, std::string_view(row).substr(Generators_Column));
      return;
    }
  }
  fail_lookup();
}

}  // namespace quellix::sgtables
