// The rigid-body atoms page without its window: free atoms and blocks told by the labels, the
// block values taken from and stored in a block's first atom, the internal-coordinate rows moving
// with their block, the Z-matrix form, the buttons, refused OKs storing nothing, OKs without an
// edit writing the same control file, and edits read back from the written file with the next
// phase's atoms moved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "rigid_bodies_page.h"

namespace tarnvale::editor {
namespace {

class Rigid_Bodies : public testing_support::Editor_Directory {
 protected:
  // A shipped control file, or the two-phase one of the test data (free atom "O", blocks "C" of
  // three atoms and "N" of two in phase 1; the molecule "M" of five atoms in phase 2).
  void Load(const std::string& name) {
    Write("rigid_n.dat", Read((Examples() / "rigid_n.dat").string()));
    const std::filesystem::path shipped = Examples() / (name + ".pcr");
    const std::filesystem::path own = std::filesystem::path(TARNVALE_TEST_DATA) / "editor" / (name + ".pcr");
    Write(name + ".pcr", Read((std::filesystem::exists(shipped) ? shipped : own).string()));
    Editor.Code_File = name;
    ASSERT_TRUE(Load_Control_File()) << name;
  }
  static const PCR_Atom_Type& Atom(int phase, int i) { return PCR_Atoms[Atom_Offset(phase) + i]; }
  static void Click(int grid, int column, int row) {
    Code_Scratch.Multiplier = 0.0;
    Last_Event = {Event_Kind::Field_Changed, Rigid_Bodies_Dialog_Id, grid, grid,
                  Pack_Cell(column, row),    Pack_Cell(column, row)};
  }
};

TEST_F(Rigid_Bodies, Label_Numbers) {
  const std::vector<std::pair<const char*, int>> cases{{"O", 0},     {"C1", 1},      {"C12", 12}, {"Ca1", 1},
                                                       {"Cl12", 12}, {"O1", 1},      {"C0", 0},   {"OW_5", 0},
                                                       {"C1A", 1},   {"M1234", 123}, {"", 0}};
  for (const auto& [label, number] : cases) EXPECT_EQ(Rigid_Label_Number(label), number) << label;
}

TEST_F(Rigid_Bodies, Blocks_From_The_Labels) {
  Load("rigid_two_phases");
  const Rigid_Bodies_Page page = Edit_Ref_Atoms_Rigid_Bodies(1);
  EXPECT_EQ(page.Title, "Atoms Information: Phase  1  ");
  ASSERT_EQ(page.Free_Count, 1);
  EXPECT_EQ(page.Free.At(1, 1).Text, "O");
  EXPECT_EQ(page.Free.At(3, 1).Text, "0.10000");
  EXPECT_EQ(page.Free.At(3, 1).Colour, Colour_Refin);
  EXPECT_TRUE(page.Free.At(4, 1).Checked);
  EXPECT_EQ(page.Free.Row_Labels[1], "Atom #  1");
  ASSERT_EQ(page.Block_Count, 2);
  EXPECT_TRUE(page.Blocks_Enabled && page.Block_Spinner_Enabled && page.Z_Box_Enabled && page.Internal_Enabled);
  EXPECT_FALSE(page.Z_Matrix);
  EXPECT_EQ(page.Blocks.At(1, 1).Text, "C");
  EXPECT_EQ(page.Blocks.At(2, 1).Text, "3");
  EXPECT_EQ(page.Blocks.At(1, 2).Text, "N");
  EXPECT_EQ(page.Blocks.At(2, 2).Text, "2");
  EXPECT_EQ(page.Blocks.Row_Labels[2], "#  2");
  // X, Y, Z, Theta, Phi, Chi of block C from C1 (slots 12, 13, 14, 7, 8, 15).
  const std::vector<std::pair<int, const char*>> c_values{{3, "0.24000"},  {5, "0.30000"},   {7, "0.19000"},
                                                          {9, "43.00000"}, {11, "22.00000"}, {13, "66.00000"}};
  for (const auto& [column, text] : c_values) {
    EXPECT_EQ(page.Blocks.At(column, 1).Text, text) << column;
    EXPECT_TRUE(page.Blocks.At(column + 1, 1).Checked) << column;
  }
  EXPECT_EQ(page.Blocks.At(3, 2).Text, "0.60000");
  EXPECT_FALSE(page.Blocks.At(4, 2).Checked);
  // One internal row per block atom, labelled with its block.
  ASSERT_EQ(page.Internal.Rows, 5);
  const std::vector<const char*> labels{"", "#  1", "#  1", "#  1", "#  2", "#  2"};
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(page.Internal.Row_Labels[r], labels[r]);
  EXPECT_EQ(page.Internal.At(2, 2).Text, "1.43000");  // C2's R
  EXPECT_TRUE(page.Internal.At(3, 2).Checked);
  EXPECT_EQ(page.Internal.At(8, 3).Text, "1.20000");   // C3's B
  EXPECT_EQ(page.Internal.At(10, 5).Text, "0.50000");  // N2's Occ
  EXPECT_EQ(page.Internal.At(1, 4).Text, "N");

  // The molecule of phase 2 only: no free atoms.
  const Rigid_Bodies_Page molecule = Edit_Ref_Atoms_Rigid_Bodies(2);
  EXPECT_EQ(molecule.Free_Count, 0);
  EXPECT_FALSE(molecule.Free_Enabled);
  EXPECT_EQ(molecule.Block_Count, 1);
  EXPECT_EQ(molecule.Blocks.At(1, 1).Text, "M");

  // Free atoms only: the block spinner, both block grids and the box disabled; no atoms at all:
  // the grids and the box disabled, the block spinner left on.
  PCR_Atoms[Atom_Offset(2) + 1].Atom = "M";
  for (int i = 2; i <= 5; ++i) PCR_Atoms[Atom_Offset(2) + i].Atom = "Ow";
  const Rigid_Bodies_Page free = Edit_Ref_Atoms_Rigid_Bodies(2);
  EXPECT_EQ(free.Free_Count, 5);
  EXPECT_FALSE(free.Block_Spinner_Enabled || free.Blocks_Enabled || free.Internal_Enabled || free.Z_Box_Enabled);
  PCR_Phases[2].Nat = 0;
  const Rigid_Bodies_Page empty = Edit_Ref_Atoms_Rigid_Bodies(2);
  EXPECT_TRUE(empty.Block_Spinner_Enabled);
  EXPECT_FALSE(empty.Free_Enabled || empty.Blocks_Enabled || empty.Internal_Enabled || empty.Z_Box_Enabled);
}

TEST_F(Rigid_Bodies, OK_Without_Edit_Keeps_The_Model_And_The_File) {
  for (const char* name : {"rigid_n", "rigid_two_phases"}) {
    Load(name);
    ASSERT_TRUE(Save_Control_File());
    const std::string before = Read(std::string(name) + ".pcr");
    const auto atoms = PCR_Atoms;
    std::string message;
    int pages = 0;
    for (int ph = 1; ph <= PCR.Nph; ++ph)
      if (std::abs(PCR_Phases[ph].Jbt) == 4) {
        ASSERT_TRUE(Store_Rigid_Bodies_Page(ph, Edit_Ref_Atoms_Rigid_Bodies(ph), message)) << name << ": " << message;
        ++pages;
      }
    EXPECT_GT(pages, 0) << name;
    for (std::size_t g = 1; g < atoms.size(); ++g) {
      EXPECT_EQ(PCR_Atoms[g].Atom, atoms[g].Atom) << name << " " << g;
      EXPECT_EQ(PCR_Atoms[g].Atom_Par, atoms[g].Atom_Par) << name << " " << g;
      EXPECT_EQ(PCR_Atoms[g].Atom_Codes, atoms[g].Atom_Codes) << name << " " << g;
    }
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Read(std::string(name) + ".pcr"), before) << name;
  }
}

TEST_F(Rigid_Bodies, Edits_Read_Back_From_The_Written_File) {
  Load("rigid_two_phases");
  std::vector<PCR_Atom_Type> molecule;
  for (int i = 1; i <= 5; ++i) molecule.push_back(Atom(2, i));
  const PCR_Atom_Type c2 = Atom(1, 3);
  Rigid_Bodies_Page page = Edit_Ref_Atoms_Rigid_Bodies(1);
  // A second free atom; O's X unticked; block N's Chi ticked and its X typed; block C grows by
  // one atom; C3's R typed.
  Rigid_Free_Count_Changed(page, 2);
  const std::vector<const char*> typed{"S", "S", "0.5", "", "0.25", "", "0.125", "", "0.9", "", "1", ""};
  for (int c = 1; c <= 12; ++c) page.Free.At(c, 2).Text = typed[c - 1];
  page.Free.At(4, 1).Checked = false;
  page.Blocks.At(14, 2).Checked = true;
  page.Blocks.At(3, 2).Text = "0.65";
  page.Internal.At(2, 3).Text = "1.5";
  page.Blocks.At(2, 1).Text = "4";
  Click(Rigid_Blocks_Grid_Id, 2, 1);
  Rigid_Cell_Changed(page);
  ASSERT_EQ(page.Internal.Rows, 6);
  EXPECT_EQ(page.Internal.At(2, 4).Text, "");         // C4, new and empty
  EXPECT_EQ(page.Internal.At(2, 5).Text, "0.00000");  // N1 moved with its block
  EXPECT_EQ(page.Internal.At(2, 6).Text, "1.10000");
  EXPECT_EQ(page.Internal.Row_Labels[4], "#  1");
  EXPECT_EQ(page.Internal.Row_Labels[5], "#  2");
  const std::vector<const char*> c4{"C", "1.54", "", "109.5", "", "60", "", "1.3", "", "1", ""};
  for (int c = 1; c <= 11; ++c) page.Internal.At(c, 4).Text = c4[c - 1];
  std::string message;
  ASSERT_TRUE(Store_Rigid_Bodies_Page(1, page, message)) << message;
  ASSERT_TRUE(Save_Control_File());
  ASSERT_TRUE(Load_Control_File());

  ASSERT_EQ(PCR_Phases[1].Nat, 8);
  const std::vector<const char*> labels{"O", "S", "C1", "C2", "C3", "C4", "N1", "N2"};
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(Atom(1, i).Atom, labels[i - 1]) << i;
  EXPECT_EQ(Atom(1, 1).Atom_Codes[1], 0.0f);
  EXPECT_NE(Atom(1, 1).Atom_Codes[2], 0.0f);
  EXPECT_EQ(Atom(1, 2).Typ, "S");
  EXPECT_EQ(Atom(1, 2).Atom_Par[3], 0.125f);
  EXPECT_EQ(Atom(1, 2).Atom_Par[5], 1.0f);
  EXPECT_EQ(Atom(1, 4).Atom_Par, c2.Atom_Par);  // C2 untouched
  EXPECT_EQ(Atom(1, 4).Atom_Codes, c2.Atom_Codes);
  EXPECT_EQ(Atom(1, 5).Atom_Par[9], 1.5f);
  EXPECT_EQ(Atom(1, 6).Typ, "C");
  EXPECT_EQ(Atom(1, 6).Atom_Par[10], 109.5f);
  EXPECT_EQ(Atom(1, 6).Atom_Par[4], 1.3f);
  // Block N's values in its first atom; Chi refined.
  EXPECT_EQ(Atom(1, 7).Atom_Par[12], 0.65f);
  EXPECT_NE(Atom(1, 7).Atom_Codes[15], 0.0f);
  EXPECT_EQ(Atom(1, 7).Atom_Par[15], 30.0f);
  // The molecule of phase 2 moved behind the grown phase 1, unchanged.
  ASSERT_EQ(PCR_Phases[2].Nat, 5);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(Atom(2, i).Atom, molecule[i - 1].Atom) << i;
    EXPECT_EQ(Atom(2, i).Atom_Par, molecule[i - 1].Atom_Par) << i;
  }

