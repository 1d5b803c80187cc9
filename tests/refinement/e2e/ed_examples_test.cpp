// Energy-dispersive refinements end to end. The shipped rock-salt example (scripts/examples/make_ed_example.py:
// a pattern calculated independently of the suite) refines from its perturbed start back to the
// values it was made with; the real rock-salt pattern of Debian's fityk samples refines by profile
// matching to a sensible fit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "../../common/installed.h"
#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

// The value and sigma that follow label in the summary file.
bool Summary_Value(const std::string& sum, const std::string& label, double& value, double& sigma) {
  const std::size_t at = sum.find(label);
  if (at == std::string::npos) return false;
  std::istringstream in(sum.substr(at + label.size()));
  return static_cast<bool>(in >> value >> sigma);
}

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

// B of the atom with its sigma from the atom table of the summary (after x, y, z).
bool Atom_B(const std::string& sum, const std::string& name, double& b, double& sigma) {
  const std::size_t table = sum.find(" ==> ATOM PARAMETERS:");
  if (table == std::string::npos) return false;
  std::istringstream lines(sum.substr(table));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word != name) continue;
    for (int i = 0; i < 4; ++i)
      if (!Value_Sigma(in, b, sigma)) return false;
    return true;
  }
  return false;
}

struct R_Factors {
  double rwp = -1, rexp = -1, chi2 = -1;
};

// The first R-factor line of the summary (all points).
R_Factors Summary_R(const std::string& sum) {
  R_Factors r;
  const std::size_t at = sum.find(" => Rp:");
  if (at == std::string::npos) return r;
  std::istringstream in(sum.substr(at));
  std::string w;
  while (in >> w) {
    if (w == "Rwp:") in >> r.rwp;
    else if (w == "Rexp:") in >> r.rexp;
    else if (w == "Chi2:") {
      in >> r.chi2;
      break;
    }
  }
  return r;
}

class ED_Run : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarncon_ed_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ED_Run, TheRockSaltExampleRefinesFromItsPerturbedStartToTheTrueValues) {
  const fs::path examples = e2e::Examples_Folder();
  const std::string start = e2e::Read(examples / "ed_nacl_start.pcr");
  ASSERT_FALSE(start.empty());
  e2e::Write(dir_ / "ed_nacl.pcr", start);
  fs::copy_file(examples / "ed_nacl.dat", dir_ / "ed_nacl.dat");

  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"ed_nacl", "ed_nacl.dat"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string screen = e2e::Read(dir_ / "screen.txt");
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("W A R N I N G"), std::string::npos) << screen;
  EXPECT_NE(e2e::Read(dir_ / "ed_nacl.pcr"), start);

  // The true values of scripts/examples/make_ed_example.py.
  const std::string sum = e2e::Read(dir_ / "ed_nacl.sum");
  struct Truth {
    const char* label;
    double value, floor;
  };
  for (const Truth& t : {Truth{" => Zero-point:", -0.030, 0.0}, Truth{"Eo=StE1*s       ):", 69.690, 0.0},
                         Truth{" => overall scale factor :", 2.0e-3, 2.0e-5}}) {
    double v = 0, s = 0;
    ASSERT_TRUE(Summary_Value(sum, t.label, v, s)) << t.label << "\n" << sum;
    EXPECT_NEAR(v, t.value, std::max(3.0 * s, t.floor)) << t.label;
  }
  double w = 0, ws = 0;
  ASSERT_TRUE(Summary_Value(sum, " => Halfwidth parameters :", w, ws));  // U
  EXPECT_NEAR(w, 1.0e-4, std::max(3.0 * ws, 1.0e-5));
  for (const auto& [name, b_true] : {std::pair{"Na", 1.20}, std::pair{"Cl", 0.90}}) {
    double b = 0, s = 0;
    ASSERT_TRUE(Atom_B(sum, name, b, s)) << sum;
    EXPECT_NEAR(b, b_true, std::max(3.0 * s, 0.1)) << name;
  }
  const R_Factors r = Summary_R(sum);
  EXPECT_GT(r.chi2, 0.8) << sum;
  EXPECT_LT(r.chi2, 1.21) << sum;

  // The updated control file starts the next run, which converges at once on the same fit.
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"ed_nacl", "ed_nacl.dat"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string again = e2e::Read(dir_ / "screen.txt");
  EXPECT_NE(again.find("Convergence reached at this CYCLE"), std::string::npos) << again;
  EXPECT_NEAR(Summary_R(e2e::Read(dir_ / "ed_nacl.sum")).chi2, r.chi2, 0.02);
}

// The lines of the screen that tell the cycles apart: each cycle's Chi2 and R-factors, the
// largest shift over its sigma, a singular matrix and the end.
std::string Cycle_Lines(const std::string& screen) {
  std::istringstream in(screen);
  std::string out;
  for (std::string line; std::getline(in, line);)
    for (const char* key : {"Chi2", "R-factor", "Conv.", "Singular", "Convergence reached"})
      if (line.find(key) != std::string::npos) {
        out += line + "\n";
        break;
      }
  return out;
}

