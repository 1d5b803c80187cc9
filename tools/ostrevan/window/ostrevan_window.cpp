// The powder-pattern calculator's window on the kit.
#include "ostrevan_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "choosers.h"
#include "dialog_fields.h"
#include "dialogs.h"
#include "editor.h"
#include "events.h"
#include "grids.h"
#include "kit_types.h"
#include "menus.h"
#include "message_box.h"
#include "messages/message_boxes.h"
#include "os_calls.h"
#include "pattern_calculator.h"
#include "resources.h"
#include "windows.h"

namespace ostrevan::window {

namespace {

using kit::Cell_Kind;
using kit::Control;
using kit::Control_Kind;
using kit::Control_Of;
using kit::With_Format;

// Connects the kit's dialog, menus and events to the calculator's shared State, Conditions and
// Model. Pattern_Calculator_Main opens the window, installs the viewer hooks and enters the event
// loop, which hands menu commands to Dispatch_Pattern_Command and field changes to
// Handle_Field_Change. Commands that work on the user's entries first call Read_Model_From_Dialog
// and go on only when State.Status is 0; a file that was read comes back to the screen through
// Show_Model_In_Dialog. Status 1 ends just the current command, while -1 ends the loop.
constexpr int Atom_Grid = 1034;
constexpr const char* File_Filter = "Powder Pattern Calculation File|*.xtd;*.cif|";

// The limits default to 0 and 100 whatever the kind of the cell; only the three super-cell columns
// pass their own, 1 to 200.
kit::Grid_Column Column(const char* header, Cell_Kind kind, const char* format = "", int lo = 0, int hi = 100) {
  kit::Grid_Column g;
  g.Header = header;
  g.Kind = kind;
  g.Format = format;
  g.Min = lo;
  g.Max = hi;
  return g;
}

Control Grid(int id, std::vector<kit::Grid_Column> columns, int rows) {
  Control c = Control_Of(id, Control_Kind::Grid);
  c.Columns = std::move(columns);
  c.Rows = rows;
  return c;
}

std::string Text(int id) {
  std::string t;
  kit::WDialogGetString(id, t);
  return t;
}

// Takes the column before the row, as the kit does, and callers count both from 1.
std::string Cell(int grid, int column, int row) {
  std::string t;
  kit::WGridGetCellString(grid, column, row, t);
  return t;
}

int Checked(int id) {
  int v = 0;
  kit::WDialogGetCheckBox(id, v);
  return v;
}

std::string Current_Directory() {
  std::string d;
  kit::IOsDirName(d);
  return d;
}

// A chooser's answer: the path, or nothing when it was cancelled.
std::optional<std::string> Choose(std::string_view filter, int flags, std::string start, std::string_view title) {
  // start is both the proposal and the answer, so the exit button must be looked at before it is
  // used: after a cancel it may still hold the proposal, such as a directory followed by "*.xtd".
  // A blank path counts as a cancel too.
  kit::WSelectFile(filter, flags, start, title);
  if (kit::Dialog_Info(kit::Exit_Button) != 1 || start.find_first_not_of(' ') == std::string::npos) return std::nullopt;
  return start;
}

// Fits the atom table to the spinner's count and changes only the row count and cell states, not
// the contents. With 3 atoms, rows 1 to 3 can be edited and the rest, up to row 9 at least, are
// read-only. A count of 0 disables the grid and leaves its rows as they are.
void Put_Atom_Rows(int natoms) {
  kit::WDialogSelect(Main_Dialog);
  if (natoms <= 0) {
    kit::WDialogFieldState(Atom_Grid, kit::Disabled);
    return;
  }
  const int rows = std::max(Atom_Table_Rows(natoms), 9);
  // The rows are set before the loop, which gives a state to cells up to the new last row.
  kit::WGridRows(Atom_Grid, rows);
  kit::WDialogFieldState(Atom_Grid, kit::Enabled);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= 7; ++c) kit::WGridStateCell(Atom_Grid, c, r, r <= natoms ? kit::Enabled : kit::Read_Only);
}

}  // namespace