  // A renamed block numbers its atoms anew after two characters of its name, where the page and
  // the control-file reader find the block again; a name with a digit is refused.
  page = Edit_Ref_Atoms_Rigid_Bodies(1);
  page.Blocks.At(1, 2).Text = "C2";
  EXPECT_FALSE(Store_Rigid_Bodies_Page(1, page, message));
  EXPECT_EQ(message, "Some Cells are undefined in ridig blocks area");
  page.Blocks.At(1, 2).Text = "NHxy";
  ASSERT_TRUE(Store_Rigid_Bodies_Page(1, page, message)) << message;
  EXPECT_EQ(Atom(1, 7).Atom, "NH1");
  EXPECT_EQ(Atom(1, 8).Atom, "NH2");
  ASSERT_TRUE(Save_Control_File());
  ASSERT_TRUE(Load_Control_File());
  EXPECT_EQ(Edit_Ref_Atoms_Rigid_Bodies(1).Blocks.At(1, 2).Text, "NH");
}

TEST_F(Rigid_Bodies, Z_Matrix_Form) {
  Load("rigid_two_phases");
  Rigid_Bodies_Page page = Edit_Ref_Atoms_Rigid_Bodies(1);
  Rigid_Z_Matrix_Changed(page, true);
  Code_Grid shown = Rigid_Internal_Shown(page);
  ASSERT_EQ(shown.Columns, 10);
  EXPECT_EQ(shown.At(2, 2).Text, "1.43000");  // distance: C2's R
  EXPECT_EQ(shown.At(8, 1).Text, "");         // a block's first atom has no connectivity
  EXPECT_EQ(shown.At(8, 2).Text, "0");
  // A click on a connectivity column is no box; Refine B_iso leaves the hidden B alone; Fix All
  // fixes distance, angle and torsion only.
  page.Internal.At(9, 2).Checked = true;
  Click(Rigid_Internal_Grid_Id, 8, 2);
  Rigid_Cell_Changed(page);
  EXPECT_EQ(page.Internal.At(8, 2).Colour, Colour_Fixed);
  Rigid_Bodies_Button(page, 1509);
  EXPECT_TRUE(page.Internal.At(9, 2).Checked);
  EXPECT_EQ(page.Internal.At(8, 2).Colour, Colour_Fixed);
  Rigid_Bodies_Button(page, 1343);
  EXPECT_FALSE(page.Internal.At(3, 2).Checked);
  EXPECT_TRUE(page.Internal.At(9, 2).Checked);
  // Connectivity typed for C3 is stored in its slots 6 to 8 and written to the file.
  shown = Rigid_Internal_Shown(page);
  shown.At(8, 3).Text = "1";
  shown.At(9, 3).Text = "2";
  Rigid_Internal_Take(page, shown);
  std::string message;
  ASSERT_TRUE(Store_Rigid_Bodies_Page(1, page, message)) << message;
  ASSERT_TRUE(Save_Control_File());
  ASSERT_TRUE(Load_Control_File());
  EXPECT_EQ(Atom(1, 4).Atom_Par[6], 1.0f);
  EXPECT_EQ(Atom(1, 4).Atom_Par[7], 2.0f);
  EXPECT_EQ(Atom(1, 4).Atom_Par[8], 0.0f);
  EXPECT_EQ(Atom(1, 3).Atom_Codes[9], 0.0f);  // C2's R fixed by Fix All
  EXPECT_EQ(Atom(1, 4).Atom_Par[4], 1.2f);    // C3's B kept while hidden
}