// StE2 (and the zero) given in the control file or as StE2-inst (Zero-inst) of the resolution file
// place every reflection at one energy: the reflection windows, the sweep and the R-factors take
// the same position, so the runs go through the same cycles. StE2 5.0 is far from the 0 the data
// were made with: the fit goes astray, the same way each time.
TEST_F(ED_Run, StE2AndZeroFromEitherFileGiveTheSameCycles) {
  const fs::path examples = e2e::Examples_Folder();
  const std::string example = e2e::Read(examples / "ed_nacl.pcr");
  const std::string switches = "   0   7   1   0   0   0   0   0   0   0   0   0   0   0   0   2   0   0   1\n";
  const std::string constants = "   -0.0300    1.00   69.6900    1.00    0.0000    0.00";
  ASSERT_NE(example.find(switches), std::string::npos);
  ASSERT_NE(example.find(constants), std::string::npos);
  struct Case {
    const char* name;
    const char* zero;  // control file
    const char* ste2;  // control file
    const char* s2enrg;
  };
  std::string first;
  for (const Case& c : {Case{"control", "-0.0300", "5.0000", "S2ENRG 0.0 0.0 0.0"},
                        Case{"irf_ste2", "-0.0300", "0.0000", "S2ENRG 0.0 5.0 0.0"},
                        Case{"irf_ste2_zero", " 0.0000", "0.0000", "S2ENRG 0.0 5.0 -0.03"}}) {
    SCOPED_TRACE(c.name);
    const fs::path dir = dir_ / c.name;
    fs::create_directories(dir);
    std::string pcr = example;
    pcr.replace(pcr.find(switches), switches.size(),
                "   0   7   1   0   0   0   0   0   0   0   0   1   0   0   0   2   0   0   1\ned_nacl.irf\n");
    pcr.replace(pcr.find(constants), constants.size(),
                std::string("   ") + c.zero + "    1.00   69.6900    1.00    " + c.ste2 + "    0.00");
    e2e::Write(dir / "ed_nacl.pcr", pcr);
    e2e::Write(dir / "ed_nacl.irf",
               std::string("Energy-dispersive instrument\n") + c.s2enrg + "\n0.0 0.0 0.0 0.0 0.0 0.0\n");
    fs::copy_file(examples / "ed_nacl.dat", dir / "ed_nacl.dat");
    e2e::Run_Tarncon(dir, {"ed_nacl", "ed_nacl.dat"});
    const std::string cycles = Cycle_Lines(e2e::Read(dir / "screen.txt"));
    EXPECT_GT(std::count(cycles.begin(), cycles.end(), '\n'), 4) << cycles;
    if (first.empty()) first = cycles;
    else EXPECT_EQ(cycles, first);
  }
}

// A profile the energy-dispersive sum cannot evaluate (a time-of-flight shape, a three-peak or
// Pearson VII shape whose state it does not fill) is refused before any point is summed.
TEST_F(ED_Run, AProfileTheEnergyDispersiveSumCannotEvaluateIsRefused) {
  const fs::path examples = e2e::Examples_Folder();
  std::string pcr = e2e::Read(examples / "ed_nacl_start.pcr");
  const std::string phase_line = "   0         0.000   0   7   0";
  const std::size_t at = pcr.find(phase_line);
  ASSERT_NE(at, std::string::npos);
  pcr.replace(at, phase_line.size(), "   0         0.000   0   9   0");
  e2e::Write(dir_ / "ed_nacl.pcr", pcr);
  fs::copy_file(examples / "ed_nacl.dat", dir_ / "ed_nacl.dat");
  EXPECT_NE(e2e::Run_Tarncon(dir_, {"ed_nacl", "ed_nacl.dat"}), 0);
  const std::string screen = e2e::Read(dir_ / "screen.txt");
  EXPECT_NE(screen.find("Profile function 9 of phase 1 cannot be used with energy-dispersive data"), std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Convergence reached"), std::string::npos) << screen;
}

// Measured data: rock salt at a detector angle of about 10.2 degrees, E d = 69.69 keV A. The
// intensities follow the source's spectrum, so the phase is refined by profile matching; the
// energy constants, widths and background converge with the (200) line on the highest point of the data (24.71 keV).
TEST_F(ED_Run, FityksRealRockSaltPatternRefinesByProfileMatching) {
  const fs::path data = "/usr/share/fityk/samples/nacl01.dat";
  ASSERT_TRUE(quellix::testing_support::Installed(data, "fityk"));
  const std::string pcr = e2e::Read(e2e::Examples_Folder() / "nacl01_ed.pcr");
  ASSERT_FALSE(pcr.empty());
  e2e::Write(dir_ / "nacl01_ed.pcr", pcr);

  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl01_ed", data.string()}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string screen = e2e::Read(dir_ / "screen.txt");
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  const std::string sum = e2e::Read(dir_ / "nacl01_ed.sum");
  double zero = 0, zs = 0, ste1 = 0, ss = 0;
  ASSERT_TRUE(Summary_Value(sum, " => Zero-point:", zero, zs)) << sum;
  ASSERT_TRUE(Summary_Value(sum, "Eo=StE1*s       ):", ste1, ss)) << sum;
  EXPECT_NEAR(ste1, 69.69, 0.1);
  EXPECT_NEAR(zero, 0.0, 0.1);
  // (200) at E = Zero + StE1 / d, d = a/2.
  EXPECT_NEAR(zero + ste1 / 2.82, 24.712, 0.02);  // the highest point of the data
  const R_Factors r = Summary_R(sum);
  EXPECT_GT(r.rwp, 0.0) << sum;
  EXPECT_LT(r.rwp, 12.0) << sum;
  EXPECT_LT(r.chi2, 12.0) << sum;
}

}  // namespace
