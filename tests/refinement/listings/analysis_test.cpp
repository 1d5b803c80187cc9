// The analysis of a refinement: phase fractions and weighted factors, reproducible expected
// R-factors, the effective number of reflections, parameters used in several places, the
// verdict, guarded divisions and full phase numbers in the results file.
#include "output/analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "listing_fixture.h"
#include "cycle/r_factors.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "base/setup_state.h"

namespace tarnvale {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Pattern 1 of 200 points (2theta 10..29.9), `phases` phases of five well separated reflections.
void Analysis_Pattern(int phases) {
  testing::Make_Listing_Run(1, 200, 250, 40);
  PCR.Nph = phases;
  PCR.Num_Refined = 4;
  PCR.Rpa = 1;
  auto& pat = PCR_Patterns[1];
  pat.NPTS = 200;
  pat.Job = 0;
  pat.Thmin = 10.0f;
  pat.Step = 0.1f;
  pat.Lambda1 = pat.Lambda2 = 1.5406f;
  for (int i = 1; i <= 200; ++i) {
    Pattern_Arrays.TXV(i, 1) = 10.0f + 0.1f * (i - 1);
    Pattern_Arrays.Y(i, 1) = 100.0f + 5.0f * std::sin(0.2f * i);
    Pattern_Arrays.YC(i, 1) = 100.0f;
    Pattern_Arrays.VAR(i, 1) = Pattern_Arrays.Y(i, 1);
    Pattern_Arrays.BK(i, 1) = 50.0f;
  }
  int j = 0;
  for (int p = 1; p <= phases; ++p) {
    auto& ph = PCR_Phases[p];
    ph.Contrib[1] = 1;
    ph.Magnetic.Nsym = 4;
    PCR.Phase_Pattern_Count[1][p] = 5;
    for (int r = 1; r <= 5; ++r) {
      ++j;
      std::int32_t code = 0;
      Make_Reflection_Code(r, 0, 0, 1, p, code);
      Refl_Arrays.IREFS(j, 1) = code;
      Refl_Arrays.REFS(j, 1, 1) = 0.2f;
      Refl_Arrays.REFS(j, 2, 1) = 11.0f + 3.0f * r + 0.3f * p;
      Refl_Arrays.REFS(j, 4, 1) = 2.0f;
    }
  }
  // Every point sees the reflection that lies on it and its neighbour.
  for (int i = 1; i <= 200; ++i) {
    const int k = std::clamp((i - 1) / 10 + 1, 1, j);
    Pattern_Arrays.KR(i, 1) = {k, std::min(k + 1, j)};
  }
  auto& s = Pattern_Statistics.All[1];
  s = {};
  s.N = 200;
  s.SumYobs = 20000.0;
  s.SumYnet = 10000.0;
  s.Residual = 600.0;
  s.Rp = 4.0f;
  s.cRp = 8.0f;
  s.Chi2 = 3.0f;
}

TEST(Analysis, FractionsFactorsAndARepeatableExpectedRp) {
  Analysis_Pattern(2);
  Phase_Values16 chi{}, rb{}, rf{}, sum{};
  sum[1] = 300.0f;
  sum[2] = 100.0f;
  rb[1] = 4.0f;
  rb[2] = 2.0f;
  rf[1] = 3.0f;
  rf[2] = 1.0f;
  std::string first;
  for (int pass = 0; pass < 2; ++pass) {
    Phase_Values16 s = sum;
    testing::Unit_Files files;
    Analyse_Refinement(1, 2, 4, chi, rb, rf, s);
    EXPECT_FLOAT_EQ(s[1], 0.75f);
    EXPECT_FLOAT_EQ(s[2], 0.25f);
    const std::string out = files.Text(8);
    EXPECT_TRUE(Contains(out, "       -    ANALYSIS OF THE REFINEMENT FOR PATTERN #  1   -"));
    EXPECT_TRUE(Contains(out, "  Weighted Average Bragg R-factor:     3.50"));
    EXPECT_TRUE(Contains(out, "  Weighted Average      RF-factor:     2.50"));
    EXPECT_TRUE(Contains(out, " => Total number of \"independent\" reflections:     10"));
    // chi2 exactly 3 with RBw below 5: the refinement could still be improved.
    EXPECT_TRUE(Contains(out, " => Your refinement could still be improved!")) << out;
    const std::size_t at = out.find("  Expected Rp");
    if (pass == 0) {
      first = out.substr(at, 120);
    } else {
      EXPECT_EQ(out.substr(at, 120), first);  // the analysis's own generator, seeded alike
    }
    EXPECT_FALSE(Contains(out, "NaN"));
    EXPECT_FALSE(Contains(out, "Infinity"));
  }
}

TEST(Analysis, ParametersOfDistinctKindsRaiseTheWarningLevel) {
  Analysis_Pattern(1);
  // Parameter 2 carries a global slot and an atom slot: two places of distinct kinds.
  PCR_Patterns[1].GLB_Aux[1] = 2.0f;
  PCR_Phases[1].Nat = 1;
  PCR_Atoms[1].Atom_Aux = {};
  PCR_Atoms[1].Atom_Aux[1] = 2.0f;
  PAR_Aux(1, 1, 1) = 3.0f;
  Phase_Values16 chi{}, rb{}, rf{}, sum{};
  sum[1] = 1.0f;
  testing::Unit_Files files;
  Analyse_Refinement(1, 1, 4, chi, rb, rf, sum);
  const std::string out = files.Text(8);
  EXPECT_TRUE(Contains(out, "  -> The parameter:    2 appears   2 times"));
  EXPECT_TRUE(Contains(out, " => WARNING!!!  Parameter:    2 -> correlation of distinct kind"));
  EXPECT_TRUE(Contains(out, " => Please, check carefully what are you doing!"));
  EXPECT_FALSE(Contains(out, " => Your refinement could still be improved!"));
  EXPECT_TRUE(Contains(files.Text(2), "REFP     1    1    0"));
}

TEST(Analysis, EmptyPatternPrintsZeroesAndFullPhaseNumbers) {
  Analysis_Pattern(12);
  PCR_Patterns[1].NPTS = 0;
  for (int p = 1; p <= 12; ++p) PCR.Phase_Pattern_Count[1][p] = 0;
  auto& s = Pattern_Statistics.All[1];
  s = {};
  Phase_Values16 chi{}, rb{}, rf{}, sum{};
  testing::Unit_Files files;
  Analyse_Refinement(1, 12, 4, chi, rb, rf, sum);
  const std::string out = files.Text(8);
  EXPECT_FALSE(Contains(out, "NaN"));
  EXPECT_FALSE(Contains(out, "Infinity"));
  EXPECT_TRUE(Contains(out, "  Expected Rp (background uncorrected):     0.00 Observed->     0.00"));
  EXPECT_TRUE(Contains(out, "    The average FWHM is:   0.0000  Fwhm(av)/step =   0.0000"));
  EXPECT_TRUE(Contains(files.Text(2), "SCOR12  "));
}

// Delta, the expected step between neighbouring reflections at the sharpest one, comes from the
// cell volume that the set-up and the cycles keep for each phase in the pattern.
TEST(Analysis, DeltaOfEachPhaseFollowsItsCellVolumeInThePattern) {
  Analysis_Pattern(2);
  Setup_State.PH_VOL[1][1][1] = 100.0f;
  Setup_State.PH_VOL[2][1][1] = 400.0f;
  Phase_Values16 chi{}, rb{}, rf{}, sum{};
  sum[1] = sum[2] = 1.0f;
  testing::Unit_Files files;
  Analyse_Refinement(1, 2, 4, chi, rb, rf, sum);
  const std::string out = files.Text(8);
  const std::size_t head = out.find("     Phase  2Theta/TOF  FWHM     Q       DQ      Delta   Dd/d(%)");
  ASSERT_NE(head, std::string::npos) << out;
  std::istringstream rows(out.substr(head));
  std::string line;
  std::getline(rows, line);
  const float volumes[] = {100.0f, 400.0f};
  for (int p = 1; p <= 2; ++p) {
    do std::getline(rows, line);
    while (line.find_first_not_of(' ') == std::string::npos && rows);
    std::istringstream row(line);
    int phase = 0;
    double pos = 0.0, fwhm = 0.0, q = 0.0, dq = 0.0, delta = 0.0;
    row >> phase >> pos >> fwhm >> q >> dq >> delta;
    ASSERT_EQ(phase, p) << line;
    ASSERT_GT(q, 0.0) << line;
    EXPECT_NEAR(delta, 19.739208 * 4 / (volumes[p - 1] * q * q), 2e-4) << line;
  }
}

}  // namespace
}  // namespace tarnvale
