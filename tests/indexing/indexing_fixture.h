// Helpers of the indexing program's tests: fresh folders, input files, runs as a process and
// in-process reads of an input file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pravik.h"
#include "system/units.h"
#include "../common/tool_process.h"

namespace pravik_test {

namespace fs = std::filesystem;

inline std::string Read(const fs::path& p) { return quellix::testing_support::Read_Text_File(p); }

inline fs::path Fresh_Folder(const std::string& name) {
  return quellix::testing_support::Fresh_Tool_Folder("pravik", name);
}

// Runs the program in `dir` with the keyboard text as its standard input and its screen in
// screen.txt; the exit status. TARNVALE is removed from its environment unless given.
inline int Run_Pravik(const fs::path& dir, const std::vector<std::string>& args, const std::string& keyboard = "",
                      const std::string& suite_dir = "") {
  return quellix::testing_support::Run_Tool(dir, PRAVIK_EXE, args, keyboard,
                                            {suite_dir.empty() ? "TARNVALE" : "TARNVALE=" + suite_dir});
}

// The text of an input file: header lines, the four parameter lines and the data lines.
struct Input_Text {
  std::string header = "# test\n! DATA FILE: test.dat\n! INSTRM:  0\n! WAVE: 1.540598 1.544390 0.5\n";
  std::string title = "test run";
  std::string line1 = "20 2 1 1 1 1 0 0";
  std::string line2 = "25 25 25 0 1500 90 125";
  std::string line3 = "1.540598 0 0 0";
  std::string line4 = "0.03 10.0 0 0 0 0 0";
  std::vector<std::string> data;
  std::string text() const {
    std::string t = header + title + "\n" + line1 + "\n" + line2 + "\n" + line3 + "\n" + line4 + "\n";
    for (const auto& d : data) t += d + "\n";
    return t;
  }
};

// The run's outputs, written under temporary names, put in place as the end of a run does.
inline void Put_Outputs_In_Place() { quellix::system::Commit_Pending_Outputs(pravik::Run_Outputs); }

// Reads an input file in-process as the run does (reader and preparation); the stop status
// (0 when the file was read) and the screen text.
inline int Read_In_Process(const fs::path& dir, const std::string& text, std::string* screen = nullptr) {
  namespace sys = quellix::system;
  pravik::Reset_Run_State();
  const fs::path input = dir / "in.prv";
  std::ofstream(input) << text;
  pravik::Input_Name = input.string();
  pravik::Base_Name = pravik::Base_Of(pravik::Input_Name);
  pravik::Open_Run_Files();
  testing::internal::CaptureStdout();
  int status = 0;
  try {
    pravik::Read_Indexing_Input();
    pravik::Prepare_Observed_Lines();
  } catch (const pravik::Run_Stop& stop) {
    status = stop.status;
  }
  std::fflush(stdout);
  const std::string shown = testing::internal::GetCapturedStdout();
  if (screen != nullptr) *screen = shown;
  sys::Close_All_Units();
  Put_Outputs_In_Place();
  return status;
}

// 2-theta of the lines of a cell given by its d-spacings.
inline std::vector<std::string> Two_Theta_Lines(const std::vector<double>& d, double wave = 1.540598,
                                                double shift = 0) {
  std::vector<std::string> out;
  for (double x : d) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%10.4f", 2.0 * std::asin(wave / (2.0 * x)) * 180.0 / M_PI + shift);
    out.emplace_back(buffer);
  }
  return out;
}

}  // namespace pravik_test
