// The isosurface cube table against the rules it is built from: the crossing edges of every
// configuration, outlines on the cube faces, complements with the same outline, the number of
// entries of each form, and the rows fixed in order.
#include "densitymaps/isosurface_cube_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace quellix::densitymaps {
namespace {

// Row 0 is padding, so that edge numbers 1 to 12 index the table directly. Edges 1 to 4 join
// corners 1 to 4, edges 5 to 8 join corners 5 to 8, and edges 9 to 12 link the two layers.
constexpr int Edge_Corners[13][2] = {{0, 0}, {1, 2}, {2, 3}, {4, 3}, {1, 4}, {5, 6}, {6, 7},
                                     {8, 7}, {5, 8}, {1, 5}, {2, 6}, {4, 8}, {3, 7}};
const std::set<int> Faces[6] = {{1, 4, 8, 5}, {2, 3, 7, 6}, {1, 2, 6, 5}, {4, 3, 7, 8}, {1, 2, 3, 4}, {5, 6, 7, 8}};

// Corners count from 1 but bits from 0: code 27 = 1 + 2 + 8 + 16 sets corners 1, 2, 4 and 5.
bool Bit(int code, int corner) { return (code >> (corner - 1)) & 1; }

std::vector<int> Listed_Edges(const Isosurface_Cube_Entry& e) {
  // Slot 0 is the number of groups, slot 1 the kind, and the edges start at slot 2. Edges may
  // repeat: row 27 has two groups of four points, eight slots that name six different edges.
  return std::vector<int>(e.begin() + 2, e.begin() + 2 + e[0] * Isosurface_Group_Points(e[1]));
}

// The polygons of an entry of kinds 1 to 4, each in boundary order.
std::vector<std::vector<int>> Polygons(const Isosurface_Cube_Entry& e) {
  const std::vector<int> v = Listed_Edges(e);
  std::vector<int> sizes;
  // One group of kind 3 or 4 holds several polygons back to back, so its points are cut by these
  // sizes. Kinds 0, 5 and 6 give an empty list, which callers must not take for an outline.
  switch (e[1]) {
    case 1: sizes = {3}; break;
    case 2: sizes = {4}; break;
    case 3: sizes = {3, 4}; break;
    case 4: sizes = {3, 3, 4}; break;
    default: return {};
  }
  std::vector<std::vector<int>> out;
  // The cursor runs on across groups and is not reset, because the groups follow each other
  // without gaps.
  std::size_t at = 0;
  for (int g = 0; g < e[0]; ++g)
    for (int s : sizes) {
      out.emplace_back(v.begin() + at, v.begin() + at + s);
      at += s;
    }
  return out;
}

// Pairs of edge numbers on the outline: sides used an odd number of times.
std::set<std::pair<int, int>> Outline(const std::vector<std::vector<int>>& polygons) {
  std::map<std::pair<int, int>, int> uses;
  for (const auto& p : polygons)
    for (std::size_t i = 0; i < p.size(); ++i) {
      int a = p[i], b = p[(i + 1) % p.size()];
      // The smaller number goes first, so a side counts as the same whichever way a polygon runs
      // along it. In row 45 the triangle 9 11 12 and the quadrilateral 5 6 12 9 both use 9-12; two
      // uses cancel, which leaves the pentagon 5 6 12 11 9.
      ++uses[{std::min(a, b), std::max(a, b)}];
    }
  std::set<std::pair<int, int>> out;
  for (const auto& [k, n] : uses)
    if (n % 2 == 1) out.insert(k);
  return out;
}

// True when one face holds all four end corners. Edges 1 and 3 share the face 1 2 3 4, while edges
// 1 and 7 lie diagonally opposite and share none.
bool Share_A_Face(int e1, int e2) {
  for (const auto& f : Faces)
    if (f.count(Edge_Corners[e1][0]) && f.count(Edge_Corners[e1][1]) && f.count(Edge_Corners[e2][0]) &&
        f.count(Edge_Corners[e2][1]))
      return true;
  return false;
}

class CubeTable : public ::testing::Test {
 protected:
  // The table is global and one test damages it on purpose, so it is filled again before each
  // test.
  void SetUp() override { Fill_Isosurface_Cube_Table(); }
  const Isosurface_Cube_Entry& Row(int c) const { return Isosurface_Cube_Table[c]; }
};

TEST_F(CubeTable, EveryEntryNamesExactlyItsCrossingEdges) {
  for (int code = 0; code < 256; ++code) {
    // An edge is crossed when its two corners have different bits. Comparing as sets ignores order
    // and repeats, which the test of fixed rows covers.
    std::set<int> crossing;
    for (int e = 1; e <= 12; ++e)
      if (Bit(code, Edge_Corners[e][0]) != Bit(code, Edge_Corners[e][1])) crossing.insert(e);
    const std::vector<int> listed = Listed_Edges(Row(code));
    EXPECT_EQ(std::set<int>(listed.begin(), listed.end()), crossing) << code;
    // Behind the listed edges every slot is 0.
    for (std::size_t s = 2 + listed.size(); s < 14; ++s) EXPECT_EQ(Row(code)[s], 0) << code;
    EXPECT_EQ(Row(code)[0] == 0, Row(code)[1] == 0) << code;
  }
  EXPECT_EQ(Row(0), Isosurface_Cube_Entry{});
  EXPECT_EQ(Row(255), Isosurface_Cube_Entry{});
}

TEST_F(CubeTable, TriangleHalfIsClosedByFaceSegmentsAndMatchesItsComplement) {
  // These codes pair with 126 down to 1 through 255 - code, which flips every corner and therefore
  // keeps the same crossing edges.
  for (int code = 129; code < 255; ++code) {
    ASSERT_EQ(Row(code)[1], 1) << code;
    const auto outline = Outline(Polygons(Row(code)));
    // Diagonals between two triangles cancel in the outline. What remains must run along a cube
    // face, where the neighbouring cube can meet it.
    for (const auto& [a, b] : outline) EXPECT_TRUE(Share_A_Face(a, b)) << code << ": " << a << "-" << b;
    const Isosurface_Cube_Entry& poly = Row(255 - code);
    // Polygons returns nothing for kinds 5 and 6, so comparing their outlines would fail without
    // saying anything about the table.
    if (poly[1] != 5 && poly[1] != 6) {
      EXPECT_EQ(Outline(Polygons(poly)), outline) << code;
    }
    // Every listed crossing edge lies on the outline twice (it closes loops).
    std::map<int, int> degree;
    for (const auto& [a, b] : outline) ++degree[a], ++degree[b];
    for (const auto& [e, d] : degree) EXPECT_EQ(d, 2) << code << " edge " << e;
  }
}

TEST_F(CubeTable, EntriesOfEachFormAreCounted) {
  // Keys are pairs of group count and kind, taken from slots 0 and 1.
  std::map<std::pair<int, int>, int> polygon_forms, triangle_counts;
  for (int c = 0; c < 128; ++c) ++polygon_forms[{Row(c)[0], Row(c)[1]}];
  for (int c = 128; c < 256; ++c) ++triangle_counts[{Row(c)[0], Row(c)[1]}];
  // The counts add up to 128, one for each code from 0 to 127, so a row of an unexpected form
  // shows up as an extra key or a wrong count.
  const std::map<std::pair<int, int>, int> want_polygons = {
      {{0, 0}, 1}, {{1, 1}, 8},       {{2, 1}, 16}, {{3, 1}, 8},  {{4, 1}, 1 + 12}, {{1, 2}, 15},
      {{2, 2}, 3}, {{1, 3}, 24 + 21}, {{1, 6}, 3},  {{1, 4}, 12}, {{2, 5}, 4}};
  EXPECT_EQ(polygon_forms, want_polygons);
  const std::map<std::pair<int, int>, int> want_triangles = {
      {{0, 0}, 1}, {{1, 1}, 8}, {{2, 1}, 31}, {{3, 1}, 56}, {{4, 1}, 32}};
  EXPECT_EQ(triangle_counts, want_triangles);
}

TEST_F(CubeTable, RowsFixedInOrder) {
  struct Case {
    int code;
    std::vector<int> slots;
  };
  // Here the order of the slots matters too. Codes 90 and 165 are complements with the same row,
  // as are 1 and 254.
  const Case cases[] = {
      {27, {2, 5, 2, 5, 10, 3, 8, 11, 3, 5}},
      {39, {2, 5, 4, 5, 9, 3, 6, 3, 12, 5}},
      {78, {2, 5, 4, 7, 11, 1, 6, 10, 1, 7}},
      {114, {2, 5, 2, 7, 12, 1, 8, 9, 1, 7}},
      {31, {1, 6, 5, 10, 8, 11, 12, 10, 8}},
      {55, {1, 6, 4, 8, 6, 12, 4, 3, 6}},
      {59, {1, 6, 2, 6, 8, 11, 3, 2, 8}},
      {90, {4, 1, 1, 4, 9, 2, 3, 12, 5, 6, 10, 7, 8, 11}},
      {165, {4, 1, 1, 4, 9, 2, 3, 12, 5, 6, 10, 7, 8, 11}},
      {45, {1, 4, 1, 2, 10, 9, 11, 12, 5, 6, 12, 9}},
      {141, {4, 1, 1, 2, 7, 1, 7, 8, 1, 8, 9, 2, 7, 12}},
      {177, {4, 1, 1, 4, 6, 4, 6, 7, 1, 6, 10, 4, 7, 11}},
      {216, {4, 1, 3, 4, 5, 3, 5, 6, 3, 6, 12, 4, 5, 9}},
      {228, {4, 1, 2, 3, 5, 3, 5, 8, 2, 5, 10, 3, 8, 11}},
      {1, {1, 1, 1, 4, 9}},
      {254, {1, 1, 1, 4, 9}},
  };
  for (const Case& c : cases) {
    // Slots past the end of a short list stay 0, so the comparison also covers the unused tail of
    // the row.
    Isosurface_Cube_Entry want{};
    std::copy(c.slots.begin(), c.slots.end(), want.begin());
    EXPECT_EQ(Row(c.code), want) << c.code;
  }
  // Entry 210, the complement of 45, keeps 45's separation: triangle 1 2 10 and pentagon 5 6 9 11 12.
  EXPECT_EQ(Outline(Polygons(Row(210))), Outline(Polygons(Row(45))));
}

TEST_F(CubeTable, RefillingRewritesTheSameTable) {
  // One changed slot in the polygon half and one cleared row in the triangle half: a refill has to
  // restore both.
  Isosurface_Cube_Table[7][3] = 99;
  Isosurface_Cube_Table[200] = {};
  Fill_Isosurface_Cube_Table();
  EXPECT_EQ(Isosurface_Cube_Table, Isosurface_Cube_Rows);
}

TEST(CubeEdgeMidpoint, TableAndOutOfRange) {
  using P = std::array<float, 3>;
  EXPECT_EQ(Get_Cube_Edge_Midpoint(1), (P{0.5f, 0, 0}));
  EXPECT_EQ(Get_Cube_Edge_Midpoint(7), (P{0.5f, 1, 1}));
  EXPECT_EQ(Get_Cube_Edge_Midpoint(11), (P{0, 1, 0.5f}));
  EXPECT_EQ(Get_Cube_Edge_Midpoint(12), (P{1, 1, 0.5f}));
  // Numbers outside 1 to 12 must give the origin instead of reading past the table.
  for (int e : {0, 13, -4}) EXPECT_EQ(Get_Cube_Edge_Midpoint(e), (P{0, 0, 0}));
  // Each midpoint is the mean of its edge's two corner offsets.
  const P corner[9] = {{}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  // Edge 11 joins corners 4 (0, 1, 0) and 8 (0, 1, 1), hence (0, 1, 0.5). Halves are exact in
  // float, so equality needs no tolerance.
  for (int e = 1; e <= 12; ++e)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(Get_Cube_Edge_Midpoint(e)[c], 0.5f * (corner[Edge_Corners[e][0]][c] + corner[Edge_Corners[e][1]][c]))
          << e;
}

}  // namespace
}  // namespace quellix::densitymaps
