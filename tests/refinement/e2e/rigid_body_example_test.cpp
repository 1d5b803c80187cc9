// The shipped rigid-body example: a pattern calculated independently from a molecule's atoms
// (scripts/examples/make_rigid_example.py; the atoms as free atoms in docs/examples/rigid_n_calc.pcr), refined with the molecule as one rigid group from a perturbed
// start (rigid_n.pcr) back to the group's true origin and angles; the updated control file reads
// back and refines on.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/control_file_numbers.h"
#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

// THETA, PHI (first line) and X0, Y0, Z0, CHI (third line) of the group's first atom M1.
std::vector<double> Group_Values(const std::string& pcr) {
  std::istringstream in(pcr);
  std::string line;
  std::vector<double> v;
  while (std::getline(in, line)) {
    if (line.rfind("M1 ", 0) != 0) continue;
    std::istringstream first(line);
    std::string label, typ;
    double x[8];
    first >> label >> typ;
    for (double& d : x) first >> d;
    v = {x[6], x[7]};
    std::getline(in, line);  // codes
    std::getline(in, line);
    std::istringstream third(line);
    double y[7];
    for (double& d : y) third >> d;
    v.insert(v.end(), {y[3], y[4], y[5], y[6]});
    break;
  }
  return v;
}

// The written positions of the group's atoms M2 and M4 are those the group's written parameters
// place them at: X0 + O Rz(PHI) Ry(THETA) Rz(CHI) u(r, theta, phi), the cell frame with x along a.
void Expect_Atoms_Placed_By_The_Group(const std::string& pcr) {
  const std::vector<double> end = Group_Values(pcr);
  ASSERT_EQ(end.size(), 6u);
  const double d2r = 3.14159265358979 / 180.0, a = 8.2, b = 6.9, c = 10.4, beta = 98.0 * d2r;
  // Monoclinic (b unique) in the frame with x along a: columns a, b, c.
  const double M[3][3] = {{a, 0, c * std::cos(beta)}, {0, b, 0}, {0, 0, c * std::sin(beta)}};
  const double th = end[0] * d2r, ph = end[1] * d2r, ch = end[5] * d2r;
  const auto rz = [](double t, double v[3]) {
    const double x = std::cos(t) * v[0] - std::sin(t) * v[1], y = std::sin(t) * v[0] + std::cos(t) * v[1];
    v[0] = x, v[1] = y;
  };
  const auto ry = [](double t, double v[3]) {
    const double x = std::cos(t) * v[0] + std::sin(t) * v[2], z = -std::sin(t) * v[0] + std::cos(t) * v[2];
    v[0] = x, v[2] = z;
  };
  const struct {
    const char* label;
    double r, t, p;
  } atoms[] = {{"M2 ", 1.43, 90, 0}, {"M4 ", 1.54, 35, 240}};
  for (const auto& at : atoms) {
    double v[3] = {at.r * std::sin(at.t * d2r) * std::cos(at.p * d2r),
                   at.r * std::sin(at.t * d2r) * std::sin(at.p * d2r), at.r * std::cos(at.t * d2r)};
    rz(ch, v), ry(th, v), rz(ph, v);
    // x = M^-1 v for the upper triangular M.
    const double z = v[2] / M[2][2], y = v[1] / M[1][1], x = (v[0] - M[0][2] * z) / M[0][0];
    std::istringstream line(pcr.substr(pcr.find(std::string("\n") + at.label) + 1));
    std::string label, typ;
    double p[3];
    line >> label >> typ >> p[0] >> p[1] >> p[2];
    EXPECT_NEAR(p[0], end[2] + x, 2e-5) << at.label;
    EXPECT_NEAR(p[1], end[3] + y, 2e-5) << at.label;
    EXPECT_NEAR(p[2], end[4] + z, 2e-5) << at.label;
  }
}

