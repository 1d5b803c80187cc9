/*
 * Carries refinement codes between the model and the grid cells that show them. A code is classed
 * by its size and by how many others share its number; the state then sets the colour of the value
 * cell and the box one column to the right. On the way back the box gives the code and the text
 * gives the value. Clicks are handled through the shared Last_Event and Code_Scratch, and the
 * group counts are left in Code_Groups for the dialogs that list names.
 */
#include "code_cells.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "codes/code_items.h"
#include "codes/parameter_names.h"
#include "dialog_fields.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {

void Code_Grid::Resize(int id, int columns, int rows) {
  Id = id;
  columns = std::max(columns, 0);
  rows = std::max(rows, 0);
  // Cells are moved into a fresh table while Columns and Rows still hold the old size, so those
  // two may change only after the loop. Growing from 4 x 2 to 4 x 5 keeps rows 1 and 2 and leaves
  // rows 3 to 5 with default cells.
  quellix::Table2<Grid_Cell> cells(columns, rows);
  for (int r = 1; r <= std::min(rows, Rows); ++r)
    for (int c = 1; c <= std::min(columns, Columns); ++c) cells(c, r) = std::move(At(c, r));
  Cells = std::move(cells);
  Columns = columns;
  Rows = rows;
  Row_Labels.Resize_Keeping(rows);
}

namespace {

// nearest(a) div 10 for a >= 0; 0 for a value too large for an integer.
int Nearest_Number(double a) {
  // Rounding comes before the division: 9.4 gives 9 and so number 0, 9.5 gives 10 and so number 1,
  // and 31.0 gives number 3.
  const double r = std::round(a);
  // Written as a negated "less than" so that a NaN, which fails every comparison, also returns 0
  // instead of reaching the integer conversion.
  if (!(r < static_cast<double>(INT_MAX))) return 0;
  return static_cast<int>(r) / 10;
}

}  // namespace

// The limits are single-precision reals, as the codes are.
std::string Get_Code_State(float code, const Shared_Code_Counts& counts) {
  // The sign plays no part in the first three tests. A code of 0 is "fixed"; 1 and 5 are "refin",
  // as neither has a number; 31.0 has number 3 and needs the counts to decide.
  const float a = std::fabs(code);
  if (a <= 0.001f) return "fixed";
  if (std::fabs(1.0f - a) <= 0.001f) return "refin";
  if (Nearest_Number(a) == 0) return "refin";
  // Count_Shared_Codes gives the model's codes with the number less one.
  return Count_Shared_Codes(counts, code) >= 1 ? "refco" : "refin";
}

std::string Get_Code_State(float code) {
  const float a = std::fabs(code);
  // For these codes the counts cannot change the answer, so an empty set is passed and the walk
  // over the model's codes is saved.
  if (a <= 0.001f || std::fabs(1.0f - a) <= 0.001f || Nearest_Number(a) == 0)
    return Get_Code_State(code, Shared_Code_Counts{});
  return Get_Code_State(code, Count_Model_Codes());
}

int State_Colour(std::string_view state) {
  if (state == "refco") return Colour_Refco;
  if (state == "refin") return Colour_Refin;
  return Colour_Fixed;
}

void Put_Coloured_Value(Code_Grid& grid, int column, int row, double value, std::string_view state,
                        std::string_view format) {
  // A position outside the grid is skipped silently, so callers need no check of their own.
  if (!grid.Has(column, row)) return;
  Grid_Cell& cell = grid.At(column, row);
  cell.Colour = State_Colour(state);
  cell.Text = Field_Real_Text(value, format);
}

void Put_Code_Cell(Code_Grid& grid, int column, int row, double value, std::string_view state,
                   std::string_view format) {
  Put_Coloured_Value(grid, column, row, value, state, format);
  if (grid.Has(column + 1, row)) grid.At(column + 1, row).Checked = state != "fixed";
}

void Put_Code_Cell_By_Code(Code_Grid& grid, int column, int row, double value, float code, std::string_view format) {
  // No counts are consulted, so a code whose number is shared also shows as "refin", never
  // "refco".
  Put_Code_Cell(grid, column, row, value, std::fabs(code) < 0.001f ? "fixed" : "refin", format);
}

void Get_Cell_Refine_Multiplier(const Code_Grid& grid, int column, int row, float& code) {
  // A position outside the grid counts as unchecked and therefore sets the code to 0.
  const bool checked = grid.Has(column, row) && grid.At(column, row).Checked;
  if (!checked) code = 0.0f;
  else if (std::fabs(code) < 0.001f) code = 1.0f;
}

bool Get_Cell_Value(const Code_Grid& grid, int column, int row, float model, std::string_view format, float& value) {
  if (!grid.Has(column, row)) return false;
  double v = model;
  // On failure value is left untouched, so the caller keeps what it held before.
  if (!Field_Real_Value(grid.At(column, row).Text, model, format, v)) return false;
  // An unchanged text gives the model's value bit for bit.
  value = v == static_cast<double>(model) ? model : static_cast<float>(v);
  return true;
}

