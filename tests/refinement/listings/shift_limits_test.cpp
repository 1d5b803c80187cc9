// Shifts held inside box limits: the first value of a parameter tested, later values following
// it in proportion to their multipliers, and the warning list of the cut parameters.
#include "cycle/shift_limits.h"

#include <gtest/gtest.h>

#include <string>

#include "listing_fixture.h"
#include "output/cycle_listing.h"
#include "model/pcr_model.h"

namespace tarnvale {
namespace {

class Shift_Limits : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::Make_Listing_Run();
    PCR.Nre = 1;
    PCR.Num_Refined = 5;
    Start_Cycle_Work(PCR.Num_Refined, true, Refined_Params, work);
  }
  void Box(int i, float low, float high) {
    Refined_Params.NUMPAR[i] = 1;
    Refined_Params.VLIM1[i] = low;
    Refined_Params.VLIM2[i] = high;
  }
  Cycle_Work_Type work;
};

struct First_Value_Case {
  float low, high, start, shift;
  float value;  // after the call
  int record;   // JPOUT(1), 0 when nothing is recorded
  float shf;    // SHF(i)
};

TEST_F(Shift_Limits, FirstValueIsTestedAgainstTheBox) {
  const First_Value_Case cases[] = {
      {0.0f, 1.0f, 0.5f, 0.25f, 0.75f, 0, 0.25f},    // inside
      {0.0f, 1.0f, 0.5f, 0.5f, 1.0f, 0, 0.5f},       // exactly on the upper limit: inside
      {0.0f, 1.0f, 0.5f, 0.75f, 1.0f, 3, 0.5f},      // above: cut to VLIM2, +i
      {0.0f, 1.0f, 0.25f, -0.5f, 0.0f, -3, -0.25f},  // below: cut to VLIM1, -i
      {0.0f, 1.0f, 1.0f, -0.25f, 0.75f, 0, -0.25f},  // at a limit, moving back inwards
      {1.0f, 0.0f, 0.5f, 0.0f, 1.0f, -3, 0.5f},      // inverted box: below VLIM1
      {1.0f, 0.0f, 0.5f, 0.75f, 0.0f, 3, -0.5f},     // inverted box: any other value above VLIM2
  };
  for (const auto& c : cases) {
    SetUp();
    Box(3, c.low, c.high);
    float v = c.start;
    Apply_Shift_With_Limits(v, c.shift, 1.0f, 3, Refined_Params, work);
    EXPECT_FLOAT_EQ(v, c.value) << c.start << " + " << c.shift;
    EXPECT_EQ(work.NPOUT, c.record != 0 ? 1 : 0);
    if (c.record != 0) {
      EXPECT_EQ(Refined_Params.JPOUT[1], c.record);
    }
    EXPECT_FLOAT_EQ(Refined_Params.SHF[3], c.shf);
    EXPECT_EQ(Refined_Params.IANA[3], 1);
  }
}

// An angle of a rigid group (held in radians) means itself modulo a turn: a value beyond its
// limits by whole turns is its equivalent within them, also for limits that cross 180 degrees,
// and one with no equivalent within them is held at the nearer limit. Later values of the
// parameter move by the shift itself.
TEST_F(Shift_Limits, AnAngleIsTestedByItsEquivalentWithinTheLimits) {
  struct Case {
    float low, high, start, shift;  // degrees
    float value;                    // after the call
    int record;
    float shf;
  };
  const Case cases[] = {
      {-180, 180, 179, 3, -178, 0, 3},       // across 180 the short way
      {170, 190, -175, -2, 183, 0, -2},      // limits across 180, a start beyond them by a turn
      {0, 360, -70, 0.5f, 290.5f, 0, 0.5f},  // the range 0..360 holds every torsion
      {-180, 180, 545, 1, -174, 0, 1},       // two turns away
      {150, 210, 140, -20, 150, -3, 10},     // no equivalent within: the nearer limit
      {150, 210, 200, -300, 210, 3, -350},   // -100 is 260, nearer to 210 than to 150
      {-180, 180, 10, 5, 15, 0, 5},          // within: as any parameter
  };
  constexpr float rad = 0.017453292519943295f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.shift) + " in " + std::to_string(c.low) + ".." +
                 std::to_string(c.high));
    SetUp();
    Box(3, c.low * rad, c.high * rad);
    Refined_Params.VL_Ch[3] = 1;
    float v = c.start * rad, w = -10.0f * rad;
    Apply_Shift_With_Limits(v, c.shift * rad, 1.0f, 3, Refined_Params, work);
    Apply_Shift_With_Limits(w, -c.shift * rad, -1.0f, 3, Refined_Params, work);
    EXPECT_NEAR(v / rad, c.value, 1e-3);
    EXPECT_EQ(work.NPOUT, c.record != 0 ? 1 : 0);
    if (c.record != 0) {
      EXPECT_EQ(Refined_Params.JPOUT[1], c.record);
    }
    EXPECT_NEAR(Refined_Params.SHF[3] / rad, c.shf, 1e-3);
    EXPECT_NEAR(w / rad, -10.0f - c.shf, 1e-3);
    Refined_Params.VL_Ch[3] = 0;
  }
  // Not an angle: a value beyond the limits is held at them.
  SetUp();
  Box(3, -180 * rad, 180 * rad);
  float v = 179 * rad;
  Apply_Shift_With_Limits(v, 3 * rad, 1.0f, 3, Refined_Params, work);
  EXPECT_NEAR(v / rad, 180.0f, 1e-4);
}

