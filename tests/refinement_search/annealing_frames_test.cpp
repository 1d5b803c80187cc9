// The animation frames of a crystal-structure phase: every position of every atom's orbit, the
// species and label in the first frame the program writes only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../common/temp_path.h"
#include "codes/annealing_files.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"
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
  PCR_Atoms[1].Atom_Par[1] = 0.18f, PCR_Atoms[1].Atom_Par[2] = 0.25f, PCR_Atoms[1].Atom_Par[3] = 0.31f;  // on the mirror: 2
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
