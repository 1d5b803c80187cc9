// The launcher's window program on the kit.
#include "launcher_main.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <vector>

#include "choosers.h"
#include "converter_files.h"
#include "dialogs.h"
#include "dimensions_file.h"
#include "editor.h"
#include "events.h"
#include "file_selection.h"
#include "kit_types.h"
#include "launcher_resources.h"
#include "launcher_state.h"
#include "menu_dispatch.h"
#include "menus.h"
#include "message_box.h"
#include "os_calls.h"
#include "program_start.h"
#include "system/format_engine.h"
#include "toolbar_settings.h"
#include "windows.h"
#include "strings/trimming.h"

namespace tarnvale::launcher::window {

namespace strings = quellix::strings;

namespace {

// A termination request from outside (SIGTERM) ends the loop as Exit does, so that the settings
// are still written.
volatile std::sig_atomic_t Termination_Requested = 0;
// A signal handler may do very little, so this only sets the flag; the toolbar's event loop does
// the real work of stopping.
void Request_Termination(int) { Termination_Requested = 1; }
constexpr int Termination_Timer = 77;

// Tells how the kit's last box or chooser was left, so ask it before another one is shown.
bool Accepted() { return kit::Dialog_Info(kit::Exit_Button) == 1; }

// Reads from the dialog that is selected at the moment, which is why the dialog loops select their
// own before calling it.
std::string Field(int id) {
  std::string text;
  kit::WDialogGetString(id, text);
  return std::string(strings::Trim_Blanks_Tabs_CR_LF(text));
}

int Checked(int id) {
  int state = 0;
  kit::WDialogGetCheckBox(id, state);
  return state;
}

// Gives the position in the group that begins at this control, counted from 1; 0 remains if the
// kit reports no choice.
int Radio_Choice(int first) {
  int selected = 0;
  kit::WDialogGetRadioButton(first, selected);
  return selected;
}

// A program that is not there is said in a box, not only in a line on the standard error.
bool Startable(const Launcher_Command& command) {
  const std::string missing = Missing_Program_Message(command);
  if (missing.empty()) return true;
  Show_Error_Box(missing);
  return false;
}

// Runs a start in the command's directory, and comes back to the launcher's.
template <typename Start>
int In_Directory(const Launcher_Command& command, Start start) {
  const std::string here = Current_Directory();
  const std::string there = std::string(strings::Trim_Blanks_Tabs_CR_LF(command.Directory));
  std::error_code error;
  // A blank, identical or missing directory causes no move, and the start then happens in the
  // launcher's own directory.
  const bool move = !there.empty() && std::filesystem::path(there) != std::filesystem::path(here) &&
                    std::filesystem::is_directory(there, error);
  if (move) std::filesystem::current_path(there, error);
  // The started program inherits the current directory of this moment, so the way back must come
  // after the start.
  const int result = start();
  if (move) std::filesystem::current_path(here, error);
  return result;
}

// Turns the mode bits of a command into the kit's options. With the wait bit set the launcher
// stands still until the program ends.
void Run_In_Kit(const Launcher_Command& command) {
  if (!Startable(command)) return;
  int options = 0;
  if (command.Mode & Mode_Hidden) options |= kit::Process_Hidden;
  if (command.Mode & Mode_Wait) options |= kit::Process_Wait;
  const int status = In_Directory(command, [&] { return kit::IOsCommand(command.Argv, options); });
  // Only a start without waiting reports -1 as a failed start; the status of a waited run is not
  // shown here.
  if (status == -1 && !(command.Mode & Mode_Wait))
    Show_Error_Box("The program " + command.Argv.front() + " could not be started.");
}

// Waited runs the launcher goes on beside, with what follows each once it has ended.
struct Waited_Run {
  int Handle = 0;
  std::function<void()> Then;
};
std::vector<Waited_Run> Waited_Runs;

// Returns as soon as the program runs, whatever the command's mode says. The follow-up is called
// later from the toolbar's event loop, and is dropped without a call if the start fails.
void Run_Then_In_Kit(const Launcher_Command& command, std::function<void()> then) {
  if (!Startable(command)) return;
  const int handle = In_Directory(command, [&] { return kit::Start_Watched_Process(command.Argv); });
  if (handle < 0) {
    Show_Error_Box("The program " + command.Argv.front() + " could not be started.");
    return;
  }
  Waited_Runs.push_back({handle, std::move(then)});
}

// What follows the waited runs that have ended since the last look.
void Follow_Ended_Runs() {
  // The index moves on only past runs that are still going. When entry 1 of three has ended,
  // erasing it shifts entry 2 into place 1, which is looked at next.
  for (std::size_t k = 0; k < Waited_Runs.size();) {
    if (!kit::Watched_Process_Ended(Waited_Runs[k].Handle)) {
      ++k;
      continue;
    }
    // The follow-up is taken out and its entry erased before the call, because it may itself start
    // a watched run and so add to this list, which can move the entries in memory.
    const std::function<void()> then = std::move(Waited_Runs[k].Then);
    Waited_Runs.erase(Waited_Runs.begin() + static_cast<std::ptrdiff_t>(k));
    if (then) then();
    kit::Window_Select(0);
  }
}

// The name goes in as the starting value and comes back as the choice, so its content alone does
// not tell whether the user accepted. A cancelled or blank choice gives no value.
std::optional<std::string> Choose_In_Kit(const Chooser_Request& request) {
  std::string name = request.Start_Name;
  const int current = kit::Dialog_Current();
  if (request.Directory) kit::WSelectDir(0, name, request.Title);
  else kit::WSelectFile(request.Filter, kit::Must_Exist, name, request.Title);
  // The chooser may change the selected dialog, so the caller's dialog is selected again for its
  // next field access.
  if (current > 0) kit::WDialogSelect(current);
  if (!Accepted() || strings::Trim_Blanks_Tabs_CR_LF(name).empty()) return std::nullopt;
  return name;
}

void Open_Editor_Window(const std::string& file) {
  kit::Window_Spec spec;
  spec.Title = "Tarnvale Suite Editor";
  int handle = -1;
  kit::WindowOpenChild(handle, spec);
  kit::WEditFile(file);
  // The stored handle keeps Run_Editor from opening a second editor window and lets the event loop
  // recognise this window's close request. The value -1 stands for no window.
  Editor_Window = handle;
  kit::Window_Select(0);
}

// The dialog state of the converter, kept from one opening to the next.
struct Converter_State {
  std::string Buffer_File;
  // One entry for each line of the Converter_Rows table; both are walked with the same index, so
  // the two sizes must stay equal.
  std::vector<Converter_Row> Rows = std::vector<Converter_Row>(5);
};
// Browsed names are stored here at once, while typed row fields arrive only when the command file
// is written; after Cancel, text typed into the rows is gone at the next opening.
Converter_State Converter;

struct Converter_Row_Ids {
  int pattern, pattern_browse, irf, irf_browse, radiation, kind, irf_type, instrument;
};
// The radiation and kind numbers are the first buttons of their radio groups, as Radio_Choice
// expects.
constexpr Converter_Row_Ids Converter_Rows[5] = {{1058, 1059, 1063, 1064, 1060, 1065, 1039, 1109},
                                                 {1067, 1069, 1068, 1070, 1071, 1074, 1076, 1110},
                                                 {1077, 1079, 1078, 1080, 1081, 1084, 1086, 1112},
                                                 {1087, 1089, 1088, 1090, 1092, 1095, 1091, 1114},
                                                 {1097, 1099, 1098, 1100, 1102, 1105, 1101, 1116}};

// Copies the whole dialog into the kept state, so the converter dialog must still be loaded and
// selected. Names are cut to 512 characters.
void Read_Converter_Fields() {
  Converter.Buffer_File = Field(1056).substr(0, 512);
  for (int n = 0; n < 5; ++n) {
    const Converter_Row_Ids& ids = Converter_Rows[n];
    Converter_Row& row = Converter.Rows[n];
    row.Pattern_File = Field(ids.pattern).substr(0, 512);
    row.Irf_File = Field(ids.irf).substr(0, 512);
    kit::WDialogGetInteger(ids.irf_type, row.Irf_Type);
    kit::WDialogGetInteger(ids.instrument, row.Instrument);
    row.Radiation = Radio_Choice(ids.radiation);
    row.Data_Kind = Radio_Choice(ids.kind);
    // With no button chosen the kind counts as 1, so the stored kind is at least 1.
    if (row.Data_Kind < 1) row.Data_Kind = 1;
  }
}

// Each dialog runs its own loop and returns once it is closed; only then is the main window
// selected again for the menu and status calls that follow. Other numbers open nothing.
void Dialog_Command(int command) {
  switch (command) {
    case Command_Settings: Settings_Dialog(); break;
    case Command_Dimensions: Dimensions_Dialog(); break;
    case Command_Buffer_File: Buffer_File_Dialog(); break;
    case Command_Run_Script: Run_Script_Dialog(); break;
    case Command_About: About_Dialog(); break;
    case Command_Converter: Converter_Dialog(); break;
    default: break;
  }
  kit::Window_Select(0);
}

// Any system other than Windows and Linux is treated as macOS.
std::string System_Tag() {
  const int family = kit::Os_Info(kit::Os_Family);
  if (family == kit::Os_Windows) return "WIND";
  if (family == kit::Os_Linux) return "LINU";
  return "MACO";
}

}  // namespace

// The rest of the launcher reaches the screen only through these hooks and does not call the kit
// itself. The hooks take the title before the text while the kit's box takes the text first, so
// the two are swapped on the way.
void Install_Window_Hooks() {
  Hooks.Run = Run_In_Kit;
  Hooks.Run_Then = Run_Then_In_Kit;
  Hooks.Error_Box = [](const std::string& title, const std::string& text) {
    kit::WMessageBox(kit::Ok_Only, kit::Stop_Icon, 1, text, title);
  };
  Hooks.Info_Box = [](const std::string& title, const std::string& text) {
    kit::WMessageBox(kit::Ok_Only, kit::Information_Icon, 1, text, title);
  };
  Hooks.Ask_Yes_No = [](const std::string& title, const std::string& text) {
    kit::WMessageBox(kit::Yes_No, kit::Question_Icon, 1, text, title);
    return Accepted();
  };
  Hooks.Choose = Choose_In_Kit;
  Hooks.Help_File = [](const std::string& file) { kit::WHelpFile(file); };
  Hooks.Open_Editor_Window = Open_Editor_Window;
  // Status panes belong to the main window, so it is selected first in case a dialog or the editor
  // was the current one.
  Hooks.Status_Text = [](int pane, const std::string& text) {
    kit::Window_Select(0);
    kit::Status_Bar_Text(pane, text);
  };
  Hooks.Menu_State = [](int item, bool enabled) { kit::WMenuSetState(item, kit::Item_Enabled, enabled ? 1 : 0); };
  Hooks.Menu_Text = [](int item, const std::string& text) { kit::WMenuSetString(item, text); };
  Hooks.Dialog = Dialog_Command;
}

// Needs the settings and the start arguments read beforehand, since the window's behaviour, the
// working directory and the selected file are shown from them.
void Open_Toolbar_Window() {
  kit::Window_Spec spec;
  spec.Flags = Toolbar_Settings.Behaviour == "onTop" ? 103 + kit::Keep_On_Top : 103;
  spec.X = 10;
  spec.Y = 10;
  spec.Width = 1064;
  spec.Height = 1;
  spec.Menu = Launcher_Menu;
  spec.Title = "Tarnvale Suite ToolBar";
  spec.Toolbars = {Launcher_Toolbar};
  kit::WindowOpen(spec);
  // Eight panes: the odd ones hold fixed labels and the even ones the values that follow them, so
  // pane 4 is the code file. Changing the number of widths means renumbering the texts.
  kit::Status_Bar_Parts({1200, 4350, 650, 1400, 410, 560, 425, -1});
  kit::Status_Bar_Text(1, "Working Directory:");
  kit::Status_Bar_Text(2, Display_Directory(Selected_File.Working_Directory));
  kit::Status_Bar_Text(3, "Code File:");
  kit::Status_Bar_Text(4, Selected_File.Code);
  kit::Status_Bar_Text(5, "Type:");
  kit::Status_Bar_Text(6, Selected_File.Type);
  kit::Status_Bar_Text(7, "Date:");
  int day = 0, month = 0, year = 0;
  kit::Date_Today(day, month, year);
  // The format pads with zeros: day 7 of month 3 is shown as "07/03/" and the year.
  kit::Status_Bar_Text(8, quellix::system::Write_Format("(i2.2,'/',i2.2,'/',i4)", day, month, year));
}

// Ends in three ways: a termination request, a menu command that sets the exit flag, or a close
// request that the user confirms. It saves nothing itself; the caller writes the settings
// afterwards.
void Toolbar_Event_Loop() {
  Exit_Flag = 0;
  Update_File_Type_Menu();
  Update_External_Menu();
  kit::Window_Select(0);
  kit::Event_Enable(kit::Timer_Expired, true);
  // Waiting for an event blocks, so without this timer a termination request or an ended run would
  // go unnoticed until the user did something.
  kit::Timer_Start(250, Termination_Timer);
  for (;;) {
    int kind = 0;
    kit::Win_Message message;
    kit::Event_Wait(kind, message);
    // Tested before the event is handled, so a command that arrives together with the request is
    // no longer carried out.
    if (Termination_Requested) break;
    // The timer's events come four times a second: a run waited for is followed soon after its end.
    Follow_Ended_Runs();
    if (kind == kit::Menu_Select) {
      Dispatch_Menu_Command(message.Command_Value);
      kit::Window_Select(0);
      // Only a flag set by the command just dispatched ends the loop, after the main window has
      // been selected again.
      if (Exit_Flag == 1) break;
    } else if (kind == kit::Close_Request) {
      if (Editor_Window != -1 && message.Window_Id == Editor_Window) {
        kit::WindowCloseChild(Editor_Window);
        // Setting the handle back to -1 allows Run_Editor to open the window again.
        Editor_Window = -1;
        kit::Window_Select(0);
        continue;
      }
      // Only the main window, number 0, can end the launcher; close requests of other windows are
      // passed over.
      if (message.Window_Id != 0) continue;
      kit::WMessageBox(kit::Yes_No, kit::Question_Icon, 1, "Do you really want to quit the Tarnvale Suite toolbar ?",
                       "Exit");
      // Any other answer leaves the loop running and the window open.
      if (Accepted()) break;
    }
  }
  kit::Timer_Stop(Termination_Timer);
}

void About_Dialog() {
  kit::WDialogLoad(About_Dialog_Id);
  kit::WDialogPutString(1021, "Toolbar Tarnvale Suite Program (3.00)");
  kit::WDialogPutString(1023, "July-2017");
  kit::WDialogPutString(1022, "The Tarnvale suite of crystallographic programs, by its makers");
  // A modal dialog is handled inside this call, so no event loop is needed before the unload.
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  kit::WDialogUnload(About_Dialog_Id);
}

// Control 1046 holds the program name and 1047 is its Browse button. The loop ends only with OK or
// Cancel, and both unload the dialog.
void Run_Script_Dialog() {
  kit::WDialogLoad(Script_Dialog_Id);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m);
    if (kind != kit::Push_Button || m.Window_Id != Script_Dialog_Id) continue;
    kit::WDialogSelect(Script_Dialog_Id);
    if (m.Command_Value == 1047) {
      Chooser_Request request;
      request.Title = "Select Script/Program";
      request.Filter = "Programs/Scripts files|*.exe;*;*.bat|";
      if (const auto chosen = Choose(request)) {
        const std::filesystem::path path(*chosen);
        std::error_code error;
        // Script_Command takes the current directory as the command's own, so a browsed script
        // runs in its folder: choosing "/data/run.sh" moves the launcher to /data. A typed path
        // moves nothing.
        if (path.has_parent_path()) std::filesystem::current_path(path.parent_path(), error);
        kit::WDialogSelect(Script_Dialog_Id);
        kit::WDialogPutString(1046, *chosen);
      }
    } else if (m.Command_Value == kit::Id_OK) {
      // The field has to be read before the unload, and the dialog is gone before the program
      // starts.
      const std::string name = Field(1046).substr(0, 512);
      kit::WDialogUnload(Script_Dialog_Id);
      Run_Launcher_Command(Script_Command(name));
      return;
    } else if (m.Command_Value == kit::Id_Cancel) {
      kit::WDialogUnload(Script_Dialog_Id);
      return;
    }
  }
}

