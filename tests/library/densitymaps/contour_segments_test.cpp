// Contour segments: ends on grid lines against skimage's marching squares, ends on their level
// for a linear field, the single-square and flat cases, level order and a full array.
#include "densitymaps/contour_segments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "densitymaps/density_grid.h"

namespace quellix::densitymaps {
namespace {

// Surface() passes inclusive 1-based bounds, 1..ni and 1..nj, while the vectors here are indexed
// from 0.
struct Field {
  int ni = 0, nj = 0;
  std::vector<float> d, x, y;
  Contour_Surface Surface() const { return {d, x, y, 1, ni, 1, nj}; }
};

// Coordinates equal the node numbers, so the spacing is 1. Node (i, j), counted from 0, sits at
// d[i + ni * j]: i runs fastest, and the tests that fill d follow this order.
Field Make_Field(int ni, int nj) {
  Field f;
  f.ni = ni;
  f.nj = nj;
  f.d.assign(static_cast<std::size_t>(ni) * nj, 0.0f);
  for (int i = 0; i < ni; ++i) f.x.push_back(static_cast<float>(i));
  for (int j = 0; j < nj; ++j) f.y.push_back(static_cast<float>(j));
  return f;
}

// Holds only for unit-spaced grids such as Make_Field's, where grid lines have whole-number
// coordinates.
bool On_Grid_Line(float c) { return std::fabs(c - std::nearbyint(c)) < 1e-6f; }

TEST(ContourSegments, EndsOnGridLinesAreMarchingSquaresVertices) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/densitymaps/contour_vertices.txt");
  std::string comment;
  std::getline(in, comment);
  // Reading order is fixed by the file: a comment line, ni and nj, the ni * nj values, the level
  // count, the levels, then for each level a vertex count and its x y pairs.
  int ni, nj, nc;
  in >> ni >> nj;
  Field f = Make_Field(ni, nj);
  for (float& v : f.d) in >> v;
  in >> nc;
  std::vector<float> z(nc);
  for (float& v : z) in >> v;
  std::vector<Contour_Point> seg(Max_Contour_Points);
  int npts = 0;
  Calc_Contour_Segments(f.Surface(), z, npts, seg);
  ASSERT_GT(npts, 0);
  EXPECT_EQ(npts % 2, 0);
  for (int k = 1; k <= nc; ++k) {
    int count;
    in >> count;
    std::vector<std::array<float, 2>> ref(count);
    for (auto& p : ref) in >> p[0] >> p[1];
    std::vector<std::array<float, 2>> mine;
    // Slot 2 of a point carries the 1-based level number. Ends inside a square come from its split
    // into triangles and have no marching squares vertex, so they are left out.
    for (int p = 0; p < npts; ++p)
      if (seg[p][2] == k && (On_Grid_Line(seg[p][0]) || On_Grid_Line(seg[p][1])))
        mine.push_back({seg[p][0], seg[p][1]});
    // Nearness is tested in both directions below, so an extra end and a missing vertex both fail.
    // Counts are not compared, because neighbouring segments repeat a shared end.
    auto near_any = [](const std::array<float, 2>& a, const std::vector<std::array<float, 2>>& set) {
      for (const auto& b : set)
        if (std::fabs(a[0] - b[0]) < 2e-5f && std::fabs(a[1] - b[1]) < 2e-5f) return true;
      return false;
    };
    for (const auto& p : mine) EXPECT_TRUE(near_any(p, ref)) << "level " << k << " end " << p[0] << " " << p[1];
    for (const auto& p : ref) EXPECT_TRUE(near_any(p, mine)) << "level " << k << " vertex " << p[0] << " " << p[1];
  }
}

// Linear interpolation is exact on a linear field, so this also checks the ends inside squares
// that the vertex comparison skips.
TEST(ContourSegments, LinearFieldEndsLieOnTheirLevel) {
  Field f = Make_Field(6, 5);
  for (auto& v : f.x) v = 0.5f * v + 1.0f;  // uneven coordinates
  for (auto& v : f.y) v = 2.0f * v - 3.0f;
  auto value = [](float x, float y) { return 0.3f + 0.8f * x - 0.25f * y; };
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 6; ++i) f.d[i + 6 * j] = value(f.x[i], f.y[j]);
  // The field runs from -0.15 at (1, 5) to 3.85 at (3.5, -3), so all four levels cut it.
  const std::vector<float> z{0.0f, 1.1f, 2.05f, 3.3f};
  std::vector<Contour_Point> seg(Max_Contour_Points);
  int npts = 0;
  Calc_Contour_Segments(f.Surface(), z, npts, seg);
  ASSERT_GT(npts, 8);
  for (int p = 0; p < npts; ++p) EXPECT_NEAR(value(seg[p][0], seg[p][1]), z[static_cast<int>(seg[p][2]) - 1], 2e-5);
}

