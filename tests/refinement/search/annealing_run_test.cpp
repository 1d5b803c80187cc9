// The shipped annealing example (scripts/examples/make_annealing_example.py: neutron intensities of a
// P 1 21/m 1 structure made with gemmi structure factors) run by tarncon: from a random start
// with a fixed seed the search finds the structure, writes its .anl and .cfg files, and the same
// seed writes them byte for byte again; control values that would divide by zero, and limits that
// hold no range or not the value a search starts from, stop the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <unistd.h>

#include "../e2e/tarncon_process.h"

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

  // The scene of the viewer holds the configuration at the end of the last cycle: the last
  // .cfg record's.
  const std::string scene = e2e::Read(dir_ / "simann.orx");
  const std::size_t last_record = cfg.rfind('\n', cfg.size() - 2);
  std::istringstream record(cfg.substr(last_record + 1));
  double nt = 0, temp = 0, current = 0;
  std::array<double, 4> x{};
  ASSERT_TRUE(record >> nt >> temp >> current >> x[0] >> x[1] >> x[2] >> x[3]);
  for (const auto& [head, xi, zi] : {std::tuple{"ATOM Pb      Pb   ", 0, 1}, std::tuple{"ATOM O       O    ", 2, 3}}) {
    const std::size_t a = scene.find(head);
    ASSERT_NE(a, std::string::npos) << scene;
    std::istringstream atom(scene.substr(a + std::string(head).size()));
    double sx = 0, sy = 0, sz = 0;
    ASSERT_TRUE(atom >> sx >> sy >> sz);
    EXPECT_NEAR(sx, x[xi], 1.5e-4) << head;
    EXPECT_NEAR(sz, x[zi], 1.5e-4) << head;
  }

  // The best configuration's block pasted into the control file, searched no further, starts
  // from the configuration it carries.
  const std::string so = e2e::Read(dir_ / "sa_pbo1.so");
  ASSERT_EQ(so.rfind("!\n!  Data for PHASE number:   1  ==> Current R_Bragg:", 0), 0u) << so;
  std::string pasted = e2e::Read(e2e::Examples_Folder() / "sa_pbo.pcr");
  const std::size_t from =
      pasted.find("!-------------------------------------------------------------------------------\n!  Data");
  const std::size_t to = pasted.find("!  Scale1");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  pasted.replace(from, to - from, so);
  // The block gives Irf as 0; the phase's intensities are integrated (4), and no temperature step.
  const std::size_t flags = pasted.find(" 1.0   0   0   0");
  ASSERT_NE(flags, std::string::npos) << pasted;
  pasted.replace(flags, 16, " 1.0   0   4   0");
  const std::string schedule = "      120        5        0        12345";
  ASSERT_NE(pasted.find(schedule), std::string::npos);
  pasted.replace(pasted.find(schedule), schedule.size(), "        0        5        1        12345");
  fs::create_directories(dir_ / "paste");
  e2e::Write(dir_ / "paste" / "sa_pbo.pcr", pasted);
  fs::copy_file(e2e::Examples_Folder() / "sa_pbo.int", dir_ / "paste" / "sa_pbo.int");
  ASSERT_EQ(e2e::Run_Tarncon(dir_ / "paste", {"sa_pbo", "sa_pbo"}), 0) << e2e::Read(dir_ / "paste" / "screen.txt");
  const std::string start = e2e::Read(dir_ / "paste" / "sa_pbo.sum");
  const std::size_t state = start.find(" => Initial configuration state vector: ");
  ASSERT_NE(state, std::string::npos) << start;
  std::istringstream start_lines(start.substr(state));
  for (int i = 0; i < 4; ++i) std::getline(start_lines, line);
  std::istringstream start_values(line);
  for (std::size_t c = 0; c < 4; ++c) {
    double v = 0;
    ASSERT_TRUE(start_values >> v) << line;
    EXPECT_NEAR(v, found[c], 1e-4) << c;
  }

  // The same seed, the same files.
  fs::create_directories(dir_ / "again");
  for (const char* f : {"sa_pbo.pcr", "sa_pbo.int"}) fs::copy_file(e2e::Examples_Folder() / f, dir_ / "again" / f);
  ASSERT_EQ(e2e::Run_Tarncon(dir_ / "again", {"sa_pbo", "sa_pbo"}), 0);
  EXPECT_TRUE(e2e::Read(dir_ / "again" / "sa_pbo.anl") == anl);
  EXPECT_TRUE(e2e::Read(dir_ / "again" / "sa_pbo.cfg") == cfg);
}

