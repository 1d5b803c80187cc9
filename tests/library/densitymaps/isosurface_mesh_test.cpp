// Isosurface meshes: vertices of a binary grid against skimage's marching cubes, closed
// triangle meshes of the whole cell, regions, steps, modes, levels and the overflow.
#include "densitymaps/isosurface_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace quellix::densitymaps {
namespace {

using Key = std::tuple<int, int, int>;

// A vertex as integers of half grid steps.
Key Half_Steps(const Mesh_Vertex& v, const std::array<int, 3>& n, bool wrap) {
  int k[3];
  for (int a = 0; a < 3; ++a) {
    k[a] = static_cast<int>(std::lround(v[a] * 2 * n[a]));
    if (wrap) k[a] = ((k[a] % (2 * n[a])) + 2 * n[a]) % (2 * n[a]);
  }
  return {k[0], k[1], k[2]};
}

// Limits that give the cube positions 1..n on every axis: one period of the grid.
std::array<float, 6> One_Period(const std::array<int, 3>& n) {
  std::array<float, 6> l;
  for (int a = 0; a < 3; ++a) {
    l[2 * a] = 2.0f / n[a];
    l[2 * a + 1] = (n[a] - 1.0f) / n[a];
  }
  return l;
}

Rho_Grid Read_Binary_Grid(std::set<Key>& reference) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/densitymaps/binary_grid_vertices.txt");
  std::string comment;
  std::getline(in, comment);
  int n1, n2, n3, count;
  in >> n1 >> n2 >> n3;
  Rho_Grid rho(n1, n2, n3);
  for (float& v : rho.values) in >> v;
  in >> count;
  for (int c = 0; c < count; ++c) {
    int x, y, z;
    in >> x >> y >> z;
    reference.insert({x, y, z});
  }
  return rho;
}

TEST(IsosurfaceMesh, BinaryGridVerticesAreThoseOfMarchingCubes) {
  std::set<Key> reference;
  const Rho_Grid rho = Read_Binary_Grid(reference);
  ASSERT_FALSE(reference.empty());
  const std::array<int, 3> n{rho.n1, rho.n2, rho.n3};
  std::vector<Mesh_Vertex> mesh(20000);
  for (const char* mode : {"TT", "TR"}) {
    int count = 0;
    const float level = 0.5f;
    Calc_Isosurface_Mesh(rho, n, {&level, 1}, mode, {&count, 1}, mesh, One_Period(n));
    std::set<Key> mine;
    for (int v = 0; v < count; ++v) mine.insert(Half_Steps(mesh[v], n, false));
    std::vector<Key> extra, missing;
    for (const Key& k : mine)
      if (!reference.count(k)) extra.push_back(k);
    for (const Key& k : reference)
      if (!mine.count(k)) missing.push_back(k);
    EXPECT_TRUE(extra.empty()) << mode << ": " << extra.size() << " vertices not in the reference, first "
                               << (extra.empty() ? ""
                                                 : std::to_string(std::get<0>(extra[0])) + " " +
                                                       std::to_string(std::get<1>(extra[0])) + " " +
                                                       std::to_string(std::get<2>(extra[0])));
    EXPECT_TRUE(missing.empty()) << mode << ": " << missing.size() << " reference vertices missing, first "
                                 << (missing.empty() ? ""
                                                     : std::to_string(std::get<0>(missing[0])) + " " +
                                                           std::to_string(std::get<1>(missing[0])) + " " +
                                                           std::to_string(std::get<2>(missing[0])));
  }
}

// Every side of every triangle, on the cell's torus, is shared by exactly two triangles.
void Expect_Closed(const Rho_Grid& rho, float level) {
  const std::array<int, 3> n{rho.n1, rho.n2, rho.n3};
  std::vector<Mesh_Vertex> mesh(200000);
  int count = 0;
  Calc_Isosurface_Mesh(rho, n, {&level, 1}, "  tr", {&count, 1}, mesh, One_Period(n));
  ASSERT_GT(count, 0);
  ASSERT_EQ(count % 3, 0);
  std::map<std::pair<Key, Key>, int> sides;
  for (int t = 0; t < count; t += 3) {
    for (int s = 0; s < 3; ++s) {
      EXPECT_EQ(mesh[t + s][3], 1.0f);
      Key a = Half_Steps(mesh[t + s], n, true), b = Half_Steps(mesh[t + (s + 1) % 3], n, true);
      ASSERT_NE(a, b);
      ++sides[{std::min(a, b), std::max(a, b)}];
    }
  }
  int open = 0;
  for (const auto& [side, uses] : sides) open += uses != 2;
  EXPECT_EQ(open, 0) << level << " of " << sides.size();
}

