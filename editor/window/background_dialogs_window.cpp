/*
 * Runs the dialogs for a pattern's background type and for its excluded regions. Both are
 * registered once as resources, and each edit function then loads its dialog, fills it from the
 * model and waits for events in a loop. The window holds the current input, so the controls are
 * read afresh at each field change and at OK. The rules and the storing are left to the functions
 * of background_dialogs.h; a refused store shows an error and keeps the dialog open. Kit calls
 * name a field but no dialog, so the right dialog must be selected before they run.
 */
#include "window/background_dialogs_window.h"

#include <string>

#include "background_dialogs.h"
#include "choosers.h"
#include "dialogs.h"
#include "editor.h"
#include "editor_state.h"
#include "events.h"
#include "grids.h"
#include "kit_types.h"
#include "dialog_fields.h"
#include "model/pcr_model.h"
#include "windows.h"
#include "window/dialog_tables.h"

namespace tarnvale::editor::window {

namespace {

constexpr int Bkpos_Field = 1180, Window_Spinner = 1112, File_Field = 1178, Browse = 1105, Count_Spinner = 1181,
              Region_Grid = 1182;

// The background file name keeps its last text between openings.
std::string Background_Name;

void Background_States(const Background_Controls& c) {
  kit::WDialogFieldState(Window_Spinner, c.Window_Enabled ? kit::Enabled : kit::Disabled);
  kit::WDialogFieldState(File_Field, c.File_Enabled ? kit::Enabled : kit::Disabled);
  kit::WDialogFieldState(Browse, c.File_Enabled ? kit::Enabled : kit::Disabled);
}

// Takes a snapshot of the controls for Background_Rules or Store_Background_Type. It does not set
// the enabled flags, so the rules must run before Background_States uses the result.
Background_Controls Get_Background() {
  Background_Controls c;
  kit::WDialogSelect(Background_Dialog);
  kit::WDialogGetRadioButton(Background_Radios[0], c.Item);
  kit::WDialogGetString(Bkpos_Field, c.Bkpos);
  double window = 0;
  kit::WDialogGetReal(Window_Spinner, window);
  kit::Field_Error();
  // The spinner delivers a number, but the controls structure carries text; the value therefore
  // keeps only the digits Window_Format writes.
  c.Window = Field_Real_Text(window, Window_Format);
  kit::WDialogGetString(File_Field, c.File);
  return c;
}

Excluded_Controls Get_Excluded() {
  Excluded_Controls c;
  kit::WDialogSelect(Excluded_Dialog);
  kit::WDialogGetInteger(Count_Spinner, c.Count);
  kit::Field_Error();
  // The spinner can already be ahead of the grid, which is resized only afterwards by Put_Regions.
  // With a count of 5 and 3 grid rows, Count is 5 but Low and High get 3 entries each.
  const int rows = std::min(c.Count, kit::Grid_Rows(Region_Grid));
  for (int r = 1; r <= rows; ++r) {
    std::string low, high;
    // An empty cell still adds an empty string, so entry r - 1 of both lists belongs to grid row
    // r.
    if (kit::Grid_Cell_Has_Value(Region_Grid, 1, r)) kit::WGridGetCellString(Region_Grid, 1, r, low);
    if (kit::Grid_Cell_Has_Value(Region_Grid, 2, r)) kit::WGridGetCellString(Region_Grid, 2, r, high);
    c.Low.push_back(low);
    c.High.push_back(high);
  }
  return c;
}

// A disabled grid keeps its old rows and labels. Otherwise Labels must hold at least Count
// entries, counted from 0 while grid rows count from 1.
void Put_Regions(const Excluded_Controls& c) {
  kit::WDialogFieldState(Region_Grid, c.Grid_Enabled ? kit::Enabled : kit::Disabled);
  if (!c.Grid_Enabled) return;
  kit::WGridRows(Region_Grid, c.Count);
  for (int r = 1; r <= c.Count; ++r) kit::WGridLabelRow(Region_Grid, r, c.Labels[r - 1]);
}

}  // namespace

void Register_Background_Dialogs() {
  kit::Dialog_Resource b;
  b.Id = Background_Dialog;
  b.Caption = "Background Information";
  // Built by hand because this spinner needs its own range, step and number format.
  kit::Control window = Make_Control(Window_Spinner, kit::Control_Kind::Real_Spinner);
  window.Min = 0;
  window.Max = 100000;
  window.Step = 0.5;
  window.Format = Window_Format;
  b.Controls = {Group_Control("Background Mode"),
                Radio_Control(1067, " 6-Coefficients polynomial function"),
                Radio_Control(1070, "12-Coefficients polynomial function"),
                Radio_Control(1071, "Debye-like (12-coeff.)+ polynomial functions (6-coefficients)"),
                Radio_Control(1072, "12-Coefficients Fourier-cosine series"),
                Radio_Control(1073, "Fourier Filtering"),
                Radio_Control(1074, "Background File transformed by 4-coefficients expression"),
                Radio_Control(1075, "Linear Interpolation between a set background points with refinable heights"),
                Radio_Control(1076, "Interpolation by cubic splines"),
                Radio_Control(1077, "Chebychev Polynomial (24 coefficients)"),
                Label_Control(0, "Origin of the polynomial:"),
                Real_Control(Bkpos_Field, Bkpos_Format),
                Label_Control(0, "Number of points taken for Fourier Filter:"),
                window,
                String_Control(File_Field),
                Button_Control(Browse, "Browse..."),
                Button_Control(kit::Id_OK, "OK"),
                Button_Control(kit::Id_Cancel, "Cancel")};
  kit::Register_Dialog(b);

  kit::Dialog_Resource e;
  e.Id = Excluded_Dialog;
  e.Caption = "Pattern_Exclude Regions";
  e.Controls = {Label_Control(0, "Number of excluded Regions:"), Spinner_Control(Count_Spinner, 0, Max_Dialog_Regions),
                Grid_Control(Region_Grid,
                             {Grid_Column_Of("Low bound", kit::Cell_Kind::Real, Bound_Format),
                              Grid_Column_Of("High bound", kit::Cell_Kind::Real, Bound_Format)},
                             0),
                Button_Control(kit::Id_OK, "OK"), Button_Control(kit::Id_Cancel, "Cancel")};
  kit::Register_Dialog(e);
}

// Returns after a successful OK, Cancel or a close request; only OK stores the controls in the
// model. A name picked with Browse is remembered even if the dialog is then cancelled.
void Edit_Background_Type(int& pattern) {
  // Taken before loading, which changes the current dialog, so that the caller's dialog can be
  // selected again at the end.
  const int parent = kit::Dialog_Current();
  kit::WDialogLoad(Background_Dialog);
  kit::WDialogRangeReal(Window_Spinner, 0, 100000);
  kit::WDialogSpinnerStep(Window_Spinner, 0.5, 5.0);
  const Background_Controls c = Fill_Background_Type(pattern);
  kit::WDialogPutString(Bkpos_Field, c.Bkpos);
  // Item counts from 1 and the id table from 0, so item 3 selects Background_Radios[2]. Item 0
  // means there is no button to set.
  if (c.Item >= 1) kit::WDialogPutRadioButton(Background_Radios[c.Item - 1]);
  if (c.Window_Enabled) kit::WDialogPutReal(Window_Spinner, PCR_Patterns[pattern].Fourier_Filter_Window);
  // This text comes from the previous opening, whichever pattern that was for, and not from the
  // model.
  kit::WDialogPutString(File_Field, Background_Name);
  Background_States(c);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // Field_Changed events drive the greying of fields here. The earlier setting is saved so that
  // the caller gets it back on leaving.
  const bool events_were_on = kit::Event_Is_Enabled(kit::Field_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m, Background_Dialog);
    // Another dialog may have become current during the wait, and the field calls below act on the
    // selected one.
    kit::WDialogSelect(Background_Dialog);
    if (kind == kit::Field_Changed) {
      Background_Controls now = Get_Background();
      Background_Rules(now);
      Background_States(now);
    } else if (kind == kit::Push_Button) {
      if (m.Command_Value == Browse) {
        std::string name;
        kit::WSelectFile("Name of Background Data File|*.bac|", 0, name, "Tarnvale Input Files");
        // Only exit button 1 takes the chosen file. Leaving the chooser any other way empties the
        // remembered name, and the field with it.
        Background_Name = kit::Dialog_Info(kit::Exit_Button) == 1 ? Background_File_Name(name) : std::string();
        kit::WDialogSelect(Background_Dialog);
        kit::WDialogPutString(File_Field, Background_Name);
      } else if (m.Command_Value == kit::Id_Help) {
        kit::WHelpFile(Editor.Help_Dir + "dialog_patbackground.htm");
      } else if (m.Command_Value == kit::Id_OK) {
        // The model is marked as changed only once the store has succeeded; after a failure the
        // loop goes on with the user's input still in place.
        if (Store_Background_Type(pattern, Get_Background())) {
          Mark_Model_Changed();
          break;
        }
        Show_Error("Input values are incorrect");
      } else if (m.Command_Value == kit::Id_Cancel) {
        break;
      }
    } else if (kind == kit::Close_Request) {
      break;
    }
  }
  // Each way out of the loop passes through here, so the event setting and the parent dialog are
  // restored after Cancel as well.
  kit::Event_Enable(kit::Field_Changed, events_were_on);
  kit::WDialogUnload(Background_Dialog);
  if (parent > 0) kit::WDialogSelect(parent);
}

