// Whole runs of the irreps program on sites: the representation of a site, its decomposition,
// the basis functions and the block of lines for the control file, and the stops on sites that
// are no orbit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../common/tool_process.h"

namespace {

namespace fs = std::filesystem;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

// Runs the program on `input` in a folder of its own; the exit status.
int Run_Program(const std::string& name, const std::string& input, std::string& listing, std::string& block,
                std::string& screen) {
  const fs::path dir = Fresh_Tool_Folder("wendral_analysis", name);
  std::ofstream(dir / "run.smb") << input;
  const int status = Run_Tool(dir, WENDRAL_EXE, {"run"});
  listing = Read_Text_File(dir / "run.bsr");
  block = Read_Text_File(dir / "run.tv");
  screen = Read_Text_File(dir / "screen.txt");
  return status;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

// Pnma, k = 0, the 4b site: axial vectors on its four atoms carry the four irreps even under
// the inversion, three times each (Bertaut's analysis of the orthoferrite-type sites).
TEST(WendralAnalysis, PnmaSite4bAtTheZoneCentre) {
  std::string listing, block, screen;
  ASSERT_EQ(Run_Program("pnma",
                        "TITLE Pnma 4b\nSPGR  P n m a\nKVEC   0.0000  0.0000  0.0000 GM\nBASIR AXIAL\n"
                        "ATOM Mn1  Mn1    0.00000  0.00000  0.50000\n",
                        listing, block, screen),
            0)
      << screen;
  EXPECT_NE(listing.find(" -> GAMMA(Magnetic):   3 Irep_k( 1) + 3 Irep_k( 3) + 3 Irep_k( 5) + 3 Irep_k( 7)\n"),
            std::string::npos);
  // The four even irreps have characters +1 at the inversion (operator 5).
  EXPECT_NE(listing.find(" -> SYMM_K( 5):  -x,-y,-z"), std::string::npos);
  EXPECT_EQ(Count(block, " ----- Block-of-lines for PCR start just below this line"), 4u);
  EXPECT_EQ(Count(block, " ----- End-of-block of lines for PCR "), 4u);
  EXPECT_EQ(Count(block, "\nSYMM "), 16u);
  EXPECT_NE(block.find("     4     1     1    -1     3\n"), std::string::npos);
  EXPECT_NE(block.find("SYMM -x+1/2,-y,z+1/2"), std::string::npos);
  EXPECT_NE(block.find("BASR  -1  0  0  0 -1  0  0  0  1\n"), std::string::npos);
  EXPECT_NE(listing.find("       Sk(2): (-u,-v,w)\n"), std::string::npos);
  EXPECT_NE(listing.find("The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = Sk(j) for all L"),
            std::string::npos);
  EXPECT_NE(screen.find(" => Normal End ... Results in file: run.bsr"), std::string::npos);
  EXPECT_EQ(screen.find("Warning"), std::string::npos) << screen;
}

// A general position of Pnma with k = (0.1,0,0): its orbit of 8 falls into two orbits of the
// group of k (order 4), two sites of four atoms with all twelve functions each.
TEST(WendralAnalysis, AtomSplitIntoTwoSites) {
  std::string listing, block, screen;
  ASSERT_EQ(
      Run_Program("split", "SPGR P n m a\nKVEC 0.1 0 0 SM\nBASIR\nATOM Fe Fe 0.1 0.2 0.3\n", listing, block, screen), 0)
      << screen;
  EXPECT_NE(listing.find("   -> The atom site: Fe    is split in  2 orbits"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" => No. of sites:    2"), std::string::npos);
  EXPECT_NE(listing.find(" -> Fe1_1   :"), std::string::npos);
  EXPECT_NE(listing.find(" -> Fe2_4   :"), std::string::npos);
  EXPECT_NE(listing.find(" => Calculation for polar vectors"), std::string::npos);
  EXPECT_EQ(Count(listing, " -> GAMMA(Mechanic):   3 Irep_k( 1) + 3 Irep_k( 2) + 3 Irep_k( 3) + 3 Irep_k( 4)"), 2u);
  EXPECT_NE(listing.find("We consider only the propagation vector pair (k,-k) with k = ( 0.10000, 0.00000, 0.00000)"),
            std::string::npos);
  EXPECT_EQ(screen.find("Warning"), std::string::npos) << screen;
}

// P6_1 with k = (0,0,1/3): complex basis functions; the coefficient of an atom pairs its real and
// imaginary constants into one phase, r0 = cos and r4 = sin of 2π/6 here.
TEST(WendralAnalysis, ComplexCoefficientsPairedIntoAPhase) {
  std::string listing, block, screen;
  ASSERT_EQ(Run_Program("p61", "SPGR P 61\nKVEC 0 0 0.3333333 DT\nBASIR AXIAL\nATOM A1 A 0.1 0.2 0.3\n", listing, block,
                        screen),
            0)
      << screen;
  EXPECT_NE(listing.find("We consider only the propagation vector pair (k,-k) with k = ( 0.00000, 0.00000, 0.33333)"),
            std::string::npos);
  EXPECT_NE(listing.find("       Sk(2): (r0-i.r4).(-u,-v,w) = (-u,-v,w) . exp{-2.pi.i. 0.16666"), std::string::npos)
      << listing;
  EXPECT_NE(listing.find(
                "  Phase factor:  a = exp{2.pi.i. 0.16667} = ( 0.50000, 0.86603)     Exponent(fraction 2pi) = 1/6\n"),
            std::string::npos);
  EXPECT_NE(block.find("BASI "), std::string::npos);
  EXPECT_EQ(screen.find("Warning"), std::string::npos) << screen;
}

struct Stop_Case {
  const char* name;
  std::string input;
  std::vector<const char*> listed;  // in the listing or on the console
};

class WendralAnalysisStops : public ::testing::TestWithParam<Stop_Case> {};

TEST_P(WendralAnalysisStops, EndInErrorWithoutResults) {
  const auto& c = GetParam();
  std::string listing, block, screen;
  EXPECT_EQ(Run_Program(c.name, c.input, listing, block, screen), 1);
  const std::string all = listing + screen;
  for (const char* line : c.listed) EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;
  EXPECT_EQ(all.find("Normal End"), std::string::npos);
  EXPECT_EQ(block.find("BASR"), std::string::npos);
}

const Stop_Case stop_cases[] = {
    {"subl_not_an_orbit",
     "SPGR P -1\nKVEC 0 0 0 GM\nSUBL Fe 2\nAt   0 0 0\nAt   0.5 0.5 0.5\n",
     {" Fatal error: analysis for site  1",
      " => The atom at (  0.5000  0.5000  0.5000) does not belong to the same sublattice as that of (  0.0000  0.0000  0.0000)",
      " => The program has finished with errors!"}},
    {"subl_too_many_positions",
     "SPGR P 1\nKVEC 0 0 0 GM\nSUBL Fe 49\n",
     {" => A sublattice holds 1 to 48 positions: 49 given in SUBL Fe 49"}},
    // Read operators that are no group: the image of the second atom is no atom of the site.
    {"no_returning_vector",
     "SPGR P 1\nLITTLE_GROUP 2 1 1\nSG_SYMM: x,y,z\nIRREPR#1(A):  1\nSG_SYMM: -y,x,z\nIRREPR#1(A):  1\n"
     "KVEC 0 0 0 GM\nATOM Fe Fe 0.1 0.2 0.3\n",
     {" => Warning! no returning vector found for atom at: ", " subsequent calculations are wrong!!!",
      " => The atoms of the site do not form one orbit of the group in use: the analysis stops!"}},
    {"full_block_beyond_the_group",
     "SPGR P 1\nFULL_GROUP_IR 2 1 1\nSG_SYMM: x,y,z\nIRREPR#1(A):  1\nSG_SYMM: -x,-y,-z\nIRREPR#1(A):  1\n"
     "KVEC 0 0 0 GM\nATOM Fe Fe 0.1 0.2 0.3\n",
     {" => The irreps block holds more operators than the space group: 2 > 1"}},
    {"atom_unreadable",
     "SPGR P 1\nKVEC 0 0 0 GM\nATOM Fe Fe 0.1 0.2\n",
     {" => Error reading the position of the atom: ATOM Fe Fe 0.1 0.2"}},
};

INSTANTIATE_TEST_SUITE_P(Sites, WendralAnalysisStops, ::testing::ValuesIn(stop_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
