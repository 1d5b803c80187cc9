// Rigid-body set-up: labels, atomic weights, regenerated coordinates, frames from points, Uij
// conversion, TLS blocks, rotation derivatives, and the stop of every broken group description.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "geometry/rotation_angles.h"
#include "math3d/rotations.h"
#include "messages/message_boxes.h"
#include "metrics/cell.h"
#include "rigid_body_fixture.h"
#include "base/shell_state.h"
#include "system/units.h"

namespace {

using namespace rigid_test;

// The Cartesian vector from atom b to atom a in the cell's frame.
Vec3f Sub_Cart(const quellix::metrics::Cell_Type& cell, const PCR_Atom_Type& a, const PCR_Atom_Type& b) {
  Vec3f d{};
  for (int i = 0; i < 3; ++i) {
    d[i] = 0.0f;
    for (int j = 0; j < 3; ++j) d[i] += cell.Cr_Orth_cel[i][j] * (a.Atom_Par[1 + j] - b.Atom_Par[1 + j]);
  }
  return d;
}

class RigidBodySetup : public ::testing::Test {
 protected:
  void TearDown() override {
    Reset_Rigid_Body_Run();
    std::filesystem::remove(Shell_Files.Names[1] + "1.ort");
  }
};

TEST_F(RigidBodySetup, NumberFieldOfLabels) {
  struct Case {
    const char* text;
    const char* prefix;
    int number;
    bool ok;
  };
  for (const Case& c : {Case{"O     ", "O ", 0, true}, Case{"C1    ", "C ", 1, true}, Case{"C12   ", "C ", 12, true},
                        Case{"12    ", "  ", 12, true}, Case{"Cl3   ", "Cl", 3, true}, Case{"ABC7  ", "AB", 7, true},
                        Case{"C1a   ", "C ", 0, false}, Case{"N 2   ", "N ", 2, true}, Case{"C1 B  ", "C ", 1, true},
                        Case{"C1.5  ", "C ", 0, false}}) {
    std::string prefix;
    int number = -1;
    EXPECT_EQ(Read_Number_Field(c.text, prefix, number), c.ok) << c.text;
    EXPECT_EQ(prefix, c.prefix) << c.text;
    if (c.ok) {
      EXPECT_EQ(number, c.number) << c.text;
    }
  }
}

TEST_F(RigidBodySetup, AtomicWeights) {
  struct Case {
    const char* symbol;
    float weight;
    int missing;
  };
  for (const Case& c : {Case{"fe", 55.85f, 0}, Case{"H", 1.0f, 0}, Case{"Lr", 260.0f, 0}, Case{"cl", 35.45f, 0},
                        Case{"Ar", 0.0f, 1}, Case{"Xx", 0.0f, 1}}) {
    std::string s = c.symbol;
    float w = 0.0f;
    int missing = -1;
    Get_Atomic_Weight(s, w, missing);
    EXPECT_EQ(missing, c.missing) << c.symbol;
    if (!c.missing) {
      EXPECT_FLOAT_EQ(w, c.weight) << c.symbol;
    }
    EXPECT_EQ(s.size(), 2u);
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(s[0])));
  }
  EXPECT_EQ(Atomic_Weight_Table.size(), 98u);
}