// Binds the numeric ids that the rest of the window code uses as plain numbers: 400xx for
// commands, 10xx for dialog fields. An id changed here must also change in Set_Command_States, the
// two dialog transfers, New_Pattern_Model and the event handlers wherever it occurs there.
void Register_Calculator_Resources() {
  kit::Menu_Resource menu{Main_Menu, {}};
  kit::Menu_Entry file{40001, "File", "File", {}};
  auto item = [](int id, const char* caption, const char* hint) { return kit::Menu_Entry{id, caption, hint, {}}; };
  kit::Menu_Entry sep;
  sep.Separator = true;
  file.Entries = {item(40004, "New", "New File"),
                  item(40014, "Template", ""),
                  item(40002, "Open", "Open File"),
                  item(40005, "Close", "Close File"),
                  sep,
                  item(40003, "Save", "Save file"),
                  item(40006, "Save as ...", "Save as ..."),
                  sep,
                  item(40007, "Print", "Print file"),
                  sep,
                  item(40008, "Exit", "Exit")};
  kit::Menu_Entry help{40010, "Help", "Help", {item(40012, "About", "About..."), item(40011, "Manual", "Manual")}};
  menu.Entries = {file, item(40009, "Pattern Calculation", "Pattern calculation"), item(40013, "View Results", ""),
                  help};
  kit::Register_Menu(menu);
  // Each button with a caption reuses the id of a menu entry, so one case of
  // Dispatch_Pattern_Command can serve both.
  kit::Register_Toolbar({Main_Toolbar,
                         {{40004, "New", "New File"},
                          {40002, "Open", "Open file"},
                          {40005, "Close", "Close file"},
                          {40003, "Save", "Save file"},
                          {40007, "Print", "Print file"},
                          {0, ""},
                          {40009, "Pattern", "Pattern calculation"},
                          {0, ""},
                          {40011, "Manual", "Help"},
                          {0, ""},
                          {40008, "Exit", "Exit of the program"}}});

  kit::Dialog_Resource d{Main_Dialog, "", {}, 0, 0};
  auto& c = d.Controls;
  c.push_back(Control_Of(1001, Control_Kind::Group_Box, "Title"));
  c.push_back(Control_Of(1002, Control_Kind::String));
  c.push_back(Control_Of(1003, Control_Kind::Group_Box, "Crystallographic parameters"));
  c.push_back(Control_Of(1012, Control_Kind::Label, "Space Group:"));
  c.push_back(Control_Of(1013, Control_Kind::String));
  // The column order is a contract with the transfers: cells 1 to 6 are copied to and from Cell[0]
  // to Cell[5] by position, without looking at the headers. The same holds for the grids 1018,
  // 1019 and 1028.
  c.push_back(Grid(1004,
                   {Column("a", Cell_Kind::Real, "(f14.5)"), Column("b", Cell_Kind::Real, "(f14.5)"),
                    Column("c", Cell_Kind::Real, "(f14.5)"), Column("Alpha", Cell_Kind::Real, "(f8.3)"),
                    Column("Beta", Cell_Kind::Real, "(f8.3)"), Column("Gamma", Cell_Kind::Real, "(f8.3)")},
                   1));
  c.push_back(Control_Of(1011, Control_Kind::Group_Box, "Instrumental parameters"));
  // The two radio buttons must stay in this order, because Read_Model_From_Dialog turns the
  // position in the group into the radiation code: first gives 0, second gives 1.
  c.push_back(Control_Of(1014, Control_Kind::Radio, "X-Rays"));
  c.push_back(Control_Of(1015, Control_Kind::Radio, "Neutrons"));
  c.push_back(Control_Of(1016, Control_Kind::Label, "Wavelength:"));
  c.push_back(With_Format(Control_Of(1017, Control_Kind::Real, ""), "(F12.5)"));
  c.push_back(Control_Of(1020, Control_Kind::Label, "FWHM:"));
  c.push_back(Grid(1018,
                   {Column("U", Cell_Kind::Real, "(f10.5)"), Column("V", Cell_Kind::Real, "(f10.5)"),
                    Column("W", Cell_Kind::Real, "(f10.5)"), Column("X", Cell_Kind::Real, "(f10.5)")},
                   1));
  c.push_back(Control_Of(1021, Control_Kind::Label, "Range:"));
  c.push_back(Grid(1019,
                   {Column("T_min", Cell_Kind::Real, "(f12.2)"), Column("Step", Cell_Kind::Real, "(f12.4)"),
                    Column("T_max", Cell_Kind::Real, "(f12.2)")},
                   1));
  c.push_back(Control_Of(1022, Control_Kind::Label, "Background level:"));
  c.push_back(With_Format(Control_Of(1023, Control_Kind::Real, ""), "(f12.3)"));
  c.push_back(Control_Of(1024, Control_Kind::Group_Box, "Size"));
  c.push_back(Control_Of(1025, Control_Kind::Label, "Lorentzian:"));
  c.push_back(With_Format(Control_Of(1038, Control_Kind::Real, ""), "(f12.3)"));
  c.push_back(Control_Of(1026, Control_Kind::Label, "Gaussian:"));
  c.push_back(With_Format(Control_Of(1039, Control_Kind::Real, ""), "(f12.3)"));
  c.push_back(Control_Of(1029, Control_Kind::Group_Box, "Atoms Information"));
  c.push_back(Control_Of(1037, Control_Kind::Check_Box, "Activate SuperCell calculations"));
  c.push_back(Control_Of(1030, Control_Kind::Label, "Random distortion:"));
  c.push_back(With_Format(Control_Of(1031, Control_Kind::Real, ""), "(f10.2)"));
  c.push_back(Control_Of(1027, Control_Kind::Label, "SuperCell:"));
  // The limits hold for each index alone, not for the product: 200 x 200 x 200 is 8,000,000
  // copies, above Max_Super_Cell_Atoms even with one atom in the cell. Generate_Super_Cell_Atoms
  // makes that check.
  c.push_back(Grid(1028,
                   {Column("N1", Cell_Kind::Integer, "", 1, 200), Column("N2", Cell_Kind::Integer, "", 1, 200),
                    Column("N3", Cell_Kind::Integer, "", 1, 200)},
                   1));
  c.push_back(Control_Of(1032, Control_Kind::Label, "Number of Atoms:"));
  Control spin = Control_Of(1033, Control_Kind::Integer_Spinner);
  // This is just the starting range; Show_Model_In_Dialog raises the upper limit when a model
  // holds more than 100 atoms.
  spin.Min = 0;
  spin.Max = 100;
  c.push_back(spin);
  c.push_back(Grid(
      Atom_Grid,
      {Column("Label", Cell_Kind::String), Column("Chem", Cell_Kind::String), Column("x/a", Cell_Kind::Real, "(f10.4)"),
       Column("y/b", Cell_Kind::Real, "(f10.4)"), Column("z/c", Cell_Kind::Real, "(f10.4)"),
       Column("Biso", Cell_Kind::Real, "(f12.4)"), Column("Occ", Cell_Kind::Real, "(f10.4)")},
      100));
  c.push_back(Control_Of(1040, Control_Kind::Group_Box, "Output Information"));
  c.push_back(Control_Of(1043, Control_Kind::Label, "Work Directory:"));
  c.push_back(Control_Of(1042, Control_Kind::String));
  c.push_back(Control_Of(1044, Control_Kind::Push_Button, "Browse..."));
  c.push_back(Control_Of(1041, Control_Kind::Label, "Output Data File:"));
  c.push_back(Control_Of(1045, Control_Kind::String));
  c.push_back(Control_Of(1036, Control_Kind::Check_Box, "Save a list for all Atoms generated"));
  c.push_back(Control_Of(1046, Control_Kind::Check_Box, "Save a list of Reflections generated"));
  kit::Register_Dialog(d);
}

