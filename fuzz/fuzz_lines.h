// The fuzzers' input as a text file held in memory: lines split at line ends, each cut as the
// structure-file loader cuts them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "structures/structure_file_frame.h"

namespace quellix::fuzzing {

inline std::vector<std::string> Input_Lines(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r' && line.size() < structures::File_Line_Length) {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace quellix::fuzzing
