// Two atoms pages of magnetic phases without their windows, both an atoms grid (label, type,
// position, Biso, occupancy with their codes) beside grids of further atom parameters, one row
// per atom: the conical moments (dialog 183, abs(Jbt) 5) and the moments or basis-function
// coefficients (dialog 178, abs(Jbt) 1) with the magnetic rotation and propagation-vector numbers.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "code_cells.h"
#include "system/one_based.h"

namespace tarnvale::editor {

inline constexpr int Conical_Dialog_Id = 183;
inline constexpr int Basis_Dialog_Id = 178;

// A grid of further parameters: value column -> atom parameter slot, one row per atom.
struct Slot_Grid {
  Code_Grid Grid;
  std::vector<std::pair<int, int>> Cells;           // (value column, slot)
  quellix::Slot_Vector<std::string> Column_Labels;  // by column, from 1 (entry 0 unused); empty keeps the resource's
  int Read_Only_From = 0;                           // columns from this one read-only (0 none)
  bool Enabled = true;
};

struct Magnetic_Atoms_Page {
  int Dialog = 0;
  std::string Title;
  std::string Help_Topic;
  std::string Message;        // the page's message for an unreadable cell
  int Count = 0;              // spinner 1356
  int First_Code_Column = 3;  // atoms grid: columns before it are texts (label, type, Mag, Vek)
  Code_Grid Atoms;
  std::vector<Slot_Grid> Extra;
  std::string Label_1397, Label_1406;  // the basis-function page's grid captions
};

Magnetic_Atoms_Page Fill_Conical_Page(int phase);
Magnetic_Atoms_Page Fill_Basis_Page(int phase);
// Spinner 1356 changed: every grid follows it (new rows empty).
void Magnetic_Atoms_Count_Changed(Magnetic_Atoms_Page& page, int count);
// "Refine Positions" (1269), "Refine B_iso" (1509), "Fix All" (1343).
void Magnetic_Atoms_Button(Magnetic_Atoms_Page& page, int button);
// OK: Nat and every atom of the phase (later phases' atoms move with a changed count). False,
// nothing stored, with the page's message for an unreadable cell.
bool Store_Magnetic_Atoms_Page(int phase, const Magnetic_Atoms_Page& page, std::string& message);

}  // namespace tarnvale::editor