// The resources are registered first because the window specification refers to menu, tool bar and
// dialog by id only.
void Open_Main_Window() {
  Register_Calculator_Resources();
  kit::Window_Spec spec;
  spec.X = 20;
  spec.Y = 125;
  spec.Flags = 3;
  spec.Title = "Powder Pattern Calculator";
  spec.Menu = Main_Menu;
  spec.Toolbars = {Main_Toolbar};
  spec.Dialog = Main_Dialog;
  kit::WindowOpen(spec);
}

// Switches what needs a model on or off. New, Template, Open, View Results and Exit are not in the
// list, so they keep their state and a model can be started while the rest is disabled.
void Set_Command_States(bool enabled) {
  const int state = enabled ? 1 : 0;
  for (int item : {40005, 40003, 40006, 40007, 40009}) kit::WMenuSetState(item, kit::Item_Enabled, state);
  kit::WDialogSelect(Main_Dialog);
  for (int id :
       {1002, 1013, 1004, 1037, 1033, 1017, 1014, 1015, 1018, 1019, 1023, 1038, 1039, 1042, 1044, 1045, 1036, 1046})
    kit::WDialogFieldState(id, enabled ? kit::Enabled : kit::Disabled);
  // These three stay disabled even when enabled is true, since they depend on the super-cell box
  // and the number of atoms. Callers that want them must enable them after this call.
  for (int id : {1031, 1028, Atom_Grid}) kit::WDialogFieldState(id, kit::Disabled);
}

