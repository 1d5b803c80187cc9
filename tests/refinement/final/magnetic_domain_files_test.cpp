// Scene files of the magnetic domains of a phase.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "final_fixture.h"
#include "metrics/cell.h"
#include "output/final_writers.h"
#include "spacegroups/set_spacegroup.h"

#include "magnetic.h"
#include "scene_reader.h"

namespace tarnvale::testing {
namespace {

class Domain_Files : public Final_Run {
 protected:
  // Phase p: a cubic magnetic phase of two atoms (moments along x and z) with n domains of set 1:
  // domain m turns the moments by m quarter turns about z.
  void Make(int p, int n) {
    PCR.Nph = p;
    PCR_Phase_Type& ph = PCR_Phases[p];
    quellix::metrics::Set_Cell_From_Parameters({5, 5, 5}, {90, 90, 90}, ph.Phase_Cell);
    quellix::spacegroups::Set_SpaceGroup("P 1", ph.Magnetic.SpG);
    ph.Magnetic.SpG_Symbol = "P 1";
    ph.Magnetic.Nsym = 1;
    ph.Phase_Name = "magnetic";
    ph.Jbt = 1;
    ph.Nat = 2;
    ph.Nvk = 1;
    ph.Magnetic.Kvec[1] = {0.5f, 0, 0};
    ph.Magnetic.MagDom_Set = 1;
    ph.N_Domains = n;
    Magnetic_Domains.Sets[1] = MagDom_Set_Type{};
    Magnetic_Domains.Sets[1].N_Dom = n;
    const Mat3i quarter{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    for (int m = 1; m <= n; ++m) {
      Mat3i d{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      for (int q = 0; q < m; ++q) {
        Mat3i e{};
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) e[i][j] += quarter[i][k] * d[k][j];
        d = e;
      }
      Magnetic_Domains.Sets[1].Dom_Rot[m] = d;
      Magnetic_Domains.Sets[1].Dom_Trans[m] = {0.5f, 0, 0};
    }
    const int s = Atom_Offset(p);
    const char* labels[2] = {"Fe1", "Fe2"};
    for (int i = 1; i <= 2; ++i) {
      PCR_Atom_Type& a = PCR_Atoms[s + i];
      a = PCR_Atom_Type{};
      a.Atom = labels[i - 1];
      a.Typ = "MFE3";
      a.Mag = 1;
      a.Vek = 1;
      a.N_t = 1;
      a.Atom_Par[1] = 0.1f * static_cast<float>(i);
      a.Atom_Par[2] = 0.2f;
      a.Atom_Par[3] = 0.3f;
      a.Atom_Par[6 + (i == 1 ? 0 : 2)] = 2.5f;
    }
    PCR_Atoms[s + 1].Comment = "#ENVELOP Fe 1.0 COLOR RED";
    PCR_Atoms[s + 2].Comment = "#COLOR deeppink BOND Fe O 1.5 2.5";
  }
  std::vector<std::string> Scene(int p, int m) {
    return Lines_Of(File("run_ph" + std::to_string(p) + "_dom" + std::to_string(m) + ".orx"));
  }
};

TEST_F(Domain_Files, EachDomainTurnsTheMomentsAndKeepsThePositions) {
  Make(1, 2);
  Write_Magnetic_Domain_ORX(1);
  const auto d1 = Scene(1, 1), d2 = Scene(1, 2);
  ASSERT_EQ(d1.size(), 16u);
  EXPECT_EQ(d1[0], "!   FILE for Tarnvale Studio: Magnetic Domain # 1");
  EXPECT_EQ(d1[2].substr(0, 10), "SPACEG P 1");
  EXPECT_EQ(d1[3].substr(0, 41), "CELL     5.000000    5.000000    5.000000");
  EXPECT_EQ(d1[3].substr(d1[3].size() - 17), " DISPLAY MULTIPLE");
  EXPECT_EQ(d1[4], "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ");
  EXPECT_EQ(d1[7], "LATTICE P");
  EXPECT_EQ(d1[8], "K     0.50000   0.00000   0.00000");
  EXPECT_EQ(d1[9], "SYMM  x,y,z");
  EXPECT_EQ(d1[10], "MSYM  u,v,w,0.0");
  // The envelope atom: blank colour, its group text; the next atom keeps that group text and
  // takes DEEPPINK (not PINK) for its colour.
  EXPECT_EQ(d1[11], "MATOM Fe1     Fe      0.10000  0.20000  0.30000  SCALE 1.0 GROUP ENVELOP Fe 1.0 COLOR RED");
  EXPECT_EQ(d1[12], "SKP           1  1  0.00000  2.50000  0.00000    0.00000  0.00000  0.00000    0.00000  ");
  EXPECT_EQ(d2[12], "SKP           1  1 -2.50000  0.00000  0.00000    0.00000  0.00000  0.00000    0.00000  ");
  EXPECT_EQ(Scene(1, 1).back(), "}");
  const std::string f2 = File("run_ph1_dom1.orx");
  EXPECT_NE(f2.find("MATOM Fe2     Fe      0.20000  0.20000  0.30000  SCALE 1.0 GROUP ENVELOP Fe 1.0 COLOR RED"),
            std::string::npos);
  EXPECT_NE(f2.find("0.00000  0.00000  2.50000    0.00000  0.00000  0.00000    0.00000  COLOR  1.00 0.08 0.57 1.00"),
            std::string::npos)
      << f2;
}

// Moment components of -10 fill their F9.5 fields: each domain's scene keeps them apart, and the
// viewer's reader takes the turned moment back, where the glued numbers made it refuse the line.
TEST_F(Domain_Files, MomentsThatFillTheirFieldsReadBackThroughTheViewer) {
  Make(1, 2);
  const int s = Atom_Offset(1);
  PCR_Atoms[s + 1].Atom_Par[6] = -10.0f;  // Rx
  PCR_Atoms[s + 1].Atom_Par[8] = -10.0f;  // Rz
  PCR_Atoms[s + 1].Comment.clear();
  PCR_Atoms[s + 2].Comment.clear();
  Write_Magnetic_Domain_ORX(1);
  const std::string text = File("run_ph1_dom1.orx");
  ASSERT_EQ(orrimex::Read_Scene_File(Dir() + "/run_ph1_dom1.orx"), 0) << text;
  EXPECT_TRUE(orrimex::Scene_Read_Messages.empty()) << orrimex::Scene_Read_Messages.front() << "\n" << text;
  ASSERT_EQ(orrimex::Scene_Mag_Atoms.size(), 2u) << text;
  // Domain 1 turns (-10, 0, -10) by a quarter turn about z.
  const auto m = orrimex::Compute_Image_Moment(orrimex::Scene_Mag_Atoms[0], 1, {0, 0, 0}, 1);
  EXPECT_NEAR(m[0], 0.0f, 1e-4f) << text;
  EXPECT_NEAR(std::fabs(m[1]), 10.0f, 1e-4f) << text;
  EXPECT_NEAR(std::fabs(m[2]), 10.0f, 1e-4f) << text;
  orrimex::Reset_Scene();
}

TEST_F(Domain_Files, TranslatedDomainsMovePositionsTwinSetsWriteNothing) {
  Make(1, 1);
  Magnetic_Domains.Sets[1].Dom_Trans_Given = true;
  Write_Magnetic_Domain_ORX(1);
  // (0.1, 0.2, 0.3) turned about z and moved by (0.5, 0, 0).
  EXPECT_EQ(Scene(1, 1)[11].substr(0, 48), "MATOM Fe1     Fe      0.30000  0.10000  0.30000 ");
  std::filesystem::remove(Dir() + "/run_ph1_dom1.orx");
  Magnetic_Domains.Sets[1].Dom_Twin = true;
  Write_Magnetic_Domain_ORX(1);
  EXPECT_FALSE(std::filesystem::exists(Dir() + "/run_ph1_dom1.orx"));
}

TEST_F(Domain_Files, SphericalAndHelixMomentsAreConvertedBeforeTheDomainTurnsThem) {
  // Domain 1 turns by a quarter about z. Spherical form (Jbt -1): modulus 2 along a.
  Make(1, 1);
  PCR_Phases[1].Jbt = -1;
  auto& p = PCR_Atoms[1].Atom_Par;
  p[6] = 2.0f;
  p[7] = 0.0f;   // phi
  p[8] = 90.0f;  // theta
  p[9] = 1.0f;   // imaginary part: modulus 1 along c
  p[10] = 0.0f;
  p[11] = 0.0f;
  Write_Magnetic_Domain_ORX(1);
  EXPECT_EQ(Scene(1, 1)[12].substr(0, 74),
            "SKP           1  1  0.00000  2.00000  0.00000    0.00000  0.00000  1.00000");
  // Helix form (Hel 2): Mr 3, Mi 1.5, chi 0, phi 0, theta 90: real part along -c, imaginary along b.
  PCR_Phases[1].Jbt = 1;
  PCR_Phases[1].Hel = 2;
  p[6] = 3.0f;
  p[7] = 1.5f;
  p[8] = 0.0f;
  p[9] = 0.0f;
  p[10] = 90.0f;
  p[11] = 0.0f;
  Write_Magnetic_Domain_ORX(1);
  float v[6]{};
  std::istringstream in(Scene(1, 1)[12].substr(18));
  for (float& x : v) in >> x;
  const float expected[6] = {0, 0, -3.0f, -1.5f, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(v[i], expected[i], 1e-5f) << i;
}

TEST_F(Domain_Files, PhasesAndDomainsFromTenOnGetFilesOfTheirOwn) {
  Make(10, 11);
  Write_Magnetic_Domain_ORX(10);
  for (int m = 1; m <= 11; ++m)
    EXPECT_TRUE(std::filesystem::exists(Dir() + "/run_ph10_dom" + std::to_string(m) + ".orx")) << m;
  EXPECT_EQ(Scene(10, 11)[0], "!   FILE for Tarnvale Studio: Magnetic Domain #11");
  // Domains 1 and 5 turn the moment alike, 10 and 11 differently.
  EXPECT_EQ(Scene(10, 1)[12], Scene(10, 5)[12]);
  EXPECT_NE(Scene(10, 10)[12], Scene(10, 11)[12]);
}

TEST_F(Domain_Files, BasisFunctionPhaseIsExpandedOverItsOperators) {
  Make(1, 1);
  PCR_Phase_Type& ph = PCR_Phases[1];
  quellix::spacegroups::Set_SpaceGroup("P -1", ph.Magnetic.SpG);
  ph.Magnetic.Nsym = 2;
  ph.Isy = -2;
  ph.Magnetic.MagMat = 1;
  // Twelve indicators given: only nine coefficients exist.
  ph.Magnetic.N_Bas = 12;
  ph.Magnetic.Ci_Imag[2] = 1;
  PCR_Atoms[2].N_t = 0;  // left out
  PCR_Atoms[1].Atom_Par[6] = 2.0f;
  PCR_Atoms[1].Atom_Par[7] = 3.0f;
  for (int k = 1; k <= 2; ++k) {
    Irrep_Basis.Bas_Real(1, k)[1] = {1, 0, 0};
    Irrep_Basis.Bas_Real(1, k)[2] = {0, static_cast<float>(k == 1 ? 1 : -1), 0};
    for (int b = 3; b <= 12; ++b) Irrep_Basis.Bas_Real(1, k)[b] = {0, 0, 1};
  }
  Write_Magnetic_Domain_ORX(1);
  const auto d = Scene(1, 1);
  ASSERT_EQ(d.size(), 16u);
  EXPECT_EQ(d[9], "SYMM  x,y,z");
  EXPECT_EQ(d[11].substr(0, 51), "MATOM Fe1_1       Fe      0.10000  0.20000  0.30000");
  // 2 (1,0,0) + 3i (0,1,0), turned by the domain's quarter turn: real (0, 2, 0), imaginary (-3, 0, 0).
  EXPECT_EQ(d[12].substr(0, 56), "SKP           1  1  0.00000  2.00000  0.00000   -3.00000");
  EXPECT_EQ(d[13].substr(0, 51), "MATOM Fe1_2       Fe     -0.10000 -0.20000 -0.30000");
  EXPECT_EQ(d[14].substr(0, 56), "SKP           1  1  0.00000  2.00000  0.00000    3.00000");
  Irrep_Basis.Bas_Real.Fill(Basis_Function_Set{});
}

}  // namespace
}  // namespace tarnvale::testing
