// The Bragg R-factor of a phase counts the reflections inside the measured range, in the cycle and
// in the final summary alike: the neutron Pnma example refined with its last reflections beyond
// the data (the pattern cut short, or its end excluded) gives the same R_Bragg in the last cycle's
// lines as in the summary, and the reflections beyond the data add nothing to it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

// The value after the last occurrence of `label` in `text`.
double Last_Value_After(const std::string& text, const std::string& label) {
  const std::size_t at = text.rfind(label);
  if (at == std::string::npos) return -1.0;
  return std::stod(text.substr(at + label.size(), 16));
}

// The pattern's lines up to 2theta = top.
std::string Cut_Pattern(const std::string& dat, double top) {
  std::istringstream in(dat);
  std::string line, out;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    double x = 0;
    if (f >> x && x > top) break;
    out += line + "\n";
  }
  return out;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(R_Factor_Range, ReflectionsBeyondTheDataCountNeitherInTheCycleNorInTheSummary) {
  struct Case {
    const char* name;
    bool cut;       // the pattern ends at 2theta 100
    bool excluded;  // the region 100-180 is excluded
  };
  const fs::path examples = e2e::Examples_Folder();
  const std::string pcr = e2e::Read(examples / "pnma_n.pcr");
  const std::string dat = e2e::Read(examples / "pnma_n.dat");
  ASSERT_FALSE(pcr.empty());
  double whole_data_rb = -1.0;
  for (const Case& c : {Case{"whole", false, false}, Case{"cut", true, false}, Case{"excluded", false, true}}) {
    SCOPED_TRACE(c.name);
    const fs::path dir = fs::temp_directory_path() / ("tarncon_rrange_" + std::to_string(::getpid()) + "_" + c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string text = pcr;
    if (c.excluded) {
      text = Replace(text, "   1   5   1   0   0   0", "   1   5   1   0   1   0");
      text = Replace(
          text, "!\n!\n      0    !Number of refined parameters",
          "!\n!     Excluded regions (LowT  HighT) for Pattern#  1\n       100.00      180.00\n!\n!\n      0    !Number "
          "of refined parameters");
    }
    e2e::Write(dir / "pnma_n.pcr", text);
    e2e::Write(dir / "pnma_n.dat", c.cut ? Cut_Pattern(dat, 100.0) : dat);
    ASSERT_EQ(e2e::Run_Tarncon(dir, {"pnma_n", "pnma_n.dat"}), 0) << e2e::Read(dir / "screen.txt");
    const std::string screen = e2e::Read(dir / "screen.txt");
    const std::string sum = e2e::Read(dir / "pnma_n.sum");
    const double cycle_rb = Last_Value_After(screen, "Bragg R-factor:");
    const double final_rb = Last_Value_After(sum, " => Bragg R-factor:");
    ASSERT_GT(cycle_rb, 0.0) << screen;
    ASSERT_GT(final_rb, 0.0) << sum;
    EXPECT_NEAR(final_rb, cycle_rb, 0.005 * cycle_rb + 0.005) << sum;
    // The part of the pattern that is kept fits as well as the whole: no reflection beyond the data
    // weighs in with its full calculated intensity.
    if (whole_data_rb < 0.0) {
      whole_data_rb = final_rb;
    } else {
      EXPECT_LT(final_rb, 1.5 * whole_data_rb) << sum;
    }
    fs::remove_all(dir);
  }
}

}  // namespace