// Works directly on the launcher's settings through pointers: the two tables tie controls to
// settings, and the same tables fill the dialog and read it back. A new check box or program field
// needs only a table entry.
void Settings_Dialog() {
  Toolbar_Settings_Type& s = Toolbar_Settings;
  const bool windows = s.System == "WIND";
  kit::WDialogLoad(Settings_Dialog_Id);
  const std::pair<int, bool*> flags[] = {{1011, &s.R_Fourier}, {1012, &s.R_Vs2006}, {1028, &s.R_Win},
                                         {1029, &s.R_Orx},     {1031, &s.R_Vesta},  {1030, &s.R_Tarncon}};
  for (const auto& [id, flag] : flags) kit::WDialogPutCheckBox(id, *flag ? 1 : 0);
  struct Program_Field {
    int field, browse;
    std::string* value;
    const char* title;
  };
  const Program_Field programs[] = {{1014, 1040, &s.Editor, "Select editor program"},
                                    {1015, 1041, &s.Browser, "Select browser program"},
                                    {1001, 1042, &s.PDF_Viewer, "Select PDF viewer program"},
                                    {1003, 1043, &s.PS_Viewer, "Select PostScript viewer program"},
                                    {1053, 1054, &s.VESTA, "Select VESTA program"},
                                    {1037, 1038, &s.Dysnomia, "Select Dysnomia program"}};
  for (const Program_Field& p : programs) kit::WDialogPutString(p.field, *p.value);
  if (windows) {
    kit::WDialogPutString(1001, "");
    // Windows keeps no PDF viewer setting: the field is blank and disabled here, its Browse button
    // does nothing, and the stored value is cleared when the dialog is applied.
    kit::WDialogFieldState(1001, kit::Disabled);
  }
  // For each tool row: the command field, the label field and the Browse button.
  const int tool_fields[3][3] = {{1005, 1019, 1034}, {1020, 1023, 1035}, {1024, 1027, 1036}};
  External_Tool rows[3];
  for (int n = 0; n < 3; ++n) {
    // Rows past the defined tools stay empty, and they show a placeholder as their label.
    if (n < s.Tools_Defined) rows[n] = s.Tools[n];
    kit::WDialogPutString(tool_fields[n][0], rows[n].Command);
    kit::WDialogPutString(tool_fields[n][1], n < s.Tools_Defined ? rows[n].Label : "---- Not Defined ----");
  }
  kit::WDialogPutCheckBox(1032, s.Behaviour == "onTop" ? 1 : 0);
  kit::WDialogPutString(1045, s.Prefix);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m);
    if (kind != kit::Push_Button || m.Window_Id != Settings_Dialog_Id) continue;
    kit::WDialogSelect(Settings_Dialog_Id);
    const int button = m.Command_Value;
    bool handled = false;
    for (const Program_Field& p : programs) {
      if (button != p.browse) continue;
      handled = true;
      // Leaves the search with the button already marked as handled, so no chooser opens.
      if (windows && p.field == 1001) break;
      Chooser_Request request{p.title, "Programs files|*.exe;*|", Field(p.field), false};
      // A browsed program goes into the settings at once and not only with OK, so it also stays
      // after Cancel.
      if (const auto chosen = Choose(request)) {
        *p.value = chosen->substr(0, 512);
        kit::WDialogSelect(Settings_Dialog_Id);
        kit::WDialogPutString(p.field, *p.value);
      }
    }
    for (int n = 0; n < 3 && !handled; ++n) {
      if (button != tool_fields[n][2]) continue;
      handled = true;
      const std::string title = "Select external program #" + std::to_string(n + 1);
      Chooser_Request request{title, "Programs files|*.exe;*|", Field(tool_fields[n][0]), false};
      if (const auto chosen = Choose(request)) {
        kit::WDialogSelect(Settings_Dialog_Id);
        kit::WDialogPutString(tool_fields[n][0], chosen->substr(0, 80));
        // The chosen command is taken at once, as a row of its own.
        if (n < s.Tools_Defined) s.Tools[n].Command = chosen->substr(0, 80);
      }
    }
    if (handled) continue;
    // Both buttons apply the fields. OK then closes without writing the file, which happens when
    // the launcher ends; 1033 writes it now and leaves the dialog open.
    if (button == kit::Id_OK || button == 1033) {
      for (const Program_Field& p : programs) *p.value = Field(p.field).substr(0, 512);
      if (windows) s.PDF_Viewer.clear();
      for (int n = 0; n < 3; ++n) {
        rows[n].Command = Field(tool_fields[n][0]);
        rows[n].Label = Field(tool_fields[n][1]);
      }
      // The rows are a copy, as Apply_Tool_Rows clears the tools before it reads them.
      Apply_Tool_Rows(rows);
      // The menu belongs to the main window, so that is selected for the update, and then the
      // dialog again, because the fields below are still to be read from it.
      kit::Window_Select(0);
      Update_External_Menu();
      kit::WDialogSelect(Settings_Dialog_Id);
      s.Prefix = Field(1045).substr(0, 512);
      s.Behaviour = Checked(1032) ? "onTop" : "Expose";
      for (const auto& [id, flag] : flags) *flag = Checked(id) != 0;
      // Derived from the check box just read, so it must come after the flags.
      s.Refinement_Program = s.R_Tarncon ? "tarncon" : "tarnwin";
      if (button == kit::Id_OK) break;
      Write_Toolbar_Settings("dialog_box");
      kit::WDialogSelect(Settings_Dialog_Id);
    } else if (button == kit::Id_Cancel) {
      break;
    }
  }
  kit::WDialogUnload(Settings_Dialog_Id);
}

