// The state side of the "Profiles" dialogs: offset and the two scalings with their excluded
// regions, the shift staircase, monitor normalisation, the focus window, deletion and sorting with
// the shown flags, the player's steps and intervals, and the spectral-line wavelengths.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "operations_fixture.h"
#include "plotter_state.h"
#include "profile_list_ops.h"
#include "profile_records.h"

using namespace vistrell;
using plotter_test::Load;
using plotter_test::Make_Pattern;

namespace {

class Profile_List_Ops_Test : public ::testing::Test {
 protected:
  void SetUp() override { Reset_Plotter_State(); }
  void TearDown() override { Reset_Plotter_State(); }
  // n profiles named p1.. with three points each; profile k has y = 100 k at every point.
  static void Load_Series(int n) {
    for (int k = 1; k <= n; ++k) {
      const float y = 100.0f * static_cast<float>(k);
      Load(Make_Pattern({10.0f, 20.0f, 30.0f}, {y, y, y}), "DATA", "p" + std::to_string(k));
    }
  }
  static std::string Names() {
    std::string out;
    for (int k = 1; k <= State().nperfiles; ++k) out += State().Prf_Profiles[k].file_name + " ";
    return out;
  }
  static std::string Shown() {
    std::string out;
    for (int k = 1; k <= State().nperfiles; ++k) out += State().Profile_Shown[k] ? '1' : '0';
    return out;
  }
};

TEST_F(Profile_List_Ops_Test, OffsetAndScalingsMoveValuesRangesAndRegions) {
  Diffraction_Pattern p = Make_Pattern({0.0f, 5.0f, 10.0f}, {100.0f, 200.0f, 300.0f});
  Profile_PRF_Type prf;
  prf.n_excl = 1;
  prf.excl_min[0] = 2.0f, prf.excl_max[0] = 4.0f;
  const std::vector<float> sigma = p.sigma;

  Offset_Profile(p, prf, 1.5f, -10.0f);
  EXPECT_EQ(p.x, (std::vector<float>{1.5f, 6.5f, 11.5f}));
  EXPECT_EQ(p.y, (std::vector<float>{90.0f, 190.0f, 290.0f}));
  EXPECT_FLOAT_EQ(p.x_min, 1.5f);
  EXPECT_FLOAT_EQ(p.y_max, 290.0f);
  EXPECT_FLOAT_EQ(prf.excl_min[0], 3.5f);
  EXPECT_FLOAT_EQ(prf.excl_max[0], 5.5f);
  Offset_Profile(p, prf, -1.5f, 10.0f);

  // r = 0, p = 10, q = 20 doubles every x, both range ends and the region limits.
  float factor = 0.0f, offset = 0.0f;
  ASSERT_TRUE(Scaling_Map(0.0f, 10.0f, 20.0f, factor, offset));
  Scale_Profile_X(p, prf, factor, offset);
  EXPECT_EQ(p.x, (std::vector<float>{0.0f, 10.0f, 20.0f}));
  EXPECT_FLOAT_EQ(p.x_max, 20.0f);
  EXPECT_FLOAT_EQ(prf.excl_min[0], 4.0f);
  EXPECT_FLOAT_EQ(prf.excl_max[0], 8.0f);
  EXPECT_EQ(p.y, (std::vector<float>{100.0f, 200.0f, 300.0f}));

  // r = 100, p = 200, q = 300: 100 stays, 200 goes to 300; the variances times 2 squared.
  ASSERT_TRUE(Scaling_Map(100.0f, 200.0f, 300.0f, factor, offset));
  Scale_Profile_Y(p, factor, offset);
  EXPECT_EQ(p.y, (std::vector<float>{100.0f, 300.0f, 500.0f}));
  EXPECT_FLOAT_EQ(p.y_min, 100.0f);
  EXPECT_FLOAT_EQ(p.y_max, 500.0f);
  EXPECT_EQ(p.sigma, (std::vector<float>{4.0f * sigma[0], 4.0f * sigma[1], 4.0f * sigma[2]}));
  EXPECT_FLOAT_EQ(prf.excl_max[0], 8.0f);

  // A negative factor keeps each range and region in increasing order.
  ASSERT_TRUE(Scaling_Map(0.0f, 10.0f, -10.0f, factor, offset));
  Scale_Profile_X(p, prf, factor, offset);
  EXPECT_FLOAT_EQ(p.x_min, -20.0f);
  EXPECT_FLOAT_EQ(p.x_max, 0.0f);
  EXPECT_FLOAT_EQ(prf.excl_min[0], -8.0f);
  EXPECT_FLOAT_EQ(prf.excl_max[0], -4.0f);

  // The present value at the reference has no map (it would divide by zero).
  factor = 7.0f;
  EXPECT_FALSE(Scaling_Map(5.0f, 5.0f, 9.0f, factor, offset));
  EXPECT_FLOAT_EQ(factor, 7.0f);
  for (const char* kind : {"PRF", "MONO"}) EXPECT_TRUE(Profile_Kind_Locked(kind));
  for (const char* kind : {"DATA", "RAW", "SUMM", "COPY"}) EXPECT_FALSE(Profile_Kind_Locked(kind));
}

TEST_F(Profile_List_Ops_Test, ShiftBuildsAStaircaseFromTheLastValues) {
  Load_Series(3);
  State().Prf_Profiles[3].n_excl = 1;
  State().Prf_Profiles[3].excl_min[0] = 12.0f;
  State().Prf_Profiles[3].excl_max[0] = 14.0f;
  struct Case {
    float sx, sy;
    std::array<float, 4> x1;  // first x of slots 1..3
    std::array<float, 4> y1;
  };
  const Case cases[] = {
      {1.0f, 10.0f, {0, 10, 11, 12}, {0, 100, 210, 320}},
      {1.0f, 10.0f, {0, 10, 11, 12}, {0, 100, 210, 320}},  // the same values again: no move
      {0.0f, 0.0f, {0, 10, 10, 10}, {0, 100, 200, 300}},
  };
  for (const Case& c : cases) {
    Shift_Profiles_Staircase(c.sx, c.sy);
    for (int k = 1; k <= 3; ++k) {
      const Diffraction_Pattern& p = State().PAT[k];
      EXPECT_FLOAT_EQ(p.x[0], c.x1[k]) << "slot " << k << " sx " << c.sx;
      EXPECT_FLOAT_EQ(p.y[0], c.y1[k]) << "slot " << k;
      EXPECT_FLOAT_EQ(p.x_min, p.x[0]);
      EXPECT_FLOAT_EQ(p.x_max, p.x[2]);
      EXPECT_FLOAT_EQ(p.y_max, p.y[0]);
    }
    EXPECT_FLOAT_EQ(State().Last_Shift_X, c.sx);
    EXPECT_FLOAT_EQ(State().Prf_Profiles[3].excl_min[0], 12.0f + 2.0f * c.sx);
  }
  // A slot without points gets the empty range.
  Diffraction_Pattern empty;
  Recompute_Profile_Ranges(empty);
  EXPECT_EQ(empty.x_min, std::numeric_limits<float>::max());
  EXPECT_EQ(empty.y_max, -std::numeric_limits<float>::max());
}

TEST_F(Profile_List_Ops_Test, NormalisationToTheMeanMonitorAndItsRefusals) {
  Load_Series(2);
  State().PAT[1].monitor = 1000.0f;
  State().PAT[2].monitor = 3000.0f;
  EXPECT_EQ(Normalization_Refusal(), "Normalization impossible: non-uniform profiles");
  State().Uniform_Profiles = true;
  EXPECT_EQ(Normalization_Refusal(), "");
  EXPECT_FLOAT_EQ(Default_Normalization_Monitor(), 2000.0f);
  // A typed monitor below 1 is replaced by the default: M = 2000.
  Normalize_Profiles_To(0.5f);
  EXPECT_FLOAT_EQ(State().PAT[1].y[1], 200.0f);
  EXPECT_FLOAT_EQ(State().PAT[2].y[1], 200.0f * 2000.0f / 3000.0f * 1.0f);
  EXPECT_FLOAT_EQ(State().PAT[1].y_max, 200.0f);
  EXPECT_FLOAT_EQ(State().PAT[1].monitor, 1000.0f);  // the monitors keep their values
  EXPECT_FLOAT_EQ(State().PAT[1].sigma[1], 400.0f);  // the variance 100 times 2 squared
  EXPECT_FLOAT_EQ(State().PAT[2].sigma[1], 200.0f * 4.0f / 9.0f);

  State().PAT[2].monitor = 0.5f;
  EXPECT_EQ(Normalization_Refusal(), "Normalization impossible: some profile has no valid monitor");
  State().Prf_Loaded = true;
  EXPECT_EQ(Normalization_Refusal(), "Profile PRF in memory. Operation not permitted");

  struct Focus {
    float xmin, xmax, ymin, ymax;
    bool accepted;
  };
  for (const Focus& f :
       {Focus{0, 10, 0, 5, true}, Focus{10, 10, 0, 5, false}, Focus{11, 10, 0, 5, false}, Focus{0, 10, 5, 5, false}})
    EXPECT_EQ(Focus_Window_Refusal(f.xmin, f.xmax, f.ymin, f.ymax).empty(), f.accepted) << f.xmin << " " << f.xmax;
}

TEST_F(Profile_List_Ops_Test, DeleteAndSortCarryTheShownFlagsWithTheirSlots) {
  Load_Series(5);
  // Slot 3 hidden: its hiding must stay with p3.
  for (int k = 1; k <= 5; ++k) State().Profile_Shown[k] = k != 3;
  quellix::Slot_Vector<int> ticked(5, 0);
  ticked[2] = ticked[4] = 1;
  EXPECT_EQ(Delete_Confirmation_Text(ticked), "The following profiles will be delete:\r\rp2\rp4\r\rAre you sure?");
  ASSERT_TRUE(Delete_Profile_Slots(ticked));
  EXPECT_EQ(State().nperfiles, 3);
  EXPECT_EQ(Names(), "p1 p3 p5 ");
  EXPECT_EQ(Shown(), "101");
  EXPECT_EQ(State().PAT[3].y[0], 500.0f);
  for (int k = 4; k <= 5; ++k) {
    EXPECT_EQ(State().PAT[k].n_points, 0);
    EXPECT_TRUE(State().Prf_Profiles[k].file_name.empty());
    EXPECT_FALSE(State().Profile_Shown[k]);
  }

  // Custom keys 3, 1, 2 ascending: p5, p1, p3; the hidden p3 stays hidden.
  quellix::Slot_Vector<float> keys(3);
  keys[1] = 3.0f, keys[2] = 1.0f, keys[3] = 2.0f;
  Sort_Loaded_Profiles(1, keys);
  EXPECT_EQ(Names(), "p3 p5 p1 ");
  EXPECT_EQ(Shown(), "011");
  // Equal temperatures keep their order in both directions.
  State().PAT[1].t_sample = 300.0f, State().PAT[2].t_sample = 10.0f, State().PAT[3].t_sample = 300.0f;
  for (int mode : {1, 2}) {
    quellix::Slot_Vector<float> t(3);
    for (int k = 1; k <= 3; ++k) t[k] = State().PAT[k].t_sample;
    Sort_Loaded_Profiles(mode, t);
  }
  EXPECT_EQ(Names(), "p3 p1 p5 ");
  EXPECT_EQ(Shown(), "011");

  // A long list is cut at 500 characters; every slot ticked is left to the caller.
  quellix::Slot_Vector<int> all(3, 1);
  State().Prf_Profiles[1].file_name = std::string(600, 'n');
  EXPECT_EQ(Delete_Confirmation_Text(all).size(), 500u);
  EXPECT_FALSE(Delete_Profile_Slots(all));
  EXPECT_EQ(State().nperfiles, 3);
}

TEST_F(Profile_List_Ops_Test, PlayerStepsIntervalsAndTemperatureLine) {
  for (auto [position, ms] : {std::pair{2, 5000}, {10, 1000}, {100, 100}, {3, 3333}})
    EXPECT_EQ(Play_Interval_Ms(position), ms) << position;
  Load_Series(3);
  struct Step {
    bool reverse, keep, repeat, tick;
    int current_after;
    const char* shown_after;
    bool playing_after;
  };
  Play_State play;
  play.playing = true;
  Play_Rewind(play);
  EXPECT_EQ(Shown(), "100");
  const Step steps[] = {
      {false, false, false, true, 2, "010", true},
      {false, false, false, true, 3, "001", true},
      {false, false, false, true, 3, "001", false},  // the last slot without repeat stops the timer
      {false, false, true, false, 1, "100", false},  // with repeat: wraps to the first
      {false, true, true, false, 2, "110", false},   // Keep: the shown set grows
      {false, true, true, false, 3, "111", false},
      {false, true, true, false, 1, "100", false},  // wrapping clears the kept frames
      {true, false, true, false, 3, "001", false},  // reverse from slot 1 wraps to the last
      {true, false, true, false, 2, "010", false},
  };
  for (const Step& st : steps) {
    play.reverse = st.reverse, play.keep = st.keep, play.auto_repeat = st.repeat;
    Play_Advance(play, 3, st.tick);
    EXPECT_EQ(play.current, st.current_after);
    EXPECT_EQ(Shown(), st.shown_after) << "to " << st.current_after;
    EXPECT_EQ(play.playing, st.playing_after);
  }
  // 300 K in Celsius: 26.85 (273.15, not 273.16).
  EXPECT_EQ(Play_Temperature_Text(300.0f, true), "  300.00 K      26.85 C");
  EXPECT_EQ(Play_Temperature_Text(300.0f, false), "  300.00 K       26.85 C");
}

TEST_F(Profile_List_Ops_Test, SpectralLinesByTubeAndTheirChecks) {
  struct Case {
    float wavelength;
    int entry;
  };
  for (const Case& c : {Case{1.5406f, 4}, Case{1.5f, 1}, Case{0.04f, 1}, Case{0.7093f, 5}, Case{2.2909f, 2},
                        Case{1.6586f, 8}, Case{1.78897f, 7}})
    EXPECT_EQ(Spectral_Line_Entry(c.wavelength), c.entry) << c.wavelength;
  EXPECT_EQ(Spectral_Line_Values(4), (std::array<float, 3>{1.54059f, 1.54431f, 1.3922f}));
  EXPECT_EQ(Spectral_Line_Values(5), (std::array<float, 3>{0.70932f, 0.7136f, 0.63225f}));
  EXPECT_EQ(Spectral_Line_Values(1), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));

