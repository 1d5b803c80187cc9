// The irreps front end's window on the kit.
#include "gwendral_window.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "choosers.h"
#include "dialogs.h"
#include "editor.h"
#include "events.h"
#include "grids.h"
#include "kit_types.h"
#include "menus.h"
#include "message_box.h"
#include "messages/message_boxes.h"
#include "os_calls.h"
#include "resources.h"
#include "smb_file.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/paths.h"
#include "system/units.h"
#include "windows.h"

namespace gwendral::window {

namespace {

namespace fs = std::filesystem;
using kit::Control;
using kit::Control_Kind;

// What lasts between the event loop's commands besides Smb_Input. Gwendral_Main resets it and
// fills in the platform fields, Open_Front_End_Window sets the suite directory, and the loop runs
// until Done is true.
struct Front_End_State {
  std::string OS_Kind = "LINU";
  char Separator = '/';
  std::string Suite_Directory;
  std::string Command_Line_File;
  std::string Last_Viewed;
  // Handed by reference through Write_Smb_File to the irreps-block writer, so its value carries
  // over from one save to the next.
  bool Database_Loaded = false;
  bool Done = false;
};
Front_End_State State;

constexpr const char* Smb_Filter = "Wendral Input File|*.smb|";
constexpr const char* Program_Title = "Wendral Gui Interface";

// Builds a control with the fields every kind needs; grids and spinners get their columns, rows
// and limits from the caller afterwards. A true `new_group` marks the first radio button of a set.
Control Make(int id, Control_Kind kind, const std::string& caption = "", bool new_group = false) {
  Control c;
  c.Id = id;
  c.Kind = kind;
  c.Caption = caption;
  c.New_Group = new_group;
  return c;
}

// Text of one field of the main dialog. It selects the dialog itself, so it works whatever was
// selected before; a read error is not reported here, and callers ask kit::Field_Error afterwards.
std::string Field(int id) {
  kit::WDialogSelect(Main_Dialog);
  std::string text;
  kit::WDialogGetString(id, text);
  return text;
}

// Folds any non-zero check-box state to 1, the form the flags of Smb_Input_Type use.
int Checked(int id) {
  int state = 0;
  kit::WDialogSelect(Main_Dialog);
  kit::WDialogGetCheckBox(id, state);
  return state != 0 ? 1 : 0;
}

// Shows the message, then selects the main dialog again, because the kit calls that follow in the
// callers act on the selected dialog.
void Error_Box(const std::string& text) {
  quellix::messages::Show_Error_Box(text);
  kit::WDialogSelect(Main_Dialog);
}

// "Atom #" and the row number free-format in the remaining 14 characters of a 20-character label.
std::string Atom_Row_Label(int row) { return "Atom #" + quellix::system::Write_Format("(i14)", row); }

// Fits the atom grid to `n` atoms. With n = 0 the grid keeps three rows but is disabled; otherwise
// it is enabled with exactly n rows, labelled from 1. Callers pass at most Max_Smb_Atoms.
void Label_Atom_Rows(int n) {
  kit::WDialogSelect(Main_Dialog);
  if (n == 0) {
    kit::WGridRows(Atom_Grid, 3);
    kit::WDialogFieldState(Atom_Grid, kit::Disabled);
    return;
  }
  kit::WDialogFieldState(Atom_Grid, kit::Enabled);
  kit::WGridRows(Atom_Grid, n);
  for (int i = 1; i <= n; ++i) kit::WGridLabelRow(Atom_Grid, i, Atom_Row_Label(i));
}

// Registers the menu and the toolbar under the ids Open_Front_End_Window puts in its window spec.
// Some actions have a separate id in each place, such as Cmd_Bsr_Files in the menu and
// Cmd_View_Bsr on the toolbar, and Front_End_Command must list both.
void Register_Menu() {
  kit::Menu_Resource menu{Main_Menu, {}};
  kit::Menu_Entry file{39001, "File", "", {}, false};
  file.Entries = {{Cmd_New, "New", "New Data", {}, false},
                  {Cmd_Open, "Open...", "Open file", {}, false},
                  {Cmd_Save, "Save", "Save data", {}, false},
                  {Cmd_Save_As, "Save as ...", "Save data as...", {}, false},
                  {0, "", "", {}, true},
                  {Cmd_File_Exit, "Exit", "Exit of the  program", {}, false}};
  kit::Menu_Entry results{39002, "Results", "", {}, false};
  results.Entries = {{Cmd_Bsr_Files, "BSR Files", "View a BSR extension files", {}, false},
                     {Cmd_Tv_Files, "TV Files", "View a TV extenxion files", {}, false}};
  menu.Entries = {file,
                  results,
                  {Cmd_Run, "Run", "Run Calculations", {}, false},
                  {Cmd_Help, "Help", "Help", {}, false},
                  {Cmd_Exit, "Exit", "Quit of the Program", {}, false}};
  kit::Register_Menu(menu);
  kit::Toolbar_Resource bar{Main_Toolbar, {}};
  bar.Buttons = {{Cmd_New, "New", "New Data", "", false},
                 {Cmd_Open, "Open", "Open File", "", false},
                 {Cmd_Save, "Save", "Save data on File", "", false},
                 {Cmd_Save_As, "Save as", "Save Data File as...", "", false},
                 {0, "", "", "", false},
                 {Cmd_Run, "Run", "Run Wendral program", "", false},
                 {Cmd_View_Bsr, "BSR", "View results of Wendral calculations", "", false},
                 {0, "", "", "", false},
                 {Cmd_Help, "Help", "Help", "", false},
                 {Cmd_Edit_Input, "SMB", "Edit current input file", "", false},
                 {0, "", "", "", false},
                 {Cmd_Exit, "Quit", "Quit of program", "", false}};
  kit::Register_Toolbar(bar);
}

// Does nothing without a suite directory. With /opt/suite the page is
// /opt/suite/Html/wendral.html; on Windows it is wendral.chm in the Help folder instead.
void Open_Help() {
  if (State.Suite_Directory.empty()) return;
  const std::string sep(1, State.Separator);
  kit::WHelpFile(State.OS_Kind == "WIND" ? State.Suite_Directory + sep + "Help" + sep + "wendral.chm"
                                         : State.Suite_Directory + sep + "Html" + sep + "wendral.html");
}

}  // namespace

std::string Last_Viewed_File() { return State.Last_Viewed; }

// Describes the menu, toolbar, main dialog and the two grid templates to the kit. The numeric ids
// given here are repeated as plain numbers in Put_Smb_Data and Get_Smb_Data, so changing one means
// changing it in all three places.
void Register_Resources() {
  Register_Menu();
  kit::Dialog_Resource d{Main_Dialog, "", {}, 0, 0};
  auto& c = d.Controls;
  c.push_back(Make(1018, Control_Kind::Group_Box, ""));
  c.push_back(Make(1001, Control_Kind::Label, "Code of files:"));
  c.push_back(Make(Code_Field, Control_Kind::String));
  c.push_back(Make(1021, Control_Kind::Label, "Working Directory:"));
  c.push_back(Make(Directory_Field, Control_Kind::String));
  c.push_back(Make(1023, Control_Kind::Push_Button, "Browse..."));
  c.push_back(Make(1003, Control_Kind::Label, "Title:"));
  c.push_back(Make(1004, Control_Kind::String));
  c.push_back(Make(1005, Control_Kind::Label, "SpaceGroup (HM/Hall symbols) or generators separated by \";\""));
  c.push_back(Make(1006, Control_Kind::String));
  // The grid is completed before push_back, which stores a copy: columns or rows set on `kgrid`
  // after that would not reach the dialog.
  Control kgrid = Make(Kvec_Grid, Control_Kind::Grid);
  for (const char* h : {"", "", ""}) {
    kit::Grid_Column col;
    col.Header = h;
    col.Kind = kit::Cell_Kind::Real;
    col.Format = "(f9.5)";
    col.Width = 90;
    kgrid.Columns.push_back(col);
  }
  kgrid.Rows = 1;
  c.push_back(kgrid);
  c.push_back(Make(1011, Control_Kind::Label, "Brillouin Zone Label:"));
  c.push_back(Make(1012, Control_Kind::String));
  // Opens the radio group that 1016 joins. Get_Smb_Data reads the group through 1015 and takes
  // position 1 as polar, so the order of these two controls matters.
  c.push_back(Make(1015, Control_Kind::Radio, "Polar Vector", true));
  c.push_back(Make(1016, Control_Kind::Radio, "Axial Vector"));
  c.push_back(Make(1025, Control_Kind::Check_Box, "Full Physically Irreps (PIR)"));
  c.push_back(Make(1028, Control_Kind::Check_Box, "Extended Little Group (PIR)"));
  c.push_back(Make(1019, Control_Kind::Label, "Number of Atoms:"));
  Control spinner = Make(Atom_Spinner, Control_Kind::Integer_Spinner);
  spinner.Min = 0;
  // The same limit as the Atoms slots. Readers of the spinner clamp its value again before using
  // it as a count.
  spinner.Max = Max_Smb_Atoms;
  c.push_back(spinner);
  c.push_back(Make(1026, Control_Kind::Check_Box, "Explicit Sublattices"));
  c.push_back(Make(1017, Control_Kind::Check_Box, "Atoms in unit cell"));
  Control agrid = Make(Atom_Grid, Control_Kind::Grid);
  kit::Grid_Column symbol;
  symbol.Header = "Symbol";
  symbol.Width = 70;
  // The symbol must stay the first column: the code that fills and reads the grid uses column 1
  // for the label and columns 2 to 4 for x, y and z.
  agrid.Columns.push_back(symbol);
  for (const char* h : {"x/a", "y/a", "z/a"}) {
    kit::Grid_Column col;
    col.Header = h;
    col.Kind = kit::Cell_Kind::Real;
    col.Format = "(f9.5)";
    col.Width = 90;
    agrid.Columns.push_back(col);
  }
  agrid.Rows = 24;
  c.push_back(agrid);
  c.push_back(Make(1027, Control_Kind::Check_Box, "Short Output"));
  kit::Register_Dialog(d);
  kit::Dialog_Resource kt{Kvec_Template, "", {}, 0, 0};
  for (int id : {1008, 1009, 1010}) kt.Controls.push_back(Make(id, Control_Kind::Real));
  kit::Register_Dialog(kt);
  kit::Dialog_Resource at{Atom_Template, "", {}, 0, 0};
  at.Controls.push_back(Make(1014, Control_Kind::String, "Symbol"));
  for (int id : {1029, 1030, 1031}) at.Controls.push_back(Make(id, Control_Kind::Real));
  kit::Register_Dialog(at);
}

// Takes the input file from the first argument; further ones are ignored. For runs/fe.smb the code
// with directory becomes runs/fe and the file code fe. Nothing is read yet: Gwendral_Main calls
// Read_Smb_File once the window is open.
void Read_Front_End_Command_Line(const std::vector<std::string>& args) {
  State.Command_Line_File.clear();
  Smb_Input.Code_With_Directory.clear();
  Smb_Input.File_Code.clear();
  if (args.empty()) return;
  State.Command_Line_File = args[0];
  const std::string& name = State.Command_Line_File;
  const std::size_t sep = name.find_last_of(std::string("/") + State.Separator);
  // The search for a dot starts after the last separator, so a dot in a folder name does not
  // count: in runs.d/test it starts at index 7, finds none, and no code is set.
  const std::size_t file_start = sep == std::string::npos ? 0 : sep + 1;
  // The code is the name up to the file name's last "."; a name without one gives no code.
  if (name.find('.', file_start) == std::string::npos) return;
  Set_Codes_From_Name(Smb_Input, name, State.Separator);
}

// Opens the window on the registered resources, so Register_Resources has to run first. It also
// takes the suite directory from TARNVALE and gives the controls their starting state, with the
// atom grid disabled until there are atoms.
void Open_Front_End_Window() {
  kit::Window_Spec spec;
  spec.X = 15;
  spec.Y = 15;
  spec.Title = Program_Title;
  spec.Menu = Main_Menu;
  spec.Toolbars = {Main_Toolbar};
  spec.Dialog = Main_Dialog;
  kit::WindowOpen(spec);
  kit::Status_Bar_Parts({6000, 3000, -1});
  std::string suite;
  kit::IOsVariable("TARNVALE", suite);
  State.Suite_Directory = std::string(quellix::strings::Trim_Blanks(suite));
  kit::WDialogSelect(Main_Dialog);
  kit::WGridLabelRow(Kvec_Grid, 1, "K-Vector");
  kit::WDialogPutRadioButton(1015);
  kit::WDialogPutCheckBox(1027, 1);
  kit::WGridRows(Atom_Grid, 24);
  for (int i = 1; i <= 3; ++i) kit::WGridLabelRow(Atom_Grid, i, Atom_Row_Label(i));
  kit::WDialogFieldState(Atom_Grid, kit::Disabled);
}

// Copies Smb_Input into the dialog, the reverse of Get_Smb_Data. The working directory is the
// exception: it is taken from the process's current directory and stored in Smb_Input as well as
// shown.
void Put_Smb_Data() {
  const Smb_Input_Type& in = Smb_Input;
  kit::WDialogSelect(Main_Dialog);
  kit::WDialogPutString(Code_Field, std::string(quellix::strings::Trim_Blanks(in.File_Code)));
  std::string cwd;
  kit::IOsDirName(cwd);
  Smb_Input.Working_Directory = cwd;
  kit::WDialogPutString(Directory_Field, cwd);
  kit::WDialogPutString(1004, std::string(quellix::strings::Trim_Blanks(in.Title)));
  kit::WDialogPutString(1006, std::string(quellix::strings::Trim_Blanks(in.Spg_Text)));
  for (int c = 0; c < 3; ++c) kit::WGridPutCellReal(Kvec_Grid, c + 1, 1, in.Kvec[c], "(f9.5)");
  kit::WDialogPutString(1012, std::string(quellix::strings::Trim_Blanks(in.Zone_Label)));
  kit::WDialogPutRadioButton(in.Polar == 1 ? 1015 : 1016);
  kit::WDialogPutCheckBox(1025, in.Full);
  kit::WDialogPutCheckBox(1028, in.Extended);
  kit::WDialogPutCheckBox(1027, in.Short_Output);
  kit::WDialogPutCheckBox(1017, in.Cell);
  kit::WDialogPutCheckBox(1026, in.Sublattice);
  kit::WDialogPutInteger(Atom_Spinner, in.Atom_Count);
  // Sets the number of rows before the loop below writes into them. The count stays within the
  // grid and the slots because the file reader stops adding atoms at Max_Smb_Atoms.
  Label_Atom_Rows(in.Atom_Count);
  for (int i = 1; i <= in.Atom_Count; ++i) {
    const auto& a = in.Atoms[i];
    kit::WGridPutCellString(Atom_Grid, 1, i, std::string(quellix::strings::Trim_Blanks(a.Label)));
    for (int c = 0; c < 3; ++c) kit::WGridPutCellReal(Atom_Grid, c + 2, i, a.X[c], "(f9.5)");
  }
}

// Copies the dialog into Smb_Input. A failed check sets Error_Mark and shows a box, but reading
// goes on, so one call can report several problems; callers must test Error_Mark before they write
// or run anything. Texts are trimmed first and then cut to their field lengths.
void Get_Smb_Data() {
  Smb_Input_Type& in = Smb_Input;
  in.Error_Mark = false;
  kit::WDialogSelect(Main_Dialog);
  // Called without using its result, so that the test after the next read concerns the code field
  // and not something read earlier.
  kit::Field_Error();
  in.File_Code = std::string(quellix::strings::Trim_Blanks(Field(Code_Field)));
  if (kit::Field_Error() != 0 || in.File_Code.empty()) {
    in.Error_Mark = true;
    Error_Box("Codefil isn't defined, please enter a code for files!");
  }
  in.Working_Directory = std::string(quellix::strings::Trim_Blanks(Field(Directory_Field)));
  // Changes the process's current directory. The writer, the run and the result viewer use names
  // built from the file code alone, so this step decides which folder they work in.
  if (!in.Working_Directory.empty()) kit::IOsDirChange(in.Working_Directory);
  kit::Field_Error();
  in.Title = std::string(quellix::strings::Trim_Blanks(Field(1004))).substr(0, 80);
  in.Spg_Text = std::string(quellix::strings::Trim_Blanks(Field(1006))).substr(0, 80);
  // A blank group cannot be run: it counts as a failed read.
  if (kit::Field_Error() != 0 || in.Spg_Text.empty()) {
    in.Error_Mark = true;
    Error_Box("Space Group isn't defined");
  }
  kit::WDialogSelect(Main_Dialog);
  // Collects the errors of the three components so that a bad vector gives one box, not three.
  bool k_error = false;
  for (int c = 0; c < 3; ++c) {
    kit::WGridGetCellReal(Kvec_Grid, c + 1, 1, in.Kvec[c]);
    if (kit::Field_Error() != 0) k_error = true;
  }
  if (k_error) {
    in.Error_Mark = true;
    Error_Box("K-Vector isn't defined");
  }
  in.Zone_Label = std::string(quellix::strings::Trim_Blanks(Field(1012))).substr(0, 2);
  if (kit::Field_Error() != 0) {
    in.Error_Mark = true;
    Error_Box("Brillouin zone isn't defined");
  }
  kit::WDialogSelect(Main_Dialog);
  int radio = 1;
  kit::WDialogGetRadioButton(1015, radio);
  in.Polar = radio == 1 ? 1 : 0;
  in.Full = Checked(1025);
  in.Extended = Checked(1028);
  in.Short_Output = Checked(1027);
  in.Cell = Checked(1017);
  in.Sublattice = Checked(1026);
  kit::WDialogSelect(Main_Dialog);
  kit::Field_Error();
  int n = 0;
  kit::WDialogGetInteger(Atom_Spinner, n);
  bool atom_error = kit::Field_Error() != 0;
  // Keeps the loop below inside the slots 1 to Max_Smb_Atoms: 14 becomes 10 and -1 becomes 0.
  in.Atom_Count = std::clamp(n, 0, Max_Smb_Atoms);
  for (int i = 1; i <= in.Atom_Count; ++i) {
    auto& a = in.Atoms[i];
    std::string label;
    kit::WGridGetCellString(Atom_Grid, 1, i, label);
    // Four characters is the label length the .smb writer uses, so Mn1_10 is stored as Mn1_.
    a.Label = std::string(quellix::strings::Trim_Blanks(label)).substr(0, 4);
    if (a.Label.empty()) atom_error = true;
    for (int c = 0; c < 3; ++c) kit::WGridGetCellReal(Atom_Grid, c + 2, i, a.X[c]);
    // One test per row covers the label and the three coordinates; the flag gathers all rows for a
    // single box at the end.
    if (kit::Field_Error() != 0) atom_error = true;
  }
  if (atom_error) {
    in.Error_Mark = true;
    Error_Box("Maybe some cells on Atoms informations aren't defined");
  }
}

void Update_Atom_Rows(int field) {
  if (field != Atom_Spinner) return;
  kit::WDialogSelect(Main_Dialog);
  int n = 0;
  kit::WDialogGetInteger(Atom_Spinner, n);
  kit::Field_Error();
  Label_Atom_Rows(std::clamp(n, 0, Max_Smb_Atoms));
}

// Only sets the codes in Smb_Input; the caller reads the file. A cancelled chooser or a blank name
// leaves the codes as they were.
void Choose_Smb_File() {
  std::string name;
  kit::WSelectFile(Smb_Filter, kit::Must_Exist, name, Program_Title);
  const bool chosen = kit::Dialog_Info(kit::Exit_Button) == 1;
  kit::WDialogSelect(Main_Dialog);
  if (!chosen || quellix::strings::Trim_Blanks(name).empty()) return;
  Set_Codes_From_Name(Smb_Input, name, State.Separator);
}

// Changes only the dialog field. The chosen folder takes effect when Get_Smb_Data next reads that
// field and changes directory.
void Choose_Working_Directory() {
  std::string directory = Smb_Input.Working_Directory;
  kit::WSelectDir(0, directory, "Select Working Directory");
  kit::WDialogSelect(Main_Dialog);
  if (!quellix::strings::Trim_Blanks(directory).empty()) kit::WDialogPutString(Directory_Field, directory);
}

// Loads the file named by the code with directory and shows the result. A blank code is a silent
// no-op, which is the normal case when the program starts without a file.
void Read_Smb_File() {
  if (quellix::strings::Trim_Blanks(Smb_Input.Code_With_Directory).empty()) return;
  const auto messages = gwendral::Read_Smb_File(Smb_Input);
  // This text is the reader's sign that it changed nothing, so the dialog is left alone. It must
  // match the string in smb_file.cpp exactly. Other messages concern single atoms, and the rest of
  // the file is still shown.
  if (messages.size() == 1 && messages[0] == "File not exists") {
    Error_Box(messages[0]);
    return;
  }
  for (const auto& m : messages) Error_Box(m);
  Put_Smb_Data();
}

void Write_Smb_File() {
  std::string error;
  // The irreps-block writer expects the directory to end with its separator; an unset suite
  // directory is passed as an empty text.
  const std::string directory = State.Suite_Directory.empty() ? "" : State.Suite_Directory + State.Separator;
  gwendral::Write_Smb_File(Smb_Input, directory, State.Database_Loaded, error);
  // A message does not always mean that no file exists: when only the irreps block failed, the
  // file is written with a warning line in the block's place.
  if (!error.empty()) Error_Box(error);
}

void Write_Smb_File_As() {
  std::string name = quellix::strings::Trim_Blanks(Smb_Input.File_Code).empty()
                         ? std::string()
                         : std::string(quellix::strings::Trim_Blanks(Smb_Input.File_Code)) + ".smb";
  kit::WSelectFile(Smb_Filter, kit::Save_Dialog, name, Program_Title);
  const bool chosen = kit::Dialog_Info(kit::Exit_Button) == 1;
  kit::WDialogSelect(Main_Dialog);
  // A cancelled chooser writes nothing.
  if (!chosen || quellix::strings::Trim_Blanks(name).empty()) return;
  // The chosen name is kept whole, however deep its folder.
  Set_Codes_From_Name(Smb_Input, name, State.Separator);
  // The writer builds its file name from File_Code, so the code must hold the folder during this
  // one write. For /data/mn/run1.smb it is /data/mn/run1 here, and afterwards the fields show run1
  // and /data/mn.
  Smb_Input.File_Code = Smb_Input.Code_With_Directory;
  Write_Smb_File();
  // The field shows the code now in use, so that the next Save writes the same file.
  const std::size_t sep = Smb_Input.Code_With_Directory.find_last_of(std::string("/") + State.Separator);
  Smb_Input.File_Code =
      sep == std::string::npos ? Smb_Input.Code_With_Directory : Smb_Input.Code_With_Directory.substr(sep + 1);
  const std::string dir = sep == std::string::npos ? std::string() : Smb_Input.Code_With_Directory.substr(0, sep);
  kit::WDialogPutString(Code_Field, Smb_Input.File_Code);
  if (!dir.empty()) kit::WDialogPutString(Directory_Field, dir);
}

// Runs the program on the current code and judges success by the .bsr file, not by an exit status:
// the file must exist and must have been written since the start. Returns true only when both
// hold.
bool Run_Wendral(const std::string& program) {
  const std::string code = quellix::strings::Trim_Blanks(Smb_Input.File_Code).empty()
                               ? std::string(quellix::strings::Trim_Blanks(Smb_Input.Code_With_Directory))
                               : std::string(quellix::strings::Trim_Blanks(Smb_Input.File_Code));
  const std::string path = quellix::system::Suite_Program_Path(State.Suite_Directory, program);
  kit::WCursorShape(1);
  // Taken before the command starts, so that a .bsr file left by an earlier run can be told from
  // one this run wrote.
  const auto start = fs::file_time_type::clock::now();
  kit::IOsCommand(std::vector<std::string>{path, quellix::system::Program_File_Argument(code)},
                  kit::Process_Hidden | kit::Process_Wait);
  kit::WCursorShape(0);
  const std::string bsr = code + ".bsr";
  if (!quellix::system::File_Exists(bsr)) {
    Error_Box("The file " + bsr + " has not been written: the run of " + program + " failed!");
    return false;
  }
  if (!quellix::system::Written_Since(bsr, start)) {
    Error_Box("The file " + bsr + " is older than the run of " + program + ", which failed!");
    return false;
  }
  return true;
}

// Shows the file code's result with the given extension, view-only, in a child window. The name
// has no folder, so it is looked up in the current directory. Last_Viewed changes only when the
// file exists.
void View_Result_File(const std::string& extension) {
  const std::string name = std::string(quellix::strings::Trim_Blanks(Smb_Input.File_Code)) + "." + extension;
  if (!quellix::system::File_Exists(name)) {
    Error_Box("The file " + name + " does not exist!");
    return;
  }
  State.Last_Viewed = name;
  int handle = 0;
  kit::Window_Spec spec;
  spec.Title = "Wendral Text Editor";
  kit::WindowOpenChild(handle, spec);
  kit::WEditFile(name, kit::Edit_Modal | kit::Edit_View_Only);
  kit::WindowCloseChild(handle);
  // The child window was the current one, so the main window and then its dialog are selected
  // again for the calls that follow.
  kit::Window_Select(0);
  kit::WDialogSelect(Main_Dialog);
}

// Carries out one menu or toolbar command. Those that save or run first refresh Smb_Input from the
// dialog and stop if Error_Mark is set; unknown commands are ignored.
void Front_End_Command(int command) {
  switch (command) {
    case Cmd_Run:
      Get_Smb_Data();
      if (Smb_Input.Error_Mark) break;
      Write_Smb_File();
      if (Run_Wendral("wendral")) View_Result_File("bsr");
      break;
    case Cmd_Help: Open_Help(); break;
    case Cmd_Exit:
    case Cmd_File_Exit: State.Done = true; break;
    case Cmd_New:
      // The full, extended, short-output and sublattice flags survive this reset, so Put_Smb_Data
      // shows their last stored values again.
      Reset_Smb_Data(Smb_Input);
      Put_Smb_Data();
      break;
    case Cmd_Open:
      // The reset blanks the code with directory, so after a cancelled chooser Read_Smb_File finds
      // no code and returns at once.
      Reset_Smb_Data(Smb_Input);
      Choose_Smb_File();
      Read_Smb_File();
      break;
    case Cmd_Save:
      Get_Smb_Data();
      if (!Smb_Input.Error_Mark) Write_Smb_File();
      break;
    case Cmd_Save_As:
      Get_Smb_Data();
      if (!Smb_Input.Error_Mark) Write_Smb_File_As();
      break;
    case Cmd_Bsr_Files:
    case Cmd_View_Bsr: View_Result_File("bsr"); break;
    case Cmd_Tv_Files: View_Result_File("tv"); break;
    case Cmd_Edit_Input: View_Result_File("smb"); break;
    default: break;
  }
}

// Starts the kit, sets up the state, opens the window and handles events until an exit command or
// a close request. The order of the setup matters: resources before the window, the separator
// before the command line is split, and the window before the first file is shown.
int Gwendral_Main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  kit::Kit_Init("", argc, argv);
  quellix::messages::Set_Message_Backend(kit::Window_Message_Backend());
  Register_Resources();
  State = Front_End_State{};
  const int family = kit::Os_Info(kit::Os_Family);
  State.OS_Kind = family == kit::Os_Windows ? "WIND" : family == kit::Os_Linux ? "LINU" : "MACO";
  const std::string sep = kit::Os_Separator();
  State.Separator = sep.empty() ? '/' : sep[0];
  // A fresh value, unlike Reset_Smb_Data, also restores the flags to their defaults, such as
  // Short_Output = 1.
  Smb_Input = Smb_Input_Type{};
  Read_Front_End_Command_Line(args);
  Open_Front_End_Window();
  Read_Smb_File();
  // Lets spinner changes reach Update_Atom_Rows. It is switched on after the command-line file has
  // filled the dialog, and off again before the kit closes.
  kit::Event_Enable(kit::Field_Changed, true);
  while (!State.Done) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m);
    if (kind == kit::Close_Request) break;
    if (kind == kit::Menu_Select) {
      Front_End_Command(m.Command_Value);
    } else if (kind == kit::Push_Button) {
      if (m.Command_Value == 9) Open_Help();
      else Choose_Working_Directory();
    } else if (kind == kit::Field_Changed && m.Window_Id == Main_Dialog) {
      Update_Atom_Rows(m.Command_Value);
    }
  }
  kit::Event_Enable(kit::Field_Changed, false);
  kit::Kit_Close();
  return 0;
}

}  // namespace gwendral::window
