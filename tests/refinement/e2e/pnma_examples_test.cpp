// The shipped Pnma examples (scripts/examples/make_pnma_examples.py: patterns calculated independently of the
// suite) refine from their perturbed start control files back to the values their patterns were
// made with: positions within three standard deviations or 0.003, the cell within 0.0005 A, B within
// 0.3, the scale within 1 %, and Rwp within 10 % of Rexp (Chi2 below 1.21). The updated control
// file reads back and refines on from where the run left it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

struct Atom_Values {
  std::array<double, 4> value{};  // x, y, z, B
  std::array<double, 4> sigma{};
};

// The true values of scripts/examples/make_pnma_examples.py.
const std::map<std::string, std::array<double, 4>> True_Atoms = {
    {"Ca", {0.00650, 0.25000, 0.99350, 0.60}},
    {"Ti", {0.00000, 0.00000, 0.50000, 0.40}},
    {"O1", {0.57110, 0.25000, 0.98390, 0.70}},
    {"O2", {0.28880, 0.03720, 0.71130, 0.80}},
};
const std::array<double, 3> True_Cell = {5.4423, 7.6401, 5.3796};

// "0.00662(  16)" read as 0.00662 and 0.00016: the sigma in units of the value's last digit.
bool Value_Sigma(std::istringstream& in, double& value, double& sigma) {
  std::string v, s;
  if (!std::getline(in >> std::ws, v, '(') || !std::getline(in >> std::ws, s, ')')) return false;
  value = std::stod(v);
  const std::size_t point = v.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(v.size() - point - 1);
  sigma = std::stod(s) * std::pow(10.0, -decimals);
  return true;
}

// The atom table of the summary file.
std::map<std::string, Atom_Values> Summary_Atoms(const std::string& sum) {
  std::map<std::string, Atom_Values> atoms;
  std::size_t at = sum.find(" ==> ATOM PARAMETERS:");
  if (at == std::string::npos) return atoms;
  std::istringstream lines(sum.substr(at));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("==> PROFILE") != std::string::npos) break;
    std::istringstream in(line);
    std::string name;
    if (!(in >> name) || !True_Atoms.contains(name)) continue;
    Atom_Values a;
    bool ok = true;
    for (int i = 0; i < 4 && ok; ++i) ok = Value_Sigma(in, a.value[i], a.sigma[i]);
    if (ok) atoms[name] = a;
  }
  return atoms;
}

// The first three values after " => Cell parameters      :", each followed by its sigma.
bool Summary_Cell(const std::string& sum, std::array<double, 3>& cell) {
  const std::size_t at = sum.find(" => Cell parameters");
  if (at == std::string::npos) return false;
  std::istringstream in(sum.substr(sum.find(':', at) + 1));
  double sigma = 0;
  for (double& v : cell)
    if (!(in >> v >> sigma)) return false;
  return true;
}

// The Chi2 of the first R-factor line of the summary (all points).
double Summary_Chi2(const std::string& sum) {
  const std::size_t at = sum.find(" => Rp:");
  if (at == std::string::npos) return -1;
  const std::size_t c = sum.find("Chi2:", at);
  return c == std::string::npos ? -1 : std::stod(sum.substr(c + 5, 12));
}

