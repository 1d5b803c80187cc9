// Round trips of the global and pattern parts: both layouts, constant wavelength, time of
// flight, energy dispersive and Laue patterns, background models, scattering sets, WGHT and
// VARY/FIX lines; read -> write -> read gives the same model and a second write the same bytes.
#include <string>

#include "writer_fixture.h"

namespace tarnvale {
namespace {

using Writer = testing_support::Writer_Round_Trip;

// A profile-matching phase of one pattern (single-pattern layout) or of n patterns.
std::string Profile_Phase(int patterns, bool multi, int npr = 5, bool tof = false, bool ratio_negative = false) {
  // The lines are added in the order the reader takes them, and each argument has to match the
  // head the phase is joined to: a flag that disagrees leaves a line too many or too few, and
  // every later line is then read as something else.
  std::string t = "!  Data for PHASE\nProfile phase\n";
  if (!multi) {
    t += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
         "   0   0   0 0.0 0.0 1.0   2   0   0   0   0     0.000   0   " +
         std::to_string(npr) + "   0\n";
  } else {
    // One phase line for all patterns, then a flag for each pattern the phase contributes to, and
    // then two lines per pattern with its own Irf and Npr.
    t += "   0   0   0   2   0   0   0     0.000   0   0\n ";
    for (int p = 0; p < patterns; ++p) t += "  1";
    t += "\n";
    for (int p = 0; p < patterns; ++p)
      t += "   2   " + std::to_string(npr) + "   0   0   0\n  0.0 0.0 1.0 0.0 0.0 0.0 0.0\n";
  }
  t += "P 1                      <--Space group symbol\n";
  // The whole block, cell included, is repeated for each pattern.
  for (int p = 0; p < patterns; ++p) {
    t += "  1.0 0.5 0.0 0.0 0.0 0.0 0\n  0 0 0 0 0 0\n";
    t += "  0.01 -0.01 0.01 0.0 0.01 0.0 0.0 0\n  0 0 0 0 0 0 0\n";
    // Five thermal values and their codes stand between the profile parameters and the cell.
    if (tof) t += "  0 0 0 0 0\n  0 0 0 0 0\n";
    t += "  5.0 5.0 5.0 90 90 90\n  0 0 0 0 0 0\n";
    t += "  0 0 0 0 0 0\n  0 0 0 0 0 0\n";
    // Three values and codes that go with a negative Ratio in the head, as in
    // Constant_Wavelength_File.
    if (ratio_negative) t += "  0.001 0.002 0.003\n  0 0 0\n";
    // One line of four numbers with no code line under it. Npr 8 and 9 have it, 5 and 7 do not.
    if (npr == 4 || npr >= 8) t += "  0.1 0 0.2 0\n";
  }
  return t;
}

// The counts of the job line fix how many lines follow: Nba 4 the four background points, Nex 1
// the excluded region, Nph 2 the two phases and Nre 2 the two limit lines that
// Constant_Wavelength_File adds, and Iwg 3 calls for the WGHT line. A change to one of them needs
// the matching change below it.
const char* Constant_Wavelength_Head = R"(COMM Nickel CW with background points
! Current global Chi2 (Bragg contrib.) =      3.25
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   7   2   4   1   0   0   3   3   2   0   0   0   2   0   0   0   1   0
WGHT 0.15 0.01 0.0 0.0 0.0 0.25 refine
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   1   0   1   0   0   0   0   0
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

// Two phases of different Npr, 7 and 8, so that one has the extra shape line and the other has
// not. Both carry the lines that the head's negative Ratio asks for.
std::string Constant_Wavelength_File() {
  return std::string(Constant_Wavelength_Head) + Profile_Phase(1, false, 7, false, true) +
         Profile_Phase(1, false, 8, false, true) +
         "!  Limits\n  1  0.0  0.1  0.0  0  Zero\n  21  0.0  0.1  0.0  0  Bck_1\n"
         "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n   15.000     105.000       1\n";
}

// Agreement of the models alone would not show which layout was chosen or how a sign was written,
// so the text is searched as well.
TEST_F(Writer, SinglePatternConstantWavelengthFileWithCommTitle) {
  const std::string written = Round_Trip("ni", Constant_Wavelength_File());
  // COMM keeps the single-pattern layout: the long job line and no NPATT line.
  EXPECT_EQ(written.find("NPATT"), std::string::npos);
  // The name in this line is the code handed to Round_Trip.
  EXPECT_NE(written.find("! Files => DAT-file: ni,  PCR-file: ni\n"), std::string::npos) << written;
  // Signs the reader turned into flags are written back.
  EXPECT_NE(written.find(" 1.540560 1.544390 -0.50000"), std::string::npos) << written;
  EXPECT_NE(written.find(" -0.3000"), std::string::npos);
  EXPECT_NE(written.find("WGHT    0.1500   0.0100   0.0000   0.0000   0.0000   0.2500  refine\n"), std::string::npos);
  // The model keeps its magnitudes.
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Ratio[2], 0.5f);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].muR[1], 0.3f);
}