void Show_Model_In_Dialog() {
  // Has to come first: it disables the distortion, the super-cell grid and the atom grid, which
  // the lines below enable again as the model requires.
  Set_Command_States(true);
  const Dialog_Fields f = Show_Model_Fields(Current_Directory());
  kit::WDialogSelect(Main_Dialog);
  kit::WDialogPutString(1002, f.Title);
  kit::WDialogPutString(1013, f.Space_Group);
  for (int i = 0; i < 6; ++i) kit::WGridPutCellString(1004, i + 1, 1, f.Cell[i]);
  kit::WDialogPutCheckBox(1037, f.Super_Cell ? 1 : 0);
  for (int id : {1031, 1028, 1036}) kit::WDialogFieldState(id, f.Super_Cell ? kit::Enabled : kit::Disabled);
  // Without a super-cell the distortion and N1 to N3 are not written, so the disabled fields keep
  // their earlier text.
  if (f.Super_Cell) {
    kit::WDialogPutString(1031, f.Distortion);
    for (int i = 0; i < 3; ++i) kit::WGridPutCellString(1028, i + 1, 1, f.N[i]);
  }
  const int natoms = static_cast<int>(f.Atoms.size());
  // The spinner and the table follow the model, however many atoms it holds.
  kit::WDialogRangeInteger(1033, 0, std::max(100, natoms));
  // The range is widened before the value is put: a model with 150 atoms gets the range 0 to 150
  // and then the value 150.
  kit::WDialogPutInteger(1033, natoms);
  kit::WGridRows(Atom_Grid, Atom_Table_Rows(natoms));
  if (natoms > 0) {
    kit::WDialogFieldState(Atom_Grid, kit::Enabled);
    for (int r = 1; r <= natoms; ++r)
      for (int c = 1; c <= 7; ++c) {
        kit::WGridStateCell(Atom_Grid, c, r, kit::Enabled);
        kit::WGridPutCellString(Atom_Grid, c, r, f.Atoms[r - 1][c - 1]);
      }
    // Greys out what is left of the first five rows: with 2 atoms these are rows 3 to 5, and with
    // 5 atoms or more the loop does not run.
    for (int r = natoms + 1; r <= 5; ++r)
      for (int c = 1; c <= 7; ++c) kit::WGridStateCell(Atom_Grid, c, r, kit::Read_Only);
  } else {
    kit::WDialogFieldState(Atom_Grid, kit::Disabled);
  }
  kit::WDialogPutString(1017, f.Lambda);
  // Radiation 1 selects Neutrons, and any other value selects X-Rays.
  kit::WDialogPutRadioButton(f.Radiation == 1 ? 1015 : 1014);
  for (int i = 0; i < 4; ++i) kit::WGridPutCellString(1018, i + 1, 1, f.UVWX[i]);
  for (int i = 0; i < 3; ++i) kit::WGridPutCellString(1019, i + 1, 1, f.Range[i]);
  kit::WDialogPutString(1023, f.Background);
  kit::WDialogPutString(1038, f.Ls);
  kit::WDialogPutString(1039, f.Gs);
  kit::WDialogPutString(1042, f.Work_Directory);
  if (!f.Pattern_File.empty()) kit::WDialogPutString(1045, f.Pattern_File);
  kit::WDialogPutCheckBox(1036, f.Save_Atoms ? 1 : 0);
  kit::WDialogPutCheckBox(1046, f.Reflection_List ? 1 : 0);
}