TEST(RigidBodyExample, RefinesBackToTheGroupsOriginAndAngles) {
  const fs::path dir = fs::temp_directory_path() / ("rigid_example_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* f : {"rigid_n.pcr", "rigid_n.dat"}) fs::copy_file(e2e::Examples_Folder() / f, dir / f);
  // THETA, PHI, X0, Y0, Z0, CHI as the pattern was made.
  const std::vector<double> truth = {40.0, 25.0, 0.23, 0.31, 0.18, 70.0};
  const std::vector<double> tolerance = {1.0, 1.0, 0.001, 0.001, 0.001, 1.0};
  const std::vector<double> start = Group_Values(e2e::Read(dir / "rigid_n.pcr"));
  ASSERT_EQ(start.size(), truth.size());
  for (std::size_t k = 0; k < truth.size(); ++k) EXPECT_GT(std::fabs(start[k] - truth[k]), 2.0 * tolerance[k]) << k;

  ASSERT_EQ(e2e::Run_Tarncon(dir, {"rigid_n"}), 0) << e2e::Read(dir / "screen.txt");
  const std::vector<double> end = Group_Values(e2e::Read(dir / "rigid_n.pcr"));
  ASSERT_EQ(end.size(), truth.size());
  for (std::size_t k = 0; k < truth.size(); ++k) EXPECT_NEAR(end[k], truth[k], tolerance[k]) << k;
  Expect_Atoms_Placed_By_The_Group(e2e::Read(dir / "rigid_n.pcr"));
  const std::string sum = e2e::Read(dir / "rigid_n.sum");
  const std::size_t at = sum.rfind("Chi2:");
  ASSERT_NE(at, std::string::npos);
  EXPECT_LT(std::stod(sum.substr(at + 5)), 1.2);
  // The group's atoms were regenerated: the orientation file lists the free atoms only (none
  // here), and the updated file refines on from where the run left it.
  EXPECT_TRUE(fs::exists(dir / "rigid_n1.ort"));
  ASSERT_EQ(e2e::Run_Tarncon(dir, {"rigid_n"}), 0) << e2e::Read(dir / "screen.txt");
  const std::vector<double> again = Group_Values(e2e::Read(dir / "rigid_n.pcr"));
  for (std::size_t k = 0; k < truth.size(); ++k) EXPECT_NEAR(again[k], end[k], 0.5 * tolerance[k]) << k;
  fs::remove_all(dir);
}

// A fit that converges in its first cycle (a convergence threshold Eps of 39.9951) ends on that
// cycle's shifts, a large part of the way from the start: the atoms written are placed by the
// group parameters written, as the next run places them (the cycle placed them before its
// shifts), and that run, without cycles, writes them again.
TEST(RigidBodyExample, AFitThatConvergesInItsFirstCycleWritesTheAtomsItsGroupPlaces) {
  const fs::path dir = fs::temp_directory_path() / ("rigid_first_cycle_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string text = e2e::Read(e2e::Examples_Folder() / "rigid_n.pcr");
  const std::string eps = "  30  0.05  1.00";
  ASSERT_NE(text.find(eps), std::string::npos);
  text.replace(text.find(eps), eps.size(), "  30  39.9951  1.00");
  e2e::Write(dir / "rigid_n.pcr", text);
  fs::copy_file(e2e::Examples_Folder() / "rigid_n.dat", dir / "rigid_n.dat");
  ASSERT_EQ(e2e::Run_Tarncon(dir, {"rigid_n"}), 0) << e2e::Read(dir / "screen.txt");
  EXPECT_NE(e2e::Read(dir / "screen.txt").find("Convergence reached at this CYCLE !!!!: CYCLE No.       1"),
            std::string::npos);
  const std::string first = e2e::Read(dir / "rigid_n.pcr");
  const std::vector<double> start = Group_Values(text), end = Group_Values(first);
  ASSERT_EQ(end.size(), start.size());
  EXPECT_GT(std::fabs(end[2] - start[2]), 0.005);  // the origin moved by the shifts
  Expect_Atoms_Placed_By_The_Group(first);
  e2e::Write(dir / "rigid_n.pcr", quellix::testing_support::Without_Cycles(first));
  ASSERT_EQ(e2e::Run_Tarncon(dir, {"rigid_n"}), 0) << e2e::Read(dir / "screen.txt");
  Expect_Atoms_Placed_By_The_Group(e2e::Read(dir / "rigid_n.pcr"));
  fs::remove_all(dir);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// The suite's calculation from the molecule's atoms at their true positions (rigid_n_calc.pcr made
// a refinement without free parameters) fits the independently calculated pattern within its
// counting noise.
TEST(RigidBodyExample, TheTrueAtomsFitTheIndependentPattern) {
  const fs::path dir = fs::temp_directory_path() / ("rigid_true_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string pcr = e2e::Read(e2e::Examples_Folder() / "rigid_n_calc.pcr");
  const std::string calc = "\n   3   5   1   0   2", refine = "\n   1   5   1   0   2";
  const std::size_t job = pcr.find(calc);
  ASSERT_NE(job, std::string::npos);
  pcr.replace(job, calc.size(), refine);
  e2e::Write(dir / "rigid_true.pcr", pcr);
  fs::copy_file(e2e::Examples_Folder() / "rigid_n.dat", dir / "rigid_n.dat");
  ASSERT_EQ(e2e::Run_Tarncon(dir, {"rigid_true", "rigid_n.dat"}), 0) << e2e::Read(dir / "screen.txt");
  const std::string sum = e2e::Read(dir / "rigid_true.sum");
  const std::size_t at = sum.find("Chi2:");
  ASSERT_NE(at, std::string::npos) << sum;
  const double chi2 = std::stod(sum.substr(at + 5));
  EXPECT_GT(chi2, 0.9);
  EXPECT_LT(chi2, 1.1);
  fs::remove_all(dir);
}

// Broken rigid-body control files stop the run with the message of what is wrong.
TEST(RigidBodyExample, BrokenGroupsStopTheRun) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    const char* message;
  };
  const Case cases[] = {
      {"label", "M3     N ", "N3     N ", "Atoms in a group must have the same label"},
      {"option", "1.00000   1.00000  43.00000", "1.00000   7.00000  43.00000",
       "abs(P6) must be equal to: 1, 2, 3, 4 OR 5"},
      {"P6 code", "1.00000   1.00000  43.00000", "1.00000   1.55000  43.00000", "must lie between 0 and 49"},
      {"label tail", "M3     N ", "M3x    N ", "Rigid-body label without a group position"},
      {"connectivity", "M2     O       0.00000  0.00000  0.00000  1.00000   1.00000   0.00000",
       "M2     O       0.00000  0.00000  0.00000  1.00000   1.00000   2.50000",
       "The connectivity of the molecule atom M2 (2.50000) is not an atom number. Phase:   1"},
  };
  const std::string pcr = e2e::Read(e2e::Examples_Folder() / "rigid_n.pcr");
  for (const Case& c : cases) {
    const fs::path dir = fs::temp_directory_path() / ("rigid_broken_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string text = pcr;
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what;
    text.replace(at, std::string(c.from).size(), c.to);
    e2e::Write(dir / "rigid_n.pcr", text);
    fs::copy_file(e2e::Examples_Folder() / "rigid_n.dat", dir / "rigid_n.dat");
    EXPECT_NE(e2e::Run_Tarncon(dir, {"rigid_n"}), 0) << c.what;
    const std::string screen = e2e::Read(dir / "screen.txt");
    EXPECT_NE(screen.find(c.message), std::string::npos) << c.what << "\n" << screen;
    fs::remove_all(dir);
  }
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// The x, y, z of every atom line (a label, a type and three numbers) of a control file, by label.
std::map<std::string, std::array<double, 3>> Atom_Positions(const std::string& pcr) {
  std::map<std::string, std::array<double, 3>> out;
  std::istringstream lines(pcr);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '!' || line[0] == ' ') continue;
    std::istringstream in(line);
    std::string label, type;
    std::array<double, 3> x{};
    if (in >> label >> type >> x[0] >> x[1] >> x[2]) out[label] = x;
  }
  return out;
}

// The molecule of the powder-solution example as a rigid group, run and then run again without
// cycles from the file written: the atoms written are where the next run places them, to a unit of
// their last decimal. With the cell refined in a fit that converges in its first cycle (Eps
// 39.9951) the cycle moved the cell as well as the group, and the atoms are placed in the cell
// written. With an atom 100 A from its group's origin the group's angles, written with three
// decimals, move it by 1e-4 of the cell from where the refined angles place it: the atoms are
// placed from the values written.
TEST(RigidBodyExample, AGroupIsWrittenWhereTheNextRunPlacesIt) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    const char* screen;  // a line of the first run's screen, or none
  };
  const Case cases[] = {
      {"a refined cell, converged at the first cycle", "\n 20  0.10  1.00", "\n 20  39.9951  1.00",
       "Convergence reached at this CYCLE !!!!: CYCLE No.       1"},
      {"an atom 100 A from the origin of its group", "\n    1.39000   0.00000   0.00000   0.21028",
       "\n   99.99500   0.00000   0.00000   0.21028", nullptr},
  };
  for (const Case& c : cases) {
    const fs::path dir = fs::temp_directory_path() / ("rigid_written_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string text = e2e::Read(e2e::Examples_Folder() / "sol_x_rb.pcr");
    ASSERT_NE(text.find(c.from), std::string::npos) << c.what;
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    e2e::Write(dir / "sol_x_rb.pcr", text);
    fs::copy_file(e2e::Examples_Folder() / "sol_x.dat", dir / "sol_x.dat");
    ASSERT_EQ(e2e::Run_Tarncon(dir, {"sol_x_rb", "sol_x"}), 0) << c.what << "\n" << e2e::Read(dir / "screen.txt");
    if (c.screen != nullptr) {
      EXPECT_NE(e2e::Read(dir / "screen.txt").find(c.screen), std::string::npos) << c.what;
    }
    const std::string first = e2e::Read(dir / "sol_x_rb.pcr");
    e2e::Write(dir / "sol_x_rb.pcr", quellix::testing_support::Without_Cycles(first));
    ASSERT_EQ(e2e::Run_Tarncon(dir, {"sol_x_rb", "sol_x"}), 0) << c.what << "\n" << e2e::Read(dir / "screen.txt");
    const auto written = Atom_Positions(first), placed = Atom_Positions(e2e::Read(dir / "sol_x_rb.pcr"));
    ASSERT_GE(written.size(), 9u) << first;
    for (const auto& [label, x] : written) {
      ASSERT_EQ(placed.count(label), 1u) << c.what << " " << label;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(placed.at(label)[k], x[k], 1.01e-5) << c.what << " " << label << " " << k;
    }
    fs::remove_all(dir);
  }
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// A free atom beside the group of the rigid-body example, with the lines its N_t reads: none more
// for N_t 0 and 3, the betas for 2. The file the run writes holds the same lines, so that the next
// run reads it to the same atom; a betas block written for N_t 3 was read as the next line of the
// file and the run that read it stopped at the cell line below.
std::vector<double> Line_Numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

TEST(RigidBodyExample, AFreeAtomBesideAGroupIsWrittenWithTheLinesItsReaderTakes) {
  struct Case {
    int n_t;
    const char* betas;  // the lines that follow the atom's code line, or none
  };
  const Case cases[] = {
      {0, ""},
      {3, ""},
      {2,
       "      0.00400  0.00500  0.00300  0.00010 -0.00020  0.00030\n"
       "         0.00     0.00     0.00     0.00     0.00     0.00\n"},
  };
  for (const Case& c : cases) {
    const fs::path dir = fs::temp_directory_path() / ("rigid_free_atom_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(e2e::Examples_Folder() / "rigid_n.dat", dir / "rigid_n.dat");
    std::string text = e2e::Read(e2e::Examples_Folder() / "rigid_n.pcr");
    const std::string nat = "\n   5   0   0 0.0 0.0 1.0   4", last =
                                                                  "     1.52000 150.00000 200.00000\n"
                                                                  "                  0.00     0.00     0.00\n";
    ASSERT_NE(text.find(nat), std::string::npos);
    ASSERT_NE(text.find(last), std::string::npos);
    text.replace(text.find(nat), nat.size(), "\n   6   0   0 0.0 0.0 1.0   4");
    const std::string atom = "Ow     O       0.10000  0.20000  0.30000  1.00000   1.00000   " + std::to_string(c.n_t) +
                             ".00000   0.00000   0.00000    0\n"
                             "                  0.00     0.00     0.00     0.00      0.00\n" +
                             c.betas;
    text.insert(text.find(last) + last.size(), atom);
    e2e::Write(dir / "rigid_n.pcr", text);
    for (int run = 1; run <= 2; ++run) {
      ASSERT_EQ(e2e::Run_Tarncon(dir, {"rigid_n"}), 0) << "N_t " << c.n_t << ", run " << run << "\n"
                                                       << e2e::Read(dir / "screen.txt");
      const std::string written = e2e::Read(dir / "rigid_n.pcr");
      const std::size_t at = written.find("\nOw ");
      ASSERT_NE(at, std::string::npos) << written;
      std::istringstream lines(written.substr(at + 1));
      std::vector<std::string> next(4);
      for (std::string& l : next) std::getline(lines, l);
      const auto position = Atom_Positions(next[0]);
      ASSERT_EQ(position.count("Ow"), 1u) << next[0];
      EXPECT_EQ(position.at("Ow"), (std::array<double, 3>{0.1, 0.2, 0.3})) << next[0];
      // The line after the codes: the betas for N_t 2, the profile block's header otherwise.
      if (c.n_t == 2) {
        EXPECT_EQ(Line_Numbers(next[2]), (std::vector<double>{0.004, 0.005, 0.003, 0.0001, -0.0002, 0.0003}))
            << next[2];
      } else {
        EXPECT_EQ(next[2].rfind("!-------> Profile Parameters", 0), 0u) << "N_t " << c.n_t << ": " << next[2];
      }
    }
    fs::remove_all(dir);
  }
}

}  // namespace