// The model is written twice, with the second phase marked and unmarked, and the texts must be
// equal. Reading the second text then gives the mark back.
TEST_F(Writer, EveryPhaseOfTheSinglePatternLayoutKeepsItsProfileBlock) {
  // A phase the model does not mark as contributing (an editor's new phase) is still read with
  // its profile block in this layout, so the block is written and the file reads back.
  ASSERT_EQ(Read_Control_File("ni", Constant_Wavelength_File()), 0) << Messages();
  const std::string marked = PCR_File_Text();
  // The one change between the two texts compared below.
  PCR_Phases[2].Contrib[1] = 0;
  const std::string unmarked = PCR_File_Text();
  EXPECT_EQ(unmarked, marked);
  ASSERT_EQ(Read_Control_File("ni", unmarked), 0) << Messages() << "\n" << unmarked;
  EXPECT_EQ(PCR.Nph, 2);
  // The mark returns as 1: in this layout clearing it does not outlast a write and a read.
  EXPECT_EQ(PCR_Phases[2].Contrib[1], 1);
  // Npr 8 shows that the block read back is the second phase's own, the first having 7.
  EXPECT_EQ(PCR_Phases[2].Npr[1], 8);
}

TEST_F(Writer, ValuesTooLargeForTheirFieldsComeBackWhole) {
  // A polarisation factor that overflows the writer's usual field: the line is written with
  // wider fields, not asterisks that no reader takes.
  std::string text = Constant_Wavelength_File();
  // Three neighbouring fields are matched together, since 0.8000 alone could be found in another
  // place.
  const std::string from = "   0.000  2.0000  0.8000";
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, from.size(), "   0.000  2.0000  123456.78");
  const std::string written = Round_Trip("big", text);
  // Searches the whole text, which works because nothing else in this file puts an asterisk in it.
  EXPECT_EQ(written.find('*'), std::string::npos) << written;
  // Floats of this size lie 1/128 apart, so the two decimals given are enough to find the same
  // number again.
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Cthm, 123456.78f);
}

TEST_F(Writer, TitleWithoutCommGoesToTheMultiPatternLayout) {
  std::string text = Constant_Wavelength_File();
  // Takes off the five characters of "COMM " and leaves the rest of the title. The loop after it
  // ends because the text it puts in no longer matches what it looks for.
  text.replace(0, 5, "");
  // Profile-matching phases take Irf 2 in the multi-pattern layout.
  for (std::size_t at = text.find(" 1.0   2   0"); at != std::string::npos; at = text.find(" 1.0   2   0"))
    text.replace(at, 12, " 1.0   2   2");
  // The single-pattern text names no data file, so a small one is put in the working directory and
  // the model is pointed to it by name and extension.
  Write("ni.dat", "1 2\n");
  Data_File(1) = "ni";
  Data_Ext(1) = ".dat";
  const std::string written = Round_Trip("ni", text);
  // 82 is the length of the expected text, both lines with their line ends, and has to follow any
  // change to it. If NPATT were missing, substr would throw and the test fail there.
  EXPECT_EQ(written.substr(written.find("NPATT"), 82),
            "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)\nW_PAT   1.000\n");
  EXPECT_FALSE(PCR.Single_Pattern_Form);
}

