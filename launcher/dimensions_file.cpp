// The dimensions file tarnvale.dim: reading its values and writing them back into their columns.
#include "dimensions_file.h"

#include <fstream>
#include <sstream>

#include "launcher_state.h"
#include "system/format_engine.h"
#include "system/checked_files.h"
#include "strings/trimming.h"

namespace tarnvale::launcher {

namespace strings = quellix::strings;

namespace {

int Integer_Field(const std::string& text, int standard) {
  std::istringstream in(text);
  long long value = 0;
  if (!(in >> value) || value < -2147483647LL || value > 2147483647LL) return standard;
  return static_cast<int>(value);
}

float Real_Field(const std::string& text, float standard) {
  std::istringstream in(text);
  double value = 0;
  if (!(in >> value) || !(value == value) || value > 1e30 || value < -1e30) return standard;
  return static_cast<float>(value);
}

// The window-size line: from line 5 on, the first whose first word is "shorten", ended by a
// blank, a "=" or the line's end. A line that only mentions the word elsewhere (a comment, a
// value followed by it) is not the key.
int Shorten_Line(const std::vector<std::string>& lines) {
  constexpr std::string_view key = "shorten";
  for (std::size_t n = 4; n < lines.size(); ++n) {
    const std::string& text = lines[n];
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text.compare(first, key.size(), key) != 0) continue;
    const auto after = first + key.size();
    if (after == text.size() || text[after] == ' ' || text[after] == '\t' || text[after] == '=')
      return static_cast<int>(n);
  }
  return -1;
}

}  // namespace

std::vector<std::string> Default_Dimensions_Lines() {
  return {"MaxPOINT  = 50000     ! Maximum number of data points per pattern",
          "MaxREFLX  = 20000     ! Maximum number of reflections",
          "MaxPARAM  =   300     ! Maximum number of free parameters",
          "MaxOVERL  =  2000     ! Maximum number of reflections contributing to a point",
          "shorten   =  0.7      ! Control the size of the window corresponding to the tarnwin program"};
}

Dimensions_File_Type Read_Launcher_Dimensions(const std::string& path) {
  Dimensions_File_Type file;
  std::ifstream in(path);
  std::string line;
  while (in && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    file.Lines.push_back(line);
  }
  if (file.Lines.size() < 4) {
    file.Lines = Default_Dimensions_Lines();
    return file;
  }
  const Dimensions_Values standard;
  int* targets[4] = {&file.Values.Max_Points, &file.Values.Max_Reflections, &file.Values.Max_Parameters,
                     &file.Values.Max_Overlap};
  const int defaults[4] = {standard.Max_Points, standard.Max_Reflections, standard.Max_Parameters,
                           standard.Max_Overlap};
  for (int n = 0; n < 4; ++n) {
    const std::string& text = file.Lines[n];
    const auto equal = text.find('=');
    const auto bang = text.find('!');
    std::string field;
    if (equal != std::string::npos) {
      const auto end = bang == std::string::npos || bang < equal ? text.size() : bang;
      field = text.substr(equal + 1, end - equal - 1);
    }
    *targets[n] = Integer_Field(field, defaults[n]);
  }
  const int shorten = Shorten_Line(file.Lines);
  if (shorten >= 0) {
    const std::string& text = file.Lines[shorten];
    const auto equal = text.find('=');
    const auto bang = text.find('!');
    if (equal == std::string::npos || bang < equal) {
      file.Values.Shorten = standard.Shorten;
    } else {
      file.Values.Shorten = Real_Field(
          text.substr(equal + 1, bang == std::string::npos ? std::string::npos : bang - equal - 1), standard.Shorten);
    }
  }
  return file;
}

bool Rewrite_Dimensions_Lines(Dimensions_File_Type& file, const Dimensions_Values& values, std::string& error) {
  std::vector<std::string> lines = file.Lines;
  const int numbers[4] = {values.Max_Points, values.Max_Reflections, values.Max_Parameters, values.Max_Overlap};
  for (int n = 0; n < 4; ++n) {
    std::string& text = lines[n];
    const auto equal = text.find('=');
    const auto bang = text.find('!');
    // The value takes seven columns after the "=", and one blank stays before the "!".
    if (equal == std::string::npos || bang == std::string::npos || bang < equal + 9) {
      error = "Line " + std::to_string(n + 1) + " of the dimensions file has no room for its value: " +
              std::string(strings::Trim_Blanks_Tabs_CR_LF(text));
      return false;
    }
    const std::string field = quellix::system::Write_Format("(i7)", numbers[n]);
    if (field.find('*') != std::string::npos) {
      error = "The value " + std::to_string(numbers[n]) + " is too wide for line " + std::to_string(n + 1) +
              " of the dimensions file";
      return false;
    }
    // The whole value field is blanked, the column before the "!" too: a digit left there would
    // join the new value.
    for (std::size_t k = equal + 1; k < bang; ++k) text[k] = ' ';
    text.replace(equal + 1, 7, field);
  }
  const int shorten = Shorten_Line(lines);
  if (shorten >= 0) {
    std::string& text = lines[shorten];
    const std::string field = quellix::system::Write_Format("(f6.3)", values.Shorten);
    if (field.find('*') != std::string::npos) {
      error = "The fraction " +
              std::string(strings::Trim_Blanks_Tabs_CR_LF(quellix::system::Write_Format("(g12.5)", values.Shorten))) +
              " is too wide for the shorten line of the dimensions file";
      return false;
    }
    // The key and its "=" stay, the fraction takes the place of the old value with a blank on
    // either side, and a comment keeps its column when the fraction leaves room for it.
    const auto key_end = text.find("shorten") + 7;
    auto equal = text.find('=', key_end);
    const auto bang = text.find('!', key_end);
    if (bang < equal) equal = std::string::npos;  // a "=" inside the comment is not the key's
    const std::string head = equal == std::string::npos ? text.substr(0, key_end) + "   =" : text.substr(0, equal + 1);
    std::string rewritten = head + " " + field;
    if (bang != std::string::npos) {
      rewritten += ' ';
      if (rewritten.size() < bang) rewritten.resize(bang, ' ');
      rewritten += text.substr(bang);
    }
    text = rewritten;
  }
  for (std::string& text : lines)
    text =
        strings::Trim_Blanks_Tabs_CR_LF(text).empty() ? std::string{} : text.substr(0, text.find_last_not_of(' ') + 1);
  file.Lines = lines;
  file.Values = values;
  return true;
}

bool Write_Launcher_Dimensions(const std::string& path, Dimensions_File_Type& file, const Dimensions_Values& values,
                               std::string& error) {
  if (!Rewrite_Dimensions_Lines(file, values, error)) return false;
  quellix::system::Checked_Ofstream out(path, std::ios::trunc);
  for (const std::string& line : file.Lines) out << line << '\n';
  out.close();
  if (!out) {
    error = "The dimensions file " + path + " could not be written";
    return false;
  }
  return true;
}

}  // namespace tarnvale::launcher
