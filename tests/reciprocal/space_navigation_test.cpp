// Drag steps of the 3-D view: what each key state turns, by how much, and shift and zoom.
#include "space_navigation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace reciprocal {
namespace {

// Feeds single drag steps to Apply_Drag_Step and checks what they change in the model and the
// view. A mode flag of the view picks turn, shift or zoom, and the key state picks which of the
// spots, saved axes and drawn axes follow a turn. The tests start from a fresh local model made by
// Two_Spots, so nothing carries over between them.
constexpr float Pi = 3.14159265358979f;

Viewer_Model_Type Two_Spots() {
  Viewer_Model_Type m;
  m.Spots.resize(2);
  m.Spots[0].X = {1.0f, 0.0f, 0.0f};
  m.Spots[1].X = {0.0f, 2.0f, 0.5f};
  m.Spots[0].Value = 10.0f;
  m.N_Spots = 2;
  m.N_Cells = 1;
  // Twelve numbers per cell: the origin, then three axis vectors, so index 3 is the x component of
  // the first axis.
  m.Cell_Axes[0] = {0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f};
  m.View_Cell_Axes[0] = m.Cell_Axes[0];
  return m;
}

TEST(Space_Navigation, LeftDragTurnsSpotsAndCellsAboutYThenX) {
  Viewer_Model_Type m = Two_Spots();
  Space_View_Type view;
  view.Rotate_XY_Mode = true;
  // 50 of 500 pixels across: 18 degrees about y; 20 of 400 down: 9 degrees about x.
  Apply_Drag_Step(m, view, true, 4, 50, 20, 0, 0, 500, 400, 100);
  // A drag across the full width or height is 180 degrees: 180 * 50 / 500 = 18 and 180 * 20 / 400
  // = 9.
  const float b = 18.0f * Pi / 180.0f, a = 9.0f * Pi / 180.0f;
  // Ry(b) then Rx(a) applied to (1, 0, 0): (cos b, 0, -sin b) -> (cos b, sin a sin b, -cos a sin b).
  EXPECT_NEAR(m.Spots[0].X[0], std::cos(b), 1e-5f);
  EXPECT_NEAR(m.Spots[0].X[1], std::sin(a) * std::sin(b), 1e-5f);
  EXPECT_NEAR(m.Spots[0].X[2], -std::cos(a) * std::sin(b), 1e-5f);
  EXPECT_NEAR(m.Cell_Axes[0][3], 0.5f * std::cos(b), 1e-5f);
  EXPECT_EQ(m.View_Cell_Axes[0], m.Cell_Axes[0]);
  // Lengths are kept.
  const auto& s = m.Spots[1].X;
  EXPECT_NEAR(std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]), std::sqrt(4.25f), 1e-5f);
}

TEST(Space_Navigation, KeyStatesChooseWhatTurns) {
  struct Case {
    int State;
    bool Spots, Saved, Drawn;
  };
  const Case cases[] = {
      {4, true, true, true}, {5, false, false, true}, {6, true, true, false}, {16, false, false, false}};
  for (const Case& c : cases) {
    Viewer_Model_Type m = Two_Spots();
    const Viewer_Model_Type before = m;
    Space_View_Type view;
    view.Rotate_Z_Mode = true;
    Apply_Drag_Step(m, view, true, c.State, 100, 30, 0, 0, 200, 200, 1);  // 90 degrees about z; dy ignored
    EXPECT_EQ(m.Spots[0].X != before.Spots[0].X, c.Spots) << c.State;
    EXPECT_EQ(m.Cell_Axes[0] != before.Cell_Axes[0], c.Saved) << c.State;
    EXPECT_EQ(m.View_Cell_Axes[0] != before.View_Cell_Axes[0], c.Drawn) << c.State;
    if (c.Spots) {
      EXPECT_NEAR(m.Spots[0].X[0], 0.0f, 1e-6f);
      EXPECT_NEAR(m.Spots[0].X[1], 1.0f, 1e-6f);
    }
  }
  // A cell that does not follow the mouse keeps its axes.
  Viewer_Model_Type m = Two_Spots();
  Space_View_Type view;
  view.Rotate_Z_Mode = true;
  view.Move_Cell[0] = false;
  Apply_Drag_Step(m, view, true, 4, 100, 0, 0, 0, 200, 200, 1);
  EXPECT_EQ(m.Cell_Axes[0], Two_Spots().Cell_Axes[0]);
}

TEST(Space_Navigation, HiddenIntensitiesStopTurnsAndZoomButNotShifts) {
  Viewer_Model_Type m = Two_Spots();
  Space_View_Type view;
  view.Rotate_XY_Mode = true;
  Apply_Drag_Step(m, view, false, 4, 50, 50, 0, 0, 100, 100, 1);
  EXPECT_EQ(m.Spots[0].X, Two_Spots().Spots[0].X);
  // A fresh view drops the earlier mode flag, so one mode is active at a time.
  view = Space_View_Type{};
  view.Translate_Mode = true;
  Apply_Drag_Step(m, view, false, 4, 5, 5, 30.0f, -15.0f, 100, 100, 150.0f);
  // The shift is the pair 30 and -15 divided by the scale of 150; the pixel steps of 5 play no
  // part.
  EXPECT_FLOAT_EQ(view.Shift_X, 0.2f);
  EXPECT_FLOAT_EQ(view.Shift_Y, -0.1f);
  view = Space_View_Type{};
  view.Zoom_Mode = true;
  Apply_Drag_Step(m, view, false, 4, 0, -5, 0, 0, 100, 100, 1);
  EXPECT_FLOAT_EQ(view.Zoom_Factor, 1.0f);
}

TEST(Space_Navigation, FiveUpwardZoomStepsMultiplyByOnePointOneEach) {
  Viewer_Model_Type m = Two_Spots();
  Space_View_Type view;
  view.Zoom_Mode = true;
  // A step with dy = -3 multiplies by 1.1, and five of them make 1.61051; spot positions, spot
  // values and drawn axes take the same factor.
  for (int i = 0; i < 5; ++i) Apply_Drag_Step(m, view, true, 4, 0, -3, 0, 0, 100, 100, 1);
  EXPECT_NEAR(view.Zoom_Factor, 1.61051f, 1e-5f);
  EXPECT_NEAR(m.Spots[0].X[0], 1.61051f, 1e-5f);
  EXPECT_NEAR(m.Spots[0].Value, 16.1051f, 1e-4f);
  EXPECT_NEAR(m.View_Cell_Axes[0][3], 0.5f * 1.61051f, 1e-5f);
  EXPECT_FLOAT_EQ(m.Cell_Axes[0][3], 0.5f) << "the saved axes are not zoomed";
  // The downward step multiplies by 0.9, which is not the inverse of 1.1: one up and one down
  // leave 0.99.
  Apply_Drag_Step(m, view, true, 4, 0, 2, 0, 0, 100, 100, 1);
  EXPECT_NEAR(view.Zoom_Factor, 1.61051f * 0.9f, 1e-5f);
}

}  // namespace
}  // namespace reciprocal
