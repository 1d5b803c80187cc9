// Arithmetic of the 3-D view: colour classes, painting by depth with the hidden spots left out,
// the lines of a cell's box, the axes by depth, the accumulated rotation and the plot units.
#include "space_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math3d/rotations.h"
#include "metrics/cell.h"
#include "orientation.h"

namespace reciprocal {
namespace {

struct Recorder {
  struct Item {
    char Kind;  // 'C' colour, 'D' disc, 'L' line
    float A = 0, B = 0, C = 0, D = 0;
    int Colour = 0;
  };
  std::vector<Item> Items;
  void Colour(int value) { Items.push_back({'C', 0, 0, 0, 0, value}); }
  void Disc(float x, float y, float r) { Items.push_back({'D', x, y, r, 0, 0}); }
  void Line(float x1, float y1, float x2, float y2) { Items.push_back({'L', x1, y1, x2, y2, 0}); }
  int Count(char kind) const {
    int n = 0;
    for (const Item& i : Items) n += i.Kind == kind;
    return n;
  }
};

std::array<int, 20> Colours() {
  std::array<int, 20> c{};
  for (int k = 0; k < 20; ++k) c[k] = 1000 + k + 1;  // class k -> 1000 + k
  return c;
}

Spot_Type Spot(float x, float y, float z, float value, float d = 5.0f, bool inside = true) {
  Spot_Type s;
  s.X = {x, y, z};
  s.Value = value;
  s.D = d;
  s.Inside = inside;
  return s;
}

TEST(Space_View, IntensityClassesRoundHalfAwayAndClampToTwenty) {
  struct Case {
    float Value, Vmin, Step;
    int Class;
  };
  const Case cases[] = {{5, 5, 0, 1},     {std::nanf(""), 0, 1, 1}, {0, 0, 1, 1},    {2.5f, 0, 1, 3},
                        {2.49f, 0, 1, 2}, {20, 0, 1, 20},           {400, 0, 1, 20}, {-3, 0, 1, 1}};
  for (const Case& c : cases) EXPECT_EQ(Space_Intensity_Class(c.Value, c.Vmin, c.Step), c.Class) << c.Value;
}

TEST(Space_View, SpotsArePaintedFromFarToNearWithoutHiddenOnes) {
  Viewer_Model_Type m;
  m.D_Min = 1.0f;
  m.Spots = {Spot(0.1f, 0.1f, 0.5f, 20.0f),                // front: drawn last, class 20
             Spot(0.1f, 0.1f, -0.5f, 0.0f),                // same x, y behind: drawn first, class 1
             Spot(0.2f, 0.0f, 0.0f, 10.0f, 0.5f),          // d below D_Min: not drawn
             Spot(0.3f, 0.0f, 0.1f, 10.0f, 5.0f, false)};  // outside the limits: not drawn
  m.N_Spots = 4;
  Depth_Order_Type order;
  Recorder r;
  Paint_Spots(m, 0.05f, -0.1f, 200.0f, Colours(), order, r);
  ASSERT_EQ(r.Count('D'), 2);
  EXPECT_EQ(order.Order, (std::vector<int>{1, 2, 3, 0}));
  // Colour 1001 then disc at ((0.05 + 0.1) 200, (-0.1 + 0.1) 200), then colour 1020 and the front disc.
  ASSERT_EQ(r.Items.size(), 4u);
  EXPECT_EQ(r.Items[0].Colour, 1001);
  EXPECT_NEAR(r.Items[1].A, 30.0f, 1e-4f);
  EXPECT_NEAR(r.Items[1].B, 0.0f, 1e-4f);
  EXPECT_NEAR(r.Items[1].C, 0.8f, 1e-6f);  // 0.004 1/angstrom at 200 units each
  EXPECT_EQ(r.Items[2].Colour, 1020);
  // The spots keep their places in the list.
  EXPECT_FLOAT_EQ(m.Spots[2].X[0], 0.2f);
}

TEST(Space_View, DepthOrderKeepsTiesInListOrderAndPutsUndefinedDepthsFarthest) {
  const std::vector<Spot_Type> spots = {Spot(0, 0, 0.2f, 1), Spot(0, 0, std::nanf(""), 1), Spot(0, 0, 0.2f, 1),
                                        Spot(0, 0, -1.0f, 1), Spot(0, 0, 0.2f, 1)};
  Depth_Order_Type order;
  Sort_Spots_By_Depth(spots, 5, order);
  EXPECT_EQ(order.Order, (std::vector<int>{1, 3, 0, 2, 4}));
  Sort_Spots_By_Depth(spots, 2, order);  // only the first n spots
  EXPECT_EQ(order.Order, (std::vector<int>{1, 0}));
}

TEST(Space_View, EqualValuesFallInClassOneAndNoSpotsPaintNothing) {
  Viewer_Model_Type m;
  m.Spots = {Spot(0, 0, 0, 7.0f), Spot(0.1f, 0, 0.2f, 7.0f), Spot(0.2f, 0, -0.2f, 7.0f)};
  m.N_Spots = 3;
  Depth_Order_Type order;
  Recorder r;
  Paint_Spots(m, 0, 0, 100, Colours(), order, r);
  EXPECT_EQ(r.Count('D'), 3);
  ASSERT_EQ(r.Count('C'), 1);
  EXPECT_EQ(r.Items[0].Colour, 1001);
  m.N_Spots = 0;
  Recorder none;
  Paint_Spots(m, 0, 0, 100, Colours(), order, none);
  EXPECT_TRUE(none.Items.empty());
}

TEST(Space_View, CellBoxLinesByFamilyAndEmptyRanges) {
  // a* = (1, 0, 0), b* = (0, 2, 0), c* = (0.5, 0.5, 3).
  const Cell_Axes_Block axes{0, 0, 0, 1, 0, 0, 0, 2, 0, 0.5f, 0.5f, 3};
  struct Case {
    Cell_Range_Block Ranges;
    int A_Lines, B_Lines, C_Lines;
  };
  const Case cases[] = {
      {{{{0, 1}, {0, 1}, {0, 1}}}, 4, 4, 4},
      {{{{-1, 1}, {0, 2}, {0, 0}}}, 3, 3, 9},
      // lo > hi in the first index: the b* and c* families loop over it and draw nothing.
      {{{{1, 0}, {0, 1}, {0, 1}}}, 4, 0, 0},
  };
  for (const Case& c : cases) {
    Recorder r;
    Paint_Cell_Edges(axes, c.Ranges, {11, 22, 33}, 0, 0, 1, r);
    int counts[3] = {0, 0, 0}, family = -1;
    for (const auto& item : r.Items) {
      if (item.Kind == 'C') family = item.Colour / 11 - 1;
      else ++counts[family];
    }
    EXPECT_EQ(counts[0], c.A_Lines);
    EXPECT_EQ(counts[1], c.B_Lines);
    EXPECT_EQ(counts[2], c.C_Lines);
  }
  // The first a* line of the unit box runs from P(0, 0, 0) to P(1, 0, 0), shifted and scaled.
  Recorder r;
  Paint_Cell_Edges(axes, {{{0, 1}, {0, 1}, {0, 1}}}, {11, 22, 33}, 0.5f, -1.0f, 10, r);
  EXPECT_FLOAT_EQ(r.Items[1].A, 5.0f);
  EXPECT_FLOAT_EQ(r.Items[1].B, -10.0f);
  EXPECT_FLOAT_EQ(r.Items[1].C, 15.0f);
  EXPECT_FLOAT_EQ(r.Items[1].D, -10.0f);
  // Last line of the c* family: P(1, 1, 0) to P(1, 1, 1), only x and y used.
  const auto& last = r.Items.back();
  EXPECT_FLOAT_EQ(last.A, 15.0f);
  EXPECT_FLOAT_EQ(last.B, 10.0f);
  EXPECT_FLOAT_EQ(last.C, 20.0f);
  EXPECT_FLOAT_EQ(last.D, 15.0f);
}

TEST(Space_View, AxesByDepthPutTheNearestLast) {
  EXPECT_EQ(Axes_By_Depth({0, 0, 0, 1, 0, 0.3f, 0, 1, -0.2f, 0, 0, 0.1f}), (std::array<int, 3>{1, 2, 0}));
  EXPECT_EQ(Axes_By_Depth({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0}), (std::array<int, 3>{0, 1, 2}));
}

// After turning the axes of a monoclinic cell by a rotation R, the view's matrix equals R.
TEST(Space_View, AccumulatedRotationOfTurnedAxes) {
  Viewer_Model_Type& m = Viewer_Model;
  m = Viewer_Model_Type{};
  m.N_Cells = 1;
  quellix::metrics::Set_Cell_From_Parameters({5.1f, 7.3f, 9.2f}, {90.0f, 104.5f, 90.0f}, m.Cells[0]);
  Set_Cell_Axes();
  Cell_Axes_Block axes = m.Cell_Axes[0];
  for (int v = 1; v < 4; ++v) {
    const quellix::Vec3f t = quellix::math3d::Rotate_About_X({axes[3 * v], axes[3 * v + 1], axes[3 * v + 2]}, 30.0f);
    for (int i = 0; i < 3; ++i) axes[3 * v + i] = t[i];
  }
  const quellix::Mat3f r = Axes_Times_Inverse(axes, m.Inverse_Orientation);
  const quellix::Mat3f same = Axes_Times_Inverse(m.Cell_Axes[0], m.Inverse_Orientation);
  for (int j = 0; j < 3; ++j) {
    quellix::Vec3f e{};
    e[j] = 1.0f;
    const quellix::Vec3f column = quellix::math3d::Rotate_About_X(e, 30.0f);  // column j of the turn
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(same[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
      EXPECT_NEAR(r[i][j], column[i], 1e-5f) << i << j;
    }
  }
  m = Viewer_Model_Type{};
}

TEST(Space_View, PlotUnitsAreSymmetricAboutTheOrigin) {
  Viewer_Model_Type m;
  m.Spots = {Spot(-0.2f, 0.1f, 0, 1), Spot(0.5f, -0.3f, 0, 1)};
  m.N_Spots = 2;
  const Plot_Units_Type u = Space_Plot_Units(m, 400, 200);
  // x from -0.5 to 0.5, y from -0.3 to 0.3: the height binds, 0.9 * 200 / 0.6.
  EXPECT_NEAR(u.Scale, 300.0f, 1e-3f);
  EXPECT_NEAR(u.X_Min, -u.X_Max, 1e-3f);
  EXPECT_NEAR(u.Y_Min, -100.0f, 1e-3f);
  m.N_Spots = 0;
  EXPECT_TRUE(std::isfinite(Space_Plot_Units(m, 400, 200).Scale));
  m.ED_Planes_Loaded = true;
  m.D_Min = 0.5f;
  EXPECT_NEAR(Space_Plot_Units(m, 400, 200).Scale, 0.9f * 200 / 4.0f, 1e-4f);
}

}  // namespace
}  // namespace reciprocal
