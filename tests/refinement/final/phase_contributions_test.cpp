// The phase-contribution file: the peak sum of one phase, one file per phase.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "final_fixture.h"
#include "output/phase_contributions.h"
#include "base/reflection_code.h"

namespace tarnvale::testing {
namespace {

using Contributions = Final_Run;

// Two phases with one reflection each at 30 and 31 degrees on a variable-step 2theta pattern.
void Two_Phase_Pattern(int ipr) {
  PCR.Nph = 2;
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Uni = 0;
  pat.Constant_Step = 0;
  // The output choice under test: with 2 the file holds the peaks alone, with 3 the background is
  // added.
  pat.Ipr = ipr;
  pat.Wdt = 8.0f;
  // 281 points in steps of 0.01 run from 29.1 to 31.9 degrees and so cover both peaks.
  pat.NPTS = 281;
  auto& R = Refl_Arrays;
  for (int j = 1; j <= 2; ++j) {
    std::int32_t code = 0;
    Make_Reflection_Code(j, 0, 0, 1, j, code);
    R.IREFS(j, 1) = code;
    R.REFS(j, 1, 1) = 0.2f;
    R.REFS(j, 2, 1) = 29.0f + j;
    R.REFS(j, 3, 1) = 10.0f;
    R.FF(j, 1) = 5.0f;
    R.CORR(j, 1) = 1.0f;
    PCR_Phases[j].Npr[1] = 5;  // pseudo-Voigt, eta 0: a Gaussian
    PCR_Phases[j].PAR(1, 1) = 2.0f;
    for (int slot : {15, 16, 17}) PCR_Phases[j].PAR(slot, 1) = 0.0f;
    PCR_Phases[j].Phase_Name = j == 1 ? "First" : "Second";
  }
  for (int i = 1; i <= pat.NPTS; ++i) {
    Pattern_Arrays.TXV(i, 1) = 29.1f + 0.01f * (i - 1);
    Pattern_Arrays.BK(i, 1) = 7.0f;
    // First and last reflection reaching the point. Up to point 270 the range spans both phases,
    // so the writer has to pick those of its own phase; {0, 0} means none.
    Pattern_Arrays.KR(i, 1) = i > 270 ? Point_Reflections{0, 0} : Point_Reflections{1, 2};
  }
}

std::vector<std::pair<float, float>> Columns(const std::string& text) {
  std::vector<std::pair<float, float>> v;
  const auto lines = Lines_Of(text);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    float x = 0, y = 0;
    in >> x >> y;
    v.emplace_back(x, y);
  }
  return v;
}

TEST_F(Contributions, EachPhaseHasItsOwnFileWithItsIntegratedIntensity) {
  Two_Phase_Pattern(2);
  Write_Phase_Contributions(1, 1, 0);
  Write_Phase_Contributions(1, 2, 0);
  const std::string first = File("run1.sub"), second = File("run2.sub");
  EXPECT_EQ(Lines_Of(first)[0], "! Phase No.:   1 First                         ");
  EXPECT_EQ(Lines_Of(second)[0], "! Phase No.:   2 Second                        ");
  // Scale 2 x factor 10 x F^2 5 = 100 under each peak, each in its own file.
  for (const auto& [text, centre] : {std::pair{first, 30.0f}, std::pair{second, 31.0f}}) {
    const auto v = Columns(text);
    ASSERT_EQ(v.size(), 281u);
    double area = 0.0, other = 0.0;
    for (const auto& [x, y] : v) {
      // The peaks are 1 degree apart, so windows of 0.45 to each side do not overlap. A peak of
      // the other phase would add about 100 to other. The factor 0.01 is the step.
      if (std::fabs(x - centre) < 0.45f) area += y * 0.01;
      else other += y * 0.01;
    }
    EXPECT_NEAR(area, 100.0, 1.0);
    EXPECT_NEAR(other, 0.0, 0.5);
  }
}

TEST_F(Contributions, PointsWithoutReflectionsGetTheBackgroundOnly) {
  Two_Phase_Pattern(3);
  Write_Phase_Contributions(1, 1, 0);
  const auto v = Columns(File("run1.sub"));
  ASSERT_EQ(v.size(), 281u);
  // Index 275 is point 276, beyond the last point with reflections. Index 90 is point 91 at 30.0
  // degrees, the centre of the first peak.
  EXPECT_FLOAT_EQ(v[275].second, 7.0f);
  EXPECT_GT(v[90].second, 7.0f);
}

}  // namespace
}  // namespace tarnvale::testing
