// Point sets, orbit tags, point sets in a new cell and the asymmetric unit in a new setting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/geometry_error.h"
#include "geometry/point_sets.h"
#include "geometry/setting_change.h"
#include "spacegroups/set_spacegroup.h"

using namespace quellix;
using namespace quellix::geometry;

namespace {
// Runs small hand-worked cases through the point-set and setting-change routines and compares
// labels, tags, counts and coordinates with fixed values. Group turns a symbol into a space group
// and Points packs label and coordinate pairs into an allocated set, so the test bodies hold
// mostly data. Failures come back through ier, ifail or the shared Err_Geometry flag, which the
// tests reset after provoking an error so that it does not carry over into later checks.
spacegroups::Spg_Type Group(const char* symbol) {
  spacegroups::Spg_Type g;
  spacegroups::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(spacegroups::Symmetry_Error_Flag) << symbol;
  return g;
}

// Needs at least one point, because a request for zero returns ier 1 and would fail the check
// below. Allocation gives the room but leaves Np to the caller, so Np is set here to make the
// filled entries count.
Point_Set_Type Points(const std::vector<std::pair<const char*, Vec3f>>& points) {
  Point_Set_Type set;
  int ier = 0;
  Allocate_Point_Set(static_cast<int>(points.size()), set, ier);
  EXPECT_EQ(ier, 0);
  for (std::size_t k = 0; k < points.size(); ++k) {
    set.Labels[k] = points[k].first;
    set.Coordinates[k] = points[k].second;
  }
  set.Np = static_cast<int>(points.size());
  return set;
}

const Mat3f Unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}  // namespace

TEST(PointSets, Allocation) {
  Point_Set_Type set;
  int ier = 0;
  Allocate_Point_Set(0, set, ier);
  EXPECT_EQ(ier, 1);
  Allocate_Point_Set(5, set, ier);
  EXPECT_EQ(ier, 0);
  // Non-default values, so that the next two calls show which one leaves the contents alone and
  // which one clears them.
  set.Np = 3;
  set.Tags[2] = 4;
  set.Labels[1] = "Fe";
  Allocate_Point_Set(0, set, ier);
  EXPECT_EQ(set.Np, 3) << "n = 0 leaves the set untouched";
  Allocate_Point_Set(10, set, ier);
  EXPECT_EQ(set.Tags.size(), 5u) << "an allocated set keeps its room";
  EXPECT_EQ(set.Np, 0);
  EXPECT_EQ(set.Tags[2], 0);
  EXPECT_TRUE(set.Labels[1].empty());
  Deallocate_Point_Set(set);
  Allocate_Point_Set(10, set, ier);
  EXPECT_EQ(set.Coordinates.size(), 10u);
}

