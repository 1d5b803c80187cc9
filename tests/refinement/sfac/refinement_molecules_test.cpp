// The refinement's molecule record: Z-matrix <-> Cartesian round trips on a table of molecules,
// the connectivity rules, the error state, the listing and the molecules of Z-matrix groups.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "geometry/rotation_angles.h"
#include "rigid_body_fixture.h"
#include "strings/fixed_text.h"
#include "system/units.h"

namespace {

using namespace rigid_test;

struct Molecule_Case {
  const char* name;
  std::vector<std::pair<const char*, Vec3f>> atoms;
};

// Cartesian molecules (angstrom): a chain, a branched molecule with hydrogens, a ring.
const std::vector<Molecule_Case>& Molecules() {
  static const std::vector<Molecule_Case> table = {
      {"chain",
       {{"C1", {0.1f, 0.2f, -0.3f}},
        {"C2", {1.6f, 0.3f, -0.2f}},
        {"C3", {2.1f, 1.7f, 0.1f}},
        {"C4", {3.6f, 1.8f, 0.6f}},
        {"O5", {4.2f, 3.0f, 0.2f}}}},
      {"branched",
       {{"C1", {0.0f, 0.0f, 0.0f}},
        {"O1", {1.43f, 0.0f, 0.0f}},
        {"C2", {-0.5f, 1.4f, 0.2f}},
        {"H", {-0.4f, -0.5f, 0.9f}},
        {"H", {-0.35f, -0.55f, -0.85f}},
        {"N1", {-2.0f, 1.5f, 0.1f}},
        {"H1", {1.7f, 0.9f, 0.1f}}}},
      {"ring",
       {{"C1", {1.39f, 0.0f, 0.0f}},
        {"C2", {0.695f, 1.204f, 0.05f}},
        {"C3", {-0.695f, 1.204f, -0.05f}},
        {"C4", {-1.39f, 0.0f, 0.0f}},
        {"C5", {-0.695f, -1.204f, 0.05f}},
        {"C6", {0.695f, -1.204f, -0.05f}}}},
  };
  return table;
}

Refinement_Molecule_Type Make(const Molecule_Case& c, const Mat3f& euler, const Vec3f& centre) {
  Refinement_Molecule_Type m;
  Init_Molecule(m, static_cast<int>(c.atoms.size()));
  m.Name = c.name;
  m.Coor_Type = 'C';
  m.Euler = euler;
  m.Xcentre = centre;
  for (std::size_t i = 0; i < c.atoms.size(); ++i) {
    m.Atom_Label[i] = c.atoms[i].first;
    m.Atom_Species[i] = "C";
    m.Coordinates[i] = c.atoms[i].second;
    m.Biso[i] = 1.0f;
    m.Occ[i] = 1.0f;
  }
  return m;
}

double Dihedral_IUPAC(const Vec3f& p0, const Vec3f& p1, const Vec3f& p2, const Vec3f& p3) {
  double b0[3], b1[3], b2[3];
  for (int i = 0; i < 3; ++i) b0[i] = p0[i] - p1[i], b1[i] = p2[i] - p1[i], b2[i] = p3[i] - p2[i];
  const double n1 = std::sqrt(b1[0] * b1[0] + b1[1] * b1[1] + b1[2] * b1[2]);
  for (double& v : b1) v /= n1;
  const double d0 = b0[0] * b1[0] + b0[1] * b1[1] + b0[2] * b1[2], d2 = b2[0] * b1[0] + b2[1] * b1[1] + b2[2] * b1[2];
  double v[3], w[3];
  for (int i = 0; i < 3; ++i) v[i] = b0[i] - d0 * b1[i], w[i] = b2[i] - d2 * b1[i];
  const double cx = b1[1] * v[2] - b1[2] * v[1], cy = b1[2] * v[0] - b1[0] * v[2], cz = b1[0] * v[1] - b1[1] * v[0];
  return std::atan2(cx * w[0] + cy * w[1] + cz * w[2], v[0] * w[0] + v[1] * w[1] + v[2] * w[2]) * 57.29577951308232;
}

// Cartesian -> Z-matrix -> Cartesian -> fractional puts every atom where it was; the Z-matrix
// values are distances, angles and torsions (the IUPAC dihedral with its sign reversed).
TEST(RefinementMolecules, RoundTripOnATableOfMolecules) {
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({9.1f, 10.3f, 11.2f}, {88.0f, 101.0f, 95.0f}, cell, "A");
  const Mat3f E = quellix::geometry::Build_Euler_Matrix(0.4f, 1.1f, -0.7f);
  const Vec3f centre{0.21f, 0.37f, 0.44f};
  for (const Molecule_Case& c : Molecules()) {
    Refinement_Molecule_Type m = Make(c, E, centre);
    Refinement_Molecule_Type expected = m;
    Molecule_Cartesian_to_Fractional(expected, cell);
    Cartesian_to_Zmatrix(m, cell);
    ASSERT_FALSE(Molecule_Error) << c.name << ": " << Molecule_Error_Message;
    EXPECT_EQ(m.Coor_Type, 'Z');
    for (std::size_t a = 3; a < c.atoms.size(); ++a) {
      const auto& n = m.Connect[a];
      const Vec3f& x = c.atoms[a].second;
      const Vec3f &p1 = c.atoms[n[0] - 1].second, &p2 = c.atoms[n[1] - 1].second, &p3 = c.atoms[n[2] - 1].second;
      const double d = std::sqrt((x[0] - p1[0]) * (x[0] - p1[0]) + (x[1] - p1[1]) * (x[1] - p1[1]) +
                                 (x[2] - p1[2]) * (x[2] - p1[2]));
      EXPECT_NEAR(m.Coordinates[a][0], d, 1e-5) << c.name << a;
      EXPECT_NEAR(m.Coordinates[a][2], -Dihedral_IUPAC(x, p1, p2, p3), 2e-3) << c.name << a;
    }
    Molecule_Zmatrix_to_Cartesian(m);
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    Molecule_Cartesian_to_Fractional(m, cell);
    for (std::size_t a = 0; a < c.atoms.size(); ++a)
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(m.Coordinates[a][i], expected.Coordinates[a][i], 2e-6) << c.name << " atom " << a;
  }
}

TEST(RefinementMolecules, ConnectivityRules) {
  struct Case {
    std::vector<std::pair<const char*, Vec3f>> atoms;
    std::vector<std::array<int, 3>> expected;
    bool error;
  };
  const Case cases[] = {
      {{{"A", {0, 0, 0}}, {"B", {1, 0, 0}}, {"C", {0, 1, 0}}, {"D", {0.5f, 0.5f, 1}}, {"E", {0.6f, 0.5f, 1}}},
       {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 3}, {2, 1, 3}},
       false},
      {{{"A", {0, 0, 0}}, {"B", {2, 0, 0}}, {"C", {3.8f, 0.9f, 0}}, {"D", {5.6f, 0, 0.5f}}},  // a chain
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}},
       false},
      {{{"A", {0, 0, 0}}, {"B", {5, 0, 0}}}, {{0, 0, 0}, {1, 0, 0}}, false},
      {{{"A", {0, 0, 0}}}, {{0, 0, 0}}, false},
  };
  for (const Case& c : cases) {
    Clear_Molecule_Error();
    Refinement_Molecule_Type m = Make({"t", c.atoms}, Mat3f{}, Vec3f{});
    Connectivity(m);
    EXPECT_EQ(Molecule_Error, c.error);
    for (std::size_t a = 0; a < c.expected.size(); ++a) EXPECT_EQ(m.Connect[a], c.expected[a]) << a;
  }
  // Hydrogen by label: "H" with "H" is no bond, "H1" with "H2" is; the window's ends count.
  Refinement_Molecule_Type h = Make({"h", {{"H", {0, 0, 0}}, {"H", {1, 0, 0}}}}, Mat3f{}, Vec3f{});
  Connectivity(h);
  EXPECT_EQ(h.Connect[1][0], 1);  // no bond, N1 falls back to 1
  Refinement_Molecule_Type w =
      Make({"w", {{"C", {0, 0, 0}}, {"C", {0.6f, 0, 0}}, {"C", {0.6f, 0.5999f, 0}}, {"C", {0.6f, 0, 3.0f}}}}, Mat3f{},
           Vec3f{});
  Connectivity(w);
  EXPECT_EQ(w.Connect[2], (std::array<int, 3>{1, 2, 0}));  // 0.5999 from atom 2 is no bond; atom 1 at 0.849
  EXPECT_EQ(w.Connect[3][0], 2);                           // atom 2 at exactly 3.0
}