// The weight is compared before and after one write and read, relative to its own size.
TEST_F(Writer, APatternWeightTooSmallForThreeDecimalsKeepsItsDigits) {
  // Weights are normalised as they are read: 12345.678 against 1 leaves the second 8.1e-5, which
  // three decimals would write as 0, the weight of a dropped pattern.
  const std::string examples = std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/";
  for (const char* data : {"pnma_n.dat", "pnma_x.dat"}) Write(data, Read(examples + data));
  std::string text = Read(examples + "pnma_xn.pcr");
  const std::size_t at = text.find("W_PAT   1.000   1.000");
  ASSERT_NE(at, std::string::npos);
  // 21 is the length of the text searched for above.
  text.replace(at, 21, "W_PAT   12345.678   1.000");
  ASSERT_EQ(Read_Control_File("pnma_xn", text), 0) << Messages();
  const float small = PCR.W_PAT[2];
  // Also guards the last comparison, whose tolerance is a fraction of this weight: from 0 to 0 it
  // would pass without testing anything.
  ASSERT_GT(small, 0.0f);
  const std::string written = PCR_File_Text();
  ASSERT_EQ(Read_Control_File("pnma_xn", written), 0) << Messages() << written;
  // One part in ten thousand, about 8e-9 here. Exact equality is not asked, as the written weights
  // are normalised once more when they are read.
  EXPECT_NEAR(PCR.W_PAT[2], small, 1e-4f * small) << written;
}

// Nba -4 takes 18 coefficients in three blocks, each a line of values and a line of codes. The
// phase is built with Npr 9 and the time-of-flight flag, which adds its thermal and shape lines.
TEST_F(Writer, TimeOfFlightBankWithThermalConstantsAndFourierBackground) {
  const std::string text = R"(COMM TOF bank
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
  -1  10   1  -4   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0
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
! Fourier cosine series: three blocks
  1 2 3 4 5 6
  0 0 0 0 0 0
  7 8 9 10 11 12
  0 0 0 0 0 0
  13 14 15 16 17 18
  0 0 0 0 0 0
)";
  // The angle goes in with the code 81.0, while the line expected below has 0.00 beside it.
  const std::string written = Round_Trip("tof", text + Profile_Phase(1, false, 9, true));
  // The bank angle is written in degrees; the model keeps 2 sin(theta) in slot 9.
  EXPECT_NE(written.find("   145.000    0.00   0\n"), std::string::npos) << written;
  // Half of 145 degrees is 72.5, whose sine is 0.95372, so the slot holds about 1.90743. The
  // tolerance leaves room for the single precision of the model.
  EXPECT_NEAR(PCR_Patterns[1].GLB[9], 2.0 * std::sin(72.5 * M_PI / 180.0), 1e-5);
}

