// Keyword structure file writers: layouts, and every written file read back unchanged.
#include "structures/xtd_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>

#include "../../common/temp_path.h"
#include "molecules/molecule_types.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "structure_test_lines.h"
#include "structures/structure_file_frame.h"
#include "structures/xtd_molecular.h"
#include "structures/xtd_reader.h"
#include "system/units.h"

namespace quellix::structures {
namespace {

using testing::Split_Lines;

// Runs a writer on a fresh unit and returns the lines of the file it wrote.
template <class Writer>
std::vector<std::string> Written(Writer writer) {
  const std::string path = quellix::testing_support::Unique_Temp_Path("xtd_writer", ".xtd");
  int unit = -1;
  strings::Get_Free_Logical_Unit(unit);
  system::Open_Options write;
  write.status = system::File_Status::Replace;
  write.action = system::File_Action::Write;
  // A failed open is recorded with EXPECT_EQ, since ASSERT_EQ returns without a value and so
  // cannot stand in a function that returns the lines.
  EXPECT_EQ(system::Open_Unit(unit, path, write), 0);
  writer(unit);
  // The unit is closed before the file is loaded, so that records still held in its buffer are on
  // disk when the lines are read.
  system::Close_Unit(unit);
  File_Lines_Type file;
  Load_File_Lines(path, file);
  std::remove(path.c_str());
  return file.Line;
}

// Holds the three parts that Write_XTD takes and Read_XTD_Crystal fills, so that a test can set
// what it wrote beside what it read back.
struct Crystal {
  metrics::Cell_Type cell;
  spacegroups::Spg_Type spg;
  atoms::Atom_List_Type atm;
};

// Parses file lines and reports a reader error, with its message, as a non-fatal failure. The
// Crystal is returned even then, so a test that indexes the atom list asserts the number of atoms
// first.
Crystal Read(const std::vector<std::string>& lines) {
  Crystal c;
  Read_XTD_Crystal(lines, static_cast<int>(lines.size()), c.cell, c.spg, c.atm);
  EXPECT_FALSE(Err_Formats) << Err_Formats_Mess;
  return c;
}

// A garnet-like file with uncertainties, charges, moments, info texts and every anisotropic kind.
const char* const Garnet =
    "TITLE Garnet Y3Fe5O12\n"
    "Cell 12.3760(3) 12.3760(3) 12.3760(3) 90 90 90\n"
    "Spgr I a -3 d\n"
    "Atom Y1    Y3+  0.125 0 0.25 0.35(2) 1.0\n"
    "Atom Fe_oct Fe3+ 0 0 0 0.30(1) 1.0 4.1 3 # octahedral site\n"
    "U_ij 0.0051(3) 0.0051(3) 0.0051(3) 0.0002(1) 0.0002(1) 0.0002(1)\n"
    "Atom Fe_tet Fe 0.375 0 0.25 0.32 1.0 -4.2 3\n"
    "beta 0.0008 0.0009 0.0009 0 0 0\n"
    "Atom O1 O2- -0.0274(2) 0.0572(2) 0.1495(2) 0.45(3) 1.0 0 -2\n";

// Compares two atom lists in order; the uncertainties of the first, the original, set the
// tolerances of U. The fatal check on the sizes ends this function and not the calling test; it
// keeps the loop from indexing past the shorter list.
void Expect_Same_Atoms(const atoms::Atom_List_Type& a, const atoms::Atom_List_Type& b) {
  ASSERT_EQ(a.Natoms, b.Natoms);
  for (int i = 0; i < a.Natoms; ++i) {
    const atoms::Atom_Type& x = a.Atom[i];
    const atoms::Atom_Type& y = b.Atom[i];
    SCOPED_TRACE(x.Label);
    EXPECT_EQ(x.Label, y.Label);
    EXPECT_EQ(x.Chem, y.Chem);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(x.X[k], y.X[k], 1e-6f);
      EXPECT_NEAR(x.X_Std[k], y.X_Std[k], 1e-7f);
    }
    EXPECT_NEAR(x.Biso, y.Biso, 1e-6f);
    EXPECT_NEAR(x.Biso_Std, y.Biso_Std, 1e-7f);
    EXPECT_NEAR(x.Occ, y.Occ, 1e-6f);
    EXPECT_EQ(x.Mult, y.Mult);
    EXPECT_FLOAT_EQ(x.Moment, y.Moment);
    EXPECT_FLOAT_EQ(x.Charge, y.Charge);
    EXPECT_EQ(x.Info, y.Info);
    EXPECT_EQ(x.Thermal_Type, y.Thermal_Type);
    EXPECT_EQ(x.U_Type, y.U_Type);
    for (int k = 0; k < 6; ++k) {
      // A value with an uncertainty is written to the uncertainty's last digit (two digits
      // below 20), so it comes back within a quarter of it.
      EXPECT_NEAR(x.U[k], y.U[k], std::max(1e-6f, 0.25f * x.U_Std[k]));
      // For an uncertainty of 0.0003 both the value and the uncertainty may differ by 0.000075.
      // Where it is zero, the floors of 1e-6 for the value and 1e-7 for the uncertainty apply.
      EXPECT_NEAR(x.U_Std[k], y.U_Std[k], std::max(1e-7f, 0.25f * x.U_Std[k]));
    }
  }
}

TEST(XtdWriter, CrystalReadsBackUnchanged) {
  const Crystal first = Read(Split_Lines(Garnet));
  ASSERT_EQ(first.atm.Natoms, 4);
  const auto lines = Written([&](int unit) { Write_XTD(unit, first.cell, first.spg, first.atm, "Garnet Y3Fe5O12"); });
  const Crystal second = Read(lines);
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(first.cell.Lengths[k], second.cell.Lengths[k]);
    EXPECT_FLOAT_EQ(first.cell.Lengths_Sigma[k], second.cell.Lengths_Sigma[k]);
  }
  EXPECT_EQ(second.spg.Group_Number, 230);
  EXPECT_EQ(second.spg.HM_Symbol, first.spg.HM_Symbol);
  Expect_Same_Atoms(first.atm, second.atm);
  // A second round gives the same text.
  const auto again =
      Written([&](int unit) { Write_XTD(unit, second.cell, second.spg, second.atm, "Garnet Y3Fe5O12"); });
  // Equal text is stricter than the tolerances above: a value that drifted by less than 1e-6 but
  // changed a written digit would show here.
  EXPECT_EQ(lines, again);
}

