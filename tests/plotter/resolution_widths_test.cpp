// The resolution list's widths: HG and HL of each line give back H and eta through the
// relations of Thompson, Cox and Hastings (J. Appl. Cryst. 20, 1987, 79).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cw_peak_model.h"
#include "resolution_widths.h"

using namespace vistrell;

namespace {

TEST(ResolutionWidths, HgAndHlGiveBackTheWidthAndTheMixing) {
  for (float h : {0.03f, 0.1f, 0.4f})
    for (float eta : {0.05f, 0.3f, 0.5f, 0.8f, 1.0f}) {
      const std::string line = Resolution_Line(35.0f, h, eta, 0.02f, 0.01f);
      std::istringstream in(line);
      double two_theta, hg, hl, s_l, d_l;
      ASSERT_TRUE(in >> two_theta >> hg >> hl >> s_l >> d_l) << line;
      EXPECT_EQ(two_theta, 35.0);
      const double h5 = std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                        4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5);
      const double back_h = std::pow(h5, 0.2);
      const double q = hl / back_h;
      const double back_eta = 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q;
      // The line carries six decimals: the tolerance is 1e-5 of the widths plus that rounding.
      EXPECT_NEAR(back_h, h, 1e-5 * h + 2e-6) << line;
      EXPECT_NEAR(back_eta, eta, 1e-5 + 2e-6 / h) << line;
    }
}

TEST(ResolutionWidths, OutOfRangeMixingOrWidthGivesTheAsteriskLine) {
  const char* expected = "    35.000000     ******    ******    0.020000    0.010000";
  EXPECT_EQ(Resolution_Line(35.0f, 0.1f, 1.01f, 0.02f, 0.01f), expected);
  EXPECT_EQ(Resolution_Line(35.0f, 0.1f, 0.5e-6f, 0.02f, 0.01f), expected);
  EXPECT_EQ(Resolution_Line(35.0f, 0.5e-6f, 0.5f, 0.02f, 0.01f), expected);
}

TEST(FindRootBrent, FindsABracketedRootAndReportsAMissingBracket) {
  bool bracketed = false;
  const float r = Find_Root_Brent([](float x) { return x * x - 2.0f; }, 0.0f, 2.0f, 1e-6f, bracketed);
  EXPECT_TRUE(bracketed);
  EXPECT_NEAR(r, std::sqrt(2.0f), 2e-6f);
  Find_Root_Brent([](float x) { return x * x + 1.0f; }, 0.0f, 2.0f, 1e-6f, bracketed);
  EXPECT_FALSE(bracketed);
}

}  // namespace

namespace {

// Two runs append under the first run's head; each line's widths give back the model's H and eta.
TEST(ResolutionList, NewFileHeadThenAppendedLinesOfTheFittedPeaks) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("vistrell_irf_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string base = (dir / "sample").string();
  fs::remove(base + "_pf.irf");
  CW_Fit_Model& f = CW_Fit();
  f.k1 = {{30.0f, 0.08f, 0.4f, 100.0f}, {45.0f, 0.1f, 1.5f, 50.0f}};
  ASSERT_EQ(Write_CW_Resolution_List(base, 2, 0.02f, 0.0f), base + "_pf.irf");
  f.k1[0].eta = 0.6f;
  ASSERT_EQ(Write_CW_Resolution_List(base, 2, 0.02f, 0.0f), base + "_pf.irf");
  std::ifstream in(base + "_pf.irf");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L");
  EXPECT_EQ(lines[1], "       2    <<<< Include number of points in the following list");
  EXPECT_EQ(lines[2], Resolution_Line(30.0f, 0.08f, 0.4f, 0.02f, 0.0f));
  EXPECT_EQ(lines[3], "    45.000000     ******    ******    0.020000    0.000000");  // eta above 1
  EXPECT_EQ(lines[4], Resolution_Line(30.0f, 0.08f, 0.6f, 0.02f, 0.0f));
  fs::remove_all(dir);
}

}  // namespace
