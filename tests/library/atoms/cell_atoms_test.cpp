// The cell-atom list: allocation, filling by symmetry, conversions and label-pair keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "atoms/cell_atoms.h"
#include "spacegroups/set_spacegroup.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::atoms;

TEST(CellAtoms, AllocationSizesAndClearing) {
  Cell_Atom_List_Type list;
  // Natoms starts as the product of the first two arguments, 1 x 48. The neighbour arrays take the
  // larger of this number and an estimate made from the distance.
  Allocate_Cell_Atom_List(1, 48, 3.3f, list);
  EXPECT_EQ(list.Natoms, 48);
  ASSERT_EQ(list.Names.size(), 48u);
  EXPECT_EQ(list.Neighbours[0].size(), 48u) << "the estimate of 20 is below the 48 atoms";
  Cell_Atom_List_Type small;
  Allocate_Cell_Atom_List(1, 4, 3.3f, small);
  // 0.74048 x 27 = 19.99 rounds to 20, which exceeds the 4 atoms and so sets the size here.
  EXPECT_EQ(small.Distances[0].size(), 20u) << "nint(0.74048 x 27)";
  small.Names[0] = "old";
  small.Distances[1][3] = 2.5f;
  // 2 x 8 would need 16 entries, but existing arrays are only cleared, not enlarged. To get
  // another size the list has to be deallocated first.
  Allocate_Cell_Atom_List(2, 8, 5.0f, small);
  EXPECT_EQ(small.Names.size(), 4u) << "arrays already present keep their size";
  EXPECT_TRUE(small.Names[0].empty());
  EXPECT_EQ(small.Distances[1][3], 0.0f);
  Deallocate_Cell_Atom_List(small);
  EXPECT_TRUE(small.Names.empty());
}

TEST(CellAtoms, FillingByTheGroup) {
  spacegroups::Spg_Type g;
  spacegroups::Set_SpaceGroup("F m -3 m", g);
  ASSERT_FALSE(spacegroups::Symmetry_Error_Flag);
  Atom_List_Type atoms;
  Allocate_Atom_List(2, atoms);
  atoms.Atom[0].Label = "Na";
  atoms.Atom[0].X = {0, 0, 0};
  atoms.Atom[0].Charge = 1;
  atoms.Atom[1].Label = "Cl";
  atoms.Atom[1].X = {0.5f, 0.5f, 0.5f};
  atoms.Atom[1].Charge = -1;
  Cell_Atom_List_Type list;
  // Room is made for both atoms at general positions, 2 x 192 entries in F m -3 m. The special
  // positions used here fill only 8 of them.
  Allocate_Cell_Atom_List(2, g.Multiplicity, 4.0f, list);
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_cell_atoms");
  namespace qs = quellix::system;
  qs::Open_Unit(82, path, {qs::File_Status::Replace, qs::File_Action::Write});
  Fill_Cell_Atom_List(82, true, true, g, atoms, list);
  qs::Close_Unit(82);
  EXPECT_EQ(list.Natoms, 8) << "four sodium and four chlorine positions in the conventional cell";
  // Filling also writes the multiplicity found back into the source atoms, so the atoms argument
  // is changed by the call.
  EXPECT_EQ(atoms.Atom[0].Mult, 4);
  EXPECT_EQ(list.Names[0], "Na_1");
  // Positions are grouped by source atom: entries 0 to 3 are sodium and 4 to 7 chlorine, so entry
  // 5 carries the charge -1.
  EXPECT_EQ(list.Names[4], "Cl_1");
  EXPECT_EQ(list.Charges[5], -1.0f);
  qs::Open_Unit(82, path, {qs::File_Status::Old, qs::File_Action::Read});
  std::vector<std::string> lines;
  std::string line;
  while (qs::Read_Record(82, line) == 0) lines.push_back(line);
  qs::Close_Unit(82, true);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[1], "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
  EXPECT_EQ(lines[5], " => Equivalent positions of atom: Na");
  EXPECT_EQ(lines[6], "       Na_1      0.00000   0.00000   0.00000   M =  0.000 Q =  1.000");
  // The primitive set merges the centring copies.
  Fill_Cell_Atom_List(6, false, false, g, atoms, list);
  // The same list is filled again without a new allocation. The four centring copies of each atom
  // merge, so 8 / 4 = 2 positions remain and each Mult drops from 4 to 1.
  EXPECT_EQ(list.Natoms, 2);
  EXPECT_EQ(atoms.Atom[1].Mult, 1);

  // A centric group whose centre lies away from the origin keeps its inversion images in the
  // primitive set: eight positions of a general atom in P n n n (origin choice 1).
  spacegroups::Spg_Type pnnn;
  spacegroups::Set_SpaceGroup("P n n n:1", pnnn);
  ASSERT_FALSE(spacegroups::Symmetry_Error_Flag) << spacegroups::Symmetry_Error_Text;
  // The code is 0 although the group is centric, so the inversion images must come from the
  // operators themselves.
  ASSERT_EQ(pnnn.Centre_Code, 0);
  Atom_List_Type general;
  Allocate_Atom_List(1, general);
  general.Atom[0].Label = "C1";
  general.Atom[0].X = {0.1f, 0.2f, 0.3f};
  Cell_Atom_List_Type cell_list;
  Allocate_Cell_Atom_List(1, pnnn.Multiplicity, 4.0f, cell_list);
  Fill_Cell_Atom_List(6, false, false, pnnn, general, cell_list);
  EXPECT_EQ(cell_list.Natoms, 8);
  EXPECT_EQ(general.Atom[0].Mult, 8);
}

