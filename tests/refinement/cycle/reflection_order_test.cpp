// Reflection windows of the points: the reflections that reach each point, excluded regions,
// the overlap limit counted on the true windows, and the stops of the ordering and of the
// backgrounds that cannot be evaluated.
#include <gtest/gtest.h>

#include <utility>

#include "../setup/setup_fixture.h"
#include "cw_cycle_fixture.h"
#include "cycle/reflection_order.h"

namespace tarnvale {
namespace {

// Points covered by reflection k: its window of Wdt FWHM on each side of the peak; also where
// windows lie inside others, in either order of their numbers, and where the reflections are
// not in the order of their positions.
TEST(Order_Reflections, EachPointHoldsTheFirstAndLastReflectionReachingIt) {
  enum Variant { As_Made, Every_Other_Wider, Every_Third_Narrower_Reversed };
  for (Variant v : {As_Made, Every_Other_Wider, Every_Third_Narrower_Reversed}) {
    testing::Make_CW_Run(5);
    PCR_Patterns[1].Nex = 1;
    PCR_Patterns[1].Excl_Low[1] = 50.0f;
    PCR_Patterns[1].Excl_High[1] = 52.0f;
    const int nr = PCR.Phase_Pattern_Count[1][1];
    if (v == Every_Other_Wider)
      for (int k = 2; k <= nr; k += 2) Refl_Arrays.REFS(k, 1, 1) *= 8.0f;
    if (v == Every_Third_Narrower_Reversed) {
      for (int k = 1; k <= nr / 2; ++k) std::swap(Refl_Arrays.REFS(k, 2, 1), Refl_Arrays.REFS(nr + 1 - k, 2, 1));
      for (int k = 1; k <= nr; ++k) Refl_Arrays.REFS(k, 1, 1) *= k % 3 == 0 ? 0.2f : 3.0f;
    }
    Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                      PCR_Patterns[1].NPTS);
    const PCR_Pattern_Type& pat = PCR_Patterns[1];
    bool forced = false;
    for (int i = 1; i <= pat.NPTS; ++i) {
      const float x = Pattern_Arrays.TXV(i, 1);
      const Point_Reflections e = Pattern_Arrays.KR(i, 1);
      if (i >= 1751 && i <= 1851) {  // 50 .. 52 degrees
        EXPECT_TRUE(Point_Skipped(e)) << x;
        continue;
      }
      int first = 0, last = 0;
      for (int k = 1; k <= nr; ++k) {
        // The window's ends go to their nearest points.
        const float w = Refl_Arrays.REFS(k, 1, 1) * pat.Wdt, t = Refl_Arrays.REFS(k, 2, 1);
        const int lo = static_cast<int>((t - w - pat.Thmin) / pat.Step + 1.5f);
        const int hi = static_cast<int>((t + w - pat.Thmin) / pat.Step + 1.5f);
        if (i >= lo && i <= hi) {
          if (first == 0) first = k;
          last = k;
        }
      }
      if (e.First == 1 && first > 1 && !forced) {
        forced = true;  // the first point that reflection 1 does not reach starts from reflection 1
        first = 1;
      }
      EXPECT_EQ(e.Last, last) << "variant " << v << ", " << x << " i " << i;
      EXPECT_EQ(e.First, first) << "variant " << v << ", " << x;
    }
  }
}

// The first reflection forced on a point does not count as overlap: with a ring of exactly the
// reflections that truly cover a point the ordering passes, though the forced point then spans
// more; one slot less stops the run.
TEST(Order_Reflections, ForcedFirstReflectionIsNoOverlap) {
  testing::Make_CW_Run(5);
  // The points start at 38 degrees: the reflections below lie before the first point.
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Thmin = 38.0f;
  pat.NPTS = 2851;
  pat.Thmax = pat.Thmin + pat.Step * static_cast<float>(pat.NPTS - 1);
  for (int i = 1; i <= pat.NPTS; ++i) Pattern_Arrays.TXV(i, 1) = pat.Thmin + pat.Step * static_cast<float>(i - 1);
  Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                    pat.NPTS);
  int widest = 0, forced_span = 0;
  bool forced_seen = false;
  for (int i = 1; i <= pat.NPTS; ++i) {
    const Point_Reflections e = Pattern_Arrays.KR(i, 1);
    if (e.First == 0 || Point_Skipped(e)) continue;
    const bool forced = !forced_seen;  // the first point reached, whose first reflection is above 1
    if (forced) {
      EXPECT_EQ(e.First, 1);
      forced_seen = true;
      forced_span = e.Last;
      continue;
    }
    widest = std::max(widest, e.Last - e.First + 1);
  }
  ASSERT_TRUE(forced_seen);
  ASSERT_GT(forced_span, widest);
  Run_Dimensions.MaxOVERL = widest;
  Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                    PCR_Patterns[1].NPTS);  // returns
  testing::Boxes_To_Stderr();
  if (widest > 1) {
    Run_Dimensions.MaxOVERL = widest - 1;
    // The ordering marks the points on the sweep's threads: the child starts afresh, so that the
    // leak check at its exit can see their storage.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays,
                                  Run_Dimensions, 1, PCR_Patterns[1].NPTS),
                ::testing::ExitedWithCode(1), "Excessive peak overlap");
  }
  Run_Dimensions.MaxOVERL = 200;
}

