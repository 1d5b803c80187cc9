// The element appearance table, the vector operations, the cell matrices and the display box.
#include <gtest/gtest.h>

#include <cmath>

#include "element_table.h"
#include "scene_geometry.h"

namespace orrimex {
namespace {

// Lookup and vector functions are checked against rows of input and expected values, and the cell,
// box and group functions through the globals they set. Set_Cell builds the matrices that
// Frac_To_Cart uses, and Set_Box_Limits derives the scene centre and extent from them, so the box
// tests set a cell first. Cell_Changed, Box_Changed and Group_Changed report updates; tests clear
// the first two by hand where they need to see whether a call raises them.
struct Element_Case {
  const char* symbol;
  float radius;
  Colour colour;
};

TEST(ElementTable, LooksUpExactTwoCharacterSymbols) {
  // A one-letter symbol may come with or without its blank. The second letter may be in either
  // case, as in Fe and FE, but a lower-case first letter gives the default, and so do Fx and F1,
  // which are not cut down to F.
  const Element_Case cases[] = {
      {"O ", 1.26f, {0.8f, 0.1f, 0.1f, 1.0f}},
      {"O", 1.26f, {0.8f, 0.1f, 0.1f, 1.0f}},
      {"Fe", 0.75f, {0.62f, 0.31f, 0.01f, 1.0f}},
      {"FE", 0.75f, {0.62f, 0.31f, 0.01f, 1.0f}},
      {"Rb", 1.7f, {0.55f, 0.05f, 0.59f, 1.0f}},
      {"RB", 1.7f, {0.55f, 0.05f, 0.59f, 1.0f}},
      {"H ", 0.37f, {0.8f, 0.8f, 0.8f, 1.0f}},
      {"Rn", 1.2f, {0.35f, 0.35f, 0.59f, 1.0f}},
      {"Ne", 0.38f, {0.5f, 0.5f, 0.5f, 1.0f}},
      {"Ar", 0.71f, {0.5f, 0.5f, 0.5f, 1.0f}},
      // Defaults: lower case, deuterium, beyond radon, blank.
      {"fe", 1.0f, {0.5f, 0.5f, 0.5f, 1.0f}},
      {"D ", 1.0f, {0.5f, 0.5f, 0.5f, 1.0f}},
      {"U ", 1.0f, {0.5f, 0.5f, 0.5f, 1.0f}},
      {"  ", 1.0f, {0.5f, 0.5f, 0.5f, 1.0f}},
      {"Fx", 1.0f, {0.5f, 0.5f, 0.5f, 1.0f}},
      {"F1", 1.0f, {0.5f, 0.5f, 0.5f, 1.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    EXPECT_FLOAT_EQ(Element_Radius(c.symbol), c.radius);
    const Colour got = Element_Colour(c.symbol);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], c.colour[i]);
  }
}

TEST(VectorOperations, LengthAndAnglesCarryXOntoTheVector) {
  // phi is the turn about z within the xy plane and theta the rise out of that plane, both in
  // degrees: (1, 1, 0) gives 45 and 0, (0, 0, -1) gives 0 and -90. The zero vector has no
  // direction and is given theta 90 by convention.
  struct Case {
    Vec3f v;
    float r, phi, theta;
  } cases[] = {{{0, 0, 2}, 2, 0, 90},
               {{0, 0, 0}, 0, 0, 90},
               {{1, 1, 0}, std::sqrt(2.0f), 45, 0},
               {{0, -3, 0}, 3, -90, 0},
               {{0, 0, -1}, 1, 0, -90}};
  for (const auto& c : cases) {
    const auto got = Get_Length_And_Angles(c.v);
    EXPECT_NEAR(got[0], c.r, 1e-5);
    EXPECT_NEAR(got[1], c.phi, 1e-4);
    EXPECT_NEAR(got[2], c.theta, 1e-3);
  }
  EXPECT_FLOAT_EQ(Dot_Product({1, 2, 3}, {4, -5, 6}), 12);
  const Vec3f u = Unit_Vector({3, 0, 4});
  EXPECT_FLOAT_EQ(u[0], 0.6f);
  EXPECT_FLOAT_EQ(u[2], 0.8f);
  // Dividing by a zero length would give NaN, which would spread into whatever is computed from
  // the vector.
  const Vec3f z = Unit_Vector({0, 0, 0});
  EXPECT_FALSE(std::isnan(z[0]) || std::isnan(z[1]) || std::isnan(z[2]));
}

class SceneGeometry : public ::testing::Test {
 protected:
  void SetUp() override { Reset_Scene(); }
  void TearDown() override { Reset_Scene(); }
};

TEST_F(SceneGeometry, CellMatricesGiveTheMetricOfTheCell) {
  // Unequal lengths and angles make a swapped axis or angle show up.
  ASSERT_TRUE(Set_Cell(5, 6, 7, 80, 95, 110));
  ASSERT_TRUE(Scene_Cell && Axes_Marker);
  EXPECT_TRUE(Cell_Changed);
  // Cartesian images of the axes have the cell lengths and angles.
  const Vec3f a = Frac_To_Cart({1, 0, 0}), b = Frac_To_Cart({0, 1, 0}), c = Frac_To_Cart({0, 0, 1});
  EXPECT_NEAR(Vector_Length(a), 5, 1e-5);
  EXPECT_NEAR(Vector_Length(b), 6, 1e-5);
  EXPECT_NEAR(Vector_Length(c), 7, 1e-5);
  const double deg = 57.29577951308232;
  // The divisors are products of two axis lengths: 6 x 7 = 42 for b and c, 5 x 7 = 35 for a and c,
  // 5 x 6 = 30 for a and b.
  EXPECT_NEAR(std::acos(Dot_Product(b, c) / 42) * deg, 80, 1e-3);
  EXPECT_NEAR(std::acos(Dot_Product(a, c) / 35) * deg, 95, 1e-3);
  EXPECT_NEAR(std::acos(Dot_Product(a, b) / 30) * deg, 110, 1e-3);
  // The volume is the triple product.
  const auto& M = Scene_Cell->M;
  // M is stored by columns, so M[0], M[3] and M[6] form the first row, along which the determinant
  // is expanded. For this cell it is about 194.
  const double det =
      M[0] * (M[4] * M[8] - M[7] * M[5]) - M[3] * (M[1] * M[8] - M[7] * M[2]) + M[6] * (M[1] * M[5] - M[4] * M[2]);
  EXPECT_NEAR(Scene_Cell->volume, det, 1e-3);
  // U is M with unit lengths.
  const Vec3f uc = Multiply_Column_Major(Scene_Cell->U, {0, 0, 1});
  EXPECT_NEAR(Vector_Length(uc), 1, 1e-5);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(uc[i] * 7, c[i], 1e-4);
  EXPECT_FLOAT_EQ(Axes_Marker->position[0], -0.3f);
  EXPECT_FLOAT_EQ(Axes_Marker->length_scale, 2.0f);
}

TEST_F(SceneGeometry, CellsThatCannotExistChangeNothing) {
  ASSERT_TRUE(Set_Cell(4, 4, 4, 90, 90, 90));
  // Cleared after the valid call, so that the last check sees only what the refused calls do.
  Cell_Changed = false;
  // Three angles close a cell only if they add up to less than 360 and each is smaller than the
  // sum of the other two: 120 three times gives exactly 360, and 100 exceeds 10 + 10.
  const float bad[][6] = {{4, 4, 4, 90, 90, 0},
                          {0, 4, 4, 90, 90, 90},
                          {4, 4, -1, 90, 90, 90},
                          // Angles that admit no cell: alpha > beta + gamma, and a flat triple.
                          {4, 4, 4, 170, 40, 40},
                          {4, 4, 4, 120, 120, 120},
                          {4, 4, 4, 100, 10, 10}};
  for (const auto& c : bad) {
    EXPECT_FALSE(Set_Cell(c[0], c[1], c[2], c[3], c[4], c[5]));
    EXPECT_FLOAT_EQ(Scene_Cell->a, 4);
    EXPECT_FLOAT_EQ(Scene_Cell->gamma, 90);
    // The usual volume formula takes the root of 1 + 2 cos(alpha) cos(beta) cos(gamma) less the
    // squared cosines. For 170, 40 and 40 that is about -2.3, so a cell stored unchecked would
    // have a NaN volume.
    EXPECT_FALSE(std::isnan(Scene_Cell->volume));
  }
  EXPECT_FALSE(Cell_Changed);
}

TEST_F(SceneGeometry, FirstInvalidCellLeavesNoCellButADefaultBox) {
  EXPECT_FALSE(Set_Cell(4, 4, 4, 90, 90, 0));
  EXPECT_FALSE(Scene_Cell.has_value());
  // Code that reads the box finds one even when the first cell was refused.
  ASSERT_TRUE(Scene_Box.has_value());
  EXPECT_FLOAT_EQ((*Scene_Box)[0], -0.15f);
  // Without a cell the conversion is the identity.
  const Vec3f p = Frac_To_Cart({0.5f, 2, -1});
  EXPECT_FLOAT_EQ(p[1], 2);
}

TEST_F(SceneGeometry, BoxCentreExtentAndMembership) {
  Set_Cell(10, 5, 4, 90, 90, 90);
  Box_Changed = false;
  Set_Box_Limits(0, 1, 0, 2, -1, 1);
  EXPECT_TRUE(Box_Changed);
  // The middle of the box is (0.5, 1, 0) in cell units, which the axes 10, 5 and 4 turn into (5,
  // 5, 0).
  EXPECT_NEAR(Scene_Centre[0], 5, 1e-5);
  EXPECT_NEAR(Scene_Centre[1], 5, 1e-5);
  EXPECT_NEAR(Scene_Centre[2], 0, 1e-5);
  // The sides measure 10, 10 and 8, and the extent is the longest.
  EXPECT_DOUBLE_EQ(Scene_Extent, 10);
  EXPECT_TRUE(Point_In_Box({1, 2, 1}));  // limits included
  EXPECT_TRUE(Point_In_Box({0, 0, -1}));
  // Membership is tested in cell units with no tolerance, so an image nudged to 1.0001 is outside
  // a box that ends at 1.
  EXPECT_FALSE(Point_In_Box({1.0001f, 1, 0}));
  Box_Changed = false;
  Set_Default_Box();
  // Unlike Set_Box_Limits, going back to the default box does not raise the flag.
  EXPECT_FALSE(Box_Changed);
  // The default box spans 1.3 cells along each axis, and 1.3 x 10 = 13 is the longest side.
  EXPECT_NEAR(Scene_Extent, 13, 1e-5);
}

TEST_F(SceneGeometry, ABoxWithoutExtentStillGivesAProjection) {
  Set_Cell(10, 10, 10, 90, 90, 90);
  Set_Box_Limits(0.3f, 0.3f, 0.2f, 0.2f, 0.1f, 0.1f);  // the box of a one-atom molecule
  // All three sides are zero; an extent of 0 would leave the projection without width, so 1 is
  // used.
  EXPECT_DOUBLE_EQ(Scene_Extent, 1.0);
}

TEST_F(SceneGeometry, MultipleCellsFollowTruncationTowardsZero) {
  Set_Cell(4, 4, 4, 90, 90, 90);
  Scene_Cell->multiple = true;
  // Cells run from the truncated minimum up to, but not including, the truncated maximum: -1.5 and
  // 1.5 become -1 and 1, giving -1 and 0, where rounding down would start at -2. Limits 1 and 0.5
  // become 1 and 0, an empty range.
  struct Case {
    float xmin, xmax;
    std::vector<int> xs;
  } cases[] = {{-0.15f, 1.15f, {0}}, {0, 2, {0, 1}}, {-1.5f, 1.5f, {-1, 0}}, {1, 0.5f, {}}};
  for (const auto& c : cases) {
    Set_Box_Limits(c.xmin, c.xmax, -0.15f, 1.15f, -0.15f, 1.15f);
    const auto t = Cell_Edge_Translations();
    // The y and z limits allow one cell each, so the count depends on x alone; a wrong count stops
    // the test before c.xs is indexed out of range.
    ASSERT_EQ(t.size(), c.xs.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
      EXPECT_EQ(t[i][0], c.xs[i]);
      EXPECT_EQ(t[i][1], 0);
    }
  }
  Scene_Cell->multiple = false;
  Set_Box_Limits(3, 5, 3, 5, 3, 5);
  // With multiple cells off, the single cell at the origin is drawn wherever the box lies, even
  // from 3 to 5.
  ASSERT_EQ(Cell_Edge_Translations().size(), 1u);
  EXPECT_EQ(Cell_Edge_Translations()[0][0], 0);
}

TEST_F(SceneGeometry, GroupFromSymbolAndOperators) {
  Set_Group_From_Symbol("P 21/c");
  ASSERT_TRUE(Scene_Space_Group);
  EXPECT_TRUE(Group_Changed);
  // P 21/c is primitive with four general positions.
  EXPECT_EQ(Scene_Space_Group->Multiplicity, 4);
  Set_Default_Group();
  EXPECT_EQ(Scene_Space_Group->Multiplicity, 1);
  // Identity and inversion are the full set for P -1, hence a multiplicity of 2.
  const std::vector<std::string> ops{"x,y,z", "-x,-y,-z"};
  Set_Group_From_Symbol("P -1", &ops, true);
  EXPECT_EQ(Scene_Space_Group->Multiplicity, 2);
}

}  // namespace
}  // namespace orrimex