// Group atoms sit at origin + O Rz(phi) Ry(theta) Rz(chi) u(r, theta, phi) in the cell frame
// with x along a (the library's Euler matrix and point conversions as the independent side).
TEST_F(RigidBodySetup, RegeneratedCoordinatesOfAStandardGroup) {
  Build_Phase();
  Setup_TLS_Constraints(1, 1, N_Atoms, 0);
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({7.1f, 8.3f, 9.2f}, {82.0f, 97.0f, 104.0f}, cell, "A");
  const auto& p1 = PCR_Atoms[2].Atom_Par;
  const Mat3f E = quellix::geometry::Build_Euler_Matrix(p1[8], p1[7], p1[15]);
  for (int a = 2; a <= 5; ++a) {
    const auto& p = PCR_Atoms[a].Atom_Par;
    Vec3f u{};
    switch (PCR_Atoms[a].Mag) {
      case 0: quellix::math3d::Spherical_to_Cartesian_Point(p[9], p[10], p[11], u); break;
      case 1: u = Vec3f{p[9], p[10], p[11]}; break;
      default: quellix::math3d::Cylindrical_to_Cartesian_Point(p[9], p[10], p[11], u); break;
    }
    Vec3f c{};
    for (int i = 0; i < 3; ++i) c[i] = E[i][0] * u[0] + E[i][1] * u[1] + E[i][2] * u[2];
    for (int i = 0; i < 3; ++i) {
      const float x =
          cell.Orth_Cr_cel[i][0] * c[0] + cell.Orth_Cr_cel[i][1] * c[1] + cell.Orth_Cr_cel[i][2] * c[2] + p1[12 + i];
      EXPECT_NEAR(p[1 + i], x, 2e-6) << "atom " << a;
      EXPECT_NEAR(Rigid_Body_State.Group_Cartesian[a][i], c[i], 2e-6) << "atom " << a;
    }
  }
  EXPECT_EQ(Rigid_Body_State.Phase_Group_Count[1], 5);
  EXPECT_EQ(Rigid_Body_State.Phase_Z_Group_Count[1], 1);
  EXPECT_EQ(Rigid_Body_State.Z_Group_List[1].First_Atom, 13);
  EXPECT_EQ(Rigid_Body_State.Z_Group_List[1].Atom_Count, 4);
  // The satellite of group 1 starts at its reference atom with the group's angles.
  const Rigid_Body_Group_Type& s = Rigid_Body_State.Rigid_Body_Groups[3];
  EXPECT_EQ(s.Ref_Group, 1);
  EXPECT_EQ(s.Ref_Atom1, 3);
  EXPECT_EQ(s.Ref_Atom2, 0);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s.Origin[i], PCR_Atoms[3].Atom_Par[1 + i]);
  EXPECT_FLOAT_EQ(s.Theta, Rigid_Body_State.Rigid_Body_Groups[1].Theta);
  // The second satellite's z axis points from its second reference atom to the first.
  const Rigid_Body_Group_Type& t = Rigid_Body_State.Rigid_Body_Groups[4];
  EXPECT_EQ(t.Ref_Atom1, 7);
  EXPECT_EQ(t.Ref_Atom2, 8);
  const Vec3f d = Sub_Cart(cell, PCR_Atoms[7], PCR_Atoms[8]);
  const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  EXPECT_NEAR(std::cos(t.Theta), d[2] / len, 1e-5);
}