TEST(CellAtoms, ConversionsAndLabelKeys) {
  Cell_Atom_List_Type list;
  Allocate_Cell_Atom_List(1, 1, 1.0f, list);
  list.Names[0] = "Cl2_5";
  list.Positions[0] = {0.1f, 0.2f, 0.3f};
  list.Charges[0] = -1;
  Atom_List_Type atoms;
  Allocate_Atom_List(1, atoms);
  // The target must already have its records. The element is taken from the leading letters of the
  // name, "Cl" from "Cl2_5", and the occupancy is set to 1.
  Cell_Atom_List_To_Atom_List(list, atoms);
  EXPECT_EQ(atoms.Atom[0].Chem, "Cl");
  EXPECT_EQ(atoms.Atom[0].Occ, 1.0f);
  EXPECT_EQ(atoms.Atom[0].Charge, -1.0f);
  atoms.Atom[0].Free_Value[9] = 3;
  Cell_Atom_List_Type back;
  Allocate_Cell_Atom_List(1, 1, 1.0f, back);
  Atom_List_To_Cell_Atom_List(atoms, back);
  EXPECT_EQ(back.Names[0], "Cl2_5");
  EXPECT_EQ(back.Free_Values[0][9], 3.0f);

  const std::string key = Get_Label_Pair_Key("Fe1_2", "O3_1");
  // A key has 8 characters, 4 for each label. The part before the underscore is padded with
  // blanks: "Fe1 " and "O3  ".
  EXPECT_EQ(key, "Fe1 O3  ");
  // Without an underscore the first four characters of the label are used.
  EXPECT_EQ(Get_Label_Pair_Key("Carbon", "Oxygen"), "CarbOxyg");
  EXPECT_TRUE(Match_Label_Pair("O3_1", "Fe1_2", key)) << "either order";
  EXPECT_TRUE(Match_Label_Pair("Fe1_7", "O3_9", key));
  EXPECT_FALSE(Match_Label_Pair("Fe1", "O3", key)) << "labels without _ never match";
  // The stem C1 is compared with the first two characters of "C12 " only, so a short stem also
  // matches longer ones that begin alike.
  EXPECT_TRUE(Match_Label_Pair("C1_1", "C1_2", "C12 C12 ")) << "only as many characters as the stem has";
  EXPECT_TRUE(Match_Label_Pair("_1", "O3_1", key)) << "an empty stem matches any half";
  // Fe2 differs from Fe1 in its third character and from O3 in its first, so neither order fits.
  EXPECT_FALSE(Match_Label_Pair("Fe2_1", "O3_1", key));
}