  Diffraction_Pattern p;
  p.wave = {1.54f, 1.55f, 0.5f, 1.39f, 0.0f};
  // Checked before stored: a refused OK leaves the pattern as it was.
  EXPECT_EQ(Store_Spectral_Lines(p, {0.7f, 0.71f, 0.0f}, {true, true, true}, false), "One or more values were zeros!");
  EXPECT_EQ(p.wave, (std::array<float, 5>{1.54f, 1.55f, 0.5f, 1.39f, 0.0f}));
  EXPECT_EQ(Store_Spectral_Lines(p, {0.7f, 0.71f, 0.6f}, {true, true, true}, true), "Some values were undefined");
  EXPECT_FLOAT_EQ(p.wave[0], 1.54f);
  // An empty cell keeps the stored value, which is checked too.
  EXPECT_EQ(Store_Spectral_Lines(p, {0.7f, 0.0f, 0.6f}, {true, false, true}, false), "");
  EXPECT_EQ(p.wave, (std::array<float, 5>{0.7f, 1.55f, 0.5f, 0.6f, 0.0f}));
  p.wave[1] = 0.0f;
  EXPECT_EQ(Store_Spectral_Lines(p, {0.7f, 0.0f, 0.6f}, {true, false, true}, false), "One or more values were zeros!");
}

}  // namespace
