// The atoms grid the two pages of magnetic phases with complex moments share (grids 1362 and
// 1365): columns 1..4 label, type, rotation and propagation-vector numbers, 5..14 position, Biso
// and occupancy with their boxes, 15 the kind option, 16 one integer of the atom that the pages
// differ in (the species on one, the number of waves on the other), passed as a member.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <utility>

#include "code_cells.h"
#include "model/pcr_phase_model.h"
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
// The grid resized from `before` to `count` rows, the count held to 0..Max_Page_Atoms: new rows
// take the first option, every row its label. Returns the count held.
int Resize_Magnetic_Atom_Rows(Code_Grid& atoms, quellix::Slot_Vector<int>& option, int before, int count);
// Row `row` (1..count) given option `value` (1..6), its name in column 15; false, nothing
// changed, for a row or an option out of range.
bool Set_Magnetic_Atom_Option(Code_Grid& atoms, quellix::Slot_Vector<int>& option, int count, int row, int value);
// The cells of row `from_row` copied into row `to_row`, as many columns as both grids have.
void Copy_Code_Row(const Code_Grid& from, int from_row, Code_Grid& to, int to_row);
// Row i of the atoms grid read into `a` (the model's atom i before); false when a cell does not
// read. A kind no option shows is kept.
bool Read_Magnetic_Atom_Row(const Code_Grid& atoms, const quellix::Slot_Vector<int>& option, int i,
                            int PCR_Atom_Type::*column_16, PCR_Atom_Type& a);

// Rows 1..count of the atoms grid read into `atoms`, copies of the model's atoms 1..count of the
// phase (Read_Magnetic_Atom_Row). False, with "Some Cells are undefined", for a count the grid or
// the model does not hold or a cell that does not read, and with `too_large` for an atom whose
// column 16 is above `most`, whichever row comes first.
bool Read_Magnetic_Atom_Rows(const Code_Grid& grid, const quellix::Slot_Vector<int>& option, int phase, int count,
                             int PCR_Atom_Type::*column_16, int most, const char* too_large,
                             quellix::Slot_Vector<PCR_Atom_Type>& atoms, std::string& message);

// The value of column `column` and the box beside it read into parameter slot `slot` of `a`.
bool Read_Code_Slot(const Code_Grid& g, int column, int row, PCR_Atom_Type& a, int slot);
// Every row r of a grid that lists atom atom_of(r) read into that atom's slots: slots_of(r) gives
// the first slot and the number of value and box pairs of the row. Rows of an atom outside
// 1..atoms.Last() are skipped; false for a row the grid does not have or a cell that does not read.
template <class Slots_Of>
bool Read_Code_Slot_Rows(const Code_Grid& g, const quellix::Slot_Vector<int>& atom_of,
                         quellix::Slot_Vector<PCR_Atom_Type>& atoms, Slots_Of slots_of) {
  for (int r = 1; r <= atom_of.Last(); ++r) {
    const int i = atom_of[r];
    if (i < 1 || i > atoms.Last()) continue;
    const auto [first, n] = slots_of(r);
    for (int j = 0; j < n; ++j)
      if (r > g.Rows || !Read_Code_Slot(g, 2 * j + 1, r, atoms[i], first + j)) return false;
  }
  return true;
}
// The same with the same slots in every row.
inline bool Read_Code_Slot_Rows(const Code_Grid& g, const quellix::Slot_Vector<int>& atom_of,
                                quellix::Slot_Vector<PCR_Atom_Type>& atoms, int first, int n) {
  return Read_Code_Slot_Rows(g, atom_of, atoms, [&](int) { return std::pair{first, n}; });
}
// Slots first..first+n-1 of `a` shown in the value and box pairs 1..2n of row `row`.
void Fill_Code_Slots(Code_Grid& g, int row, const PCR_Atom_Type& a, int first, int n, const Shared_Code_Counts& counts);
// The named value columns of rows 1..rows repainted in the state; cells without a number skipped.
void Paint_Code_Columns(Code_Grid& g, std::initializer_list<int> columns, int rows, const char* state);

}  // namespace tarnvale::editor