class Pnma_Example : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarncon_pnma_" + std::to_string(::getpid()) + "_" + GetParam());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_P(Pnma_Example, RefinesFromItsPerturbedStartToTheTrueValues) {
  const std::string code = GetParam();
  const fs::path examples = e2e::Examples_Folder();
  const std::string start = e2e::Read(examples / (code + "_start.pcr"));
  ASSERT_FALSE(start.empty());
  e2e::Write(dir_ / (code + ".pcr"), start);
  fs::copy_file(examples / (code + ".dat"), dir_ / (code + ".dat"));

  ASSERT_EQ(e2e::Run_Tarncon(dir_, {code, code + ".dat"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string screen = e2e::Read(dir_ / "screen.txt");
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("W A R N I N G"), std::string::npos) << screen;
  for (const char* ext : {".out", ".sum", ".prf"}) EXPECT_TRUE(fs::exists(dir_ / (code + ext))) << ext;
  const std::string updated = e2e::Read(dir_ / (code + ".pcr"));
  EXPECT_NE(updated, start);

  const std::string sum = e2e::Read(dir_ / (code + ".sum"));
  const auto atoms = Summary_Atoms(sum);
  ASSERT_EQ(atoms.size(), True_Atoms.size()) << sum;
  for (const auto& [name, truth] : True_Atoms) {
    const Atom_Values& a = atoms.at(name);
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(a.value[i], truth[i], std::max(3.0 * a.sigma[i], 0.003)) << name << " coordinate " << i;
    EXPECT_NEAR(a.value[3], truth[3], 0.3) << name << " B";
  }
  std::array<double, 3> cell{};
  ASSERT_TRUE(Summary_Cell(sum, cell)) << sum;
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(cell[i], True_Cell[i], 0.0005) << "cell " << i;
  const double chi2 = Summary_Chi2(sum);
  EXPECT_GT(chi2, 0.8) << sum;
  EXPECT_LT(chi2, 1.21) << sum;
  // The scale comes back as the true file gives it (the program's units: 1E-12 cm lengths for
  // neutrons).
  const double true_scale = code == "pnma_x" ? 2.0e-3 : 2.0;
  const std::size_t scale_at = sum.find(" => overall scale factor :");
  ASSERT_NE(scale_at, std::string::npos) << sum;
  std::istringstream scale_in(sum.substr(scale_at + 26));
  double scale = 0, scale_sigma = 0;
  ASSERT_TRUE(scale_in >> scale >> scale_sigma) << sum;
  EXPECT_NEAR(scale, true_scale, std::max(3.0 * scale_sigma, 0.01 * true_scale));

  // The control file the run wrote starts the next run, which converges at once on the same fit.
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {code, code + ".dat"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string again = e2e::Read(dir_ / "screen.txt");
  EXPECT_NE(again.find("Convergence reached at this CYCLE"), std::string::npos) << again;
  EXPECT_NEAR(Summary_Chi2(e2e::Read(dir_ / (code + ".sum"))), chi2, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Examples, Pnma_Example, ::testing::Values("pnma_x", "pnma_n"));

// Profile matching with a constant scale of the neutron pattern, from the true control file turned
// into profile matching with its cell 0.05 % off and no zero shift: the cell and the zero come back,
// with the intensities taken from the pattern.
TEST(Pnma_Profile_Matching, TheNeutronPatternGivesBackItsCellAndZero) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_pnma_pm_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path examples = e2e::Examples_Folder();
  std::string pcr = e2e::Read(examples / "pnma_n.pcr");
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"   4   0   0 0.0 0.0 1.0   0   0", "   4   0   0 0.0 0.0 1.0   2   0"},
           {"     1.00000     0.000     0.000     0.000", "     0.00000     0.000     0.000     0.000"},
           {"   5.442300   7.640100   5.379600", "   5.445000   7.636300   5.382300"},
           {" 0.02000    1.0", " 0.00000    1.0"}}) {
    const std::size_t at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  }
  e2e::Write(dir / "pm.pcr", pcr);
  fs::copy_file(examples / "pnma_n.dat", dir / "pnma_n.dat");
  ASSERT_EQ(e2e::Run_Tarncon(dir, {"pm", "pnma_n.dat"}), 0) << e2e::Read(dir / "screen.txt");
  const std::string screen = e2e::Read(dir / "screen.txt");
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  const std::string sum = e2e::Read(dir / "pm.sum");
  std::array<double, 3> cell{};
  ASSERT_TRUE(Summary_Cell(sum, cell)) << sum;
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(cell[i], True_Cell[i], 0.0005) << "cell " << i;
  const std::size_t at = sum.find(" => Zero-point:");
  ASSERT_NE(at, std::string::npos) << sum;
  EXPECT_NEAR(std::stod(sum.substr(at + 15, 12)), 0.02, 0.001);
  const double chi2 = Summary_Chi2(sum);
  EXPECT_GT(chi2, 0.8) << sum;
  EXPECT_LT(chi2, 1.21) << sum;
  fs::remove_all(dir);
}