void Dimensions_Dialog() {
  const std::string path = Toolbar_Settings.Dimensions_File;
  // Read once at opening. The same record goes back to the writer together with the new values.
  Dimensions_File_Type file = Read_Launcher_Dimensions(path);
  kit::WDialogLoad(Dimensions_Dialog_Id);
  kit::WDialogPutInteger(1048, file.Values.Max_Points);
  kit::WDialogPutInteger(1049, file.Values.Max_Reflections);
  kit::WDialogPutInteger(1050, file.Values.Max_Parameters);
  kit::WDialogPutInteger(1051, file.Values.Max_Overlap);
  kit::WDialogPutReal(1052, file.Values.Shorten, "(f8.5)");
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m);
    if (kind != kit::Push_Button || m.Window_Id != Dimensions_Dialog_Id) continue;
    kit::WDialogSelect(Dimensions_Dialog_Id);
    if (m.Command_Value == kit::Id_Cancel) break;
    if (m.Command_Value != kit::Id_OK) continue;
    // The values are collected apart from the record read at opening, so a refused attempt does
    // not change the numbers it holds.
    Dimensions_Values values;
    kit::WDialogGetInteger(1048, values.Max_Points);
    kit::WDialogGetInteger(1049, values.Max_Reflections);
    kit::WDialogGetInteger(1050, values.Max_Parameters);
    kit::WDialogGetInteger(1051, values.Max_Overlap);
    kit::WDialogGetReal(1052, values.Shorten);
    std::string error;
    // The dialog closes only after a successful write; otherwise the error text is shown and the
    // typed numbers stay in the fields.
    if (Write_Launcher_Dimensions(path, file, values, error)) break;
    // A refused value or a failed write: the user may correct it or cancel.
    Show_Error_Box(error);
    kit::WDialogSelect(Dimensions_Dialog_Id);
  }
  kit::WDialogUnload(Dimensions_Dialog_Id);
}