TEST(Order_Reflections, PatternWithoutReflectionsStops) {
  testing::Make_CW_Run(5);
  PCR_Patterns[1].Nex = 1;
  PCR_Patterns[1].Excl_Low[1] = 0.0f;
  PCR_Patterns[1].Excl_High[1] = 200.0f;
  testing::Boxes_To_Stderr();
  EXPECT_EXIT(Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays,
                                Run_Dimensions, 1, PCR_Patterns[1].NPTS),
              ::testing::ExitedWithCode(1), "NO REFLECTIONS FOUND -> Check your input data");
}

TEST(Cycle_Background, PolynomialWithoutOriginIsRefused) {
  testing::Make_CW_Run(5);
  PCR_Patterns[1].Bkpos = 0.0f;
  testing::Boxes_To_Stderr();
  EXPECT_EXIT(Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1),
              ::testing::ExitedWithCode(1), "non-zero origin Bkpos");
}

TEST(Cycle_Background, ChebyshevOverAnEmptyRangeIsRefused) {
  testing::Make_CW_Run(5);
  PCR_Patterns[1].Nba = 5;
  PCR_Patterns[1].Nba_Sign = -1;
  PCR_Patterns[1].Thmax = PCR_Patterns[1].Thmin;
  testing::Boxes_To_Stderr();
  EXPECT_EXIT(Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1),
              ::testing::ExitedWithCode(1), "Thmax above Thmin");
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

// The merged reflection list (Ls3) and the point list (Ls2 1) in the listing.
TEST(Order_Reflections, ListsTheMergedReflectionsAndThePoints) {
  testing::Run_Files files;
  testing::Make_CW_Run(5);
  PCR_Patterns[1].Ls3 = 1;
  PCR_Patterns[1].Ls2 = 1;
  Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                    PCR_Patterns[1].NPTS);
  const std::string out = files.Text(7);
  EXPECT_NE(out.find(" No.  Code    H   K   L  Phase      Hw           2THETA/TOF   \n"), std::string::npos)
      << out.substr(0, 400);
  EXPECT_NE(out.find(" Pattern from    15.0000 to   95.0000 in steps of   0.0200   2theta  \n"), std::string::npos)
      << out.substr(0, 2000);
  EXPECT_NE(out.find("     2theta         Ytotal         Backg         Ynet      Variance  K11  K21\n"),
            std::string::npos);
  // One line per reflection and per point.
  std::size_t lines = 0;
  for (char c : out) lines += c == '\n';
  EXPECT_GE(lines, static_cast<std::size_t>(PCR.Phase_Pattern_Count[1][1] + PCR_Patterns[1].NPTS + 3));
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