// Occupancies without an uncertainty read back whole: those of five decimals as they stand,
// those weighed by a site's multiplicity (1/48 and 1/16 of P m -3 m, 1/3) with the digits that
// give them back, where five decimals changed the sums a file is read for.
TEST(XtdWriter, OccupanciesReadBackWhole) {
  const Crystal c =
      Read(Split_Lines("Cell 3.905 3.905 3.905 90 90 90\nSpgr P m -3 m\n"
                       "Atom Sr1 Sr2+ 0.5 0.5 0.5 0.5 0.5\nAtom Ti1 Ti4+ 0 0 0 0.5 0.25\n"
                       "Atom O1 O2- 0.5 0 0 0.5 0.75\n"));
  atoms::Atom_List_Type atm = c.atm;
  ASSERT_EQ(atm.Natoms, 3);
  // At five decimals 1/48 would be 0.02083, off by about 0.00016 of itself, and 1/3 would be off
  // by 0.00001 of itself. Both are far outside EXPECT_FLOAT_EQ, which allows four units in the
  // last place. 0.5 needs no extra digits.
  const float occupancies[3] = {1.0f / 48, 0.5f, 1.0f / 3};
  for (int i = 0; i < 3; ++i) atm.Atom[i].Occ = occupancies[i];
  const auto lines = Written([&](int unit) { Write_XTD(unit, c.cell, c.spg, atm); });
  const Crystal back = Read(lines);
  ASSERT_EQ(back.atm.Natoms, 3);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(back.atm.Atom[i].Occ, occupancies[i]) << i;
  // Five decimals where they are the value: Ti's occupancy, then the spin.
  bool half = false;
  // The input line of Ti1 gives no moment or charge, so 0.00 is the moment and 4.00 the charge
  // that goes with its species Ti4+.
  for (const std::string& line : lines)
    half = half ||
           (line.find("Ti1") != std::string::npos && line.find(" 0.50000          0.00    4.00") != std::string::npos);
  EXPECT_TRUE(half);
}

