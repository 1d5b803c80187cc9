/*
 * Registers dialog 213 with its two tab pages and runs it as an event loop that ends on OK, Cancel
 * or a close request. Import buttons lead through a file chooser to Import_Structure_File, after
 * which Show_Model copies the current model into the cell and atom pages. On OK, Get_Controls
 * collects the radiation and resolution choices and Store_Simple_Calculation takes them over.
 * Field and grid calls act on the dialog selected at that moment, so helpers select the page they
 * need and end on Template_Dialog.
 */
#include "window/calculation_template_window.h"

#include <string>

#include "calculation_template.h"
#include "choosers.h"
#include "dialogs.h"
#include "editor.h"
#include "editor_state.h"
#include "events.h"
#include "file_commands.h"
#include "grids.h"
#include "kit_types.h"
#include "windows.h"
#include "window/dialog_tables.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor::window {

namespace {

constexpr int Tabs = 1388, Xray = 1377, Neutron = 1379, Tof = 1384, Shelx = 1451, Cif = 1452, Ascii = 1456,
              Default_Values = 1245, Irf_Radio = 1450, Irf_Name = 1370, Browse = 1105;
constexpr int Cell_Grid = 1372, Symbol_Field = 1373, Magnetic_Box = 1375, Operator_Count = 1390, Operator_Grid = 1376,
              Atom_Grid = 1374, Magnetic_Atom_Grid = 1395;

// Reads the exit state left by the last chooser, so it has to be called before another kit dialog
// can replace that state.
bool Accepted() { return kit::Dialog_Info(kit::Exit_Button) == 1; }

// Fills both pages from one view of the model, then selects Template_Dialog again because the
// event loop goes on to address its controls. The operator and magnetic grids are disabled here,
// not filled.
void Show_Model() {
  const Template_View view = Show_Template_Model();
  kit::WDialogSelect(Template_Cell_Page);
  // Grid columns count from 1 and Cell from 0. Columns 1 to 3 are the lengths with six decimals, 4
  // to 6 the angles with three.
  for (int k = 1; k <= 6; ++k) kit::WGridPutCellReal(Cell_Grid, k, 1, view.Cell[k - 1], k <= 3 ? "(f11.6)" : "(f11.3)");
  kit::WDialogPutString(Symbol_Field, view.Symbol);
  kit::WDialogFieldState(Operator_Count, kit::Disabled);
  kit::WDialogFieldState(Operator_Grid, kit::Disabled);
  kit::WDialogSelect(Template_Atoms_Page);
  const int rows = static_cast<int>(view.Atoms.size());
  // The grid keeps at least one row: 12 atoms give 12 rows, no atoms give 1.
  kit::WGridRows(Atom_Grid, std::max(rows, 1));
  for (int i = 1; i <= rows; ++i) {
    const Template_Atom_Row& a = view.Atoms[i - 1];
    kit::WGridLabelRow(Atom_Grid, i, "Atom #" + std::to_string(i));
    kit::WGridPutCellString(Atom_Grid, 1, i, a.Name);
    kit::WGridPutCellString(Atom_Grid, 2, i, a.Type);
    // Values go to columns 3 to 7 behind name and type, so Values[0] lands under X and Values[4]
    // under Occ. The order must match the columns set up in Register_Template_Dialog.
    for (int k = 0; k < 5; ++k) kit::WGridPutCellReal(Atom_Grid, 3 + k, i, a.Values[k], "(f10.5)");
  }
  kit::WDialogFieldState(Magnetic_Atom_Grid, kit::Disabled);
  kit::WDialogSelect(Template_Dialog);
}

// The chooser of a structure file of the kind from the last directory; an accepted name
// becomes the last directory and is imported.
void Choose_And_Import(Import_Kind kind, const std::string& filter, int flags, const std::string& pattern,
                       const std::string& title) {
  std::string name = (Editor.Last_Directory.empty() ? "" : Editor.Last_Directory + Editor.Dir_Separator) + pattern;
  kit::WSelectFile(filter, flags, name, title);
  // The name already holds the preset before the chooser opens, so a non-empty name alone does not
  // prove a choice; the exit button has to be tested too.
  if (Accepted() && !name.empty()) {
    const std::string dir = Directory_Part(name, Editor.Dir_Separator);
    // A name without a directory part leaves the previous directory in place.
    if (!dir.empty()) Editor.Last_Directory = dir;
    Import_Structure_File(kind, name);
  }
}

// SHELX and CIF share their choosers with callers outside this dialog. Any other kind falls to the
// Ascii chooser and is passed on unchanged.
void Import_From_Dialog(Import_Kind kind) {
  if (kind == Import_Kind::SHELX) Choose_SHELX_File();
  else if (kind == Import_Kind::CIF) Choose_CIF_File();
  else Choose_And_Import(kind, "Ascii Input File|*.*|", 10, "*.*", "Tarnvale Editor Files");
}

// Derives which magnetic controls are usable from the check box and the operator count. It runs on
// every field change, and leaves Template_Dialog selected for the loop.
void Operator_Rules() {
  kit::WDialogSelect(Template_Cell_Page);
  kit::WDialogColour(Operator_Count, 65535, -1);
  int on = 0, count = 0;
  kit::WDialogGetCheckBox(Magnetic_Box, on);
  kit::WDialogGetInteger(Operator_Count, count);
  kit::Field_Error();
  kit::WDialogFieldState(Operator_Count, on == 1 ? kit::Enabled : kit::Disabled);
  if (on == 1 && count > 0) {
    // The grid follows the count up to 300 rows: 12 gives 12, 450 would give 300. With the box off
    // or a count of 0 the rows stay as they are and the grid is only disabled.
    kit::WGridRows(Operator_Grid, std::min(count, 300));
    kit::WDialogFieldState(Operator_Grid, kit::Enabled);
  } else {
    kit::WDialogFieldState(Operator_Grid, kit::Disabled);
  }
  // The magnetic atom grid depends on the check box alone, so it opens even while the operator
  // count is still 0.
  kit::WDialogSelect(Template_Atoms_Page);
  kit::WDialogFieldState(Magnetic_Atom_Grid, on == 1 ? kit::Enabled : kit::Disabled);
  kit::WDialogSelect(Template_Dialog);
}

// Reads only the main dialog, not the cell or atom pages. Radio groups are read through their
// first button and answer with a position counted from 1.
Template_Controls Get_Controls() {
  Template_Controls c;
  kit::WDialogSelect(Template_Dialog);
  kit::WDialogGetRadioButton(Xray, c.Radiation);
  int source = 1;
  kit::WDialogGetRadioButton(Default_Values, source);
  // Position 2 in the group that starts at Default_Values is the "IRF File" button.
  c.Use_Resolution_File = source == 2;
  kit::WDialogGetString(Irf_Name, c.Resolution_Name);
  return c;
}

}  // namespace