// The rotation derivatives of a group are those of its full rotation.
TEST_F(RigidBodySetup, RotationDerivatives) {
  Rigid_Body_Group_Type g;
  g.Theta = 0.7f, g.Phi = -1.2f, g.Chi = 2.1f;
  Build_Group_Rotations(g);
  const Mat3f E = quellix::geometry::Build_Euler_Matrix(g.Phi, g.Theta, g.Chi);
  const float h = 1e-3f;
  const Mat3f* d[3] = {&g.D_Rot_Theta, &g.D_Rot_Phi, &g.D_Rot_Chi};
  for (int k = 0; k < 3; ++k) {
    float a[3] = {g.Phi, g.Theta, g.Chi};
    const int which = k == 0 ? 1 : (k == 1 ? 0 : 2);
    a[which] += h;
    const Mat3f up = quellix::geometry::Build_Euler_Matrix(a[0], a[1], a[2]);
    a[which] -= 2 * h;
    const Mat3f down = quellix::geometry::Build_Euler_Matrix(a[0], a[1], a[2]);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR((*d[k])[i][j], (up[i][j] - down[i][j]) / (2 * h), 2e-3) << k;
        EXPECT_NEAR(g.Full_Rot[i][j], E[i][j], 1e-6);
      }
  }
  // The single-atom Jacobian: the chi and phi columns agree, dz/dPHI is 0, and an atom on the
  // z axis (theta 0) at distance r has dx/dTHETA = r.
  std::array<float, 18> J{};
  Get_TLS_Atom_Derivatives(0.0f, 0.0f, 0.0f, 1.7f, 0.0f, 0.3f, J);
  EXPECT_FLOAT_EQ(J[0], 1.7f);
  EXPECT_FLOAT_EQ(J[15], 1.0f);
  Get_TLS_Atom_Derivatives(0.4f, 1.1f, -0.2f, 1.3f, 0.8f, 0.6f, J);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(J[6 * i + 2], J[6 * i + 5]);
  EXPECT_FLOAT_EQ(J[13], 0.0f);
  // The derivative matrix of a group atom: a Cartesian atom's internal rows are R^T.
  Build_Phase();
  Setup_TLS_Constraints(1, 1, N_Atoms, 0);
  std::array<float, 18> D{};
  Get_Group_Atom_Derivative_Matrix(1, 4, D);
  const Rigid_Body_Group_Type& g1 = Rigid_Body_State.Rigid_Body_Groups[1];
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(D[3 + k + 6 * j], g1.Full_Rot[j][k], 1e-6);
}

