// A structure solved from a powder pattern end to end, on the shipped example of a nine-atom
// planar molecule in P 21 21 21 (docs/examples/sol_x.dat, calculated independently by
// scripts/examples/make_solution_example.py): profile matching writes the clusters of
// overlapped reflections and a reflection file its rewritten control file reads again; the
// annealing of the molecule as one rigid group against the clusters finds it; every kept
// configuration carries the atoms of its own group parameters; the Monte-Carlo search's files
// read back with the angles it found; every file the runs rewrote runs again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/control_file_numbers.h"
#include "structure_search.h"
#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;
using e2e::Vec;

const Vec Cell{5.62, 7.95, 12.87};

// The atoms the pattern was calculated from (the script's output), label order Q1..Q9.
const std::vector<Vec> True_Atoms{
    {0.04009, 0.47435, 0.17477},  {0.10999, 0.32795, 0.22530}, {0.27990, 0.22359, 0.18053},
    {0.37991, 0.26565, 0.08523},  {0.31001, 0.41205, 0.03470}, {0.14010, 0.51641, 0.07947},
    {-0.17261, 0.60499, 0.23081}, {0.00926, 0.28559, 0.32129}, {0.54616, 0.16354, 0.04143}};

// One atom of a rigid group as a control file (or a .so block) gives it: its position, its
// internal Cartesian coordinates and, for the group's first atom, the group's parameters.
struct Group_Atom {
  Vec xyz{}, internal{};
  double theta = 0, phi = 0, chi = 0;
  Vec origin{};
};

std::vector<double> Numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  std::string word;
  while (in >> word) {
    try {
      std::size_t used = 0;
      const double d = std::stod(word, &used);
      if (used == word.size()) v.push_back(d);
    } catch (const std::exception&) {
    }
  }
  return v;
}

// The atoms Q1..Q9 of the group in a control-file text.
std::vector<Group_Atom> Read_Group(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::vector<Group_Atom> atoms;
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.size() < 3 || l[0] != 'Q' || !std::isdigit(static_cast<unsigned char>(l[1]))) continue;
    const std::vector<double> head = Numbers(l.substr(7));
    const std::vector<double> third = Numbers(lines[i + 2]);
    if (head.size() < 5 || third.size() < 3) continue;
    Group_Atom a;
    a.xyz = {head[0], head[1], head[2]};
    a.internal = {third[0], third[1], third[2]};
    if (atoms.empty() && head.size() >= 8 && third.size() >= 7) {
      a.theta = head[6];
      a.phi = head[7];
      a.origin = {third[3], third[4], third[5]};
      a.chi = third[6];
    }
    atoms.push_back(a);
  }
  return atoms;
}

// The positions of the group's atoms from its first atom's parameters: the internal Cartesian
// coordinates turned by Rz(PHI) Ry(THETA) Rz(CHI) (degrees) in the cell's Cartesian frame and
// moved to the origin.
std::vector<Vec> Placed(const std::vector<Group_Atom>& g) {
  const double d = std::numbers::pi / 180.0;
  auto rz = [](double t, const Vec& v) {
    return Vec{std::cos(t) * v[0] - std::sin(t) * v[1], std::sin(t) * v[0] + std::cos(t) * v[1], v[2]};
  };
  auto ry = [](double t, const Vec& v) {
    return Vec{std::cos(t) * v[0] + std::sin(t) * v[2], v[1], -std::sin(t) * v[0] + std::cos(t) * v[2]};
  };
  std::vector<Vec> out;
  for (const Group_Atom& a : g) {
    const Vec c = rz(g[0].phi * d, ry(g[0].theta * d, rz(g[0].chi * d, a.internal)));
    out.push_back({g[0].origin[0] + c[0] / Cell[0], g[0].origin[1] + c[1] / Cell[1], g[0].origin[2] + c[2] / Cell[2]});
  }
  return out;
}

double Deviation(const std::vector<Vec>& found) { return e2e::P212121_Deviation(found, True_Atoms, Cell); }

int Reflection_Lines(const std::string& hkl) {
  std::istringstream in(hkl);
  int n = 0;
  for (std::string l; std::getline(in, l);) n += Numbers(l).size() >= 8 ? 1 : 0;
  return n;
}

