// A molecule with free torsions solved from a cluster file through the Z-matrix route of the
// guide, on the shipped example of 4-chlorophenetole in P 21 21 21 (docs/examples/tor_x_*, made
// independently by scripts/examples/make_torsion_example.py): brennic turns the molecule of the
// .xyz (as the block of tor_x.xtd) into the Z-matrix that is the group of tor_x_sa.pcr; the
// annealing of the group's origin, its angles and its two torsions against the clusters finds the
// molecule; the torsions the program writes are the IUPAC dihedrals of the atoms it writes with
// the sign reversed (measured by numpy); and the group under a KIND that holds no angles is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "structure_search.h"
#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;
using e2e::Vec;

const Vec Cell{5.92, 7.61, 19.35};

// The atoms of the crystal (the script's output), M1 .. M10.
const std::vector<Vec> True_Atoms{{0.45700, 0.19900, 0.10600},  {0.26614, 0.16499, 0.14565},
                                  {0.21675, -0.00608, 0.16577}, {0.35820, -0.14316, 0.14625},
                                  {0.54906, -0.10915, 0.10660}, {0.59846, 0.06193, 0.08648},
                                  {0.50569, 0.36762, 0.08617},  {0.29636, -0.35731, 0.17144},
                                  {0.57039, 0.49031, 0.13852},  {0.37014, 0.60731, 0.15332}};

// One atom of a Z-matrix group: its position (as written), its partners N1 N2 N3 and its
// distance, bond angle and torsion.
struct Zmatrix_Atom {
  std::string label;
  Vec xyz{};
  std::array<int, 3> partners{};
  Vec internal{};
};

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// The atoms M1 .. M10 of the group in a control-file text: a member's line gives x y z B Occ
// N1 N2 N3 Spc, its third line the distance, bond angle and torsion (the first atom's, 0 0 0).
std::vector<Zmatrix_Atom> Read_Group(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::vector<Zmatrix_Atom> atoms;
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    const std::vector<std::string> w = Words(lines[i]);
    if (w.size() < 11 || w[0].size() < 2 || w[0][0] != 'M' || !std::isdigit(static_cast<unsigned char>(w[0][1])))
      continue;
    const std::vector<std::string> third = Words(lines[i + 2]);
    if (third.size() < 3) continue;
    Zmatrix_Atom a;
    a.label = w[0];
    for (int k = 0; k < 3; ++k) {
      a.xyz[k] = std::stod(w[2 + k]);
      a.internal[k] = std::stod(third[k]);
    }
    if (!atoms.empty())
      for (int k = 0; k < 3; ++k) a.partners[k] = static_cast<int>(std::lround(std::stod(w[7 + k])));
    atoms.push_back(a);
  }
  return atoms;
}

// The atoms of brennic's Z-matrix form of molecule 1 in its listing.
std::vector<Zmatrix_Atom> Read_Brennic_Zmatrix(const std::string& listing) {
  std::istringstream in(listing.substr(listing.find(" => Molecule 1 in Z-matrix coordinates")));
  std::string line;
  while (std::getline(in, line) && line.find("Torsion-Ang") == std::string::npos) {
  }
  std::vector<Zmatrix_Atom> atoms;
  while (std::getline(in, line)) {
    const std::vector<std::string> w = Words(line);
    if (w.size() < 8) break;
    Zmatrix_Atom a;
    a.label = w[0];
    for (int k = 0; k < 3; ++k) {
      a.internal[k] = std::stod(w[2 + k]);
      a.partners[k] = std::stoi(w[5 + k]);
    }
    atoms.push_back(a);
  }
  return atoms;
}

double Deviation(const std::vector<Zmatrix_Atom>& found) {
  std::vector<Vec> xyz;
  for (const Zmatrix_Atom& a : found) xyz.push_back(a.xyz);
  return e2e::P212121_Deviation(xyz, True_Atoms, Cell);
}

class Torsion_Solution : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarnvale_torsions_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* f : {"tor_x.xyz", "tor_x.xtd", "tor_x_cltr.int", "tor_x_sa.pcr"})
      fs::copy_file(e2e::Examples_Folder() / f, dir_ / f);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The block of tor_x.xtd holds the atoms of tor_x.xyz, and the group of tor_x_sa.pcr is brennic's
