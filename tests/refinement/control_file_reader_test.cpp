// Control files of every form read into the model: single- and multi-pattern, constant
// wavelength, time of flight, energy dispersive and Laue, every background model, WGHT and
// VARY/FIX lines; each field compared with what the file says.
#include <cmath>
#include <string>

#include "reader_fixture.h"
#include "data/resolution_file.h"
#include "base/run_arrays.h"

namespace tarnvale {
namespace {

using testing_support::Work_Directory;
using Reader = Work_Directory;

// A profile-matching phase without atoms for the patterns of a file: the one-pattern or the
// multi-pattern phase line, a space group and one profile block per pattern, as the phase
// readers take them.
struct Phase_Pattern {
  // Adds two more lines of five zeros to the pattern's block, so it has to agree with Uni 1 in the
  // head of the file.
  bool tof = false;
  // Adds a pair of three-value lines to the block. It goes with a negative Ratio on the wavelength
  // line, as in the constant-wavelength head, where Ratio is -0.50000.
  bool ratio_negative = false;
};
// Builds the phase text line by line from the flags and npr alone and checks nothing against the
// head. The caller must pass one entry per pattern, in file order, with flags that match the
// head's Uni and Ratio; otherwise the reader would take the following lines for something else.
// npr is written into the phase and also decides whether the last line of four zeros is present.
std::string Profile_Phase(const std::vector<Phase_Pattern>& patterns, bool multi, int npr = 5) {
  std::string t = "!  Data for PHASE\nProfile phase\n";
  if (!multi) {
    // In the one-pattern form the preferred-orientation reals and Npr share a single line with the
    // atom counts.
    t += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
         "   0   0   0 0.0 0.0 1.0   2   0   0   0   0     0.000   0   " +
         std::to_string(npr) + "   0\n";
  } else {
    // In the multi-pattern form the phase line loses Pr1 to Pr3 and Npr. They come back below in
    // two lines for each pattern, after a line with one entry per pattern.
    t += "   0   0   0   2   0   0   0     0.000   0   0\n ";
    for (std::size_t p = 0; p < patterns.size(); ++p) t += "  1";
    t += "\n";
    for (std::size_t p = 0; p < patterns.size(); ++p) {
      t += "   0   " + std::to_string(npr) + "   0   0   0\n  0.0 0.0 1.0 0.0 0.0 0.0 0.0\n";
    }
  }
  t += "P 1                      <--Space group symbol\n";
  for (const Phase_Pattern& p : patterns) {
    t += "  1.0 0.5 0.0 0.0 0.0 0.0 0\n  0 0 0 0 0 0\n";
    t += "  0.01 -0.01 0.01 0.0 0.01 0.0 0.0 0\n  0 0 0 0 0 0 0\n";
    // These two lines stand between the profile parameters and the cell, so their place matters as
    // much as their presence.
    if (p.tof) t += "  0 0 0 0 0\n  0 0 0 0 0\n";
    t += "  5.0 5.0 5.0 90 90 90\n  0 0 0 0 0 0\n";
    t += "  0 0 0 0 0 0\n  0 0 0 0 0 0\n";
    if (p.ratio_negative) t += "  0 0 0\n  0 0 0\n";
    // One more line closes the block for profile 4 and for 8 and above. The default 5 leaves it
    // out, while the time-of-flight tests pass 9 and get it.
    if (npr == 4 || npr >= 8) t += "  0 0 0 0\n";
  }
  return t;
}

// Stops after the zero line, so that the phases and the lists behind them can be appended. Other
// tests search it for exact pieces of text, such as the VARY and FIX lines, the first seven job
// values and the line with the number of refined parameters, so a change of spacing here breaks
// their replacements. Several values differ from what the model holds afterwards: Bkpos 0, Wdt 2,
// the negative Ratio and muR, and Eps 0.0005.
const char* Constant_Wavelength_Head = R"(Nickel CW with background points
! Current global Chi2 (Bragg contrib.) =      3.25
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   7   2   4   1   0   0   3   3   2   0   0   0   5   0   0   0   1   0
WGHT 0.15 0.01 0.0 0.0 0.0 0.25 refine
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.544390  -0.50000   0.000  2.0000  0.8000  -0.3000   30.00    0.0000  0.0000
VARY backgd zero ratio
FIX Zero
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  0  0.0005  0.9  0.8  0.7  0.6     10.0000   0.020000   110.0000   0.000   0.000
! Background points: position, value, code
  10.0  100.0  0.0
  40.0  110.0  21.0
  70.0  120.0  0.0
 100.0  130.0  0.0
! Excluded region
  60.0  80.0
      3    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  0.01200   0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
)";

// The file above with its two phases, its five limits and its plot range.
std::string Constant_Wavelength_Points() {
  // The number of appended pieces follows the job line of the head: Nph 2 asks for two phases and
  // Nre 5 for five limit lines. Both phases set ratio_negative because the head's Ratio is below
  // zero.
  return std::string(Constant_Wavelength_Head) + Profile_Phase({{false, true}}, false) +
         Profile_Phase({{false, true}}, false) +
         "!  Limits\n  1  0.0  0.1  0.01  0  Zero\n  2  0.0  0.1  0.01  0  Bck_0\n  3  0.0  0.1  0.01  0  Bck_1\n"
         "  4  0.0  0.1  0.01  0  Bck_2\n  5  0.0  0.1  0.01  0  Bck_3\n"
         "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n   15.000     105.000       1\n";
}

// Reads one file that uses many optional lines at once and compares the model with it field by
// field. Where the expected number is not the one in the file, the reader has derived or limited
// it.
TEST_F(Reader, ConstantWavelengthFileWithPointsWeightsAndKeywordLines) {
  // A refused reading ends the test here, since the fields below would say nothing about this
  // file. The reader's messages are added to the failure text.
  ASSERT_EQ(Read_Control_File("ni", Constant_Wavelength_Points()), 0) << Messages();
  // Patterns are counted from 1, as are the arrays inside them.
  const PCR_Pattern_Type& p = PCR_Patterns[1];
  EXPECT_EQ(PCR.Title, "Nickel CW with background points");
  // The number comes from the line after the title, which starts with "!" like a comment but is
  // still searched for the previous Chi2.
  EXPECT_FLOAT_EQ(PCR.Chi2_Previous, 3.25f);
  EXPECT_TRUE(PCR.Single_Pattern_Form);
  EXPECT_EQ(PCR.NPATT, 1);
  EXPECT_EQ(p.Job, 1);
  EXPECT_TRUE(p.Job_Ilo_Flag);
  EXPECT_EQ(PCR.Nph, 2);
  EXPECT_EQ(p.Nba, 4);
  // Nba is split into a magnitude and a sign. Here 4 gives 4 and +1; the multi-pattern test has
  // -5, which gives 5 and -1.
  EXPECT_EQ(p.Nba_Sign, 1);
  EXPECT_EQ(p.Nex, 1);
  EXPECT_EQ(PCR.Dum, 3);
  // The file has a single pattern, so entry 80 can only hold a value set without a line of its
  // own.
  EXPECT_FLOAT_EQ(PCR_Patterns[80].Dum_Factor, 1.0f);
  EXPECT_EQ(p.Iwg, 3);
  EXPECT_EQ(p.Ilo, 2);
  EXPECT_EQ(PCR.Nre, 5);
  EXPECT_TRUE(PCR.Opt);
  EXPECT_FALSE(PCR.Aut);
  // WGHT line: six reals and the word "refine".
  EXPECT_TRUE(WGHT(1).Refine);
  EXPECT_FLOAT_EQ(WGHT(1).W[1], 0.15f);
  // W counts from 1 in the order of the line, so the sixth and last real, 0.25, is W[6].
  EXPECT_FLOAT_EQ(WGHT(1).W[2], 0.01f);
  EXPECT_FLOAT_EQ(WGHT(1).W[6], 0.25f);
  // Wavelength line and its adjustments.
  EXPECT_FLOAT_EQ(p.Lambda1, 1.54056f);
  EXPECT_FLOAT_EQ(p.Lambda2, 1.54439f);
  // The file's -0.50000 is taken apart: the sign is kept in this flag, the magnitude 0.5 goes to
  // the second line of the doublet, and the first line has ratio 1.
  EXPECT_EQ(p.Ratio_Negative, 1);
  EXPECT_FLOAT_EQ(p.Ratio[1], 1.0f);
  EXPECT_FLOAT_EQ(p.Ratio[2], 0.5f);
  EXPECT_FLOAT_EQ(p.Cthm, 0.8f);
  EXPECT_EQ(p.Iabscor, 4);  // muR given negative
  EXPECT_FLOAT_EQ(p.muR[1], 0.3f);
  EXPECT_FLOAT_EQ(p.muR[2], 0.3f);  // second muR follows the first for a doublet
  EXPECT_FLOAT_EQ(p.AsyLim, 30.0f);
  EXPECT_FLOAT_EQ(p.Wdt, 3.0f);     // at least 3
  EXPECT_FLOAT_EQ(p.Bkpos, 50.0f);  // 0 becomes half the range
  EXPECT_TRUE(p.Has_Vary);
  EXPECT_TRUE(p.Has_Fix);
  EXPECT_EQ(p.Vary_Line, "VARY backgd zero ratio");
  EXPECT_EQ(p.Fix_Line, "FIX Zero");
  EXPECT_FLOAT_EQ(p.GLB[13], 0.5f);  // "ratio" refines the intensity ratio
  EXPECT_FLOAT_EQ(p.GLB_Code[13], 1.0f);
  // Cycle line.
  // No cycle (a calculation from the model); the convergence factor held at its limit.
  EXPECT_EQ(PCR.NCY, 0);
  // The file gives 0.0005, which is below the limit, so 0.001 is stored.
  EXPECT_FLOAT_EQ(PCR.Eps, 0.001f);
  EXPECT_FLOAT_EQ(PCR.R_at, 0.9f);
  EXPECT_FLOAT_EQ(PCR.R_gl, 0.6f);
  EXPECT_FLOAT_EQ(p.Thmin, 10.0f);
  EXPECT_FLOAT_EQ(p.Step, 0.02f);
  EXPECT_FLOAT_EQ(p.Thmax, 110.0f);
  // Background points: "backgd" refines the points outside the excluded region whose code is 0.
  const float positions[] = {10, 40, 70, 100}, values[] = {100, 110, 120, 130}, codes[] = {1, 21, 0, 1};
  // Point k has its value and code in global slot 13 + k, so the four points fill slots 14 to 17.
  // The code 21 at position 40 is kept because "backgd" changes only codes that are 0. Position 70
  // lies between 60 and 80, in the excluded region, and stays at 0, while 10 and 100 go from 0 to
  // 1.
  for (int k = 1; k <= 4; ++k) {
    EXPECT_FLOAT_EQ(p.Bkg_Pos[k], positions[k - 1]) << k;
    EXPECT_FLOAT_EQ(p.GLB[13 + k], values[k - 1]) << k;
    EXPECT_FLOAT_EQ(p.GLB_Code[13 + k], codes[k - 1]) << k;
  }
  EXPECT_TRUE(p.Bkg_Refined);
  EXPECT_FLOAT_EQ(p.Excl_Low[1], 60.0f);
  EXPECT_FLOAT_EQ(p.Excl_High[1], 80.0f);
  // Zero line: VARY zero then FIX Zero leaves it fixed.
  EXPECT_EQ(PCR.Num_Refined, 3);
  EXPECT_FLOAT_EQ(p.GLB[1], 0.012f);
  EXPECT_EQ(p.GLB_Code[1], 0.0f);
  // Plot range.
  EXPECT_EQ(PCR.Pattern_to_plot, 1);
  EXPECT_FLOAT_EQ(p.Th1_TOF1, 15.0f);
  EXPECT_FLOAT_EQ(p.Th2_TOF2, 105.0f);
  // The flag line gives Ls2 as 0, yet the model ends with 4.
  EXPECT_EQ(p.Ls2, 4);
  EXPECT_EQ(PCR.Divergence_Check, 1);
}

// Takes a bank with negative Nba, whose cosine series has two blocks and an optional third, and
// with keywords that share a beginning. The number of blocks has to be found from the text,
// because the phase follows directly after the second one.
TEST_F(Reader, TimeOfFlightBankWithCrossoverAndWholeWordKeywords) {
  const std::string text = R"(TOF bank
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
  -1  10   1  -4   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0
!  Bkpos    Wdt   Iabscor
  5000.0   6.0   1
VARY dtt1t back_8
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 15  0.10  1.00  1.00  1.00  1.00   1000.0   5.0  20000.0  0.0  0.0
      6    !Number of refined parameters
!  Zero    Code    Dtt1    Code   Dtt2    Code  2ThetaBank Code MORE
  -5.0   0.0  7000.0  0.0  -2.0  0.0  145.0  81.0   0
!  Zerot  Dtt1t  Dtt2t  x-cross  Width
  1.0  6900.0  -1.5  0.3  0.02
  0.0  0.0  0.0  0.0  0.0
! Fourier cosine series: two blocks, the third absent
  1 2 3 4 5 6
  0 0 0 0 0 0
  7 8 9 10 11 12
  0 0 0 0 0 0
)";
  // The phase needs the two extra time-of-flight lines and, with profile 9, the extra last line.
  ASSERT_EQ(Read_Control_File("tof", text + Profile_Phase({{true, false}}, false, 9)), 0) << Messages();
  const PCR_Pattern_Type& p = PCR_Patterns[1];
  EXPECT_EQ(p.Uni, 1);
  EXPECT_FALSE(p.Job_Ilo_Flag);  // only the positive job codes 1 and 3
  EXPECT_EQ(p.Npr, 10);
  // The flag line gives 1; for this time-of-flight pattern the model ends with 3.
  EXPECT_EQ(p.Prf, 3);
  EXPECT_FLOAT_EQ(p.Bkpos, 5000.0f);
  EXPECT_FLOAT_EQ(p.Wdt, 6.0f);
  EXPECT_EQ(p.Iabscor, 1);
  // A time-of-flight file has no wavelength line, so the wavelength and the ratio below are preset
  // values.
  EXPECT_FLOAT_EQ(p.Lambda1, 1.0f);
  EXPECT_FLOAT_EQ(p.Ratio[2], 1.0f);
  EXPECT_EQ(PCR.Num_Refined, 6);
  EXPECT_FLOAT_EQ(p.TwoThetaBank, 145.0f);
  // Slot 9 holds twice the sine of half the bank angle, not the angle itself: 145 degrees gives 2
  // sin(72.5) = 1.9074. The tolerance allows for the single-precision store.
  EXPECT_NEAR(p.GLB[9], 2.0 * std::sin(72.5 * M_PI / 180.0), 1e-5);
  // The zero line asks for code 81.0 here, and the reader replaces it by 0.
  EXPECT_EQ(p.GLB_Code[9], 0.0f);  // the bank angle is never refined
  // With no resolution file the totals equal the values of the zero line. The resolution test
  // below has the case where the two sources are added.
  EXPECT_FLOAT_EQ(p.Dtt1_Total, 7000.0f);
  EXPECT_FLOAT_EQ(p.Dtt2_Total, -2.0f);
  // The crossover line fills the slots after the first three constants: its second value, Dtt1t,
  // is in slot 5 and its fifth, Width, in slot 8.
  EXPECT_FLOAT_EQ(p.GLB[5], 6900.0f);
  EXPECT_FLOAT_EQ(p.Dtt1t_Total, 6900.0f);
  EXPECT_FLOAT_EQ(p.GLB[8], 0.02f);
  // "dtt1t" names slot 5 alone: the substring "dtt1" does not reach slot 2.
  EXPECT_EQ(p.GLB_Code[5], 1.0f);
  EXPECT_EQ(p.GLB_Code[2], 0.0f);
  // Fourier cosine series: 12 coefficients, the absent third block left at 0.
  for (int s = 14; s <= 25; ++s) EXPECT_FLOAT_EQ(p.GLB[s], float(s - 13)) << s;
  EXPECT_EQ(p.GLB[26], 0.0f);
  // back_8 refines slots 14 to 21.
  for (int s = 14; s <= 21; ++s) EXPECT_EQ(p.GLB_Code[s], 1.0f) << s;
  // The series has a coefficient in slot 22, but the count in "back_8" ends at 14 + 8 - 1 = 21.
  EXPECT_EQ(p.GLB_Code[22], 0.0f);
  // No "Pattern to plot" line: pattern 1 over its range.
  EXPECT_EQ(PCR.Pattern_to_plot, 1);
  EXPECT_FLOAT_EQ(p.Th1_TOF1, 1000.0f);
  EXPECT_FLOAT_EQ(p.Th2_TOF2, 20000.0f);
}

