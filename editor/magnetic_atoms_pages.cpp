/*
 * Builds, edits and stores two atoms pages on which row i of each grid belongs to atom i of the
 * phase. Fill_Conical_Page and Fill_Basis_Page choose the grids and the pairs of value column and
 * parameter slot, then Fill_Rows writes the model's atoms through those pairs. The store walks the
 * same pairs back, so a column moved in a fill function moves for reading as well. Edits live in
 * the page struct between the calls, and the model changes only in the last step of the store.
 */
#include "magnetic_atoms_pages.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "atoms_page.h"
#include "dialog_fields.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "system/format_engine.h"
#include "model_slots.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor {

namespace {

constexpr const char* Format = "(f10.5)";

void Label_Rows(Code_Grid& g) {
  for (int r = 1; r <= g.Rows; ++r) g.Row_Labels[r] = "Atom #" + quellix::system::Write_Format("(i3)", r);
}

// Count, First_Code_Column and the pairs in Extra must be set before this call, since the grids
// are sized and the cells placed from them.
void Fill_Rows(Magnetic_Atoms_Page& page, int phase) {
  const int count = page.Count;
  page.Atoms.Resize(page.Atoms.Id, page.Atoms.Columns, count);
  Label_Rows(page.Atoms);
  for (Slot_Grid& e : page.Extra) {
    e.Grid.Resize(e.Grid.Id, e.Grid.Columns, count);
    Label_Rows(e.Grid);
  }
  const Shared_Code_Counts counts = Count_Model_Codes();
  const int first = page.First_Code_Column;
  for (int i = 1; i <= count; ++i) {
    const PCR_Atom_Type a = Phase_Model_Atom(phase, i);
    page.Atoms.At(1, i).Text = a.Atom;
    page.Atoms.At(2, i).Text = a.Typ;
    // With a first code column of 3, columns 3 and 4 already belong to the first parameter and its
    // box, so the two numbers have room only when it is 5.
    if (first == 5) {
      page.Atoms.At(3, i).Text = std::to_string(a.Mag);
      page.Atoms.At(4, i).Text = std::to_string(a.Vek);
    }
    // Slot k goes to column first + 2 * (k - 1) with its box to the right: slot 4 is in column 9
    // when first is 3 and in column 11 when it is 5.
    for (int k = apar::X; k <= apar::Occ; ++k)
      Put_Code_Cell(page.Atoms, first + 2 * (k - 1), i, a.Atom_Par[k], Get_Code_State(a.Atom_Codes[k], counts), Format);
    for (Slot_Grid& e : page.Extra)
      for (const auto& [column, slot] : e.Cells)
        Put_Code_Cell(e.Grid, column, i, a.Atom_Par[slot], Get_Code_State(a.Atom_Codes[slot], counts), Format);
  }
}

std::string Phase_Title(int phase) {
  return "Atoms Information: Phase " + quellix::system::Write_Format("(i2)", phase) + "  ";
}

}  // namespace

Magnetic_Atoms_Page Fill_Conical_Page(int phase) {
  Magnetic_Atoms_Page page;
  page.Dialog = Conical_Dialog_Id;
  page.Title = Phase_Title(phase);
  page.Help_Topic = "dialog_refphaatm4.htm";
  page.Message = "Some Cells are undefined";
  page.Atoms = Code_Grid(1360, 12, 0);
  Slot_Grid moments;
  moments.Grid = Code_Grid(1440, 10, 0);
  moments.Cells = {{1, 6}, {3, 7}, {5, 8}, {7, 9}, {9, 10}};
  page.Extra.push_back(moments);
  page.Count = std::clamp(Phase(phase).Nat, 0, PCR_Max_Atoms);
  Fill_Rows(page, phase);
  return page;
}

Magnetic_Atoms_Page Fill_Basis_Page(int phase) {
  Magnetic_Atoms_Page page;
  const PCR_Phase_Type& f = Phase(phase);
  page.Dialog = Basis_Dialog_Id;
  page.Title = Phase_Title(phase);
  page.Help_Topic = "dialog_refphaatm2.htm";
  page.Message = "Some Cells are undefined";
  page.First_Code_Column = 5;
  page.Atoms = Code_Grid(1357, 14, 0);
  Slot_Grid moments, other;
  moments.Grid = Code_Grid(1358, 14, 0);
  other.Grid = Code_Grid(1272, 20, 0);
  moments.Column_Labels.Resize_Keeping(14);
  other.Column_Labels.Resize_Keeping(20);
  // With basis functions the second grid takes slots 6 to 15 and the first has no pairs at all.
  // Otherwise slots 6 to 12 go to the first grid and only 13 to 15 to the second, whose columns
  // from 7 on are left blank and read-only.
  if (f.Isy == Isy_Basis_Functions) {
    moments.Enabled = false;
    page.Label_1397 = "Basis Functions Coefficients";
    page.Label_1406 = " ";
    for (int j = 0; j < 6; ++j) other.Cells.push_back({2 * j + 1, 6 + j});
    for (int j = 0; j < 3; ++j) other.Cells.push_back({13 + 2 * j, 13 + j});
    // Slot 12 comes after 13 to 15 here, so column order is not slot order, and the pairs are the
    // place to look a slot up.
    other.Cells.push_back({19, 12});
  } else {
    for (int j = 0; j < 6; ++j) moments.Cells.push_back({2 * j + 1, 6 + j});
    moments.Cells.push_back({13, 12});
    if (f.Jbt == -Jbt_Magnetic) {
      const char* spherical[] = {"Re[M]", "Re[Phi]", "Re[Thet]", "Im[M]", "Im[Phi]", "Im[The]"};
      for (int j = 0; j < 6; ++j) moments.Column_Labels[2 * j + 1] = spherical[j];
    }
    for (int j = 0; j < 3; ++j) other.Cells.push_back({2 * j + 1, 13 + j});
    const char* betas[] = {"B11", "B22", "B33"};
    for (int j = 0; j < 3; ++j) other.Column_Labels[2 * j + 1] = betas[j];
    for (int c = 7; c <= 20; ++c) other.Column_Labels[c] = " ";
    other.Read_Only_From = 7;
  }
  page.Extra.push_back(moments);
  page.Extra.push_back(other);
  page.Count = std::clamp(f.Nat, 0, PCR_Max_Atoms);
  Fill_Rows(page, phase);
  return page;
}

