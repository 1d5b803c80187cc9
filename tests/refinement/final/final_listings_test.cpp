// The final parameter listing, the pattern files, the weight fractions and R-factors, the results
// files, the microstructure file and the TOF look-up file of the final output.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/resolution_file.h"
#include "final_fixture.h"
#include "system/format_engine.h"

namespace tarnvale::testing {
namespace {

using Listing = Final_Run;

// With three usable parameters and one of zero variance, six pairs are possible, and two must
// survive the filter. The expected lines show the order too: pairs come by first parameter, then
// by second.
TEST_F(Listing, CorrelationsListOnlyPositivePairsAboveHalfAndSkipParametersWithoutVariance) {
  const char* names[] = {"", "Scale_ph1_pat1", "Bov_ph1_pat1", "Cell_A_ph1_pat1", "Zero_pat1"};
  for (int j = 1; j <= 4; ++j) Refined_Params.NAMPAR[j] = names[j];
  auto& R = Refined_Params.RJAC;
  // The diagonal holds variances and the elements above it covariances. The percentage expected
  // for a pair is 100 * R(i,j) / sqrt(R(i,i) * R(j,j)), so the pair 1, 2 gives 1.9 / sqrt(1 * 4) =
  // 0.95.
  R(1, 1) = 1.0f;
  R(2, 2) = 4.0f;
  R(3, 3) = 4.0f;
  R(4, 4) = 0.0f;    // a parameter without variance
  R(1, 2) = 1.9f;    // 95 %
  R(1, 3) = -1.9f;   // -95 %: no line
  R(2, 3) = 2.021f;  // 50.5 % rounds to 51
  R(1, 4) = 1.0f;    // infinite: no line
  R(2, 4) = 2.0f;
  // Zero over a zero variance is not a number, while the two pairs above it divide to infinity.
  // Both kinds have to be left out.
  R(3, 4) = 0.0f;
  Write_Correlations(4);
  const auto lines = Lines_Of(Unit_Text(7));
  // Three head lines come first, so the pairs begin at index 3. The next test shows that the head
  // is written even when no pair follows.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], " => Parameters with Correlation greater that 50% ==>");
  EXPECT_EQ(lines[3], " -> Correlation of parameter:       Scale_ph1_pat1      with:         Bov_ph1_pat1  ->   95%");
  EXPECT_EQ(lines[4], " -> Correlation of parameter:         Bov_ph1_pat1      with:      Cell_A_ph1_pat1  ->   51%");
}

// 2.016 / sqrt(4 * 4) is 50.4 %, which rounds to 50 and is not listed, while the 50.5 % of the
// test above rounds to 51 and is. The two values hold the limit between them, so a change of
// rounding or of the comparison shows in one of the tests.
TEST_F(Listing, CorrelationAtFiftyPointFourGivesNoLine) {
  Refined_Params.RJAC(1, 1) = 4.0f;
  Refined_Params.RJAC(2, 2) = 4.0f;
  Refined_Params.RJAC(1, 2) = 2.016f;
  Write_Correlations(2);
  EXPECT_EQ(Lines_Of(Unit_Text(7)).size(), 3u);
}

// With one parameter the first two writers must add nothing to unit 7. All six lines counted below
// therefore belong to the table.
TEST_F(Listing, SingleParameterGivesNoMatrixNorCorrelationsAndOneTableLine) {
  Refined_Params.NAMPAR[1] = "X_Fe1_ph1";
  Refined_Params.VALX[1] = 0.25f;
  Refined_Params.SVALX[1] = 0.001f;
  Write_Inverse_Matrix(1);
  Write_Correlations(1);
  Write_Final_Parameter_Table(1, 0);
  const auto lines = Lines_Of(Unit_Text(7));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "     " + std::string(65, '-'));
  EXPECT_EQ(lines[2], "      SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:");
  EXPECT_EQ(lines[3], "     " + std::string(65, '-'));
  EXPECT_EQ(lines[4], "");
  // The fixed columns end at 54. The numbers after them are read as words, so the test does not
  // depend on how many decimals they are written with.
  EXPECT_EQ(lines[5].substr(0, 54), "      ->  Parameter number    1 :            X_Fe1_ph1");
  std::istringstream rest(lines[5].substr(54));
  float value = 0, sigma = 0;
  std::string open, pm, close;
  rest >> value >> open >> pm >> sigma >> close;
  EXPECT_FLOAT_EQ(value, 0.25f);
  // The opening bracket and the sign arrive as two words, so there must be a blank between them;
  // joined they give the expected text.
  EXPECT_EQ(open + pm, "(+/-");
  EXPECT_EQ(close, ")");
  EXPECT_FLOAT_EQ(sigma, 0.001f);
}

// The second argument chooses the heading: 0 in the test above gives the refinement title between
// rules of 65 dashes, 3 gives the annealing title between rules of 87.
TEST_F(Listing, AnnealingTableCarriesItsHeading) {
  Refined_Params.NAMPAR[1] = "Scale";
  Write_Final_Parameter_Table(1, 3);
  const auto lines = Lines_Of(Unit_Text(7));
  EXPECT_EQ(lines[1], "     " + std::string(87, '-'));
  EXPECT_EQ(lines[2], "      SYMBOLIC NAMES AND AVERAGE VALUES AND SIGMA OF PARAMETERS USED IN SIMULATED ANNEALING:");
}

// SetUp reads Max_Params() before it allocates the run arrays, so this override alone makes room
// for 1000 parameters in place of 20. It works because SetUp runs on the complete object; a call
// from the base constructor would still get 20.
class Large_Listing : public Final_Run {
  int Max_Params() override { return 1000; }
};

TEST_F(Large_Listing, InverseMatrixRowsHoldEveryElementBeyondNineHundredNinetyNineParameters) {
  const int n = 1000;
  for (int j = 1; j <= n; ++j) Refined_Params.RJAC(j, j) = 1.0f;
  // The element lies below the diagonal, in the last row and first column. Finding it as the first
  // value of the last row shows that rows follow the first subscript.
  Refined_Params.RJAC(n, 1) = 0.5f;
  Refined_Params.VX[n] = 2.5f;
  Write_Inverse_Matrix(n);
  const auto lines = Lines_Of(Unit_Text(7));
  // Blank, heading, blank, 20 lines of column numbers, then the rows.
  ASSERT_EQ(lines.size(), 3u + 20u + n);
  EXPECT_EQ(lines[3].substr(0, 15), "              1");
  const std::string& last = lines.back();
  std::istringstream in(last);
  std::vector<float> values;
  for (float v; in >> v;) values.push_back(v);
  // A row holds its number, its n elements and the VX value, hence n + 2. Reading stops at the
  // first word that is not a number, so a field that overflowed into stars, or two that ran
  // together, would make the count too small.
  ASSERT_EQ(std::ssize(values), n + 2);
  EXPECT_EQ(values[0], 1000.0f);
  EXPECT_FLOAT_EQ(values[1], 0.5f);
  EXPECT_FLOAT_EQ(values[n], 1.0f);
  EXPECT_FLOAT_EQ(values.back(), 2.5f);
}

// ---- Pattern files --------------------------------------------------------------------------------

void Fill_Pattern(int n, bool constant_step) {
  // Points start at x = 10 with step 0.5, so n = 12 ends at 15.5. Y is 101, 102, 103 and so on
  // against a constant calculated 50, and the variance 16 gives a sigma of 4; the expected numbers
  // of the tests below follow from these. Arrays are indexed from 1, by point and then pattern.
  PCR_Pattern_Type& p = PCR_Patterns[1];
  p.NPTS = n;
  p.Thmin = 10.0f;
  p.Step = 0.5f;
  p.Thmax = 10.0f + 0.5f * (n - 1);
  // The x values are filled in whatever the flag says, so range, step and point list agree and the
  // flag alone selects the form of the file.
  p.Constant_Step = constant_step ? 1 : 0;
  p.Tsamp = 295.5f;
  for (int i = 1; i <= n; ++i) {
    Pattern_Arrays.TXV(i, 1) = 10.0f + 0.5f * (i - 1);
    Pattern_Arrays.Y(i, 1) = 100.0f + i;
    Pattern_Arrays.YC(i, 1) = 50.0f;
    Pattern_Arrays.VAR(i, 1) = 16.0f;
  }
}

TEST_F(Listing, ConstantStepBackgroundFileRoundsHalfAwayFromZero) {
  Fill_Pattern(12, true);
  PCR_Patterns[1].Ppl = 2;
  quellix::Slot_Vector<float> b(12, 20.0f);
  // Halves of both signs tell the rounding modes apart: away from zero gives 13 and -13, to the
  // nearest even number would give 12 and -12.
  b[1] = 12.5f;
  b[2] = -12.5f;
  Write_Ppl_File(1, 0.1f, b);
  const auto lines = Lines_Of(File("run.bac"));
  ASSERT_EQ(lines.size(), 3u);
  // The second argument, 0.1, is taken off both ends of the range: 10 becomes 9.9 and 15.5 becomes
  // 15.4.
  EXPECT_EQ(lines[0], "        9.900000        0.500000       15.400000  Background of: " + Data_File(1));
  EXPECT_EQ(lines[1], "      13     -13      20      20      20      20      20      20      20      20");
  EXPECT_EQ(lines[2], "      20      20");
}

TEST_F(Listing, VariableStepDifferenceFileListsPointsAndDifferences) {
  Fill_Pattern(3, false);
  PCR_Patterns[1].Ppl = 3;
  Write_Ppl_File(1, 0.0f, quellix::Slot_Vector<float>(3, 10.0f));
  const auto lines = Lines_Of(File("run.bac"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "!  Difference pattern for : " + Data_File(1));
  // Observed less calculated less background: 101 - 50 - 10 = 41 at the first point, and 103 - 50
  // - 10 = 43 at the third.
  EXPECT_EQ(lines[1], "       10.0000       41.0000");
  EXPECT_EQ(lines[3], "       11.0000       43.0000");
}

TEST_F(Listing, XYDataFileHasSixHeadLinesAndSigmaFromVariances) {
  Fill_Pattern(2, true);
  PCR_Patterns[1].Ppl = 4;
  Write_Ppl_File(1, 0.0f, quellix::Slot_Vector<float>(2, 0.0f));
  const auto lines = Lines_Of(File("run.bac"));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "XYDATA");
  EXPECT_EQ(lines[2], "INTER   1.0  1.0  0      0.500000");
  EXPECT_EQ(lines[3], "TEMP      295.5000");
  EXPECT_EQ(lines[5], std::string(45, '-'));
  // 51 is the observed 101 less the calculated 50, with a background of 0, and 4 is the square
  // root of the variance 16.
  EXPECT_EQ(lines[6], "          10.0000         51.00          4.00");
}

TEST_F(Listing, SimulatedPatternReadsBackAsPoissonCountsAndDiffersFromRunToRun) {
  const int n = 200;
  Fill_Pattern(n, true);
  PCR.Title = "COMMA simulated test";
  auto run_once = [&]() {
    // Writing the pattern replaces Y by the drawn counts, as the loop below confirms. Without this
    // reset the second run would start from the first run's noise, and the two files could differ
    // even if the random numbers repeated.
    for (int i = 1; i <= n; ++i) Pattern_Arrays.Y(i, 1) = 1000.0f;
    Write_Simulated_Pattern(1);
    return Lines_Of(File("run.sim"));
  };
  const auto first = run_once();
  ASSERT_EQ(first.size(), 1u + n / 8);
  // The range fills the first 48 columns. The title follows without its first four characters, so
  // "COMMA simulated test" leaves "A simulated test".
  EXPECT_EQ(first[0].substr(48), "  A simulated test");
  double sum = 0.0;
  int index = 1;
  for (std::size_t r = 1; r < first.size(); ++r) {
    std::istringstream in(first[r]);
    for (int c; in >> c; ++index) {
      EXPECT_EQ(static_cast<float>(c), Pattern_Arrays.Y(index, 1));
      sum += c;
    }
  }
  EXPECT_EQ(index, n + 1);
  // The mean of 200 Poisson counts about 1000 scatters by sqrt(1000 / 200) = 2.24. Five times
  // that, about 11.2, makes a chance failure very rare while a wrong mean still shows.
  EXPECT_NEAR(sum / n, 1000.0, 5.0 * std::sqrt(1000.0 / n));
  const auto second = run_once();
  EXPECT_NE(first, second);
}

TEST_F(Listing, RawCountRereadIsBoundedByThePatternAndRefusesAZeroMonitor) {
  Fill_Pattern(4, true);
  // The file claims 1000 points for a pattern of 4; monitors 2, 2, 4, 4 (mean 3).
  {
    std::ofstream out(Data_File(1) + ".dat");
    // The range line claims (509.5 - 10.0) / 0.5 + 1 = 1000 points. The data are pairs of monitor
    // and count, five pairs to a line.
    out << "h1\nh2\nh3\nh4\n10.0 0.5 509.5\n"
        << "     2       100     2       200     4       300     4       400     2       500\n"
        << "     2       600\n";
  }
  EXPECT_EQ(Reread_Raw_Counts(1), 4);
  EXPECT_FLOAT_EQ(Pattern_Arrays.Y(4, 1), 400.0f);
  // The calculated value is scaled by the point's monitor over the mean monitor, here 2 / 3. The
  // mean must come from the pattern's four points: all six pairs in the file would give 16 / 6
  // instead of 3.
  EXPECT_FLOAT_EQ(Pattern_Arrays.YC(1, 1), 50.0f * 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(Pattern_Arrays.YC(4, 1), 50.0f * 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(Pattern_Arrays.Y(5, 1), 0.0f);  // beyond the pattern: untouched

  // The first read has scaled YC, so the pattern is filled again to bring it back to 50.
  Fill_Pattern(4, true);
  {
    std::ofstream out(Data_File(1) + ".dat");
    out << "h1\nh2\nh3\nh4\n10.0 0.5 11.5\n     0       100     0       200     0       300     0       400\n";
  }
  EXPECT_EQ(Reread_Raw_Counts(1), 4);
  // A mean monitor of zero cannot be divided by. The counts are still read, as the return value 4
  // shows, but the calculated values stay unscaled.
  for (int i = 1; i <= 4; ++i) EXPECT_FLOAT_EQ(Pattern_Arrays.YC(i, 1), 50.0f);
  {
    std::ofstream out(Data_File(1) + ".dat");
    out << "h1\nh2\nh3\nh4\n10.0 0.0 11.5\n     1       100\n";
  }
  EXPECT_EQ(Reread_Raw_Counts(1), 0);  // a zero step reads nothing
}

// ---- Weight fractions and R-factors --------------------------------------------------------------------

TEST_F(Listing, HillHowardFractionsOfATwoPhaseMixtureAndAPhaseOfNoScale) {
  PCR.Nph = 3;
  for (int k = 1; k <= 3; ++k) {
    PCR_Phases[k].Jbt = 0;
    PCR_Phases[k].Contrib[1] = 1;
    PCR_Phases[k].Brind[1] = 1.0f;
  }
  PCR_Phases[1].ATZ = 200.0f;
  PCR_Phases[2].ATZ = 100.0f;
  PCR_Phases[2].Brind[1] = 0.0f;  // taken as 1
  PCR_Phases[3].ATZ = 50.0f;
  quellix::Slots<Phase_Fraction_Data, Final_Max_Phases> d{};
  // The members are the scale, its variance, the cell volume and its variance, as the formulas
  // below use them.
  d[1] = {1.0f, 0.01f, 100.0f, 1.0f};
  d[2] = {0.5f, 0.0025f, 200.0f, 4.0f};
  d[3] = {0.0f, 0.01f, 80.0f, 1.0f};  // scale 0: no weight, no variance
  quellix::Slots<float, Final_Max_Phases> f{}, sf{};
  Calc_Weight_Fractions(1, d, f, sf);
  // A phase weighs scale * volume * ATZ: 20000 and 10000 here, so the fractions are 66.67 and
  // 33.33 %.
  const double w1 = 1.0 * 100 * 200, w2 = 0.5 * 200 * 100, W = w1 + w2;
  // These are relative variances, var / value^2, summed over scale and volume; both phases come to
  // 0.0101. For the third phase the same division would be by a zero scale, which is why it has to
  // be left out.
  const double v1 = 0.01 / 1.0 + 1.0 / 1.0e4, v2 = 0.0025 / 0.25 + 4.0 / 4.0e4;
  const double T = (v1 * w1 * w1 + v2 * w2 * w2) / (W * W);
  EXPECT_NEAR(f[1], 100 * w1 / W, 1e-4);
  EXPECT_NEAR(f[2], 100 * w2 / W, 1e-4);
  EXPECT_NEAR(sf[1], 100 * w1 / W * std::sqrt(v1 + T), 1e-4);
  EXPECT_NEAR(sf[2], 100 * w2 / W * std::sqrt(v2 + T), 1e-4);
  EXPECT_EQ(f[3], 0.0f);
  EXPECT_EQ(sf[3], 0.0f);
  // The default is written back into the model and not just used in the sum, so later output sees
  // 1 as well.
  EXPECT_EQ(PCR_Phases[2].Brind[1], 1.0f);
}

TEST_F(Listing, MagneticPhaseHasNoFractionAndASkippedPhaseKeepsItsValues) {
  PCR.Nph = 3;
  PCR_Phases[1].Jbt = 0;
  PCR_Phases[1].ATZ = 10.0f;
  PCR_Phases[1].Contrib[1] = 1;
  PCR_Phases[2].Jbt = -1;
  PCR_Phases[3].Phase_Without_Refined_Pattern = true;
  quellix::Slots<Phase_Fraction_Data, Final_Max_Phases> d{};
  d[1] = {2.0f, 0.0f, 10.0f, 0.0f};
  quellix::Slots<float, Final_Max_Phases> f{}, sf{};
  // Set beforehand to a value the calculation would not give, so that an overwrite with zero would
  // show. A caller has to clear the entries of skipped phases itself if it wants zeros there.
  f[3] = 42.0f;
  Calc_Weight_Fractions(1, d, f, sf);
  EXPECT_FLOAT_EQ(f[1], 100.0f);
  EXPECT_EQ(f[2], 0.0f);
  EXPECT_EQ(f[3], 42.0f);
}

TEST_F(Listing, RFactorsDivideBySumsBelowOneAndNoneWithoutObservations) {
  PCR_Patterns[1].Job = 0;
  Phase_R_Sums weak;
  // The arguments are observed and calculated intensity, the deviation, then observed and
  // calculated F. Over both calls the intensity differences add to 0.05 + 0.05 = 0.1 and the
  // observed ones to 0.5, so R is 20 %; a divisor held at 1 or more would give 10 %.
  weak.Add(0.3, 0.25, 0.1, 0.4, 0.3);
  weak.Add(0.2, 0.15, 0.0, 0.1, 0.1);  // no deviation: left out of chi
  Finish_Phase_R_Factors(1, 1, weak);
  EXPECT_NEAR(Final_Output.Phase_Pattern_Summary.R_Bragg[1][1], 100.0 * 0.1 / 0.5, 1e-4);
  EXPECT_NEAR(Final_Output.Phase_Pattern_Summary.R_F[1][1], 100.0 * 0.1 / 0.5, 1e-4);
  // ((0.3 - 0.25) / 0.1)^2 = 0.25, from one reflection. Counting the second, which has no
  // deviation, would halve it.
  EXPECT_NEAR(Final_Output.Phase_Pattern_Summary.Chi[1][1], 0.25, 1e-6);
  EXPECT_NEAR(Final_Output.Phase_Pattern_Summary.Sum_Iobs[1][1], 0.5, 1e-6);

  EXPECT_TRUE(Final_Output.Phase_Pattern_Summary.Observed[1][1]);

  // Nothing observed: no R-factor (0 kept, the phase marked), as in a calculated pattern.
  Phase_R_Sums none;
  none.Add(0.0, 2.0, 1.0, 0.0, 1.0);
  Finish_Phase_R_Factors(2, 1, none);
  EXPECT_FALSE(Final_Output.Phase_Pattern_Summary.Observed[2][1]);
  EXPECT_FLOAT_EQ(Final_Output.Phase_Pattern_Summary.R_Bragg[2][1], 0.0f);
  EXPECT_FLOAT_EQ(Final_Output.Phase_Pattern_Summary.R_F[2][1], 0.0f);
  // The sums and the slot are those of the first call, which stored 20 %. In a calculated pattern
  // the stored R-factor and its mark must be cleared, not left over.
  PCR_Patterns[1].Job = 2;
  Finish_Phase_R_Factors(1, 1, weak);
  EXPECT_FALSE(Final_Output.Phase_Pattern_Summary.Observed[1][1]);
  EXPECT_FLOAT_EQ(Final_Output.Phase_Pattern_Summary.R_Bragg[1][1], 0.0f);
}

TEST_F(Listing, PatternSummaryListsNuclearAndMagneticPhasesAndBragRecords) {
  PCR.Nph = 2;
  PCR.Rpa = 1;
  PCR_Phases[1].Phase_Name = "Fe2O3";
  PCR_Phases[1].ATZ = 319.4f;
  PCR_Phases[1].Brind[1] = 1.0f;
  PCR_Phases[2].Phase_Name = "Fe2O3 magnetic";
  PCR_Phases[2].Jbt = 1;
  Final_Output.Phase_Pattern_Summary.R_Bragg[1][1] = 3.5f;
  Final_Output.Phase_Pattern_Summary.R_F[1][1] = 2.25f;
  Final_Output.Phase_Pattern_Summary.R_Bragg[2][1] = 7.0f;
  // The R-factors are put in directly, so the phases are also marked as Finish_Phase_R_Factors
  // marks those with observations.
  Final_Output.Phase_Pattern_Summary.Observed[1][1] = Final_Output.Phase_Pattern_Summary.Observed[2][1] = true;
  quellix::Slots<float, Final_Max_Phases> v{}, sv{}, f{}, sf{};
  v[1] = 302.1f;
  sv[1] = 0.012f;
  f[1] = 100.0f;
  sf[1] = 1.5f;
  Write_Pattern_Summary(1, v, sv, f, sf);
  // Unit_Text closes the unit before reading it, so it comes after the last write and is called
  // once for each unit.
  const auto out = Lines_Of(Unit_Text(7));
  const auto sum = Lines_Of(Unit_Text(8));
  EXPECT_EQ(out, sum);
  ASSERT_EQ(out.size(), 11u);
  EXPECT_EQ(out[2], "     BRAGG R-Factors and weight fractions for Pattern #  1");
  EXPECT_EQ(out[5], " => Phase:  1     Fe2O3");
  EXPECT_EQ(out[6], " => Bragg R-factor:   3.50       Vol:  302.100( 0.012)  Fract(%):  100.00( 1.50)");
  EXPECT_EQ(out[7], " => Rf-factor=  2.25             ATZ:         319.400   Brindley:  1.0000");
  EXPECT_EQ(out[9], " => Phase:  2     Fe2O3 magnetic");
  EXPECT_EQ(out[10], " => Magnetic R-factor:   7.00    ");
  const auto rpa = Lines_Of(Unit_Text(2));
  ASSERT_EQ(rpa.size(), 2u);
  EXPECT_EQ(rpa[0], "BRAG1    3.500    2.250     302.100     100.000     319.400       1.000");
  EXPECT_EQ(rpa[1].substr(0, 23), "BRAG2    7.000    0.000");
}

TEST_F(Listing, BragRecordsOfPhasesFromTenKeepBothDigits) {
  PCR.Nph = 12;
  PCR.Rpa = 1;
  for (int k = 1; k <= 12; ++k) PCR_Phases[k].Jbt = 2;
  quellix::Slots<float, Final_Max_Phases> v{}, sv{}, f{}, sf{};
  Write_Pattern_Summary(1, v, sv, f, sf);
  const auto rpa = Lines_Of(Unit_Text(2));
  ASSERT_EQ(rpa.size(), 12u);
  // The blank after the number is part of the check: it keeps the phase number apart from the
  // first R-factor whether it has one digit or two.
  EXPECT_EQ(rpa[8].substr(0, 6), "BRAG9 ");
  EXPECT_EQ(rpa[11].substr(0, 7), "BRAG12 ");
}

TEST_F(Listing, SequentialResultsFileIsStartedOrAppendedAndShowsSmallValuesAsZero) {
  PCR.Rpa = -3;
  Refined_Params.NAMPAR[1] = "Scale_ph1_pat1";
  Refined_Params.VALX[1] = 0.001f;
  Refined_Params.SVALX[1] = 0.01f;
  quellix::Slots<float, Final_Max_Phases> v{}, sv{}, f{}, sf{};
  Write_Seq_File(1, 1.5f, 3, v, sv, f, sf);
  // With Rpa -3 a call starts the file afresh, so two calls leave one block of ten lines. With Rpa
  // -2, set further down, the next call appends and the file grows to twenty.
  Write_Seq_File(1, 1.5f, 3, v, sv, f, sf);  // replaced
  auto lines = Lines_Of(File("run.seq"));
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "NEW_REFINEMENT       " + Data_File(1));
  EXPECT_EQ(lines[1], "NUMPAR     1");
  std::istringstream in(lines[9]);
  int j = 0;
  std::string name;
  float x = -1, s = -1;
  in >> j >> name >> x >> s;
  EXPECT_EQ(name, "Scale_ph1_pat1");
  EXPECT_EQ(x, 0.0f);
  EXPECT_FLOAT_EQ(s, 0.001f);
  PCR.Rpa = -2;
  Write_Seq_File(1, 1.5f, 4, v, sv, f, sf);
  EXPECT_EQ(Lines_Of(File("run.seq")).size(), 20u);
}

TEST_F(Listing, SavFileKeepsReflectionsInsideThePlotWindow) {
  PCR.Title = "Title of the run";
  PCR_Patterns[1].Th1_TOF1 = 10.0f;
  PCR_Patterns[1].Th2_TOF2 = 20.0f;
  PCR_Patterns[1].Numor = 77;
  // The Write_Sav calls below name no file, so the file has to be open before the first of them.
  Open_Run_File(9, 1);
  ASSERT_FALSE(Run_Error);
  Write_Sav_Head(1);
  // The position 10.0 lies exactly on the lower limit and is kept, while 20.5 in the next record
  // is past the upper limit of 20. The zero intensity appears in the file as 0.001.
  Write_Sav_Record(1, 1, 0, 0, 6, 0.0f, 10.0f, 4.0f);
  Write_Sav_Record(1, 1, 1, 0, 12, 5.0f, 20.5f, 2.8f);
  Write_Sav_End();
  const auto lines = Lines_Of(File("run.sav"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "       1      77    0.00");
  EXPECT_EQ(lines[2], "   1   0   0   6         0.001     10.0000    4.000000");
  EXPECT_EQ(lines[3], "-100");
}

// ---- Microstructure file --------------------------------------------------------------------------------

TEST_F(Listing, MicrostructureFileHeadAndAverages) {
  PCR_Phases[1].Phase_Name = "Ceria";
  PCR_Phases[1].Npr[1] = 7;
  Write_Microstructure_Header(1, 1);
  Microstructure_Sums s;
  // The mean is 200 and the deviation sqrt(140000 / 3 - 200^2) = 81.65, which divides by the
  // number of sizes; dividing by one less would give 100. No strain is added, so the strain
  // average has to report that it cannot be calculated.
  for (double size : {100.0, 200.0, 300.0}) {
    ++s.N_Size;
    s.Sum_Size += size;
    s.Sum_Size2 += size * size;
  }
  Write_Microstructure_Averages(1, 1, s);
  const auto lines = Lines_Of(File("run1.mic"));
  // The header writes 51 lines and the averages are appended to the same file, so the header has
  // to be written first.
  ASSERT_EQ(lines.size(), 51u + 2u + 5u);
  EXPECT_EQ(lines[0], "!  MICRO-STRUCTURAL ANALYSIS FROM TARNVALE (still under development!)");
  EXPECT_EQ(lines[2], "!  Pattern No:  1 Phase No.:   1 Ceria                         ");
  EXPECT_EQ(lines[3], "!  Code of PCR-file: " + Shell_Files.Names[1]);
  EXPECT_EQ(lines[15], "!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)");
  EXPECT_EQ(lines[50].substr(0, 20), "!    s=1/d     HGo  ");
  EXPECT_EQ(lines[52], "  Average apparent size   and standard deviation (anisotropy):    200.00 (    81.65)");
  EXPECT_EQ(lines[54], "  Average apparent strain cannot be calculated! ");
  EXPECT_EQ(lines[56], "                    (2) No strain parameter has been refined");
}

TEST_F(Listing, TimeOfFlightMicrostructureFileHasOneLine) {
  PCR_Patterns[1].Uni = 1;
  Write_Microstructure_Header(1, 1);
  // Empty sums are passed after the header, and the averages must add nothing to its single line.
  Write_Microstructure_Averages(1, 1, {});
  EXPECT_EQ(Lines_Of(File("run1.mic")),
            std::vector<std::string>{"!   Microstructural analysis not available at present for T.O.F."});
}

// ---- TOF look-up file ---------------------------------------------------------------------------------

TEST_F(Listing, TofLookUpFilesGiveEachBankItsOwnFileWithItsRowCount) {
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(Dir());
  PCR_Patterns[1].Thmin = 1000.0f;
  PCR_Patterns[1].Step = 5.0f;
  PCR_Patterns[1].Thmax = 20000.0f;
  Write_TOF_IRF_Bank_Head(1);
  // The arguments are d, then the values in the order that the LIST line names: sigma, gamma,
  // alpha, beta and shift.
  Write_TOF_IRF_Row(1.0f, 10.0f, 1.0f, 0.1f, 0.02f, 0.0f);
  Write_TOF_IRF_Row(1.0005f, 10.0f, 1.0f, 0.1f, 0.02f, 0.0f);  // too close: skipped
  Write_TOF_IRF_Row(1.5f, 12.0f, 1.5f, 0.1f, 0.02f, 3.0f);
  Close_TOF_IRF_Bank(1);
  Write_TOF_IRF_Bank_Head(2);
  Write_TOF_IRF_Row(2.0f, 10.0f, 1.0f, 0.1f, 0.02f, 0.0f);
  Close_TOF_IRF_File();  // the second bank was left open: it is still written
  const auto first = Lines_Of(Read_Text(TOF_IRF_File_Name(1)));
  const auto second = Lines_Of(Read_Text(TOF_IRF_File_Name(2)));
  // Restored before the first ASSERT, which leaves the test at once on failure. The process would
  // otherwise stay in a directory that TearDown removes.
  std::filesystem::current_path(cwd);
  EXPECT_EQ(TOF_IRF_File_Name(1), Shell_Files.Names[1] + "_bank1.irf");
  ASSERT_EQ(first.size(), 13u + 2u + 1u);
  EXPECT_EQ(first[2], "! ----------------------------------------------------  Bank 1");
  EXPECT_EQ(first[6], "TOFRG    1000.00000       5.00000   20000.00000");
  // The count stands ahead of the rows and leaves out the skipped one, so it is not known until
  // the bank is closed. A bank that is not closed has no finished file.
  EXPECT_EQ(first[12], "LIST_SIG_GAM_ALF_BET_SHIFT     2");
  EXPECT_EQ(first[13], "     1.00000      10.00000       1.00000       0.10000       0.02000       0.00000");
  EXPECT_EQ(first[14], "     1.50000      12.00000       1.50000       0.10000       0.02000       3.00000");
  EXPECT_EQ(first[15], "END");
  ASSERT_EQ(second.size(), 13u + 1u + 1u);
  EXPECT_EQ(second[2], "! ----------------------------------------------------  Bank 2");
  EXPECT_EQ(second[12], "LIST_SIG_GAM_ALF_BET_SHIFT     1");
  EXPECT_EQ(second[14], "END");
}

TEST_F(Listing, TofLookUpFileKeepsAtMostTheRowsTheReaderHoldsAndNeverReplacesARunResolutionFile) {
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(Dir());
  Write_TOF_IRF_Bank_Head(1);
  // There are 101 rows more than the table holds, with d 0.01 apart, so none is dropped for being
  // too close and the capacity alone decides. Simply cutting the list at the capacity would lose
  // the largest d, which the check on the last row would show.
  const int rows = IRF_Table_Capacity + 101;
  for (int i = 0; i < rows; ++i) Write_TOF_IRF_Row(0.5f + 0.01f * static_cast<float>(i), 1, 0, 0.1f, 0.02f, 0);
  Close_TOF_IRF_Bank(1);
  const auto lines = Lines_Of(Read_Text(TOF_IRF_File_Name(1)));
  // The rows kept span the whole d-range: the first and the last are among them.
  ASSERT_EQ(lines.size(), 13u + static_cast<std::size_t>(IRF_Table_Capacity) + 1u);
  EXPECT_EQ(lines[12], quellix::system::Write_Format("(a,i6)", "LIST_SIG_GAM_ALF_BET_SHIFT", IRF_Table_Capacity));
  EXPECT_EQ(lines[13].substr(0, 12), "     0.50000");
  EXPECT_EQ(lines[12 + IRF_Table_Capacity].substr(0, 12),
            quellix::system::Write_Format("(f12.5)", 0.5f + 0.01f * static_cast<float>(rows - 1)));

  // A pattern whose resolution file has the look-up file's name keeps its file.
  PCR.NPATT = 1;
  PCR_Patterns[1].Res = 5;
  Resolution_File(1) = TOF_IRF_File_Name(1);
  // This replaces the table written above by a known text, so any write by the calls below would
  // show.
  std::ofstream(TOF_IRF_File_Name(1)) << "kept\n";
  Write_TOF_IRF_Bank_Head(1);
  Write_TOF_IRF_Row(1.0f, 10.0f, 1.0f, 0.1f, 0.02f, 0.0f);
  Close_TOF_IRF_Bank(1);
  const std::string kept = Read_Text(TOF_IRF_File_Name(1));
  std::filesystem::current_path(cwd);
  EXPECT_EQ(kept, "kept\n");
  // Refusing to write is not silent: the listing on unit 7 names the reason.
  EXPECT_NE(Unit_Text(7).find(" is a resolution file of this run"), std::string::npos);
}

}  // namespace
}  // namespace tarnvale::testing
