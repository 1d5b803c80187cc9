// The profile-points file of a pattern, read back through the control-file side's reader: the
// contributions of the profile-matching phase at each point add up to its calculated profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "profile/peak_shapes.h"
#include "final_fixture.h"
#include "output/final_writers.h"
#include "pcr/profile_points_file.h"
#include "profiles/tof_profiles.h"
#include "base/reflection_code.h"

namespace tarnvale::testing {
namespace {

struct Peak {
  float T, H, Eta, Mult_LP, Corr, FF;
};

class Profile_Points : public Final_Run {
 protected:
  static constexpr int Points = 301;
  // Pattern 1 from 10 to 16 degrees in steps of 0.02; the reflections all belong to phase p, a
  // profile-matching phase with a pseudo-Voigt profile and scale 3; a flat background of 10.
  void Make(int p, const std::vector<Peak>& peaks, int other_phase_reflections = 0) {
    PCR.Nph = std::max(p, 2);
    for (int k = 1; k <= PCR.Nph; ++k) {
      PCR_Phases[k].Jbt = k == p ? 2 : 0;
      PCR_Phases[k].Npr[1] = 5;
    }
    PCR_Patterns[1].Uni = 0;
    PCR_Patterns[1].Thmin = 10.0f;
    PCR_Patterns[1].Step = 0.02f;
    PCR_Patterns[1].Thmax = 16.0f;
    PCR_Patterns[1].NPTS = Points;
    PCR_Patterns[1].Constant_Step = 1;
    PCR_Patterns[1].Spr_File = Dir() + "/points";
    PAR(p, 1, 1) = 3.0f;
    auto& ra = Refl_Arrays;
    auto& pa = Pattern_Arrays;
    const int nref = static_cast<int>(peaks.size());
    int j = 0;
    for (const Peak& pk : peaks) {
      ++j;
      std::int32_t code = 0;
      ASSERT_TRUE(Make_Reflection_Code(1, 0, j, 1, p, code));
      ra.IREFS(j, 1) = code;
      ra.REFS(j, 1, 1) = pk.H;
      ra.REFS(j, 2, 1) = pk.T;
      ra.REFS(j, 3, 1) = pk.Mult_LP;
      ra.GAM(j, 1) = pk.Eta;
      ra.CORR(j, 1) = pk.Corr;
      ra.FF(j, 1) = pk.FF;
    }
    // Reflections of another phase after them, at the same places.
    const int other = p == 1 ? 2 : 1;
    for (int q = 1; q <= other_phase_reflections; ++q) {
      std::int32_t code = 0;
      ASSERT_TRUE(Make_Reflection_Code(2, 0, q, 1, other, code));
      ra.IREFS(nref + q, 1) = code;
      ra.REFS(nref + q, 1, 1) = 0.1f;
      ra.REFS(nref + q, 2, 1) = peaks[q - 1].T + 0.004f;
      ra.REFS(nref + q, 3, 1) = 1.0f;
      ra.CORR(nref + q, 1) = 1.0f;
      ra.FF(nref + q, 1) = 1.0f;
    }
    PCR.Phase_Pattern_Count[1][p] = nref;
    PCR.Phase_Pattern_Count[1][other] = other_phase_reflections;
    const int total = nref + other_phase_reflections;
    // One list for all phases, in order of position, as the cycles keep it.
    struct Entry {
      std::int32_t code;
      float h, t, m, eta, corr, ff;
    };
    std::vector<Entry> all;
    for (int r = 1; r <= total; ++r)
      all.push_back({ra.IREFS(r, 1), ra.REFS(r, 1, 1), ra.REFS(r, 2, 1), ra.REFS(r, 3, 1), ra.GAM(r, 1), ra.CORR(r, 1),
                     ra.FF(r, 1)});
    std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.t < b.t; });
    for (int r = 1; r <= total; ++r) {
      const Entry& e = all[r - 1];
      ra.IREFS(r, 1) = e.code;
      ra.REFS(r, 1, 1) = e.h;
      ra.REFS(r, 2, 1) = e.t;
      ra.REFS(r, 3, 1) = e.m;
      ra.GAM(r, 1) = e.eta;
      ra.CORR(r, 1) = e.corr;
      ra.FF(r, 1) = e.ff;
    }
    for (int i = 1; i <= Points; ++i) {
      const float x = 10.0f + 0.02f * static_cast<float>(i - 1);
      pa.TXV(i, 1) = x;
      pa.BK(i, 1) = 10.0f;
      pa.VAR(i, 1) = 4.0f;
      int first = 0, last = 0;
      float yc = 0.0f;
      for (int r = 1; r <= total; ++r) {
        const float H = ra.REFS(r, 1, 1), t = ra.REFS(r, 2, 1);
        if (std::fabs(x - t) > 8.0f * H) continue;
        if (first == 0) first = r;
        last = r;
        if (Decode_Reflection_Code(ra.IREFS(r, 1)).phase != p) continue;
        const Peak pk{t, H, ra.GAM(r, 1), ra.REFS(r, 3, 1), ra.CORR(r, 1), ra.FF(r, 1)};
        // Unit-area pseudo-Voigt of FWHM H.
        const float u = (x - t) / H;
        const float pv = pk.Eta * 0.63661975f / (H * (1.0f + 4.0f * u * u)) +
                         (1.0f - pk.Eta) * 0.93943727f / H * std::exp(-2.7725887f * u * u);
        yc += 3.0f * pk.FF * pk.Mult_LP * pk.Corr * pv;
      }
      pa.KR(i, 1) = {first, last};
      pa.YC(i, 1) = yc;
      pa.Y(i, 1) = yc + 10.0f + 1.0f;
    }
  }
};

