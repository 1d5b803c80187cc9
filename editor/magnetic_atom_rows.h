// The atoms grid the two pages of magnetic phases with complex moments share (grids 1362 and
// 1365): columns 1..4 label, type, rotation and propagation-vector numbers, 5..14 position, Biso
// and occupancy with their boxes, 15 the kind option, 16 one integer of the atom that the pages
// differ in (the species on one, the number of waves on the other), passed as a member.
#pragma once

#include <array>
#include <initializer_list>
#include <string>

#include "code_cells.h"
#include "pcr/pcr_phase_model.h"
#include "system/one_based.h"

namespace tarnvale::editor {

// Options of column 15 and the kinds of thermal and magnetic factor they store. "Biso -> BAniso"
// stores -2, the kind the control-file reader and writer know by that name.
inline constexpr std::array<const char*, 6> Magnetic_Thermal_Options{"Isotropic",   "Magnetic",    "Anisotropic",
                                                                     "Mag + Aniso", "Form Factor", "Biso -> BAniso"};
inline constexpr std::array<int, 6> Magnetic_Thermal_Kinds{0, 1, 2, 3, 4, -2};

// The number format of every value cell of these pages.
inline constexpr const char* Magnetic_Cell_Format = "(f10.5)";

// "Atom #  3" (a row label of the atoms grid) and "Atom #3" (of the grids that follow it).
std::string Magnetic_Atom_Label(int i);
std::string Magnetic_Left_Label(int i);

// The option (1..6) showing a kind, 0 for a kind no option shows.
int Magnetic_Option_Of(int kind);
// The kind row `row` stands for: its option's, or the model's for a kind no option shows.
int Magnetic_Row_Kind(const quellix::Slot_Vector<int>& option, int phase, int row);

// Rows 1..count of the atoms grid from the model's atoms of the phase; option(i) set to the
// option of atom i's kind.
void Fill_Magnetic_Atom_Rows(Code_Grid& atoms, quellix::Slot_Vector<int>& option, int phase, int count,
                             int PCR_Atom_Type::*column_16);
// The grid resized from `before` to `count` rows: new rows take the first option, every row
// its label.
void Resize_Magnetic_Atom_Rows(Code_Grid& atoms, quellix::Slot_Vector<int>& option, int before, int count);
// Row i of the atoms grid read into `a` (the model's atom i before); false when a cell does not
// read. A kind no option shows is kept.
bool Read_Magnetic_Atom_Row(const Code_Grid& atoms, const quellix::Slot_Vector<int>& option, int i,
                            int PCR_Atom_Type::*column_16, PCR_Atom_Type& a);

// The value of column `column` and the box beside it read into parameter slot `slot` of `a`.
bool Read_Code_Slot(const Code_Grid& g, int column, int row, PCR_Atom_Type& a, int slot);
// Slots first..first+n-1 of `a` shown in the value and box pairs 1..2n of row `row`.
void Fill_Code_Slots(Code_Grid& g, int row, const PCR_Atom_Type& a, int first, int n, const Shared_Code_Counts& counts);
// The named value columns of rows 1..rows repainted in the state; cells without a number skipped.
void Paint_Code_Columns(Code_Grid& g, std::initializer_list<int> columns, int rows, const char* state);

}  // namespace tarnvale::editor
