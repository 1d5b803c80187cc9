// The integrated-intensities page of a phase in a pattern (dialog 194) without its window: the
// cell of the phase in the pattern, six scale factors and seven extinction parameters with
// their codes, PAR slots 1..5 and 12, and 13..19.
#pragma once

#include <string>

#include "base/parameter_slots.h"
#include "code_cells.h"

namespace tarnvale::editor {

inline constexpr int Integrated_Intensities_Dialog_Id = 194;
inline constexpr int Intensity_Cell_Grid_Id = 1267, Intensity_Scale_Grid_Id = 1359, Intensity_Extinction_Grid_Id = 1369;
inline constexpr const char* Intensity_Code_Format = "(g10.5)";
inline constexpr const char* Intensity_Help_Topic = "dialog_refphapatintensities.htm";

struct Integrated_Intensities_Page {
  int Phase = 0, Pattern = 0;
  std::string Title;
  Code_Grid Cell{Intensity_Cell_Grid_Id, 6, 1};               // a, b, c, alpha, beta, gamma
  Code_Grid Scales{Intensity_Scale_Grid_Id, 12, 1};           // "1".."6", each with its box
  Code_Grid Extinction{Intensity_Extinction_Grid_Id, 14, 1};  // "1".."7", each with its box
};

// PAR slot of extinction parameter i (1..7); scale factor i (1..6) is in par::Scale_Slots[i].
inline int Intensity_Extinction_Slot(int i) { return par::Ext1 - 1 + i; }

Integrated_Intensities_Page Fill_Integrated_Intensities_Page(int ph, int p);
// "Refine All" ("refin") / "Fix All" ("fixed"): the code cells of both grids; the model untouched.
void Integrated_Intensities_Set_All(Integrated_Intensities_Page& page, const std::string& state);
// OK: the cell, the scale factors, the extinction parameters, each group stored once it reads
// whole. False with "Some fields are undefined" at the first group that does not; the groups
// before it stay stored and the page stays open. The cell goes through Store_Pattern_Cell.
bool Store_Integrated_Intensities_Page(const Integrated_Intensities_Page& page, std::string& message);

}  // namespace tarnvale::editor