TEST_F(Profile_Points, ContributionsAddUpToTheCalculatedProfileForPhasesBelowAndAbove8) {
  const std::vector<Peak> peaks = {{11.0f, 0.10f, 0.3f, 12.0f, 1.1f, 50.0f},
                                   {11.005f, 0.12f, 0.5f, 6.0f, 0.9f, 80.0f},
                                   {13.0f, 0.15f, 0.2f, 24.0f, 1.0f, 20.0f},
                                   {15.5f, 0.20f, 0.6f, 8.0f, 1.0f, 35.0f}};
  for (int p : {1, 9}) {
    SCOPED_TRACE(p);
    Make(p, peaks);
    Write_Profile_Blocks_SPR(1, Points);
    ASSERT_EQ(Read_Profile_Points_File(1), Step_Status::Done);
    // Three distinct points (two peaks share a point), the last one not described.
    ASSERT_EQ(Spr_Data.Npoints, 2);
    const auto lines = Lines_Of(File("points.spr"));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "! Npoi  Neff x-unit");
    EXPECT_EQ(lines[1].substr(0, 12), "     2     3");
    for (int k = 1; k <= Spr_Data.Npoints; ++k) {
      const Spr_Point_Type& pt = Spr_Data.Points[k];
      const int i = static_cast<int>(std::lround((pt.X_Pos - 10.0f) / 0.02f)) + 1;
      EXPECT_NEAR(pt.Backg, 10.0f, 1e-3f);
      EXPECT_NEAR(pt.Ycal, 1.0f + Pattern_Arrays.YC(i, 1), 2e-3f);  // the net observed value
      float s = 0.0f;
      const int first = k == 1 ? 1 : 3;  // phase-local numbers of the first contribution
      for (int c = 1; c <= pt.N_Contrib; ++c) s += 3.0f * pt.Contrib[c] * Refl_Arrays.FF(first + c - 1, 1);
      EXPECT_NEAR(s, Pattern_Arrays.YC(i, 1), 2e-3f * Pattern_Arrays.YC(i, 1) + 0.01f) << k;
      EXPECT_NEAR(pt.Yobs, Pattern_Arrays.YC(i, 1), 1e-3f * Pattern_Arrays.YC(i, 1) + 0.002f) << k;
    }
    EXPECT_EQ(Spr_Data.Points[1].N_Contrib, 2);
    EXPECT_EQ(Spr_Data.Points[2].N_Contrib, 1);
  }
}

