// The atoms page of a magnetic phase whose moments are given as complex parts or coefficients
// (dialog 185, abs(Jbt) 10) without its window: the atoms grid (label, type, rotation and
// propagation-vector numbers, position, Biso, occupancy with their codes, the kind of thermal
// and magnetic factor, the species), the moment grid (slots 6 to 12, one row per magnetic atom)
// and the grid of betas or special form-factor terms (one row per anisotropic or form-factor atom).
#pragma once

#include <array>
#include <string>

#include "code_cells.h"
#include "magnetic_atom_rows.h"
#include "system/one_based.h"

namespace tarnvale::editor {

inline constexpr int Moment_Coefficients_Dialog_Id = 185;
inline constexpr int Moment_Atoms_Grid_Id = 1362;
inline constexpr int Moment_Parts_Grid_Id = 1363;
inline constexpr int Moment_Terms_Grid_Id = 1364;
inline constexpr const char* Moment_Coefficients_Help_Topic = "dialog_refphaatm5.htm";

struct Moment_Coefficients_Page {
  std::string Title;
  int Count = 0;  // spinner 1356
  bool Atoms_Enabled = false, Moments_Enabled = false, Terms_Enabled = false;
  // Columns 1 label, 2 type, 3 Mag, 4 Vek (texts), 5..14 value and box pairs, 15 the kind's
  // option name, 16 the species. The option (1..6; 0 for a kind no option shows, which OK keeps)
  // is kept beside the grid.
  Code_Grid Atoms{Moment_Atoms_Grid_Id, 16, 0};
  quellix::Slot_Vector<int> Option = quellix::Slot_Vector<int>(0);
  // Grid 1363: one row per atom with option 2 or 4 (kind 1 or 3), Moments_Atom(row) its atom.
  Code_Grid Moments{Moment_Parts_Grid_Id, 14, 0};
  quellix::Slot_Vector<int> Moments_Atom = quellix::Slot_Vector<int>(0);
  std::array<std::string, 15> Moment_Labels{};  // by column; empty keeps the resource's
  // Grid 1364: one row per atom with option 3, 4 or 5; Terms_Atom(row) its atom and
  // Terms_Form(row) whether the row holds the fourteen form-factor terms (else six betas).
  Code_Grid Terms{Moment_Terms_Grid_Id, 28, 0};
  quellix::Slot_Vector<int> Terms_Atom = quellix::Slot_Vector<int>(0);
  quellix::Slot_Vector<char> Terms_Form = quellix::Slot_Vector<char>(0);  // 1 for form-factor terms
  std::array<std::string, 29> Terms_Labels{};                             // by column
  bool Terms_Last_Pair_Disabled = false;                                  // columns 13 and 14 of the 14-column layout
};

Moment_Coefficients_Page Fill_Moment_Coefficients_Page(int phase);
// Column 15 of an atom row set to another option (1..6): the moment and terms grids follow.
// An atom keeps its cells when it keeps its row kind; an atom new to a grid shows the model's values.
void Moment_Coefficients_Type_Changed(Moment_Coefficients_Page& page, int phase, int row, int option);
// Spinner 1356 changed: rows added empty ("Isotropic"), rows beyond removed, the grids follow.
void Moment_Coefficients_Count_Changed(Moment_Coefficients_Page& page, int phase, int count);
// A field-change event of the page (Last_Event): a click on a box of grids 1362, 1363, 1364
// recolours the value beside it; the species and texts trigger nothing.
void Moment_Coefficients_Cell_Changed(Moment_Coefficients_Page& page);
// "Refine Positions" (1269), "Refine B_iso" (1509), "Refine B_aniso" (1510), "Fix All" (1343).
void Moment_Coefficients_Button(Moment_Coefficients_Page& page, int button);
// OK: Nat, every atom, its moment and its betas or terms. Atoms of the later phases move with a
// changed count. False, nothing stored, with "Some Cells are undefined" for a cell that does not
// read, or a message for more atoms than the model holds.
bool Store_Moment_Coefficients_Page(int phase, const Moment_Coefficients_Page& page, std::string& message);

}  // namespace tarnvale::editor
