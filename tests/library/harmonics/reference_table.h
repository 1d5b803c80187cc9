// Reader of tests/data/harmonics/harmonics_reference.txt: lines of a kind word and numbers.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quellix::harmonics::reference {

// The numbers of every line whose first word is `kind`, in file order.
inline std::vector<std::vector<double>> Reference_Lines(const std::string& kind) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/harmonics/harmonics_reference.txt");
  std::vector<std::vector<double>> lines;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first) || first != kind) continue;
    std::vector<double> numbers;
    for (std::string w; words >> w;) numbers.push_back(std::stod(w));
    lines.push_back(numbers);
  }
  return lines;
}

}  // namespace quellix::harmonics::reference
