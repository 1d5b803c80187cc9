// Round trips of the symmetry forms and of what depends on them: Shubnikov operator lines,
// basis functions, a magnetic space group given in the file, structural and magnetic symmetry
// modes with every encoding of the amplitude switches for 1 to 5 amplitudes, a layered phase,
// a phase in two of three patterns, and a Laue pattern.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "../phases/phase_texts.h"
#include "strings/fixed_text.h"
#include "setup/rigid_bodies.h"
#include "writer_fixture.h"

namespace tarnvale {
namespace {

using Writer_Symmetry = testing_support::Writer_Round_Trip;
using testing_support::More_Line;
using testing_support::Phase_Line;
using testing_support::Profile_Block;

// Builds the text that stands ahead of the phase blocks, for one pattern and one phase, with job
// as the first number of the job line. It stops right before the phase title, so a test appends
// its phase directly, as in Head(1) + phase. The counts have to agree with what follows: Nph is 1,
// so exactly one phase must be appended.
std::string Head(int job) {
  // Pads a one-digit job to four characters, sign included: 1 becomes three blanks and the digit,
  // -1 becomes two blanks and the number. A job of two digits would make the field one character
  // wider.
  const std::string j = job < 0 ? "  " + std::to_string(job) : "   " + std::to_string(job);
  // The line starting with an exclamation mark is only a legend for the numbers below it;
  // Plain_Head builds the same kind of job line without one.
  return "COMM symmetry\n!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n" + j +
         "   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
         "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0\n"
         " 1.540560 1.540560  0.00000   40.000  8.0000  0.8000  0.0000   30.00    0.0000  0.0000\n"
         "  5  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   110.0000   0.000   0.000\n"
         "      0    !Number of refined parameters\n"
         "  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0\n"
         "  1.0 2.0 3.0 4.0 5.0 6.0\n  0 0 0 0 0 0\n";
}

// The six numbers all differ and no angle is 90, so two values swapped in writing would change the
// text.
const std::string Cell = "   5.000000   6.000000   7.000000  80.000000  85.000000  95.000000";

TEST_F(Writer_Symmetry, ShubnikovOperatorLinesAreWrittenAsRead) {
  const std::string phase = "Shubnikov operators\n" + Phase_Line(0, 1, 2) +
                            "I 2/m               \n"
                            "!Nsym Cen Laue MagMat\n"
                            "   4   1   2   0\n"
                            "SYMM x,y,z,+1\n"
                            "SYMM -x,y,-z,-1  ! time-odd twofold\n"
                            "SYMM -x,-y,-z -mx,-my,-mz\n"
                            "SYMM x+1/2,y+1/2,z+1/2 u,v,w\n" +
                            Profile_Block(Cell);
  // The last number of the count line goes in as 0 and is expected back as 1, so the written text
  // is not a plain copy of the input. The operator lines do keep their spelling, down to the
  // remark behind the second one.
  const std::string written = Round_Trip("shubnikov", Head(1) + phase);
  // The count line holds the entries written, every stored line follows.
  EXPECT_NE(written.find("   4   1   2   1\n!\nSYMM x,y,z,+1\nSYMM -x,y,-z,-1  ! time-odd twofold\n"),
            std::string::npos)
      << written;
}

// Two basis functions per operator, so every BASR and BASI line holds two triples, and the
// indicator line holds two switches, here 0 for the first function and 1 for the second. Changing
// N_Bas means changing the length of all of these lines together.
TEST_F(Writer_Symmetry, BasisFunctionsRealAndImaginary) {
  const std::string phase = "basis functions\n" + Phase_Line(0, -1, -2) +
                            "P 1                  <--Space group symbol for hkl generation\n"
                            "! Nsym   Cen  Laue Ireps N_Bas\n"
                            "     2     1     1    -1     2\n"
                            "! Real(0)-Imaginary(1) indicator for Ci\n"
                            "  0  1\n"
                            "SYMM x,y,z\n"
                            "BASR  1 0 0   0 1 0\n"
                            "BASI  0 0 0   0 0 1\n"
                            "SYMM -x,-y,-z\n"
                            "BASR -1 0 0   0 -1 0\n"
                            "BASI  0 0 0   0.5 0 -1\n" +
                            Profile_Block(Cell);
  // There is no search for a piece of text here; the outcome rests on the checks inside Round_Trip
  // alone.
  Round_Trip("basis", Head(1) + phase);
}

TEST_F(Writer_Symmetry, MagneticSpaceGroupFromTheFile) {
  const std::string phase =
      "magnetic group\n" + Phase_Line(1, 10, 2) +
      "P_Cmca  number:  64.480  <--Magnetic Space Group\n"
      "Transform to standard: a,b,c;0,0,0   <-- basis\n"
      "Parent Space Group: Cmca  IT_number:   64\n"
      "Transform from Parent: a,b,c;0,0,0\n"
      "!Nsym Cen N_Clat N_Ant\n"
      "4 2 1 0\n"
      "Centring vectors\n"
      "0.5 0.5 0.0\n"
      "! Symmetry operators\n"
      "1 x,y,z mx,my,mz\n"
      "2 -x,-y+1/2,z+1/2 -mx,-my,mz\n"
      "3 -x,y+1/2,-z+1/2 mx,-my,mz\n"
      "4 x,-y,-z -mx,my,mz\n"
      "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype\n"
      "Mn     MMN2      1  0   0.00000   0.00000   0.00000   0.50000   1.00000    1    0\n"
      "                      0.00      0.00      0.00      0.00      0.00\n"
      "    3.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
      "      81.00      0.00      0.00      0.00      0.00      0.00      0.00\n" +
      Profile_Block("   5.000000   6.000000   7.000000  90.000000  90.000000  90.000000");
  // The phase has one atom of the magnetic form, with a moment of 3 on its first MagPar value and
  // code 81 beneath it, so the group and an atom that depends on it are carried through together.
  const std::string written = Round_Trip("mcif", Head(1) + phase);
  // The group line is expected in the form Fit_Text gives it for a width of 256, followed directly
  // by the line end. Whatever Fit_Text adds to the 48 characters of the symbol line therefore
  // belongs to the expected text as well.
  EXPECT_NE(written.find(quellix::strings::Fit_Text("P_Cmca  number:  64.480  <--Magnetic Space Group", 256) + "\n"),
            std::string::npos)
      << written;
}

std::string Amplitude_Lines(int first, int n) {
  std::string out;
  for (int k = first; k < first + n; ++k)
    out += " A" + std::to_string(k) + "  " + std::to_string(0.01 * k) + "  " +
           (k % 2 == 0 ? "0.0" : std::to_string(10 * k + 1) + ".0") + "\n";
  return out;
}

// Puts displacive, magnetic and occupational modes on one atom, followed by three groups of
// amplitudes. The groups are numbered through: A_MODES takes 1 to 10, MA_MODES 11 to 14 and
// OA_MODES 15 and 16, which adds up to the 16 given as last argument of Phase_Line. Changing one
// group means changing the start of the next and that total.
TEST_F(Writer_Symmetry, MagneticAndOccupationalModes) {
  const std::string phase =
      "magnetic modes\n" + Phase_Line(1, -6, 0, 0, 0, 0, 16) + "P 4 m m              <--Space group symbol\n" +
      "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype\n"
      "Mn     MMN3      1  0   0.00000   0.00000   0.00000   0.50000   1.00000    0    0\n"
      "                      0.00      0.00      0.00      0.00      0.00\n"
      "V_MODES   1\n"
      "   1  Mn     GM1            0.000000  0.000000  1.000000  1.000000\n"
      "M_MODES   1\n"
      "   1  Mn     mGM4+          1.000000  0.000000  0.000000  1.000000\n"
      "O_MODES  1\n"
      "   1  Mn     GM1            1.0\n"
      "A_MODES  10 10\n" +
      Amplitude_Lines(1, 10) + "MA_MODES   4\nmax_amplitude 5.0\n" + Amplitude_Lines(11, 4) + "OA_MODES  2\n" +
      Amplitude_Lines(15, 2) + Profile_Block("   4.000000   4.000000   4.100000  90.000000  90.000000  90.000000");
  // Only the MA_MODES group has a max_amplitude line ahead of its amplitudes, so this one text
  // covers a group with that line and two groups without it.
  Round_Trip("magmodes", Head(1) + phase);
}

// Every flag set of 1 to 5 amplitudes that the reader can hold comes back through the A_MODES
// line the writer chooses (all 0 for one or two amplitudes has no form the reader maps back).
TEST_F(Writer_Symmetry, AmplitudeSwitchesOfOneToFiveAmplitudes) {
  // Atoms and modes do not depend on the number of amplitudes, so they are built once outside the
  // loops; only the text around them changes with n.
  const std::string atoms =
      "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
      "Ti     TI       0.50000  0.50000  0.50000  0.40000   1.00000   0   0   0    0\n"
      "                   0.00     0.00     0.00     0.00      0.00\n";
  const std::string modes = "V_MODES   1\n   1  Ti     GM4-           0.000000  0.000000  1.000000  1.000000\n";
  for (int n = 1; n <= 5; ++n) {
    // The number n stands in three places that must agree: the last argument of Phase_Line, both
    // numbers of the A_MODES line and the count of amplitude lines that follow it.
    const std::string phase = "modes\n" + Phase_Line(1, 6, 0, 0, 0, 0, n) + "P 4 m m\n" + atoms + modes + "A_MODES  " +
                              std::to_string(n) + "  " + std::to_string(n) + "\n" + Amplitude_Lines(1, n) +
                              Profile_Block("   4.000000   4.000000   4.100000  90.000000  90.000000  90.000000");
    // Flags 1, 0 and -1 in every combination, and 2 or -2 on the first.
    int combinations = 1;
    // Gives 3 to the power n, one case for each way of filling n switches with three values: 3, 9,
    // 27, 81 and 243 for one to five amplitudes.
    for (int i = 0; i < n; ++i) combinations *= 3;
    // Every combination up to three amplitudes, every fifth beyond.
    for (int c = 0; c < combinations + 2; c += (n <= 3 || c >= combinations ? 1 : 5)) {
      // The case number c is read as a number in base 3, lowest digit first, and each digit less 1
      // is one flag. For n = 2 and c = 5 the digits are 2 and 1, which gives the flags 1 and 0; c
      // = 0 gives -1 and -1.
      std::vector<int> flags(n);
      int rest = c;
      for (int i = 0; i < n; ++i, rest /= 3) flags[i] = rest % 3 - 1;
      if (c == combinations) flags[0] = 2;
      if (c == combinations + 1) flags[0] = -2;
      const bool all_zero = std::all_of(flags.begin(), flags.end(), [](int v) { return v == 0; });
      // Drops the case c = 1 for one amplitude and c = 4 for two, the ones where every digit is 1.
      // For three amplitudes the same pattern is c = 13, and that case does run.
      if (all_zero && n <= 2) continue;
      // The loops share one file name and one fixture, so the trace is what tells which n and c a
      // failure belongs to.
      SCOPED_TRACE(testing::Message() << n << " amplitudes, case " << c);
      // The text handed in is the same for all cases of one n; only the switches in the model are
      // changed, through the lambda. Amp_State counts from 1 while flags counts from 0, hence the
      // i - 1.
      Round_Trip_Changed("switches", Head(0) + phase, [&] {
        for (int i = 1; i <= n; ++i) PCR_Phases[1].Amp_State[i] = flags[i - 1];
      });
      // A fatal assertion inside a helper leaves only the helper, not this test. Without the
      // return, the remaining cases would run on after a failure and bury the first message.
      if (HasFailure()) return;
    }
  }
}

// The layer coordinate can be held in two ways, as the angstrom value of the file or as a fraction
// of the c edge, and Layer_Coordinates_Scaled tells which. The test writes the same atom from both
// states and expects the same line.
TEST_F(Writer_Symmetry, LayeredPhaseWritesTheLayerCoordinateInAngstrom) {
  const std::string phase = "layers\nCOMMANDS\nLAYER_C 1\nEND COMMANDS\n" + Phase_Line(1, 0, 0) +
                            "P 1\n"
                            "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
                            "C      C        0.00000  0.00000  2.00000  0.50000   1.00000   0   0   0    0\n"
                            "                   0.00     0.00     0.00     0.00      0.00\n" +
                            Profile_Block("   2.500000   2.500000  20.000000  90.000000  90.000000 120.000000");
  // As read (the editor's case): the coordinate is written as held.
  const std::string written = Round_Trip("layers", Head(0) + phase);
  // Straight after reading, the flag is not set by the test and the 2.00000 of the input must come
  // out unchanged, not multiplied by the edge of 20.
  EXPECT_NE(written.find("  0.00000  0.00000  2.00000"), std::string::npos) << written;
  // Held as a fraction by the set-up: written in angstrom again.
  PCR_Phases[1].Layer_Coordinates_Scaled = true;
  // 0.1 is the file's 2 angstrom divided by the c edge of 20 angstrom. Flag and value have to be
  // changed together, since either one alone describes a different position.
  PCR_Atoms[1].Atom_Par[3] = 0.1f;
  EXPECT_NE(PCR_File_Text().find("  0.00000  0.00000  2.00000"), std::string::npos);
  // Writing may not leave its conversion behind in the model: the atom must still hold the
  // fraction afterwards, or a second writing would scale it once more.
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[3], 0.1f);
}

// Converts the angles by hand and sets the flag, so the writer is tested apart from the set-up
// routine. The next test goes through the same steps with List_Rigid_Body_Atoms doing the
// conversion.
TEST_F(Writer_Symmetry, RigidBodyAnglesHeldInRadiansAreWrittenInDegrees) {
  const std::string phase = "rigid\n" + Phase_Line(2, 4, 0) +
                            "P 1                  <--\n"
                            "C1 C 0.1 0.2 0.3 0.5 1.0 0 30.0 40.0 0\n 0 0 0 0 0 0 0 0\n"
                            "1.4 109.5 120.0 0.25 0.25 0.25 10.0 0 1 0\n 0 0 0 0 0 0 0\n"
                            "C2 C 0 0 0 0.5 1.0 1 0 0 0\n 0 0 0 0 0\n 1.5 110.0 180.0\n 0 0 0\n" +
                            Profile_Block(Cell);
  // The writer's own text from the unconverted model serves as the reference, which avoids
  // comparing with the free spacing of the input.
  const std::string as_read = Round_Trip("rigid", Head(0) + phase);
  // The set-up's radians: the same file again, the model left as it was.
  PCR_Phases[1].Rigid_Angles_In_Radians = true;
  // Kept in double and narrowed just before the multiplication, so that the float angles lose as
  // little as possible and still print as the same decimals once turned back into degrees.
  const double to_radians = M_PI / 180.0;
  // These slots hold the angles of the first atom: 7 and 8 are the 30 and 40 of the atom line, 10
  // and 11 the 109.5 and 120, and 15 the 10.0. Slot 9 holds the distance 1.4 and 12 to 14 the
  // three values of 0.25, so they must not be scaled.
  for (int k : {7, 8, 10, 11, 15}) PCR_Atoms[1].Atom_Par[k] *= static_cast<float>(to_radians);
  // The second atom gives only a distance and two angles, 110 and 180, so slots 10 and 11 are all
  // there is to convert.
  for (int k : {10, 11}) PCR_Atoms[2].Atom_Par[k] *= static_cast<float>(to_radians);
  const float held = PCR_Atoms[1].Atom_Par[7];
  EXPECT_EQ(PCR_File_Text(), as_read);
  // The second writing is deliberate. It matches only if the first one put back the radians it
  // turned into degrees; a model left in degrees would be converted again and give other numbers.
  EXPECT_EQ(PCR_File_Text(), as_read);
  // The text alone could hide a small drift behind its rounding, so the stored angle is compared
  // directly as well.
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[7], held);
}

