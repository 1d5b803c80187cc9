// Cube corner codes, flags and edge crossings; the three interpolations at corners and centres.
#include "densitymaps/grid_interpolation.h"

#include <gtest/gtest.h>

namespace quellix::densitymaps {
namespace {

// Flag m has weight 2^m. A sum in the wrong half is replaced by 255 minus itself, so false yields
// 0..127 and true 128..255. Flags 1 and 2 sum to 6, which stays 6 in the lower half and becomes
// 249 in the upper; flag 7 alone sums to 128 and folds to 127.
TEST(CubeCornerCode, FoldsIntoTheChosenHalf) {
  struct Case {
    Cube_Flags flags;
    bool upper;
    int code;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, false, 0},   {{0, 0, 0, 0, 0, 0, 0, 0}, true, 255},
      {{1, 1, 1, 1, 1, 1, 1, 1}, false, 0},   {{1, 1, 1, 1, 1, 1, 1, 1}, true, 255},
      {{0, 0, 0, 0, 0, 0, 0, 1}, false, 127}, {{0, 0, 0, 0, 0, 0, 0, 1}, true, 128},
      {{0, 1, 1, 0, 0, 0, 0, 0}, false, 6},   {{0, 1, 1, 0, 0, 0, 0, 0}, true, 249},
      {{1, 0, 1, 0, 1, 0, 1, 0}, false, 85},
  };
  for (const Case& c : cases) EXPECT_EQ(Get_Cube_Corner_Code(c.flags, c.upper), c.code);
}

TEST(CubeCornerFlags, AreTheBitsAndRoundTripEveryCode) {
  EXPECT_EQ(Get_Cube_Corner_Flags(0), (Cube_Flags{0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Get_Cube_Corner_Flags(255), (Cube_Flags{1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(Get_Cube_Corner_Flags(6), (Cube_Flags{0, 1, 1, 0, 0, 0, 0, 0}));
  for (int code = 0; code < 256; ++code) {
    const Cube_Flags f = Get_Cube_Corner_Flags(code);
    // Choosing the half the code already lies in means no folding takes place, so the round trip
    // must return the code itself.
    EXPECT_EQ(Get_Cube_Corner_Code(f, code >= 128), code) << code;
    for (int m = 0; m < 8; ++m) EXPECT_EQ(f[m], (code >> m) & 1) << code;
  }
}

TEST(CubeEdgeCrossing, FollowsTheEdgeTable) {
  // Corner m holds value m - 1 at corner positions; on each edge a level between its corner
  // values lands at the fraction given by the table's running coordinate.
  const Cube_Point corner[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  // Corner numbers are 1-based, and each pair is ordered so that its one changing coordinate rises
  // from 0 to 1. That is why edge 3 reads 4, 3 and not 3, 4.
  const int ends[12][2] = {{1, 2}, {2, 3}, {4, 3}, {1, 4}, {5, 6}, {6, 7},
                           {8, 7}, {5, 8}, {1, 5}, {2, 6}, {4, 8}, {3, 7}};
  Cube_Values v{};
  // The squares 0, 1, 4 up to 49 differ at all corners, so no edge is flat.
  for (int m = 0; m < 8; ++m) v[m] = static_cast<float>(m * m);
  for (int e = 1; e <= 12; ++e) {
    const int a = ends[e - 1][0] - 1, b = ends[e - 1][1] - 1;
    // The level sits three quarters of the way from a to b, so swapped ends would show up as 0.25.
    // Edge 1 has values 0 and 1, level 0.75 and crossing (0.75, 0, 0).
    const float level = 0.25f * v[a] + 0.75f * v[b];
    const Cube_Point p = Get_Cube_Edge_Crossing(e, level, v);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], 0.25f * corner[a][c] + 0.75f * corner[b][c], 1e-6f) << e;
  }
}

TEST(CubeEdgeCrossing, MidpointForFlatEdgesAndZeroForUnknownEdges) {
  Cube_Values v{};
  v[3] = 0.0f;
  v[2] = 2.0f;  // edge 3 runs from corner 4 to corner 3
  // (0.5 - 0) / (2 - 0) = 0.25 along x, while y = 1 and z = 0 are fixed on this edge.
  EXPECT_EQ(Get_Cube_Edge_Crossing(3, 0.5f, v), (Cube_Point{0.25f, 1.0f, 0.0f}));
  v[3] = 2.0f;
  v[2] = 0.0f;
  EXPECT_EQ(Get_Cube_Edge_Crossing(3, 0.5f, v), (Cube_Point{0.75f, 1.0f, 0.0f}));
  // A difference of about 5e-6 counts as flat, so the midpoint is returned however far away the
  // level is, instead of a quotient by a tiny number.
  v[2] = 2.0f + 5e-6f;
  EXPECT_EQ(Get_Cube_Edge_Crossing(3, -40.0f, v), (Cube_Point{0.5f, 1.0f, 0.0f}));
  // Not clamped: a level beyond both values lies outside the edge.
  v[3] = 0.0f;
  v[2] = 1.0f;
  EXPECT_FLOAT_EQ(Get_Cube_Edge_Crossing(3, 1.5f, v)[0], 1.5f);
  // 0 and 13 are the nearest numbers outside the valid edges 1..12.
  EXPECT_EQ(Get_Cube_Edge_Crossing(0, 0.5f, v), (Cube_Point{0, 0, 0}));
  EXPECT_EQ(Get_Cube_Edge_Crossing(13, 0.5f, v), (Cube_Point{0, 0, 0}));
}

TEST(Interpolation, CornersExactlyAndCentresAsMeans) {
  EXPECT_EQ(Linear_Interpolation(0, 3, 7), 3);
  EXPECT_EQ(Linear_Interpolation(1, 3, 7), 7);
  EXPECT_FLOAT_EQ(Linear_Interpolation(0.25f, 3, 7), 4);
  // The first digit of a name belongs to the first coordinate, so (0, 1) must pick f01 and not
  // f10.
  const float f00 = 1, f01 = -2, f10 = 5, f11 = 11;
  EXPECT_EQ(Bilinear_Interpolation(0, 0, f00, f01, f10, f11), f00);
  EXPECT_EQ(Bilinear_Interpolation(0, 1, f00, f01, f10, f11), f01);
  EXPECT_EQ(Bilinear_Interpolation(1, 0, f00, f01, f10, f11), f10);
  EXPECT_EQ(Bilinear_Interpolation(1, 1, f00, f01, f10, f11), f11);
  EXPECT_FLOAT_EQ(Bilinear_Interpolation(0.5f, 0.5f, f00, f01, f10, f11), (f00 + f01 + f10 + f11) / 4);
  // Distinct powers of two make every sum of different corners unique, so a swapped or repeated
  // corner changes the result.
  const float c[8] = {1, 2, 4, 8, 16, 32, 64, 128};  // c000, c001, c010, c011, c100, ...
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b)
      for (int d = 0; d < 2; ++d)
        EXPECT_EQ(Trilinear_Interpolation(a, b, d, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]),
                  c[4 * a + 2 * b + d]);
  EXPECT_FLOAT_EQ(Trilinear_Interpolation(0.5f, 0.5f, 0.5f, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]),
                  255.0f / 8);
  // A linear field is reproduced everywhere: 2 + 3t - u + 0.5v.
  auto lin = [](float t, float u, float v) { return 2 + 3 * t - u + 0.5f * v; };
  // By hand: 2 + 0.9 - 0.7 + 0.1 = 2.3. Three different fractions expose exchanged axes, which the
  // centre point cannot.
  EXPECT_FLOAT_EQ(Trilinear_Interpolation(0.3f, 0.7f, 0.2f, lin(0, 0, 0), lin(0, 0, 1), lin(0, 1, 0), lin(0, 1, 1),
                                          lin(1, 0, 0), lin(1, 0, 1), lin(1, 1, 0), lin(1, 1, 1)),
                  lin(0.3f, 0.7f, 0.2f));
}

}  // namespace
}  // namespace quellix::densitymaps
