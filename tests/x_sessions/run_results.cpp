#include "run_results.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <vector>

#include "x_session.h"

namespace x_sessions {
namespace {

namespace fs = std::filesystem;

// The lines of a run's file but those that say when it ran or how long it took, and those holding
// skip when it is given.
std::vector<std::string> Timeless_Lines(const fs::path& file, const std::string& skip = "") {
  static const std::regex timed("Date|Time|CPU|minutes|seconds|Run finished|START|END", std::regex::icase);
  std::istringstream in(Text_Of(file));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!std::regex_search(line, timed) && (skip.empty() || line.find(skip) == std::string::npos))
      lines.push_back(line);
  return lines;
}

const std::regex Number(R"([-+]?(?:\d+\.\d*|\.\d+|\d+)(?:[EeDd][-+]?\d+)?)");

std::vector<std::string> Numbers_Of(const std::string& line) {
  std::vector<std::string> found;
  for (std::sregex_iterator i(line.begin(), line.end(), Number), end; i != end; ++i) found.push_back(i->str());
  return found;
}

// The line with every number as "#" and no blanks: its text.
std::string Text_Part(const std::string& line) {
  std::string text = std::regex_replace(line, Number, "#");
  std::erase(text, ' ');
  return text;
}

// One unit of the last digit a number is printed with.
double Last_Digit(const std::string& number) {
  std::string mantissa = number;
  int exponent = 0;
  if (const std::size_t e = number.find_first_of("EeDd"); e != std::string::npos) {
    mantissa = number.substr(0, e);
    exponent = std::stoi(number.substr(e + 1));
  }
  const std::size_t dot = mantissa.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
  return std::pow(10.0, exponent - decimals);
}

double Value_Of(std::string number) {
  std::replace_if(
      number.begin(), number.end(), [](char c) { return c == 'D' || c == 'd'; }, 'E');
  return std::stod(number);
}

// What of a listing line is the model the run refined: the count of refined parameters, the codes,
// and of the list of parameters each one's number and name (its value is the file's, to the
// digits the control file keeps). Empty for the other lines.
std::string Model_Part(const std::string& line) {
  if (line.find("Codes") != std::string::npos || line.find("parameters varied") != std::string::npos) return line;
  static const std::regex parameter(R"(Parameter number +(\d+) +-> Symbolic Name: +(\S+))");
  std::smatch m;
  if (std::regex_search(line, m, parameter)) return m[1].str() + " " + m[2].str();
  return {};
}

}  // namespace

std::string Summary_Difference(const fs::path& a, const fs::path& b, const std::string& skip) {
  const std::vector<std::string> la = Timeless_Lines(a, skip), lb = Timeless_Lines(b, skip);
  if (la.size() != lb.size()) return std::to_string(la.size()) + " lines against " + std::to_string(lb.size());
  for (std::size_t n = 0; n < la.size(); ++n) {
    if (la[n] == lb[n]) continue;
    const std::vector<std::string> ta = Numbers_Of(la[n]), tb = Numbers_Of(lb[n]);
    bool same = Text_Part(la[n]) == Text_Part(lb[n]) && ta.size() == tb.size();
    for (std::size_t k = 0; same && k < ta.size(); ++k)
      same =
          std::fabs(Value_Of(ta[k]) - Value_Of(tb[k])) <= std::max(Last_Digit(ta[k]), Last_Digit(tb[k])) * (1 + 1e-6);
    if (!same) return "line " + std::to_string(n + 1) + ":\n  - " + la[n] + "\n  + " + lb[n];
  }
  return {};
}

std::string Listing_Difference(const fs::path& a, const fs::path& b) {
  const std::vector<std::string> la = Timeless_Lines(a), lb = Timeless_Lines(b);
  if (la.size() != lb.size()) return std::to_string(la.size()) + " lines against " + std::to_string(lb.size());
  for (std::size_t n = 0; n < la.size(); ++n)
    if (Text_Part(la[n]) != Text_Part(lb[n]) || Model_Part(la[n]) != Model_Part(lb[n]))
      return "line " + std::to_string(n + 1) + ":\n  - " + la[n] + "\n  + " + lb[n];
  return {};
}

}  // namespace x_sessions
