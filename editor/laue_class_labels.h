// Laue-class labels of the microstructure coefficient grids: the Laue-class list entry, the
// grid's columns (a value column and a check-box column per coefficient) and the term captions
// of the quartic strain form and of the spherical-harmonic size model.
#pragma once

#include <string>
#include <vector>

#include "system/one_based.h"

namespace tarnvale::editor {

inline constexpr int Strain_Laue_List_Id = 1392, Strain_Coefficient_Grid_Id = 1402;
inline constexpr int Size_Laue_List_Id = 1393, Size_Coefficient_Grid_Id = 1391;

// Column states of a grid: disabled, enabled, read-only (the kit's numbers).
inline constexpr int Column_Disabled = 0, Column_Enabled = 1, Column_Read_Only = 2;

struct Coefficient_Column {
  bool Check_Box = false;  // odd columns hold values, even ones the refinement check boxes
  std::string Caption;
  int State = Column_Enabled;
};

// The Laue-class list and the one-row coefficient grid of a sub-page, without their window.
struct Laue_Class_Grid {
  quellix::Slot_Vector<std::string> Entries;  // 1..n, entry 0 unused
  int Selected = 0;
  quellix::Slot_Vector<Coefficient_Column> Columns;  // 1..Column_Count(), entry 0 unused
  int Column_Count() const { return Columns.Last() > 0 ? Columns.Last() : 0; }
};

// The list of the strain sub-page (269) and of the size sub-page (280), nothing selected, no columns.
Laue_Class_Grid Strain_Laue_Grid();
Laue_Class_Grid Size_Laue_Grid();

// Strain Laue code 1, 2, -2, 3..14: the class selected, at least 8 columns (pairs past the last
// term read-only with blank captions), the S_hkl captions. Any other code changes nothing.
void Set_Quartic_Strain_Labels(int code, Laue_Class_Grid& grid);
// Size Laue code 15..22: twice the terms' columns, the first class of a pair sharing the code
// selected, the Ylm (Klm for the cubic classes) captions. Any other code changes nothing.
void Set_Harmonic_Size_Labels(int code, Laue_Class_Grid& grid);

}  // namespace tarnvale::editor
