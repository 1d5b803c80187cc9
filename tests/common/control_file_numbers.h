// The numbers a control file gives, for the tests that hold a rewritten or saved file to every
// value of the file it was made from, and the lines two runs of the refinement leave that tell
// one run from another.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace quellix::testing_support {

// The numbers of the data lines of a control file (after its title, outside its comments, the
// text after a "!" and its space-group lines), in single precision as the reader takes them. The
// lines after a comment holding one of the texts of `skip_after`, up to the next comment, are
// left out.
inline std::vector<float> Control_File_Numbers(const std::string& text,
                                               std::initializer_list<std::string_view> skip_after = {}) {
  static const std::regex number(R"((^|[ ,])([-+]?(\d+\.\d*|\.\d+|\d+)([eEdD][-+]?\d+)?)(?=[ ,]|$))");
  std::vector<float> out;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);  // the title
  bool skipping = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(' ');
    const bool comment = first == std::string::npos || line[first] == '!' || line[first] == '#';
    if (comment) {
      skipping = std::any_of(skip_after.begin(), skip_after.end(),
                             [&](std::string_view t) { return line.find(t) != std::string::npos; });
      continue;
    }
    if (skipping || line.find("<--Space group symbol") != std::string::npos) continue;
    if (const std::size_t bang = line.find('!'); bang != std::string::npos) line.resize(bang);
    for (auto m = std::sregex_iterator(line.begin(), line.end(), number); m != std::sregex_iterator(); ++m) {
      std::string token = m->str(2);
      std::replace(token.begin(), token.end(), 'd', 'e');
      std::replace(token.begin(), token.end(), 'D', 'e');
      out.push_back(std::strtof(token.c_str(), nullptr));
    }
  }
  return out;
}

// The numbers of `given` that `written` does not hold with the same value, as often as given; a
// 0 is left out (the reader takes it for a default in many fields: a second muR of 0 is the
// first muR, which the written file then gives).
inline std::vector<float> Lost_Numbers(const std::vector<float>& given, const std::vector<float>& written) {
  std::map<float, int> held;
  for (float v : written) ++held[v];
  std::vector<float> lost;
  for (float v : given)
    if (v != 0.0f && held[v]-- <= 0) lost.push_back(v);
  return lost;
}

// The control file with no cycles: the first number of the line after the "!NCY" comment made 0.
inline std::string Without_Cycles(std::string text) {
  const std::size_t head = text.find("\n!NCY");
  if (head == std::string::npos) return text;
  const std::size_t line = text.find('\n', head + 1) + 1;
  const std::size_t begin = text.find_first_not_of(' ', line);
  const std::size_t end = text.find(' ', begin);
  text.replace(begin, end - begin, std::string(end - begin - 1, ' ') + "0");
  return text;
}

// The first line in which two listings or summaries of runs differ, empty when none, leaving out
// the lines that say when the run ran and how long it took, the two lines that say whether the
// ATZ of a phase was the file's or the one the run derived (the next run reads the derived one
// from the file), and those holding a text of `also_skip`.
inline std::string Run_Output_Difference(const std::string& a, const std::string& b,
                                         std::initializer_list<std::string_view> also_skip = {}) {
  const auto kept = [&](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
      if (l.find("Date") == std::string::npos && l.find("CPU Time") == std::string::npos &&
          l.find(" minutes") == std::string::npos && l.find("ATZ") == std::string::npos &&
          l.find("This value will be used") == std::string::npos &&
          std::none_of(also_skip.begin(), also_skip.end(),
                       [&](std::string_view t) { return l.find(t) != std::string::npos; }))
        lines.push_back(l);
    return lines;
  };
  const std::vector<std::string> la = kept(a), lb = kept(b);
  for (std::size_t i = 0; i < std::min(la.size(), lb.size()); ++i)
    if (la[i] != lb[i]) return "\"" + la[i] + "\" against \"" + lb[i] + "\"";
  if (la.size() != lb.size()) return std::to_string(la.size()) + " lines against " + std::to_string(lb.size());
  return {};
}

}  // namespace quellix::testing_support
