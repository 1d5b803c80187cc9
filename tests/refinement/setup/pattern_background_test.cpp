// The starting background of a pattern: models by the signed type, the .bac file, additional
// profiles, and the listings of coefficients, background points and excluded regions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "setup/background_models.h"
#include "setup/pattern_background.h"
#include "setup_fixture.h"
#include "base/shell_state.h"

namespace tarnvale {
namespace {

using testing::Has_Line;

// A pattern of n points from x0 in steps of dx, with the run's file code in the temporary folder.
void Make_Pattern(int n, float x0, float dx, bool constant = true) {
  // The run is built first, and the pattern's own values are then written over it.
  testing::Make_Small_Run(1, 200, 500);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.NPTS = n;
  pat.Thmin = x0;
  pat.Step = dx;
  // n points span n - 1 steps: 50 points from 10 in steps of 2 end at 108.
  pat.Thmax = x0 + static_cast<float>(n - 1) * dx;
  // Decides how a background file is read: 1 takes one list of values, 0 takes lines of abscissa
  // and value.
  pat.Constant_Step = constant ? 1 : 0;
  for (int i = 1; i <= n; ++i) Pattern_Arrays.TXV(i, 1) = x0 + static_cast<float>(i - 1) * dx;
  // The background file is named after this code and the profiles, by default, after the data
  // file. The "_data" ending keeps the two sets of names apart.
  Shell_Files.Names[1] = quellix::testing_support::Unique_Temp_Path("bkg_code", "");
  Data_File(1) = Shell_Files.Names[1] + "_data";
}

float BK(int i) { return Pattern_Arrays.BK(i, 1); }

TEST(PatternBackground, EachModelReadsItsOwnSlots) {
  struct Case {
    int nba;  // signed type as written
    Background_Kind kind;
  };
  // The sign matters as much as the number: 1 reads a file but -1 is the Debye model, and 5
  // interpolates between points while -5 is the Chebyshev series.
  const Case cases[] = {{0, Background_Kind::Polynomial},        {-3, Background_Kind::Polynomial},
                        {-1, Background_Kind::Debye_Polynomial}, {-4, Background_Kind::Cosine_Series},
                        {-5, Background_Kind::Chebyshev_Series}, {1, Background_Kind::From_File},
                        {-2, Background_Kind::From_File},        {2, Background_Kind::Linear_Points},
                        {5, Background_Kind::Linear_Points},     {-6, Background_Kind::Spline_Points}};
  for (const Case& c : cases) {
    Make_Pattern(50, 10.0f, 2.0f);
    PCR_Pattern_Type& pat = PCR_Patterns[1];
    // The signed type is stored in two fields, its size and its sign; type 0 counts as positive.
    pat.Nba = std::abs(c.nba);
    pat.Nba_Sign = c.nba < 0 ? -1 : 1;
    EXPECT_EQ(Pattern_Background_Kind(1), c.kind) << c.nba;
  }

  // The analytic models against the formulas on the coefficients of slots 14 on.
  Make_Pattern(50, 10.0f, 2.0f);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Bkpos = 40.0f;
  pat.Lambda1 = 1.54f;
  // Rising values make every slot different from its neighbours, so reading from a wrong offset
  // changes the result. Slots 32 to 37 are then overwritten with 1.0 to 2.5.
  for (int s = 14; s <= 37; ++s) pat.GLB[s] = 0.5f + 0.1f * static_cast<float>(s - 14);
  for (int s = 32; s <= 37; ++s) pat.GLB[s] = 1.0f + 0.3f * static_cast<float>(s - 32);
  // Views into the same slots, not copies, and they overlap: b covers 14 to 37, bc 26 to 31 and d
  // 32 to 37. The models differ in how much of b they use: 12 for the polynomial, 18 for the
  // cosine series and all 24 for Chebyshev.
  const std::span<const float> b(&pat.GLB[14], 24), bc(&pat.GLB[26], 6), d(&pat.GLB[32], 6);
  const float x_max = Pattern_Arrays.TXV(50, 1);

  pat.Nba = 0;
  pat.Nba_Sign = 1;
  ASSERT_EQ(Calc_Pattern_Background(1), Read_Status::Done);
  EXPECT_FLOAT_EQ(BK(7), Background_Polynomial(Pattern_Arrays.TXV(7, 1), 40.0f, b.first(12)));

  pat.Nba = 1;
  pat.Nba_Sign = -1;
  ASSERT_EQ(Calc_Pattern_Background(1), Read_Status::Done);
  // Point 30 lies at 10 + 29 * 2 = 68.
  const float x = Pattern_Arrays.TXV(30, 1);
  EXPECT_FLOAT_EQ(BK(30), Background_Polynomial(x, 40.0f, b.first(12)) + Background_Debye_Sum(x, 1.54f, bc, d));

  // Nba_Sign is still -1 from the Debye case, so this is type -4. With a positive sign it would
  // mean linear interpolation between four points.
  pat.Nba = 4;
  ASSERT_EQ(Calc_Pattern_Background(1), Read_Status::Done);
  EXPECT_FLOAT_EQ(BK(30), Background_Cosine_Series(x, 1.0f, b.first(18)));
  pat.Uni = 1;  // time of flight: the cosine runs over 180/x_max
  ASSERT_EQ(Calc_Pattern_Background(1), Read_Status::Done);
  // With x_max = 108 the factor is 180 / 108, about 1.67, where the case before had 1.
  EXPECT_FLOAT_EQ(BK(30), Background_Cosine_Series(x, 180.0f / x_max, b.first(18)));
  pat.Uni = 0;

  pat.Nba = 5;
  ASSERT_EQ(Calc_Pattern_Background(1), Read_Status::Done);
  // The series is scaled to the range of the pattern, so both of its ends are checked.
  EXPECT_FLOAT_EQ(BK(1), Background_Chebyshev_Series(10.0f, 10.0f, x_max, b));
  EXPECT_FLOAT_EQ(BK(50), Background_Chebyshev_Series(x_max, 10.0f, x_max, b));
}

TEST(PatternBackground, PointsFarBeyondTheRangeGiveTheFirstHeight) {
  // A first point whose distance in steps is beyond every integer: each point below it takes
  // its height.
  for (const int nba : {2, -6}) {
    // The 21 points run from 10 to 11, far below either background point.
    Make_Pattern(21, 10.0f, 0.05f);
    PCR_Pattern_Type& pat = PCR_Patterns[1];
    pat.Nba = std::abs(nba);
    pat.Nba_Sign = nba < 0 ? -1 : 1;
    // 3.0e38 / 0.05 is 6e39, more than an int or even a float can hold. Converting such a number
    // to an integer is undefined in C++, so the distance cannot simply be turned into a point
    // index.
    const float pos[] = {3.0e38f, 3.1e38f}, height[] = {100.0f, 50.0f};
    for (int k = 1; k <= 2; ++k) {
      pat.Bkg_Pos[k] = pos[k - 1];
      // Height k is stored in slot 13 + k, the first one in slot 14.
      pat.GLB[13 + k] = height[k - 1];
    }
    ASSERT_EQ(Calc_Pattern_Background(1), Read_Status::Done);
    // The second height, 50, must not show up anywhere.
    for (int i = 1; i <= 21; ++i) EXPECT_FLOAT_EQ(BK(i), 100.0f) << nba << " " << i;
  }
}

TEST(PatternBackground, PointsAndAdditionalProfilesAddUp) {
  // Point i lies at x = i - 1, so the three positions fall on points 3, 11 and 19.
  Make_Pattern(21, 0.0f, 1.0f);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Nba = 3;
  pat.Nba_Sign = 1;
  const float pos[] = {2.0f, 10.0f, 18.0f}, height[] = {100.0f, 50.0f, 70.0f};
  for (int k = 1; k <= 3; ++k) {
    pat.Bkg_Pos[k] = pos[k - 1];
    pat.GLB[13 + k] = height[k - 1];
  }
  // Two profiles of the data-file name, the second of a code; the first format skips one line.
  std::string first_text = "title\n";
  // Breaks the 21 ones after the eleventh, so the list has to be read on across a line end.
  for (int i = 0; i < 21; ++i) first_text += i == 10 ? " 1\n" : " 1";
  testing::Scratch_File first(Data_File(1) + "_1.bac", first_text + "\n");
  std::string second_text = "title\n";
  // The value at point i is i, so a profile shifted by one point would change the sums below.
  for (int i = 1; i <= 21; ++i) second_text += std::to_string(i) + "\n";
  testing::Scratch_File second(Shell_Files.Names[1] + "_p2.bac", second_text);
  pat.MORE = 2;
  pat.Nprof_Back = 2;
  // The code is given without its ending; .bac is added when the name is formed. Profile 1 has no
  // code and takes the data file's name with _1.
  pat.Bprof_Code[2] = Shell_Files.Names[1] + "_p2";
  // Slots 391 and 392 scale the first and second profile: 3 times the ones and 0.5 times the point
  // number.
  pat.GLB[391] = 3.0f;
  pat.GLB[392] = 0.5f;
  // Reading the profiles also writes to the listing checked below, so the files are opened first.
  testing::Run_Files files;
  // The profiles must be read before the background is calculated, because the calculation only
  // adds what is already stored.
  ASSERT_EQ(Read_Additional_Background_Profiles(1), Read_Status::Done);
  ASSERT_EQ(Calc_Pattern_Background(1), Read_Status::Done);
  // Point 6 lies between 2 and 10: 100 - 4/8 * 50 on the linear background.
  EXPECT_FLOAT_EQ(BK(7), 75.0f + 3.0f * 1.0f + 0.5f * 7.0f);
  EXPECT_FLOAT_EQ(BK(1), 100.0f + 3.0f + 0.5f);       // before the first point: its height
  EXPECT_FLOAT_EQ(BK(20), 70.0f + 3.0f + 0.5f * 20);  // beyond the last point: flat
  const std::string out = files.Text(7);
  EXPECT_TRUE(Has_Line(out, " => Additional background profiles read :  2")) << out;
  EXPECT_TRUE(Has_Line(out, "    Background profile #2 read from file: " + Shell_Files.Names[1] + "_p2.bac")) << out;
  // Ten scale factors are listed although two profiles are in use; the unused ones print as zero.
  EXPECT_TRUE(Has_Line(out,
                       "      3.0000      0.5000      0.0000      0.0000      0.0000      0.0000      0.0000      "
                       "0.0000      0.0000      0.0000"))
      << out;
}

TEST(PatternBackground, ProfileFileNames) {
  Make_Pattern(5, 0.0f, 1.0f);
  PCR_Patterns[1].Bprof_Code[3] = "  bgcode";
  // Leading blanks of the code are dropped.
  EXPECT_EQ(Background_Profile_File_Name(1, 3), "bgcode.bac");
  EXPECT_EQ(Background_Profile_File_Name(1, 1), Data_File(1) + "_1.bac");
  // The tenth profile keeps its number.
  EXPECT_EQ(Background_Profile_File_Name(1, 10), Data_File(1) + "_10.bac");
}

TEST(PatternBackground, XYSigmaProfileNullsUnreadablePoints) {
  Make_Pattern(4, 0.0f, 1.0f);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  // Selects lines of abscissa and value, of which the first six lines of the file are skipped.
  pat.Ins = 10;
  pat.MORE = 2;
  pat.Nprof_Back = 1;
  // The skipped lines hold plain numbers, so a wrong count would put one of them into the profile.
  // The line with "bad" still uses up point 2, which is why 30 lands at point 3.
  testing::Scratch_File f(Data_File(1) + "_1.bac", "1\n2\n3\n4\n5\n6\n0 10\n1 bad\n2 30\n");
  testing::Run_Files files;
  // Neither the unreadable value nor the early end of the file counts as a failure here.
  ASSERT_EQ(Read_Additional_Background_Profiles(1), Read_Status::Done);
  EXPECT_FLOAT_EQ(Setup_State.Background_Profiles(1, 1, 1), 10.0f);
  EXPECT_FLOAT_EQ(Setup_State.Background_Profiles(2, 1, 1), 0.0f);
  EXPECT_FLOAT_EQ(Setup_State.Background_Profiles(3, 1, 1), 30.0f);
  EXPECT_FLOAT_EQ(Setup_State.Background_Profiles(4, 1, 1), 0.0f);  // the file ended
}

TEST(PatternBackground, BackgroundFileReadsAtMostThePatternsPoints) {
  // Unequal steps: abscissa-value lines, comments skipped, values in file order.
  Make_Pattern(3, 10.0f, 1.0f, false);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Nba = 1;
  pat.Nba_Sign = 1;
  Pattern_Arrays.BK(4, 1) = -7.0f;  // past the pattern: must stay
  // The abscissas are out of order on purpose: 5.0 goes to point 1 although its line says 12. Of
  // the five data lines only three are taken.
  testing::Scratch_File f(Shell_Files.Names[1] + ".bac",
                          "header\n   ! a comment\n12 5.0\n10 6.0\n11 7.0\n13 8.0\n14 9.0\n");
  ASSERT_EQ(Calc_Pattern_Background(1), Read_Status::Done);
  EXPECT_FLOAT_EQ(BK(1), 5.0f);
  EXPECT_FLOAT_EQ(BK(2), 6.0f);
  EXPECT_FLOAT_EQ(BK(3), 7.0f);
  EXPECT_FLOAT_EQ(BK(4), -7.0f);

  // Equal steps: the n values in one free-format read over several lines.
  Make_Pattern(5, 10.0f, 1.0f, true);
  PCR_Patterns[1].Nba = 2;
  PCR_Patterns[1].Nba_Sign = -1;
  // Seven values for five points: the reading ends in the middle of the last line, and 6 and 7 are
  // left over.
  testing::Scratch_File g(Shell_Files.Names[1] + ".bac", "header\n1 2\n3\n4 5 6 7\n");
  ASSERT_EQ(Calc_Pattern_Background(1), Read_Status::Done);
  for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(BK(i), static_cast<float>(i));
}

TEST(PatternBackgroundDeathTest, ShortBackgroundFileOfAGridStops) {
  // The threadsafe style runs the test program again for the child process instead of going on
  // from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in a child process, so it builds its own pattern and file. Only text on
  // stderr is matched, hence the redirection of the boxes. Three values for five points must stop
  // the run, whereas a short x-y profile is filled with zeros.
  EXPECT_EXIT(
      {
        testing::Boxes_To_Stderr();
        Make_Pattern(5, 10.0f, 1.0f, true);
        PCR_Patterns[1].Nba = 1;
        PCR_Patterns[1].Nba_Sign = 1;
        testing::Scratch_File f(Shell_Files.Names[1] + ".bac", "header\n1 2 3\n");
        testing::End_Run_If_Stopped(Calc_Pattern_Background(1));
      },
      ::testing::ExitedWithCode(Exit_Stopped), "End of file \\*.BAC");
}

// A '/' followed by a number ends a background line's values there: "3/4" was read as 3 and
// the heights after it kept 0, silently. Every background reader stops naming the file and line.
TEST(PatternBackgroundDeathTest, SlashBeforeNumbersStopsTheReadingAtItsLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    bool constant_step;
    // A value of -1 means no additional profile: the case then goes through the background file of
    // type 1.
    int ins;  // with additional profiles only: 10 reads x-y lines, others one free-format list
    std::string text;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"grid", true, -1, "header\n1 2\n3/4\n5\n", "A background value at line 3 of .* is no number: a '/' ends"},
      {"x and height lines", false, -1, "header\n10 5.0\n11 6/2\n12 7\n",
       "A background value at line 3 of .* is no number: a '/' ends"},
      {"x-y profile", true, 10, "1\n2\n3\n4\n5\n6\n0 10\n1 2/3\n2 30\n3 40\n",
       "A background profile value at line 8 of .* is no number: a '/' ends"},
      {"profile list", true, 0, "header\n1 2 3/4 5\n",
       "A background profile value at line 2 of .* is no number: a '/' ends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A reader that accepts the text leads to std::exit(0), so the child ends without the expected
    // message.
    EXPECT_EXIT(
        {
          testing::Boxes_To_Stderr();
          Make_Pattern(4, 10.0f, 1.0f, c.constant_step);
          PCR_Pattern_Type& pat = PCR_Patterns[1];
          if (c.ins < 0) {
            pat.Nba = 1;
            pat.Nba_Sign = 1;
            testing::Scratch_File f(Shell_Files.Names[1] + ".bac", c.text);
            testing::End_Run_If_Stopped(Calc_Pattern_Background(1));
          } else {
            pat.Ins = c.ins;
            pat.MORE = 2;
            pat.Nprof_Back = 1;
            // The name must be the default one of profile 1, as no code is given for it.
            testing::Scratch_File f(Data_File(1) + "_1.bac", c.text);
            testing::Run_Files files;
            testing::End_Run_If_Stopped(Read_Additional_Background_Profiles(1));
          }
          std::exit(0);
        },
        ::testing::ExitedWithCode(Exit_Stopped), c.message);
  }
}

// An origin of 1e-30 takes the powers of the polynomial beyond the numbers: the set-up stops
// naming the pattern and the origin instead of writing -Infinity into the profile file.
TEST(PatternBackgroundDeathTest, BackgroundOfNoNumberStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The coefficients from slot 14 on are not zero, so the powers count in the sum. The message
  // names 10.000, the first point of the pattern, and writes the origin 1e-30 with a leading zero,
  // as 0.10000E-29.
  EXPECT_EXIT(
      {
        testing::Boxes_To_Stderr();
        Make_Pattern(20, 10.0f, 1.0f, true);
        PCR_Pattern_Type& pat = PCR_Patterns[1];
        pat.Nba = 0;
        pat.Nba_Sign = 1;
        pat.Bkpos = 1e-30f;
        for (int s = 14; s <= 19; ++s) pat.GLB[s] = 10.0f;
        testing::End_Run_If_Stopped(Calc_Pattern_Background(1));
      },
      ::testing::ExitedWithCode(Exit_Stopped),
      "background of pattern 1 is no finite number at 10\\.000.*origin Bkpos of its polynomial, 0\\.10000E-29");
}

TEST(PatternBackground, ModelLinesAndTheFileFlag) {
  struct Case {
    int nba;
    const char* line;
    bool from_file;
  };
  // The file flag does not simply follow the kind of model: type -3 is calculated as a polynomial
  // and still has the flag set.
  const Case cases[] = {
      {0, " => Background refined by polynomial function", false},
      {1, " => Background read from file", true},
      {-1, " => Background refined by Debye-like and Polynomial functions", false},
      {-2, " => Background adjusted by Fourier filtering ", true},
      {-3, " => Background adjusted by 12-terms polynomial function ", true},
      {-4, " => Background adjusted by 12/18-terms cosine Fourier series ", false},
      {-5, " => Background adjusted by 24-terms Chebychev polynomials ", false},
      {4, " => Background linearly interpolated between the    4 points given", false},
      {-7, " => Background interpolated by cubic splines between the    7 points given", false},
  };
  for (const Case& c : cases) {
    Make_Pattern(5, 0.0f, 1.0f);
    PCR_Patterns[1].Nba = std::abs(c.nba);
    PCR_Patterns[1].Nba_Sign = c.nba < 0 ? -1 : 1;
    EXPECT_EQ(Background_Model_Line(1), c.line);
    // Called after the model line is formed; Ppl is checked once both calls are done.
    Set_Background_File_Flag(1);
    EXPECT_EQ(Setup_State.Setup_Patterns[1].Background_From_File, c.from_file) << c.nba;
    // Only type -2 ends with Ppl at 2. Type -3 comes right after it in the table and must have 0
    // again.
    EXPECT_EQ(PCR_Patterns[1].Ppl, c.nba == -2 ? 2 : 0);
  }
}

TEST(PatternBackground, PointTableFixesHeightsInsideExcludedRegions) {
  Make_Pattern(5, 0.0f, 1.0f);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Nba = 6;
  pat.Nba_Sign = 1;
  // Positions 10 to 60, heights 101 to 106 and codes 11 to 61, stored in slots 14 to 19.
  for (int k = 1; k <= 6; ++k) {
    pat.Bkg_Pos[k] = 10.0f * static_cast<float>(k);
    pat.GLB[13 + k] = 100.0f + static_cast<float>(k);
    pat.GLB_Code[13 + k] = 10.0f * static_cast<float>(k) + 1.0f;
  }
  pat.Bkg_Refined = true;
  pat.Nex = 2;
  pat.Excl_Low[1] = 0.0f;
  pat.Excl_High[1] = 10.0f;  // the point at 10 is inside (limits included)
  // Holds the point at 40 only, which is point 4 and so slot 17.
  pat.Excl_Low[2] = 35.0f;
  pat.Excl_High[2] = 45.0f;
  testing::Run_Files files;
  // Not a mere listing: it also sets the codes of points inside excluded regions to zero, which
  // fixes their heights. The checks on GLB_Code therefore have to come after it.
  List_Background_Points_And_Excluded_Regions(1);
  EXPECT_FLOAT_EQ(pat.GLB_Code[14], 0.0f);
  // The point at 20 lies in neither region and keeps its code, 2 * 10 + 1 = 21.
  EXPECT_FLOAT_EQ(pat.GLB_Code[15], 21.0f);
  EXPECT_FLOAT_EQ(pat.GLB_Code[17], 0.0f);
  const std::string out = files.Text(7);
  EXPECT_TRUE(Has_Line(out, " => Background ==> ")) << out;
  EXPECT_TRUE(Has_Line(out, "       20.00      102.00       21.00")) << out;
  EXPECT_TRUE(Has_Line(out, " => Background height fixed to      104.00 at point (in excluded region):        40.00"))
      << out;
  EXPECT_TRUE(Has_Line(out, " => Excluded regions for Pattern#  1")) << out;
  EXPECT_TRUE(Has_Line(out, "     35.0000     45.0000")) << out;
}

TEST(PatternBackground, CoefficientListingOfThePolynomial) {
  Make_Pattern(5, 0.0f, 1.0f);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Bkpos = 35.0f;
  // Each coefficient equals its slot number, so a printed value tells where it was read from.
  for (int s = 14; s <= 25; ++s) pat.GLB[s] = static_cast<float>(s);
  // The only code set; the other five of the first group must print as 0.00.
  pat.GLB_Code[14] = 21.0f;
  testing::Run_Files files;
  pat.Nba = 3;
  // With the negative sign, type 3 is the polynomial of 12 terms; a positive one would mean three
  // background points.
  pat.Nba_Sign = -1;
  List_Background_Parameters(1);
  const std::string out = files.Text(7);
  EXPECT_TRUE(Has_Line(out, " => Origin of polynomial at 2theta/TOF/E(KeV):   35.000  ")) << out;
  // The first group holds slots 14 to 19: 0.14000E+02 is 14.
  EXPECT_TRUE(Has_Line(out, " 0.14000E+02 0.15000E+02 0.16000E+02 0.17000E+02 0.18000E+02 0.19000E+02")) << out;
  EXPECT_TRUE(Has_Line(out, "       21.00        0.00        0.00        0.00        0.00        0.00")) << out;
  // The second group, slots 20 to 25, is printed in a wider format with six decimals.
  EXPECT_TRUE(
      Has_Line(out, "   0.200000E+02   0.210000E+02   0.220000E+02   0.230000E+02   0.240000E+02   0.250000E+02"))
      << out;
}

}  // namespace
}  // namespace tarnvale