TEST(PointSets, OrbitTags) {
  struct Case {
    const char* group;
    std::vector<Vec3f> points;
    std::vector<int> tags;
  };
  const std::vector<Case> cases = {
      {"P -1", {{0.1f, 0.2f, 0.3f}, {0.9f, 0.8f, 0.7f}, {0.5f, 0.5f, 0.5f}}, {1, 1, 2}},
      {"I m -3 m", {{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, {1, 1}},
      {"P m -3 m", {{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, {1, 2}},
      {"P 1", {{0.1f, 0.1f, 0.1f}, {1.1f, 0.1f, 0.1f}}, {1, 1}},
      {"P 1", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    Point_Set_Type set;
    int ier = 0;
    Allocate_Point_Set(4, set, ier);
    for (std::size_t k = 0; k < c.points.size(); ++k) set.Coordinates[k] = c.points[k];
    set.Np = static_cast<int>(c.points.size());
    // Stale nonzero tags, so that the zeros expected past Np can only come from the call.
    set.Tags.assign(4, 9);
    Assign_Point_Set_Orbits(Group(c.group), set);
    for (std::size_t k = 0; k < c.tags.size(); ++k) EXPECT_EQ(set.Tags[k], c.tags[k]) << k;
    for (std::size_t k = c.tags.size(); k < 4; ++k) EXPECT_EQ(set.Tags[k], 0) << "cleared over the whole room";
  }
}

TEST(PointSets, TransformedCell) {
  const Point_Set_Type in = Points({{"Fe1", {0.25f, 0.1f, 0.2f}}, {"O1", {1.5f, 0.5f, -0.5f}}});
  struct Case {
    const char* what;
    Mat3f m;
    std::vector<std::string> labels;
    std::vector<Vec3f> x;
  };
  // Doubling a halves x and adds the image one old cell further on: Fe1 at 0.25 gives 0.125 and
  // (0.25+1)/2 = 0.625. O1 at 1.5 gives 0.75 and then 1.25, brought back into the cell as 0.25.
  // The number in the label runs on through the whole output, so O1 starts at 3. Reversing c turns
  // z = 0.2 into -0.2, which becomes 0.8.
  const std::vector<Case> cases = {
      {"unit matrix", Unit, {"Fe1_1", "O1_2"}, {{0.25f, 0.1f, 0.2f}, {0.5f, 0.5f, 0.5f}}},
      {"doubled along a",
       {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
       {"Fe1_1", "Fe1_2", "O1_3", "O1_4"},
       {{0.125f, 0.1f, 0.2f}, {0.625f, 0.1f, 0.2f}, {0.75f, 0.5f, 0.5f}, {0.25f, 0.5f, 0.5f}}},
      {"c reversed",
       {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
       {"Fe1_1", "O1_2"},
       {{0.25f, 0.1f, 0.8f}, {0.5f, 0.5f, 0.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Point_Set_Type out;
    // ifail starts nonzero so that the 0 expected below must be written by the call.
    int ier = 0, ifail = 5;
    Allocate_Point_Set(1, out, ier);  // too small: the result grows
    Transform_Point_Set(c.m, {0, 0, 0}, in, out, ifail);
    EXPECT_EQ(ifail, 0);
    ASSERT_EQ(out.Np, static_cast<int>(c.labels.size()));
    for (std::size_t k = 0; k < c.labels.size(); ++k) {
      EXPECT_EQ(out.Labels[k], c.labels[k]);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(out.Coordinates[k][i], c.x[k][i], 1e-6) << k;
    }
  }
  // Two input points equal modulo a lattice vector: only the first is kept.
  Point_Set_Type out;
  int ier = 0, ifail = 0;
  Allocate_Point_Set(4, out, ier);
  Transform_Point_Set(Unit, {0, 0, 0}, Points({{"A", {0.1f, 0.2f, 0.3f}}, {"B", {1.1f, 0.2f, 0.3f}}}), out, ifail);
  EXPECT_EQ(out.Np, 1);
  // A singular matrix: ifail 1 and the output untouched.
  out.Np = 7;
  Transform_Point_Set(Mat3f{}, {0, 0, 0}, in, out, ifail);
  EXPECT_EQ(ifail, 1);
  EXPECT_EQ(out.Np, 7);
  // Running numbers: the 100th point gets three digits, the 1000th asterisks.
  Point_Set_Type many;
  Allocate_Point_Set(1, many, ier);
  // Ten old cells along each axis give 10*10*10 = 1000 images of the single point.
  Transform_Point_Set({{{10, 0, 0}, {0, 10, 0}, {0, 0, 10}}}, {0, 0, 0}, Points({{"X", {0, 0, 0}}}), many, ifail);
  ASSERT_EQ(many.Np, 1000);
  EXPECT_EQ(many.Labels[8], "X_9");
  EXPECT_EQ(many.Labels[99], "X_100");
  EXPECT_EQ(many.Labels[999], "X_***");
}

TEST(SettingChange, AsymmetricUnitInTheNewGroup) {
  Position_Set_List_Type sets;
  sets.N = 1;
  Position_Set_Type s;
  s.Np = 2;
  s.Labels = {"Fe1_1", "Fe1_2"};
  s.Coordinates = {{0.1f, 0.2f, 0.3f}, {0.9f, 0.8f, 0.7f}};
  sets.Sets.push_back(s);
  atoms::Atom_List_Type atoms;
  std::vector<std::string> trace;

  // The set is one orbit of P -1: one atom, the bare root label.
  Reset_Error_Geometry();
  Change_Setting_SG(Group("P -1"), sets, Unit, {0, 0, 0}, atoms, "", &trace);
  ASSERT_FALSE(Err_Geometry);
  ASSERT_EQ(atoms.Natoms, 1);
  EXPECT_EQ(atoms.Atom[0].Label, "Fe1");
  // The point and its image by the inversion make up the orbit, hence 2.
  EXPECT_EQ(atoms.Atom[0].Mult, 2);
  EXPECT_FLOAT_EQ(atoms.Atom[0].Occ, 1.0f);
  ASSERT_EQ(trace.size(), 5u);
  EXPECT_EQ(trace[0], "  Debugging SIMILAR calculations  ");
  EXPECT_EQ(trace[3], "   1  Atom: Fe1          at (  0.1000  0.2000  0.3000) trasform to (  0.1000  0.2000  0.3000)");

  // In P 1 the two positions are two orbits: Fe1 and Fe1a.
  Change_Setting_SG(Group("P 1"), sets, Unit, {0, 0, 0}, atoms);
  ASSERT_EQ(atoms.Natoms, 2);
  EXPECT_EQ(atoms.Atom[1].Label, "Fe1a");
  EXPECT_NEAR(atoms.Atom[1].X[0], 0.9f, 1e-6);

  // Columns with "it" equal rows without it.
  const Mat3f skew{{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}};
  // The transpose of skew, so that reading it by columns gives the same transformation as reading
  // skew by rows.
  Mat3f skew_t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) skew_t[i][j] = skew[j][i];
  atoms::Atom_List_Type a1, a2;
  Change_Setting_SG(Group("P 1"), sets, skew, {0, 0, 0}, a1);
  Change_Setting_SG(Group("P 1"), sets, skew_t, {0, 0, 0}, a2, "it");
  ASSERT_EQ(a1.Natoms, a2.Natoms);
  for (int i = 0; i < a1.Natoms; ++i) EXPECT_EQ(a1.Atom[i].X, a2.Atom[i].X);

  // A cell doubled along a: the images by the translation inside the new cell are added.
  trace.clear();
  Change_Setting_SG(Group("P 1"), sets, {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, atoms, "", &trace);
  ASSERT_FALSE(Err_Geometry);
  // Two orbits with two images each give four atoms; the first keeps the bare root, so the fourth
  // carries the third letter.
  EXPECT_EQ(atoms.Natoms, 4);
  EXPECT_EQ(atoms.Atom[3].Label, "Fe1c");

  // Singular matrix and empty input.
  Change_Setting_SG(Group("P 1"), sets, Mat3f{}, {0, 0, 0}, atoms);
  EXPECT_TRUE(Err_Geometry);
  EXPECT_EQ(Err_Geometry_Mess, "Inversion Matrix Failed on: Change_Setting_SG");
  EXPECT_EQ(atoms.Natoms, 0);
  // With the flag cleared, the next EXPECT_TRUE shows that the empty list raises an error of its
  // own.
  Reset_Error_Geometry();
  Change_Setting_SG(Group("P 1"), Position_Set_List_Type{}, Unit, {0, 0, 0}, atoms);
  EXPECT_TRUE(Err_Geometry);
  EXPECT_EQ(Err_Geometry_Mess, " Error allocating PL for        0 values");
  Reset_Error_Geometry();
}

TEST(SettingChange, LettersWrapAfterTwentySix) {
  Position_Set_List_Type sets;
  sets.N = 1;
  Position_Set_Type s;
  // x runs from 0 to 0.27 in steps of 0.01, so no two positions are equal modulo a lattice vector
  // and P 1 keeps all 28 as separate atoms.
  for (int k = 0; k < 28; ++k) {
    s.Labels.push_back("Mn2");  // no "_": the whole label is the root
    s.Coordinates.push_back({0.01f * static_cast<float>(k), 0.3f, 0.4f});
  }
  s.Np = 28;
  sets.Sets.push_back(s);
  atoms::Atom_List_Type atoms;
  Change_Setting_SG(Group("P 1"), sets, Unit, {0, 0, 0}, atoms);
  ASSERT_EQ(atoms.Natoms, 28);
  EXPECT_EQ(atoms.Atom[0].Label, "Mn2");
  EXPECT_EQ(atoms.Atom[1].Label, "Mn2a");
  EXPECT_EQ(atoms.Atom[26].Label, "Mn2z");
  // Atom k takes letter (k-1) mod 26: index 26 gets z and index 27 gets a again. Labels therefore
  // repeat once a root has more than 27 atoms, and cannot serve as unique keys.
  EXPECT_EQ(atoms.Atom[27].Label, "Mn2a");
}
