// The atoms page of a phase made of free atoms and rigid blocks (dialog 167, abs(Jbt) 4) without
// its window. The blocks are told by the atom labels: a label whose number (the integer after its
// first letter or two) is 0 is a free atom, 1 opens a new block named by the label's part before
// its first "1", a larger number is a further atom of the current block. Grid 1361 shows the
// free atoms, grid 1407 one row per block (name, number of atoms, position and angles with their
// codes, taken from the block's first atom), grid 1408 the internal coordinates, Biso and
// occupancy of every block atom; OK rebuilds the phase's atoms from the grids, free atoms first.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "code_cells.h"
#include "system/one_based.h"

namespace tarnvale::editor {

inline constexpr int Rigid_Bodies_Dialog_Id = 167;
inline constexpr int Rigid_Free_Grid_Id = 1361;
inline constexpr int Rigid_Blocks_Grid_Id = 1407;
inline constexpr int Rigid_Internal_Grid_Id = 1408;
inline constexpr int Rigid_Free_Spinner = 1411;
inline constexpr int Rigid_Blocks_Spinner = 1409;
inline constexpr int Rigid_Z_Matrix_Box = 1311;
inline constexpr const char* Rigid_Bodies_Help_Topic = "dialog_refphaatm3.htm";

// The number a label carries: the integer of characters 2 to 4 when the second is a digit, else
// of characters 3 and 4 when the third is one, else 0 (digits up to the first other character).
int Rigid_Label_Number(const std::string& label);

struct Rigid_Bodies_Page {
  std::string Title;
  int Free_Count = 0;   // spinner 1411
  int Block_Count = 0;  // spinner 1409
  bool Free_Enabled = false, Block_Spinner_Enabled = true, Blocks_Enabled = false, Internal_Enabled = false,
       Z_Box_Enabled = false;
  bool Z_Matrix = false;  // box 1311
  // Columns 1 label, 2 type, 3..12 X, Y, Z, B, Occ each with its box.
  Code_Grid Free{Rigid_Free_Grid_Id, 12, 0};
  // Columns 1 name, 2 number of atoms, 3..14 X, Y, Z, Theta, Phi, Chi each with its box.
  Code_Grid Blocks{Rigid_Blocks_Grid_Id, 14, 0};
  // Always in the layout without the Z matrix: 1 type, 2..11 R, Theta, Phi, B, Occ each with its
  // box, 12 "N" (not filled). With the Z matrix the grid shows columns 1 to 7 and Connectivity.
  Code_Grid Internal{Rigid_Internal_Grid_Id, 12, 0};
  // N1..N3 of rows 1..n.
  quellix::Slot_Vector<std::array<std::string, 3>> Connectivity;
  quellix::Slot_Vector<int> Internal_Block;  // row of grid 1408 -> its block
  // The atoms of the phase the rows came from (0: a row added on the page): free rows, block rows
  // by block and atom of the block, and the names the blocks were shown with.
  quellix::Slot_Vector<int> Free_Source;
  quellix::Slot_Vector<std::vector<int>> Block_Source;
  quellix::Slot_Vector<std::string> Shown_Name;
  // The page's block data: the number of atoms held for each block (entry 0 unused).
  quellix::Slot_Vector<int> Held_Atoms;
};

// The atoms page of a phase of free atoms and rigid blocks as it opens: the blocks derived from
// the atom labels, the free atoms, the blocks and their atoms' internal coordinates.
Rigid_Bodies_Page Edit_Ref_Atoms_Rigid_Bodies(int phase);
// Spinner 1411 changed: grid 1361 follows (new rows empty, disabled at 0).
void Rigid_Free_Count_Changed(Rigid_Bodies_Page& page, int count);
// Spinner 1409 changed: grid 1407 follows, the atom counts are read again from its column 2 and
// grid 1408 laid out for them, each block keeping its rows.
void Rigid_Block_Count_Changed(Rigid_Bodies_Page& page, int count);
// Column 2 of grid 1407 edited: grid 1408 laid out for the atom counts shown.
void Rigid_Block_Atoms_Changed(Rigid_Bodies_Page& page);
// Box 1311: the blocks brought to the spinner's count, grid 1408 shown in the plain form or the
// Z-matrix form (distance, angle, torsion and the connectivity N1 to N3).
void Rigid_Z_Matrix_Changed(Rigid_Bodies_Page& page, bool checked);
// A field-change event of the page (Last_Event): a click on a box recolours its value; a change
// of column 2 of grid 1407 lays grid 1408 out again.
void Rigid_Cell_Changed(Rigid_Bodies_Page& page);
// "Refine Positions" (1269), "Refine B_iso" (1509), "Fix All" (1343).
void Rigid_Bodies_Button(Rigid_Bodies_Page& page, int button);
// Grid 1408 as shown (12 columns, or 10 in the Z-matrix form) and the shown grid taken back.
Code_Grid Rigid_Internal_Shown(const Rigid_Bodies_Page& page);
void Rigid_Internal_Take(Rigid_Bodies_Page& page, const Code_Grid& shown);
// OK: the phase's atoms rebuilt, free atoms first, then the atoms of each block with the block's
// position and angles in its first atom; a renamed block's atoms are labelled anew by its name
// (two characters without digits) and their number. Atoms of the later phases move with a
// changed count.
// False, nothing stored, with "Some Cells are undefined in free atoms area" or "... in ridig
// blocks area" for a cell that does not read, or a message for more atoms than the model holds.
bool Store_Rigid_Bodies_Page(int phase, const Rigid_Bodies_Page& page, std::string& message);

}  // namespace tarnvale::editor
