// The Chi2 the refinement program shows for the pattern a control file starts from, for the tests
// that take a pattern through the indexing program to the refinement.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "../common/tool_process.h"

namespace plotter_test {

// One cycle of `tarncon` with no parameter refined on control file `code` in `dir` (a run of NCY
// 0 calculates the pattern without showing a Chi2); the file is left with its cycle count at 1.
inline double Start_Chi2(const std::filesystem::path& dir, const std::string& code, const std::string& data,
                         const std::string& tarncon) {
  using quellix::testing_support::Read_Text_File;
  std::string pcr = Read_Text_File(dir / (code + ".pcr"));
  pcr = std::regex_replace(pcr, std::regex("\n  10 0.30 "), "\n   1 0.30 ");
  std::ofstream(dir / (code + ".pcr")) << pcr;
  EXPECT_EQ(quellix::testing_support::Run_Tool(dir, tarncon, {code, data}), 0) << Read_Text_File(dir / "screen.txt");
  std::smatch m;
  const std::string screen = Read_Text_File(dir / "screen.txt");
  if (!std::regex_search(screen, m, std::regex("Chi2 \\(Bragg contrib\\.\\): *([0-9.]+)"))) {
    ADD_FAILURE() << screen;
    return 0;
  }
  return std::stod(m[1]);
}

}  // namespace plotter_test