// Values without an uncertainty that the writer's digits would round by more than a millionth of
// themselves read back to a millionth, and the file written again from them is the same: a cell
// edge of 5.431025 was written 5.43103, a position of 0.123456 0.12346 and an edge of 123456.789
// 123457.
TEST(XtdWriter, ValuesWithoutUncertaintyReadBackToAMillionth) {
  const Crystal c =
      Read(Split_Lines("Cell 5.431025 7.25 123456.789 90 105.125 90\nSpgr P 1\n"
                       "Atom A1 Fe 0.123456 0.00004 -0.0035 0.4 1\n"
                       "Atom A2 O 0.00125 1.5e-7 0.5 1.234567 0.5\n"));
  ASSERT_EQ(c.atm.Natoms, 2);
  const auto lines = Written([&](int unit) { Write_XTD(unit, c.cell, c.spg, c.atm); });
  const Crystal back = Read(lines);
  ASSERT_EQ(back.atm.Natoms, 2);
  // The tolerance is relative: 0.123456 may be off by 1.2e-7, so 0.12346, which is 4e-6 away,
  // fails, while 123456.789 may be off by 0.12. A wanted value of zero would demand an exact
  // match.
  const auto near = [](float got, float want) { EXPECT_NEAR(got, want, 1.0e-6f * std::fabs(want)) << want; };
  const float lengths[3] = {5.431025f, 7.25f, 123456.789f};
  for (int k = 0; k < 3; ++k) near(back.cell.Lengths[k], lengths[k]);
  near(back.cell.Angles[1], 105.125f);
  const float positions[2][3] = {{0.123456f, 0.00004f, -0.0035f}, {0.00125f, 1.5e-7f, 0.5f}};
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 3; ++k) near(back.atm.Atom[i].X[k], positions[i][k]);
  near(back.atm.Atom[1].Biso, 1.234567f);
  EXPECT_EQ(Written([&](int unit) { Write_XTD(unit, back.cell, back.spg, back.atm); }), lines);
}

TEST(XtdWriter, LayoutOfHeaderAndAtomLines) {
  const Crystal c = Read(Split_Lines(Garnet));
  const auto lines = Written([&](int unit) { Write_XTD(unit, c.cell, c.spg, c.atm); });
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "!  Automatically generated XTD file (Write_XTD)");
  EXPECT_EQ(lines[2].substr(0, 5), "Cell ");
  EXPECT_EQ(lines[2].substr(5, 16), " 12.3760(3)     ");
  EXPECT_EQ(lines[3], "!     Space Group # 230");
  EXPECT_EQ(lines[4], "Spgr  I a -3 d            ");  // the symbol field keeps its 20 characters
  // The longest label has six characters: L = 6, Atom in column L + 4.
  EXPECT_EQ(lines[5].find("Atom"), 9u);
  // Labels are right-aligned: Y1 after eight blanks and Fe_oct after four both end in column 14,
  // so the species starts in column 17 on either line.
  EXPECT_EQ(lines[6].substr(0, 17), "Atom        Y1  Y");
  EXPECT_EQ(lines[7].substr(0, 17), "Atom    Fe_oct  F");
  // An atom read with u_ij holds betas: Beta line, then the U values as a comment.
  EXPECT_EQ(lines[8].substr(0, 7), "Beta   ");
  // The exclamation mark makes the U values a comment, so that the reader takes the tensor once,
  // from the Beta line.
  EXPECT_EQ(lines[9].substr(0, 7), "!U_ij  ");
  EXPECT_NE(lines[7].find("# octahedral site"), std::string::npos);
  EXPECT_NE(lines[7].find("    4.10    3.00"), std::string::npos);
}