// The points a reflection covers: the lowest and highest point whose last reflection is k (the
// last reflection of the list has no later one to hide it).
std::pair<int, int> Points_Of_Last_Reflection(int k) {
  int lo = 0, hi = 0;
  for (int i = 1; i <= PCR_Patterns[1].NPTS; ++i) {
    if (Pattern_Arrays.KR(i, 1).Last != k) continue;
    if (lo == 0) lo = i;
    hi = i;
  }
  return {lo, hi};
}

// The window is centred where the profile sum puts the peak: the SyCos term goes with cos 2theta
// under the Debye-Scherrer flag and with cos theta otherwise.
TEST(Order_Reflections, WindowsAreCentredWhereTheProfilePutsThePeak) {
  for (const bool debye_scherrer : {false, true}) {
    SCOPED_TRACE(debye_scherrer ? "Debye-Scherrer" : "Bragg-Brentano");
    testing::Make_CW_Run(5);
    PCR_Pattern_Type& pat = PCR_Patterns[1];
    pat.Debye_Scherrer = debye_scherrer;
    pat.GLB[2] = 0.5f;  // SyCos
    Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                      pat.NPTS);
    const int nr = PCR.Phase_Pattern_Count[1][1];
    ASSERT_GT(nr, 1);
    const float tk = Refl_Arrays.REFS(nr, 2, 1);
    const float c = debye_scherrer ? std::cos(tk / 57.29578f) : std::cos(tk / 114.59155f);
    const float centre = tk + pat.GLB[1] + pat.GLB[2] * c;
    const auto [lo, hi] = Points_Of_Last_Reflection(nr);
    ASSERT_GT(lo, 0);
    if (hi == pat.NPTS) GTEST_SKIP() << "the last window reaches the end of the pattern";
    const float middle = pat.Thmin + pat.Step * (0.5f * static_cast<float>(lo + hi) - 1.0f);
    EXPECT_NEAR(middle, centre, 1.5f * pat.Step) << "2theta " << tk;
  }
}

// With the windows of one ordering kept, a peak that has moved by more than a quarter of its window
// is reported (its number); smaller moves are not.
TEST(Order_Reflections, APeakThatLeavesTheMiddleOfItsWindowIsReported) {
  testing::Make_CW_Run(5);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                    pat.NPTS);
  EXPECT_EQ(Peak_Left_Window(PCR_Patterns, PCR_Phases, Refl_Arrays, 1), 0);
  // The zero point moves every peak alike: the narrowest window decides.
  int narrowest = 1;
  for (int k = 2; k <= PCR.Phase_Pattern_Count[1][1]; ++k)
    if (Refl_Arrays.REFS(k, 1, 1) < Refl_Arrays.REFS(narrowest, 1, 1)) narrowest = k;
  const float window = 2.0f * Refl_Arrays.REFS(narrowest, 1, 1) * pat.Wdt;
  const float zero = pat.GLB[1];
  pat.GLB[1] = zero + 0.2f * window;
  EXPECT_EQ(Peak_Left_Window(PCR_Patterns, PCR_Phases, Refl_Arrays, 1), 0);
  pat.GLB[1] = zero + 0.3f * window;
  const int moved = Peak_Left_Window(PCR_Patterns, PCR_Phases, Refl_Arrays, 1);
  EXPECT_GE(moved, 1);
  EXPECT_LE(moved, narrowest);
  Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                    pat.NPTS);
  EXPECT_EQ(Peak_Left_Window(PCR_Patterns, PCR_Phases, Refl_Arrays, 1), 0);
  pat.GLB[1] = zero;
}

}  // namespace
}  // namespace tarnvale
