/*
 * Row handling for grids of magnetic atoms with 16 columns: names, integers, five value and box
 * pairs, the thermal option and one last integer. Which atom member that last integer belongs to
 * is passed in as a member pointer, so different pages can share the code. The thermal option is
 * kept beside the grid in a vector by row, and its text in column 15 must be changed together with
 * it. Reading goes into copies of the model's atoms, so the caller decides when to write them
 * back.
 */
#include "magnetic_atom_rows.h"

#include <algorithm>

#include "atoms_page.h"
#include "dialog_fields.h"
#include "system/format_engine.h"

namespace tarnvale::editor {

std::string Magnetic_Atom_Label(int i) { return "Atom #" + quellix::system::Write_Format("(i3)", i); }
std::string Magnetic_Left_Label(int i) { return "Atom #" + Trimmed_Cell(quellix::system::Write_Format("(i3)", i)); }

// Turns a kind into its place in the table, counted from 1; 0 means that no option stands for this
// kind.
int Magnetic_Option_Of(int kind) {
  for (std::size_t k = 0; k < Magnetic_Thermal_Kinds.size(); ++k)
    if (Magnetic_Thermal_Kinds[k] == kind) return static_cast<int>(k) + 1;
  return 0;
}

// A choice made on the page wins; without one (option 0) the kind comes from the model's atom.
int Magnetic_Row_Kind(const quellix::Slot_Vector<int>& option, int phase, int row) {
  const int o = option[row];
  if (o >= 1 && o <= 6) return Magnetic_Thermal_Kinds[o - 1];
  return Phase_Model_Atom(phase, row).N_t;
}

void Fill_Magnetic_Atom_Rows(Code_Grid& atoms, quellix::Slot_Vector<int>& option, int phase, int count,
                             int PCR_Atom_Type::*column_16) {
  atoms.Resize(atoms.Id, 16, count);
  option.Resize(count, 0);
  const Shared_Code_Counts counts = Count_Model_Codes();
  for (int i = 1; i <= count; ++i) {
    const PCR_Atom_Type a = Phase_Model_Atom(phase, i);
    atoms.Row_Labels[i] = Magnetic_Atom_Label(i);
    atoms.At(1, i).Text = a.Atom;
    atoms.At(2, i).Text = a.Typ;
    atoms.At(3, i).Text = std::to_string(a.Mag);
    atoms.At(4, i).Text = std::to_string(a.Vek);
    for (int k = 1; k <= 5; ++k) {
      // Parameters 1 to 5 land in value columns 5, 7, 9, 11 and 13, each with its box to the
      // right.
      const std::size_t s = k;
      Put_Code_Cell(atoms, 2 * k + 3, i, a.Atom_Par[s], Get_Code_State(a.Atom_Codes[s], counts), Magnetic_Cell_Format);
    }
    option[i] = Magnetic_Option_Of(a.N_t);
    // A kind without an option leaves the text unset, and reading the row later keeps the atom's
    // own N_t.
    if (option[i] > 0) atoms.At(15, i).Text = Magnetic_Thermal_Options[option[i] - 1];
    atoms.At(16, i).Text = std::to_string(a.*column_16);
  }
}

// before is the old number of rows. Growing from 3 to 5 gives rows 4 and 5 the first option;
// shrinking skips that loop. The count returned may differ from the one asked for, as it is
// clamped, and callers should go on with it.
int Resize_Magnetic_Atom_Rows(Code_Grid& atoms, quellix::Slot_Vector<int>& option, int before, int count) {
  count = std::clamp(count, 0, Max_Page_Atoms);
  atoms.Resize(atoms.Id, 16, count);
  option.Resize_Keeping(count, 1);
  for (int r = before + 1; r <= count; ++r) atoms.At(15, r).Text = Magnetic_Thermal_Options[0];
  for (int r = 1; r <= count; ++r) atoms.Row_Labels[r] = Magnetic_Atom_Label(r);
  return count;
}

// Returns false and changes nothing when the row or the option is out of range.
bool Set_Magnetic_Atom_Option(Code_Grid& atoms, quellix::Slot_Vector<int>& option, int count, int row, int value) {
  if (row < 1 || row > count || value < 1 || value > 6) return false;
  option[row] = value;
  atoms.At(15, row).Text = Magnetic_Thermal_Options[value - 1];
  return true;
}

// Copies whole cells, but only in the columns that both grids have.
void Copy_Code_Row(const Code_Grid& from, int from_row, Code_Grid& to, int to_row) {
  for (int c = 1; c <= to.Columns && c <= from.Columns; ++c) to.At(c, to_row) = from.At(c, from_row);
}

// The caller must pass in an atom that is already filled: fields without a column keep what it
// holds. On false some fields may already be overwritten.
bool Read_Magnetic_Atom_Row(const Code_Grid& atoms, const quellix::Slot_Vector<int>& option, int i,
                            int PCR_Atom_Type::*column_16, PCR_Atom_Type& a) {
  // Names longer than six characters, and types longer than four, are cut without a message.
  a.Atom = Trimmed_Cell(atoms.At(1, i).Text).substr(0, 6);
  a.Typ = Trimmed_Cell(atoms.At(2, i).Text).substr(0, 4);
  bool ok = Cell_Integer(atoms.At(3, i).Text, a.Mag) && Cell_Integer(atoms.At(4, i).Text, a.Vek) &&
            Cell_Integer(atoms.At(16, i).Text, a.*column_16);
  for (int k = apar::X; k <= apar::Occ && ok; ++k) ok = Read_Code_Slot(atoms, 2 * k + 3, i, a, k);
  if (!ok) return false;
  if (option[i] >= 1 && option[i] <= 6) a.N_t = Magnetic_Thermal_Kinds[option[i] - 1];
  return true;
}

// On false, atoms is only partly filled and should not be used; the model is not written here in
// either case.
bool Read_Magnetic_Atom_Rows(const Code_Grid& grid, const quellix::Slot_Vector<int>& option, int phase, int count,
                             int PCR_Atom_Type::*column_16, int most, const char* too_large,
                             quellix::Slot_Vector<PCR_Atom_Type>& atoms, std::string& message) {
  constexpr const char* Undefined = "Some Cells are undefined";
  message.clear();
  // Checked before the loop, because it indexes the grid and option up to count.
  if (count < 0 || count > PCR_Max_Atoms || grid.Rows < count || option.Last() < count) {
    message = Undefined;
    return false;
  }
  atoms.Resize(count);
  for (int i = 1; i <= count; ++i) {
    PCR_Atom_Type& a = atoms[i];
    a = Phase_Model_Atom(phase, i);
    if (!Read_Magnetic_Atom_Row(grid, option, i, column_16, a)) {
      message = Undefined;
      return false;
    }
    // Only the upper limit is tested, and most itself is still allowed.
    if (a.*column_16 > most) {
      message = too_large;
      return false;
    }
  }
  return true;
}

bool Read_Code_Slot(const Code_Grid& g, int column, int row, PCR_Atom_Type& a, int slot) {
  const std::size_t s = slot;
  // Asking for the box column first ensures that both cells of the pair exist before either is
  // used.
  if (!g.Has(column + 1, row) || !Get_Cell_Value(g, column, row, a.Atom_Par[s], Magnetic_Cell_Format, a.Atom_Par[s]))
    return false;
  Get_Cell_Refine_Multiplier(g, column + 1, row, a.Atom_Codes[s]);
  return true;
}

void Fill_Code_Slots(Code_Grid& g, int row, const PCR_Atom_Type& a, int first, int n,
                     const Shared_Code_Counts& counts) {
  for (int j = 0; j < n; ++j) {
    // Slots run on from first: with first = 4, j = 2 takes slot 6 and goes into column 5.
    const std::size_t s = first + j;
    Put_Code_Cell(g, 2 * j + 1, row, a.Atom_Par[s], Get_Code_State(a.Atom_Codes[s], counts), Magnetic_Cell_Format);
  }
}

void Paint_Code_Columns(Code_Grid& g, std::initializer_list<int> columns, int rows, const char* state) {
  for (int r = 1; r <= rows && r <= g.Rows; ++r)
    for (int column : columns) {
      if (!g.Has(column, r)) continue;
      double value = 0;
      // A cell that does not read as a number is passed over, so its text and state stay as they
      // are.
      if (!Field_Real_Value(g.At(column, r).Text, 0.0, Magnetic_Cell_Format, value)) continue;
      // The text is kept and put back because Put_Code_Cell writes the value anew in the cell
      // format, which could change the digits shown.
      const std::string text = g.At(column, r).Text;
      Put_Code_Cell(g, column, r, value, state, Magnetic_Cell_Format);
      g.At(column, r).Text = text;
    }
}

}  // namespace tarnvale::editor
