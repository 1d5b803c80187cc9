// The phase page (328) of the Output Information dialog without its window: drawing files (grid
// 1523), overlapped peaks (1513), geometric and bond-valence calculations (1524, laid out by
// Build_Distance_Grid) and atom files (1522), filled ("F"), kept consistent ("M") and stored
// ("S"). A phase's switches change only when one of its cells was changed.
#pragma once

#include <string>
#include <vector>

#include "system/one_based.h"

namespace tarnvale::editor {

inline constexpr int Output_Phase_Columns = 16;
using Phase_Row = quellix::Slots<bool, Output_Phase_Columns>;  // phases 1..16

struct Distance_Row {
  bool GC = false, BVS = false;
  std::string Distance, Angle, Cations, Anions, Tolerance;  // columns 2, 3, 5, 6, 7
  std::vector<std::string> Cation_Names, Anion_Names;
  bool Distances_Editable = false, Bvs_Editable = false;
};

struct Output_Phase_Controls {
  quellix::Slots<Phase_Row, 2> Drawing{};  // rows 1, 2
  Phase_Row Overlap{};                     // grid 1513
  quellix::Slots<Phase_Row, 3> Atoms{};    // rows 1..3 of grid 1522
  Phase_Row Atoms_Read_Only{};
  int Atom_Columns = 10;
  quellix::Slot_Vector<Distance_Row> Distances{0};  // grid 1524, rows 1..phases (slot 0 unused)
  int Cation_Columns = 0, Anion_Columns = 0;
  bool Distances_Enabled = false, Atoms_Enabled = false, Overlap_Enabled = false;  // sub-tabs 318, 317, 250
};

// The distance grid's columns: 7 fixed ones, the cation and the anion name columns. With
// "modify" the rows keep the names entered (padded or cut to the new counts).
int Build_Distance_Grid(Output_Phase_Controls& controls, int cations, int anions, int phases,
                        const std::string& mode = "");
// grid and row name the cell just changed for "M" (column: the phase for 1523 and 1522, the
// column of grid 1524).
void Output_Phase_Pages(char mode, Output_Phase_Controls& controls, int grid = 0, int row = 0, int column = 0);
Output_Phase_Controls Fill_Output_Phases();
// False, with "Input values are incorrect" and nothing stored, when a distance, count or
// tolerance is not a number or a count passes the model's 30 names.
bool Store_Output_Phases(const Output_Phase_Controls& controls, std::string& message);

}  // namespace tarnvale::editor