// Three banks read from one resolution file, which each bank leaves open for the next: a reading
// refused at the second bank's count leaves the file open in the middle, and the next reading of
// a control file (a window run after a refused one) reads every bank from its own part of the
// file all the same.
TEST_F(Reader, AReadingRefusedBetweenTwoBanksOfOneResolutionFileLeavesTheNextItsWholeFile) {
  const std::string examples = std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/";
  // The control file names its companions without a path, so they are copied into the work
  // directory under the same names.
  for (const char* f : {"tof_banks.irf", "tof_banks1.dat", "tof_banks2.dat", "tof_banks3.dat"})
    Write(f, Read(examples + f));
  const std::string text = Read(examples + "tof_banks.pcr");
  std::string refused = text;
  // This is the job line of the second bank in the multi-pattern order Job, Npr, Nba, Nex. Its
  // text has to match the example file to the character.
  const std::string second = "  -1   9   0   0   0   0   0   0   5   0   1   0   0   0  !-> Patt#: 2";
  // Replacing at npos would throw, so a changed example file is reported here as a plain failure.
  ASSERT_NE(refused.find(second), std::string::npos);
  // Only the fourth value changes its meaning, from no excluded region to 31, which is more than
  // the reader accepts. The first bank's line is untouched, so the refusal belongs to bank 2.
  refused.replace(refused.find(second), second.size(), "  -1   9   0  31   0   0   0   0   5   0   1   0   0   0");
  EXPECT_NE(Read_Control_File("tof_banks", refused), 0);
  EXPECT_NE(Messages().find(" Too many excluded regions"), std::string::npos) << Messages();
  ASSERT_EQ(Read_Control_File("tof_banks", text), 0) << Messages();
  // The three banks have different constants, so a bank read from another bank's part of the
  // resolution file cannot pass.
  const float banks[] = {145.0f, 90.0f, 35.0f}, dtt1[] = {7000.0f, 5200.0f, 2200.0f};
  for (int p = 1; p <= 3; ++p) {
    SCOPED_TRACE(p);
    EXPECT_FLOAT_EQ(PCR_Patterns[p].TwoThetaBank, banks[p - 1]);
    EXPECT_FLOAT_EQ(IRF[p].Dtt1_i, dtt1[p - 1]);
  }
}