// Collects the entries as text and leaves their conversion to Read_Model_Fields. There is no
// return value: callers must test State.Status before they use the model.
void Read_Model_From_Dialog() {
  kit::WDialogSelect(Main_Dialog);
  Dialog_Fields f;
  f.Title = Text(1002);
  f.Space_Group = Text(1013);
  for (int i = 0; i < 6; ++i) f.Cell[i] = Cell(1004, i + 1, 1);
  f.Super_Cell = Checked(1037) != 0;
  f.Distortion = Text(1031);
  for (int i = 0; i < 3; ++i) f.N[i] = Cell(1028, i + 1, 1);
  int natoms = 0;
  kit::WDialogGetInteger(1033, natoms);
  f.Number_Of_Atoms = std::to_string(natoms);
  const int rows = kit::Grid_Rows(Atom_Grid);
  // Stops at the last row the grid has, even if the spinner holds a larger number, so no missing
  // row is asked for. Number_Of_Atoms still passes on the spinner's own value.
  for (int r = 1; r <= std::min(natoms, rows); ++r) {
    std::array<std::string, 7> row;
    for (int c = 1; c <= 7; ++c) row[c - 1] = Cell(Atom_Grid, c, r);
    f.Atoms.push_back(row);
  }
  f.Lambda = Text(1017);
  int radio = 1;
  kit::WDialogGetRadioButton(1014, radio);
  // The kit gives the position within the group that starts at 1014: 1 for X-Rays becomes 0, and 2
  // for Neutrons becomes 1, the codes of Pattern_Conditions.
  f.Radiation = radio - 1;
  for (int i = 0; i < 4; ++i) f.UVWX[i] = Cell(1018, i + 1, 1);
  for (int i = 0; i < 3; ++i) f.Range[i] = Cell(1019, i + 1, 1);
  f.Background = Text(1023);
  f.Ls = Text(1038);
  f.Gs = Text(1039);
  f.Work_Directory = Text(1042);
  f.Pattern_File = Text(1045);
  f.Save_Atoms = Checked(1036) != 0;
  f.Reflection_List = Checked(1046) != 0;
  Read_Model_Fields(f);
  // The directory changes only after the entries were accepted. Output names carry no directory,
  // so this is what sends the files written afterwards to the work directory.
  if (State.Status == 0 && !State.Work_Directory.empty()) kit::IOsDirChange(State.Work_Directory);
}