class Structure_Solution : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarnvale_solution_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* f : {"sol_x.dat", "sol_x_le.pcr", "sol_x_sa.pcr"})
      fs::copy_file(e2e::Examples_Folder() / f, dir_ / f);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The profile matching, twice: the second run reads the reflection file the first named.
  void Extract_Clusters() {
    for (int run = 1; run <= 2; ++run) {
      ASSERT_EQ(e2e::Run_Tarncon(dir_, {"sol_x_le", "sol_x"}), 0) << e2e::Read(dir_ / "screen.txt");
      const std::string pcr = e2e::Read(dir_ / "sol_x_le.pcr");
      ASSERT_NE(pcr.find("FILE_HKL 1 1 sol_x_le1.hkl"), std::string::npos) << pcr;
      EXPECT_GT(Reflection_Lines(e2e::Read(dir_ / "sol_x_le1.hkl")), 100);
    }
    ASSERT_TRUE(fs::exists(dir_ / "sol_x_le_cltr.int"));
  }
  fs::path dir_;
};

TEST_F(Structure_Solution, AnnealingOfTheClustersFindsTheMoleculeAndEveryKeptConfigurationHoldsItsOwnAtoms) {
  Extract_Clusters();
  // An annealing is a random search, and about a third of its seeds find this molecule: from the
  // example's own seed (18) on, fixed seeds are tried until the best configuration lies within
  // 0.2 A of the true molecule, so that a change of the arithmetic that moves the random path
  // leaves the next seeds to find it.
  const std::string start = e2e::Read(dir_ / "sol_x_sa.pcr");
  ASSERT_EQ(e2e::With_Seed(start, 18), start) << "the example's seed is no longer 18";
  std::string tried;
  bool found = false;
  for (const int seed : {18, 25, 42, 46, 1, 5, 6, 11}) {
    e2e::Write(dir_ / "sol_x_sa.pcr", e2e::With_Seed(start, seed));
    ASSERT_EQ(e2e::Run_Tarncon(dir_, {"sol_x_sa", "sol_x_le_cltr"}), 0) << e2e::Read(dir_ / "screen.txt");
    const std::vector<Group_Atom> best = Read_Group(e2e::Read(dir_ / "sol_x_sa.pcr"));
    ASSERT_EQ(best.size(), 9u) << seed;
    const double deviation = Deviation(Placed(best));
    tried += " " + std::to_string(seed) + ": " + std::to_string(deviation) + " A;";
    found = deviation < 0.2;
    if (found) break;
  }
  ASSERT_TRUE(found) << "no seed found the molecule:" << tried;
  std::vector<std::vector<Vec>> kept;
  for (int j = 1; j <= 5; ++j) {
    const std::vector<Group_Atom> g = Read_Group(e2e::Read(dir_ / ("sol_x_sa" + std::to_string(j) + ".so")));
    ASSERT_EQ(g.size(), 9u) << j;
    const std::vector<Vec> placed = Placed(g);
    for (std::size_t i = 0; i < g.size(); ++i)
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(g[i].xyz[k], placed[i][k], 2e-4) << "configuration " << j << " atom " << i;
    std::vector<Vec> xyz;
    for (const Group_Atom& a : g) xyz.push_back(a.xyz);
    kept.push_back(xyz);
  }
  // Some kept configuration lies elsewhere than the first, so that its own atoms are not the first's.
  double apart = 0;
  for (std::size_t j = 1; j < kept.size(); ++j)
    for (std::size_t i = 0; i < kept[j].size(); ++i)
      for (int k = 0; k < 3; ++k) apart = std::max(apart, std::fabs(kept[j][i][k] - kept[0][i][k]));
  EXPECT_GT(apart, 0.002);
  EXPECT_LT(Deviation(kept[0]), 0.2);
  // The rewritten control file holds the best configuration and runs again.
  const std::vector<Group_Atom> rewritten = Read_Group(e2e::Read(dir_ / "sol_x_sa.pcr"));
  ASSERT_EQ(rewritten.size(), 9u);
  EXPECT_LT(Deviation(Placed(rewritten)), 0.2);
  EXPECT_EQ(e2e::Run_Tarncon(dir_, {"sol_x_sa", "sol_x_le_cltr"}), 0) << e2e::Read(dir_ / "screen.txt");
}