TEST_F(Rigid_Bodies, Buttons_And_Clicks) {
  Load("rigid_two_phases");
  Rigid_Bodies_Page page = Edit_Ref_Atoms_Rigid_Bodies(1);
  Rigid_Bodies_Button(page, 1343);
  for (int c = 4; c <= 12; c += 2) EXPECT_FALSE(page.Free.At(c, 1).Checked) << c;
  for (int c = 4; c <= 14; c += 2) EXPECT_FALSE(page.Blocks.At(c, 1).Checked) << c;
  for (int r = 1; r <= page.Internal.Rows; ++r)
    for (int c = 3; c <= 11; c += 2) EXPECT_FALSE(page.Internal.At(c, r).Checked) << c << " " << r;
  EXPECT_EQ(page.Blocks.At(9, 1).Colour, Colour_Fixed);
  Rigid_Bodies_Button(page, 1269);
  EXPECT_TRUE(page.Free.At(4, 1).Checked && page.Free.At(8, 1).Checked);
  EXPECT_FALSE(page.Free.At(10, 1).Checked);
  for (int c = 4; c <= 14; c += 2) EXPECT_TRUE(page.Blocks.At(c, 2).Checked) << c;
  EXPECT_TRUE(page.Internal.At(7, 4).Checked);
  EXPECT_FALSE(page.Internal.At(9, 4).Checked);
  Rigid_Bodies_Button(page, 1509);
  EXPECT_TRUE(page.Free.At(10, 1).Checked);
  EXPECT_TRUE(page.Internal.At(9, 4).Checked);
  EXPECT_FALSE(page.Internal.At(11, 4).Checked);
  // A click on a box recolours its value; a click on a value cell changes nothing.
  page.Internal.At(11, 4).Checked = true;
  Click(Rigid_Internal_Grid_Id, 11, 4);
  Rigid_Cell_Changed(page);
  EXPECT_EQ(page.Internal.At(10, 4).Colour, Colour_Refin);
  page.Blocks.At(4, 1).Checked = false;
  Click(Rigid_Blocks_Grid_Id, 3, 1);
  Rigid_Cell_Changed(page);
  EXPECT_EQ(page.Blocks.At(3, 1).Colour, Colour_Refin);
  // The block spinner: a new block with rows of its own, block 2's rows kept with it.
  Rigid_Block_Count_Changed(page, 3);
  EXPECT_EQ(page.Internal.Rows, 5);
  page.Blocks.At(2, 3).Text = "2";
  Rigid_Block_Atoms_Changed(page);
  ASSERT_EQ(page.Internal.Rows, 7);
  EXPECT_EQ(page.Internal.Row_Labels[7], "#  3");
  EXPECT_EQ(page.Internal.At(10, 5).Text, "0.50000");
  Rigid_Block_Count_Changed(page, 0);
  EXPECT_FALSE(page.Blocks_Enabled || page.Internal_Enabled);
}