// The count of the parameters with limits (Nre) and of the linear restraints (NLI), beyond the
// tables that hold them, are refused at the line that gives them, before the file is read on.
TEST_F(Reader, CountsOfTheListsAfterTheLastPhaseAreRefusedAtTheirLines) {
  // Each case starts from this accepted file and changes one line, so the refusal can only come
  // from the count.
  const std::string text = Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/si.pcr");
  const struct {
    const char* what;
    // The line as it stands in the example, the same line with the count too large, and the
    // message expected for it. The counts are one above the limits: 501 against 500 in the 14th
    // value, and 31 against 30 in the 9th.
    std::string line, changed, message;
    // Line of the control file, counted from 1 with its comment lines included.
    int number;
  } cases[] = {
      {"501 limits", "   0   5   1   0   2   0   0   0   0   0   0   0   0   0   0   0   0   0   1",
       "   0   5   1   0   2   0   0   0   0   0   0   0   0 501   0   0   0   0   1",
       " Too many parameters with limits (Nre):    501 # limited to:    500", 5},
      {"31 linear restraints", "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0",
       "   0   0   1   0   1   0   4   0  31   1   0   0   0   0   0   0   0",
       " Too many linear restraints (NLI):  31 # limited to:  30", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string changed = text;
    ASSERT_NE(changed.find(c.line), std::string::npos);
    changed.replace(changed.find(c.line), c.line.size(), c.changed);
    Data_File(1) = "si";
    EXPECT_NE(Read_Control_File("si", changed), 0);
    EXPECT_NE(Messages().find(c.message), std::string::npos) << Messages();
    EXPECT_NE(Messages().find(" => Please check your input file at line: " + std::string(5, ' ') +
                              std::to_string(c.number) + " !"),
              std::string::npos)
        << Messages();
  }
}

// The zero line gives 1.5 as 2 sin(theta) and leaves StE1 at 0.0, so the angle and the energy
// constant have to be computed from that one number.
TEST_F(Reader, EnergyDispersiveBankTakesItsEnergyConstantFromTheAngle) {
  const std::string text = R"(Energy dispersive
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   0   1  -1   0   0   0   0   0   0   0   0   0   0   0   2   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0
!  Bkpos    Wdt   Iabscor
  30.0  5.0  0
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  5  0.10  1.00  1.00  1.00  1.00   10.0  0.01  80.0  0.0  0.0
      0    !Number of refined parameters
!  Zero  Code  StE1  Code  StE2  Code  2SinTh  Code MORE
  0.0 0.0 0.0 0.0 0.0 0.0 1.5 0.0 0
! Debye-like plus polynomial
  1 2 3 4 5 6
  0 0 0 0 0 0
  7 8 9 10 11 12
  0 0 0 0 0 0
  0.0 2.0 0.000001 4 5 6
  0 0 0 0 0 0
)";
  ASSERT_EQ(Read_Control_File("ed", text + Profile_Phase({{}}, false)), 0) << Messages();
  const PCR_Pattern_Type& p = PCR_Patterns[1];
  EXPECT_EQ(p.Uni, 2);
  EXPECT_EQ(p.Npr, 0);  // only time of flight changes the profile
  EXPECT_FLOAT_EQ(p.GLB[9], 1.5f);
  // Half of 1.5 is the sine of half the angle: asin(0.75) is 48.59 degrees, which makes the bank
  // angle 97.18 degrees.
  EXPECT_NEAR(p.TwoThetaBank, 2.0 * std::asin(0.75) * 180.0 / M_PI, 1e-3);
  // The constant is hc in keV times angstrom divided by 2 sin(theta): 12.398419 / 1.5 = 8.26561.
  // It replaces the 0.0 of the zero line.
  EXPECT_NEAR(p.GLB[2], 12.398419 / 1.5, 1e-4);
  EXPECT_FLOAT_EQ(p.Dtt1_Total, p.GLB[2]);
  // The first block goes to slots 14 to 19, slots 20 to 25 stay empty, and the two other blocks
  // fill 26 to 37. In the last block the first and third values, 0.0 and 0.000001, are stored as
  // 1, while the 2.0 between them is kept.
  const float expected[] = {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 7, 8, 9, 10, 11, 12, 1, 2, 1, 4, 5, 6};
  for (int s = 14; s <= 37; ++s) EXPECT_FLOAT_EQ(p.GLB[s], expected[s - 14]) << s;
}

