// The bond-valence front end's window on the kit.
#include "wdraskel_window.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "bv_input.h"
#include "choosers.h"
#include "dialogs.h"
#include "editor.h"
#include "events.h"
#include "front_end.h"
#include "grids.h"
#include "kit_types.h"
#include "menus.h"
#include "message_box.h"
#include "messages/message_boxes.h"
#include "os_calls.h"
#include "resources.h"
#include "strings/trimming.h"
#include "system/paths.h"
#include "system/units.h"
#include "windows.h"

namespace wdraskel::window {

namespace {

using kit::Control;
using kit::Control_Kind;
using kit::Control_Of;

// Each grid belongs to the spinner that holds its number of rows: 1013 to 1020, 1015 to 1025 and
// 1033 to 1035. Update_Grid_Rows finds the grid by the spinner's number, and Put_BV_Data and
// Get_BV_Data use the same pairs.
constexpr int Atom_Grid = 1013, BV_Grid = 1015, Orx_Grid = 1033;
constexpr int Atom_Spinner = 1020, BV_Spinner = 1025, Orx_Spinner = 1035;

// The front end's record; its settings give the run's suite directory and console prefix, and
// the VESTA program.
kit::Front_End State;
// What ends each line of the operator list.
std::string Line_Separator = "\r ";

Control Spinner(int id, const std::string& caption, int high) {
  Control c = Control_Of(id, Control_Kind::Integer_Spinner, caption);
  // A count can be zero, which the rest of the window takes as an empty list with a disabled grid.
  c.Min = 0;
  c.Max = high;
  return c;
}

// A one-column grid whose cells are edited through a one-line template dialog.
Control Grid(int id, const std::string& header, int rows, int width, int edit_template) {
  Control c = Control_Of(id, Control_Kind::Grid);
  kit::Grid_Column column;
  column.Header = header;
  column.Width = width;
  column.Template = edit_template;
  c.Columns = {column};
  c.Rows = rows;
  return c;
}

// A one-line edit template: its field takes at most length characters (0: no limit).
kit::Dialog_Resource Template(int id, const std::string& hint, int length) {
  // The field has number 1001 in every template and the hint 1002. Main dialog controls may use
  // the same numbers, as they belong to another dialog.
  kit::Dialog_Resource d{id, "", {}, 0, 0};
  Control line = Control_Of(1001, Control_Kind::String);
  line.Max = length;
  d.Controls.push_back(line);
  d.Controls.push_back(Control_Of(1002, Control_Kind::Label, hint));
  return d;
}

// The boxes the kit-free routines queued.
void Show_Messages() { kit::Show_Front_End_Boxes(State, Messages); }

void Label_Rows(int grid, const std::string& word, int rows) {
  // Grid rows count from 1, as everywhere in these routines, while the texts behind them count
  // from 0. The first atom row reads "Atom #1".
  for (int i = 1; i <= rows; ++i) kit::WGridLabelRow(grid, i, word + " #" + std::to_string(i));
}

void Show_List(int grid, int spinner, const std::string& word, int count, const std::vector<std::string>& texts,
               int capacity) {
  // The spinner shows the full count even when the grid cannot hold it. With 12000 atoms it shows
  // 12000 over 10000 rows, and Get_BV_Data then refuses the count, so a shortened list is never
  // saved.
  kit::WDialogPutInteger(spinner, count);
  if (count <= 0) {
    kit::WDialogFieldState(grid, kit::Disabled);
    return;
  }
  const int rows = std::min(count, capacity);
  kit::WDialogFieldState(grid, kit::Enabled);
  kit::WGridRows(grid, rows);
  Label_Rows(grid, word, rows);
  // Bounded by the texts as well as the rows, since the count and the list are separate fields and
  // may differ in length.
  for (int i = 1; i <= rows && i <= static_cast<int>(texts.size()); ++i)
    kit::WGridPutCellString(grid, 1, i, texts[i - 1]);
}

bool Read_List(int grid, int count, std::vector<std::string>& texts, std::size_t length) {
  // The count must not be negative, because assign would take it as a huge size. Get_BV_Data calls
  // this only with a count above zero.
  texts.assign(count, std::string());
  bool undefined = false;
  for (int i = 1; i <= count; ++i) {
    std::string text;
    kit::WGridGetCellString(grid, 1, i, text);
    // A blank or unreadable cell does not stop the loop. All cells are still copied, so the record
    // holds what the user typed, and the caller turns the result into one error for the whole
    // grid.
    if (kit::Field_Error() != 0 || quellix::strings::Trim_Blanks(text).empty()) undefined = true;
    texts[i - 1] = text.substr(0, length);
  }
  return !undefined;
}

void View_Result_File(const std::string& extension, const std::string& full_name = "") {
  // A full name wins, and the extension then plays no part. Otherwise the name is built from the
  // file code, as "zro.bvs" for the code "zro".
  kit::View_Result_File(State, full_name.empty()
                                   ? std::string(quellix::strings::Trim_Blanks(BV_Input.File_Code)) + "." + extension
                                   : std::string(quellix::strings::Trim_Blanks(full_name)));
}

// Runs draskel on the saved file; true when the run wrote its listing.
bool Run_Draskel() {
  const std::string code = Run_Code();
  // The value returned by the run is the moment the listing is compared with. A .bvs file left by
  // an earlier run is older and does not count, so its numbers are not shown as the result of a
  // failed run.
  const auto start = kit::Run_Waited(State, Draskel_Command(State.Settings, code, kit::Display_Is_Visible()),
                                     "Draskel Program is running...", Running_Dialog);
  if (!quellix::system::Written_Since(code + ".bvs", start)) {
    quellix::messages::Show_Info_Box("The file " + code + ".bvs has not been written by this run of Draskel!");
    kit::WDialogSelect(Main_Dialog);
    return false;
  }
  return true;
}

// The chooser of a Draskel input file: a confirmed name resets the data and gives the codes;
// false, with nothing changed, when the chooser was cancelled.
bool Choose_BV_File() {
  const std::string name =
      kit::Choose_Front_End_File(State, "Draskel Input File|*.xtd|", kit::Must_Exist, "Draskel GU-Interface");
  if (name.empty()) return false;
  // The reset must come first because it clears the codes too. Nothing is read yet: the caller
  // goes on with Load_And_Show.
  Reset_BV_Data();
  Set_Codes_From_Name(name);
  return true;
}

void Run_Vesta() {
  const std::string file = std::string(quellix::strings::Trim_Blanks(BV_Input.File_Code)) + "_str.vesta";
  // The file is looked for in the current directory under the code of the record. Nothing is saved
  // or calculated here, so VESTA shows the structure as the last run left it.
  if (quellix::system::File_Exists(file)) {
    kit::IOsCommand(Vesta_Command(State.Settings.VESTA, BV_Input.File_Code), 0);
  } else {
    kit::WMessageBox(kit::Ok_Only, kit::Information_Icon, 1, "The file: " + file + " does not exist!", "Info_Message");
  }
  kit::WDialogSelect(Main_Dialog);
}

void Open_Help(bool lower_case_page) {
  kit::Open_Front_End_Help(State, "draskel.chm", lower_case_page ? "draskel.html" : "Draskel.html");
}

void Choose_Working_Directory() {
  BV_Input.Working_Directory.clear();
  std::string directory;
  kit::WSelectDir(0, directory, "Select Working Directory");
  kit::WDialogSelect(Main_Dialog);
  // The choice goes into the field only. Get_BV_Data reads the field at the next run or save and
  // makes that directory current, so the file is then written there.
  kit::WDialogPutString(1022, directory);
}

void Load_And_Show() {
  // The dialog is filled only after a good read, so a failed one leaves its fields as they were.
  // The boxes are shown in both cases, because a successful read can queue notes too, such as the
  // one on more than 15 lines.
  if (Load_BV_File()) Put_BV_Data();
  Show_Messages();
}

void Menu_Command(int command) {
  switch (command) {
    case Cmd_Run:
      // The order matters: the dialog goes into the record, the record into the file, and draskel
      // reads that file. A run therefore always saves the input first.
      Get_BV_Data();
      Show_Messages();
      // A dialog error keeps the dialog as it is: nothing is written, run or reloaded.
      if (BV_Input.Error_Mark != 0) break;
      if (!Write_BV_File()) {
        Show_Messages();
        break;
      }
      if (Run_Draskel()) View_Result_File("bvs");
      // Done after a failed run as well. Reading the saved file back puts the texts into the
      // dialog in the reader's layout, with limits such as " 3.200 0.000".
      Load_And_Show();
      break;
    case Cmd_Run_Vesta:
      // Without a VESTA program in the settings the command does nothing, and no box appears.
      if (!quellix::strings::Trim_Blanks(State.Settings.VESTA).empty()) Run_Vesta();
      break;
    case Cmd_Help: Open_Help(false); break;
    case Cmd_Exit:
    case Cmd_File_Exit: State.Done = true; break;
    case Cmd_New:
      // Clears the codes as well, so the user must enter a code before the new input can be saved
      // or run; Get_BV_Data reports an empty one.
      Reset_BV_Data();
      Put_BV_Data();
      break;
    case Cmd_Open:
      if (Choose_BV_File()) Load_And_Show();
      break;
    case Cmd_Import: {
      const std::string name =
          kit::Choose_Front_End_File(State, "Draskel Input File|*.cif|", kit::Must_Exist, "Draskel GU-Interface");
      if (name.empty()) break;
      // The import writes a keyword file and makes it current, and the normal load then reads it.
      // Imported data thus reach the dialog by the same path as an opened file.
      if (Import_CIF_File(name)) {
        Load_And_Show();
      } else {
        Show_Messages();
      }
      break;
    }
    case Cmd_Save:
      Get_BV_Data();
      Show_Messages();
      // The mark is tested after the boxes are shown, so the user learns why nothing was saved.
      // Get_BV_Data sets it anew at each call.
      if (BV_Input.Error_Mark == 0) {
        Write_BV_File();
        Show_Messages();
      }
      break;
    case Cmd_Save_As: {
      Get_BV_Data();
      Show_Messages();
      if (BV_Input.Error_Mark != 0) break;
      const std::string code(quellix::strings::Trim_Blanks(BV_Input.File_Code));
      // A cancelled chooser keeps the preset name: nothing is written then.
      const std::string name = kit::Choose_Front_End_Save_Name(
          State, "Draskel Input File|*.xtd|", code.empty() ? code : code + ".xtd", "Draskel GU-Interface");
      if (name.empty()) break;
      Write_BV_File_As(name);
      // Shows the new code and the directory that the save made current. Otherwise the next
      // Get_BV_Data would read the old ones back from the fields and save under the former name.
      Put_BV_Data();
      Show_Messages();
      break;
    }
    case Cmd_View_Bvs: View_Result_File("bvs"); break;
    case Cmd_View_Restraints: View_Result_File("", BV_Input.Restraints_File); break;
    case Cmd_View_Summary:
      View_Result_File("", std::string(quellix::strings::Trim_Blanks(BV_Input.File_Code)) + "_sum.bvs");
      break;
    default: break;
  }
}

void Register_Menu() {
  kit::Menu_Resource menu{Main_Menu, {}};
  kit::Menu_Entry file{39001, "File", "", {}, false};
  // The submenu must be complete before the main menu is put together below, because the list
  // there takes a copy of it. The entry with number 0 and true is the line between the groups and
  // gives no command.
  file.Entries = {{Cmd_New, "New", "", {}, false},
                  {Cmd_Open, "Open...", "", {}, false},
                  {Cmd_Import, "Import CIF", "", {}, false},
                  {Cmd_Save, "Save", "", {}, false},
                  {Cmd_Save_As, "Save as ...", "", {}, false},
                  {0, "", "", {}, true},
                  {Cmd_File_Exit, "Exit", "", {}, false}};
  kit::Menu_Entry results{39002, "Results", "", {}, false};
  results.Entries = {{Cmd_View_Bvs, "BVS Files", "", {}, false},
                     {Cmd_View_Restraints, "Restraints File", "", {}, false},
                     {Cmd_View_Summary, "Summary File", "", {}, false}};
  menu.Entries = {file,    {Cmd_Run, "Run", "", {}, false},   {Cmd_Run_Vesta, "Run-VESTA", "", {}, false},
                  results, {Cmd_Help, "Help", "", {}, false}, {Cmd_Exit, "Exit", "", {}, false}};
  kit::Register_Menu(menu);
}

}  // namespace

std::string Last_Viewed_File() { return State.Last_Viewed; }

void Register_Resources() {
  Register_Menu();
  // The control numbers are what ties this layout to the rest: Put_BV_Data writes the fields and
  // Get_BV_Data reads them by number. A renumbered control has to change in all three places.
  kit::Dialog_Resource d{Main_Dialog, "", {}, 0, 0};
  auto& c = d.Controls;
  c.push_back(Control_Of(1002, Control_Kind::String, "Code of files:"));
  c.push_back(Control_Of(1041, Control_Kind::String, "Restraints File:"));
  c.push_back(Control_Of(1022, Control_Kind::String, "Working Directory:"));
  c.push_back(Control_Of(1023, Control_Kind::Push_Button, "Browse..."));
  c.push_back(Control_Of(1004, Control_Kind::String, "Title:"));
  c.push_back(Control_Of(1006, Control_Kind::String, "SpaceGroup (HM or Hall symbol):"));
  c.push_back(Control_Of(1044, Control_Kind::Check_Box, "List of Symmetry Operators"));
  c.push_back(Control_Of(1043, Control_Kind::Push_Button, "View List"));
  c.push_back(Control_Of(1012, Control_Kind::String, "Cell parameters: (Sigmas are optional)"));
  c.push_back(Control_Of(1009, Control_Kind::Check_Box, "Distances Output"));
  c.push_back(Control_Of(1011, Control_Kind::Check_Box, "Restraints output    D_max, Angl_min:"));
  c.push_back(Control_Of(1040, Control_Kind::String));
  c.push_back(Control_Of(1014, Control_Kind::String, "Dmax (Dist, Angl)"));
  c.push_back(Control_Of(1016, Control_Kind::String, "Tolerance(%)"));
  // The limit is far above Max_Atom_Rows, so this control does not keep the count within the grid.
  // Get_BV_Data checks that.
  c.push_back(Spinner(Atom_Spinner, "Number of Atoms:", 450000));
  c.push_back(Control_Of(
      1045, Control_Kind::Label,
      "Example of atom string:    Fe-a      Fe+3     0.2311(2)     0.00     0.1234(2)     0.45(1)      0.5"));
  // The last argument is the template that edits a cell, registered further down: 103 for atoms,
  // 102 for bond-valence parameters and 104 for viewer commands. The row count is the one
  // Update_Grid_Rows restores when the list becomes empty.
  c.push_back(Grid(Atom_Grid, "Atom strings", 3, 620, 103));
  // The order of these three buttons is that of Map_Kind: 1031 is 1, 1028 is 2 and 1032 is 3.
  // Their numbers are not in sequence, so the order here has to agree with the choice in
  // Put_BV_Data.
  c.push_back(Control_Of(1031, Control_Kind::Radio, "Bond-Valence Map", true));
  c.push_back(Control_Of(1028, Control_Kind::Radio, "BV-Energy-Landscape Map"));
  c.push_back(Control_Of(1032, Control_Kind::Radio, "No Map"));
  c.push_back(Control_Of(1029, Control_Kind::String, "Number of Divisions along x,y,z, Atom Species, Drmax & delta"));
  c.push_back(Control_Of(1030, Control_Kind::Label,
                         "Example for BVS/BVEL Map:   50      50      70      Li+1    8.0/10.0    0.2/2.4"));
  c.push_back(Control_Of(1036, Control_Kind::Check_Box, "softBVS"));
  // Starts a second group, whose order is that of Ascii_Map from 1 to 3. These numbers must stay
  // consecutive, because Put_BV_Data calculates them.
  c.push_back(Control_Of(1037, Control_Kind::Radio, "No ASCII Map output", true));
  c.push_back(Control_Of(1038, Control_Kind::Radio, "x,y,z,Energy Format"));
  c.push_back(Control_Of(1039, Control_Kind::Radio, "Lunmaris Format"));
  c.push_back(Control_Of(1047, Control_Kind::Check_Box, "Percolation,   Max. Energy:"));
  c.push_back(Control_Of(1049, Control_Kind::String));
  // The upper limit is the capacity the list routines work with, so the reader, the spinner and
  // the grid agree on 15 rows.
  c.push_back(Spinner(BV_Spinner, "Number of user-given Bond-Valence parameters", Max_List_Rows));
  c.push_back(Grid(BV_Grid, "Bond-valence parameters", 2, 420, 102));
  c.push_back(Spinner(Orx_Spinner, "Number of ORX/VESTA commands", Max_List_Rows));
  c.push_back(Grid(Orx_Grid, "ORX/VESTA commands", 2, 420, 104));
  kit::Register_Dialog(d);
  kit::Register_Dialog(Template(102, "\"C-A, d0, B0\" as: FE+3 O-2 1.760 0.37", 178));
  kit::Register_Dialog(Template(103, "Write as follows: Label  Spec.   x/a    y/b   z/c   Biso   Occ", 130));
  kit::Register_Dialog(Template(104, "Ex: conn Fe O 0.0 2.4", 0));
  kit::Dialog_Resource running{Running_Dialog, "Running program Draskel", {}, 0, 0};
  running.Controls.push_back(Control_Of(1001, Control_Kind::Label, "The program   Draskel   is running"));
  kit::Register_Dialog(running);
  kit::Dialog_Resource operators{Operators_Dialog, "Symmetry Operators", {}, 0, 0};
  operators.Controls.push_back(
      Control_Of(1045, Control_Kind::Label, "List of Symmetry Operators (user-defined Space Group)"));
  Control text = Control_Of(1046, Control_Kind::String);
  // The operators go into this one field as a single text with line ends, one "Symm" line for each
  // operator.
  text.Multi_Line = true;
  operators.Controls.push_back(text);
  operators.Controls.push_back(Control_Of(1, Control_Kind::Push_Button, "OK"));
  operators.Controls.push_back(Control_Of(2, Control_Kind::Push_Button, "Cancel"));
  kit::Register_Dialog(operators);
}

void Put_BV_Data() {
  const BV_Input_Type& d = BV_Input;
  std::string list;
  // Stops at the end of the stored texts even when the multiplicity is larger, like the loop that
  // writes the operators to the file.
  for (int i = 0; i < d.SpG.Multiplicity && i < static_cast<int>(d.SpG.Operator_Texts.size()); ++i) {
    // Tested before a line is added, so the text can pass 65500 by part of one line. The substr
    // below removes that rest.
    if (list.size() > 65500) break;
    list += "Symm  " + std::string(quellix::strings::Trim_Blanks(d.SpG.Operator_Texts[i])) + Line_Separator;
  }
  kit::WDialogLoad(Operators_Dialog);
  kit::WDialogSelect(Operators_Dialog);
  kit::WDialogPutString(1046, list.substr(0, 65500));
  // Field calls act on the selected dialog. Without this line everything that follows would go to
  // the operator list, which was selected just above.
  kit::WDialogSelect(Main_Dialog);
  kit::WDialogPutString(1002, d.File_Code);
  kit::WDialogPutString(1041, d.Restraints_File);
  kit::WDialogPutCheckBox(1044, d.Operator_Mode ? 1 : 0);
  std::string directory;
  // The field shows the directory the process is really in, which a load or a save may just have
  // changed. Get_BV_Data later changes to whatever the field holds, so an outdated name there
  // would move the next save.
  kit::IOsDirName(directory);
  BV_Input.Working_Directory = directory;
  kit::WDialogPutString(1022, directory);
  kit::WDialogPutString(1004, d.Title);
  kit::WDialogPutString(1006, d.Spg_Text);
  kit::WDialogPutString(1012, d.Cell_Text);
  kit::WDialogPutString(1016, d.Tolerance);
  kit::WDialogPutString(1014, d.Distance_Limits);
  kit::WDialogPutString(1040, d.Restraint_Limits);
  kit::WDialogPutCheckBox(1009, d.Distances == 1);
  kit::WDialogPutCheckBox(1011, d.Restraints == 1);
  kit::WDialogPutCheckBox(1036, d.Soft_BVS == 1);
  kit::WDialogPutCheckBox(1047, d.Percolation == 1);
  kit::WDialogPutString(1049, d.Percolation_Text);
  // A kind outside 1 to 3 leaves the buttons as they are.
  if (d.Map_Kind >= 1 && d.Map_Kind <= 3)
    kit::WDialogPutRadioButton(d.Map_Kind == 1 ? 1031 : d.Map_Kind == 2 ? 1028 : 1032);
  // The number is calculated: 1 gives 1037, 2 gives 1038 and 3 gives 1039. The range test matters,
  // as 0 would give 1036, which is the softBVS check box.
  if (d.Ascii_Map >= 1 && d.Ascii_Map <= 3) kit::WDialogPutRadioButton(1036 + d.Ascii_Map);
  Show_List(Atom_Grid, Atom_Spinner, "Atom", d.Atom_Count, d.Atom_Texts, Max_Atom_Rows);
  kit::WDialogPutString(1029, d.Map_Text);
  Show_List(BV_Grid, BV_Spinner, "BVSpar", d.BV_Count, d.BV_Texts, Max_List_Rows);
  Show_List(Orx_Grid, Orx_Spinner, "Orx", d.Orx_Count, d.Orx_Texts, Max_List_Rows);
}

void Get_BV_Data() {
  BV_Input_Type& d = BV_Input;
  // An error is queued and marked but does not end the reading, so the user sees all the missing
  // fields at once. The callers test the mark before they write anything.
  auto error = [](const std::string& text) {
    Messages.push_back({true, text});
    BV_Input.Error_Mark = -1;
  };
  d.Error_Mark = 0;
  kit::WDialogSelect(Main_Dialog);
  kit::Field_Error();
  std::string text;
  kit::WDialogGetString(1002, text);
  // Blanks are removed before the cut to 150 characters, and the file names are built from this
  // text. A name of blanks counts as undefined.
  d.File_Code = std::string(quellix::strings::Trim_Blanks(text)).substr(0, 150);
  if (kit::Field_Error() != 0 || d.File_Code.empty()) error("Codefil is not defined");
  kit::WDialogGetString(1041, d.Restraints_File);
  kit::WDialogGetString(1022, d.Working_Directory);
  // The directory becomes current here, before the caller writes, because Write_BV_File uses the
  // bare file code. An empty field leaves the current directory as it is.
  if (!quellix::strings::Trim_Blanks(d.Working_Directory).empty())
    kit::IOsDirChange(std::string(quellix::strings::Trim_Blanks(d.Working_Directory)));
  kit::WDialogGetString(1004, d.Title);
  kit::Field_Error();
  // A group given by operators needs no symbol, so an empty field is accepted then and the stored
  // text stays untouched.
  if (!d.Operator_Mode) {
    kit::WDialogGetString(1006, d.Spg_Text);
    if (kit::Field_Error() != 0 || quellix::strings::Trim_Blanks(d.Spg_Text).empty())
      error("Space Group is not defined");
  }
  kit::WDialogGetString(1012, d.Cell_Text);
  kit::WDialogGetString(1016, d.Tolerance);
  kit::WDialogGetString(1014, d.Distance_Limits);
  kit::WDialogGetString(1040, d.Restraint_Limits);
  kit::Field_Error();
  int state = 0;
  kit::WDialogGetCheckBox(1009, state);
  // The comparison stores 0 or 1 whatever value the kit gives for a set box. The writer and
  // Put_BV_Data compare these fields with 1.
  d.Distances = state != 0;
  kit::WDialogGetCheckBox(1011, state);
  d.Restraints = state != 0;
  kit::WDialogGetCheckBox(1036, state);
  d.Soft_BVS = state != 0;
  kit::WDialogGetCheckBox(1047, state);
  d.Percolation = state != 0;
  kit::WDialogGetString(1049, d.Percolation_Text);
  // The first button of the group is named, and the answer is the position of the one that is set.
  // With "No Map" set it is 3.
  kit::WDialogGetRadioButton(1031, d.Map_Kind);
  kit::WDialogGetRadioButton(1037, d.Ascii_Map);
  kit::Field_Error();
  kit::WDialogGetInteger(Atom_Spinner, d.Atom_Count);
  // Tested before the grid is read, as rows beyond 10000 do not exist. A count of zero is no
  // error: the old texts remain, but the writer leaves out the atoms by the count.
  if (d.Atom_Count > Max_Atom_Rows) {
    error("The atom grid holds at most 10000 atoms");
  } else if (d.Atom_Count > 0 && !Read_List(Atom_Grid, d.Atom_Count, d.Atom_Texts, 130)) {
    error("Maybe some cells of the Atom information lines are not defined");
  }
  kit::WDialogGetString(1029, d.Map_Text);
  kit::Field_Error();
  kit::WDialogGetInteger(BV_Spinner, d.BV_Count);
  d.BV_List = d.BV_Count > 0;
  // The texts are cut at 80 characters, the length the reader keeps, so a saved line reads back
  // the same.
  if (d.BV_Count > 0 && !Read_List(BV_Grid, d.BV_Count, d.BV_Texts, 80))
    error("Maybe some cells of the BVS parameters grids are not defined");
  if (d.BV_Count == 0) d.BV_Texts.clear();
  kit::Field_Error();
  kit::WDialogGetInteger(Orx_Spinner, d.Orx_Count);
  d.Orx_List = d.Orx_Count > 0;
  if (d.Orx_Count > 0 && !Read_List(Orx_Grid, d.Orx_Count, d.Orx_Texts, 80))
    error("Maybe some cells of the ORX commands grids are not defined");
  if (d.Orx_Count == 0) d.Orx_Texts.clear();
}

void Update_Grid_Rows(int field) {
  BV_Input_Type& d = BV_Input;
  struct Grid_Of {
    int spinner, grid, empty_rows;
    const char* word;
    int capacity;
  };
  // The third value is the number of rows an empty grid shows, the same 3 and 2 as in
  // Register_Resources. The last one is the most rows the grid may get.
  static const Grid_Of grids[] = {{Atom_Spinner, Atom_Grid, 3, "Atom", Max_Atom_Rows},
                                  {BV_Spinner, BV_Grid, 2, "BVSpar", Max_List_Rows},
                                  {Orx_Spinner, Orx_Grid, 2, "Orx", Max_List_Rows}};
  for (const Grid_Of& g : grids) {
    // The handler passes the number of whichever field changed. One that is not among the three
    // spinners matches no entry, and nothing happens.
    if (g.spinner != field) continue;
    kit::WDialogSelect(Main_Dialog);
    int n = 0;
    kit::WDialogGetInteger(field, n);
    // The two short lists store their count here, while the number of atoms waits until
    // Get_BV_Data reads the spinner.
    if (field == BV_Spinner) d.BV_Count = n;
    if (field == Orx_Spinner) d.Orx_Count = n;
    if (n > 0) {
      const int rows = std::min(n, g.capacity);
      // The stored texts are emptied, but the cells of the grid are not written. Get_BV_Data fills
      // the texts again from the cells before they are used for a file.
      if (field == Atom_Spinner) d.Atom_Texts.assign(rows, std::string());
      if (field == BV_Spinner) d.BV_Texts.assign(rows, std::string());
      if (field == Orx_Spinner) d.Orx_Texts.assign(rows, std::string());
      kit::WDialogFieldState(g.grid, kit::Enabled);
      kit::WGridRows(g.grid, rows);
      Label_Rows(g.grid, g.word, rows);
    } else {
      // The grid goes back to its few starting rows and is locked, so nothing can be typed into a
      // list whose count is zero.
      kit::WGridRows(g.grid, g.empty_rows);
      kit::WDialogFieldState(g.grid, kit::Disabled);
    }
  }
}

int Wdraskel_Main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  Read_Front_End_Command_Line(args);
  kit::Start_Front_End(argc, argv, Register_Resources);
  State = kit::Front_End{};
  State.Main_Dialog = Main_Dialog;
  State.Viewer_Title = "Draskel Text Editor";
  kit::Open_Front_End_Window(State, "Draskel GUI-Interface", Main_Menu);
  kit::Status_Bar_Parts({4000, -1});
  kit::Find_Front_End_Settings(State, 256);
  // Must be set before the first Load_And_Show, because Put_BV_Data ends each line of the operator
  // list with it.
  Line_Separator = State.OS_Kind == "WIND" ? "\r\n" : "\r ";
  kit::WDialogSelect(Main_Dialog);
  // The two buttons match the starting values of the record, Map_Kind 3 and Ascii_Map 1. Without a
  // file to load, Put_BV_Data is not called at start, so the dialog needs them set here.
  kit::WDialogPutRadioButton(1032);
  kit::WDialogPutRadioButton(1037);
  // The three grids start locked because all counts are zero. Show_List or Update_Grid_Rows opens
  // one when its count rises above zero.
  kit::WDialogFieldState(Atom_Grid, kit::Disabled);
  kit::WDialogFieldState(BV_Grid, kit::Disabled);
  kit::WDialogFieldState(Orx_Grid, kit::Disabled);
  Reset_BV_Data();
  // The reset has just cleared the codes, so the arguments are read once more. Without this a file
  // named on the command line would not be loaded.
  Read_Front_End_Command_Line(args);
  Load_And_Show();
  // The grids follow their spinners through this event: the handler set below hands each change to
  // Update_Grid_Rows.
  kit::Event_Enable(kit::Field_Changed, true);
  kit::Front_End_Handlers handlers;
  handlers.Menu = Menu_Command;
  handlers.Button = [](int button) {
    if (button == 9) {
      Open_Help(true);
    } else if (button == 1043) {
      // The list already holds its text, which Put_BV_Data wrote when the data were last shown.
      // The main dialog is selected again afterwards, because the other routines write to its
      // fields.
      kit::WDialogLoad(Operators_Dialog);
      kit::WDialogShow(-1, -1, 0, kit::Modal);
      kit::WDialogSelect(Main_Dialog);
    } else {
      // Every number other than the two above ends here, which in the main dialog means the Browse
      // button. A further push button needs its own branch, or it would open the directory
      // chooser.
      Choose_Working_Directory();
    }
  };
  handlers.Field_Changed = [](const kit::Win_Message& m) { Update_Grid_Rows(m.Command_Value); };
  return kit::Run_Front_End_Loop(State, handlers);
}

}  // namespace wdraskel::window
