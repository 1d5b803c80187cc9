// The shipped annealing example (tools/make_annealing_example.py: neutron intensities of a
// P 1 21/m 1 structure made with gemmi structure factors) run by tarncon: from a random start
// with a fixed seed the search finds the structure, writes its .anl and .cfg files, and the same
// seed writes them byte for byte again; control values that would divide by zero stop the run.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

#include "../refinement_e2e/tarncon_process.h"

namespace {

namespace fs = std::filesystem;

class Annealing_Run : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarncon_sa_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path examples = e2e::Examples_Folder();
    fs::copy_file(examples / "sa_pbo.pcr", dir_ / "sa_pbo.pcr");
    fs::copy_file(examples / "sa_pbo.int", dir_ / "sa_pbo.int");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The control file with one line replaced.
  void Replace_Line(const std::string& from, const std::string& to) {
    std::string text = e2e::Read(dir_ / "sa_pbo.pcr");
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    e2e::Write(dir_ / "sa_pbo.pcr", text);
  }
  fs::path dir_;
};

// Distance of (x1, z1, x2, z2) to the known one under the origin choices of P 1 21/m 1 and the
// inversion (atoms on the mirror at y = 1/4).
double Distance_To_Known(const std::array<double, 4>& f) {
  const std::array<double, 4> known{0.1812, 0.3127, 0.6234, 0.8471};
  double best = 1.0;
  for (double ox : {0.0, 0.5})
    for (double oz : {0.0, 0.5})
      for (double sgn : {1.0, -1.0}) {
        double worst = 0.0;
        for (std::size_t c = 0; c < 4; ++c) {
          double d = sgn * f[c] + (c % 2 == 0 ? ox : oz) - known[c];
          d -= std::round(d);
          worst = std::max(worst, std::fabs(d));
        }
        best = std::min(best, worst);
      }
  return best;
}

TEST_F(Annealing_Run, FindsTheStructureFromARandomStartAndRepeatsItsFiles) {
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"sa_pbo", "sa_pbo"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string sum = e2e::Read(dir_ / "sa_pbo.sum");
  // " Sol#: 1 <R-factor(F2)>:    0.412 :: ", then names, numbers and values of the parameters.
  const std::size_t at = sum.find(" Sol#: 1 <R-factor(F2)>: ");
  ASSERT_NE(at, std::string::npos) << sum;
  std::istringstream in(sum.substr(at + 25));
  double cost = 0;
  ASSERT_TRUE(in >> cost);
  EXPECT_LT(cost, 1.0);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  EXPECT_NE(line.find("X_Pb"), std::string::npos) << line;
  std::getline(in, line);
  std::getline(in, line);
  std::istringstream values(line);
  std::array<double, 4> found{};
  for (double& v : found) ASSERT_TRUE(values >> v) << line;
  EXPECT_LT(Distance_To_Known(found), 0.005) << line;
  EXPECT_NE(sum.find(" **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****"), std::string::npos);

  const std::string anl = e2e::Read(dir_ / "sa_pbo.anl");
  const std::string cfg = e2e::Read(dir_ / "sa_pbo.cfg");
  EXPECT_EQ(anl.rfind("! Simulated Anneling Run from Tarnvale 2000\n! PbO model", 0), 0u) << anl.substr(0, 200);
  EXPECT_NE(anl.find("! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp     X_Pb      Z_Pb      X_O       Z_O"),
            std::string::npos)
      << anl.substr(0, 400);
  // The first temperature step runs at T_ini = 40.
  EXPECT_NE(anl.find("\n   1   40.0000"), std::string::npos) << anl.substr(0, 400);
  EXPECT_EQ(cfg.rfind("! Simulated Anneling Run from Tarnvale 2000\n! NT    Temp   R-optimum  X_Pb", 0), 0u);
  // 60 cycles at the first temperature.
  std::size_t first_step = 0, pos = 0;
  while ((pos = cfg.find("\n   1   40.0000", pos + 1)) != std::string::npos) ++first_step;
  EXPECT_EQ(first_step, 60u);

  // The same seed, the same files.
  fs::create_directories(dir_ / "again");
  for (const char* f : {"sa_pbo.pcr", "sa_pbo.int"}) fs::copy_file(e2e::Examples_Folder() / f, dir_ / "again" / f);
  ASSERT_EQ(e2e::Run_Tarncon(dir_ / "again", {"sa_pbo", "sa_pbo"}), 0);
  EXPECT_TRUE(e2e::Read(dir_ / "again" / "sa_pbo.anl") == anl);
  EXPECT_TRUE(e2e::Read(dir_ / "again" / "sa_pbo.cfg") == cfg);
}

