// The molecule record: sizing, the error state, and the orientation matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "molecules/molecule_types.h"
#include "molecules/orientation.h"

using namespace quellix;
using namespace quellix::molecules;

namespace {

// Values other than blank or zero, and texts shorter than their padded width, make anything that a
// later allocation leaves behind visible.
Molecule_Type Filled(int n) {
  Molecule_Type m;
  Allocate_Molecule_Arrays(m, n);
  m.Name = "benzene";
  m.Coordinates_Type = "C";
  m.In_Crystal = m.Euler_Matrix_Set = m.Connectivity_Set = true;
  m.Centre = {0.1f, 0.2f, 0.3f};
  m.Euler_Matrix[1][2] = 0.5f;
  for (int i = 0; i < n; ++i) {
    m.Atom_Label[i] = std::string(1, 'C').append(std::to_string(i));
    m.Atom_Coord[i] = {1, 2, 3};
    m.Atom_Conn[i] = {1, 2, 3};
    m.Atom_Aux_4[i][9] = 7;
    m.Atom_Coord_Mult[i] = {1, 1, 1};
  }
  return m;
}

void Expect_Sized(const Molecule_Type& m, std::size_t n) {
  EXPECT_EQ(m.Atom_Label.size(), n);
  EXPECT_EQ(m.Atom_Species.size(), n);
  EXPECT_EQ(m.Atom_Aux_1.size(), n);
  EXPECT_EQ(m.Atom_Aux_2.size(), n);
  EXPECT_EQ(m.Atom_Coord.size(), n);
  EXPECT_EQ(m.Atom_Coord_Mult.size(), n);
  EXPECT_EQ(m.Atom_Coord_Code.size(), n);
  EXPECT_EQ(m.Atom_Biso.size(), n);
  EXPECT_EQ(m.Atom_Biso_Mult.size(), n);
  EXPECT_EQ(m.Atom_Biso_Code.size(), n);
  EXPECT_EQ(m.Atom_Occ.size(), n);
  EXPECT_EQ(m.Atom_Occ_Mult.size(), n);
  EXPECT_EQ(m.Atom_Occ_Code.size(), n);
  EXPECT_EQ(m.Atom_Aux_3.size(), n);
  EXPECT_EQ(m.Atom_Aux_4.size(), n);
  EXPECT_EQ(m.Atom_Aux_5.size(), n);
  EXPECT_EQ(m.Atom_Conn.size(), n);
}

}  // namespace

// A record that was never allocated has empty texts, whereas allocation pads them with blanks to
// fixed widths.
TEST(MoleculeRecord, DefaultRecordHasEmptyTexts) {
  const Molecule_Type m;
  EXPECT_TRUE(m.Name.empty());
  EXPECT_TRUE(m.Coordinates_Type.empty());
  EXPECT_EQ(m.N_Atoms, 0);
  Expect_Sized(m, 0);
}

TEST(MoleculeRecord, AllocateWithoutPositiveCountGivesBlankRecord) {
  for (int count : {0, -3}) {
    SCOPED_TRACE(count);
    // Starting from ten filled atoms shows that the call resets an existing record. A count of -3
    // must be stored as 0 and not as -3.
    Molecule_Type m = Filled(10);
    Allocate_Molecule_Arrays(m, count);
    EXPECT_EQ(m.Name, std::string(80, ' '));
    EXPECT_EQ(m.Angles_Type, " ");
    EXPECT_EQ(m.Coordinates_Type, " ");
    EXPECT_EQ(m.Thermal_Type, "   ");
    EXPECT_EQ(m.N_Atoms, 0);
    EXPECT_FALSE(m.In_Crystal || m.Euler_Matrix_Set || m.Connectivity_Set);
    EXPECT_EQ(m.Centre, Vec3f{});
    EXPECT_EQ(m.Euler_Matrix, Mat3f{});
    Expect_Sized(m, 0);
  }
}

