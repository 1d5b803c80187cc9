// Atoms of the unit cell: expansion compared with gemmi's operators, orbits and their listing,
// and the merging of density peaks with atoms.
#include <gemmi/symmetry.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "../../common/unit_lines.h"
#include "atoms/atoms_in_cell.h"
#include "metrics/cell.h"
#include "spacegroups/set_spacegroup.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::atoms;
using spacegroups::Spg_Type;

namespace {

Spg_Type Group(const std::string& symbol) {
  Spg_Type g;
  spacegroups::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(spacegroups::Symmetry_Error_Flag) << symbol << ": " << spacegroups::Symmetry_Error_Text;
  return g;
}

Atom_List_Type One_Atom(const std::string& label, const Vec3f& x, float occ = 1.0f) {
  Atom_List_Type list;
  Allocate_Atom_List(1, list);
  list.Atom[0].Label = label;
  list.Atom[0].X = x;
  list.Atom[0].Occ = occ;
  list.Atom[0].Mult = 7;
  return list;
}

bool Same_Modulo_One(const Vec3f& a, const std::array<double, 3>& b, double tol) {
  for (int i = 0; i < 3; ++i) {
    const double d = a[i] - b[i];
    if (std::fabs(d - std::round(d)) > tol) return false;
  }
  return true;
}

// The distinct positions of the orbit of x under gemmi's operators of the Hall symbol, modulo
// integer translations (every centring copy is an operator of the group).
std::vector<std::array<double, 3>> Gemmi_Orbit(const std::string& hall, const Vec3f& x) {
  const gemmi::GroupOps ops = gemmi::symops_from_hall(hall.c_str());
  std::vector<std::array<double, 3>> orbit;
  for (const gemmi::Op& op : ops) {
    std::array<double, 3> y = op.apply_to_xyz({x[0], x[1], x[2]});
    for (double& c : y) c -= std::floor(c);
    bool known = false;
    for (const auto& q : orbit) {
      bool same = true;
      for (int i = 0; i < 3; ++i) {
        const double d = y[i] - q[i];
        same = same && std::fabs(d - std::round(d)) < 1e-4;
      }
      known = known || same;
    }
    if (!known) orbit.push_back(y);
  }
  return orbit;
}

metrics::Cell_Type Cell(const Vec3f& lengths, const Vec3f& angles) {
  metrics::Cell_Type cell;
  metrics::Set_Cell_From_Parameters(lengths, angles, cell);
  return cell;
}

}  // namespace

