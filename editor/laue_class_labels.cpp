#include "laue_class_labels.h"

#include <algorithm>

#include "laue_class_tables.h"

namespace tarnvale::editor {

namespace {

template <std::size_t N>
Laue_Class_Grid Grid_Of(const std::array<const char*, N>& list) {
  Laue_Class_Grid grid;
  for (const char* e : list) grid.Entries.Push_Back(e);
  grid.Columns.Resize(0);
  return grid;
}

template <std::size_t N>
const Laue_Class_Labels* Find(const std::array<Laue_Class_Labels, N>& table, int code) {
  const auto it =
      std::find_if(table.begin(), table.end(), [code](const Laue_Class_Labels& c) { return c.Code == code; });
  return it == table.end() ? nullptr : &*it;
}

// A grid of the given columns, alternately value and check box; one of that size kept as it is
// (its cells and captions stay until rewritten).
void Shape(Laue_Class_Grid& grid, int columns) {
  if (grid.Column_Count() == columns) return;
  grid.Columns.Resize(columns);
  for (int c = 1; c <= columns; ++c) grid.Columns[c].Check_Box = c % 2 == 0;
}

void Write_Captions(Laue_Class_Grid& grid, const Laue_Class_Labels& labels) {
  for (int i = 1; i <= labels.Terms; ++i) grid.Columns[2 * i - 1].Caption = labels.Captions[i - 1];
}

}  // namespace

Laue_Class_Grid Strain_Laue_Grid() { return Grid_Of(Strain_Laue_List); }
Laue_Class_Grid Size_Laue_Grid() { return Grid_Of(Size_Laue_List); }

void Set_Quartic_Strain_Labels(int code, Laue_Class_Grid& grid) {
  const Laue_Class_Labels* labels = Find(Strain_Laue_Classes, code);
  if (labels == nullptr) return;
  grid.Selected = labels->Entry;
  Shape(grid, labels->Columns);
  // The grid keeps four pairs at the least; those past the class's terms take no value.
  for (int c = 1; c <= grid.Column_Count(); ++c) {
    Coefficient_Column& column = grid.Columns[c];
    const bool in_use = (c + 1) / 2 <= labels->Terms;
    column.State = in_use ? Column_Enabled : Column_Read_Only;
    if (!in_use && !column.Check_Box) column.Caption = " ";
  }
  Write_Captions(grid, *labels);
}

void Set_Harmonic_Size_Labels(int code, Laue_Class_Grid& grid) {
  const Laue_Class_Labels* labels = Find(Size_Laue_Classes, code);
  if (labels == nullptr) return;
  Shape(grid, labels->Columns);
  grid.Selected = labels->Entry;
  Write_Captions(grid, *labels);
}

}  // namespace tarnvale::editor
