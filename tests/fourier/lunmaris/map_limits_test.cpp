// Map limits, layer-sum intervals, the plane through three points and the isosurface box.
#include <gtest/gtest.h>

#include <cmath>

#include "density_map.h"
#include "map_limits.h"

namespace {

using namespace lunmaris;

// Grid counts and cell edges differ along the three axes, so exchanged axes would change the
// numbers checked below. Rho is filled before the extended map is built from it.
void Small_Map() {
  Init_Program_State();
  Init_Map_View();
  Input.Inp_Grid = {4, 5, 6};
  quellix::metrics::Set_Cell_From_Parameters({6, 5, 4}, {90, 90, 90}, Input.Inp_Cell);
  Map.Xlim = Map.Ylim = Map.Zlim = {0, 1};
  Allocate_Density_Arrays();
  for (std::size_t i = 0; i < Map.Rho.values.size(); ++i) Map.Rho.values[i] = static_cast<float>(i % 7);
  Build_Extended_Map();
}

TEST(MapLimits, StepsFromTheGridAndLimitsThatDrawNothingRefused) {
  Small_Map();
  std::string message;
  View.Section_Index = {3, 3, 3};
  ASSERT_TRUE(Set_Map_Limits({0.25f, 0.75f, 0, 1, -0.5f, 0.5f}, message));
  // A step is the width of the range over the grid count: 0.5 / 4 = 0.125 along x. Layer 4 of z
  // lies at -0.5 + 3/6 = 0 and x = 0.25 is grid point 0.25 * 4 + 1 = 2, hence the pair of points
  // compared below.
  EXPECT_FLOAT_EQ(Map.Map_Step[0], 0.125f);
  EXPECT_FLOAT_EQ(Map.Map_Step[1], 0.2f);
  EXPECT_FLOAT_EQ(Map.Map_Step[2], 1.0f / 6);
  EXPECT_EQ(View.Section_Index, (std::array<int, 3>{1, 1, 1}));
  // The closed grid now starts at x = 0.25: between grid points 2 and 3 of x.
  EXPECT_FLOAT_EQ(Map.Rho_Ext(1, 1, 4), Map.Rho(2, 1, 1));
  // An empty range in x, then reversed ones in y and z. The last two offer x = 0 to 1 while 0.25
  // to 0.75 is in force, so limits stored before the check would show.
  for (const auto& bad :
       {std::array<float, 6>{0.5f, 0.5f, 0, 1, 0, 1}, {0, 1, 0.8f, 0.2f, 0, 1}, {0, 1, 0, 1, 0, -1}}) {
    const auto before = Map.Xlim;
    EXPECT_FALSE(Set_Map_Limits(bad, message));
    EXPECT_NE(message.find("must be above its minimum"), std::string::npos);
    EXPECT_EQ(Map.Xlim, before);
  }
}

TEST(MapLimits, IntervalsOfALayerSum) {
  struct Case {
    float from, to;
    bool ok;
    int count;
    std::array<std::array<float, 2>, 2> intervals;
    const char* message;
  };
  // Ranges are brought into the cell 0 to 1: 1.3 to 1.6 moves down by 1, 0.8 to 1.2 is cut at the
  // cell edge into two, and reversed ends are exchanged. The range -0.5 to 1.2 is refused although
  // it spans only 1.7.
  const Case cases[] = {
      {0.8f, 1.2f, true, 2, {{{0.8f, 1}, {0, 0.2f}}}, ""},
      {1.3f, 1.6f, true, 1, {{{0.3f, 0.6f}, {0, 0}}}, ""},
      {-0.4f, -0.1f, true, 1, {{{0.6f, 0.9f}, {0, 0}}}, ""},
      {-0.3f, 0.4f, true, 2, {{{0, 0.4f}, {0.7f, 1}}}, ""},
      {0.5f, 0.2f, true, 1, {{{0.2f, 0.5f}, {0, 0}}}, ""},
      {-0.9f, 1.5f, false, 0, {}, "Interval exceedes 2 units"},
      {-0.5f, 1.2f, false, 0, {}, "Upper conditions exceedes the unit"},
  };
  for (const auto& c : cases) {
    Init_Map_View();
    std::string message;
    EXPECT_EQ(Set_Sum_Intervals(c.from, c.to, Sum_Filter::Positive, message), c.ok) << c.from;
    EXPECT_EQ(message, c.message) << c.from;
    // The switch and the filter are expected after a refused range too; only the intervals depend
    // on success.
    EXPECT_TRUE(View.Sum_Layers);
    EXPECT_EQ(View.Sum_Kind, Sum_Filter::Positive);
    if (!c.ok) continue;
    ASSERT_EQ(View.Sum_Count, c.count) << c.from;
    for (int k = 0; k < c.count; ++k)
      for (int e = 0; e < 2; ++e) EXPECT_NEAR(View.Sum_Intervals[k][e], c.intervals[k][e], 1e-6) << c.from;
  }
}

TEST(MapLimits, PlaneThroughThreePoints) {
  Small_Map();
  std::string message;
  // The plane y = 0.4 (b = 5 angstrom): normal along y, at 2 angstrom from the origin.
  ASSERT_TRUE(Define_Plane({Point3{0, 0.4f, 0}, Point3{1, 0.4f, 0}, Point3{0, 0.4f, 1}}, 3, message)) << message;
  EXPECT_TRUE(View.Plane_Section);
  EXPECT_NEAR(View.Plane_Angles[0], 90, 1e-3);
  EXPECT_NEAR(View.Plane_Angles[1], 270, 1e-3);  // the normal (P2 - P1) x (P3 - P1) points along -y
  EXPECT_NEAR(std::fabs(View.Plane_Offset), 2, 1e-4);
  EXPECT_NEAR(View.Plane_Extent[1] - View.Plane_Extent[0], 6, 1e-4);
  EXPECT_EQ(View.Plane_Points_Text[1], "1.0000         0.4000         0.0000");
  // Every drawn point of the section lies on the plane: its fractional y is 0.4.
  View.Sum_Layers = false;
  // The frame's third coordinate is the offset along the normal, so this also tests its sign,
  // which the absolute value above leaves open.
  for (float u : {View.Plane_Extent[0], View.Plane_Extent[1]}) {
    const Point3 x = Cell_Cart_To_Frac(Plane_Frame_To_Cartesian({u, View.Plane_Extent[2], View.Plane_Offset}));
    EXPECT_NEAR(x[1], 0.4f, 1e-5);
  }
  // Points on one line span no plane; those at z = 0.3 lie in an ordinary section across z, and
  // the angles end at zero.
  EXPECT_FALSE(Define_Plane({Point3{0, 0, 0}, Point3{0.5f, 0.5f, 0.5f}, Point3{1, 1, 1}}, 3, message));
  EXPECT_EQ(message, "The points aren't defining a plane");
  EXPECT_FALSE(Define_Plane({Point3{0, 0, 0.3f}, Point3{1, 0, 0.3f}, Point3{0, 1, 0.3f}}, 3, message));
  EXPECT_EQ(message, "For these points you don't need define a plane");
  EXPECT_EQ(View.Plane_Angles, (std::array<float, 2>{0, 0}));
}

TEST(MapLimits, IsosurfaceBoxAroundACentre) {
  Small_Map();
  quellix::metrics::Set_Cell_From_Parameters({6, 5, 4}, {90, 90, 90}, Input.Inp_Cell);
  Map.Rho_Ave = 3;
  Map.Rho_Sigma = 1;
  Set_Isosurface_Limits({0.5f, 0.5f, 0.5f}, 3);
  EXPECT_TRUE(View.Keep_Isosurface_Limits);
  // The 3 angstrom are the full edge, 1.5 to each side: 0.5 - 1.5 / 6 = 0.25 in x, 0.5 + 1.5 / 4 =
  // 0.875 in z.
  EXPECT_FLOAT_EQ(View.Isosurface_Box[0], 0.25f);
  EXPECT_FLOAT_EQ(View.Isosurface_Box[1], 0.75f);
  EXPECT_FLOAT_EQ(View.Isosurface_Box[2], 0.2f);
  EXPECT_FLOAT_EQ(View.Isosurface_Box[5], 0.875f);
}

}  // namespace
