// The points of a pattern at the start of a run: the correction file and the correction of the
// observed points, calculation grids, the lines after reading and the point limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "setup/pattern_points.h"
#include "setup_fixture.h"
#include "base/shell_state.h"

namespace tarnvale {
namespace {

using testing::Has_Line;

// Each test builds a one-pattern run in the global tables, calls one setup step and reads the
// result back from those tables or from the output units. Make_Pattern therefore comes first: it
// sizes the run, lays out n points from 10 in steps of 0.5 and sets the temporary path to which
// the tests append ".cor". Reading and applying a correction meet in the Int_Cor tables, which
// some tests fill from a file and others by hand. Steps expected to stop the run are called in a
// death-test child, where the exit code and the message are matched.
void Make_Pattern(int n, int max_points = 500) {
  testing::Make_Small_Run(1, 200, max_points);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.NPTS = n;
  pat.Thmin = 10.0f;
  pat.Step = 0.5f;
  pat.Thmax = 10.0f + 0.5f * static_cast<float>(n - 1);
  for (int i = 1; i <= n; ++i) Pattern_Arrays.TXV(i, 1) = 10.0f + 0.5f * static_cast<float>(i - 1);
  Shell_Files.Names[1] = quellix::testing_support::Unique_Temp_Path("points_code", "");
}

TEST(CorrectionFile, TableOfPairs) {
  Make_Pattern(3);
  PCR_Patterns[1].Cor = 1;
  // The file gives no count, so the reader has to count the pairs itself. The three lines also
  // differ in form: plain, with a comma, and indented.
  testing::Scratch_File f(Shell_Files.Names[1] + ".cor", "title\n10 1.0\n20, 1.5\n  30 2.0\n");
  ASSERT_EQ(Read_Correction_File(1), Read_Status::Done);
  const PCR_Pattern_Type& pat = PCR_Patterns[1];
  EXPECT_EQ(pat.Int_Cor_Counts[0], 3);
  EXPECT_FLOAT_EQ(pat.Int_Cor_Table1[2], 20.0f);
  EXPECT_FLOAT_EQ(pat.Int_Cor_Table2[3], 2.0f);
}

TEST(CorrectionFile, PolynomialAndCoefficientsWithDeviations) {
  Make_Pattern(3);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Cor = 2;
  {
    // The header "1 1 3" is stored rotated: its third number, the count of coefficients, goes to
    // Int_Cor_Counts[0], the first to [1] and the second to [2]. The coefficients may run over
    // several lines, here two and then one. The inner scope ends this file's object before the
    // next one takes the same path.
    testing::Scratch_File f(Shell_Files.Names[1] + ".cor", "title\n1 1 3\n1.0 0.5\n0.25\n");
    ASSERT_EQ(Read_Correction_File(1), Read_Status::Done);
    EXPECT_EQ(pat.Int_Cor_Counts[0], 3);
    EXPECT_EQ(pat.Int_Cor_Counts[1], 1);
    EXPECT_FLOAT_EQ(pat.Int_Cor_Table1[3], 0.25f);
  }
  // A leading 2 selects coefficients with deviations: a comment line comes first, then the numbers
  // go in pairs. 2.0 and 0.01 land in Int_Cor_Table1, their deviations 0.1 and 0.001 in
  // Int_Cor_Table2.
  testing::Scratch_File f(Shell_Files.Names[1] + ".cor", "title\n2 1 2\ncomment line\n2.0 0.1 0.01 0.001\n");
  ASSERT_EQ(Read_Correction_File(1), Read_Status::Done);
  EXPECT_EQ(pat.Int_Cor_Counts[1], 2);
  EXPECT_EQ(pat.Int_Cor_Counts[2], 1);
  EXPECT_FLOAT_EQ(pat.Int_Cor_Table1[2], 0.01f);
  EXPECT_FLOAT_EQ(pat.Int_Cor_Table2[2], 0.001f);
}

TEST(CorrectionFileDeathTest, MoreThanTheTableHoldsIsRefused) {
  // The threadsafe style runs the test program again for the child, so nothing the parent changed
  // in memory is carried over to it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The loop writes pairs 0 to 150, which is 151 and so one more than the table holds.
  // Read_Correction_File reports a stop through its status, and End_Run_If_Stopped turns that into
  // the exit code matched here.
  EXPECT_EXIT(
      {
        testing::Boxes_To_Stderr();
        Make_Pattern(3);
        PCR_Patterns[1].Cor = 1;
        std::string text = "title\n";
        for (int i = 0; i < 151; ++i) text += std::to_string(i) + " 1.0\n";
        testing::Scratch_File f(Shell_Files.Names[1] + ".cor", text);
        testing::End_Run_If_Stopped(Read_Correction_File(1));
      },
      ::testing::ExitedWithCode(Exit_Stopped), "More than 150 pairs");
}

// A '/' followed by a number ends a line's values there ("1/2" read as 1, the values after it
// left at 0); each read of the file stops at such a line, naming it.
TEST(CorrectionFileDeathTest, SlashBeforeNumbersStopsTheReadingAtItsLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    int cor;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {1, "title\n10 1.0\n20 1/2\n30 2.0\n", "A '/' ends the numbers of line 3 in the intensity-correction file"},
      {2, "title\n1 1/3\n1.0 0.5 0.25\n", "A '/' ends the numbers of line 2 in the intensity-correction file"},
      {2, "title\n1 1 3\n1.0 0.5/2\n", "A '/' ends the numbers of line 3 in the intensity-correction file"},
      {2, "title\n2 1 2\ncomment line\n2.0 0.1 0.01/2\n",
       "A '/' ends the numbers of line 4 in the intensity-correction file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // If the slash were accepted, the child would reach std::exit(0) without printing the message,
    // and the expectation would fail.
    EXPECT_EXIT(
        {
          testing::Boxes_To_Stderr();
          Make_Pattern(3);
          PCR_Patterns[1].Cor = c.cor;
          testing::Scratch_File f(Shell_Files.Names[1] + ".cor", c.text);
          testing::End_Run_If_Stopped(Read_Correction_File(1));
          std::exit(0);
        },
        ::testing::ExitedWithCode(Exit_Stopped), c.message);
  }
}

TEST(IntensityCorrection, PointsDividedWithTheVarianceOfTheQuotient) {
  Make_Pattern(2);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Cor = 2;
  // Two coefficients, given with deviations, in the polynomial form (sub-kind 1): C = A_1 + A_2 x.
  pat.Int_Cor_Counts = {2, 2, 1};
  pat.Int_Cor_Table1[1] = 2.0f;
  pat.Int_Cor_Table1[2] = 0.01f;
  pat.Int_Cor_Table2[1] = 0.1f;
  pat.Int_Cor_Table2[2] = 0.001f;
  Pattern_Arrays.Y(1, 1) = 100.0f;
  Pattern_Arrays.VAR(1, 1) = 100.0f;
  Apply_Intensity_Correction(1);
  // x = 10: C = 2.1, V_C = 0.1^2 + (0.001 x)^2 = 0.0101; var(y/C) = v/C^2 + y^2 V_C/C^4.
  const double c = 2.1, vc = 0.0101;
  // In numbers: 100/2.1 = 47.62 for the intensity, and 22.68 + 5.19 = 27.87 for the variance.
  EXPECT_NEAR(Pattern_Arrays.Y(1, 1), 100.0 / c, 1e-4);
  EXPECT_NEAR(Pattern_Arrays.VAR(1, 1), 100.0 / (c * c) + 1.0e4 * vc / (c * c * c * c), 1e-4);
}

TEST(IntensityCorrection, ExponentialFormPropagatesEveryDeviation) {
  // Sub-kind 2: its variance is the sum of (dC/dA_j)^2 B_j^2; the derivatives are checked here
  // by central differences of C.
  Make_Pattern(1);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Cor = 2;
  pat.Int_Cor_Counts = {7, 2, 2};
  // Element 0 is padding, so that j runs from 1 as in the correction tables.
  const float a[] = {0, 1.2f, 40.0f, 2.0f, 0.3f, 0.02f, 0.2f, 0.05f};
  const float b[] = {0, 0.01f, 2.0f, 0.1f, 0.02f, 0.003f, 0.01f, 0.004f};
  for (int j = 1; j <= 7; ++j) {
    pat.Int_Cor_Table1[j] = a[j];
    pat.Int_Cor_Table2[j] = b[j];
  }
  const float x = 1.7f;
  const Correction_Value v = Correction_At(1, x);
  const double g = std::exp(-2.0 / (x * x)) / std::pow(x, 5);
  EXPECT_NEAR(v.C, 1.2 + 40.0 * g + 0.3 * std::exp(-0.02 * x * x) + 0.2 * std::exp(-0.05 * x * x), 1e-5);
  double variance = 0.0;
  for (int j = 1; j <= 7; ++j) {
    const float keep = pat.Int_Cor_Table1[j];
    // The step grows with the coefficient but has a floor: 0.04 for A_2 = 40, and 0.001 for A_5 =
    // 0.02. A purely relative step would be lost in float rounding for the small ones.
    const float h = 1e-3f * std::max(1.0f, std::fabs(keep));
    pat.Int_Cor_Table1[j] = keep + h;
    const double up = Correction_At(1, x).C;
    pat.Int_Cor_Table1[j] = keep - h;
    const double down = Correction_At(1, x).C;
    // Restored before the next j, so that each difference sees a change in one coefficient only.
    pat.Int_Cor_Table1[j] = keep;
    const double d = (up - down) / (2.0 * h);
    variance += d * d * b[j] * b[j];
  }
  EXPECT_NEAR(v.V, variance, 2e-3 * variance);
  // Only A_1..A_3 with m = 3.
  pat.Int_Cor_Counts = {3, 2, 2};
  // A_4 to A_7 are still in the table, so this also shows that the count alone decides which terms
  // enter: about 2.61 here against 3.07 with all seven.
  EXPECT_NEAR(Correction_At(1, x).C, 1.2 + 40.0 * g, 1e-5);
}

TEST(IntensityCorrectionDeathTest, ZeroFactorStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The polynomial has a single term whose coefficient is not set here, so C is that coefficient
  // alone, and the points cannot be divided by zero.
  EXPECT_EXIT(
      {
        testing::Boxes_To_Stderr();
        Make_Pattern(1);
        PCR_Pattern_Type& pat = PCR_Patterns[1];
        pat.Cor = 2;
        pat.Int_Cor_Counts[0] = 1;
        pat.Int_Cor_Counts[1] = 2;
        pat.Int_Cor_Counts[2] = 1;
        Apply_Intensity_Correction(1);
      },
      ::testing::ExitedWithCode(Exit_Stopped), "intensity correction is zero");
}

TEST(CalculationGrid, PointsOfTheRange) {
  Make_Pattern(1);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Thmin = 5.0f;
  pat.Thmax = 6.0f;
  pat.Step = 0.3f;  // (6 - 5)/0.3 + 1.5 = 4.83: 4 points
  Make_Calculation_Grid(1);
  EXPECT_EQ(pat.NPTS, 4);
  EXPECT_EQ(pat.Constant_Step, 1);
  EXPECT_FLOAT_EQ(Pattern_Arrays.TXV(4, 1), 5.9f);
  // The same formula now gives (3 - 5)/0.3 + 1.5 = -5.17, which must become 0 points and not a
  // negative count.
  pat.Thmax = 3.0f;  // an empty range generates nothing
  Make_Calculation_Grid(1);
  EXPECT_EQ(pat.NPTS, 0);
}

TEST(CalculationGridDeathTest, StepMustBePositiveAndPointsFit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testing::Boxes_To_Stderr();
        Make_Pattern(1);
        PCR_Patterns[1].Step = 0.0f;
        Make_Calculation_Grid(1);
      },
      ::testing::ExitedWithCode(Exit_Stopped), "step of a calculated pattern must be positive");
  // The last case below has a quotient near 1e60. Converting such a value to int is undefined in
  // C++, so the limit has to be compared in floating point.
  EXPECT_EXIT(
      {
        testing::Boxes_To_Stderr();
        Make_Pattern(1, 100);
        PCR_Patterns[1].Thmax = 100.0f;  // 181 points for 100
        Make_Calculation_Grid(1);
      },
      ::testing::ExitedWithCode(Exit_Stopped), "Too many data points");
  // A range of more points than an int holds stops the same way.
  EXPECT_EXIT(
      {
        testing::Boxes_To_Stderr();
        Make_Pattern(1, 100);
        PCR_Patterns[1].Thmax = 1.0e30f;
        PCR_Patterns[1].Step = 1.0e-30f;
        Make_Calculation_Grid(1);
      },
      ::testing::ExitedWithCode(Exit_Stopped), "Too many data points");
}

