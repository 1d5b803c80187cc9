// The series grid of loaded patterns and the drawn viewing angles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "plotter_state.h"
#include "series_grid.h"

using namespace vistrell;

namespace {

class Series_Grid : public ::testing::Test {
 protected:
  // n profiles of 30 points at x = 1, 2, ..., 30; y = 100 k + i; temperatures as given.
  void Load(const std::vector<float>& temperatures) {
    // The points below are appended, so a second Load in the same test needs empty patterns to
    // start from.
    Reset_Plotter_State();
    Plotter_State& s = State();
    s.Xspace = "2theta";
    s.nperfiles = static_cast<int>(temperatures.size());
    for (int k = 1; k <= s.nperfiles; ++k) {
      Diffraction_Pattern& p = s.PAT[k];
      for (int i = 1; i <= 30; ++i) {
        p.x.push_back(static_cast<float>(i));
        // The value tells pattern and point apart: 306 is pattern 3 at x = 6.
        p.y.push_back(100.0f * static_cast<float>(k) + static_cast<float>(i));
      }
      p.n_points = 30;
      p.t_sample = temperatures[k - 1];
    }
  }
  int status = 9;
  std::string message;
};

TEST_F(Series_Grid, GridIsTheSliceStrictlyInsideTheRange) {
  Load({10, 20, 30, 40, 50});
  Set_Graph_Axes_Labels(5.0f, 20.0f, 2, 5, status, message);  // 5 and 20 themselves left out
  ASSERT_EQ(status, 0) << message;
  const Plotter_State& s = State();
  ASSERT_EQ(s.Grid_X.size(), 14u);  // x = 6 .. 19
  EXPECT_EQ(s.Grid_X.front(), 6.0f);
  EXPECT_EQ(s.Grid_X.back(), 19.0f);
  // Patterns 2 to 5 were asked for, so the temperature 10 of the first is absent.
  EXPECT_EQ(s.Grid_Y, (std::vector<float>{20, 30, 40, 50}));
  EXPECT_EQ(s.Grid_Y_Title, "Temperature");
  ASSERT_EQ(s.Grid_Z.size(), 14u * 4u);
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 14; ++i)
      EXPECT_EQ(s.Grid_Z[i + 14 * k], 100.0f * static_cast<float>(k + 2) + static_cast<float>(i + 6));
}

TEST_F(Series_Grid, TemperatureOrder) {
  // Temperatures label the axis only if all loaded patterns are in order, even those not drawn.
  // Otherwise the pattern number is used, which is why the second grid value is then 2.
  const struct {
    std::vector<float> t;
    bool ordered;
  } table[] = {
      {{10, 20, 20, 40, 50}, false},  // a tie
      {{50, 50, 40, 30}, true},       // T(2) <= T(1): the decreasing case
      {{10, 20, 30, 40, 35}, false},  // disorder outside first..last (1..4)
      {{60, 50, 40, 30, 20}, true},
  };
  for (const auto& row : table) {
    Load(row.t);
    Set_Graph_Axes_Labels(0.0f, 31.0f, 1, 4, status, message);
    ASSERT_EQ(status, 0) << message;
    EXPECT_EQ(State().Grid_Y_Title, row.ordered ? "Temperature" : "Pattern");
    EXPECT_EQ(State().Grid_Y[1], row.ordered ? row.t[1] : 2.0f);
  }
}