// The data were made without extinction: an extinction parameter in the control file enters
// every cost evaluation, and no configuration then fits.
TEST_F(Annealing_Run, TheControlFileExtinctionEntersTheCost) {
  Replace_Line("\n  0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000    1\n",
               "\n  8.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000    1\n");
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"sa_pbo", "sa_pbo"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string sum = e2e::Read(dir_ / "sa_pbo.sum");
  const std::size_t at = sum.find(" Sol#: 1 <R-factor(F2)>: ");
  ASSERT_NE(at, std::string::npos) << sum;
  EXPECT_GT(std::stod(sum.substr(at + 25, 9)), 5.0);
}

TEST_F(Annealing_Run, ControlValuesThatWouldDivideByZeroOrOverflowStopTheRun) {
  struct Case {
    const char* from;
    const char* to;
    const char* message;
    const char* also_from = nullptr;  // a second change of the control file, on another line
    const char* also_to = nullptr;
  };
  const Case cases[] = {
      {" 40.00000   0.9300", " 40.00000   0.0000", "The cooling factor Anneal must be positive and at most 1"},
      {" 40.00000   0.9300", " 40.00000   1e30  ", "The cooling factor Anneal must be positive and at most 1"},
      // 120 temperatures cooled by 0.00049 each reach 0 after a dozen.
      {" 40.00000   0.9300", " 40.00000  0.00049",
       "The last temperature, T_ini x Anneal^(NumTemps-1), must not be below 1.0E-12"},
      {" 40.00000   0.9300", "  0.00000   0.9300", "The starting temperature T_ini must be positive"},
      // A last temperature whose specific heat leaves the numbers (once "Cp: Infinity").
      {" 40.00000   0.9300", "    1e-40   0.9300",
       "The last temperature, T_ini x Anneal^(NumTemps-1), must not be below"},
      {" 40.00000   0.9300", " 40.00000   0.0005",
       "The last temperature, T_ini x Anneal^(NumTemps-1), must not be below"},
      {"      60       5       0       1       0", "       5       5       0       1       0",
       "NumThCyc must be lower than NCyclM"},
      // Limits that hold no value to draw or move to.
      {"   2      0.0000      1.0000", "   2      0.5000      0.5000",
       "The limits of parameter 2 (0.50000 to 0.50000) hold no range to search"},
      // A start from the file's values (InitConf 1) beyond the upper limit of X_Pb.
      {"   1      0.0000      1.0000", "   1      0.0000      0.00049",
       "parameter 1 (X_Pb) starts at 0.50000, outside its limits 0.0000 to 0.49000E-03",
       "      120        5        0        12345", "      120        5        1        12345"},
  };
  for (const Case& c : cases) {
    SetUp();
    // The refusal names the line of the control file that gives the value refused.
    const std::string text = e2e::Read(dir_ / "sa_pbo.pcr");
    const std::string line = std::to_string(std::count(text.begin(), text.begin() + text.find(c.from), '\n') + 1);
    Replace_Line(c.from, c.to);
    if (c.also_from != nullptr) Replace_Line(c.also_from, c.also_to);
    EXPECT_NE(e2e::Run_Tarncon(dir_, {"sa_pbo", "sa_pbo"}), 0) << c.message;
    const std::string screen = e2e::Read(dir_ / "screen.txt");
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    EXPECT_NE(screen.find("Please check your input file at line: " + std::string(6 - line.size(), ' ') + line + " !"),
              std::string::npos)
        << screen;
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

namespace {

// No trial: the control file's configuration is the one entry of the list, so the model keeps
// it (not an unfilled column of the list) and only its configuration file is written.
TEST(Monte_Carlo_Run, NoTrialKeepsTheGivenConfigurationAndWritesItsFileOnly) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_mc0_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string pcr = e2e::Read(e2e::Examples_Folder() / "sa_pbo_mc.pcr");
  const std::string trials = "  100000       3       0       1";
  ASSERT_NE(pcr.find(trials), std::string::npos);
  pcr.replace(pcr.find(trials), trials.size(), "       0       3       0       1");
  e2e::Write(dir / "sa_pbo_mc.pcr", pcr);
  fs::copy_file(e2e::Examples_Folder() / "sa_pbo.int", dir / "sa_pbo.int");
  ASSERT_EQ(e2e::Run_Tarncon(dir, {"sa_pbo_mc", "sa_pbo"}), 0) << e2e::Read(dir / "screen.txt");
  const std::string screen = e2e::Read(dir / "screen.txt");
  EXPECT_NE(screen.find(" Sol#: 2 RF2=******** ::"), std::string::npos) << screen;
  const std::string so = e2e::Read(dir / "sa_pbo_mc1.so");
  EXPECT_NE(so.find("\nPb     PB      0.50000  0.25000  0.50000"), std::string::npos) << so;
  EXPECT_FALSE(fs::exists(dir / "sa_pbo_mc2.so"));
  const std::string back = e2e::Read(dir / "sa_pbo_mc.pcr");
  EXPECT_NE(back.find("\nPb     PB      0.50000  0.25000  0.50000"), std::string::npos) << back;
  fs::remove_all(dir);
}

}  // namespace

namespace {

using Position = std::array<double, 3>;

// The atom's position on its line of a control file ("Pb     PB      0.18120  0.25000 ...").
Position Atom_Position(const std::string& pcr, const std::string& head) {
  const std::size_t at = pcr.find("\n" + head);
  Position p{9, 9, 9};
  if (at == std::string::npos) return p;
  std::istringstream in(pcr.substr(at + 1 + head.size()));
  in >> p[0] >> p[1] >> p[2];
  return p;
}

// The largest coordinate difference of the found atoms to the known ones under the best of the
// descriptions of a P 1 21 1 structure: either hand (Friedel pairs are equal), origins at 0 or
// 1/2 along a and c and along the polar axis b (fixed by the first atom), and for each atom its
// two images (x, y, z) and (-x, y + 1/2, -z).
double Distance_P21(const std::vector<Position>& found, const std::vector<Position>& known) {
  double best = 1.0;
  for (double s : {1.0, -1.0})
    for (double ox : {0.0, 0.5})
      for (double oy : {0.0, 0.5})
        for (double oz : {0.0, 0.5}) {
          double worst = 0.0;
          for (std::size_t a = 0; a < found.size(); ++a) {
            const Position t{s * found[a][0] + ox, s * found[a][1] + oy, s * found[a][2] + oz};
            double atom = 1.0;
            for (const Position& img : {t, Position{-t[0], t[1] + 0.5, -t[2]}}) {
              double w = 0.0;
              for (std::size_t c = 0; c < 3; ++c) {
                double d = img[c] - known[a][c];
                d -= std::round(d);
                w = std::max(w, std::fabs(d));
              }
              atom = std::min(atom, w);
            }
            worst = std::max(worst, atom);
          }
          best = std::min(best, worst);
        }
  return best;
}

// The acentric example: P 1 21 1, five free coordinates from a random start.
TEST(Annealing_Run_Acentric, FindsTheStructureOrItsEnantiomorph) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_sa21_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* f : {"sa_p21.pcr", "sa_p21.int"}) fs::copy_file(e2e::Examples_Folder() / f, dir / f);
  ASSERT_EQ(e2e::Run_Tarncon(dir, {"sa_p21", "sa_p21"}), 0) << e2e::Read(dir / "screen.txt");
  const std::string sum = e2e::Read(dir / "sa_p21.sum");
  const std::size_t at = sum.find(" Sol#: 1 <R-factor(F2)>: ");
  ASSERT_NE(at, std::string::npos) << sum;
  EXPECT_LT(std::stod(sum.substr(at + 25, 9)), 1.0);
  const std::string pcr = e2e::Read(dir / "sa_p21.pcr");
  const std::vector<Position> found{Atom_Position(pcr, "Pb     PB   "), Atom_Position(pcr, "O      O    ")};
  EXPECT_LT(Distance_P21(found, {{0.1812, 0.25, 0.3127}, {0.6234, 0.41, 0.8471}}), 0.005)
      << found[0][0] << " " << found[0][1] << " " << found[0][2] << " / " << found[1][0] << " " << found[1][1] << " "
      << found[1][2];
  fs::remove_all(dir);
}

}  // namespace