// Same course as the background dialog, with a grid whose row count follows the spinner.
void Edit_Excluded_Regions(int& pattern) {
  const int parent = kit::Dialog_Current();
  kit::WDialogLoad(Excluded_Dialog);
  kit::WDialogColour(Count_Spinner, 65535, -1);
  kit::WDialogRangeInteger(Count_Spinner, 0, Max_Dialog_Regions);
  const Excluded_Controls c = Fill_Excluded_Regions(pattern);
  kit::WDialogPutInteger(Count_Spinner, c.Count);
  Put_Regions(c);
  // Put_Regions must come first, since it creates the rows these bounds go into. It leaves a
  // disabled grid unsized, so nothing is written then.
  for (int r = 1; r <= c.Count && c.Grid_Enabled; ++r) {
    kit::WGridPutCellString(Region_Grid, 1, r, c.Low[r - 1]);
    kit::WGridPutCellString(Region_Grid, 2, r, c.High[r - 1]);
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  const bool events_were_on = kit::Event_Is_Enabled(kit::Field_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  // Last count the grid was laid out for. Going from 2 to 3 regions rebuilds the rows, while a
  // change that leaves the count at 3 does not touch the grid.
  int shown = c.Count;
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m, Excluded_Dialog);
    kit::WDialogSelect(Excluded_Dialog);
    if (kind == kit::Field_Changed) {
      Excluded_Controls now = Get_Excluded();
      if (now.Count != shown) {
        shown = now.Count;
        // Get_Excluded sets neither the labels nor the enabled flag, and Put_Regions needs both,
        // so the rules have to run in between.
        Excluded_Rules(now);
        Put_Regions(now);
      }
    } else if (kind == kit::Push_Button) {
      if (m.Command_Value == kit::Id_Help) {
        kit::WHelpFile(Editor.Help_Dir + "dialog_patexcludereg.htm");
      } else if (m.Command_Value == kit::Id_OK) {
        std::string message;
        if (Store_Excluded_Regions(pattern, Get_Excluded(), message)) {
          Mark_Model_Changed();
          break;
        }
        Show_Error(message);
      } else if (m.Command_Value == kit::Id_Cancel) {
        break;
      }
    } else if (kind == kit::Close_Request) {
      break;
    }
  }
  kit::Event_Enable(kit::Field_Changed, events_were_on);
  kit::WDialogUnload(Excluded_Dialog);
  if (parent > 0) kit::WDialogSelect(parent);
}

}  // namespace tarnvale::editor::window
