// The window build under test: its own working and home directories, runs and series replaced by
// recorders of the state they start from, and the small pattern of the live-plot reference put
// into the model and the run arrays.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"

namespace tarnvale::window::testing_support {

// The state a run (or a series) was started with.
struct Started_Run {
  bool series = false;
  std::string argument_line;  // of a series
  std::string code, data, extension, run_directory, working_directory;
  bool multi_pattern = false;
  int sequential_mode = 0;
};

class Window_Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static void Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(name).parent_path().empty()
                                            ? std::filesystem::path(".")
                                            : std::filesystem::path(name).parent_path());
    std::ofstream out(name, std::ios::binary);
    out << text;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Runs the whole program on a command line (arguments after the program name).
  int Run_Program(const std::vector<std::string>& arguments);

  std::filesystem::path previous_;
  std::string dir_;   // the working directory of the test, with a final "/"
  std::string home_;  // HOME of the test, with a final "/"
  std::vector<Started_Run> runs_;
};

// The head of a single-pattern control file with the given job code.
std::string Control_Head(int job);

// The pattern of tests/data/refinement_window/live_plot_reference.txt in the model and the run
// arrays (one pattern), and the probes of the reference.
struct Plot_Probe {
  std::string kind, what;  // kind "probe" (colour present) or "absent"
  int rgb = 0;             // packed R + 256 G + 65536 B
  double fx = 0, fy = 0;   // fractions of the bitmap's width and height, from the top
  int radius = 0;
};
struct Plot_Reference {
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0, margin = 0;
  std::vector<Plot_Probe> probes;
};
Plot_Reference Load_Reference_Pattern();

}  // namespace tarnvale::window::testing_support