TEST(IsosurfaceMesh, TriangleMeshOfTheWholeCellIsClosed) {
  Rho_Grid smooth(9, 8, 10);
  for (int k = 1; k <= 10; ++k)
    for (int j = 1; j <= 8; ++j)
      for (int i = 1; i <= 9; ++i)
        smooth(i, j, k) = std::cos(6.2831853f * (i - 1) / 9) + std::cos(6.2831853f * (j - 1) / 8) +
                          std::cos(12.566371f * (k - 1) / 10);
  for (float level : {-1.2f, 0.0f, 0.7f}) Expect_Closed(smooth, level);
}

TEST(IsosurfaceMesh, SingleCornerCubeGivesItsTriangleInBothModes) {
  Rho_Grid rho(4, 4, 4, 0.0f);
  rho(2, 2, 2) = 1.0f;
  const float level = 0.5f;
  std::vector<Mesh_Vertex> mesh(4000);
  for (const char* mode : {"TT", "TR"}) {
    int count = 0;
    // Positions 2..4 per axis: of the cubes that read the point only the one with lower corner
    // (2, 2, 2), where it is corner 1.
    Calc_Isosurface_Mesh(rho, {4, 4, 4}, {&level, 1}, mode, {&count, 1}, mesh,
                         std::array<float, 6>{0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f});
    ASSERT_EQ(count, 3) << mode;
    const Mesh_Vertex want[3] = {
        {0.25f + 0.125f, 0.25f, 0.25f, 1}, {0.25f, 0.25f + 0.125f, 0.25f, 1}, {0.25f, 0.25f, 0.25f + 0.125f, 1}};
    bool found = false;
    for (int t = 0; t < count; t += 3)
      if (mesh[t] == want[0] && mesh[t + 1] == want[1] && mesh[t + 2] == want[2]) found = true;
    EXPECT_TRUE(found) << mode;
  }
}