// Special and general positions in groups of every crystal family and centring, and points on
// or just inside the cell faces: count and positions agree with gemmi's orbits.
TEST(AtomsInCell, ExpansionAgreesWithGemmi) {
  struct Case {
    std::string symbol;
    Vec3f x;
    int count;  // positions in the conventional cell
  };
  const std::vector<Case> cases = {
      {"P 1", {0.1f, 0.2f, 0.3f}, 1},
      {"P -1", {0.0f, 0.0f, 0.0f}, 1},
      {"P -1", {0.999998f, 0.5f, 0.0f}, 1},  // the image 0.000002 is the atom across the face
      {"P -1", {0.12f, 0.34f, 0.56f}, 2},
      {"P 21/c", {0.0f, 0.0f, 0.0f}, 2},
      {"P 21/c", {0.21f, 0.13f, 0.37f}, 4},
      {"C 2/c", {0.0f, 0.3f, 0.25f}, 4},
      {"C 2/c", {0.25f, 0.25f, 0.0f}, 4},
      {"P n n n:1", {0.25f, 0.25f, 0.25f}, 4},
      {"P n n n:1", {0.11f, 0.22f, 0.33f}, 8},
      {"F d d d", {0.125f, 0.125f, 0.125f}, 8},
      {"I 41/a m d", {0.0f, 0.75f, 0.125f}, 4},
      {"I 41/a m d", {0.0f, 0.0f, 0.0f}, 8},
      {"I 41/a m d", {0.0f, 0.25f, 0.1f}, 8},
      {"P 3", {1.0f / 3, 2.0f / 3, 0.1f}, 1},
      {"P 63/m m c", {1.0f / 3, 2.0f / 3, 0.25f}, 2},
      {"P 63/m m c", {0.17f, 0.34f, 0.25f}, 6},
      {"P 63/m m c", {0.1f, 0.27f, 0.41f}, 24},
      {"R -3 m", {0.0f, 0.0f, 0.3f}, 6},
      {"R -3 m", {0.5f, 0.0f, 0.0f}, 9},
      {"R -3 m", {0.1f, 0.3f, 0.2f}, 36},
      {"P m -3 m", {0.5f, 0.5f, 0.5f}, 1},
      {"F m -3 m", {0.0f, 0.0f, 0.0f}, 4},
      {"F m -3 m", {1.0f, 1.0f, 0.0f}, 4},
      {"F m -3 m", {0.25f, 0.25f, 0.25f}, 8},
      {"F m -3 m", {0.23f, 0.0f, 0.0f}, 24},
      {"F m -3 m", {0.05f, 0.12f, 0.31f}, 192},
      {"I a -3 d", {0.125f, 0.0f, 0.25f}, 24},
      {"I a -3 d", {0.1f, 0.2f, 0.3f}, 96},
      {"F d -3 m", {0.125f, 0.125f, 0.125f}, 8},
      {"F d -3 m", {0.0f, 0.0f, 0.0f}, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol + " at " + std::to_string(c.x[0]) + " " + std::to_string(c.x[1]) + " " +
                 std::to_string(c.x[2]));
    const Spg_Type g = Group(c.symbol);
    const auto oracle = Gemmi_Orbit(g.Hall_Symbol, c.x);
    ASSERT_EQ(static_cast<int>(oracle.size()), c.count) << "the table's own count";
    Atom_List_Type cell_list;
    Expand_Atom_List_To_Cell(g, One_Atom("Fe1", c.x), cell_list, true);
    ASSERT_EQ(cell_list.Natoms, c.count);
    for (const Atom_Type& a : cell_list.Atom) {
      bool found = false;
      for (const auto& q : oracle) found = found || Same_Modulo_One(a.X, q, 1e-4);
      EXPECT_TRUE(found) << a.Label;
      for (float v : a.X) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
      }
    }
    // The primitive set gives the conventional count over the centrings; in P n n n:1 the
    // inversion centre lies off the origin and its products belong to the set as well.
    Expand_Atom_List_To_Cell(g, One_Atom("Fe1", c.x), cell_list, false);
    EXPECT_EQ(cell_list.Natoms * g.Num_Centrings, c.count);
  }
}

TEST(AtomsInCell, CentreAwayFromTheOrigin) {
  const Spg_Type g = Group("P n n n:1");
  ASSERT_EQ(g.Centre_Code, 0);
  Atom_List_Type cell_list;
  Expand_Atom_List_To_Cell(g, One_Atom("S", {0.11f, 0.22f, 0.33f}), cell_list, false);
  EXPECT_EQ(cell_list.Natoms, 8);
}

TEST(AtomsInCell, LabelsOccupanciesAndInactiveAtoms) {
  const Spg_Type g = Group("P 21/c");
  Atom_List_Type list;
  Allocate_Atom_List(3, list);
  list.Atom[0].Label = "Fe1";
  list.Atom[0].X = {0.21f, 1.13f, -0.37f};
  list.Atom[0].Occ = 0.5f;
  list.Atom[0].Mult = 4;
  list.Atom[1].Label = "O9";
  list.Atom[1].Active = false;
  list.Atom[2].Label = "Na";
  list.Atom[2].X = {0.0f, 0.0f, 0.0f};
  list.Atom[2].Occ = 0.25f;
  list.Atom[2].Mult = 2;
  Atom_List_Type cell_list;
  Expand_Atom_List_To_Cell(g, list, cell_list, true);
  ASSERT_EQ(cell_list.Natoms, 6) << "four Fe, no inactive O, two Na";
  const std::vector<std::string> labels = {"Fe1", "Fe1_2", "Fe1_3", "Fe1_4", "Na", "Na_2"};
  for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(cell_list.Atom[i].Label, labels[i]);
  EXPECT_EQ(cell_list.Atom[0].Mult, 4) << "the source keeps its multiplicity";
  EXPECT_EQ(cell_list.Atom[1].Mult, 1);
  EXPECT_NEAR(cell_list.Atom[0].X[1], 0.13f, 1e-6f) << "the source position is reduced to the cell";
  EXPECT_FLOAT_EQ(cell_list.Atom[3].Occ, 0.5f);
  // The inversion maps the origin onto itself and the glide maps the screw image (0,1/2,1/2)
  // onto itself again: each such operator adds the source occupancy.
  EXPECT_FLOAT_EQ(cell_list.Atom[4].Occ, 0.5f);
  EXPECT_FLOAT_EQ(cell_list.Atom[5].Occ, 0.5f);
  // An atom at the origin of P -1 keeps one record and doubles its occupancy.
  Expand_Atom_List_To_Cell(Group("P -1"), One_Atom("Cu", {0, 0, 0}, 0.5f), cell_list, false);
  ASSERT_EQ(cell_list.Natoms, 1);
  EXPECT_FLOAT_EQ(cell_list.Atom[0].Occ, 1.0f);
  // Labels are cut to 20 characters.
  Expand_Atom_List_To_Cell(g, One_Atom("ABCDEFGHIJKLMNOPQRS", {0.1f, 0.2f, 0.3f}), cell_list, true);
  EXPECT_EQ(cell_list.Atom[1].Label, "ABCDEFGHIJKLMNOPQRS_");
}

