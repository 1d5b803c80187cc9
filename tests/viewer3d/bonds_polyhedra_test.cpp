// Bond rules against bond lengths computed independently, the rule list operations, and the
// coordination polyhedra built from the bonds.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <algorithm>
#include <sstream>

#include "atoms.h"
#include "bonds.h"
#include "polyhedra.h"
#include "scene_geometry.h"

namespace orrimex {
namespace {

class SceneBonds : public ::testing::Test {
 protected:
  void SetUp() override { Reset_Scene(); }
  void TearDown() override { Reset_Scene(); }
};

float Column_Length(const std::array<float, 6>& col) {
  return Vector_Length(Frac_To_Cart({col[0] - col[3], col[1] - col[4], col[2] - col[5]}));
}

std::vector<float> Lengths_Of(const Scene_Bond_Type& rule) {
  std::vector<float> out;
  for (const auto& inst : rule.instances)
    for (const auto& col : inst.ends) {
      const float l = Column_Length(col);
      if (l > 0.01f) out.push_back(l);
    }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(SceneBonds, RulesFindTheReferenceBonds) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/viewer3d/bond_cases.txt");
  ASSERT_TRUE(in);
  std::string line, structure;
  std::vector<float> expected;
  int rules = 0;
  auto check = [&]() {
    if (Scene_Bonds.empty()) return;
    SCOPED_TRACE(structure + " rule " + Scene_Bonds.back().first_name + "-" + Scene_Bonds.back().second_name);
    // The images sit 1e-4 off the cell faces, which moves a length by about 1e-3 A.
    const auto got = Lengths_Of(Scene_Bonds.back());
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], expected[k], 2.5e-3) << k;
    ++rules;
  };
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "STRUCTURE") {
      check();
      Reset_Scene();
      s >> structure;
    } else if (key == "CELL") {
      float c[6];
      for (float& v : c) s >> v;
      ASSERT_TRUE(Set_Cell(c[0], c[1], c[2], c[3], c[4], c[5]));
    } else if (key == "GROUP") {
      Set_Group_From_Symbol(line.substr(6, line.find('|') - 6));
    } else if (key == "ATOM") {
      std::string label, species;
      Vec3f x;
      s >> label >> species >> x[0] >> x[1] >> x[2];
      Add_Atom(label, species, x, 1.0f, false);
    } else if (key == "RULE") {
      check();
      expected.clear();
      std::string kind, n1, n2;
      float lo, hi;
      s >> kind >> n1 >> n2 >> lo >> hi;
      if (kind == "CONN") Add_Bond_By_Species(n1, n2, lo, hi, 1.0f, false);
      else Add_Bond_By_Labels(n1, n2, lo, hi, 1.0f, false);
    } else if (key == "LENGTH") {
      double l;
      int n;
      s >> l >> n;
      expected.insert(expected.end(), n, static_cast<float>(l));
    }
  }
  check();
  EXPECT_EQ(rules, 9);
}

TEST_F(SceneBonds, InstancesFollowThePairOrderAndColours) {
  Set_Cell(5, 5, 5, 90, 90, 90);
  Add_Atom("Fe1", "Fe", {0, 0, 0}, 1, false);
  Add_Atom("Fe2", "Fe", {0.5f, 0.5f, 0.5f}, 1, false);
  for (int i = 0; i < 3; ++i) Add_Atom("O" + std::to_string(i + 1), "O", {0.4f, 0.1f * i, 0}, 1, false);
  Add_Bond_By_Species("Fe", "O", 0, 3, 1, false);
  ASSERT_EQ(Scene_Bonds.size(), 1u);
  ASSERT_EQ(Scene_Bonds[0].instances.size(), 6u);
  EXPECT_FLOAT_EQ(Scene_Bonds[0].instances[0].colour1[0], 0.62f);  // the Fe colour at end 1
  EXPECT_FLOAT_EQ(Scene_Bonds[0].instances[0].colour2[0], 0.8f);   // the O colour at end 2
  Add_Bond_By_Species("O", "O", 0, 1, 1, false, Colour{0, 1, 0, 1});
  ASSERT_EQ(Scene_Bonds[1].instances.size(), 6u);  // (1,1) (2,1) (2,2) (3,1) (3,2) (3,3)
  EXPECT_FLOAT_EQ(Scene_Bonds[1].instances[3].colour1[1], 1.0f);
  EXPECT_FLOAT_EQ(Scene_Bonds[1].instances[3].colour2[1], 1.0f);
  // A pair of an atom with itself in P 1 finds no bond at t = 0 but its translates in range.
  const auto& self = Scene_Bonds[1].instances[0].ends;
  ASSERT_EQ(self.size(), 1u);
  EXPECT_FLOAT_EQ(Column_Length(self[0]), 0.0f);
  // A rule with an empty selection adds nothing.
  Add_Bond_By_Species("Fe", "Zr", 0, 3, 1, false);
  Add_Bond_By_Labels("Fe1", "X9", 0, 3, 1, false);
  EXPECT_EQ(Scene_Bonds.size(), 2u);
}