// Each conversion starts with a clear error state; bad references and small molecules fail
// and leave the molecule as it was.
TEST(RefinementMolecules, ErrorsAndTheirClearing) {
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({9, 9, 9}, {90, 90, 90}, cell, "A");
  Refinement_Molecule_Type two = Make({"two", {{"A", {0, 0, 0}}, {"B", {1.2f, 0, 0}}}}, Mat3f{}, Vec3f{});
  Cartesian_to_Zmatrix(two, cell);
  EXPECT_TRUE(Molecule_Error);
  EXPECT_EQ(two.Coor_Type, 'C');
  // Z-matrix to Cartesian of two atoms is sound; it clears the error of the call before.
  two.Coordinates[1] = Vec3f{1.2f, 0, 0};
  Molecule_Zmatrix_to_Cartesian(two);
  EXPECT_FALSE(Molecule_Error);
  EXPECT_EQ(two.Coordinates[1], (Vec3f{1.2f, 0, 0}));
  // A reference that is 0 or not earlier, or coincident references, fail.
  Refinement_Molecule_Type z = Make(
      {"z", {{"A", {0, 0, 0}}, {"B", {1.5f, 0, 0}}, {"C", {1.4f, 110, 0}}, {"D", {1.3f, 105, 60}}}}, Mat3f{}, Vec3f{});
  z.Coor_Type = 'Z';
  z.Connect = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {3, 0, 2}};
  const auto before = z.Coordinates;
  Molecule_Zmatrix_to_Cartesian(z);
  EXPECT_TRUE(Molecule_Error);
  EXPECT_EQ(z.Coordinates, before);
  EXPECT_EQ(z.Coor_Type, 'Z');
  z.Connect[3] = {3, 5, 2};
  Molecule_Zmatrix_to_Cartesian(z);
  EXPECT_TRUE(Molecule_Error);
  z.Connect[3] = {3, 1, 2};
  Molecule_Zmatrix_to_Cartesian(z);
  EXPECT_FALSE(Molecule_Error) << Molecule_Error_Message;
  EXPECT_EQ(z.Coor_Type, 'C');
  // Collinear first atoms give no frame.
  Refinement_Molecule_Type line =
      Make({"l", {{"A", {0, 0, 0}}, {"B", {1, 0, 0}}, {"C", {2, 0, 0}}, {"D", {2, 1, 0}}}}, Mat3f{}, Vec3f{});
  line.Euler = quellix::geometry::Build_Euler_Matrix(0, 0, 0);
  Cartesian_to_Zmatrix(line, cell);
  EXPECT_TRUE(Molecule_Error);
  // Single atoms: -180 is stored as 180; -60 and 60 lie on opposite sides and come back.
  const Vec3f a{0, 0, 0}, b{1.5f, 0, 0}, c{2.0f, 1.4f, 0};
  Vec3f x1{}, x2{}, zv{};
  ASSERT_TRUE(Zmatrix_Atom_to_Cartesian({1.3f, 109.0f, 60.0f}, x1, a, b, c));
  ASSERT_TRUE(Zmatrix_Atom_to_Cartesian({1.3f, 109.0f, -60.0f}, x2, a, b, c));
  EXPECT_LT(x1[2] * x2[2], 0.0f);
  ASSERT_TRUE(Cartesian_Atom_to_Zmatrix(zv, x2, a, b, c));
  EXPECT_NEAR(zv[0], 1.3f, 1e-5);
  EXPECT_NEAR(zv[1], 109.0f, 1e-3);
  EXPECT_NEAR(zv[2], -60.0f, 1e-3);
  ASSERT_TRUE(Zmatrix_Atom_to_Cartesian({1.3f, 109.0f, -180.0f}, x1, a, b, c));
  ASSERT_TRUE(Cartesian_Atom_to_Zmatrix(zv, x1, a, b, c));
  EXPECT_NEAR(zv[2], 180.0f, 1e-3);
  EXPECT_FALSE(Cartesian_Atom_to_Zmatrix(zv, x1, a, a, c));
  EXPECT_TRUE(Molecule_Error);
}