// The set-up's own conversion of the rigid-body angles, made once, is undone by the writer.
TEST_F(Writer_Symmetry, RigidBodyAnglesSurviveTheSetupConversion) {
  const std::string phase = "rigid\n" + Phase_Line(2, 4, 0) +
                            "P 1                  <--\n"
                            "C1 C 0.1 0.2 0.3 0.5 1.0 0 30.0 40.0 0\n 0 0 0 0 0 0 0 0\n"
                            "1.4 109.5 120.0 0.25 0.25 0.25 10.0 0 1 0\n 0 0 0 0 0 0 0\n"
                            "C2 C 0 0 0 0.5 1.0 1 0 0 0\n 0 0 0 0 0\n 1.5 110.0 180.0\n 0 0 0\n" +
                            Profile_Block(Cell);
  // Must come before the listing, because from then on the model holds radians and the reference
  // has to be the text of the model as read.
  const std::string as_read = Round_Trip("rigid_setup", Head(0) + phase);
  // This call does two things the writer depends on: it turns the angles of phase 1 into radians
  // and sets Rigid_Angles_In_Radians. The checks below take one after the other.
  List_Rigid_Body_Atoms(1);
  EXPECT_TRUE(PCR_Phases[1].Rigid_Angles_In_Radians);
  // 30 degrees become about 0.5236. The expected value is a double and the stored one a float, so
  // the comparison allows 1e-6 instead of asking for equality.
  EXPECT_NEAR(PCR_Atoms[1].Atom_Par[7], 30.0 * M_PI / 180.0, 1e-6);
  EXPECT_NEAR(PCR_Atoms[1].Atom_Par[10], 109.5 * M_PI / 180.0, 1e-6);
  EXPECT_NEAR(PCR_Atoms[1].Atom_Par[15], 10.0 * M_PI / 180.0, 1e-6);
  // Slot 9 is the distance between the angle slots 8 and 10; it must pass the conversion
  // untouched.
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[9], 1.4f);
  // A second listing converts nothing again.
  const float held = PCR_Atoms[1].Atom_Par[8];
  // The flag set by the first call is what separates a phase in degrees from one already
  // converted. If it were ignored, the 40 degrees in slot 8 would be scaled twice, from about
  // 0.698 to about 0.012.
  List_Rigid_Body_Atoms(1);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[8], held);
  // Closes the circle: conversion by the set-up followed by the way back in the writer gives the
  // reference text, character for character.
  EXPECT_EQ(PCR_File_Text(), as_read);
}