namespace {

// The magnetic example (scripts/examples/make_magnetic_annealing_example.py: satellites of a k = (1/2 0 0)
// antiferromagnet summed independently with numpy): the search over the two moment components
// of Mn finds the moment (2.40, 0, -3.10) or its time reversal, the only other description the
// satellites allow, and the same seed writes the same .anl and .cfg files.
struct Moment_Run {
  double cost = 99.0;
  std::array<double, 2> best{};  // Rx, Rz of the best configuration in the .sum
  std::array<double, 3> line{};  // Rx, Ry, Rz on the atom line of the rewritten control file
  std::string anl, cfg;
};

Moment_Run Run_Moment_Search(const fs::path& dir) {
  Moment_Run r;
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* f : {"sa_mag.pcr", "sa_mag.int"}) fs::copy_file(e2e::Examples_Folder() / f, dir / f);
  EXPECT_EQ(e2e::Run_Tarncon(dir, {"sa_mag", "sa_mag"}), 0) << e2e::Read(dir / "screen.txt");
  const std::string sum = e2e::Read(dir / "sa_mag.sum");
  const std::size_t at = sum.find(" Sol#: 1 <R-factor(F2)>: ");
  EXPECT_NE(at, std::string::npos) << sum;
  if (at == std::string::npos) return r;
  // The cost, the names, the parameter numbers, then the values.
  std::istringstream in(sum.substr(at + 25));
  in >> r.cost;
  std::string text;
  std::getline(in, text);
  std::getline(in, text);
  EXPECT_NE(text.find("Rx_Mn"), std::string::npos) << text;
  EXPECT_NE(text.find("Rz_Mn"), std::string::npos) << text;
  std::getline(in, text);
  std::getline(in, text);
  std::istringstream values(text);
  EXPECT_TRUE(values >> r.best[0] >> r.best[1]) << text;
  // "Mn     MMN2  1  0  x y z Biso Occ Rx Ry Rz".
  const std::string pcr = e2e::Read(dir / "sa_mag.pcr");
  const std::size_t mn = pcr.find("\nMn     MMN2");
  EXPECT_NE(mn, std::string::npos) << pcr;
  if (mn != std::string::npos) {
    std::istringstream atom(pcr.substr(mn + 12));
    double skip = 0;
    for (int i = 0; i < 7; ++i) atom >> skip;
    EXPECT_TRUE(atom >> r.line[0] >> r.line[1] >> r.line[2]);
  }
  r.anl = e2e::Read(dir / "sa_mag.anl");
  r.cfg = e2e::Read(dir / "sa_mag.cfg");
  return r;
}

