// The main window's message handler and its command table.
#include "root_handler.h"
#include "command_ids.h"
#include "generic_graphics.h"
#include "model3d_window.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "choosers.h"
#include "dialogs.h"
#include "editor.h"
#include "graphics.h"
#include "kit_types.h"
#include "menu_state.h"
#include "menus.h"
#include "message_box.h"
#include "messages/message_boxes.h"
#include "os_calls.h"
#include "feature_detection.h"
#include "graph3d.h"
#include "quick_view_window.h"
#include "main_commands.h"
#include "mouse_plot.h"
#include "plot_range.h"
#include "plot_redraw.h"
#include "plot_view.h"
#include "plotter_main.h"
#include "plotter_state.h"
#include "strings/fixed_text.h"
#include "windows.h"
#include "xspace.h"
#include "strings/trimming.h"

namespace vistrell {

namespace {

namespace qm = quellix::messages;

// Receives the main window's events and turns menu choices, mouse actions, exposes and resizes
// into work on the shared Plotter_State. A menu command is looked up first among the actions other
// modules have registered and then in the built-in table, a chain of switch functions that each
// report whether they took the identifier. Much of the work is reached through the callbacks in
// Root_Ops, which may be empty and are tested before use. Commands that change data or view
// normally end by rebuilding or redrawing the plot. Install_Root_Handlers connects everything and
// has to run before events are handled.
std::map<int, std::function<void()>>& Registered() {
  static std::map<int, std::function<void()>> commands;
  return commands;
}

// Ends the program with exit code 1 after printing the text. This path does not go through
// Exit_Plotter, so the last directory and the recent file list are not saved.
[[noreturn]] void Fault(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
  std::exit(1);
}

void Status(const std::string& text) { kit::Status_Bar_Text(1, text); }

// The result conventions.
void Report(bool error, const std::string& message) {
  // The message is trimmed before the comparison, so "Cancelled" with blanks around it is still
  // recognised and stays silent.
  if (error && quellix::strings::Trim_Blanks(message) != "Cancelled")
    qm::Show_Error_Box(std::string(quellix::strings::Trim_Blanks(message)));
}
void Error_Box(bool error, const std::string& message) {
  // Unlike Report, this shows every error, a cancellation included.
  if (error) qm::Show_Error_Box(std::string(quellix::strings::Trim_Blanks(message)));
}
[[maybe_unused]] void Graph_Error(bool error, const std::string& message) {
  if (error) qm::Show_Error_Box("ERROR: " + message);
}

// The kit's file dialog (flags 40); the chosen name, or false when it was not left with OK.
bool Choose_File(std::string_view filter, std::string_view title, std::string& name) {
  // Clears any earlier path so that it is not taken for a new choice. The name is meaningful only
  // when the function returns true.
  name.clear();
  kit::WSelectFile(filter, kit::Dir_Change + kit::Append_Extension, name, title);
  return kit::Dialog_Info(kit::Exit_Button) == 1;
}

bool Yes_No(const std::string& question, const std::string& title) {
  kit::WMessageBox(kit::Yes_No, kit::Question_Icon, 2, question, title);
  // Whatever ends the box other than button 1 counts as no.
  return kit::Dialog_Info(kit::Exit_Button) == 1;
}

void Replot() { Plot_ReMake(); }

void Redraw_In_2D_Modes(const std::string& fault) {
  // Being called outside the modes that can be navigated is treated as a program fault and ends
  // the run, so commands leading here must be unavailable in other modes.
  if (!Navigation_Mode(State().Plot_Mode)) Fault(fault);
  Redraw_Plot();
}

void Internal_Editor(const std::string& file) {
  Plotter_State& s = State();
  kit::Window_Spec spec;
  spec.Flags = kit::System_Menu | kit::Min_Button | kit::Max_Button | kit::Status_Bar;  // style 39
  spec.Width = 600;
  spec.Height = 400;
  spec.Title = "Vistrell text editor";
  int handle = 0;
  kit::WindowOpenChild(handle, spec);
  // The handle is kept in the state because Handle_Editor_Window needs it to close the window.
  s.Editor_Window_Handle = handle;
  kit::Window_Select(handle);
  kit::WEditFile(std::string(quellix::strings::Trim_Blanks(file)));
  // Hands the selection back to the main window, so that later drawing and status texts go there.
  kit::Window_Select(0);
}

void Start(int id, const std::string& chosen = {}) { Start_Program(Start_Command(id, chosen)); }

// A program run on a file chosen in a dialog (Path_Buffer).
void Start_On_Chosen(int id, std::string_view filter, std::string_view title) {
  Plotter_State& s = State();
  // The chosen path goes straight into the shared Path_Buffer, from which the command is built
  // below.
  if (!Choose_File(filter, title, s.Path_Buffer)) return;
  // This program is run on a fixed input name. The chosen file is copied there first, the path is
  // replaced by that name, and a failed copy stops the start.
  if (id == cmd::Run_Ito) {
    std::string error;
    if (!Copy_To_Ito_Input(s.Path_Buffer, error)) {
      qm::Show_Error_Box(error);
      return;
    }
    s.Path_Buffer = Ito_Input_Name;
  }
  Start(id, s.Path_Buffer);
}

// The peak list in a program's format, then the question and the run.
void Peak_List_Run(int id, const std::string& key, const std::string& question, const std::string& title) {
  Plotter_State& s = State();
  std::string file, message;
  // A missing operation counts as a list that was not written, because the second half is
  // evaluated only when the callback exists.
  const bool written = Root_Ops().write_indexing_peak_list && Root_Ops().write_indexing_peak_list(key, file, message);
  s.File_Name_Buffer = Fit_Field(file, 1024);
  s.Message_Text = Fit_Field(message, 500);
  if (!written) {
    Report(true, s.Message_Text);
    return;
  }
  // Answering no skips the run, but the peak list has already been written and stays on disk.
  if (!Yes_No(question, title)) return;
  if (id == cmd::Peaks_Ito_Format) {
    std::string error;
    if (!Copy_To_Ito_Input(s.File_Name_Buffer, error)) {
      qm::Show_Error_Box(error);
      return;
    }
  }
  Start(id, s.File_Name_Buffer);
}

// Steps 1 to 5 of a refinement or pair-distribution-function run; load() says whether the
// profile was loaded.
void Profile_Run(const std::function<bool()>& load) {
  Plotter_State& s = State();
  // The menus go to the empty state before loading, so a failed load leaves them matching a window
  // without a profile.
  Set_Menu_State_None();
  if (!load || !load()) {
    qm::Show_Error_Box("Error loading PRF file ...");
  } else {
    Set_Menu_State_Single();
    s.Prf_Loaded = true;
    bool err = false;
    // The check works on profile 1, the slot the run has just filled. If it fails, the menu state
    // and Prf_Loaded are both taken back, so the profile does not count as loaded.
    Check_Xspace_Loaded_Profile(s.PAT[1], s.Prf_Profiles[1], err, s.Message_Text);
    if (err) {
      qm::Show_Error_Box(std::string(quellix::strings::Trim_Blanks(s.Message_Text)));
      Set_Menu_State_None();
      s.Prf_Loaded = false;
    }
  }
  // Runs on success and on failure, so the picture follows whatever state was reached.
  Replot();
}

void Pdf_Run(const std::string& file) {
  // The lambda keeps its own copy of the name, since the callers pass the shared Path_Buffer.
  Profile_Run([file] { return Root_Ops().open_prf_from_dialog && Root_Ops().open_prf_from_dialog(file); });
}

// The peak fit for profile 1's scattering variable.
void Peak_Fit_Run() {
  const Root_Operations& ops = Root_Ops();
  // Kind 1 uses the cw pair of operations and kind 2 the TOF pair. In both, the preparation must
  // return true before the fit is called; otherwise the command ends there without a message.
  switch (Peak_Fit_Kind()) {
    case 1:
      if (ops.prepare_peak_fit_cw && ops.prepare_peak_fit_cw() && ops.fit_peaks_cw) ops.fit_peaks_cw();
      break;
    case 2:
      if (ops.run_tof_peak_fit && ops.run_tof_peak_fit() && ops.fit_peaks_tof) ops.fit_peaks_tof();
      break;
    default: qm::Show_Error_Box("Fitting procedure is not available for this type of data");
  }
}

void Convert(const std::string& target, bool mixed_test) {
  Plotter_State& s = State();
  // The conversions to 2theta and TOF ask for this test and are refused when profiles of different
  // scattering variables are loaded. Those to d, q and s pass false and go ahead.
  if (mixed_test && s.Mixed_Scat_Var) {
    qm::Show_Error_Box(std::string("Profiles with diferent scat_var were loaded.") + '\r' +
                       "Unable to converter xspace to scar_var of origin.");
    return;
  }
  bool err = false;
  Convert_X_Space(target, err, s.Message_Text);
  s.Message_Text = Fit_Field(s.Message_Text, 500);
  Error_Box(err, s.Message_Text);
  // The plot is rebuilt after an error as well.
  Replot();
}

void Uncheck_Auto_Detection() {
  if (kit::WMenuGetState(cmd::Fitting_Auto_Detection, kit::Item_Checked) == 1)
    kit::WMenuSetState(cmd::Fitting_Auto_Detection, kit::Item_Checked, 0);
}

void About_Box() {
  const Plotter_State& s = State();
  kit::WDialogLoad(About_Dialog);
  kit::WDialogPutString(1230, s.Program_Name);
  // The version followed directly by the date, each as its 30-character field.
  kit::WDialogPutString(
      1231, quellix::strings::Fit_Text(s.Program_Version, 30) + quellix::strings::Fit_Text(s.Program_Date, 30));
  kit::WDialogPutImage(1288);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  kit::WDialogUnload(About_Dialog);
}

// Scaling Y (4), scaling X (5) and offset/align (3): the profile dialog, then the pivot mode.
void Pivot_Tool(const Root_Operations::Profile_Dialog& dialog, int move_mode) {
  Plotter_State& s = State();
  // One zeroed entry for each loaded profile is handed to the dialog to fill in. The lower limit
  // of 0 guards against a negative count, which would become a huge size.
  s.Selected_Profiles.assign(std::max(s.nperfiles, 0), 0);
  bool pivot = false;
  std::string message;
  // The dialog returns true when it was not completed. A missing dialog is treated the same way
  // and reported as "Cancelled", which Report passes over in silence.
  const bool error = !dialog || dialog(pivot, s.Selected_Profiles, message);
  s.Message_Text = Fit_Field(message, 500);
  if (error) {
    Report(true, dialog ? s.Message_Text : std::string("Cancelled"));
  } else if (pivot) {
    // From here Mouse_Dispatch sends mouse events to the tool for this mode. If the dialog asks
    // for no pivot, the mode is left alone and the plot is just redrawn.
    s.MoveMode = move_mode;
    if (move_mode == 4) Status("Select pivot reference point to scaling Y");
    if (move_mode == 5) Status("Select pivot reference point to scaling X");
  }
  Redraw_Plot();
}

void Spectral_Line_Toggle(int item, int slot) {
  Plotter_State& s = State();
  // The menu's check mark holds the current state; its opposite goes to both the menu and
  // Spectral_Line_Shown, which keeps the two alike.
  const int checked = kit::WMenuGetState(item, kit::Item_Checked) == 1 ? 0 : 1;
  kit::WMenuSetState(item, kit::Item_Checked, checked);
  s.Spectral_Line_Shown[slot] = checked;
}

// The File menu.
bool Run_File_Command(int id) {
  Plotter_State& s = State();
  switch (id) {
    case cmd::Open_Pattern_File:
      if (Start_Up().load_data_file) Start_Up().load_data_file("");
      Replot();
      return true;
    case cmd::Open_Prf_File:
      s.File_Name_Buffer.clear();
      // Cancelling the dialog skips the opening, yet the plot is still rebuilt below.
      if (Choose_File("Input PRF File (*.prf)|*.prf;*.xrf|", "Select PRF files to open", s.File_Name_Buffer) &&
          Start_Up().open_prf_file)
        Start_Up().open_prf_file(s.File_Name_Buffer);
      Replot();
      return true;
    case cmd::Save_Graphic: Export_Plot_Graphic(); return true;
    case cmd::Print: Print_Plot(); return true;
    case cmd::Reset:
      Clear_Fitting_Model();
      Clear_Loaded_Profiles();
      Set_Menu_State_None();
      Reset_Plot_View();
      return true;
    // Exit_Plotter ends in std::exit, so control does not run on into the default case.
    case cmd::Exit: Exit_Plotter();
    default: return false;
  }
}

// The Profiles menu.
bool Run_Profiles_Command(int id) {
  Plotter_State& s = State();
  switch (id) {
    case cmd::Focus:
      // The range has to be narrowed before the redraw, which uses the new limits.
      Focus_Intensity_Range();
      Redraw_In_2D_Modes("Fault: vstrl_win_root/ihand_win_root/017 focus no permited");
      return true;
    case cmd::View_Target_At_Centre:
      s.View_Target_At_Centre = !s.View_Target_At_Centre;
      kit::WMenuSetState(cmd::View_Target_At_Centre, kit::Item_Checked, s.View_Target_At_Centre ? 1 : 0);
      Redraw_Plot();
      return true;
    case cmd::Copy_Profile:
      // A false result means that no further profile fits; the user is told and the plot is
      // rebuilt in either case.
      if (!Copy_First_Profile()) qm::Show_Error_Box("The maximum number of profiles has been attained!");
      Replot();
      return true;
    case cmd::Scale_Y: Pivot_Tool(Root_Ops().scale_profiles_y, 4); return true;
    case cmd::Scale_X: Pivot_Tool(Root_Ops().scale_profiles_x, 5); return true;
    case cmd::Offset_Align: Pivot_Tool(Root_Ops().offset_align_profiles, 3); return true;
    case cmd::Select_Excluded_Regions:
      // Mode 2 routes mouse events to the excluded regions tool, and the menu item is disabled so
      // that the mode is not entered twice.
      s.MoveMode = 2;
      kit::WMenuSetState(cmd::Select_Excluded_Regions, kit::Item_Enabled, 0);
      return true;
    default: return false;
  }
}

// The Plot menu and the change of x space.
bool Run_Plot_Command(int id) {
  Plotter_State& s = State();
  switch (id) {
    case cmd::Graph_2D:
      Set_Menu_State_Multi();
      // The range members are passed to the drawing call only after this has run, so the order of
      // these two lines matters.
      Plot_Y_Range_For_Mode();
      plot_graph2d(s.nperfiles, s.X_Plot_Min, s.X_Plot_Max, s.Y_Plot_Min, s.Y_Plot_Max);
      s.Log_Scale = false;
      return true;
    case cmd::Graph_2D_Log:
      // ln(y) is drawn on an axis of ln units (0 at one count), as the plot rebuild draws it.
      Set_Menu_State_Multi("log");
      Plot_Y_Range_For_Mode();
      plot_graph2d(s.nperfiles, s.X_Plot_Min, s.X_Plot_Max, s.Y_Plot_Min, s.Y_Plot_Max, "log");
      s.Log_Scale = true;
      return true;
    case cmd::To_Two_Theta: Convert("2theta", true); return true;
    case cmd::To_TOF: Convert("TOF", true); return true;
    case cmd::To_D_Space: Convert("d-space", false); return true;
    case cmd::To_Q_Space: Convert("q-space", false); return true;
    case cmd::To_S_Space: Convert("s-space", false); return true;
    case cmd::Change_Wavelength: {
      bool err = false;
      Change_Wavelength(err);
      return true;
    }
    case cmd::Change_DTT1_DTT2: {
      bool err = false;
      Change_DTT1_DTT2(err);
      return true;
    }
    default: return false;
  }
}

// Profile fitting.
bool Run_Fitting_Command(int id) {
  Plotter_State& s = State();
  switch (id) {
    case cmd::Fitting_Enable:
      // Fitting_Clear_All leaves this flag set. It is used up here once, so enabling the fit later
      // does not wipe a model made since then.
      if (s.Fit_Clear_Pending) {
        Clear_Fitting_Model();
        s.Fit_Clear_Pending = false;
      }
      Set_Menu_State_Calculation(1);
      Status("Select the range for fitting procedure on two Background points");
      Redraw_Plot();
      return true;
    case cmd::Fitting_Disable:
      // The check mark is removed first; then the calculation state is ended before the menus
      // return to the single-profile state.
      Uncheck_Auto_Detection();
      Set_Menu_State_Calculation(0);
      Set_Menu_State_Single(-1);
      s.Fit_Result_Shown = false;
      s.Prf_Loaded = false;
      qm::Close_Info_Window();
      Status(" ");
      Redraw_Plot();
      return true;
    case cmd::Fitting_Auto_Detection:
      kit::WMenuSetState(cmd::Fitting_Auto_Detection, kit::Item_Checked, 1);
      Status("Insert or delete peaks can be done before fitting procedure");
      if (Root_Ops().add_peaks_for_fit) Root_Ops().add_peaks_for_fit();
      // Tells Start_Refinement that the peaks have already been handed over, so they are not added
      // a second time.
      s.Fit_Peaks_Added = true;
      s.Peaks_Detected = true;
      Redraw_Plot();
      return true;
    case cmd::Load_PIK_File:
      s.File_Name_Buffer.clear();
      if (!Choose_File("Input PIK/NEW File (*.pik,*.new)|*.pik;*.new|", "Select PIK/NEW file to open",
                       s.File_Name_Buffer))
        return true;
      if (!Root_Ops().read_peak_fit_file || !Root_Ops().read_peak_fit_file(s.File_Name_Buffer)) {
        qm::Show_Error_Box("Error Reading the PIK file!");
        return true;
      }
      // The peaks come from the file, so the fit that follows must not have them added again from
      // the peak list.
      s.Fit_Peaks_Added = true;
      Peak_Fit_Run();
      return true;
    case cmd::Fitting_Clear_All:
      Uncheck_Auto_Detection();
      Clear_Fitting_Profiles();
      s.Prf_Loaded = false;
      s.Peaks_Detected = false;
      s.N_Background_Points = 0;
      qm::Close_Info_Window();
      Clear_Fitting_Model();
      // Asks for the model to be cleared once more the next time fitting is enabled.
      s.Fit_Clear_Pending = true;
      Status("Select the range for fitting procedure on two Background points");
      Redraw_Plot();
      return true;
    case cmd::Start_Refinement:
      // The peaks are handed over only if that has not happened yet and there are at least two
      // background points and one peak. With one background point, for example, this step is
      // skipped and the fit is called directly.
      if (!s.Fit_Peaks_Added && s.N_Background_Points >= 2 && s.N_Peaks >= 1) {
        if (Root_Ops().add_peaks_for_fit) Root_Ops().add_peaks_for_fit();
        s.Fit_Peaks_Added = true;
      }
      Peak_Fit_Run();
      return true;
    default: return false;
  }
}

// Peak detection (its Disable also ends the background mode).
bool Run_Peaks_Command(int id) {
  Plotter_State& s = State();
  switch (id) {
    case cmd::Peaks_Enable:
      s.Delete_Peak_Mode = s.Insert_Peak_Mode = false;
      Set_Menu_State_Calculation(2);
      Status("Peaks allocation: ");
      Redraw_Plot();
      return true;
    case cmd::Peaks_Disable:
    // Both Disable commands share this exit, which also puts back the normal cursor and blanks the
    // status text.
    case cmd::Background_Disable:
      Set_Menu_State_Calculation(0);
      Set_Menu_State_Single();
      kit::WCursorShape(0);
      Status(" ");
      Redraw_Plot();
      return true;
    case cmd::Peaks_Clear_All:
      // Setting the count to zero is enough to empty the list, since the count says how many
      // entries are valid.
      s.N_Peaks = 0;
      s.Peaks_Detected = false;
      Redraw_Plot();
      return true;
    case cmd::Insert_Peak:
    case cmd::Delete_Peak:
      // The two flags are set from the same identifier, so choosing one mode switches the other
      // off.
      s.Delete_Peak_Mode = id == cmd::Delete_Peak;
      s.Insert_Peak_Mode = id == cmd::Insert_Peak;
      kit::WCursorShape(3);
      Status(id == cmd::Insert_Peak ? "Peaks allocation: Insert peak" : "Peaks allocation: Delete peak");
      return true;
    case cmd::Peaks_Free_Format: {
      std::string file, message;
      const bool written =
          Root_Ops().write_indexing_peak_list && Root_Ops().write_indexing_peak_list("FreeFormat", file, message);
      Report(!written, written ? std::string() : message);
      return true;
    }
    case cmd::Peaks_Pravik_Format:
      Peak_List_Run(id, "PravikFormat", "Do you want to run PRAVIK06?", "Running PRAVIK06");
      return true;
    case cmd::Peaks_Ito_Format:
      Peak_List_Run(id, "ItoFormat", "Do you want to run VER15?", "Running VER15");
      return true;
    case cmd::Peaks_Treor_Format:
      Peak_List_Run(id, "TreorFormat", "Do you want to run TREOR90?", "Running TREOR90");
      return true;
    case cmd::Peaks_Sombrix_Format:
      Peak_List_Run(id, "sombrixFormat", "Do you want to run Sombrix?", "Running Sombrix");
      return true;
    default: return false;
  }
}

// Background points.
bool Run_Background_Command(int id) {
  Plotter_State& s = State();
  switch (id) {
    case cmd::Background_Enable:
      // Both editing modes are switched off on entry, so clicks neither insert nor delete until
      // one of them is chosen.
      s.Delete_Background_Mode = s.Insert_Background_Mode = false;
      Set_Menu_State_Calculation(3);
      Status("Background allocation: ");
      Redraw_Plot();
      return true;
    case cmd::Background_Clear_All:
      s.N_Background_Points = 0;
      Redraw_Plot();
      return true;
    case cmd::Insert_Background_Point:
    case cmd::Delete_Background_Point:
      // Set as a pair, as for the peaks, so that inserting and deleting exclude each other.
      s.Delete_Background_Mode = id == cmd::Delete_Background_Point;
      s.Insert_Background_Mode = id == cmd::Insert_Background_Point;
      kit::WCursorShape(3);
      Status(id == cmd::Insert_Background_Point ? "Background allocation: Insert point"
                                                : "Background allocation: Delete point");
      return true;
    default: return false;
  }
}

// Spectral lines.
bool Run_Spectral_Lines_Command(int id) {
  Plotter_State& s = State();
  switch (id) {
    case cmd::Spectral_Lines_Enable: {
      s.Spectral_Lines_On = true;
      kit::WMenuSetState(cmd::Spectral_Lines_Enable, kit::Item_Enabled, 0);
      for (int item :
           {cmd::Spectral_Lines_Disable, cmd::Line_K_Alpha1, cmd::Line_K_Alpha2, cmd::Line_K_Beta, cmd::Line_L_Alpha1})
        kit::WMenuSetState(item, kit::Item_Enabled, 1);
      const auto& w = s.PAT[1].wave;
      // Wavelengths below 0.1 count as not set. Values of 1.5406 and 1.5444 with a 0 in slot 3
      // bring up the settings, because one value is enough.
      if ((w[0] < 0.1f || w[1] < 0.1f || w[3] < 0.1f) && Root_Ops().set_spectral_line_wavelengths)
        Root_Ops().set_spectral_line_wavelengths();
      return true;
    }
    case cmd::Spectral_Lines_Disable:
      s.Spectral_Lines_On = false;
      kit::WMenuSetState(cmd::Spectral_Lines_Enable, kit::Item_Enabled, 1);
      kit::WMenuSetState(cmd::Spectral_Lines_Disable, kit::Item_Enabled, 0);
      for (int item : {cmd::Line_K_Alpha1, cmd::Line_K_Alpha2, cmd::Line_K_Beta, cmd::Line_L_Alpha1}) {
        kit::WMenuSetState(item, kit::Item_Checked, 0);
        kit::WMenuSetState(item, kit::Item_Enabled, 0);
      }
      // Clears the flags along with the check marks removed above, so enabling the lines again
      // starts with none shown.
      s.Spectral_Line_Shown.fill(0);
      return true;
    case cmd::Line_K_Alpha1:
    case cmd::Line_K_Alpha2:
    case cmd::Line_K_Beta:
    // The slot is the distance of the command from cmd::Spectral_Lines, so the command one above
    // it uses slot 1. Renumbering these commands would change the slots and could leave the array.
    case cmd::Line_L_Alpha1: Spectral_Line_Toggle(id, id - cmd::Spectral_Lines); return true;
    case cmd::Spectral_Lines_Settings:
      if (Root_Ops().set_spectral_line_wavelengths) Root_Ops().set_spectral_line_wavelengths();
      return true;
    default: return false;
  }
}

// Drag mode, navigation and the About box.
bool Run_View_Command(int id) {
  Plotter_State& s = State();
  switch (id) {
    case cmd::Shift_Graphically:
      kit::WCursorShape(6);
      // The start and end items are enabled alternately, so the menu shows which of the two is
      // possible while dragging is on.
      kit::WMenuSetState(cmd::End_Shift_Graphically, kit::Item_Enabled, 1);
      kit::WMenuSetState(cmd::Shift_Graphically, kit::Item_Enabled, 0);
      s.MoveMode = 1;
      return true;
    case cmd::End_Shift_Graphically:
      kit::WCursorShape(0);
      kit::WMenuSetState(cmd::End_Shift_Graphically, kit::Item_Enabled, 0);
      kit::WMenuSetState(cmd::Shift_Graphically, kit::Item_Enabled, 1);
      s.MoveMode = 0;
      return true;
    case cmd::All_Left:
    case cmd::Pan_Left:
    case cmd::Pan_Right:
    case cmd::All_Right:
    case cmd::Go_Up:
    case cmd::Go_Down:
    case cmd::Contract_Graph:
    case cmd::Expand_Graph:
      // The limits are moved first and drawn afterwards. Outside the 2D modes the redraw ends the
      // program with the fault text for this command.
      Navigate_Plot_Range(id);
      Redraw_In_2D_Modes(Navigation_Fault(id));
      return true;
    case cmd::About: About_Box(); return true;
    default: return false;
  }
}

// Programs of the suite and outside tools.
bool Run_Program_Command(int id) {
  Plotter_State& s = State();
  switch (id) {
    case cmd::Open_Terminal:
    case cmd::File_Manager:
    case cmd::Run_Irreps:
    case cmd::Run_Editor: Start(id); return true;
    case cmd::Run_Fourier:
    case cmd::Run_Bond_Valence:
    case cmd::Run_Studio: Start(id); return true;
    case cmd::Text_Editor:
      // The setting decides between a child window of this program and a separately started
      // editor; the two other edit commands follow the same rule.
      if (s.Use_Internal_Editor) Internal_Editor("");
      else Start(id);
      return true;
    case cmd::Edit_PCR_File:
      if (s.Use_Internal_Editor) Internal_Editor(s.Last_Code_File);
      else Start(id);
      return true;
    case cmd::Edit_PIK_File:
      s.File_Name_Buffer.clear();
      if (!Choose_File("Edit PIK/NEW File (*.pik,*.new)|*.pik;*.new|", "Select PIK/NEW file to open",
                       s.File_Name_Buffer))
        return true;
      if (s.Use_Internal_Editor) Internal_Editor(s.File_Name_Buffer);
      else Start(id, s.File_Name_Buffer);
      return true;
    case cmd::Run_Pravik:
      Start_On_Chosen(id, "Select PRAVIK06 file (*.prv)|*.prv;*.prv04;*.prv06|", "Run PRAVIK06 program");
      return true;
    case cmd::Run_Treor: Start_On_Chosen(id, "Select TREOR90 file (*.inp)|*.inp|", "Run TREOR90 program"); return true;
    case cmd::Run_Ito: Start_On_Chosen(id, "Select VER15 file (*.ito)|*.ito|", "Run VER15 program"); return true;
    case cmd::Run_Sombrix:
      Start_On_Chosen(id, "Select Sombrix file (*.sat)|*.sat;*.xtd|", "Run Sombrix program");
      return true;
    case cmd::Run_Ombrel: Start_On_Chosen(id, "Select Ombrel file (*.inp)|*.inp|", "Run Ombrel program"); return true;
    case cmd::Run_Refinement:
      Profile_Run([] { return Root_Ops().run_refinement_program && Root_Ops().run_refinement_program(); });
      return true;
    case cmd::Run_Sequential_Refinement: {
      std::string file, message;
      const bool ok = Root_Ops().run_sequential_refinement && Root_Ops().run_sequential_refinement(file, message);
      // File name and message are stored whatever the outcome. The name is used to start a program
      // on success, the message is reported on failure.
      s.Path_Buffer = Fit_Field(file, 1024);
      s.Message_Text = Fit_Field(message, 500);
      if (!ok) Report(true, s.Message_Text);
      else Start(id, s.Path_Buffer);
      return true;
    }
    case cmd::Prepare_PDF_Input: {
      const std::string file = Root_Ops().write_pdf_program_input ? Root_Ops().write_pdf_program_input() : "";
      s.Path_Buffer = Fit_Field(file, 1024);
      // A blank name means that no input was prepared, so nothing is run. The test trims first,
      // which makes a name of blanks count as empty.
      if (!quellix::strings::Trim_Blanks(file).empty()) Pdf_Run(s.Path_Buffer);
      return true;
    }
    case cmd::Run_PDF_Program:
      s.Path_Buffer.clear();
      if (Choose_File("Select a XTD file (*.xtd)|*.xtd|", "Run Pelgrin program", s.Path_Buffer)) Pdf_Run(s.Path_Buffer);
      return true;
    case cmd::Help_News:
    case cmd::News_Text_Editor:
    case cmd::News_HTML:
    case cmd::Help_Guide_Text:
    case cmd::Help_Guide_HTML:
    case cmd::Help_Guide_PDF:
    case cmd::Help_Studio_Guide:
    case cmd::Web_Site:
    case cmd::Download_Suite:
    case cmd::Download_Plotter: Start(id); return true;
    default: return false;
  }
}

// The command table: identifier, action, menu by menu.
bool Run_Table_Command(int id) {
  // The first group that recognises the identifier returns true and ends the chain, so each
  // command runs at most once. False means that no group knows it.
  return Run_File_Command(id) || Run_Profiles_Command(id) || Run_Plot_Command(id) || Run_Fitting_Command(id) ||
         Run_Peaks_Command(id) || Run_Background_Command(id) || Run_Spectral_Lines_Command(id) ||
         Run_View_Command(id) || Run_Program_Command(id);
}

void Mouse_Dispatch() {
  const Plotter_State& s = State();
  const Root_Operations& ops = Root_Ops();
  const std::string& mode = s.Plot_Mode;
  // Operations that have not been installed are skipped, so a mouse event without a handler does
  // nothing.
  auto call = [](const std::function<void()>& f) {
    if (f) f();
  };
  if (mode == "single" || mode == "multi" || mode == "multi_log") {
    switch (s.MoveMode) {
      case 0: call(ops.mouse_plot); break;
      case 1: call(ops.mouse_drag); break;
      case 2: call(ops.mouse_excluded_regions); break;
      case 3: call(ops.mouse_offset); break;
      case 4: call(ops.mouse_scale_y); break;
      case 5: call(ops.mouse_scale_x); break;
      // A new MoveMode value needs its own case here, because the first mouse event in an unknown
      // mode ends the program.
      default: Fault("Fault: /vstrl_win_root/Ihand_WinRoot/17 Unknown MoveMode ");
    }
  } else if (mode == "calculation") {
    // MoveMode plays no part in calculation mode; the plot handler takes every mouse event.
    call(ops.mouse_plot);
  } else if (mode == "graph2dcontour" || mode == "graph2dcontour_log") {
    call(ops.mouse_contour);
  } else if (mode == "graph3d" || mode == "graph3dsurf") {
    call(ops.mouse_view_angles);
  }
}

}  // namespace

// The object is created on first use, so modules can install their operations in any order. Every
// entry is empty until then, which is why callers test before calling.
Root_Operations& Root_Ops() {
  static Root_Operations ops;
  return ops;
}

// Registering an identifier again replaces the earlier action. A registered action also takes
// precedence over the built-in table.
void Register_Root_Command(int id, std::function<void()> action) { Registered()[id] = std::move(action); }

void Start_Program(const Program_Start& start) {
  // Start_Command reports its problems through this field, and they are shown instead of starting
  // anything.
  if (!start.error.empty()) {
    qm::Show_Error_Box(start.error);
    return;
  }
  // With no command there is nothing to run, and argv.front() below relies on there being at least
  // one element.
  if (start.argv.empty()) return;
  // Output is captured to a file only for a program that is waited for, since otherwise it could
  // be read before the program has finished writing.
  const bool screen = start.wait && !start.screen_file.empty();
  const int status = kit::IOsCommand(start.argv, start.wait ? kit::Process_Wait : 0, 0,
                                     screen ? std::string_view(start.screen_file) : std::string_view());
  // After this message the function goes on, so output written before an abnormal end can still be
  // shown.
  if (status == -1)
    qm::Show_Error_Box("The program " + start.argv.front() +
                       (start.wait ? " could not be started, or did not end normally." : " could not be started."));
  // The run's screen, what a console would have shown: its results and the files it wrote.
  std::error_code ec;
  // When the size cannot be read, file_size returns the largest possible value, which would pass
  // the test for more than 0; checking ec afterwards rules that out. An empty file opens no
  // viewer.
  if (screen && std::filesystem::file_size(start.screen_file, ec) > 0 && !ec)
    kit::View_Text_File(start.screen_file, start.screen_title);
}

void Exit_Plotter() {
  // Both files are written before the kit is closed and the process ends, since nothing after
  // std::exit would run.
  Write_Last_Directory_File();
  Save_Recent_File_List();
  kit::Kit_Close();
  std::exit(0);
}

// The event has already been stored in Plotter_State when this is called.
void Ihand_WinRoot() {
  Plotter_State& s = State();
  switch (s.Event_Type) {
    case kit::Menu_Select: {
      const int id = s.Event_Message.Command_Value;
      auto it = Registered().find(id);
      // An entry holding an empty function is passed over and the table gets its turn.
      if (it != Registered().end() && it->second) {
        it->second();
        return;
      }
      // The result is not needed: a command unknown to every group simply has no effect.
      Run_Table_Command(id);
      return;
    }
    case kit::Mouse_Button_Down:
    case kit::Mouse_Button_Up:
    case kit::Mouse_Move: Mouse_Dispatch(); return;
    // An expose copies back the stored picture, while a resize needs a new drawing for the changed
    // size.
    case kit::Expose: Restore_Plot_Bitmap(); return;
    case kit::Resize: Redraw_Plot(); return;
    case kit::Close_Request: Exit_Plotter();
    default: return;
  }
}

void Handle_Editor_Window() {
  Plotter_State& s = State();
  kit::Window_Select(s.Editor_Window_Handle);
  // Button 2 and the close request both close the editor window; any other event leaves it open.
  if (s.Event_Type == kit::Close_Request || (s.Event_Type == kit::Push_Button && s.Event_Message.Command_Value == 2))
    kit::WindowCloseChild(s.Editor_Window_Handle);
  // The main window is selected again whether or not the editor was closed.
  kit::Window_Select(0);
}

void Handle_Clipboard_Dialog() {
  Plotter_State& s = State();
  // Button 1266 replaces the text with a single blank and keeps the dialog open; 1267 and the
  // close request both unload it.
  if (s.Event_Type == kit::Push_Button && s.Event_Message.Command_Value == 1266) {
    kit::WDialogSelect(Clipboard_Dialog);
    kit::WDialogPutString(1264, " ");
  } else if ((s.Event_Type == kit::Push_Button && s.Event_Message.Command_Value == 1267) ||
             s.Event_Type == kit::Close_Request) {
    kit::WDialogSelect(Clipboard_Dialog);
    kit::WDialogUnload(Clipboard_Dialog);
    // Cleared together with the unloading, so the rest of the program knows the dialog is gone.
    s.Clipboard_Open = false;
  }
}

void Install_Root_Handlers() {
  // Set first so that message boxes shown by any of the steps below already have a window to go
  // to.
  qm::Set_Message_Backend(kit::Window_Message_Backend());
  Register_Root_Dialogs();
  Register_Export_Dialog();
  Install_Mouse_Plot();
  Install_Mouse_Modes();
  Install_Graph_3D();
  Install_Graph_Contour();
  Install_Quick_View();
  Install_Generic_Graphics();
  Install_Model3D();
  // Used by the automatic detection and by Start_Refinement; the two callbacks give it boxes for
  // errors and for information.
  Root_Ops().add_peaks_for_fit = [] {
    Add_Peaks_For_Fit(
        {}, [](const std::string& t) { qm::Show_Error_Box(t); }, [](const std::string& t) { qm::Show_Info_Box(t); });
  };
  // From here on the message loop can deliver events to the main window, the editor and the
  // clipboard, each through its own handler.
  Set_Window_Handler(Root_Handler, Ihand_WinRoot);
  Set_Window_Handler(Editor_Handler, Handle_Editor_Window);
  Set_Window_Handler(Clipboard_Handler, Handle_Clipboard_Dialog);
}

}  // namespace vistrell