void Magnetic_Atoms_Count_Changed(Magnetic_Atoms_Page& page, int count) {
  count = std::clamp(count, 0, Max_Page_Atoms);
  // Count and the row numbers change together, because the store refuses a page whose atoms grid
  // has fewer rows than Count.
  page.Count = count;
  page.Atoms.Resize(page.Atoms.Id, page.Atoms.Columns, count);
  Label_Rows(page.Atoms);
  for (Slot_Grid& e : page.Extra) {
    e.Grid.Resize(e.Grid.Id, e.Grid.Columns, count);
    Label_Rows(e.Grid);
  }
}

void Magnetic_Atoms_Button(Magnetic_Atoms_Page& page, int button) {
  auto paint = [](Code_Grid& g, int column, const char* state) {
    for (int r = 1; r <= g.Rows; ++r) {
      double value = 0;
      if (!Field_Real_Value(g.At(column, r).Text, 0.0, Format, value)) continue;
      // Put_Code_Cell writes the value in the page's format, so the text is kept aside and put
      // back: the state changes and the typed digits stay.
      const std::string text = g.At(column, r).Text;
      Put_Code_Cell(g, column, r, value, state, Format);
      g.At(column, r).Text = text;
    }
  };
  const int first = page.First_Code_Column;
  if (button == 1269)
    for (int k = 0; k < 3; ++k) paint(page.Atoms, first + 2 * k, "refin");
  if (button == 1509) paint(page.Atoms, first + 6, "refin");
  if (button == 1343) {
    for (int k = 0; k < 5; ++k) paint(page.Atoms, first + 2 * k, "fixed");
    for (Slot_Grid& e : page.Extra)
      if (e.Enabled)
        for (const auto& cell : e.Cells) paint(e.Grid, cell.first, "fixed");
  }
}

bool Store_Magnetic_Atoms_Page(int phase, const Magnetic_Atoms_Page& page, std::string& message) {
  message.clear();
  const int count = page.Count;
  // Checked before the loop, which reads rows 1..count of the atoms grid without a further test.
  if (count < 0 || count > Max_Page_Atoms || page.Atoms.Rows < count) {
    message = page.Message;
    return false;
  }
  const int first = page.First_Code_Column;
  quellix::Slot_Vector<PCR_Atom_Type> atoms(count);
  auto read = [&](const Code_Grid& g, int column, int row, PCR_Atom_Type& a, int slot) {
    const std::size_t s = slot;
    // The model's value and code are already in the atom when its cells are read, and both calls
    // work on them in place.
    if (!Get_Cell_Value(g, column, row, a.Atom_Par[s], Format, a.Atom_Par[s])) return false;
    Get_Cell_Refine_Multiplier(g, column + 1, row, a.Atom_Codes[s]);
    return true;
  };
  for (int i = 1; i <= count; ++i) {
    PCR_Atom_Type& a = atoms[i];
    // Starting from the model's atom keeps the fields that this page has no cell for, such as the
    // slots of a disabled grid.
    a = Phase_Model_Atom(phase, i);
    a.Atom = Trimmed_Cell(page.Atoms.At(1, i).Text).substr(0, 6);
    a.Typ = Trimmed_Cell(page.Atoms.At(2, i).Text).substr(0, 4);
    bool ok = true;
    if (first == 5) ok = Cell_Integer(page.Atoms.At(3, i).Text, a.Mag) && Cell_Integer(page.Atoms.At(4, i).Text, a.Vek);
    for (int k = apar::X; k <= apar::Occ && ok; ++k) ok = read(page.Atoms, first + 2 * (k - 1), i, a, k);
    for (const Slot_Grid& e : page.Extra)
      if (e.Enabled)
        for (const auto& [column, slot] : e.Cells)
          if (ok) ok = e.Grid.Rows >= i && read(e.Grid, column, i, a, slot);
    if (!ok) {
      message = page.Message;
      return false;
    }
  }
  // Reached only when all rows were read, so a cell that fails in the last row leaves the first
  // atoms unchanged too.
  return Replace_Phase_Atoms(phase, atoms, message);
}

}  // namespace tarnvale::editor