TEST(RefinementMolecules, StorageAndListing) {
  Refinement_Molecule_Type m;
  Init_Molecule(m, 0);
  EXPECT_EQ(m.N_Atoms, 0);
  EXPECT_FALSE(m.Arrays_Allocated);
  Init_Molecule(m, 3);
  EXPECT_EQ(m.Atom_Label.size(), 3u);
  Deallocate_Molecule(m, 0);
  EXPECT_EQ(m.N_Atoms, 3);
  EXPECT_TRUE(m.Coordinates.empty());
  // The geometrical centre leaves the "ZE" markers out of the sum and of the divisor.
  m = Make({"cen", {{"A", {1, 2, 3}}, {"B", {3, 4, 5}}, {"X", {100, 100, 100}}}}, Mat3f{}, Vec3f{});
  m.Atom_Species[2] = "ZE";
  const std::string path = quellix::testing_support::Unique_Temp_Path("molecule_listing");
  for (char type : {'C', 'z', 'Q'}) {
    m.Coor_Type = type;
    ASSERT_EQ(quellix::system::Open_Unit(77, path), 0);
    Write_Molecule_Description(m, 77);
    quellix::system::Close_Unit(77);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    if (type == 'C') {
      EXPECT_NE(s.find("CARTESIAN COORDINATES"), std::string::npos);
      EXPECT_NE(s.find("  => Geometrical centre of molecule ( cen ):   2.00000   3.00000   4.00000"), std::string::npos)
          << s;
    } else if (type == 'z') {
      EXPECT_NE(s.find("Z-MATRIX"), std::string::npos);
      EXPECT_NE(s.find("distance  Bond-Angle Torsion-Ang"), std::string::npos);
      EXPECT_EQ(s.find("Geometrical centre"), std::string::npos);
    } else {
      EXPECT_NE(s.find("UNKNOWN"), std::string::npos);
      EXPECT_NE(s.find("Coor1       Coor2       Coor3"), std::string::npos);
    }
    EXPECT_NE(s.find("  => Euler Matrix of molecule ( cen ):"), std::string::npos);
  }
  std::filesystem::remove(path);
}