// The largest component difference to the known moment or its reversal.
double Distance_To_Moment(const std::array<double, 3>& m) {
  const std::array<double, 3> known{2.40, 0.0, -3.10};
  double best = 99.0;
  for (double s : {1.0, -1.0}) {
    double worst = 0.0;
    for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(s * m[c] - known[c]));
    best = std::min(best, worst);
  }
  return best;
}

TEST(Annealing_Run_Magnetic, FindsTheMomentOfACollinearAntiferromagnetAndRepeatsItsFiles) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_samag_" + std::to_string(::getpid()));
  const Moment_Run first = Run_Moment_Search(dir / "first");
  EXPECT_LT(first.cost, 1.0);
  EXPECT_LT(Distance_To_Moment({first.best[0], 0.0, first.best[1]}), 0.005) << first.best[0] << " " << first.best[1];
  // The control file is left with the best configuration, Ry untouched.
  EXPECT_LT(Distance_To_Moment(first.line), 0.005) << first.line[0] << " " << first.line[1] << " " << first.line[2];
  EXPECT_EQ(first.line[1], 0.0);
  // The search started away from the answer: the first record of the first temperature is far
  // from either description.
  std::istringstream record(first.cfg.substr(first.cfg.find("\n   1   40.0000") + 1));
  double nt = 0, temp = 0, cost = 0, rx = 0, rz = 0;
  ASSERT_TRUE(record >> nt >> temp >> cost >> rx >> rz) << first.cfg.substr(0, 300);
  EXPECT_GT(Distance_To_Moment({rx, 0.0, rz}), 0.1);
  EXPECT_GT(cost, 10.0);
  EXPECT_NE(first.anl.find("Rx_Mn     Rz_Mn"), std::string::npos) << first.anl.substr(0, 400);

  const Moment_Run again = Run_Moment_Search(dir / "again");
  EXPECT_FALSE(first.anl.empty());
  EXPECT_TRUE(again.anl == first.anl);
  EXPECT_TRUE(again.cfg == first.cfg);
  fs::remove_all(dir);
}

}  // namespace