// In this form some lines are given once for the file and others once per pattern, in pattern
// order. The two patterns differ in background, weights and extra blocks, so a value stored under
// the wrong pattern shows up.
TEST_F(Reader, MultiPatternFileWithWeightsFilesProfilesAndScatteringSet) {
  Write("first.xy", "1 2\n");
  // The control file says just "second". The extension is found from the files present, so this
  // file must exist before the reading.
  Write("second.int", "1 2\n");
  // The order of the blocks is fixed, and the counts in the job lines decide which ones appear.
  // Nsc 1 in the first pattern brings the scattering set, Nba -5 in the second brings four
  // Chebyshev blocks, and the last number of each zero line, 3 or 1, tells whether background
  // profiles follow the micro-absorption lines.
  const std::string text = R"(Two patterns
NPATT  2  1  0
W_PAT  0.3  0.7
!Nph Dum Ias Nre Cry Opt Aut
   1   0   0   0   0   0   0
!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int
   0   5   0   0   1   0   0   0   0   0   0   0   0   0
   1   7  -5   0   0   0   3   0   0   0   0   0   0   0
WGHT 0.3 x
! Data files
 first.xy
 second
!Mat Pcr NLI Rpa Sym Sho
   0   1   0   0   0   0
!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana
   0   0   1   0   0   0   1   0   0   0   0
   0   0   1   0   4   0   1   0   0   0   0
! Wavelengths of pattern 1
 1.540560 1.544390  0.50000   40.000  8.0000  0.9100  0.0000   40.00    0.0000  0.0000
! Wavelengths of pattern 2
 0.700000 0.700000  0.00000   40.000  8.0000  0.0000  0.0000   40.00    0.0000  0.0000
VARY P0 Cp
!NCY  Eps  R_at  R_an  R_pr  R_gl
 10  0.20  1.00  1.00  1.00  1.00
! Range of pattern 1
  5.0  0.05 100.0 0.0 0.0
! Range of pattern 2
  2.0  0.01  60.0 0.0 0.0
! Scattering set of pattern 1: name, values, type; pairs until the coefficient line
 Fe3  0.5  0.1  0
   0.0  1.0  0.0  0.0 0.0 0.0 0.0 0.0 0.0
   0.1  0.9  0.0  0.0 0.0 0.0 0.0 0.0 0.0
   1.1  2.2  3.3  4.4 5.5 6.6 7.7 8.8 9.9
      0    !Number of refined parameters
! Zero line of pattern 1, with micro-absorption and background profiles
  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0   3
  0.5 0.0 0.2 0.0 0.1 0.0
  2  0.8 0.4
  0.0 31.0
! Codes of files containing additional background profiles
 bgA bgB
! Polynomial of pattern 1
  1.0 2.0 3.0 4.0 5.0 6.0
  0.0 0.0 0.0 0.0 0.0 0.0
! Zero line of pattern 2, with micro-absorption
  0.02 0.0 0.0 0.0 0.0 0.0 0.0 0.0   1
  0.0 0.0 0.0 0.0 0.0 0.0
! Chebyshev polynomials of pattern 2: four blocks
  1 2 3 4 5 6
  0 0 0 0 0 0
  7 8 9 10 11 12
  0 0 0 0 0 0
  13 14 15 16 17 18
  0 0 0 0 0 0
  19 20 21 22 23 24
  0 0 0 0 0 0
)" + Profile_Phase({{}, {}}, true) +
                           R"(!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
   3.0   55.0   2
)";
  ASSERT_EQ(Read_Control_File("two", text), 0) << Messages();
  EXPECT_FALSE(PCR.Single_Pattern_Form);
  EXPECT_EQ(PCR.NPATT, 2);
  EXPECT_EQ(PCR.Pattern_Refined[1], 1);
  EXPECT_EQ(PCR.Pattern_Refined[2], 0);
  // Only the refined pattern's weight enters the sum.
  EXPECT_FLOAT_EQ(PCR.W_PAT[1], 1.0f);
  // The weights are divided by the sum over the refined patterns, here 0.3 alone. The first
  // becomes 0.3 / 0.3 = 1 and the second 0.7 / 0.3 = 2.333, so a pattern that is not refined can
  // end above 1.
  EXPECT_NEAR(PCR.W_PAT[2], 0.7 / 0.3, 1e-5);
  EXPECT_EQ(Data_File(1), "first");
  EXPECT_EQ(Data_Ext(1), ".xy");
  EXPECT_EQ(Data_File(2), "second");
  EXPECT_EQ(Data_Ext(2), ".int");  // no .dat: the integrated-intensity file
  const PCR_Pattern_Type& a = PCR_Patterns[1];
  const PCR_Pattern_Type& b = PCR_Patterns[2];
  EXPECT_EQ(b.Job, 1);
  EXPECT_EQ(b.Nba, 5);
  EXPECT_EQ(b.Nba_Sign, -1);
  // An unreadable WGHT line of a multi-pattern file gives the per-pattern fallback.
  EXPECT_FALSE(WGHT(2).Refine);
  EXPECT_FLOAT_EQ(WGHT(2).W[1], 0.2f);
  EXPECT_FLOAT_EQ(WGHT(2).W[6], 0.33333334f);
  EXPECT_EQ(b.Ls2, 4);
  EXPECT_FLOAT_EQ(b.Lambda1, 0.7f);
  EXPECT_FLOAT_EQ(a.Thmax, 100.0f);
  EXPECT_FLOAT_EQ(b.Step, 0.01f);
  EXPECT_EQ(PCR.NCY, 10);
  // Scattering set: the name lower-cased (type 0, not X-rays), two pairs, then the coefficients.
  EXPECT_EQ(a.Sc_Entries, 1);
  EXPECT_EQ(a.Sc_Name[1], "fe3");
  EXPECT_EQ(a.Sc_Pair_Count[1], 2);
  EXPECT_FLOAT_EQ(a.Sc_Pairs[1][2].First, 0.1f);
  EXPECT_FLOAT_EQ(a.Sc_Pairs[1][2].Second, 0.9f);
  EXPECT_FLOAT_EQ(a.Sc_Coeff[1][9], 9.9f);
  // Micro-absorption and background profiles of pattern 1.
  EXPECT_EQ(a.MORE, 3);
  EXPECT_FLOAT_EQ(a.GLB[10], 0.5f);
  EXPECT_FLOAT_EQ(a.GLB[12], 0.1f);
  EXPECT_EQ(a.Nprof_Back, 2);
  // The line "2  0.8 0.4" gives the count and then one scale per profile. The second scale and its
  // code 31.0 share slot 392.
  EXPECT_FLOAT_EQ(a.GLB[392], 0.4f);
  EXPECT_FLOAT_EQ(a.GLB_Code[392], 31.0f);
  // The codes of the profile files keep their capitals, unlike the scattering name above.
  EXPECT_EQ(a.Bprof_Code[1], "bgA");
  EXPECT_EQ(a.Bprof_Code[2], "bgB");
  for (int s = 14; s <= 19; ++s) EXPECT_FLOAT_EQ(a.GLB[s], float(s - 13));
  // Pattern 2: VARY P0 Cp, and the four Chebyshev blocks.
  EXPECT_FLOAT_EQ(b.GLB[1], 0.02f);
  // The two keywords reach slots 10 and 11 of this pattern, whose values are 0.0; slot 12 was not
  // named and stays fixed.
  EXPECT_EQ(b.GLB_Code[10], 1.0f);
  EXPECT_EQ(b.GLB_Code[11], 1.0f);
  EXPECT_EQ(b.GLB_Code[12], 0.0f);
  // Four blocks of six values run on without a gap: 14 + 24 - 1 = 37.
  for (int s = 14; s <= 37; ++s) EXPECT_FLOAT_EQ(b.GLB[s], float(s - 13)) << s;
  EXPECT_EQ(PCR.Pattern_to_plot, 2);
  EXPECT_FLOAT_EQ(b.Th1_TOF1, 3.0f);
  EXPECT_FLOAT_EQ(b.Th2_TOF2, 55.0f);
  // The plot line names pattern 2 only, so pattern 1 falls back on the start of its own range.
  EXPECT_FLOAT_EQ(a.Th1_TOF1, 5.0f);
}