// The molecule of a Z-matrix group follows the group's atom count from cycle to cycle.
TEST(RefinementMolecules, GroupMoleculeFollowsItsAtomCount) {
  Build_Phase();
  Setup_TLS_Constraints(1, 1, N_Atoms, 0);
  Setup_Molecular_Rigid_Body(1);
  EXPECT_EQ(Z_Groups.Z_Group_Molecules[1].N_Atoms, 4);
  EXPECT_EQ(Z_Groups.Z_Group_Molecules[1].Coor_Type, 'Z');
  EXPECT_EQ(std::string(quellix::strings::Trim_Right(Z_Groups.Z_Group_Molecules[1].Name)), "RGB_Z");
  PCR_Atoms[16].Atom = "OZ";  // the fourth atom becomes a free atom
  Setup_Done_Flag.fill(0);
  Setup_TLS_Constraints(1, 1, N_Atoms, 0);
  Setup_Molecular_Rigid_Body(1);
  EXPECT_EQ(Z_Groups.Z_Group_Molecules[1].N_Atoms, 3);
  EXPECT_EQ(Z_Groups.Z_Group_Molecules[1].Coordinates.size(), 3u);
  Reset_Rigid_Body_Run();
  std::filesystem::remove(Shell_Files.Names[1] + "1.ort");
}

}  // namespace
