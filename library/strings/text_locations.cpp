// Locating separators outside quoted stretches, and occurrences of a substring.
#include "strings/text_locations.h"

#include "strings/fixed_text.h"

namespace quellix::strings {

void Locate_Separators(std::string_view text, char separator, std::vector<int>& positions, int& count) {
  positions.clear();
  const int n = Len_Trim(text);
  for (int i = 0; i < n; ++i) {
    if (text[i] == '"') {
      // A quoted stretch hides its separators; it ends at the next quote or at the text's end.
      const std::size_t close = text.substr(0, n).find('"', static_cast<std::size_t>(i) + 1);
      if (close == std::string_view::npos) break;
      i = static_cast<int>(close);
      continue;
    }
    if (text[i] == separator) positions.push_back(i);
  }
  count = static_cast<int>(positions.size());
}

void Locate_Substring(std::string_view text, std::string_view pattern, std::vector<int>& positions, int& count) {
  positions.clear();
  const std::string_view body = Trim_Right(text);
  const std::string_view part = Trim_Right(pattern);
  // A blank pattern stands at every position of the trimmed text.
  for (std::size_t i = 0; i < body.size() && i + part.size() <= body.size(); ++i)
    if (body.compare(i, part.size(), part) == 0) positions.push_back(static_cast<int>(i));
  count = static_cast<int>(positions.size());
}

}  // namespace quellix::strings