TEST_F(Annealing_Run, ControlValuesThatWouldDivideByZeroStopTheRun) {
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  };
  const Case cases[] = {
      {" 40.00000   0.9300", " 40.00000   0.0000", "The cooling factor Anneal must be positive"},
      {" 40.00000   0.9300", "  0.00000   0.9300", "The starting temperature T_ini must be positive"},
      {"      60       5       0       1       0", "       5       5       0       1       0",
       "NumThCyc must be lower than NCyclM"},
  };
  for (const Case& c : cases) {
    SetUp();
    Replace_Line(c.from, c.to);
    EXPECT_NE(e2e::Run_Tarncon(dir_, {"sa_pbo", "sa_pbo"}), 0) << c.message;
    EXPECT_NE(e2e::Read(dir_ / "screen.txt").find(c.message), std::string::npos) << e2e::Read(dir_ / "screen.txt");
    EXPECT_FALSE(fs::exists(dir_ / "sa_pbo.cfg")) << c.message;
  }
}

}  // namespace

namespace {

// The Monte-Carlo example: the lead position (two coordinates in a quarter of the cell, oxygen
// given) among 100000 random configurations. The control file carries no seed for this search,
// so the generator starts from the clock: the check is what that many trials reach with
// certainty (a displacement of 0.0035 gives RF2 5 %, and the chance that no trial lands that
// close is below 1e-6).
TEST(Monte_Carlo_Run, FindsTheLeadPositionAndLeavesItInTheControlFile) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_mc_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(e2e::Examples_Folder() / "sa_pbo_mc.pcr", dir / "sa_pbo_mc.pcr");
  fs::copy_file(e2e::Examples_Folder() / "sa_pbo.int", dir / "sa_pbo.int");
  ASSERT_EQ(e2e::Run_Tarncon(dir, {"sa_pbo_mc", "sa_pbo"}), 0) << e2e::Read(dir / "screen.txt");
  const std::string screen = e2e::Read(dir / "screen.txt");
  const std::string label = " => RF2-Factor for the best solution (all reflections): ";
  const std::size_t at = screen.find(label);
  ASSERT_NE(at, std::string::npos) << screen.substr(screen.size() > 3000 ? screen.size() - 3000 : 0);
  const double rf2 = std::stod(screen.substr(at + label.size(), 8));
  EXPECT_LT(rf2, 5.0);
  EXPECT_NE(screen.find(" **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****"), std::string::npos);
  EXPECT_NE(screen.find("     => BEST STARTING CONFIGURATIONS FOR PHASE:"), std::string::npos);
  // The best configuration is the model the final output writes back.
  const std::string pcr = e2e::Read(dir / "sa_pbo_mc.pcr");
  const std::size_t pb = pcr.find("\nPb     PB   ");
  ASSERT_NE(pb, std::string::npos) << pcr;
  std::istringstream line(pcr.substr(pb + 13));
  double x = 0, y = 0, z = 0;
  ASSERT_TRUE(line >> x >> y >> z);
  EXPECT_NEAR(x, 0.1812, 0.005);
  EXPECT_NEAR(z, 0.3127, 0.005);
  // Num_Ref 0 is written back as the phase's reflection count.
  EXPECT_NE(pcr.find("\n  100000       3     165       1"), std::string::npos) << pcr;
  fs::remove_all(dir);
}

}  // namespace
