// Distances between the atoms of a unit cell and the neighbouring matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "atoms/cell_atoms.h"
#include "geometry/cell_distances.h"
#include "geometry/geometry_error.h"
#include "listing_support.h"

using namespace geometry_tests;
using namespace quellix::geometry;

namespace {
struct Cell_Content {
  metrics::Cell_Type cell;
  spacegroups::Spg_Type spg;
  atoms::Cell_Atom_List_Type ac;
};

// The atoms of a whole cell, with room for `room` neighbour places per atom at least.
Cell_Content Content(float a, const char* group, const std::vector<Site>& sites, float dmax, int room = 1) {
  Cell_Content c;
  metrics::Set_Cell_From_Parameters({a, a, a}, {90, 90, 90}, c.cell);
  spacegroups::Set_SpaceGroup(group, c.spg);
  const int n = static_cast<int>(sites.size());
  atoms::Allocate_Cell_Atom_List(n, std::max(1, (room + n - 1) / n), dmax, c.ac);
  c.ac.Natoms = n;
  for (int k = 0; k < n; ++k) {
    c.ac.Names[k] = sites[k].label;
    c.ac.Positions[k] = sites[k].x;
  }
  return c;
}
}  // namespace

TEST(CellDistances, ShortAxisCentringAndMatrix) {
  // Body-centred cell with one atom: 8 images at a sqrt(3)/2 through the centring vector and 6
  // through whole translations (the atom is its own neighbour).
  Cell_Content c = Content(3.0f, "I m -3 m", {{"Fe_1", {0, 0, 0}}}, 3.2f, 20);
  const auto lines = Capture("p1dist", 51, [&](int u) { P1_dist(3.2f, c.cell, c.spg, c.ac, u); });
  ASSERT_FALSE(Err_Geometry);
  ASSERT_EQ(c.ac.N_Neighbours[0], 14);
  int centred = 0;
  for (int k = 0; k < 14; ++k) {
    EXPECT_EQ(c.ac.Neighbours[0][k], 0);
    if (std::abs(c.ac.Translations[0][k][0]) == 0.5f) ++centred;
  }
  EXPECT_EQ(centred, 8);
  // Two distinct distances of the pair Fe-Fe.
  ASSERT_EQ(c.ac.N_Distinct, 2);
  EXPECT_EQ(c.ac.Pair_Keys[0].substr(0, 8), "Fe  Fe  ");
  EXPECT_NEAR(c.ac.Distinct_Distances[0], 3.0f * std::sqrt(3.0f) / 2, 1e-5);
  EXPECT_FLOAT_EQ(c.ac.Distinct_Distances[1], 3.0f);

  EXPECT_EQ(lines[3], "    Distances less than  3.2000  to atom: Fe_1    0.0000  0.0000  0.0000");
  EXPECT_EQ(lines[9], " Orig. extr.                    Distance     tx   ty   tz       x_ext   y_ext   z_ext");
  std::string first = "    1   1   (Fe_1  )-(Fe_1  ):    2.5981  (-1/2,-1/2,-1/2)";
  first.resize(61, ' ');
  first += " -0.5000 -0.5000 -0.5000";
  EXPECT_EQ(lines[12], first);
  const std::vector<std::string> matrix = {
      "",         "", " -------------------", " Neighbouring matrix", " -------------------", "", "       1", "",
      "  1   14", ""};
  ASSERT_GE(lines.size(), matrix.size());
  for (std::size_t k = 0; k < matrix.size(); ++k) EXPECT_EQ(lines[lines.size() - matrix.size() + k], matrix[k]) << k;
}

TEST(CellDistances, DistinctDistancesByLabelPair) {
  struct Case {
    const char* what;
    const char* l1;
    const char* l2;
    int distinct;
  };
  // Na and Cl on a rock-salt arrangement in P1: the eight Na-Cl bonds of the cell share one
  // length; labels without "_" never match a stored key.
  const std::vector<Case> cases = {{"species labels", "Na_1", "Cl_2", 1}, {"labels without _", "Na1", "Cl2", 8}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Cell_Content c = Content(2.0f, "P 1", {{k.l1, {0, 0, 0}}, {k.l2, {0.5f, 0, 0}}}, 1.05f, 10);
    P1_dist(1.05f, c.cell, c.spg, c.ac);
    ASSERT_FALSE(Err_Geometry);
    EXPECT_EQ(c.ac.N_Neighbours[0], 2);
    EXPECT_EQ(c.ac.N_Neighbours[1], 2);
    EXPECT_EQ(c.ac.N_Distinct, k.distinct == 1 ? 1 : 4) << "each of the four bonds found adds one";
  }
}

TEST(CellDistances, TooManyNeighbours) {
  // limit = 3 nint(0.74048 (3.2/1.1)^3) = 54: a dense cell exceeds it.
  Cell_Content c = Content(1.0f, "P 1", {{"X_1", {0, 0, 0}}}, 3.2f, 60);
  P1_dist(3.2f, c.cell, c.spg, c.ac);
  EXPECT_TRUE(Err_Geometry);
  EXPECT_EQ(Err_Geometry_Mess, "Too many connected atoms! in sub. P1_dist");
  // Room for fewer neighbours than the limit: refused too, nothing stored beyond the room.
  Cell_Content small = Content(1.0f, "P 1", {{"X_1", {0, 0, 0}}}, 2.0f);
  ASSERT_LT(small.ac.Neighbours[0].size(), 18u);
  P1_dist(2.0f, small.cell, small.spg, small.ac);
  EXPECT_TRUE(Err_Geometry);
  Reset_Error_Geometry();
}
