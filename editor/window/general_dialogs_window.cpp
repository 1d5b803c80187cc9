/*
 * Runs the general information dialog and, from its "S.A. Options" button, the simulated annealing
 * dialog. Each one fills its controls from a plain struct, reads them back into a new struct on
 * field changes so that the rules functions can decide what is enabled, and stores the result on
 * OK. The annealing dialog has its own loop inside the general one and stores separately. Controls
 * are addressed by number in the selected dialog, so that selection has to be restored after the
 * nested dialog returns.
 */
#include "window/general_dialogs_window.h"

#include <string>

#include "dialogs.h"
#include "editor.h"
#include "editor_state.h"
#include "events.h"
#include "general_dialogs.h"
#include "grids.h"
#include "kit_types.h"
#include "windows.h"
#include "window/dialog_tables.h"

namespace tarnvale::editor::window {

namespace {

constexpr int Title_Field = 1023, Optimize_Box = 1038;
// Red sits in the lowest byte and green in the next: 255 + 256 * 255 = 65535, full red and green
// without blue.
constexpr int Yellow = 255 + 256 * 255;

// Selects the dialog itself, so it can be called whichever dialog is current.
void Put_General(const General_Information_Controls& c) {
  kit::WDialogSelect(General_Dialog);
  kit::WDialogPutString(Title_Field, c.Title);
  // The radio ids follow the kind, so kind 2 presses button 1002. Kind must be 1 to 3 for a button
  // to exist.
  kit::WDialogPutRadioButton(1000 + c.Kind);
  kit::WDialogFieldState(Annealing_Button, c.Annealing_Enabled ? kit::Enabled : kit::Disabled);
  kit::WDialogPutCheckBox(Optimize_Box, c.Optimize ? 1 : 0);
}

// The inverse of Put_General, except that Annealing_Enabled is not read: it is a result of
// General_Information_Rules, not an input.
General_Information_Controls Get_General() {
  General_Information_Controls c;
  kit::WDialogSelect(General_Dialog);
  kit::WDialogGetString(Title_Field, c.Title);
  // Reading through the first button of the group gives the position, which is the kind again:
  // button 1003 reads as 3.
  kit::WDialogGetRadioButton(1001, c.Kind);
  int box = 0;
  kit::WDialogGetCheckBox(Optimize_Box, box);
  c.Optimize = box == 1;
  return c;
}

// Writes one row per switch, and expects the annealing dialog to be selected already. Row_Labels
// is read with the index of Switches, so it must be at least as long. No switches means a grid of
// 0 rows.
void Put_Grid(const Annealing_Controls& c) {
  kit::WGridRows(1231, static_cast<int>(c.Switches.size()));
  for (std::size_t i = 0; i < c.Switches.size(); ++i) {
    kit::WGridLabelRow(1231, static_cast<int>(i) + 1, c.Row_Labels[i]);
    kit::WGridPutCellCheckBox(1231, 1, static_cast<int>(i) + 1, c.Switches[i]);
  }
  kit::WDialogFieldState(1231, c.Grid_Enabled ? kit::Enabled : kit::Disabled);
}

// Starting from 0 gives a defined result if the kit leaves the variable untouched.
int Get_Int(int field) {
  int v = 0;
  kit::WDialogGetInteger(field, v);
  return v;
}

// Takes a full snapshot of the dialog. Temperatures, cooling rate and acceptance stay as text.
// Swap_Enabled and Grid_Enabled are not read, so a caller that needs them has to run
// Annealing_Rules on the snapshot first.
Annealing_Controls Get_Annealing() {
  Annealing_Controls c;
  kit::WDialogSelect(Annealing_Dialog);
  kit::WDialogGetMenu(1220, c.Algorithm);
  kit::WDialogGetMenu(1223, c.Initial);
  kit::WDialogGetString(1009, c.Label_1009);
  kit::WDialogGetString(1221, c.T_ini);
  kit::WDialogGetString(1285, c.Anneal);
  kit::WDialogGetString(1225, c.Accept);
  c.NumTemps = Get_Int(1224);
  c.NCyclM = Get_Int(1226);
  c.NumThCyc = Get_Int(1227);
  c.Nsolu = Get_Int(1217);
  c.Num_Ref = Get_Int(1218);
  c.Seed = Get_Int(1029);
  int box = 0;
  kit::WDialogGetCheckBox(1219, box);
  c.Scale = box == 1;
  kit::WDialogGetCheckBox(1228, box);
  c.Swap = box == 1;
  c.ISwap = Get_Int(1229);
  c.Coefficients = Get_Int(1230);
  // The switches follow the rows now in the grid, not the coefficient count. Right after the count
  // goes from 3 to 5 there are still 3 switches here, until the rules and Put_Grid have run.
  const int rows = kit::Grid_Rows(1231);
  for (int r = 1; r <= rows; ++r) {
    int state = 0;
    kit::WGridGetCellCheckBox(1231, 1, r, state);
    c.Switches.push_back(state);
    c.Row_Labels.push_back("Coefficient #" + std::to_string(r));
  }
  kit::Field_Error();
  return c;
}

}  // namespace

// The ids in these tables are the ones the fill and read functions use as plain numbers, so an id
// has to be changed in both places.
void Register_General_Dialogs() {
  kit::Dialog_Resource general;
  general.Id = General_Dialog;
  general.Caption = "General Information";
  general.Controls = {
      Group_Control("Title"),
      String_Control(Title_Field),
      Group_Control("Calculations"),
      Radio_Control(1001, "Refinement/Calculation of a Powder Diffraction Profile"),
      Radio_Control(1002, "Refinement on Single Crystal Data / Integrated Intensity Data"),
      Radio_Control(1003, "Simulated Annealing Optimization (Integrated Intensities)"),
      Button_Control(Annealing_Button, "S.A. Options"),
      Check_Control(Optimize_Box, "Optimize calculations according to the particular options used in this Job"),
      Button_Control(kit::Id_OK, "OK"),
      Button_Control(kit::Id_Cancel, "Cancel"),
  };
  kit::Register_Dialog(general);

  kit::Dialog_Resource sa;
  sa.Id = Annealing_Dialog;
  sa.Caption = "Simulated Annealing Options";
  // The limit comes from Max_Coefficient_Switches, so the field cannot drift from the limit used
  // elsewhere.
  kit::Control count = Integer_Control(1230, 0, Max_Coefficient_Switches());
  sa.Controls = {
      Group_Control("General Conditions for Simulated Annealing"),
      Label_Control(0, "Algorithm:"),
      List_Control(1220, {"Conventional Algorithm with Fixed Steps",
                          "Corana Algorithm using the whole interval as initial step (Adaptative Steps)",
                          "Corana Algorithm using the interval given by the user as initial step (Adaptative Steps)"}),
      Label_Control(0, "Initial Configuration:"),
      List_Control(1223, {"Initial configuration is given by user", "Random configuration"}),
      Label_Control(0, "Starting Temperature:"),
      Real_Control(1221, Real_Format_1221),
      Label_Control(0, "Cooling rate:"),
      Real_Control(1285, Real_Format_1221),
      Label_Control(0, "Max. number of tested Temperatures:"),
      Integer_Control(1224, 0, 10000),
      Label_Control(1009, Label_Percentage),
      Real_Control(1225, Real_Format_1221),
      Label_Control(0, "Number of Montecarlo cycles per Temperature: (>10-20 times the number of free parameters)"),
      Integer_Control(1226, 0, 10000),
      Label_Control(0, "Number of Montecarlo cycles excluded from average calculations:"),
      Integer_Control(1227, 0, 1000),
      Label_Control(0, "Number of select best solutions (lower R-factor):"),
      Integer_Control(1217, 1, 1000),
      Label_Control(0, "Number of reflections to be used in the current run:"),
      Integer_Control(1218, 0, 10000),
      Label_Control(0, "Seed for Random number Generator (Optional):"),
      Integer_Control(1029, 0, 1000000),
      Check_Control(1219, "Scale factor calculated automatically"),
      Check_Control(1228, "Allow interchange of atoms in S.A. Algorithm each"),
      Integer_Control(1229, 0, 10000),
      Label_Control(0, "Montecarlo cycles"),
      Group_Control("Magnetic Structures"),
      Label_Control(0, "Number of coefficients to be switched between real or pure imaginary:"),
      count,
      Label_Control(0, "(Useful only when basis functions of Irreducible representations are used)"),
      Grid_Control(1231, {Grid_Column_Of("", kit::Cell_Kind::Check_Box)}, 0),
      Button_Control(kit::Id_OK, "OK"),
      Button_Control(kit::Id_Cancel, "Cancel"),
  };
  kit::Register_Dialog(sa);
}

void Edit_General_Information() {
  kit::WDialogLoad(General_Dialog);
  // A neutral start, which Put_General then overwrites with the stored state.
  kit::WDialogFieldState(Annealing_Button, kit::Disabled);
  kit::WDialogPutRadioButton(1001);
  Put_General(Fill_General_Information());
  kit::WDialogSelect(General_Dialog);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  const bool events_were_on = kit::Event_Is_Enabled(kit::Field_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m, General_Dialog);
    kit::WDialogSelect(General_Dialog);
    // Only a message naming the same field in both values is handled; one that names two different
    // fields is passed over.
    if (kind == kit::Field_Changed && m.Command_Value == m.Value2) {
      // The rules work on a temporary copy. Only the state of the annealing button comes out of
      // it, and nothing is stored before OK.
      General_Information_Controls c = Get_General();
      General_Information_Rules(c);
      kit::WDialogFieldState(Annealing_Button, c.Annealing_Enabled ? kit::Enabled : kit::Disabled);
    } else if (kind == kit::Push_Button) {
      if (m.Command_Value == Annealing_Button) {
        // The nested dialog stores its options with its own OK, so cancelling this dialog
        // afterwards does not go back through that store.
        Edit_Annealing_Options();
        kit::WDialogSelect(General_Dialog);
      } else if (m.Command_Value == kit::Id_Help) {
        kit::WHelpFile(Editor.Help_Dir + "dialog_general.htm");
      } else if (m.Command_Value == kit::Id_OK) {
        // Storing reports no failure here, so OK closes the dialog every time.
        Store_General_Information(Get_General());
        Mark_Model_Changed();
        break;
      } else if (m.Command_Value == kit::Id_Cancel) {
        break;
      }
    } else if (kind == kit::Close_Request) {
      break;
    }
  }
  // Restored on every way out, since the setting is not tied to this dialog and a caller's loop
  // may depend on it.
  kit::Event_Enable(kit::Field_Changed, events_were_on);
  kit::WDialogUnload(General_Dialog);
}

