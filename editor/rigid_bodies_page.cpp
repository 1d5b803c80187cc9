#include "rigid_bodies_page.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "atoms_page.h"
#include "dialog_fields.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "system/format_engine.h"

namespace tarnvale::editor {

namespace {

constexpr const char* Format = "(f10.5)";
constexpr const char* Undefined_Free = "Some Cells are undefined in free atoms area";
constexpr const char* Undefined_Blocks = "Some Cells are undefined in ridig blocks area";

// Slots of the block values in a block's first atom, by value column 3, 5, ... 13 of grid 1407.
constexpr std::array<int, 6> Block_Slots{apar::X_RGB, apar::Y_RGB, apar::Z_RGB, apar::ThRGB, apar::PhRGB, apar::ChRGB};
// Slots of the internal-coordinate grid, by value column 2, 4, ... 10.
constexpr std::array<int, 5> Internal_Slots{apar::Dm_In, apar::TheIn, apar::PhiIn, apar::Biso, apar::Occ};

bool Is_Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

std::string Row_Label(const char* word, int n) { return word + quellix::system::Write_Format("(i3)", n); }

// The block's name: the label's part before its first "1".
std::string Block_Name(const std::string& label) {
  return Trimmed_Cell(label.substr(0, std::min(label.find('1'), label.size())));
}

void Put_Slot(Code_Grid& g, int column, int row, const PCR_Atom_Type& a, int slot, const Shared_Code_Counts& counts) {
  const std::size_t s = slot;
  Put_Code_Cell(g, column, row, a.Atom_Par[s], Get_Code_State(a.Atom_Codes[s], counts), Format);
}

// A value cell and its box into a slot of the atom; false when the cell does not read.
bool Read_Slot(const Code_Grid& g, int column, int row, PCR_Atom_Type& a, int slot) {
  const std::size_t s = slot;
  if (!Get_Cell_Value(g, column, row, a.Atom_Par[s], Format, a.Atom_Par[s])) return false;
  Get_Cell_Refine_Multiplier(g, column + 1, row, a.Atom_Codes[s]);
  return true;
}

// The given value columns of rows 1..rows repainted in a state; the texts stay as shown.
void Paint(Code_Grid& g, int rows, std::initializer_list<int> columns, const char* state) {
  for (int r = 1; r <= std::min(rows, g.Rows); ++r)
    for (const int c : columns) {
      if (!g.Has(c, r)) continue;
      double value = 0.0;
      if (!Field_Real_Value(g.At(c, r).Text, 0.0, Format, value)) continue;
      const std::string text = g.At(c, r).Text;
      Put_Code_Cell(g, c, r, value, state, Format);
      g.At(c, r).Text = text;
    }
}

// Grid 1408 laid out for the atom counts held, each block keeping the rows it had.
void Lay_Out_Internal(Rigid_Bodies_Page& page) {
  const int blocks = page.Block_Count;
  int total = 0;
  for (int b = 1; b <= blocks; ++b) total += page.Held_Atoms[b];
  Code_Grid grid(Rigid_Internal_Grid_Id, 12, total);
  quellix::Slot_Vector<std::array<std::string, 3>> connectivity(total);
  quellix::Slot_Vector<int> owner(total, 0);
  quellix::Slot_Vector<std::vector<int>> sources(blocks);
  int old_first = 1, row = 0;  // first row of block b in the old layout
  for (int b = 1; b <= blocks; ++b) {
    const std::vector<int> none;
    const std::vector<int>& old = b <= page.Block_Source.Last() ? page.Block_Source[b] : none;
    const int kept = static_cast<int>(old.size());
    const int n = page.Held_Atoms[b];
    auto& source = sources[b];
    source.assign(n, 0);
    for (int j = 1; j <= n; ++j) {
      ++row;
      owner[row] = b;
      grid.Row_Labels[row] = Row_Label("#", b);
      if (j > kept) continue;
      const int from = old_first + j - 1;
      for (int c = 1; c <= 12; ++c)
        if (page.Internal.Has(c, from)) grid.At(c, row) = page.Internal.At(c, from);
      if (from <= page.Connectivity.Last()) connectivity[row] = page.Connectivity[from];
      source[j - 1] = old[j - 1];
    }
    old_first += kept;
  }
  page.Internal = std::move(grid);
  page.Connectivity = std::move(connectivity);
  page.Internal_Block = std::move(owner);
  page.Block_Source = std::move(sources);
  page.Internal_Enabled = total > 0;
}

// The atom counts of the blocks from column 2 of grid 1407: the held data re-created (cleared)
// for another number of blocks, an unreadable cell leaving the count held.
void Read_Block_Atoms(Rigid_Bodies_Page& page) {
  const int blocks = page.Block_Count;
  if (page.Held_Atoms.Last() != blocks) page.Held_Atoms.Resize(blocks, 0);
  for (int b = 1; b <= blocks && b <= page.Blocks.Rows; ++b) {
    int n = 0;
    if (Cell_Integer(page.Blocks.At(2, b).Text, n) && n >= 0) page.Held_Atoms[b] = std::min(n, Max_Page_Atoms);
  }
  Lay_Out_Internal(page);
}

}  // namespace

int Rigid_Label_Number(const std::string& label) {
  std::size_t first = 0;
  if (label.size() >= 2 && Is_Digit(label[1])) first = 1;
  else if (label.size() >= 3 && Is_Digit(label[2])) first = 2;
  else return 0;
  int number = 0;
  for (std::size_t i = first; i < std::min<std::size_t>(label.size(), 4) && Is_Digit(label[i]); ++i)
    number = 10 * number + (label[i] - '0');
  return number;
}

Rigid_Bodies_Page Edit_Ref_Atoms_Rigid_Bodies(int phase) {
  Rigid_Bodies_Page page;
  page.Title = "Atoms Information: Phase " + quellix::system::Write_Format("(i2)", phase) + "  ";
  const int count = std::clamp(PCR_Phases[std::clamp(phase, 1, PCR_Max_Phases)].Nat, 0, PCR_Max_Atoms);
  if (count == 0) return page;  // every grid and the box disabled, the spinners at 0
  // Free atoms; the blocks in order with their atoms. An atom numbered above 1 before any block
  // belongs to none: it is kept as a free atom.
  std::vector<int> free;
  quellix::Slot_Vector<std::vector<int>> blocks(0);
  for (int i = 1; i <= count; ++i) {
    const int number = Rigid_Label_Number(Phase_Model_Atom(phase, i).Atom);
    if (number == 1) blocks.Push_Back({i});
    else if (number > 1 && blocks.Last() >= 1) blocks[blocks.Last()].push_back(i);
    else free.push_back(i);
  }
  const Shared_Code_Counts counts = Count_Model_Codes();
  page.Free_Count = static_cast<int>(free.size());
  page.Free_Enabled = page.Free_Count > 0;
  page.Free.Resize(Rigid_Free_Grid_Id, 12, page.Free_Count);
  page.Free_Source.Resize(page.Free_Count, 0);
  for (int r = 1; r <= page.Free_Count; ++r) {
    const int i = free[r - 1];
    const PCR_Atom_Type a = Phase_Model_Atom(phase, i);
    page.Free_Source[r] = i;
    page.Free.Row_Labels[r] = Row_Label("Atom #", r);
    page.Free.At(1, r).Text = a.Atom;
    page.Free.At(2, r).Text = a.Typ;
    for (int k = apar::X; k <= apar::Occ; ++k) Put_Slot(page.Free, 2 * k + 1, r, a, k, counts);
  }
  const int m = blocks.Last();
  page.Block_Count = m;
  page.Block_Spinner_Enabled = page.Blocks_Enabled = page.Z_Box_Enabled = m > 0;
  page.Blocks.Resize(Rigid_Blocks_Grid_Id, 14, m);
  page.Shown_Name.Resize(m);
  page.Held_Atoms.Resize(m, 0);
  page.Block_Source = blocks;
  int total = 0;
  for (int b = 1; b <= m; ++b) total += static_cast<int>(blocks[b].size());
  page.Internal.Resize(Rigid_Internal_Grid_Id, 12, total);
  page.Connectivity.Resize(total);
  page.Internal_Block.Resize(total, 0);
  page.Internal_Enabled = total > 0;
  int row = 0;
  for (int b = 1; b <= m; ++b) {
    const std::vector<int>& atoms = blocks[b];
    const PCR_Atom_Type first = Phase_Model_Atom(phase, atoms.front());
    const std::string name = Block_Name(first.Atom);
    page.Shown_Name[b] = name;
    page.Held_Atoms[b] = static_cast<int>(atoms.size());
    page.Blocks.Row_Labels[b] = Row_Label("#", b);
    page.Blocks.At(1, b).Text = name;
    page.Blocks.At(2, b).Text = std::to_string(atoms.size());
    for (std::size_t k = 0; k < Block_Slots.size(); ++k)
      Put_Slot(page.Blocks, 3 + 2 * static_cast<int>(k), b, first, Block_Slots[k], counts);
    for (std::size_t j = 0; j < atoms.size(); ++j) {
      ++row;
      const PCR_Atom_Type a = Phase_Model_Atom(phase, atoms[j]);
      page.Internal_Block[row] = b;
      page.Internal.Row_Labels[row] = Row_Label("#", b);
      page.Internal.At(1, row).Text = a.Typ;
      for (std::size_t k = 0; k < Internal_Slots.size(); ++k)
        Put_Slot(page.Internal, 2 + 2 * static_cast<int>(k), row, a, Internal_Slots[k], counts);
      // A further atom's slots 6 to 8 are its connectivity in the Z-matrix form.
      if (j > 0)
        for (std::size_t k = 0; k < 3; ++k)
          page.Connectivity[row][k] = std::to_string(std::lround(a.Atom_Par[apar::Connectivity_1 + k]));
    }
  }
  return page;
}

void Rigid_Free_Count_Changed(Rigid_Bodies_Page& page, int count) {
  count = std::clamp(count, 0, Max_Page_Atoms);
  page.Free_Count = count;
  page.Free_Enabled = count > 0;
  page.Free.Resize(Rigid_Free_Grid_Id, 12, count);
  for (int r = 1; r <= count; ++r) page.Free.Row_Labels[r] = Row_Label("Atom #", r);
  page.Free_Source.Resize_Keeping(count, 0);
}

void Rigid_Block_Count_Changed(Rigid_Bodies_Page& page, int count) {
  count = std::clamp(count, 0, Max_Page_Atoms);
  page.Block_Count = count;
  page.Blocks_Enabled = count > 0;
  page.Blocks.Resize(Rigid_Blocks_Grid_Id, 14, count);
  for (int b = 1; b <= count; ++b) page.Blocks.Row_Labels[b] = Row_Label("#", b);
  page.Shown_Name.Resize_Keeping(count);
  Read_Block_Atoms(page);
}

void Rigid_Block_Atoms_Changed(Rigid_Bodies_Page& page) { Read_Block_Atoms(page); }

void Rigid_Z_Matrix_Changed(Rigid_Bodies_Page& page, bool checked) {
  Read_Block_Atoms(page);
  page.Z_Matrix = checked;
}

void Rigid_Cell_Changed(Rigid_Bodies_Page& page) {
  const Event_Record& e = Last_Event;
  if (e.Kind != Event_Kind::Field_Changed || e.Field_Left != e.Field_Entered) return;
  const int column = Cell_Column(e.Cell_Entered);
  if (e.Field_Entered == Rigid_Free_Grid_Id && column > 3) Update_Code_Cell(page.Free, 2, Format);
  if (e.Field_Entered == Rigid_Blocks_Grid_Id) {
    if (column > 3) Update_Code_Cell(page.Blocks, 2, Format);
    if (column == 2 || Cell_Column(e.Cell_Left) == 2) Rigid_Block_Atoms_Changed(page);
  }
  // The boxes of grid 1408 stand in the odd columns, behind the type column: the click is handled
  // on the grid without that column. With the Z matrix, columns 8 to 10 hold the connectivity.
  if (e.Field_Entered == Rigid_Internal_Grid_Id && column > 2 && (!page.Z_Matrix || column <= 7)) {
    Code_Grid& g = page.Internal;
    Code_Grid shifted(Rigid_Internal_Grid_Id, g.Columns - 1, g.Rows);
    for (int r = 1; r <= g.Rows; ++r)
      for (int c = 2; c <= g.Columns; ++c) shifted.At(c - 1, r) = g.At(c, r);
    const Event_Record saved = Last_Event;
    Last_Event.Cell_Left = Pack_Cell(Cell_Column(e.Cell_Left) - 1, Cell_Row(e.Cell_Left));
    Last_Event.Cell_Entered = Pack_Cell(column - 1, Cell_Row(saved.Cell_Entered));
    Update_Code_Cell(shifted, 2, Format);
    Last_Event = saved;
    for (int r = 1; r <= g.Rows; ++r)
      for (int c = 2; c <= g.Columns; ++c) g.At(c, r) = shifted.At(c - 1, r);
  }
}

void Rigid_Bodies_Button(Rigid_Bodies_Page& page, int button) {
  const int internal = page.Internal.Rows;
  if (button == 1269) {
    Paint(page.Free, page.Free_Count, {3, 5, 7}, "refin");
    Paint(page.Blocks, page.Block_Count, {3, 5, 7, 9, 11, 13}, "refin");
    Paint(page.Internal, internal, {2, 4, 6}, "refin");
  }
  if (button == 1509) {
    Paint(page.Free, page.Free_Count, {9}, "refin");
    if (!page.Z_Matrix) Paint(page.Internal, internal, {8}, "refin");
  }
  if (button == 1343) {
    Paint(page.Free, page.Free_Count, {3, 5, 7, 9, 11}, "fixed");
    Paint(page.Blocks, page.Block_Count, {3, 5, 7, 9, 11, 13}, "fixed");
    if (page.Z_Matrix) Paint(page.Internal, internal, {2, 4, 6}, "fixed");
    else Paint(page.Internal, internal, {2, 4, 6, 8, 10}, "fixed");
  }
}

Code_Grid Rigid_Internal_Shown(const Rigid_Bodies_Page& page) {
  if (!page.Z_Matrix) return page.Internal;
  Code_Grid shown(Rigid_Internal_Grid_Id, 10, page.Internal.Rows);
  shown.Row_Labels = page.Internal.Row_Labels;
  for (int r = 1; r <= shown.Rows; ++r) {
    for (int c = 1; c <= 7; ++c) shown.At(c, r) = page.Internal.At(c, r);
    for (int k = 0; k < 3; ++k)
      if (r <= page.Connectivity.Last()) shown.At(8 + k, r).Text = page.Connectivity[r][k];
  }
  return shown;
}

void Rigid_Internal_Take(Rigid_Bodies_Page& page, const Code_Grid& shown) {
  const int rows = std::min(shown.Rows, page.Internal.Rows);
  for (int r = 1; r <= rows; ++r) {
    if (!page.Z_Matrix) {
      for (int c = 1; c <= std::min(shown.Columns, 12); ++c) page.Internal.At(c, r) = shown.At(c, r);
      continue;
    }
    for (int c = 1; c <= 7; ++c) page.Internal.At(c, r) = shown.At(c, r);
    for (int k = 0; k < 3; ++k)
      if (shown.Has(8 + k, r) && r <= page.Connectivity.Last()) page.Connectivity[r][k] = shown.At(8 + k, r).Text;
  }
}

bool Store_Rigid_Bodies_Page(int phase, const Rigid_Bodies_Page& page, std::string& message) {
  message.clear();
  quellix::Slot_Vector<PCR_Atom_Type> atoms(0);  // atoms pushed from slot 1
  const int n = page.Free_Count;
  if (n < 0 || page.Free.Rows < n) {
    message = Undefined_Free;
    return false;
  }
  for (int i = 1; i <= n; ++i) {
    const int source = i <= page.Free_Source.Last() ? page.Free_Source[i] : 0;
    PCR_Atom_Type a = source > 0 ? Phase_Model_Atom(phase, source) : PCR_Atom_Type{};
    a.Atom = Trimmed_Cell(page.Free.At(1, i).Text).substr(0, 6);
    a.Typ = Trimmed_Cell(page.Free.At(2, i).Text).substr(0, 4);
    for (int k = apar::X; k <= apar::Occ; ++k)
      if (!Read_Slot(page.Free, 2 * k + 1, i, a, k)) {
        message = Undefined_Free;
        return false;
      }
    atoms.Push_Back(std::move(a));
  }
  const int m = page.Block_Count;
  if (m < 0 || page.Blocks.Rows < m) {
    message = Undefined_Blocks;
    return false;
  }
  int row = 0;
  for (int b = 1; b <= m; ++b) {
    int count = 0;
    const std::string typed = Trimmed_Cell(page.Blocks.At(1, b).Text);
    const bool same_name = b <= page.Shown_Name.Last() && typed == page.Shown_Name[b];
    // A block renamed on the page numbers its atoms anew after a name of at most two characters
    // without digits, so that the number of each label starts at its second or third character
    // and the block is found again in the labels.
    const std::string name = same_name ? typed : typed.substr(0, 2);
    const bool name_ok = !name.empty() && (same_name || std::none_of(name.begin(), name.end(), Is_Digit));
    if (!Cell_Integer(page.Blocks.At(2, b).Text, count) || count < 0 || !name_ok) {
      message = Undefined_Blocks;
      return false;
    }
    const std::vector<int> none;
    const std::vector<int>& sources = b <= page.Block_Source.Last() ? page.Block_Source[b] : none;
    const PCR_Atom_Type model_first =
        !sources.empty() && sources.front() > 0 ? Phase_Model_Atom(phase, sources.front()) : PCR_Atom_Type{};
    for (int j = 1; j <= count; ++j) {
      ++row;
      if (row > page.Internal.Rows || page.Internal_Block[row] != b) {
        message = Undefined_Blocks;
        return false;
      }
      const int source = j <= static_cast<int>(sources.size()) ? sources[j - 1] : 0;
      PCR_Atom_Type a;
      if (source > 0) {
        a = Phase_Model_Atom(phase, source);
      } else {
        // A new atom of the block: the block's kind of internal coordinates and angle unit; the
        // angles of a new block in degrees, as the page shows them.
        a.Mag = model_first.Mag;
        a.Vek = sources.empty() || sources.front() == 0 ? 1 : model_first.Vek;
      }
      if (!same_name || source == 0) a.Atom = (name + std::to_string(j)).substr(0, 6);
      a.Typ = Trimmed_Cell(page.Internal.At(1, row).Text).substr(0, 4);
      for (std::size_t k = 0; k < Internal_Slots.size(); ++k)
        if (!Read_Slot(page.Internal, 2 + 2 * static_cast<int>(k), row, a, Internal_Slots[k])) {
          message = Undefined_Blocks;
          return false;
        }
      // The block's position and angles live in its first atom, where the control file holds
      // them; a further atom's slots 6 to 8 are its connectivity.
      if (j == 1) {
        for (std::size_t k = 0; k < Block_Slots.size(); ++k)
          if (!Read_Slot(page.Blocks, 3 + 2 * static_cast<int>(k), b, a, Block_Slots[k])) {
            message = Undefined_Blocks;
            return false;
          }
      } else if (page.Z_Matrix && row <= page.Connectivity.Last()) {
        for (std::size_t k = 0; k < 3; ++k) {
          int v = 0;
          float& slot = a.Atom_Par[apar::Connectivity_1 + k];
          if (Cell_Integer(page.Connectivity[row][k], v) && v != std::lround(slot)) slot = static_cast<float>(v);
        }
      }
      atoms.Push_Back(std::move(a));
    }
  }
  return Replace_Phase_Atoms(phase, atoms, message);
}

}  // namespace tarnvale::editor
