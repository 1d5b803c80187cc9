// The animation frames of a crystal-structure phase: every position of every atom's orbit, the
// species and label in the first frame the program writes only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../../common/temp_path.h"
#include "search/annealing_files.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/profile_points_file.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/set_spacegroup.h"
#include "system/units.h"

namespace {

using namespace tarnvale;

TEST(Annealing_Frames, OrbitsOfEveryAtomLabelledInTheFirstFrameOnly) {
  quellix::sgtables::Load_Space_Group_Info_Table();
  PCR_Phase_Type& f = PCR_Phases[1];
  quellix::spacegroups::Set_SpaceGroup("P 1 21/m 1", f.Magnetic.SpG);
  f.Nat = 2;
  PCR_Atoms[1].Atom = "Pb";
  PCR_Atoms[1].Typ = "PB";
  PCR_Atoms[1].Atom_Par[1] = 0.18f, PCR_Atoms[1].Atom_Par[2] = 0.25f,
  PCR_Atoms[1].Atom_Par[3] = 0.31f;  // on the mirror: 2
  PCR_Atoms[2].Atom = "O1";
  PCR_Atoms[2].Typ = "O";
  PCR_Atoms[2].Atom_Par[1] = 0.1f, PCR_Atoms[2].Atom_Par[2] = 0.2f, PCR_Atoms[2].Atom_Par[3] = 0.3f;  // general: 4
  const std::string name = quellix::testing_support::Unique_Temp_Path("frames", ".snl");
  quellix::system::Open_Options o;
  o.action = quellix::system::File_Action::Write;
  ASSERT_EQ(quellix::system::Open_Unit(SA_Snl_Unit, name, o), 0);
  Write_Phase_Orbits(1, 0, SA_Snl_Unit);
  Write_Phase_Orbits(1, 0, SA_Snl_Unit);
  quellix::system::Close_Unit(SA_Snl_Unit);
  std::ifstream in(name);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  std::filesystem::remove(name);
  ASSERT_EQ(lines.size(), 2u * (1 + 2 + 4));
  EXPECT_EQ(lines[0], "   ");
  EXPECT_EQ(lines[1], "    0.18000001    0.25000000    0.31000000          PB    Pb        ");
  EXPECT_EQ(lines[3].substr(52), "O     O1        ");
  EXPECT_EQ(lines[7], "   ");
  // Later frames: the positions again, the label field blank.
  EXPECT_EQ(lines[8].substr(0, 42), lines[1].substr(0, 42));
  EXPECT_EQ(lines[8].substr(42), std::string(26, ' '));
}

}  // namespace

namespace {

std::vector<std::string> Scene_Lines(int phase) {
  const std::string name = quellix::testing_support::Unique_Temp_Path("sa_scene", ".orx");
  quellix::system::Open_Options o;
  o.action = quellix::system::File_Action::Write;
  EXPECT_EQ(quellix::system::Open_Unit(SA_Scene_Unit, name, o), 0);
  Write_SA_Structure(phase, SA_Scene_Unit);
  quellix::system::Close_Unit(SA_Scene_Unit);
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::filesystem::remove(name);
  return lines;
}

// A phase of type 6: the atom at its position displaced by its mode (0.5 x 0.2 x amplitude 0.3
// along x), its style from the remark, and the bond part of the remark on a record of its own.
TEST(Annealing_Scene, CurrentStructureOfAModePhase) {
  PCR.Nph = 1;
  PCR_Phase_Type& f = PCR_Phases[1];
  f.Nat = 1;
  f.Magnetic.SpG_Symbol = "P m m m";
  for (int k = 1; k <= 6; ++k) f.Cell_Pattern(k, 1) = k <= 3 ? 4.0f + static_cast<float>(k) : 90.0f;
  PCR_Atoms[1] = PCR_Atom_Type{};
  PCR_Atoms[1].Atom = "Ti1";
  PCR_Atoms[1].Typ = "TI";
  PCR_Atoms[1].Atom_Par[1] = 0.5f, PCR_Atoms[1].Atom_Par[2] = 0.25f, PCR_Atoms[1].Atom_Par[3] = 0.0f;
  PCR_Atoms[1].Comment = "# COLOR red BOND Ti1 O1 1.5 2.2";
  f.N_vector_modes = 1;
  Mode_Tables.Vector_Modes = quellix::Table2<Vector_Mode_Type, 0, 0>(2, 2);
  Mode_Tables.Vector_Modes(1, 1) = {1, "Ti1", "GM4-", 0.5f, 0.2f, 0.0f, 0.0f};
  f.PAR(98, 1) = 0.3f;
  const std::vector<std::string> lines = Scene_Lines(1);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "!Title: Current Structure output by Simulated Annealing");
  EXPECT_EQ(lines[1].rfind("SPACEG P m m m", 0), 0u);
  EXPECT_EQ(lines[2].rfind("CELL      5.00000     6.00000     7.00000      90.000      90.000      90.000", 0), 0u)
      << lines[2];
  EXPECT_EQ(lines[3], "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  EXPECT_EQ(lines[4].substr(0, 16), "Atom Ti1    TI  ");
  EXPECT_EQ(lines[4].substr(16, 12).rfind(" 0.53", 0), 0u) << lines[4];
  EXPECT_NE(lines[4].find("  COLOR  1.00 0.00 0.00 1.00"), std::string::npos) << lines[4];
  EXPECT_EQ(lines[5], "BOND Ti1 O1 1.5 2.2");
  // No atoms: nothing at all.
  f.Nat = 0;
  EXPECT_TRUE(Scene_Lines(1).empty());
  f.N_vector_modes = 0;
}

}  // namespace