TEST_F(SceneBonds, ShortBondsAreNeverFound) {
  Set_Cell(5, 5, 5, 90, 90, 90);
  Add_Atom("A1", "C", {0.1f, 0.1f, 0.1f}, 1, false);
  Add_Atom("A2", "O", {0.1015f, 0.1f, 0.1f}, 1, false);  // 0.0075 A apart
  Add_Atom("A3", "O", {0.1f, 0.3f, 0.1f}, 1, false);     // 1.0 A
  Add_Bond_By_Species("C", "O", 0, 1.0f, 1, false);
  ASSERT_EQ(Scene_Bonds[0].instances.size(), 2u);
  EXPECT_FLOAT_EQ(Column_Length(Scene_Bonds[0].instances[0].ends[0]), 0.0f);
  ASSERT_EQ(Scene_Bonds[0].instances[1].ends.size(), 1u);
  EXPECT_NEAR(Column_Length(Scene_Bonds[0].instances[1].ends[0]), 1.0f, 1e-5f);
}

TEST_F(SceneBonds, EntriesPropertiesAndDeletion) {
  Set_Cell(5, 5, 5, 90, 90, 90);
  Add_Atom("Fe1", "Fe", {0, 0, 0}, 1, false);
  Add_Atom("O1", "O", {0.4f, 0, 0}, 1, false);
  Add_Atom("Si1", "Si", {0, 0.3f, 0}, 1, false);
  Add_Bond_By_Labels("Fe1", "O1", 0, 2.5f, 0.8f, false, Colour{0.2f, 0.3f, 0.4f, 1});
  Add_Bond_By_Species("Si", "O", 0, 3, 1, true);
  Add_Bond_By_Species("Fe", "Si", 0, 3, 1, false);
  int count = 0;
  std::vector<std::string> entries;
  Delete_Bond(2);
  Get_Bond_Entries(count, entries);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(entries[0], "Fe1--O1               ");
  EXPECT_EQ(entries[1], "Fe--Si                ");
  EXPECT_EQ(entries[2], "-New bond-            ");
  const auto p = Get_Bond_Properties(1);
  EXPECT_FALSE(p.by_species);
  EXPECT_TRUE(p.own_colour);
  EXPECT_FLOAT_EQ(p.radius, 0.8f);
  EXPECT_FLOAT_EQ(p.colour[2], 0.4f);
  const auto d = Get_Bond_Properties(3);
  EXPECT_EQ(d.first_name, "???       ");
  EXPECT_FLOAT_EQ(d.maximum, 2.0f);
  EXPECT_TRUE(d.by_species && d.own_colour && !d.hidden);
  EXPECT_FLOAT_EQ(d.colour[0], 1.0f);
  Set_Bonds_Display(true);
  EXPECT_TRUE(Scene_Bonds[0].hidden && Scene_Bonds[1].hidden);
  Delete_Bond(9);
  EXPECT_EQ(Scene_Bonds.size(), 2u);
  Delete_All_Bonds();
  Get_Bond_Entries(count, entries);
  EXPECT_EQ(count, 1);
}

// Two atoms at one place whose orbits differ in length (one given under P 1, as an atom given
// before the space group is, the other under I m -3 m with the two points of the I lattice): every
// pair of their images is searched, whichever comes first, and none is read beyond its orbit. From
// the cell corner, the eight body centres of the neighbouring cells are the bonds within 3.5 A.
TEST_F(SceneBonds, AtomsAtOnePlaceWithOrbitsOfDifferentLengths) {
  for (const bool single_first : {true, false}) {
    SCOPED_TRACE(single_first ? "the P 1 atom first" : "the I atom first");
    Reset_Scene();
    Set_Cell(4, 4, 4, 90, 90, 90);
    for (int k = 0; k < 2; ++k) {
      const bool single = (k == 0) == single_first;
      Set_Group_From_Symbol(single ? "P 1" : "I m -3 m");
      Add_Atom(single ? "O1" : "O2", "O", {0, 0, 0}, 1, false);
      ASSERT_EQ(Scene_Atoms.back().orbit.size(), single ? 1u : 2u);
    }
    Add_Bond_By_Species("O", "O", 3.0f, 3.5f, 1, false);
    ASSERT_EQ(Scene_Bonds.size(), 1u);
    // The pairs (1,1), (2,1) and (2,2); the pair of the two atoms is the second.
    ASSERT_EQ(Scene_Bonds[0].instances.size(), 3u);
    Scene_Bond_Type pair = Scene_Bonds[0];
    pair.instances = {Scene_Bonds[0].instances[1]};
    const std::vector<float> lengths = Lengths_Of(pair);
    ASSERT_EQ(lengths.size(), 8u);
    for (const float l : lengths) EXPECT_NEAR(l, 4.0f * std::sqrt(3.0f) / 2.0f, 2e-3f);
  }
}