// The Laue line gives the counts for what follows: two file names, then after the keywords four
// histogram points, the absorption values and the efficiency values. A point carries its code on
// its own line, but the 24 absorption and 12 efficiency values have no code lines, so in this file
// their codes come from VARY and FIX.
const char* Laue_Head = R"(Laue pattern
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0  10   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0
!   Information about Laue patterns
!Laue_Sets Inc_Spect Abs_Model Det_Eff Thmin Thmax Delta(SinT/Lamb)
   2   4   1   1   0.05   0.9   0.0
 laue_a.int
! second file
 laue_b.int
VARY flux_ 8 abs_3 eff_20 multiphase
FIX flux_5 abs_2
  0.8  1.0  0.0
  1.2  1.1  0.0
  1.6  1.2  0.0
  2.0  1.3  0.0
  0.1 0.2 0.3 0.4
  0 0 0 0
  1 2 3 4 5 6
  7 8 9 10 11 12
  13 14 15 16 17 18
  19 20 21 22 23 24
  0.9 0.1 0.2 0.3 0.4 0.5
  0.6 0.7 0.8 0.9 1.0 1.1
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 20  0.10  1.00  1.00  1.00  1.00   1.0  0.02  150.0  0.0  0.0
      0    !Number of refined parameters
)";

std::string Laue_File() {
  return std::string(Laue_Head) + Profile_Phase({{}}, false) +
         "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n   0.1   0.8   1\n";
}

