// Dialogs of the "Profiles" list operations as the kit's declarative tables, and their loops.
#include "profile_list_dialogs.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "buffer_file.h"
#include "command_ids.h"
#include "dialogs.h"
#include "events.h"
#include "grids.h"
#include "kit_types.h"
#include "menu_state.h"
#include "message_box.h"
#include "messages/message_boxes.h"
#include "plot_range.h"
#include "plot_redraw.h"
#include "plot_view.h"
#include "plotter_state.h"
#include "profile_list_ops.h"
#include "profile_records.h"
#include "resources.h"
#include "root_handler.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "windows.h"

namespace vistrell {

namespace {

using kit::Control;
using K = kit::Control_Kind;
namespace qm = quellix::messages;

// Builds a control with just its id, kind and caption set and leaves the rest at the Control
// defaults, so callers add formats, ranges or columns afterwards. Labels and group boxes that no
// dialog loop has to address are made with id 0.
Control Make(int id, K kind, std::string caption = {}) {
  Control c;
  c.Id = id;
  c.Kind = kind;
  c.Caption = std::move(caption);
  return c;
}

// A typed number with the wide range of -1.0e30 to 1.0e30, so the field itself sets no practical
// limit and value checks belong to the code that reads it. The default "(F12.4)" shows 1.5 as
// "1.5000", right-justified in 12 characters.
Control Real_Field(int id, std::string caption, const char* format = "(F12.4)") {
  Control c = Make(id, K::Real, std::move(caption));
  c.Format = format;
  c.Min = -1.0e30, c.Max = 1.0e30;
  return c;
}

// The position in the Columns vector gives the column number used by the grid calls, counted from
// 1. Inserting or moving a column therefore means changing those numbers in the dialog's fill and
// read loops too.
kit::Grid_Column Column(std::string header, kit::Cell_Kind kind, int width, bool read_only) {
  kit::Grid_Column c;
  c.Header = std::move(header);
  c.Kind = kind;
  c.Width = width;
  c.Read_Only = read_only;
  return c;
}

Control Grid(int id, std::vector<kit::Grid_Column> columns) {
  Control c = Make(id, K::Grid);
  c.Columns = std::move(columns);
  return c;
}

// The captions differ between dialogs but the id does not: "Return" of the sort dialog and "Apply"
// of the show dialog are both Id_OK. The loops test the id, so each loop decides whether OK closes
// its dialog.
Control OK(const char* caption = "OK") { return Make(kit::Id_OK, K::Push_Button, caption); }
Control Cancel(const char* caption = "Cancel") { return Make(kit::Id_Cancel, K::Push_Button, caption); }

// "(I4)" right-justifies the number in four characters: row 7 becomes three blanks and "7", which
// keeps the labels aligned. A number above 9999 does not fit and the Fortran edit rule fills the
// field with asterisks.
std::string Row_Label(int j) { return quellix::system::Write_Format("(I4)", j); }

// The next event of a dialog: push buttons, field changes and close requests; repaints of the
// main window meanwhile. Kind 0 never returns.
int Wait_Dialog_Event(int dialog, kit::Win_Message& m) {
  // Only events of the given dialog leave this loop. Anything else is dropped, apart from the
  // repaint and the one menu command served here, so the other main window commands have no effect
  // while a dialog waits.
  for (;;) {
    int type = 0;
    kit::Event_Wait(type, m);
    if (type == kit::Expose) {
      Restore_Plot_Bitmap();
      continue;
    }
    // "Save Buffer file..." of the main menu stays live while the show dialog is open.
    if (dialog == Show_Dialog && type == kit::Menu_Select && m.Window_Id == 0 &&
        m.Command_Value == cmd::Save_Buffer_File) {
      Save_Buffer_File();
      continue;
    }
    if (m.Window_Id != dialog) continue;
    if (type == kit::Push_Button || type == kit::Field_Changed || type == kit::Close_Request ||
        type == kit::Timer_Expired) {
      // The dialog is made current again before returning, because the callers then address fields
      // by id alone and serving another window's event may have changed the current dialog.
      kit::WDialogSelect(dialog);
      return type;
    }
  }
}

// ---- Offset/Align and the scalings -------------------------------------------------------------

struct Selection_Dialog {
  // The ids that differ between the three selection dialogs, so that one loop and one registration
  // function can serve them all. The tables below must agree with the fields passed to
  // Register_Selection_Dialog.
  int dialog, grid, mouse_box;
  std::array<int, 3> fields;  // typed fields (the third 0 for offset/align)
  const char* what;           // "offset/align", "scaling X", "scaling Y"
};

// Offset/align has just two typed numbers. The third id is 0, which the field loops skip, so the
// third value handed to the transformation stays 0.
const Selection_Dialog Offset_Table{Offset_Align_Dialog, 1340, 1343, {1341, 1342, 0}, "offset/align"};
const Selection_Dialog Scale_X_Table{Scaling_X_Dialog, 1416, 1417, {1418, 1419, 1420}, "scaling X"};
const Selection_Dialog Scale_Y_Table{Scaling_Y_Dialog, 1412, 1411, {1413, 1414, 1415}, "scaling Y"};

// Typed numbers and the mouse mode exclude each other: while the mouse box is ticked the number
// fields are disabled. An id of 0 means there is no such field and is passed over.
void Typed_Fields_State(const Selection_Dialog& d, bool mouse) {
  for (int f : d.fields)
    if (f != 0) kit::WDialogFieldState(f, mouse ? kit::Disabled : kit::Enabled);
}

// The common loop of the three selection dialogs; the transformation of the typed numbers is
// applied by `apply` to each ticked slot. Returns the failed flag.
template <class Apply>
bool Run_Selection_Dialog(const Selection_Dialog& d, bool& mouse_mode, std::vector<int>& selected, std::string& message,
                          Apply apply) {
  Plotter_State& s = State();
  // The number of profiles is taken once. Grid rows, ticks and slots all rely on it, so nothing
  // may load or delete profiles while the dialog is open.
  const int n = s.nperfiles;
  // The mode is reset at each opening, whatever the caller passed in. The disabled fields and the
  // ticked box set below have to show the same state, because the mode is updated later only when
  // the box changes.
  mouse_mode = true;
  kit::WDialogLoad(d.dialog);
  Typed_Fields_State(d, true);
  kit::WDialogPutCheckBox(d.mouse_box, 1);
  // One row per loaded profile.
  kit::WGridRows(d.grid, std::max(n, 1));
  // Grid row j stands for profile slot j, both counted from 1. The loops below depend on this
  // pairing, as no slot number is stored in the row.
  for (int j = 1; j <= n; ++j) {
    const Profile_PRF_Type& prf = s.Prf_Profiles[j];
    kit::WGridLabelRow(d.grid, j, Row_Label(j));
    kit::WGridPutCellString(d.grid, 1, j, prf.file_name);
    kit::WGridPutCellString(d.grid, 2, j, prf.kind);
    kit::WGridPutCellCheckBox(d.grid, 3, j, 0);
    // Profiles of a locked kind stay visible in the list, but their tick box can't be changed by
    // hand.
    if (Profile_Kind_Locked(prf.kind)) kit::WGridStateCell(d.grid, 3, j, kit::Disabled);
  }
  // Field change events may be switched off globally. They are needed here to notice the mouse
  // box, so the earlier setting is kept and put back after the loop, whichever way the dialog
  // ends.
  const bool reporting = kit::Event_Is_Enabled(kit::Field_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // Failure is assumed from the start, so every way out of the loop other than an accepted OK
  // reports failure without having to set the flag.
  bool failed = true;
  for (;;) {
    kit::Win_Message m;
    const int type = Wait_Dialog_Event(d.dialog, m);
    if (type == kit::Close_Request || (type == kit::Push_Button && m.Command_Value == kit::Id_Cancel)) {
      message = "Cancelled";
      break;
    }
    // Both ids must name the mouse box: that marks a change of the box itself, while a move of the
    // focus between two fields carries different ids and is ignored.
    if (type == kit::Field_Changed && m.Command_Value == d.mouse_box && m.Value2 == d.mouse_box) {
      int box = 0;
      kit::WDialogGetCheckBox(d.mouse_box, box);
      mouse_mode = box != 0;
      Typed_Fields_State(d, mouse_mode);
      continue;
    }
    if (type != kit::Push_Button) continue;
    // 1332 is "Select all" and 1333 "Deselect all"; the three dialogs share these ids. Selecting
    // all still writes 0 to locked rows, so with a locked row 2 of three the boxes become 1, 0, 1.
    if (m.Command_Value == 1332 || m.Command_Value == 1333) {
      for (int j = 1; j <= n; ++j) {
        const bool locked = Profile_Kind_Locked(s.Prf_Profiles[j].kind);
        kit::WGridPutCellCheckBox(d.grid, 3, j, m.Command_Value == 1332 && !locked ? 1 : 0);
      }
      continue;
    }
    if (m.Command_Value != kit::Id_OK) continue;
    // The result counts from 0 while profiles count from 1: the tick of profile j is at index j -
    // 1. With three profiles and the first and last ticked it is {1, 0, 1}. It always holds
    // exactly 0 or 1, which the transformations rely on when they compare with 1.
    std::vector<int> ticks(n, 0);
    bool any = false;
    for (int j = 1; j <= n; ++j) {
      int box = 0;
      kit::WGridGetCellCheckBox(d.grid, 3, j, box);
      // A locked row never counts, whatever its cell holds.
      ticks[j - 1] = box != 0 && !Profile_Kind_Locked(s.Prf_Profiles[j].kind);
      any = any || ticks[j - 1] != 0;
    }
    // The ticks are handed out before the check for an empty selection, so after that failure the
    // caller holds a vector of zeros. After a cancel its vector is whatever it was, unless an
    // earlier OK with refused numbers had already filled it.
    selected = ticks;
    if (!any) {
      message = std::string("No files have been selected for ") + d.what + ". Operation cancelled";
      break;
    }
    // In mouse mode nothing is transformed here: the dialog closes successfully and the caller
    // gets the ticks and mouse_mode to carry on from the plot. Otherwise the numbers are read and
    // applied while the dialog is still loaded.
    if (!mouse_mode) {
      std::array<float, 3> v{};
      for (std::size_t k = 0; k < 3; ++k)
        if (d.fields[k] != 0) kit::WDialogGetReal(d.fields[k], v[k]);
      if (!apply(v, selected, message)) continue;  // refused numbers: the dialog stays
    }
    // Reached only when something is ticked and the typed numbers, if used, were accepted. The
    // message is emptied so that no text from an earlier attempt goes back with a success.
    failed = false;
    message.clear();
    break;
  }
  kit::Event_Enable(kit::Field_Changed, reporting);
  kit::WDialogUnload(d.dialog);
  return failed;
}

// Values are in field order: reference, present, new. The map is worked out before any profile is
// touched, so a refusal, for instance reference and present both 10, leaves all profiles as they
// were and the dialog open for another try.
bool Apply_Scaling(bool x_axis, const std::array<float, 3>& v, const std::vector<int>& selected) {
  float factor = 0.0f, offset = 0.0f;
  if (!Scaling_Map(v[0], v[1], v[2], factor, offset)) {
    qm::Show_Error_Box("The present value must differ from the reference value");
    return false;
  }
  Plotter_State& s = State();
  for (int j = 1; j <= s.nperfiles; ++j) {
    // The selection counts from 0 and the slots from 1. A selection of {0, 1, 1} changes slots 2
    // and 3 and leaves slot 1 alone.
    if (selected[j - 1] != 1) continue;
    if (x_axis) Scale_Profile_X(s.PAT[j], s.Prf_Profiles[j], factor, offset);
    else Scale_Profile_Y(s.PAT[j], factor, offset);
  }
  return true;
}

// ---- Registration ------------------------------------------------------------------------------

void Register_Selection_Dialog(const Selection_Dialog& d, const char* caption, std::vector<Control> fields, bool note) {
  // The controls are collected in the order they are to be listed: grid, optional note, typed
  // fields, mouse box and buttons. The grid's three columns must stay in this order, since the
  // common loop writes names to 1, kinds to 2 and ticks to 3.
  std::vector<Control> c;
  c.push_back(
      Grid(d.grid, {Column("File", kit::Cell_Kind::String, 220, true), Column("Type", kit::Cell_Kind::String, 60, true),
                    Column("", kit::Cell_Kind::Check_Box, 30, false)}));
  if (note) c.push_back(Make(0, K::Label, "PRF type profiles can't be selected"));
  for (Control& f : fields) c.push_back(std::move(f));
  c.push_back(Make(d.mouse_box, K::Check_Box,
                   d.dialog == Offset_Align_Dialog ? "Align manually from graphic"
                   : d.dialog == Scaling_X_Dialog  ? "Scaling X manually from graphic"
                                                   : "Scaling Y manually from graphic"));
  c.push_back(Make(1332, K::Push_Button, "Select all"));
  c.push_back(Make(1333, K::Push_Button, "Deselect all"));
  c.push_back(OK());
  c.push_back(Cancel());
  // Registration only describes the dialog. It must have happened before the first WDialogLoad of
  // the same id.
  kit::Register_Dialog({d.dialog, caption, c});
}

void Register_Dialogs() {
  // The field ids repeat those of Offset_Table, in the same order. The read loop takes them from
  // the table, so the first is X and the second Y for the transformation.
  Register_Selection_Dialog(Offset_Table, "Offset/Align profiles",
                            {Real_Field(1341, "Offset X"), Real_Field(1342, "Offset Y")}, false);
  Register_Selection_Dialog(
      Scale_X_Table, "Scaling X profiles",
      {Real_Field(1418, "X reference (fixe) :", "(F12.1)"), Real_Field(1419, "Present X value :", "(F12.1)"),
       Real_Field(1420, "New X value :", "(F12.1)")},
      true);
  Register_Selection_Dialog(
      Scale_Y_Table, "Scaling Y profiles",
      {Real_Field(1413, "Y reference (fixe) :", "(F12.1)"), Real_Field(1414, "Present Y value :", "(F12.1)"),
       Real_Field(1415, "New Y value :", "(F12.1)")},
      true);
  kit::Register_Dialog(
      {Shift_Dialog,
       "Shift profiles",
       {Make(0, K::Group_Box, "New value"), Real_Field(1334, "Shift X :"), Real_Field(1335, "Shift Y :"),
        Make(0, K::Group_Box, "Last value"), Real_Field(1336, ""), Real_Field(1337, ""), OK(), Cancel()}});
  kit::Register_Dialog({Normalize_Dialog,
                        "Normalize Profiles (Same Monitor)",
                        {Real_Field(1345, "Average Monitor:", "(F14.2)"),
                         Real_Field(1346, "Normalization Monitor:", "(F14.2)"), OK(), Cancel()}});
  kit::Register_Dialog(
      {Focus_Dialog,
       "Focus",
       {Make(0, K::Label, "Focus 2D-plot between exact values of (x,y)"), Real_Field(1716, "Xmin ="),
        Real_Field(1717, "Xmax ="), Real_Field(1714, "Ymin"), Real_Field(1715, "Ymax"), OK(), Cancel()}});
  // Here the tick box is column 2 and the type column 3, unlike the selection dialogs, where the
  // box is column 3. Delete_Profiles uses this order.
  kit::Register_Dialog(
      {Delete_Dialog,
       "Delete profiles",
       {Make(0, K::Group_Box, "Select profiles to delete"),
        Grid(1220, {Column("File", kit::Cell_Kind::String, 200, true), Column("", kit::Cell_Kind::Check_Box, 30, false),
                    Column("Type", kit::Cell_Kind::String, 60, true),
                    Column("Scattering variable", kit::Cell_Kind::String, 100, true),
                    Column("Title", kit::Cell_Kind::String, 240, true)}),
        Make(1409, K::Push_Button, "Select all"), Make(1410, K::Push_Button, "Deselect all"), OK(), Cancel()}});
  // The first radio button of each set starts a new group. Without the second mark, "Ascending"
  // and "Descending" would belong to the sort keys, and choosing an order would clear the chosen
  // key.
  Control by_name = Make(1020, K::Radio, "Filename");
  by_name.New_Group = true;
  Control ascending = Make(1229, K::Radio, "Ascending");
  ascending.New_Group = true;
  // Temperature and custom values are editable, unlike the file and title columns, because the
  // sort takes its keys from these cells.
  kit::Grid_Column temperature = Column("Temperature", kit::Cell_Kind::Real, 90, false);
  temperature.Format = "(F10.3)";
  kit::Grid_Column custom = Column("Custom", kit::Cell_Kind::Real, 90, false);
  custom.Format = "(F10.3)";
  kit::Register_Dialog(
      {Sort_Dialog,
       "Sorting profiles",
       {Grid(1290, {Column("File", kit::Cell_Kind::String, 200, true),
                    Column("Title", kit::Cell_Kind::String, 240, true), temperature, custom}),
        Make(0, K::Group_Box, "Sorting by"), by_name, Make(1021, K::Radio, "Title"),
        Make(1022, K::Radio, "Temperature"), Make(1023, K::Radio, "Custom field"), Make(0, K::Group_Box, "Order"),
        ascending, Make(1291, K::Radio, "Descending"), Make(1320, K::Push_Button, "Apply"), OK("Return")}});
  kit::Register_Dialog(
      {Show_Dialog,
       "GRAPH SHOW",
       {Make(1032, K::Group_Box, "SHOW LOADED PROFILES"), Make(1040, K::Check_Box, "Y calc."),
        Make(1042, K::Check_Box, "Y obs. - Y calc."), Make(1044, K::Check_Box, "Reflexions"),
        Make(1739, K::Check_Box, "Background"), Make(0, K::Label, "Files Loaded"),
        Grid(1033,
             {Column("File", kit::Cell_Kind::String, 200, true), Column("Type", kit::Cell_Kind::String, 60, true),
              Column("", kit::Cell_Kind::Check_Box, 30, false), Column("Title", kit::Cell_Kind::String, 240, true)}),
        Make(1043, K::Push_Button, "Select all"), Make(1408, K::Push_Button, "Deselect all"), OK("Apply"),
        Cancel("Return")}});
  // The slider runs from 2 to 100 between the labels "0.2 files/s" and "10 files/s", so one step
  // is a tenth of a file per second. The starting position 10 in Play_Profiles is one file per
  // second, matching its interval of 1000 ms.
  Control speed = Make(1347, K::Track_Bar, "Speed");
  speed.Min = 2, speed.Max = 100;
  Control progress = Make(1221, K::Progress_Bar);
  kit::Register_Dialog(
      {Play_Dialog,
       "Playing control",
       {Make(1348, K::Push_Button, "Play"), Make(1350, K::Push_Button, "|<"), Make(1349, K::Push_Button, "Pause"),
        Make(1354, K::Push_Button, ">|"), Make(1351, K::Push_Button, "Close"), Make(0, K::Label, "0.2 files/s"), speed,
        Make(0, K::Label, "10 files/s"), Make(1353, K::Check_Box, "Auto repeat"), Make(1355, K::Check_Box, "Reverse"),
        Make(1734, K::Check_Box, "Keep"), progress, Make(0, K::Label, "Profile :"), Make(1315, K::Label, ""),
        Make(0, K::Label, "Title :"), Make(1352, K::Label, ""), Make(0, K::Label, "Temperature :"),
        Make(1735, K::Label, "")}});
  // List entries count from 1, so "User define" is 1, "Cr" 2 and "Cu" 4.
  // Set_Spectral_Line_Wavelengths treats entry 1 as the one without tabulated values, so the order
  // matters beyond the display.
  Control tube = Make(1712, K::Option_List, "Wavelength:");
  tube.Entries = {"User define", "Cr", "Fe", "Cu", "Mo", "Ag", "Co", "Ni"};
  kit::Grid_Column lines = Column("Wavelength", kit::Cell_Kind::Real, 100, false);
  lines.Format = "(f8.5)";
  Control line_grid = Grid(1713, {lines});
  line_grid.Rows = 4;
  kit::Register_Dialog({Spectral_Lines_Dialog, "Wavelengths for Spectral Lines", {tube, line_grid, OK(), Cancel()}});
}

// "Cancelled" is a marker and not an error: the user closed the dialog on purpose and gets no box.
// The spelling must match the text set by the operations, or every cancel would bring up an error.
void Report(bool failed, const std::string& message) {
  if (failed && message != "Cancelled" && !message.empty()) qm::Show_Error_Box(message);
}

}  // namespace

// With typed numbers the offsets are applied before this returns; in mouse mode the profiles are
// unchanged and the caller uses the selection. Any pair of numbers is accepted, so the
// transformation never keeps the dialog open.
bool Offset_Align_Profiles(bool& mouse_mode, std::vector<int>& selected, std::string& message) {
  return Run_Selection_Dialog(Offset_Table, mouse_mode, selected, message,
                              [](const std::array<float, 3>& v, const std::vector<int>& chosen, std::string&) {
                                Plotter_State& s = State();
                                for (int j = 1; j <= s.nperfiles; ++j)
                                  if (chosen[j - 1] == 1) Offset_Profile(s.PAT[j], s.Prf_Profiles[j], v[0], v[1]);
                                return true;
                              });
}

// Typed scaling can be refused by Apply_Scaling, which shows its own box, so the message is left
// untouched and the dialog stays for corrected numbers.
bool Scale_Profiles_X(bool& mouse_mode, std::vector<int>& selected, std::string& message) {
  return Run_Selection_Dialog(Scale_X_Table, mouse_mode, selected, message,
                              [](const std::array<float, 3>& v, const std::vector<int>& chosen, std::string&) {
                                return Apply_Scaling(true, v, chosen);
                              });
}

bool Scale_Profiles_Y(bool& mouse_mode, std::vector<int>& selected, std::string& message) {
  return Run_Selection_Dialog(Scale_Y_Table, mouse_mode, selected, message,
                              [](const std::array<float, 3>& v, const std::vector<int>& chosen, std::string&) {
                                return Apply_Scaling(false, v, chosen);
                              });
}

void Shift_Profiles(bool& failed, std::string& message) {
  Plotter_State& s = State();
  failed = true;
  // Checked before the dialog opens, so the user types nothing in vain. The text goes back in the
  // message and the registered command shows it.
  if (s.Prf_Loaded) {
    message = "Profile PRF in memory. Operation not permitted";
    return;
  }
  kit::WDialogLoad(Shift_Dialog);
  // The last shift fills both the editable fields and the read-only pair below them, so it remains
  // visible for comparison while a new one is typed.
  kit::WDialogPutReal(1334, s.Last_Shift_X, "(F12.4)");
  kit::WDialogPutReal(1336, s.Last_Shift_X, "(F12.4)");
  kit::WDialogPutReal(1335, s.Last_Shift_Y, "(F12.4)");
  kit::WDialogPutReal(1337, s.Last_Shift_Y, "(F12.4)");
  kit::WDialogFieldState(1336, kit::Read_Only);
  kit::WDialogFieldState(1337, kit::Read_Only);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  // A modal dialog returns from its display call only once it is closed, so no event loop is
  // needed. The exit button tells how it ended, and anything other than OK counts as a cancel.
  const bool ok = kit::Dialog_Info(kit::Exit_Button) == kit::Id_OK;
  kit::WDialogSelect(Shift_Dialog);
  float sx = 0.0f, sy = 0.0f;
  // The numbers must be read before the unload, which discards the fields. The profiles are
  // changed only after the dialog has gone.
  if (ok) kit::WDialogGetReal(1334, sx), kit::WDialogGetReal(1335, sy);
  kit::WDialogUnload(Shift_Dialog);
  if (!ok) {
    message = "Cancelled";
    return;
  }
  Shift_Profiles_Staircase(sx, sy);
  failed = false;
}

void Normalize_Profiles_Monitor(bool& failed, std::string& message) {
  failed = true;
  // An empty text means that normalization is possible. Otherwise the reason is returned as the
  // message, with the failed flag already set, and no dialog appears.
  message = Normalization_Refusal();
  if (!message.empty()) return;
  const float fallback = Default_Normalization_Monitor();
  kit::WDialogLoad(Normalize_Dialog);
  // The average monitor is shown read-only and also offered as the normalization value, so
  // pressing OK at once normalizes to that average. Only field 1346 is read back.
  kit::WDialogPutReal(1345, fallback, "(F14.2)");
  kit::WDialogPutReal(1346, fallback, "(F14.2)");
  kit::WDialogFieldState(1345, kit::Read_Only);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  const bool ok = kit::Dialog_Info(kit::Exit_Button) == kit::Id_OK;
  kit::WDialogSelect(Normalize_Dialog);
  float typed = 0.0f;
  if (ok) kit::WDialogGetReal(1346, typed);
  kit::WDialogUnload(Normalize_Dialog);
  if (!ok) {
    message = "Cancelled";
    return;
  }
  Normalize_Profiles_To(typed);
  failed = false;
}

void Focus_Profile(bool& failed, std::string& message) {
  Plotter_State& s = State();
  failed = true;
  kit::WDialogLoad(Focus_Dialog);
  kit::WDialogPutReal(1716, s.X_Plot_Min, "(F12.4)");
  kit::WDialogPutReal(1717, s.X_Plot_Max, "(F12.4)");
  // The intensities shown and typed are counts, also over a logarithmic plot.
  float y_low = 0.0f, y_high = 0.0f;
  // The limits go through a conversion instead of being taken straight from the state, where they
  // may be in logarithmic units.
  Plot_Y_Range_Counts(y_low, y_high);
  kit::WDialogPutReal(1714, y_low, "(F12.4)");
  kit::WDialogPutReal(1715, y_high, "(F12.4)");
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (;;) {
    kit::Win_Message m;
    const int type = Wait_Dialog_Event(Focus_Dialog, m);
    if (type == kit::Close_Request || (type == kit::Push_Button && m.Command_Value == kit::Id_Cancel)) {
      message = "Cancelled";
      break;
    }
    if (type != kit::Push_Button || m.Command_Value != kit::Id_OK) continue;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    kit::WDialogGetReal(1716, x1);
    kit::WDialogGetReal(1717, x2);
    kit::WDialogGetReal(1714, y1);
    kit::WDialogGetReal(1715, y2);
    // The window is checked as a whole before anything is stored. A refused one shows the reason
    // and keeps the dialog open with the typed numbers, and the plot limits stay unchanged.
    const std::string refusal = Focus_Window_Refusal(x1, x2, y1, y2);
    if (!refusal.empty()) {
      qm::Show_Error_Box(refusal);
      continue;
    }
    s.X_Plot_Min = x1, s.X_Plot_Max = x2, s.Y_Plot_Min = y1, s.Y_Plot_Max = y2;
    // Must change together with the limits: the four numbers just stored are counts, and a flag
    // left on would have them taken as logarithms.
    s.Y_Plot_Log_Units = false;  // the counts typed
    failed = false;
    message.clear();
    break;
  }
  kit::WDialogUnload(Focus_Dialog);
}

void Delete_Profiles() {
  Plotter_State& s = State();
  const int n = s.nperfiles;
  if (n < 1) return;
  kit::WDialogLoad(Delete_Dialog);
  kit::WGridRows(1220, n);
  for (int j = 1; j <= n; ++j) {
    const std::size_t k = j;
    kit::WGridLabelRow(1220, j, Row_Label(j));
    kit::WGridPutCellString(1220, 1, j, s.Prf_Profiles[k].file_name);
    kit::WGridPutCellCheckBox(1220, 2, j, 0);
    kit::WGridPutCellString(1220, 3, j, s.Prf_Profiles[k].kind);
    kit::WGridPutCellString(1220, 4, j, s.PAT[k].scat_var);
    kit::WGridPutCellString(1220, 5, j, s.PAT[k].title);
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (;;) {
    kit::Win_Message m;
    const int type = Wait_Dialog_Event(Delete_Dialog, m);
    if (type == kit::Close_Request || (type == kit::Push_Button && m.Command_Value == kit::Id_Cancel)) break;
    if (type != kit::Push_Button) continue;
    if (m.Command_Value == 1409 || m.Command_Value == 1410) {
      for (int j = 1; j <= n; ++j) kit::WGridPutCellCheckBox(1220, 2, j, m.Command_Value == 1409 ? 1 : 0);
      continue;
    }
    if (m.Command_Value != kit::Id_OK) continue;
    quellix::Slot_Vector<int> ticked(n, 0);
    int count = 0;
    for (int j = 1; j <= n; ++j) {
      kit::WGridGetCellCheckBox(1220, 2, j, ticked[j]);
      count += ticked[j] != 0;
    }
    // OK with nothing ticked simply closes the dialog, without a question or a message.
    if (count == 0) break;
    kit::WMessageBox(kit::Yes_No, kit::Question_Icon, 2, Delete_Confirmation_Text(ticked), "Warning");
    // Only answer 1, the Yes button, goes on. After any other answer the dialog stays with its
    // ticks, so the choice can still be corrected.
    if (kit::Dialog_Info(kit::Exit_Button) != 1) continue;
    // A false result leads to clearing the loaded profiles and setting the menus to their state
    // without profiles. In both cases the loop must end here, as n and the grid rows describe the
    // list before the deletion.
    if (!Delete_Profile_Slots(ticked)) {
      Clear_Loaded_Profiles();
      Set_Menu_State_None();
    }
    break;
  }
  kit::WDialogUnload(Delete_Dialog);
}

void Sort_Profiles() {
  Plotter_State& s = State();
  const int n = s.nperfiles;
  if (n < 1) return;
  kit::WDialogLoad(Sort_Dialog);
  // Sorting by file name or title is disabled, which leaves temperature and the custom field.
  // Temperature, ascending is the starting choice.
  kit::WDialogFieldState(1020, kit::Disabled);
  kit::WDialogFieldState(1021, kit::Disabled);
  kit::WDialogPutRadioButton(1022);
  kit::WDialogPutRadioButton(1229);
  // Used at the opening and again after each sort, as the rows must follow the new slot order. The
  // custom column is renumbered 1 to n each time, so custom keys typed for one sort are gone
  // afterwards.
  auto fill = [&] {
    kit::WGridRows(1290, n);
    for (int j = 1; j <= n; ++j) {
      const std::size_t k = j;
      kit::WGridLabelRow(1290, j, Row_Label(j));
      kit::WGridPutCellString(1290, 1, j, s.Prf_Profiles[k].file_name);
      kit::WGridPutCellString(1290, 2, j, s.PAT[k].title);
      kit::WGridPutCellReal(1290, 3, j, s.PAT[k].t_sample, "(F10.3)");
      kit::WGridPutCellReal(1290, 4, j, j, "(F10.3)");
    }
  };
  fill();
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (;;) {
    kit::Win_Message m;
    const int type = Wait_Dialog_Event(Sort_Dialog, m);
    // OK carries the caption "Return" here and only closes the dialog. Sorting is done by "Apply",
    // 1320, which can be pressed repeatedly with different keys.
    if (type == kit::Close_Request || (type == kit::Push_Button && m.Command_Value == kit::Id_OK)) break;
    if (type != kit::Push_Button || m.Command_Value != 1320) continue;
    int by = 0, order = 0;
    // A group is read through its first button and gives a position counted from 1: for the key, 3
    // is temperature and 4 the custom field; for the order, 1 is ascending and 2 descending.
    kit::WDialogGetRadioButton(1020, by);
    kit::WDialogGetRadioButton(1229, order);
    quellix::Slot_Vector<float> keys(n, 0.0f);
    // Keys are read from the cells and not from the patterns, so an edited temperature counts.
    // With custom keys 3, 1, 2 and ascending order, the profile in row 2 comes first, then row 3,
    // then row 1.
    for (int j = 1; j <= n; ++j) kit::WGridGetCellReal(1290, by == 4 ? 4 : 3, j, keys[j]);
    Sort_Loaded_Profiles(order == 2 ? 2 : 1, keys);
    fill();
    Redraw_Plot();
  }
  kit::WDialogUnload(Sort_Dialog);
}

void ShowProfile_Config() {
  Plotter_State& s = State();
  const int n = s.nperfiles;
  if (n < 1) return;
  kit::WDialogLoad(Show_Dialog);
  const std::array<int, 4> boxes{1040, 1042, 1044, 1739};
  // The curve boxes start disabled with a "none" caption and are enabled only when an active PRF
  // profile exists. The index is checked against 1 to n before it is used to fetch the file name.
  kit::WDialogPutString(1032, "File PRF loaded : <<< none >>> ");
  kit::WDialogFieldState(1032, kit::Disabled);
  for (int b : boxes) kit::WDialogFieldState(b, kit::Disabled);
  const bool prf = s.Prf_Loaded && s.ProfilePRFactive >= 1 && s.ProfilePRFactive <= n;
  if (prf) {
    kit::WDialogPutString(
        1032, "File PRF loaded : " +
                  std::string(quellix::strings::Trim_Right(s.Prf_Profiles[s.ProfilePRFactive].file_name)) + " ");
    kit::WDialogFieldState(1032, kit::Enabled);
    // The order must match that of boxes, and also the order in which the states are read back on
    // "Apply".
    const std::array<bool, 4> on{s.Show_Ycalc, s.Show_Difference, s.Show_Reflections, s.Show_Background};
    for (std::size_t k = 0; k < 4; ++k) {
      kit::WDialogFieldState(boxes[k], kit::Enabled);
      kit::WDialogPutCheckBox(boxes[k], on[k] ? 1 : 0);
    }
  }
  kit::WGridRows(1033, n);
  for (int j = 1; j <= n; ++j) {
    const std::size_t k = j;
    kit::WGridLabelRow(1033, j, Row_Label(j));
    kit::WGridPutCellString(1033, 1, j, s.Prf_Profiles[k].file_name);
    kit::WGridPutCellString(1033, 2, j, s.Prf_Profiles[k].kind);
    kit::WGridPutCellCheckBox(1033, 3, j, s.Profile_Shown[k] ? 1 : 0);
    kit::WGridPutCellString(1033, 4, j, s.PAT[k].title);
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (;;) {
    kit::Win_Message m;
    const int type = Wait_Dialog_Event(Show_Dialog, m);
    if (type == kit::Close_Request || (type == kit::Push_Button && m.Command_Value == kit::Id_Cancel)) break;
    if (type != kit::Push_Button) continue;
    if (m.Command_Value == 1043 || m.Command_Value == 1408) {
      // These buttons change the shown flags at once as well as the boxes, but do not redraw. The
      // plot follows with "Apply", or with the redraw that the menu command makes after the dialog
      // closes.
      const int state = m.Command_Value == 1043 ? 1 : 0;
      for (int j = 1; j <= n; ++j) {
        kit::WGridPutCellCheckBox(1033, 3, j, state);
        s.Profile_Shown[j] = static_cast<char>(state);
      }
      continue;
    }
    if (m.Command_Value != kit::Id_OK) continue;
    // Without an active PRF profile the four boxes were never filled, so reading them would
    // overwrite the stored choices with meaningless states.
    if (prf) {
      std::array<int, 4> state{};
      for (std::size_t k = 0; k < 4; ++k) kit::WDialogGetCheckBox(boxes[k], state[k]);
      s.Show_Ycalc = state[0] != 0, s.Show_Difference = state[1] != 0;
      s.Show_Reflections = state[2] != 0, s.Show_Background = state[3] != 0;
    }
    for (int j = 1; j <= n; ++j) {
      int box = 0;
      kit::WGridGetCellCheckBox(1033, 3, j, box);
      s.Profile_Shown[j] = static_cast<char>(box != 0);
    }
    // "Apply" redraws and keeps the dialog open, so several combinations can be tried. Only
    // "Return" or the close request ends the loop.
    Redraw_Plot();
  }
  kit::WDialogUnload(Show_Dialog);
}

void Play_Profiles() {
  Plotter_State& s = State();
  const int n = s.nperfiles;
  if (n < 1) return;
  // Playing works on the shared state itself: it hides all profiles but the current one and
  // changes the styles. These copies are put back at the end, so nothing may return from the
  // function between here and there.
  const auto saved_shown = s.Profile_Shown;
  const auto saved_styles = s.Default_Profile_Styles;
  // Every style becomes a copy of the first, so the profiles look alike while they replace each
  // other on the plot.
  for (int k = 2; k <= Profile_Style_Count; ++k) s.Default_Profile_Styles[k] = s.Default_Profile_Styles[1];
  kit::WDialogLoad(Play_Dialog);
  kit::WDialogRangeProgressBar(1221, 1, n);
  kit::WDialogPutTrackbar(1347, 10);
  // Has to agree with the slider position set just above, since the interval is worked out from
  // the slider only when it moves.
  int interval = 1000;
  Play_State play;
  // The boxes are copied into the play state only when one changes, so these starting ticks must
  // agree with the initial values of Play_State.
  kit::WDialogPutCheckBox(1353, 1);
  kit::WDialogPutCheckBox(1355, 0);
  kit::WDialogPutCheckBox(1734, 0);
  const bool reporting = kit::Event_Is_Enabled(kit::Field_Changed);
  const bool timing = kit::Event_Is_Enabled(kit::Timer_Expired);
  kit::Event_Enable(kit::Field_Changed, true);
  kit::Event_Enable(kit::Timer_Expired, true);
  for (int k = 1; k <= n; ++k) s.Profile_Shown[k] = k == 1;
  bool first_display = true;
  // Brings the dialog and the plot to play.current. It has to run after each step or rewind, which
  // only change the play state and the shown flags.
  auto show = [&] {
    const std::size_t c = play.current;
    kit::WDialogSelect(Play_Dialog);
    kit::WDialogPutProgressBar(1221, play.current);
    kit::WDialogPutString(1315, s.Prf_Profiles[c].file_name);
    kit::WDialogPutString(1352, s.PAT[c].title);
    if (s.PAT[c].t_sample > 0.0001f)
      kit::WDialogPutString(1735, Play_Temperature_Text(s.PAT[c].t_sample, first_display));
    first_display = false;
    Redraw_Plot();
  };
  auto buttons = [](bool playing) {
    // The dialog is selected first because the field calls act on the current one. "Play" and the
    // single step forward are disabled during playing, while "Pause" and "|<" stay available.
    kit::WDialogSelect(Play_Dialog);
    kit::WDialogFieldState(1348, playing ? kit::Disabled : kit::Enabled);
    kit::WDialogFieldState(1354, playing ? kit::Disabled : kit::Enabled);
  };
  constexpr int Play_Timer = 147;
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  show();
  for (;;) {
    int type = 0;
    kit::Win_Message m;
    kit::Event_Wait(type, m);
    if (type == kit::Expose) {
      Restore_Plot_Bitmap();
      continue;
    }
    // This loop waits for events itself, since a timer event need not carry the dialog's window id
    // and Wait_Dialog_Event would then drop it. The timer number tells it from other timers.
    const bool tick = type == kit::Timer_Expired && m.Command_Value == Play_Timer;
    if (!tick && m.Window_Id != Play_Dialog) continue;
    kit::WDialogSelect(Play_Dialog);
    if (type == kit::Close_Request ||
        (type == kit::Push_Button && (m.Command_Value == 1351 || m.Command_Value == kit::Id_Cancel)))
      break;
    if (tick || (type == kit::Push_Button && m.Command_Value == 1354)) {
      // A tick may already be queued when "Pause" stops the timer. It is dropped here, or the
      // display would move on once more after the pause.
      if (tick && !play.playing) continue;
      // The tick flag separates the timer's step from one made with ">|". A timer step may end the
      // playing, in which case the timer is stopped and the buttons are enabled again before the
      // last display.
      Play_Advance(play, n, tick);
      if (tick && !play.playing) {
        kit::Timer_Stop(Play_Timer);
        buttons(false);
      }
      show();
      continue;
    }
    if (type == kit::Push_Button) {
      // The test of the playing state prevents a second start of the timer from a press that was
      // queued before the button was disabled.
      if (m.Command_Value == 1348 && !play.playing) {
        play.playing = true;
        kit::Timer_Start(interval, Play_Timer);
        buttons(true);
      } else if (m.Command_Value == 1349) {
        play.playing = false;
        kit::Timer_Stop(Play_Timer);
        buttons(false);
      } else if (m.Command_Value == 1350) {
        play.playing = false;
        kit::Timer_Stop(Play_Timer);
        buttons(false);
        Play_Rewind(play);
        show();
      }
      continue;
    }
    if (type != kit::Field_Changed) continue;
    if (m.Command_Value == 1347 && m.Value2 == 1347) {
      int position = 10;
      kit::WDialogGetTrackbar(1347, position);
      interval = Play_Interval_Ms(position);
      // A running timer keeps its old period, so it is started again under the same number. When
      // paused, the new interval just waits for the next "Play".
      if (play.playing) kit::Timer_Start(interval, Play_Timer);
    } else if (m.Value2 == m.Command_Value &&
               (m.Command_Value == 1353 || m.Command_Value == 1355 || m.Command_Value == 1734)) {
      int box = 0;
      kit::WDialogGetCheckBox(m.Command_Value, box);
      if (m.Command_Value == 1353) play.auto_repeat = box != 0;
      if (m.Command_Value == 1355) play.reverse = box != 0;
      if (m.Command_Value == 1734) play.keep = box != 0;
    }
  }
  // All ways out of the loop come here. The timer is stopped before its events are set back, then
  // the flags and styles are restored, and the redraw comes last so that it shows the user's own
  // selection again.
  kit::Timer_Stop(Play_Timer);
  kit::Event_Enable(kit::Field_Changed, reporting);
  kit::Event_Enable(kit::Timer_Expired, timing);
  kit::WDialogUnload(Play_Dialog);
  s.Profile_Shown = saved_shown;
  s.Default_Profile_Styles = saved_styles;
  Redraw_Plot();
}

void Set_Spectral_Line_Wavelengths() {
  Plotter_State& s = State();
  if (s.nperfiles < 1) {
    qm::Show_Error_Box("No profile loaded: the wavelengths belong to the first profile");
    return;
  }
  // A reference into the list of patterns, held while the dialog is open: accepted wavelengths go
  // straight into profile 1 and no other profile is handed over.
  Diffraction_Pattern& first = s.PAT[1];
  kit::WDialogLoad(Spectral_Lines_Dialog);
  kit::WGridRows(1713, 4);
  const std::array<const char*, 4> rows{"K-alpha1", "K-alpha2", "K-beta", "L-alpha1 (W)"};
  for (int r = 1; r <= 4; ++r) kit::WGridLabelRow(1713, r, rows[r - 1]);
  // Fills the grid for a list entry. Entry 1 or less clears the three lines for typing, while any
  // other entry writes its tabulated values over what was typed. Row 4 is the same for all entries
  // and read-only.
  auto put = [](int entry) {
    if (entry <= 1) {
      for (int r = 1; r <= 3; ++r) kit::WGridClearCell(1713, 1, r);
    } else {
      const std::array<float, 3> v = Spectral_Line_Values(entry);
      for (int r = 1; r <= 3; ++r) kit::WGridPutCellReal(1713, 1, r, v[r - 1], "(f8.5)");
    }
    kit::WGridPutCellReal(1713, 1, 4, Tungsten_L_Alpha1, "(f8.5)");
    kit::WGridStateCell(1713, 1, 4, kit::Read_Only);
  };
  // The list opens on the entry found for the first stored wavelength, and the grid is filled from
  // that entry rather than from the stored numbers.
  const int entry = Spectral_Line_Entry(first.wave[0]);
  kit::WDialogPutOption(1712, entry);
  put(entry);
  const bool reporting = kit::Event_Is_Enabled(kit::Field_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (;;) {
    kit::Win_Message m;
    const int type = Wait_Dialog_Event(Spectral_Lines_Dialog, m);
    if (type == kit::Close_Request || (type == kit::Push_Button && m.Command_Value == kit::Id_Cancel)) break;
    // A change of the list itself, not the focus leaving it.
    if (type == kit::Field_Changed && m.Command_Value == 1712 && m.Value2 == 1712) {
      int chosen = 1;
      kit::WDialogGetMenu(1712, chosen);
      put(chosen);
      continue;
    }
    if (type != kit::Push_Button || m.Command_Value != kit::Id_OK) continue;
    // An empty cell is not the same as a typed 0: its value stays 0 but present is false. With
    // just the first two rows filled, present is {true, true, false}. Row 4 is not read back.
    std::array<float, 3> values{};
    std::array<bool, 3> present{};
    bool undefined = false;
    for (int r = 1; r <= 3; ++r) {
      const std::size_t k = r - 1;
      present[k] = kit::Grid_Cell_Has_Value(1713, 1, r);
      if (!present[k]) continue;
      // Reads the error state and drops it, so that the test after the cell is read concerns this
      // cell and not an earlier field.
      kit::Field_Error();
      kit::WGridGetCellReal(1713, 1, r, values[k]);
      undefined = undefined || kit::Field_Error() != 0;
    }
    // An empty text means the lines were accepted and closes the dialog. Otherwise the reason is
    // shown and the typed values stay for correction.
    const std::string refusal = Store_Spectral_Lines(first, values, present, undefined);
    if (refusal.empty()) break;
    qm::Show_Error_Box(refusal);
  }
  kit::Event_Enable(kit::Field_Changed, reporting);
  kit::WDialogUnload(Spectral_Lines_Dialog);
}

void Register_Profile_List_Dialogs() {
  Register_Dialogs();
  // The offset, scaling and wavelength operations are handed over as functions, as their callers
  // need the returned mode and selection or follow up themselves. The others are bound below to
  // menu commands together with their redraw.
  Root_Operations& ops = Root_Ops();
  ops.offset_align_profiles = Offset_Align_Profiles;
  ops.scale_profiles_x = Scale_Profiles_X;
  ops.scale_profiles_y = Scale_Profiles_Y;
  ops.set_spectral_line_wavelengths = Set_Spectral_Line_Wavelengths;
  // Wraps an operation with a failed flag and message into a plain command: errors are reported,
  // and the plot is renewed only after success. The returned function keeps copies of its two
  // arguments, so it stays valid after this registration ends.
  auto with_report = [](void (*operation)(bool&, std::string&), bool remake) {
    return [operation, remake] {
      bool failed = false;
      std::string message;
      operation(failed, message);
      Report(failed, message);
      if (failed) return;
      if (remake) Plot_ReMake();
      else Redraw_Plot();
    };
  };
  Register_Root_Command(cmd::Shift_Profiles, with_report(Shift_Profiles, true));
  Register_Root_Command(cmd::Normalize_Monitor, with_report(Normalize_Profiles_Monitor, true));
  Register_Root_Command(cmd::Focus_Profile, with_report(Focus_Profile, false));
  // Delete and sort return no result, so the plot is remade after every call, even when the dialog
  // was cancelled.
  Register_Root_Command(cmd::Delete_Profiles, [] {
    Delete_Profiles();
    Plot_ReMake();
  });
  Register_Root_Command(cmd::Sort_Profiles, [] {
    Sort_Profiles();
    Plot_ReMake();
  });
  Register_Root_Command(cmd::Show_Profiles, [] {
    ShowProfile_Config();
    Redraw_Plot();
  });
  // No redraw is added, because Play_Profiles makes its own after restoring the state.
  Register_Root_Command(cmd::Playing, [] { Play_Profiles(); });
}

}  // namespace vistrell
