#include "window/morvo_main.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "choosers.h"
#include "dialogs.h"
#include "editor.h"
#include "editor_settings.h"
#include "editor_state.h"
#include "events.h"
#include "hardcopy.h"
#include "file_commands.h"
#include "kit_types.h"
#include "menus.h"
#include "message_box.h"
#include "os_calls.h"
#include "model/pcr_model.h"
#include "resources.h"
#include "window/background_dialogs_window.h"
#include "window/calculation_template_window.h"
#include "window/constraints_dialog_window.h"
#include "window/general_dialogs_window.h"
#include "window/geometry_page_window.h"
#include "window/irf_template_window.h"
#include "window/morvo_resources.h"
#include "window/output_dialog_window.h"
#include "window/pattern_contributions_window.h"
#include "window/patterns_dialog_window.h"
#include "window/phase_symmetry_window.h"
#include "window/phases_dialog_window.h"
#include "window/profile_data_window.h"
#include "window/refinement_dialog_window.h"
#include "window/restraints_dialog_window.h"
#include "window/scattering_sets_window.h"
#include "window/size_strain_profile_windows.h"
#include "windows.h"

namespace tarnvale::editor::window {

namespace fs = std::filesystem;

namespace {

constexpr int File_Entries[] = {Menu_Close,  Menu_Save,     Menu_Save_As,  Menu_Reload,  Menu_Print,
                                Menu_Editor, Menu_View_Pcr, Menu_View_Out, Menu_Tarnvale};
constexpr int Main_Buttons[] = {Button_General,     Button_Patterns,   Button_Phases, Button_Refinement,
                                Button_Constraints, Button_Restraints, Button_Output};

bool Accepted() { return kit::Dialog_Info(kit::Exit_Button) == 1; }

std::string Sep() { return std::string(1, Editor.Dir_Separator); }

// The working directory follows a chosen control file.
void Follow(const std::string& chosen) {
  const std::string dir = Directory_Part(chosen, Editor.Dir_Separator);
  if (!dir.empty()) kit::IOsDirChange(dir);
}

std::optional<std::string> Kit_Chooser(Chooser_Kind kind) {
  std::string name;
  switch (kind) {
    case Chooser_Kind::Open:
      name = Editor.Last_Directory + Sep() + "*.pcr";
      kit::WSelectFile("Tarnvale Input File|*.pcr|", 0, name, "Tarnvale Files (PCR)");
      break;
    case Chooser_Kind::Save:
      if (!Editor.Last_Directory.empty()) name = Editor.Last_Directory + Sep();
      kit::WSelectFile("Tarnvale Input File|*.pcr|", kit::Save_Dialog | kit::Prompt_On_Overwrite, name,
                       "Tarnvale Files (PCR)");
      break;
    case Chooser_Kind::Run: kit::WSelectFile("Tarnvale Input File|*.pcr|", 0, name, "Tarnvale Files (PCR)"); break;
    case Chooser_Kind::Run_Data:
      kit::WSelectFile("Tarnvale Data File|*.dat;*.int;*.csv|", 0, name, "Tarnvale Files (DAT, INT, etc)");
      break;
    case Chooser_Kind::Print:
      kit::WSelectFile("Tarnvale Files|*.pcr;*.out|", kit::Must_Exist, name, "Print Tarnvale Files");
      break;
  }
  if (!Accepted() || name.empty()) return std::nullopt;
  if (kind == Chooser_Kind::Open || kind == Chooser_Kind::Save || kind == Chooser_Kind::Run) Follow(name);
  return name;
}

bool Kit_Start(const std::vector<std::string>& argv, const std::string& directory, bool wait) {
  std::error_code ec;
  const fs::path previous = fs::current_path(ec);
  if (!directory.empty()) fs::current_path(directory, ec);
  const int status = kit::IOsCommand(argv, wait ? kit::Process_Wait : 0);
  if (!directory.empty()) fs::current_path(previous, ec);
  return status != -1 || (wait && kit::Os_Exit_Code() != -1);
}

void Kit_Edit(const std::string& file) {
  int handle = 0;
  kit::Window_Spec spec;
  spec.Title = "External Morvo Text Editor";
  kit::WindowOpenChild(handle, spec);
  kit::WEditFile(file, kit::Edit_Modal);
  kit::WindowCloseChild(handle);
  kit::Window_Select(0);
}

void Import(Import_Kind kind) {
  if (kind == Import_Kind::SHELX) Choose_SHELX_File();
  else Choose_CIF_File();
  // The template follows the chooser, also a cancelled one, showing the model as it stands.
  Simple_Calculation_Template(true);
  Apply_Import_Rule();
  kit::WDialogSelect(Main_Dialog);
}

void Under_Construction() { Show_Info("Sorry! This option is under construction!"); }

bool End_Requested = false;

void End_Program() {
  // A changed model is offered for saving before it is dropped; Cancel (or a save that did not
  // happen) keeps the editor open.
  if (!Offer_To_Save_Changes(true)) return;
  End_Requested = true;
}

}  // namespace

void Set_File_Menu_State(bool on) {
  for (const int id : File_Entries) kit::WMenuSetState(id, kit::Item_Enabled, on ? 1 : 0);
}

void Set_Main_Buttons_State(bool on) {
  kit::WDialogSelect(Main_Dialog);
  for (const int id : Main_Buttons) kit::WDialogFieldState(id, on ? kit::Enabled : kit::Disabled);
}

void Update_Status_Bar() {
  const auto parts = Status_Bar_Texts();
  kit::Window_Select(0);
  for (int i = 0; i < 5; ++i) kit::Status_Bar_Text(i + 1, parts[i]);
}

void Show_Run_Picture() {
  Editor.Picture_File = Run_Picture_File();
  if (Editor.Picture_File.empty()) return;
  kit::WDialogSelect(Main_Dialog);
  kit::WDialogPutImage(Main_Picture, Editor.Picture_File);
}

void Build_User_Tools_Menu() {
  if (Editor.N_User_Tools == 0) {
    kit::WMenuSetState(Menu_User_Defined, kit::Item_Enabled, 0);
    return;
  }
  Editor.User_Tools[1].Menu_Id = Menu_First_Tool;
  kit::WMenuSetString(Menu_First_Tool, Editor.User_Tools[1].Menu_Text);
  for (int k = 2; k <= Editor.N_User_Tools; ++k) {
    User_Tool_Type& tool = Editor.User_Tools[k];
    tool.Menu_Id = 40143 + k;
    kit::WMenuItemInsert(Menu_First_Tool, tool.Menu_Id, tool.Menu_Text);
  }
}

void Show_About_Box() {
  kit::WMessageBox(kit::Ok_Only, kit::Information_Icon, 1,
                   "Morvo: editor of control files of the Tarnvale suite\r"
                   "The Tarnvale team",
                   "About Morvo");
  kit::WDialogSelect(Main_Dialog);
}

void Install_Window_Hooks() {
  Hooks.Choose_File = Kit_Chooser;
  Hooks.Ask_Yes_No = [](const std::string& question) {
    kit::WMessageBox(kit::Yes_No, kit::Question_Icon, 1, question, "");
    return kit::Dialog_Info(kit::Exit_Button) == 1;
  };
  Hooks.Ask_Save_Changes = [](const std::string& question, bool cancel) {
    kit::WMessageBox(cancel ? kit::Yes_No_Cancel : kit::Yes_No, kit::Question_Icon, 1, question, "Save Changes");
    return kit::Dialog_Info(kit::Exit_Button);
  };
  Hooks.Show_Error = [](const std::string& text) {
    kit::WMessageBox(kit::Ok_Only, kit::Stop_Icon, 1, text, "Error Message");
  };
  Hooks.Show_Info = [](const std::string& text) {
    kit::WMessageBox(kit::Ok_Only, kit::Information_Icon, 1, text, "Information Message");
  };
  Hooks.Set_File_Menu_State = Set_File_Menu_State;
  Hooks.Set_Main_Buttons_State = Set_Main_Buttons_State;
  Hooks.Set_Menu_Entry_State = [](int id, bool on) { kit::WMenuSetState(id, kit::Item_Enabled, on ? 1 : 0); };
  Hooks.Refresh_Main_Window = [] {
    Update_Status_Bar();
    Show_Run_Picture();
  };
  Hooks.Restore_Picture = [] {
    kit::WDialogSelect(Main_Dialog);
    kit::WDialogPutImage(Main_Picture);
  };
  Hooks.Start_Program = Kit_Start;
  Hooks.Print_Text_File = [](const std::string& file) {
    kit::Hardcopy_Option(5, 2);
    kit::Hardcopy_Option(101, 85);
    return kit::IGrHardcopyTextFile(file);
  };
  Hooks.Edit_Text_File = Kit_Edit;
}

const std::map<int, std::function<void()>>& Menu_Commands() {
  static const std::map<int, std::function<void()>> commands = {
      {Menu_New, New_Control_File},
      {Menu_Open, Open_Control_File},
      {Menu_Close, Close_Control_File},
      {Menu_Save, [] { Save_Control_File(); }},
      {Menu_Save_As, [] { Save_Control_File_As(); }},
      {Menu_Reload, [] { Reload_Control_File(); }},
      {Menu_Print, Print_File},
      {Menu_Exit, End_Program},
      {Menu_Top_Exit, End_Program},
      {40023, [] { View_Run_File("pcr"); }},
      {40029, [] { View_Run_File("dat"); }},
      {40010, [] { View_Run_File("irf"); }},
      {40011, [] { View_Run_File("shp"); }},
      {40019, [] { View_Run_File("cor"); }},
      {40030, [] { View_Run_File("mic"); }},
      {Menu_Unsaved, Edit_Unsaved_Copy},
      {40025, [] { View_Run_File("out"); }},
      {40024, [] { View_Run_File("sum"); }},
      {40026, [] { View_Run_File("bac"); }},
      {40027, [] { View_Run_File("sub"); }},
      {40028, [] { View_Run_File("hkl"); }},
      {40031, [] { View_Run_File("int"); }},
      {40032, [] { View_Run_File("sym"); }},
      {40033, [] { View_Run_File("atm"); }},
      {40034, [] { View_Run_File("dis"); }},
      {40035, [] { View_Run_File("inp"); }},
      {Menu_Helvox, Under_Construction},
      {Menu_Wendral, Start_Wendral},
      {Menu_Tarnvale,
       [] {
         Run_Refinement();
         Update_View_Menu();
       }},
      {Menu_Valdice, Under_Construction},
      {Menu_Cif, [] { Import(Import_Kind::CIF); }},
      {Menu_Irf_Template, IRF_Template_Dialog},
      {Menu_Simple,
       [] {
         Simple_Calculation_Template(false);
         Apply_Import_Rule();
       }},
      {Menu_Ins, [] { Import(Import_Kind::SHELX); }},
      {Menu_Manual, [] { kit::WHelpFile(Editor.Help_Dir + "index.htm"); }},
      {Menu_About, Show_About_Box},
  };
  return commands;
}

int Editor_Main(int argc, char** argv) {
  kit::Kit_Init("", argc, argv);
  End_Requested = false;
  Editor = Editor_State{};
  Read_Editor_Settings();
  // The control file of the command line keeps its directory; the extension is cut at its last ".".
  std::string argument = argc >= 2 && argv[1] != nullptr ? std::string(argv[1]) : std::string();
  Register_Editor_Resources();
  Register_General_Dialogs();
  Register_Template_Dialog();
  Register_IRF_Template_Dialog();
  Register_Background_Dialogs();
  Register_Scattering_Dialog();
  Register_Patterns_Dialog();
  Register_Phases_Dialog();
  Register_Contributions_Dialog();
  Register_Geometry_Dialog();
  Register_Profile_Dialog();
  Register_Output_Dialog();
  Register_Refinement_Dialogs();
  Register_Size_Strain_Profile_Dialogs();
  Register_Restraints_Dialog();
  Register_Constraints_Dialog();
  Register_Symmetry_Dialog();
  Install_Window_Hooks();
  kit::Window_Spec spec;
  spec.Flags = kit::System_Menu | kit::Min_Button | kit::Status_Bar;
  spec.Menu = Main_Menu;
  spec.Dialog = Main_Dialog;
  spec.Title = "Editor of PCR Files";
  kit::WindowOpen(spec);
  kit::Status_Bar_Parts({6400, 900, 900, 900, 900});
  kit::WDialogSelect(Main_Dialog);
  kit::WDialogPutString(Credit_Line, "Morvo, the control-file editor");
  Update_Status_Bar();
  Build_User_Tools_Menu();
  Set_File_Menu_State(false);
  Set_Main_Buttons_State(false);
  if (!argument.empty()) {
    Open_Named_Control_File(argument);
  } else {
    Load_Control_File();
  }
  kit::WDialogSelect(Main_Dialog);
  while (!End_Requested) {
    int kind = 0;
    kit::Win_Message message;
    kit::Event_Wait(kind, message);
    switch (kind) {
      case kit::Menu_Select: {
        const auto& commands = Menu_Commands();
        if (const auto it = commands.find(message.Command_Value); it != commands.end()) it->second();
        Run_User_Tools(message.Command_Value);
        break;
      }
      case kit::Push_Button:
        // Each main button opens the dialog of its part of the model.
        if (message.Command_Value == kit::Id_Help) {
          kit::WHelpFile(Editor.Help_Dir + "dialog_main.htm");
        } else if (message.Command_Value == Button_General) {
          Edit_General_Information();
          Update_Status_Bar();
        } else if (message.Command_Value == Button_Output) {
          Output_Dialog();
        } else if (message.Command_Value == Button_Patterns) {
          Edit_Patterns();
          Update_Status_Bar();
        } else if (message.Command_Value == Button_Phases) {
          Edit_Phases();
          Update_Status_Bar();
        } else if (message.Command_Value == Button_Constraints) {
          Constraints_Dialog();
          Update_Status_Bar();
        } else if (message.Command_Value == Button_Refinement) {
          Edit_Refinement_Dialog();
          Update_Status_Bar();
        } else if (message.Command_Value == Button_Restraints) {
          Restraints_Dialog();
          Update_Status_Bar();
        } else {
          Show_Info("This dialog is not available in this build of the editor.");
        }
        break;
      case kit::Expose:
      case kit::Resize:
        Update_Status_Bar();
        Show_Run_Picture();
        break;
      case kit::Close_Request: End_Program(); break;
      default: break;
    }
    if (End_Requested) break;
    kit::WDialogSelect(Main_Dialog);
    Watch_Control_File();
  }
  Write_Editor_Settings();
  Hooks = Editor_Hooks{};
  kit::Kit_Close();
  return 0;
}

}  // namespace tarnvale::editor::window
