// Agreement factors of a pattern against numpy's from the same arrays, their guards and their
// listing records.
#include "cycle/r_factors.h"

#include <gtest/gtest.h>

#include <sstream>

#include "listing_fixture.h"
#include "model/pcr_model.h"

namespace tarnvale {
namespace {

// Fills pattern 1 from a reference section; returns the expected lines "all ..." and "bragg ...".
std::vector<std::vector<double>> Load_Pattern(const testing::Reference_Section& s) {
  // In the section header, field 1 is the name used in messages, field 2 the number of points and
  // field 3 the number of refined parameters.
  const int npts = std::stoi(s.header[2]);
  testing::Make_Listing_Run(1, 200, npts + 5);
  // Num_Refined and NPTS are set after Make_Listing_Run, so the values of the section stand
  // whatever the fixture put there.
  PCR.Num_Refined = std::stoi(s.header[3]);
  PCR_Patterns[1].NPTS = npts;
  auto& pa = Pattern_Arrays;
  for (int i = 1; i <= npts; ++i) {
    // Point lines are counted from 0 and the pattern arrays from 1, so line i - 1 fills point i.
    std::istringstream in(s.lines[i - 1]);
    int mark = 0;
    in >> mark >> pa.Y(i, 1) >> pa.VAR(i, 1) >> pa.YC(i, 1) >> pa.BK(i, 1);
    // The mark is a case number: 0 stores the pair {0, 1}, 1 stores {0, 0} and any other value
    // stores {3, 5}.
    pa.KR(i, 1) = mark == 0 ? Point_Reflections{0, 1} : mark == 1 ? Point_Reflections{0, 0} : Point_Reflections{3, 5};
  }
  std::vector<std::vector<double>> expected;
  // The lines after the npts point lines hold the expected results: a label, which is dropped,
  // then numbers up to the end of the line.
  for (std::size_t k = npts; k < s.lines.size(); ++k) {
    std::istringstream in(s.lines[k]);
    std::string label;
    in >> label;
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    expected.push_back(v);
  }
  return expected;
}

// The expected numbers run N, Rp, Rwp, Rexp, Chi2, cRp, cRwp, cRexp, so got[k] is compared with
// e[k + 1]. The tolerance grows with the value: for 9.73 it is 2e-5 * 10.73, about 2.1e-4, and
// near zero it stays at 2e-5.
void Expect_Factors(const Agreement_Factors& f, const std::vector<double>& e, const std::string& what) {
  EXPECT_EQ(f.N, static_cast<int>(e[0])) << what;
  const float got[] = {f.Rp, f.Rwp, f.Rexp, f.Chi2, f.cRp, f.cRwp, f.cRexp};
  for (int k = 0; k < 7; ++k) EXPECT_NEAR(got[k], e[k + 1], 2e-5 * (1.0 + e[k + 1])) << what << " " << k;
}

TEST(R_Factors, EqualNumpysFromTheSameArrays) {
  const auto sections = testing::Reference_Sections("rfactor");
  // Without this check an empty reference file would skip the loop and the test would pass with
  // nothing compared.
  ASSERT_EQ(sections.size(), 2u);
  for (const auto& s : sections) {
    const auto expected = Load_Pattern(s);
    Calc_Pattern_Statistics(1, PCR, PCR_Patterns, Pattern_Arrays, Pattern_Statistics);
    Expect_Factors(Pattern_Statistics.All[1], expected[0], s.header[1] + " all");
    Expect_Factors(Pattern_Statistics.Bragg[1], expected[1], s.header[1] + " bragg");
    // The ninth number of the "all" line is the Durbin-Watson statistic d, which Expect_Factors
    // leaves out.
    EXPECT_NEAR(Pattern_Statistics.Durbin_Watson[1], expected[0][8], 1e-5) << s.header[1];
    EXPECT_FLOAT_EQ(Pattern_Chi2(1, Pattern_Statistics), Pattern_Statistics.All[1].Chi2);
    // The serial-correlation factor follows from the lag-one correlation 1 - d/2.
    const double rho = 1.0 - expected[0][8] / 2.0;
    // With d = 1, rho is 0.5 and the factor is sqrt(1.5 / 0.5) = 1.732. For d of 2 or more rho is
    // not positive and the factor stays at 1.
    const double scor = rho > 0.0 ? std::sqrt((1.0 + rho) / (1.0 - rho)) : 1.0;
    EXPECT_NEAR(Pattern_SCOR(1), scor, 1e-4);
  }
}

TEST(R_Factors, YcWithItsBackgroundGivesTheSameFactors) {
  const auto s = testing::Reference_Sections("rfactor")[0];
  const auto expected = Load_Pattern(s);
  // The background is added to YC in place, and the final argument true of the next call announces
  // it. The expected numbers are those of the separate background.
  for (int i = 1; i <= PCR_Patterns[1].NPTS; ++i) Pattern_Arrays.YC(i, 1) += Pattern_Arrays.BK(i, 1);
  Calc_Pattern_Statistics(1, PCR, PCR_Patterns, Pattern_Arrays, Pattern_Statistics, true);
  Expect_Factors(Pattern_Statistics.All[1], expected[0], "background in YC");
}

TEST(R_Factors, EmptyAndPerfectPatternsGiveZeroesNotNaN) {
  testing::Make_Listing_Run(1, 50, 50);
  PCR.Num_Refined = 3;
  // No points against three refined parameters makes the difference of the two negative, -3,
  // besides leaving each sum empty.
  PCR_Patterns[1].NPTS = 0;
  Calc_Pattern_Statistics(1, PCR, PCR_Patterns, Pattern_Arrays, Pattern_Statistics);
  const Agreement_Factors& f = Pattern_Statistics.All[1];
  // A NaN compares unequal to everything, so the exact comparison with zero also rejects NaN.
  for (float v : {f.Rp, f.Rwp, f.Rexp, f.cRp, f.cRwp, f.cRexp, f.Chi2, Pattern_Statistics.Durbin_Watson[1]}) {
    EXPECT_EQ(v, 0.0f);
  }
  EXPECT_EQ(Pattern_SCOR(1), 1.0f);
  // A perfect fit on zero variances: no weight, nothing divides by zero.
  PCR_Patterns[1].NPTS = 10;
  for (int i = 1; i <= 10; ++i) {
    Pattern_Arrays.Y(i, 1) = 5.0f;
    Pattern_Arrays.YC(i, 1) = 5.0f;
    Pattern_Arrays.BK(i, 1) = 0.0f;
    Pattern_Arrays.VAR(i, 1) = 0.0f;
  }
  Calc_Pattern_Statistics(1, PCR, PCR_Patterns, Pattern_Arrays, Pattern_Statistics);
  EXPECT_EQ(Pattern_Statistics.All[1].Rp, 0.0f);
  EXPECT_EQ(Pattern_Statistics.All[1].cRp, 0.0f);
  EXPECT_EQ(Pattern_Statistics.All[1].Chi2, 0.0f);
  // Points of zero variance are still counted, although they add no weight.
  EXPECT_EQ(Pattern_Statistics.All[1].N, 10);
}

TEST(R_Factors, ListingGoesToTheFilesTheFlagsSelect) {
  const auto s = testing::Reference_Sections("rfactor")[0];
  Load_Pattern(s);
  Calc_Pattern_Statistics(1, PCR, PCR_Patterns, Pattern_Arrays, Pattern_Statistics);
  // Rpa stays 1 for both blocks. The first block still expects unit 2 to be empty, so Rpa alone
  // does not bring out the records there.
  PCR.Rpa = 1;
  PCR.NCY = 5;
  {
    testing::Unit_Files files;
    // The first flag selects unit 7, and the second, in the next block, units 8 and 2. NCY is
    // printed as MaxCycle.
    List_Cycle_R_Factors(1, true, false, 2, "L.S.", PCR, Pattern_Statistics);
    const std::string out = files.Text(7);
    EXPECT_NE(out.find(" ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:  1"), std::string::npos);
    EXPECT_NE(out.find(" => Cycle:    2  => MaxCycle:    5"), std::string::npos);
    EXPECT_NE(out.find(" => Rp:     7.25  Rwp:    10.27  Rexp:     9.73  Chi2:     1.11  L.S."), std::string::npos);
    EXPECT_NE(out.find(" => cRp:    15.48  cRwp:    16.79  cRexp:    15.92  Chi2:     1.11"), std::string::npos);
    EXPECT_EQ(files.Text(8), "");
    EXPECT_EQ(files.Text(2), "");
  }
  {
    testing::Unit_Files files;
    List_Cycle_R_Factors(1, false, true, 5, "M.L.", PCR, Pattern_Statistics);
    EXPECT_EQ(files.Text(7), "");
    EXPECT_NE(files.Text(8).find("Chi2:     1.11  M.L."), std::string::npos);
    const auto rpa = files.Lines(2);
    ASSERT_EQ(rpa.size(), 3u);
    EXPECT_EQ(rpa[0], "RFAR   1     7.254    10.270     9.732     1.114");
    EXPECT_EQ(rpa[1], "RFAC   1    15.476    16.794    15.915     1.114");
    EXPECT_EQ(rpa[2].substr(0, 8), "SCOR   1");
  }
}

}  // namespace
}  // namespace tarnvale