TEST(AtomsInCell, OrbitsAndTheirListing) {
  const Spg_Type g = Group("P -1");
  const metrics::Cell_Type cell = Cell({5, 6, 7}, {90, 90, 90});
  Atom_List_Type list;
  Allocate_Atom_List(2, list);
  list.Atom[0].Label = "Mn1";
  list.Atom[0].Chem = "Mn";
  list.Atom[0].X = {0.9999f, 0.0f, 0.5f};  // its image 0.0001 lies across the face: one position
  list.Atom[1].Label = "O1";
  list.Atom[1].Chem = "O";
  list.Atom[1].Active = false;
  list.Atom[1].X = {0.1f, 0.2f, 1.3f};  // reduced to (0.1, 0.2, 0.3)
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_atoms_in_cell");
  namespace qs = quellix::system;
  qs::Open_Unit(83, path, {qs::File_Status::Replace, qs::File_Action::Write});
  std::vector<Orbit_Type> orbits(5);
  Write_Atoms_In_Cell(g, cell, list, orbits, 83);
  qs::Close_Unit(83);
  ASSERT_EQ(orbits.size(), 2u);
  EXPECT_EQ(orbits[0].Mult, 1);
  EXPECT_EQ(orbits[0].Chem, "Mn");
  ASSERT_EQ(orbits[1].Mult, 2) << "inactive atoms are listed too";
  EXPECT_EQ(orbits[1].Names[1], "O1_2");
  EXPECT_NEAR(orbits[1].Positions[0][2], 0.3f, 1e-6f);
  EXPECT_NEAR(orbits[1].Positions[1][0], 0.9f, 1e-6f);
  const std::vector<std::string> lines = quellix::testing_support::Read_Unit_Lines(path, 83);
  auto pad = [](std::string s, std::size_t n) { return s.append(n - s.size(), ' '); };
  const std::string columns =
      "                                    x         y         z          Xc        Yc        Zc";
  const std::vector<std::string> expected = {
      "",
      "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ",
      "     =============================================== ",
      "",
      "",
      " => Equivalent positions of atom: " + pad("Mn1", 20),
      columns,
      "       " + pad("Mn1_1", 20) + "     0.99990   0.00000   0.50000     4.99950   0.00000   3.50000",
      "",
      " => Equivalent positions of atom: " + pad("O1", 20),
      columns,
      "       " + pad("O1_1", 20) + "     0.10000   0.20000   0.30000     0.50000   1.20000   2.10000",
      "       " + pad("O1_2", 20) + "     0.90000   0.80000   0.70000     4.50000   4.80000   4.90000",
      "",
  };
  EXPECT_EQ(lines, expected);
  // Without a unit nothing is written and the orbits are the same.
  list.Atom[1].X = {0.05f, 0.12f, 0.31f};
  Write_Atoms_In_Cell(Group("F m -3 m"), cell, list, orbits);
  EXPECT_EQ(orbits[0].Mult, 4) << "(1,0,1/2): the images at 0.0001 and 0.9999 are one position";
  EXPECT_EQ(orbits[1].Mult, 192);
}

