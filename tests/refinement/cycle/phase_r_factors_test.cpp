// The observed share of a profile-matching reflection in the phase R-factor pass: which points
// give it their net counts and which only its calculated profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "cycle/cycle_background.h"
#include "cycle/phase_r_factors.h"
#include "model/pcr_codes.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/parameter_slots.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/setup_state.h"

namespace tarnvale {
namespace {

// One reflection of a Gaussian profile (area 1 over 2theta) at 30 degrees, FWHM 0.1, over points
// 28..32 degrees in steps of 0.005, under a calculated pattern of yc at every point, a background
// of 10 and observed counts 10 + net.
constexpr float Net = 500.0f;
constexpr float Ymax = 1.0e6f;  // the fit's floor of calculated counts: 1e-6 of it, 1

void Make_One_Reflection_Run(float yc, float ff) {
  Init_PCR_Defaults();
  Reset_Setup_State();
  Reset_Phase_Model();
  PCR.NPATT = 1;
  PCR.Nph = 1;
  PCR.Pattern_Refined[1] = 1;
  PCR.Cry = 0;
  Run_Dimensions.MaxPOINT = 1000;
  Run_Dimensions.MaxREFLX = 4;
  Run_Dimensions.MaxPARAM = 4;
  Run_Dimensions.MaxOVERL = 4;
  Allocate_Dynamic_Arrays(PCR.NPATT);
  Background_Modes.Mode_One[1] = false;

  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Uni = Uni_Angle;
  pat.Lambda1 = pat.Lambda2 = 1.5406f;
  pat.Thmin = 28.0f;
  pat.Step = 0.005f;
  pat.NPTS = 801;
  pat.Thmax = 32.0f;
  pat.Constant_Step = 1;
  pat.Wdt = 8.0f;
  pat.AsyLim = 0.0f;
  pat.Nex = 0;
  pat.Ymax = Ymax;
  std::fill(pat.GLB.begin(), pat.GLB.end(), 0.0f);

  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Jbt = Jbt_Profile_Fixed_Scale;
  ph.Contrib[1] = 1;
  ph.Irf[1] = 0;
  ph.Npr[1] = 0;  // Gaussian
  ph.Ph_Shift[1] = 0;
  ph.PAR.Fill(0.0f);
  ph.PAR(par::Scale, 1) = 2.0f;

  PCR.Phase_Pattern_Count[1][1] = 1;
  Refl_Arrays_Type& ra = Refl_Arrays;
  std::int32_t code = 0;
  Make_Reflection_Code(1, 1, 1, 1, 1, code);
  ra.IREFS(1, 1) = code;
  ra.REFS(1, 1, 1) = 0.1f;   // FWHM
  ra.REFS(1, 2, 1) = 30.0f;  // 2theta
  ra.REFS(1, 3, 1) = 5.0f;   // the intensity factor
  ra.CORR(1, 1) = 1.0f;
  ra.FF(1, 1) = ff;

  Pattern_Arrays_Type& pa = Pattern_Arrays;
  for (int i = 1; i <= pat.NPTS; ++i) {
    pa.TXV(i, 1) = pat.Thmin + pat.Step * static_cast<float>(i - 1);
    pa.KR(i, 1) = {1, 1};
    pa.YC(i, 1) = yc;
    pa.BK(i, 1) = 10.0f;
    pa.Y(i, 1) = 10.0f + Net;
    pa.VAR(i, 1) = 10.0f + Net;
  }
}

// Each case: the calculated counts at every point, the reflection's F^2 (its intensity is
// F^2 x CORR x scale x REFS(.,3) = 10 F^2, at the floor below 1e-6), and the observed intensity
// over the calculated one the pass must give it. A point whose counts the fit takes (above the
// floor) gives net / yc of its profile; any other point gives the profile alone, except that a
// reflection at the floor takes net / yc of every point with positive counts. The profile's sum
// over the window is its area, 1.
struct Share_Case {
  const char* name;
  float yc;
  float ff;
  double ratio;
};

const Share_Case Share_Cases[] = {
    {"fitted points, reflection above the floor", 50.0f, 10.0f, Net / 50.0},
    {"fitted points, reflection at the floor", 50.0f, 1.0e-8f, Net / 50.0},
    {"positive points below the floor, reflection above it", 0.5f, 10.0f, 1.0},
    {"positive points below the floor, reflection at it", 0.5f, 1.0e-8f, Net / 0.5},
    {"negative points below the floor, reflection at it", -0.5f, 1.0e-8f, 1.0},
};

TEST(Phase_R_Factors, ObservedShareTakesTheNetCountsOfThePointsItsReflectionMayUse) {
  for (const Share_Case& c : Share_Cases) {
    SCOPED_TRACE(c.name);
    Make_One_Reflection_Run(c.yc, c.ff);
    const double ik = 10.0 * c.ff;
    Calc_Phase_R_Factors(0, 0, PCR, PCR_Patterns, PCR_Phases, Refl_Arrays, Pattern_Arrays, Run_Statistics,
                         Background_Modes, IRF);
    const Measured_Share share = Measured_Reflection_Share(1, 1);
    ASSERT_TRUE(share.Made);
    ASSERT_TRUE(share.Counted);
    EXPECT_NEAR(share.Icalc / ik, 1.0, 1.0e-4);
    EXPECT_NEAR(Refl_Arrays.FOBS(1, 1) / ik, c.ratio, 1.0e-4 * c.ratio);
    // Profile matching with a fixed scale takes the observed intensity as the new F^2.
    EXPECT_NEAR(Refl_Arrays.FF(1, 1) / c.ff, c.ratio, 1.0e-4 * c.ratio);
  }
}

}  // namespace
}  // namespace tarnvale
