// The plane plot's units, intensity classes, observed-to-plane matching, picking, label and legend.
#include "plane_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

namespace reciprocal {
namespace {

using quellix::Vec3f;
using quellix::Vec3i;
using quellix::reflections::Reflection_Type;

// Fo and Fc default to zero for the tests that look at the indices alone.
Reflection_Type Reflection(int h, int k, int l, float fo = 0, float fc = 0) {
  Reflection_Type r;
  r.H = {h, k, l};
  r.Fo = fo;
  r.Fc = fc;
  return r;
}

TEST(Plane_Plot_Units, FitsTheTighterDimensionAndCentres) {
  const std::vector<Vec3f> coords = {{-2.0f, 0.5f, 0.0f}, {2.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  const Plot_Units_Type u = Plane_Plot_Units(coords, 3, 400, 300);
  // x range 4, y range 2: 0.9*400/4 = 90 against 0.9*300/2 = 135.
  EXPECT_FLOAT_EQ(u.Scale, 90.0f);
  // The x extent fills 90 * 4 = 360 of the 400 pixels, leaving a margin of 20 on each side: -180 -
  // 20 = -200.
  EXPECT_FLOAT_EQ(u.X_Min, -200.0f);
  EXPECT_FLOAT_EQ(u.X_Max, 200.0f);
  // my = (300 - 180)/2 = 60: y from -90 - 60 to 90 + 60, one unit a pixel.
  EXPECT_FLOAT_EQ(u.Y_Min, -150.0f);
  EXPECT_FLOAT_EQ(u.Y_Max, 150.0f);
  EXPECT_FLOAT_EQ(u.Y_Max - u.Y_Min, 300.0f);
}

// One row has no y range and a single point has no range at all, so dividing the window size by
// the range would give an infinite scale. The limits must still span exactly the window, one unit
// a pixel.
TEST(Plane_Plot_Units, EmptyPlaneOrOneRowKeepsAFiniteScale) {
  const std::vector<Vec3f> row = {{-1.0f, 0.25f, 0.0f}, {1.0f, 0.25f, 0.0f}};
  const std::vector<Vec3f> none;
  const std::vector<Vec3f> one = {{0.3f, -0.2f, 0.0f}};
  for (const auto* coords : {&row, &none, &one}) {
    const Plot_Units_Type u = Plane_Plot_Units(*coords, static_cast<int>(coords->size()), 500, 400);
    EXPECT_TRUE(std::isfinite(u.Scale) && u.Scale > 0.0f);
    EXPECT_FLOAT_EQ(u.X_Max - u.X_Min, 500.0f);
    EXPECT_FLOAT_EQ(u.Y_Max - u.Y_Min, 400.0f);
  }
  // The row keeps its x extent: 0.9*500/2 = 225 against the unit y range's 360.
  EXPECT_FLOAT_EQ(Plane_Plot_Units(row, 2, 500, 400).Scale, 225.0f);
  // A count beyond the list reads only the list.
  EXPECT_FLOAT_EQ(Plane_Plot_Units(row, 99, 500, 400).Scale, 225.0f);
}

// The class is (value - vmin) / step, rounded and held within 1 to 18. Neither 1e30 nor a NaN can
// be converted to int with a defined result, so both need handling before that conversion.
TEST(Plane_Plot_Intensities, ClassesOfTheEighteenDiscs) {
  struct Case {
    float Value, Vmin, Step;
    int Class;
  };
  const Case cases[] = {
      {5.0f, 5.0f, 0.0f, 1},    // all values equal: no division, class 1
      {0.0f, 0.0f, 1.0f, 1},    // vmin gives 0 before the clamp
      {18.0f, 0.0f, 1.0f, 18},  // vmax
      {1e30f, 0.0f, 1.0f, 18},  // far above
      {6.5f, 0.0f, 1.0f, 7},    // half rounds away from zero
      {6.49f, 0.0f, 1.0f, 6},  {std::nanf(""), 0.0f, 1.0f, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Intensity_Class(c.Value, c.Vmin, c.Step), c.Class) << c.Value;
}

// Mode 2 ranges over Fo - Fc, here 6, -5 and 0, and leaves each difference in the record's Aux
// field. Mode 1 ranges over Fc, here 4, 7 and 3.
TEST(Plane_Plot_Intensities, DifferenceModeWritesTheWorkFieldOfEveryRecord) {
  quellix::reflections::Reflection_List_Type obs;
  obs.Ref = {Reflection(1, 0, 0, 10, 4), Reflection(0, 1, 0, 2, 7), Reflection(0, 0, 1, 3, 3)};
  obs.Nref = 3;
  float vmin = 0, vmax = 0;
  Intensity_Range(obs, 2, vmin, vmax);
  EXPECT_FLOAT_EQ(vmin, -5.0f);
  EXPECT_FLOAT_EQ(vmax, 6.0f);
  EXPECT_FLOAT_EQ(obs.Ref[1].Aux[Difference_Field], -5.0f);
  Intensity_Range(obs, 1, vmin, vmax);
  EXPECT_FLOAT_EQ(vmin, 3.0f);
  EXPECT_FLOAT_EQ(vmax, 7.0f);
  // The three records stay in Ref, so a range of 0 to 0 shows that Nref decides what is read and
  // that the earlier 3 and 7 are overwritten.
  obs.Nref = 0;
  Intensity_Range(obs, 0, vmin, vmax);
  EXPECT_EQ(vmin, 0.0f);
  EXPECT_EQ(vmax, 0.0f);
}

// The lookup gives exactly the pairs, in the order, of the double loop over both lists.
TEST(Plane_Plot_Intensities, LookupMatchesTheDoubleLoop) {
  Viewer_Model_Type m;
  // A net of 7 by 5 nodes in the l = 0 plane without its origin, so the observed (0,0,1) finds no
  // partner in view 3.
  for (int h = -3; h <= 3; ++h)
    for (int k = -2; k <= 2; ++k)
      if (h != 0 || k != 0) m.Plane_Reflections.Ref.push_back(Reflection(h, k, 0));
  m.Plane_Reflections.Ref.push_back(Reflection(1, 1, 0));  // a repeated node is matched twice
  m.Plane_Reflections.Nref = static_cast<int>(m.Plane_Reflections.Ref.size());
  // The list holds a repeated reflection, one far outside the net (9,9,1), and several layers, so
  // that duplicates, misses and the layer filter are all exercised.
  m.Obs_Reflections.Ref = {Reflection(1, 1, 1),  Reflection(1, 1, 0), Reflection(2, -2, 1), Reflection(9, 9, 1),
                           Reflection(-3, 2, 2), Reflection(1, 1, 1), Reflection(0, 0, 1)};
  m.Obs_Reflections.Nref = static_cast<int>(m.Obs_Reflections.Ref.size());
  Plane_Plot_Type plot;
  for (int view : {1, 2, 3, 4}) {
    for (int layer : {0, 1}) {
      m.Current_Layer = {layer, layer, layer, 0};
      plot.View_Axis = view;
      std::vector<std::pair<int, int>> expected, found;
      for (int i = 0; i < m.Obs_Reflections.Nref; ++i) {
        const Vec3i& o = m.Obs_Reflections.Ref[i].H;
        // Views 1 to 3 keep the reflections whose index view - 1 equals the current layer. View 4
        // has no layer and takes the whole list.
        if (view <= 3 && o[view - 1] != layer) continue;
        for (int j = 0; j < m.Plane_Reflections.Nref; ++j) {
          const Vec3i& p = m.Plane_Reflections.Ref[j].H;
          bool same = true;
          // The layer index is left out of the comparison, so in view 3 an observed (1,1,1)
          // matches the node (1,1,0). In view 4 no index equals view - 1, so all three must agree.
          for (int a = 0; a < 3; ++a)
            if (a != view - 1 && o[a] != p[a]) same = false;
          if (same) expected.emplace_back(i, j);
        }
      }
      For_Each_Intensity_Match(m, plot, [&](int i, int j) { found.emplace_back(i, j); });
      // Comparing the vectors checks the order as well as the pairs: observed reflections
      // outermost, plane nodes in list order within each.
      EXPECT_EQ(found, expected) << "view " << view << " layer " << layer;
      if (view == 3 && layer == 1) {
        EXPECT_EQ(found.size(), 5u);  // (1,1,1) twice over two nodes, (2,-2,1)
      }
    }
  }
  // With view 0 there is no plane to match against, and the callback must not run.
  plot.View_Axis = 0;
  int calls = 0;
  For_Each_Intensity_Match(m, plot, [&](int, int) { ++calls; });
  EXPECT_EQ(calls, 0);
}

// Picking returns a position counted from 1, with 0 for no hit. At scale 100 the nodes lie at
// (20,0), (0,30) and (21,0).
TEST(Plane_Plot_Picking, FirstReflectionWithinFivePlotUnits) {
  Viewer_Model_Type m;
  m.Plane_Reflections.Ref = {Reflection(1, 0, 0), Reflection(0, 1, 0), Reflection(1, 1, 0)};
  m.Plane_Reflections.Nref = 3;
  m.Plane_Coords = {{0.2f, 0.0f, 0.0f}, {0.0f, 0.3f, 0.0f}, {0.21f, 0.0f, 0.0f}};
  struct Case {
    float X, Y;
    int Picked;
  };
  // The point (24.9,4.9) is about 6.9 from the first node but within 5 in x and in y, so the
  // search area is a square. It is nearer to the third node, yet the first in the list wins. At x
  // = 25.5 the first is 5.5 away and the third 4.5, so the third is picked.
  const Case cases[] = {{20.0f, 0.0f, 1}, {24.9f, 4.9f, 1}, {25.5f, 0.0f, 3}, {0.0f, 30.0f, 2}, {50.0f, 50.0f, 0}};
  for (const Case& c : cases) EXPECT_EQ(Pick_Plane_Reflection(m, 100.0f, c.X, c.Y), c.Picked) << c.X << " " << c.Y;
  m.Plane_Reflections.Nref = 0;
  EXPECT_EQ(Pick_Plane_Reflection(m, 100.0f, 20.0f, 0.0f), 0);
}

// The calls build on each other: the plot remembers its last label, so the view 0 check gives ""
// on a fresh plot and "K= -1" after the K view. Reordering them changes the expected strings.
TEST(Plane_Plot_Labels, LayerLabelsAndLegendAxes) {
  Plane_Plot_Type plot;
  const std::array<int, 4> layers = {2, -1, 0, 0};
  EXPECT_EQ(Plane_Layer_Label(plot, layers), "");
  plot.View_Axis = 1;
  EXPECT_EQ(Plane_Layer_Label(plot, layers), "H= 2");
  plot.View_Axis = 2;
  EXPECT_EQ(Plane_Layer_Label(plot, layers), "K= -1");
  plot.View_Axis = 0;
  EXPECT_EQ(Plane_Layer_Label(plot, layers), "K= -1") << "view 0 repeats the last label";
  plot.View_Axis = 4;
  plot.Zone_Axis = {1, -1, 10};
  EXPECT_EQ(Plane_Layer_Label(plot, layers), "View [uvw]= 1  -1  10");

  // The b* view's plot has a* along x and c* above it: the legend follows.
  plot.View_Axis = 2;
  const Legend_Axes_Type b = Legend_Axes(plot);
  EXPECT_EQ(b.P_Name, "a*");
  EXPECT_EQ(b.Q_Name, "c*");
  EXPECT_EQ(b.P, (Vec3f{1, 0, 0}));
  EXPECT_EQ(b.Q, (Vec3f{0, 0, 1}));
  plot.View_Axis = 1;
  EXPECT_EQ(Legend_Axes(plot).P_Name + Legend_Axes(plot).Q_Name, "b*c*");
  plot.View_Axis = 3;
  EXPECT_EQ(Legend_Axes(plot).P_Name + Legend_Axes(plot).Q_Name, "a*b*");
  plot.View_Axis = 4;
  // In the zone view the axis names are the basis indices themselves, each right-aligned in four
  // characters.
  plot.Zone_Basis = {Vec3i{1, -1, 0}, Vec3i{0, 0, 1}};
  EXPECT_EQ(Legend_Axes(plot).P_Name, "   1  -1   0");
  plot.View_Axis = 0;
  EXPECT_FALSE(Legend_Axes(plot).Valid);
}

// Colours are packed as red + 256 * green + 65536 * blue, so 16711935 is (255,0,255) and 16777215
// is white.
TEST(Plane_Plot_Labels, StartValues) {
  Plane_Plot_Type plot;
  // Values that differ from the start state, so that the checks on them below show the reset at
  // work.
  plot.View_Axis = 3;
  plot.Last_Label = "L= 4";
  Reset_Plane_Plot(plot);
  EXPECT_EQ(plot.View_Axis, 0);
  EXPECT_EQ(plot.Net_Colour, 255);
  EXPECT_EQ(plot.Dot_Colour, 16777215);
  EXPECT_EQ(plot.Absence_Colour, 16711935);
  EXPECT_EQ(plot.Intensity_Colours[0], 255 * 256);  // (0,255,0)
  EXPECT_EQ(plot.Intensity_Colours[19], 223);       // (223,0,0)
  EXPECT_EQ(plot.Circle_Colours[0], 255 * 65536);   // (0,0,255)
  EXPECT_EQ(plot.Circle_Colours[9], 16777215);
  EXPECT_EQ(plot.Circle_D[4], -1.0f);
  EXPECT_TRUE(plot.Last_Label.empty());
}

}  // namespace
}  // namespace reciprocal
