// The distance and angle listings without standard uncertainties.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/coordination.h"
#include "geometry/distance_listings.h"
#include "geometry/geometry_error.h"
#include "listing_support.h"

using namespace geometry_tests;
using namespace quellix::geometry;

namespace {
// A neighbour line: text up to column 84, the operator text from column 85, blanks to 109.
std::string Neighbour_Line(std::string head, const std::string& op) {
  head.resize(84, ' ');
  head += op;
  head.resize(109, ' ');
  return head;
}
}  // namespace

TEST(DistanceAngleListing, UnitTranslationsOfOneAtom) {
  const Structure s = Make_Structure({5, 5, 5}, {90, 90, 90}, "P 1", {{"Fe1", {0, 0, 0}}});
  const std::vector<Vec3f> translations = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  const auto lines =
      Capture("list_da", 31, [&](int u) { List_Distances_Angles(5.1f, 0.0f, s.cell, s.spg, s.atoms, u); });
  EXPECT_FALSE(Err_Geometry);
  const Coordination_Info_Type& c = Coordination_Info;
  ASSERT_EQ(c.Coordination_Number[0], 6);
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(c.Neighbour_Atom(0, k), 0);
    EXPECT_FLOAT_EQ(c.Neighbour_Distance(0, k), 5.0f);
    EXPECT_EQ(c.Neighbour_Translation(0, k), translations[k]);
  }
  const std::vector<std::string> expected_head = {
      "",
      "",
      "    -------------------------------------------------------------------",
      "    Distances less than  5.1000  to atom: Fe1    0.0000  0.0000  0.0000",
      "    -------------------------------------------------------------------",
      "",
      "",
      "",
      "",
      " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  (tx,ty,tz)     Sym. op.",
      "",
      "",
  };
  ASSERT_GE(lines.size(), expected_head.size() + 6);
  for (std::size_t k = 0; k < expected_head.size(); ++k) EXPECT_EQ(lines[k], expected_head[k]) << "line " << k;
  EXPECT_EQ(lines[12],
            Neighbour_Line("    1   1   1  (Fe1  )-(Fe1  ):   5.0000    -1.0000  0.0000  0.0000  (-1,0,0)", "x,y,z"));
  EXPECT_EQ(lines.size(), expected_head.size() + 6) << "no angle section with Angle_Distance 0";

  // Below the cell edge: no neighbour; the box is nint(0.98 + 2.5) = 3 cells each way.
  List_Distances_Angles(4.9f, 0.0f, s.cell, s.spg, s.atoms);
  EXPECT_EQ(Coordination_Info.Coordination_Number[0], 0);
}

TEST(DistanceAngleListing, AnglesCentringAndInversionBlock) {
  // Body-centred cubic iron: 8 neighbours at a sqrt(3)/2, reached through the centring vector.
  const Structure s = Make_Structure({2.8665f, 2.8665f, 2.8665f}, {90, 90, 90}, "I m -3 m", {{"Fe1", {0, 0, 0}}});
  const auto lines =
      Capture("list_bcc", 32, [&](int u) { List_Distances_Angles(2.6f, 2.6f, s.cell, s.spg, s.atoms, u); });
  EXPECT_FALSE(Err_Geometry);
  ASSERT_EQ(Coordination_Info.Coordination_Number[0], 8);
  for (int k = 0; k < 8; ++k) {
    EXPECT_NEAR(Coordination_Info.Neighbour_Distance(0, k), 2.8665f * std::sqrt(3.0f) / 2, 1e-5);
    const Vec3f t = Coordination_Info.Neighbour_Translation(0, k);
    EXPECT_FLOAT_EQ(std::abs(t[0]), 0.5f) << "the translation holds the centring vector";
  }
  // The 24 operators of m-3m combined with the inversion, two per line: 12 lines, no blank one.
  ASSERT_GT(lines.size(), 14u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " => Symmetry operators combined with inversion centre:");
  EXPECT_EQ(lines[2].substr(0, 21), " => SYMM(25): -x,-y,-");
  EXPECT_EQ(lines[2].size(), 80u);
  EXPECT_EQ(lines[13].substr(35, 9), " => SYMM(");
  EXPECT_EQ(lines[14], "");
  // 8 neighbours give 28 pairs: the angles 70.53, 109.47 and 180 around the centre.
  EXPECT_EQ(Count_Containing(lines, "     Atm-1   Atm-2   Atm-3            d12 ="), 28);
  EXPECT_EQ(Count_Containing(lines, "   -  Angles around atom: Fe1    0.0000  0.0000  0.0000"), 1);
  EXPECT_EQ(Count_Containing(lines, "):  70.529"), 12);
  EXPECT_EQ(Count_Containing(lines, "): 109.471"), 12);
  EXPECT_EQ(Count_Containing(lines, "): 180.000"), 4);
}