// The empty pattern makes the chooser start from the last directory alone, and the file must
// exist.
void Choose_SHELX_File() {
  Choose_And_Import(Import_Kind::SHELX, "SHELX Input File|*.ins;*.res|", kit::Must_Exist, "", "SHELX Files (INS, RES)");
}

void Choose_CIF_File() { Choose_And_Import(Import_Kind::CIF, "CIF Files|*.cif|", kit::Must_Exist, "", "CIF Files"); }

// The tab control names its pages by id, and each page is registered as a dialog resource of its
// own. Ids and column order here are what Show_Model and Operator_Rules rely on.
void Register_Template_Dialog() {
  using kit::Cell_Kind;
  kit::Dialog_Resource d;
  d.Id = Template_Dialog;
  d.Caption = "Simple Calculation Template";
  kit::Control tabs = Make_Control(Tabs, kit::Control_Kind::Tab);
  tabs.Pages = {Template_Cell_Page, Template_Atoms_Page};
  d.Controls = {
      Group_Control("Type"),
      Radio_Control(Xray, "Xray"),
      Radio_Control(Neutron, "Neutron"),
      Radio_Control(Tof, "T.O.F."),
      Group_Control("Import Files"),
      Button_Control(Shelx, "Shelx"),
      Button_Control(Cif, "Cif"),
      Button_Control(Ascii, "Ascii"),
      Group_Control("Instrumental Resolution File"),
      Radio_Control(Default_Values, "Default values", true),
      Radio_Control(Irf_Radio, "IRF File"),
      String_Control(Irf_Name),
      Button_Control(Browse, "Browse"),
      tabs,
      Button_Control(kit::Id_OK, "OK"),
      Button_Control(kit::Id_Cancel, "Cancel"),
  };
  kit::Register_Dialog(d);

  kit::Dialog_Resource cell;
  cell.Id = Template_Cell_Page;
  cell.Caption = "Cell Parameters/ SpaceGroup";
  std::vector<kit::Grid_Column> cell_columns;
  for (const char* h : {"a", "b", "c"}) cell_columns.push_back(Grid_Column_Of(h, Cell_Kind::Real, "(f11.6)"));
  for (const char* h : {"alpha", "beta", "gamma"})
    cell_columns.push_back(Grid_Column_Of(h, Cell_Kind::Real, "(f11.3)"));
  // The upper bound equals the row cap in Operator_Rules; change the two together.
  kit::Control count = Spinner_Control(Operator_Count, 0, 300);
  cell.Controls = {
      Grid_Control(Cell_Grid, cell_columns, 1),
      Label_Control(0, "Space Group:"),
      String_Control(Symbol_Field),
      Check_Control(Magnetic_Box, "Magnetic Phase"),
      Label_Control(0, "Number of total Operators:"),
      count,
      Grid_Control(Operator_Grid,
                   {Grid_Column_Of("Num", Cell_Kind::Integer), Grid_Column_Of("Symmetry", Cell_Kind::String),
                    Grid_Column_Of("Phase", Cell_Kind::Real)},
                   100),
  };
  kit::Register_Dialog(cell);

  kit::Dialog_Resource atoms;
  atoms.Id = Template_Atoms_Page;
  atoms.Caption = "Atoms Information";
  std::vector<kit::Grid_Column> atom_columns = {Grid_Column_Of("Name", Cell_Kind::String),
                                                Grid_Column_Of("Type", Cell_Kind::String)};
  // These five columns follow Name and Type, which makes X column 3, the offset used in
  // Show_Model.
  for (const char* h : {"X", "Y", "Z", "B", "Occ"})
    atom_columns.push_back(Grid_Column_Of(h, Cell_Kind::Real, "(f10.5)"));
  std::vector<kit::Grid_Column> magnetic_columns;
  for (const char* h : {"Rx", "Ry", "Rz", "Ix", "Iy", "Iz", "MPhase"})
    magnetic_columns.push_back(Grid_Column_Of(h, Cell_Kind::Real));
  atoms.Controls = {Grid_Control(Atom_Grid, atom_columns, 100),
                    Grid_Control(Magnetic_Atom_Grid, magnetic_columns, 100)};
  kit::Register_Dialog(atoms);
}

