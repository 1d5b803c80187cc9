// Local frames from bonds, rigid-body layered coordinates and the limits of rigid-body angles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "setup_fixture.h"

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "setup/rigid_bodies.h"
#include "base/run_arrays.h"

namespace tarnvale::testing {
namespace {

using quellix::Mat3f;
using quellix::Vec3f;

class Frames_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Make_Small_Run(1, 20, 50, 20);
    Set_Phase_Symmetry(1, "P 1 21/c 1", 6.1f, 7.9f, 9.4f, 90, 101.5f, 90);
    PCR_Phases[1].Nat = 3;
    Atom(1, "O1", {0.10f, 0.20f, 0.30f});
    Atom(2, "C1", {0.25f, 0.22f, 0.31f});
    Atom(3, "N1", {0.12f, 0.35f, 0.28f});
  }
  static void Atom(int i, const char* label, const Vec3f& x) {
    PCR_Atom_Type& a = PCR_Atoms[Atom_Offset(1) + i];
    a.Atom = label;
    a.Atom_Par[1] = x[0], a.Atom_Par[2] = x[1], a.Atom_Par[3] = x[2];
  }
  static Vec3f Cartesian(const Vec3f& f) {
    const auto& m = PCR_Phases[1].Phase_Cell.Cr_Orth_cel;
    Vec3f c{};
    for (int i = 0; i < 3; ++i) c[i] = m[i][0] * f[0] + m[i][1] * f[1] + m[i][2] * f[2];
    return c;
  }
  static Vec3f Bond(int i, int j) {
    const auto& a = PCR_Atoms[Atom_Offset(1) + i].Atom_Par;
    const auto& b = PCR_Atoms[Atom_Offset(1) + j].Atom_Par;
    return Cartesian({b[1] - a[1], b[2] - a[2], b[3] - a[3]});
  }
  static double Dot(const Vec3f& a, const Vec3f& b) {
    return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
  }
  static Vec3f Column(const Mat3f& r, int j) { return {r[0][j], r[1][j], r[2][j]}; }
};

// Every pair of axis numbers gives an orthonormal right-handed frame with column Ia along
// O1->C1 and column Ip in the plane of the two bonds.
TEST_F(Frames_Test, FramesFromBonds) {
  const Vec3f u = Bond(1, 2), w = Bond(1, 3);
  for (int ia = 1; ia <= 3; ++ia)
    for (int ip = 1; ip <= 3; ++ip) {
      if (ia == ip) continue;
      SCOPED_TRACE(std::to_string(ia) + " " + std::to_string(ip));
      Mat3f R{};
      Run_Files files;
      EXPECT_TRUE(Calc_Local_Frame_Rotation(1, std::to_string(ia) + " " + std::to_string(ip) + " O1 C1 O1 N1", R));
      EXPECT_EQ(files.Text(7), "");
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(Dot(Column(R, i), Column(R, j)), i == j ? 1.0 : 0.0, 1e-6);
      const double det = R[0][0] * (R[1][1] * R[2][2] - R[1][2] * R[2][1]) -
                         R[0][1] * (R[1][0] * R[2][2] - R[1][2] * R[2][0]) +
                         R[0][2] * (R[1][0] * R[2][1] - R[1][1] * R[2][0]);
      EXPECT_NEAR(det, 1.0, 1e-6);
      const Vec3f e1 = Column(R, ia - 1), e2 = Column(R, ip - 1), n = Column(R, 6 - ia - ip - 1);
      EXPECT_NEAR(Dot(e1, u), std::sqrt(Dot(u, u)), 1e-5);  // along the first bond
      EXPECT_NEAR(Dot(n, u), 0.0, 1e-5);
      EXPECT_NEAR(Dot(n, w), 0.0, 1e-5);  // normal to both bonds
      EXPECT_GT(Dot(e2, w), 0.0);         // the second bond's side
    }
}