TEST(XtdWriter, EdgeLayouts) {
  metrics::Cell_Type cell;
  metrics::Set_Cell_From_Parameters({4, 4, 4}, {90, 90, 90}, cell);
  spacegroups::Spg_Type spg;
  spacegroups::Set_SpaceGroup("P 1", spg);
  atoms::Atom_List_Type none;
  auto lines = Written([&](int unit) { Write_XTD(unit, cell, spg, none, ""); });
  EXPECT_EQ(lines.front(), "TITLE ");
  EXPECT_EQ(lines.back(), "!  No atoms ...");

  atoms::Atom_List_Type list;
  atoms::Allocate_Atom_List(2, list);
  list.Atom[0].Label = "A";
  list.Atom[0].Chem = "C";
  // 123456.00 takes nine characters and the field has eight, so the writer fills it with
  // asterisks, as checked below.
  list.Atom[0].Moment = 123456.0f;
  list.Atom[1].Label = "B";
  list.Atom[1].Chem = "C";
  list.Atom[1].Thermal_Type = "aniso";
  list.Atom[1].U_Type = "u_ij";
  list.Atom[1].U = {0.01f, 0.01f, 0.01f, 0, 0, 0};
  // With one-letter labels the columns stand as for a label of four characters: the header has
  // Atom in column 4 + 4 = 8 and the labels end in column 12. The four lines are the header, two
  // atoms and one tensor line.
  lines = Written([&](int unit) { Write_XTD_Atoms(list, unit); });
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].substr(0, 12), "!      Atom ");
  EXPECT_EQ(lines[1].substr(0, 15), "Atom       A  C");
  EXPECT_NE(lines[1].find("********"), std::string::npos);
  // Without a cell only the first anisotropic line.
  EXPECT_EQ(lines[3].substr(0, 6), "U_ij  ");
  // For a U_Type of b_ij no tensor line is written, even with the cell at hand: the header and two
  // atoms make three lines.
  list.Atom[1].U_Type = "b_ij";
  lines = Written([&](int unit) { Write_XTD_Atoms(list, unit, &cell); });
  EXPECT_EQ(lines.size(), 3u);
}

// Builds a three-atom molecule whose tensors are filled whatever the thermal kind is, so a test
// has to compare just the tensors that belong to the chosen kind.
molecules::Molecule_Type Water(const char* name, const char* thermal) {
  molecules::Molecule_Type m;
  molecules::Allocate_Molecule_Arrays(m, 3);
  m.Name = name;
  m.Coordinates_Type = "C";
  m.Angles_Type = "E";
  m.Thermal_Type = thermal;
  m.Centre = {0.25f, 0.5f, 0.125f};
  m.Orient_Angles = {10, 20, 30};
  m.Centre_Mult = {11, 21, 0};
  m.Orient_Mult = {0, 0, 31.5f};
  m.T_Tensor = {0.01f, 0.02f, 0.03f, 0.001f, 0.002f, 0.003f};
  m.T_Mult = {41, 0, 0, 0, 0, 0};
  m.L_Tensor = {1, 2, 3, 0.1f, 0.2f, 0.3f};
  // The nine elements differ from one another, so rows and columns swapped by the writer or the
  // reader would show.
  m.S_Tensor = {{{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, -0.9f}}};
  const char* labels[] = {"O1", "H1", "H2"};
  const char* species[] = {"O", "H", "H"};
  const Vec3f coords[] = {{0, 0, 0}, {0.9572f, 0, 0}, {-0.24f, 0.9266f, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    m.Atom_Label[i] = labels[i];
    m.Atom_Species[i] = species[i];
    m.Atom_Coord[i] = coords[i];
    m.Atom_Conn[i] = {static_cast<int>(i > 0), 0, 0};
    m.Atom_Biso[i] = 1.5f + static_cast<float>(i);
    m.Atom_Occ[i] = 1.0f;
  }
  m.Atom_Coord_Mult[1] = {51, 0, 0};
  return m;
}

TEST(XtdWriter, MolecularCrystalReadsBack) {
  molecules::Molecular_Crystal_Type mc;
  metrics::Set_Cell_From_Parameters({7.5f, 7.5f, 7.2f}, {90, 90, 120}, mc.Cell, "A");
  spacegroups::Set_SpaceGroup("P 63/m m c", mc.SpG);
  mc.N_Free = 1;
  mc.Atm.resize(1);
  atoms::Init_Atom(mc.Atm[0]);
  mc.Atm[0].Label = "Na1";
  mc.Atm[0].Chem = "Na";
  mc.Atm[0].X = {0, 0, 0};
  mc.Atm[0].Occ = 1;
  mc.N_Mol = 3;
  // The molecules cover three thermal cases: T, L and S tensors together, the T tensor alone, and
  // no tensor.
  mc.Mol = {Water("water", "TLS"), Water("heavy water", "T"), Water("w3", "")};

  const auto lines = Written([&](int unit) { Write_XTD_Molecular(unit, mc, "Hydrate"); });
  // The crystal reader goes over the same lines first. It must find Na1 as the one atom and leave
  // out the nine atoms of the molecules.
  const Crystal free = Read(lines);
  ASSERT_EQ(free.atm.Natoms, 1);
  EXPECT_EQ(free.atm.Atom[0].Label, "Na1");

  molecules::Molecular_Crystal_Type back;
  back.Cell = free.cell;
  Read_XTD_Molecular_Crystal(lines, static_cast<int>(lines.size()), back);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  ASSERT_EQ(back.N_Mol, 3);
  for (int k = 0; k < 3; ++k) {
    const molecules::Molecule_Type& a = mc.Mol[k];
    const molecules::Molecule_Type& b = back.Mol[k];
    SCOPED_TRACE(a.Name);
    EXPECT_EQ(strings::Trim_Right(b.Name), a.Name);
    EXPECT_EQ(b.N_Atoms, 3);
    EXPECT_EQ(b.Coordinates_Type, "C");
    EXPECT_EQ(b.Angles_Type, "E");
    EXPECT_EQ(b.Centre, a.Centre);
    EXPECT_EQ(b.Centre_Mult, a.Centre_Mult);
    EXPECT_EQ(b.Orient_Mult, a.Orient_Mult);
    const bool t = a.Thermal_Type[0] == 'T';
    // A kind that begins with T is compared at a width of three characters; any other comes back
    // as ISO.
    EXPECT_EQ(b.Thermal_Type, t ? strings::Fit_Text(a.Thermal_Type, 3) : std::string("ISO"));
    if (t) {
      for (int j = 0; j < 6; ++j) EXPECT_NEAR(b.T_Tensor[j], a.T_Tensor[j], 1e-6f);
      EXPECT_EQ(b.T_Mult, a.T_Mult);
    }
    if (a.Thermal_Type == "TLS") {
      for (int j = 0; j < 6; ++j) EXPECT_NEAR(b.L_Tensor[j], a.L_Tensor[j], 1e-6f);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(b.S_Tensor[i][j], a.S_Tensor[i][j], 1e-6f);
    }
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(strings::Trim_Right(b.Atom_Label[i]), a.Atom_Label[i]);
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(b.Atom_Coord[i][j], a.Atom_Coord[i][j], 1e-5f);
      EXPECT_EQ(b.Atom_Conn[i], a.Atom_Conn[i]);
      EXPECT_FLOAT_EQ(b.Atom_Biso[i], a.Atom_Biso[i]);
      EXPECT_EQ(b.Atom_Coord_Mult[i], a.Atom_Coord_Mult[i]);
    }
  }
  // The same text again from what was read.
  back.N_Free = 1;
  back.Atm = free.atm.Atom;
  back.SpG = free.spg;
  // Equal text also covers fields that the loop above does not compare, such as Orient_Angles, as
  // far as they are written.
  EXPECT_EQ(Written([&](int unit) { Write_XTD_Molecular(unit, back, "Hydrate"); }), lines);
}

}  // namespace
}  // namespace quellix::structures

