// The deviations of a joint refinement are those of its weighted least-squares fit: the silicon
// pattern of docs/examples refined twice over (two patterns of the same data and the same
// parameters) is one fit of twice the points, whose deviations are 1/sqrt(2) of the pattern's
// alone (sqrt((N - P) / (2N - P)), N the pattern's points under reflections, some 5500, and P the
// five parameters), whatever the weights of the two patterns.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "refined_values.h"
#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

void Replace(std::string& text, const std::string& from, const std::string& to) {
  ASSERT_EQ(text.find(from), text.rfind(from)) << from;
  ASSERT_NE(text.find(from), std::string::npos) << from;
  text.replace(text.find(from), from.size(), to);
}

// two_patterns_si.pcr with its second pattern made the first one again: the same data (a copy of
// si.dat), range, wavelengths, background and profile, and the codes of the first pattern's zero,
// background and scale, so that both patterns share every refined parameter.
std::string Twice_The_Same_Pattern() {
  std::string t = e2e::Read(e2e::Examples_Folder() / "two_patterns_si.pcr");
  const std::vector<std::pair<std::string, std::string>> edits = {
      {"   1   5   0   1   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 2",
       "   0   5   0   2   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 2"},
      {"two_patterns_si_n.dat", "si_copy.dat"},
      {" 1.594000 1.594000  0.00000   40.000  8.0000  0.0000", " 1.540560 1.544390  0.50000   40.000  8.0000  0.9100"},
      {"    10.0000   0.020000   150.0000", "    10.0000   0.020000   120.0000"},
      {"      150.00      180.00\n", "        0.00       10.00\n      120.00      180.00\n"},
      {"  0.00000   81.0", "  0.01200   11.0"},
      {"     110.000       0.000       0.000       0.000       0.000       0.000\n       41.00       91.00",
       "     120.000      -3.500       0.000       0.000       0.000       0.000\n       21.00       31.00"},
      {"   0   5    1      0      0", "   0   5    0      0      0"},
      {" 0.18000E+01   0.50000   0.00000   0.00000   0.00000   0.00000       0\n    71.00000",
       " 0.10000E-01   0.50000   0.00000   0.00000   0.00000   0.00000       0\n    61.00000"},
      {"   0.150000  -0.300000   0.250000   0.000000   0.000000",
       "   0.004133  -0.007618   0.006255   0.000000   0.018961"},
      {"       9    !Number", "       5    !Number"}};
  for (const auto& [from, to] : edits) Replace(t, from, to);
  return t;
}

std::map<std::string, e2e::Refined_Value> Refine(const fs::path& dir, const std::string& code, const std::string& pcr) {
  e2e::Write(dir / (code + ".pcr"), pcr);
  EXPECT_EQ(e2e::Run_Tarncon(dir, {code}), 0) << e2e::Read(dir / "screen.txt");
  EXPECT_NE(e2e::Read(dir / "screen.txt").find("Convergence reached at this CYCLE"), std::string::npos) << code;
  return e2e::Final_Refined_Values(e2e::Read(dir / (code + ".out")));
}

TEST(Joint_Deviations, ThePatternRefinedTwiceOverHasTheDeviationsOfTwiceItsPoints) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_joint_deviations_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(e2e::Examples_Folder() / "si.dat", dir / "si.dat");
  fs::copy_file(e2e::Examples_Folder() / "si.dat", dir / "si_copy.dat");
  const std::string twice = Twice_The_Same_Pattern();
  std::string alone = twice;
  // The second pattern left out of the run: the pattern refined once.
  Replace(alone, "NPATT      2       1       1", "NPATT      2       1       0");
  const auto single = Refine(dir, "alone", alone);
  ASSERT_EQ(single.size(), 5u);

  for (const char* weights : {"W_PAT   1.000   1.000", "W_PAT   3.000   1.000"}) {
    SCOPED_TRACE(weights);
    std::string joint = twice;
    Replace(joint, "W_PAT   1.000   1.000", weights);
    const auto both = Refine(dir, "both", joint);
    ASSERT_EQ(both.size(), single.size());
    for (const auto& [name, one] : single) {
      SCOPED_TRACE(name);
      const e2e::Refined_Value& two = both.at(name);
      EXPECT_NEAR(two.value, one.value, 0.05 * one.sigma);
      // sqrt(0.5) within 2e-3 (the 5e-4 of the parameters' share of the points, and the last
      // cycles' differences); normalised weights that scale the matrix but not its Chi2 give 1.
      EXPECT_NEAR(two.sigma / one.sigma, std::sqrt(0.5), 2.0e-3 * std::sqrt(0.5));
    }
  }
  fs::remove_all(dir);
}

}  // namespace