TEST_F(Frames_Test, TextsThatGiveNoFrame) {
  Atom(3, "N1", {0.40f, 0.24f, 0.32f});  // O1, C1, N1 on one line
  const std::vector<std::string> texts = {"2 2 O1 C1 O1 N1", "1 4 O1 C1 O1 N1", "1 2 O1 C1 O1 XX",
                                          "1 2 O1 O1 O1 N1", "1 2 O1 C1 O1 N1", "1 2 O1"};
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    Mat3f R{{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}};
    Run_Files files;
    EXPECT_FALSE(Calc_Local_Frame_Rotation(1, t, R));
    EXPECT_EQ(R, (Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    const std::string out = files.Text(7);
    EXPECT_TRUE(
        Has_Line(out, "  => WARNING! The given atom information cannot be used for calculating the rotation matrix"));
    EXPECT_TRUE(Has_Line(out, "     The input line is:" + t + " -> The rotation matrix is fixed to be the unit matrix"))
        << out;
  }
}

// The multipole atoms of a phase get their rotation stored and listed.
TEST_F(Frames_Test, LocalAxesOfMultipoleAtoms) {
  PCR_Atom_Type& a = PCR_Atoms[Atom_Offset(1) + 2];
  a.Typ = "MULT";
  a.Spc = 1;
  Form_Factor_Records.Multipole_Records[1] = Multipole_Record{};
  Form_Factor_Records.Multipole_Records[1].Neighbour_Frame = true;
  Form_Factor_Records.Multipole_Records[1].Neighbour_Line = "1 2 O1 C1 O1 N1";
  Run_Files files;
  Set_Local_Axes_Rotations(1);
  const std::string out = files.Text(7);
  EXPECT_TRUE(Has_Line(out, " Local cartesian axes obtained from the following info: 1 2 O1 C1 O1 N1"));
  EXPECT_TRUE(Has_Line(out, " => Rotation matrix to local cartesian axis for atom: C1      MULT"));
  const Vec3f u = Bond(1, 2);
  EXPECT_NEAR(Form_Factor_Records.Multipole_Records[1].Rotation[0][0], u[0] / std::sqrt(Dot(u, u)), 1e-6);
}

class Rigid_Test : public Frames_Test {};

// Only the group origins of first atoms change in a layered rigid-body phase, and only once.
TEST_F(Rigid_Test, LayeredGroupOrigins) {
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Layer_Axis = 3;
  ph.Cell_Pattern(3, 1) = 25.0f;
  ph.Nat = 2;
  PCR_Atom_Type& first = PCR_Atoms[Atom_Offset(1) + 1];
  PCR_Atom_Type& second = PCR_Atoms[Atom_Offset(1) + 2];
  first.Atom = "C1";
  second.Atom = "C2";
  first.Atom_Par[3] = 5.0f, first.Atom_Par[14] = 5.0f;
  second.Atom_Par[3] = 5.0f, second.Atom_Par[14] = 5.0f;
  Convert_Rigid_Body_Layer_Coordinates(1);
  Convert_Rigid_Body_Layer_Coordinates(1);
  EXPECT_FLOAT_EQ(first.Atom_Par[14], 0.2f);
  EXPECT_FLOAT_EQ(first.Atom_Par[3], 5.0f);
  EXPECT_FLOAT_EQ(second.Atom_Par[14], 5.0f);
  EXPECT_TRUE(ph.Layer_Coordinates_Scaled);
}

// The limits and step of a parameter whose code refers to an angle of a rigid group are taken
// into radians once, in a search and in a refinement alike, whatever the limits line names it;
// the limits of a coordinate, and of a Cartesian group's internal coordinate, stay as they are.
TEST_F(Rigid_Test, RigidAngleLimits) {
  PCR_Phases[1].Jbt = 4;
  PCR_Phases[1].Nat = 2;
  PCR_Atom_Type& first = PCR_Atoms[Atom_Offset(1) + 1];
  PCR_Atom_Type& second = PCR_Atoms[Atom_Offset(1) + 2];
  first.Atom = "C1";
  second.Atom = "C2";
  for (const int cry : {3, 0}) {
    for (const int kind : {0, 1}) {
      SCOPED_TRACE("Cry " + std::to_string(cry) + ", KIND " + std::to_string(kind));
      PCR.Cry = cry;
      first.Mag = second.Mag = kind;
      // 4: THETA of the group; 5: the group's x; 6: the torsion (or z, KIND 1) of its second atom.
      first.Atom_Aux[7] = 4.0f;
      first.Atom_Aux[1] = 5.0f;
      second.Atom_Aux[11] = 6.0f;
      PCR.Nre = 3;
      const char* names[] = {"", "Theta", "X_C2", "Tors"};
      for (int t = 1; t <= 3; ++t) {
        const int n = 3 + t;
        Refined_Params.ILI[t] = n;
        Refined_Params.NAMPAR[n] = names[t];
        Refined_Params.VLIM1[n] = 0.0f, Refined_Params.VLIM2[n] = 180.0f, Refined_Params.VL_Ch[n] = 0;
        Refined_Params.DVX[t] = 10.0f;
      }
      Run_Files files;
      Convert_Rigid_Angle_Limits();
      Convert_Rigid_Angle_Limits();
      EXPECT_NEAR(Refined_Params.VLIM2[4], 3.14159265f, 1e-6);
      EXPECT_NEAR(Refined_Params.DVX[1], 0.17453292f, 1e-7);
      EXPECT_EQ(Refined_Params.VL_Ch[4], 1);
      EXPECT_FLOAT_EQ(Refined_Params.VLIM2[5], 180.0f);
      EXPECT_EQ(Refined_Params.VL_Ch[5], 0);
      EXPECT_EQ(Refined_Params.VL_Ch[6], kind == 0 ? 1 : 0);
      EXPECT_NEAR(Refined_Params.VLIM2[6], kind == 0 ? 3.14159265f : 180.0f, 1e-5);
      const std::string out = files.Text(7);
      // Listed in degrees, as the limits lines give them.
      EXPECT_TRUE(Has_Line(out, cry == 3 ? "               Limits and step for Simulated Annealing: Theta    0.0000"
                                           "  180.0000   10.0000"
                                         : "               Limits for the refinement: Theta    0.0000  180.0000"))
          << out;
    }
  }
}

// The angles of the spherical, cylindrical and Z-matrix kinds and a group's orientation are the
// slots the run holds in radians; a free atom (no digit in its label) has none.
TEST_F(Rigid_Test, RigidAngleSlots) {
  PCR_Atom_Type a;
  a.Atom = "M1";
  struct Case {
    int kind;
    std::vector<int> angles;
  };
  for (const Case& c :
       std::vector<Case>{{0, {7, 8, 10, 11, 15}}, {1, {7, 8, 15}}, {2, {7, 8, 10, 15}}, {3, {7, 8, 10, 11, 15}}}) {
    a.Mag = c.kind;
    for (int k = 1; k <= 16; ++k) {
      const bool angle = std::find(c.angles.begin(), c.angles.end(), k) != c.angles.end();
      EXPECT_EQ(Is_Rigid_Angle_Slot(a, k), angle) << "KIND " << c.kind << " slot " << k;
    }
  }
  a.Atom = "M2";
  a.Mag = 0;
  EXPECT_FALSE(Is_Rigid_Angle_Slot(a, 7));
  EXPECT_TRUE(Is_Rigid_Angle_Slot(a, 11));
  a.Atom = "Ow";
  for (int k = 1; k <= 16; ++k) EXPECT_FALSE(Is_Rigid_Angle_Slot(a, k)) << k;
}

}  // namespace
}  // namespace tarnvale::testing
