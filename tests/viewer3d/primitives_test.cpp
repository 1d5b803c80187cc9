// The graphic settings of the drawing primitives and the order in which they are rebuilt.
#include <gtest/gtest.h>

#include <vector>

#include "primitives.h"

namespace orrimex {
namespace {

// Checks which values the graphic setters accept and which primitives they have rebuilt. The
// fixture hooks Recompile_Primitive so that each rebuild is recorded here in order, and a refused
// value shows up as an unchanged setting with no new entry.
std::vector<Primitive> Rebuilt;

class PrimitiveSettings : public ::testing::Test {
 protected:
  // Settings, hook and record are global, so they start afresh for each test.
  void SetUp() override {
    Graphic_Settings = {};
    Rebuilt.clear();
    Recompile_Primitive = [](Primitive p) { Rebuilt.push_back(p); };
  }
  void TearDown() override {
    Recompile_Primitive = nullptr;
    Graphic_Settings = {};
  }
};

TEST_F(PrimitiveSettings, QualityRangeAndDragRoundTrip) {
  // The accepted range is 6 to 60, ends included: 5 and 61 keep the default 20 and rebuild
  // nothing.
  Set_Graphic_Quality(5);
  Set_Graphic_Quality(61);
  EXPECT_EQ(Graphic_Settings.sphere_resolution, 20);
  EXPECT_TRUE(Rebuilt.empty());
  Set_Graphic_Quality(6);
  EXPECT_EQ(Graphic_Settings.bond_slices, 6);
  Set_Graphic_Quality(60);
  EXPECT_EQ(Graphic_Settings.arrow_slices, 60);
  Set_Graphic_Quality(40);
  // Forgets the rebuilds of the quality changes, leaving three for each of the two switches below.
  Rebuilt.clear();
  Set_Fast_Primitives();
  EXPECT_EQ(Graphic_Settings.sphere_resolution, 6);
  EXPECT_EQ(Graphic_Settings.bond_slices, 2);
  EXPECT_EQ(Graphic_Settings.arrow_slices, 6);
  Set_Detailed_Primitives();
  EXPECT_EQ(Graphic_Settings.sphere_resolution, 40);
  EXPECT_EQ(Graphic_Settings.bond_slices, 40);
  EXPECT_EQ(Graphic_Settings.bond_stacks, 1);
  const std::vector<Primitive> order{Primitive::Atom_Sphere, Primitive::Moment_Arrow, Primitive::Bond_Cylinder};
  ASSERT_EQ(Rebuilt.size(), 6u);
  EXPECT_EQ(std::vector<Primitive>(Rebuilt.begin(), Rebuilt.begin() + 3), order);
  EXPECT_EQ(std::vector<Primitive>(Rebuilt.begin() + 3, Rebuilt.end()), order);
}

TEST_F(PrimitiveSettings, ArrowSetters) {
  // The setters take hundredths: 5 would give a head of 0.05.
  Set_Arrow_Width(5);  // below the shaft radius 0.07
  EXPECT_FLOAT_EQ(Graphic_Settings.head_radius, 0.27f);
  Set_Arrow_Width(7);  // equal radii are accepted
  EXPECT_FLOAT_EQ(Graphic_Settings.head_radius, 0.07f);
  // The argument is the head's share of a unit arrow, so 30 leaves a shaft of 1 - 0.30 = 0.7.
  Set_Arrow_Length(30);
  EXPECT_FLOAT_EQ(Graphic_Settings.shaft_length, 0.7f);
  Set_Arrow_Length(4);
  Set_Arrow_Length(96);
  EXPECT_FLOAT_EQ(Graphic_Settings.shaft_length, 0.7f);
  Set_Arrow_Length(95);
  EXPECT_FLOAT_EQ(Graphic_Settings.shaft_length, 0.05f);
  Set_Moment_Radius(4);
  EXPECT_FLOAT_EQ(Graphic_Settings.shaft_radius, 0.07f);
  Set_Moment_Radius(30);  // wider than the head is allowed
  EXPECT_FLOAT_EQ(Graphic_Settings.shaft_radius, 0.3f);
  for (auto p : Rebuilt) EXPECT_EQ(p, Primitive::Moment_Arrow);
  // Four of the eight calls were accepted: width 7, lengths 30 and 95, and radius 30.
  EXPECT_EQ(Rebuilt.size(), 4u);
}

}  // namespace
}  // namespace orrimex
