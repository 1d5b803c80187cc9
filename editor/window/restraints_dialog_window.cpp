/*
 * Shows the restraints of the model as five tab pages of counts and grids and runs their event
 * loop. One Restraints_Controls record is the link: the Put functions write it to the pages and
 * the Take functions read the grids back into it. Any change of a count or phase goes Take, change
 * the record, Put, so that typed cells survive the redraw. The rules for counts, phases and
 * storing sit behind Open_Restraints, Restraints_Count_Changed, Restraints_Phase_Changed and
 * Store_Restraints. Kit calls act on the selected dialog, so each function selects its page first
 * and leaves it selected.
 */
#include "window/restraints_dialog_window.h"

#include <string>
#include <vector>

#include "dialogs.h"
#include "editor.h"
#include "editor_state.h"
#include "events.h"
#include "grids.h"
#include "kit_types.h"
#include "model/pcr_model.h"
#include "restraints_dialog.h"
#include "window/dialog_tables.h"

namespace tarnvale::editor::window {

namespace {

// Colours are packed as red + 256 * green + 65536 * blue, each from 0 to 255.
constexpr int Yellow = 65535;  // 255 + 256 * 255
constexpr int Blue = 255 * 65536;

void State(int field, bool on) { kit::WDialogFieldState(field, on ? kit::Enabled : kit::Disabled); }

// A cell without a value gives an empty string, and the kit is not asked for its text.
std::string Cell(int grid, int column, int row) {
  std::string s;
  if (kit::Grid_Cell_Has_Value(grid, column, row)) kit::WGridGetCellString(grid, column, row, s);
  return s;
}
// Menu entries count from 1, so the result starts at the first entry rather than at 0, which is no
// entry.
int Option(int grid, int column, int row) {
  int e = 1;
  kit::WGridGetCellOption(grid, column, row, e);
  return e;
}
bool Box(int grid, int column, int row) {
  int s = 0;
  kit::WGridGetCellCheckBox(grid, column, row, s);
  return s != 0;
}

kit::Dialog_Resource Page(int id, const char* caption, std::vector<kit::Control> controls) {
  kit::Dialog_Resource d;
  d.Id = id;
  d.Caption = caption;
  d.Controls = std::move(controls);
  return d;
}

// Cells of such a column hold the 1-based number of the chosen entry, not its text, so the order
// of the entries gives the stored numbers their meaning.
kit::Grid_Column Menu_Column(std::string header, const std::vector<std::string>& entries) {
  kit::Grid_Column g = Grid_Column_Of(std::move(header), kit::Cell_Kind::Option_List);
  g.Options = entries;
  return g;
}

kit::Control Count_Field(int id) { return Spinner_Control(id, 0, Restraint_Count_Limit); }

// The two pages whose Variable columns list the model's coded values: registered again at each
// opening with the list of that moment.
void Register_Variable_Pages(const std::vector<std::string>& variables) {
  kit::Register_Dialog(Page(
      Limits_Page, "Range Limits  Relations",
      {Label_Control(0, "Number of  Range Limiting relations:"), Count_Field(Limits_Count),
       Grid_Control(Limits_Grid,
                    {Menu_Column("Variable", variables), Grid_Column_Of("Low Limit", kit::Cell_Kind::String),
                     Grid_Column_Of("High Limit", kit::Cell_Kind::String),
                     Grid_Column_Of("Step", kit::Cell_Kind::String), Grid_Column_Of("BP", kit::Cell_Kind::Check_Box)},
                    0)}));
  std::vector<kit::Grid_Column> linear = {
      Grid_Column_Of("Name", kit::Cell_Kind::String), Grid_Column_Of("N. Coeff", kit::Cell_Kind::Integer),
      Grid_Column_Of("Value", kit::Cell_Kind::String), Grid_Column_Of("Sigma", kit::Cell_Kind::String)};
  // Four fixed columns come first, so term k has its coefficient in column 2k + 3 and its variable
  // in 2k + 4: term 1 uses 5 and 6, term 2 uses 7 and 8. Put_Linear and Take_Linear compute the
  // same numbers and must change together with this layout.
  for (int k = 1; k <= Max_Restraint_Terms; ++k) {
    linear.push_back(Grid_Column_Of("Coeff " + std::to_string(k), kit::Cell_Kind::String));
    linear.push_back(Menu_Column("Variable " + std::to_string(k), variables));
  }
  kit::Register_Dialog(Page(Linear_Page, "Linear Restraints Relations",
                            {Label_Control(0, "Number of linear restrains:"), Count_Field(Linear_Count),
                             Grid_Control(Linear_Grid, linear, 0)}));
}

// Grid rows and record rows both count from 1, so row r shows c.Limits[r] and element 0 is not
// used. The column numbers follow the order in Register_Variable_Pages and are repeated in
// Take_Limits.
void Put_Limits(const Restraints_Controls& c) {
  kit::WDialogSelect(Limits_Page);
  kit::WDialogPutInteger(Limits_Count, c.Nre);
  State(Limits_Grid, c.Limits_Grid);
  kit::WGridRows(Limits_Grid, c.Nre);
  for (int r = 1; r <= c.Nre; ++r) {
    const Restraint_Limit_Row& l = c.Limits[r];
    kit::WGridLabelRow(Limits_Grid, r, Relation_Row_Label(r));
    kit::WGridPutCellOption(Limits_Grid, 1, r, l.Variable);
    kit::WGridPutCellString(Limits_Grid, 2, r, l.Low);
    kit::WGridPutCellString(Limits_Grid, 3, r, l.High);
    kit::WGridPutCellString(Limits_Grid, 4, r, l.Step);
    kit::WGridPutCellCheckBox(Limits_Grid, 5, r, l.Boundary ? 1 : 0);
  }
}

// Reads as many rows as the record counts, not as many as the spinner shows. After the user turns
// the spinner the grid still has the old c.Nre rows, so this must run before the record's count
// changes.
void Take_Limits(Restraints_Controls& c) {
  kit::WDialogSelect(Limits_Page);
  for (int r = 1; r <= c.Nre; ++r) {
    Restraint_Limit_Row& l = c.Limits[r];
    l.Variable = Option(Limits_Grid, 1, r);
    l.Low = Cell(Limits_Grid, 2, r);
    l.High = Cell(Limits_Grid, 3, r);
    l.Step = Cell(Limits_Grid, 4, r);
    l.Boundary = Box(Limits_Grid, 5, r);
  }
}

void Put_Linear(const Restraints_Controls& c) {
  kit::WDialogSelect(Linear_Page);
  kit::WDialogPutInteger(Linear_Count, c.NLI);
  State(Linear_Grid, c.Linear_Grid);
  kit::WGridRows(Linear_Grid, c.NLI);
  for (int r = 1; r <= c.NLI; ++r) {
    const Restraint_Linear_Row& l = c.Linear[r];
    kit::WGridLabelRow(Linear_Grid, r, Relation_Row_Label(r));
    kit::WGridPutCellString(Linear_Grid, 1, r, l.Name);
    kit::WGridPutCellInteger(Linear_Grid, 2, r, l.Terms);
    kit::WGridPutCellString(Linear_Grid, 3, r, l.Value);
    kit::WGridPutCellString(Linear_Grid, 4, r, l.Sigma);
    for (int k = 1; k <= Max_Restraint_Terms; ++k) {
      const std::size_t i = k;
      kit::WGridPutCellString(Linear_Grid, 2 * k + 3, r, l.Coeff[i]);
      // A term without a variable has a number below 1, which no menu entry matches, so the first
      // entry is shown. Take_Linear then reads that entry back as 1.
      kit::WGridPutCellOption(Linear_Grid, 2 * k + 4, r, l.Variable[i] >= 1 ? l.Variable[i] : 1);
      // With Terms = 2 the columns 5 to 8 are enabled and those of later terms disabled. The
      // disabled cells are still filled, so their contents come back when the term count is raised
      // again.
      const int state = k <= l.Terms ? kit::Enabled : kit::Disabled;
      kit::WGridStateCell(Linear_Grid, 2 * k + 3, r, state);
      kit::WGridStateCell(Linear_Grid, 2 * k + 4, r, state);
    }
  }
}

void Take_Linear(Restraints_Controls& c) {
  kit::WDialogSelect(Linear_Page);
  for (int r = 1; r <= c.NLI; ++r) {
    Restraint_Linear_Row& l = c.Linear[r];
    l.Name = Cell(Linear_Grid, 1, r);
    int terms = 0;
    kit::WGridGetCellInteger(Linear_Grid, 2, r, terms);
    l.Terms = terms;
    l.Value = Cell(Linear_Grid, 3, r);
    l.Sigma = Cell(Linear_Grid, 4, r);
    // Goes through the pairs beyond l.Terms too, so lowering "N. Coeff" does not drop the
    // coefficients already typed.
    for (int k = 1; k <= Max_Restraint_Terms; ++k) {
      const std::size_t i = k;
      l.Coeff[i] = Cell(Linear_Grid, 2 * k + 3, r);
      l.Variable[i] = Option(Linear_Grid, 2 * k + 4, r);
    }
  }
}

// Redraws the three pages that depend on the phase together, since they show the same phase number
// and name, then sets which of their tabs can be used.
void Put_Phase(const Restraints_Controls& c) {
  for (const int page : {Distance_Page, Angle_Page, Moment_Page}) {
    kit::WDialogSelect(page);
    // With no phase in the model the range would be 1 to 0, so the upper end is kept at 1 or more;
    // the next line likewise shows phase 1 for a lower number.
    kit::WDialogRangeInteger(Restraint_Phase_Field, 1, PCR.Nph >= 1 ? PCR.Nph : 1);
    kit::WDialogPutInteger(Restraint_Phase_Field, c.Phase >= 1 ? c.Phase : 1);
    kit::WDialogPutString(Restraint_Phase_Label, c.Phase_Name);
  }
  kit::WDialogSelect(Distance_Page);
  kit::WDialogPutInteger(Distance_Count, c.Dis);
  State(Distance_Grid, c.Distance_Grid);
  kit::WGridRows(Distance_Grid, c.Dis);
  for (int r = 1; r <= c.Dis; ++r) {
    const Restraint_Distance_Row& d = c.Distances[r];
    kit::WGridPutCellString(Distance_Grid, 1, r, d.Atom1);
    kit::WGridPutCellString(Distance_Grid, 2, r, d.Atom2);
    kit::WGridPutCellOption(Distance_Grid, 3, r, d.Rotation);
    kit::WGridPutCellCheckBox(Distance_Grid, 4, r, d.C ? 1 : 0);
    kit::WGridPutCellString(Distance_Grid, 5, r, d.Translation);
    kit::WGridPutCellString(Distance_Grid, 6, r, d.Distance);
    kit::WGridPutCellString(Distance_Grid, 7, r, d.Sigma);
  }
  kit::WDialogSelect(Angle_Page);
  kit::WDialogPutInteger(Angle_Count, c.Ang);
  State(Angle_Grid, c.Angle_Grid);
  kit::WGridRows(Angle_Grid, c.Ang);
  for (int r = 1; r <= c.Ang; ++r) {
    const Restraint_Angle_Row& a = c.Angles[r];
    for (int e = 1; e <= 3; ++e) kit::WGridPutCellString(Angle_Grid, e, r, a.Atom[e]);
    // The first atom has no symmetry part of its own. Index 1 of Rotation, C and Translation
    // therefore belongs to atom 2 and index 2 to atom 3, as the column headers say.
    kit::WGridPutCellOption(Angle_Grid, 4, r, a.Rotation[1]);
    kit::WGridPutCellCheckBox(Angle_Grid, 5, r, a.C[1] ? 1 : 0);
    kit::WGridPutCellOption(Angle_Grid, 6, r, a.Rotation[2]);
    kit::WGridPutCellCheckBox(Angle_Grid, 7, r, a.C[2] ? 1 : 0);
    kit::WGridPutCellString(Angle_Grid, 8, r, a.Translation[1]);
    kit::WGridPutCellString(Angle_Grid, 9, r, a.Translation[2]);
    kit::WGridPutCellString(Angle_Grid, 10, r, a.Angle);
    kit::WGridPutCellString(Angle_Grid, 11, r, a.Sigma);
  }
  kit::WDialogSelect(Moment_Page);
  kit::WDialogPutInteger(Moment_Count, c.Mom);
  State(Moment_Grid, c.Moment_Grid);
  kit::WGridRows(Moment_Grid, c.Mom);
  for (int r = 1; r <= c.Mom; ++r) {
    const Restraint_Moment_Row& m = c.Moments[r];
    kit::WGridPutCellString(Moment_Grid, 1, r, m.Atom);
    kit::WGridPutCellString(Moment_Grid, 2, r, m.Moment);
    kit::WGridPutCellString(Moment_Grid, 3, r, m.Sigma);
  }
  // The tab control belongs to the parent dialog, so that must be selected before the tab states
  // are set. The angle and moment tabs need their own flag as well as Phase_Pages.
  kit::WDialogSelect(Restraints_Dialog_Id);
  kit::WDialogTabState(Restraints_Tabs, Distance_Page, c.Phase_Pages ? 1 : 0);
  kit::WDialogTabState(Restraints_Tabs, Angle_Page, c.Phase_Pages && c.Angle_Tab ? 1 : 0);
  kit::WDialogTabState(Restraints_Tabs, Moment_Page, c.Phase_Pages && c.Moment_Tab ? 1 : 0);
}

// Mirrors the column numbers of Put_Phase and relies on c.Dis, c.Ang and c.Mom still being the
// counts the grids were drawn with. The phase field is not read here; the event loop handles it.
void Take_Phase(Restraints_Controls& c) {
  kit::WDialogSelect(Distance_Page);
  for (int r = 1; r <= c.Dis; ++r) {
    Restraint_Distance_Row& d = c.Distances[r];
    d.Atom1 = Cell(Distance_Grid, 1, r);
    d.Atom2 = Cell(Distance_Grid, 2, r);
    d.Rotation = Option(Distance_Grid, 3, r);
    d.C = Box(Distance_Grid, 4, r);
    d.Translation = Cell(Distance_Grid, 5, r);
    d.Distance = Cell(Distance_Grid, 6, r);
    d.Sigma = Cell(Distance_Grid, 7, r);
  }
  kit::WDialogSelect(Angle_Page);
  for (int r = 1; r <= c.Ang; ++r) {
    Restraint_Angle_Row& a = c.Angles[r];
    for (int e = 1; e <= 3; ++e) a.Atom[e] = Cell(Angle_Grid, e, r);
    a.Rotation[1] = Option(Angle_Grid, 4, r);
    a.C[1] = Box(Angle_Grid, 5, r);
    a.Rotation[2] = Option(Angle_Grid, 6, r);
    a.C[2] = Box(Angle_Grid, 7, r);
    a.Translation[1] = Cell(Angle_Grid, 8, r);
    a.Translation[2] = Cell(Angle_Grid, 9, r);
    a.Angle = Cell(Angle_Grid, 10, r);
    a.Sigma = Cell(Angle_Grid, 11, r);
  }
  kit::WDialogSelect(Moment_Page);
  for (int r = 1; r <= c.Mom; ++r) {
    Restraint_Moment_Row& m = c.Moments[r];
    m.Atom = Cell(Moment_Grid, 1, r);
    m.Moment = Cell(Moment_Grid, 2, r);
    m.Sigma = Cell(Moment_Grid, 3, r);
  }
}

void Take(Restraints_Controls& c) {
  Take_Limits(c);
  Take_Linear(c);
  // Without phase pages the rows in the record are left as they are.
  if (c.Phase_Pages) Take_Phase(c);
}

// Leaves the given page selected, so a caller that goes on with another dialog has to select it
// again.
int Integer_Of(int page, int field) {
  int v = 0;
  kit::WDialogSelect(page);
  kit::WDialogGetInteger(field, v);
  return v;
}

}  // namespace

void Register_Restraints_Dialog() {
  // The variable menus get a single placeholder entry here, because the list of variables is known
  // only once Restraints_Dialog has opened the restraints.
  Register_Variable_Pages({std::string()});
  const std::vector<std::string>& rotations = Rotation_Menu();
  // Builds a fresh set of controls at each call. The three pages use the same field numbers for
  // them, which works because a field is looked up in the selected page. The upper limit of 16 is
  // replaced by the number of phases in Put_Phase.
  auto phase_line = [] {
    std::vector<kit::Control> v = {Label_Control(0, "Phase:"), Integer_Control(Restraint_Phase_Field, 1, 16),
                                   Label_Control(Restraint_Phase_Label, "")};
    return v;
  };
  std::vector<kit::Control> distance = phase_line();
  distance.push_back(Label_Control(0, "Number of Distance Restraints:"));
  distance.push_back(Count_Field(Distance_Count));
  distance.push_back(Grid_Control(
      Distance_Grid,
      {Grid_Column_Of("Atom #1", kit::Cell_Kind::String), Grid_Column_Of("Atom #2", kit::Cell_Kind::String),
       Menu_Column("Rotation Part #2", rotations), Grid_Column_Of("C", kit::Cell_Kind::Check_Box),
       Grid_Column_Of("Traslation #2", kit::Cell_Kind::String), Grid_Column_Of("Distance", kit::Cell_Kind::String),
       Grid_Column_Of("Sigma", kit::Cell_Kind::String)},
      0));
  kit::Register_Dialog(Page(Distance_Page, "Atoms distance restraints", distance));
  std::vector<kit::Control> angle = phase_line();
  angle.push_back(Label_Control(0, "Number of Angle Restraints:"));
  angle.push_back(Count_Field(Angle_Count));
  angle.push_back(Grid_Control(
      Angle_Grid,
      {Grid_Column_Of("Atom #1", kit::Cell_Kind::String), Grid_Column_Of("Atom #2", kit::Cell_Kind::String),
       Grid_Column_Of("Atom #3", kit::Cell_Kind::String), Menu_Column("Rotation Part #2", rotations),
       Grid_Column_Of("C", kit::Cell_Kind::Check_Box), Menu_Column("Rotarion Part #3", rotations),
       Grid_Column_Of("C", kit::Cell_Kind::Check_Box), Grid_Column_Of("Traslation #2", kit::Cell_Kind::String),
       Grid_Column_Of("Traslation #3", kit::Cell_Kind::String), Grid_Column_Of("Angle", kit::Cell_Kind::String),
       Grid_Column_Of("Sigma", kit::Cell_Kind::String)},
      0));
  kit::Register_Dialog(Page(Angle_Page, "Atoms angle restraints", angle));
  std::vector<kit::Control> moment = phase_line();
  moment.push_back(Label_Control(0, "Number of Magnetic Moment Restraints:"));
  moment.push_back(Count_Field(Moment_Count));
  moment.push_back(
      Grid_Control(Moment_Grid,
                   {Grid_Column_Of("Atom", kit::Cell_Kind::String), Grid_Column_Of("Moment", kit::Cell_Kind::String),
                    Grid_Column_Of("Sigma", kit::Cell_Kind::String)},
                   0));
  kit::Register_Dialog(Page(Moment_Page, "Magnetic momements restraints", moment));
  kit::Control tabs = Make_Control(Restraints_Tabs, kit::Control_Kind::Tab);
  tabs.Pages = {Limits_Page, Linear_Page, Distance_Page, Angle_Page, Moment_Page};
  kit::Register_Dialog(Page(Restraints_Dialog_Id, "Restraints Information",
                            {tabs, Button_Control(kit::Id_OK, "OK"), Button_Control(kit::Id_Cancel, "Cancel")}));
}

// Runs from Open_Restraints to Close_Restraints, and each way out of the loop passes the cleanup
// at the end. The two variable pages must be registered again before the load, so that the loaded
// menus list the variables of this opening.
void Restraints_Dialog() {
  Restraints_Controls c = Open_Restraints();
  Register_Variable_Pages(c.Variables);
  kit::WDialogLoad(Restraints_Dialog_Id);
  const struct {
    int Page, Field, High;
  } counts[] = {{Limits_Page, Limits_Count, c.Limit_Capacity},
                {Linear_Page, Linear_Count, Max_Linear_Restraints},
                {Distance_Page, Distance_Count, Restraint_Count_Limit},
                {Angle_Page, Angle_Count, Restraint_Count_Limit},
                {Moment_Page, Moment_Count, Restraint_Count_Limit}};
  // Each count within what the model holds (the spinners of the resources go to 100).
  for (const auto& k : counts) {
    kit::WDialogSelect(k.Page);
    kit::WDialogColour(k.Field, Yellow, -1);
    kit::WDialogRangeInteger(k.Field, 0, k.High);
  }
  for (const int page : {Distance_Page, Angle_Page, Moment_Page}) {
    kit::WDialogSelect(page);
    kit::WDialogColour(Restraint_Phase_Label, -1, Blue);
  }
  Put_Limits(c);
  Put_Linear(c);
  Put_Phase(c);
  kit::WDialogSelect(Restraints_Dialog_Id);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  const bool events_were_on = kit::Event_Is_Enabled(kit::Field_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m, Restraints_Dialog_Id);
    if (kind == kit::Field_Changed) {
      // Built anew for each event, because Shown must be the count in the record at that moment.
      const struct {
        int Page, Field;
        Restraint_Count Which;
        int Shown;
      } fields[] = {{Limits_Page, Limits_Count, Restraint_Count::Limits, c.Nre},
                    {Linear_Page, Linear_Count, Restraint_Count::Linear, c.NLI},
                    {Distance_Page, Distance_Count, Restraint_Count::Distances, c.Dis},
                    {Angle_Page, Angle_Count, Restraint_Count::Angles, c.Ang},
                    {Moment_Page, Moment_Count, Restraint_Count::Moments, c.Mom}};
      for (const auto& f : fields) {
        // The event is not asked which field changed; each spinner is compared with the record
        // instead. If the record has 2 distances and the spinner says 5, now is 5 and Shown is 2,
        // so the distance page is handled and the equal ones are skipped.
        const int now = Integer_Of(f.Page, f.Field);
        if (now == f.Shown) continue;
        // Must come before the count changes: it reads the rows drawn under the old count, and the
        // Put below would otherwise overwrite what was typed in them.
        Take(c);
        // The page is redrawn from the record whether or not a message comes back, so the spinner
        // ends up showing the count the record holds.
        const std::string message = Restraints_Count_Changed(c, f.Which, now);
        if (!message.empty()) Show_Info(message);
        if (f.Which == Restraint_Count::Limits) Put_Limits(c);
        else if (f.Which == Restraint_Count::Linear) Put_Linear(c);
        else Put_Phase(c);
      }
      // A new "N. Coeff" enables the cells of the terms it counts.
      kit::WDialogSelect(Linear_Page);
      for (int r = 1; r <= c.NLI; ++r) {
        int terms = 0;
        kit::WGridGetCellInteger(Linear_Grid, 2, r, terms);
        // A cell that differs from the record was just edited. Take reads every linear row at
        // once, so one redraw is enough and the loop can stop.
        if (terms == c.Linear[r].Terms) continue;
        Take(c);
        Put_Linear(c);
        break;
      }
      if (c.Phase_Pages) {
        for (const int page : {Distance_Page, Angle_Page, Moment_Page}) {
          const int phase = Integer_Of(page, Restraint_Phase_Field);
          // Each page has its own phase field, so the one that differs from c.Phase is the one the
          // user changed. Put_Phase then writes the record's phase to all three, which brings them
          // back in step.
          if (phase == c.Phase) continue;
          // Saves the typed rows in the record while it still stands for the old phase.
          Take(c);
          const std::string message = Restraints_Phase_Changed(c, phase);
          // A message means the model is not marked changed here; the redraw that follows shows
          // the phase the record holds.
          if (!message.empty()) Show_Info(message);
          else Mark_Model_Changed();
          Put_Phase(c);
          break;
        }
      }
    } else if (kind == kit::Push_Button) {
      if (m.Command_Value == kit::Id_Help) {
        kit::WHelpFile(Editor.Help_Dir + "dialog_restraints.htm");
      } else if (m.Command_Value == kit::Id_OK) {
        // Cells are read into the record before storing, since plain text edits are not taken over
        // as they happen. A message keeps the dialog open with the grids as typed, because nothing
        // is put back.
        Take(c);
        const std::string message = Store_Restraints(c);
        Mark_Model_Changed();
        if (message.empty()) break;
        Show_Info(message);
      } else if (m.Command_Value == kit::Id_Cancel) {
        // Leaves without Take or Store_Restraints, so cells typed since the last Take are dropped.
        break;
      }
    } else if (kind == kit::Close_Request) {
      break;
    }
    // The handlers above leave one of the pages selected, so the parent dialog is made current
    // before the next wait.
    kit::WDialogSelect(Restraints_Dialog_Id);
  }
  // Puts field-change reporting back as the caller had it, which matters when another event loop
  // is waiting underneath.
  kit::Event_Enable(kit::Field_Changed, events_were_on);
  kit::WDialogUnload(Restraints_Dialog_Id);
  Close_Restraints();
}

}  // namespace tarnvale::editor::window
