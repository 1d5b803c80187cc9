// Text files loaded whole into arrays of lines, and keyword look-ups over those lines.
#include "strings/keyword_readers.h"

#include <algorithm>
#include <cstddef>

#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "system/units.h"

namespace quellix::strings {
namespace {

// Records longer than this are cut when lines are counted.
constexpr std::size_t Count_Buffer_Length = 256;

bool Same_Letter(char a, char b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
  return lower(a) == lower(b);
}

// Opens an existing text file for reading on the first free unit; the unit, or -1 with `status`
// telling why (0 when no unit was free).
int Open_For_Reading(std::string_view file_name, int& status) {
  int unit = -1;
  Get_Free_Logical_Unit(unit);
  status = 0;
  if (unit < 0) return -1;
  system::Open_Options options;
  options.status = system::File_Status::Old;
  options.action = system::File_Action::Read;
  options.position = system::File_Position::Rewind;
  status = system::Open_Unit(unit, file_name, options);
  return status == 0 ? unit : -1;
}

// The first line in lines[index..last] that holds the keyword. `rest` receives what follows the
// word holding the keyword, moved left, from the line in its own case (or in lower case).
int Search_Keyword(const std::vector<std::string>& lines, int index, int last, std::string_view keyword, char comment,
                   bool lower_case, std::string& rest) {
  const int end = std::min(last, static_cast<int>(lines.size()) - 1);
  // The key keeps the keyword's length: blanks that end it are part of it.
  std::string key(keyword);
  Adjust_Left(key);
  Change_To_Lower_Case(key);

  std::string moved, lower;
  for (int i = std::max(index, 0); i <= end; ++i) {
    moved = lines[i];
    Adjust_Left(moved);
    if (Len_Trim(moved) == 0 || moved[0] == '!' || moved[0] == comment) continue;
    // Lines are held blank-padded, so a key that ends in blanks matches at a line's end too.
    moved.append(key.size(), ' ');
    lower = Make_Lower_Case(moved);
    const std::size_t k = lower.find(key);
    if (k == std::string::npos) continue;
    rest.assign(lower_case ? lower : moved, k);
    // The word that begins with the keyword goes with it ("cellx" for "cell").
    Cut_First_Word(rest);
    rest.resize(Len_Trim(rest));
    return i;
  }
  return -1;
}

}  // namespace

void Count_File_Lines(std::string_view file_name, int& count, std::optional<std::string_view> stop_text) {
  count = 0;
  const std::string_view name = Trim_Right(file_name);
  const std::size_t c = stop_text ? static_cast<std::size_t>(Len_Trim(*stop_text)) : 0;
  if (!system::File_Exists(name)) return;
  int status = 0;
  const int unit = Open_For_Reading(name, status);
  if (unit < 0) return;

  std::string record, line;
  int read_status = 0;
  while ((read_status = system::Read_Record(unit, record)) == 0) {
    line = Fit_Text(record, Count_Buffer_Length);
    Adjust_Left(line);
    if (stop_text) {
      bool same = true;
      for (std::size_t i = 0; i < c && same; ++i) same = Same_Letter(i < line.size() ? line[i] : ' ', (*stop_text)[i]);
      if (same) break;
    }
    ++count;
  }
  // The lines before one too long for any record are no whole file: the reading is refused.
  if (read_status == system::IO_Record_Too_Long) {
    Set_String_Error("Line " + std::to_string(system::Unit_Line_Number(unit)) + " of the file " + std::string(name) +
                     " is longer than " + std::to_string(system::Max_Record_Length) + " characters");
  }
  system::Close_Unit(unit);
}

void Read_File_Lines(std::string_view file_name, int count, std::vector<std::string>& lines) {
  Reset_String_Error();
  const std::string name(Trim_Right(file_name));
  if (!system::File_Exists(name)) {
    Set_String_Error("The file" + name + " does not exist ");
    return;
  }
  if (count > static_cast<int>(lines.size())) {
    Set_String_Error("The array of lines is too small for the file " + name);
    return;
  }
  int status = 0;
  const int unit = Open_For_Reading(name, status);
  if (unit < 0) {
    Set_String_Error(status == 0 ? "No free unit to open the file " + name : "Cannot open the file " + name);
    return;
  }
  std::string record;
  bool whole = true;
  for (int i = 0; i < count; ++i) {
    if (system::Read_Record(unit, record) == 0) {
      lines[i] = record;
    } else {
      Set_String_Error("Only " + std::to_string(i) + " lines could be read from the file " + name);
      whole = false;
      break;
    }
  }
  // A count that stopped before a line too long for any record leaves no whole file.
  if (whole && system::Read_Record(unit, record) == system::IO_Record_Too_Long) {
    Set_String_Error("Line " + std::to_string(system::Unit_Line_Number(unit)) + " of the file " + name +
                     " is longer than " + std::to_string(system::Max_Record_Length) + " characters");
  }
  system::Close_Unit(unit);
}

void Get_Keyword_Text(const std::vector<std::string>& lines, int& index, int last, std::string_view keyword,
                      std::string& text, char comment) {
  text.clear();
  std::string rest;
  const int found = Search_Keyword(lines, index, last, keyword, comment, false, rest);
  if (found < 0) return;
  text = rest;
  index = found;
}

void Get_Keyword_Numbers(const std::vector<std::string>& lines, int& index, int last, std::string_view keyword,
                         std::string& text, std::vector<float>* reals, std::vector<int>* integers, int* count,
                         char comment) {
  text.clear();
  const bool numbers = reals && integers && count;
  if (numbers) {
    std::fill(reals->begin(), reals->end(), 0.0f);
    std::fill(integers->begin(), integers->end(), 0);
    *count = 0;
  }
  std::string rest;
  const int found = Search_Keyword(lines, index, last, keyword, comment, false, rest);
  if (found < 0) return;
  text = rest;
  index = found;
  if (!numbers || text.empty()) return;
  GETNUM(text, *reals, *integers, *count);
  if (*count <= 0) {
    std::fill(reals->begin(), reals->end(), 0.0f);
    std::fill(integers->begin(), integers->end(), 0);
  }
}

void Find_Keyword_Numbers(const std::vector<std::string>& lines, int& index, int last, std::string_view keyword,
                          std::vector<float>& reals, std::vector<int>& integers, int& count, char comment,
                          std::string* text) {
  std::fill(reals.begin(), reals.end(), 0.0f);
  std::fill(integers.begin(), integers.end(), 0);
  count = 0;
  std::string rest;
  const int found = Search_Keyword(lines, index, last, keyword, comment, true, rest);
  if (found < 0) return;
  GETNUM(rest, reals, integers, count);
  if (text) *text = rest;
  if (!String_Error_Flag) index = found;
}

void Get_Keyword_Numbers_Sigma(const std::vector<std::string>& lines, int& index, int last, std::string_view keyword,
                               std::vector<float>& values, std::vector<float>& sigmas, int& count, char comment) {
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(sigmas.begin(), sigmas.end(), 0.0f);
  count = 0;
  std::string rest;
  const int found = Search_Keyword(lines, index, last, keyword, comment, true, rest);
  if (found < 0) return;
  // The text after the keyword is read exactly as a line of values with uncertainties.
  Get_Numbers_Sigma(rest, values, sigmas, count);
  if (!String_Error_Flag) index = found;
}

std::string Text_After_First_Blank(std::string_view text) {
  const auto blank = text.find(' ');
  return blank == std::string_view::npos ? std::string() : std::string(Trim_Blanks(text.substr(blank + 1)));
}

std::string Trimmed_From(std::string_view text, std::size_t from) {
  return from >= 1 && from - 1 < text.size() ? std::string(Trim_Blanks(text.substr(from - 1))) : std::string();
}

}  // namespace quellix::strings