// The phase takes part in patterns 1 and 3 only, so its profile blocks are fewer than the
// patterns. What matters is that the second block is still labelled with pattern number 3 and not
// with its position among the blocks.
TEST_F(Writer_Symmetry, PhaseInTwoOfThreePatterns) {
  // The control text names the patterns p1, p2 and p3 without an extension, so the data files are
  // created before it is read.
  Write("p1.dat", "1\n");
  Write("p2.dat", "1\n");
  Write("p3.dat", "1\n");
  // With several patterns the text is ordered by kind of line: the lines of one kind for all three
  // patterns come first, then the next kind. That is why the text grows through many short loops,
  // and moving one of them would shift everything after it.
  std::string text = "Three patterns\nNPATT  3  1  1  1\nW_PAT  1.0  1.0  1.0\n   1   0   0   0   0   0   0\n";
  for (int p = 0; p < 3; ++p) text += "   0   5   0   0   0   0   0   0   0   0   0   0   0   0\n";
  text += " p1\n p2\n p3\n   0   1   0   0   0   0\n";
  for (int p = 0; p < 3; ++p) text += "   0   0   1   0   4   0   1   0   0   0   0\n";
  for (int p = 0; p < 3; ++p)
    text += " 1.540560 1.540560  0.00000   40.000  8.0000  0.8000  0.0000   30.00    0.0000  0.0000\n";
  text += "  5  0.10  1.00  1.00  1.00  1.00\n";
  for (int p = 0; p < 3; ++p) text += "  10.0 0.02 110.0 0.0 0.0\n";
  text += "      0    !Number of refined parameters\n";
  // Here the grouping changes: the three lines of one pattern stay together and the whole set is
  // repeated, instead of each line being repeated by itself.
  for (int p = 0; p < 3; ++p) text += "  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0\n  1.0 2.0 3.0 4.0 5.0 6.0\n  0 0 0 0 0 0\n";
  // The closing 1 0 1 is the list of contributions, one switch per pattern. The number of ones in
  // it fixes how many blocks must follow for this phase.
  text += "phase\n   0   0   0   2   0   0   0     0.000   0   0\n  1 0 1\n";
  // One pair of lines for pattern 1 and an identical one for pattern 3; the excluded pattern 2
  // gets none.
  text += "   2   5   0   0   0\n  0.0 0.0 1.0 0.0 0.0 0.0 0.0\n";
  text += "   2   5   0   0   0\n  0.0 0.0 1.0 0.0 0.0 0.0 0.0\n";
  text += "P 1\n";
  // Runs twice, not three times, for the same reason: only the two contributing patterns have
  // scale, shape and cell lines.
  for (int p = 0; p < 2; ++p)
    text +=
        "  1.0 0.5 0.0 0.0 0.0 0.0 0\n  0 0 0 0 0 0\n  0.01 -0.01 0.01 0.0 0.01 0.0 0.0 0\n  0 0 0 0 0 0 0\n"
        "  5.0 5.0 5.0 90 90 90\n  0 0 0 0 0 0\n  0 0 0 0 0 0\n  0 0 0 0 0 0\n";
  const std::string written = Round_Trip("three", text);
  EXPECT_NE(written.find("!-------> Profile Parameters for Pattern #  1"), std::string::npos);
  // The absence is checked too, since a block written for the excluded pattern would add lines
  // that do not belong to the switches 1 0 1.
  EXPECT_EQ(written.find("!-------> Profile Parameters for Pattern #  2"), std::string::npos);
  EXPECT_NE(written.find("!-------> Profile Parameters for Pattern #  3"), std::string::npos);
  EXPECT_NE(written.find("!Contributions (0/1) of this phase to the  3 patterns\n 1 0 1\n"), std::string::npos)
      << written;
}