// A profile of counts in the millions and one of intensities of 1e-5: the variance, the net
// observed value and the background of each point read back to a millionth of themselves, where
// F12.3 wrote a variance of 4e8 as asterisks (the reading stopped) and one of 4e-10 as 0.000.
TEST_F(Profile_Points, PointsOfLargeAndSmallIntensitiesReadBackToAMillionthOfThemselves) {
  const std::vector<Peak> peaks = {{11.0f, 0.10f, 0.3f, 12.0f, 1.1f, 50.0f}, {13.0f, 0.15f, 0.2f, 24.0f, 1.0f, 20.0f}};
  for (const float factor : {1.0e4f, 1.0e-5f}) {
    SCOPED_TRACE(factor);
    Make(1, peaks);
    auto& pa = Pattern_Arrays;
    for (int i = 1; i <= Points; ++i) {
      pa.Y(i, 1) *= factor;
      pa.YC(i, 1) *= factor;
      pa.BK(i, 1) *= factor;
      pa.VAR(i, 1) *= factor * factor;
    }
    Write_Profile_Blocks_SPR(1, Points);
    const std::string text = File("points.spr");
    EXPECT_EQ(text.find('*'), std::string::npos) << text;
    ASSERT_EQ(Read_Profile_Points_File(1), Step_Status::Done) << text;
    ASSERT_GE(Spr_Data.Npoints, 1);
    for (int k = 1; k <= Spr_Data.Npoints; ++k) {
      const Spr_Point_Type& pt = Spr_Data.Points[k];
      const int i = static_cast<int>(std::lround((pt.X_Pos - 10.0f) / 0.02f)) + 1;
      const float net = pa.Y(i, 1) - pa.BK(i, 1);
      EXPECT_NEAR(pt.Backg, pa.BK(i, 1), 1e-6f * pa.BK(i, 1)) << text;
      EXPECT_NEAR(pt.Sigma2, pa.VAR(i, 1), 1e-6f * pa.VAR(i, 1)) << text;
      EXPECT_NEAR(pt.Ycal, net, 1e-6f * net) << text;
    }
  }
}

TEST_F(Profile_Points, RangesArePhaseLocalAndPositionsAreTheReflectionsOwn) {
  // Reflections of the profile-matching phase 2 come after those of phase 1 in the list.
  const std::vector<Peak> peaks = {{11.0f, 0.10f, 0.3f, 12.0f, 1.0f, 50.0f},
                                   {12.0f, 0.10f, 0.3f, 12.0f, 1.0f, 50.0f},
                                   {14.0f, 0.10f, 0.3f, 12.0f, 1.0f, 50.0f}};
  Make(1, peaks, 3);
  // Phase 2, after phase 1 in the list, is the profile-matching one.
  PCR_Phases[1].Jbt = 0;
  PCR_Phases[2].Jbt = 2;
  PAR(2, 1, 1) = 3.0f;
  // A point none of the phase's reflections reaches: the first described point loses its range.
  const int i11 = 51;
  ASSERT_EQ(Pattern_Arrays.KR(i11, 1).First, 1);
  Pattern_Arrays.KR(i11, 1) = {1, 1};
  Write_Profile_Blocks_SPR(1, Points);
  const auto lines = Lines_Of(File("points.spr"));
  ASSERT_GE(lines.size(), 7u);
  // Point 1 (11 degrees): an empty range at the start; point 2 (12 degrees): reflection 2 of the
  // phase, entry 4 of the pattern's list (entry 2 lies at 11.004), whose position is written.
  EXPECT_EQ(lines[4].substr(0, 24), "     1    51     1     0");
  EXPECT_EQ(lines[5].substr(0, 24), "     2   101     2     2");
  EXPECT_EQ(lines[5].substr(lines[5].size() - 24), "      12.004      12.004");
  ASSERT_EQ(Read_Profile_Points_File(1), Step_Status::Done);
  EXPECT_EQ(Spr_Data.Points[1].N_Contrib, 0);
  EXPECT_EQ(Spr_Data.Points[2].N_Contrib, 1);
}