TEST_F(Reader, LauePatternWithHistogramAbsorptionEfficiencyAndCountedKeywords) {
  // Both names are listed in the Laue block, so the files are created before the reading.
  Write("laue_a.int", "x\n");
  Write("laue_b.int", "x\n");
  ASSERT_EQ(Read_Control_File("laue", Laue_File()), 0) << Messages();
  const PCR_Pattern_Type& p = PCR_Patterns[1];
  // The job line has Cry 0; Uni 10 turns it into 1.
  EXPECT_EQ(PCR.Cry, 1);  // a Laue pattern is integrated data
  EXPECT_TRUE(p.Int);
  EXPECT_EQ(p.Laue_Sets, 2);
  EXPECT_EQ(p.Inc_Spect, 4);
  // The file gives 0.0, for which the reader puts 0.01.
  EXPECT_FLOAT_EQ(p.Delta_Stl, 0.01f);
  EXPECT_FLOAT_EQ(p.Thmin, 0.05f);  // the cycle line's range is not a Laue range
  EXPECT_FLOAT_EQ(p.Thmax, 0.9f);
  // The names are counted from 1, so two files make a list of three with entry 0 in front. The
  // check is an ASSERT because the next line indexes the list.
  ASSERT_EQ(p.Intensity_File.size(), 3u);
  EXPECT_EQ(p.Intensity_File[2], "laue_b.int");
  // The wavelength limits are the first and last histogram points, 0.8 and 2.0.
  EXPECT_FLOAT_EQ(p.Lambda_min, 0.8f);
  EXPECT_FLOAT_EQ(p.Lambda_max, 2.0f);
  // Histogram point k has its intensity in slot 40 + k, so the fourth point, 1.3, is in 44. The 24
  // absorption values lie just below, in 17 to 40, and the 12 efficiency values in 1 to 12.
  EXPECT_FLOAT_EQ(p.GLB[44], 1.3f);
  EXPECT_FLOAT_EQ(p.GLB[16], 0.4f);
  EXPECT_FLOAT_EQ(p.GLB[40], 24.0f);
  EXPECT_FLOAT_EQ(p.GLB[1], 0.9f);
  EXPECT_FLOAT_EQ(p.GLB[12], 1.1f);
  EXPECT_TRUE(p.Multiphase);
  // eff_20 reaches only the 11 efficiency coefficients.
  for (int s = 1; s <= 11; ++s) EXPECT_EQ(p.GLB_Code[s], 1.0f) << s;
  EXPECT_EQ(p.GLB_Code[12], 0.0f);
  // flux_ 8 then FIX flux_5: coefficients 1 to 4 stay refined.
  for (int s = 41; s <= 44; ++s) EXPECT_EQ(p.GLB_Code[s], 1.0f) << s;
  // The count after a VARY keyword says how far it reaches from the start, and the one after FIX
  // says where fixing begins. "flux_ 8", written with a blank, covers 41 to 48, and "flux_5"
  // clears from 45 on.
  for (int s = 45; s <= 48; ++s) EXPECT_EQ(p.GLB_Code[s], 0.0f) << s;
  // abs_3 then FIX abs_2: only the first coefficient of each absorption block.
  EXPECT_EQ(p.GLB_Code[17], 1.0f);
  EXPECT_EQ(p.GLB_Code[18], 0.0f);
  EXPECT_EQ(p.GLB_Code[29], 1.0f);
  EXPECT_EQ(p.GLB_Code[30], 0.0f);
  EXPECT_FLOAT_EQ(p.Th1_TOF1, 0.1f);
}

TEST_F(Reader, AFluxHistogramBeyondTheGlobalSlotsIsRefused) {
  std::string text = Laue_File();
  // Both strings are 23 characters long, so the columns after them do not move. 361 is one point
  // above the limit.
  text.replace(text.find("   2   4   1   1   0.05"), 23, "   0 361   0   0   0.05");
  // The Laue files are not written in this test: the count is refused on its own line, before the
  // names are reached.
  EXPECT_EQ(Read_Control_File("flux", text), 100);
  EXPECT_NE(Messages().find(" Maximum Number of flux histogram points: 360"), std::string::npos) << Messages();
  EXPECT_NE(Messages().find("at line:      8 !"), std::string::npos) << Messages();
}

TEST_F(Reader, EveryBackgroundModelReadsItsBlocks) {
  struct Case {
    // A negative value selects another form of background, not a number of points.
    int nba;
    // For -2 this is the text itself. For the other forms only its length counts: each character
    // stands for one more block, so "xx" adds two.
    const char* lines;    // the background lines after the zero line
    // 13 plus the number of values read: 19 for one block, 25 for two, 37 for four. The 13 of the
    // filter case means that no coefficient is read, and the comparison loop does not run.
    int last_value_slot;  // GLB(14 .. this) hold 1, 2, 3, ... in slot order
    float window;
  };
  const std::string block = "  %a %b %c %d %e %f\n  0 0 0 0 0 0\n";
  // Makes one block, six consecutive integers and a line of zero codes. Because the numbers
  // continue from block to block, slot s must hold s - 13, and a skipped or repeated block is
  // noticed.
  auto values = [](int first) {
    std::string v;
    for (int k = 0; k < 6; ++k) v += " " + std::to_string(first + k);
    return "  " + v + "\n  0 0 0 0 0 0\n";
  };
  const std::vector<Case> cases = {
      {0, "", 19, 0.0f},         {-3, "", 25, 0.0f},
      {-4, "", 25, 0.0f},        {-4, "x", 31, 0.0f},  // the third block present
      {-5, "xx", 37, 0.0f},                            // four blocks
      {-2, "  2.5\n", 13, 2.5f},
  };
  (void)block;
  for (const Case& c : cases) {
    std::string lines;
    if (c.nba == -2) {
      lines = c.lines;
    } else {
      lines = values(1);
      if (c.nba != 0) lines += values(7);
      const int extra = static_cast<int>(std::string(c.lines).size());
      // The first two blocks use 1 to 12, so the extra ones start at 13 and 19.
      for (int k = 0; k < extra; ++k) lines += values(13 + 6 * k);
    }
    const std::string text =
        "Background model\n"
        "   0   5   1 " +
        std::to_string(c.nba) +
        "   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
        "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n"
        " 1.5406 1.5444 0.5 40 8 0.91 0 40 0 0\n"
        "  5  0.1  1 1 1 1  10.0  0.02  120.0  0.0  0.0\n"
        "  0 !refined\n"
        "  0 0 0 0 0 0 0 0 0\n" +
        lines + "! end of the background\n" + Profile_Phase({{}}, false);
    SCOPED_TRACE(c.nba);
    ASSERT_EQ(Read_Control_File("bg", text), 0) << Messages();
    const PCR_Pattern_Type& p = PCR_Patterns[1];
    for (int s = 14; s <= c.last_value_slot; ++s) EXPECT_FLOAT_EQ(p.GLB[s], float(s - 13)) << s;
    // The slot after the last coefficient must be empty. As the cases run one after another in the
    // same tables, this also catches leftovers: the filter case follows one that filled slots 14
    // to 37 and still expects 0 in slot 14.
    EXPECT_EQ(p.GLB[c.last_value_slot + 1], 0.0f);
    EXPECT_FLOAT_EQ(p.Fourier_Filter_Window, c.window);
  }
  // A background read from a file: four transformation coefficients, a zero scale becomes 1.
  const std::string from_file =
      "Background from file\n"
      "   0   5   1   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
      "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n"
      " 1.5406 1.5444 0.5 40 8 0.91 0 40 0 0\n"
      "  5  0.1  1 1 1 1  10.0  0.02  120.0  0.0  0.0\n"
      "  0\n  0 0 0 0 0 0 0 0 0\n  0.0 2.0 3.0 4.0\n  1 0 0 0\n" +
      Profile_Phase({{}}, false);
  ASSERT_EQ(Read_Control_File("bgf", from_file), 0) << Messages();
  EXPECT_FLOAT_EQ(PCR_Patterns[1].GLB[14], 1.0f);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].GLB[17], 4.0f);
  // Here Nba is 1, and the four transformation coefficients take slots 14 to 17 in place of a list
  // of points.
  EXPECT_TRUE(PCR_Patterns[1].Bkg_Special_Form);
}