TEST_F(SceneBonds, SegmentsNeedBothEndsInTheBox) {
  Set_Cell(4, 4, 4, 90, 90, 90);
  Set_Box_Limits(0, 1, 0, 1, 0, 1);
  Add_Atom("A1", "Na", {0, 0.5f, 0.5f}, 1, false);
  Add_Atom("B1", "Cl", {0.5f, 0.5f, 0.5f}, 1, false);
  Add_Bond_By_Species("Na", "Cl", 1.9f, 2.1f, 1, false);
  // Na at x = 0.0001 bonds to Cl at 0.5 (inside) and at -0.5 (outside); the Na image at 1.0001
  // lies outside the box, so one bond is drawn.
  const auto seg = Bond_Segments(Scene_Bonds[0]);
  ASSERT_EQ(seg.size(), 1u);
  EXPECT_NEAR(Vector_Length({seg[0][0][0] - seg[0][1][0], seg[0][0][1] - seg[0][1][1], 0}), 2.0f, 1e-3f);
}

// Rutile: Ti at the corners and the centre, six O around each.
void Make_Rutile() {
  Set_Cell(4.594f, 4.594f, 2.959f, 90, 90, 90);
  Set_Group_From_Symbol("P 42/m n m");
  Add_Atom("Ti1", "Ti", {0, 0, 0}, 1, false);
  Add_Atom("O1", "O", {0.3053f, 0.3053f, 0}, 1, false);
}

TEST_F(SceneBonds, RutileOctahedraFromSpeciesRules) {
  Make_Rutile();
  Conn_Search_Distance = 2.1f;
  Add_Bond_By_Species("Ti", "O", 1.8f, 2.1f, 1, false);
  Add_Bond_By_Species("Ti", "Ti", 2.5f, 3.0f, 1, false);  // second name equals the first: ignored
  Add_Polyhedron("Ti1", false);
  ASSERT_EQ(Scene_Polyhedra.size(), 1u);
  const auto& def = Scene_Polyhedra[0];
  ASSERT_EQ(def.polyhedra.size(), 1u);
  const auto& poly = def.polyhedra[0];
  EXPECT_EQ(poly.ligand_count, 6);
  ASSERT_EQ(poly.centres.size(), 2u);
  for (std::size_t g = 0; g < 2; ++g) {
    EXPECT_EQ(poly.ligands[g].size(), 6u);
    EXPECT_EQ(poly.hulls[g].faces.size(), 8u);
    EXPECT_EQ(poly.hulls[g].edges.size(), 12u);
  }
  EXPECT_FLOAT_EQ(poly.colour[0], Scene_Atoms[0].colour[0]);
  // Each image's polyhedron is placed wherever its centre lies in the box: where the atoms are.
  EXPECT_EQ(Polyhedron_Placements(def).size(), Atom_Sphere_Positions(Scene_Atoms[0]).size());
  Set_Box_Limits(0.2f, 0.8f, 0.2f, 0.8f, 0.2f, 0.8f);
  const auto inside = Polyhedron_Placements(def);
  ASSERT_EQ(inside.size(), 1u);  // the centre image only
  EXPECT_EQ(inside[0].image, 1);
  Delete_Polyhedron(1);
  EXPECT_TRUE(Scene_Polyhedra.empty());
}