// The pattern has Npr 10 and its phase Npr 5: the line of thermal constants in the pattern part
// goes with the first, the profile block with the second. Nba -1 takes three blocks of six, as the
// Fourier series does, but keeps them in other slots.
TEST_F(Writer, EnergyDispersiveBankWithDebyeBackground) {
  const std::string text = R"(COMM Energy dispersive
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1  10   1  -1   0   0   0   0   0   0   0   0   0   0   0   2   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0
!  Bkpos    Wdt   Iabscor
  30.0  5.0  0
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  5  0.10  1.00  1.00  1.00  1.00   10.0  0.01  80.0  0.0  0.0
      0    !Number of refined parameters
!  Zero  Code  StE1  Code  StE2  Code  2SinTh  Code MORE
  0.0 0.0 8.2 0.0 0.0 0.0 120.0 0.0 0
!  Zerot  Dtt1t  Dtt2t  x-cross  Width
  1.0  6.0  -1.5  0.3  0.02
  0.0  0.0  0.0  0.0  0.0
! Debye-like plus polynomial
  1 2 3 4 5 6
  0 0 0 0 0 0
  7 8 9 10 11 12
  0 0 0 0 0 0
  0.5 2.0 1.0 4 5 6
  0 0 0 0 0 0
)";
  // Slot 5 is the second number of the thermal line, 6.0.
  const std::string written = Round_Trip("ed", text + Profile_Phase(1, false, 5));
  // Energy patterns with Npr 10 keep their thermal constants.
  EXPECT_FLOAT_EQ(PCR_Patterns[1].GLB[5], 6.0f);
  EXPECT_NE(written.find("!   Zerot/Code"), std::string::npos);
}

// The two patterns differ in nearly every switch, so a line written for the wrong pattern, or in
// the wrong order, does not read back as the same model.
TEST_F(Writer, TwoPatternsWithWeightsScatteringSetProfilesAndChebychevBackground) {
  Write("first.xy", "1 2\n");
  // The control file names this one as "second", without extension; the written file is expected
  // to give the full name.
  Write("second.dat", "1 2\n");
  // What follows for each pattern depends on its own job line. Nsc 1 is a set of pairs closed by a
  // line of nine coefficients, Nsc -1 a table closed by -100. Iwg 3 gives the second pattern the
  // WGHT line. The last number of a zero line, 3 or 1, decides whether background profiles come
  // with the micro-absorption line, and Nba 0 and -5 take one and four blocks of coefficients.
  const std::string text = R"(Two patterns
NPATT  2  1  0
W_PAT  0.5  1.0
!Nph Dum Ias Nre Cry Opt Aut
   1   0   0   0   0   0   0
!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int
   0   5   0   0   1   0   0   0   0   0   0   0   0   0
   1   7  -5   0  -1   0   3   0   0   0   0   0   0   0
WGHT 0.3 0.2 0.1 0.0 0.0 0.5 fixed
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
! Tabulated set of pattern 2 (a neutron kind-1 set)
 Ox   0.1  0.2  1
   0.0  5.0
   0.5  4.0
  -100.0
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
)" + Profile_Phase(2, true) +
                           R"(!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
   3.0   55.0   2
)";
  const std::string written = Round_Trip("two", text);
  EXPECT_NE(written.find("NPATT      2       1 0 <- Flags"), std::string::npos) << written;
  EXPECT_NE(written.find("WGHT    0.3000   0.2000   0.1000   0.0000   0.0000   0.5000  fixed\n"), std::string::npos);
  // The order of the patterns is kept, and the second name has gained the extension of the file
  // found.
  EXPECT_NE(written.find("\nfirst.xy\nsecond.dat\n"), std::string::npos);
  EXPECT_NE(written.find("    bgA  bgB  \n"), std::string::npos) << written;
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

using Changed = testing_support::Writer_Round_Trip;

// Some lines stand here without a heading above them. The background of 1 to 6 is read into slots
// 14 to 19, which the background test has to clear first.
const char* Plain_Head = R"(COMM plain
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0
 1.540560 1.540560  0.00000   40.000  8.0000  0.8000  0.0000   30.00    0.0000  0.0000
  5  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   110.0000   0.000   0.000
      0    !Number of refined parameters
  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0
  1.0 2.0 3.0 4.0 5.0 6.0
  0 0 0 0 0 0
Profile phase
   0   0   0 0.0 0.0 1.0   2   0   0   0   0     0.000   0   5   0