TEST_F(Reader, KeywordLinesOfOneFileDoNotActOnTheNext) {
  // The first reading leaves keywords and refinement codes in the shared model. Without it the
  // checks below would pass even if nothing were cleared.
  ASSERT_EQ(Read_Control_File("ni", Constant_Wavelength_Points()), 0) << Messages();
  ASSERT_TRUE(PCR_Patterns[1].Has_Vary);
  // The same file without its VARY and FIX lines: nothing of them is left.
  std::string text = Constant_Wavelength_Points();
  // Both lines are removed in one cut, starting at VARY and as long as the two lines with their
  // line ends. This relies on FIX following directly after VARY in the head.
  text.erase(text.find("VARY backgd"), std::string("VARY backgd zero ratio\nFIX Zero\n").size());
  ASSERT_EQ(Read_Control_File("ni2", text), 0) << Messages();
  const PCR_Pattern_Type& p = PCR_Patterns[1];
  EXPECT_FALSE(p.Has_Vary);
  EXPECT_FALSE(p.Has_Fix);
  // After the first reading this code was 1, from the word "ratio"; so was the next one, from
  // "backgd".
  EXPECT_EQ(p.GLB_Code[13], 0.0f);
  EXPECT_EQ(p.GLB_Code[14], 0.0f);  // the point keeps the code of the file
}

// The numbers after NPATT are the pattern count and then one refinement flag per pattern, here 2,
// 0 and 1. The file has no "!" lines after the title, so the values are recognised by their order
// alone.
TEST_F(Reader, HandWrittenPatternLineGivesItsCountThenItsFlags) {
  // Empty files are enough, since the reading succeeds whatever the data would be.
  Write("a.dat", "");
  Write("b.dat", "");
  const std::string text = R"(Hand-written NPATT line
NPATT 2 0 1
W_PAT 1 1
   1   0   0   0   0   0   0
   0   5   0   0   0   0   0   0   0   0   0   0   0   0
   0   5   0   0   0   0   0   0   0   0   0   0   0   0
a.dat
b.dat
   0   1   0   0   0   0
   0   0   1   0   0   0   1   0   0   0   0
   0   0   1   0   0   0   1   0   0   0   0
 1.5406 1.5444 0.5 40 8 0.91 0 40 0 0
 1.5406 1.5444 0.5 40 8 0.91 0 40 0 0
  5  0.1  1 1 1 1
  10.0  0.02  120.0  0.0  0.0
  10.0  0.02  120.0  0.0  0.0
  0
  0 0 0 0 0 0 0 0 0
  0 0 0 0 0 0
  0 0 0 0 0 0
  0 0 0 0 0 0 0 0 0
  0 0 0 0 0 0
  0 0 0 0 0 0
)" + Profile_Phase({{}, {}}, true);
  ASSERT_EQ(Read_Control_File("hand", text), 0) << Messages();
  EXPECT_EQ(PCR.NPATT, 2);
  EXPECT_EQ(PCR.Pattern_Refined[1], 0);
  EXPECT_EQ(PCR.Pattern_Refined[2], 1);
  // Only the second pattern is refined, so its weight is divided by itself: 1 / 1.
  EXPECT_FLOAT_EQ(PCR.W_PAT[2], 1.0f);
}

// The first pattern lists one file and the second three, so names added to a common list would
// give wrong sizes.
TEST_F(Reader, LauePatternsKeepTheirOwnListsOfFiles) {
  for (const char* name : {"a1.int", "b1.int", "b2.int", "b3.int"}) Write(name, "x\n");
  // The zeros after the number of sets switch off histogram, absorption and efficiency, so only
  // file names follow each Laue line. These patterns take their range from the Laue line and have
  // no range or zero line, so the phase comes right after the number of refined parameters.
  const std::string text = R"(Two Laue patterns
NPATT 2 1 1
W_PAT 1 1
   1   0   0   0   0   0   0
   0   0   0   0   0   0   0   0   0   0  10   0   0   1
   0   0   0   0   0   0   0   0   0   0  10   0   0   1
a1.int
b1.int
   0   1   0   0   0   0
   0   0   1   0   0   0   1   0   0   0   0
   0   0   1   0   0   0   1   0   0   0   0
   1   0   0   0   0.05   0.9   0.01
a1.int
   3   0   0   0   0.05   0.9   0.01
b1.int
b2.int
b3.int
  5  0.1  1 1 1 1
  0
)" + Profile_Phase({{}, {}}, true);
  ASSERT_EQ(Read_Control_File("laue2", text), 0) << Messages();
  // Three names plus the entry 0 in front. The size is asserted before entry 3 is read.
  ASSERT_EQ(PCR_Patterns[2].Intensity_File.size(), 4u);
  EXPECT_EQ(PCR_Patterns[2].Intensity_File[3], "b3.int");
  EXPECT_EQ(PCR_Patterns[1].Intensity_File[1], "a1.int");
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

