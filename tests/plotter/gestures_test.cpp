// Pan, 3-D view angles, shift and scaling of selected profiles, excluded region of one profile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gestures.h"
#include "plotter_state.h"

using namespace vistrell;

namespace {

// The tests call the plotter's drag and selection functions directly on the shared plotter state
// and then read the result back from it. Before each test SetUp resets that state and loads two
// identical three-point profiles, each with one excluded region from 11 to 12, so a change to one
// profile shows against the other. Profiles are numbered from 1 in the state, while the selection
// lists passed to the functions start at index 0.
class Gestures : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Plotter_State();
    Plotter_State& s = State();
    s.X_Plot_Min = 10.0f, s.X_Plot_Max = 20.0f, s.Y_Plot_Min = 0.0f, s.Y_Plot_Max = 100.0f;
    s.nperfiles = 2;
    for (int k = 1; k <= 2; ++k) {
      Diffraction_Pattern& p = s.PAT[k];
      p.x = {10.0f, 15.0f, 20.0f};
      p.y = {1.0f, 2.0f, 3.0f};
      p.n_points = 3;
      p.x_min = 10.0f, p.x_max = 20.0f, p.y_min = 1.0f, p.y_max = 3.0f;
      s.Prf_Profiles[k].file_name = "p" + std::to_string(k) + ".dat";
      s.Prf_Profiles[k].n_excl = 1;
      s.Prf_Profiles[k].excl_min[0] = 11.0f;
      s.Prf_Profiles[k].excl_max[0] = 12.0f;
    }
  }
};

TEST_F(Gestures, PanFollowsAtHalfSpeedInsideTheRange) {
  Plotter_State& s = State();
  s.Drag_Plot_State = {true, 15.0f, 50.0f};
  // The range moves against the drag by half its length: (15 - 13) / 2 = 1 in x and (50 - 40) / 2
  // = 5 in y.
  EXPECT_TRUE(Pan_Plot_Range(13.0f, 40.0f));
  EXPECT_FLOAT_EQ(s.X_Plot_Min, 11.0f);
  EXPECT_FLOAT_EQ(s.X_Plot_Max, 21.0f);
  EXPECT_FLOAT_EQ(s.Y_Plot_Min, 5.0f);
  EXPECT_FLOAT_EQ(s.Y_Plot_Max, 105.0f);
  // Exactly on the edge: nothing moves, but the position is stored.
  EXPECT_FALSE(Pan_Plot_Range(11.0f, 50.0f));
  EXPECT_FLOAT_EQ(s.X_Plot_Min, 11.0f);
  EXPECT_EQ(s.Drag_Plot_State.last_x, 11.0f);
  s.Drag_Plot_State.active = false;
  EXPECT_FALSE(Pan_Plot_Range(15.0f, 50.0f));
}

TEST_F(Gestures, ViewAnglesStepByOneDegree) {
  Plotter_State& s = State();
  s.View_Rotation = 0.0f, s.View_Elevation = 22.0f;
  // The first two arguments are the new position and the last two the previous one, so this is a
  // move of +100 in x alone.
  Step_View_Angles(500.0f, 300.0f, 400.0f, 300.0f);  // horizontal right: rotation up, elevation down
  EXPECT_EQ(s.View_Rotation, 1.0f);
  EXPECT_EQ(s.View_Elevation, 21.0f);
  Step_View_Angles(400.0f, 400.0f, 400.0f, 300.0f);  // vertical up: rotation down, elevation up
  EXPECT_EQ(s.View_Rotation, 0.0f);
  EXPECT_EQ(s.View_Elevation, 22.0f);
  s.View_Rotation = 180.0f, s.View_Elevation = 45.0f;
  Step_View_Angles(500.0f, 400.0f, 400.0f, 300.0f);
  EXPECT_EQ(s.View_Rotation, 180.0f);
  EXPECT_EQ(s.View_Elevation, 45.0f);
  s.View_Elevation = 0.0f;
  // A downward move would take the elevation to -1, but it stays at its lower end of 0.
  Step_View_Angles(400.0f, 200.0f, 400.0f, 300.0f);
  EXPECT_EQ(s.View_Elevation, 0.0f);
}

TEST_F(Gestures, ShiftAndScaleTheSelectedProfiles) {
  Plotter_State& s = State();
  const std::vector<int> only_second{0, 1};
  EXPECT_EQ(Offset_Confirmation(1.5f, -2.0f, only_second),
            "The following profiles will be shift to\rthe relative position: 1.500 , -2.0\rp2.dat\r");
  // Index 1 of the list selects profile 2. Its stored limits and excluded region must move with
  // the points, so x_max becomes 20 + 1.5 and excl_min 11 + 1.5.
  Offset_Selected_Profiles(1.5f, -2.0f, only_second);
  EXPECT_EQ(s.PAT[1].x[0], 10.0f);
  EXPECT_EQ(s.PAT[2].x[0], 11.5f);
  EXPECT_EQ(s.PAT[2].y[2], 1.0f);
  EXPECT_EQ(s.PAT[2].x_max, 21.5f);
  EXPECT_EQ(s.PAT[2].y_min, -1.0f);
  EXPECT_EQ(s.Prf_Profiles[2].excl_min[0], 12.5f);

  float f = 0.0f;
  // The factor is the end position over the start position, 30 / 15 = 2.
  ASSERT_TRUE(Scale_Factor(15.0f, 30.0f, f));
  EXPECT_EQ(f, 2.0f);
  EXPECT_FALSE(Scale_Factor(0.0f, 30.0f, f));  // no finite factor about 0
  EXPECT_EQ(Scale_Confirmation(true, 2.0f, {1, 1}),
            "The following profiles will be scaling at X according\rto following equation: X' = 2.0000X0.0000\r"
            "p1.dat\rp2.dat\r");
  // Scaling in x multiplies the points, the x limits and the excluded region alike: 20 becomes 40,
  // 10 becomes 20 and 12 becomes 24.
  Scale_Selected_Profiles(true, 2.0f, {1, 0});
  EXPECT_EQ(s.PAT[1].x[2], 40.0f);
  EXPECT_EQ(s.PAT[1].x_min, 20.0f);
  EXPECT_EQ(s.Prf_Profiles[1].excl_max[0], 24.0f);
  Scale_Selected_Profiles(false, 0.0f, {1, 0});  // a drag held at 0: every y becomes 0
  EXPECT_EQ(s.PAT[1].y, (std::vector<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(s.Prf_Profiles[1].excl_max[0], 24.0f);  // y scaling leaves the regions
}

TEST_F(Gestures, ExcludedRegionOfTheOnlyProfile) {
  std::string message;
  // The new region goes in at the old count, index 1, and the count then rises to 2.
  ASSERT_TRUE(Add_Region_To_Only_Profile(14.0f, 16.0f, message));
  EXPECT_EQ(State().Prf_Profiles[1].n_excl, 2);
  EXPECT_EQ(State().Prf_Profiles[1].excl_min[1], 14.0f);
  // With 100 regions counted the call must refuse and report through the message.
  State().Prf_Profiles[1].n_excl = 100;
  EXPECT_FALSE(Add_Region_To_Only_Profile(14.0f, 16.0f, message));
  EXPECT_EQ(message, "Profile No p1.dathas too much number of Excluded Regions");
}

}  // namespace