namespace quellix::structures {
namespace {

TEST(XtdWriter, GroupsFromOperatorsReadBack) {
  // The first text gives two generators, an inversion and a screw axis. The second lists its
  // operators in full, with a twofold axis at x = y = 1/8, where -x + 1/4 = x. Neither names a
  // group symbol, so the written file must let the reader rebuild the same operators.
  for (const char* text : {"cell 5 6 7 90 95 90\ngen -x,-y,-z\ngen -x,y+1/2,-z+1/2\natom C1 C 0.1 0.2 0.3\n",
                           "cell 5 6 7 90 90 90\nsymm x,y,z\nsymm -x+1/4,-y+1/4,z\natom C1 C 0.1 0.2 0.3\n"}) {
    SCOPED_TRACE(text);
    const Crystal first = Read(Split_Lines(text));
    const auto lines = Written([&](int unit) { Write_XTD(unit, first.cell, first.spg, first.atm); });
    const Crystal second = Read(lines);
    // Sets leave the order of the operators out of the comparison.
    const std::set<std::string> a(first.spg.Operator_Texts.begin(), first.spg.Operator_Texts.end());
    const std::set<std::string> b(second.spg.Operator_Texts.begin(), second.spg.Operator_Texts.end());
    EXPECT_EQ(a, b);
    Expect_Same_Atoms(first.atm, second.atm);
  }
}

}  // namespace
}  // namespace quellix::structures