namespace {

// Far beyond the range of their fits the magnetic form factors of a negative exponent (Mn2+'s)
// leave the numbers: a cell of 0.0005 A takes its reflections to sin(theta)/lambda 4500, where
// the form factor has vanished, and the search's listing holds no NaN (it once held 405 lines of
// them).
TEST(Monte_Carlo_Run_Magnetic, FormFactorsFarBeyondTheirFitsVanish) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_mcmag_tiny_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string pcr = e2e::Read(e2e::Examples_Folder() / "sa_mag_mc.pcr");
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"   5.000000   5.800000", "   0.000500   5.800000"},
        {"   50000       3", "     500       3"}}) {
    const std::size_t at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  }
  std::ofstream(dir / "sa_mag_mc.pcr") << pcr;
  fs::copy_file(e2e::Examples_Folder() / "sa_mag.int", dir / "sa_mag.int");
  ASSERT_EQ(e2e::Run_Tarncon(dir, {"sa_mag_mc", "sa_mag"}), 0) << e2e::Read(dir / "screen.txt");
  const std::string listing = e2e::Read(dir / "sa_mag_mc.out");
  EXPECT_NE(listing.find("4500.00000"), std::string::npos);
  EXPECT_EQ(listing.find("NaN"), std::string::npos);
  fs::remove_all(dir);
}

// The magnetic example searched by Monte-Carlo sampling: 50000 trials over Rx in [0, 5], Rz in
// [-5, 0] (which picks the description with Rx >= 0). The generator starts from the clock, so
// the check is what that many trials reach with certainty: about 20 trials are expected within
// 0.05 of the moment in each component (the chance of none is below 1e-8), and those have RF2
// near 2 % at most.
TEST(Monte_Carlo_Run_Magnetic, FindsTheMomentOfACollinearAntiferromagnet) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_mcmag_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(e2e::Examples_Folder() / "sa_mag_mc.pcr", dir / "sa_mag_mc.pcr");
  fs::copy_file(e2e::Examples_Folder() / "sa_mag.int", dir / "sa_mag.int");
  ASSERT_EQ(e2e::Run_Tarncon(dir, {"sa_mag_mc", "sa_mag"}), 0) << e2e::Read(dir / "screen.txt");
  const std::string screen = e2e::Read(dir / "screen.txt");
  const std::string label = " => RF2-Factor for the best solution (all reflections): ";
  const std::size_t at = screen.find(label);
  ASSERT_NE(at, std::string::npos) << screen.substr(screen.size() > 3000 ? screen.size() - 3000 : 0);
  EXPECT_LT(std::stod(screen.substr(at + label.size(), 8)), 2.5);
  const std::string pcr = e2e::Read(dir / "sa_mag_mc.pcr");
  const std::size_t mn = pcr.find("\nMn     MMN2");
  ASSERT_NE(mn, std::string::npos) << pcr;
  std::istringstream atom(pcr.substr(mn + 12));
  double skip = 0;
  for (int i = 0; i < 7; ++i) atom >> skip;
  double rx = 0, ry = 0, rz = 0;
  ASSERT_TRUE(atom >> rx >> ry >> rz);
  EXPECT_NEAR(rx, 2.40, 0.05);
  EXPECT_EQ(ry, 0.0);
  EXPECT_NEAR(rz, -3.10, 0.05);
  fs::remove_all(dir);
}

}  // namespace

namespace {

// A search whose weighted sums overflow (a negative anisotropic displacement factor of the
// magnetic example makes the largest intensities infinite) stops after its temperatures with the
// Chi2 named and failure status 3, the control file as it was, though its unweighted cost stays
// finite.
TEST(Annealing_Overflow, AChi2ThatIsNotFiniteStopsTheSearchWithoutAConfiguration) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_sa_overflow_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(e2e::Examples_Folder() / "sa_mag.int", dir / "sa_mag.int");
  std::string text = e2e::Read(e2e::Examples_Folder() / "sa_mag.pcr");
  const std::string from = "  0.000   0.000   0.000   0.000   0.000   0.000  0.00000\n";
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, from.size(), "  0.000   0.000   0.000   0.000   0.000  -1.000  0.00000\n");
  e2e::Write(dir / "sa_mag.pcr", text);
  EXPECT_EQ(e2e::Run_Tarncon(dir, {"sa_mag", "sa_mag"}), 3);
  const std::string screen = e2e::Read(dir / "screen.txt");
  EXPECT_NE(screen.find(" => After the simulated annealing the Chi2 of the integrated intensities of phase  1 in "
                        "pattern  1 is not finite"),
            std::string::npos)
      << screen;
  EXPECT_EQ(e2e::Read(dir / "sa_mag.pcr"), text);
  EXPECT_FALSE(fs::exists(dir / "sa_mag.new"));
  fs::remove_all(dir);
}

}  // namespace