TEST_F(Series_Grid, RefusalsKeepTheOldGridAndLogScale) {
  Load({1, 2, 3, 4, 5});
  Set_Graph_Axes_Labels(0.0f, 31.0f, 1, 5, status, message);
  ASSERT_EQ(status, 0);
  // A copy, as the grid itself is rebuilt by each later Load and call.
  const std::vector<float> old = State().Grid_Z;
  const struct {
    const char* name;
    std::function<void()> change;
    float xlo, xhi;
    int first, last;
    const char* message;
  } table[] = {
      {"x space", [] { State().Xspace = "d-space"; }, 0.0f, 31.0f, 1, 5,
       "Graphic type not permitted in present xspace"},
      {"size", [] { State().PAT[3].x.pop_back(); }, 0.0f, 31.0f, 1, 5, "X Size mismatch data"},
      {"values", [] { State().PAT[5].x[7] = NAN; }, 0.0f, 31.0f, 1, 5, "X-values of different patterns are not equal "},
      {"3 patterns", [] {}, 0.0f, 31.0f, 2, 4, "Data points along Y < 4"},
      {"9 points", [] {}, 0.0f, 10.0f, 1, 5, "Data points along X < 10"},
  };
  // A good grid is built first and the data are spoiled only afterwards, so the refused call has
  // something it could wrongly overwrite. The last two rows spoil nothing: patterns 2 to 4 are
  // only 3, and x strictly between 0 and 10 gives 9 points.
  for (const auto& row : table) {
    Load({1, 2, 3, 4, 5});
    Set_Graph_Axes_Labels(0.0f, 31.0f, 1, 5, status, message);
    row.change();
    Set_Graph_Axes_Labels(row.xlo, row.xhi, row.first, row.last, status, message);
    EXPECT_EQ(status, -1) << row.name;
    EXPECT_EQ(message, row.message) << row.name;
    EXPECT_EQ(State().Grid_Z, old) << row.name;
  }
  Load({1, 2, 3, 4, 5});
  State().PAT[2].y[4] = 0.5f;
  Set_Graph_Axes_Labels(0.0f, 31.0f, 1, 5, status, message, "log");
  ASSERT_EQ(status, 0);
  // Pattern 2, fifth point: its 0.5 is raised to 1 before the logarithm, so no negative value
  // appears.
  EXPECT_EQ(State().Grid_Z[4 + 30], 0.0f);  // ln 1
  EXPECT_FLOAT_EQ(State().Grid_Z[0], std::log(101.0f));
}

TEST_F(Series_Grid, DrawnAngles) {
  // Too large an angle goes to 0 and is not wrapped to 40, while a negative one gains a full turn.
  EXPECT_EQ(Drawn_Rotation(400.0f), 0.0f);
  EXPECT_EQ(Drawn_Rotation(-90.0f), 270.0f);
  EXPECT_EQ(Drawn_Rotation(120.0f), 120.0f);
  EXPECT_EQ(Drawn_Elevation(60.0f), 45.0f);
  EXPECT_EQ(Drawn_Elevation(-5.0f), 0.0f);
}

}  // namespace

// Level counts come out as multiples of 4 between 4 and 20: 7 drops to 4, 13 to 12, and 2 rises to
// 4. Granularity is held between 3 and 50.
TEST(Contour_Settings, ClampsAreStoredBackAndCustomLevels) {
  const struct {
    int levels, granularity, levels_after, granularity_after;
  } table[] = {{2, 1, 4, 3}, {7, 99, 4, 50}, {13, 30, 12, 30}, {25, 3, 20, 3}, {16, 50, 16, 50}};
  for (const auto& row : table) {
    Reset_Plotter_State();
    State().Contour_Levels = row.levels;
    State().Contour_Granularity = row.granularity;
    Clamp_Contour_Settings();
    EXPECT_EQ(State().Contour_Levels, row.levels_after) << row.levels;
    EXPECT_EQ(State().Contour_Granularity, row.granularity_after) << row.granularity;
  }
  // The range is cut into four equal steps of 25; the minimum itself is no level, the maximum is
  // the last.
  EXPECT_EQ(Custom_Contour_Levels(0.0f, 100.0f, 4), (std::vector<float>{25, 50, 75, 100}));
  EXPECT_EQ(Contour_Key_Labels(4), (std::vector<std::string>{"1 Min", "2", "3", "4 Max"}));
  EXPECT_EQ(Contour_Key_Labels(20)[19], "20 Max");
}