// Z-matrix of it: the same partners, distances and angles (to the decimals the control file
// keeps).
TEST_F(Torsion_Solution, TheGroupIsBrennicsZmatrixOfTheXyzMolecule) {
  std::istringstream xyz(e2e::Read(dir_ / "tor_x.xyz"));
  std::vector<std::vector<std::string>> xyz_atoms;
  std::string line;
  std::getline(xyz, line);
  const int count = std::stoi(line);
  std::getline(xyz, line);
  while (std::getline(xyz, line)) xyz_atoms.push_back(Words(line));
  ASSERT_EQ(static_cast<int>(xyz_atoms.size()), count);
  std::istringstream xtd(e2e::Read(dir_ / "tor_x.xtd"));
  int i = 0;
  while (std::getline(xtd, line)) {
    const std::vector<std::string> w = Words(line);
    if (w.size() != 10 || i >= count) continue;
    SCOPED_TRACE(line);
    EXPECT_EQ(w[0], "M" + std::to_string(i + 1));
    EXPECT_EQ(w[1], xyz_atoms[i][0]);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(std::stod(w[2 + k]), std::stod(xyz_atoms[i][1 + k]));
    ++i;
  }
  EXPECT_EQ(i, count);

  ASSERT_EQ(e2e::Run_Program(dir_, {BRENNIC_EXE, "tor_x"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::vector<Zmatrix_Atom> brennic = Read_Brennic_Zmatrix(e2e::Read(dir_ / "tor_x.tpcr"));
  const std::vector<Zmatrix_Atom> group = Read_Group(e2e::Read(dir_ / "tor_x_sa.pcr"));
  ASSERT_EQ(brennic.size(), 10u);
  ASSERT_EQ(group.size(), 10u);
  for (std::size_t a = 1; a < group.size(); ++a) {
    SCOPED_TRACE(group[a].label);
    EXPECT_EQ(group[a].label, brennic[a].label);
    EXPECT_EQ(group[a].partners, brennic[a].partners);
    EXPECT_NEAR(group[a].internal[0], brennic[a].internal[0], 1e-5);
    for (int k = 1; k < 3; ++k) EXPECT_NEAR(group[a].internal[k], brennic[a].internal[k], 6e-4);
  }
}

TEST_F(Torsion_Solution, TheAnnealingFindsTheMoleculeAndItsTorsionsAreTheReversedIupacDihedrals) {
  // An annealing is a random search: from the example's own seed (18) on, fixed seeds are tried
  // until the best configuration lies within 0.2 A of the true molecule.
  const std::string start = e2e::Read(dir_ / "tor_x_sa.pcr");
  ASSERT_EQ(e2e::With_Seed(start, 18), start) << "the example's seed is no longer 18";
  std::string tried;
  std::vector<Zmatrix_Atom> found;
  for (const int seed : {18, 25, 42, 46, 1, 5}) {
    e2e::Write(dir_ / "tor_x_sa.pcr", e2e::With_Seed(start, seed));
    ASSERT_EQ(e2e::Run_Tarncon(dir_, {"tor_x_sa", "tor_x_cltr"}), 0) << e2e::Read(dir_ / "screen.txt");
    found = Read_Group(e2e::Read(dir_ / "tor_x_sa.pcr"));
    ASSERT_EQ(found.size(), 10u) << seed;
    const double deviation = Deviation(found);
    tried += " " + std::to_string(seed) + ": " + std::to_string(deviation) + " A;";
    if (deviation < 0.2) break;
  }
  ASSERT_LT(Deviation(found), 0.2) << "no seed found the molecule:" << tried;

  // The atoms as written, in angstrom, with their partners, measured by numpy: the distance to
  // N1, the angle at N1 towards N2 and the IUPAC dihedral of (atom, N1, N2, N3).
  std::ostringstream rows;
  for (const Zmatrix_Atom& a : found) {
    for (int k = 0; k < 3; ++k) rows << a.xyz[k] * Cell[k] << ' ';
    rows << a.partners[0] << ' ' << a.partners[1] << ' ' << a.partners[2] << '\n';
  }
  e2e::Write(dir_ / "atoms.txt", rows.str());
  const fs::path oracle =
      fs::path(TARNVALE_TEST_DATA) / ".." / ".." / "scripts" / "oracles" / "check_zmatrix_geometry.py";
  ASSERT_EQ(e2e::Run_Program(dir_, {"/usr/bin/python3", oracle.string(), "atoms.txt"}, "measured.txt"), 0)
      << e2e::Read(dir_ / "measured.txt");
  std::istringstream measured(e2e::Read(dir_ / "measured.txt"));
  std::vector<Vec> geometry;
  for (std::string l; std::getline(measured, l);) {
    const std::vector<std::string> w = Words(l);
    ASSERT_EQ(w.size(), 3u) << l;
    geometry.push_back({std::stod(w[0]), std::stod(w[1]), std::stod(w[2])});
  }
  ASSERT_EQ(geometry.size(), found.size());
  // Positions of five decimals in a cell edge of up to 19 A are good to some 1e-4 A.
  for (std::size_t a = 1; a < found.size(); ++a) {
    SCOPED_TRACE(found[a].label);
    EXPECT_NEAR(geometry[a][0], found[a].internal[0], 1e-3);
    if (a >= 2) {
      EXPECT_NEAR(geometry[a][1], found[a].internal[1], 0.05);
    }
    if (a < 3) continue;
    double reversed = found[a].internal[2] + geometry[a][2];
    reversed -= 360.0 * std::round(reversed / 360.0);
    EXPECT_NEAR(reversed, 0.0, 0.1) << "torsion " << found[a].internal[2] << ", dihedral " << geometry[a][2];
  }
  // The free torsions were searched away from the start's 180 to values whose sign matters.
  for (std::size_t a : {8u, 9u}) {
    EXPECT_GT(std::fabs(found[a].internal[2]), 30.0) << found[a].label;
    EXPECT_LT(std::fabs(found[a].internal[2]), 150.0) << found[a].label;
  }
}

// Given KIND 1 (Cartesian) or 2 (cylindrical), the Z-matrix group is refused on the line of its
// KIND, before any search; KIND 3, the other spherical kind, solves it as KIND 0 does.
TEST_F(Torsion_Solution, TheGroupUnderAKindWithoutAnglesIsRefused) {
  const std::string start = e2e::Read(dir_ / "tor_x_sa.pcr");
  const std::string kind_line = "    0.000     1     0\n";
  const std::size_t at = start.find(kind_line);
  ASSERT_NE(at, std::string::npos);
  const int line = static_cast<int>(std::count(start.begin(), start.begin() + static_cast<long>(at), '\n')) + 1;
  for (const int kind : {1, 2}) {
    SCOPED_TRACE(kind);
    std::string pcr = start;
    pcr.replace(at, kind_line.size(), "    0.000     1     " + std::to_string(kind) + "\n");
    e2e::Write(dir_ / "tor_x_sa.pcr", pcr);
    EXPECT_EQ(e2e::Run_Tarncon(dir_, {"tor_x_sa", "tor_x_cltr"}), 1);
    const std::string screen = e2e::Read(dir_ / "screen.txt");
    EXPECT_NE(screen.find(" The Z-matrix group of M1 (P6 4) has KIND " + std::to_string(kind) + ", not 0 or 3"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find(" => Please check your input file at line:" +
                          std::string(7 - std::to_string(line).size(), ' ') + std::to_string(line) + " !"),
              std::string::npos)
        << screen;
    EXPECT_EQ(e2e::Read(dir_ / "tor_x_sa.pcr"), pcr);
    EXPECT_FALSE(fs::exists(dir_ / "tor_x_sa1.so"));
  }
  std::string pcr = start;
  pcr.replace(at, kind_line.size(), "    0.000     1     3\n");
  e2e::Write(dir_ / "tor_x_sa.pcr", pcr);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"tor_x_sa", "tor_x_cltr"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string kind_3 = e2e::Read(dir_ / "tor_x_sa1.so");
  e2e::Write(dir_ / "tor_x_sa.pcr", start);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"tor_x_sa", "tor_x_cltr"}), 0) << e2e::Read(dir_ / "screen.txt");
  EXPECT_EQ(Read_Group(kind_3).size(), 10u);
  const std::vector<Zmatrix_Atom> a = Read_Group(kind_3), b = Read_Group(e2e::Read(dir_ / "tor_x_sa1.so"));
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(a[i].xyz[k], b[i].xyz[k]) << a[i].label;
}

}  // namespace