TEST(DistanceAngleListing, CoincidentNeighboursAndCapacity) {
  // Two atoms on one place: the pair makes no triangle and is said so, no division by zero.
  Structure s =
      Make_Structure({6, 6, 6}, {90, 90, 90}, "P 1", {{"O1", {0, 0, 0}}, {"H1", {0.15f, 0, 0}}, {"H2", {0.15f, 0, 0}}});
  const auto lines =
      Capture("list_coinc", 33, [&](int u) { List_Distances_Angles(1.0f, 1.0f, s.cell, s.spg, s.atoms, u); });
  EXPECT_FALSE(Err_Geometry);
  EXPECT_EQ(Coordination_Info.Coordination_Number[0], 2);
  EXPECT_EQ(Count_Containing(lines, "     (H1   ) and (H2   ) coincide: no angle"), 1);
  EXPECT_EQ(Count_Containing(lines, "nan"), 0);

  // A tiny cell and a long distance: more images than the record holds.
  s = Make_Structure({0.5f, 0.5f, 0.5f}, {90, 90, 90}, "P 1", {{"Xx1", {0, 0, 0}}});
  List_Distances_Angles(1.0f, 0.0f, s.cell, s.spg, s.atoms);  // room for 15 of the 32 images
  EXPECT_TRUE(Err_Geometry);
  EXPECT_EQ(Err_Geometry_Mess, " => Too many distances around atom: Xx1");
  EXPECT_EQ(Coordination_Info.Coordination_Number[0], 0);
  Reset_Error_Geometry();
}

TEST(DistanceListing, OperatorsAndLayout) {
  // P m m m: four reduced operators and the inversion at the origin.
  const Structure s = Make_Structure({3, 4, 5}, {90, 90, 90}, "P m m m", {{"Cu1", {0.1f, 0.2f, 0.3f}}});
  const auto lines = Capture("list_d", 34, [&](int u) { List_Distances(u, 3.1f, s.cell, s.spg, s.atoms); });
  ASSERT_GT(lines.size(), 4u);
  EXPECT_EQ(lines[0], " => Symmetry operators combined with inversion centre:");
  EXPECT_EQ(lines[1].substr(0, 13), " => SYMM( 5):");
  EXPECT_EQ(lines[1].substr(35, 13), " => SYMM( 6):");
  EXPECT_EQ(lines[2].substr(0, 13), " => SYMM( 7):");
  EXPECT_EQ(lines[3], std::string(80, ' '));
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[13], " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   y_ext   z_ext");
  // The images of Cu1 at (0.1,0.2,0.3) by the mirrors and translations differ from it by
  // 0, -0.6, 2.4 or +-3 A along a, 0, -1.6 or 2.4 A along b, 0, -3 or 2 A along c: 15 of them lie
  // within 3.1 A, each listed once, with the first operator that makes it.
  int listed = 0;
  for (std::size_t k = 16; k < lines.size() && !lines[k].empty(); ++k) ++listed;
  EXPECT_EQ(listed, 15);
  std::string first = "    1   1   1   (Cu1  )-(Cu1  ):    3.0000  (-1,0,0)";
  first.resize(65, ' ');
  first += " -0.9000  0.2000  0.3000";
  EXPECT_EQ(lines[16], first);
}