// Resets the model and the conditions, then empties the dialog to match. It also enables the
// commands, so a caller that wants them off must disable them afterwards.
void New_Pattern_Model() {
  State.File_Name.clear(), State.Code.clear(), State.Pattern_File.clear(), State.Work_Directory.clear();
  Conditions.Title = std::string(Default_Title);
  Set_Default_Conditions();
  Model = Pattern_Model{};
  Set_Command_States(true);
  kit::WDialogSelect(Main_Dialog);
  for (int id : {1002, 1013, 1031, 1017, 1023, 1038, 1039, 1045}) kit::WDialogPutString(id, "");
  for (int i = 1; i <= 6; ++i) kit::WGridClearCell(1004, i, 1);
  for (int i = 1; i <= 4; ++i) kit::WGridClearCell(1018, i, 1);
  for (int i = 1; i <= 3; ++i) kit::WGridClearCell(1019, i, 1);
  kit::WDialogPutCheckBox(1037, 0);
  for (int i = 1; i <= 3; ++i) kit::WGridPutCellString(1028, i, 1, "1");
  kit::WDialogPutInteger(1033, 0);
  // The cells are cleared in every existing row, not just the rows in use. Put_Atom_Rows leaves
  // contents alone, so old atoms would otherwise show again when the spinner is raised.
  for (int r = 1; r <= kit::Grid_Rows(Atom_Grid); ++r)
    for (int c = 1; c <= 7; ++c) kit::WGridClearCell(Atom_Grid, c, r);
  kit::WDialogFieldState(Atom_Grid, kit::Disabled);
  kit::WDialogPutRadioButton(1014);
  kit::WDialogPutString(1042, Current_Directory());
  kit::WDialogPutCheckBox(1036, 0);
  kit::WDialogPutCheckBox(1046, 0);
}

// Runs between commands to keep dependent fields in step. Only the two list options go straight
// into State; other entries wait for Read_Model_From_Dialog.
void Handle_Field_Change(int field) {
  kit::WDialogSelect(Main_Dialog);
  switch (field) {
    // The box governs the distortion, the super-cell grid and the option to save the generated
    // atoms.
    case 1037: {
      const int state = Checked(1037) != 0 ? kit::Enabled : kit::Disabled;
      for (int id : {1031, 1028, 1036}) kit::WDialogFieldState(id, state);
      break;
    }
    case 1033: {
      int n = 0;
      kit::WDialogGetInteger(1033, n);
      Put_Atom_Rows(n);
      break;
    }
    case 1036: State.Save_Atoms = Checked(1036) != 0; break;
    case 1046: State.Reflection_List = Checked(1046) != 0; break;
    default: break;
  }
}

// Only fills in the directory field. The program's own directory follows when the next command
// calls Read_Model_From_Dialog.
void Select_Work_Directory() {
  std::string dir = Current_Directory();
  kit::WSelectDir(0, dir, "Selecting Work Directory for Ostrevan");
  // After a cancel the field shows the current directory, not the text it held before.
  if (kit::Dialog_Info(kit::Exit_Button) != 1) dir = Current_Directory();
  kit::WDialogSelect(Main_Dialog);
  kit::WDialogPutString(1042, dir);
}

void Dispatch_Pattern_Command(int command) {
  switch (command) {
    case 40004: New_Pattern_Model(); break;
    case 40014: {
      std::string start = "SrTiO3_Template.xtd";
      // A written template also becomes the current file, because Write_Template_File sets the
      // file name and the code in State. It can then be loaded in the same way as an opened file.
      const bool written = Write_Template_File(
          Choose("XTD file|*.xtd;*.cif|", kit::Save_Dialog, start, "Saving Template for Powder Pattern Calculation"));
      // A cancelled chooser with no file loaded leaves everything as it was.
      if (!written && State.File_Name.find_first_not_of(' ') == std::string::npos) break;
      // Also reached after a cancel when a file is loaded: that file is read again, and its
      // contents replace what is in the dialog.
      Read_Pattern_Input_File();
      if (State.Status == 0) Show_Model_In_Dialog();
      break;
    }
    case 40002: {
      const std::string start = Current_Directory() + State.Dir_Sep + "*.xtd";
      if (!Select_Input_File(Choose(File_Filter, 0, start, "Powder Pattern Calculation"))) break;
      Read_Pattern_Input_File();
      if (State.Status == 0) Show_Model_In_Dialog();
      break;
    }
    case 40005:
      Read_Model_From_Dialog();
      // Entries that could not be read stop the Close command here, before the dialog is emptied,
      // so they can still be corrected.
      if (State.Status != 0) break;
      Write_Pattern_Input_File(Choose(File_Filter, kit::Save_Dialog, "", "Powder Pattern Calculation"));
      New_Pattern_Model();
      // Must follow New_Pattern_Model, which enables the commands.
      Set_Command_States(false);
      break;
    case 40003:
    case 40006:
      Read_Model_From_Dialog();
      if (State.Status != 0) break;
      // Write_Pattern_Input_File prefers the code over a chosen path, so Save as blanks it to
      // bring up the chooser. With the code "abc", Save writes abc.xtd without asking.
      if (command == 40006) State.Code.clear();
      if (State.Code.empty())
        Write_Pattern_Input_File(Choose(File_Filter, kit::Save_Dialog, "", "Powder Pattern Calculation"));
      else Write_Pattern_Input_File();
      break;
    case 40008: State.Status = -1; break;
    case 40009:
      Read_Model_From_Dialog();
      // Each stage needs status 0 from the one before. Without the second test a refused
      // calculation, which writes nothing, could be followed by a plot of an older pattern file.
      if (State.Status == 0) Calculate_Powder_Pattern();
      if (State.Status == 0) Show_Pattern_In_Plotter();
      break;
    case 40013: View_Pattern_Listing(); break;
    default: break;  // Print, Manual, About
  }
}