// A group given by three points becomes a standard group whose angles and spherical internal
// coordinates put its atoms where they were.
TEST_F(RigidBodySetup, FrameFromThreePoints) {
  Build_Phase();
  // Group 1 as option 3: the first atom's own position, a second point in 9-11, the origin.
  auto& p = PCR_Atoms[2].Atom_Par;
  p[6] = 3.0f;
  p[1] = 0.42f, p[2] = 0.31f, p[3] = 0.27f;
  p[9] = 0.45f, p[10] = 0.52f, p[11] = 0.21f;
  p[12] = 0.30f, p[13] = 0.40f, p[14] = 0.20f;
  const float where[3][3] = {{0.42f, 0.31f, 0.27f}, {0.51f, 0.47f, 0.12f}, {0.22f, 0.29f, 0.33f}};
  for (int a = 3; a <= 4; ++a)
    for (int i = 0; i < 3; ++i) PCR_Atoms[a].Atom_Par[1 + i] = where[a - 2][i];
  PCR_Atoms[2].Mag = 0, PCR_Atoms[3].Mag = 1, PCR_Atoms[4].Mag = 2;
  PCR_Atoms[5].Atom = "CC";  // group 1 of three atoms
  Setup_TLS_Constraints(1, 1, N_Atoms, 0);
  EXPECT_FLOAT_EQ(p[6], 1.0f);
  for (int a = 2; a <= 4; ++a) {
    EXPECT_EQ(PCR_Atoms[a].Mag, 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(PCR_Atoms[a].Atom_Par[1 + i], where[a - 2][i], 2e-6) << a;
  }
  // The next cycle regenerates the same positions from the stored angles.
  Setup_Done_Flag.fill(0);
  Setup_TLS_Constraints(1, 1, N_Atoms, 0);
  for (int a = 2; a <= 4; ++a)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(PCR_Atoms[a].Atom_Par[1 + i], where[a - 2][i], 2e-6) << a;
}

// Uij of a free atom become betas once: U = u I gives beta = 2 pi^2 u G* (reciprocal metric).
TEST_F(RigidBodySetup, UijIntoBetasOnce) {
  Build_Phase();
  auto& p = PCR_Atoms[1].Atom_Par;
  const float u = 0.013f;
  p[7] = 1.0f;
  p[13] = p[14] = p[15] = u;
  p[16] = p[17] = p[18] = 0.0f;
  PCR.Dum = 0;
  Setup_TLS_Constraints(1, 1, N_Atoms, 0);
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({7.1f, 8.3f, 9.2f}, {82.0f, 97.0f, 104.0f}, cell);
  const double f = 19.739208802178716 * u;
  const int ij[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(p[13 + k], f * cell.GR[ij[k][0]][ij[k][1]], 2e-7) << k;
  EXPECT_EQ(p[7], 0.0f);
  EXPECT_EQ(PCR.Dum, 1);
  const float b11 = p[13];
  Setup_Done_Flag.fill(0);
  Setup_TLS_Constraints(1, 1, N_Atoms, 0);
  EXPECT_EQ(p[13], b11);
}

// TLS blocks: S22 is made -(S11 + S33) in the phase's slots; a second TLS group takes 119-139.
TEST_F(RigidBodySetup, TLSBlocks) {
  Build_Phase();
  PCR_Atoms[2].Atom_Par[6] = 5.0f;  // group 1 a TLS group too: it comes first
  for (int k = 0; k < 21; ++k) PCR_Phases[1].PAR(119 + k, 1) = 0.5f * TLS_Values[k];
  Setup_TLS_Constraints(1, 1, N_Atoms, 0);
  EXPECT_EQ(Rigid_Body_State.Rigid_Body_Groups[1].TLS_Base, 97);
  EXPECT_EQ(Rigid_Body_State.Rigid_Body_Groups[2].TLS_Base, 118);
  EXPECT_FLOAT_EQ(PCR_Phases[1].PAR(111, 1), -(TLS_Values[12] + TLS_Values[14]));
  EXPECT_FLOAT_EQ(Rigid_Body_State.Rigid_Body_Groups[2].T[0], 0.5f * TLS_Values[0]);
  EXPECT_FLOAT_EQ(Rigid_Body_State.Rigid_Body_Groups[2].S[1], -0.5f * (TLS_Values[12] + TLS_Values[14]));
  // The centre of mass of the second group (P6 5.01) is the weighted mean of its atoms and
  // of the satellite that refers to it.
  const Rigid_Body_Group_Type& g = Rigid_Body_State.Rigid_Body_Groups[2];
  EXPECT_EQ(g.IPG, 1);
  float mass = 0.0f;
  Vec3f sum{};
  for (int a : {6, 7, 8, 11, 12}) {
    const float w = a == 12 ? 16.0f : (a == 11 ? 12.01f : 14.01f);
    Vec3f place = Rigid_Body_State.Group_Cartesian[a];
    if (a >= 11)
      for (int i = 0; i < 3; ++i) place[i] += Rigid_Body_State.Group_Cartesian[7][i];
    for (int i = 0; i < 3; ++i) sum[i] += w * place[i];
    mass += w;
  }
  EXPECT_NEAR(g.Mass, mass, 1e-3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(g.Centre[i], sum[i] / mass, 1e-5);
}

// TLS exponent derivatives: T entries only at the centre, nothing for 000, and S22 dependent.
TEST_F(RigidBodySetup, TLSExponentTerms) {
  const Mat3f O{{{0.2f, 0.01f, -0.02f}, {0.0f, 0.15f, 0.03f}, {0.0f, 0.0f, 0.11f}}};
  std::array<float, 21> D{};
  Calc_TLS_Temperature_Terms({1, -2, 3}, O, 0, 0, 0, D);
  for (int k = 6; k < 21; ++k) EXPECT_EQ(D[k], 0.0f) << k;
  EXPECT_LT(D[0], 0.0f);
  Calc_TLS_Temperature_Terms({0, 0, 0}, O, 1, 2, 3, D);
  for (float v : D) EXPECT_EQ(v, 0.0f);
  // Against the exponent E = -2 pi^2 hc U hc of the U built from T, L, S.
  const Vec3f v{2, -1, 3}, r{0.7f, -1.1f, 0.4f};
  Calc_TLS_Temperature_Terms(v, O, r[0], r[1], r[2], D);
  const auto E = [&](const std::array<float, 21>& tls) {
    std::array<float, 6> t{}, l{};
    std::array<float, 9> s{};
    for (int k = 0; k < 6; ++k) t[k] = tls[k], l[k] = tls[6 + k];
    for (int k = 0; k < 9; ++k) s[k] = tls[12 + k];
    s[1] = -(s[0] + s[2]);
    const std::array<float, 6> u = TLS_U_Matrix(t, l, s, r);
    double hc[3];
    for (int j = 0; j < 3; ++j) hc[j] = O[0][j] * v[0] + O[1][j] * v[1] + O[2][j] * v[2];
    return -2.0 * 9.869604 *
           (u[0] * hc[0] * hc[0] + u[1] * hc[1] * hc[1] + u[2] * hc[2] * hc[2] +
            2.0 * (u[3] * hc[0] * hc[1] + u[4] * hc[0] * hc[2] + u[5] * hc[1] * hc[2]));
  };
  std::array<float, 21> base{};
  for (int k = 0; k < 21; ++k) base[k] = 0.001f * static_cast<float>(k % 5);
  for (int k = 0; k < 21; ++k) {
    if (k == 13) continue;
    std::array<float, 21> up = base, down = base;
    up[k] += 0.01f;
    down[k] -= 0.01f;
    EXPECT_NEAR(D[k], (E(up) - E(down)) / 0.02, 2e-3 * std::fabs(D[k]) + 1e-4) << k;
  }
  EXPECT_EQ(D[13], 0.0f);
}

// Each broken description stops the run with its message.
TEST_F(RigidBodySetup, BrokenGroupsStop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    void (*change)();
    const char* message;
  };
  const Case cases[] = {
      {"label", [] { PCR_Atoms[4].Atom = "N3"; }, "Atoms in a group must have the same label"},
      {"option", [] { PCR_Atoms[2].Atom_Par[6] = 7.0f; }, "abs\\(P6\\) must be equal to: 1, 2, 3, 4 OR 5"},
      {"no reference", [] { PCR_Atoms[9].Atom_Par[16] = 7.0f; }, "Satellite group without ref. group"},
      {"reference after", [] { PCR_Atoms[9].Atom_Par[6] = 2.04f, PCR_Atoms[9].Atom_Par[16] = 11.0f; },
       "Put Main Group before its satellites"},
      {"mass", [] { PCR_Atoms[7].Typ = "Xe"; }, "Problem with IPG=1 option"},
      {"uij", [] { PCR_Atoms[1].Atom_Par[7] = 2.0f; }, "Parameter xl\\(iat,15\\) is 1 \\(Uij\\)"},
      {"tail", [] { PCR_Atoms[3].Atom = "C2x"; }, "Rigid-body label without a group position"},
      {"before start",
       [] {
         PCR_Atoms[2].Atom = "C2";
         PCR_Atoms[1].Atom = "C3";
       },
       "comes before the first atom of its group"},
      {"P6 code", [] { PCR_Atoms[2].Atom_Par[6] = 1.55f; }, "must lie between 0 and 49"},
      {"P16 code", [] { PCR_Atoms[11].Atom_Par[16] = 7.62f; }, "must lie between 0 and 49"},
      {"second reference", [] { PCR_Atoms[11].Atom_Par[16] = 7.40f; }, "wrong second reference atom"},
      {"frame points",
       [] {
         PCR_Atoms[2].Atom_Par[6] = 3.0f;
         for (int k = 9; k <= 11; ++k) PCR_Atoms[2].Atom_Par[k] = PCR_Atoms[2].Atom_Par[k + 3];
       },
       "three points that span a plane"},
  };
  for (const Case& c : cases) {
    Build_Phase();
    // The child process of a death test opens the same orientation file, which the parent removes.
    Shell_Files.Names[1] = quellix::testing_support::Unique_Temp_Path("rigid_stop", "", false);
    c.change();
    EXPECT_EXIT(
        {
          quellix::messages::Message_Backend b = quellix::messages::Console_Backend();
          b.Show_Box = [](quellix::messages::Box_Kind, std::string_view, std::string_view text) {
            std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
          };
          quellix::messages::Set_Message_Backend(b);
          Setup_TLS_Constraints(1, 1, N_Atoms, 0);
        },
        testing::ExitedWithCode(Exit_Stopped), c.message)
        << c.what;
  }
}

// More groups than 90, more TLS groups than the 1800 slots hold, more atoms than 830.
TEST_F(RigidBodySetup, LimitsStop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto many = [](int groups, float p6) {
    Build_Phase();
    Shell_Files.Names[1] = quellix::testing_support::Unique_Temp_Path("rigid_stop", "", false);
    for (int i = 1; i <= groups; ++i) {
      PCR_Atom_Type& a = PCR_Atoms[i];
      a = PCR_Atom_Type{};
      a.Atom = "G1";
      a.Typ = "C";
      a.Atom_Par[5] = 1.0f;
      a.Atom_Par[6] = p6;
    }
    SF_Data.Phases[1].Nat = groups;
  };
  const auto run = [](int nat) {
    quellix::messages::Message_Backend b = quellix::messages::Console_Backend();
    b.Show_Box = [](quellix::messages::Box_Kind, std::string_view, std::string_view text) {
      std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
    };
    quellix::messages::Set_Message_Backend(b);
    Setup_TLS_Constraints(1, 1, nat, 0);
  };
  many(90, 1.0f);
  Setup_TLS_Constraints(1, 1, 90, 0);
  EXPECT_EQ(Rigid_Body_State.Phase_Group_Count[1], 90);
  many(91, 1.0f);
  EXPECT_EXIT(run(91), testing::ExitedWithCode(Exit_Stopped), "Number of groups greater than maximum:  90");
  many(81, 5.0f);
  Setup_TLS_Constraints(1, 1, 81, 0);
  EXPECT_EQ(Rigid_Body_State.Rigid_Body_Groups[81].TLS_Base, 97 + 80 * 21);
  many(82, 5.0f);
  EXPECT_EXIT(run(82), testing::ExitedWithCode(Exit_Stopped), "Dimension out of range with TLS option");
  EXPECT_EXIT(run(831), testing::ExitedWithCode(Exit_Stopped), "Number of atoms greater than the maximum:830");
}

}  // namespace

namespace {

using namespace rigid_test;

// Negative options ask for the group listings: frames, atom tables, satellite distances and
// angles, the TLS block with its diagonalisation; the summary gets the TL tensors in the last cycle.
TEST(RigidBodyListings, GroupsWithNegativeOptions) {
  Build_Phase();
  PCR_Atoms[2].Atom_Par[6] = -1.0f;
  PCR_Atoms[6].Atom_Par[6] = -5.01f;
  PCR_Atoms[9].Atom_Par[6] = -2.01f;
  PCR_Atoms[11].Atom_Par[6] = -2.02f;
  PCR_Atoms[1].Atom_Par[8] = -1.0f;  // the free atom's betas listed
  const std::string out = quellix::testing_support::Unique_Temp_Path("rigid_listing", ".out");
  const std::string sum = quellix::testing_support::Unique_Temp_Path("rigid_listing", ".sum");
  ASSERT_EQ(quellix::system::Open_Unit(7, out), 0);
  ASSERT_EQ(quellix::system::Open_Unit(8, sum), 0);
  PCR.NCY = 1;
  Setup_TLS_Constraints(1, 1, N_Atoms, 0);
  quellix::system::Close_Unit(7);
  quellix::system::Close_Unit(8);
  const auto read = [](const std::string& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string listing = read(out), summary = read(sum);
  for (const char* line : {" ==========> Phase  1", " ==> Standard option : rigid-body group C  Nr  1",
                           " Nr   X     Y     Z     Biso      D     Alpha     Rz",
                           " ==> TLS option: coord. of centre of mass:", " T= |       0.0150 0.0015 | L= |",
                           " => Diagonalization of T-tensor(100xAngstroms**2) of RBG no. 2(N )",
                           " => Diagonalization of L-tensor(degrees**2) of RBG no. 2(N )",
                           " ==> Satellite group S  Nr  3  -> reference atoms : (C2,C2) of group Nr  1",
                           " ==> Satellite group P  Nr  4  -> reference atoms : (N2,N3) of group Nr  2", " Betaij: "})
    EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
  // The satellite with two reference atoms lists its angle at the first one.
  EXPECT_NE(listing.find(" D( 1- 2) :"), std::string::npos);
  EXPECT_NE(listing.find(") :"), std::string::npos);
  EXPECT_NE(summary.find(" => TL-tensors of RBG defined for the refined phase(s) below:"), std::string::npos)
      << summary;
  // The T eigenvalues (of 100 T) add up to the trace.
  const std::size_t at = listing.find("Eigen Value ---->");
  ASSERT_NE(at, std::string::npos);
  std::istringstream rows(listing.substr(listing.find('\n', at) + 1));
  double trace = 0;
  for (int k = 0; k < 3; ++k) {
    std::string row;
    std::getline(rows, row);
    trace += std::stod(row);
  }
  EXPECT_NEAR(trace, 100.0 * (TLS_Values[0] + TLS_Values[1] + TLS_Values[2]), 1e-3);
  std::filesystem::remove(out);
  std::filesystem::remove(sum);
  Reset_Rigid_Body_Run();
  std::filesystem::remove(Shell_Files.Names[1] + "1.ort");
}

}  // namespace

namespace {

using namespace rigid_test;

// The search set-up: standard and satellite groups regenerated, TLS and unknown options left as
// they are (no stop), satellites and TLS groups without chi.
TEST(RigidBodySearchSetup, GroupsOfTheSearch) {
  Build_Phase();
  PCR_Atoms[6].Atom_Par[6] = 7.0f;  // the TLS group given an option the search passes over
  for (int a = 6; a <= 8; ++a)
    for (int k = 1; k <= 3; ++k) PCR_Atoms[a].Atom_Par[k] = 0.1f * static_cast<float>(a + k);
  Check_Rigid_Body_Groups(1, N_Atoms, 0);
  for (int a = 6; a <= 8; ++a)
    for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(PCR_Atoms[a].Atom_Par[k], 0.1f * static_cast<float>(a + k));
  EXPECT_EQ(Rigid_Body_State.Rigid_Body_Groups[2].Chi, 0.0f);
  EXPECT_EQ(Rigid_Body_State.Rigid_Body_Groups[3].Chi, 0.0f);  // a satellite: chi 0 whatever CHI holds
  EXPECT_FLOAT_EQ(Rigid_Body_State.Rigid_Body_Groups[1].Chi, 0.3f);
  EXPECT_EQ(Setup_Done_Flag[1], 1);
  EXPECT_EQ(Rigid_Body_State.Phase_Group_Count[1], 5);
  EXPECT_EQ(Rigid_Body_State.Z_Group_List[1].Atom_Count, 4);
  // Standard-group atoms sit where the full set-up puts them (chi included).
  const Vec3f c2{PCR_Atoms[3].Atom_Par[1], PCR_Atoms[3].Atom_Par[2], PCR_Atoms[3].Atom_Par[3]};
  Build_Phase();
  Setup_TLS_Constraints(1, 1, N_Atoms, 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(c2[k], PCR_Atoms[3].Atom_Par[1 + k], 1e-6);
  Reset_Rigid_Body_Run();
  std::filesystem::remove(Shell_Files.Names[1] + "1.ort");
}

}  // namespace
