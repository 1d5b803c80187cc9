// The atom forms of modulated phases and of nuclear-and-magnetic phases (with multipolar form
// factors and their local frames), and what every form shares: comments, connectivity hints,
// the multiple-cell transformation and the end of the reading at a rejected line.
#include <gtest/gtest.h>

#include <string>

#include "phase_fixture.h"
#include "phase_texts.h"

namespace tarnvale {
namespace {

using testing_support::More_Line;
using testing_support::Phase_Blocks;
using testing_support::Phase_Line;
using testing_support::Profile_Block;

// Builds phase descriptions as text, passes them to Read_Phases and checks the global records that
// the reading fills: atoms, phases, form-factor records and contents. Line order within a text is
// significant, because the flags and counts on an atom line decide which lines follow it, and a
// line of values is followed by a line of codes. Accepted texts must return 0 before any record is
// examined; rejected ones must return another value and leave a message. Several tests prime or
// clear the global records first, since what an earlier reading left there can affect the next.
const std::string Cell = "   5.0 6.0 7.0 90 90 90";

class Atom_Forms : public Phase_Blocks {
 protected:
  void SetUp() override {
    // The base set-up runs first so that it cannot undo the Job chosen here. Tests without
    // magnetic data set Job back to 0.
    Phase_Blocks::SetUp();
    PCR_Patterns[1].Job = 1;
  }
};

TEST_F(Atom_Forms, ModulatedPhaseWithDisplacementAndMagneticMatrices) {
  // The line counts must match the atom lines. Fe_ab1 has Mag 1 and Nki 2, so a moment pair and
  // two wave pairs follow its codes. O has Mag 0, N_type 4 and Nki 1, so it has no moment pair but
  // two form-factor pairs and then one wave pair.
  const std::string text = "modulated\n" + Phase_Line(2, -15, 3, 2) +
                           "P -1                 <--Space group symbol\n"
                           "!Nsym Cen Laue DepMat MagMat\n"
                           "   2   1   1   1   1\n"
                           "SYMM x,y,z\n"
                           "DSYM u,v,w,0.0\n"
                           "MSYM u,v,w,0.0\n"
                           "SYMM -x,-y,-z\n"
                           "! a remark before a displacement line is kept\n"
                           "DSYM -u,-v,-w,0.5\n"
                           "! a remark before a magnetic line is not\n"
                           "MSYM u,v,w,0.5\n"
                           "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type Nki\n"
                           "Fe_ab1 FE        1  2   0.10000   0.20000   0.30000   0.50000   1.00000    1    2\n"
                           "                      0.00      0.00      0.00      0.00      0.00\n"
                           "   1.00000   2.00000  15.00000   0.00000   0.00000   0.00000   0.25000 <-MagPar\n"
                           "      0.00      0.00     11.00      0.00      0.00      0.00      0.00\n"
                           "   0.10000   0.20000   0.30000   0.40000   0.50000   0.60000   0.70000    1    1 <-DepPar\n"
                           "      0.00      0.00      0.00      0.00      0.00      0.00     21.00\n"
                           "   1.10000   1.20000   1.30000   1.40000   1.50000   1.60000   1.70000    0    2 <-DepPar\n"
                           "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
                           "O      O         0  0   0.50000   0.50000   0.50000   0.50000   1.00000    4    1\n"
                           "                      0.00      0.00      0.00      0.00      0.00\n"
                           "   9.00000   9.00000   9.00000   9.00000   9.00000   9.00000   9.00000\n"
                           "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
                           "   8.00000   8.00000   8.00000   8.00000   8.00000   8.00000   8.00000\n"
                           "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
                           "   0.01000   0.02000   0.03000   0.04000   0.05000   0.06000   0.07000    1    1 <-DepPar\n"
                           "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n" +
                           Profile_Block(Cell) + "0.1 0.0 0.0\n0 0 0\n0.0 0.2 0.0\n0 0 0\n";
  // Stops the test on failure, because the records below mean nothing after a broken reading.
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const Magnetic_Phase_Model& m = PCR_Phases[1].Magnetic;
  EXPECT_EQ(m.DepMat, 1);
  EXPECT_EQ(m.MagMat, 1);
  // The second argument is the symmetry operator. Its line -u,-v,-w,0.5 becomes index -1 with
  // phase 0.5, while the magnetic line u,v,w of the same operator becomes index 1.
  EXPECT_EQ(m.DepMat_Index(1, 2), -1);
  EXPECT_FLOAT_EQ(m.DepMat_Phase(1, 2), 0.5f);
  EXPECT_EQ(m.MagMat_Index(1, 2), 1);
  // Two SYMM, two DSYM and two MSYM lines plus the one kept remark make 7. The remark is fifth,
  // and the last MSYM is seventh only because the second remark was dropped.
  ASSERT_EQ(m.N_Mag_Group_Text, 7);
  EXPECT_EQ(m.Mag_Group_Text[5], "! a remark before a displacement line is kept");
  EXPECT_EQ(m.Mag_Group_Text[7], "MSYM u,v,w,0.5");

  // A label of six characters, a moment pair and two waves.
  const PCR_Atom_Type& fe = PCR_Atoms[1];
  EXPECT_EQ(fe.Atom, "Fe_ab1");
  EXPECT_EQ(fe.Vek, 2);
  EXPECT_EQ(fe.Nki, 2);
  // The seven moment values take slots 6 to 12, so the third, 15, lands in slot 8 and the last,
  // 0.25, in slot 12. The codes use the same numbering.
  EXPECT_FLOAT_EQ(fe.Atom_Par[8], 15.0f);
  EXPECT_FLOAT_EQ(fe.Atom_Codes[8], 11.0f);
  EXPECT_FLOAT_EQ(fe.Atom_Par[12], 0.25f);
  EXPECT_FLOAT_EQ(fe.Atom_Par[19], 0.1f);  // wave 1 in slots 19..25
  EXPECT_FLOAT_EQ(fe.Atom_Codes[25], 21.0f);
  EXPECT_FLOAT_EQ(fe.Atom_Par[26], 1.1f);  // wave 2 in slots 26..32
  EXPECT_EQ(fe.Dep[1], 1);
  EXPECT_EQ(fe.Dvek[1], 1);
  EXPECT_EQ(fe.Dep[2], 0);
  EXPECT_EQ(fe.Dvek[2], 2);
  // Caused by the third component, 15, which is above 14. It is a warning only: the reading still
  // returned 0.
  EXPECT_EQ(Screen_Count("Warning!!, Some magnetic moment component of atom Fe_ab1 exceeds 14 muB!"), 1);
  // The form-factor rounds of the second atom, the first overwritten by its wave.
  const PCR_Atom_Type& o = PCR_Atoms[2];
  // The two rounds first fill slots 19..25 with 9 and 26..32 with 8. The single wave is then
  // stored from slot 19 on, so 9 gives way to 0.01 while slot 26 keeps its 8.
  EXPECT_FLOAT_EQ(o.Atom_Par[19], 0.01f);
  EXPECT_FLOAT_EQ(o.Atom_Par[26], 8.0f);
  // Vectors of the modulation: 0 always, 1 by the waves with a Dep; Fe's second wave names 2 but
  // has no Dep. Fe's moment uses vector 2.
  EXPECT_EQ(m.Mod_K_Used[0], 1);
  EXPECT_EQ(m.Mod_K_Used[1], 1);
  // A vector number on a wave does not count by itself; the wave must also have a nonzero Dep.
  EXPECT_EQ(m.Mod_K_Used[2], 0);
  EXPECT_EQ(m.Mag_K_Used[2], 1);
  EXPECT_EQ(m.Mag_K_Used[1], 0);
}

// Waves the structure factor could not evaluate are refused: a displacement-matrix set beyond
// DepMat, a vector beyond the phase's, a modulated atom with an object form factor.
TEST_F(Atom_Forms, ModulatedWavesOutsideTheirTablesAreRefused) {
  // A complete text that is accepted as it stands; the rows below each spoil one place in it.
  const std::string base = "modulated\n" + Phase_Line(2, -15, 3, 2) +
                           "P -1                 <--Space group symbol\n"
                           "!Nsym Cen Laue DepMat MagMat\n"
                           "   2   1   1   1   1\n"
                           "SYMM x,y,z\n"
                           "DSYM u,v,w,0.0\n"
                           "MSYM u,v,w,0.0\n"
                           "SYMM -x,-y,-z\n"
                           "! a remark before a displacement line is kept\n"
                           "DSYM -u,-v,-w,0.5\n"
                           "! a remark before a magnetic line is not\n"
                           "MSYM u,v,w,0.5\n"
                           "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type Nki\n"
                           "Fe_ab1 FE        1  2   0.10000   0.20000   0.30000   0.50000   1.00000    1    2\n"
                           "                      0.00      0.00      0.00      0.00      0.00\n"
                           "   1.00000   2.00000  15.00000   0.00000   0.00000   0.00000   0.25000 <-MagPar\n"
                           "      0.00      0.00     11.00      0.00      0.00      0.00      0.00\n"
                           "   0.10000   0.20000   0.30000   0.40000   0.50000   0.60000   0.70000    1    1 <-DepPar\n"
                           "      0.00      0.00      0.00      0.00      0.00      0.00     21.00\n"
                           "   1.10000   1.20000   1.30000   1.40000   1.50000   1.60000   1.70000    0    2 <-DepPar\n"
                           "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
                           "O      O         0  0   0.50000   0.50000   0.50000   0.50000   1.00000    4    1\n"
                           "                      0.00      0.00      0.00      0.00      0.00\n"
                           "   9.00000   9.00000   9.00000   9.00000   9.00000   9.00000   9.00000\n"
                           "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
                           "   8.00000   8.00000   8.00000   8.00000   8.00000   8.00000   8.00000\n"
                           "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
                           "   0.01000   0.02000   0.03000   0.04000   0.05000   0.06000   0.07000    1    1 <-DepPar\n"
                           "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n" +
                           Profile_Block(Cell) + "0.1 0.0 0.0\n0 0 0\n0.0 0.2 0.0\n0 0 0\n";
  // Reading the unchanged text first shows that a later refusal comes from the replaced piece and
  // from nothing else.
  ASSERT_EQ(Read_Phases(base), 0) << Messages();
  struct Row {
    std::string from, to, message;
  };
  // The phase has one displacement set and two vectors, so Dep 2 and Dvek 3 are the first values
  // out of range. The third row gives O, which has a wave, the type SPHE. Replacements are as long
  // as the originals, so the rest of the line keeps its columns.
  for (const Row& r : {Row{"0.70000    1    1 <-DepPar", "0.70000    2    1 <-DepPar", "(Dep)"},
                       Row{"0.70000    1    1 <-DepPar", "0.70000    1    3 <-DepPar", "(Dvek)"},
                       Row{"O      O         0", "O      SPHE      0", "both modulated"}}) {
    std::string text = base;
    // Finds the first match only. For the wave rows that is the first wave of Fe_ab1; O's wave
    // ends in 0.07000 and does not match.
    const std::size_t at = text.find(r.from);
    // A pattern that is not found would make replace throw, so the test stops here with the
    // pattern named.
    ASSERT_NE(at, std::string::npos) << r.from;
    text.replace(at, r.from.size(), r.to);
    // Without this, atom values from the previous reading would still be in the records.
    for (PCR_Atom_Type& a : PCR_Atoms) a = PCR_Atom_Type{};  // as before every reading of a file
    EXPECT_NE(Read_Phases(text), 0) << r.to;
    EXPECT_NE(Messages().find(r.message), std::string::npos) << Messages();
  }
}

TEST_F(Atom_Forms, NuclearAndMagneticAtomsWithMultipolarFormFactors) {
  // A record of an earlier reading that held a neighbour frame does not keep it.
  const std::string text =
      "nuclear and magnetic\n" + Phase_Line(3, 10, 0) +
      "P 1                  <--Space group symbol\n"
      "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype\n"
      "Fe1    MFE3      1  1   0.00000   0.00000   0.00000   0.50000   1.00000    3    0\n"
      "                      0.00      0.00      0.00      0.00      0.00\n"
      "    3.00000   0.00000  20.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
      "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
      "    0.00100   0.00200   0.00300   0.00000   0.00000   0.00000 <-Betas\n"
      "      0.00      0.00      0.00      0.00      0.00     31.00\n"
      "Fe2    MULT      1  0   0.50000   0.50000   0.50000   0.50000 -0.20000    5    0\n"
      "                      0.00      0.00      0.00      0.00      0.00\n" +
      [] {
        // Five pairs of lines, values then zero codes, with the round number as the first value.
        // Rounds take seven slots each from 19 on, so the numbers 1 to 5 end up in slots 19, 26,
        // 33, 40 and 47, and a wrong stride shows at once.
        std::string rounds;
        for (int r = 1; r <= 5; ++r)
          rounds += std::string(7, ' ') + std::to_string(r) + " 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n";
        return rounds;
      }() +
      "! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):\n"
      "  4  4  4  4  4  4\n"
      "! Ia  Ip   Atom1   Atom2   Atom3   Atom4  <-- Info to calculate local Cartesian frame\n"
      "  1  2  Fe1     O1      O2      O3\n"
      "    0.01000   0.02000   0.03000   0.00000   0.00000   0.00000 <-Betas\n"
      "      0.00      0.00      0.00      0.00      0.00      0.00\n"
      "O1     DIPO      0  0   0.25000   0.25000   0.25000   0.50000   1.00000    4    0\n"
      "                      0.00      0.00      0.00      0.00      0.00\n"
      " 1 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n 2 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
      "! Exponent(n) & Radial Model :\n"
      "  2  1\n"
      "! Angle and axis of rotation matrix to local orthogonal frame\n"
      " 30.0000    0.0000  0.0000  0.0000\n" +
      Profile_Block(Cell) + "0.5 0 0\n0 0 0\n";
  // Record 2 will be used by O1, the second atom with a multipolar form factor. Its frame is given
  // by an angle and an axis, so the reading has to clear this flag itself.
  Form_Factor_Records.Multipole_Records[2].Neighbour_Frame = true;
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const PCR_Atom_Type& fe1 = PCR_Atoms[1];
  // The third moment value is 20, more than the 15 that brings a warning in the modulated form.
  EXPECT_FLOAT_EQ(fe1.Atom_Par[8], 20.0f);  // no moment warning in this form
  EXPECT_EQ(Screen_Count("magnetic moment"), 0);
  // The six betas take slots 13 to 18, so the third is in slot 15 and the last code in slot 18.
  EXPECT_FLOAT_EQ(fe1.Atom_Par[15], 0.003f);
  EXPECT_FLOAT_EQ(fe1.Atom_Codes[18], 31.0f);
  const PCR_Atom_Type& fe2 = PCR_Atoms[2];
  // The text gives 0 here. The reading replaces it with the number of the form-factor record: 1
  // for Fe2 and 2 for O1, while Fe1 uses none.
  EXPECT_EQ(fe2.Spc, 1);
  EXPECT_FLOAT_EQ(fe2.Atom_Par[19], 1.0f);
  EXPECT_FLOAT_EQ(fe2.Atom_Par[47], 5.0f);  // the fifth round starts at slot 47
  EXPECT_FLOAT_EQ(fe2.Atom_Par[15], 0.03f);
  // The label is padded to six characters in the message, hence the run of blanks. A negative
  // occupation is reported but accepted.
  EXPECT_EQ(Screen_Count("Warning!!, Occupation factor of atom Fe2    is negative !"), 1);
  ASSERT_EQ(Form_Factor_Records.N_Multipole, 2);
  const Multipole_Record& mult = Form_Factor_Records.Multipole_Records[1];
  EXPECT_EQ(mult.Exponents[6], 4);
  EXPECT_TRUE(mult.Neighbour_Frame);
  // The line is kept as text without its leading blanks; the blanks between the names stay.
  EXPECT_EQ(mult.Neighbour_Line, "1  2  Fe1     O1      O2      O3");
  const Multipole_Record& dipo = Form_Factor_Records.Multipole_Records[2];
  EXPECT_FALSE(dipo.Neighbour_Frame);
  EXPECT_EQ(PCR_Atoms[3].Spc, 2);
  // From the short line "2  1" of exponent and radial model; the DIPO form has one exponent where
  // MULT has six.
  EXPECT_EQ(dipo.Exponents[1], 2);
  EXPECT_FLOAT_EQ(dipo.Local_Angle, 30.0f);
  EXPECT_EQ(dipo.Local_Axis, (Vec3f{0, 0, 1}));  // a zero axis is the c axis
  // Vector 1 is marked by Fe1, whose Mag and Vek are both 1; the other two atoms name vector 0.
  EXPECT_EQ(PCR_Phases[1].Magnetic.Mag_K_Used[1], 1);
}

TEST_F(Atom_Forms, ARejectedAtomLineEndsTheReadingOfANuclearAndMagneticPhase) {
  // The cell-transformation lines after the atoms would fetch a new line and clear the error.
  const std::string text = "broken\n" + Phase_Line(1, 10, 0, 0, 1) + More_Line(2) +
                           "P 1                  <--\n"
                           "Fe1 MFE3 1 1 0 0 0 0.5 1.0 x 0\n"
                           "1 0 0 0\n0 1 0 0\n0 0 1 0\n";
  // This 7 is the error code, whereas the 7 in the message below is a line number; the two are
  // equal by coincidence. The message fixes the place where the reading stopped, which a reader
  // going on to the later rows would have passed.
  EXPECT_EQ(Read_Phases(text), 7);  // a character that is no digit
  EXPECT_NE(Messages().find(" => Please check your input file at line:      7 !"), std::string::npos) << Messages();
}

TEST_F(Atom_Forms, CellTransformationCommentsAndConnectivity) {
  PCR_Patterns[1].Job = 0;
  // The last character of the comment stands in column 80, where the scan of the hint ends.
  const std::string long_comment = "#" + std::string(72, '-') + " CONN f";
  // 1 + 72 + 7 = 80 characters, so the f is the last one the scan may reach. Changing the number
  // of dashes would move it off the limit and the test would lose its point.
  ASSERT_EQ(long_comment.size(), 80u);
  const std::string text = "connectivity\n" + Phase_Line(4, 0, 0, 0, 1) + More_Line(-2) +
                           "P 1                  <--\n"
                           "Fe1 FE 0 0 0 0.5 1.0 0 0 0 0 # CONN FE O2- 2.05\n 0 0 0 0 0\n"
                           "Fe2 FE 0 0 0 0.5 1.0 0 0 0 0 # conn fe+3 o\n 0 0 0 0 0\n"
                           "Fe3 FE 0 0 0 0.5 1.0 0 0 0 0 # no hint, CONN\n 0 0 0 0 0\n"
                           "Fe4 FE 0 0 0 0.5 1.0 0 0 0 0 " +
                           long_comment +
                           "\n 0 0 0 0 0\n"
                           "! Multiple Cell Transformation (origin in old cell)\n"
                           "  2.0  0.0  0.0   0.5000\n  0.0  1.0  0.0   0.0000\n  0.0  0.0  3.0   0.2500\n" +
                           Profile_Block(Cell);
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  // Species are normalised in place without changing the length of the comment: FE becomes Fe, and
  // the minus of O2- becomes a blank, which leaves two blanks before 2.05.
  EXPECT_EQ(PCR_Atoms[1].Comment, "# CONN Fe O2  2.05");
  // The keyword is recognised in lower case and keeps its spelling. In fe+3 the charge turns into
  // two blanks, which with the separating one makes three before O.
  EXPECT_EQ(PCR_Atoms[2].Comment, "# conn Fe   O");
  // Nothing follows the word CONN, so the comment comes back unchanged.
  EXPECT_EQ(PCR_Atoms[3].Comment, "# no hint, CONN");
  // The letter in column 80 is still converted, from f to F.
  EXPECT_EQ(PCR_Atoms[4].Comment, "#" + std::string(72, '-') + " CONN F");
  const PCR_Phase_Type& f = PCR_Phases[1];
  // A row holds three matrix elements and then one origin component, so 0.5 and 0.25 from the ends
  // of rows 1 and 3 go to Cell_Origin and not into the matrix. Both are indexed from 0 here.
  EXPECT_FLOAT_EQ(f.Cell_Transformation[0][0], 2.0f);
  EXPECT_FLOAT_EQ(f.Cell_Transformation[2][2], 3.0f);
  EXPECT_FLOAT_EQ(f.Cell_Transformation[0][1], 0.0f);
  EXPECT_FLOAT_EQ(f.Cell_Origin[0], 0.5f);
  EXPECT_FLOAT_EQ(f.Cell_Origin[2], 0.25f);
}

TEST_F(Atom_Forms, ContentOfThirtyElements) {
  PCR_Patterns[1].Job = 0;
  std::string content = "CONTENT";
  const char* symbols[] = {"H", "B", "C", "N", "O", "F", "P", "S", "K", "V"};
  // Symbols repeat after 10 entries and counts after 9. Entry 30 has i = 29, giving V and 29 % 9 +
  // 1 = 3; entry 11 has i = 10 and is H again.
  for (int i = 0; i < 30; ++i) content += std::string(" ") + symbols[i % 10] + " " + std::to_string(i % 9 + 1);
  // One-letter symbols and one-digit counts take four characters an entry, 7 + 30 * 4 = 127 in
  // all. Longer symbols or counts could push the line past 132.
  ASSERT_LE(content.size(), 132u);
  const std::string text =
      "content\nCOMMANDS\n" + content + "\nEND COMMANDS\n" + Phase_Line(0, 2, 0) + "P 1\n" + Profile_Block(Cell);
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  EXPECT_TRUE(PCR_Phases[1].Has_Content);
  // Only ten different elements occur, so 30 entries also means that repeated symbols are stored
  // separately and not added up.
  ASSERT_EQ(Phase_Contents.N_Entries, 30);
  EXPECT_EQ(Phase_Contents.Symbol[30], "V");
  EXPECT_EQ(Phase_Contents.Count[30], 3);
  // Atomic numbers are looked up from the symbols: 23 for vanadium and 1 for the second hydrogen
  // entry.
  EXPECT_EQ(Phase_Contents.Z[30], 23);
  EXPECT_EQ(Phase_Contents.Z[11], 1);
}

}  // namespace
}  // namespace tarnvale