// Profile matching with a constant scale and atoms in the phase, at the true values: the generated
// reflections start from the squared structure factors, which the profile multiplies by the scale
// like a structural phase's, so the first cycle already fits the pattern and the run converges to
// the Chi2 of the data for X-rays (form factors, two wavelengths) and for neutrons alike.
TEST(Pnma_Profile_Matching, StartsFromTheAtomsAndConvergesForBothRadiations) {
  for (const std::string code : {"pnma_x", "pnma_n"}) {
    SCOPED_TRACE(code);
    const fs::path dir = fs::temp_directory_path() / ("tarncon_pnma_pma_" + std::to_string(::getpid()) + "_" + code);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path examples = e2e::Examples_Folder();
    std::string pcr = e2e::Read(examples / (code + ".pcr"));
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"   4   0   0 0.0 0.0 1.0   0   0", "   4   0   0 0.0 0.0 1.0   2   0"},
             {"     1.00000     0.000     0.000     0.000", "     0.00000     0.000     0.000     0.000"}}) {
      const std::size_t at = pcr.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      pcr.replace(at, from.size(), to);
    }
    e2e::Write(dir / "pm.pcr", pcr);
    fs::copy_file(examples / (code + ".dat"), dir / (code + ".dat"));
    ASSERT_EQ(e2e::Run_Tarncon(dir, {"pm", code + ".dat"}), 0) << e2e::Read(dir / "screen.txt");
    const std::string screen = e2e::Read(dir / "screen.txt");
    EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
    const double chi2 = Summary_Chi2(e2e::Read(dir / "pm.sum"));
    EXPECT_GT(chi2, 0.8);
    EXPECT_LT(chi2, 1.21);
    fs::remove_all(dir);
  }
}

// The X-ray and neutron patterns refined together as one model (pnma_xn_start.pcr, two patterns,
// one phase): the positions and B come back from both, each pattern's cell and fit with them.
TEST(Pnma_Joint_Example, BothPatternsRefineToTheTrueValues) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_pnma_xn_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path examples = e2e::Examples_Folder();
  const std::string start = e2e::Read(examples / "pnma_xn_start.pcr");
  ASSERT_FALSE(start.empty());
  e2e::Write(dir / "pnma_xn.pcr", start);
  for (const char* data : {"pnma_x.dat", "pnma_n.dat"}) fs::copy_file(examples / data, dir / data);

  ASSERT_EQ(e2e::Run_Tarncon(dir, {"pnma_xn"}), 0) << e2e::Read(dir / "screen.txt");
  const std::string screen = e2e::Read(dir / "screen.txt");
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("W A R N I N G"), std::string::npos) << screen;
  const std::string sum = e2e::Read(dir / "pnma_xn.sum");
  const auto atoms = Summary_Atoms(sum);
  ASSERT_EQ(atoms.size(), True_Atoms.size()) << sum;
  for (const auto& [name, truth] : True_Atoms) {
    const Atom_Values& a = atoms.at(name);
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(a.value[i], truth[i], std::max(3.0 * a.sigma[i], 0.003)) << name << " coordinate " << i;
    EXPECT_NEAR(a.value[3], truth[3], 0.3) << name << " B";
  }
  for (int pattern = 1; pattern <= 2; ++pattern) {
    SCOPED_TRACE("pattern " + std::to_string(pattern));
    const std::size_t block = sum.find(" ==> PROFILE PARAMETERS FOR PATTERN#  " + std::to_string(pattern));
    ASSERT_NE(block, std::string::npos) << sum;
    std::array<double, 3> cell{};
    ASSERT_TRUE(Summary_Cell(sum.substr(block), cell)) << sum;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(cell[i], True_Cell[i], 0.0005) << "cell " << i;
  }
  // Every agreement line of the two patterns: Chi2 of Poisson noise.
  int lines = 0;
  for (std::size_t at = sum.find(" => Rp:"); at != std::string::npos; at = sum.find(" => Rp:", at + 1), ++lines) {
    const double chi2 = std::stod(sum.substr(sum.find("Chi2:", at) + 5, 12));
    EXPECT_GT(chi2, 0.8);
    EXPECT_LT(chi2, 1.21);
  }
  EXPECT_GE(lines, 2);
  fs::remove_all(dir);
}

}  // namespace
