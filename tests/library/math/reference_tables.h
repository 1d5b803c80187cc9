// Reader of the oracle tables in tests/data/math: blocks that start with a "case" line.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quellix::math::testing {

struct Reference_Case {
  std::vector<std::string> header;              // the words of the "case" line after "case"
  std::vector<std::vector<double>> lines;       // the numeric lines that follow, in order
  std::vector<std::vector<std::string>> words;  // the same lines as words ("at 16" stays here)
};

inline std::vector<Reference_Case> Read_Reference(const std::string& name) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/math/" + name);
  std::vector<Reference_Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.empty()) continue;
    if (w[0] == "case") {
      cases.push_back({{w.begin() + 1, w.end()}, {}, {}});
      continue;
    }
    if (cases.empty()) continue;
    std::vector<double> numbers;
    for (const auto& t : w) {
      try {
        numbers.push_back(std::stod(t));
      } catch (...) {
        numbers.clear();
        break;
      }
    }
    cases.back().lines.push_back(numbers);
    cases.back().words.push_back(w);
  }
  return cases;
}

}  // namespace quellix::math::testing
