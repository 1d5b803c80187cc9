// The pattern block of a phase in its forms: profile matching with reflection files, the scale
// form of integrated intensities, the optional lines of the profile form, peak shifts, size and
// strain models, keywords of the VARY and FIX lines, special reflections, and the phase lines of
// a file with several patterns.
#include <gtest/gtest.h>

#include <string>

#include "base/shell_state.h"
#include "phase_fixture.h"
#include "phase_texts.h"

namespace tarnvale {
namespace {

using testing_support::More_Line;
using testing_support::Phase_Blocks;
using testing_support::Phase_Line;
using testing_support::Profile_Block;

// Sides 5, 6 and 7 with right angles make 1/d² easy to check by hand: 1/25 for (1 0 0) and 1/49
// for (0 0 1). The string has no newline, so whoever appends it adds the line end and then the
// codes.
const std::string Cell = "   5.0 6.0 7.0 90 90 90";
// Scale line, its codes, width line and its codes, ending just before the cell. The last number of
// the scale line is Strain-Model and that of the width line is Size-Model, both 0 here, so no
// microstructure lines are due after the cell.
const std::string Scale_Widths =
    " 0.1 0.5 0.0 0.0 0.0 0.0 0\n 11 0 0 0 0 0\n"
    " 0.01 0 0.01 0 0.05 0 0 0\n 0 0 0 0 0 0 0\n";

// Fixture for phases read into pattern 1 with Job 0. Tests that loop over cases call SetUp or
// Init_PCR_Defaults again in each pass, so that a value left by one case cannot satisfy the checks
// of the next.
class Profile_Blocks : public Phase_Blocks {
 protected:
  // The base set-up runs first, so that Job 0 is the last word on pattern 1. A loop that calls
  // Init_PCR_Defaults instead of SetUp has to set Job again itself.
  void SetUp() override {
    Phase_Blocks::SetUp();
    PCR_Patterns[1].Job = 0;
  }
};

// A phase with Jbt 3 takes its space group and cell from the reflection file that FILE_HKL names,
// in place of the P -1 and the orthogonal cell written in the text.
TEST_F(Profile_Blocks, ReflectionFilesGiveTheGroupAndTheCell) {
  // A name longer than the 132 characters in which the commands' keywords are looked for is
  // kept whole.
  for (const std::string& stem : {std::string("phase_reflections"), std::string(150, 'r') + "-phase-reflections"}) {
    // gtest has already run SetUp once; this further call gives the second file name the same
    // starting state as the first.
    SetUp();
    // The entry of phase 1 is a decoy: if the phase number were ignored, the result would be P m m
    // m with a cell of 4.0. The command asks for phase 2, so P 1 21/c 1, group 14, has to come
    // out.
    const std::string hkl = Write_File(stem, ".hkl",
                                       "Reflections of two phases\n"
                                       "Phase No.:  1\n"
                                       "Space group: P m m m ; CELL: 4.0 4.0 4.0 90 90 90\n"
                                       "Phase No.:  2\n"
                                       "Space group: P 1 21/c 1 ; CELL:  5.1 6.1 7.1 90.0 95.0 90.0\n");
    SCOPED_TRACE(hkl);
    const std::string text = "from files\nCOMMANDS\nFILE_HKL 1 2 " + hkl + "\nEND COMMANDS\n" + Phase_Line(0, 3, 0) +
                             "P -1                 <--Space group symbol\n" + Profile_Block("5.0 6.0 7.0 90 90 90");
    ASSERT_EQ(Read_Phases(text), 0) << Messages();
    const PCR_Phase_Type& f = PCR_Phases[1];
    EXPECT_EQ(f.Hkl_File[1], hkl);
    EXPECT_EQ(f.Hkl_File_Phase, 2);
    EXPECT_EQ(f.Magnetic.SpG_Symbol, "P 1 21/c 1");
    EXPECT_EQ(f.Magnetic.SpG.Group_Number, 14);
    // The cell of the file differs by 0.3 + 5 (more than 4): it replaces the one written.
    EXPECT_FLOAT_EQ(f.Cell_Pattern(1, 1), 5.1f);
    // Element 5 is beta, the one angle in which the file (95) and the text (90) differ; it
    // supplies the 5 of the sum above.
    EXPECT_FLOAT_EQ(f.Cell_Pattern(5, 1), 95.0f);
  }
}

// Both failures have to reach the caller through Run_Error and its message, with the symbol of the
// text left in place. The test calls Read_Phase_Header itself, so nothing after the header of the
// phase is read.
TEST_F(Profile_Blocks, AReflectionFileThatCannotBeReadRaisesTheRunError) {
  // This file can be opened but holds phase 1 alone, while the command asks for phase 2, so the
  // search for the phase number runs to the end without a match.
  const std::string other = Write_File("other_phase", ".hkl",
                                       "Reflections of one phase\nPhase No.:  1\n"
                                       "Space group: P m m m ; CELL: 4.0 4.0 4.0 90 90 90\n");
  const struct {
    const char* name;
    std::string file;
    std::string message;
  } cases[] = {
      {"a file that is not there", "no_such_reflections.hkl",
       " => Error opening the file no_such_reflections.hkl when checking space group"},
      {"a file without the phase", other,
       " => Error reading the phase number in the file " + other + " when checking space group"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Run_Error and its message are cleared before each case; otherwise the error of the first
    // case would make the second pass the flag check without raising anything.
    Run_Error = false;
    Run_Error_Message.clear();
    Open_Control_Text("from files\nCOMMANDS\nFILE_HKL 1 2 " + c.file + "\nEND COMMANDS\n" + Phase_Line(0, 3, 0) +
                      "P -1                 <--Space group symbol\n" + Profile_Block("5.0 6.0 7.0 90 90 90"));
    int nat = 0;
    Read_Phase_Header(1, nat);
    EXPECT_TRUE(Run_Error);
    EXPECT_EQ(Run_Error_Message, c.message);
    // The text reader's own error code stays 0: the failure is reported through Run_Error alone,
    // not as a bad line of the control file.
    EXPECT_EQ(quellix::strings::FindFMT_Error_Code, 0);
    EXPECT_EQ(PCR_Phases[1].Magnetic.SpG_Symbol, "P -1");
  }
  // The error state is cleared again, so that the error raised on purpose here does not reach
  // whatever runs next in this process.
  Run_Error = false;
  Run_Error_Message.clear();
}

TEST_F(Profile_Blocks, ScaleFormOfASingleCrystalCalculation) {
  // Cry 4: the scale form for every phase, 19 scale factors and extinction with its model.
  PCR.Cry = 4;
  // The seventh number of the first scale line is the count. Three lines hold 18 factors, so 19
  // calls for a fourth, and each line of values is followed by its line of codes.
  const std::string text = "single crystal\n" + Phase_Line(0, 2, 0) +
                           "P -1\n"
                           " 1.0 2.0 3.0 4.0 5.0 6.0 19\n 11 21 31 41 51 61\n"
                           " 7 8 9 10 11 12\n 0 0 0 0 0 0\n"
                           " 13 14 15 16 17 18\n 0 0 0 0 0 0\n"
                           " 19 20 21 22 23 24\n 0 0 0 0 0 241\n"
                           " 0.01 0.02 0.03 0.04 0.05 0.06 0.07 0\n 71 0 0 0 0 0 0\n" +
                           Cell +
                           "\n 81 91 0 0 0 0\n"
                           // Slots 36 to 38 also follow x-Lambda/2: the writer gives them again there.
                           " 0.5 22 23 24 0\n 0 0 0 241 0\n";
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const PCR_Phase_Type& f = PCR_Phases[1];
  EXPECT_EQ(f.Num_ScaleFact[1], 19);
  const int slots[] = {1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
  // The factors are not in consecutive slots, so the table maps them: factor i + 1 is in slots[i].
  // Scale5 is in slot 5, Scale6 in 12, Scale7 in 20, Scale21 in 34 and Scale22 in 36, because slot
  // 35 belongs to x-Lambda/2. Each factor's value is its own number, so a shifted slot shows at
  // once.
  for (int i = 0; i < 24; ++i) EXPECT_FLOAT_EQ(f.PAR(slots[i], 1), static_cast<float>(i + 1)) << "slot " << slots[i];
  EXPECT_FLOAT_EQ(f.PAR_Code(38, 1), 241.0f);
  EXPECT_FLOAT_EQ(f.PAR(13, 1), 0.01f);
  EXPECT_EQ(f.Ext_Model, 1);  // a refined Ext1 with model 0
  EXPECT_EQ(f.Strain_Model, 0);
  EXPECT_EQ(f.Size_Model, 0);
  // The cell codes are cleared in the scale form; x-Lambda/2 follows the cell.
  EXPECT_FLOAT_EQ(f.PAR_Code(6, 1), 0.0f);
  EXPECT_FLOAT_EQ(f.PAR(35, 1), 0.5f);
  EXPECT_TRUE(PCR.Any_Irf4);
  // The scale form comes from Cry 4 and not from the phase: Irf stays 0 as written, although
  // Any_Irf4 is set.
  EXPECT_EQ(f.Irf[1], 0);
}

TEST_F(Profile_Blocks, ScalesTwentyTwoToTwentyFourOfTheFourthScaleLineStand) {
  // Slots 36 to 38 are Scale22..Scale24 of the fourth scale line and follow x-Lambda/2 as well:
  // with 24 scale factors on four lines the scale line's values and codes stand against the
  // x-Lambda/2 line's zeros; with six the x-Lambda/2 line gives them.
  PCR.Cry = 4;
  // The first case puts 22 to 24 on the scale line and zeros on the x-Lambda/2 line, so a reader
  // that let the later line win would give 0. The second has no further scale lines, so 32 to 34
  // can come from the x-Lambda/2 line alone.
  const struct {
    int count;
    const char* lines;         // the scale lines after the first
    const char* after_lambda;  // the x-Lambda/2 line and its codes
    float scale22, code24;     // slot 36 and the code of slot 38
  } cases[] = {
      {24, " 7 8 9 10 11 12\n 0 0 0 0 0 0\n 13 14 15 16 17 18\n 0 0 0 0 0 0\n 19 20 21 22 23 24\n 0 0 0 0 0 241\n",
       " 0.5 0 0 0 0\n 0 0 0 0 0\n", 22.0f, 241.0f},
      {6, "", " 0.5 32 33 34 0\n 0 0 0 251 0\n", 32.0f, 251.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    SetUp();
    // Cry is set again after SetUp, so that the case does not depend on what the set-up leaves
    // there.
    PCR.Cry = 4;
    const std::string text = "single crystal\n" + Phase_Line(0, 2, 0) + "P -1\n 1.0 2.0 3.0 4.0 5.0 6.0 " +
                             std::to_string(c.count) + "\n 11 21 31 41 51 61\n" + c.lines +
                             " 0.01 0.02 0.03 0.04 0.05 0.06 0.07 0\n 71 0 0 0 0 0 0\n" + Cell + "\n 81 91 0 0 0 0\n" +
                             c.after_lambda;
    ASSERT_EQ(Read_Phases(text), 0) << Messages();
    const PCR_Phase_Type& f = PCR_Phases[1];
    EXPECT_FLOAT_EQ(f.PAR(35, 1), 0.5f);
    EXPECT_FLOAT_EQ(f.PAR(36, 1), c.scale22);
    // Slots 36 to 38 hold consecutive numbers in both cases, 22 23 24 or 32 33 34, so the table
    // needs to store the first of them only.
    EXPECT_FLOAT_EQ(f.PAR(37, 1), c.scale22 + 1.0f);
    EXPECT_FLOAT_EQ(f.PAR(38, 1), c.scale22 + 2.0f);
    EXPECT_FLOAT_EQ(f.PAR_Code(38, 1), c.code24);
  }
}

TEST_F(Profile_Blocks, DomainFractionsOfTheScaleFormWithoutIntegratedIntensities) {
  // Cry 4 with eight domains: the fractions after the fifth are on the next line, as the writer
  // puts them, also when Irf is not 4.
  PCR.Cry = 4;
  // The last argument of Phase_Line sets More to 1, which announces the second phase line; the two
  // have to go together, or the reader would take the wrong line for the space group. The 8 is
  // N_Domains: five fractions follow the scale on its line, and the sixth to eighth stand on the
  // next line and go to slots 20 to 22.
  const std::string text = "domains\n" + Phase_Line(0, 2, 0, 0, 1) + More_Line(0, 0, 0, 0, 0, 0, 8) +
                           "P -1\n"
                           " 1.0 0.1 0.1 0.1 0.1 0.1\n 11 21 0 0 0 0\n"
                           " 0.1 0.1 0.2\n 31 0 0\n"
                           " 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n" +
                           Cell + "\n 0 0 0 0 0 0\n 0 0 0 0 0\n 0 0 0 0 0\n";
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const PCR_Phase_Type& f = PCR_Phases[1];
  EXPECT_EQ(f.N_Domains, 8);
  EXPECT_TRUE(Magnetic_Domains.Any);
  EXPECT_FLOAT_EQ(f.PAR(20, 1), 0.1f);
  EXPECT_FLOAT_EQ(f.PAR(22, 1), 0.2f);
  EXPECT_FLOAT_EQ(f.PAR_Code(20, 1), 31.0f);
}

TEST_F(Profile_Blocks, OptionalLinesOfTheProfileForm) {
  // Npr 11 (split widths), a phase shift, two preferred-orientation axes, a second wavelength of
  // its own and the shape pair.
  PCR_Patterns[1].Npr = 11;
  PCR_Patterns[1].Nor = 3;
  PCR_Patterns[1].Ratio_Negative = 1;
  // Phase_Line writes Npr 5 in every case, so the end of the line, " 5 1" (Npr and More), is
  // replaced by " 11 1". The search runs from the end, and Phase_Line is called twice because the
  // position is found in one temporary string and used in an equal one.
  const std::string text =
      "optional lines\n" + Phase_Line(0, 2, 0, 0, 1).replace(Phase_Line(0, 2, 0, 0, 1).rfind(" 5 1"), 4, " 11 1") +
      More_Line(0, 0, 0, 0, 0, 1) + "P -1\n" + Scale_Widths + " 0.2 0.3 0.4 0.5 0.6\n 0 0 0 0 511\n" + Cell +
      "\n 0 0 0 0 0 0\n"
      " 1.0 0 0 0 0 0\n 0 0 0 0 0 0\n"
      " 0.01 0.02 0.03\n 951 0 0\n"
      " 2 0\n"
      " 1 0 0  0.0   0.0  0.6 71.0\n"
      " 0 0 1  0.8  81.0  0.4 91.0\n"
      " 0.1 0.2 0.3\n 0 0 451\n"
      " 0.5 411.0 0.25 421.0\n";
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const PCR_Phase_Type& f = PCR_Phases[1];
  EXPECT_EQ(f.Npr[1], 11);
  // The line of split widths fills slots 46 to 50 in order: 0.2 is its first value and 511 the
  // code of its fifth.
  EXPECT_FLOAT_EQ(f.PAR(46, 1), 0.2f);
  EXPECT_FLOAT_EQ(f.PAR_Code(50, 1), 511.0f);
  EXPECT_FLOAT_EQ(f.PAR(95, 1), 0.01f);
  EXPECT_FLOAT_EQ(f.PAR_Code(95, 1), 951.0f);
  EXPECT_EQ(f.naxes[1], 2);
  EXPECT_EQ(f.N_Int_steps[1], 20);  // 0 steps with Nor 3
  EXPECT_FLOAT_EQ(f.Pref_hkl(2, 1)[3], 1.0f);
  EXPECT_FLOAT_EQ(f.PAR(85, 1), 1.0f);  // an MD-r of 0 becomes 1
  EXPECT_FLOAT_EQ(f.PAR(86, 1), 0.6f);
  EXPECT_FLOAT_EQ(f.PAR_Code(86, 1), 71.0f);
  EXPECT_FLOAT_EQ(f.PAR(87, 1), 0.8f);
  EXPECT_FLOAT_EQ(f.PAR_Code(87, 1), 81.0f);
  EXPECT_FLOAT_EQ(f.PAR_Code(88, 1), 0.0f);  // the last fraction is never refined
  // Element 4 of an axis is 1/d² of its hkl in the cell of the phase: (0 0 1) with c = 7 gives
  // 1/49, and (1 0 0) with a = 5 gives 1/25.
  EXPECT_NEAR(f.Pref_hkl(2, 1)[4], 1.0 / 49.0, 1e-7);
  EXPECT_NEAR(f.Pref_hkl(1, 1)[4], 1.0 / 25.0, 1e-7);
  EXPECT_FLOAT_EQ(f.PAR(45, 1), 0.3f);
  EXPECT_FLOAT_EQ(f.PAR_Code(45, 1), 451.0f);
  // The shape pair has no separate line of codes: value and code alternate on one line, so 0.5
  // with 411 goes to slot 41 and 0.25 with 421 to slot 42.
  EXPECT_FLOAT_EQ(f.PAR(41, 1), 0.5f);
  EXPECT_FLOAT_EQ(f.PAR_Code(41, 1), 411.0f);
  EXPECT_FLOAT_EQ(f.PAR(42, 1), 0.25f);
  EXPECT_FLOAT_EQ(f.PAR_Code(42, 1), 421.0f);
}

TEST_F(Profile_Blocks, TimeOfFlightShapeLines) {
  // Npr 7 in time of flight keeps only Pref1 and Pref2 of its asymmetry line; a profile-matching
  // phase in time of flight has no Extinc.
  PCR_Patterns[1].Uni = 1;
  const std::string text = "tof\n" + Phase_Line(0, 2, 0).replace(Phase_Line(0, 2, 0).rfind(" 5 0"), 4, " 7 0") +
                           "P -1\n" +
                           " 0.1 0.5 0 0 0 0 0\n 11 171 0 0 0 0\n"
                           " 0.01 0 0.01 0 0.05 0 0 0\n 0 0 0 0 0 0 0\n"
                           " 1 2 3 4 5\n 0 0 0 0 0\n" +
                           Cell +
                           "\n 0 0 0 0 0 0\n"
                           " 1.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8\n 121 131 141 0 0 0 0 421\n";
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const PCR_Phase_Type& f = PCR_Phases[1];
  // Slot 17 is Extinc, second on the scale line in time of flight. The text gives it 0.5 with code
  // 171, and both have to be cleared, or a parameter that the phase does not have would be
  // refined.
  EXPECT_FLOAT_EQ(f.PAR(17, 1), 0.0f);
  EXPECT_FLOAT_EQ(f.PAR_Code(17, 1), 0.0f);
  EXPECT_FLOAT_EQ(f.PAR(46, 1), 1.0f);  // the second-side line of time of flight
  EXPECT_FLOAT_EQ(f.PAR(12, 1), 1.1f);
  EXPECT_FLOAT_EQ(f.PAR(13, 1), 0.2f);
  EXPECT_FLOAT_EQ(f.PAR_Code(13, 1), 131.0f);
  // The eight values of the asymmetry line belong to slots 12, 13, 14, 35, 36, 37, 41 and 42. The
  // first two stay; the other six are cleared with their codes, which is why the text gives codes
  // to the third (141) and the eighth (421).
  for (int k : {14, 35, 36, 37, 41, 42}) {
    EXPECT_FLOAT_EQ(f.PAR(k, 1), 0.0f) << k;
    EXPECT_FLOAT_EQ(f.PAR_Code(k, 1), 0.0f) << k;
  }
}

TEST_F(Profile_Blocks, PeakShiftModels) {
  // ModS, the fourth number of the shift line, decides which lines follow. With -3 there are three
  // lines of five integers, a value and a code; with 113 one value and then a pair; with -102
  // groups of four, five and four values; with 1 just an axis.
  const struct {
    int mods;
    std::string lines;
    int first_slot, first_count;
  } cases[] = {
      {-3, " 1 0 0 2 0 0.01 641\n 0 1 0 2 1 0.02 0\n 0 0 1 4 0 0.03 661\n", 64, 3},
      {113, " 0.5\n 641\n 0.1 0.2\n 701 0\n", 64, 1},
      {-102, " 1 2 3 4\n 641 0 0 0\n 5 6 7 8 9\n 0 0 0 0 0\n 10 11 12 13\n 0 0 0 0\n", 64, 4},
      {1, " 0.0 0.0 1.0\n", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mods);
    Init_PCR_Defaults();
    PCR_Patterns[1].Job = 0;
    // Sol 1 on the second phase line is what makes the reader expect a shift line after the
    // profile block. Its three values go to slots 38 to 40, of which 38 holds Scale24 in the scale
    // form.
    const std::string text = "shifts\n" + Phase_Line(0, 2, 0, 0, 1) + More_Line(0, 0, 1) + "P -1\n" +
                             Profile_Block(Cell) + " 0.1 0.2 0.3 " + std::to_string(c.mods) + "\n 381 0 0\n" + c.lines;
    ASSERT_EQ(Read_Phases(text), 0) << Messages();
    const PCR_Phase_Type& f = PCR_Phases[1];
    EXPECT_EQ(f.ModS, c.mods);
    EXPECT_FLOAT_EQ(f.PAR(40, 1), 0.3f);
    EXPECT_FLOAT_EQ(f.PAR_Code(38, 1), 381.0f);
    if (c.mods == -3) {
      // The first index counts the integers of a condition and the second the conditions: the
      // fourth integer of "0 0 1 4 0" is 4. The value and code of condition n go to slot 63 + n,
      // here 66.
      EXPECT_EQ(f.Shift_Cond(4, 3), 4);
      EXPECT_FLOAT_EQ(f.PAR(66, 1), 0.03f);
      EXPECT_FLOAT_EQ(f.PAR_Code(66, 1), 661.0f);
    } else if (c.mods == 113) {
      // The single value goes to slot 64, but the pair starts at 70, so 0.2 is in 71; slots 65 to
      // 69 lie between the two groups.
      EXPECT_FLOAT_EQ(f.PAR(64, 1), 0.5f);
      EXPECT_FLOAT_EQ(f.PAR(71, 1), 0.2f);
      EXPECT_FLOAT_EQ(f.PAR_Code(70, 1), 701.0f);
    } else if (c.mods == -102) {
      // The checks take the last value of each group: 4 in slot 67, 9 in slot 74 and 13 in slot
      // 78. The first group ends at 67 and the second starts at 70, so a reader that filled the
      // slots without a gap would fail on the second.
      EXPECT_FLOAT_EQ(f.PAR(67, 1), 4.0f);
      EXPECT_FLOAT_EQ(f.PAR(74, 1), 9.0f);
      EXPECT_FLOAT_EQ(f.PAR(78, 1), 13.0f);
    } else {
      EXPECT_FLOAT_EQ(f.Shift_Axis[3], 1.0f);
      EXPECT_NEAR(f.Shift_Axis[4], 1.0 / 49.0, 1e-7);
    }
  }
}

TEST_F(Profile_Blocks, SizeAndStrainModels) {
  // The lines after the cell block: the Str switch of the phase chooses the families, Size-Model
  // on the width line and Strain-Model on the scale line the member.
  const struct {
    const char* what;
    int str, size_model, strain_model, npr;
    std::string lines;
    // The slot of the last value in one of the case's groups, so that a line skipped or read short
    // shows up; 0 means that the case has no such value and is checked by its own branch below.
    int slot;
    float value;
  } cases[] = {
      {"S_hkl of mmm and Lorentzian strain", 1, 0, 3, 7, " 1 2 3 4 5 6\n 0 0 0 0 0 0\n 0.33 331\n", 23, 6.0f},
      {"selective size", 0, -3, 0, 5, " 1 0 0 2 0 0 0 0 0.1 511\n 0 0 0 0 0 0 0 0 0.2 0\n 0 1 1 2 1 0 0 0 0.3 0\n", 53,
       0.3f},
      {"size harmonics", 0, 15, 0, 5, " 1 2 3 4 5 6\n 0 0 0 0 0 0\n 7 8 9\n 0 0 0\n", 59, 9.0f},
      {"quadratic form and hexagonal S_hkl", -1, 0, 12, 5, " 1 2 3 4 5 6\n 0 0 0 0 0 0\n 0.1 0.2 0.3\n 0 0 0\n", 20,
       0.3f},
      {"axial microstrain", 0, 0, 7, 5, " 0 0 1\n", 0, 0.0f},
      {"quadratic form and twelve strains", 3, 0, 0, 5,
       " 1 2 3 4 5 6\n 0 0 0 0 0 0\n 21 22 23 24 25 26\n 0 0 0 0 0 0\n 27 28 29 30 31 32\n 0 0 0 0 0 321\n", 32, 32.0f},
      {"spherical-harmonic strain of -1", 4, 0, 1, 5, " 1 2 3 4 5\n 0 0 0 0 0\n 6 7 8 9 10\n 0 0 0 0 0\n", 27, 10.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Init_PCR_Defaults();
    PCR_Patterns[1].Job = 0;
    std::string phase_line = Phase_Line(0, 2, 0, 0, 0, 0, 0, c.str);
    // Phase_Line writes Npr 5 and here More 0, so the closing " 5 0" is replaced by the Npr of the
    // case. More stays 0 because Str is already on the first phase line.
    phase_line.replace(phase_line.rfind(" 5 0"), 4, " " + std::to_string(c.npr) + " 0");
    // Strain-Model closes the scale line and Size-Model the width line. The asymmetry line depends
    // on Npr: eight values with eight codes for Npr 7, six with six otherwise; a wrong count would
    // shift the microstructure lines after it.
    const std::string text = "microstructure\n" + phase_line + "P -1\n" + " 0.1 0 0 0 0 0 " +
                             std::to_string(c.strain_model) + "\n 0 0 0 0 0 0\n 0.01 0 0.01 0 0.05 0 0 " +
                             std::to_string(c.size_model) + "\n 0 0 0 0 0 0 0\n" + Cell + "\n 0 0 0 0 0 0\n" +
                             (c.npr == 7 ? " 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n" : " 0 0 0 0 0 0\n 0 0 0 0 0 0\n") +
                             c.lines;
    ASSERT_EQ(Read_Phases(text), 0) << Messages();
    const PCR_Phase_Type& f = PCR_Phases[1];
    if (c.slot > 0) {
      EXPECT_FLOAT_EQ(f.PAR(c.slot, 1), c.value);
    }
    if (c.size_model == -3) {
      // One of the three conditions has a code other than zero (511 on the first), and
      // SelSize_Free is 1. The sizes go to slots 51 to 53, in the order of their lines.
      EXPECT_EQ(f.SelSize_Free, 1);
      EXPECT_EQ(f.Hkl_Cond(1, 1), 1);
      EXPECT_FLOAT_EQ(f.PAR_Code(51, 1), 511.0f);
    }
    if (c.strain_model == 3) {
      EXPECT_FLOAT_EQ(f.PAR(33, 1), 0.33f);
      EXPECT_FLOAT_EQ(f.PAR_Code(33, 1), 331.0f);
    }
    if (c.strain_model == 12) {
      // With Str -1 two families follow one another: the six values of the quadratic form end in
      // slot 56, and the three S_hkl values end in slot 20, which the common check above covers.
      EXPECT_FLOAT_EQ(f.PAR(56, 1), 6.0f);
    }
    if (c.strain_model == 7) {
      EXPECT_FLOAT_EQ(f.Axial_Vector[3], 1.0f);
      // The axis 0 0 1 is stored with its 1/d² as fourth element, 1/49 for c = 7, as for the shift
      // axis and the preferred-orientation axes.
      EXPECT_NEAR(f.Axial_Vector[4], 1.0 / 49.0, 1e-7);
    }
    if (c.str == 3) {
      // The twelve strains carry their slot numbers as values, 21 to 32, so the last value and its
      // code 321 both belong to slot 32.
      EXPECT_FLOAT_EQ(f.PAR_Code(32, 1), 321.0f);
    }
  }
}

// VARY and FIX act on codes after the phase has been read: VARY gives code 1 to a parameter whose
// code is 0, and FIX clears a code that the text has set (21 for Bov, 151 for X). The keywords are
// written in mixed case on purpose.
TEST_F(Profile_Blocks, KeywordsOfTheVaryAndFixLines) {
  PCR_Patterns[1].Has_Vary = true;
  PCR_Patterns[1].Vary_Line = "VARY Scale_Factors gsize cells";
  PCR_Patterns[1].Has_Fix = true;
  PCR_Patterns[1].Fix_Line = "FIX Boveralls xstrain";
  const std::string text = "keywords\n" + Phase_Line(0, 2, 0) + "P -1\n" +
                           " 0.1 0 0.5 0 0 0 0\n 31 0 21 0 0 0\n"
                           " 0.01 0 0.01 0.1 0.05 0 0 0\n 0 0 0 151 0 0 0\n" +
                           Cell + "\n 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0 0 0 0 0 0\n";
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const PCR_Phase_Type& f = PCR_Phases[1];
  EXPECT_FLOAT_EQ(f.PAR_Code(1, 1), 31.0f);  // a code already set stays
  EXPECT_FLOAT_EQ(f.PAR_Code(34, 1), 1.0f);  // Gsize in a constant-wavelength pattern
  EXPECT_FLOAT_EQ(f.PAR_Code(6, 1), 0.0f);   // Cells frees nothing without Aut
  EXPECT_FLOAT_EQ(f.PAR_Code(2, 1), 0.0f);   // fixed
  EXPECT_FLOAT_EQ(f.PAR_Code(15, 1), 0.0f);  // fixed
}

// Each special reflection has four integers and five pairs of value and code, so it takes five
// parameter slots. They start at 98 and run on from phase to phase: three reflections of phase 1
// take 98 to 112, and phase 2 begins at 113.
TEST_F(Profile_Blocks, SpecialReflectionsFollowTheLastUsedSlots) {
  PCR.Nph = 2;
  const std::string special =
      " 1 0 0 0 0.1 11 0.2 0 0.3 0 0.4 0 0.5 51\n 1 1 0 0 1 0 2 0 3 0 4 0 5 0\n 2 0 0 1 6 0 7 0 8 0 9 0 10 0\n";
  const std::string phase =
      Phase_Line(0, 2, 0, 0, 1) + More_Line(0, 0, 0, 0, 3) + "P -1\n" + Profile_Block(Cell) + special;
  ASSERT_EQ(Read_Phases("one\n" + phase + "two\n" + phase), 0) << Messages();
  EXPECT_FALSE(Sp_Ref_Hkl.values.empty());
  EXPECT_GE(Sp_Ref_Hkl.n1, 200);
  // The indices are reflection, phase and pattern; the four integers of the line follow from
  // element 0, so element 3 is the number after hkl.
  EXPECT_EQ(Sp_Ref_Hkl(3, 1, 1)[0], 2);
  EXPECT_EQ(Sp_Ref_Hkl(3, 2, 1)[3], 1);
  // Phase 1: reflection 1 in slots 98..102, reflection 3 in 108..112.
  EXPECT_FLOAT_EQ(PAR(1, 98, 1), 0.1f);
  EXPECT_FLOAT_EQ(PAR_Code(1, 98, 1), 11.0f);
  EXPECT_FLOAT_EQ(PAR_Code(1, 102, 1), 51.0f);
  EXPECT_FLOAT_EQ(PAR(1, 108, 1), 6.0f);
  EXPECT_FLOAT_EQ(PAR(1, 112, 1), 10.0f);
  // Phase 2 starts after the three of phase 1: slots 113..117.
  EXPECT_FLOAT_EQ(PAR(2, 113, 1), 0.1f);
  // Slot 98 stays empty in phase 2: slots used by an earlier phase are not used again by a later
  // one, even though PAR has a place for them in each phase.
  EXPECT_FLOAT_EQ(PAR(2, 98, 1), 0.0f);
}

TEST_F(Profile_Blocks, SpecialReflectionsBeyondTheFirstTableAreRefused) {
  // The table is made with the 200 rows that five reflections of phase 1 need; 201 of phase 2
  // do not fit into it.
  Sp_Ref_Hkl = Special_Reflection_Table{};
  PCR.Nph = 2;
  const std::string one = "one\n" + Phase_Line(0, 2, 0, 0, 1) + More_Line(0, 0, 0, 0, 5) + "P -1\n" +
                          Profile_Block(Cell) +
                          std::string(" 1 0 0 0 0 0 0 0 0 0 0 0 0 0\n")
                              .append(" 1 0 0 0 0 0 0 0 0 0 0 0 0 0\n")
                              .append(" 1 0 0 0 0 0 0 0 0 0 0 0 0 0\n")
                              .append(" 1 0 0 0 0 0 0 0 0 0 0 0 0 0\n")
                              .append(" 1 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
  // No reflection lines follow phase 2: its count of 201 alone is enough for the refusal, which
  // comes before the reader would look for them.
  const std::string two =
      "two\n" + Phase_Line(0, 2, 0, 0, 1) + More_Line(0, 0, 0, 0, 201) + "P -1\n" + Profile_Block(Cell);
  EXPECT_EQ(Read_Phases(one + two), 100);
  EXPECT_NE(Messages().find(" Too many special reflections for Phase:   2 in pattern:   1 # limited to: 200"),
            std::string::npos)
      << Messages();
}

TEST_F(Profile_Blocks, PhaseLinesOfAFileWithSeveralPatterns) {
  PCR.NPATT = 3;
  PCR.Single_Pattern_Form = false;
  Init_PCR_Defaults();
  for (int p = 1; p <= 3; ++p) {
    // Job and Npr are set after Init_PCR_Defaults, so that the defaults cannot replace them.
    // Pattern 3 gets a Job different from the others to show which pattern a value was taken from.
    PCR_Patterns[p].Job = p == 3 ? 2 : 0;
    PCR_Patterns[p].Npr = 7;
  }
  // With several patterns, Irf, Npr, Jtyp and the Pr values move from the phase line to lines of
  // their own for each contributing pattern. The contributions "1 0 1" leave out pattern 2, so
  // there are two sets of these lines and two profile blocks, the second with scale 0.02 for
  // pattern 3.
  const std::string text =
      "three patterns\n"
      "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
      "   0   0   0   2   0   0   0          0.0000   0   1\n"
      "!Jvi Jdi Hel Sol Mom Ter  N_Domains\n"
      "   0   0   0   0   0   0      0\n"
      "!Contributions (0/1) of this phase to the  3 patterns\n"
      " 1 0 1\n"
      "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n"
      "   2   0    5      0      0\n"
      "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
      "  1.000  0.000  0.000  0.000  0.000  0.000  0.000\n"
      "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  3\n"
      "   2   5    0      0      0\n"
      "  0.000  0.000  0.000  0.500  0.000  0.000  0.000\n"
      "P -1\n" +
      Profile_Block(Cell) + Profile_Block(Cell).replace(Profile_Block(Cell).find("0.10000E-01"), 11, "0.20000E-01");
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const PCR_Phase_Type& f = PCR_Phases[1];
  EXPECT_EQ(f.Contrib[1], 1);
  EXPECT_EQ(f.Contrib[2], 0);
  EXPECT_EQ(f.Contrib[3], 1);
  EXPECT_EQ(f.Npr[1], 7);  // 0 takes the pattern's profile
  EXPECT_EQ(f.Npr[3], 5);
  // Jtyp follows the Job of the pattern and not the number in the text: 5 is written for pattern 1
  // and becomes 0, 0 is written for pattern 3 and becomes 2.
  EXPECT_EQ(f.Jtyp[1], 0);
  EXPECT_EQ(f.Jtyp[3], 2);
  EXPECT_FLOAT_EQ(Pr1(1, 1), 1.0f);
  // Pattern 3 gives 0 0 0 for its axis, which has no direction, so the axis becomes 0 0 1.
  EXPECT_FLOAT_EQ(Pr3(1, 3), 1.0f);
  EXPECT_FLOAT_EQ(f.Brind[3], 0.5f);
  EXPECT_FLOAT_EQ(f.PAR(1, 1), 0.01f);
  // Pattern 2 keeps a scale of 0: the second block belongs to the second contributing pattern, not
  // to pattern 2.
  EXPECT_FLOAT_EQ(f.PAR(1, 2), 0.0f);
  EXPECT_FLOAT_EQ(f.PAR(1, 3), 0.02f);
  EXPECT_EQ(PCR.Ias, 1);
  EXPECT_EQ(PCR.Dum, 1);
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

// Without a preferred-orientation model (Nor 0) only a fixed Pref1 of 1 (within 1e-5) means "no
// texture" and becomes 0; any other value, of either sign, and a refined 1 are kept.
struct Pref1_Case {
  // Value and code are kept as text and go into the block as they stand, so that the reader meets
  // exactly the digits of the case, such as 1.000005.
  const char* value;
  const char* code;
  float expected;
};

class Pref1_Without_Model : public testing_support::Phase_Blocks, public ::testing::WithParamInterface<Pref1_Case> {
 protected:
  void SetUp() override {
    Phase_Blocks::SetUp();
    PCR_Patterns[1].Job = 0;
    PCR_Patterns[1].Nor = 0;
  }
};

TEST_P(Pref1_Without_Model, KeepsEveryValueButAFixedOne) {
  const Pref1_Case& c = GetParam();
  std::string block = testing_support::Profile_Block("   5.0 6.0 7.0 90 90 90");
  // This has to match the asymmetry line of Profile_Block and the first two of its codes character
  // for character; a change of the layout there has to be repeated here.
  const std::string asym = "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n     0.00     0.00";
  const std::size_t at = block.find(asym);
  // If the text is not found, the test stops here; replace would throw std::out_of_range for a
  // position of npos.
  ASSERT_NE(at, std::string::npos);
  // Pref1 and its code are the first entries of their lines. The other four codes lie after the
  // matched text and stay as they are.
  block.replace(
      at, asym.size(),
      std::string("  ") + c.value + "  0.00000  0.00000  0.00000  0.00000  0.00000\n     " + c.code + "     0.00");
  const std::string text = "texture\n" + testing_support::Phase_Line(0, 2, 0) + "P -1\n" + block;
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  EXPECT_FLOAT_EQ(PCR_Phases[1].PAR(12, 1), c.expected) << c.value << " code " << c.code;
}

// The cases lie on both sides of the limit: 1.000005 is 5e-6 from 1 and becomes 0, while 0.9999 is
// 1e-4 away and is kept. The last one is exactly 1 but has code 41, so it is refined and stays.
INSTANTIATE_TEST_SUITE_P(Values, Pref1_Without_Model,
                         ::testing::Values(Pref1_Case{"0.50000", "0.00", 0.5f}, Pref1_Case{"-0.50000", "0.00", -0.5f},
                                           Pref1_Case{"1.20000", "0.00", 1.2f}, Pref1_Case{"1.00000", "0.00", 0.0f},
                                           Pref1_Case{"1.000005", "0.00", 0.0f}, Pref1_Case{"0.99990", "0.00", 0.9999f},
                                           Pref1_Case{"1.00000", "41.00", 1.0f}));

}  // namespace
}  // namespace tarnvale