using Resolution = testing_support::Work_Directory;

TEST_F(Resolution, TheResolutionFileWinsOverTheWavelengthLineAndAddsToTheTofConstants) {
  // Each value differs from the one in the control file, 0.9 against 1.5406 and 0.8 against 0.91,
  // so the source that was used can be told from the result.
  Write("cw.irf", "Instrument\nWAVE 0.9 0.9 0.0\nCTHM 0.8\n");
  const std::string cw =
      "CW with a resolution file\n"
      "   0   5   1   0   0   0   0   0   0   0   0   1   0   0   0   0   0   0   0\n"
      "! resolution file\n cw.irf\n"
      "   0   0   0   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n"
      " 1.5406 1.5444 0.5 40 8 0.91 0 40 0 0\n"
      "  5  0.1  1 1 1 1  10.0  0.02  120.0  0.0  0.0\n"
      "  0\n  0 0 0 0 0 0 0 0 0\n  1 0 0 0 0 0\n  0 0 0 0 0 0\n" +
      Profile_Phase({{}}, false);
  ASSERT_EQ(Read_Control_File("cw", cw), 0) << Messages() << Run_Error_Message;
  const PCR_Pattern_Type& p = PCR_Patterns[1];
  EXPECT_EQ(Resolution_File(1), "cw.irf");
  EXPECT_FLOAT_EQ(p.Lambda1, 0.9f);
  EXPECT_FLOAT_EQ(p.Cthm, 0.8f);
  // The flag line of this file has Ioc 0.
  EXPECT_EQ(p.Ioc, 1);  // a resolution file asks for the reflection output

  Write("tof.irf", "TOF bank\nD2TOF 7400.0 -2.5\nTWOTH 145\n");
  const std::string tof =
      "TOF with a resolution file\n"
      "   0   9   1   0   0   0   0   0   0   0   0   5   0   0   0   1   0   0   0\n"
      " tof.irf\n"
      "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n"
      "  5000.0   6.0   1\n"
      "  5  0.1  1 1 1 1  1000.0  5.0  20000.0  0.0  0.0\n"
      "  0\n  -5.0 0.0 10.0 0.0 0.5 0.0 1.0 0.0 0\n  1 0 0 0 0 0\n  0 0 0 0 0 0\n" +
      Profile_Phase({{true, false}}, false, 9);
  ASSERT_EQ(Read_Control_File("tof", tof), 0) << Messages() << Run_Error_Message;
  const PCR_Pattern_Type& t = PCR_Patterns[1];
  // Resolution file and zero line are added: 7400 + 10 = 7410 for the first constant and -2.5 +
  // 0.5 = -2.0 for the second.
  EXPECT_FLOAT_EQ(t.Dtt1_Total, 7410.0f);
  EXPECT_FLOAT_EQ(t.Dtt2_Total, -2.0f);
  EXPECT_FLOAT_EQ(t.TwoThetaBank, 145.0f);  // the file's bank angle replaces the 1.0 of the line
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

using Truncation = testing_support::Work_Directory;

// Every file cut after any of its lines is read, or refused with message lines that say why.
TEST_F(Truncation, EveryCutOfAControlFileIsReadOrExplained) {
  Write("laue_a.int", "x\n");
  Write("laue_b.int", "x\n");
  // The two files together pass through the constant-wavelength and the Laue branches of the
  // reader.
  for (const std::string& text : {Constant_Wavelength_Points(), Laue_File()}) {
    const std::string whole = text;
    std::size_t end = 0;
    int lines = 0;
    while ((end = whole.find('\n', end)) != std::string::npos) {
      // Moving past the line end keeps it in the piece that is read and lets the next search find
      // the following one. For "ab\ncd\n" the pieces are "ab\n" and then the whole text, so the
      // last round reads the complete file.
      ++end;
      ++lines;
      const int code = Read_Control_File("cut", whole.substr(0, end));
      // A cut may also be accepted, since some of the last lines are optional. What is not allowed
      // is an error code without a message.
      if (code != 0) {
        EXPECT_GT(quellix::strings::FindFMT_Messages.Count, 0) << "cut after line " << lines;
      }
      // Releases the arrays after each cut, so that the next reading does not start with those of
      // a file that ended early.
      Deallocate_Dynamic_Arrays();
    }
  }
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

// A scattering-factor table is read as (x, f) pairs up to x = -100; abscissae that do not ascend
// are refused, since the interpolation would find no interval and give the preset value.
TEST_F(Reader, ScatteringTableAbscissaeMustAscend) {
  // Turns the constant-wavelength head into one with a scattering table: Nsc becomes -1 in the job
  // line, and a set of type 1 is inserted where the reader looks for it, after the excluded region
  // and before the number of refined parameters. The closing -100.0 pair is added here, so callers
  // pass only the real pairs.
  auto file = [](const char* pairs) {
    std::string head = Constant_Wavelength_Head;
    const std::string flags = "   1   7   2   4   1   0   0";
    // The replacement has the same width, so the rest of the job line keeps its columns.
    head.replace(head.find(flags), flags.size(), "   1   7   2   4   1  -1   0");
    const std::string refined = "      3    !Number of refined parameters";
    head.insert(head.find(refined), std::string(" Fe3  0.5  0.1  1\n") + pairs + " -100.0  0.0\n");
    return head + Profile_Phase({{false, true}}, false) + Profile_Phase({{false, true}}, false) +
           "!  Limits\n  1  0.0  0.1  0.01  0  Zero\n  2  0.0  0.1  0.01  0  Bck_0\n  3  0.0  0.1  0.01  0  Bck_1\n"
           "  4  0.0  0.1  0.01  0  Bck_2\n  5  0.0  0.1  0.01  0  Bck_3\n"
           "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n   15.000     105.000       1\n";
  };
  ASSERT_EQ(Read_Control_File("ascending", file("   0.0 10.0\n  50.0  9.0\n 100.0  8.0\n")), 0) << Messages();
  // The pair that ends the table is not counted: three pairs in, three stored.
  EXPECT_EQ(PCR_Patterns[1].Sc_Count[1], 3);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Sc_Table[1][3].Second, 8.0f);
  // The same three pairs with the last two exchanged, so the order is the only difference from the
  // accepted file.
  EXPECT_NE(Read_Control_File("descending", file("   0.0 10.0\n 100.0  8.0\n  50.0  9.0\n")), 0);
  EXPECT_NE(Messages().find("must ascend"), std::string::npos) << Messages();
}

}  // namespace
}  // namespace tarnvale