TEST_F(Structure_Solution, MonteCarloSearchWritesTheAnglesItFoundInDegreesAndItsFilesReadBack) {
  Extract_Clusters();
  std::string mc = e2e::Read(dir_ / "sol_x_sa.pcr");
  const std::size_t job = mc.find("   6   3   0   0   0   0\n");
  ASSERT_NE(job, std::string::npos);
  mc.replace(job, 24, "   6   2   0   0   0   0\n");
  mc = mc.substr(0, mc.find("!  T_ini")) + "! Nconfg   Nsolu  Num_Ref  Nscalef\n     300       3       0       1\n";
  e2e::Write(dir_ / "sol_x_mc.pcr", mc);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"sol_x_mc", "sol_x_le_cltr"}), 0) << e2e::Read(dir_ / "screen.txt");
  // The screen's best configuration: X0 Y0 Z0 THETA PHI CHI after "Sol#: 1".
  const std::string screen = e2e::Read(dir_ / "screen.txt");
  std::istringstream in(screen.substr(screen.find("Sol#: 1")));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l) && lines.size() < 3;) lines.push_back(l);
  ASSERT_EQ(lines.size(), 3u);
  const std::vector<double> listed = Numbers(lines[2]);
  ASSERT_EQ(listed.size(), 6u) << lines[2];
  for (const std::string name : {"sol_x_mc1.so", "sol_x_mc.pcr"}) {
    const std::vector<Group_Atom> g = Read_Group(e2e::Read(dir_ / name));
    ASSERT_EQ(g.size(), 9u) << name;
    const std::array<double, 6> written{g[0].origin[0], g[0].origin[1], g[0].origin[2], g[0].theta, g[0].phi, g[0].chi};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(written[k], listed[k], 2e-3) << name << " parameter " << k + 1;
    // Degrees, within the limits the search drew them from.
    EXPECT_LE(g[0].theta, 180.0);
    EXPECT_LE(g[0].phi, 360.0);
    EXPECT_LE(g[0].chi, 360.0);
    const std::vector<Vec> placed = Placed(g);
    for (std::size_t i = 0; i < g.size(); ++i)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(g[i].xyz[k], placed[i][k], 2e-4) << name << " atom " << i;
  }
  EXPECT_EQ(e2e::Run_Tarncon(dir_, {"sol_x_mc", "sol_x_le_cltr"}), 0) << e2e::Read(dir_ / "screen.txt");
}

// The x, y, z of every atom line (a label, a type and three numbers) of a control-file text, by
// label.
std::vector<std::pair<std::string, Vec>> Atom_Lines(const std::string& text) {
  std::vector<std::pair<std::string, Vec>> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '!' || line[0] == ' ') continue;
    std::istringstream in(line);
    std::string label, type;
    Vec x{};
    if (in >> label >> type >> x[0] >> x[1] >> x[2]) out.push_back({label, x});
  }
  return out;
}

