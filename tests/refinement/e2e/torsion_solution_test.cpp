// A molecule with free torsions solved from a cluster file through the Z-matrix route of the
// guide, on the shipped example of 4-chlorophenetole in P 21 21 21 (docs/examples/tor_x_*, made
// independently by scripts/examples/make_torsion_example.py): brennic turns the molecule of the
// .xyz (as the block of tor_x.xtd) into the Z-matrix that is the group of tor_x_sa.pcr; the
// annealing of the group's origin, its angles and its two torsions against the clusters finds the
// molecule; the torsions the program writes are the IUPAC dihedrals of the atoms it writes with
// the sign reversed (measured by numpy), also over the range 0 to 360; a torsion means its angle
// modulo 360, in tarncon's group and brennic's Z-matrix alike, given, refined across 180 or held
// by limits; and the group under a KIND that holds no angles is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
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
  std::string label, species;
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
    a.species = w[1];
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

// The atoms of brennic's Cartesian form of molecule 1 in its listing (angstrom), with their
// partners.
std::vector<Zmatrix_Atom> Read_Brennic_Cartesian(const std::string& listing) {
  std::istringstream in(listing.substr(listing.find(" => Molecule 1 in Cartesian coordinates")));
  std::string line;
  while (std::getline(in, line) && line.find("XC") == std::string::npos) {
  }
  std::vector<Zmatrix_Atom> atoms;
  while (std::getline(in, line)) {
    const std::vector<std::string> w = Words(line);
    if (w.size() < 8) break;
    Zmatrix_Atom a;
    a.label = w[0];
    for (int k = 0; k < 3; ++k) {
      a.xyz[k] = std::stod(w[2 + k]);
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

// Per atom, numpy's distance to N1, angle at N1 towards N2 and IUPAC dihedral of (atom, N1, N2,
// N3), of Cartesian positions (angstrom) with the partners of the atoms.
std::vector<Vec> Measured_Geometry(const fs::path& dir, const std::vector<Vec>& xyz,
                                   const std::vector<Zmatrix_Atom>& atoms) {
  std::ostringstream rows;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    for (int k = 0; k < 3; ++k) rows << xyz[i][k] << ' ';
    rows << atoms[i].partners[0] << ' ' << atoms[i].partners[1] << ' ' << atoms[i].partners[2] << '\n';
  }
  e2e::Write(dir / "atoms.txt", rows.str());
  const fs::path oracle =
      fs::path(TARNVALE_TEST_DATA) / ".." / ".." / "scripts" / "oracles" / "check_zmatrix_geometry.py";
  EXPECT_EQ(e2e::Run_Program(dir, {"/usr/bin/python3", oracle.string(), "atoms.txt"}, "measured.txt"), 0)
      << e2e::Read(dir / "measured.txt");
  std::istringstream measured(e2e::Read(dir / "measured.txt"));
  std::vector<Vec> geometry;
  for (std::string l; std::getline(measured, l);) {
    const std::vector<std::string> w = Words(l);
    EXPECT_EQ(w.size(), 3u) << l;
    if (w.size() == 3) geometry.push_back({std::stod(w[0]), std::stod(w[1]), std::stod(w[2])});
  }
  EXPECT_EQ(geometry.size(), atoms.size());
  return geometry;
}

// The Cartesian positions (angstrom) of atoms given in fractions of the example's cell.
std::vector<Vec> In_Angstrom(const std::vector<Zmatrix_Atom>& atoms) {
  std::vector<Vec> xyz;
  for (const Zmatrix_Atom& a : atoms) xyz.push_back({a.xyz[0] * Cell[0], a.xyz[1] * Cell[1], a.xyz[2] * Cell[2]});
  return xyz;
}

// Every torsion of the group written is the IUPAC dihedral of the atoms written with the sign
// reversed, modulo 360, and the distances and angles are the group's (the atoms' positions are
// written to five decimals of the cell edges, some 1e-4 A).
void Expect_Group_Geometry(const fs::path& dir, const std::vector<Zmatrix_Atom>& group) {
  const std::vector<Vec> geometry = Measured_Geometry(dir, In_Angstrom(group), group);
  ASSERT_EQ(geometry.size(), group.size());
  for (std::size_t a = 1; a < group.size(); ++a) {
    SCOPED_TRACE(group[a].label);
    EXPECT_NEAR(geometry[a][0], group[a].internal[0], 1e-3);
    if (a >= 2) {
      EXPECT_NEAR(geometry[a][1], group[a].internal[1], 0.05);
    }
    if (a < 3) continue;
    double reversed = group[a].internal[2] + geometry[a][2];
    reversed -= 360.0 * std::round(reversed / 360.0);
    EXPECT_NEAR(reversed, 0.0, 0.1) << "torsion " << group[a].internal[2] << ", dihedral " << geometry[a][2];
  }
}

// Replaces line `offset` after the first line of atom `label` (0 its first line) in a control text.
void Set_Atom_Line(std::string& pcr, const std::string& label, int offset, const std::string& line) {
  std::size_t at = pcr.find("\n" + label + " ");
  ASSERT_NE(at, std::string::npos) << label;
  ++at;
  for (int i = 0; i < offset; ++i) at = pcr.find('\n', at) + 1;
  pcr.replace(at, pcr.find('\n', at) - at, line);
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// The example's group at the place and orientation of the crystal (the script's true values),
// for least-squares cycles on the clusters (Cry 1, NCY cycles, the scale of the clusters), with
// the torsions of M8 (Cl, 180 in the crystal), M9 and M10 as given.
std::string True_Model(const std::string& example, int cycles, const std::string& m8, const std::string& m9,
                       const std::string& m10) {
  std::string pcr = example;
  Replace(pcr, "   8   3   0   0   0   0\n", "   8   1   0   0   0   0\n");
  Replace(pcr, "\n  1  0.05  1.00",
          "\n" + std::string(cycles < 10 ? "  " : " ") + std::to_string(cycles) + "  0.05  1.00");
  Replace(pcr, "4.00000   90.000    0.000  0", "4.00000   33.500   13.500  0");
  Replace(pcr, "0.25000  0.25000  0.25000    0.000", "0.45700  0.19900  0.10600  179.500");
  Replace(pcr, "  1.00000   0.00000   0.00000   0.00000   0.00000   0.00000    1",
          "  0.00097   0.00000   0.00000   0.00000   0.00000   0.00000    1");
  Set_Atom_Line(pcr, "M8", 2, "      1.74000  120.000  " + m8);
  Set_Atom_Line(pcr, "M9", 2, "      1.43000  118.000  " + m9);
  Set_Atom_Line(pcr, "M10", 2, "      1.50999  108.000  " + m10);
  return pcr;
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
  // No torsion of this order turns atoms on both sides of its bond.
  EXPECT_EQ(e2e::Read(dir_ / "tor_x.tpcr").find("Warning: the torsion"), std::string::npos);
}

// An annealing is a random search: fixed seeds are tried in turn until the best configuration of
// the control text lies within 0.2 A of the true molecule; the group of the rewritten control
// file (empty when no seed found it), the seeds tried and their deviations in `tried`.
std::vector<Zmatrix_Atom> Anneal_Until_Found(const fs::path& dir, const std::string& start,
                                             const std::vector<int>& seeds, std::string& tried) {
  for (const int seed : seeds) {
    e2e::Write(dir / "tor_x_sa.pcr", e2e::With_Seed(start, seed));
    EXPECT_EQ(e2e::Run_Tarncon(dir, {"tor_x_sa", "tor_x_cltr"}), 0) << e2e::Read(dir / "screen.txt");
    const std::vector<Zmatrix_Atom> found = Read_Group(e2e::Read(dir / "tor_x_sa.pcr"));
    if (found.size() != 10u) return {};
    const double deviation = Deviation(found);
    tried += " " + std::to_string(seed) + ": " + std::to_string(deviation) + " A;";
    if (deviation < 0.2) return found;
  }
  return {};
}

TEST_F(Torsion_Solution, TheAnnealingFindsTheMoleculeAndItsTorsionsAreTheReversedIupacDihedrals) {
  // From the example's own seed (18) on.
  const std::string start = e2e::Read(dir_ / "tor_x_sa.pcr");
  ASSERT_EQ(e2e::With_Seed(start, 18), start) << "the example's seed is no longer 18";
  std::string tried;
  const std::vector<Zmatrix_Atom> found = Anneal_Until_Found(dir_, start, {18, 25, 42, 46, 1, 5}, tried);
  ASSERT_EQ(found.size(), 10u) << "no seed found the molecule:" << tried;

  // The atoms as written, in angstrom, with their partners, measured by numpy: the distance to
  // N1, the angle at N1 towards N2 and the IUPAC dihedral of (atom, N1, N2, N3).
  Expect_Group_Geometry(dir_, found);
  // The free torsions were searched away from the start's 180 to values whose sign matters.
  for (std::size_t a : {8u, 9u}) {
    EXPECT_GT(std::fabs(found[a].internal[2]), 30.0) << found[a].label;
    EXPECT_LT(std::fabs(found[a].internal[2]), 150.0) << found[a].label;
  }
  // The best configurations name every parameter whole, the torsions of M9 and M10 apart, on
  // the screen and in the annealing's records.
  const std::string screen = e2e::Read(dir_ / "screen.txt");
  EXPECT_NE(screen.find(" =>    X_RGB_M1 Y_RGB_M1 Z_RGB_M1 ThRGB_M1 PhRGB_M1 ChRGB_M1 PhiIn_M9 PhiIn_M10\n"
                        " =>           1        2        3        4        5        6        7         8\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("PhiIn_M1 "), std::string::npos) << screen;
  EXPECT_NE(e2e::Read(dir_ / "tor_x_sa.cfg").find("  PhiIn_M9  PhiIn_M10\n"), std::string::npos);
  // The set-up lists the limits and step of every angle of the group in degrees, as the limits
  // lines of the control file give them (the annealing takes them in radians).
  const std::string listing = e2e::Read(dir_ / "tor_x_sa.out");
  std::istringstream limits(start.substr(start.find("! Limits for selected parameters")));
  std::string line;
  std::getline(limits, line);
  int angles = 0;
  while (std::getline(limits, line) && !line.starts_with("!")) {
    const std::vector<std::string> w = Words(line);
    ASSERT_EQ(w.size(), 6u) << line;
    const std::string& name = w[5];
    if (!name.starts_with("PhiIn") && !name.starts_with("ThRGB") && !name.starts_with("PhRGB") &&
        !name.starts_with("ChRGB"))
      continue;
    char values[64];
    std::snprintf(values, sizeof values, "%10.4f%10.4f%10.4f", std::stod(w[1]), std::stod(w[2]), std::stod(w[3]));
    EXPECT_NE(listing.find("\n               Limits and step for Simulated Annealing: " + name + values + "\n"),
              std::string::npos)
        << line;
    ++angles;
  }
  EXPECT_EQ(angles, 5);
}

// Torsions searched over 0 to 360 (the range of the pages' angles) reach every conformation: the
// annealing finds the molecule with torsions beyond 180, and the atoms it writes are those of
// the torsions it writes, modulo 360 (built from the sign of the torsion, a torsion beyond 180
// was its mirror image, and half of the conformations were out of reach).
TEST_F(Torsion_Solution, AnAnnealingOfTorsionsOverZeroTo360FindsTheMolecule) {
  std::string start = e2e::Read(dir_ / "tor_x_sa.pcr");
  for (const char* name : {"PhiIn_M9", "PhiIn_M10"})
    Replace(start, "   -180.0000    180.0000     20.0000   1  " + std::string(name),
            "      0.0000    360.0000     20.0000   1  " + std::string(name));
  std::string tried;
  const std::vector<Zmatrix_Atom> found = Anneal_Until_Found(dir_, start, {25, 42, 5, 18, 46}, tried);
  ASSERT_EQ(found.size(), 10u) << "no seed found the molecule:" << tried;
  Expect_Group_Geometry(dir_, found);
  bool beyond_180 = false;
  for (std::size_t a : {8u, 9u}) {
    EXPECT_GE(found[a].internal[2], 0.0) << found[a].label;
    EXPECT_LE(found[a].internal[2], 360.0) << found[a].label;
    beyond_180 = beyond_180 || found[a].internal[2] > 180.0;
  }
  EXPECT_TRUE(beyond_180) << found[8].internal[2] << " " << found[9].internal[2];
}

// A torsion means its angle modulo 360: the group with its torsions given as t, t + 360 and
// t - 360 is built as one molecule, the crystal's (its atoms as written, and their dihedrals by
// numpy), and brennic builds the same molecule from the same Z-matrix.
TEST_F(Torsion_Solution, TorsionsATurnApartBuildOneMoleculeInBothPrograms) {
  const std::string example = e2e::Read(dir_ / "tor_x_sa.pcr");
  struct Case {
    std::string m9, m10;
  };
  std::vector<std::vector<Zmatrix_Atom>> groups;
  for (const Case& c : {Case{"-68.000", "103.000"}, Case{"292.000", "-257.000"}, Case{"-428.000", "463.000"}}) {
    SCOPED_TRACE(c.m9 + " " + c.m10);
    e2e::Write(dir_ / "tor_x_calc.pcr", True_Model(example, 0, "180.000", c.m9, c.m10));
    ASSERT_EQ(e2e::Run_Tarncon(dir_, {"tor_x_calc", "tor_x_cltr"}), 0) << e2e::Read(dir_ / "screen.txt");
    groups.push_back(Read_Group(e2e::Read(dir_ / "tor_x_calc.pcr")));
    ASSERT_EQ(groups.back().size(), 10u);
    EXPECT_EQ(groups.back()[8].internal[2], std::stod(c.m9));
    Expect_Group_Geometry(dir_, groups.back());
    for (std::size_t a = 0; a < 10; ++a)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(groups.back()[a].xyz[k], groups[0][a].xyz[k], 2e-5) << a;
  }
  EXPECT_LT(Deviation(groups[0]), 0.005);

  // brennic on the Z-matrix of the group with the torsions a turn away: every atom at the
  // distance, angle and dihedral of tarncon's.
  std::string xtd = "TITLE The group of tor_x_sa.pcr\nCELL 5.92 7.61 19.35 90 90 90\nSPGR P 21 21 21\nMOLE 10 Tor Z\n";
  for (const Zmatrix_Atom& a : groups[1]) {
    std::ostringstream row;
    row << a.label << ' ' << a.species << ' ' << a.internal[0] << ' ' << a.internal[1] << ' ' << a.internal[2] << ' '
        << a.partners[0] << ' ' << a.partners[1] << ' ' << a.partners[2] << " 3.0 1.0\n";
    xtd += row.str();
  }
  e2e::Write(dir_ / "tor_z.xtd", xtd);
  ASSERT_EQ(e2e::Run_Program(dir_, {BRENNIC_EXE, "tor_z"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::vector<Zmatrix_Atom> cartesian = Read_Brennic_Cartesian(e2e::Read(dir_ / "tor_z.tpcr"));
  ASSERT_EQ(cartesian.size(), 10u);
  std::vector<Vec> xyz;
  for (const Zmatrix_Atom& a : cartesian) xyz.push_back(a.xyz);
  const std::vector<Vec> by_brennic = Measured_Geometry(dir_, xyz, groups[1]);
  const std::vector<Vec> by_tarncon = Measured_Geometry(dir_, In_Angstrom(groups[1]), groups[1]);
  ASSERT_EQ(by_brennic.size(), 10u);
  ASSERT_EQ(by_tarncon.size(), 10u);
  for (std::size_t a = 1; a < 10; ++a) {
    SCOPED_TRACE(groups[1][a].label);
    EXPECT_NEAR(by_brennic[a][0], by_tarncon[a][0], 1e-3);
    EXPECT_NEAR(by_brennic[a][1], by_tarncon[a][1], 0.05);
    double turn = by_brennic[a][2] - by_tarncon[a][2];
    turn -= 360.0 * std::round(turn / 360.0);
    EXPECT_NEAR(turn, 0.0, 0.1) << by_brennic[a][2] << " " << by_tarncon[a][2];
  }
}

// A least-squares torsion turns across 180 as any other angle: the Cl's torsion (180 in the
// crystal) started at 185 converges as one started at -175, to the same atoms; so does one
// started at -175 under limits from 170 to 190 (the equivalent 185 within them), and the torsion
// of M9 under limits from 0 to 360 (its -68 is 292 there). Built from the sign of the torsion,
// the start at 185 was the mirror image of the start at -175, and limits in degrees were taken
// for radians.
TEST_F(Torsion_Solution, ALeastSquaresTorsionTurnsAcross180AndItsLimitsTakeItModulo360) {
  std::string example = e2e::Read(dir_ / "tor_x_sa.pcr");
  // The Cl's torsion refined as parameter 9, and the scale as parameter 10.
  Replace(example, "      8    !Number of refined parameters", "     10    !Number of refined parameters");
  Replace(example, "  1.00000   0.00000   0.00000   0.00000   0.00000   0.00000    1\n     0.00",
          "  1.00000   0.00000   0.00000   0.00000   0.00000   0.00000    1\n   101.00");
  Set_Atom_Line(example, "M8", 3, "         0.00     0.00    91.00");
  struct Case {
    const char* what;
    std::string m8;
    std::string limits_from, limits_to;  // replaced in the limits lines
    double low, high;                    // where the torsion named by the limits ends
    int atom;
  };
  const std::string m9_limits = "   7   -180.0000    180.0000     20.0000   1  PhiIn_M9";
  const std::string m10_limits = "   8   -180.0000    180.0000     20.0000   1  PhiIn_M10";
  const std::vector<Case> cases = {
      {"start 185", "185.000", m9_limits, m9_limits, -180, 180, 8},
      {"start -175", "-175.000", m9_limits, m9_limits, -180, 180, 8},
      {"start -175 within 170..190", "-175.000", m10_limits,
       m10_limits + "\n   9    170.0000    190.0000     20.0000   1  PhiIn_M8", 170, 190, 7},
      {"M9 within 0..360", "-175.000", m9_limits, "   7      0.0000    360.0000     20.0000   1  PhiIn_M9", 0, 360, 8},
  };
  std::vector<std::vector<Zmatrix_Atom>> groups;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string pcr = True_Model(example, 15, c.m8, "-68.000", "103.000");
    Replace(pcr, c.limits_from, c.limits_to);
    if (c.limits_to.find("PhiIn_M8") != std::string::npos)
      Replace(pcr, "   8   1   0   0   0   0\n", "   9   1   0   0   0   0\n");
    e2e::Write(dir_ / "tor_x_lsq.pcr", pcr);
    ASSERT_EQ(e2e::Run_Tarncon(dir_, {"tor_x_lsq", "tor_x_cltr"}), 0) << e2e::Read(dir_ / "screen.txt");
    const std::string screen = e2e::Read(dir_ / "screen.txt");
    EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
    EXPECT_FALSE(fs::exists(dir_ / "tor_x_lsq.new"));
    groups.push_back(Read_Group(e2e::Read(dir_ / "tor_x_lsq.pcr")));
    ASSERT_EQ(groups.back().size(), 10u);
    const double torsion = groups.back()[static_cast<std::size_t>(c.atom)].internal[2];
    EXPECT_GE(torsion, c.low);
    EXPECT_LE(torsion, c.high);
    double cl = groups.back()[7].internal[2] - 180.0;
    cl -= 360.0 * std::round(cl / 360.0);
    EXPECT_LT(std::fabs(cl), 1.0) << groups.back()[7].internal[2];
    EXPECT_LT(Deviation(groups.back()), 0.05);
    for (std::size_t a = 0; a < 10; ++a)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(groups.back()[a].xyz[k], groups[0][a].xyz[k], 3e-5) << a;
    fs::remove(dir_ / "tor_x_lsq.new");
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
