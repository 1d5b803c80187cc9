/*
 * Registers and runs the dialog for a phase's symmetry, with tab pages for the operators, the
 * magnetic and displacement matrices, and the basis functions. Symmetry_Controls holds the state;
 * Put draws it, and Take reads back the typed text, most boxes and the Ci choices. Take does not
 * read the mode, the counts or the complex flag: the event loop finds a change in them by
 * comparing the control with c, calls Take to keep the other edits, lets a handler update c, then
 * calls Put. OK goes through Store_Phase_Symmetry, and the dialog stays open if that returns a
 * message.
 */
#include "window/phase_symmetry_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs.h"
#include "editor.h"
#include "editor_state.h"
#include "events.h"
#include "grids.h"
#include "kit_types.h"
#include "phase_symmetry.h"
#include "window/dialog_tables.h"

namespace tarnvale::editor::window {

namespace {

constexpr int Yellow = 65535;

void State(int field, bool on) { kit::WDialogFieldState(field, on ? kit::Enabled : kit::Disabled); }

std::string Cell(int grid, int column, int row) {
  std::string s;
  if (kit::Grid_Cell_Has_Value(grid, column, row)) kit::WGridGetCellString(grid, column, row, s);
  return s;
}

// Shared by the magnetic, displacement and basis grids. Column 1 is the number and column 2 the
// text; phase says whether there is a third column, which the basis grid lacks.
void Put_Rows(int grid, const quellix::Slot_Vector<Symmetry_Row>& rows, bool enabled, bool phase) {
  State(grid, enabled);
  const int n = rows.Last();
  kit::WGridRows(grid, std::max(n, 0));
  for (int r = 1; r <= n; ++r) {
    const Symmetry_Row& row = rows[r];
    // A number of 0 or less shows as a blank cell, cleared so that an older number does not
    // remain.
    if (row.Num > 0) kit::WGridPutCellInteger(grid, 1, r, row.Num);
    else kit::WGridClearCell(grid, 1, r);
    kit::WGridPutCellString(grid, 2, r, row.Text);
    if (phase) kit::WGridPutCellString(grid, 3, r, row.Phase);
    kit::WGridStateCell(grid, 1, r, kit::Read_Only);
  }
}

// Num is not read back, since Put_Rows makes its column read-only. The row count comes from the
// vector, not the grid, so the vector must still match what Put_Rows last drew.
void Take_Rows(int grid, quellix::Slot_Vector<Symmetry_Row>& rows, bool phase) {
  for (int r = 1; r <= rows.Last(); ++r) {
    rows[r].Text = Cell(grid, 2, r);
    if (phase) rows[r].Phase = Cell(grid, 3, r);
  }
}

// Draws c page by page and ends with the outer dialog selected, which the WDialogShow after the
// first call needs.
void Put(const Symmetry_Controls& c) {
  kit::WDialogSelect(Symmetry_Dialog_Id);
  kit::WDialogPutString(Symbol_Field, c.Symbol);
  kit::WDialogPutOption(Mode_List, c.Mode_Item);
  State(Automatic_Button, c.Automatic_Button);
  kit::WDialogTabState(Symmetry_Tabs, Operators_Page, c.Operators_Tab ? 1 : 0);
  kit::WDialogTabState(Symmetry_Tabs, Rotations_Page, c.Rotations_Tab ? 1 : 0);
  kit::WDialogTabState(Symmetry_Tabs, Irreps_Page, c.Basis_Tab ? 1 : 0);

  kit::WDialogSelect(Operators_Page);
  if (c.Laue_Item >= 1) kit::WDialogPutOption(Laue_List, c.Laue_Item);
  kit::WDialogPutCheckBox(Centre_Box, c.Centric ? 1 : 0);
  kit::WDialogPutInteger(Operator_Count_Field, c.Operator_Count);
  for (const int f : {Laue_List, Centre_Box, Operator_Count_Field}) State(f, c.Page_Fields);
  const int n = c.Operators.Last();
  State(Operator_Grid, c.Operators_Grid);
  // Two operators share a row, rounded up: 5 operators need (5 + 1) / 2 = 3 rows.
  kit::WGridRows(Operator_Grid, (std::max(n, 0) + 1) / 2);
  for (int k = 1; k <= n; ++k) {
    const Symmetry_Row& o = c.Operators[k];
    // Odd operators go to columns 1 to 3 and even ones to columns 4 to 6: k = 3 lands in row 2
    // from column 1, and k = 4 in row 2 from column 4. Take repeats these sums and must change
    // with them.
    const int row = (k + 1) / 2, col = k % 2 ? 1 : 4;
    kit::WGridPutCellInteger(Operator_Grid, col, row, k);
    kit::WGridPutCellString(Operator_Grid, col + 1, row, o.Text);
    kit::WGridPutCellCheckBox(Operator_Grid, col + 2, row, o.TR ? 1 : 0);
    kit::WGridStateCell(Operator_Grid, col, row, kit::Read_Only);
    kit::WGridStateCell(Operator_Grid, col + 1, row, c.Operators_Read_Only ? kit::Read_Only : kit::Enabled);
    kit::WGridStateCell(Operator_Grid, col + 2, row,
                        c.TR_Enabled && !c.Operators_Read_Only ? kit::Enabled : kit::Read_Only);
  }
  // An odd count leaves the right half of the last row without an operator, so it is locked; with
  // 5 operators that is row 3, columns 4 to 6.
  if (n % 2 == 1)
    for (int col = 4; col <= 6; ++col) kit::WGridStateCell(Operator_Grid, col, (n + 1) / 2, kit::Read_Only);
  kit::WDialogPutCheckBox(Inversion_Box, c.Inversion_TR ? 1 : 0);
  State(Inversion_Box, c.Inversion_Enabled);

  kit::WDialogSelect(Rotations_Page);
  // A negative MagMat shows as 0. The comparison in the event loop must use the same value, or an
  // untouched field would look changed.
  kit::WDialogPutInteger(Magnetic_Count_Field, c.MagMat > 0 ? c.MagMat : 0);
  State(Magnetic_Count_Field, c.Magnetic_Count_Enabled);
  Put_Rows(Magnetic_Grid, c.Magnetic, c.Magnetic_Grid, true);
  kit::WDialogPutInteger(Displacement_Count_Field, c.DepMat);
  State(Displacement_Count_Field, c.Displacement_Count_Enabled);
  Put_Rows(Displacement_Grid, c.Displacement, c.Displacement_Grid, true);

  kit::WDialogSelect(Irreps_Page);
  kit::WDialogPutInteger(Basis_Count_Field, c.Basis_Count);
  kit::WDialogPutInteger(Irreps_Count_Field, c.Irreps_Count);
  kit::WDialogPutCheckBox(Complex_Box, c.Complex ? 1 : 0);
  Put_Rows(Basis_Grid, c.Basis, c.Basis_Grid, false);
  // Rows go in pairs, the odd one labelled as the real part and the even one as the imaginary
  // part.
  for (int r = 1; r <= c.Basis.Last(); ++r) kit::WGridLabelRow(Basis_Grid, r, r % 2 ? "Real" : "Imag");
  State(Ci_Grid, c.Ci_Grid);
  kit::WGridRows(Ci_Grid, c.Basis_Count);
  // Stops at the shorter of the two: with a Basis_Count of 4 and a Ci_Item ending at 3, row 4
  // exists but is not filled.
  for (int j = 1; j <= c.Basis_Count && j <= c.Ci_Item.Last(); ++j) {
    kit::WGridPutCellInteger(Ci_Grid, 1, j, j);
    kit::WGridStateCell(Ci_Grid, 1, j, kit::Read_Only);
    kit::WGridPutCellOption(Ci_Grid, 2, j, c.Ci_Item[j]);
  }
  kit::WDialogSelect(Symmetry_Dialog_Id);
}

// The loops run over the vectors in c, so c must still describe the grids as Put drew them; call
// this before a handler changes c, not after.
void Take(Symmetry_Controls& c) {
  kit::WDialogSelect(Symmetry_Dialog_Id);
  kit::WDialogGetString(Symbol_Field, c.Symbol);
  kit::WDialogSelect(Operators_Page);
  int v = 0;
  kit::WDialogGetMenu(Laue_List, v);
  // While the page fields are disabled, the menu's answer is dropped and c keeps its own item.
  if (c.Page_Fields) c.Laue_Item = v;
  kit::WDialogGetCheckBox(Centre_Box, v);
  c.Centric = v != 0;
  for (int k = 1; k <= c.Operators.Last(); ++k) {
    Symmetry_Row& o = c.Operators[k];
    const int row = (k + 1) / 2, col = k % 2 ? 1 : 4;
    if (!c.Operators_Read_Only) o.Text = Cell(Operator_Grid, col + 1, row);
    kit::WGridGetCellCheckBox(Operator_Grid, col + 2, row, v);
    o.TR = v != 0;
  }
  kit::WDialogGetCheckBox(Inversion_Box, v);
  c.Inversion_TR = v != 0;
  kit::WDialogSelect(Rotations_Page);
  Take_Rows(Magnetic_Grid, c.Magnetic, true);
  Take_Rows(Displacement_Grid, c.Displacement, true);
  kit::WDialogSelect(Irreps_Page);
  Take_Rows(Basis_Grid, c.Basis, false);
  for (int j = 1; j <= c.Ci_Item.Last(); ++j) kit::WGridGetCellOption(Ci_Grid, 2, j, c.Ci_Item[j]);
  kit::WDialogSelect(Symmetry_Dialog_Id);
}

// Leaves the given page selected, so a caller must select again before using fields of another
// dialog.
int Integer_Of(int page, int field) {
  int v = 0;
  kit::WDialogSelect(page);
  kit::WDialogGetInteger(field, v);
  return v;
}

}  // namespace

void Register_Symmetry_Dialog() {
  std::vector<std::string> laue, modes;
  for (int i = 1; i <= Laue_Items; ++i) laue.emplace_back(Laue_Text(i));
  for (int i = 1; i <= Symmetry_Mode_Items; ++i) modes.emplace_back(Symmetry_Mode_Text(i));
  auto page = [](int id, const char* caption, std::vector<kit::Control> controls) {
    kit::Dialog_Resource d;
    d.Id = id;
    d.Caption = caption;
    d.Controls = std::move(controls);
    kit::Register_Dialog(d);
  };
  auto spinner = [](int id, int high) { return Spinner_Control(id, 0, high); };
  const auto num = Grid_Column_Of("Num", kit::Cell_Kind::Integer);
  page(Operators_Page, "Symmetry operators",
       {Label_Control(0, "Laue Class:"), List_Control(Laue_List, laue),
        Check_Control(Centre_Box, "Centrosymmetric Case"), Label_Control(0, "Number of Symmetry Operators:"),
        spinner(Operator_Count_Field, 1000000),
        Grid_Control(
            Operator_Grid,
            {num, Grid_Column_Of("Symmetry", kit::Cell_Kind::String), Grid_Column_Of("TR", kit::Cell_Kind::Check_Box),
             num, Grid_Column_Of("Symmetry", kit::Cell_Kind::String), Grid_Column_Of("TR", kit::Cell_Kind::Check_Box)},
            24),
        Check_Control(Inversion_Box, "Time Reversal for Inversion operator"),
        Label_Control(0, "TR=Time reversal associated to symmetry operator")});
  page(Rotations_Page, "Magnetic/Displacement Operators",
       {Label_Control(0, "Number of Magnetic Rotation Matrices for each symmetry operator:"),
        spinner(Magnetic_Count_Field, 1000000),
        Grid_Control(
            Magnetic_Grid,
            {num, Grid_Column_Of("Rotation", kit::Cell_Kind::String), Grid_Column_Of("Phase", kit::Cell_Kind::String)},
            100),
        Label_Control(0, "Number of Atomic Displacement rotation matrices for each symmetry operator:"),
        spinner(Displacement_Count_Field, 1000000),
        Grid_Control(Displacement_Grid,
                     {num, Grid_Column_Of("Displacement", kit::Cell_Kind::String),
                      Grid_Column_Of("Phase", kit::Cell_Kind::String)},
                     100)});
  kit::Grid_Column ci = Grid_Column_Of("Coefficient Ci Type", kit::Cell_Kind::Option_List);
  // Ci_Item holds a place in this list, so reordering the options would change what existing items
  // mean.
  ci.Options = {"Real", "Imaginary"};
  page(Irreps_Page, "Irreducible representations",
       {Label_Control(0, "Number of Atomic basis functions:"), spinner(Basis_Count_Field, Basis_Function_Limit),
        Label_Control(0, "Number of Irreducible Representations:"), spinner(Irreps_Count_Field, 1000000),
        Check_Control(Complex_Box, "Complex basis functions"),
        Grid_Control(Basis_Grid, {num, Grid_Column_Of("Expresion", kit::Cell_Kind::String)}, 200),
        Grid_Control(Ci_Grid, {num, ci}, 9)});
  kit::Control tabs = Make_Control(Symmetry_Tabs, kit::Control_Kind::Tab);
  tabs.Pages = {Operators_Page, Rotations_Page, Irreps_Page};
  kit::Control symbol = String_Control(Symbol_Field);
  symbol.Caption = "Spacegroup:";
  page(Symmetry_Dialog_Id, "Symmetry Information",
       {Group_Control("Space Group Properties"), symbol, Label_Control(0, "Symmetry Operators:"),
        List_Control(Mode_List, modes), Button_Control(Automatic_Button, "Symm.Op. Automatic"), tabs,
        Button_Control(kit::Id_OK, "OK"), Button_Control(kit::Id_Cancel, "Cancel")});
}

bool Phase_Symmetry_Dialog(int iph, int jbt) {
  // Taken before WDialogLoad, while the caller's dialog is still current, so that it can be
  // selected again at the end.
  const int parent = kit::Dialog_Current();
  kit::WDialogLoad(Symmetry_Dialog_Id);
  kit::WDialogColour(Symbol_Field, Yellow, -1);
  // Field numbers are looked up in the selected dialog, so each page is selected before its own
  // fields are coloured or given a range.
  kit::WDialogSelect(Operators_Page);
  kit::WDialogColour(Operator_Count_Field, Yellow, -1);
  kit::WDialogSelect(Rotations_Page);
  kit::WDialogColour(Magnetic_Count_Field, Yellow, -1);
  kit::WDialogColour(Displacement_Count_Field, Yellow, -1);
  kit::WDialogSelect(Irreps_Page);
  kit::WDialogColour(Basis_Count_Field, Yellow, -1);
  kit::WDialogColour(Irreps_Count_Field, Yellow, -1);
  kit::WDialogRangeInteger(Basis_Count_Field, 0, Basis_Function_Limit);
  Symmetry_Controls c = Open_Phase_Symmetry(iph, jbt);
  Put(c);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  const bool events_were_on = kit::Event_Is_Enabled(kit::Field_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  bool stored = false;
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m, Symmetry_Dialog_Id);
    if (kind == kit::Close_Request) break;
    // The message is not asked which field changed. The controls are compared with c instead, so
    // an event that altered none of the watched values redraws nothing.
    if (kind == kit::Field_Changed) {
      kit::WDialogSelect(Symmetry_Dialog_Id);
      // Starts from the present item, and items below 1 are ignored, so a list without a selection
      // changes nothing.
      int item = c.Mode_Item;
      kit::WDialogGetMenu(Mode_List, item);
      if (item != c.Mode_Item && item >= 1) {
        Take(c);
        // A copy, so that the test below uses the symbol as typed even if the call rewrites
        // c.Symbol.
        const std::string symbol = c.Symbol;
        Symmetry_Mode_Changed(c, item, symbol);
        // Comes after the handler so that it overrides what that left: in item 1, with a symbol
        // other than the opening one, the automatic button is on.
        if (item == 1 && symbol != c.Opening_Symbol) c.Automatic_Button = true;
        Put(c);
        continue;
      }
      const struct {
        int Page, Field, Shown;
      } counts[] = {{Operators_Page, Operator_Count_Field, c.Operator_Count},
                    {Rotations_Page, Magnetic_Count_Field, c.MagMat > 0 ? c.MagMat : 0},
                    {Rotations_Page, Displacement_Count_Field, c.DepMat},
                    {Irreps_Page, Irreps_Count_Field, c.Irreps_Count},
                    {Irreps_Page, Basis_Count_Field, c.Basis_Count}};
      for (const auto& k : counts) {
        const int now = Integer_Of(k.Page, k.Field);
        if (now == k.Shown) continue;
        Take(c);
        Symmetry_Count_Changed(c, k.Field, now);
        Put(c);
        // One count per event: the handler may have altered the others too, and the Shown values
        // copied above would then be out of date.
        break;
      }
      int box = 0;
      kit::WDialogSelect(Irreps_Page);
      kit::WDialogGetCheckBox(Complex_Box, box);
      if ((box != 0) != c.Complex) {
        Take(c);
        Symmetry_Count_Changed(c, Complex_Box, box);
        Put(c);
      }
      continue;
    }
    if (kind != kit::Push_Button) continue;
    if (m.Command_Value == Automatic_Button) {
      Take(c);
      const std::string symbol = c.Symbol;
      Symmetry_Automatic(c, symbol);
      Put(c);
    } else if (m.Command_Value == kit::Id_Help) {
      kit::WHelpFile(Editor.Help_Dir + "dialog_phasymmetry.htm");
    } else if (m.Command_Value == kit::Id_OK) {
      Take(c);
      const std::string message = Store_Phase_Symmetry(c);
      if (message.empty()) {
        stored = true;
        break;
      }
      // Nothing is redrawn here, so the entries stay as typed and can be corrected before the next
      // OK.
      Show_Info(message);
    } else if (m.Command_Value == kit::Id_Cancel) {
      break;
    }
  }
  kit::Event_Enable(kit::Field_Changed, events_were_on);
  kit::WDialogUnload(Symmetry_Dialog_Id);
  if (parent > 0) kit::WDialogSelect(parent);
  return stored;
}

}  // namespace tarnvale::editor::window