// Stays open through browsing, editing, writing and running; only Cancel leaves it. Each button
// works on the kept converter state, which is what the command file is written from.
void Converter_Dialog() {
  kit::WDialogLoad(Converter_Dialog_Id);
  kit::WDialogPutString(1056, Converter.Buffer_File);
  for (int n = 0; n < 5; ++n) {
    const Converter_Row_Ids& ids = Converter_Rows[n];
    kit::WDialogPutString(ids.pattern, Converter.Rows[n].Pattern_File);
    kit::WDialogPutString(ids.irf, Converter.Rows[n].Irf_File);
    kit::WDialogPutInteger(ids.irf_type, Converter.Rows[n].Irf_Type);
    kit::WDialogPutInteger(ids.instrument, Converter.Rows[n].Instrument);
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m);
    if (kind != kit::Push_Button || m.Window_Id != Converter_Dialog_Id) continue;
    kit::WDialogSelect(Converter_Dialog_Id);
    // Read again at every button press, so the choice standing at that moment decides whether a
    // browsed name keeps its directory.
    const bool no_path = Radio_Choice(1122) == 2;
    const int button = m.Command_Value;
    if (button == kit::Id_Cancel) break;
    // The Browse buttons: the field, the stored name, the filter and the title.
    struct Browse {
      int button, field;
      std::string* name;
      const char* filter;
      const char* title;
    };
    // Eleven entries: the buffer file and two for each of the five rows. They point into the kept
    // state, so its rows must not be added or removed while the list is in use.
    std::vector<Browse> browses = {{1055, 1056, &Converter.Buffer_File, "Files|*.buf*;*.cif;*.xtd;*.res;*.pcr|",
                                    "Select Buffer File or any other containing atoms"}};
    for (int n = 0; n < 5; ++n) {
      browses.push_back({Converter_Rows[n].pattern_browse, Converter_Rows[n].pattern, &Converter.Rows[n].Pattern_File,
                         "Files|*.dat*;*.xy*;*.int;*.xr*;*.mdi;*.sim|", "Select Data File"});
      browses.push_back({Converter_Rows[n].irf_browse, Converter_Rows[n].irf, &Converter.Rows[n].Irf_File,
                         "Files|*.irf|", "Select IRF File"});
    }
    bool handled = false;
    for (const Browse& b : browses) {
      if (button != b.button) continue;
      handled = true;
      Chooser_Request request{b.title, b.filter, *b.name, false};
      if (const auto chosen = Choose(request)) {
        std::string name = chosen->substr(0, 512);
        // With the second choice "/data/run1.dat" is stored and shown as "run1.dat"; a name
        // without a separator stays whole.
        if (no_path) {
          const auto last = name.find_last_of(Toolbar_Settings.Separator);
          if (last != std::string::npos) name = name.substr(last + 1);
        }
        *b.name = name;
        kit::WDialogSelect(Converter_Dialog_Id);
        kit::WDialogPutString(b.field, name);
      }
    }
    if (handled) continue;
    // The typed name is stored first, so the editor opens what the field shows now; a blank field
    // opens nothing.
    if (button == 1057) {
      Converter.Buffer_File = Field(1056);
      if (!Converter.Buffer_File.empty()) Run_Editor(Converter.Buffer_File);
    } else if (button == 1124) {
      Converter.Buffer_File = Field(1056);
      // A blank result means there is no file to show, and the editor stays closed.
      const std::string result = Converter_Result_File(Converter.Buffer_File);
      if (!result.empty()) Run_Editor(result);
    } else if (button == kit::Id_OK || button == 1108) {
      Read_Converter_Fields();
      std::string error;
      if (!Write_Converter_Command_File(Converter.Buffer_File, Converter.Rows, error)) {
        Show_Error_Box(error);
      } else if (button == kit::Id_OK) {
        Run_Converter_Command_File(Converter.Buffer_File);
      }
    }
    // A message box or the editor may have changed the selection, so the dialog is selected again
    // before its fields are next read.
    kit::WDialogSelect(Converter_Dialog_Id);
  }
  kit::WDialogUnload(Converter_Dialog_Id);
}