TEST(MoleculeRecord, AllocateResizesAndZeroesEverything) {
  Molecule_Type m = Filled(10);
  // Shrinking from 10 to 4 would keep the first four atoms under a plain resize, with labels such
  // as C0 and Atom_Aux_4[i][9] at 7; the call must instead give blank texts of full width and
  // zeros.
  Allocate_Molecule_Arrays(m, 4);
  EXPECT_EQ(m.N_Atoms, 4);
  Expect_Sized(m, 4);
  EXPECT_EQ(m.Coordinates_Type, " ");
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m.Atom_Label[i], std::string(20, ' '));
    EXPECT_EQ(m.Atom_Species[i], std::string(4, ' '));
    EXPECT_EQ(m.Atom_Coord[i], Vec3f{});
    EXPECT_EQ(m.Atom_Conn[i], Vec3i{});
    EXPECT_EQ(m.Atom_Coord_Mult[i], Vec3f{});
    EXPECT_EQ(m.Atom_Aux_4[i][9], 0);
    EXPECT_EQ(m.Atom_Occ[i], 0.0f);
  }
}

TEST(MoleculeRecord, CopyIsDeep) {
  const Molecule_Type source = Filled(3);
  Molecule_Type copy = source;
  // Both a coordinate and an inner array element are changed, so sharing at either place would
  // show up in source.
  copy.Atom_Coord[0][0] = 99;
  copy.Atom_Aux_4[2][9] = 1;
  EXPECT_EQ(source.Atom_Coord[0][0], 1.0f);
  EXPECT_EQ(source.Atom_Aux_4[2][9], 7);
}

TEST(MoleculeRecord, ErrorStateSetAndReset) {
  Reset_Error_Molecules();
  Set_Molecule_Error("first");
  Set_Molecule_Error("second failure");
  EXPECT_TRUE(Molecule_Error);
  EXPECT_EQ(Molecule_Error_Message, "second failure");
  // Messages are cut to 150 characters, so 50 of these 200 are dropped; a newer message replaces
  // the former one.
  Set_Molecule_Error(std::string(200, 'x'));
  EXPECT_EQ(Molecule_Error_Message.size(), 150u);
  Reset_Error_Molecules();
  EXPECT_FALSE(Molecule_Error);
  EXPECT_TRUE(Molecule_Error_Message.empty());
}

namespace {

using M3 = std::array<std::array<double, 3>, 3>;

// Angles come in degrees. Acting on column vectors, a positive angle turns x towards y.
M3 Rz(double deg) {
  const double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
  return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}
// A positive angle turns z towards x, which is why the minus sign sits in the bottom row.
M3 Ry(double deg) {
  const double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
// r must start at zero because the loop accumulates into it. In a product acting on column vectors
// the right factor acts first.
M3 Mul(const M3& a, const M3& b) {
  M3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

}  // namespace

// The closed form against the product of the three elementary rotations.
TEST(OrientationMatrix, ProductOfElementaryRotations) {
  struct Case {
    const char* kind;
    float a1, a2, a3;
    double phi, theta, chi;  // polar angles the product is built from
  };
  // Among these kinds only upper-case E shifts the angles: phi is a1 + 90 and chi is a3 - 90, so
  // 10, 20, 30 becomes 100, 20, -60. P, lower-case e and a blank use the three angles unchanged.
  const std::vector<Case> cases = {
      {"P", 0, 0, 0, 0, 0, 0},         {"E", 0, 0, 0, 90, 0, -90},
      {"P", 10, 20, 30, 10, 20, 30},   {"e", 10, 20, 30, 10, 20, 30},
      {"E", 10, 20, 30, 100, 20, -60}, {" ", -75, 130, 250, -75, 130, 250},
      {"P", 33, 0, 12, 33, 0, 12},     {"E", 200.5f, -45, 359, 290.5, -45, 269},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.a1));
    // Local copies are passed and compared with the table afterwards, so a call that altered the
    // first or third angle would show.
    float a1 = c.a1, a2 = c.a2, a3 = c.a3;
    Mat3f m{};
    Build_Orientation_Matrix(c.kind, a1, a2, a3, m);
    EXPECT_EQ(a1, c.a1);
    EXPECT_EQ(a3, c.a3);
    const M3 ref = Mul(Mul(Rz(c.phi), Ry(c.theta)), Rz(c.chi));
    double det = 0;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], ref[i][j], 2e-6);
      det += m[0][i] * (m[1][(i + 1) % 3] * m[2][(i + 2) % 3] - m[1][(i + 2) % 3] * m[2][(i + 1) % 3]);
    }
    EXPECT_NEAR(det, 1.0, 1e-5);
  }
}