void Update_Code_Cell(Code_Grid& grid, int period, std::string_view format) {
  const Event_Record& e = Last_Event;
  if (e.Kind != Event_Kind::Field_Changed || e.Field_Left != grid.Id || e.Field_Entered != grid.Id) return;
  // The cell left and the cell entered must be the same, as moving between cells is no click on a
  // box. The period test also guards the remainder below against division by zero.
  if (e.Cell_Left != e.Cell_Entered || period <= 0) return;
  const int column = Cell_Column(e.Cell_Entered), row = Cell_Row(e.Cell_Entered);
  // With period 2, a packed cell of 1048581 is 4 x 262144 + 5: column 4, row 5. Since 4 is a
  // multiple of 2 it is a box, and its value stands in column 3.
  if (column % period != 0 || !grid.Has(column, row) || !grid.Has(column - 1, row)) return;
  if (grid.At(column, row).Checked) {
    if (std::fabs(Code_Scratch.Multiplier) < 0.001) Code_Scratch.Multiplier = 1.0;
  } else {
    Code_Scratch.Multiplier = 0.0;
  }
  double value = 0.0;
  // With unreadable text the multiplier set above remains, but the cell is not repainted.
  if (!Field_Real_Value(grid.At(column - 1, row).Text, 0.0, format, value)) return;
  Code_Scratch.Value = value;
  Code_Scratch.State = Get_Code_State(static_cast<float>(Code_Scratch.Multiplier));
  // The text stays as shown: rewritten through the format it would no longer be the model's
  // text, and an OK would round the model to the digits shown.
  const std::string text = grid.At(column - 1, row).Text;
  Put_Code_Cell(grid, column - 1, row, value, Code_Scratch.State, format);
  grid.At(column - 1, row).Text = text;
}

void Set_All_Code_Cells(Code_Grid& grid, int period, std::string_view state, std::string_view format) {
  // A step of 0 would never end the column loop.
  if (period <= 0) return;
  for (int row = 1; row <= grid.Rows; ++row)
    for (int column = period; column <= grid.Columns; column += period) {
      double value = 0.0;
      // A cell without a readable number keeps its colour and its box.
      if (!Field_Real_Value(grid.At(column - 1, row).Text, 0.0, format, value)) continue;
      // The text as shown stays (Field_Real_Value keeps it for the read-back on OK).
      const std::string text = grid.At(column - 1, row).Text;
      Put_Code_Cell(grid, column - 1, row, value, state, format);
      grid.At(column - 1, row).Text = text;
    }
}

void Split_Refinement_Code(float code, int& number, float& multiplier) {
  number = Nearest_Number(std::fabs(static_cast<double>(code)));
  // fmod keeps the sign of the code, while the number comes from its magnitude: -31.5 splits into
  // number 3 and multiplier -1.5.
  multiplier = std::fmod(code, 10.0f);
}

namespace {

bool Has_Number(float code) { return Nearest_Number(std::fabs(static_cast<double>(code))) != 0; }

// Calls visit(code, name-maker) for every code of the group in the model's order.
template <class Visit>
void Walk_Group(int group, Visit&& visit) {
  // Each visit gets a callable that makes the name on demand, with the indices captured by value,
  // so a pass that only counts builds no names.
  const int patterns = Patterns_In_Use(), phases = Phases_In_Use();
  switch (group) {
    case Group_Global:
      for (int q = 1; q <= patterns; ++q) {
        const PCR_Pattern_Type& p = PCR_Patterns[q];
        for (int k = 1; k <= PCR_Max_Global_Parameters; ++k)
          visit(p.GLB_Code[k], [=](std::string& n) { Get_Global_Parameter_Name(k, q, n); });
      }
      break;
    case Group_Atoms:
      for (int ph = 1; ph <= phases; ++ph) {
        const int first = Atom_Offset(ph);
        for (int a = first + 1; a <= std::min(first + Atoms_Of(ph), PCR_Max_Atoms); ++a)
          for (int k = 1; k <= PCR_Max_Atom_Parameters; ++k)
            visit(PCR_Atoms[a].Atom_Codes[k], [=](std::string& n) { Get_Atom_Parameter_Name(a, k, ph, n); });
      }
      break;
    case Group_Profile:
      for (int q = 1; q <= patterns; ++q)
        for (int ph = 1; ph <= phases; ++ph)
          for (int k = 1; k <= PCR_Max_Profile_Parameters; ++k)
            visit(PAR_Code(ph, k, q), [=](std::string& n) { Get_Profile_Parameter_Name(ph, k, q, n); });
      break;
    case Group_Vectors:
      for (int ph = 1; ph <= phases; ++ph)
        for (int v = 1; v <= Vectors_Of(ph); ++v)
          for (int c = 1; c <= 3; ++c)
            visit(PCR_Phases[ph].Magnetic.Kvec_Code[v][c - 1],
                  [=](std::string& n) { Get_Kvector_Parameter_Name(ph, v, c, n); });
      break;
    default: break;
  }
}

}  // namespace

void Count_Codes_In_Group(std::string_view word) {
  std::string key;
  for (std::size_t i = 0; i < word.size() && i < 2; ++i)
    key += static_cast<char>(std::tolower(static_cast<unsigned char>(word[i])));
  int group = -1;
  if (key == "gl") group = Group_Global;
  else if (key == "xl") group = Group_Atoms;
  else if (key == "pa") group = Group_Profile;
  else if (key == "nv") group = Group_Vectors;
  if (group < 0) return;
  Code_Group_Result& result = Code_Groups[group];
  int count = 0;
  // The first pass finds the size of the list and the second fills it. Both use the same walk and
  // the same test, so the names come out in the order counted.
  Walk_Group(group, [&count](float code, auto&&) {
    if (Has_Number(code)) ++count;
  });
  // Stored before the early return, so Count becomes 0 even where the old Names stay; readers must
  // go by Count.
  result.Count = count;
  if (count == 0) return;
  result.Names.assign(count, std::string());
  std::size_t i = 0;
  Walk_Group(group, [&](float code, auto&& make_name) {
    if (Has_Number(code) && i < result.Names.size()) make_name(result.Names[i++]);
  });
}

}  // namespace tarnvale::editor