void Buffer_File_Dialog() {
  kit::WDialogLoad(Buffer_Dialog_Id);
  kit::WDialogPutString(1120, "data_buffer_file.buf");
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // A copy: choosing another directory here affects only this dialog and not the launcher's
  // working directory.
  std::string directory = Selected_File.Working_Directory;
  auto choose_directory = [&]() {
    Chooser_Request request;
    request.Directory = true;
    request.Title = "Searching Directory for Buffer File";
    request.Start_Name = directory;
    // A cancelled choice leaves the former directory in force.
    const auto chosen = Choose(request);
    if (chosen) directory = chosen->substr(0, 512);
    kit::WDialogSelect(Buffer_Dialog_Id);
    return chosen.has_value();
  };
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m);
    if (kind != kit::Push_Button || m.Window_Id != Buffer_Dialog_Id) continue;
    kit::WDialogSelect(Buffer_Dialog_Id);
    if (m.Command_Value == 1118) {
      choose_directory();
      // Shows the directory now in force, which after a cancelled choice is still the former one.
      Show_Info_Box("Selected PATH: " + std::string(strings::Trim_Blanks_Tabs_CR_LF(directory)),
                    "Info about Buffer File");
    } else if (m.Command_Value == 1125) {
      Run_Editor(Field(1120));
    } else if (m.Command_Value == 1126) {
      // The user is asked for a directory only when none is known yet.
      if (strings::Trim_Blanks_Tabs_CR_LF(directory).empty()) choose_directory();
      kit::WDialogSelect(Buffer_Dialog_Id);
      const std::string patterns = Field(1119);
      const std::string name = Field(1120);
      // Paths are included unless the second button is chosen, so a group without a choice
      // includes them too.
      const bool include_path = Radio_Choice(1121) != 2;
      Create_Buffer_And_Report(directory, patterns, name, include_path);
    } else if (m.Command_Value == 1127) {
      break;
    }
    kit::WDialogSelect(Buffer_Dialog_Id);
  }
  kit::WDialogUnload(Buffer_Dialog_Id);
}

