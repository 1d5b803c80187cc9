// The shipped three-bank time-of-flight example (scripts/examples/make_tof_banks_example.py, patterns calculated
// independently of the suite): tarncon refines
// silicon on three banks sharing one resolution file from its perturbed start to the values the
// patterns were made with.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tarncon_process.h"

namespace fs = std::filesystem;

namespace {

// The value and (when one follows) the sigma after each occurrence of the label in the summary, in order.
std::vector<std::pair<double, double>> Values_After(const std::string& sum, const std::string& label) {
  std::vector<std::pair<double, double>> v;
  for (std::size_t at = sum.find(label); at != std::string::npos; at = sum.find(label, at + 1)) {
    std::istringstream in(sum.substr(at + label.size()));
    double value = 0, sigma = 0;
    if (!(in >> value)) continue;
    if (!(in >> sigma)) sigma = 0;  // a value without a sigma (a Chi2)
    v.emplace_back(value, sigma);
  }
  return v;
}

class TOF_Banks_Example : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarncon_tof_banks_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(TOF_Banks_Example, RefinesFromItsPerturbedStartToTheTrueValues) {
  const fs::path examples = e2e::Examples_Folder();
  for (const char* name : {"tof_banks.pcr", "tof_banks.irf", "tof_banks1.dat", "tof_banks2.dat", "tof_banks3.dat"})
    fs::copy_file(examples / name, dir_ / name);
  const std::string start = e2e::Read(dir_ / "tof_banks.pcr");
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"tof_banks"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string screen = e2e::Read(dir_ / "screen.txt");
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("W A R N I N G"), std::string::npos) << screen;
  EXPECT_NE(e2e::Read(dir_ / "tof_banks.pcr"), start);
  for (const char* name : {"tof_banks.out", "tof_banks.sum", "tof_banks_1.prf", "tof_banks_2.prf", "tof_banks_3.prf"})
    EXPECT_TRUE(fs::exists(dir_ / name)) << name;

  const std::string sum = e2e::Read(dir_ / "tof_banks.sum");
  // Per bank: zero, scale; the shared cell; each bank's Chi2 near 1.
  const double zero[3] = {-4.0, -3.0, -2.0}, scale[3] = {200.0, 150.0, 100.0};
  const auto zeros = Values_After(sum, " => Zero-point:");
  const auto scales = Values_After(sum, " => Overall scale factor :");
  ASSERT_EQ(zeros.size(), 3u) << sum;
  ASSERT_EQ(scales.size(), 3u) << sum;
  for (int b = 0; b < 3; ++b) {
    EXPECT_NEAR(zeros[b].first, zero[b], std::max(4.0 * zeros[b].second, 0.1)) << "bank " << b + 1;
    EXPECT_NEAR(scales[b].first, scale[b], std::max(4.0 * scales[b].second, 0.01 * scale[b])) << "bank " << b + 1;
  }
  const auto cells = Values_After(sum, " => Cell parameters      :");
  ASSERT_FALSE(cells.empty()) << sum;
  EXPECT_NEAR(cells[0].first, 5.431, std::max(4.0 * cells[0].second, 2.0e-4));
  const auto chi2 = Values_After(sum, "Chi2:");
  ASSERT_GE(chi2.size(), 3u);
  for (const auto& [value, ignored] : chi2) {
    EXPECT_GT(value, 0.85);
    EXPECT_LT(value, 1.2);
  }
  // The phase R-factors of each bank: those of a fit within its counting noise (not the 0 of a
  // pattern whose peaks were not integrated).
  const auto bragg = Values_After(sum, " => Bragg R-factor:");
  ASSERT_EQ(bragg.size(), 3u) << sum;
  for (const auto& [r, ignored] : bragg) {
    EXPECT_GT(r, 0.3) << sum;
    EXPECT_LT(r, 8.0) << sum;
  }
  const std::size_t si = sum.find("Si      0.12500(");
  ASSERT_NE(si, std::string::npos) << sum;
  // x, y, z with their sigmas in brackets, then B.
  std::string row = sum.substr(si, sum.find('\n', si) - si);
  for (char& c : row)
    if (c == '(' || c == ')') c = ' ';
  std::istringstream in(row);
  std::string name;
  double v[8] = {};
  in >> name;
  for (double& x : v) in >> x;
  EXPECT_NEAR(v[6], 0.45, 0.05) << row;

  // The control file the run rewrote reads back and starts at the converged values.
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"tof_banks"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string again = e2e::Read(dir_ / "screen.txt");
  EXPECT_NE(again.find("Convergence reached at this CYCLE"), std::string::npos) << again;
  const auto zeros_again = Values_After(e2e::Read(dir_ / "tof_banks.sum"), " => Zero-point:");
  ASSERT_EQ(zeros_again.size(), 3u);
  for (int b = 0; b < 3; ++b) EXPECT_NEAR(zeros_again[b].first, zeros[b].first, 0.5 * zeros[b].second) << b;
}

// The suite's model at the values the patterns were made with already fits them within their
// counting noise: the independent calculator and the suite agree on the time-of-flight peak shape,
// the d^4 Lorentz factor and the scale.
TEST_F(TOF_Banks_Example, TheTrueValuesFitTheIndependentPatterns) {
  const fs::path examples = e2e::Examples_Folder();
  for (const char* name : {"tof_banks_true.pcr", "tof_banks.irf", "tof_banks1.dat", "tof_banks2.dat", "tof_banks3.dat"})
    fs::copy_file(examples / name, dir_ / name);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"tof_banks_true"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string screen = e2e::Read(dir_ / "screen.txt");
  const auto chi2 = Values_After(screen, "Global user-weigthed Chi2 (Bragg contrib.):");
  ASSERT_FALSE(chi2.empty()) << screen;
  EXPECT_GT(chi2.front().first, 0.9);  // the first cycle, at the true values
  EXPECT_LT(chi2.front().first, 1.05);
}

// A phase whose profile has no time-of-flight shape in one bank is refused by the set-up,
// before any cycle.
TEST_F(TOF_Banks_Example, AProfileWithoutATimeOfFlightShapeIsRefused) {
  const fs::path examples = e2e::Examples_Folder();
  for (const char* name : {"tof_banks.irf", "tof_banks1.dat", "tof_banks2.dat", "tof_banks3.dat"})
    fs::copy_file(examples / name, dir_ / name);
  std::string pcr = e2e::Read(examples / "tof_banks.pcr");
  const std::string line = "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  2\n   0   9";
  const std::size_t at = pcr.find(line);
  ASSERT_NE(at, std::string::npos);
  pcr.replace(at + line.size() - 2, 2, "12");  // profile 12 reads the lines of 9
  e2e::Write(dir_ / "tof_banks.pcr", pcr);
  EXPECT_NE(e2e::Run_Tarncon(dir_, {"tof_banks"}), 0);
  const std::string screen = e2e::Read(dir_ / "screen.txt");
  EXPECT_NE(screen.find("Profile function 12 has no time-of-flight peak shape: use 7, 9, 10 or 13"), std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("CYCLE:"), std::string::npos) << screen;
}

}  // namespace