TEST(PatternLimitsDeathTest, FourierWindowNeedsRoom) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Setting up outside EXPECT_EXIT works because the threadsafe child runs the test body again
  // from its start.
  Make_Pattern(100, 500);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Nba = 2;
  pat.Nba_Sign = -1;
  // M is the next power of two that holds twice the points plus the window, and it must fit the
  // 500 points of the run.
  pat.Fourier_Filter_Window = 50.0f;  // 2 (100 + 50) = 300: M = 512 > 500
  EXPECT_EXIT(
      {
        testing::Boxes_To_Stderr();
        Check_Pattern_Limits(1);
      },
      ::testing::ExitedWithCode(Exit_Stopped), "You should diminish");
  pat.Fourier_Filter_Window = 20.0f;  // 240: M = 256
  // Called in the test process itself: a stop here would end the whole test program.
  Check_Pattern_Limits(1);
}

TEST(ObservedPattern, LinesAndSchemesAfterReading) {
  Make_Pattern(3);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Constant_Step = 0;
  pat.Prf = 1;
  pat.Iwg = 2;
  pat.Ste = 2;
  // Starting from 5 shows that the 1.0 expected below was written by Finish_Observed_Pattern.
  for (int i = 1; i <= 3; ++i) Pattern_Arrays.VAR(i, 1) = 5.0f;
  // The units must be open before the call, because the lines are written during it.
  testing::Run_Files files;
  Finish_Observed_Pattern(1);
  EXPECT_EQ(pat.Prf, -3);
  EXPECT_FLOAT_EQ(Pattern_Arrays.VAR(2, 1), 1.0f);
  const std::string out = files.Text(7), sum = files.Text(8);
  // Only the message is tied to the factor of 2 here: the range line below still reports 3 points
  // in steps of 0.5.
  EXPECT_TRUE(Has_Line(out, " => The number of data points has been reduced by a factor of  2")) << out;
  const std::string range =
      "     2Thmin:      10.000000  2Thmax:      11.000000  Step:       0.500000  No. of points:      3";
  EXPECT_TRUE(Has_Line(out, range)) << out;
  EXPECT_TRUE(Has_Line(sum, range)) << sum;
  // The range goes to both units, the note on the reduction to unit 7 only.
  EXPECT_EQ(sum.find("reduced"), std::string::npos);
}

TEST(ObservedPattern, DataFormatLines) {
  Make_Pattern(1);
  struct Case {
    int ins;
    const char* line;
  };
  // Some negative numbers name a format as well (-4, -11, -14), while 15 and -1 yield an empty
  // line.
  for (const Case& c : {Case{0, " => Data supplied in free format for pattern:"},
                        Case{-4, " => Data in BNBL(Synchrotron) format for pattern:"},
                        Case{10, " => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:"},
                        Case{-11, " => Variable time data collection (format as LHPM) for pattern:"},
                        Case{13, " => Data in PANalytical format (csv, udf, jcp, xrdml) for pattern:"},
                        Case{-14, " => Multi-bank TOF data (BANK records, then TOF Intens sigma) for pattern:"},
                        Case{15, ""}, Case{-1, ""}}) {
    PCR_Patterns[1].Ins = c.ins;
    EXPECT_EQ(Data_Format_Line(1), c.line) << c.ins;
  }
}

}  // namespace
}  // namespace tarnvale