// Covers the lines that a Laue pattern has beyond the usual ones, in a single text: two intensity
// files, a spectrum of four rows, the coefficient tables below it and the plot range at the very
// end.
TEST_F(Writer_Symmetry, LauePatternWithHistogramAbsorptionAndEfficiency) {
  Write("laue_a.int", "x\n");
  Write("laue_b.int", "x\n");
  // The raw literal keeps line breaks and columns as typed, so its lines must not be indented to
  // fit the code. The piece joined to it has to be a std::string, because two plain literals
  // cannot be added with a plus sign.
  const std::string text =
      R"(COMM Laue pattern
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0  10   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0
   2   4   1   1   0.05   0.9   0.02
 laue_a.int
 laue_b.int
VARY multiphase
  0.8  1.0  11.0
  1.2  1.1  0.0
  1.6  1.2  0.0
  2.0  1.3  0.0
  0.1 0.2 0.3 0.4
  21 0 0 0
  1 2 3 4 5 6
  7 8 9 10 11 12
  13 14 15 16 17 18
  19 20 21 22 23 24
  0.9 0.1 0.2 0.3 0.4 0.5
  0.6 0.7 0.8 0.9 1.0 1.1
!NCY  Eps  R_at  R_an  R_pr  R_gl
 20  0.10  1.00  1.00  1.00  1.00
      0    !Number of refined parameters
)" + std::string("laue phase\n") +
      Phase_Line(1, 0, 0) + "P 1\nA1 FE 0.1 0.2 0.3 0.5 1.0 0 0 0 0\n 0 0 0 0 0\n" +
      "  1.0 0.0 0.0 0.0 0.0 0.0\n  0 0 0 0 0 0\n  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0\n  0 0 0 0 0 0 0\n" +
      "  5.0 5.0 5.0 90 90 90\n  0 0 0 0 0 0\n  0 0 0 0 0\n  0 0 0 0 0\n" +
      "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n   0.1   0.8   1\n";
  // The search below looks for the first spectrum row, typed as 0.8 1.0 11.0. It is expected back
  // in three fields of 15 characters, the first two with five decimals and the last with two.
  const std::string written = Round_Trip("laue", text);
  // The histogram wavelengths are the spectrum's own.
  EXPECT_NE(written.find("        0.80000        1.00000          11.00\n"), std::string::npos) << written;
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

using Writer_Forms = testing_support::Writer_Round_Trip;
using testing_support::More_Line;
using testing_support::Phase_Line;
using testing_support::Profile_Block;

// Like Head but without legend lines, and with a choice of two further numbers. The argument
// cry_nre must be eight characters, two fields of four: Nre comes first and Cry second, so "   1
// 2" means Nre 1 and Cry 2. With fewer than four characters substr throws.
std::string Plain_Head(int job, const std::string& cry_nre = "   0   0") {
  const std::string j = job < 0 ? "  " + std::to_string(job) : "   " + std::to_string(job);
  std::string t = "COMM forms\n" + j + "   5   1   0   0   0   0   0   0   0   0   0   0" + cry_nre.substr(0, 4) +
                  cry_nre.substr(4) +
                  "   0   0   0   0\n   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0\n";
  // Compares text, not a number: only three blanks and a 0 count as zero. Any other spelling of
  // zero, such as a shorter field, would drop the lines below.
  const bool cry = cry_nre.substr(4) != "   0";
  // With Cry different from 0 the wavelength line is left out here, and the zero shift and
  // background lines further down. Both conditions must stay the same, because the text has to
  // contain either all of these lines or none.
  if (!cry) t += " 1.540560 1.540560  0.00000   40.000  8.0000  0.8000  0.0000   30.00    0.0000  0.0000\n";
  t += "  5  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   110.0000   0.000   0.000\n"
       "      0    !Number of refined parameters\n";
  if (!cry) t += "  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0\n  1.0 2.0 3.0 4.0 5.0 6.0\n  0 0 0 0 0 0\n";
  return t;
}