void Run_Calculator_Loop() {
  // Asks the kit to report field changes, which the Handle_Field_Change branch below depends on;
  // it is switched off again when the loop ends.
  kit::Event_Enable(kit::Field_Changed, true);
  while (true) {
    int kind = 0;
    kit::Win_Message message;
    kit::Event_Wait(kind, message);
    if (kind == kit::Menu_Select) {
      Dispatch_Pattern_Command(message.Command_Value);
      if (State.Status == -1) break;
      // The message has already been shown, so the error is cleared here and cannot be taken for a
      // failure of the next command.
      if (State.Status == 1) State.Status = 0;
    } else if (kind == kit::Push_Button && message.Command_Value == 1044) {
      Select_Work_Directory();
    } else if (kind == kit::Field_Changed) {
      Handle_Field_Change(message.Command_Value);
    } else if (kind == kit::Close_Request && message.Window_Id == 0) {
      break;
    }
  }
  kit::Event_Enable(kit::Field_Changed, false);
}

// Puts the shared state at its starting values, runs the loop until it ends and returns 0. Hooks
// must be set before the loop, since unset ones do nothing and neither plotter nor listing would
// appear.
int Pattern_Calculator_Main(int argc, char** argv) {
  kit::Kit_Init("", argc, argv);
  State = Calculator_State{};
  State.OS_Code = kit::Os_Info(kit::Os_Kind) == kit::Os_Windows ? "WIND" : "UNIX";
  State.Dir_Sep = kit::Os_Info(kit::Os_Kind) == kit::Os_Windows ? '\\' : '/';
  Open_Main_Window();
  Conditions = Pattern_Conditions{};
  Set_Default_Conditions();
  // No model exists yet, so the fields and commands that need one stay off until New, Open or
  // Template.
  Set_Command_States(false);
  Hooks.Start_Program = [](const std::vector<std::string>& argv) { kit::IOsCommand(argv, 0); };
  // Shows the file in a child window and runs its own event loop until that window is closed.
  // Events of other kinds are taken from the queue and dropped, so menu commands are not carried
  // out while the viewer is open.
  Hooks.Show_Text_File = [](const std::string& title, const std::string& file) {
    int handle = 0;
    kit::Window_Spec spec;
    spec.Flags = 39;
    spec.Title = title;
    kit::WindowOpenChild(handle, spec);
    // WEditFile gets no handle, so it has to follow directly on the opening of the window meant to
    // show the text.
    kit::WEditFile(file);
    while (true) {
      int kind = 0;
      kit::Win_Message message;
      kit::Event_Wait(kind, message);
      if (kind == kit::Close_Request && message.Window_Id == handle) break;
    }
    kit::WindowCloseChild(handle);
  };
  Run_Calculator_Loop();
  // The hooks call the kit, so they are removed before it is closed.
  Hooks = Viewer_Hooks{};
  kit::Kit_Close();
  return 0;
}

}  // namespace ostrevan::window