// The order matters: the hooks need the kit, the window shows what the settings and the argument
// have set, and the settings are saved while the kit and the hooks still stand, since a failed
// save reports itself in a box.
int Launcher_Main(int argc, char** argv) {
  kit::Kit_Init("", argc, argv);
  Register_Launcher_Resources();
  Install_Window_Hooks();
  const std::string separator = kit::Os_Separator();
  // Only the first character of the kit's separator is used, with '/' when it gives none. This
  // step may also change the current directory, before the start argument is read.
  Read_Toolbar_Settings(System_Tag(), separator.empty() ? '/' : separator[0]);
  Read_Start_Arguments(argc > 1 ? argv[1] : "");
  Open_Toolbar_Window();
  // Cleared before the handler is installed; the other way round, a request arriving in between
  // would be lost.
  Termination_Requested = 0;
  std::signal(SIGTERM, Request_Termination);
  Toolbar_Event_Loop();
  // From here on SIGTERM has its default effect again, as no loop is left to look at the flag.
  std::signal(SIGTERM, SIG_DFL);
  Write_Toolbar_Settings(" ");
  // The hooks call the kit, so they are removed before it is closed.
  Hooks = Launcher_Hooks{};
  Editor_Window = -1;
  kit::Kit_Close();
  return 0;
}

}  // namespace tarnvale::launcher::window