TEST(IsosurfaceMesh, RegionsStepsAndPositions) {
  // A point source at (1,1,1): every cube whose corners include it emits one triangle, so the
  // number of triangles counts the cube positions that read grid point 1 on every axis.
  struct Case {
    int n;
    std::optional<std::array<float, 6>> limits;
    std::optional<std::array<int, 3>> steps;
    int positions_on_point;  // per axis
  };
  const Case cases[] = {
      {4, std::nullopt, std::nullopt, 4},  // ix = -1..5: lower corner 1 at 1, 5; upper at 0, 4
      {8, std::array<float, 6>{0.25f, 0.75f, 0.75f, 0.25f, 0.25f, 0.75f}, std::nullopt, 1},  // 1..7: ix = 1
      {8, std::nullopt, std::array<int, 3>{2, 2, 2}, 4},   // -1,1,...,9: 1 and 9 lower, -1 and 7 upper
      {8, std::nullopt, std::array<int, 3>{0, -3, 1}, 4},  // steps below 1 count as 1
  };
  for (const Case& c : cases) {
    Rho_Grid rho(c.n, c.n, c.n, 0.0f);
    rho(1, 1, 1) = 1.0f;
    const float level = 0.5f;
    std::vector<Mesh_Vertex> mesh(10000);
    int count = -1;
    Calc_Isosurface_Mesh(rho, {c.n, c.n, c.n}, {&level, 1}, "TT", {&count, 1}, mesh, c.limits, c.steps);
    EXPECT_EQ(count, 3 * c.positions_on_point * c.positions_on_point * c.positions_on_point) << c.n;
  }
  // Steps of 2: a vertex lies at (ix - 1)/8 + mx 2/8.
  Rho_Grid rho(8, 8, 8, 0.0f);
  rho(1, 1, 1) = 1.0f;
  const float level = 0.5f;
  std::vector<Mesh_Vertex> mesh(100);
  int count = 0;
  Calc_Isosurface_Mesh(rho, {8, 8, 8}, {&level, 1}, "TT", {&count, 1}, mesh,
                       std::array<float, 6>{0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, std::array<int, 3>{2, 2, 2});
  ASSERT_EQ(count, 3);  // positions 1 and 3 per axis: the point is corner 1 of the cube at 1
  EXPECT_EQ(mesh[0], (Mesh_Vertex{0.5f * 2 / 8, 0, 0, 1}));
}

TEST(IsosurfaceMesh, ModesLevelsAndNothingToDraw) {
  Rho_Grid rho(6, 6, 6, 0.0f);
  for (int i = 2; i <= 4; ++i) rho(i, 3, 3) = 2.0f;
  std::vector<Mesh_Vertex> mesh(50000, Mesh_Vertex{9, 9, 9, 9});
  int counts[2] = {-1, -1};
  const float two[2] = {1.0f, 3.0f};
  Calc_Isosurface_Mesh(rho, {6, 6, 6}, two, "TT", counts, mesh);
  EXPECT_GT(counts[0], 0);
  EXPECT_EQ(counts[1], 0);  // all below
  EXPECT_EQ(mesh[counts[0]], (Mesh_Vertex{9, 9, 9, 9}));
  // " tr" is triangle mode (kind 1 only), "Tr" polygon mode (a bar of three points gives quadrilaterals).
  auto kinds = [&](const char* mode) {
    int c = 0;
    Calc_Isosurface_Mesh(rho, {6, 6, 6}, {two, 1}, mode, {&c, 1}, mesh);
    std::set<float> k;
    for (int v = 0; v < c; ++v) k.insert(mesh[v][3]);
    return k;
  };
  EXPECT_EQ(kinds(" tr"), std::set<float>{1.0f});
  EXPECT_GT(kinds("Tr").size(), 1u);
  // A flat grid at the level: code 255 or 0, nothing stored.
  Rho_Grid flat(4, 4, 4, 1.0f);
  int c = -1;
  Calc_Isosurface_Mesh(flat, {4, 4, 4}, {two, 1}, "TR", {&c, 1}, mesh);
  EXPECT_EQ(c, 0);
  // No levels: counts untouched.
  c = 77;
  Calc_Isosurface_Mesh(rho, {6, 6, 6}, {}, "TT", {&c, 1}, mesh);
  EXPECT_EQ(c, 77);
}

TEST(IsosurfaceMesh, OverflowRefusesGroupsAndIsClearedByTheNextMesh) {
  // A checkerboard gives four triangles (kind 1) in every cube: 12 points per cube.
  const int n = 40;  // 43^3 cubes x 12 points > 500000
  Rho_Grid rho(n, n, n);
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) rho(i, j, k) = static_cast<float>((i + j + k) % 2);
  std::vector<Mesh_Vertex> mesh(Max_Points + 10, Mesh_Vertex{-7, -7, -7, -7});
  const float level = 0.5f;
  int count = 0;
  Calc_Isosurface_Mesh(rho, {n, n, n}, {&level, 1}, "TT", {&count, 1}, mesh);
  EXPECT_TRUE(Density_Map_Error);
  EXPECT_EQ(Density_Map_Error_Message, "The number of points (ntr+3) is higher than Max_Points: 500000!");
  EXPECT_EQ(count, Max_Points - Max_Points % 3);
  EXPECT_NE(mesh[count - 1][3], -7.0f);
  EXPECT_EQ(mesh[count][3], -7.0f);
  // A small mesh afterwards succeeds and says so.
  Rho_Grid small(4, 4, 4, 0.0f);
  small(1, 1, 1) = 1;
  Calc_Isosurface_Mesh(small, {4, 4, 4}, {&level, 1}, "TT", {&count, 1}, mesh);
  EXPECT_FALSE(Density_Map_Error);
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace quellix::densitymaps
