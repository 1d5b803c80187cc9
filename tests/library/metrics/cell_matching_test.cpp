// Cells of a new basis, the search of small integer transformations between cells, and the
// primitive cells of centred cells.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "metrics/cell.h"
#include "metrics/cell_matching.h"

using namespace quellix;
using namespace quellix::metrics;

namespace {
Cell_Type Make(const Vec3f& l, const Vec3f& a) {
  Cell_Type c;
  Set_Cell_From_Parameters(l, a, c);
  return c;
}
}  // namespace

TEST(CellMatching, PrimitiveCellsOfCentredCells) {
  struct Case {
    const char* letter;
    Vec3f lengths, angles;
    float volume_ratio;
    Vec3f primitive_lengths, primitive_angles;  // zero when not checked
  };
  const std::vector<Case> cases = {
      {"F", {5, 5, 5}, {90, 90, 90}, 0.25f, {3.5355339f, 3.5355339f, 3.5355339f}, {60, 60, 60}},
      {"I", {5, 5, 5}, {90, 90, 90}, 0.5f, {5, 5, 4.3301270f}, {54.7356103f, 54.7356103f, 90}},
      {"C", {4, 6, 7}, {90, 90, 90}, 0.5f, {3.6055513f, 3.6055513f, 7}, {90, 90, 67.3801351f}},
      {"c", {4, 6, 7}, {90, 90, 90}, 0.5f, {3.6055513f, 3.6055513f, 7}, {90, 90, 67.3801351f}},
      {"A", {4, 6, 7}, {90, 90, 90}, 0.5f, {}, {}},
      {"b", {4, 6, 7}, {90, 100, 90}, 0.5f, {}, {}},
      {"  R", {5, 5, 12}, {90, 90, 120}, 1.0f / 3.0f, {}, {}},
      {"P", {5, 6, 7}, {80, 95, 110}, 1.0f, {5, 6, 7}, {80, 95, 110}},
      {"", {5, 6, 7}, {80, 95, 110}, 1.0f, {5, 6, 7}, {80, 95, 110}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    const Cell_Type cell = Make(c.lengths, c.angles);
    Cell_Type primitive;
    Mat3f m{};
    Primitive_Cell_From_Centring(c.letter, cell, primitive, m);
    EXPECT_FALSE(Metrics_Error_State.Flag);
    EXPECT_NEAR(primitive.Volume, cell.Volume * c.volume_ratio, 1e-4f * cell.Volume);
    if (c.primitive_lengths[0] != 0)
      for (int q = 0; q < 3; ++q) {
        EXPECT_NEAR(primitive.Lengths[q], c.primitive_lengths[q], 1e-4f);
        EXPECT_NEAR(primitive.Angles[q], c.primitive_angles[q], 1e-3f);
      }
  }
  // The rhombohedral matrix is written with the single-precision thirds; P gives the identity.
  const Cell_Type hex = Make({5, 5, 12}, {90, 90, 120});
  Cell_Type out;
  Mat3f m{};
  Primitive_Cell_From_Centring("r", hex, out, m);
  EXPECT_EQ(m[0][0], 2.0f / 3.0f);
  EXPECT_EQ(m[2][1], -2.0f / 3.0f);
  EXPECT_NEAR(out.Lengths[0], out.Lengths[2], 1e-4f);
  Primitive_Cell_From_Centring("P", hex, out, m);
  EXPECT_EQ(m, (Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
}

TEST(CellMatching, ApplyAndFindTransformations) {
  const Cell_Type tetragonal = Make({4, 4, 6}, {90, 90, 90});
  Cell_Type big;
  Apply_Cell_Transformation(tetragonal, Mat3f{{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}, big);
  EXPECT_NEAR(big.Lengths[0], 5.6568542f, 1e-5f);
  EXPECT_NEAR(big.Lengths[1], 5.6568542f, 1e-5f);
  EXPECT_NEAR(big.Angles[2], 90.0f, 1e-4f);
  const Cell_Parameters q = Transformed_Cell_Parameters(tetragonal.GD, Mat3f{{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}});
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(q[i], big.Lengths[i]);
    EXPECT_EQ(q[3 + i], big.Angles[i]);
  }

  // The cube matched against itself: diag(-1,-1,1) comes before the identity.
  const Cell_Type cube = Make({5, 5, 5}, {90, 90, 90});
  Mat3f m{};
  bool ok = false;
  Find_Cell_Transformation(cube, {5, 5, 5, 90, 90, 90}, m, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(m, (Mat3f{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));

  // The cube's F-centred primitive cell is reached from the cube only with halves.
  Find_Cell_Transformation(cube, {3.5355339f, 3.5355339f, 3.5355339f, 60, 60, 60}, m, ok);
  EXPECT_FALSE(ok);
  // A tolerance wide enough takes the first candidate of determinant +1 in the order of the
  // search (first column slowest, each element upward).
  Find_Cell_Transformation(cube, {5, 5, 5, 90, 90, 90}, m, ok, 1.0e6f);
  EXPECT_TRUE(ok);
  EXPECT_EQ(m, (Mat3f{{{-2, -2, -1}, {-2, -1, -2}, {-1, -2, 0}}}));
}
