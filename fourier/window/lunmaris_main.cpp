// The main window of the graphic Fourier program: menu, tool bar and status bar, the title
// screen, the commands that open, save and run inputs, and the exit with its question.
#include "lunmaris_main.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "choosers.h"
#include "density_map.h"
#include "dialogs.h"
#include "editor.h"
#include "events.h"
#include "fourier_input.h"
#include "graphics.h"
#include "hardcopy.h"
#include "graphics_units.h"
#include "lunmaris_resources.h"
#include "input_dialog.h"
#include "map_dialogs.h"
#include "map_window.h"
#include "menus.h"
#include "message_box.h"
#include "os_calls.h"
#include "settings.h"
#include "windows.h"

namespace lunmaris::window {

namespace {

namespace fs = std::filesystem;

// Runs the graphic program as an event loop over one shared State. Lunmaris_Main registers the
// resources, installs the hooks, opens the window and then sends each menu command to a function
// here. An input name goes through Classify_Input_File, which settles its kind; a control file is
// then read into the Fourier input, while a map file goes to Load_Density_Map and the map window.
// Functions report through State.Error_Flag and State.Dialog_Cancelled rather than by return
// value, so the flags are cleared before a step and tested after it. Saved_States holds the menu
// states between Save_Menu_States and Restore_Menu_States.
std::map<int, int> Saved_States;

// Puts the kit's boxes and file choosers behind Hooks, so code that calls a hook needs no kit
// dialog of its own. Both choosers give nullopt unless the exit button is 1 and a name is there,
// which leaves callers one test for a cancelled or empty choice.
void Install_Hooks() {
  Hooks.Error_Box = [](const std::string& text) {
    kit::WMessageBox(kit::Ok_Only, kit::Stop_Icon, 1, text, "Error Message");
  };
  Hooks.Info_Box = [](const std::string& text) {
    kit::WMessageBox(kit::Ok_Only, kit::Information_Icon, 1, text, "Information Message");
  };
  Hooks.Save_File = [](const std::string& filter, const std::string& title, const std::string& proposed) {
    // The proposal arrives as a const reference, so a copy is handed to the chooser to be changed.
    std::string name = proposed;
    kit::WSelectFile(filter, kit::Save_Dialog | kit::Prompt_On_Overwrite, name, title);
    return kit::Dialog_Info(kit::Exit_Button) == 1 && !name.empty() ? std::optional<std::string>(name) : std::nullopt;
  };
  Hooks.Open_File = [](const std::string& filter, const std::string& title, const std::string& proposed) {
    std::string name = proposed;
    kit::WSelectFile(filter, kit::Must_Exist, name, title);
    return kit::Dialog_Info(kit::Exit_Button) == 1 && !name.empty() ? std::optional<std::string>(name) : std::nullopt;
  };
}

void Set_Enabled(std::initializer_list<int> items, int value) {
  for (int item : items) kit::WMenuSetState(item, kit::Item_Enabled, value);
}

// Input kinds 2 and 3 share Asc_File, so the last branch serves both. Only the file name is shown,
// without its directories.
void Show_File_In_Status() {
  std::string name = State.Input_Kind == 0 ? State.Inp_File : State.Input_Kind == 1 ? State.Bin_File : State.Asc_File;
  kit::Status_Bar_Text(2, "File: " + fs::path(name).filename().string());
}

// The map is loaded and shown; the title screen again after the map view.
void Show_Loaded_Map() {
  // Loading reports failure through the flag alone; without this test the map window would open
  // after a failed load.
  if (State.Error_Flag) return;
  Show_Map_Window();
  Draw_Title_Screen();
}

// Calculates and then shows the map. The notice is modeless because a modal one would hold the
// function here until it was closed; Kit_Pump gives the kit a turn before the long work starts.
void Run_And_Show() {
  kit::WCursorShape(1);
  kit::Status_Bar_Text(1, "Fourier Program is running...");
  kit::WDialogLoad(Running_Dialog);
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  kit::Kit_Pump();
  State.Error_Flag = false;
  if (State.Input_Kind == 0) {
    // The loader runs the console program on the control file and reads the map it wrote.
    Load_Density_Map();
  } else {
    // Here the run and the load are separate steps, and the map is loaded only when the run both
    // finished and left no error.
    Run_Fourier_Program();
    if (State.Fourier_Done && !State.Error_Flag) Load_Density_Map();
  }
  // Notice, status text and cursor are put back before the error test, so a failed run does not
  // leave them behind.
  kit::WDialogUnload(Running_Dialog);
  kit::Status_Bar_Text(1, "");
  kit::WCursorShape(0);
  Show_File_In_Status();
  if (State.Error_Flag) return;
  Set_Enabled({Cmd_Plot, Cmd_Edit, Cmd_Save, Cmd_Print_File}, 1);
  Show_Loaded_Map();
}

// Asks about the input and the settings independently, each only when its modified flag is set.
// The last directory is written whatever the answers were; Lunmaris_Main makes the matching call
// without "write" at start-up.
bool Exit_Sequence() {
  if (State.Input_Modified) {
    kit::WMessageBox(kit::Yes_No, kit::Question_Icon, 1, "Do you want to save the last modifications?", "");
    if (kit::Dialog_Info(kit::Exit_Button) == 1) Save_Input();
  }
  if (State.Settings_Modified) {
    kit::WMessageBox(kit::Yes_No, kit::Question_Icon, 1, "Do you want to save the present settings?", "");
    if (kit::Dialog_Info(kit::Exit_Button) == 1 && !Write_Settings("LUNMARIS"))
      Show_Error("The settings file " + Settings_Path("LUNMARIS") + " could not be written");
  }
  Last_Directory("write");
  return true;
}

// Fills a new input through the dialog and writes it as a control file. The cancel test comes
// before Inp_File and Input_Kind are set, so a cancelled dialog leaves both as they were.
void New_Input() {
  State.Dialog_Cancelled = false;
  Edit_Fourier_Input();
  Draw_Title_Screen();
  if (State.Dialog_Cancelled) return;
  // Inp_File carries no directory, so the working directory has to be changed before the file is
  // written.
  if (!State.Work_Dir.empty()) kit::IOsDirChange(State.Work_Dir);
  // The extension is replaced from the first dot on: "run1" and "run1.dat" both give "run1.inp",
  // and "a.b.c" gives "a.inp".
  const auto dot = State.Code_Name.find('.');
  State.Inp_File = dot == std::string::npos ? State.Code_Name + ".inp" : State.Code_Name.substr(0, dot + 1) + "inp";
  State.Input_Kind = 0;
  State.Error_Flag = false;
  Write_Fourier_Input();
  if (State.Error_Flag || State.Dialog_Cancelled) return;
  Show_File_In_Status();
  Set_Enabled({Cmd_Edit, Cmd_Calculations, Cmd_Fourier_Program}, 1);
}

// Opens the input dialog on the page that belongs to the command. pages.at throws for a command
// that is not in the table, so a new edit command needs an entry here as well as a case in
// Lunmaris_Main.
void Edit_Command(int command) {
  static const std::map<int, int> pages{
      {Cmd_Title, -1}, {Cmd_Data_Files, 102},        {Cmd_Cell, 103},        {Cmd_Space_Group, 104}, {Cmd_Atoms, 118},
      {Cmd_List, 105}, {Cmd_Fourier_Procedure, 106}, {Cmd_Reflections, 115}, {Cmd_Scan_Peaks, 109}};
  State.Dialog_Cancelled = false;
  Edit_Fourier_Input(pages.at(command));
  if (State.Dialog_Cancelled || !State.Input_Modified) return;
  Set_Enabled({Cmd_Fourier_Program, Cmd_Save, Cmd_Print_File}, 1);
  // A new title leaves Plot as it is. After the other edits Plot stays off until a command that
  // loads a map, such as Run_And_Show, enables it again.
  if (command != Cmd_Title) Set_Enabled({Cmd_Plot}, 0);
}

void Print_Fourier_Files() {
  std::string name;
  kit::WSelectFile("Fourier files|*.inp;*.out;*.fout|", kit::Must_Exist, name, "Print Fourier Files");
  // The exit button belongs to the dialog shown last, so it is read after the chooser and again
  // after the print options.
  if (kit::Dialog_Info(kit::Exit_Button) != 1 || name.empty()) return;
  kit::WHardcopyOptionsText();
  if (kit::Dialog_Info(kit::Exit_Button) != 1) return;
  if (!kit::IGrHardcopyTextFile(name)) Show_Error("The file " + name + " could not be printed");
}

// Does nothing without a suite directory. The kit's own help viewer is used on Windows, when no
// browser is set, and when the browser setting splits into no words.
void Show_Help() {
  if (State.Suite_Dir.empty()) return;
  const std::string file = State.Suite_Dir + "/Html/fourier.html";
  if (State.OS_Kind != "WIND" && !State.Browser.empty()) {
    // The browser of the settings is started from an argument vector: its own words, then the
    // page as one argument, never through a shell.
    std::vector<std::string> argv = kit::Split_Command_Line(State.Browser);
    if (!argv.empty()) {
      argv.push_back(file);
      kit::IOsCommand(argv, 0);
      return;
    }
  }
  kit::WHelpFile(file);
}

void Show_About() {
  kit::WDialogLoad(About_Dialog);
  kit::WDialogPutString(About_Date_Field, "March - 2007");
  kit::WDialogPutString(About_Version_Field, "04.06");
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  kit::WDialogUnload();
}

}  // namespace

// Gives area and units the same 0 to 1 square, so drawing positions are fractions of the window: x
// = 0.5 in Draw_Title_Screen is halfway across.
void Reset_Drawing_Area() {
  kit::IGrArea(0, 0, 1, 1);
  kit::IGrUnits(0, 0, 1, 1);
}

// Selects window 0 first, because a child window may be the current one, and resets the units its
// positions depend on. Font, colour and justification are set back to plain text at the end for
// whatever is drawn next.
void Draw_Title_Screen() {
  kit::Window_Select(0);
  Reset_Drawing_Area();
  kit::Window_Clear(0xFFFFFF);
  kit::WGrTextFont(103, 3, 0.04f, 0.1f);
  kit::IGrColour("Blue");
  kit::Text_Justify('C');
  kit::Draw_Text(0.5, 0.6, "Lunmaris Program 04.06");
  kit::WGrTextFont(103, 2, 0.018f, 0.05f);
  kit::Draw_Text(0.5, 0.5, "A graphical tool for Fourier Maps");
  kit::Draw_Text(0.5, 0.45, "(X-ray & Neutron Data)");
  kit::WGrTextFont(101, 0, 0.013333f, 0.04f);
  kit::IGrColour("Black");
  kit::Text_Justify('L');
}

// Keeps one set of states, not a stack: a second call overwrites the first, so saves cannot be
// nested.
void Save_Menu_States() {
  for (int item : {Cmd_Edit, Cmd_Plot, Cmd_Save, Cmd_Print_File, Cmd_Fourier_Program})
    Saved_States[item] = kit::WMenuGetState(item, kit::Item_Enabled);
}

// Before the first Save_Menu_States the table is empty and nothing changes.
void Restore_Menu_States() {
  for (const auto& [item, value] : Saved_States) kit::WMenuSetState(item, kit::Item_Enabled, value);
}

// Opens the window by the menu and tool bar numbers, so the resources must be registered first. Of
// the three status parts, 1 takes the running message, 2 the file name and 3 the date.
void Open_Main_Window() {
  kit::Window_Spec spec;
  spec.Flags = kit::System_Menu | kit::Min_Button | kit::Max_Button | kit::Status_Bar;
  spec.Menu = Main_Menu;
  spec.Title = "Lunmaris Program";
  spec.Toolbars = {Main_Toolbar};
  spec.Width = 900;
  spec.Height = 680;
  kit::WindowOpen(spec);
  kit::Status_Bar_Parts({5000, 3000, -1});
  int day = 0, month = 0, year = 0;
  kit::Date_Today(day, month, year);
  kit::Status_Bar_Text(3, "Date: " + std::to_string(day) + "/" + std::to_string(month) + "/" + std::to_string(year));
  Set_Enabled({Cmd_Print_File, Cmd_File, Cmd_Help_Menu}, 1);
  Set_Enabled({Cmd_Edit, Cmd_Calculations, Cmd_Plot, Cmd_Save, Cmd_Fourier_Program, Cmd_Output_Fourier}, 0);
  // The level colours of the first set, then the colours and styles of the settings file.
  Read_Settings("TARNVALE");
  Apply_View_Colours();
  Init_Map_View();
  Reset_Drawing_Area();
}

// Splits the name, checks the file and sets its kind. For example "/data/run1.inp" gives Work_Dir
// "/data", Code_Name "run1" and kind 0, and a bare "run1" is looked up as "run1.inp". A name
// without a slash is looked for in the present Work_Dir.
void Classify_Input_File(const std::string& input) {
  auto& s = State;
  s.Error_Flag = false;
  std::string name = input;
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // The size test keeps a lone quote from being taken as both the opening and the closing one.
  if (name.size() > 1 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  const auto sep = name.find_last_of('/');
  if (sep != std::string::npos) {
    s.Work_Dir = name.substr(0, sep);
    name = name.substr(sep + 1);
  }
  std::string file = name.find('.') != std::string::npos ? name : name + ".inp";
  s.Code_Name = name.substr(0, name.find('.'));
  const std::string path = s.Work_Dir.empty() ? file : s.Work_Dir + "/" + file;
  std::error_code ec;
  // With the error_code argument a path that cannot be examined counts as not found instead of
  // throwing.
  if (!fs::is_regular_file(path, ec)) {
    Show_Error("Input Control File Not Found");
    s.Inp_File.clear();
    s.Code_Name.clear();
    s.Work_Dir = fs::current_path(ec).string();
    s.Error_Flag = true;
    return;
  }
  // The program works in the input's directory, where fourier writes its files.
  if (!s.Work_Dir.empty()) kit::IOsDirChange(s.Work_Dir);
  // Read back after the change, so a relative directory is stored as a full path and stays valid
  // when the directory changes again.
  s.Work_Dir = fs::current_path(ec).string();
  // Three characters after the first dot decide, in any case: "run1.INP" gives "inp". A dot is
  // always present, since ".inp" was added to names without one.
  std::string extension = file.substr(file.find('.') + 1, 3);
  for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  s.Inp_File = file;
  if (extension == "inp") {
    s.Input_Kind = 0;
  } else if (extension == "bin") {
    s.Input_Kind = 1;
    s.Bin_File = file;
    s.Inp_File.clear();
  } else if (extension == "asc" || extension == "map") {
    s.Input_Kind = extension == "asc" ? 2 : 3;
    s.Asc_File = file;
    s.Inp_File.clear();
  } else {
    Show_Error("Input file type is unknown");
    s.Inp_File.clear();
    s.Error_Flag = true;
  }
}

namespace {

// Reads the control file of a classified input into the Fourier input.
void Read_Control_File() {
  // Inp_File is a bare name, so this relies on Classify_Input_File having changed to the input's
  // directory.
  std::ifstream in(State.Inp_File);
  if (!in) {
    Show_Error("Error opening the input file");
    State.Error_Flag = true;
    return;
  }
  Read_Fourier_Input(in);
}

}  // namespace

// Lets the user choose an input, resets the program state and loads the file. The reset follows
// the chooser, so a cancelled choice never reaches it.
void Open_Input() {
  std::string name = State.Work_Dir.empty() ? "/" : State.Work_Dir + "/";
  kit::WSelectFile("Fourier Input File|*.inp;*.bin;*.asc;*.map|", kit::Must_Exist, name, "Load Input File");
  if (kit::Dialog_Info(kit::Exit_Button) != 1 || name.empty()) {
    State.Work_Dir.clear();
    State.Dialog_Cancelled = true;
    Draw_Title_Screen();
    return;
  }
  // Init_Program_State starts the state afresh, so the suite directory is carried across it by
  // hand; Show_Help needs it.
  const std::string suite = State.Suite_Dir;
  Init_Program_State();
  State.Suite_Dir = suite;
  Init_Map_View();
  Classify_Input_File(name);
  if (State.Error_Flag) return;
  if (State.Input_Kind == 0) {
    Read_Control_File();
    if (State.Error_Flag) return;
    // A control file can be calculated but has no map yet, so Plot is off. The map branch below
    // does the reverse.
    Set_Enabled({Cmd_Edit, Cmd_Calculations, Cmd_Fourier_Program}, 1);
    Set_Enabled({Cmd_Plot}, 0);
  } else {
    // An ASCII input is opened itself before its binary map is read or made.
    Check_Ascii_Input();
    if (State.Error_Flag) return;
    Load_Density_Map();
    if (State.Error_Flag) return;
    Set_Enabled({Cmd_Edit, Cmd_Calculations, Cmd_Plot}, 1);
    Set_Enabled({Cmd_Fourier_Program}, 0);
  }
  Show_File_In_Status();
}

void Save_Input() {
  State.Error_Flag = false;
  Write_Fourier_Input();
  // Saved edits are no longer pending; a cancelled or failed save keeps them marked.
  if (!State.Error_Flag && !State.Dialog_Cancelled) {
    State.Input_Modified = false;
    // What was written is a control file, so the input counts as kind 0 from here and the status
    // bar shows Inp_File.
    State.Input_Kind = 0;
    Show_File_In_Status();
  }
}

// Looks for the listing beside the input, first as .fout, then as .out, and asks the user only
// when neither exists. Listing_Window is positive while a window is open and -1 when one must be
// opened, so a second call reuses the open window.
void Show_Fourier_Listing() {
  if (State.Listing_Window == 0) State.Listing_Window = -1;
  std::error_code ec;
  std::string listing = Change_Extension(State.Inp_File, "fout");
  if (!fs::exists(listing, ec)) listing = Change_Extension(State.Inp_File, "out");
  if (!fs::exists(listing, ec)) {
    listing.clear();
    kit::WSelectFile("Fourier Output |*.out;*.fout|", kit::Must_Exist, listing, "Load Output Fourier File");
    if (kit::Dialog_Info(kit::Exit_Button) != 1 || listing.empty()) return;
  }
  State.Output_File = listing;
  if (State.Listing_Window < 0) {
    kit::Window_Spec spec;
    spec.Title = "View of calculations";
    kit::WindowOpenChild(State.Listing_Window, spec);
  }
  kit::Window_Select(State.Listing_Window);
  kit::WEditFile(listing);
  kit::Window_Select(0);
}

// Registration and hooks come before the window and before anything that may report an error. A
// control file given as argument is calculated and plotted at once, whereas Open_Input only reads
// it.
int Lunmaris_Main(int argc, char** argv) {
  kit::Kit_Init("", argc, argv);
  Register_Lunmaris_Resources();
  Register_Map_Dialogs();
  Register_Input_Dialog();
  Install_Hooks();
  Init_Program_State();
  Open_Main_Window();
  const std::string argument = argc > 1 ? argv[1] : "";
  if (argument.empty()) Last_Directory();
  Draw_Title_Screen();
  if (!argument.empty()) {
    Classify_Input_File(argument);
    if (!State.Error_Flag) {
      if (State.Input_Kind == 0) {
        Read_Control_File();
        if (!State.Error_Flag) Set_Enabled({Cmd_Edit, Cmd_Calculations, Cmd_Fourier_Program}, 1);
      }
      if (!State.Error_Flag) {
        Load_Density_Map();
        Show_File_In_Status();
        if (!State.Error_Flag) Set_Enabled({Cmd_Plot, Cmd_Save, Cmd_Print_File}, 1);
        Show_Loaded_Map();
      }
    }
  }
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m);
    if (kind == kit::Menu_Select) {
      // Cleared for each command, so an earlier failure is not taken for a failure of this one.
      State.Error_Flag = false;
      switch (m.Command_Value) {
        case Cmd_Open:
          Open_Input();
          // Only map files (kinds 1 to 3) have a map to show now; a control file waits for the
          // Fourier Program command.
          if (!State.Error_Flag && !State.Dialog_Cancelled && State.Input_Kind > 0) Show_Loaded_Map();
          // Reset here because Save_Input also tests this flag and would otherwise see the old
          // cancellation.
          State.Dialog_Cancelled = false;
          break;
        case Cmd_Save: Save_Input(); break;
        case Cmd_Fourier_Program: Run_And_Show(); break;
        case Cmd_Output_Fourier: Show_Fourier_Listing(); break;
        case Cmd_Plot: Show_Loaded_Map(); break;
        case Cmd_Help: Show_Help(); break;
        case Cmd_About: Show_About(); break;
        case Cmd_New:
          New_Input();
          State.Dialog_Cancelled = false;
          break;
        case Cmd_Title:
        case Cmd_Data_Files:
        case Cmd_Cell:
        case Cmd_Space_Group:
        case Cmd_Atoms:
        case Cmd_List:
        case Cmd_Fourier_Procedure:
        case Cmd_Reflections:
        case Cmd_Scan_Peaks: Edit_Command(m.Command_Value); break;
        case Cmd_Print_File: Print_Fourier_Files(); break;
        case Cmd_Exit:
        case Cmd_Quit:
          if (Exit_Sequence()) {
            kit::Kit_Close();
            return 0;
          }
          break;
        default: break;
      }
    } else if (kind == kit::Push_Button && m.Command_Value == kit::Id_Help) {
      Show_Help();
    } else if (kind == kit::Expose || kind == kit::Resize) {
      Draw_Title_Screen();
    } else if (kind == kit::Close_Request) {
      // Window 0 is the main window, and closing it ends the program through the same questions as
      // Exit. Another window is taken as the listing, and -1 makes the next listing open a new
      // one.
      if (m.Window_Id == 0) {
        Exit_Sequence();
        kit::Kit_Close();
        return 0;
      }
      if (State.Listing_Window > 0) kit::WindowCloseChild(State.Listing_Window);
      State.Listing_Window = -1;
    }
  }
}

}  // namespace lunmaris::window
