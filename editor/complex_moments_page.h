// The atoms page of a magnetic phase whose moments are complex vectors and whose atoms may carry
// displacement waves (dialog 189, abs(Jbt) 15) without its window: the atoms grid (label, type,
// rotation and propagation-vector numbers, position, Biso, occupancy with their codes, the kind of
// thermal and magnetic factor, the number of waves), the moment grid (slots 6 to 12, one row per
// magnetic atom), the betas grid (slots 13 to 18, one row per anisotropic atom) and the wave grid
// (seven slots and the Dep and Dvek numbers per wave, Nki rows per atom).
#pragma once

#include <array>
#include <string>

#include "code_cells.h"
#include "system/one_based.h"

namespace tarnvale::editor {

inline constexpr int Complex_Moments_Dialog_Id = 189;
inline constexpr int Complex_Atoms_Grid_Id = 1365;
inline constexpr int Complex_Parts_Grid_Id = 1366;
inline constexpr int Complex_Betas_Grid_Id = 1367;
inline constexpr int Complex_Waves_Grid_Id = 1368;
inline constexpr const char* Complex_Moments_Help_Topic = "dialog_refphaatm6.htm";

struct Complex_Moments_Page {
  std::string Title;
  int Count = 0;  // spinner 1356
  bool Atoms_Enabled = false, Moments_Enabled = false, Betas_Enabled = false, Waves_Enabled = false;
  // Columns 1 label, 2 type, 3 Mag, 4 Vek (texts), 5..14 value and box pairs, 15 the kind's
  // option name, 16 the number of waves. The option (1..6 of Magnetic_Thermal_Options; 0 for a
  // kind no option shows, which OK keeps) is kept beside the grid.
  Code_Grid Atoms{Complex_Atoms_Grid_Id, 16, 0};
  quellix::Slot_Vector<int> Option = quellix::Slot_Vector<int>(0);
  // Grid 1366: one row per magnetic atom, Moments_Atom(row) its atom.
  Code_Grid Moments{Complex_Parts_Grid_Id, 14, 0};
  quellix::Slot_Vector<int> Moments_Atom = quellix::Slot_Vector<int>(0);
  std::array<std::string, 15> Moment_Labels{};  // by column; empty keeps the resource's
  // Grid 1367: one row per atom carrying betas, Betas_Atom(row) its atom; the seventh pair
  // (columns 13, 14) unused and disabled.
  Code_Grid Betas{Complex_Betas_Grid_Id, 14, 0};
  quellix::Slot_Vector<int> Betas_Atom = quellix::Slot_Vector<int>(0);
  std::array<std::string, 15> Betas_Labels{};
  // Grid 1368: columns 1..14 value and box pairs, 15 Dep, 16 Dvek; row r holds wave
  // Waves_Wave(r) of atom Waves_Atom(r).
  Code_Grid Waves{Complex_Waves_Grid_Id, 16, 0};
  quellix::Slot_Vector<int> Waves_Atom = quellix::Slot_Vector<int>(0), Waves_Wave = quellix::Slot_Vector<int>(0);
};

Complex_Moments_Page Fill_Complex_Moments_Page(int phase);
// Column 15 of an atom row set to another option (1..6): the moment and betas grids follow.
// An atom keeps its cells when it keeps its row; an atom new to a grid shows the model's values.
void Complex_Moments_Type_Changed(Complex_Moments_Page& page, int phase, int row, int option);
// Column 16 (the numbers of waves) changed: the wave grid follows, a wave kept keeps its cells.
void Complex_Moments_Waves_Changed(Complex_Moments_Page& page, int phase);
// Spinner 1356 changed: rows added empty ("Isotropic"), rows beyond removed, the grids follow.
void Complex_Moments_Count_Changed(Complex_Moments_Page& page, int phase, int count);
// A field-change event of the page (Last_Event): a click on a box of one of the four grids
// recolours the value beside it; a change of column 16 lays the wave grid out again.
void Complex_Moments_Cell_Changed(Complex_Moments_Page& page, int phase);
// "Refine Positions" (1269), "Refine B_iso" (1509), "Refine B_aniso" (1510), "Fix All" (1343).
void Complex_Moments_Button(Complex_Moments_Page& page, int button);
// OK: Nat, every atom, its moment, betas and waves. Atoms of the later phases move with a changed
// count. False, nothing stored, with "Some Cells are undefined" for a cell that does not read, or
// a message for more waves than an atom holds or more atoms than the model holds.
bool Store_Complex_Moments_Page(int phase, const Complex_Moments_Page& page, std::string& message);

}  // namespace tarnvale::editor
