// Listings of molecules and free atoms: lines, columns and what is left out.
#include <gtest/gtest.h>

#include "../../common/temp_path.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "metrics/cell_io.h"
#include "molecules/molecule_reports.h"
#include "settings/group_reports.h"
#include "spacegroups/set_spacegroup.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::molecules;
namespace qs = quellix::system;

namespace {

// One unit number serves both the writing and the reading back. Its address is what the report
// routines receive, since they take a pointer. A Listing call made inside another one's callback
// would reopen the unit while it is still in use.
constexpr int Unit = 84;

// Captures what a report routine prints: the callback writes to a temporary file, then the same
// path is reopened for reading and returned record by record. The unit has to be closed in
// between, as it changes from writing to reading.
std::vector<std::string> Listing(const std::function<void(const int*)>& write) {
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_molecule_report");
  qs::Open_Unit(Unit, path, {qs::File_Status::Replace, qs::File_Action::Write});
  write(&Unit);
  qs::Close_Unit(Unit);
  qs::Open_Unit(Unit, path, {qs::File_Status::Old, qs::File_Action::Read});
  std::vector<std::string> lines;
  // Any non-zero status ends the list, end of file included.
  for (std::string line; qs::Read_Record(Unit, line) == 0;) lines.push_back(line);
  qs::Close_Unit(Unit, true);
  return lines;
}

std::vector<std::string> Report(const Molecule_Type& m) {
  return Listing([&](const int* u) { Write_Molecule_Report(m, u); });
}

// Compares whole lines, so leading and trailing blanks must match as well.
bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Counts lines, not occurrences: a line that holds the part twice adds one.
int Count_Containing(const std::vector<std::string>& lines, const std::string& part) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                        [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

Molecule_Type Placed_Molecule() {
  Molecule_Type m;
  Allocate_Molecule_Arrays(m, 4);
  // Replacing as many characters as are written keeps the rest of the field, padding included; a
  // plain assignment would replace the whole string.
  m.Name.replace(0, 5, "water");
  m.Coordinates_Type.assign(1, 'C');
  m.In_Crystal = true;
  m.Angles_Type.assign(1, 'E');
  // The letters select the tensors to print: T and S appear in the listing, and without an L there
  // are no rows for that tensor.
  m.Thermal_Type = "T S";
  m.Centre = {0.1f, 0.2f, -0.3f};
  m.Centre_Mult = {1, 0, 0};
  m.Orient_Angles = {10, 20, 180};
  m.T_Tensor = {0.01f, 0.02f, 0.03f, 0, 0, 0};
  m.S_Tensor = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
  // Comes out as the middle number of the code block beside the S-tensor, on the row of S21, S22
  // and S23.
  m.S_Mult[1][1] = 1;
  m.Euler_Matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const char* labels[] = {"O1", "H1", "H2", "Z0"};
  const char* species[] = {"O", "H", "H", "ZE"};
  // The 9s of the last atom would show at once in the centre if they were summed: x would be 9.72
  // / 4 = 2.43 instead of 0.18.
  const Vec3f coords[] = {{0, 0, 0}, {0.96f, 0, 0}, {-0.24f, 0.93f, 0}, {9, 9, 9}};
  for (int i = 0; i < 4; ++i) {
    m.Atom_Label[i].replace(0, 2, labels[i]);
    m.Atom_Species[i].replace(0, std::string(species[i]).size(), species[i]);
    m.Atom_Coord[i] = coords[i];
    m.Atom_Biso[i] = 0.5f;
    m.Atom_Occ[i] = 1.0f;
  }
  // Partner numbers count from 1, so H2 refers to O1 and H1. They fill the columns N1, N2 and N3
  // of its row.
  m.Atom_Conn[2] = {1, 2, 0};
  m.Atom_Occ_Mult[1] = 0.00002f;   // just above the threshold: a code row
  m.Atom_Biso_Mult[2] = 0.00001f;  // not above it: none
  return m;
}

}  // namespace

// Compares the listing line by line, blanks included, so a shift of one column fails. The expected
// centre follows from the coordinates: x = (0 + 0.96 - 0.24) / 4 = 0.18 and y = 0.93 / 4 = 0.2325.
// Of the atoms, only H1 is followed by a code row.
TEST(MoleculeReport, PlacedMoleculeInFull) {
  const auto lines = Report(Placed_Molecule());
  const std::string pad28(28, ' ');
  const std::vector<std::string> expected = {
      "",
      "",
      " =>  MOLECULE of name :  water",
      "            Type of Molecular description: CARTESIAN COORDINATES",
      "                          Number of atoms:   4",
      "         Fractional coordinates of centre:     0.10000    0.20000   -0.30000",
      "                         Refinement codes:     1.00000    0.00000    0.00000",
      "   Orientation EULER angles (alp,bet,gam):    10.00000   20.00000  180.00000 (radians:  0.17453  0.34907  "
      "3.14159)",
      "                         Refinement codes:     0.00000    0.00000    0.00000",
      "       T-tensor (T11,T22,T33,T12,T13,T23):     0.01000    0.02000    0.03000    0.00000    0.00000    0.00000",
      "                         Refinement codes:     0.00000    0.00000    0.00000    0.00000    0.00000    0.00000",
      "       S-tensor             (S11,S12,S13):     1.00000    2.00000    3.00000         0.00000    0.00000    "
      "0.00000",
      "     + Refinement codes     (S21,S22,S23):     4.00000    5.00000    6.00000         0.00000    1.00000    "
      "0.00000",
      "                            (S31,S32,S33):     7.00000    8.00000    9.00000         0.00000    0.00000    "
      "0.00000",
      pad28 + "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ",
      pad28 + "O1                    O        0.00000     0.00000     0.00000   0   0   0     0.50000     1.00000",
      pad28 + "H1                    H        0.96000     0.00000     0.00000   0   0   0     0.50000     1.00000",
      std::string(40, ' ') + "     0.00000     0.00000     0.00000            " + "     0.00000     0.00002",
      pad28 + "H2                    H       -0.24000     0.93000     0.00000   1   2   0     0.50000     1.00000",
      pad28 + "Z0                    ZE       9.00000     9.00000     9.00000   0   0   0     0.50000     1.00000",
      "",
      "",
      // The ZE atom is left out of the sums, but the division is by all four atoms.
      "  => Geometrical centre of molecule ( water ):   0.18000   0.23250   0.00000",
      "",
      "  => Euler Matrix of molecule ( water ):",
      pad28 + "   1.00000   0.00000   0.00000",
      pad28 + "   0.00000   1.00000   0.00000",
      pad28 + "   0.00000   0.00000   1.00000",
  };
  EXPECT_EQ(lines, expected);
}

TEST(MoleculeReport, DescriptionsHeadingsAndCentre) {
  struct Case {
    std::string letter, description, first_word;
    bool centre;
  };
  // Lower-case letters select the same kinds as capitals, and an unknown letter still gives a
  // complete listing. Its description ends in a blank, which the whole-line comparison requires.
  // Only the fractional and Cartesian kinds print a centre.
  const std::vector<Case> cases = {
      {"f", "FRACTIONAL COORDINATES", "X           Y", true},
      {"s", "SPHERICAL COORDINATES", "distance      Theta", false},
      {"z", "Z-MATRIX", "distance  Bond-Angle Torsion-Ang", false},
      {"Q", "UNKNOWN ", "Coor1       Coor2", false},
      {"C", "CARTESIAN COORDINATES", "XC          YC", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    Molecule_Type m;
    Allocate_Molecule_Arrays(m, 2);
    m.Name[0] = 'm';
    m.Coordinates_Type = c.letter;
    m.Atom_Species[0] = "DU  ";
    m.Atom_Species[1] = "ZE  ";
    m.Atom_Coord[0] = {4, 4, 4};
    // Only this atom enters the centre, yet the division is by both: (1, 2, 3) / 2 = (0.5, 1,
    // 1.5). Here the ZE atom counts, unlike the one in the placed molecule.
    m.Atom_Coord[1] = {1, 2, 3};
    // These codes would add a row for a molecule in a crystal; the line count below shows that
    // none is printed here.
    m.Atom_Coord_Mult[1] = {1, 1, 1};
    const auto lines = Report(m);
    EXPECT_TRUE(Has(lines, "            Type of Molecular description: " + c.description));
    EXPECT_EQ(Count_Containing(lines, c.first_word), 1);
    // Outside a crystal: no placement, no Biso or Occ, no code rows; DU atoms are left out.
    EXPECT_EQ(Count_Containing(lines, "Refinement codes"), 0);
    EXPECT_EQ(Count_Containing(lines, "Biso"), 0);
    // Five heading lines, the column titles, two atoms and five lines for the Euler matrix make
    // 13; the centre adds its own line and two blank ones.
    EXPECT_EQ(lines.size(), c.centre ? 16u : 13u);
    EXPECT_EQ(Has(lines, "  => Geometrical centre of molecule ( m ):   0.50000   1.00000   1.50000"), c.centre);
    EXPECT_TRUE(Has(lines, "  => Euler Matrix of molecule ( m ):"));
  }
}

TEST(MoleculeReport, PolarTextOverflowAndNoAtoms) {
  Molecule_Type m = Placed_Molecule();
  // A lower-case e gives the polar text, whereas the capital E of the placed molecule gives the
  // Euler text.
  m.Angles_Type = "e";
  m.Thermal_Type = "tls";  // lower case selects no tensor
  auto lines = Report(m);
  EXPECT_EQ(Count_Containing(lines, "   Orientation POLAR angles (PHI,THE,CHI):    10.00000"), 1);
  EXPECT_EQ(Count_Containing(lines, "-tensor"), 0);

  Molecule_Type big;
  Allocate_Molecule_Arrays(big, 1000);
  big.Coordinates_Type.assign(1, 'S');
  lines = Report(big);
  // The count is printed three digits wide, so 999 is the largest that fits and 1000 turns into
  // asterisks.
  EXPECT_EQ(lines[4], "                          Number of atoms: ***");

  // Without atoms the centre is the origin, not 0/0.
  Molecule_Type empty;
  Allocate_Molecule_Arrays(empty);
  empty.Coordinates_Type = "F";
  lines = Report(empty);
  EXPECT_TRUE(Has(lines, "  => Geometrical centre of molecule (  ):   0.00000   0.00000   0.00000"));
}

TEST(FreeAtomsReport, TableColumns) {
  std::vector<atoms::Atom_Type> list(2);
  list[0].Label = "Fe1";
  list[0].Chem = "Fe";
  list[0].X = {0.125f, 0.25f, -0.5f};
  list[0].Occ = 1;
  list[0].Biso = 0.45f;
  // Twenty characters overrun the label column, and later columns overwrite them. The label starts
  // after four blanks; the two-character Chem field replaces L and M with "O ", N to P stay
  // visible, and the x/a field covers Q to T.
  list[1].Label = "ABCDEFGHIJKLMNOPQRST";
  list[1].Chem = "O";
  const auto lines = Listing([&](const int* u) { Write_Free_Atoms(list, 2, u); });
  const std::vector<std::string> expected = {
      " ",
      " => Number of Free Atoms:    2",
      " ",
      "     Atom      Chem        x/a        y/b        z/c       Occ     Biso",
      "    " + std::string(68, '='),
      "    Fe1        Fe        0.1250     0.2500    -0.5000     1.0000     0.4500",
      "    ABCDEFGHIJKO NOP     0.0000     0.0000     0.0000     0.0000     0.0000",
  };
  EXPECT_EQ(lines, expected);

  const auto none = Listing([&](const int* u) { Write_Free_Atoms(list, 0, u); });
  // The two blank lines, the count, the column titles and the rule are printed even without atoms.
  EXPECT_EQ(none.size(), 5u);
  // The count passed in exceeds both the four-digit field and the array: the number becomes
  // asterisks, and the five heading lines are followed by two rows.
  const auto many = Listing([&](const int* u) { Write_Free_Atoms(list, 10000, u); });
  EXPECT_EQ(many[1], " => Number of Free Atoms: ****");
  EXPECT_EQ(many.size(), 7u);  // rows only for the atoms the array holds
}

// ---- the molecular-crystal report: title, cell, space group, free atoms and molecules in order

namespace {

// The part must not be the target itself, because inserting a vector's own range into it is
// undefined.
void Append(std::vector<std::string>& to, const std::vector<std::string>& part) {
  to.insert(to.end(), part.begin(), part.end());
}

// Takes at most three free atoms and two molecules, the sizes of the name tables below. The cell
// stays as the initialisation leaves it, which is enough because the expected text is written from
// the same object.
Molecular_Crystal_Type Crystal(int n_free, int n_mol) {
  Molecular_Crystal_Type c;
  Init_Molecular_Crystal(c, n_free, n_mol);
  c.N_Free = n_free;
  c.N_Mol = n_mol;
  spacegroups::Set_SpaceGroup("P 21/c", c.SpG);
  for (int i = 0; i < n_free; ++i) {
    static const std::string labels[3] = {"O1", "O2", "O3"};
    c.Atm[i].Label = labels[i];
    c.Atm[i].Chem.assign(1, 'O');
    // Gives x = 0, 0.1 and 0.2, so swapped rows would show.
    c.Atm[i].X = {0.1f * i, 0.25f, 0.5f};
  }
  for (int m = 0; m < n_mol; ++m) {
    Allocate_Molecule_Arrays(c.Mol[m], 2);
    static const std::string names[2] = {"mol1", "mol2"};
    c.Mol[m].Name.replace(0, 4, names[m]);
    c.Mol[m].Coordinates_Type.assign(1, 'F');
    c.Mol[m].N_Atoms = 2;
  }
  return c;
}

// The report is the title, then the parts each routine writes, joined by one-blank lines.
std::vector<std::string> Expected(const Molecular_Crystal_Type& c) {
  std::vector<std::string> want = {"", "", "      Molecular Crystal Information  ",
                                   "      ----------------------------- ", " "};
  // Each part comes from its own routine, so the comparison tests the order and the joining lines,
  // not the contents of the parts.
  Append(want, Listing([&](const int* u) { metrics::Write_Cell_Info(c.Cell, u); }));
  Append(want, {" ", " "});
  Append(want, Listing([&](const int* u) { settings::Report_SpaceGroup(c.SpG, *u); }));
  want.push_back(" ");
  // Without free atoms the whole section goes, its blank lines included.
  if (c.N_Free >= 1) {
    want.push_back(" ");
    Append(want, Listing([&](const int* u) { Write_Free_Atoms(c.Atm, c.N_Free, u); }));
    want.push_back(" ");
  }
  // Each molecule has a one-blank line before and after it, so two such lines separate neighbours.
  for (int m = 0; m < c.N_Mol; ++m) {
    want.push_back(" ");
    Append(want, Listing([&](const int* u) { Write_Molecule_Report(c.Mol[m], u); }));
    want.push_back(" ");
  }
  return want;
}

TEST(MolecularCrystalReport, PartsInOrder) {
  for (auto [n_free, n_mol] : std::vector<std::pair<int, int>>{{0, 0}, {2, 0}, {0, 1}, {3, 2}}) {
    SCOPED_TRACE(std::to_string(n_free) + " free atoms, " + std::to_string(n_mol) + " molecules");
    const Molecular_Crystal_Type c = Crystal(n_free, n_mol);
    const auto got = Listing([&](const int* u) { Write_Molecular_Crystal_Report(c, u); });
    EXPECT_EQ(got, Expected(c));
    // The space-group part is the short report, with the reduced operators only.
    EXPECT_NE(std::find(got.begin(), got.end(), " => List of S.O. without inversion and lattice centring translations"),
              got.end());
    // Four blanks and one digit match the count's field only for numbers below 10.
    const bool free_table =
        std::find(got.begin(), got.end(), " => Number of Free Atoms:    " + std::to_string(n_free)) != got.end();
    EXPECT_EQ(free_table, n_free >= 1);
  }
}

}  // namespace