P 1
  1.0 0.5 0.0 0.0 0.0 0.0 0
  0 0 0 0 0 0
  0.01 -0.01 0.01 0.0 0.01 0.0 0.0 0
  0 0 0 0 0 0 0
  5.0 5.0 5.0 90 90 90
  0 0 0 0 0 0
  0 0 0 0 0 0
  0 0 0 0 0 0
)";

// Three decimals between 0.010 and 0.909, so a filled slot is never 0: slot 14 gives 0.752 and
// slot 17, where 901 wraps to 1, gives 0.011.
float Value(int k) { return static_cast<float>((k * 53 % 900 + 10) / 1000.0); }

// A model has either coefficients, listed in slots, or background points, counted in points; the
// other is left empty, and both are empty for -2.
struct Background_Case {
  int nba;  // as written, with its sign
  std::vector<int> slots;
  int points;
};

// The excluded regions are set in every row as well, since they have to be found again after a
// background part of any length.
TEST_F(Changed, EveryBackgroundModelComesBack) {
  const std::vector<Background_Case> cases = {
      {0, {14, 15, 16, 17, 18, 19}, 0},
      {-1, {14, 15, 16, 17, 18, 19, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37}, 0},
      {-2, {}, 0},
      {-3, {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}, 0},
      {-4, {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}, 0},
      {-5, {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37}, 0},
      {1, {14, 15, 16, 17}, 0},
      {3, {}, 3},
      {-7, {}, 7},
  };
  for (const Background_Case& c : cases) {
    SCOPED_TRACE(c.nba);
    Round_Trip_Changed("background", Plain_Head, [&] {
      PCR_Pattern_Type& p = PCR_Patterns[1];
      // Clears what was read from Plain_Head. A model with fewer coefficients, such as Nba 1 with
      // slots 14 to 17, would otherwise keep old values in slots 18 and 19 that its text does not
      // hold.
      for (int k = 14; k <= 37; ++k) p.GLB[k] = p.GLB_Code[k] = 0.0f;
      // Magnitude and sign are held apart: -4 becomes Nba 4 with Nba_Sign -1. Both have to be set,
      // as 4 alone would mean four points.
      p.Nba = std::abs(c.nba);
      p.Nba_Sign = c.nba < 0 ? -1 : 1;
      for (int k : c.slots) {
        p.GLB[k] = Value(k);
        p.GLB_Code[k] = static_cast<float>(10 * k + 1);
      }
      // Point j has its position in Bkg_Pos[j] and its value in GLB[13 + j], so seven points fill
      // slots 14 to 20, where other models keep coefficients. One point has a code, to show that
      // codes stay with their points.
      for (int j = 1; j <= c.points; ++j) {
        p.Bkg_Pos[j] = 10.0f * static_cast<float>(j);
        p.GLB[13 + j] = 100.0f + static_cast<float>(j);
        p.GLB_Code[13 + j] = j == 2 ? 31.0f : 0.0f;
      }
      // Belongs to -2 alone and is put to 0 for the rest.
      p.Fourier_Filter_Window = c.nba == -2 ? 12.5f : 0.0f;
      p.Nex = 2;
      p.Excl_Low[1] = 0.0f;
      p.Excl_High[1] = 10.0f;
      p.Excl_Low[2] = 100.0f;
      p.Excl_High[2] = 180.0f;
    });
  }
}

