// Scene files written by the refinement program (of its phases and of the magnetic domains of a
// phase), read back by the 3-D viewer's reader: the structure and the moments the viewer builds
// are the ones the refinement wrote.
#include <gtest/gtest.h>

#include <cmath>

#include "../../refinement/final/final_fixture.h"
#include "magnetic.h"
#include "metrics/cell.h"
#include "output/final_writers.h"
#include "output/orx_scene.h"
#include "scene_geometry.h"
#include "scene_reader.h"
#include "spacegroups/set_spacegroup.h"

namespace tarnvale::testing {
namespace {

class Viewer_Scene : public Final_Run {
 protected:
  void SetUp() override {
    Final_Run::SetUp();
    orrimex::Reset_Scene();
  }
  void TearDown() override {
    orrimex::Reset_Scene();
    Final_Run::TearDown();
  }
  void Set_Phase(int k, const char* symbol, float a, int nat) {
    PCR_Phase_Type& ph = PCR_Phases[k];
    quellix::metrics::Set_Cell_From_Parameters({a, a, a}, {90.0f, 90.0f, 90.0f}, ph.Phase_Cell);
    quellix::spacegroups::Set_SpaceGroup(symbol, ph.Magnetic.SpG);
    ph.Magnetic.SpG_Symbol = symbol;
    ph.Magnetic.Nsym = ph.Magnetic.SpG.Num_Reduced_Ops;
    ph.Magnetic.Cen = ph.Magnetic.SpG.Centre_Code == 2 ? 2 : 1;
    ph.Nat = nat;
  }
  void Set_Atom(int i, const char* label, const char* species, float x, float y, float z, const char* comment = "") {
    PCR_Atom_Type& a = PCR_Atoms[i];
    a.Atom = label;
    a.Typ = species;
    a.Atom_Par[1] = x;
    a.Atom_Par[2] = y;
    a.Atom_Par[3] = z;
    a.Comment = comment;
  }
  // Writes the scene of the phase in the mode and reads it with the viewer's reader.
  std::string Write_And_Read(int phase, int mode) {
    const std::string path = Dir() + "/scene.orx";
    quellix::system::Open_Options o;
    o.status = quellix::system::File_Status::Replace;
    o.action = quellix::system::File_Action::Write;
    quellix::system::Open_Unit(131, path, o);
    Write_ORX_File(phase, 0, 131, mode);
    quellix::system::Close_Unit(131);
    EXPECT_EQ(orrimex::Read_Scene_File(path), 0);
    return Read_Text(path);
  }
};

TEST_F(Viewer_Scene, NuclearSceneReadsBackWithItsCellGroupAtomsAndBonds) {
  Set_Phase(1, "P m -3 m", 4.0f, 2);
  PCR_Phases[1].Phase_Name = "Perovskite VIEW 0 0 1";
  Set_Atom(1, "Fe1", "FE3+", 0.0f, 0.0f, 0.0f, "# COLOR red BOND Fe1 O1 0.0 2.1 CONN Fe O 2.2");
  Set_Atom(2, "O1", "O2-", 0.5f, 0.0f, 0.0f);
  const std::string file = Write_And_Read(1, 0);
  ASSERT_TRUE(orrimex::Scene_Cell) << file;
  EXPECT_FLOAT_EQ(orrimex::Scene_Cell->a, 4.0f);
  EXPECT_EQ(orrimex::Scene_Space_Group->Multiplicity, 48);
  ASSERT_EQ(orrimex::Scene_Atoms.size(), 2u) << file;
  EXPECT_EQ(orrimex::Scene_Atoms[0].label, "Fe1");
  EXPECT_EQ(orrimex::Scene_Atoms[0].species, "Fe");
  EXPECT_EQ(orrimex::Scene_Atoms[0].colour, (orrimex::Colour{1, 0, 0, 1}));
  EXPECT_EQ(orrimex::Scene_Atoms[1].multiplicity, 3);
  // The BOND directive; a CONN directive with one distance (no minimum and maximum) adds no rule.
  ASSERT_EQ(orrimex::Scene_Bonds.size(), 1u) << file;
  EXPECT_FALSE(orrimex::Scene_Bonds[0].by_species);
  EXPECT_FLOAT_EQ(orrimex::Scene_Bonds[0].maximum, 2.1f);
  EXPECT_FLOAT_EQ(orrimex::Conn_Search_Distance, 1.9f);
}

TEST_F(Viewer_Scene, MagneticSceneGivesTheMomentsOfTheRefinedAtoms) {
  Set_Phase(1, "P 1", 5.0f, 1);
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Jbt = -1;
  ph.Phase_Name = "Magnetic";
  ph.Nvk = 1;
  ph.Magnetic.Kvec[1] = {0.5f, 0.0f, 0.0f};
  Set_Atom(1, "Fe1", "MFE3", 0.0f, 0.0f, 0.0f);
  PCR_Atoms[1].Mag = 1;
  PCR_Atoms[1].Vek = 1;
  PCR_Atoms[1].Atom_Par[6] = 2.0f;   // modulus
  PCR_Atoms[1].Atom_Par[7] = 0.0f;   // azimuth
  PCR_Atoms[1].Atom_Par[8] = 90.0f;  // polar angle: along a
  const std::string file = Write_And_Read(1, -1);
  ASSERT_TRUE(orrimex::Magnetic_Setup) << file;
  ASSERT_EQ(orrimex::Scene_Mag_Atoms.size(), 1u) << file;
  EXPECT_TRUE(orrimex::Scene_Read_Messages.empty()) << file;
  const auto& atom = orrimex::Scene_Mag_Atoms[0];
  for (int i = -2; i <= 2; ++i) {
    const auto m = orrimex::Total_Image_Moment(atom, 1, {i, 0, 0});
    EXPECT_NEAR(m[0], (i % 2 == 0) ? 2.0f : -2.0f, 1e-4f) << "cell " << i << "\n" << file;
    EXPECT_NEAR(m[1], 0.0f, 1e-4f);
    EXPECT_NEAR(m[2], 0.0f, 1e-4f);
  }
}

// The magnetic block appended to another phase's scene (mode n): read alone it gives the
// magnetic atom with its Fourier component.
TEST_F(Viewer_Scene, AppendedMagneticBlockGivesItsAtomAndComponent) {
  Set_Phase(2, "P 1", 5.0f, 1);
  PCR_Phases[1].Nat = 0;
  PCR_Phase_Type& ph = PCR_Phases[2];
  ph.Jbt = 1;
  Set_Atom(1, "Mn1", "MMN2", 0.1f, 0.2f, 0.3f);
  PCR_Atoms[1].Mag = 1;
  PCR_Atoms[1].Atom_Par[6] = 1.0f;
  PCR_Atoms[1].Atom_Par[11] = -0.5f;
  const std::string file = Write_And_Read(2, 1);
  ASSERT_EQ(orrimex::Scene_Mag_Atoms.size(), 1u) << file;
  const auto& atom = orrimex::Scene_Mag_Atoms[0];
  EXPECT_EQ(atom.label, "Mn1");
  ASSERT_EQ(atom.fourier.size(), 1u) << file;
  EXPECT_EQ(atom.fourier[0].Sk[0], std::complex<float>(1.0f, 0.0f)) << file;
  EXPECT_EQ(atom.fourier[0].Sk[2], std::complex<float>(0.0f, -0.5f)) << file;
  const auto m = orrimex::Total_Image_Moment(atom, 1, {0, 0, 0});
  EXPECT_NEAR(m[0], 1.0f, 1e-5f);
  EXPECT_NEAR(m[2], 0.0f, 1e-5f);
}

// A Shubnikov-group phase written with its nuclear part: the viewer takes the SYMM list as the
// complete group, so every operator must be there.
TEST_F(Viewer_Scene, ShubnikovPhaseListsEveryOperatorOfItsGroup) {
  Set_Phase(1, "P 21/c", 5.0f, 1);
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Jbt = 10;
  ph.Isy = 2;
  ph.Phase_Name = "Shubnikov";
  Set_Atom(1, "O1", "O", 0.1f, 0.2f, 0.3f);
  const std::string file = Write_And_Read(1, -10);
  ASSERT_NE(file.find("!Symmetry Operators of the Shubnikov Group"), std::string::npos) << file;
  EXPECT_EQ(orrimex::Scene_Space_Group->Multiplicity, 4) << file;
  ASSERT_EQ(orrimex::Scene_Atoms.size(), 1u) << file;
  EXPECT_EQ(orrimex::Scene_Atoms[0].multiplicity, 4) << file;
}

// The scenes of a phase's magnetic domains: each reads back to the phase's cell, group and
// propagation vector, the atoms where the domain puts them and the Fourier components it turns,
// and the viewer's moments in successive cells follow k = (1/4, 0, 0) from those components.
TEST_F(Viewer_Scene, MagneticDomainScenesReadBackToTheTurnedStructure) {
  Set_Phase(1, "P -1", 5.0f, 2);
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Jbt = 1;
  ph.Phase_Name = "Domains";
  ph.Nvk = 1;
  ph.Magnetic.Kvec[1] = {0.25f, 0.0f, 0.0f};
  ph.Magnetic.Mag_Group_Text.values = {"", "SYMM x,y,z", "MSYM u,v,w,0.0", "SYMM -x,-y,-z", "MSYM u,v,w,0.0"};
  ph.Magnetic.N_Mag_Group_Text = 4;
  ph.Magnetic.MagDom_Set = 1;
  ph.N_Domains = 2;
  MagDom_Set_Type& set = Magnetic_Domains.Sets[1];
  set = MagDom_Set_Type{};
  set.N_Dom = 2;
  set.Dom_Trans_Given = true;
  // Domain 1 a quarter turn about c, domain 2 a half turn, each with its translation.
  const Mat3i turns[3] = {{}, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}};
  const quellix::Vec3f shifts[3] = {{}, {0.5f, 0, 0}, {0.5f, 0.5f, 0}};
  for (int m = 1; m <= 2; ++m) {
    set.Dom_Rot[m] = turns[m];
    set.Dom_Trans[m] = shifts[m];
  }
  struct Written {
    const char* label;
    quellix::Vec3f x, re, im;
  } const atoms[2] = {{"Fe1", {0.1f, 0.2f, 0.3f}, {2.5f, 0, 0}, {0, 0, 1.0f}},
                      {"Fe2", {0.4f, 0.1f, 0.25f}, {0, 1.5f, 0.5f}, {0.75f, 0, 0}}};
  for (int i = 0; i < 2; ++i) {
    Set_Atom(i + 1, atoms[i].label, "MFE3", atoms[i].x[0], atoms[i].x[1], atoms[i].x[2]);
    PCR_Atom_Type& a = PCR_Atoms[i + 1];
    a.Mag = 1;
    a.Vek = 1;
    a.N_t = 1;
    for (int e = 0; e < 3; ++e) {
      a.Atom_Par[6 + e] = atoms[i].re[e];
      a.Atom_Par[9 + e] = atoms[i].im[e];
    }
  }
  Write_Magnetic_Domain_ORX(1);
  const auto turned = [](const Mat3i& d, const quellix::Vec3f& v) {
    quellix::Vec3f r{0, 0, 0};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i] += static_cast<float>(d[i][j]) * v[j];
    return r;
  };
  for (int m = 1; m <= 2; ++m) {
    orrimex::Reset_Scene();
    const std::string path = Magnetic_Domain_File_Name(1, m);
    const std::string file = Read_Text(path);
    ASSERT_EQ(orrimex::Read_Scene_File(path), 0) << path;
    EXPECT_TRUE(orrimex::Scene_Read_Messages.empty()) << file;
    ASSERT_TRUE(orrimex::Scene_Cell) << file;
    EXPECT_FLOAT_EQ(orrimex::Scene_Cell->a, 5.0f);
    EXPECT_FLOAT_EQ(orrimex::Scene_Cell->gamma, 90.0f);
    ASSERT_TRUE(orrimex::Scene_Space_Group) << file;
    EXPECT_EQ(orrimex::Scene_Space_Group->Multiplicity, 2) << file;
    ASSERT_TRUE(orrimex::Magnetic_Setup) << file;
    ASSERT_EQ(orrimex::Magnetic_Setup->propagation_vectors.size(), 1u) << file;
    EXPECT_FLOAT_EQ(orrimex::Magnetic_Setup->propagation_vectors[0][0], 0.25f);
    EXPECT_EQ(orrimex::Magnetic_Setup->symmetry_operator_texts.size(), 2u) << file;
    ASSERT_EQ(orrimex::Scene_Mag_Atoms.size(), 2u) << file;
    for (int i = 0; i < 2; ++i) {
      const auto& atom = orrimex::Scene_Mag_Atoms[i];
      const std::string where = "domain " + std::to_string(m) + " " + atoms[i].label + "\n" + file;
      EXPECT_EQ(atom.label, atoms[i].label) << where;
      EXPECT_EQ(atom.species, "Fe") << where;
      quellix::Vec3f x = turned(turns[m], atoms[i].x);
      for (int e = 0; e < 3; ++e) x[e] += shifts[m][e];
      for (int e = 0; e < 3; ++e) EXPECT_NEAR(atom.position[e], x[e], 1e-5f) << where;
      // The inverted image of the group at -x.
      ASSERT_EQ(atom.images.size(), 2u) << where;
      ASSERT_EQ(atom.fourier.size(), 1u) << where;
      const quellix::Vec3f re = turned(turns[m], atoms[i].re), im = turned(turns[m], atoms[i].im);
      for (int e = 0; e < 3; ++e) {
        EXPECT_NEAR(atom.fourier[0].Sk[e].real(), re[e], 1e-5f) << where;
        EXPECT_NEAR(atom.fourier[0].Sk[e].imag(), im[e], 1e-5f) << where;
      }
      // M(R) = Re(S exp(-2 pi i k.R)): the real part, then the imaginary part, then both negated.
      for (int n = 0; n < 4; ++n) {
        const double a = 2.0 * M_PI * 0.25 * n;
        const auto moment = orrimex::Total_Image_Moment(atom, 1, {n, 0, 0});
        for (int e = 0; e < 3; ++e)
          EXPECT_NEAR(moment[e], re[e] * std::cos(a) + im[e] * std::sin(a), 1e-4f) << "cell " << n << " " << where;
      }
    }
  }
}

}  // namespace
}  // namespace tarnvale::testing
