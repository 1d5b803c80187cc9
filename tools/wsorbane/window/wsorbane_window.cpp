// The data-reduction front end's window on the kit.
#include "wsorbane_window.h"

#include <string>
#include <vector>

#include "choosers.h"
#include "dialogs.h"
#include "editor.h"
#include "events.h"
#include "front_end.h"
#include "grids.h"
#include "hardcopy.h"
#include "kit_types.h"
#include "menus.h"
#include "message_box.h"
#include "messages/message_boxes.h"
#include "os_calls.h"
#include "red_dialog.h"
#include "red_input.h"
#include "resources.h"
#include "strings/trimming.h"
#include "system/paths.h"
#include "system/units.h"
#include "windows.h"

namespace wsorbane::window {

namespace {

using kit::Control;
using kit::Control_Kind;
using kit::Control_Of;

// Both ids are also listed in Twin_Fields, so the grid and its spinner are greyed and freed with
// the rest of the twin block.
constexpr int Domain_Grid = 1038, Domain_Spinner = 1037;
// Captions and inputs alike, so that a caption is greyed together with its field. The Twin check
// box 1025 is left out on purpose: it has to stay usable, or a disabled block could not be
// switched on again.
constexpr int Twin_Fields[] = {1026, 1033, 1029, 1031, 1035, 1040, 1041, 1027,
                               1034, 1030, 1032, 1037, 1038, 1042, 1043};

// The front end's record; its settings give the run's suite directory and console prefix.
kit::Front_End State;

// The kit's dialog calls act on the dialog selected last, hence the selection before the read. The
// main dialog stays selected afterwards.
std::string Field(int id) {
  kit::WDialogSelect(Main_Dialog);
  std::string text;
  kit::WDialogGetString(id, text);
  return text;
}

bool Checked(int id) {
  int state = 0;
  kit::WDialogSelect(Main_Dialog);
  kit::WDialogGetCheckBox(id, state);
  return state != 0;
}

// Reading, writing and building the command only queue their boxes in Messages, so this has to
// follow each of them or the user learns nothing of a failure.
void Show_Messages() { kit::Show_Front_End_Boxes(State, Messages); }

// Print comes back only through a successful read, because it needs a file on disk. Save and Run
// are also switched on by a field change or by a chosen reflection file.
void File_Items(bool enabled) {
  for (int item : {Cmd_Save, Cmd_Print, Cmd_Run}) kit::WMenuSetState(item, kit::Item_Enabled, enabled ? 1 : 0);
}

// Panes 2 and 4 hold the values; their captions in panes 1 and 3 are written once at the start.
// Call it after the names in Red_Input have changed.
void Show_Status() {
  kit::Status_Bar_Text(2, Red_Input.Working_Directory);
  kit::Status_Bar_Text(4, Red_Input.File_Code);
}

void Twin_Fields_State(bool enabled) {
  kit::WDialogSelect(Main_Dialog);
  for (int id : Twin_Fields) kit::WDialogFieldState(id, enabled ? kit::Enabled : kit::Disabled);
}

// The grid keeps at least three rows, and rows beyond the domain count are blank and disabled.
// With 2 domains there are 3 rows, the third without label; with 5 domains there are 5, all
// labelled and open for input.
void Label_Domain_Rows(int domains) {
  const int rows = std::max(domains, 3);
  kit::WGridRows(Domain_Grid, rows);
  for (int j = 1; j <= rows; ++j) {
    kit::WGridLabelRow(Domain_Grid, j, j <= domains ? "Domain " + std::to_string(j) : "");
    kit::WGridStateCell(Domain_Grid, 1, j, j <= domains ? kit::Enabled : kit::Disabled);
  }
}

void View_Result_File(const std::string& name) { kit::View_Result_File(State, name); }

// Neither reads the dialog nor writes the control file, so edits reach sorbane only once they have
// been saved. An empty command means a blank code, whose box is waiting in Messages.
void Run_Sorbane() {
  const std::vector<std::string> argv = Sorbane_Command(State.Settings, kit::Display_Is_Visible());
  if (argv.empty()) {
    Show_Messages();
    return;
  }
  // The start time is kept so that an .out file left by an earlier run can be told from one
  // written now.
  const auto start = kit::Run_Waited(State, argv);
  const std::string out = std::string(quellix::strings::Trim_Blanks(Red_Input.Output_Name)) + ".out";
  // An old .out is reported instead of being opened as if it were the new result. When there is no
  // .out at all the test does not apply and the viewer call below gets the name.
  if (quellix::system::File_Exists(out) && !quellix::system::Written_Since(out, start)) {
    quellix::messages::Show_Info_Box("The file " + out + " has not been written by this run of Sorbane!");
    kit::WDialogSelect(Main_Dialog);
    return;
  }
  View_Result_File(out);
}

void Open_Help() { kit::Open_Front_End_Help(State, "sorbane.chm", "sorbane.html"); }

// The chosen name's directory becomes the current one: the file is then read or written by name.
void Take_Chosen_Name(const std::string& name) {
  // For "/data/run1/lab6.red" the working directory becomes "/data/run1/", the control file
  // "lab6.red" and the file code "lab6". The names must be split first, as the directory change
  // and the status bar use the parts.
  Set_Names_From(name);
  if (!Red_Input.Working_Directory.empty()) kit::IOsDirChange(Red_Input.Working_Directory);
  Show_Status();
}

// The ids 39001 to 39003 only head their submenus and have no case in Red_Menu_Command. Run is an
// entry without a submenu, so it acts directly from the menu bar.
void Register_Menu() {
  kit::Menu_Resource menu{Main_Menu, {}};
  kit::Menu_Entry file{39001, "File", "", {}, false};
  file.Entries = {{Cmd_New, "New", "", {}, false},
                  {Cmd_Open, "Open", "", {}, false},
                  {Cmd_Save, "Save", "", {}, false},
                  {Cmd_Print, "Print", "", {}, false},
                  {0, "", "", {}, true},
                  {Cmd_Exit, "Exit", "", {}, false}};
  kit::Menu_Entry view{39002, "View", "", {}, false};
  view.Entries = {{Cmd_View_Out, "Output File *.out", "", {}, false},
                  {Cmd_View_Red, "Input file *.red", "", {}, false},
                  {Cmd_View_Rej, "Rejected reflections *.rej", "", {}, false},
                  {Cmd_View_Int, "Intensity File *.int", "", {}, false}};
  kit::Menu_Entry help{39003, "Help", "", {}, false};
  help.Entries = {{Cmd_Manual, "Manual", "", {}, false}, {Cmd_About, "About ...", "", {}, false}};
  menu.Entries = {file, {Cmd_Run, "Run", "", {}, false}, view, help};
  kit::Register_Menu(menu);
}

}  // namespace

std::string Last_Viewed_File() { return State.Last_Viewed; }

// The control numbers are all that ties these controls to Put_Red_Data, Get_Red_Data,
// Red_Field_Changed and Twin_Fields. A number changed here has to be changed in each of them too.
void Register_Resources() {
  Register_Menu();
  kit::Dialog_Resource d{Main_Dialog, "", {}, 0, 0};
  auto& c = d.Controls;
  c.push_back(Control_Of(1003, Control_Kind::Group_Box, "CodeFile"));
  c.push_back(Control_Of(1004, Control_Kind::String));
  c.push_back(
      Control_Of(1024, Control_Kind::Check_Box, "Create Output File for Powder Pattern Simulation in Tarnvale"));
  c.push_back(Control_Of(1001, Control_Kind::Group_Box, "General Information"));
  c.push_back(Control_Of(1002, Control_Kind::String, "Title:"));
  c.push_back(Control_Of(1006, Control_Kind::String, "Cell Parameters:"));
  c.push_back(Control_Of(1008, Control_Kind::String, "Space Group:"));
  c.push_back(Control_Of(1016, Control_Kind::String, "Wavelength:"));
  c.push_back(Control_Of(1009, Control_Kind::Group_Box, "Reflections Information"));
  c.push_back(Control_Of(1011, Control_Kind::String, "File:"));
  c.push_back(Control_Of(1012, Control_Kind::Push_Button, "Browse..."));
  // The order of Format_Items decides which option number stands for which format, and
  // Format_Option carries that number in both directions.
  Control formats = Control_Of(1014, Control_Kind::Option_List, "Format:");
  for (const char* item : Format_Items) formats.Entries.emplace_back(item);
  c.push_back(formats);
  c.push_back(Control_Of(1019, Control_Kind::String, "Transf. Matrix:"));
  c.push_back(Control_Of(1017, Control_Kind::Check_Box, "Friedel Law is satisfied"));
  c.push_back(Control_Of(1045, Control_Kind::String, "Scale Factor:"));
  c.push_back(Control_Of(1020, Control_Kind::Group_Box, "Magnetic Information"));
  c.push_back(Control_Of(1021, Control_Kind::String, "K-vector:"));
  c.push_back(Control_Of(1022, Control_Kind::Check_Box, "Average K-domains"));
  c.push_back(Control_Of(1023, Control_Kind::Group_Box, "TWIN Information"));
  c.push_back(Control_Of(1025, Control_Kind::Check_Box, "Twin"));
  c.push_back(Control_Of(1026, Control_Kind::Label, "Name:"));
  c.push_back(Control_Of(1027, Control_Kind::String));
  c.push_back(Control_Of(1033, Control_Kind::Label, "Diffractometer:"));
  c.push_back(Control_Of(1034, Control_Kind::String));
  c.push_back(Control_Of(1029, Control_Kind::Label, "Type:"));
  Control types = Control_Of(1030, Control_Kind::Option_List);
  types.Entries = {"Type 1", "Type 2", "Type 3"};
  c.push_back(types);
  c.push_back(Control_Of(1031, Control_Kind::Label, "Space Group:"));
  c.push_back(Control_Of(1032, Control_Kind::String));
  c.push_back(Control_Of(1035, Control_Kind::Label, "N. Domains:"));
  Control spinner = Control_Of(Domain_Spinner, Control_Kind::Integer_Spinner);
  spinner.Min = 0;
  // Domain_Matrices has room for Max_Domains matrices, so the spinner must not offer more.
  spinner.Max = Max_Domains;
  c.push_back(spinner);
  Control grid = Control_Of(Domain_Grid, Control_Kind::Grid);
  kit::Grid_Column column;
  column.Header = "Matrix";
  column.Width = 520;
  // The cells take their input field from the dialog Matrix_Template, which is registered further
  // down.
  column.Template = Matrix_Template;
  grid.Columns = {column};
  // Only a starting value: Label_Domain_Rows sets the row count anew whenever data are put into
  // the dialog.
  grid.Rows = 5;
  c.push_back(grid);
  c.push_back(Control_Of(1040, Control_Kind::Label, "UB-Matrix:"));
  c.push_back(Control_Of(1042, Control_Kind::String));
  c.push_back(Control_Of(1041, Control_Kind::Label, "UB-Matrix Transformation:"));
  c.push_back(Control_Of(1043, Control_Kind::String));
  kit::Register_Dialog(d);
  kit::Dialog_Resource matrix{Matrix_Template, "", {}, 0, 0};
  Control matrix_line = Control_Of(1039, Control_Kind::String, "Matrix");
  matrix_line.Max = 150;
  matrix.Controls.push_back(matrix_line);
  kit::Register_Dialog(matrix);
  kit::Dialog_Resource about{About_Dialog, "About...", {}, 0, 0};
  about.Controls.push_back(Control_Of(1046, Control_Kind::Label, "GUI Sorbane Program"));
  // Left empty here and filled with the version text by Cmd_About, after the dialog is loaded.
  about.Controls.push_back(Control_Of(1047, Control_Kind::Label, ""));
  about.Controls.push_back(Control_Of(1, Control_Kind::Push_Button, "OK"));
  kit::Register_Dialog(about);
}

// Red_Dialog_From_Record turns the record into texts and option numbers; this function only places
// them. The present state of check box 1022 goes into that conversion, so it is read before
// anything is put.
void Put_Red_Data() {
  const Red_Dialog_Values v = Red_Dialog_From_Record(Red_Input, Checked(1022));
  kit::WDialogSelect(Main_Dialog);
  kit::WDialogPutString(1004, v.Code);
  kit::WDialogPutString(1002, v.Title);
  kit::WDialogPutCheckBox(1024, v.Powder);
  kit::WDialogPutString(1006, v.Cell);
  kit::WDialogPutString(1008, v.Spg);
  kit::WDialogPutString(1016, v.Wavelength);
  kit::WDialogPutString(1011, v.Input_File);
  kit::WDialogPutOption(1014, v.Format_Option);
  kit::WDialogPutString(1019, v.Transf);
  kit::WDialogPutCheckBox(1017, v.Friedel);
  kit::WDialogPutString(1045, v.Scale);
  kit::WDialogPutString(1021, v.Kvec);
  kit::WDialogPutCheckBox(1022, v.Domain);
  kit::WDialogPutCheckBox(1025, v.Twin);
  Twin_Fields_State(v.Twin);
  // The rows must exist before the cells further down are filled: 5 domains need a grid of 5 rows
  // first.
  Label_Domain_Rows(v.Domains);
  if (v.Twin) {
    kit::WDialogPutString(1027, v.Twin_Name);
    kit::WDialogPutString(1034, v.Diffractometer);
    // A record without a twin type has 0, which is no entry of the list, so the option shown is
    // then left alone.
    if (v.Twin_Type_Option >= 1 && v.Twin_Type_Option <= 3) kit::WDialogPutOption(1030, v.Twin_Type_Option);
    kit::WDialogPutString(1032, v.Twin_Spg);
    kit::WDialogPutString(1042, v.UB);
    kit::WDialogPutString(1043, v.UB_Transf);
    kit::WDialogPutInteger(Domain_Spinner, v.Domains);
    for (int j = 1; j <= v.Domains; ++j) kit::WGridPutCellString(Domain_Grid, 1, j, v.Domain_Cells[j - 1]);
    // Twin_Fields_State has just enabled the grid with the whole block; without domains there is
    // no matrix to type, so it is closed again.
    if (v.Domains == 0) kit::WDialogFieldState(Domain_Grid, kit::Disabled);
  }
}

// Collects the raw texts and states first and leaves parsing and checking to Record_From_Dialog,
// which answers with the error text or an empty string. A new field needs a line here, one in
// Put_Red_Data and a member in Red_Dialog_Values.
bool Get_Red_Data() {
  Red_Dialog_Values v;
  kit::WDialogSelect(Main_Dialog);
  v.Code = Field(1004);
  v.Title = Field(1002);
  v.Powder = Checked(1024);
  v.Cell = Field(1006);
  v.Spg = Field(1008);
  v.Wavelength = Field(1016);
  v.Input_File = Field(1011);
  kit::WDialogSelect(Main_Dialog);
  kit::WDialogGetMenu(1014, v.Format_Option);
  v.Transf = Field(1019);
  v.Friedel = Checked(1017);
  v.Scale = Field(1045);
  v.Kvec = Field(1021);
  v.Domain = Checked(1022);
  v.Twin = Checked(1025);
  v.Twin_Name = Field(1027);
  v.Diffractometer = Field(1034);
  v.Twin_Spg = Field(1032);
  kit::WDialogSelect(Main_Dialog);
  kit::WDialogGetMenu(1030, v.Twin_Type_Option);
  kit::WDialogGetInteger(Domain_Spinner, v.Domains);
  // The second bound guards against a spinner value ahead of the grid: at 4 domains and 3 rows
  // only three cells are read, since a fourth does not exist. Grid rows count from 1, Domain_Cells
  // from 0.
  for (int i = 1; i <= v.Domains && i <= kit::Grid_Rows(Domain_Grid); ++i) {
    std::string text;
    kit::WGridGetCellString(Domain_Grid, 1, i, text);
    v.Domain_Cells.push_back(text);
  }
  kit::Field_Error();
  v.UB = Field(1042);
  v.UB_Transf = Field(1043);
  const std::string error = Record_From_Dialog(v);
  if (error.empty()) return true;
  quellix::messages::Show_Error_Box(error);
  kit::WDialogSelect(Main_Dialog);
  return false;
}

// The K-vector count and the menu items are handled for any message. What follows the comparison
// of the two ids runs only when they are equal, so moving from one field to another does not set
// off the check box and spinner actions.
void Red_Field_Changed(int field, int focus_field) {
  kit::WDialogSelect(Main_Dialog);
  if (field == 1021) {
    std::vector<float> numbers;
    // Exactly three numbers make a K-vector: "0.5 0 0" sets the flag, "0.5 0" clears it. The flag
    // is kept current here because the check of 1022 below relies on it before any save.
    Red_Input.Kvec_Given = Numbers_In(Field(1021), numbers) == 3;
  }
  kit::WMenuSetState(Cmd_Save, kit::Item_Enabled, 1);
  kit::WMenuSetState(Cmd_Run, kit::Item_Enabled, 1);
  if (field != focus_field) return;
  // Averaging K-domains makes no sense without a K-vector, so the tick is taken back. Should the
  // put raise another message, the box is then unticked and the condition fails, which ends it.
  if (field == 1022 && Checked(1022) && !Red_Input.Kvec_Given) kit::WDialogPutCheckBox(1022, 0);
  if (field == 1025) {
    const bool twin = Checked(1025);
    Twin_Fields_State(twin);
    // Enabling the block opens the grid as a whole; this closes the rows beyond the domain count
    // again.
    if (twin) Label_Domain_Rows(Red_Input.Domains);
  }
  if (field == Domain_Spinner) {
    int n = 0;
    kit::WDialogGetInteger(Domain_Spinner, n);
    // Keeps the count between 0 and 24, the size of Domain_Matrices, whatever the spinner
    // returned.
    n = std::min(std::max(n, 0), Max_Domains);
    Red_Input.Domains = n;
    Label_Domain_Rows(n);
  }
}

void Red_Menu_Command(int command) {
  switch (command) {
    case Cmd_New:
      Reset_Red_Data();
      File_Items(false);
      Put_Red_Data();
      break;
    case Cmd_Open: {
      const std::string name = kit::Choose_Front_End_File(State, "Sorbane Input Files (*.red) |*.red|", kit::Must_Exist,
                                                          "Open Sorbane Files");
      // A cancelled chooser gives an empty name. The test stands before the reset, so cancelling
      // leaves the current record untouched.
      if (name.empty()) break;
      // The reset has to come before the names are taken, as it clears them too; the other way
      // round Read_Red_File would find no control file name.
      Reset_Red_Data();
      Take_Chosen_Name(name);
      // A failed read keeps the program: the box, and the data read so far.
      const bool read = Read_Red_File();
      Show_Messages();
      File_Items(read);
      if (read) Put_Red_Data();
      break;
    }
    case Cmd_Save: {
      // The dialog is taken over first, so that the name proposed below comes from the code just
      // typed, and a failed check ends the save before a name is asked for.
      if (!Get_Red_Data()) break;
      // A blank code proposes an empty name instead of a bare ".red"; the code "lab6" proposes
      // "lab6.red".
      const std::string code(quellix::strings::Trim_Blanks(Red_Input.File_Code));
      // A cancelled chooser keeps the preset name: nothing is written then.
      const std::string name = kit::Choose_Front_End_Save_Name(
          State, "Sorbane Input Files (*.red) |*.red|", code.empty() ? code : code + ".red", "Save Sorbane Files");
      if (name.empty()) break;
      // The chosen name replaces the code typed in the dialog, and its directory becomes the
      // current one before the file is written. A failed write shows through Messages.
      Take_Chosen_Name(name);
      Write_Red_File();
      Show_Messages();
      break;
    }
    case Cmd_Print:
      // Prints the control file as it is on disk, without unsaved edits. With no file chosen there
      // is nothing to print.
      if (!quellix::strings::Trim_Blanks(Red_Input.Control_File).empty()) {
        kit::WHardcopyOptionsText();
        kit::IGrHardcopyTextFile(std::string(quellix::strings::Trim_Blanks(Red_Input.Control_File)));
      }
      break;
    case Cmd_Exit: State.Done = true; break;
    case Cmd_Run: Run_Sorbane(); break;
    case Cmd_View_Out:
      View_Result_File(std::string(quellix::strings::Trim_Blanks(Red_Input.Output_Name)) + ".out");
      break;
    case Cmd_View_Red:
      // The control file goes by the file code, the results by the output name. The two can differ
      // after a read and are made equal by Write_Red_File.
      View_Result_File(std::string(quellix::strings::Trim_Blanks(Red_Input.File_Code)) + ".red");
      break;
    case Cmd_View_Rej:
      View_Result_File(std::string(quellix::strings::Trim_Blanks(Red_Input.Output_Name)) + ".rej");
      break;
    case Cmd_View_Int:
      View_Result_File(std::string(quellix::strings::Trim_Blanks(Red_Input.Output_Name)) + ".int");
      break;
    case Cmd_Manual: Open_Help(); break;
    case Cmd_About:
      kit::WDialogLoad(About_Dialog);
      kit::WDialogPutString(1047, "Version: July - 2010");
      kit::WDialogShow(-1, -1, 0, kit::Modal);
      // The modal call returns when the box is closed; the main dialog is selected again because
      // About_Dialog was the last one loaded.
      kit::WDialogSelect(Main_Dialog);
      break;
    default: break;
  }
}

// The order matters: the resources are handed over before the window asks for its menu, the names
// are known before the status bar shows them, and the record is filled before Put_Red_Data.
int Wsorbane_Main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  kit::Start_Front_End(argc, argv, Register_Resources);
  // State and Red_Input outlive a call, so both start afresh; otherwise a second call in the same
  // process would begin with the old Done flag and the old record.
  State = kit::Front_End{};
  State.Main_Dialog = Main_Dialog;
  State.Viewer_Title = "Sorbane Text Editor";
  Red_Input = Red_Input_Type{};
  Read_Sorbane_Command_Line(args);
  kit::Open_Front_End_Window(State, "GUI Sorbane Program", Main_Menu);
  kit::Status_Bar_Parts({1000, 5500, 650, 1400, 420, -1});
  kit::Status_Bar_Text(1, "Work Directory:");
  kit::Status_Bar_Text(3, "Code File:");
  kit::Status_Bar_Text(5, "Date:");
  int day = 0, month = 0, year = 0;
  kit::Date_Today(day, month, year);
  kit::Status_Bar_Text(6, std::to_string(day) + "/" + std::to_string(month) + "/" + std::to_string(year));
  Show_Status();
  // The run takes its suite directory and console prefix from the suite's settings file
  // tarnbar.set, read as the launcher reads it (the defaults when there is none).
  kit::Find_Front_End_Settings(State, 150);
  kit::Event_Enable(kit::Field_Changed, true);
  File_Items(false);
  kit::WDialogSelect(Main_Dialog);
  kit::WDialogPutCheckBox(1017, 1);
  // Without an argument the control file is blank and the form starts from the initial record.
  if (!quellix::strings::Trim_Blanks(Red_Input.Control_File).empty()) {
    // A failed read shows its box and the program goes on with what was read.
    const bool read = Read_Red_File();
    Show_Messages();
    File_Items(read);
  }
  Put_Red_Data();
  kit::Front_End_Handlers handlers;
  handlers.Menu = Red_Menu_Command;
  handlers.Field_Changed = [](const kit::Win_Message& m) { Red_Field_Changed(m.Command_Value, m.Value2); };
  handlers.Button = [](int button) {
    if (button == 9) {
      Open_Help();
    } else if (button == 1012) {
      const std::string name =
          kit::Choose_Front_End_File(State, "Reflection Files (*.hkl) |*.hkl|*.int|", 0, "Select Reflections Files");
      if (!name.empty()) {
        // Only the field gets the name; Red_Input takes it over through Get_Red_Data at the next
        // save.
        kit::WDialogPutString(1011, name);
        kit::WMenuSetState(Cmd_Save, kit::Item_Enabled, 1);
        kit::WMenuSetState(Cmd_Run, kit::Item_Enabled, 1);
      }
    }
  };
  return kit::Run_Front_End_Loop(State, handlers);
}

}  // namespace wsorbane::window