// Each configuration block the annealing keeps is a phase a refinement can start from: its atom
// lines, put in place of those of the refinement example (sol_x_rb.pcr, in the annealing's cell),
// read back, and a run without cycles places the group's atoms where the block has them, to a unit
// of their last decimal. With an atom 100 A from its group's origin the block's angles, written
// with three decimals, place it 1e-4 of the cell from where the angles found place it: the atoms
// are placed from the values written. A free atom with form factors beside the group reads back
// with them (the block left its form-factor lines out), the group of a layered phase (LAYER_C)
// where the block places it (its origin along c was written as a fraction where its reader takes
// angstroms), and a group of KIND 3 (a distance and two angles, taken as spherical coordinates)
// or of a KIND that names no system where the annealing placed it (the refinement put its atoms
// at the group's origin); the block of the latter, in degrees, held no line for its first atom
// and no internal coordinates, and read as another phase.
TEST(Configuration_Blocks, EveryKeptBlockReadsBackWithItsAtomsWhereItPlacesThem) {
  struct Case {
    const char* what;
    const char* to;         // the third line of the group's first atom
    const char* free_atom;  // the lines of a free atom after the group's, or none
    bool places;            // the refinement places the atoms as the annealing did
    bool layered = false;   // the phase has LAYER_C, its origin's z in angstroms
  };
  const char* from = "    1.39000   0.00000   0.00000   0.25000   0.25000   0.25000    0.0000  0.00000    1    1";
  const Case cases[] = {
      {"an atom 100 A from the origin of its group",
       "   99.99500   0.00000   0.00000   0.25000   0.25000   0.25000    0.0000  0.00000    1    1", "", true},
      {"a group of KIND 3 in degrees",
       "    1.39000   0.00000   0.00000   0.25000   0.25000   0.25000    0.0000  0.00000    1    3", "", true},
      {"a group of KIND 5 in degrees",
       "    1.39000   0.00000   0.00000   0.25000   0.25000   0.25000    0.0000  0.00000    1    5", "", true},
      {"a free atom with form factors", from,
       "Ow     O       0.10000  0.20000  0.30000  3.00000   1.00000   4.00000   0.00000   0.00000    0\n"
       "                  0.00     0.00     0.00     0.00      0.00\n"
       "! Form-factor refinable parameters\n"
       "    1.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000\n"
       "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
       "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000\n"
       "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n",
       true},
      {"a phase with a layer axis",
       "    1.39000   0.00000   0.00000   0.25000   0.25000   3.21750    0.0000  0.00000    1    1", "", true, true},
  };
  const std::string layer = "COMMANDS\nLAYER_C 1\nEND COMMANDS\n", header = "\n!Nat Dis Ang";
  const std::string last = "   -2.75000   0.00000   0.00000\n                  0.00     0.00     0.00\n";
  const std::string nine = "\n   9   0   0 0.0 0.0 1.0   4", ten = "\n  10   0   0 0.0 0.0 1.0   4";
  for (const Case& c : cases) {
    const fs::path dir = fs::temp_directory_path() / ("tarnvale_blocks_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* f : {"sol_x.dat", "sol_x_le_cltr.int"}) fs::copy_file(e2e::Examples_Folder() / f, dir / f);
    std::string sa = e2e::Read(e2e::Examples_Folder() / "sol_x_sa.pcr");
    ASSERT_NE(sa.find(from), std::string::npos);
    sa.replace(sa.find(from), std::string(from).size(), c.to);
    const bool free_atom = *c.free_atom != '\0';
    if (free_atom) {
      ASSERT_NE(sa.find(last), std::string::npos);
      ASSERT_NE(sa.find(nine), std::string::npos);
      sa.insert(sa.find(last) + last.size(), c.free_atom);
      sa.replace(sa.find(nine), nine.size(), ten);
    }
    if (c.layered) {
      ASSERT_NE(sa.find(header), std::string::npos);
      sa.insert(sa.find(header) + 1, layer);
    }
    e2e::Write(dir / "sol_x_sa.pcr", sa);
    ASSERT_EQ(e2e::Run_Tarncon(dir, {"sol_x_sa", "sol_x_le_cltr"}), 0) << c.what << "\n"
                                                                       << e2e::Read(dir / "screen.txt");
    // The refinement in the annealing's cell, which places the atoms of the blocks.
    std::string rb = e2e::Read(e2e::Examples_Folder() / "sol_x_rb.pcr");
    const std::string refined_cell = "   5.615000   7.955000  12.862000", cell = "   5.620000   7.950000  12.870000";
    ASSERT_NE(rb.find(refined_cell), std::string::npos);
    rb.replace(rb.find(refined_cell), refined_cell.size(), cell);
    if (free_atom) {
      ASSERT_NE(rb.find(nine), std::string::npos);
      rb.replace(rb.find(nine), nine.size(), ten);
    }
    if (c.layered) {
      ASSERT_NE(rb.find(header), std::string::npos);
      rb.insert(rb.find(header) + 1, layer);
    }
    const std::size_t atoms = rb.find("\nQ1 ") + 1, profile = rb.find("!-------> Profile Parameters");
    ASSERT_LT(atoms, profile);
    for (int j = 1; fs::exists(dir / ("sol_x_sa" + std::to_string(j) + ".so")); ++j) {
      const std::string block = e2e::Read(dir / ("sol_x_sa" + std::to_string(j) + ".so"));
      const std::size_t first = block.find("\nQ1 ");
      ASSERT_NE(first, std::string::npos) << c.what << ", block " << j << ":\n" << block;
      const std::string lines = block.substr(first + 1);
      const auto written = Atom_Lines(lines);
      ASSERT_EQ(written.size(), free_atom ? 10u : 9u) << c.what << ", block " << j << ":\n" << block;
      e2e::Write(dir / "sol_x_rb.pcr",
                 quellix::testing_support::Without_Cycles(rb.substr(0, atoms) + lines + rb.substr(profile)));
      ASSERT_EQ(e2e::Run_Tarncon(dir, {"sol_x_rb", "sol_x"}), 0) << c.what << ", block " << j << "\n"
                                                                 << e2e::Read(dir / "screen.txt");
      const std::string rewritten = e2e::Read(dir / "sol_x_rb.pcr");
      const auto placed = Atom_Lines(rewritten);
      ASSERT_EQ(placed.size(), written.size()) << c.what << ", block " << j;
      // The free atom's form-factor parameters come back as the block gave them, not from the
      // lines after it.
      if (free_atom) {
        const std::string ff = "! Form-factor refinable parameters\n";
        ASSERT_NE(rewritten.find(ff), std::string::npos) << rewritten;
        EXPECT_EQ(Numbers(rewritten.substr(rewritten.find(ff) + ff.size(), 72)),
                  (std::vector<double>{1, 0, 0, 0, 0, 0, 0}))
            << c.what << ", block " << j;
      }
      for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(placed[i].first, written[i].first);
        if (!c.places) continue;
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(placed[i].second[k], written[i].second[k], 1.01e-5)
              << c.what << ", block " << j << ", " << written[i].first << " " << k;
      }
    }
    EXPECT_TRUE(fs::exists(dir / "sol_x_sa1.so")) << c.what;
    fs::remove_all(dir);
  }
}

}  // namespace
