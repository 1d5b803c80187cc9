// A hexagonal phase described by a magnetic space group (Jbt 10, Isy 2), with and without an
// anti-centring translation, refined against a pattern simulated from its own model: the cell
// stays hexagonal (gamma 120 to the last digit written, a = b) though gamma has no code, the
// listing gives the group's crystal system, lattice and cell constraints, and the summary and the
// magnetic CIF give every atom its true multiplicity and the CIF its true occupancy, as pymatgen and
// the suite's own reader read them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../e2e/tarncon_process.h"
#include "exchange_fixture.h"
#include "magnetic/magnetic_cif_reader.h"

namespace {

namespace fs = std::filesystem;

// P-6c2 (a x b x c = 5.8 x 5.8 x 9 A): Ba on 4h and Fe on 4g with its moment along c, both sites
// of four positions. With the anti-translation (0,0,1/2) the group is P_c-6c2 (BNS 188.220) of
// 24 operators, else P-6c2 (188.215) of 12: a full site's Occ is 4/24 or 4/12.
std::string Control_File(bool anti, bool refine, double a) {
  const char* operators[] = {"x,y,z mx,my,mz",        "-y,x-y,z -my,mx-my,mz",      "-x+y,-x,z -mx+my,-mx,mz",
                             "x,y,-z+1/2 -mx,-my,mz", "-y,x-y,-z+1/2 my,-mx+my,mz", "-x+y,-x,-z+1/2 mx-my,mx,mz",
                             "-y,-x,z+1/2 my,mx,-mz", "-x+y,y,z+1/2 mx-my,-my,-mz", "x,x-y,z+1/2 -mx,-mx+my,-mz",
                             "-y,-x,-z -my,-mx,-mz",  "-x+y,y,-z -mx+my,my,-mz",    "x,x-y,-z mx,mx-my,-mz"};
  char cell[128];
  std::snprintf(cell, sizeof cell, "  %9.6f  %9.6f   9.000000  90.000000  90.000000 120.000000\n", a, a);
  const std::string occ = anti ? "0.16667" : "0.33333";
  std::string t = "COMM hexagonal magnetic group\n";
  t += "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n";
  t += std::string(refine ? "   1" : "   3") +
       "   5   1   0   0   0   0   1   0   0   0   0   0   0   0   0   0   0   0\n";
  t += "!\n!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n";
  t += "   0   2   1   0   1   0   4   0   0   1   0  -1   0   0   0   0   0\n!\n";
  t += "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1\n";
  t += " 2.400000 2.400000  0.00000   40.000  8.0000  0.0000  0.0000   40.00    0.0000  0.0000\n!\n";
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n";
  t += " 10  0.01  1.00  1.00  1.00  1.00     10.0000   0.050000   120.0000   0.000   0.000\n!\n";
  t += std::string(refine ? "      1" : "      0") + "    !Number of refined parameters\n!\n";
  t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1\n";
  t += "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n";
  t += "!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)\n";
  t += "  100.000  0.000  0.000  0.000  0.000  0.000\n    0.00   0.00   0.00   0.00   0.00   0.00\n";
  t += "!-------------------------------------------------------------------------------\n";
  t += "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n";
  t += "!-------------------------------------------------------------------------------\n";
  t += "BaFe hexagonal magnetic group\n!\n";
  t += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  t += "   2   0   0 0.0 0.0 1.0  10   0   2   0   0       100.000   0   5   0\n!\n";
  t += anti ? "P_c-6c2  number:  188.220  <--Magnetic Space Group\n"
            : "P-6c2  number:  188.215  <--Magnetic Space Group\n";
  t += "Transform to standard: a,b,c;0,0,0   <-- basis\n";
  t += "Parent Space Group: P-6c2  IT_number:   188\n";
  t += "Transform from Parent: a,b,c;0,0,0\n";
  t += "!Nsym Cen N_Clat N_Ant\n";
  t += anti ? "12 1 0 1\nAnti-Centring vectors\n0.0 0.0 0.5\n" : "12 1 0 0\n";
  t += "! Symmetry operators\n";
  for (int i = 0; i < 12; ++i) t += std::to_string(i + 1) + " " + operators[i] + "\n";
  t += "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype\n";
  t += "Ba     BA        0  0   0.33333   0.66667   0.15000   0.50000   " + occ + "    0    0\n";
  t += "                        0.00      0.00      0.00      0.00      0.00\n";
  t += "Fe     MFE3      1  0   0.00000   0.00000   0.10000   0.50000   " + occ + "    1    0\n";
  t += "                        0.00      0.00      0.00      0.00      0.00\n";
  t += "    0.00000   0.00000   3.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n";
  t += "       0.00      0.00      0.00      0.00      0.00      0.00      0.00\n";
  t += "!-------> Profile Parameters for Pattern #  1\n";
  t += "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n";
  t += "  1.0000       0.00000   0.00000   0.00000   0.00000   0.00000       0\n";
  t += "     0.00000     0.000     0.000     0.000     0.000     0.000\n";
  t += "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n";
  t += "   0.050000  -0.050000   0.050000   0.000000   0.000000   0.000000   0.000000    0\n";
  t += "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n";
  t += "!     a          b         c        alpha      beta       gamma      #Cell Info\n";
  t += cell;
  // a and b refined together, gamma without a code.
  t += refine ? "    11.00000   11.00000    0.00000    0.00000    0.00000    0.00000\n"
              : "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n";
  t += "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n";
  t +=
      "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n     0.00     0.00     0.00     0.00     0.00     0.00\n";
  t += "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n   10.000     120.000       1\n";
  return t;
}

// The six values on the line after the cell comment of a control file.
std::vector<std::string> Cell_Line(const std::string& pcr) {
  const std::size_t at = pcr.find("!     a          b         c");
  if (at == std::string::npos) return {};
  const std::size_t begin = pcr.find('\n', at) + 1;
  return exchange_test::Words(pcr.substr(begin, pcr.find('\n', begin) - begin));
}

TEST(Magnetic_Group_Cell, HexagonalCellStaysHexagonalWithTrueMultiplicities) {
  for (const bool anti : {true, false}) {
    SCOPED_TRACE(anti ? "P_c-6c2" : "P-6c2");
    const fs::path dir =
        fs::temp_directory_path() / ("tarncon_hexmag_" + std::to_string(anti) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    e2e::Write(dir / "truth.pcr", Control_File(anti, false, 5.8));
    ASSERT_EQ(e2e::Run_Tarncon(dir, {"truth"}), 0) << e2e::Read(dir / "screen.txt");
    ASSERT_TRUE(fs::exists(dir / "truth.sim"));
    e2e::Write(dir / "hex.pcr", Control_File(anti, true, 5.81));
    ASSERT_EQ(e2e::Run_Tarncon(dir, {"hex", "truth.sim"}), 0) << e2e::Read(dir / "screen.txt");

    // The rewritten cell: a refined back to 5.8, b with it, gamma as written.
    const std::vector<std::string> cell = Cell_Line(e2e::Read(dir / "hex.pcr"));
    ASSERT_EQ(cell.size(), 6u);
    EXPECT_NEAR(std::stod(cell[0]), 5.8, 2e-3);
    EXPECT_EQ(cell[1], cell[0]);
    EXPECT_EQ(cell[3], "90.000000");
    EXPECT_EQ(cell[4], "90.000000");
    EXPECT_EQ(cell[5], "120.000000");

    const std::string out = e2e::Read(dir / "hex.out");
    EXPECT_NE(out.find(" =>                Crystal system: Hexagonal"), std::string::npos);
    EXPECT_NE(out.find(std::string(" =>                  Lattice type: ") + (anti ? "P_c" : "P")), std::string::npos);
    EXPECT_NE(out.find(" => Cell constraints according to Laue symmetry: 6/mmm"), std::string::npos);

    // " Ba      0.33333(   0)  0.66667(   0)  0.15000(   0)  0.500(  0)  0.167(  0)    4"
    const std::string sum = e2e::Read(dir / "hex.sum");
    for (const std::string label : {" Ba  ", " Fe  "}) {
      const std::size_t at = sum.find(label, sum.find("==> ATOM PARAMETERS:"));
      ASSERT_NE(at, std::string::npos) << label;
      const std::vector<std::string> w = exchange_test::Words(sum.substr(at, sum.find('\n', at) - at));
      ASSERT_FALSE(w.empty());
      EXPECT_EQ(w.back(), "4") << label;
    }

    // The magnetic CIF: multiplicity 4 and occupancy 1 (Occ times the group's order over 4).
    const fs::path mcif = dir / "hex1.mcif";
    ASSERT_TRUE(fs::exists(mcif));
    int rows = 0;
    for (const std::string& l : exchange_test::File_Lines(mcif)) {
      const std::vector<std::string> w = exchange_test::Words(l);
      if (w.size() != 9 || (w[0] != "Ba" && w[0] != "Fe")) continue;
      ++rows;
      EXPECT_NEAR(std::stod(w[6]), 1.0, 1e-5) << l;
      EXPECT_EQ(w[7], "4") << l;
    }
    EXPECT_EQ(rows, 2);
    quellix::metrics::Cell_Type read_cell;
    quellix::magnetic::Magnetic_Space_Group_Type group;
    quellix::atoms::Mag_Atom_List_Type atoms;
    quellix::magnetic::Reset_Error_Magnetic();
    quellix::magnetic::Read_Magnetic_CIF(mcif.string(), read_cell, group, atoms);
    ASSERT_FALSE(quellix::magnetic::Err_Magnetic) << quellix::magnetic::Err_Magnetic_Mess;
    EXPECT_EQ(group.Multip, anti ? 24 : 12);
    EXPECT_NEAR(read_cell.Angles[2], 120.0f, 1e-4f);
    ASSERT_EQ(atoms.Natoms, 2);
    for (const auto& a : atoms.Atom) {
      EXPECT_EQ(a.Mult, 4) << a.Label;
      EXPECT_NEAR(a.Occ, 4.0f / static_cast<float>(group.Multip), 1e-5f) << a.Label;
    }

    std::vector<std::string> read;
    const bool pymatgen = exchange_test::Run_Python(
        {std::string(TARNVALE_TEST_DATA) + "/../../scripts/oracles/check_mcif_pymatgen.py", mcif.string()},
        dir / "pymatgen.txt", read);
    // pymatgen (python3-pymatgen) reads the file; what it cannot read fails the test.
    ASSERT_TRUE(pymatgen) << (read.empty() ? std::string("no output") : read.front());
    int ba = 0, fe = 0;
    for (const std::string& l : read) {
      EXPECT_EQ(l.find("ccupanc"), std::string::npos) << l;
      const std::vector<std::string> w = exchange_test::Words(l);
      if (w.size() != 9 || w[0] != "site") continue;
      EXPECT_NEAR(std::stod(w[8]), 1.0, 1e-5) << l;
      if (w[1] == "Ba") ++ba;
      if (w[1] == "Fe") {
        ++fe;
        EXPECT_NEAR(std::abs(std::stod(w[7])), 3.0, 1e-3) << l;
      }
    }
    EXPECT_EQ(ba, 4);
    EXPECT_EQ(fe, 4);
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
  }
}

}  // namespace
