// Basic operations on blank-padded texts.
#include "strings/string_utilities.h"

#include <algorithm>

#include "strings/fixed_text.h"
#include "system/units.h"

namespace quellix::strings {
namespace {

// Case conversion knows only the 26 ASCII letters; bytes above 127 pass unchanged.
void Shift_Case(std::string& text, char first, char last, int shift) {
  const int n = Len_Trim(text);
  for (int i = 0; i < n; ++i) {
    char& c = text[i];
    if (c >= first && c <= last) c = static_cast<char>(c + shift);
  }
}

// Start of the last occurrence of `part` in `text`, or npos. An empty part is taken to occur
// just past the end, as the run time's backward search does.
std::size_t Last_Occurrence(std::string_view text, std::string_view part) {
  if (part.empty()) return text.size();
  return text.rfind(part);
}

}  // namespace

std::string Make_Upper_Case(std::string_view text) {
  std::string out(text);
  Shift_Case(out, 'a', 'z', 'A' - 'a');
  return out;
}

std::string Make_Lower_Case(std::string_view text) {
  std::string out(text);
  Shift_Case(out, 'A', 'Z', 'a' - 'A');
  return out;
}

void Change_To_Upper_Case(std::string& text) { Shift_Case(text, 'a', 'z', 'A' - 'a'); }

void Change_To_Lower_Case(std::string& text) { Shift_Case(text, 'A', 'Z', 'a' - 'A'); }

std::string Remove_Blanks(std::string_view text) {
  const std::size_t length = Len_Trim(text);
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i)
    if (text[i] != ' ') out.push_back(text[i]);
  out.resize(length, ' ');
  return out;
}

bool Equal_String_Sets(const std::vector<std::string>& list1, int size1, const std::vector<std::string>& list2,
                       int size2) {
  if (size1 != size2) return false;
  // The declared length of a list's elements: the length its texts are held at.
  auto declared = [](const std::vector<std::string>& list) {
    std::size_t length = 0;
    for (const auto& s : list) length = std::max(length, s.size());
    return length;
  };
  if (!list1.empty() && !list2.empty() && declared(list1) != declared(list2)) return false;
  if (size1 <= 0) return true;
  const std::size_t n1 = std::min(static_cast<std::size_t>(size1), list1.size());
  const std::size_t n2 = std::min(static_cast<std::size_t>(size2), list2.size());
  if (n1 < static_cast<std::size_t>(size1)) return false;  // the count names texts the list lacks
  for (std::size_t i = 0; i < n1; ++i) {
    const bool found = std::any_of(list2.begin(), list2.begin() + static_cast<std::ptrdiff_t>(n2),
                                   [&](const std::string& s) { return Equal_Trimmed(s, list1[i]); });
    if (!found) return false;
  }
  return true;
}

int Count_Occurrences(std::string_view text, std::string_view part) {
  const std::string_view t = Trim_Right(text);
  const std::string_view p = Trim_Right(part);
  if (p.empty()) return 0;
  int count = 0;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = t.find(p, from);
    if (at == std::string_view::npos) return count;
    ++count;
    from = at + p.size();
  }
}

std::string Get_Text_Before_Last(std::string_view text, std::string_view part) {
  const std::size_t length = Len_Trim(text);
  const std::size_t at = Last_Occurrence(text, Trim_Right(part));
  if (at == std::string_view::npos) return std::string(text.substr(0, length));
  return Fit_Text(text.substr(0, at), length);
}

std::string Get_Text_After_Last(std::string_view text, std::string_view part) {
  const std::size_t at = Last_Occurrence(text, Trim_Right(part));
  if (at == std::string_view::npos) return std::string(text);
  if (at + 1 >= text.size()) return std::string();
  return std::string(text.substr(at + 1));
}

std::string Get_Directory_Part(std::string_view path) {
  // Both separators count: input files carry Windows paths, this system uses "/".
  const std::size_t at = path.find_last_of("\\/");
  if (at == std::string_view::npos) return std::string(path);
  return std::string(path.substr(0, at));
}

std::string Get_File_Extension(std::string_view name, bool with_dot) {
  const std::size_t at = name.rfind('.');
  if (at == std::string_view::npos) return std::string();
  return std::string(name.substr(with_dot ? at : at + 1));
}

void Get_Free_Logical_Unit(int& unit) {
  for (int u = 1; u <= 499; ++u) {
    if (!system::Is_Unit_Connected(u)) {
      unit = u;
      return;
    }
  }
  unit = -1;
}

}  // namespace quellix::strings
