// Broken phase blocks: each stops the reading with its message (and, for a line that is read,
// the number of that line), and counts beyond the tables of the model are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcr/phase_line_input.h"
#include "phase_fixture.h"
#include "phase_texts.h"

namespace tarnvale {
namespace {

using testing_support::More_Line;
using testing_support::Phase_Blocks;
using testing_support::Phase_Line;
using testing_support::Profile_Block;

// Feeds short control-file texts through Read_Phases of the fixture and compares the returned
// decoder code and the collected messages with what is expected. The first test walks a table of
// malformed blocks, put together from the small builders here and the shared line builders. The
// second test varies the space group and the propagation vector to find where a single vector is
// accepted. The model is global and outlives a reading, so both loops restore its defaults before
// they set the phase count and read the next text.
const std::string Cell = "   5.0 6.0 7.0 90 90 90";
const std::string Triclinic = "P 1                  <--Space group symbol\n";

// Joins n copies of the line with nothing between them, so the line must bring its own newline.
// With n at 0 or below the result is empty.
std::string Repeat(const std::string& line, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += line;
  return out;
}

// A nuclear atom without further lines.
std::string Nuclear_Atom(const std::string& label, const std::string& typ = "O", int n_t = 0) {
  // The result is two lines of the file, the atom line and a line of five zeros, and both count
  // when an expected line number is worked out. n_t lands in the last field but one of the atom
  // line, where the SASH atoms carry 4.
  return label + " " + typ + " 0.1 0.2 0.3 0.5 1.0 0 0 " + std::to_string(n_t) + " 0\n 0 0 0 0 0\n";
}

// A complete SASH atom in eight lines. Along with the 4 in the atom line come four lines of seven
// zeros, then the ylmp line, whose first number is the count of terms, and a closing line of
// three. It has to be well formed, because the table case repeats it 51 times and the first 50
// must be read without error before the last one is refused.
std::string Sash_Atom(const std::string& label) {
  return label + " SASH 0.1 0.2 0.3 0.5 1.0 0 0 4 0\n 0 0 0 0 0\n" + Repeat("0 0 0 0 0 0 0\n", 4) +
         "ylmp 1 1 0 0 0 1 0 0 0 1\n 0 0 0\n";
}

// One row of the table, filled by position, so the order of the members matters. The defaults at
// the end let a row stop after the line number; a row that needs a later member must spell out
// those before it. A row ending in 0, 1, 0, 2 expects no line number and sets Nph 1, Job 0 and Nor
// 2.
struct Failure_Case {
  const char* what;
  std::string text;
  // Must equal the return value of Read_Phases exactly. The rows expect 100 for refusals with a
  // text of their own, 3 for a field that does not decode as an integer, and -2 for the
  // preferred-orientation and single-vector refusals.
  int code;
  std::string message;  // a substring of the message lines
  int line;             // the line named by the check-your-input line, 0 when the message names none
  // Number of phases the loop in Read_Phases runs over.
  int nph = 1;
  // Goes into the first pattern; the case of intensities without atoms needs 2 here.
  int job = 0;
  // Goes into the first pattern; the case of six preferred-orientation axes needs 2 here.
  int nor = 0;
};

// Adds nothing to the fixture and only gives these tests a suite name of their own.
class Phase_Failures : public Phase_Blocks {};

// A reading ends at the first reader that leaves an error code, so each text needs to be correct
// up to its one broken spot. An earlier slip would bring up another message and hide the rule
// under test.
TEST_F(Phase_Failures, EachBrokenBlockStopsWithItsMessage) {
  // Carries no phase name, so a case puts its name or command block in front. The leading 1 is the
  // atom count: a case that reads past the space group has to supply one atom, while the command
  // cases stop before that matters.
  const std::string nuclear = Phase_Line(1, 0, 0) + Triclinic;
  const std::vector<Failure_Case> cases = {
      {"no phase name", "! only a comment\n", 100, " Error reading the phase name in PCR file. Phase:   1", 0},
      {"no end of the commands", "name\nCOMMANDS\nCONTENT Fe 1\n", 100,
       " Error reading the command lines of Phase:   1", 0},
      {"21 command lines", "name\nCOMMANDS\n" + Repeat("MAG_MERGE\n", 21) + "END COMMANDS\n" + nuclear, 100,
       " Too many command lines for Phase:   1 # limited to:  20", 0},
      {"grid without numbers", "name\nCOMMANDS\nNN_GRID 24 x\nEND COMMANDS\n" + nuclear, 100,
       " Error reading the grid for density map in phase number:   1", 0},
      {"layer without its order", "name\nCOMMANDS\nLAYER_C\nEND COMMANDS\n" + nuclear, 100,
       " Error reading the order of the supercell in layered structure. Phase:   1", 0},
      {"domain without populations", "name\nCOMMANDS\nMAGDOM u,v,w,0 : x\nEND COMMANDS\n" + nuclear, 100,
       " Error reading population of magnetic domains. Phase:   1", 0},
      {"integer field holding a real", "name\n" + std::string("1 0 0 0.0 0.0 1.0 0.5 0 0 0 0 1.0 0 5 0\n"), 3,
       " => Please check your input file at line:      2 !", 2},
      {"intensities without atoms", "name\n" + Phase_Line(0, 2, 0), 100,
       "  ERROR: You are trying to perform a calculation of intensities without atoms for phase  1", 3, 1, 2},
      {"no space-group line", "name\n" + Phase_Line(0, 0, 0), 100, "  Error reading the space group symbol of phase  1",
       0},
      {"a symbol of no group", "name\n" + Phase_Line(0, 0, 0) + "Q 9 9                <--Space group symbol\n", 100,
       "  Error in the space group symbol of phase  1", 0},
      {"too many atoms", "name\n" + Phase_Line(831, 0, 0) + Triclinic, 100,
       " Too many atoms in the phases up to Phase:   1 # limited to: 830", 3},
      {"too many domains", "name\n" + Phase_Line(0, 0, 0, 0, 1) + More_Line(0, 0, 0, 0, 0, 0, 25) + Triclinic, 100,
       " Too many domains for Phase:   1 # limited to:  24", 5},
      {"too many propagation vectors", "name\n" + Phase_Line(0, 1, 0, 13) + Triclinic, 100,
       " Too many propagation vectors for Phase:   1 # limited to:  12", 3},
      {"31 bond-valence cations",
       "name\n" + Phase_Line(0, 0, 0, 0, 1) + More_Line(3) + "3.0 3.0 BVS\n31 1 10.0\n" + Triclinic, 100,
       " Too many bond-valence cations for Phase:   1 # limited to:  30", 7},
      {"more than 384 operators", "name\n" + Phase_Line(0, 1, 3) + Triclinic + "385 1 1 1\n", 100,
       " Wrong number of symmetry operators (Nsym) in phase  1 # limited to: 384", 5},
      {"nine magnetic matrices", "name\n" + Phase_Line(0, 1, 3) + Triclinic + "1 1 1 9\n", 100,
       " Too many magnetic rotation matrices in phase  1", 5},
      {"nine representations", "name\n" + Phase_Line(0, 1, -2) + Triclinic + "1 1 1 9 1\n0\n", 100,
       " Too many magnetic rotation matrices in phase  1", 5},
      {"thirteen basis functions", "name\n" + Phase_Line(0, 1, -2) + Triclinic + "1 1 1 1 13\n", 100,
       " Wrong number of basis functions (N_Bas) in phase  1 # limited to: 12", 5},
      {"nine displacement matrices", "name\n" + Phase_Line(0, 15, 3) + Triclinic + "1 1 1 9 0\n", 100,
       " Too many atomic shifts rotation matrices in phase  1", 5},
      {"basis functions in a modulated phase", "name\n" + Phase_Line(0, 15, -2) + Triclinic + "1 1 1 1 1\n", 100,
       " Basis functions (Isy = -2) are not available for a modulated phase. Phase:   1", 0},
      {"a magnetic group of more lines than a phase keeps",
       "name\n" + Phase_Line(0, 10, 2) + "P n m a\n" + Repeat("! a line of the group\n", 7700) + "Atom\n", 100,
       " Too many lines of the magnetic group for Phase:   1 # limited to: 7680", 0},
      {"a symmetry block of more lines than a phase keeps",
       "name\n" + Phase_Line(0, 15, 3) + Triclinic + "1 1 1 1 0\nSYMM x,y,z\n" + Repeat("! kept before DSYM\n", 7700) +
           "DSYM u,v,w,0.0\n",
       100, " Too many lines in the symmetry block of phase  1 # limited to: 7680", 0},
      {"Shubnikov line of five words", "name\n" + Phase_Line(0, 1, 2) + Triclinic + "1 1 1 0\nSYMM x,y,z +1 0 extra\n",
       100, " Error in Shubnikov operator: SYMM x,y,z +1 0 extra, for phase:  1", 0},
      {"Shubnikov operator without time inversion",
       "name\n" + Phase_Line(0, 1, 2) + Triclinic + "1 1 1 0\nSYMM  x,y,z\n", 100,
       " Error Reading the time inversion part of the operator: x,y,z  for phase:  1", 0},
      {"BASR line short of functions",
       "name\n" + Phase_Line(0, 1, -2) + Triclinic + "1 1 1 1 2\n0 0\nSYMM x,y,z\nBASR 1 0 0 0 1\n", 100,
       " Error Reading BASR! ...less Basis Functions than asked. Phase:  1", 0},
      {"BASI line short of functions",
       "name\n" + Phase_Line(0, 1, -2) + Triclinic + "1 1 1 -1 1\n1\nSYMM x,y,z\nBASR 1 0 0\nBASI 1 0\n", 100,
       " Error Reading BASI! ...less Basis Functions than asked. Phase:  1", 0},
      {"a zero time reversal",
       "name\n" + Phase_Line(0, 10, 0) + "P n m a              Magnetic symmetry below\n 1 1 0 1 1\n", 100,
       " Error Reading time reversal symbols! ...please provide +1 or -1 for the first  5 symmetry operators", 0},
      {"time reversal short of values",
       "name\n" + Phase_Line(1, 10, 0) + "P n m a              Magnetic symmetry below\n 1 1 1\n" +
           "Fe FE 0 0 0 0 0 0.5 1.0 0 0\n",
       100, " Error Reading time reversal symbols! ...please provide +1 or -1 for the first  5 symmetry operators", 6},
      {"a wrong SASH type",
       "name\n" + nuclear + "O1 SASH 0 0 0 0.5 1.0 0 0 4 0\n 0 0 0 0 0\n" + Repeat("0 0 0 0 0 0 0\n", 4) +
           "xyz 1 1 0 0 0 1 0 0 0 1\n",
       100, " Error in the type of SASH! allowed types: ylmp or klj !", 0},
      {"thirteen SASH terms",
       "name\n" + nuclear + "O1 SASH 0 0 0 0.5 1.0 0 0 4 0\n 0 0 0 0 0\n" + Repeat("0 0 0 0 0 0 0\n", 4) +
           "ylmp 13 1 0 0 0 1 0 0 0 1\n",
       100, " Wrong number of SASH terms for atom O1 # limited to:  12", 11},
      {"a 51st SASH atom", "name\n" + Phase_Line(51, 0, 0) + Triclinic + Repeat(Sash_Atom("O1"), 51), 100,
       " Too many SASH form factors at atom O1 # limited to:  50", 0},
      {"a 51st multipole atom",
       "name\n" + Phase_Line(51, 10, 0) + Triclinic +
           [] {
             // Builds 51 complete multipole atoms of eight lines each, matching the 51 announced
             // in the phase line. The first 50 fill the table, so the refusal can only come from
             // the last.
             std::string atoms;
             for (int i = 0; i < 51; ++i)
               atoms += "Fe DIPO 0 0 0 0 0 0.5 1.0 4 0\n 0 0 0 0 0\n" + Repeat("0 0 0 0 0 0 0\n", 4) +
                        "4 1 0 0 0 0\n0 0 0 1\n";
             return atoms;
           }(),
       100, " Too many atoms with multipolar form factors at atom Fe of Phase:   1 # limited to:  50", 0},
      {"seven modulation waves", "name\n" + Phase_Line(1, 15, 0) + Triclinic + "Fe FE 0 0 0 0 0 0.5 1.0 0 7\n", 100,
       " Too many modulation waves (Nki) for atom Fe of Phase:   1 # limited to:   6", 5},
      {"a molecule atom before its first atom",
       "name\n" + Phase_Line(1, 4, 0) + Triclinic + "C2 C 0 0 0 0.5 1.0 0 0 0 0\n", 100,
       " The molecule atom C2 comes before the first atom of its molecule. Phase:   1", 5},
      {"zero widths without resolution file",
       "name\n" + nuclear + Nuclear_Atom("O1") + "1.0 0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n", 100,
       " Zero half-width parameters for phase 1 and NO resolution-file provided!", 9},
      {"six preferred-orientation axes",
       "name\n" + nuclear + Nuclear_Atom("O1") + Profile_Block(Cell).substr(0, Profile_Block(Cell).rfind("!  Pref1")) +
           "0 0 0 0 0 0\n0 0 0 0 0 0\n6 0\n",
       -2, "  Maximum 5 preferred orientation directions", 0, 1, 0, 2},
      {"eleven shift conditions",
       "name\n" + Phase_Line(1, 0, 0, 0, 1) + More_Line(0, 0, 1) + Triclinic + Nuclear_Atom("O1") +
           Profile_Block(Cell) + "0 0 0 -11\n0 0 0\n",
       100, " Too many shift conditions!", 0},
      {"a single chiral vector",
       "name\n" + Phase_Line(0, 1, 0, 1) + Triclinic + Profile_Block(Cell) + "0.1 0 0\n0 0 0\n", -2,
       "  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!", 18},
      {"too many special-reflection slots",
       "name\n" + Phase_Line(1, 0, 0, 0, 1) + More_Line(0, 0, 0, 0, 400) + Triclinic + Nuclear_Atom("O1") +
           Profile_Block(Cell),
       100, " The special reflections of Phase:   1 in pattern:   1 need parameters beyond slot 1800", 0},
      {"a wrong cell", "name\n" + nuclear + Nuclear_Atom("O1") + Profile_Block("5 5 5 150 150 150"), 100,
       " Bad cell parameters of Phase:   1 in pattern:   1", 0},
      {"501 soft distances",
       "name\n" + Phase_Line(1, 0, 0, 0, 0, 0, 0, 0, 501) + Triclinic + Nuclear_Atom("O1") + Profile_Block(Cell), 100,
       " Too many soft distance constraints for Phase:   1 # limited to: 500", 3},
      {"a distance to an atom of another name",
       "name\n" + Phase_Line(1, 0, 0, 0, 0, 0, 0, 0, 1) + Triclinic + Nuclear_Atom("O1") + Profile_Block(Cell) +
           "O1 O2 1 0 0 0 2.5 0.01\n",
       100, " The atom O2 of a soft distance constraint is not an atom of Phase:   1", 20},
      // The calculated angle lies in 0..180: a target beyond it was kept and could never be met.
      {"an angle of 200",
       "name\n" + Phase_Line(1, 0, 0, 0, 0, 0, 0, 0, 0, 1) + Triclinic + Nuclear_Atom("O1") + Profile_Block(Cell) +
           "O1 O1 O1 1 1 1 0 0 0 1 0 200.0 0.5\n",
       100, " The angle of a soft angle constraint must lie between 0 and 180 in Phase:   1", 20},
      {"an angle of -30",
       "name\n" + Phase_Line(1, 0, 0, 0, 0, 0, 0, 0, 0, 1) + Triclinic + Nuclear_Atom("O1") + Profile_Block(Cell) +
           "O1 O1 O1 1 1 1 0 0 0 1 0 -30.0 0.5\n",
       100, " The angle of a soft angle constraint must lie between 0 and 180 in Phase:   1", 20},
  };
  // SetUp runs once for the whole test and not per row, so the loop does its own resetting.
  for (const Failure_Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to come before the three assignments below, which would otherwise be lost, and clears
    // what the previous broken block left half read.
    Init_PCR_Defaults();
    PCR.Nph = c.nph;
    PCR_Patterns[1].Job = c.job;
    PCR_Patterns[1].Nor = c.nor;
    // Each call writes and opens a new file and sets the line count back to 0, which keeps the
    // expected line numbers independent of earlier rows.
    const int code = Read_Phases(c.text);
    // A failed expectation does not end the loop, so the remaining rows still run; the messages
    // are printed to show what the reader really said.
    EXPECT_EQ(code, c.code) << Messages();
    // The search is for a substring, but blanks count: "Phase:   1" matches only with the number
    // padded to its width.
    EXPECT_NE(Messages().find(c.message), std::string::npos) << Messages();
    if (c.line > 0) {
      EXPECT_NE(Messages().find(" => Please check your input file at line: " + Int_Text(c.line, 6) + " !"),
                std::string::npos)
          << Messages();
    }
  }
}

// A single vector is enough when K and -K differ by a vector of the group's reciprocal lattice,
// which depends on its centring.
TEST_F(Phase_Failures, SingleVectorAcceptedOnlyWhenEquivalentToItsOppositeInTheLattice) {
  const struct {
    const char* symbol;
    // Spliced into the text as it stands, so it must hold three numbers separated by blanks.
    const char* k;
    bool chiral;
  } cases[] = {
      {"P 1", "0.5 0 0", false},
      {"P -1", "0.5 0.5 0.5", false},
      {"I 2 2 2", "1 0 0", false},       // 2k = (2,0,0) is a body-centred lattice vector
      {"I 2 2 2", "0.5 0.5 0.5", true},  // 2k = (1,1,1) is none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + " k = " + c.k);
    Init_PCR_Defaults();
    PCR.Nph = 1;
    // The fourth argument announces one propagation vector. The vector itself is read only after
    // the profile block, followed by its line of three zeros.
    const std::string text = "name\n" + Phase_Line(0, 1, 0, 1) + c.symbol +
                             "                  <--Space group symbol\n" + Profile_Block(Cell) + c.k + "\n0 0 0\n";
    const int code = Read_Phases(text);
    if (c.chiral) {
      // The same code and message as the single chiral vector in the table above.
      EXPECT_EQ(code, -2) << Messages();
      EXPECT_NE(Messages().find("  K is not equivalent to -K"), std::string::npos) << Messages();
    } else {
      // A code of 0 means that the header, atom, profile and constraint readers all went through,
      // so the vector was accepted and not merely left unread.
      EXPECT_EQ(code, 0) << Messages();
      EXPECT_FALSE(PCR_Phases[1].Magnetic.Chiral_Flag);
    }
  }
}

}  // namespace
}  // namespace tarnvale