// Fills the annealing dialog and runs it until a successful OK, Cancel or a close request. It does
// not enable Field_Changed itself; the general dialog has done so before calling it, and without
// those events the dependent controls would not follow the input.
void Edit_Annealing_Options() {
  kit::WDialogLoad(Annealing_Dialog);
  kit::WDialogColour(1230, Yellow, -1);
  kit::WDialogFieldState(1229, kit::Disabled);
  kit::WDialogFieldState(1231, kit::Disabled);
  const Annealing_Controls c = Fill_Annealing_Options();
  // Algorithm and Initial count from 1; with 0 there is no option to select and the list stays as
  // loaded.
  if (c.Algorithm != 0) kit::WDialogPutOption(1220, c.Algorithm);
  kit::WDialogPutString(1009, c.Label_1009);
  if (c.Initial != 0) kit::WDialogPutOption(1223, c.Initial);
  kit::WDialogPutCheckBox(1228, c.Swap ? 1 : 0);
  // Replaces the disabled state set at the start, as Put_Grid does for the switch grid.
  kit::WDialogFieldState(1229, c.Swap_Enabled ? kit::Enabled : kit::Disabled);
  kit::WDialogPutInteger(1229, c.ISwap);
  kit::WDialogPutInteger(1217, c.Nsolu);
  kit::WDialogPutInteger(1218, c.Num_Ref);
  kit::WDialogPutCheckBox(1219, c.Scale ? 1 : 0);
  kit::WDialogPutString(1221, c.T_ini);
  kit::WDialogPutString(1285, c.Anneal);
  kit::WDialogPutInteger(1224, c.NumTemps);
  kit::WDialogPutInteger(1226, c.NCyclM);
  kit::WDialogPutString(1225, c.Accept);
  kit::WDialogPutInteger(1227, c.NumThCyc);
  kit::WDialogPutInteger(1029, c.Seed);
  kit::WDialogPutInteger(1230, c.Coefficients);
  Put_Grid(c);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // Remembers the count last dealt with, so that further events from field 1230 do not rebuild the
  // grid while the number is the same.
  int shown_count = c.Coefficients;
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m, Annealing_Dialog);
    kit::WDialogSelect(Annealing_Dialog);
    if (kind == kit::Field_Changed) {
      Annealing_Controls now = Get_Annealing();
      // A message can name two fields, and either may be the one with a rule, so both are looked
      // at.
      for (const int field : {m.Command_Value, m.Value2}) {
        if (field == 1228) {
          Annealing_Rules(now, 1228);
          kit::WDialogFieldState(1229, now.Swap_Enabled ? kit::Enabled : kit::Disabled);
        } else if (field == 1220) {
          Annealing_Rules(now, 1220);
          kit::WDialogPutString(1009, now.Label_1009);
        }
      }
      // Going from 3 to 5 passes once: shown_count becomes 5, the rules adjust the snapshot and
      // Put_Grid redraws it. A second event with 5 does nothing. When the rules turn the grid off,
      // its rows remain and it is only disabled.
      if (now.Coefficients != shown_count && m.Command_Value == 1230) {
        shown_count = now.Coefficients;
        Annealing_Rules(now, 1230);
        if (now.Grid_Enabled) {
          Put_Grid(now);
        } else {
          kit::WDialogFieldState(1231, kit::Disabled);
        }
      }
    } else if (kind == kit::Push_Button) {
      if (m.Command_Value == kit::Id_Help) {
        kit::WHelpFile(Editor.Help_Dir + "dialog_simann.htm");
      } else if (m.Command_Value == kit::Id_OK) {
        // Refused values keep the dialog open with the input intact. The model is marked changed
        // only once the store has succeeded.
        if (Store_Annealing_Options(Get_Annealing())) {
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
  kit::WDialogUnload(Annealing_Dialog);
}

}  // namespace tarnvale::editor::window
