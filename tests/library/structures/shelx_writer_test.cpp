// SHELX instruction-file writer: its lines, and its files read back through the SHELX reader.
#include "structures/shelx_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "../../common/temp_path.h"
#include "metrics/displacements.h"
#include "spacegroups/set_spacegroup.h"
#include "structures/shelx_reader.h"
#include "structures/structure_file_frame.h"

namespace quellix::structures {
namespace {

struct Crystal {
  metrics::Cell_Type cell;
  spacegroups::Spg_Type spg;
  atoms::Atom_List_Type atm;
};

// Clears the shared error state first, so a failure left by an earlier call is not charged to this
// one. A failed read is recorded but does not stop the caller, which goes on with whatever was
// filled in.
Crystal Read(const std::vector<std::string>& lines) {
  Crystal c;
  Reset_Error_Formats();
  Read_SHELX_Crystal(lines, static_cast<int>(lines.size()), c.cell, c.spg, c.atm);
  EXPECT_FALSE(Err_Formats) << Err_Formats_Mess;
  return c;
}

std::vector<std::string> Load(const std::string& path) {
  File_Lines_Type file;
  Load_File_Lines(path, file);
  return file.Line;
}

// The writer puts its output in a file, so the text goes to a fresh temporary path, comes back
// through Load, and the file is removed before returning.
std::vector<std::string> Write(int task, const std::string& title, const Crystal& c) {
  const std::string path = quellix::testing_support::Unique_Temp_Path("shelx_writer", ".ins");
  Write_SHELX_Template(path, task, title, 0.71073f, 4, c.cell, c.spg, c.atm);
  auto lines = Load(path);
  std::remove(path.c_str());
  return lines;
}

// The same 6 x 7 x 8 cell serves every symbol, cubic ones included: the tests using it look at
// symmetry and atom lines, not at whether the metric fits the group. The atom list stays empty.
Crystal Group_Only(const char* symbol) {
  Crystal c;
  metrics::Set_Cell_From_Parameters({6, 7, 8}, {90, 90, 90}, c.cell, "A");
  spacegroups::Set_SpaceGroup(symbol, c.spg);
  EXPECT_FALSE(spacegroups::Symmetry_Error_Flag) << symbol;
  return c;
}

// A set makes the comparison blind to order: the reader rebuilds the operators from LATT and SYMM
// and need not list them as the first group did.
std::set<std::string> Operator_Set(const spacegroups::Spg_Type& g) {
  return std::set<std::string>(g.Operator_Texts.begin(), g.Operator_Texts.end());
}

// Goes round twice: read, write, read, compare, write again. The second pass starts from already
// rounded values, so its text must match the first line for line.
TEST(ShelxWriter, RefinementDeckReadsBack) {
  const Crystal first = Read(Load(std::string(TARNVALE_TEST_DATA) + "/structures/disordered_p21c.res"));
  const auto lines = Write(2, "disordered_p21c rewritten", first);
  EXPECT_EQ(lines[0], "TITL disordered_p21c rewritten");
  EXPECT_EQ(lines[5], "SFAC Cl O N H C");
  EXPECT_EQ(lines[6], "UNIT 4 4 4 8 10");  // the disordered halves counted, the peak after END not
  // An angle of 100 degrees or more fills its field and gets a blank of its own.
  EXPECT_EQ(lines[1], "CELL  0.71073   7.6512   9.8741  12.4420 90.000 104.125 90.000");
  const Crystal second = Read(lines);
  for (int k = 0; k < 3; ++k) {
    // Tolerances follow the CELL line: lengths have four decimals, so rounding moves them by at
    // most 0.00005, and angles three, at most 0.0005.
    EXPECT_NEAR(second.cell.Lengths[k], first.cell.Lengths[k], 1e-4f);
    EXPECT_NEAR(second.cell.Angles[k], first.cell.Angles[k], 1e-3f);
    EXPECT_NEAR(second.cell.Lengths_Sigma[k], first.cell.Lengths_Sigma[k], 1e-4f);
  }
  EXPECT_EQ(Operator_Set(second.spg), Operator_Set(first.spg));
  ASSERT_EQ(second.atm.Natoms, first.atm.Natoms);
  for (int i = 0; i < first.atm.Natoms; ++i) {
    const atoms::Atom_Type& a = first.atm.Atom[i];
    const atoms::Atom_Type& b = second.atm.Atom[i];
    SCOPED_TRACE(a.Label);
    EXPECT_EQ(b.Label, a.Label);
    EXPECT_EQ(b.Chem, a.Chem);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.X[k], a.X[k], 1e-5f);
    EXPECT_NEAR(b.Occ, a.Occ, 1e-5f);
    EXPECT_EQ(b.Mult, a.Mult);
    EXPECT_EQ(b.Thermal_Type, a.Thermal_Type);
    EXPECT_NEAR(b.Ueq, a.Ueq, 1e-5f);
    // Looser than Ueq because B = 8 pi^2 U multiplies the rounding of U by about 79: 0.000005 in U
    // becomes about 0.0004 in B.
    EXPECT_NEAR(b.Biso, a.Biso, 1e-3f);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(b.U[k], a.U[k], 1e-6f);
  }
  // Written twice, the same text.
  EXPECT_EQ(Write(2, "disordered_p21c rewritten", second), lines);
}

TEST(ShelxWriter, LatticeNumbersAndSymmetryLines) {
  struct Case {
    const char* symbol;
    const char* latt;
    std::size_t symm_lines;
  };
  // The LATT number gives the centring and its sign the centre: positive with an inversion centre
  // at the origin, negative without. SYMM leaves out the identity and whatever LATT implies. F d
  // -3 m has 192 operators; 4 centrings and the inversion leave 192 / 8 = 24, less the identity
  // 23. C 2 has 4, halved by centring to 2, so one line.
  const std::vector<Case> cases{{"P 1", "LATT -1", 0},       {"P -1", "LATT  1", 0},      {"C 2", "LATT -7", 1},
                                {"I m m m", "LATT  2", 3},   {"F d -3 m", "LATT  4", 23}, {"R -3", "LATT  3", 2},
                                {"P 1 21/c 1", "LATT  1", 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.symbol);
    const Crystal c = Group_Only(k.symbol);
    const auto lines = Write(3, "", c);
    EXPECT_EQ(lines[0], "TITL ");
    EXPECT_EQ(lines[3], k.latt);
    const std::size_t symm =
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("SYMM ", 0) == 0; });
    EXPECT_EQ(symm, k.symm_lines);
    for (const std::string& l : lines)
      if (l.rfind("SYMM ", 0) == 0) {
        EXPECT_EQ(l.size(), 55u);
      }
    // No task lines for task 3: UNIT is followed by HKLF.
    const auto unit =
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("UNIT", 0) == 0; });
    ASSERT_NE(unit, lines.end());
    EXPECT_EQ(*(unit + 1), "HKLF 4");
    EXPECT_EQ(lines.back(), "END ");
    // The group comes back from LATT and SYMM.
    Crystal back = c;
    Read_SHELX_Crystal(lines, static_cast<int>(lines.size()), back.cell, back.spg, back.atm);
    ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
    EXPECT_EQ(Operator_Set(back.spg), Operator_Set(c.spg));
  }
}