TEST(ContourSegments, SingleSquareFlatSurfaceAndSingleRow) {
  Field f = Make_Field(2, 2);
  f.d = {0, 0, 1, 1};  // 0 on row j = 1, 1 on row j = 2
  const float half = 0.5f;
  std::vector<Contour_Point> seg(Max_Contour_Points);
  int npts = 0;
  Calc_Contour_Segments(f.Surface(), {&half, 1}, npts, seg);
  // The corner mean is 0.5, the level itself, so the line y = 0.5 passes through the centre as two
  // segments of two ends.
  ASSERT_EQ(npts, 4);
  EXPECT_EQ(seg[0], (Contour_Point{0.5f, 0.5f, 1}));  // triangle 2: centre to the right side
  EXPECT_EQ(seg[1], (Contour_Point{1.0f, 0.5f, 1}));
  EXPECT_EQ(seg[2], (Contour_Point{0.5f, 0.5f, 1}));  // triangle 4: centre to the left side
  EXPECT_EQ(seg[3], (Contour_Point{0.0f, 0.5f, 1}));

  // A flat surface at the level: every triangle draws its square side, 4 per square.
  Field flat = Make_Field(4, 3);
  std::fill(flat.d.begin(), flat.d.end(), 2.0f);
  const float two = 2.0f;
  npts = 0;
  Calc_Contour_Segments(flat.Surface(), {&two, 1}, npts, seg);
  // 3 x 2 squares with 4 segments of 2 ends each give 48; a side shared by two squares counts
  // twice.
  EXPECT_EQ(npts, 2 * 4 * 3 * 2);
  // A level equal to one corner with all else below: nothing.
  Field spike = Make_Field(3, 3);
  // Index 4 is 1 + 3 * 1, the middle node.
  spike.d[4] = 2.0f;
  npts = 0;
  Calc_Contour_Segments(spike.Surface(), {&two, 1}, npts, seg);
  EXPECT_EQ(npts, 0);
  // A single row returns at once.
  Field row = Make_Field(5, 1);
  // A non-zero start tells an untouched count from one reset to 0.
  npts = 6;
  Calc_Contour_Segments(row.Surface(), {&half, 1}, npts, seg);
  EXPECT_EQ(npts, 6);
}

TEST(ContourSegments, LevelsInAnyOrderGiveTheSameSegments) {
  Field f = Make_Field(7, 6);
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 7; ++i) f.d[i + 7 * j] = std::sin(0.9f * i) + std::cos(0.6f * j);
  std::vector<Contour_Point> a(Max_Contour_Points), b(Max_Contour_Points);
  int na = 0, nb = 0;
  // Level numbers follow the caller's order, so sorted levels 1, 2, 3 are shuffled levels 2, 3, 1.
  const std::vector<float> sorted{-1.5f, 0.2f, 1.6f}, shuffled{1.6f, -1.5f, 0.2f};
  Calc_Contour_Segments(f.Surface(), sorted, na, a);
  Calc_Contour_Segments(f.Surface(), shuffled, nb, b);
  ASSERT_EQ(na, nb);
  // The squares near the highest and the lowest level are not rejected: the same ends appear.
  auto level_ends = [](const std::vector<Contour_Point>& s, int n, int k) {
    std::vector<std::array<float, 2>> out;
    for (int p = 0; p < n; ++p)
      if (s[p][2] == k) out.push_back({s[p][0], s[p][1]});
    // Sorting removes any dependence on the order in which segments are written.
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(level_ends(a, na, 1), level_ends(b, nb, 2));
  EXPECT_EQ(level_ends(a, na, 2), level_ends(b, nb, 3));
  EXPECT_EQ(level_ends(a, na, 3), level_ends(b, nb, 1));
  EXPECT_FALSE(level_ends(a, na, 3).empty());
}

TEST(ContourSegments, AFullArrayDropsSegmentsAndSaysSo) {
  Field f = Make_Field(2, 2);
  f.d = {0, 0, 1, 1};
  const float half = 0.5f;
  std::vector<Contour_Point> seg(Max_Contour_Points, Contour_Point{-9, -9, -9});
  // One slot is free but a segment needs two, so neither end may be written: the count stays and
  // the last slot keeps its -9.
  int npts = Max_Contour_Points - 1;
  Calc_Contour_Segments(f.Surface(), {&half, 1}, npts, seg);
  EXPECT_EQ(npts, Max_Contour_Points - 1);
  EXPECT_TRUE(Density_Map_Error);
  EXPECT_EQ(seg.back()[2], -9.0f);
  npts = Max_Contour_Points - 2;  // one segment still fits
  Calc_Contour_Segments(f.Surface(), {&half, 1}, npts, seg);
  EXPECT_EQ(npts, Max_Contour_Points);
  EXPECT_TRUE(Density_Map_Error);  // the second was dropped
  // The error flag describes the latest call, so one that fits clears it.
  npts = 0;
  Calc_Contour_Segments(f.Surface(), {&half, 1}, npts, seg);
  EXPECT_FALSE(Density_Map_Error);
  // A shorter array is never overrun.
  std::vector<Contour_Point> small(3);
  npts = 0;
  Calc_Contour_Segments(f.Surface(), {&half, 1}, npts, small);
  // The first segment fills two of the three slots; the second does not fit in the one left.
  EXPECT_EQ(npts, 2);
  EXPECT_TRUE(Density_Map_Error);
}

}  // namespace
}  // namespace quellix::densitymaps
