// The refined values a run leaves in its listing: the table of symbolic names with final values and
// deviations at the end of the .out file, and the last screen lines that tell how a run ended.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

struct Refined_Value {
  double value = 0.0;
  double sigma = 0.0;
};

// "      ->  Parameter number    2 :             X_Ca_ph1    0.61971308E-02( +/-    0.13801669E-03 )"
// for every refined parameter of the final listing, by name.
inline std::map<std::string, Refined_Value> Final_Refined_Values(const std::string& out) {
  std::map<std::string, Refined_Value> values;
  const std::size_t table = out.rfind("SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:");
  if (table == std::string::npos) return values;
  std::istringstream lines(out.substr(table));
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t at = line.find("->  Parameter number");
    if (at == std::string::npos) {
      if (!values.empty() && line.find_first_not_of(' ') != std::string::npos && line.find("---") != std::string::npos)
        break;
      continue;
    }
    const std::size_t colon = line.find(':', at);
    const std::size_t open = line.find("( +/-", colon);
    if (colon == std::string::npos || open == std::string::npos) continue;
    std::istringstream head(line.substr(colon + 1, open - colon - 1));
    std::string name;
    Refined_Value v;
    if (!(head >> name >> v.value)) continue;
    std::istringstream tail(line.substr(open + 5));
    if (!(tail >> v.sigma)) continue;
    values[name] = v;
  }
  return values;
}

// The count of every " => The number of reflections generated is: " line of a listing, in order
// (one line per phase and pattern).
inline std::vector<int> Generated_Reflection_Counts(const std::string& out) {
  std::vector<int> counts;
  const std::string label = " => The number of reflections generated is: ";
  for (std::size_t at = out.find(label); at != std::string::npos; at = out.find(label, at + 1))
    counts.push_back(std::stoi(out.substr(at + label.size(), 8)));
  return counts;
}

// The last `n` non-empty lines of a text.
inline std::vector<std::string> Last_Lines(const std::string& text, std::size_t n) {
  std::vector<std::string> all;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.find_first_not_of(' ') != std::string::npos) all.push_back(l);
  if (all.size() > n) all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(n));
  return all;
}

}  // namespace e2e
