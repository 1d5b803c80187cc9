// The Output Information dialog (326) without its window: the main page, the general page (108)
// and the pattern page (327) as a record of control values, filled ("F"), checked by the rules
// after a change ("M") and stored ("S") by one routine per page. A switch keeps its value, also
// one that no cell stands for, unless a cell of that switch was changed; patterns beyond the
// dialog's seven columns keep theirs.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "system/one_based.h"

namespace tarnvale::editor {

inline constexpr int Output_Columns = 7;

// A grid of check boxes: rows 1..n, pattern columns 1..7 (slot 0 of each unused).
using Switch_Grid = quellix::Slot_Vector<quellix::Slots<bool, Output_Columns>>;

struct Limit_Row {
  bool Ticked = false;
  bool Editable = false;
  std::string Low, High;  // "TH_min", "TH_max"
};

struct Output_Controls {
  // Main page.
  int Pcr_Item = 1;            // list 1016
  bool Single_Enabled = true;  // 1299
  bool Single = false;
  bool Rpa = false, Cif = false, Sym = false;  // 1019, 1020, 1018
  bool Sav_Enabled = true;                     // sub-tab 315
  // General page.
  bool Last_Cycle = false;  // 1031
  int Matrix_Item = 1;      // list 1032
  // Grids 1514 .. 1521 by identifier.
  std::map<int, Switch_Grid> Grids;
  quellix::Slots<bool, Output_Columns> Simulation_Read_Only{};  // grid 1515 cells
  quellix::Slots<bool, Output_Columns> Column_Read_Only{};      // columns headed "-"
  std::string Hkl_First_Row = "Code, h,k,l,mult,d,2TH,FWHM, I_o, I_c, (I_o - I_c)";
  std::vector<Limit_Row> Sav, Plot;  // grids 1525, 1526: one row per pattern, at least 4
};

// The rows of each pattern grid.
int Output_Grid_Rows(int grid);
// Fill: the whole dialog from the model.
Output_Controls Fill_Output_Dialog();
// The page routines; mode "F", "S" or "M" (either case), others do nothing. For "M", grid,
// row and column name the cell just toggled (grid 0: a box of the main page, row its field).
void Output_General_Page(char mode, Output_Controls& controls, int grid = 0, int row = 0, int column = 0);
void Output_Pattern_Pages(char mode, Output_Controls& controls, int grid = 0, int row = 0, int column = 0);
// The main page's rule after its box field was ticked or unticked.
void Output_Main_Rules(Output_Controls& controls, int field);
// OK: the pages stored in their order, then Pcr, the single-pattern form with its title, Rpa and
// Sym. False, with nothing stored, when a limit cell of a ticked row is not a number.
bool Store_Output_Dialog(const Output_Controls& controls, std::string& message);
// The check of that OK alone (nothing stored).
bool Check_Output_Dialog(const Output_Controls& controls, std::string& message);

}  // namespace tarnvale::editor