TEST(ShelxWriter, InversionCentreOffTheOrigin) {
  // Origin choice 1 of P n n n puts the inversion centre at (1/4, 1/4, 1/4): no LATT number
  // says that, so the group is written acentric with every operator in SYMM.
  Crystal c = Group_Only("P n n n:1");
  ASSERT_EQ(c.spg.Centre_Code, 0);
  const auto lines = Write(0, "Pnnn", c);
  EXPECT_EQ(lines[3], "LATT -1");
  EXPECT_EQ(lines[lines.size() - 3], "PATT ");
  for (const std::string& l : lines) EXPECT_EQ(l.find("ERROR"), std::string::npos);
  Crystal back = c;
  Read_SHELX_Crystal(lines, static_cast<int>(lines.size()), back.cell, back.spg, back.atm);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  // LATT -1 implies neither centring nor inversion, so the 8 operators are the identity and seven
  // more that must come from SYMM lines.
  EXPECT_EQ(back.spg.Multiplicity, 8);
  EXPECT_EQ(Operator_Set(back.spg), Operator_Set(c.spg));
}

TEST(ShelxWriter, AtomLines) {
  Crystal c = Group_Only("P 1");
  atoms::Allocate_Atom_List(3, c.atm);
  c.atm.Atom[0].Label = "Oxygen7";
  c.atm.Atom[0].Chem = "O";
  c.atm.Atom[0].Occ = 0.5f;
  c.atm.Atom[0].X = {0.1f, 0.2f, 0.3f};
  c.atm.Atom[1].Label = "H";
  c.atm.Atom[1].Chem = "H";
  c.atm.Atom[1].Occ = 1.0f;
  c.atm.Atom[1].Biso = 1.5f;
  c.atm.Atom[2].Label = "O2";
  c.atm.Atom[2].Chem = "O";
  c.atm.Atom[2].Occ = 1.0f;
  const auto lines = Write(2, "atoms", c);
  const auto fmap = std::find(lines.begin(), lines.end(), "FMAP 2");
  ASSERT_NE(fmap, lines.end());
  // The label is cut to four characters, the 1 is the place of O in SFAC, and the occupancy 0.5 is
  // written as 10.5, since SHELX takes an added 10 to mean a parameter held fixed.
  EXPECT_EQ(*(fmap + 1), "Oxyg  1    0.10000    0.20000    0.30000   10.50000    0.00000");
  EXPECT_EQ((fmap + 2)->substr(0, 7), "H     2");
  EXPECT_EQ(*(fmap - 3), "L.S. 10");
  EXPECT_EQ(*(fmap - 2), "FVAR 1.0");
  EXPECT_EQ(*(fmap - 1), "WGHT 0.2");
  EXPECT_EQ((fmap + 3)->substr(0, 7), "O2    1");
  // P 1: no SYMM line between LATT and SFAC.
  EXPECT_EQ(lines[4], "SFAC O H");
  // Counts follow SFAC order: the two O atoms sum to 0.5 + 1.0 = 1.500, while the whole count of H
  // appears without decimals.
  EXPECT_EQ(lines[5], "UNIT 1.500 1");

  const Crystal back = Read(lines);
  ASSERT_EQ(back.atm.Natoms, 3);
  EXPECT_NEAR(back.atm.Atom[1].Biso, 1.5f, 1e-3f);  // U written with five decimals
  EXPECT_EQ(back.atm.Atom[2].Chem, "O");
  // An empty list: the refinement lines and no atom line.
  atoms::Atom_List_Type none;
  c.atm = none;
  const auto empty = Write(2, "", c);
  // Without atoms SFAC and UNIT are still written, with nothing after the keyword, so the four
  // refinement lines keep places 6 to 9 and HKLF follows at 10.
  EXPECT_EQ(empty[4], "SFAC ");
  EXPECT_EQ(empty[5], "UNIT ");
  EXPECT_EQ(empty[9], "FMAP 2");
  EXPECT_EQ(empty[10], "HKLF 4");
}

}  // namespace
}  // namespace quellix::structures
