/*
 * Moves values between two page structures and the kit's controls, and registers the dialog tables
 * both pages use. Running a page loads its dialog, forgets the old column counts, builds the page
 * from phase and pattern, and gives callbacks to one shared loop. A change inside a control is
 * then handled as take, handle, show: the controls are read into the page, a handler alters the
 * page, and the whole page is written back. The puts and takes work on the dialog selected last,
 * so the tab that owns a control is selected before the control is touched. The column counts of
 * the resizable grids are shared at file scope.
 */
#include "window/size_strain_profile_windows.h"

#include <functional>
#include <string>
#include <vector>

#include "code_cells.h"
#include "dialogs.h"
#include "editor_state.h"
#include "grids.h"
#include "kit_types.h"
#include "laue_class_labels.h"
#include "laue_class_tables.h"
#include "profile_parameters_page.h"
#include "resources.h"
#include "size_strain_page.h"
#include "window/dialog_tables.h"
#include "window/refinement_dialog_window.h"
#include "window/refinement_page_grids.h"

namespace tarnvale::editor::window {

namespace {

// Yellow background of the count spinner: R + 256 G + 65536 B.
constexpr int Yellow = 255 + 256 * 255;
// Grids whose cells hold plain reals: no column is a check box.
constexpr int No_Codes = 1000;
// Columns of the grids whose record changes its column count with the layout, as loaded.
constexpr int Additional_Loaded_Columns = 18, Quartic_Loaded_Columns = 8, Harmonic_Loaded_Columns = 10,
              Fwhm_Loaded_Columns = 18;
// The spinner's upper limit equals the number of rows the axes grid is registered with, so the
// spinner cannot ask for more rows than that.
constexpr int Axes_Count_Max = Max_Profile_Axes;

void State(int field, bool on) { kit::WDialogFieldState(field, on ? kit::Enabled : kit::Disabled); }

// Turns each name into two headers, the value column's and an empty one for its check box, so
// {"U2", "V2", "W2"} gives six headers.
std::vector<std::string> Pairs(std::vector<std::string> names, std::size_t pairs = 0) {
  std::vector<std::string> headers;
  for (std::string& n : names) {
    headers.push_back(std::move(n));
    headers.emplace_back("");
  }
  // Counts headers, not names: Pairs({}, 4) runs this four times and returns eight blank headers.
  // With the default of 0 it does not run, and a name list longer than the count asked for is not
  // cut.
  while (headers.size() < 2 * pairs) {
    headers.emplace_back(" ");
    headers.emplace_back("");
  }
  return headers;
}

// The column counts the kit's grids have now, of the grids whose columns follow the layout.
struct Kit_Columns {
  // A default object describes the grids as registered: nine names, Str4 to Str12, make the 18
  // additional columns, and nine FWHM names make the other 18.
  int Additional = Additional_Loaded_Columns, Quartic = Quartic_Loaded_Columns, Harmonic = Harmonic_Loaded_Columns,
      Fwhm = Fwhm_Loaded_Columns;
};
// Both pages use this one object, so it has to be reset whenever a dialog is loaded. With a stale
// count Put_Sized_Grid would skip a resize the fresh grid needs.
Kit_Columns Shown;

// A code grid whose columns follow the record: the kit's grid given the record's columns when it
// has another count (value and check-box columns in turn), the cells put, the value columns
// captioned (1-based, a blank caption shown as one space) and each column in its state.
void Put_Sized_Grid(const Code_Grid& g, int& shown, const quellix::Slot_Vector<std::string>& captions,
                    const std::function<int(int)>& state) {
  // A record with no columns leaves the kit's grid and the remembered count alone, and the caption
  // loop below does not run either. The columns are rebuilt only when the count differs, not on
  // every show.
  if (g.Columns > 0 && shown != g.Columns) {
    std::vector<kit::Cell_Kind> kinds;
    for (int c = 1; c <= g.Columns; ++c)
      kinds.push_back(c % 2 == 0 ? kit::Cell_Kind::Check_Box : kit::Cell_Kind::String);
    kit::WGridColumns(g.Id, g.Columns, kinds);
    shown = g.Columns;
  }
  // The cells go in after the resize, because the columns must already have their final number and
  // kinds.
  Put_Grid(g, 2);
  for (int c = 1; c <= g.Columns; ++c) {
    // The caption list may be shorter than the grid: a column past its end gets an empty caption,
    // shown as a space over a value column. Captions at even positions are ignored, since those
    // columns are check boxes.
    const std::string caption = c <= captions.Last() ? captions[c] : std::string();
    kit::WGridLabelColumn(g.Id, c, c % 2 == 0 ? std::string() : caption.empty() ? std::string(" ") : caption);
    kit::WGridState(g.Id, c, state(c));
  }
}

int Always_Enabled(int) { return kit::Enabled; }

// A Laue-class list and its coefficient grid.
void Put_Laue_Grid(const Laue_Class_Grid& labels, const Code_Grid& g, int list, int& shown, bool enabled) {
  // A selection below 1 means that no class is chosen, and the list is then left as it stands.
  if (labels.Selected >= 1) kit::WDialogPutOption(list, labels.Selected);
  quellix::Slot_Vector<std::string> captions(labels.Column_Count());
  for (int c = 1; c <= labels.Column_Count(); ++c) captions[c] = labels.Columns[c].Caption;
  Put_Sized_Grid(g, shown, captions, [&labels](int c) {
    // Columns past the end of the labels have no state of their own and stay enabled; the test
    // also keeps the index below within range.
    if (c > labels.Column_Count()) return kit::Enabled;
    const int s = labels.Columns[c].State;
    return s == Column_Read_Only ? kit::Read_Only : s == Column_Disabled ? kit::Disabled : kit::Enabled;
  });
  State(list, enabled);
  State(g.Id, enabled);
}

// The dialog is a parameter because the lists sit on different tabs, and a list can be read only
// while its own tab is selected. The entry starts at 0, below the first real one, for the case
// that no choice is delivered.
int Selected_Entry(int dialog, int list) {
  kit::WDialogSelect(dialog);
  int entry = 0;
  kit::WDialogGetMenu(list, entry);
  kit::Field_Error();
  return entry;
}

// ---- The size and strain page (198) --------------------------------------------------------------

void Put_Size_Strain(const Size_Strain_Page& page) {
  kit::WDialogSelect(Size_Strain_Dialog_Id);
  kit::WDialogPutString(Page_Title_Label, page.Title);
  // List entries count from 1, so a formulation of 0 leaves the list without a new choice.
  if (page.Formulation >= 1) kit::WDialogPutOption(Formulation_List_Id, page.Formulation);

  kit::WDialogSelect(Strain_Tab_Id);
  kit::WDialogPutOption(Strain_Model_List_Id, page.Strain_Model);
  Put_Grid(page.Strain, 2);
  Put_Grid(page.Mixing, 2);
  State(Mixing_Grid_Id, page.Mixing_Enabled);
  // The three sub-tabs get their states first, and the one to show is brought to the front
  // afterwards, when its state is already up to date.
  kit::WDialogTabState(Strain_Sub_Tabs, Axial_Sub_Id, page.Axial_Enabled ? 1 : 0);
  kit::WDialogTabState(Strain_Sub_Tabs, Additional_Sub_Id, page.Additional_Enabled ? 1 : 0);
  kit::WDialogTabState(Strain_Sub_Tabs, Quartic_Sub_Id, page.Quartic_Enabled ? 1 : 0);
  kit::WDialogSetTab(Strain_Sub_Tabs, page.Strain_Shown);
  kit::WDialogSelect(Axial_Sub_Id);
  Put_Grid(page.Axial, No_Codes);
  State(Axial_Grid_Id, page.Axial_Grid_Enabled);
  kit::WDialogSelect(Additional_Sub_Id);
  // The outer dialog's title has this same label id; only the selection just above makes the text
  // land on the sub-page.
  kit::WDialogPutString(Page_Title_Label, page.Additional_Title);
  Put_Sized_Grid(page.Additional, Shown.Additional, page.Additional_Captions, Always_Enabled);
  State(Additional_Grid_Id, page.Additional_Grid_Enabled);
  kit::WDialogSelect(Quartic_Sub_Id);
  Put_Laue_Grid(page.Quartic_Labels, page.Quartic, Strain_Laue_List_Id, Shown.Quartic, page.Quartic_Grid_Enabled);

  kit::WDialogSelect(Size_Tab_Id);
  kit::WDialogPutOption(Size_Model_List_Id, page.Size_Model);
  kit::WDialogTabState(Size_Sub_Tabs, Platelet_Sub_Id, page.Platelet_Enabled ? 1 : 0);
  kit::WDialogTabState(Size_Sub_Tabs, Size_Rules_Sub_Id, page.Rules_Enabled ? 1 : 0);
  kit::WDialogTabState(Size_Sub_Tabs, Harmonic_Sub_Id, page.Harmonic_Enabled ? 1 : 0);
  kit::WDialogTabState(Size_Sub_Tabs, General_Size_Sub_Id, page.General_Size_Enabled ? 1 : 0);
  kit::WDialogSetTab(Size_Sub_Tabs, page.Size_Shown);
  kit::WDialogSelect(Platelet_Sub_Id);
  Put_Grid(page.Platelet, No_Codes);
  State(Platelet_Grid_Id, page.Platelet_Grid_Enabled);
  kit::WDialogSelect(Size_Rules_Sub_Id);
  // Seven is the check-box column of a rule: five integers, the size value in column 6, then its
  // box.
  Put_Grid(page.Rules, 7);
  State(Size_Rules_Grid_Id, page.Rules_Grid_Enabled);
  kit::WDialogSelect(Harmonic_Sub_Id);
  Put_Laue_Grid(page.Harmonic_Labels, page.Harmonic, Size_Laue_List_Id, Shown.Harmonic, page.Harmonic_Grid_Enabled);
  kit::WDialogSelect(General_Size_Sub_Id);
  Put_Grid(page.General_Size, 2);

  // The selection goes back to the outer dialog because the main tab control belongs to it and not
  // to the sub-page filled last.
  kit::WDialogSelect(Size_Strain_Dialog_Id);
  kit::WDialogSetTab(Size_Strain_Tabs, page.Front);
}

// Reads the grids and the front tab, but none of the lists: their choices reach the page through
// Size_Strain_Field. It must run before a handler changes the layout, while the page's grids still
// describe what is on the screen.
void Take_Size_Strain(Size_Strain_Page& page) {
  kit::WDialogSelect(Strain_Tab_Id);
  Take_Grid(page.Strain, 2);
  Take_Grid(page.Mixing, 2);
  kit::WDialogSelect(Axial_Sub_Id);
  Take_Grid(page.Axial, No_Codes);
  kit::WDialogSelect(Additional_Sub_Id);
  Take_Grid(page.Additional, 2);
  kit::WDialogSelect(Quartic_Sub_Id);
  Take_Grid(page.Quartic, 2);
  kit::WDialogSelect(Platelet_Sub_Id);
  Take_Grid(page.Platelet, No_Codes);
  kit::WDialogSelect(Size_Rules_Sub_Id);
  Take_Grid(page.Rules, 7);
  kit::WDialogSelect(Harmonic_Sub_Id);
  Take_Grid(page.Harmonic, 2);
  kit::WDialogSelect(General_Size_Sub_Id);
  Take_Grid(page.General_Size, 2);
  kit::WDialogSelect(Size_Strain_Dialog_Id);
  // The front tab is remembered so that the show that follows does not throw the user back to an
  // earlier tab.
  kit::WDialogGetTab(Size_Strain_Tabs, page.Front);
}

// A change inside one control: the lists lay the page out, a click in a code grid recolours it.
void Size_Strain_Field(Size_Strain_Page& page, int field) {
  // The page has already been taken in when this runs, so the handlers work on the values just
  // typed. Grids without check boxes, such as the platelet vector, have no case: for them the take
  // and the show around this call are enough.
  switch (field) {
    case Formulation_List_Id: Size_Strain_Formulation_Chosen(page, Selected_Entry(Size_Strain_Dialog_Id, field)); break;
    case Strain_Model_List_Id: Strain_Model_Chosen(page, Selected_Entry(Strain_Tab_Id, field)); break;
    case Size_Model_List_Id: Size_Model_Chosen(page, Selected_Entry(Size_Tab_Id, field)); break;
    case Strain_Laue_List_Id: Strain_Laue_Class_Chosen(page, Selected_Entry(Quartic_Sub_Id, field)); break;
    case Size_Laue_List_Id: Size_Laue_Class_Chosen(page, Selected_Entry(Harmonic_Sub_Id, field)); break;
    case Strain_Grid_Id: Update_Code_Cell(page.Strain, 2, Size_Strain_Cell_Format); break;
    case Mixing_Grid_Id: Update_Code_Cell(page.Mixing, 2, Size_Strain_Cell_Format); break;
    case Additional_Grid_Id: Update_Code_Cell(page.Additional, 2, Size_Strain_Cell_Format); break;
    case Strain_Coefficient_Grid_Id: Update_Code_Cell(page.Quartic, 2, Size_Strain_Cell_Format); break;
    case Size_Coefficient_Grid_Id: Update_Code_Cell(page.Harmonic, 2, Size_Strain_Cell_Format); break;
    case General_Size_Grid_Id: Update_Code_Cell(page.General_Size, 2, Size_Strain_Cell_Format); break;
    // The second argument names the check-box column and must agree with the one used to put and
    // take the same grid, here 7.
    case Size_Rules_Grid_Id: Update_Code_Cell(page.Rules, 7, Size_Strain_Cell_Format); break;
    default: break;
  }
}

// ---- The profile parameters page (200) -----------------------------------------------------------

// Grid 1069: the direction in columns 1 to 3, MD-r and Fraction in 4 and 6 with their boxes in 5
// and 7, each cell editable or read-only as the page says.
void Put_Axes_Grid(const Profile_Page& page) {
  const Code_Grid& g = page.Axes_Grid;
  // The row count is set before the cells, so that the kit's grid has exactly the rows the loop
  // fills.
  kit::WGridRows(g.Id, g.Rows);
  for (int r = 1; r <= g.Rows; ++r)
    for (int c = 1; c <= g.Columns; ++c) {
      const Grid_Cell& cell = g.At(c, r);
      if (c == 5 || c == 7) {
        kit::WGridPutCellCheckBox(g.Id, c, r, cell.Checked ? 1 : 0);
      } else {
        kit::WGridPutCellString(g.Id, c, r, cell.Text);
        // A cell without a colour of its own is painted with the fixed colour, which also wipes a
        // colour left from an earlier show.
        kit::WGridColourCell(g.Id, c, r, cell.Colour == Colour_Default ? Colour_Fixed : cell.Colour);
      }
      // The indices are the other way round from At: here the row comes first and the column
      // second.
      const bool read_only = page.Axes_Read_Only[r][c];
      kit::WGridStateCell(g.Id, c, r, read_only ? kit::Read_Only : kit::Enabled);
    }
}

// Counterpart of Put_Axes_Grid. The boxes stand in columns 5 and 7 only, which the alternating
// value and box layout of the other code grids does not describe.
void Take_Axes_Grid(Profile_Page& page) {
  Code_Grid& g = page.Axes_Grid;
  for (int r = 1; r <= g.Rows; ++r)
    for (int c = 1; c <= g.Columns; ++c) {
      Grid_Cell& cell = g.At(c, r);
      if (c == 5 || c == 7) {
        int on = 0;
        kit::WGridGetCellCheckBox(g.Id, c, r, on);
        cell.Checked = on != 0;
      } else {
        // Cleared first, so a cell emptied by the user ends as empty text and does not keep its
        // old value.
        cell.Text.clear();
        if (kit::Grid_Cell_Has_Value(g.Id, c, r)) kit::WGridGetCellString(g.Id, c, r, cell.Text);
      }
    }
  kit::Field_Error();
}

void Put_Captions(int grid, const quellix::Slot_Vector<std::string>& captions) {
  // Steps over the check-box columns: four captioned values use columns 1, 3, 5 and 7. An empty
  // caption becomes a space, as in Put_Sized_Grid.
  for (int c = 1; c <= captions.Last(); c += 2) kit::WGridLabelColumn(grid, c, captions[c].empty() ? " " : captions[c]);
}

// Writes all the controls whether or not they changed, so a handler may alter any part of the page
// without reporting which part it was.
void Put_Profile(const Profile_Page& page) {
  kit::WDialogSelect(Profile_Dialog_Id);
  kit::WDialogPutString(Page_Title_Label, page.Title);
  Put_Grid(page.Factors, 2);
  Put_Grid(page.Cell, 2);

  kit::WDialogSelect(Profile_Shape_Tab_Id);
  // Of this dialog's grids only this one follows the record's column count; the others keep their
  // registered columns and need at most new captions.
  Put_Sized_Grid(page.Fwhm, Shown.Fwhm, page.Fwhm_Captions, Always_Enabled);
  Put_Grid(page.Shape, 2);
  Put_Captions(Shape_Grid_Id, page.Shape_Captions);
  for (int c = 1; c <= page.Shape.Columns; ++c) {
    // The read-only list may be shorter than the grid, and a column past its end is editable. The
    // flag is looked up per column, so a value and its check box can differ.
    const bool read_only = c <= page.Shape_Read_Only.Last() && page.Shape_Read_Only[c] != 0;
    kit::WGridState(Shape_Grid_Id, c, read_only ? kit::Read_Only : kit::Enabled);
  }
  kit::WDialogPutCheckBox(Second_Wavelength_Box_Id, page.Second_Wavelength ? 1 : 0);
  State(Second_Wavelength_Box_Id, page.Second_Box_Enabled);
  Put_Grid(page.Second, 2);
  State(Second_Wavelength_Grid_Id, page.Second_Grid_Enabled);

  kit::WDialogSelect(Profile_Asymmetry_Tab_Id);
  kit::WDialogPutString(Page_Title_Label, page.Asymmetry_Title);
  Put_Grid(page.Asymmetry, 2);
  Put_Captions(Asymmetry_Grid_Id, page.Asymmetry_Captions);
  Put_Grid(page.Axial, 2);
  State(Axial_Divergence_Grid_Id, page.Axial_Enabled);
  Put_Grid(page.Decay, 2);
  Put_Captions(Decay_Grid_Id, page.Decay_Captions);
  State(Decay_Grid_Id, page.Decay_Enabled);

  kit::WDialogSelect(Profile_Orientation_Tab_Id);
  Put_Grid(page.Orientation, 2);
  kit::WDialogPutInteger(Axes_Spinner_Id, page.Axes);
  State(Axes_Spinner_Id, page.Axes_Enabled);
  kit::WDialogPutInteger(Steps_Spinner_Id, page.Steps);
  State(Steps_Spinner_Id, page.Steps_Enabled);
  Put_Axes_Grid(page);

  kit::WDialogSelect(Profile_Dialog_Id);
  kit::WDialogSetTab(Profile_Tabs, page.Front);
}

// The axis count and the second-wavelength box are left out on purpose of the handlers:
// Profile_Field reads them itself and needs the old count in the page to notice a change.
void Take_Profile(Profile_Page& page) {
  kit::WDialogSelect(Profile_Dialog_Id);
  Take_Grid(page.Factors, 2);
  Take_Grid(page.Cell, 2);
  kit::WDialogGetTab(Profile_Tabs, page.Front);
  kit::WDialogSelect(Profile_Shape_Tab_Id);
  Take_Grid(page.Fwhm, 2);
  Take_Grid(page.Shape, 2);
  Take_Grid(page.Second, 2);
  kit::WDialogSelect(Profile_Asymmetry_Tab_Id);
  Take_Grid(page.Asymmetry, 2);
  Take_Grid(page.Axial, 2);
  Take_Grid(page.Decay, 2);
  kit::WDialogSelect(Profile_Orientation_Tab_Id);
  Take_Grid(page.Orientation, 2);
  Take_Axes_Grid(page);
  // While the spinner is disabled its number is not read, so the steps held in the page stay as
  // they are.
  if (page.Steps_Enabled) {
    kit::WDialogGetInteger(Steps_Spinner_Id, page.Steps);
    kit::Field_Error();
  }
  kit::WDialogSelect(Profile_Dialog_Id);
}

void Profile_Field(Profile_Page& page, int field) {
  const Event_Record& e = Last_Event;
  switch (field) {
    case Factors_Grid_Id: Update_Code_Cell(page.Factors, 2, Factors_Format); break;
    case Cell_Grid_Id:
      // The lengths and their boxes fill columns 1 to 6 and the angles start at 7. A click in
      // column 5 (c) therefore uses the length format, one in column 9 (beta) the angle format.
      Update_Code_Cell(page.Cell, 2, Cell_Column(e.Cell_Entered) >= 7 ? Cell_Angle_Format : Cell_Length_Format);
      break;
    case Second_Wavelength_Box_Id: {
      kit::WDialogSelect(Profile_Shape_Tab_Id);
      int on = 0;
      kit::WDialogGetCheckBox(Second_Wavelength_Box_Id, on);
      // The handler changes only the page; the box and its grid get their new look from the show
      // that follows.
      Profile_Second_Wavelength_Changed(page, on != 0);
      break;
    }
    // The cells of the tab pages are rewritten with their grid's own format.
    case Fwhm_Grid_Id: Update_Code_Cell(page.Fwhm, 2, Profile_Table_Format); break;
    case Shape_Grid_Id: Update_Code_Cell(page.Shape, 2, Profile_Table_Format); break;
    case Second_Wavelength_Grid_Id: Update_Code_Cell(page.Second, 2, Profile_Table_Format); break;
    case Asymmetry_Grid_Id: Update_Code_Cell(page.Asymmetry, 2, Profile_Table_Format); break;
    case Axial_Divergence_Grid_Id: Update_Code_Cell(page.Axial, 2, Profile_Table_Format); break;
    case Decay_Grid_Id: Update_Code_Cell(page.Decay, 2, Profile_Table_Format); break;
    case Orientation_Grid_Id: Update_Code_Cell(page.Orientation, 2, Profile_Table_Format); break;
    case Axes_Grid_Id:
      // Called once per check-box column, because each call deals with a single one and this grid
      // has two, 5 and 7.
      Update_Code_Cell(page.Axes_Grid, 5, Profile_Table_Format);
      Update_Code_Cell(page.Axes_Grid, 7, Profile_Table_Format);
      break;
    case Axes_Spinner_Id: {
      kit::WDialogSelect(Profile_Orientation_Tab_Id);
      int n = 0;
      kit::WDialogGetInteger(Axes_Spinner_Id, n);
      kit::Field_Error();
      // Only a real change rebuilds the axes: going from 2 to 3 calls the handler, while an event
      // that brings 2 again leaves the rows untouched.
      if (n != page.Axes) Profile_Axes_Changed(page, n);
      break;
    }
    default: break;
  }
}

// The loop of a page with tabs: a change inside one control takes the page in, goes to on_field
// and shows the page again; Refine All and Fix All go to set_all; OK to store (a refusal shows
// its message and the page stays).
struct Tabbed_Page_Loop {
  // The callbacks carry everything that differs between the two dialogs. They refer to a page
  // owned by the caller, so that page must outlive the loop.
  int Dialog = 0;
  std::function<std::string()> Help;
  std::function<void()> Show, Take;
  std::function<void(int)> Field;
  std::function<void(const std::string&)> Set_All;
  // Returns false to refuse, with the reason in the string.
  std::function<bool(std::string&)> Store;
};

// The first show comes before the loop, as the controls hold nothing of the page until then. The
// lambdas keep a reference to the parameter, which is valid because the loop ends before this
// function returns.
void Run_Tabbed_Page(const Tabbed_Page_Loop& p) {
  p.Show();
  Page_Loop loop;
  loop.Dialog = p.Dialog;
  loop.Help = p.Help;
  loop.Field = [&p](const kit::Win_Message& m) {
    // Different ids mean that the focus moved from one control to another. Nothing is taken in
    // then; what was typed stays in its control until the next take.
    if (m.Command_Value != m.Value2) return;
    p.Take();
    p.Field(m.Value2);
    p.Show();
  };
  loop.Button = [&p](int button) {
    // The take comes first so that Refine All, Fix All and OK work on what is on the screen.
    // Cancel takes it in too, but only into the caller's local page.
    p.Take();
    return Code_Page_Button(button, p.Set_All, p.Show, p.Store);
  };
  Run_Page_Loop(loop);
}

}  // namespace

// The page is a local copy of the work: edits stay in it until Store_Size_Strain_Page is called.
// The dialog must be loaded before the loop's first show fills its controls.
void Run_Size_Strain_Page(int ph, int p) {
  kit::WDialogLoad(Size_Strain_Dialog_Id);
  Shown = Kit_Columns{};
  Size_Strain_Page page = Edit_Ref_Size_Strain(ph, p);
  Tabbed_Page_Loop loop;
  loop.Dialog = Size_Strain_Dialog_Id;
  loop.Help = [] { return std::string(Size_Strain_Help_Topic); };
  loop.Show = [&] { Put_Size_Strain(page); };
  loop.Take = [&] { Take_Size_Strain(page); };
  loop.Field = [&](int field) { Size_Strain_Field(page, field); };
  loop.Set_All = [&](const std::string& state) { Size_Strain_Set_All(page, state); };
  loop.Store = [&](std::string& message) { return Store_Size_Strain_Page(page, message); };
  Run_Tabbed_Page(loop);
}

void Run_Profile_Page(int ph, int p) {
  kit::WDialogLoad(Profile_Dialog_Id);
  Shown = Kit_Columns{};
  kit::WDialogSelect(Profile_Orientation_Tab_Id);
  // Colour and range are set once after loading, since Put_Profile renews only the spinner's
  // number and state. The spinner is on the orientation tab, hence the selection above.
  kit::WDialogColour(Axes_Spinner_Id, Yellow);
  kit::WDialogRangeInteger(Axes_Spinner_Id, 0, Axes_Count_Max);
  Profile_Page page = Edit_Ref_Profile_Parameters(ph, p);
  Tabbed_Page_Loop loop;
  loop.Dialog = Profile_Dialog_Id;
  // The help topic is worked out from the page when help is asked for, whereas the size and strain
  // dialog has one fixed topic.
  loop.Help = [&page] { return Profile_Help_Page(page); };
  loop.Show = [&] { Put_Profile(page); };
  loop.Take = [&] { Take_Profile(page); };
  loop.Field = [&](int field) { Profile_Field(page, field); };
  loop.Set_All = [&](const std::string& state) { Profile_Set_All(page, state); };
  loop.Store = [&](std::string& message) { return Store_Profile_Page(page, message); };
  Run_Tabbed_Page(loop);
}

// Must run before either page is opened, because the pages load these dialogs by id. The tabs and
// sub-pages are registered as dialogs of their own and are tied to their parent through the page
// list of a tab control.
void Register_Size_Strain_Profile_Dialogs() {
  auto dialog = [](int id, std::string caption, std::vector<kit::Control> controls) {
    kit::Dialog_Resource d;
    d.Id = id;
    d.Caption = std::move(caption);
    d.Controls = std::move(controls);
    kit::Register_Dialog(d);
  };
  auto tabs = [](int id, std::vector<int> pages) {
    kit::Control c = Make_Control(id, kit::Control_Kind::Tab);
    c.Pages = std::move(pages);
    return c;
  };
  // Builds value columns without check boxes, all with one format; used for vectors that have no
  // refinement codes and for the direction of an axis.
  auto reals = [](std::vector<std::string> names, const std::string& format) {
    std::vector<kit::Grid_Column> columns;
    for (std::string& n : names) columns.push_back(Grid_Column_Of(std::move(n), kit::Cell_Kind::Real, format));
    return columns;
  };
  const std::vector<kit::Control> buttons{Button_Control(Refine_All, "Refine All"), Button_Control(Fix_All, "Fix All"),
                                          Button_Control(kit::Id_OK, "OK"), Button_Control(kit::Id_Cancel, "Cancel")};

  // Dialog 198 and its pages.
  std::vector<kit::Control> top{
      Label_Control(Page_Title_Label, ""), Label_Control(0, "Model:"),
      List_Control(Formulation_List_Id,
                   {"Strain/Size parameters according to selected models", "General Strain formulation",
                    "General Size formulation", "General Size and Strain formulation (Quadratic form)",
                    "General Size and Strain formulation"}),
      tabs(Size_Strain_Tabs, {Strain_Tab_Id, Size_Tab_Id})};
  top.insert(top.end(), buttons.begin(), buttons.end());
  dialog(Size_Strain_Dialog_Id, "Anisotropic Microestructure Information", top);
  // The order of the model entries matters: the handler receives the entry's number, so "Axial
  // Vector" must stay 2 and "Broadening Model (Quartic form)" 4.
  dialog(Strain_Tab_Id, "Strain",
         {Label_Control(0, "Model:"),
          List_Control(Strain_Model_List_Id,
                       {"None", "Axial Vector", "Additional Strain Parameters", "Broadening Model (Quartic form)"}),
          Label_Control(0, "Anisotropic strain parameters"),
          Grid_Control(Strain_Grid_Id, Code_Columns(Pairs({"Str1", "Str2", "Str3"}), 2), 1),
          Label_Control(0, "Lorentzian strain mixing coefficient"),
          Grid_Control(Mixing_Grid_Id, Code_Columns(Pairs({"XI"}), 2), 1),
          tabs(Strain_Sub_Tabs, {Axial_Sub_Id, Additional_Sub_Id, Quartic_Sub_Id})});
  dialog(Axial_Sub_Id, "Axial Vector", {Grid_Control(Axial_Grid_Id, reals({"Ax1", "Ax2", "Ax3"}, Axial_Format), 1)});
  {
    std::vector<std::string> names;
    // Continues the numbering of Str1 to Str3 on the parent tab. The nine names give 18 columns,
    // which must equal Additional_Loaded_Columns.
    for (int j = 4; j <= 12; ++j) names.push_back("Str" + std::to_string(j));
    dialog(Additional_Sub_Id, "Additional Parameters",
           {Label_Control(Page_Title_Label, "Additional Parameters"),
            Grid_Control(Additional_Grid_Id, Code_Columns(Pairs(names), 2), 1)});
  }
  std::vector<std::string> strain_classes(Strain_Laue_List.begin(), Strain_Laue_List.end());
  // Eight columns with blank headers; the captions depend on the Laue class and arrive with the
  // first show.
  dialog(Quartic_Sub_Id, "Broadening model (Quartic form)",
         {Label_Control(0, "Laue class:"), List_Control(Strain_Laue_List_Id, strain_classes),
          Grid_Control(Strain_Coefficient_Grid_Id, Code_Columns(Pairs({}, Quartic_Loaded_Columns / 2), 2), 1)});
  dialog(Size_Tab_Id, "Size",
         {Label_Control(0, "Model:"),
          List_Control(Size_Model_List_Id, {"None", "Platelets Vector Size", "Rules for Broadening on reflections",
                                            "Anisotropic Lorentzian size broadening (Spherical Harmonic)"}),
          tabs(Size_Sub_Tabs, {Platelet_Sub_Id, Size_Rules_Sub_Id, Harmonic_Sub_Id, General_Size_Sub_Id})});
  dialog(Platelet_Sub_Id, "Platelets Vector",
         {Grid_Control(Platelet_Grid_Id, reals({"V1", "V2", "V3"}, Coefficient_Format), 1)});
  {
    std::vector<kit::Grid_Column> rules;
    // Columns 1 to 5 hold the integers of the condition printed under the grid, which puts the
    // size in 6 and its box in 7, as the put and take calls expect.
    for (int n = 1; n <= 5; ++n) rules.push_back(Grid_Column_Of("n" + std::to_string(n), kit::Cell_Kind::Integer));
    rules.push_back(Grid_Column_Of("Sz", kit::Cell_Kind::Real, Coefficient_Format));
    rules.push_back(Grid_Column_Of("", kit::Cell_Kind::Check_Box));
    dialog(
        Size_Rules_Sub_Id, "Broadening rules on reflections",
        {Grid_Control(Size_Rules_Grid_Id, rules, Max_Size_Rules), Label_Control(0, "n1 H + n2 K + n3 L = n4 N + n5")});
  }
  std::vector<std::string> size_classes(Size_Laue_List.begin(), Size_Laue_List.end());
  // Ten loaded columns give five pairs, again without captions until a class supplies them.
  dialog(Harmonic_Sub_Id, "Broadening Size (SH)",
         {Label_Control(0, "Laue class:"), List_Control(Size_Laue_List_Id, size_classes),
          Grid_Control(Size_Coefficient_Grid_Id, Code_Columns(Pairs({}, Harmonic_Loaded_Columns / 2), 2), 1)});
  dialog(General_Size_Sub_Id, "Generalized Size Parameters",
         {Grid_Control(General_Size_Grid_Id, Code_Columns(Pairs({"Sz1", "Sz2", "Sz3", "Sz4", "Sz5", "Sz6"}), 2), 1)});

  // Dialog 200 and its pages.
  std::vector<kit::Control> profile{
      Label_Control(Page_Title_Label, ""),
      Group_Control("Factors"),
      Grid_Control(Factors_Grid_Id, Code_Columns(Pairs({"Scale", "Overall B-factor"}), 2), 1),
      Group_Control("Cell Parameters"),
      Grid_Control(Cell_Grid_Id, Code_Columns(Pairs({"a", "b", "c", "alpha", "beta", "gamma"}), 2), 1),
      tabs(Profile_Tabs, {Profile_Shape_Tab_Id, Profile_Asymmetry_Tab_Id, Profile_Orientation_Tab_Id})};
  profile.insert(profile.end(), buttons.begin(), buttons.end());
  dialog(Profile_Dialog_Id, "Profile Parameters", profile);
  // Nine FWHM names make 18 columns; adding or removing one requires the same change in
  // Fwhm_Loaded_Columns, or the first show would compare against a wrong count.
  dialog(Profile_Shape_Tab_Id, "FWHM / Shape Parameters",
         {Label_Control(0, "FWHM Parameters"),
          Grid_Control(Fwhm_Grid_Id, Code_Columns(Pairs({"U", "V", "W", "IG", "U_r", "V_r", "W_r", "Shp1", "Shp2"}), 2),
                       1),
          Label_Control(0, "Shape Parameters"),
          Grid_Control(Shape_Grid_Id, Code_Columns(Pairs({"Shape", "Shape #1", "Shape #2", "Shape #3"}), 2), 1),
          Check_Control(Second_Wavelength_Box_Id, "Refine FWHM for second wavelength"),
          Grid_Control(Second_Wavelength_Grid_Id, Code_Columns(Pairs({"U2", "V2", "W2"}), 2), 1)});
  dialog(Profile_Asymmetry_Tab_Id, "Asymmetry Parameters",
         {Label_Control(Page_Title_Label, "Asymmetry Parameters"),
          Grid_Control(Asymmetry_Grid_Id, Code_Columns(Pairs({"P1", "P2", "P3", "P4"}), 2), 1),
          Grid_Control(Axial_Divergence_Grid_Id, Code_Columns(Pairs({"S_L", "D_L"}), 2), 1),
          Grid_Control(Decay_Grid_Id, Code_Columns(Pairs({"P5", "P6", "P7", "P8"}), 2), 1)});
  {
    // Three direction columns come first, so the two pairs appended next occupy 4 to 7 and their
    // boxes fall on 5 and 7, the numbers tested in Put_Axes_Grid and Take_Axes_Grid.
    std::vector<kit::Grid_Column> axes = reals({"h", "k", "l"}, Profile_Table_Format);
    for (auto& c : Code_Columns(Pairs({"MD-r", "Fraction"}), 2)) axes.push_back(c);
    dialog(Profile_Orientation_Tab_Id, "Preferred Orientation",
           {Grid_Control(Orientation_Grid_Id, Code_Columns(Pairs({"G1", "G2"}), 2), 1),
            Label_Control(0, "N. of Preferred Orientations:"), Spinner_Control(Axes_Spinner_Id, 0, Axes_Count_Max),
            Label_Control(0, "Integration Step:"), Spinner_Control(Steps_Spinner_Id, 0, 100000),
            Grid_Control(Axes_Grid_Id, axes, Max_Profile_Axes)});
  }
}

}  // namespace tarnvale::editor::window