TEST_F(Profile_Points, TimeOfFlightContributionsAndColumns) {
  // Pattern 1 in time of flight from 5000 to 6500 in steps of 5; phase 1 profile-matching with
  // back-to-back exponentials (profile 9): two reflections whose positions take the zero (3) and
  // Dtt2 (0.5) terms.
  PCR.Nph = 1;
  PCR_Phases[1].Jbt = 2;
  PCR_Phases[1].Npr[1] = 9;
  PAR(1, 1, 1) = 2.0f;
  auto& pat = PCR_Patterns[1];
  pat.Uni = 1;
  pat.Thmin = 5000.0f;
  pat.Step = 5.0f;
  pat.Thmax = 6500.0f;
  pat.Constant_Step = 1;
  pat.GLB[1] = 3.0f;
  pat.GLB[3] = 0.5f;
  pat.Dtt2_Total = 0.5f;  // as the reader makes it without a resolution file
  pat.Spr_File = Dir() + "/tof";
  auto& ra = Refl_Arrays;
  auto& pa = Pattern_Arrays;
  const float t[2] = {5500.0f, 6200.0f}, d[2] = {1.2f, 1.0f};
  for (int j = 1; j <= 2; ++j) {
    std::int32_t code = 0;
    ASSERT_TRUE(Make_Reflection_Code(1, 1, j, 1, 1, code));
    ra.IREFS(j, 1) = code;
    ra.REFS(j, 1, 1) = 20.0f;
    ra.REFS(j, 2, 1) = t[j - 1];
    ra.REFS(j, 3, 1) = 2.0f;
    ra.REFS(j, 4, 1) = d[j - 1];
    ra.REFS(j, 5, 1) = 0.1f;
    ra.REFS(j, 6, 1) = 0.05f;
    ra.GAM(j, 1) = 0.3f;
    ra.HALFL(j, 1) = 0.0f;
    ra.CORR(j, 1) = 1.1f;
    ra.FF(j, 1) = 30.0f;
  }
  PCR.Phase_Pattern_Count[1][1] = 2;
  // Three points: the two reflections and one more, far from both, that ends the list.
  for (int i = 1; i <= Points; ++i) {
    const float x = 5000.0f + 5.0f * static_cast<float>(i - 1);
    pa.TXV(i, 1) = x;
    pa.BK(i, 1) = 5.0f;
    pa.Y(i, 1) = 20.0f;
    pa.YC(i, 1) = 7.0f;
    pa.VAR(i, 1) = 20.0f;
    int first = 0, last = 0;
    for (int j = 1; j <= 2; ++j)
      if (std::fabs(x - t[j - 1]) < 400.0f) {
        if (first == 0) first = j;
        last = j;
      }
    pa.KR(i, 1) = {first, last};
  }
  const auto omega = [&](int j, float x) {
    const float delta = x - 3.0f - t[j - 1] - 0.5f * d[j - 1] * d[j - 1];
    quellix::profiles::TOF_Lorentzian_Component = false;
    float v = 0.0f;
    quellix::profiles::Calc_BackToBack_PV_Profile(delta, 0.1f, 0.05f, 20.0f, 0.3f, v);
    return v * 1.1f * 2.0f;
  };
  // The third selected point comes from a reflection of phase 1 beyond the second.
  std::int32_t code = 0;
  ASSERT_TRUE(Make_Reflection_Code(1, 1, 3, 1, 1, code));
  ra.IREFS(3, 1) = code;
  ra.REFS(3, 2, 1) = 6400.0f;
  ra.REFS(3, 4, 1) = 0.9f;
  PCR.Phase_Pattern_Count[1][1] = 3;
  for (int nph : {1, 2}) {
    SCOPED_TRACE(nph);
    PCR.Nph = nph;
    Write_Profile_Blocks_SPR(1, Points);
    const auto lines = Lines_Of(File("tof.spr"));
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[1], "     2     2     1");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 30), "   TOF        TOF1        TOF2");
    ASSERT_EQ(Read_Profile_Points_File(1), Step_Status::Done);
    ASSERT_EQ(Spr_Data.Npoints, 2);
    for (int k = 1; k <= 2; ++k) {
      const Spr_Point_Type& p = Spr_Data.Points[k];
      ASSERT_EQ(p.N_Contrib, 1);
      const float b = omega(k, p.X_Pos);
      EXPECT_GT(b, 1.0e-3f);
      EXPECT_NEAR(p.Contrib[1], b, 6e-5f);
      if (nph == 1) {
        EXPECT_NEAR(p.Yobs, 15.0f, 1e-3f);  // net observed
        EXPECT_NEAR(p.Ycal, 7.0f, 1e-3f);   // calculated
      } else {
        EXPECT_NEAR(p.Yobs, 2.0f * b * 30.0f, 2e-3f);  // the phase's sum
        EXPECT_NEAR(p.Ycal, 15.0f, 1e-3f);
      }
    }
  }
}

TEST_F(Profile_Points, FewPointsNoPhaseEnergyDataAndNamesWithADot) {
  // One selected point: no point described, and nothing read before the list.
  Make(1, {{11.0f, 0.10f, 0.3f, 12.0f, 1.0f, 50.0f}});
  PCR_Patterns[1].Spr_File = Dir() + "/points.dat";
  Write_Profile_Blocks_SPR(1, Points);
  auto lines = Lines_Of(File("points.dat"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "     0     0     0");
  // No profile-matching phase.
  PCR_Phases[1].Jbt = 0;
  Write_Profile_Blocks_SPR(1, Points);
  lines = Lines_Of(File("points.dat"));
  EXPECT_EQ(lines[1], "     0     0     0");
  // An energy pattern: the two first records only.
  PCR_Phases[1].Jbt = 2;
  PCR_Patterns[1].Uni = 2;
  Write_Profile_Blocks_SPR(1, Points);
  lines = Lines_Of(File("points.dat"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "     0     0     2");
}

}  // namespace
}  // namespace tarnvale::testing
