// The intensity map's points around a reflection: inclusive bounds per view, the 1000-point
// limit, the gridding half-widths, blank maps from empty ranges, the title and the surface turns.
#include "intensity_map.h"

#include <gtest/gtest.h>

#include <cmath>

namespace reciprocal {
namespace {

Viewer_Model_Type With_Points(const std::vector<std::array<float, 4>>& points) {
  Viewer_Model_Type m;
  m.Measured_Reflections.Resize(static_cast<int>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) {
    auto& v = m.Measured_Reflections[i + 1].Values;
    v[0] = points[i][0], v[1] = points[i][1], v[2] = points[i][2], v[6] = points[i][3];
  }
  m.N_Measured = static_cast<int>(points.size());
  return m;
}

TEST(Intensity_Map, SelectsPointsWithinInclusiveBoundsOfEachView) {
  // Around (1, 2, 3): in-plane bounds of 0.5 and 0.05 off the plane, all inclusive.
  const Viewer_Model_Type m = With_Points({{1.0f, 2.5f, 3.0f, 10},    // k at +0.5
                                           {1.05f, 2.0f, 2.5f, 20},   // h 0.05 off, l at -0.5
                                           {1.5f, 2.0f, 3.05f, 30},   // h +0.5, l 0.05 off
                                           {1.2f, 2.06f, 3.0f, 40},   // k 0.06 off
                                           {0.4f, 2.0f, 3.0f, 50}});  // h 0.6 off
  struct Case {
    int View;
    std::vector<float> X, Y;
  };
  const Case cases[] = {{1, {2.5f, 2.0f}, {3.0f, 2.5f}},
                        {2, {1.05f, 1.5f}, {2.5f, 3.05f}},
                        {3, {1.0f, 1.5f, 1.2f}, {2.5f, 2.0f, 2.06f}},
                        {4, {}, {}}};
  Hkl_Map_Type map;
  for (const Case& c : cases) {
    Select_Map_Points(m, c.View, {1, 2, 3}, map);
    EXPECT_EQ(map.X, c.X) << c.View;
    EXPECT_EQ(map.Y, c.Y) << c.View;
    EXPECT_EQ(map.N, static_cast<int>(c.X.size()));
  }
  Select_Map_Points(m, 2, {1, 2, 3}, map);
  EXPECT_EQ(map.Intensity, (std::vector<float>{20, 30}));
  EXPECT_TRUE(map.Drawable);
  EXPECT_FLOAT_EQ(map.Dx, 0.2f);
}

TEST(Intensity_Map, TakesTheFirstThousandAndWidensTheGridSearchWithTheSpread) {
  std::vector<std::array<float, 4>> points;
  for (int i = 0; i < 1200; ++i) points.push_back({0.0f, 0.0f, 0.0f, static_cast<float>(i)});
  Hkl_Map_Type map;
  Select_Map_Points(With_Points(points), 3, {0, 0, 0}, map);
  EXPECT_EQ(map.N, 1000);
  EXPECT_FLOAT_EQ(map.Intensity.back(), 999.0f);
  // A spread of less than 4 keeps the floor of 0.2.
  Hkl_Map_Type w;
  Select_Map_Points(With_Points({{0.0f, -0.5f, 0, 1}, {0.4f, 0.5f, 0, 2}}), 3, {0, 0, 0}, w);
  EXPECT_FLOAT_EQ(w.Dx, 0.2f);
  EXPECT_FLOAT_EQ(w.Dy, 0.2f);
}

TEST(Intensity_Map, EmptyRangesGiveABlankMap) {
  struct Case {
    std::vector<std::array<float, 4>> Points;
    bool Drawable;
  };
  const Case cases[] = {{{}, false},
                        {{{0.1f, 0.1f, 0, 5}}, false},                                  // one point
                        {{{0.1f, 0.1f, 0, 5}, {0.2f, 0.1f, 0, 6}}, false},              // one row
                        {{{0.1f, 0.1f, 0, 5}, {0.2f, 0.3f, 0, 5}}, false},              // equal intensities
                        {{{0.1f, 0.1f, 0, std::nanf("")}, {0.2f, 0.3f, 0, 5}}, false},  // not a number
                        {{{0.1f, 0.1f, 0, 5}, {0.2f, 0.3f, 0, 6}}, true}};
  for (const Case& c : cases) {
    Hkl_Map_Type map;
    Select_Map_Points(With_Points(c.Points), 3, {0, 0, 0}, map);
    EXPECT_EQ(map.Drawable, c.Drawable) << c.Points.size();
  }
}

TEST(Intensity_Map, TitleAndSurfaceTurns) {
  EXPECT_EQ(Hkl_Map_Title({1, -12, 0}), "HKL 1  -12  0");
  float rotation = 0.0f, tilt = 22.5f;
  // Vertical moves only: a zero horizontal move counts as a decrease.
  for (int i = 0; i < 3; ++i) Turn_Map_Surface(rotation, tilt, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(rotation, -6.0f);
  EXPECT_FLOAT_EQ(tilt, 28.5f);
  for (int i = 0; i < 20; ++i) Turn_Map_Surface(rotation, tilt, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(tilt, 45.0f);
  EXPECT_FLOAT_EQ(rotation, 34.0f);
  for (int i = 0; i < 40; ++i) Turn_Map_Surface(rotation, tilt, -1.0f, -1.0f);
  EXPECT_FLOAT_EQ(tilt, 0.0f);
  rotation = 358.0f;
  Turn_Map_Surface(rotation, tilt, 1.0f, 0.0f);
  EXPECT_FLOAT_EQ(rotation, 0.0f);
  rotation = -358.0f;
  Turn_Map_Surface(rotation, tilt, -1.0f, 0.0f);
  EXPECT_FLOAT_EQ(rotation, 0.0f);
}

}  // namespace
}  // namespace reciprocal