TEST_F(SceneBonds, LabelRulesAloneGiveLigandsAndNothingWithoutRules) {
  Make_Rutile();
  Add_Polyhedron("Ti1", false);  // no rule at all
  EXPECT_TRUE(Scene_Polyhedra.empty());
  Add_Bond_By_Labels("Ti1", "O1", 1.8f, 2.1f, 1, false);
  Add_Polyhedron("Ti1", true, Colour{0, 0, 1, 0.5f}, false, {1, 0, 0}, 2.0f);
  ASSERT_EQ(Scene_Polyhedra.size(), 1u);
  const auto& poly = Scene_Polyhedra[0].polyhedra[0];
  EXPECT_TRUE(Scene_Polyhedra[0].hidden);
  EXPECT_FALSE(poly.draw_edges);
  EXPECT_FLOAT_EQ(poly.colour[3], 0.5f);
  EXPECT_FLOAT_EQ(poly.edge_width, 2.0f);
  EXPECT_EQ(poly.ligand_count, 6);
  Add_Polyhedron("Zz9", false);
  EXPECT_EQ(Scene_Polyhedra.size(), 1u);
  Delete_All_Polyhedra();
  EXPECT_TRUE(Scene_Polyhedra.empty());
}

TEST_F(SceneBonds, EveryImageKeepsItsOwnLigands) {
  Set_Cell(5, 5, 5, 90, 90, 90);
  Set_Group_From_Symbol("P -1");
  Add_Atom("M1", "Mn", {0.2f, 0.2f, 0.2f}, 1, false);
  ASSERT_EQ(Scene_Atoms[0].multiplicity, 2);
  const Vec3f c1 = Scene_Atoms[0].orbit[0], c2 = Scene_Atoms[0].orbit[1];
  // A rule whose bonds give image 1 six ligands (an octahedron) and image 2 only three.
  Scene_Bond_Type rule;
  rule.first_name = "M1";
  rule.second_name = "O1";
  Bond_Pair_Set_Type inst;
  const float h = 0.4f;
  const Vec3f d[6] = {{h, 0, 0}, {-h, 0, 0}, {0, h, 0}, {0, -h, 0}, {0, 0, h}, {0, 0, -h}};
  for (const auto& v : d) inst.ends.push_back({c1[0], c1[1], c1[2], c1[0] + v[0], c1[1] + v[1], c1[2] + v[2]});
  for (int k = 0; k < 3; ++k)
    inst.ends.push_back({c2[0], c2[1], c2[2], c2[0] + d[k][0], c2[1] + d[k][1], c2[2] + d[k][2]});
  rule.instances.push_back(inst);
  Scene_Bonds.push_back(rule);
  std::vector<Polyhedron_Type> polys;
  ASSERT_TRUE(Build_Polyhedra("M1", polys, true, {0, 0, 0}, 1, std::nullopt));
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].ligand_count, 6);
  EXPECT_EQ(polys[0].ligands[0].size(), 6u);
  EXPECT_EQ(polys[0].ligands[1].size(), 3u);
  EXPECT_EQ(polys[0].hulls[0].faces.size(), 8u);
  EXPECT_TRUE(polys[0].hulls[1].faces.empty());  // three ligands make no hull
  // Ligands only at image 1: the definition still counts as found.
  Scene_Bonds[0].instances[0].ends.resize(6);
  ASSERT_TRUE(Build_Polyhedra("M1", polys, true, {0, 0, 0}, 1, std::nullopt));
  EXPECT_TRUE(polys[0].ligands[1].empty());
}

}  // namespace
}  // namespace orrimex

namespace orrimex {
namespace {

TEST_F(SceneBonds, CentresOfOneSpeciesShareTheirRulesWithoutRepeats) {
  // Two octahedral sites of a doubled perovskite cell in P 1, both labelled Ti1.
  Set_Cell(7.81f, 3.905f, 3.905f, 90, 90, 90);
  Add_Atom("Ti1", "Ti", {0.25f, 0.5f, 0.5f}, 1, false);
  Add_Atom("Ti1", "Ti", {0.75f, 0.5f, 0.5f}, 1, false);
  const Vec3f oxygens[] = {{0, 0.5f, 0.5f},  {0.5f, 0.5f, 0.5f}, {0.25f, 0, 0.5f},
                           {0.75f, 0, 0.5f}, {0.25f, 0.5f, 0},   {0.75f, 0.5f, 0}};
  for (const auto& o : oxygens) Add_Atom("O1", "O", o, 1, false);
  Add_Bond_By_Species("Ti", "O", 1.8f, 2.0f, 1, false);
  Add_Polyhedron("Ti1", false);
  ASSERT_EQ(Scene_Polyhedra.size(), 1u);
  ASSERT_EQ(Scene_Polyhedra[0].polyhedra.size(), 2u);
  for (const auto& poly : Scene_Polyhedra[0].polyhedra) {
    EXPECT_EQ(poly.ligand_count, 6);
    EXPECT_EQ(poly.hulls[0].faces.size(), 8u);
  }
}

}  // namespace
}  // namespace orrimex
