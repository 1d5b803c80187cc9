// Magnetic space groups from propagation-vector descriptions with magnetic matrices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "magnetic/magnetic_group_from_k.h"

using namespace quellix;
using namespace quellix::magnetic;

namespace {

// The rotation -x,y,-z, a twofold axis along y with determinant +1.
const Mat3i Two_Y{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
const Mat3i Identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Builds P2_1 with one magnetic matrix for each operator, in the order of Symop. The phase is in
// fractions of a full turn. Clearing comes first so that fields not set here hold defined values,
// which the tests then change one at a time.
Magnetic_Symmetry_K_Type Description(const Mat3i& moment_of_2y, float phase) {
  Magnetic_Symmetry_K_Type d;
  Clear_Magnetic_Symmetry_K(d);
  d.Num_Ops = 2;
  d.Num_MSym = 1;
  d.Symop = {{Identity, {0, 0, 0}}, {Two_Y, {0, 0.5f, 0}}};
  d.MSymop = {{{Identity, 0}}, {{moment_of_2y, phase}}};
  return d;
}

}  // namespace

TEST(MagneticGroupFromK, OperatorsInversionsAndCentrings) {
  struct Case {
    const char* what;
    Mat3i moment;
    float phase;
    int centred, mcentred, num_lat;
    int multip;
    float sign_2y, sign_inversion;
    int centre;
  };
  const Mat3i minus_two_y{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  const std::vector<Case> cases = {
      {"P2_1 plain", Two_Y, 0, 1, 1, 1, 2, 1, 0, 0},
      {"P2_1' by its matrix", minus_two_y, 0, 1, 1, 1, 2, -1, 0, 0},
      {"P2_1' by a phase of 1/2", Two_Y, 0.5f, 1, 1, 1, 2, -1, 0, 0},
      {"P2_1/m centric", Two_Y, 0, 2, 2, 1, 4, 1, 1, 2},
      {"P2_1/m' anti-centric", Two_Y, 0, 2, 1, 1, 4, 1, -1, 0},
      {"C centring", Two_Y, 0, 1, 1, 2, 4, 1, 0, 0},
  };
  // The time reversal is the sign between the magnetic matrix and the rotation. Two_Y gives +1 and
  // its negative gives -1; a phase of 1/2 turns Two_Y into its negative as well, so the second and
  // third cases must give the same group.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Magnetic_Symmetry_K_Type d = Description(c.moment, c.phase);
    d.Centred = c.centred;
    d.MCentred = c.mcentred;
    d.Num_Lat = c.num_lat;
    // Set in every case, but it counts only where Num_Lat is 2.
    d.Ltr[1] = {0.5f, 0.5f, 0};
    Magnetic_Space_Group_Type g;
    Set_Magnetic_Group_From_Symmetry_K(d, g);
    ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
    // The operators multiply out: 2 with an inversion give 4, and 2 with two lattice points also
    // give 4.
    ASSERT_EQ(g.Multip, c.multip);
    EXPECT_EQ(g.Num_Lat, c.num_lat);
    EXPECT_EQ(g.MSymop[1].Phase, c.sign_2y);
    EXPECT_EQ(g.MSymop[1].Rot, c.sign_2y > 0 ? Two_Y : minus_two_y);
    if (c.centred == 2) {
      EXPECT_EQ(g.MSymop[2].Phase, c.sign_inversion);
      // Inversion images follow the two basic operators in the same order, so index 2 is the
      // inversion and index 3 its product with the screw axis: -x,y+1/2,-z becomes x,-y-1/2,z,
      // brought into the cell as -y+1/2.
      EXPECT_EQ(g.Symop_Symb[3], "x,-y+1/2,z");
    }
    // Only an inversion without time reversal counts as a centre, so the anti-centric case gives
    // 0.
    EXPECT_EQ(g.Centred, c.centre);
    EXPECT_EQ(g.Symop_Symb[0], "x,y,z");
    EXPECT_EQ(g.MSymop_Symb[0], "mx,my,mz");
    if (c.num_lat == 2) {
      // Index 3 is the screw axis plus (1/2,1/2,0): y+1/2+1/2 is y+1, which reduces to y.
      EXPECT_EQ(g.Symop_Symb[3], "-x+1/2,y,-z");
    }
  }
}

TEST(MagneticGroupFromK, DescriptionsThatGiveNoGroupAreErrors) {
  Magnetic_Space_Group_Type g;
  Magnetic_Symmetry_K_Type d = Description(Two_Y, 0);
  d.Num_Kv = 1;
  // Half a reciprocal unit along c reverses the phase from one cell to the next, so this is not a
  // null vector.
  d.Kv[0] = {0, 0, 0.5f};
  Set_Magnetic_Group_From_Symmetry_K(d, g);
  EXPECT_TRUE(Err_Magnetic);
  EXPECT_EQ(g.Multip, 0);
  d = Description(Two_Y, 0);
  d.Num_Irreps = 1;
  Set_Magnetic_Group_From_Symmetry_K(d, g);
  EXPECT_TRUE(Err_Magnetic);
  // Exchanging x and y is neither the twofold rotation nor its negative, so no time-reversal sign
  // fits it.
  d = Description(Mat3i{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}}, 0);
  Set_Magnetic_Group_From_Symmetry_K(d, g);
  EXPECT_TRUE(Err_Magnetic);
  EXPECT_TRUE(g.Symop.empty());
  // A quarter turn lies between the two signs, +1 at phase 0 and -1 at 1/2, and gives neither.
  d = Description(Two_Y, 0.25f);
  Set_Magnetic_Group_From_Symmetry_K(d, g);
  EXPECT_TRUE(Err_Magnetic);
  Magnetic_Symmetry_K_Type empty;
  Clear_Magnetic_Symmetry_K(empty);
  Set_Magnetic_Group_From_Symmetry_K(empty, g);
  EXPECT_TRUE(Err_Magnetic);
  // A null vector given as an integer vector is accepted.
  d = Description(Two_Y, 0);
  d.Num_Kv = 1;
  // Integer components give a whole number of turns for every lattice translation, the same as a
  // zero vector.
  d.Kv[0] = {1, 0, 0};
  Set_Magnetic_Group_From_Symmetry_K(d, g);
  EXPECT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
}
