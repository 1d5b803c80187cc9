// The magnetic space group of a phase (Jbt 10, Isy 2) is checked against the group of the
// database that its BNS symbol names, with TARNVALE unset as with it: the BNS number must be the
// symbol's and the operators the group's, else the run is refused with the reason. A program
// that finds no database says that it made no check and goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../common/tool_process.h"
#include "../e2e/tarncon_process.h"

namespace {

namespace fs = std::filesystem;

// Operators of Pn'ma' (BNS 62.448), Pn'nm (58.395) and Pnnm (58.393), each with its action on
// the moments, all of them listed (Cen 1).
const std::vector<std::string> Pn1ma1 = {"x,y,z mx,my,mz",
                                         "-x+1/2,-y,z+1/2 mx,my,-mz",
                                         "-x,-y,-z mx,my,mz",
                                         "-x,y+1/2,-z -mx,my,-mz",
                                         "-x+1/2,y+1/2,z+1/2 -mx,my,mz",
                                         "x+1/2,y,-z+1/2 mx,my,-mz",
                                         "x+1/2,-y+1/2,-z+1/2 -mx,my,mz",
                                         "x,-y+1/2,z -mx,my,-mz"};
// The inversion here reverses the moment (-mx,-my,-mz), while in Pn1ma1 it leaves it as it is. A
// moment is an axial vector, so the reversed sign means that the inversion comes with time
// reversal. That sets this list apart from the group of plain Pnnm, which the last case of the
// table below relies on.
const std::vector<std::string> Pn1nm = {"x,y,z mx,my,mz",
                                        "-x,-y,-z -mx,-my,-mz",
                                        "-x+1/2,y+1/2,-z+1/2 mx,-my,mz",
                                        "-x+1/2,y+1/2,z+1/2 -mx,my,mz",
                                        "-x,-y,z mx,my,-mz",
                                        "x+1/2,-y+1/2,z+1/2 -mx,my,-mz",
                                        "x,y,-z -mx,-my,mz",
                                        "x+1/2,-y+1/2,-z+1/2 mx,-my,-mz"};

// A calculated neutron pattern of one phase given by its magnetic group: one atom at a general
// position, without a moment.
std::string Control_File(const std::string& symbol_line, const std::vector<std::string>& operators) {
  std::string t = "COMM magnetic group checked against its symbol\n";
  t += "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n";
  t += "   3   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n!\n";
  t += "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n";
  t += "   0   0   1   0   0   0   4   0   0   0   0   0   0   0   0   0   0\n!\n";
  t += "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1\n";
  t += " 2.400000 2.400000  0.00000   40.000  8.0000  0.0000  0.0000   40.00    0.0000  0.0000\n!\n";
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n";
  t += "  1  0.10  1.00  1.00  1.00  1.00     10.0000   0.050000   120.0000   0.000   0.000\n!\n";
  // Nothing is refined, so the code lines further down all hold zeros. A nonzero code would need
  // this count to change with it.
  t += "      0    !Number of refined parameters\n!\n";
  t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1\n";
  t += "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n";
  t += "!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)\n";
  t += "  100.000  0.000  0.000  0.000  0.000  0.000\n    0.00   0.00   0.00   0.00   0.00   0.00\n";
  t += "!-------------------------------------------------------------------------------\n";
  t += "orthorhombic magnetic group\n!\n";
  t += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  t += "   1   0   0 0.0 0.0 1.0  10   0   2   0   0       100.000   0   5   0\n!\n";
  // The symbol and the BNS number arrive as one string, so a case can pair any symbol with any
  // number, as in "Pn'nm  number:  58.396".
  t += symbol_line + "  <--Magnetic Space Group\n";
  t += "Transform to standard: a,b,c;0,0,0   <-- basis\n";
  // The parent stays Pnma, 62, for the Pn'nm cases too, one of which must be accepted: the outcome
  // is meant to depend on the symbol line and the operators alone.
  t += "Parent Space Group: Pnma  IT_number:   62\n";
  t += "Transform from Parent: a,b,c;0,0,0\n";
  // The count follows the list: eight operators give "8 1 0 0". With both vector counts at zero,
  // the operators come next without a block of centring vectors.
  t += "!Nsym Cen N_Clat N_Ant\n" + std::to_string(operators.size()) + " 1 0 0\n! Symmetry operators\n";
  for (std::size_t i = 0; i < operators.size(); ++i) t += std::to_string(i + 1) + " " + operators[i] + "\n";
  t += "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype\n";
  // No operator of either list maps this position onto itself, so the site has 8 positions for 8
  // operators and its full Occ is 8/8 = 1. With Mag and N_type 0, no moment lines follow the
  // codes.
  t += "O      O         0  0   0.10000   0.20000   0.30000   0.50000   1.00000    0    0\n";
  t += "                        0.00      0.00      0.00      0.00      0.00\n";
  t += "!-------> Profile Parameters for Pattern #  1\n";
  t += "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n";
  t += "  1.0000       0.00000   0.00000   0.00000   0.00000   0.00000       0\n";
  t += "     0.00000     0.000     0.000     0.000     0.000     0.000\n";
  t += "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n";
  t += "   0.050000  -0.050000   0.050000   0.000000   0.000000   0.000000   0.000000    0\n";
  t += "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n";
  t += "!     a          b         c        alpha      beta       gamma      #Cell Info\n";
  // Three unequal axes at right angles suit every group in the table, so the cell gives no reason
  // of its own for a refusal.
  t += "   5.700000   7.700000   5.500000  90.000000  90.000000  90.000000\n";
  t += "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n";
  t += "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n";
  t +=
      "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n     0.00     0.00     0.00     0.00     0.00     0.00\n";
  t += "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n   10.000     120.000       1\n";
  return t;
}

class Magnetic_Symbol_Check : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs in parallel, and the tests of this fixture, out
    // of each other's folders.
    dir_ = fs::temp_directory_path() / ("tarncon_mcheck_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A failed run leaves its folder behind and process ids come round again, so old files are
    // cleared before the folder is made.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // After a failure the folder stays for inspection. The cases of a table share it, so it then
    // holds the files of the last case run.
    if (!HasFailure()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

// Two cases are accepted, two have a wrong number and two have the right number with another
// group's operators. The Pnm'a case with 62.446 is wrong in both ways and must still give the
// message about the number, so that check may not be hidden behind the one on the operators.
TEST_F(Magnetic_Symbol_Check, NumberAndOperatorsMustBeThoseOfTheSymbol) {
  const struct {
    const char* symbol_line;
    const std::vector<std::string>& operators;
    const char* refusal;  // empty: accepted
  } cases[] = {
      {"Pn'ma'  number:  62.448", Pn1ma1, ""},
      {"Pn'nm  number:  58.395", Pn1nm, ""},
      {"Pnm'a  number:  62.446", Pn1ma1, "The BNS number 62.446 of phase 1 is not that of Pnm'a, 62.444"},
      {"Pn'nm  number:  58.396", Pn1nm, "The BNS number 58.396 of phase 1 is not that of Pn'nm, 58.395"},
      {"Pnm'a  number:  62.444", Pn1ma1, "The magnetic operators of phase 1 are not those of Pnm'a"},
      {"Pnnm  number:  58.393", Pn1nm, "The magnetic operators of phase 1 are not those of Pnnm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol_line);
    e2e::Write(dir_ / "mag.pcr", Control_File(c.symbol_line, c.operators));
    const int status = e2e::Run_Tarncon(dir_, {"mag"});
    const std::string screen = e2e::Read(dir_ / "screen.txt");
    // This phrase belongs to the warning given when no database is found. Without this line the
    // accepted cases would also pass in a run that compared nothing.
    EXPECT_EQ(screen.find("are not checked"), std::string::npos) << screen;
    if (std::string(c.refusal).empty()) {
      EXPECT_EQ(status, 0) << screen;
    } else {
      EXPECT_NE(status, 0);
      // The status alone could come from any error, such as a control file that cannot be read;
      // the text ties the refusal to the intended check.
      EXPECT_NE(screen.find(c.refusal), std::string::npos) << screen;
    }
  }
}

// The program copied away from its suite, TARNVALE unset: no database, and the screen says so.
TEST_F(Magnetic_Symbol_Check, WithoutTheDatabaseTheRunSaysThatNoCheckWasMade) {
  fs::create_directories(dir_ / "alone");
  const fs::path program = dir_ / "alone" / "tarncon";
  // copy_file throws if the target exists, so it depends on the empty folder that SetUp leaves.
  fs::copy_file(TARNCON_EXE, program);
  // The table above has this same symbol, number and operator list refused. Exit status 0 here
  // therefore shows that the check was skipped, not that it was passed.
  e2e::Write(dir_ / "mag.pcr", Control_File("Pnm'a  number:  62.446", Pn1ma1));
  EXPECT_EQ(quellix::testing_support::Run_Tool(dir_, program.string(), {"mag"}, "", {"TARNVALE"}, true), 0);
  const std::string screen = e2e::Read(dir_ / "screen.txt");
  // The words "are not checked" are also what the previous test searches for; if the message is
  // reworded, both places must change, or that search can no longer find anything.
  EXPECT_NE(screen.find(" => Warning: the magnetic database (Docs/magnetic_data.txt of the suite) was not found: "
                        "the operators and the BNS number of phase 1 are not checked against Pnm'a"),
            std::string::npos)
      << screen;
}

}  // namespace