namespace {

TEST(Annealing_Profile_Listing, ObservedAndCalculatedWithTheBaseAdded) {
  Spr_Data.Points.Resize(1);
  Spr_Data.Points[1].X_Pos = 12.5f;
  Spr_Data.Points[1].Yobs = 40.0f;
  Spr_Data.Points[1].Ycal = 36.0f;
  Spr_Data.Points[1].Backg = 10.0f;
  Spr_Data.Npoints = 1;
  const std::string name = quellix::testing_support::Unique_Temp_Path("sa_profile", ".out");
  quellix::system::Open_Options o;
  o.action = quellix::system::File_Action::Write;
  ASSERT_EQ(quellix::system::Open_Unit(7, name, o), 0);
  Write_SA_Profile_Listing();
  quellix::system::Close_Unit(7);
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::filesystem::remove(name);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[2], std::string(92, '-'));
  EXPECT_EQ(lines[3], "--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING SIMULATED ANNEALING ---");
  EXPECT_EQ(lines[7], "      12.50000      50.00000      46.00000      10.00000");
  Spr_Data.Npoints = 0;
}

}  // namespace

namespace {

// A magnetic atom of P -1 at x = -0.25 with k = (1/2, 0, 0): the frame writes it at 0.75 with
// the phase moved by T.k = -1/2, its inverse image at (0.25, 0.9, 0.8) moved by a further -1/2;
// the operator list is written by the first frame only, and the next frame gives the same phases.
TEST(Annealing_Frames, MagneticAtomsWithTheirImagesAndPhases) {
  quellix::sgtables::Load_Space_Group_Info_Table();
  PCR_Phase_Type& f = PCR_Phases[2];
  quellix::spacegroups::Set_SpaceGroup("P -1", f.Magnetic.SpG);
  f.Jbt = 1;
  f.Nat = 1;
  f.Nvk = 1;
  f.Irf[1] = 0;
  f.Magnetic.Cen = 2;
  f.Magnetic.Kvec[1] = {0.5f, 0.0f, 0.0f};
  f.Magnetic.MagMat_Index(1, 1) = 1;
  f.Magnetic.MagMat_Phase(1, 1) = 0.0f;
  PCR_Atom_Type& a = PCR_Atoms[5];
  a = PCR_Atom_Type{};
  a.Atom = "Fe1";
  a.Typ = "MFE3";
  a.N_t = 1;
  a.Mag = 1;
  a.Vek = 1;
  a.Atom_Par[1] = -0.25f, a.Atom_Par[2] = 0.1f, a.Atom_Par[3] = 0.2f;
  a.Atom_Par[6] = 3.0f;
  a.Atom_Par[12] = 0.1f;
  const std::string name = quellix::testing_support::Unique_Temp_Path("frames_mag", ".snl");
  quellix::system::Open_Options o;
  o.action = quellix::system::File_Action::Write;
  ASSERT_EQ(quellix::system::Open_Unit(SA_Snl_Unit, name, o), 0);
  Write_SA_Magnetic_Atoms(2, 4, SA_Snl_Unit);
  Write_SA_Magnetic_Atoms(2, 4, SA_Snl_Unit);
  quellix::system::Close_Unit(SA_Snl_Unit);
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::filesystem::remove(name);
  ASSERT_EQ(lines.size(), 2u + 2u * 5u);
  EXPECT_EQ(lines[0], "MULT   2  1");
  EXPECT_EQ(lines[1].rfind("SYMM x,y,z", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "     2");
  EXPECT_EQ(lines[3], "ATOM Fe1         0.75000     0.10000     0.20000     MFE3");
  EXPECT_EQ(lines[4], "Sk_j           3.00000     0.00000     0.00000     0.00000     0.00000     0.00000 -0.40000");
  EXPECT_EQ(lines[5], "ATOM Fe1         0.25000     0.90000     0.80000     MFE3");
  EXPECT_EQ(lines[6], "Sk_j           3.00000     0.00000     0.00000     0.00000     0.00000     0.00000 -0.90000");
  // The next frame: no operator list, the same phases.
  EXPECT_EQ(lines[7], "     2");
  EXPECT_EQ(lines[9], lines[4]);
  EXPECT_EQ(lines[11], lines[6]);
}

}  // namespace