// Sets the defaults before showing the dialog: X-ray radiation, default resolution values, and the
// operator and resolution file controls disabled to match. The main dialog must be selected again
// before WDialogShow, since the pages were selected in between.
void Simple_Calculation_Template(bool imported) {
  kit::WDialogLoad(Template_Dialog);
  kit::WDialogPutRadioButton(Xray);
  kit::WDialogPutRadioButton(Default_Values);
  kit::WDialogSelect(Template_Atoms_Page);
  for (int i = 1; i <= 5; ++i) kit::WGridLabelRow(Atom_Grid, i, "Atom #" + std::to_string(i));
  kit::WDialogSelect(Template_Cell_Page);
  kit::WDialogColour(Operator_Count, 65535, -1);
  kit::WDialogFieldState(Operator_Count, kit::Disabled);
  kit::WDialogFieldState(Operator_Grid, kit::Disabled);
  kit::WDialogSelect(Template_Dialog);
  kit::WDialogFieldState(Irf_Name, kit::Disabled);
  kit::WDialogFieldState(Browse, kit::Disabled);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // Passed to Store_Simple_Calculation to tell it whether the model has been put on the pages.
  bool shown = false;
  if (imported) {
    Show_Model();
    shown = true;
  }
  // Field_Changed events may already be on for a caller's own loop, so the earlier setting is kept
  // and put back after this one.
  const bool events_were_on = kit::Event_Is_Enabled(kit::Field_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m, Template_Dialog);
    kit::WDialogSelect(Template_Dialog);
    if (kind == kit::Field_Changed) {
      int source = 1;
      kit::WDialogGetRadioButton(Default_Values, source);
      kit::WDialogFieldState(Irf_Name, source == 2 ? kit::Enabled : kit::Disabled);
      kit::WDialogFieldState(Browse, source == 2 ? kit::Enabled : kit::Disabled);
      // The rules select other pages, so this comes after the Irf_Name and Browse states, which
      // belong to the main dialog.
      Operator_Rules();
    } else if (kind == kit::Push_Button) {
      const int button = m.Command_Value;
      if (button == Shelx || button == Cif || button == Ascii) {
        // The Ascii button is the remaining case and maps to the XTD kind.
        Import_From_Dialog(button == Shelx ? Import_Kind::SHELX : button == Cif ? Import_Kind::CIF : Import_Kind::XTD);
        kit::WDialogSelect(Template_Dialog);
        Show_Model();
        shown = true;
      } else if (button == Browse) {
        std::string name;
        kit::WSelectFile("Name of Intrumental Resolution File|*.irf|", 2, name, "IRF Files");
        kit::WDialogSelect(Template_Dialog);
        // A cancelled chooser writes an empty string, so the field then loses the name it showed
        // before.
        kit::WDialogPutString(Irf_Name, Accepted() && !name.empty() ? Template_Resolution_Name(name) : std::string());
      } else if (button == kit::Id_Help) {
        kit::WHelpFile(Editor.Help_Dir + "dialog_template.htm");
      } else if (button == kit::Id_Cancel) {
        break;
      } else if (button == kit::Id_OK) {
        std::string message;
        // A refused store leaves the dialog open with its entries after the message, so they can
        // be corrected. The model is marked changed only on success.
        if (Store_Simple_Calculation(Get_Controls(), shown, message)) {
          Mark_Model_Changed();
          break;
        }
        Show_Error(message);
        kit::WDialogSelect(Template_Dialog);
      }
    } else if (kind == kit::Close_Request) {
      break;
    }
  }
  kit::Event_Enable(kit::Field_Changed, events_were_on);
  kit::WDialogUnload(Template_Dialog);
}

}  // namespace tarnvale::editor::window
