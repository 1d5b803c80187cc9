// Dialogs of the profile operations as the kit's declarative tables, and their message loops.
#include "profile_operation_dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "command_ids.h"
#include "dialogs.h"
#include "choosers.h"
#include "events.h"
#include "feature_detection.h"
#include "grids.h"
#include "kit_types.h"
#include "messages/message_boxes.h"
#include "cw_fit_driver.h"
#include "output_files.h"
#include "peak_fit_file.h"
#include "plot_redraw.h"
#include "plot_view.h"
#include "plotter_state.h"
#include "profile_arithmetic.h"
#include "profile_smoothing.h"
#include "resources.h"
#include "root_handler.h"
#include "strings/fixed_text.h"

namespace vistrell {

namespace {

using kit::Control;
using kit::Control_Kind;

// Fills in id, kind and caption; the remaining members keep the kit's defaults. Spinner,
// Real_Field and Grid start from this and add what their kind needs.
Control Make(int id, Control_Kind kind, std::string caption = {}) {
  Control c;
  c.Id = id;
  c.Kind = kind;
  c.Caption = std::move(caption);
  return c;
}

// The limits are given in the table, so a dialog that loads the spinner need not set them:
// Spinner(1359, 0, 100) takes 0 to 100 iterations.
Control Spinner(int id, int low, int high) {
  Control c = Make(id, Control_Kind::Integer_Spinner);
  c.Min = low;
  c.Max = high;
  return c;
}

Control Real_Field(int id, const char* format) {
  Control c = Make(id, Control_Kind::Real);
  c.Format = format;
  return c;
}

// The order of the columns is their address: the grid calls below count them from 1, so in grid
// 1331 "Use" is column 4. Inserting a column means renumbering those calls.
Control Grid(int id, std::vector<kit::Grid_Column> columns) {
  Control c = Make(id, Control_Kind::Grid);
  c.Columns = std::move(columns);
  return c;
}

kit::Grid_Column Column(std::string header, kit::Cell_Kind kind, int width, bool read_only = false,
                        std::string format = {}) {
  kit::Grid_Column c;
  c.Header = std::move(header);
  c.Kind = kind;
  c.Width = width;
  c.Read_Only = read_only;
  c.Format = std::move(format);
  return c;
}

// The kit's own ids, not local numbers: the message loops and the tests on kit::Exit_Button
// compare against kit::Id_OK and kit::Id_Cancel.
Control OK() { return Make(kit::Id_OK, Control_Kind::Push_Button, "OK"); }
Control Cancel() { return Make(kit::Id_Cancel, Control_Kind::Push_Button, "Cancel"); }

void Show_Box(const std::string& text) { quellix::messages::Show_Error_Box(text); }

// The kinds kept out of sums and averages. Sum_Average_Profiles tests this when it fills the grid,
// on "Selec. All" and when it collects the rows; the three must agree.
bool Is_Prf_Kind(const std::string& kind) { return kind == "PRF" || kind == "MONO"; }

// The detection settings of dialogs 148 and 149.
void Put_Detection_Settings(bool peaks) {
  const Plotter_State& st = State();
  // The fields 1356 and 1357 and the radio group belong to dialog 148 alone; dialog 149 has just
  // 1358 and 1359, so peaks must match the dialog that is loaded.
  if (peaks) {
    kit::WDialogPutReal(1356, st.Peak_Threshold, "(f8.4)");
    kit::WDialogPutReal(1357, st.Shoulder_Threshold, "(f8.4)");
  }
  kit::WDialogPutReal(1358, st.Bkg_Threshold, "(f8.4)");
  kit::WDialogPutInteger(1359, st.Smooth_Iterations);
  // Peak types 1 to 4 are the buttons 1020 to 1023: type 3 gives 1019 + 3 = 1022. A stored type
  // outside that range falls back to 1020, "Single peaks".
  if (peaks) kit::WDialogPutRadioButton(1019 + (st.Peak_Type >= 1 && st.Peak_Type <= 4 ? st.Peak_Type : 1));
}

// Reads from the currently selected dialog straight into the shared state, so the caller selects
// the dialog first and calls this before unloading it. The values are offered again the next time
// the dialog opens.
void Get_Detection_Settings(bool peaks) {
  Plotter_State& st = State();
  if (peaks) {
    kit::WDialogGetReal(1356, st.Peak_Threshold);
    kit::WDialogGetReal(1357, st.Shoulder_Threshold);
  }
  kit::WDialogGetReal(1358, st.Bkg_Threshold);
  kit::WDialogGetInteger(1359, st.Smooth_Iterations);
  if (peaks) {
    // The kit returns a position, not an id: button 1022 comes back as 3, the same number
    // Put_Detection_Settings turns into 1022 again. The ids of the group must therefore stay
    // consecutive.
    int selected = 1;  // the ordinal of the button chosen in the group
    kit::WDialogGetRadioButton(1020, selected);
    st.Peak_Type = selected >= 1 ? selected : 1;
  }
}

// Shows dialog 148 or 149 modal; true when left by OK (the values read back).
bool Ask_Detection_Settings(bool peaks) {
  const int dialog = peaks ? Peak_Detection_Dialog : Background_Detection_Dialog;
  kit::WDialogLoad(dialog);
  Put_Detection_Settings(peaks);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  // The modal show returns once the dialog has been left; the exit button then tells OK from the
  // other ways out.
  const bool ok = kit::Dialog_Info(kit::Exit_Button) == kit::Id_OK;
  kit::WDialogSelect(dialog);
  // Has to come before the unload, while the fields still exist. Without OK the stored settings
  // stay as they were.
  if (ok) Get_Detection_Settings(peaks);
  kit::WDialogUnload(dialog);
  return ok;
}

// The smoothing dialog's run for both commands.
void Run_Smoothing(Smoothing_Kind kind) {
  const bool fourier = kind == Smoothing_Kind::Fourier;
  kit::WDialogLoad(Smoothing_Dialog);
  // One dialog serves both filters, so its label is registered empty and gets its text here on
  // each run.
  kit::WDialogPutString(1329, fourier ? "No. points for Fourier window" : "Select order polynomial");
  kit::WDialogPutInteger(1282, 5);
  kit::WDialogPutRadioButton(1020);
  // In "single" plot mode both buttons are locked, which leaves the choice at "First profile" put
  // just above.
  const int radio_state = State().Plot_Mode == "single" ? kit::Disabled : kit::Enabled;
  kit::WDialogFieldState(1020, radio_state);
  kit::WDialogFieldState(1021, radio_state);
  // The efficiency option goes with the Fourier filter; the reading below tests fourier again, so
  // a polynomial run hands over false whatever the box holds.
  if (!fourier) kit::WDialogFieldState(1647, kit::Disabled);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // The loop needs field-change messages to follow the radio buttons. The former setting is kept
  // and put back after the loop, so a new way out of this function must pass through that restore.
  const bool field_changes_were_on = kit::Event_Is_Enabled(kit::Field_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  // For the polynomial the number stays at the 5 put above; the user cannot edit it.
  if (!fourier) kit::WDialogFieldState(1282, kit::Disabled);
  bool go = false;
  for (;;) {
    int type = 0;
    kit::Win_Message m;
    kit::Event_Wait(type, m, Smoothing_Dialog);
    if (type == kit::Push_Button && m.Command_Value == kit::Id_OK) {
      go = true;
      break;
    }
    if ((type == kit::Push_Button && m.Command_Value == kit::Id_Cancel) || type == kit::Close_Request) break;
    // The id of a radio button may arrive in either value of the message, so both are tested
    // against both buttons.
    if (type == kit::Field_Changed &&
        (m.Command_Value == 1020 || m.Command_Value == 1021 || m.Value2 == 1020 || m.Value2 == 1021)) {
      int selected = 1;
      kit::WDialogSelect(Smoothing_Dialog);
      kit::WDialogGetRadioButton(1020, selected);
      // "Create a new smoothed profile" is open for the first profile and greyed when "All
      // profiles" is chosen.
      kit::WDialogFieldState(1330, selected == 1 ? kit::Enabled : kit::Disabled);
    }
  }
  Smoothing_Choice choice;
  // The fields are read just for OK; after Cancel or a close request the choice is dropped and
  // nothing is smoothed.
  if (go) {
    kit::WDialogSelect(Smoothing_Dialog);
    int selected = 0, box = 0, eff = 0;
    kit::WDialogGetRadioButton(1020, selected);
    kit::WDialogGetCheckBox(1330, box);
    kit::WDialogGetCheckBox(1647, eff);
    kit::WDialogGetInteger(1282, choice.window);
    choice.apply_over = selected;  // 1 first profile, 2 all, 0 none
    choice.new_profile = box != 0;
    choice.efficiency_file = fourier && eff != 0;
  }
  kit::Event_Enable(kit::Field_Changed, field_changes_were_on);
  // The dialog is taken down before the smoothing starts, so the message boxes that follow do not
  // appear over it.
  kit::WDialogUnload(Smoothing_Dialog);
  if (!go) return;
  // Each text returned gets its own box; an empty list shows none.
  for (const std::string& text : Smooth_Loaded_Profiles(kind, choice)) Show_Box(text);
}

}  // namespace

// Fills the kit's dialog table and hooks the commands and operations to the routines below.
// Control ids repeat between dialogs (1020, 1001, 1332, 1358 and others), which is why the
// routines select their dialog before they read a field.
void Register_Profile_Operation_Dialogs() {
  using K = Control_Kind;
  // Both lists are registered empty; Difference_Profiles fills them with the loaded profiles each
  // time the dialog opens.
  kit::Register_Dialog({Difference_Dialog,
                        "Difference of profiles",
                        {Make(1008, K::Label, "Profile A"), Make(1226, K::List_Box), Make(1031, K::Label, "Profile B"),
                         Make(1227, K::List_Box), OK(), Cancel()}});
  kit::Register_Dialog({Smoothing_Dialog,
                        "Smoothing / filtering",
                        {Make(1329, K::Label, ""), Spinner(1282, 0, 1000), Make(1001, K::Group_Box, "Apply over"),
                         Make(1020, K::Radio, "First profile"), Make(1021, K::Radio, "All profiles"),
                         Make(1330, K::Check_Box, "Create a new smoothed profile"),
                         Make(1647, K::Check_Box, "Efficiency file: Raw/Smoothed"), OK(), Cancel()}});
  kit::Register_Dialog(
      {Sum_Average_Dialog,
       "Summation/Average of profiles",
       {Make(1338, K::Label, "Label"),
        Grid(1331, {Column("File", kit::Cell_Kind::String, 200, true), Column("Type", kit::Cell_Kind::String, 60, true),
                    Column("Points", kit::Cell_Kind::Integer, 60, true), Column("Use", kit::Cell_Kind::Check_Box, 40)}),
        Make(1332, K::Push_Button, "Selec. All"), Make(1333, K::Push_Button, "Deselec. All"), OK(), Cancel()}});
  Control single = Make(1020, K::Radio, "Single peaks");
  kit::Register_Dialog(
      {Peak_Detection_Dialog,
       "Peaks detection condition",
       {Make(1401, K::Label, ": peak_threshold"), Real_Field(1356, "(f8.4)"),
        Make(1402, K::Label, ": shoulder_threshold"), Real_Field(1357, "(f8.4)"),
        Make(1403, K::Label, ": bkg_threshold"), Real_Field(1358, "(f8.4)"), Make(1404, K::Label, ": Iterations"),
        Spinner(1359, 0, 100), Make(1001, K::Group_Box, "Peak type"), single, Make(1021, K::Radio, "doublets: (Cu-Ka)"),
        Make(1022, K::Radio, "doublets: (Mo-Ka)"), Make(1023, K::Radio, "doublets: (Co-Ka)"), OK(), Cancel()}});
  kit::Register_Dialog({Background_Detection_Dialog,
                        "Background detect condition",
                        {Make(1403, K::Label, ": bkg_threshold"), Real_Field(1358, "(f8.4)"),
                         Make(1404, K::Label, ": Iterations"), Spinner(1359, 0, 100), OK(), Cancel()}});
  // Each "Set" button takes its value from the field listed just before it: 1528 from 1530, 1529
  // from 1531 and 1665 from 1666. The message loop relies on these pairs.
  kit::Register_Dialog(
      {Multiply_Shift_Dialog,
       "Multiply Y / Shift X",
       {Grid(1527, {Column("Profile", kit::Cell_Kind::String, 200, true), Column("Use", kit::Cell_Kind::Check_Box, 40),
                    Column("X-Shift", kit::Cell_Kind::Real, 90, false, "(f12.5)"),
                    Column("Y-Multiplier", kit::Cell_Kind::Real, 90, false, "(f12.5)")}),
        Make(1332, K::Push_Button, "Selec. All"), Make(1333, K::Push_Button, "Deselec. All"),
        Real_Field(1530, "(f10.4)"), Make(1528, K::Push_Button, "Set X-Shift"), Real_Field(1531, "(f10.4)"),
        Make(1529, K::Push_Button, "Set Y-Multiplier"), Real_Field(1666, "(f10.4)"),
        Make(1665, K::Push_Button, "Set Y-Multipliers to normalize maxima to the given value"),
        Make(1532, K::Push_Button, "Apply"), Make(1534, K::Push_Button, "Save Shifts/Mult"),
        Make(1533, K::Push_Button, "Close")}});
  // The commands in the main window's table, with the rebuild or redraw each needs.
  for (int id : {cmd::Polynomial_Filtering, cmd::Fourier_Filtering, cmd::Sum_Profiles, cmd::Average_Profiles,
                 cmd::Difference_Profiles, cmd::Efficiency_Correction, cmd::Multiply_Shift_Normalize,
                 cmd::Peaks_Auto_Detection, cmd::Satellites_Detection, cmd::Background_Auto_Detection}) {
    // The id is captured by value because the handler outlives the loop variable.
    Register_Root_Command(id, [id] {
      After_Command after = After_Command::Nothing;
      // The returned flag can be ignored here, since each id in the list has its case in the
      // switch. The command reports what the plot needs through after, and the redraw is done
      // here, once its dialog is closed.
      Run_Profile_Operation_Command(id, after);
      if (after == After_Command::Remake) Plot_ReMake();
      if (after == After_Command::Redraw) Redraw_Plot();
    });
  }
  // This operation is the bare command; unlike the handlers above it does no redraw of its own.
  Root_Ops().add_peaks_for_fit = Add_Peaks_For_Fit_Command;
  // The single-peak fits after their set-up: the result drawn over the fitted range.
  auto run_fit = [](bool tof) {
    Plotter_State& st = State();
    // The fit works on slot 1, so at least one profile must be loaded.
    if (st.nperfiles < 1) return false;
    // The fit driver gets its questions and notices as callbacks and so need not call the message
    // boxes itself.
    CW_Fit_Dialogs dialogs;
    dialogs.ask = [](const std::string& q) {
      return quellix::messages::Ask_Yes_No(q) == quellix::messages::Answer_Yes;
    };
    dialogs.info = [](const std::string& text) { quellix::messages::Show_Info_Box(text); };
    int error = 0;
    const CW_Fit_Outcome out = tof ? Fit_TOF_Peaks(st.Prf_Profiles[1].file_name, st.PAT[1], error, dialogs)
                                   : Fit_CW_Peaks(st.Prf_Profiles[1].file_name, st.PAT[1], error, dialogs);
    // Leaves before the display state is touched, so a failed or abandoned fit keeps the curves
    // and marks as they were.
    if (error != 0 || !out.fitted) return false;
    // The result is shown as a refinement profile is: calculated and difference curves and one
    // row of marks in the band below the pattern.
    st.Show_Ycalc = st.Show_Difference = st.Show_Reflections = true;
    st.ProfilePRFactive = 1;
    st.Tick_Offset = out.difference_base;
    st.N_Tick_Rows = 1;
    // Orders the two ends whichever way the fit gives them: mark_low = -50 and mark_high = -80
    // make High = -50 and Low = -80.
    st.Tick_Row_High[1] = std::max(out.mark_low, out.mark_high);
    st.Tick_Row_Low[1] = std::min(out.mark_low, out.mark_high);
    // Drawn last, after the curves and the mark row are set, over the x range of the fit set-up
    // and the y range the fit returned.
    plot_graph2d(1, Fit_Setup().x_ini, Fit_Setup().x_fin, out.y_low, out.y_high);
    return true;
  };
  Root_Ops().fit_peaks_cw = [run_fit] { return run_fit(false); };
  Root_Ops().fit_peaks_tof = [run_fit] { return run_fit(true); };
  // True means the file was read; on failure the reason is shown here, and the caller gets just
  // false.
  Root_Ops().read_peak_fit_file = [](const std::string& file) {
    std::string message;
    if (Read_Peak_Fit_File(file, message)) return true;
    Show_Box(message);
    return false;
  };
  // Supplies the yes/no question about replacing a file; any answer but Yes counts as no.
  Set_Replace_Question([](const std::string& file) {
    return quellix::messages::Ask_Yes_No(Replace_Question_Text(file)) == quellix::messages::Answer_Yes;
  });
}

void Smooth_Polynomial() { Run_Smoothing(Smoothing_Kind::Polynomial); }
void Smooth_Fourier() { Run_Smoothing(Smoothing_Kind::Fourier); }

// Mode 0 is the sum, and Average_Profiles passes 1. Leaving the dialog without OK gives err = -1
// and "Cancelled", the pair that Run_Profile_Operation_Command passes over without a box;
// otherwise err comes from Sum_Average_Selected.
void Sum_Average_Profiles(int mode, int& err, std::string& message) {
  Plotter_State& st = State();
  const int n = st.nperfiles;
  kit::WDialogLoad(Sum_Average_Dialog);
  kit::WDialogPutString(1338, mode == 0 ? "Sum of profiles" : "Average of profiles");
  kit::WGridRows(1331, n);
  for (int k = 1; k <= n; ++k) {
    const Profile_PRF_Type& prf = st.Prf_Profiles[k];
    kit::WGridPutCellString(1331, 1, k, quellix::strings::Trim_Right(prf.file_name));
    kit::WGridPutCellString(1331, 2, k, quellix::strings::Trim_Right(prf.kind));
    kit::WGridPutCellInteger(1331, 3, k, st.PAT[k].n_points);
    kit::WGridPutCellCheckBox(1331, 4, k, 0);
    // The row stays visible for a PRF or MONO profile but its box cannot be ticked by hand.
    if (Is_Prf_Kind(prf.kind)) kit::WGridStateCell(1331, 4, k, kit::Read_Only);
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  bool go = false;
  for (;;) {
    int type = 0;
    kit::Win_Message m;
    kit::Event_Wait(type, m, Sum_Average_Dialog);
    if (type == kit::Close_Request) break;
    if (type != kit::Push_Button) continue;
    kit::WDialogSelect(Sum_Average_Dialog);
    if (m.Command_Value == kit::Id_Cancel) break;
    if (m.Command_Value == kit::Id_OK) {
      go = true;
      break;
    }
    // The same expression serves both buttons: "Selec. All" on three rows of which the second is
    // PRF writes 1, 0, 1, while "Deselec. All" writes 0 throughout. The dialog stays open
    // afterwards.
    if (m.Command_Value == 1332 || m.Command_Value == 1333)
      for (int k = 1; k <= n; ++k)
        kit::WGridPutCellCheckBox(1331, 4, k, m.Command_Value == 1332 && !Is_Prf_Kind(st.Prf_Profiles[k].kind));
  }
  if (!go) {
    kit::WDialogUnload(Sum_Average_Dialog);
    message = "Cancelled";
    err = -1;
    return;
  }
  kit::WDialogSelect(Sum_Average_Dialog);
  // Collects slot numbers counted from 1, in grid order. With nothing ticked the empty list still
  // goes to Sum_Average_Selected, whose err and message are handed back.
  std::vector<int> rows;
  for (int k = 1; k <= n; ++k) {
    int state = 0;
    kit::WGridGetCellCheckBox(1331, 4, k, state);
    // A refinement profile's box is read-only; it never takes part.
    if (state != 0 && !Is_Prf_Kind(st.Prf_Profiles[k].kind)) rows.push_back(k);
  }
  // The grid must be read completely before this, as its cells go with the dialog.
  kit::WDialogUnload(Sum_Average_Dialog);
  err = Sum_Average_Selected(mode, rows, message);
}

void Difference_Profiles(int& err, std::string& message) {
  Plotter_State& st = State();
  std::vector<std::string> entries;
  // One entry per slot, in slot order, so the position picked in a list is the slot number itself.
  // Leaving out or sorting entries would make a and b point at other profiles.
  for (int k = 1; k <= st.nperfiles; ++k) entries.push_back(Difference_List_Entry(k, st.Prf_Profiles[k].file_name));
  kit::WDialogLoad(Difference_Dialog);
  const int n = static_cast<int>(entries.size());
  kit::WDialogPutMenu(1226, entries, n, 1);
  kit::WDialogPutMenu(1227, entries, n, 1);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  // Set ahead of the test so that the cancelled path leaves with -1; after OK the result of the
  // calculation replaces it.
  err = -1;
  if (kit::Dialog_Info(kit::Exit_Button) != kit::Id_OK) {
    kit::WDialogUnload(Difference_Dialog);
    message = "Cancelled";
    return;
  }
  kit::WDialogSelect(Difference_Dialog);
  int a = 0, b = 0;
  kit::WDialogGetMenu(1226, a);
  kit::WDialogGetMenu(1227, b);
  kit::WDialogUnload(Difference_Dialog);
  // a and b go on as picked, in that order; both lists start at entry 1, so an untouched dialog
  // hands over 1 and 1.
  err = Difference_Of_Profiles(a, b, message);
}

void Apply_Efficiency_Correction(int& status, std::string& message) {
  int n_max = 0;
  // Looks for the largest point count. It stays 0 when no profile is loaded or none has points,
  // and the user is then told before any file is asked for.
  for (int k = 1; k <= State().nperfiles; ++k) n_max = std::max(n_max, State().PAT[k].n_points);
  if (n_max <= 0) {
    status = -1;
    message = "ERROR zero points in profiles!";
    return;
  }
  std::string name;
  kit::WSelectFile("Input Efficiency File |*.eff;*.xy|", kit::Must_Exist, name, "Select Eff files to open");
  // Leaving the file chooser keeps status and message as the caller set them, so they must be
  // initialised. Run_Profile_Operation_Command starts with 0 and an empty message, which ends in a
  // plain redraw without a box.
  if (kit::Dialog_Info(kit::Exit_Button) != kit::Id_OK || name.empty()) return;
  status = Apply_Efficiency_File(name, message);
}

// Keeps the dialog open over several "Apply" presses, so the user can change values and apply
// again. The loop ends on Close, on a close request or when applying returns -1, and in each case
// status is -1; the command therefore asks for a redraw on -1 as well.
void Multiply_Shift_Normalize_Profiles(int& status, std::string& message) {
  Plotter_State& st = State();
  const int n = st.nperfiles;
  kit::WDialogLoad(Multiply_Shift_Dialog);
  kit::WGridRows(1527, n);
  for (int k = 1; k <= n; ++k) {
    kit::WGridPutCellString(1527, 1, k, quellix::strings::Trim_Right(st.Prf_Profiles[k].file_name));
    kit::WGridPutCellCheckBox(1527, 2, k, 0);
    // Shift 0 and multiplier 1 are neutral: a row left alone changes nothing.
    kit::WGridPutCellReal(1527, 3, k, 0.0, "(f12.5)");
    kit::WGridPutCellReal(1527, 4, k, 1.0, "(f12.5)");
  }
  kit::WDialogPutReal(1530, 0.0, "(f10.4)");
  kit::WDialogPutReal(1531, 1.0, "(f10.4)");
  kit::WDialogPutReal(1666, 0.0, "(f10.4)");
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  status = 0;
  // Takes a fresh copy of the grid, so edits typed since the last button press are included. It
  // overwrites the first n of the initial rows, which must number at least n; slot k sits at index
  // k - 1.
  auto read_rows = [&] {
    std::vector<Shift_Multiply_Row> rows = Initial_Shift_Multiply_Rows();
    for (int k = 1; k <= n; ++k) {
      int state = 0;
      Shift_Multiply_Row& r = rows[k - 1];
      kit::WGridGetCellCheckBox(1527, 2, k, state);
      r.checked = state != 0;
      kit::WGridGetCellReal(1527, 3, k, r.shift);
      kit::WGridGetCellReal(1527, 4, k, r.multiplier);
    }
    return rows;
  };
  for (;;) {
    int type = 0;
    kit::Win_Message m;
    kit::Event_Wait(type, m, Multiply_Shift_Dialog);
    if (type == kit::Close_Request) {
      message = "Cancelled";
      status = -1;
      break;
    }
    if (type != kit::Push_Button) continue;
    kit::WDialogSelect(Multiply_Shift_Dialog);
    const int button = m.Command_Value;
    if (button == 1533) {
      message = "Cancelled";
      status = -1;
      break;
    }
    if (button == 1332 || button == 1333) {
      for (int k = 1; k <= n; ++k) kit::WGridPutCellCheckBox(1527, 2, k, button == 1332 ? 1 : 0);
    } else if (button == 1528 || button == 1529) {
      float value = 0.0f;
      kit::WDialogGetReal(button == 1528 ? 1530 : 1531, value);
      // Fills the whole column, ticked rows or not: column 3 with the shift or column 4 with the
      // multiplier. This only changes the grid; the profiles wait for "Apply".
      for (int k = 1; k <= n; ++k) kit::WGridPutCellReal(1527, button == 1528 ? 3 : 4, k, value, "(f12.5)");
    } else if (button == 1665) {
      float target = 0.0f;
      kit::WDialogGetReal(1666, target);
      // The rows are read first so that the calculation sees the current ticks and values. Just
      // the multipliers are written back, so typed shifts stay in the grid.
      std::vector<Shift_Multiply_Row> rows = read_rows();
      Set_Normalising_Multipliers(rows, target);
      for (int k = 1; k <= n; ++k) kit::WGridPutCellReal(1527, 4, k, rows[k - 1].multiplier, "(f12.5)");
    } else if (button == 1532) {
      const int result = Apply_Shift_Multiply(read_rows(), message);
      // A result of 1 shows the message and returns to the dialog with status unchanged, so the
      // user can correct the input. A result of -1 ends the dialog, and its message is left to the
      // caller.
      if (result == 1) {
        Show_Box(message);
        continue;
      }
      status = result;
      if (result == -1) break;
    } else if (button == 1534) {
      const std::string text = Save_Shift_Multiply_File(Shift_File_Name);
      // An empty text means there is nothing to tell, and "Cancelled" is the user's own doing;
      // other texts are shown.
      if (!text.empty() && text != "Cancelled") Show_Box(text);
    }
  }
  kit::WDialogUnload(Multiply_Shift_Dialog);
}

bool Ask_Peak_Detection_Settings() { return Ask_Detection_Settings(true); }

// Starts from -1 so that a cancelled dialog leaves as a failure; the detection runs after the
// settings have been stored by OK.
void Detect_Peaks_Auto(int& status, std::string& message) {
  status = -1;
  message.clear();
  if (!Ask_Detection_Settings(true)) {
    message = "Cancelled";
    return;
  }
  status = Run_Peak_Detection(message);
}

void Detect_Satellites(int& status, std::string& message) {
  status = -1;
  message.clear();
  // Shares dialog 148 with the peak detection, so thresholds changed here also apply there the
  // next time.
  if (!Ask_Detection_Settings(true)) {
    message = "Cancelled";
    return;
  }
  status = Run_Satellite_Detection(message);
}

void Detect_Background_Auto(int& status, std::string& message) {
  status = -1;
  message.clear();
  // Passing false brings up dialog 149, which leaves the peak thresholds and the peak type
  // untouched.
  if (!Ask_Detection_Settings(false)) {
    message = "Cancelled";
    return;
  }
  status = Run_Background_Detection(message);
}

// The settings dialog is handed over as a callback, so Add_Peaks_For_Fit decides whether and when
// to ask.
void Add_Peaks_For_Fit_Command() {
  Add_Peaks_For_Fit(
      Ask_Peak_Detection_Settings, [](const std::string& text) { quellix::messages::Show_Error_Box(text); },
      [](const std::string& text) { quellix::messages::Show_Info_Box(text); });
}

// Runs one command and tells through after what the plot needs; it does not redraw itself. The
// result is true for an id it knows, even if the operation failed or was cancelled.
bool Run_Profile_Operation_Command(int id, After_Command& after) {
  int status = 0;
  std::string message;
  after = After_Command::Nothing;
  // Captures status and message by reference, so it must be called after the operation has set
  // them. Just -1 is a failure: it leaves after at Nothing and shows the message unless it is
  // "Cancelled". Any other status counts as success.
  auto report = [&](After_Command on_success) {
    if (status == -1) {
      if (message != "Cancelled") Show_Box(message);
    } else {
      after = on_success;
    }
  };
  switch (id) {
    // The smoothing shows its own messages and returns no status, so the redraw is asked for even
    // when its dialog was cancelled.
    case cmd::Polynomial_Filtering:
      Smooth_Polynomial();
      after = After_Command::Redraw;
      return true;
    case cmd::Fourier_Filtering:
      Smooth_Fourier();
      after = After_Command::Redraw;
      return true;
    case cmd::Sum_Profiles:
      Sum_Average_Profiles(0, status, message);
      report(After_Command::Remake);
      return true;
    case cmd::Average_Profiles:
      Sum_Average_Profiles(1, status, message);
      report(After_Command::Remake);
      return true;
    case cmd::Difference_Profiles:
      Difference_Profiles(status, message);
      report(After_Command::Remake);
      return true;
    case cmd::Efficiency_Correction:
      Apply_Efficiency_Correction(status, message);
      report(After_Command::Redraw);
      return true;
    case cmd::Multiply_Shift_Normalize:
      Multiply_Shift_Normalize_Profiles(status, message);
      report(After_Command::Redraw);
      if (status == -1) after = After_Command::Redraw;  // earlier "Apply" presses stay
      return true;
    case cmd::Peaks_Auto_Detection:
      Detect_Peaks_Auto(status, message);
      report(After_Command::Redraw);
      return true;
    case cmd::Satellites_Detection:
      Detect_Satellites(status, message);
      report(After_Command::Redraw);
      return true;
    case cmd::Background_Auto_Detection:
      Detect_Background_Auto(status, message);
      report(After_Command::Redraw);
      return true;
    case cmd::Fitting_Auto_Detection:
      Add_Peaks_For_Fit_Command();
      after = After_Command::Redraw;
      return true;
    // An id not listed here is left to the caller, with after still at Nothing.
    default: return false;
  }
}

}  // namespace vistrell