// Right angles throughout, in contrast to the oblique Cell used further up.
const std::string Orthogonal_Cell = "   5.000000   6.000000   7.000000  90.000000  90.000000  90.000000";

// Six atoms, one for each way of giving a form factor. O1, O2 and O4 all carry 4 as N_type and
// differ only in the type name and in the lines after their coefficients, so the name decides how
// those lines are laid out.
TEST_F(Writer_Forms, FormFactorModelsOfEveryKind) {
  // Writes n rounds of coefficients, each a line of values followed by a line of seven zero codes.
  // All rounds hold seven values except the last, which holds count: rounds(2, 4) gives 1.0 to 1.6
  // and then 2.0 to 2.3. The digits name the place, so 2.3 is the fourth value of round two and a
  // misplaced value can be recognised.
  auto rounds = [](int n, int count) {
    std::string t;
    for (int r = 1; r <= n; ++r) {
      t += " ";
      for (int k = 0; k < (r == n ? count : 7); ++k) t += " " + std::to_string(r) + "." + std::to_string(k);
      t += "\n 0 0 0 0 0 0 0\n";
    }
    return t;
  };
  const std::string phase =
      "form factors\n" + Phase_Line(6, 10, 0) + "P 1                  <--Space group symbol\n" +
      "Fe1    MFE3      1  0   0.00000   0.00000   0.00000   0.50000   1.00000    3    0\n 0 0 0 0 0\n"
      "    3.00000   0.00000  20.00000   0.00000   0.00000   0.00000   0.00000\n 0 0 0 0 0 0 0\n"
      "    0.00100   0.00200   0.00300   0.00000   0.00000   0.00000\n 0 0 0 0 0 31.00\n"
      "Fe2    MULT      1  0   0.50000   0.50000   0.50000   0.50000   0.20000    5    0\n 0 0 0 0 0\n" +
      rounds(5, 4) +
      "  4  4  4  4  4  4\n  1  2  Fe1     O1      O2      O3\n"
      "    0.01000   0.02000   0.03000   0.00000   0.00000   0.00000\n 0 0 0 0 0 0\n"
      "O1     DIPO      0  0   0.25000   0.25000   0.25000   0.50000   1.00000    4    0\n 0 0 0 0 0\n" +
      rounds(2, 7) +
      "  2  1\n 30.0000    0.0000  0.0000  1.0000\n"
      "O2     QUAD      0  0   0.25000   0.25000   0.75000   0.50000   1.00000    4    0\n 0 0 0 0 0\n" +
      rounds(2, 4) +
      "  3  1\n 45.0000    1.0000  0.0000  0.0000\n"
      "O3     HXAP      0  0   0.75000   0.25000   0.25000   0.50000   1.00000   -5    0\n 0 0 0 0 0\n" +
      rounds(3, 1) +
      "  4  2\n 10.0000    0.0000  1.0000  0.0000\n"
      "O4     DISP      0  0   0.75000   0.75000   0.25000   0.50000   1.00000    4    0\n 0 0 0 0 0\n" +
      rounds(2, 3) + "  2  1  1\n  1  2  Fe1     O1      O2      O3\n" + Profile_Block(Orthogonal_Cell);
  const std::string written = Round_Trip("multipoles", Plain_Head(1) + phase);
  // These six exponents belong to the MULT atom and follow its five rounds of coefficients.
  EXPECT_NE(written.find("! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):\n  4  4  4  4  4  4\n"),
            std::string::npos)
      << written;
  // Only the QUAD atom ends its second round after four values, so this line can come from no
  // other atom of the phase.
  EXPECT_NE(written.find("! Phi(21-)    A(20+)  Phi(20+)      Zeff\n   2.00000   2.10000   2.20000   2.30000\n"),
            std::string::npos);
}

// The transformation is given as three rows of three factors and a shift. The first row, 2 0 0
// with 0.5, makes the new a edge twice the old one; the third makes c three times as long and
// shifts by 0.25. The factors 2, 1 and 3 differ, so exchanged rows would show.
TEST_F(Writer_Forms, CellTransformationOfAPhaseWithoutAtoms) {
  const std::string phase = "hall\n" + Phase_Line(0, 0, 0, 0, 1) + More_Line(-2) + "P 21 21 21\n" +
                            "  2.0  0.0  0.0   0.5000\n  0.0  1.0  0.0   0.0000\n  0.0  0.0  3.0   0.2500\n" +
                            Profile_Block(Orthogonal_Cell);
  const std::string written = Round_Trip("transformation", Plain_Head(0) + phase);
  // The heading states the convention, new axes as M times the old ones, and the first row must
  // follow it unturned. A writer that transposed the matrix would alter only the elements off the
  // diagonal, which are all zero here.
  EXPECT_NE(written.find("! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t\n   2.0   0.0   0.0   0.5000\n"),
            std::string::npos);
}

TEST_F(Writer_Forms, HallSymbolIsWrittenWithItsKeyword) {
  const std::string phase = "hall symbol\n" + Phase_Line(0, 0, 0) + "hall -I 4 2\n" + Profile_Block(Orthogonal_Cell);
  const std::string written = Round_Trip("hall", Plain_Head(0) + phase);
  // The line ends on both sides of the search text pin the whole line: the keyword has to be at
  // its start, and nothing may follow the symbol.
  EXPECT_NE(written.find("\nhall -I 4 2\n"), std::string::npos) << written;
}

// A group whose KIND is none of the reader's (5) keeps its lines. (A Z-matrix group, P6 4, takes
// KIND 0 or 3 only: the reader refuses it under any other.)
TEST_F(Writer_Forms, RigidBodyFirstAtomOfAnotherKindKeepsItsLines) {
  // Differs from the earlier rigid-body texts in the closing 5 of the distance line, where those
  // have 0, and in the 1 after the occupancy of C1, where they have 0.
  const std::string phase = "rigid kinds\n" + Phase_Line(2, 4, 0) +
                            "P 1                  <--\n"
                            "C1 C 0.1 0.2 0.3 0.5 1.0 1 30.0 40.0 0\n 0 0 0 0 0 0 0 0\n"
                            "1.4 109.5 120.0 0.25 0.25 0.25 10.0 0 1 5\n 0 0 0 0 0 0 0\n"
                            "C2 C 0 0 0 0.5 1.0 1 0 0 0\n 0 0 0 0 0\n 1.5 110.0 180.0\n 0 0 0\n" +
                            Profile_Block(Orthogonal_Cell);
  const std::string written = Round_Trip("kinds", Plain_Head(0) + phase);
  // Finding this heading shows that the line with the distance and angles was written at all for
  // the unusual kind.
  EXPECT_NE(written.find("!    r/xc/rho the/yc/phi phi/zc/z"), std::string::npos) << written;
}