// Covers sets with and without pairs, both signs of Nsc, and two sets at once. What a set holds
// besides its name and two values depends on the sign, the kind and the Job together.
TEST_F(Changed, ScatteringSetsOfEveryKindAndSign) {
  struct Case {
    int job, nsc, type, pairs;
  };
  for (const Case& c : {Case{0, 1, 0, 0}, Case{0, 1, 1, 2}, Case{0, 1, 2, 0}, Case{0, -1, 0, 3}, Case{0, -1, 1, 59},
                        Case{1, -1, 0, 0}, Case{1, 1, 0, 0}, Case{1, -2, 1, 4}}) {
    SCOPED_TRACE(testing::Message() << "Job " << c.job << " Nsc " << c.nsc << " kind " << c.type << " pairs "
                                    << c.pairs);
    Round_Trip_Changed("scattering", Plain_Head, [&] {
      PCR_Pattern_Type& p = PCR_Patterns[1];
      p.Job = c.job;
      // The phase has its own job for the pattern, which is changed along with the pattern's so
      // that the two agree.
      PCR_Phases[1].Jtyp[1] = c.job;
      p.Nsc = c.nsc;
      p.Sc_Entries = std::abs(c.nsc);
      for (int k = 1; k <= std::abs(c.nsc); ++k) {
        const std::size_t s = k;
        // The two names differ in length as well as in letters, and the first values differ too,
        // so sets that change places are noticed.
        p.Sc_Name[s] = k == 1 ? "fe3" : "o2";
        p.Sc_Type[s] = c.type;
        p.Sc_Value1[s] = 0.25f * static_cast<float>(k);
        p.Sc_Value2[s] = -0.5f;
        // A negative Nsc fills a table, which may be empty. A positive one fills pairs and nine
        // coefficients, except for kind 2 and for kind 0 with Job 1, where the name and the two
        // values are all there is.
        if (c.nsc < 0) {
          // Three pairs give 0.02 with 1.97, 0.04 with 1.94 and 0.06 with 1.91. At 59, the longest
          // table here, the second number is still positive, 0.23.
          p.Sc_Count[s] = c.pairs;
          for (int i = 1; i <= c.pairs; ++i)
            p.Sc_Table[s][i] = Value_Pair{static_cast<float>(0.02 * i), static_cast<float>(2.0 - 0.03 * i)};
        } else if (c.type != 2 && !(c.type == 0 && c.job == 1)) {
          p.Sc_Pair_Count[s] = c.pairs;
          for (int i = 1; i <= c.pairs; ++i) p.Sc_Pairs[s][i] = Value_Pair{static_cast<float>(0.1 * i), 1.0f};
          // Set even when there are no pairs, as in the first case, where the coefficients follow
          // the name line directly.
          for (int j = 1; j <= 9; ++j) p.Sc_Coeff[s][j] = 0.5f * static_cast<float>(j);
        }
      }
    });
  }
}

