/*
 * Registers and runs the dialog for the user given scattering sets of one pattern, analytical and
 * tabulated. Fill_Scattering_Sets supplies the values, the dialog shows them, and on OK
 * Get_Controls gathers the whole dialog again for Store_Scattering_Sets. The dialog's fields are
 * the sole working state in between, so leaving by Cancel or by closing stores nothing. The kit
 * calls act on the selected dialog, which is why it is selected again before fields are read.
 * Registration must come before editing, since editing loads the dialog by its number.
 */
#include "window/scattering_sets_window.h"

#include <string>

#include "dialogs.h"
#include "editor.h"
#include "editor_state.h"
#include "events.h"
#include "grids.h"
#include "kit_types.h"
#include "model/pcr_model.h"
#include "scattering_sets.h"
#include "window/dialog_tables.h"
#include "system/format_engine.h"

namespace tarnvale::editor::window {

namespace {

constexpr int Total_Field = 1188, Analytic_Box = 1189, Analytic_Spinner = 1186, Analytic_Grid = 1193,
              Tabulated_Box = 1192, Tabulated_Spinner = 1297, Tabulated_Grid = 1194;
// One row holds one analytical set, so the spinner's count is also the number of rows in use.
constexpr int Analytic_Rows = PCR_Max_Scattering_Sets;
// Each table holds at most 59 points, one row each.
constexpr int Tabulated_Rows = PCR_Max_Scattering_Sets * PCR_Max_Scattering_Pairs;

void State(int field, bool on) { kit::WDialogFieldState(field, on ? kit::Enabled : kit::Disabled); }

// Starts from 0, so a field the kit leaves unwritten reads as 0.
int Get_Int(int field) {
  int v = 0;
  kit::WDialogGetInteger(field, v);
  kit::Field_Error();
  return v;
}

bool Ticked(int box) {
  int state = 0;
  kit::WDialogGetCheckBox(box, state);
  return state == 1;
}

// Columns and rows count from 1. A cell without a value gives an empty string and is not read.
std::string Cell(int grid, int column, int row) {
  std::string text;
  if (kit::Grid_Cell_Has_Value(grid, column, row)) kit::WGridGetCellString(grid, column, row, text);
  return text;
}

// Leaves Total unset. A table's rows are gathered by its count, whether or not its box is ticked.
Scattering_Controls Get_Controls() {
  Scattering_Controls c;
  kit::WDialogSelect(Scattering_Dialog);
  c.Analytic_On = Ticked(Analytic_Box);
  c.Tabulated_On = Ticked(Tabulated_Box);
  c.Analytic_Count = Get_Int(Analytic_Spinner);
  c.Tabulated_Count = Get_Int(Tabulated_Spinner);
  // Grid rows from 1 go to list entries from 0: a count of 3 reads rows 1 to 3 into entries 0 to
  // 2.
  for (int r = 1; r <= std::min(c.Analytic_Count, Analytic_Rows); ++r) {
    std::array<std::string, 12> row{};
    for (int k = 0; k < 12; ++k) row[k] = Cell(Analytic_Grid, k + 1, r);
    c.Analytic.push_back(row);
  }
  // The count is of sets while a row is one point, so it cannot tell how many rows are filled. The
  // whole grid is read and blank rows arrive as empty strings; a count of 0 leaves the list empty.
  if (c.Tabulated_Count > 0) {
    for (int r = 1; r <= Tabulated_Rows; ++r) {
      std::array<std::string, 5> row{};
      for (int k = 0; k < 5; ++k) row[k] = Cell(Tabulated_Grid, k + 1, r);
      c.Tabulated.push_back(row);
    }
  }
  return c;
}

// A grid opens when its box is ticked and its count is above 0. With the box ticked and a count of
// 0 the spinner is open and the grid stays disabled.
void Spinner_Rules() {
  kit::WDialogSelect(Scattering_Dialog);
  const bool a = Ticked(Analytic_Box), t = Ticked(Tabulated_Box);
  State(Analytic_Spinner, a);
  State(Analytic_Grid, a && Get_Int(Analytic_Spinner) > 0);
  State(Tabulated_Spinner, t);
  State(Tabulated_Grid, t && Get_Int(Tabulated_Spinner) > 0);
}

}  // namespace

void Register_Scattering_Dialog() {
  kit::Dialog_Resource d;
  d.Id = Scattering_Dialog;
  d.Caption = "User given Scattering Sets";
  // Column order is the cell order of the row arrays: the symbol and eleven numbers make the 12
  // cells that Get_Controls reads.
  std::vector<kit::Grid_Column> analytic = {Grid_Column_Of("Symbol", kit::Cell_Kind::String)};
  for (const char* h :
       {"Df' / b", "Df\"", "A1 / A", "B1 / a", "A2 / B", "B2 / b", "A3 / C", "B3 / c", "A4 / D", "B4", "C"})
    analytic.push_back(Grid_Column_Of(h, kit::Cell_Kind::Real, Scattering_Format));
  // The symbol and four numbers, the 5 cells of a tabulated row.
  std::vector<kit::Grid_Column> tabulated = {Grid_Column_Of("Symbol", kit::Cell_Kind::String)};
  for (const char* h : {"Df'", "Df\"", "Sin_T/L", "Value"})
    tabulated.push_back(Grid_Column_Of(h, kit::Cell_Kind::Real, Scattering_Format));
  kit::Control total = Integer_Control(Total_Field, 0, PCR_Max_Scattering_Sets);
  d.Controls = {
      Label_Control(0, "Total Number of Scattering Sets:"),
      total,
      Check_Control(Analytic_Box, "Analytical Function / Df',Df'' + internal exponential expansion coefficients"),
      Spinner_Control(Analytic_Spinner, 0, PCR_Max_Scattering_Sets),
      Grid_Control(Analytic_Grid, analytic, Analytic_Rows),
      Check_Control(Tabulated_Box, "Tabulated Form Factors"),
      Spinner_Control(Tabulated_Spinner, 0, PCR_Max_Scattering_Sets),
      Grid_Control(Tabulated_Grid, tabulated, Tabulated_Rows),
      Button_Control(kit::Id_OK, "OK"),
      Button_Control(kit::Id_Cancel, "Cancel")};
  kit::Register_Dialog(d);
}

void Edit_Scattering_Sets(int& pattern) {
  // Remembered so that the dialog that was current can be selected again at the end.
  const int parent = kit::Dialog_Current();
  kit::WDialogLoad(Scattering_Dialog);
  kit::WDialogTitle("User given Scattering Sets: " +
                    quellix::system::Write_Format("(a,i1,a)", "Pattern ", pattern, " "));
  kit::WDialogColour(Analytic_Spinner, 65535, -1);
  kit::WDialogColour(Tabulated_Spinner, 65535, -1);
  kit::WDialogRangeInteger(Analytic_Spinner, 0, PCR_Max_Scattering_Sets);
  kit::WDialogRangeInteger(Tabulated_Spinner, 0, PCR_Max_Scattering_Sets);
  kit::WDialogFieldState(Total_Field, kit::Read_Only);
  const Scattering_Controls c = Fill_Scattering_Sets(pattern);
  kit::WDialogPutInteger(Total_Field, c.Total);
  // Empty texts are skipped, so those cells hold no value and Cell gives them back as empty.
  for (std::size_t r = 0; r < c.Analytic.size(); ++r)
    for (int k = 0; k < 12; ++k)
      if (!c.Analytic[r][k].empty())
        kit::WGridPutCellString(Analytic_Grid, k + 1, static_cast<int>(r) + 1, c.Analytic[r][k]);
  for (std::size_t r = 0; r < c.Tabulated.size() && r < static_cast<std::size_t>(Tabulated_Rows); ++r)
    for (int k = 0; k < 5; ++k)
      if (!c.Tabulated[r][k].empty())
        kit::WGridPutCellString(Tabulated_Grid, k + 1, static_cast<int>(r) + 1, c.Tabulated[r][k]);
  kit::WDialogPutCheckBox(Analytic_Box, c.Analytic_On ? 1 : 0);
  kit::WDialogPutCheckBox(Tabulated_Box, c.Tabulated_On ? 1 : 0);
  kit::WDialogPutInteger(Analytic_Spinner, c.Analytic_Count);
  kit::WDialogPutInteger(Tabulated_Spinner, c.Tabulated_Count);
  // Must follow the boxes and counts above, because it reads them back from the dialog.
  Spinner_Rules();
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // The earlier setting is kept, as the loop needs Field_Changed events and the caller may have
  // had them off.
  const bool events_were_on = kit::Event_Is_Enabled(kit::Field_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m, Scattering_Dialog);
    kit::WDialogSelect(Scattering_Dialog);
    if (kind == kit::Field_Changed) {
      Spinner_Rules();
    } else if (kind == kit::Push_Button) {
      if (m.Command_Value == kit::Id_Help) {
        kit::WHelpFile(Editor.Help_Dir + "dialog_patscatterform.htm");
      } else if (m.Command_Value == kit::Id_OK) {
        std::string message;
        // A refused store shows its message and the loop goes on, with the entries still in the
        // dialog. The model is marked as changed after a successful store alone.
        if (Store_Scattering_Sets(pattern, Get_Controls(), message)) {
          Mark_Model_Changed();
          break;
        }
        Show_Error(message);
      } else if (m.Command_Value == kit::Id_Cancel) {
        break;
      }
    } else if (kind == kit::Close_Request) {
      break;
    }
  }
  kit::Event_Enable(kit::Field_Changed, events_were_on);
  kit::WDialogUnload(Scattering_Dialog);
  if (parent > 0) kit::WDialogSelect(parent);
}

}  // namespace tarnvale::editor::window