TEST(AtomsInCell, PeaksMergedWithAtoms) {
  const metrics::Cell_Type cell = Cell({10, 10, 10}, {90, 90, 90});
  const Spg_Type p1 = Group("P 1");
  Atom_List_Type empty;
  Atom_List_Type merged;
  const std::vector<Peak_Type> three = {{0.1f, 0.1f, 0.1f, 5}, {0.2f, 0.3f, 0.4f, 3}, {0.5f, 0.5f, 0.5f, 1}};
  Merge_Peaks_With_Atoms(cell, empty, 3, three, Group("P m -3 m"), merged);
  ASSERT_EQ(merged.Natoms, 3);
  EXPECT_EQ(merged.Atom[1].Label, "Pk_2");
  EXPECT_EQ(merged.Atom[1].Chem, "**");
  EXPECT_FLOAT_EQ(merged.Atom[1].Occ, 3.0f);
  EXPECT_EQ(merged.Atom[0].Mult, 8) << "x,x,x of P m -3 m";
  EXPECT_EQ(merged.Atom[2].Mult, 1);

  // A peak 0.2 angstrom from an atom across a cell face matches it; a peak near a centring image
  // of an atom matches through the centring operators.
  Atom_List_Type atoms;
  Allocate_Atom_List(3, atoms);
  atoms.Atom[0].Label = "A";
  atoms.Atom[0].X = {0.995f, 0.5f, 0.5f};
  atoms.Atom[1].Label = "B";
  atoms.Atom[1].Chem = "Fe";
  atoms.Atom[1].X = {0.3f, 0.3f, 0.3f};
  atoms.Atom[2].Label = "C";
  atoms.Atom[2].X = {0.1f, 0.2f, 0.0f};
  const std::vector<Peak_Type> peaks = {{0.005f, 0.5f, 0.5f, 9}, {0.7f, 0.7f, 0.7f, 8}, {0.61f, 0.7f, 0.5f, 2}};
  Merge_Peaks_With_Atoms(cell, atoms, 3, peaks, p1, merged);
  ASSERT_EQ(merged.Natoms, 5);
  EXPECT_EQ(merged.Atom[0].Label, "A");
  EXPECT_EQ(merged.Atom[0].Chem, " 1");
  EXPECT_EQ(merged.Atom[1].Label, "B");
  EXPECT_EQ(merged.Atom[1].Chem, "Fe") << "no peak within 0.25 of B in P 1";
  EXPECT_EQ(merged.Atom[3].Label, "Pk_4");
  EXPECT_FLOAT_EQ(merged.Atom[3].Occ, 8.0f);
  EXPECT_EQ(merged.Atom[4].Label, "Pk_5");
  Merge_Peaks_With_Atoms(cell, atoms, 3, peaks, Group("I m m m"), merged);
  ASSERT_EQ(merged.Natoms, 3) << "the inversion brings peak 2 onto B, the body centring peak 3 near C";
  EXPECT_EQ(merged.Atom[1].Label, "B");
  EXPECT_EQ(merged.Atom[1].Chem, " 2");
  EXPECT_EQ(merged.Atom[2].Label, "C");
  EXPECT_EQ(merged.Atom[2].Chem, " 3");
  // Two peaks near one atom: the later one is its match, the earlier becomes a pseudo-atom; a
  // count beyond the peaks given is limited to them.
  const std::vector<Peak_Type> near = {{0.3f, 0.3f, 0.31f, 4}, {0.3f, 0.31f, 0.3f, 6}};
  Merge_Peaks_With_Atoms(cell, One_Atom("B", {0.3f, 0.3f, 0.3f}), 9, near, p1, merged);
  ASSERT_EQ(merged.Natoms, 2);
  EXPECT_EQ(merged.Atom[0].Chem, " 2");
  EXPECT_EQ(merged.Atom[1].Label, "Pk_2");
  EXPECT_FLOAT_EQ(merged.Atom[1].Occ, 4.0f);
}

TEST(AtomsInCell, PeakNumbersBeyondTwoDigits) {
  const metrics::Cell_Type cell = Cell({10, 10, 10}, {90, 90, 90});
  std::vector<Peak_Type> peaks;
  for (int j = 0; j < 120; ++j) peaks.push_back({0.001f * static_cast<float>(j), 0.9f, 0.9f, 1.0f});
  peaks[104] = {0.4f, 0.4f, 0.4f, 7.0f};
  Atom_List_Type merged;
  Merge_Peaks_With_Atoms(cell, One_Atom("X", {0.41f, 0.4f, 0.4f}), 120, peaks, Group("P 1"), merged);
  ASSERT_EQ(merged.Natoms, 120);
  EXPECT_EQ(merged.Atom[0].Chem, "**") << "matched by peak 105";
  EXPECT_EQ(merged.Atom[119].Label, "Pk_120");
}