// The search needs a row of limits and a line of counts at the end of the text. The limits row
// carries a step of 0.05 and a boundary code of 1 between the upper limit and the name, and both
// have to survive.
TEST_F(Writer_Forms, MonteCarloSearchKeepsItsStepsAndBoundaryCodes) {
  const std::string phase =
      "search\n" + Phase_Line(1, 0, 0) + "P 1\nA1 FE 0.1 0.2 0.3 0.5 1.0 0 0 0 0\n 11 0 0 0 0\n" +
      "  1.0 0.0 0.0 0.0 0.0 0.0\n  0 0 0 0 0 0\n  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0\n  0 0 0 0 0 0 0\n" +
      "  5.0 5.0 5.0 90 90 90\n  0 0 0 0 0 0\n  0 0 0 0 0\n  0 0 0 0 0\n"
      "   1      0.0000      1.0000      0.0500   1  X_A1\n"
      "    500       3       1       1\n";
  // Nre is 1, matching the single limits row, and Cry is 2, which makes Plain_Head leave out the
  // wavelength and background lines.
  std::string head = Plain_Head(0, "   1   2");
  const std::string written = Round_Trip("montecarlo", head + phase);
  EXPECT_NE(written.find("   1      0.0000      1.0000      0.0500   1  X_A1"), std::string::npos) << written;
  EXPECT_NE(written.find("! Nconfg   Nsolu  Num_Ref  Nscalef\n     500       3       1       1\n"), std::string::npos);
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

using Writer_Counts = testing_support::Writer_Round_Trip;
using testing_support::Phase_Line;
using testing_support::Profile_Block;

TEST_F(Writer_Counts, OperatorCountIsTheNumberOfEntriesWritten) {
  // The centring copy is kept once by the reader (Nsym 2) but written as read (3 entries).
  const std::string phase = "centred\n" + Phase_Line(0, 1, 3) +
                            "I -1                 <--Space group symbol for hkl generation\n"
                            "!Nsym Cen Laue MagMat\n"
                            "   3   1   1   1\n"
                            "!\n"
                            "SYMM x,y,z\n"
                            "MSYM u,v,w,0.0\n"
                            "SYMM -x,-y,-z\n"
                            "MSYM -u,-v,-w,0.0\n"
                            "SYMM x+1/2,y+1/2,z+1/2\n"
                            "MSYM u,v,w,0.0\n" +
                            Profile_Block("   5.000000   6.000000   7.000000  80.000000  85.000000  95.000000");
  std::string head =
      "COMM counts\n   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
      "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0\n"
      " 1.540560 1.540560  0.00000   40.000  8.0000  0.8000  0.0000   30.00    0.0000  0.0000\n"
      "  5  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   110.0000   0.000   0.000\n"
      "      0    !Number of refined parameters\n"
      "  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0\n  1.0 2.0 3.0 4.0 5.0 6.0\n  0 0 0 0 0 0\n";
  const std::string written = Round_Trip("counts", head + phase);
  // Makes sure the reader really did drop the copy. If it kept all three, the check of the count
  // line would pass without testing anything.
  EXPECT_LT(PCR_Phases[1].Magnetic.Nsym, 3);
  EXPECT_NE(written.find("!Nsym Cen Laue MagMat\n   3   1   1   1\n"), std::string::npos) << written;
}

// Code 21 on the first edge ties it to parameter 2, which is the row named Cell_A. Nre is 2, for
// the two rows of limits at the end of the text. The test walks through three states: no limits
// from the set-up, limits from the set-up, and a pattern taken out of the refinement.
TEST_F(Writer_Counts, CellLimitsOfTheSetUpReplaceTheLimitsOfRefinedCellParameters) {
  const std::string phase =
      "limits\n" + Phase_Line(0, 2, 0) + "P 1\n" +
      Profile_Block("   5.000000   6.000000   7.000000  90.000000  90.000000  90.000000", "21 31 0 0 0 0");
  std::string text =
      "COMM limits\n   0   5   1   0   0   0   0   0   0   0   0   0   0   2   0   0   0   0   0\n"
      "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0\n"
      " 1.540560 1.540560  0.00000   40.000  8.0000  0.8000  0.0000   30.00    0.0000  0.0000\n"
      "  5  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   110.0000   0.000   0.000\n"
      "      3    !Number of refined parameters\n"
      "  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0\n  1.0 2.0 3.0 4.0 5.0 6.0\n  0 0 0 0 0 0\n" +
      phase +
      "   2      4.0000      6.0000      0.0000   0  Cell_A\n"
      "   1      0.0000      1.0000      0.0000   0  Scale\n";
  // Reads without the usual round trip, since the same model is changed and written several times
  // below. A failed read ends the test, because the later steps work on the phase it fills.
  ASSERT_EQ(Read_Control_File("limits", text), 0) << Messages();
  // Without limits from the set-up nothing changes.
  EXPECT_NE(PCR_File_Text().find("   2      4.0000      6.0000      0.0000   0  Cell_A\n"), std::string::npos)
      << PCR_File_Text();
  PCR_Phases[1].Cell_Limits_Set = true;
  // Element 0 is a filler: the cell values count from 1, three edges and then three angles.
  // Element 1 therefore gives the a edge its range of 4.5 to 5.5.
  PCR_Phases[1].Cell_Limit_Low = {0.0f, 4.5f, 5.5f, 6.5f, 80.0f, 80.0f, 80.0f};
  PCR_Phases[1].Cell_Limit_High = {0.0f, 5.5f, 6.5f, 7.5f, 100.0f, 100.0f, 100.0f};
  const std::string written = PCR_File_Text();
  // The row of parameter 2 was 4 to 6 in the text and now shows the range of the set-up, with its
  // step, code and name unchanged.
  EXPECT_NE(written.find("   2      4.5000      5.5000      0.0000   0  Cell_A\n"), std::string::npos) << written;
  // Parameter 1 is a scale and not a cell value, so its limits stay as read.
  EXPECT_NE(written.find("   1      0.0000      1.0000      0.0000   0  Scale\n"), std::string::npos);
  // A pattern excluded from the refinement keeps its limits.
  Refined_Params.VLIM1[2] = 4.0f;
  // The lower limit was just put back to 4.0 by hand, a value different from the 4.5 of the
  // set-up, so that a refresh taking place in spite of the switch would be noticed.
  PCR.Pattern_Refined[1] = 0;
  Refresh_Cell_Parameter_Limits();
  EXPECT_FLOAT_EQ(Refined_Params.VLIM1[2], 4.0f);
}

// The text has two kinds of switches that must not be confused: the 0 1 in the phase, one for each
// basis function, and the 1 0 1 that closes the annealing lines.
TEST_F(Writer_Counts, RealImaginarySwitchesOfAnAnnealingRunOnOneLine) {
  const std::string phase = "basis functions\n" + Phase_Line(1, -1, -2) +
                            "P 1                  <--Space group symbol for hkl generation\n"
                            "     2     1     1    -1     2\n"
                            "  0  1\n"
                            "SYMM x,y,z\n"
                            "BASR  1 0 0   0 1 0\n"
                            "BASI  0 0 0   0 0 1\n"
                            "SYMM -x,-y,-z\n"
                            "BASR -1 0 0   0 -1 0\n"
                            "BASI  0 0 0   0.5 0 -1\n"
                            "Fe1    MFE3   1  0  0.10000 0.20000 0.30000 0.50000 1.00000   1.000   0.000   0.000\n"
                            "  0 0 0 0 0 0 0 0\n  0.0 0.0 0.0 0.0 0.0 0.0  0.0\n  0 0 0 0 0 0 0\n" +
                            Profile_Block("   5.000000   6.000000   7.000000  80.000000  85.000000  95.000000");
  // Cry is 3 here, and as in Plain_Head the wavelength, zero shift and background lines are
  // missing from the text for that reason.
  std::string text =
      "COMM annealing\n   1   5   1   0   0   0   0   0   0   0   0   0   0   0   3   0   0   0   0\n"
      "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0\n"
      "  5  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   110.0000   0.000   0.000\n"
      "      0    !Number of refined parameters\n" +
      phase +
      "  8.00000   0.9000  0.10000        80       10        1\n"
      "    1000       1       1       1       0\n"
      "       0       3\n"
      "       1       0       1\n";
  const std::string written = Round_Trip("annealing", text);
  // The line ends around the three numbers show that they share one line below their heading, with
  // no break between them.
  EXPECT_NE(written.find("! Coefficients for Real/Imag switch\n       1       0       1\n"), std::string::npos)
      << written;
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

using Writer_Numeric = testing_support::Writer_Round_Trip;
using testing_support::Phase_Line;
using testing_support::Profile_Block;

// The numeric counterpart of the SYMM and MSYM test above, with the opposite result: there the
// copy is written and counted as 3, here it is dropped and the count is 2. Each operator takes two
// lines, first the rotation with a translation after each row, then the matrix of the moments with
// a phase.
TEST_F(Writer_Numeric, NumericOperatorsWithACentringCopy) {
  const std::string phase = "numeric centred\n" + Phase_Line(0, 1, 1) +
                            "I -1                 <--Space group symbol for hkl generation\n"
                            "   3   1   1   1\n"
                            "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000\n"
                            "   1   0   0   0   1   0   0   0   1    0.000000\n"
                            "  -1   0   0    0.000000   0  -1   0    0.000000   0   0  -1    0.000000\n"
                            "  -1   0   0   0  -1   0   0   0  -1    0.250000\n"
                            "   1   0   0    0.500000   0   1   0    0.500000   0   0   1    0.500000\n"
                            "   1   0   0   0   1   0   0   0   1    0.000000\n" +
                            Profile_Block("   5.000000   6.000000   7.000000  80.000000  85.000000  95.000000");
  std::string head =
      "COMM numeric\n   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
      "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0\n"
      " 1.540560 1.540560  0.00000   40.000  8.0000  0.8000  0.0000   30.00    0.0000  0.0000\n"
      "  5  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   110.0000   0.000   0.000\n"
      "      0    !Number of refined parameters\n"
      "  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0\n  1.0 2.0 3.0 4.0 5.0 6.0\n  0 0 0 0 0 0\n";
  const std::string written = Round_Trip("numeric", head + phase);
  // The phase of 0.25 belongs to the second operator, so this also shows that the operator kept is
  // the inversion and not the centred copy.
  EXPECT_NE(written.find("  -1   0   0   0  -1   0   0   0  -1    0.250000\n"), std::string::npos) << written;
  // The copy by the centring is kept once: two operators written, and counted.
  EXPECT_NE(written.find("!Nsym Cen Laue MagMat\n   2   1   1   1\n"), std::string::npos) << written;
  // No translation of one half may be left anywhere; a leftover would mean that the copy was
  // written although the count says 2.
  EXPECT_EQ(written.find("    0.500000   0   1   0    0.500000"), std::string::npos);
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

using Writer_Random_Forms = testing_support::Writer_Round_Trip;
using testing_support::Phase_Line;
using testing_support::Profile_Block;

// Random values on every line of the magnetic (B), form-factor (D) and modulated (C) atom forms.
TEST_F(Writer_Random_Forms, RandomAtomValuesOfTheMagneticFormsComeBack) {
  const std::string head =
      "COMM random forms\n   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
      "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0\n"
      " 1.540560 1.540560  0.00000   40.000  8.0000  0.8000  0.0000   30.00    0.0000  0.0000\n"
      "  5  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   110.0000   0.000   0.000\n"
      "      0    !Number of refined parameters\n"
      "  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0\n  1.0 2.0 3.0 4.0 5.0 6.0\n  0 0 0 0 0 0\n";
  const std::string cell = Profile_Block("   5.000000   6.000000   7.000000  90.000000  90.000000  90.000000");
  // One atom form: the phase text to read and the positions of Atom_Par that its lines carry.
  // Slots must list no position the form does not write, because a value put there would be
  // missing after the round trip.
  struct Form {
    // More than a label for messages: the choice of decimals below compares it with "moments", so
    // renaming that form changes the values it is given.
    const char* name;
    std::string phase;
    std::vector<int> slots;
  };
  // The lists differ because the forms do. The modulated one, for example, has no place for
  // positions 6 to 12 but goes on to 25, while the moments form uses 1 to 15 without a gap.
  const std::vector<Form> forms = {
      {"moments",
       "B\n" + Phase_Line(1, 5, 0) +
           "P 1\nFe MFE3 1 0 0.1 0.2 0.3 0.5 1.0 1 0 0\n 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n" + cell,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"form factors",
       "D\n" + Phase_Line(1, -10, 0) +
           "P 1\nFe MFE3 1 0 0.1 0.2 0.3 0.5 1.0 3 0\n 0 0 0 0 0\n 1 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
           " 0.001 0.001 0.001 0 0 0\n 0 0 0 0 0 0\n" +
           cell,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
      {"modulated",
       "C\n" + Phase_Line(1, 15, 0, 1) +
           "P 1\nFe MFE3 1 1 0.1 0.2 0.3 0.5 1.0 2 1\n 0 0 0 0 0\n 0.001 0.001 0.001 0 0 0\n 0 0 0 0 0 0\n"
           " 0 0 0 0 0 0 0 0 1\n 0 0 0 0 0 0 0\n" +
           cell + "  0.1 0.0 0.0\n  0 0 0\n",
       {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
  };
  // The fixed seed makes a run repeatable with the same standard library. The sequence runs on
  // over all forms and trials, so adding a trial or a slot changes the numbers of everything after
  // it.
  std::mt19937 random(4711);
  // Both ends are included: 0 to 999 for the values and 0 to 40 for the parameter numbers.
  std::uniform_int_distribution<int> thousandths(0, 999), number(0, 40);
  for (const Form& f : forms) {
    for (int trial = 0; trial < 8; ++trial) {
      SCOPED_TRACE(testing::Message() << f.name << " " << trial);
      Round_Trip_Changed("forms", head + f.phase, [&] {
        PCR_Atom_Type& a = PCR_Atoms[1];
        for (int k : f.slots) {
          // Betas keep five decimals, everything else three.
          const bool beta = k >= 13 && k <= 18 && std::string(f.name) != "moments";
          // The divisor keeps a value within the decimals its field can show, otherwise rounding
          // alone would spoil the comparison. A draw of 123 gives 0.123, or 0.00123 as a beta.
          a.Atom_Par[k] = static_cast<float>(thousandths(random) / (beta ? 100000.0 : 1000.0));
          const int n = number(random);
          // A draw of 0 means not refined; any other n gives the code 10 n + 1, so 7 becomes 71.
          // Two slots may draw the same number and then share a parameter.
          a.Atom_Codes[k] = n == 0 ? 0.0f : static_cast<float>(10 * n + 1);
        }
      });
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

using Writer_Kinds = testing_support::Writer_Round_Trip;
using testing_support::Phase_Line;
using testing_support::Profile_Block;

// One atom written in the form of every phase kind, with the values that form carries.
TEST_F(Writer_Kinds, EveryPhaseKindWritesTheAtomFormItReads) {
  // Only one text is read, an ordinary phase with Jbt 0 and one atom. The other kinds are made by
  // changing the model, so the writer has to choose the atom form from Jbt, Hel and N_t and not
  // from what was read.
  const std::string text =
      "COMM kinds\n   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
      "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0\n"
      " 1.540560 1.540560  0.00000   40.000  8.0000  0.8000  0.0000   30.00    0.0000  0.0000\n"
      "  5  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   110.0000   0.000   0.000\n"
      "      0    !Number of refined parameters\n"
      "  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0\n  1.0 2.0 3.0 4.0 5.0 6.0\n  0 0 0 0 0 0\n"
      "kinds\n" +
      Phase_Line(1, 0, 0) + "P 1\nFe MFE3 0.1 0.2 0.3 0.5 1.0 0 0 0 0\n 0 0 0 0 0\n" +
      Profile_Block("   5.000000   6.000000   7.000000  90.000000  90.000000  90.000000");
  // One row of the table: the three numbers that select a form, and the positions of Atom_Par that
  // it carries.
  struct Kind {
    int jbt, hel, n_t;
    std::vector<int> slots;
  };
  // The sign of Jbt and the value of Hel both matter, which is why -1 and -10 appear twice. The
  // row for -2 has no slots, so nothing is put into the atom and only the switches are changed.
  const std::vector<Kind> kinds = {
      {1, 0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {-1, 0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {-1, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {5, 0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {-5, 0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {10, 0, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
      {-10, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {-10, 0, -3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {15, 0, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {-15, 0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {0, 0, 3, {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18}},
      {-2, 0, 0, {}},
      {-4, 0, 0, {1, 2, 3, 4, 5}},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(testing::Message() << "Jbt " << k.jbt << " Hel " << k.hel << " N_t " << k.n_t);
    Round_Trip_Changed("kinds", text, [&] {
      PCR_Phase_Type& f = PCR_Phases[1];
      f.Jbt = k.jbt;
      f.Hel = k.hel;
      // A phase with Hel set needs its additional line, which More announces; the other kinds keep
      // the value that was read.
      f.More = k.hel != 0 ? 1 : f.More;
      PCR_Atom_Type& a = PCR_Atoms[1];
      a.N_t = k.n_t;
      // A rigid-body phase reads its free atom by a label without digits.
      if (std::abs(k.jbt) == 4) a.Atom = "Fe";
      // Profile matching orders the reflections at every cycle and stops a diverging run.
      if (std::abs(k.jbt) == 2) PCR.Ias = PCR.Dum = 1;
      // The moment forms read their atoms as magnetic ones of line kind 1.
      if (std::abs(k.jbt) == 1 || std::abs(k.jbt) == 5) a.Mag = 1;
      for (int s : k.slots) {
        // Betas keep five decimals except in the moment forms, which give every value three.
        const bool beta = s >= 13 && s <= 18 && std::abs(k.jbt) != 1 && std::abs(k.jbt) != 5;
        // Gives every slot a value of its own that is easy to work out again: slot 1 gets 7 + 1 =
        // 8, thus 0.08, and slot 12 gets 84 + 1 = 85, thus 0.85. The remainder keeps the number
        // between 1 and 90: slot 13 has 91, leaving 1 + 1 = 2, which is 0.02 in a moment form and
        // 0.0002 as a beta.
        a.Atom_Par[s] = static_cast<float>((s * 7 % 90 + 1) / (beta ? 10000.0 : 100.0));
        // The code follows the slot number, 11 for slot 1 up to 181 for slot 18, so a code written
        // beneath the wrong value can be traced to its origin.
        a.Atom_Codes[s] = static_cast<float>(10 * s + 1);
      }
    });
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace tarnvale
