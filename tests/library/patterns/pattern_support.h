// What the pattern tests share: the fixtures' folder, the profile every fixture holds, small
// files written on the fly.
#pragma once

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"

namespace quellix::pattern_tests {

inline std::string Fixture(const std::string& name) { return std::string(TARNVALE_TEST_DATA) + "/patterns/" + name; }

// The counts of scripts/reference/make_pattern_fixtures.py: a peak at point 12 on a background of 100.
inline std::vector<float> Profile_Counts(int n = 25) {
  std::vector<float> y;
  for (int i = 0; i < n; ++i)
    y.push_back(100.0f + static_cast<float>(std::nearbyint(900.0 * std::exp(-std::pow((i - 12) / 3.0, 2)))));
  return y;
}

inline std::vector<float> Profile_Deviations(int n = 25) {
  std::vector<float> s;
  for (float y : Profile_Counts(n)) s.push_back(static_cast<float>(std::nearbyint(std::sqrt(y) * 10.0) / 10.0));
  return s;
}

inline std::string Write_Temp(const std::string& stem, const std::string& extension, const std::string& text) {
  const std::string path = testing_support::Unique_Temp_Path(stem, extension);
  std::ofstream(path) << text;
  return path;
}

inline std::vector<std::string> File_Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace quellix::pattern_tests