TEST_F(Rigid_Bodies, Refused_OKs_Store_Nothing) {
  Load("rigid_two_phases");
  const auto atoms = PCR_Atoms;
  std::string message;
  auto unchanged = [&atoms] {
    for (std::size_t g = 1; g <= 11; ++g)
      if (PCR_Atoms[g].Atom != atoms[g].Atom || PCR_Atoms[g].Atom_Par != atoms[g].Atom_Par) return false;
    return PCR_Phases[1].Nat == 6;
  };
  Rigid_Bodies_Page page = Edit_Ref_Atoms_Rigid_Bodies(1);
  page.Free.At(5, 1).Text = "y";
  EXPECT_FALSE(Store_Rigid_Bodies_Page(1, page, message));
  EXPECT_EQ(message, "Some Cells are undefined in free atoms area");
  EXPECT_TRUE(unchanged());
  page = Edit_Ref_Atoms_Rigid_Bodies(1);
  page.Internal.At(10, 5).Text = "";
  EXPECT_FALSE(Store_Rigid_Bodies_Page(1, page, message));
  EXPECT_EQ(message, "Some Cells are undefined in ridig blocks area");
  EXPECT_TRUE(unchanged());
  page = Edit_Ref_Atoms_Rigid_Bodies(1);
  page.Blocks.At(11, 2).Text = "";
  EXPECT_FALSE(Store_Rigid_Bodies_Page(1, page, message));
  EXPECT_EQ(message, "Some Cells are undefined in ridig blocks area");
  EXPECT_TRUE(unchanged());
  // A free atom more while the two phases already fill the 830 atoms of the model.
  PCR_Phases[2].Nat = PCR_Max_Atoms - 6;
  page = Edit_Ref_Atoms_Rigid_Bodies(1);
  Rigid_Free_Count_Changed(page, 2);
  for (int c = 1; c <= 11; c += 2) page.Free.At(c, 2).Text = c == 1 ? "S" : "0.5";
  page.Free.At(2, 2).Text = "S";
  EXPECT_FALSE(Store_Rigid_Bodies_Page(1, page, message));
  EXPECT_NE(message.find("830"), std::string::npos) << message;
  EXPECT_TRUE(unchanged());
}

}  // namespace
}  // namespace tarnvale::editor