TEST_F(Shift_Limits, ParameterWithoutBoxIsShiftedAndNotMarked) {
  float v = 2.0f;
  Apply_Shift_With_Limits(v, 5.0f, 1.0f, 2, Refined_Params, work);
  EXPECT_FLOAT_EQ(v, 7.0f);
  EXPECT_EQ(work.NPOUT, 0);
  EXPECT_EQ(Refined_Params.IANA[2], 0);
}

TEST_F(Shift_Limits, ConstrainedValuesKeepTheirRelationAfterACut) {
  // Three values carry parameter 1 with multipliers 2, 1 and -1: y = x/2 and z = -x/2 in their
  // shifts. The first is cut at its limit; the others follow the cut shift in proportion.
  Box(1, -1.0f, 1.0f);
  float x = 0.5f, y = 0.25f, z = -0.25f;
  const float vx = 1.0f;
  Apply_Shift_With_Limits(x, 2.0f * vx, 2.0f, 1, Refined_Params, work);
  Apply_Shift_With_Limits(y, 1.0f * vx, 1.0f, 1, Refined_Params, work);
  Apply_Shift_With_Limits(z, -1.0f * vx, -1.0f, 1, Refined_Params, work);
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_FLOAT_EQ(y, 0.5f);  // moved by SHF * 1/2 = 0.25
  EXPECT_FLOAT_EQ(z, -0.5f);
  EXPECT_EQ(work.NPOUT, 1);  // recorded once, for the first value
  EXPECT_FLOAT_EQ(y - 0.25f, (x - 0.5f) / 2.0f);
}

TEST_F(Shift_Limits, CommonUpdateGoesThroughTheBoxOnlyWithLimitsInUse) {
  Box(2, 0.0f, 1.0f);
  Refined_Params.VX[2] = 4.0f;
  float v = 0.5f;
  EXPECT_FLOAT_EQ(Shift_Refined_Value(v, 0.5f, 1.0f, 2, PCR, Refined_Params, work), 2.0f);
  EXPECT_FLOAT_EQ(v, 1.0f);
  PCR.Nre = 0;
  Start_Cycle_Work(PCR.Num_Refined, false, Refined_Params, work);
  v = 0.5f;
  Shift_Refined_Value(v, 0.5f, 1.0f, 2, PCR, Refined_Params, work);
  EXPECT_FLOAT_EQ(v, 2.5f);
  // Beyond NFITPAR the value is shifted directly.
  PCR.Nre = 1;
  Start_Cycle_Work(PCR.Num_Refined, true, Refined_Params, work);
  Box(6, 0.0f, 1.0f);
  Refined_Params.VX[6] = 4.0f;
  v = 0.0f;
  Shift_Refined_Value(v, 1.0f, 1.0f, 6, PCR, Refined_Params, work);
  EXPECT_FLOAT_EQ(v, 4.0f);
}

TEST_F(Shift_Limits, WarningListGoesToTheSummaryOnlyInTheFinalCycle) {
  Box(4, -0.5f, 0.5f);
  Box(5, 0.0f, 2.0f);
  Refined_Params.JPOUT[1] = -4;
  Refined_Params.JPOUT[2] = 5;
  {
    testing::Unit_Files files;
    List_Out_Of_Limits(false, 2, 5);
    const std::string expected =
        "\n"
        " => WARNING!! the following parameters have gone out of limits!\n"
        "\n"
        "  -> Parameter no.:   4 Fixed to:    -0.5000\n"
        "  -> Parameter no.:   5 Fixed to:     2.0000\n"
        " \n";
    EXPECT_EQ(files.Text(7), expected);
    EXPECT_EQ(files.Text(8), "");
  }
  {
    testing::Unit_Files files;
    List_Out_Of_Limits(true, 1, 5);
    EXPECT_EQ(files.Text(8), files.Text(7));
  }
}

TEST_F(Shift_Limits, ParameterNumbersAboveNineHundredNinetyNinePrintAsAsterisks) {
  testing::Make_Listing_Run(1, 200, 500, 1200);
  Refined_Params.VLIM2[1000] = 1.0f;
  Refined_Params.JPOUT[1] = 1000;
  testing::Unit_Files files;
  List_Out_Of_Limits(false, 1, 1000);
  EXPECT_NE(files.Text(7).find("  -> Parameter no.: *** Fixed to:     1.0000"), std::string::npos);
}

}  // namespace
}  // namespace tarnvale
