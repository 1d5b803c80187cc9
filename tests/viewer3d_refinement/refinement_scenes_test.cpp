// Scene files written by the refinement program, read back by the 3-D viewer's reader: the
// structure and the moments the viewer builds are the ones the refinement wrote.
#include <gtest/gtest.h>

#include <cmath>

#include "../refinement_final/final_fixture.h"
#include "magnetic.h"
#include "metrics/cell.h"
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
    PCR_Phase_Type& ph = PCR_Phases[static_cast<std::size_t>(k)];
    quellix::metrics::Set_Cell_From_Parameters({a, a, a}, {90.0f, 90.0f, 90.0f}, ph.Phase_Cell);
    quellix::spacegroups::Set_SpaceGroup(symbol, ph.Magnetic.SpG);
    ph.Magnetic.SpG_Symbol = symbol;
    ph.Magnetic.Nsym = ph.Magnetic.SpG.Num_Reduced_Ops;
    ph.Magnetic.Cen = ph.Magnetic.SpG.Centre_Code == 2 ? 2 : 1;
    ph.Nat = nat;
  }
  void Set_Atom(int i, const char* label, const char* species, float x, float y, float z, const char* comment = "") {
    PCR_Atom_Type& a = PCR_Atoms[static_cast<std::size_t>(i)];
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

}  // namespace
}  // namespace tarnvale::testing