// MORE chooses which lines follow the zero line, so each of its three values is tried with just
// the slots that it brings.
TEST_F(Changed, MicroAbsorptionBackgroundProfilesAndSwitchLines) {
  for (int more : {1, 2, 3}) {
    SCOPED_TRACE(more);
    Round_Trip_Changed("more", Plain_Head, [&] {
      PCR_Pattern_Type& p = PCR_Patterns[1];
      p.MORE = more;
      // Micro-absorption with MORE 1 and 3, background profiles with 2 and 3.
      std::vector<int> slots;
      // MORE 1 ends with slots 10 to 12, MORE 2 with 391 to 393 and MORE 3 with all six.
      if (more != 2) slots = {10, 11, 12};
      if (more != 1) slots.insert(slots.end(), {391, 392, 393});
      for (int k : slots) {
        p.GLB[k] = Value(k);
        p.GLB_Code[k] = static_cast<float>(10 * k + 1);
      }
      if (more != 1) {
        // The count has to match both the three codes named here and the three slots 391 to 393.
        p.Nprof_Back = 3;
        p.Bprof_Code[1] = "bgA";
        p.Bprof_Code[2] = "bgB";
        // Longer than the other two, so the names on the line are not all of one width.
        p.Bprof_Code[3] = "bg0003";
      }
      // Profile points named on the line after the switches, and a WGHT line.
      p.Ipr = -2;
      p.Spr_File = "points.spr";
      p.Iwg = 3;
      WGHT(1).W = {0.0f, 0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 1.0f};
      // True for MORE 2 and false for 1 and 3, so both states of the flag are written in the
      // course of the test.
      WGHT(1).Refine = more == 2;
    });
  }
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

using Writer_Resolution = testing_support::Writer_Round_Trip;

// The resolution file gives values that the control file also has a place for. The first half
// shows which of the two is written for a constant wavelength, the second how time-of-flight
// constants are split into instrumental values and shifts.
TEST_F(Writer_Resolution, ResolutionFilesAndTheirInstrumentalLines) {
  // Its wavelength, 0.9, differs from the 1.5406 and 1.5444 of the control file, so the text
  // written shows where the value came from.
  Write("cw.irf", "Instrument\nWAVE 0.9 0.9 0.0\nCTHM 0.8\n");
  const std::string cw =
      "COMM CW with a resolution file\n"
      "   0   5   1   0   0   0   0   0   0   0   0   1   0   0   0   0   0   0   0\n"
      "! resolution file\n cw.irf\n"
      "   0   0   0   0   1   0   4   0   0   1   0   0   0   0   0   0   0\n"
      " 1.5406 1.5444 0.5 40 8 0.91 0 40 0 0\n"
      "  5  0.1  1 1 1 1  10.0  0.02  120.0  0.0  0.0\n"
      "  0\n  0 0 0 0 0 0 0 0 0\n  1 0 0 0 0 0\n  0 0 0 0 0 0\n" +
      Profile_Phase(1, false);
  const std::string written_cw = Round_Trip("cw", cw);
  EXPECT_NE(written_cw.find("!  Resolution file for Pattern#   1\ncw.irf\n"), std::string::npos) << written_cw;
  // The wavelengths of the resolution file have taken the place of those given.
  EXPECT_NE(written_cw.find(" 0.900000 0.900000"), std::string::npos);

  // Must be written before the control file that names it is read. Its 7400, -2.5 and 145 are the
  // instrumental parts of the sums expected below.
  Write("tof.irf", "TOF bank\nD2TOF 7400.0 -2.5\nTWOTH 145\nSIGMA 100 20 3\nALFBE 1 2 3 4\n");
  const std::string tof =
      "COMM TOF with a resolution file\n"
      "   0   9   1   0   0   0   0   0   0   0   0   5   0   0   0   1   0   0   0\n"
      " tof.irf\n"
      "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0\n"
      "  5000.0   6.0   1\n"
      "  5  0.1  1 1 1 1  1000.0  5.0  20000.0  0.0  0.0\n"
      "  0\n  -5.0 0.0 10.0 0.0 0.5 0.0 1.0 0.0 0\n  1 0 0 0 0 0\n  0 0 0 0 0 0\n" +
      Profile_Phase(1, false, 9, true);
  // 7400 + 10 gives 7410 and -2.5 + 0.5 gives -2, while the zero stays -5. The angle is not a sum:
  // 145 is written although the control file has 1.0.
  const std::string written = Round_Trip("tof", tof);
  // The instrumental values plus the shifts in comments; only the shifts on the data lines.
  EXPECT_NE(written.find("!    Zero_i+SHF    Dtt1_i+SHF    Dtt2_i+SHF    TwoThetaBank (Only shifts are refined)\n"
                         "!      -5.00000    7410.00000      -2.00000     145.00000\n"),
            std::string::npos)
      << written;
  // The shifts must stay apart from the totals here. With 7410 on the data line, the next reading
  // would add 7400 again and arrive at 14810.
  EXPECT_NE(written.find("    -5.000    0.00    10.000    0.00     0.500    0.00   145.000    0.00   0\n"),
            std::string::npos);
  EXPECT_NE(written.find(" <- Instr. par. + shifts. Only shifts are refined"), std::string::npos);
  EXPECT_NE(written.find("!  Instr. par. + shifts:"), std::string::npos);
  // The model holds the total beside the shift, so it need not be added up again from the two
  // files.
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Dtt1_Total, 7410.0f);
}

}  // namespace
}  // namespace tarnvale
