/*
 * Runs the Refinement Information dialog and the parameter pages behind its buttons.
 * Register_Refinement_Dialogs declares the layouts; Edit_Refinement_Dialog runs the main loop and
 * sends a button through Open_Page to a page. A page fills a record from the model, shows it in
 * the kit's fields and grids, takes edits back into it, and stores it on OK. Plain code pages
 * share Run_Page and the atoms pages share Run_Atoms_Page, both built on Run_Page_Loop. The grid
 * column numbers used when showing and taking must agree with the columns registered near the end.
 */
#include "window/refinement_dialog_window.h"

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "atoms_page.h"
#include "background_refinement_pages.h"
#include "choosers.h"
#include "code_cells.h"
#include "complex_moments_page.h"
#include "dialogs.h"
#include "editor.h"
#include "editor_state.h"
#include "events.h"
#include "grids.h"
#include "instrument_page.h"
#include "magnetic_atoms_pages.h"
#include "moment_coefficients_page.h"
#include "kit_types.h"
#include "micro_absorption_page.h"
#include "model/pcr_model.h"
#include "phase_refinement_pages.h"
#include "refinement_dialog.h"
#include "rigid_bodies_page.h"
#include "symmetry_modes_page.h"
#include "window/dialog_tables.h"
#include "window/refinement_page_grids.h"
#include "window/shift_intensity_windows.h"
#include "window/size_strain_profile_windows.h"

namespace tarnvale::editor::window {

namespace {

// The buttons of the atoms pages.
constexpr int Refine_Positions = 1269, Refine_B_Iso = 1509, Refine_B_Aniso = 1510;
// First_Ordering and Weighting_Radio are the first ids of their radio groups; the other buttons
// are reached by adding a position, so the ids of a group must stay consecutive.
constexpr int Cycles_Spinner = 1045, Eps_Field = 1049, R_at_Field = 1052, R_an_Field = 1054, R_pr_Field = 1053,
              R_gl_Field = 1055, Stop_List = 1041, Bragg_Box = 1059, First_Ordering = 1212, Pattern_Tabs = 1051,
              Phase_Tabs = 1093, Weighting_Radio = 1209, Reduction_Spinner = 1094;
// Yellow count spinners: R + 256 G + 65536 B.
constexpr int Yellow = 255 + 256 * 255;
// Shown by Open_Page for a page kind that its switch does not handle.
const char* const Unavailable = "This dialog is not available in this build of the editor.";

void State(int field, bool on) { kit::WDialogFieldState(field, on ? kit::Enabled : kit::Disabled); }

}  // namespace

// ---- Code grids between the headless record and the kit ----------------------------------------

namespace {

// Cell (c, r) of grid `id` from the record: a check box, or a text, coloured by its state unless
// `coloured` is false.
void Put_Code_Cell(int id, const Code_Grid& g, int c, int r, bool box, bool coloured = true) {
  // Columns and rows count from 1, as in the kit's grid calls. A check box shows only the Checked
  // flag; its cell gets neither text nor colour.
  const Grid_Cell& cell = g.At(c, r);
  if (box) {
    kit::WGridPutCellCheckBox(id, c, r, cell.Checked ? 1 : 0);
    return;
  }
  kit::WGridPutCellString(id, c, r, cell.Text);
  // A value cell whose record has no colour of its own is drawn in the colour of a fixed
  // parameter.
  if (coloured) kit::WGridColourCell(id, c, r, cell.Colour == Colour_Default ? Colour_Fixed : cell.Colour);
}

// Cell (c, r) of grid `id` into the record: a check box, or a text, "" for a cell without a value.
void Take_Code_Cell(int id, Code_Grid& g, int c, int r, bool box) {
  Grid_Cell& cell = g.At(c, r);
  if (box) {
    int on = 0;
    kit::WGridGetCellCheckBox(id, c, r, on);
    cell.Checked = on != 0;
    return;
  }
  // The text is cleared first, so a cell the user emptied gives "" and not the text taken in
  // earlier.
  cell.Text.clear();
  if (kit::Grid_Cell_Has_Value(id, c, r)) kit::WGridGetCellString(id, c, r, cell.Text);
}

// An integer cell kept as a text: "" for a cell without a value.
void Take_Integer_Cell(int id, int c, int r, std::string& text) {
  // The same clearing for integers keeps an empty cell apart from a cell holding 0: the first
  // gives "", the second "0".
  text.clear();
  if (!kit::Grid_Cell_Has_Value(id, c, r)) return;
  int n = 0;
  kit::WGridGetCellInteger(id, c, r, n);
  text = std::to_string(n);
}

}  // namespace

// Columns count from 1 and every period-th one becomes a check box. With the headers Name,
// Coefficients and "" and a period of 3, columns 1 and 2 are texts and column 3 is the box.
std::vector<kit::Grid_Column> Code_Columns(const std::vector<std::string>& headers, int period) {
  std::vector<kit::Grid_Column> columns;
  for (std::size_t c = 1; c <= headers.size(); ++c)
    columns.push_back(Grid_Column_Of(
        headers[c - 1], static_cast<int>(c) % period == 0 ? kit::Cell_Kind::Check_Box : kit::Cell_Kind::String));
  return columns;
}

// Columns before `first` hold texts; from it on every period-th column is a check box.
void Put_Grid(const Code_Grid& g, int period, int first, int id) {
  // An id of 0 means the record's own grid. The symmetry-modes page passes another id, because it
  // shows the same kind of record in a different kit grid.
  if (id == 0) id = g.Id;
  // The row count comes first, so that the rows the loop writes to exist in the kit's grid.
  kit::WGridRows(id, g.Rows);
  for (int r = 1; r <= g.Rows; ++r) {
    if (!g.Row_Labels[r].empty()) kit::WGridLabelRow(id, r, g.Row_Labels[r]);
    // The period is counted from column 1 and not from `first`. With period 2 and first 3, column
    // 2 is a text, column 3 a value and column 4 a box. For period 2, `first` must therefore be
    // odd, or values and boxes would swap places.
    for (int c = 1; c <= g.Columns; ++c) Put_Code_Cell(id, g, c, r, c >= first && c % period == 0);
  }
}

// Reads the cells by the same column rule as Put_Grid. The two calls for a grid need the same
// period, first column and id, or a box would be read as a text.
void Take_Grid(Code_Grid& g, int period, int first, int id) {
  if (id == 0) id = g.Id;
  for (int r = 1; r <= g.Rows; ++r)
    for (int c = 1; c <= g.Columns; ++c) Take_Code_Cell(id, g, c, r, c >= first && c % period == 0);
  kit::Field_Error();
}

// Turns a kit message into the event record of the headless side. For a field change,
// Command_Value is the field left and Value2 the field entered; Value3 and Value4 carry the cells
// left and entered in the same way. Kinds other than the three named here become Other.
Event_Record Event_Of(int kind, const kit::Win_Message& m) {
  Event_Record e;
  e.Kind = kind == kit::Field_Changed ? Event_Kind::Field_Changed
           : kind == kit::Push_Button ? Event_Kind::Push_Button
           : kind == kit::Tab_Changed ? Event_Kind::Tab_Changed
                                      : Event_Kind::Other;
  e.Dialog = m.Window_Id;
  e.Field_Left = m.Command_Value;
  e.Field_Entered = m.Value2;
  e.Cell_Left = m.Value3;
  e.Cell_Entered = m.Value4;
  return e;
}

namespace {

// Cells 1..last of row r of grid `id`: from the value column `first_value` (odd) on, value and
// box pairs, the values coloured by their state; the cells before it texts.
void Put_Code_Row(int id, const Code_Grid& g, int r, int first_value, int last) {
  // For first_value 3 and last 12, columns 1 and 2 are plain texts, 3, 5, 7, 9 and 11 coloured
  // values, and 4, 6, 8, 10 and 12 boxes.
  for (int c = 1; c <= last; ++c) Put_Code_Cell(id, g, c, r, c >= first_value && c % 2 == 0, c >= first_value);
}

// Uses the same split as Put_Code_Row, so both need the same first_value and last for a grid.
void Take_Code_Row(int id, Code_Grid& g, int r, int first_value, int last) {
  for (int c = 1; c <= last; ++c) Take_Code_Cell(id, g, c, r, c >= first_value && c % 2 == 0);
}

// An integer cell of the grid kept as its text: an empty text puts nothing.
void Put_Integer_Cell(const Code_Grid& g, int c, int r) {
  // atoi gives 0 for a text that does not begin with a number, so such a text would be shown as 0,
  // while an empty one leaves the cell untouched.
  if (!g.At(c, r).Text.empty()) kit::WGridPutCellInteger(g.Id, c, r, std::atoi(g.At(c, r).Text.c_str()));
}

// Takes the cell back into the text of the same record cell, the counterpart of Put_Integer_Cell.
void Take_Integer_Cell(Code_Grid& g, int c, int r) { Take_Integer_Cell(g.Id, c, r, g.At(c, r).Text); }

// A count spinner made yellow and held to lowest..most.
void Count_Spinner(int spinner, int lowest, int most) {
  kit::WDialogColour(spinner, Yellow);
  kit::WDialogRangeInteger(spinner, lowest, most);
}

// The count a spinner shows, read into n; true when it differs from `count`.
bool New_Count(int spinner, int count, int& n) {
  // A field event can also arrive when the spinner is merely entered. Comparing with the count in
  // the page keeps such an event from laying the grids out again.
  kit::WDialogGetInteger(spinner, n);
  kit::Field_Error();
  return n != count;
}

// One code grid of a page with its period and the format of its click handler.
struct Page_Grid {
  // A pointer into the page record: the record has to stay in place, with its grids not
  // reallocated, until Run_Page returns.
  Code_Grid* Grid;
  int Period;
  std::string Click_Format;
};

// A page of plain code grids: a click inside one of them recolours its cell, other field changes
// go to on_field; the grids are taken in before any button but Help and Cancel goes to on_button
// (true closes the page).
void Run_Page(int dialog, const std::string& help, std::vector<Page_Grid> grids,
              const std::function<bool(int)>& on_button, const std::function<void(int)>& on_field) {
  // The callbacks below hold references to this function's parameters. That works because
  // Run_Page_Loop is called before the function returns, and the loop object ends with it.
  Page_Loop loop;
  loop.Dialog = dialog;
  loop.Help = [&help] { return help; };
  loop.Field = [&](const kit::Win_Message& m) {
    // A click counts for a grid when the field left and the field entered are both that grid. It
    // then does not reach on_field, which handles spinners, boxes and radios.
    bool grid_click = false;
    for (Page_Grid& g : grids)
      if (m.Command_Value == g.Grid->Id && m.Value2 == g.Grid->Id) {
        // The order matters: the typed text is taken in, the clicked cell is updated in the
        // record, and the grid is drawn from the record. Drawing before taking would restore the
        // old text.
        Take_Grid(*g.Grid, g.Period);
        Update_Code_Cell(*g.Grid, g.Period, g.Click_Format);
        Put_Grid(*g.Grid, g.Period);
        grid_click = true;
      }
    if (!grid_click && on_field) on_field(m.Value2);
  };
  loop.Button = [&](int button) {
    // The grids are read before the page's handler runs, so Refine All, Fix All and OK work on the
    // latest cell texts and not on those of the last click.
    for (Page_Grid& g : grids) Take_Grid(*g.Grid, g.Period);
    return on_button(button);
  };
  Run_Page_Loop(loop);
}

}  // namespace

// ---- Pages -----------------------------------------------------------------------------------

void Edit_Ref_Micro_Absorption(int pattern) {
  kit::WDialogLoad(Micro_Absorption_Dialog_Id);
  // The record lives in this function and is captured by reference below. The page is edited on
  // it, and the model is written through Store_Micro_Absorption_Page.
  Micro_Absorption_Page page = Fill_Micro_Absorption_Page(pattern);
  // One routine draws the page, both at opening and when Code_Page_Button needs it, so that the
  // title, switch, enabled state and cells come from the same record.
  auto show = [&page] {
    kit::WDialogPutString(Page_Title_Label, page.Title);
    kit::WDialogPutCheckBox(1344, page.Active ? 1 : 0);
    State(Micro_Absorption_Grid_Id, page.Grid_Enabled);
    Put_Grid(page.Grid, 2);
  };
  show();
  Run_Page(
      Micro_Absorption_Dialog_Id, Micro_Absorption_Help_Topic, {{&page.Grid, 2, Micro_Absorption_Click_Format}},
      [&](int button) {
        // Code_Page_Button gets the three things in which the code pages differ: how to set every
        // code to a state, how to redraw, and how to store. The result tells Run_Page whether to
        // close the page.
        return Code_Page_Button(
            button, [&](const std::string& state) { Micro_Absorption_Set_All(page, state); }, show,
            [&](std::string& message) { return Store_Micro_Absorption_Page(pattern, page, message); });
      },
      [&](int field) {
        // Any field but the switch is ignored. The switch changes the record and the enabled state
        // of the grid; the cells are not redrawn, so text typed in them stays.
        if (field != 1344) return;
        int on = 0;
        kit::WDialogGetCheckBox(1344, on);
        Micro_Absorption_Switch_Changed(page, on != 0);
        State(Micro_Absorption_Grid_Id, page.Grid_Enabled);
      });
}

void Edit_Ref_Propagation_Vectors(int phase) {
  kit::WDialogLoad(Vectors_Dialog_Id);
  // The range is set before the first show, so the spinner has its limits when the count is put
  // in.
  Count_Spinner(1347, 0, Max_Page_Vectors);
  Vectors_Page page = Fill_Vectors_Page(phase);
  auto show = [&page] {
    kit::WDialogPutString(Page_Title_Label, page.Title);
    kit::WDialogPutInteger(1347, page.Count);
    kit::WDialogPutCheckBox(1348, page.Minus_K ? 1 : 0);
    // The "-k" box follows the grid: it can be changed only while the grid is enabled.
    State(Vectors_Grid_Id, page.Grid_Enabled);
    State(1348, page.Grid_Enabled);
    Put_Grid(page.Grid, 2);
  };
  show();
  // Run_Page takes in the grid but knows nothing of this box. It has to be read before each button
  // and each count change, since show() would otherwise put the old state back.
  auto take = [&page] {
    int on = 0;
    kit::WDialogGetCheckBox(1348, on);
    page.Minus_K = on != 0;
  };
  Run_Page(
      Vectors_Dialog_Id, Vectors_Help_Topic, {{&page.Grid, 2, Vectors_Format}},
      [&](int button) {
        take();
        return Code_Page_Button(
            button, [&](const std::string& state) { Vectors_Set_All(page, state); }, show,
            [&](std::string& message) { return Store_Vectors_Page(phase, page, message); });
      },
      [&](int field) {
        int n = 0;
        // Leaves at once for other fields and for an unchanged count, so the code below runs only
        // for a real change of the number of vectors.
        if (field != 1347 || !New_Count(1347, page.Count, n)) return;
        // Cells and box are taken in before the count changes. The record is then laid out for n
        // vectors and drawn, and values typed just before the spinner was used are kept in it.
        Take_Grid(page.Grid, 2);
        take();
        Vectors_Count_Changed(page, n);
        show();
      });
}

namespace {

void Edit_Ref_Further_Parameters(int phase, int pattern) {
  kit::WDialogLoad(Further_Dialog_Id);
  // The spinner has the same limits here as in its registration, 0 to Max_Further_Parameters.
  Count_Spinner(1274, 0, Max_Further_Parameters);
  Further_Page page = Fill_Further_Page(phase, pattern);
  auto show = [&page] {
    kit::WDialogPutString(Page_Title_Label, page.Title);
    kit::WDialogPutInteger(1274, page.Count);
    State(Further_Grid_Id, page.Grid_Enabled);
    // A period of 3 fits the columns name, coefficient and refine box. The same period has to be
    // given to Run_Page and to Take_Grid below.
    Put_Grid(page.Grid, 3);
  };
  show();
  Run_Page(
      Further_Dialog_Id, Further_Help_Topic, {{&page.Grid, 3, Further_Format}},
      [&](int button) {
        return Code_Page_Button(
            button, [&](const std::string& state) { Further_Set_All(page, state); }, show,
            [&](std::string& message) { return Store_Further_Page(phase, pattern, page, message); });
      },
      [&](int field) {
        int n = 0;
        if (field != 1274 || !New_Count(1274, page.Count, n)) return;
        // The period-3 cells are read before Further_Count_Changed resizes the record, as show()
        // then draws over everything in the grid.
        Take_Grid(page.Grid, 3);
        Further_Count_Changed(page, n);
        show();
      });
}

void Edit_Ref_Instrumental_Parameters(int pattern) {
  kit::WDialogLoad(Instrument_Dialog_Id);
  Instrument_Page page = Fill_Instrument_Page(pattern);
  // Both grids are drawn from one record, and the page is opened without a field callback: apart
  // from clicks in the two grids, field changes need no action.
  auto show = [&page] {
    kit::WDialogPutString(Page_Title_Label, page.Title);
    // An empty caption leaves the registered one in place.
    if (!page.Group_Caption.empty()) kit::WDialogPutString(1345, page.Group_Caption);
    // The four labels go to the value columns 1, 3, 5 and 7; the refine boxes between them keep
    // their blank headers.
    for (int i = 0; i < 4; ++i) kit::WGridLabelColumn(Instrument_Upper_Grid_Id, 2 * i + 1, page.Upper_Labels[i]);
    Put_Grid(page.Upper, 2);
    Put_Grid(page.Lower, 2);
    // Column 8 is the refine box of the fourth value. It can be ticked only when that column is
    // labelled exactly "Wavelength", so a changed label text would lock the box.
    kit::WGridStateCell(Instrument_Upper_Grid_Id, 8, 1,
                        page.Upper_Labels[3] == "Wavelength" ? kit::Enabled : kit::Read_Only);
    // Caption 1050 and the lower grid belong together and are enabled only for an epithermal
    // pattern.
    State(1050, page.Epithermal);
    State(Instrument_Lower_Grid_Id, page.Epithermal);
  };
  show();
  Run_Page(
      Instrument_Dialog_Id, page.Help_Topic,
      {{&page.Upper, 2, page.Upper_Format}, {&page.Lower, 2, Instrument_Lower_Format}},
      [&](int button) {
        return Code_Page_Button(
            button, [&](const std::string& state) { Instrument_Set_All(page, state); }, show,
            [&](std::string& message) { return Store_Instrument_Page(pattern, page, message); });
      },
      nullptr);
}

void Edit_Ref_Background_Points(int pattern) {
  kit::WDialogLoad(Background_Points_Dialog_Id);
  // An interpolated background needs at least two points, hence the lower limit of 2, which the
  // registration repeats.
  Count_Spinner(1200, 2, Max_Page_Background_Points);
  Background_Points_Page page = Fill_Background_Points_Page(pattern);
  auto show = [&page] {
    kit::WDialogPutString(Page_Title_Label, page.Title);
    kit::WDialogPutRadioButton(page.Linear ? 1198 : 1199);
    kit::WDialogPutInteger(1200, page.Count);
    State(Background_Points_Grid_Id, page.Grid_Enabled);
    Put_Grid(page.Grid, 3);
    // Column 3 holds the refine boxes. They are locked separately from the grid, so positions and
    // counts can stay editable while the codes are not. Refine All and Fix All follow the same two
    // conditions.
    kit::WGridState(Background_Points_Grid_Id, 3, page.Codes_Editable ? kit::Enabled : kit::Read_Only);
    State(Refine_All, page.Grid_Enabled && page.Codes_Editable);
    State(Fix_All, page.Grid_Enabled && page.Codes_Editable);
  };
  show();
  Run_Page(
      Background_Points_Dialog_Id, Background_Help_Topic, {{&page.Grid, 3, Background_Points_Format}},
      [&](int button) {
        // The import is handled here and returns false, which keeps the page open. Other buttons
        // go on to Code_Page_Button.
        if (button == 1506) {
          // The chooser starts in the directory of the control file.
          std::string name = Directory_Part(Editor.Code_File, Editor.Dir_Separator);
          if (!name.empty() && name.back() != Editor.Dir_Separator) name += Editor.Dir_Separator;
          name += "*.bgr";
          kit::WSelectFile("Background Input File|*.bgr|", 0, name, "Importing Background File");
          // The chooser may have changed the selected dialog, and the calls after it address this
          // page.
          kit::WDialogSelect(Background_Points_Dialog_Id);
          if (kit::Dialog_Info(kit::Exit_Button) != 1) return false;
          std::string message;
          if (!Import_Background_File(page, name, message)) Show_Error(message);
          // The page is drawn again after a failed import too, so the fields match the record in
          // either case.
          show();
          return false;
        }
        return Code_Page_Button(
            button, [&](const std::string& state) { Background_Points_Set_All(page, state); }, show,
            [&](std::string& message) {
              // The radio is read at the moment of storing: position 1 is 1198, linear
              // interpolation, and position 2 is 1199, cubic splines.
              int radio = 1;
              kit::WDialogGetRadioButton(1198, radio);
              page.Linear = radio == 1;
              return Store_Background_Points_Page(pattern, page, message);
            });
      },
      [&](int field) {
        std::string message;
        if (field == 1200) {
          int n = 0;
          if (!New_Count(1200, page.Count, n)) return;
          // Edited points are read in before Background_Points_Count_Changed alters the list, and
          // then the new list is drawn.
          Take_Grid(page.Grid, 3);
          Background_Points_Count_Changed(page, n);
          show();
        } else if (field == 1198 || field == 1199) {
          Take_Grid(page.Grid, 3);
          const bool linear = field == 1198;
          // A click on the method already in use ends here, so no conversion of the points is
          // attempted.
          if (linear == page.Linear) return;
          // Either conversion can refuse and then gives a message. Only a conversion that was
          // carried out redraws the page.
          const bool done =
              linear ? Background_Points_Linear_Chosen(page, message) : Background_Points_Splines_Chosen(page, message);
          if (!done) {
            // The method stays; the radio stays as clicked.
            Show_Error(message);
            return;
          }
          show();
        }
      });
}

void Edit_Ref_Background_Polynomial(int pattern) {
  kit::WDialogLoad(Background_Polynomial_Dialog_Id);
  Background_Polynomial_Page page = Fill_Background_Polynomial_Page(pattern);
  auto show = [&page] {
    kit::WDialogPutString(Page_Title_Label, page.Title);
    if (!page.Group_Text.empty()) kit::WDialogPutString(1202, page.Group_Text);
    // The coefficients are spread over four grids of value and box pairs, each with its own
    // enabled state.
    for (std::size_t g = 0; g < 4; ++g) {
      Put_Grid(page.Grids[g], 2);
      State(page.Grids[g].Id, page.Grid_Enabled[g]);
    }
    // Columns 9 to 12 of the first grid are its last two value and box pairs. They are locked
    // after the cells have been written.
    if (page.Top_Tail_Read_Only)
      for (int c = 9; c <= 12; ++c) kit::WGridState(Polynomial_Grid_Ids[0], c, kit::Read_Only);
  };
  show();
  std::vector<Page_Grid> grids;
  // Each entry points into page.Grids, so the four grids must stay where they are while Run_Page
  // is active.
  for (Code_Grid& g : page.Grids) grids.push_back({&g, 2, Background_Polynomial_Format});
  Run_Page(
      Background_Polynomial_Dialog_Id, Background_Help_Topic, grids,
      [&](int button) {
        return Code_Page_Button(
            button, [&](const std::string& state) { Background_Polynomial_Set_All(page, pattern, state); }, show,
            [&](std::string& message) { return Store_Background_Polynomial_Page(pattern, page, message); });
      },
      nullptr);
}

// ---- The loop of the atoms pages ---------------------------------------------------------------

// A count spinner of an atoms page: the count it stands for and what a new count does to the
// page. A spinner with a most above 0 is yellow and takes 0 to most.
struct Page_Count {
  // Count is a function and not a number, so that the loop compares the spinner with the count the
  // page has at that moment, after earlier changes. With Most at 0 the spinner keeps its
  // registered colour and range.
  int Spinner = 0, Most = 0;
  std::function<int()> Count;
  std::function<void(int)> Changed;
};

// What the loop of an atoms page asks of its page.
struct Atoms_Page_Loop {
  // The callbacks usually capture a page record of the function that builds this loop. That
  // function must still be running, which it is, because Run_Atoms_Page returns only when the page
  // is closed.
  int Dialog = 0;
  std::string Help;  // none: Help does nothing
  std::function<void()> Show, Take;
  std::function<void(const kit::Win_Message&)> Cell_Changed;  // a change within one field
  std::vector<Page_Count> Counts;
  std::function<void(int)> Field_Changed;  // any field but the count spinners; may be empty
  std::function<void(int)> Button;
  std::function<bool(std::string&)> Store;
};

// A field change takes the grids in, lets the page react to the cell and to the count spinner
// (or to the field) and shows it again; OK stores (a refused OK shows its message and the page
// stays); other buttons go to the page.
void Run_Atoms_Page(const Atoms_Page_Loop& p) {
  // The order is load, limits, values: the fields must exist before they are set, and the spinners
  // get their ranges before Show writes the counts.
  kit::WDialogLoad(p.Dialog);
  for (const Page_Count& count : p.Counts)
    if (count.Most > 0) Count_Spinner(count.Spinner, 0, count.Most);
  p.Show();
  Page_Loop loop;
  loop.Dialog = p.Dialog;
  // With no topic the handler stays empty and is not replaced by one that returns an empty name.
  if (!p.Help.empty()) loop.Help = [&p] { return p.Help; };
  loop.Field = [&p](const kit::Win_Message& m) {
    // Everything on the page is read first, because the Show at the end rewrites it and would lose
    // whatever had not been taken in.
    p.Take();
    // Only a change that begins and ends in the same field can be a change of a cell; moving from
    // a grid to a spinner is not passed on here.
    if (m.Command_Value == m.Value2) p.Cell_Changed(m);
    const auto count =
        std::find_if(p.Counts.begin(), p.Counts.end(), [&m](const Page_Count& c) { return c.Spinner == m.Value2; });
    // The entered field is looked up among the count spinners. For a page count of 5 and a spinner
    // at 7, New_Count gives n = 7 and Changed(7) runs; at 5 nothing is changed. A field that is no
    // spinner goes to Field_Changed if the page has one.
    int n = 0;
    if (count != p.Counts.end()) {
      if (New_Count(count->Spinner, count->Count(), n)) count->Changed(n);
    } else if (p.Field_Changed) {
      p.Field_Changed(m.Value2);
    }
    // The page is drawn after every field event, since Take alone can have altered the layout, for
    // example through a new thermal kind.
    p.Show();
  };
  loop.Button = [&p](int button) {
    // OK also needs the current fields, so they are taken in before the button is looked at.
    p.Take();
    if (button == kit::Id_OK) {
      std::string message;
      // Returning true closes the page. A refused store returns false, and the record keeps the
      // edits for another try.
      if (p.Store(message)) return true;
      Show_Error(message);
      return false;
    }
    // The page's own button changes the record, for example its refine codes, and Show then makes
    // the change visible.
    p.Button(button);
    p.Show();
    return false;
  };
  Run_Page_Loop(loop);
}

// ---- The standard atoms page (174) ---------------------------------------------------------------

struct Atom_Grid_Ids {
  // The defaults are the grids of the standard page. The symmetry-modes page passes its own two
  // ids and 0 for the third, as it has no such grid.
  int Atoms = Atoms_Grid_Id, Terms = Atoms_Terms_Grid_Id, Sash = Atoms_Sash_Grid_Id;  // Sash 0: none
};

void Put_Atoms(const Atoms_Page& page, const Atom_Grid_Ids& ids = {}) {
  kit::WDialogPutString(Page_Title_Label, page.Title);
  kit::WDialogPutInteger(Atoms_Count_Spinner, page.Count);
  const Code_Grid& g = page.Atoms;
  kit::WGridRows(ids.Atoms, g.Rows);
  for (int r = 1; r <= g.Rows; ++r) {
    kit::WGridLabelRow(ids.Atoms, r, g.Row_Labels[r]);
    // Label and type are the texts in columns 1 and 2; X, Y, Z, B and Occ with their boxes fill
    // columns 3 to 12.
    Put_Code_Row(ids.Atoms, g, r, 3, 12);
    // An option below 1 has no entry in the list, so nothing is put and the cell keeps what it
    // shows.
    if (page.Option[r] >= 1) kit::WGridPutCellOption(ids.Atoms, 13, r, page.Option[r]);
    kit::WGridPutCellInteger(ids.Atoms, 14, r, page.Species[r]);
    kit::WGridStateCell(ids.Atoms, 14, r, page.Species_Editable ? kit::Enabled : kit::Read_Only);
    // Columns 9 and 10 are B and its refine box. Both are locked together for an atom where
    // Atoms_Biso_Read_Only holds, and opened again when it no longer does.
    const bool aniso = Atoms_Biso_Read_Only(page, r);
    kit::WGridStateCell(ids.Atoms, 9, r, aniso ? kit::Read_Only : kit::Enabled);
    kit::WGridStateCell(ids.Atoms, 10, r, aniso ? kit::Read_Only : kit::Enabled);
  }
  State(ids.Atoms, page.Atoms_Enabled);
  Put_Grid(page.Terms, 2, 1, ids.Terms);
  // All 14 value columns get a label, at 1, 3, and so on to 27, even where the record has fewer
  // columns.
  for (int k = 1; k <= 14; ++k) kit::WGridLabelColumn(ids.Terms, 2 * k - 1, page.Terms_Labels[k - 1]);
  // The kit's grid has 28 columns. If the record uses 12 of them, columns 13 to 28 are made
  // read-only.
  for (int c = page.Terms.Columns + 1; c <= 28; ++c) kit::WGridState(ids.Terms, c, kit::Read_Only);
  State(ids.Terms, page.Terms_Enabled);
  // The rest concerns the special form factors, which a page with a Sash id of 0 does not show.
  if (ids.Sash == 0) return;
  kit::WGridRows(ids.Sash, 3 * static_cast<int>(page.Sash.size()));
  for (std::size_t b = 0; b < page.Sash.size(); ++b) {
    const Sash_Block& s = page.Sash[b];
    // Each block takes three rows: block 0 starts at row 1, block 1 at row 4 and block 2 at row 7.
    // Atom label, kind and number of terms stand in the first of the three.
    const int top = 3 * static_cast<int>(b) + 1;
    kit::WGridLabelRow(ids.Sash, top, "Atom #" + std::to_string(s.Atom));
    if (s.Kind >= 1) kit::WGridPutCellOption(ids.Sash, 1, top, s.Kind);
    kit::WGridPutCellString(ids.Sash, 6, top, s.Terms);
    // The row names of the indices depend on the kind: option 2, "Cubic", names two rows l and j
    // and leaves the third blank, and any other kind uses l, m, m.
    static const char* const index_names[2][3] = {{"l", "m", "m"}, {"l", "j", ""}};
    for (int r = 0; r < 3; ++r) {
      kit::WGridPutCellString(ids.Sash, 7, top + r, index_names[s.Kind == 2 ? 1 : 0][r]);
      // The matrix goes to columns 3 to 5 and the twelve index columns to 8 to 19; column 7
      // between them holds the row names. These numbers follow the columns built in
      // Register_Atoms_Page.
      for (int c = 0; c < 3; ++c) kit::WGridPutCellString(ids.Sash, 3 + c, top + r, s.Matrix[r][c]);
      for (int t = 0; t < 12; ++t) kit::WGridPutCellString(ids.Sash, 8 + t, top + r, s.Indices[r][t]);
    }
  }
  State(ids.Sash, page.Sash_Enabled);
}

// Reads back what Put_Atoms wrote and needs the same ids. Labels, titles and enabled states are
// not read, as the user cannot change them.
void Take_Atoms(Atoms_Page& page, const Atom_Grid_Ids& ids = {}) {
  Code_Grid& g = page.Atoms;
  for (int r = 1; r <= g.Rows; ++r) {
    Take_Code_Row(ids.Atoms, g, r, 3, 12);
    kit::WGridGetCellOption(ids.Atoms, 13, r, page.Option[r]);
    // A species that is shown read-only is not read, so the page keeps its own number for it.
    if (page.Species_Editable) kit::WGridGetCellInteger(ids.Atoms, 14, r, page.Species[r]);
  }
  Take_Grid(page.Terms, 2, 1, ids.Terms);
  // The block layout is the one Put_Atoms used: three rows each, with kind and number of terms in
  // the first row. With a Sash id of 0 the loop does not run at all.
  for (std::size_t b = 0; ids.Sash != 0 && b < page.Sash.size(); ++b) {
    Sash_Block& s = page.Sash[b];
    const int top = 3 * static_cast<int>(b) + 1;
    kit::WGridGetCellOption(ids.Sash, 1, top, s.Kind);
    kit::WGridGetCellString(ids.Sash, 6, top, s.Terms);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) kit::WGridGetCellString(ids.Sash, 3 + c, top + r, s.Matrix[r][c]);
      for (int t = 0; t < 12; ++t) kit::WGridGetCellString(ids.Sash, 8 + t, top + r, s.Indices[r][t]);
    }
  }
  kit::Field_Error();
}

void Edit_Ref_Atoms(int phase) {
  Atoms_Page page = Fill_Atoms_Page(phase);
  Atoms_Page_Loop loop;
  loop.Dialog = Atoms_Dialog_Id;
  loop.Help = Atoms_Help_Topic;
  loop.Show = [&] { Put_Atoms(page); };
  loop.Take = [&] { Take_Atoms(page); };
  loop.Cell_Changed = [&](const kit::Win_Message& m) {
    // A change within any other field, such as the count spinner, has no code cell to update.
    if (m.Value2 != Atoms_Grid_Id && m.Value2 != Atoms_Terms_Grid_Id) return;
    Code_Grid& g = m.Value2 == Atoms_Grid_Id ? page.Atoms : page.Terms;
    // Only the pairs of columns 3 to 12 of the atoms grid are code cells.
    if (m.Value2 == Atoms_Terms_Grid_Id || (Cell_Column(m.Value4) >= 4 && Cell_Column(m.Value4) <= 12))
      Update_Code_Cell(g, 2, Atoms_Format);
  };
  loop.Field_Changed = [&](int field) {
    // Reacts to the atoms grid as a whole, after Cell_Changed has dealt with a single cell of it.
    if (field == Atoms_Grid_Id) Atoms_Grid_Changed(page, phase);
  };
  // Both lambdas refer to the page, so the loop sees the count that Atoms_Count_Changed leaves
  // behind.
  loop.Counts = {{Atoms_Count_Spinner, Max_Page_Atoms, [&] { return page.Count; },
                  [&](int n) { Atoms_Count_Changed(page, phase, n); }}};
  loop.Button = [&](int button) { Atoms_Button(page, button); };
  loop.Store = [&](std::string& message) { return Read_Ref_Atoms(phase, page.Atoms_Before, page, message); };
  Run_Atoms_Page(loop);
}

// ---- Atoms pages of conical moments (183) and basis functions (178) ------------------------------

// The loop both pages share, on the page as it opens.
void Magnetic_Atoms(Magnetic_Atoms_Page page, int phase) {
  // The page was passed by value, and the callbacks refer to this copy. It lives until
  // Run_Atoms_Page at the end returns.
  Atoms_Page_Loop loop;
  loop.Dialog = page.Dialog;
  loop.Help = page.Help_Topic;
  loop.Show = [&page] {
    kit::WDialogPutString(Page_Title_Label, page.Title);
    kit::WDialogPutInteger(Atoms_Count_Spinner, page.Count);
    // The first code column comes from the page, because the registered atoms grids differ: the
    // conical one begins with two texts, the basis-function one with four.
    Put_Grid(page.Atoms, 2, page.First_Code_Column);
    State(page.Atoms.Id, page.Count > 0);
    for (const Slot_Grid& e : page.Extra) {
      Put_Grid(e.Grid, 2);
      for (int c = 1; c <= e.Column_Labels.Last(); ++c)
        if (!e.Column_Labels[c].empty()) kit::WGridLabelColumn(e.Grid.Id, c, e.Column_Labels[c]);
      // A Read_Only_From of 0 locks nothing; a value of 13 would lock column 13 and those after
      // it.
      if (e.Read_Only_From > 0)
        for (int c = e.Read_Only_From; c <= e.Grid.Columns; ++c) kit::WGridState(e.Grid.Id, c, kit::Read_Only);
      // An extra grid needs both its own flag and at least one atom, so an empty page offers only
      // the count.
      State(e.Grid.Id, e.Enabled && page.Count > 0);
    }
    if (!page.Label_1397.empty()) kit::WDialogPutString(1397, page.Label_1397);
    if (!page.Label_1406.empty()) kit::WDialogPutString(1406, page.Label_1406);
  };
  loop.Take = [&page] {
    // The first code column must be the one used in Show, so that texts and boxes are read from
    // the columns they were put in.
    Take_Grid(page.Atoms, 2, page.First_Code_Column);
    for (Slot_Grid& e : page.Extra) Take_Grid(e.Grid, 2);
  };
  loop.Cell_Changed = [&page](const kit::Win_Message& m) {
    // A click in the leading text columns has no code to update, hence the test on the column of
    // the cell entered.
    if (m.Value2 == page.Atoms.Id && Cell_Column(m.Value4) > page.First_Code_Column)
      Update_Code_Cell(page.Atoms, 2, "(f10.5)");
    for (Slot_Grid& e : page.Extra)
      if (m.Value2 == e.Grid.Id) Update_Code_Cell(e.Grid, 2, "(f10.5)");
  };
  loop.Counts = {{Atoms_Count_Spinner, Max_Page_Atoms, [&page] { return page.Count; },
                  [&page](int n) { Magnetic_Atoms_Count_Changed(page, n); }}};
  loop.Button = [&page](int button) { Magnetic_Atoms_Button(page, button); };
  loop.Store = [&](std::string& message) { return Store_Magnetic_Atoms_Page(phase, page, message); };
  Run_Atoms_Page(loop);
}

// Which dialog opens is decided by the filled page, as Magnetic_Atoms takes both the dialog id and
// the help topic from it.
void Edit_Ref_Atoms_Conical(int phase) { Magnetic_Atoms(Fill_Conical_Page(phase), phase); }

void Edit_Ref_Atoms_Basis_Functions(int phase) { Magnetic_Atoms(Fill_Basis_Page(phase), phase); }

// ---- The moment-coefficient atoms page (185) -------------------------------------------------------

// The atoms grid of the magnetic pages 185 and 189: texts 1..4, code pairs 5..14, the kind's
// option in 15 (none put for a kind no option shows) and an integer in 16.
void Put_Magnetic_Atom_Rows(const Code_Grid& g, const quellix::Slot_Vector<int>& option) {
  const int id = g.Id;
  // Sets the row count to the number of atoms before any cell of these rows is written.
  kit::WGridRows(id, g.Rows);
  for (int r = 1; r <= g.Rows; ++r) {
    kit::WGridLabelRow(id, r, g.Row_Labels[r]);
    Put_Code_Row(id, g, r, 5, 14);
    if (option[r] >= 1) kit::WGridPutCellOption(id, 15, r, option[r]);
    Put_Integer_Cell(g, 16, r);
  }
}

// The same grid back into the page; options holds the options now chosen (a row without one
// keeps its entry).
void Take_Magnetic_Atom_Rows(Code_Grid& g, quellix::Slot_Vector<int>& options) {
  const int id = g.Id;
  for (int r = 1; r <= g.Rows; ++r) {
    Take_Code_Row(id, g, r, 5, 14);
    // Starts at 0, so a row for which the kit gives no option fails the test below and keeps its
    // entry. The second test keeps a grid with more rows than options from writing past the end.
    int option = 0;
    kit::WGridGetCellOption(id, 15, r, option);
    if (option >= 1 && r <= options.Last()) options[r] = option;
    Take_Integer_Cell(g, 16, r);
  }
}

// What the pages 185 and 189 show alike: the title, the count, the atoms grid and the moment grid
// with its column labels.
template <class Page>
void Put_Atoms_And_Moments(const Page& page) {
  kit::WDialogPutString(Page_Title_Label, page.Title);
  kit::WDialogPutInteger(Atoms_Count_Spinner, page.Count);
  Put_Magnetic_Atom_Rows(page.Atoms, page.Option);
  State(page.Atoms.Id, page.Atoms_Enabled);
  Put_Grid(page.Moments, 2);
  // Seven value columns, 1, 3, and so on to 13; an empty label leaves the header as it is.
  for (int c = 1; c <= 13; c += 2)
    if (!page.Moment_Labels[c].empty()) kit::WGridLabelColumn(page.Moments.Id, c, page.Moment_Labels[c]);
  State(page.Moments.Id, page.Moments_Enabled);
}

// A code grid shown in a kit grid of 28 columns: the cells past its own columns are blank.
void Put_Wide_Grid(const Code_Grid& g) {
  // The record may have fewer columns than the kit's grid. Clearing the rest removes values left
  // there by a wider layout: with 12 columns in use, cells 13 to 28 of each row are blanked.
  Put_Grid(g, 2);
  for (int r = 1; r <= g.Rows; ++r)
    for (int c = g.Columns + 1; c <= 28; ++c) kit::WGridClearCell(g.Id, c, r);
}

void Put_Moment_Coefficients(const Moment_Coefficients_Page& page) {
  Put_Atoms_And_Moments(page);
  // The kit's grid keeps its 28 columns: those the layout does not use are blank and read-only.
  const Code_Grid& t = page.Terms;
  Put_Wide_Grid(t);
  // An unused column gets " " as its header, which replaces a name that an earlier layout may have
  // put there.
  for (int c = 1; c <= 27; c += 2)
    kit::WGridLabelColumn(t.Id, c, page.Terms_Labels[c].empty() ? " " : page.Terms_Labels[c]);
  // All 28 columns are set on each show, and not only the locked ones, because the layout can grow
  // again when another kind is chosen. Columns 13 and 14 are also locked when the last pair is
  // disabled.
  for (int c = 1; c <= 28; ++c)
    kit::WGridState(t.Id, c,
                    c > t.Columns || (page.Terms_Last_Pair_Disabled && c >= 13) ? kit::Read_Only : kit::Enabled);
  State(t.Id, page.Terms_Enabled);
}

// The grids into the page; a row whose kind option changed re-lays the other grids out.
void Take_Moment_Coefficients(Moment_Coefficients_Page& page, int phase) {
  // The options are read into a copy, so that the old ones in the page can still be compared with
  // the new ones.
  quellix::Slot_Vector<int> options = page.Option;
  Take_Magnetic_Atom_Rows(page.Atoms, options);
  // All grids are taken in before any row changes its kind. A type change gives the record another
  // layout, and the kit's cells still follow the old one until the next show.
  Take_Grid(page.Moments, 2);
  Take_Grid(page.Terms, 2);
  kit::Field_Error();
  // Only rows whose option differs are passed on; a row without a chosen option still equals its
  // old entry and is skipped.
  for (int r = 1; r <= options.Last(); ++r)
    if (options[r] != page.Option[r]) Moment_Coefficients_Type_Changed(page, phase, r, options[r]);
}

void Edit_Ref_Atoms_Moment_Coefficients(int phase) {
  Moment_Coefficients_Page page = Fill_Moment_Coefficients_Page(phase);
  Atoms_Page_Loop loop;
  loop.Dialog = Moment_Coefficients_Dialog_Id;
  loop.Help = Moment_Coefficients_Help_Topic;
  loop.Show = [&] { Put_Moment_Coefficients(page); };
  loop.Take = [&] { Take_Moment_Coefficients(page, phase); };
  // This page hands every change within one field to its own handler, which gets no field id from
  // here.
  loop.Cell_Changed = [&](const kit::Win_Message&) { Moment_Coefficients_Cell_Changed(page); };
  loop.Counts = {{Atoms_Count_Spinner, Max_Page_Atoms, [&] { return page.Count; },
                  [&](int n) { Moment_Coefficients_Count_Changed(page, phase, n); }}};
  loop.Button = [&](int button) { Moment_Coefficients_Button(page, button); };
  loop.Store = [&](std::string& message) { return Store_Moment_Coefficients_Page(phase, page, message); };
  Run_Atoms_Page(loop);
}

// ---- The complex-moment atoms page (189) -----------------------------------------------------------

void Put_Complex_Moments(const Complex_Moments_Page& page) {
  Put_Atoms_And_Moments(page);
  // The kit's betas grid keeps the resource's 28 columns: those past the six pairs are blank and
  // read-only.
  const Code_Grid& b = page.Betas;
  Put_Wide_Grid(b);
  // Labels the value columns 1 to 13; the seventh lies past the six pairs in use, whose last box
  // is column 12.
  for (int c = 1; c <= 13; c += 2) kit::WGridLabelColumn(b.Id, c, page.Betas_Labels[c]);
  for (int c = 1; c <= 28; ++c) kit::WGridState(b.Id, c, c >= 13 ? kit::Read_Only : kit::Enabled);
  State(b.Id, page.Betas_Enabled);
  // Waves: code pairs in 1..14, Dep and Dvek spinners in 15 and 16.
  const Code_Grid& w = page.Waves;
  // The waves grid has its own rows, independent of the atoms. Its first column is already a
  // value, so the pairs start at 1 and no text columns come before them.
  kit::WGridRows(w.Id, w.Rows);
  for (int r = 1; r <= w.Rows; ++r) {
    kit::WGridLabelRow(w.Id, r, w.Row_Labels[r]);
    Put_Code_Row(w.Id, w, r, 1, 14);
    for (int c : {15, 16}) Put_Integer_Cell(w, c, r);
  }
  State(w.Id, page.Waves_Enabled);
}

// The grids into the page; a changed kind option or number of waves lays the other grids out.
void Take_Complex_Moments(Complex_Moments_Page& page, int phase) {
  quellix::Slot_Vector<int> options = page.Option;
  std::vector<std::string> waves;
  // Column 16 of the atoms grid holds the number of waves. Its texts are copied before the grid is
  // read, as the read overwrites them; row r is kept at index r - 1.
  for (int r = 1; r <= page.Atoms.Rows; ++r) waves.push_back(page.Atoms.At(16, r).Text);
  Take_Magnetic_Atom_Rows(page.Atoms, options);
  Take_Grid(page.Moments, 2);
  Take_Grid(page.Betas, 2);
  Code_Grid& w = page.Waves;
  // Read with the same split as in Put_Complex_Moments: pairs in 1 to 14, then the two integers.
  for (int r = 1; r <= w.Rows; ++r) {
    Take_Code_Row(w.Id, w, r, 1, 14);
    for (int c : {15, 16}) Take_Integer_Cell(w, c, r);
  }
  kit::Field_Error();
  // The layout is changed only after every grid has been read. If a kind option changed, the
  // second loop is skipped; otherwise the first row with a different number of waves causes one
  // new layout, and the flag ends the loop there.
  bool laid_out = false;
  for (int r = 1; r <= options.Last(); ++r)
    if (options[r] != page.Option[r]) {
      Complex_Moments_Type_Changed(page, phase, r, options[r]);
      laid_out = true;
    }
  // The texts are compared, so an emptied cell also counts as a change from "1".
  for (int r = 1; r <= page.Atoms.Rows && !laid_out; ++r)
    if (page.Atoms.At(16, r).Text != waves[r - 1]) {
      Complex_Moments_Waves_Changed(page, phase);
      laid_out = true;
    }
}

void Edit_Ref_Atoms_Complex_Moments(int phase) {
  Complex_Moments_Page page = Fill_Complex_Moments_Page(phase);
  Atoms_Page_Loop loop;
  loop.Dialog = Complex_Moments_Dialog_Id;
  loop.Help = Complex_Moments_Help_Topic;
  loop.Show = [&] { Put_Complex_Moments(page); };
  loop.Take = [&] { Take_Complex_Moments(page, phase); };
  // Unlike the moment-coefficient page, this handler is also given the phase.
  loop.Cell_Changed = [&](const kit::Win_Message&) { Complex_Moments_Cell_Changed(page, phase); };
  loop.Counts = {{Atoms_Count_Spinner, Max_Page_Atoms, [&] { return page.Count; },
                  [&](int n) { Complex_Moments_Count_Changed(page, phase, n); }}};
  loop.Button = [&](int button) { Complex_Moments_Button(page, button); };
  loop.Store = [&](std::string& message) { return Store_Complex_Moments_Page(phase, page, message); };
  Run_Atoms_Page(loop);
}

// ---- The rigid-body atoms page (167) ---------------------------------------------------------------

// The kit's grid 1408 keeps its columns: 1 to 11 the plain form, 12 "N", 13 to 15 the Z matrix's
// N1 to N3. The form not shown is blank and read-only.
constexpr int Rigid_Connectivity_Column = 13;

void Put_Rigid_Bodies(const Rigid_Bodies_Page& page) {
  kit::WDialogPutString(Page_Title_Label, page.Title);
  kit::WDialogPutInteger(Rigid_Free_Spinner, page.Free_Count);
  kit::WDialogPutInteger(Rigid_Blocks_Spinner, page.Block_Count);
  // The two counts have separate rules: the block spinner and the Z matrix box are each enabled by
  // a flag of their own in the page.
  State(Rigid_Blocks_Spinner, page.Block_Spinner_Enabled);
  kit::WDialogPutCheckBox(Rigid_Z_Matrix_Box, page.Z_Matrix ? 1 : 0);
  State(Rigid_Z_Matrix_Box, page.Z_Box_Enabled);
  // Label and type come first, so the value and box pairs of the free atoms begin in column 3.
  Put_Grid(page.Free, 2, 3);
  State(Rigid_Free_Grid_Id, page.Free_Enabled);
  const Code_Grid& b = page.Blocks;
  // A block row is the name in column 1, the number of atoms in 2, and six value and box pairs in
  // 3 to 14.
  kit::WGridRows(b.Id, b.Rows);
  for (int r = 1; r <= b.Rows; ++r) {
    kit::WGridLabelRow(b.Id, r, b.Row_Labels[r]);
    kit::WGridPutCellString(b.Id, 1, r, b.At(1, r).Text);
    int n = 0;
    // A text that is no integer clears the cell, so an undefined number of atoms is seen as blank
    // and not as 0.
    if (Cell_Integer(b.At(2, r).Text, n)) kit::WGridPutCellInteger(b.Id, 2, r, n);
    else kit::WGridClearCell(b.Id, 2, r);
    for (int c = 3; c <= 14; ++c) Put_Code_Cell(b.Id, b, c, r, c % 2 == 0);
  }
  State(b.Id, page.Blocks_Enabled);
  // The record of the internal coordinates is asked for in the form now chosen, so its columns
  // differ between the plain form and the Z matrix, while the kit's grid keeps the same ones.
  const Code_Grid shown = Rigid_Internal_Shown(page);
  const int id = Rigid_Internal_Grid_Id;
  kit::WGridRows(id, shown.Rows);
  const char* const plain[] = {"R", "Theta", "Phi"};
  const char* const z_matrix[] = {"Distance", "Angle", "Torsion"};
  // The three coordinates share columns 2, 4 and 6 in both forms; only their names change with the
  // box.
  for (int k = 0; k < 3; ++k) kit::WGridLabelColumn(id, 2 + 2 * k, page.Z_Matrix ? z_matrix[k] : plain[k]);
  const char* const plain_rest[] = {"B", "", "Occ", "", "N"};
  // Columns 8 to 12 belong to the plain form alone. They are renamed and locked or opened on each
  // show, because the user can switch forms while the page is open.
  for (int c = 8; c <= 12; ++c) {
    kit::WGridLabelColumn(id, c, page.Z_Matrix ? " " : plain_rest[c - 8]);
    kit::WGridState(id, c, page.Z_Matrix ? kit::Read_Only : kit::Enabled);
  }
  for (int k = 0; k < 3; ++k) {
    kit::WGridLabelColumn(id, Rigid_Connectivity_Column + k, page.Z_Matrix ? "N" + std::to_string(k + 1) : " ");
    kit::WGridState(id, Rigid_Connectivity_Column + k, page.Z_Matrix ? kit::Enabled : kit::Read_Only);
  }
  for (int r = 1; r <= shown.Rows; ++r) {
    kit::WGridLabelRow(id, r, shown.Row_Labels[r]);
    kit::WGridPutCellString(id, 1, r, shown.At(1, r).Text);
    // The last column with a value or box pair is 7 for the Z matrix (type and three pairs) and 11
    // for the plain form (type and five pairs).
    const int last = page.Z_Matrix ? 7 : 11;
    // One text column comes first here, so the boxes fall in the odd columns 3, 5, 7 and so on,
    // the reverse of the other atoms grids.
    for (int c = 2; c <= last; ++c) Put_Code_Cell(id, shown, c, r, c % 2 == 1);
    // Blanks what the form in use does not fill: columns 8 to 12 for the Z matrix, column 12 for
    // the plain form.
    for (int c = last + 1; c <= 12; ++c) kit::WGridClearCell(id, c, r);
    // The record keeps the three connected atoms in columns 8 to 10 and the kit shows them in 13
    // to 15: for k = 1, record column 9 goes to kit column 14. In the plain form, or without an
    // integer, the cell is cleared.
    for (int k = 0; k < 3; ++k) {
      int n = 0;
      if (page.Z_Matrix && Cell_Integer(shown.At(8 + k, r).Text, n))
        kit::WGridPutCellInteger(id, Rigid_Connectivity_Column + k, r, n);
      else kit::WGridClearCell(id, Rigid_Connectivity_Column + k, r);
    }
  }
  State(id, page.Internal_Enabled);
}

void Take_Rigid_Bodies(Rigid_Bodies_Page& page) {
  Take_Grid(page.Free, 2, 3);
  Code_Grid& b = page.Blocks;
  // Column 2 is read as an integer text and the rest as texts and boxes, matching how
  // Put_Rigid_Bodies wrote them.
  for (int r = 1; r <= b.Rows; ++r) {
    Take_Code_Cell(b.Id, b, 1, r, false);
    Take_Integer_Cell(b, 2, r);
    for (int c = 3; c <= 14; ++c) Take_Code_Cell(b.Id, b, c, r, c % 2 == 0);
  }
  // Begins from the grid as last shown and overwrites the cells that can be read, so a cell that
  // is not read keeps its record value.
  Code_Grid shown = Rigid_Internal_Shown(page);
  const int id = Rigid_Internal_Grid_Id;
  for (int r = 1; r <= shown.Rows; ++r) {
    // page.Z_Matrix still names the form on the screen here: a click on the box is applied in
    // Field_Changed, which runs after this. Applying it earlier would read the cells by the wrong
    // columns.
    const int last = page.Z_Matrix ? 7 : 11;
    for (int c = 1; c <= last; ++c) Take_Code_Cell(id, shown, c, r, c >= 3 && c % 2 == 1);
    for (int k = 0; page.Z_Matrix && k < 3; ++k)
      Take_Integer_Cell(id, Rigid_Connectivity_Column + k, r, shown.At(8 + k, r).Text);
  }
  // Hands the edited copy back to the page, as `shown` is a grid of its own and not part of the
  // record.
  Rigid_Internal_Take(page, shown);
  kit::Field_Error();
}

void Rigid_Bodies(int phase) {
  // Returns the filled page record, which the loop below then edits.
  Rigid_Bodies_Page page = Edit_Ref_Atoms_Rigid_Bodies(phase);
  Atoms_Page_Loop loop;
  loop.Dialog = Rigid_Bodies_Dialog_Id;
  loop.Help = Rigid_Bodies_Help_Topic;
  loop.Show = [&] { Put_Rigid_Bodies(page); };
  loop.Take = [&] { Take_Rigid_Bodies(page); };
  loop.Cell_Changed = [&](const kit::Win_Message&) { Rigid_Cell_Changed(page); };
  // Two spinners with separate counts; the loop picks the one that was entered and compares it
  // with its own count.
  loop.Counts = {
      {Rigid_Free_Spinner, Max_Page_Atoms, [&] { return page.Free_Count; },
       [&](int n) { Rigid_Free_Count_Changed(page, n); }},
      {Rigid_Blocks_Spinner, Max_Page_Atoms, [&] { return page.Block_Count; },
       [&](int n) { Rigid_Block_Count_Changed(page, n); }},
  };
  loop.Field_Changed = [&](int field) {
    // Runs after the cells have been taken in with the old form, and the show that follows draws
    // the new one.
    if (field == Rigid_Z_Matrix_Box) {
      int on = 0;
      kit::WDialogGetCheckBox(Rigid_Z_Matrix_Box, on);
      Rigid_Z_Matrix_Changed(page, on != 0);
    }
    kit::Field_Error();
  };
  loop.Button = [&](int button) { Rigid_Bodies_Button(page, button); };
  loop.Store = [&](std::string& message) { return Store_Rigid_Bodies_Page(phase, page, message); };
  Run_Atoms_Page(loop);
}

// ---- The symmetry-modes atoms page (115) -----------------------------------------------------------

void Edit_Ref_Atoms_Symmetry_Modes(int phase) {
  constexpr int Dialog = Symmetry_Modes_Dialog_Id, Vector_Spinner = 1062, Amplitude_Spinner = 1061;
  // This dialog has its own kit grids 1028 and 1064 for the atoms and their terms, and no grid of
  // special form factors.
  const Atom_Grid_Ids ids{1028, 1064, 0};
  Symmetry_Modes_Page page = Fill_Symmetry_Modes_Page(phase);
  Atoms_Page_Loop loop;
  loop.Dialog = Dialog;
  // The page has no help topic: Help does nothing.
  loop.Show = [&] {
    Put_Atoms(page.Atoms, ids);
    kit::WDialogPutInteger(Vector_Spinner, page.Vector_Count);
    kit::WDialogPutInteger(Amplitude_Spinner, page.Amplitude_Count);
    // The grid has seven columns, so with a period of 1000 none of them is treated as a check box.
    Put_Grid(page.Vectors, 1000);
    State(page.Vectors.Id, page.Vectors_Enabled);
    // With period 3 the columns are label, amplitude and box.
    Put_Grid(page.Amplitudes, 3);
    // Column 4 (ORX output) is a text column in a grid of period 3.
  };
  loop.Take = [&] {
    Take_Atoms(page.Atoms, ids);
    // The large period is needed here too, so that all seven columns are read as texts.
    Take_Grid(page.Vectors, 1000);
    Take_Grid(page.Amplitudes, 3);
  };
  loop.Cell_Changed = [&](const kit::Win_Message& m) {
    // Update_Code_Cell is given a grid but no cell, and the records of this page carry other ids
    // than the kit's grids. The shared event is therefore rewritten from 1028 or 1064 to the
    // record's id before the updates below; any other id stays as it is.
    Last_Event.Field_Left = Last_Event.Field_Entered = m.Value2 == 1028   ? page.Atoms.Atoms.Id
                                                       : m.Value2 == 1064 ? page.Atoms.Terms.Id
                                                                          : m.Value2;
    if (m.Value2 == 1028 && Cell_Column(m.Value4) >= 4 && Cell_Column(m.Value4) <= 12)
      Update_Code_Cell(page.Atoms.Atoms, 2, Atoms_Format);
    if (m.Value2 == 1064) Update_Code_Cell(page.Atoms.Terms, 2, Atoms_Format);
    if (m.Value2 == 1066) Update_Code_Cell(page.Amplitudes, 3, Modes_Format);
  };
  // Only the atoms count is a yellow spinner held to its range.
  loop.Counts = {
      {Atoms_Count_Spinner, Max_Page_Atoms, [&] { return page.Atoms.Count; },
       [&](int n) { Symmetry_Modes_Count_Changed(page, phase, n); }},
      {Vector_Spinner, 0, [&] { return page.Vector_Count; }, [&](int n) { Symmetry_Modes_Vectors_Changed(page, n); }},
      {Amplitude_Spinner, 0, [&] { return page.Amplitude_Count; },
       [&](int n) { Symmetry_Modes_Amplitudes_Changed(page, n); }},
  };
  loop.Field_Changed = [&](int field) {
    // The field arrives with the kit's id 1028, since only Last_Event is translated, so the test
    // uses that number.
    if (field == 1028) Atoms_Grid_Changed(page.Atoms, phase);
    kit::Field_Error();
  };
  loop.Button = [&](int button) {
    // Each press is offered to both handlers: the first gets the buttons of the atoms, the second
    // those of the mode amplitudes.
    Atoms_Button(page.Atoms, button);
    Symmetry_Modes_Amplitude_Button(page, button);
  };
  loop.Store = [&](std::string& message) {
    return Read_Ref_Atoms_Symmetry_Modes(phase, page.Atoms.Atoms_Before, page, message);
  };
  Run_Atoms_Page(loop);
}

// ---- Dialog 104 --------------------------------------------------------------------------------

int Pattern_Page(int k) { return Pattern_Tab_Pages[k - 1]; }
// Tabs count from 1 and the table from 0, so phase 1 is entry 0. The argument has to lie within
// the number of tabs, as nothing is checked here.
int Phase_Page(int f) { return Phase_Tab_Pages[f - 1]; }

void Put_Pattern_Tab(const Refinement_Dialog_State& s, int k) {
  const Pattern_Tab_State& t = s.Patterns[k];
  // The pattern pages all use the same field ids, so the selected page decides which pattern the
  // calls below write to.
  kit::WDialogSelect(Pattern_Page(k));
  kit::WDialogRangeInteger(Reduction_Spinner, 0, 1000);
  kit::WDialogPutInteger(Reduction_Spinner, t.Reduction);
  // Weighting 1 to 3 gives the radios 1209 to 1211: 2 is 1210, "Maximum Likelihood". A value below
  // 1 leaves the buttons as they are.
  if (t.Weighting >= 1) kit::WDialogPutRadioButton(Weighting_Radio + t.Weighting - 1);
  State(Reduction_Spinner, t.Reduction_Enabled);
  for (int r = 0; r < 3; ++r) State(Weighting_Radio + r, t.Weighting_Enabled);
  State(Button_Background, t.Background);
  State(Button_Instrumental, t.Instrumental);
  State(Button_Micro_Absorption, t.Micro_Absorption);
}

void Take_Pattern_Tab(Refinement_Dialog_State& s, int k) {
  Pattern_Tab_State& t = s.Patterns[k];
  // Selecting the page is what ties the values read to pattern k. It stays selected, so the caller
  // has to go back to the main dialog.
  kit::WDialogSelect(Pattern_Page(k));
  kit::WDialogGetInteger(Reduction_Spinner, t.Reduction);
  kit::WDialogGetRadioButton(Weighting_Radio, t.Weighting);
  kit::Field_Error();
}

void Put_Phase_Tab(const Refinement_Dialog_State& s, int f) {
  const Phase_Tab_State& t = s.Phases[f];
  kit::WDialogSelect(Phase_Page(f));
  // The button's caption is part of the tab's state, because the same button can stand for
  // different pages.
  kit::WDialogPutString(Button_Profile, t.Profile_Caption);
  // The pattern radios are enabled one by one, and then the chosen one is pressed: pattern 3 is
  // the first id plus 2.
  for (int n = 1; n <= Refinement_Pattern_Tabs; ++n) State(First_Pattern_Radio + n - 1, t.Pattern_Radio_Enabled[n]);
  if (t.Pattern >= 1) kit::WDialogPutRadioButton(First_Pattern_Radio + t.Pattern - 1);
  State(Button_Atoms, t.Atoms);
  State(Button_Vectors, t.Vectors);
  State(Button_Profile, t.Profile);
  State(Button_Micro_Structure, t.Micro_Structure);
  State(Button_Shifts, t.Shifts);
  State(Button_Further, t.Further);
}

void Put_Settings(const Refinement_Dialog_State& s) {
  kit::WDialogSelect(Refinement_Dialog_Id);
  kit::WDialogRangeInteger(Cycles_Spinner, 0, 100000);
  kit::WDialogPutInteger(Cycles_Spinner, s.Cycles);
  kit::WDialogPutString(Eps_Field, s.Eps);
  kit::WDialogPutString(R_at_Field, s.R_at);
  kit::WDialogPutString(R_an_Field, s.R_an);
  kit::WDialogPutString(R_pr_Field, s.R_pr);
  kit::WDialogPutString(R_gl_Field, s.R_gl);
  // Entry and ordering are put only when they are at least 1; otherwise the list and the radios
  // keep their registered state.
  if (s.Stop_Entry >= 1) kit::WDialogPutOption(Stop_List, s.Stop_Entry);
  kit::WDialogPutCheckBox(Bragg_Box, s.Bragg_Excluded ? 1 : 0);
  State(Stop_List, s.Stop_List_Enabled);
  if (s.Ordering >= 1) kit::WDialogPutRadioButton(First_Ordering + s.Ordering - 1);
  // These calls name the tab control and one of its pages, so they work while the main dialog is
  // selected. A disabled tab stands for a pattern or phase that cannot be opened.
  for (int k = 1; k <= Refinement_Pattern_Tabs; ++k)
    kit::WDialogTabState(Pattern_Tabs, Pattern_Page(k), s.Patterns[k].Tab_Enabled ? 1 : 0);
  for (int f = 1; f <= Refinement_Phase_Tabs; ++f)
    kit::WDialogTabState(Phase_Tabs, Phase_Page(f), s.Phases[f].Tab_Enabled ? 1 : 0);
}

void Take_Settings(Refinement_Dialog_State& s) {
  // Put_Pattern_Tab and Put_Phase_Tab leave a page selected, so the main dialog is selected before
  // its fields are read.
  kit::WDialogSelect(Refinement_Dialog_Id);
  kit::WDialogGetInteger(Cycles_Spinner, s.Cycles);
  kit::WDialogGetString(Eps_Field, s.Eps);
  kit::WDialogGetString(R_at_Field, s.R_at);
  kit::WDialogGetString(R_an_Field, s.R_an);
  kit::WDialogGetString(R_pr_Field, s.R_pr);
  kit::WDialogGetString(R_gl_Field, s.R_gl);
  kit::WDialogGetMenu(Stop_List, s.Stop_Entry);
  int on = 0;
  kit::WDialogGetCheckBox(Bragg_Box, on);
  s.Bragg_Excluded = on != 0;
  // Gives the position in the group starting at 1212: 1 for the first cycle only, 2 for each
  // cycle, the same numbering Put_Settings uses.
  kit::WDialogGetRadioButton(First_Ordering, s.Ordering);
  kit::Field_Error();
}

// The pattern chosen on the phase page in front.
int Chosen_Pattern(int phase) {
  // A phase without a tab has no page to ask, and 0 is returned as "no pattern". Otherwise the
  // phase page stays selected after the call.
  if (phase < 1 || phase > Refinement_Phase_Tabs) return 0;
  kit::WDialogSelect(Phase_Page(phase));
  int chosen = 0;
  kit::WDialogGetRadioButton(First_Pattern_Radio, chosen);
  return chosen;
}

void Open_Page(Refinement_Page page, int phase, int pattern) {
  switch (page) {
    // Both background kinds take the same route, because Open_Background_Page looks the kind up in
    // the model itself. The atoms pages below do likewise through Open_Atoms_Page.
    case Refinement_Page::Background_Points:
    case Refinement_Page::Background_Polynomial: Open_Background_Page(pattern); break;
    case Refinement_Page::Instrumental: Edit_Ref_Instrumental_Parameters(pattern); break;
    case Refinement_Page::Micro_Absorption: Edit_Ref_Micro_Absorption(pattern); break;
    case Refinement_Page::Propagation_Vectors: Edit_Ref_Propagation_Vectors(phase); break;
    case Refinement_Page::Atoms_Standard:
    case Refinement_Page::Atoms_Symmetry_Modes:
    case Refinement_Page::Atoms_Conical:
    case Refinement_Page::Atoms_Basis_Functions:
    case Refinement_Page::Atoms_Moment_Coefficients:
    case Refinement_Page::Atoms_Rigid_Bodies:
    case Refinement_Page::Atoms_Complex_Moments: Open_Atoms_Page(phase); break;
    case Refinement_Page::Shifts: Edit_Ref_Hkl_Shifts(phase, pattern); break;
    case Refinement_Page::Intensities: Edit_Ref_Integrated_Intensities(phase, pattern); break;
    case Refinement_Page::Further_Parameters: Edit_Ref_Further_Parameters(phase, pattern); break;
    case Refinement_Page::Profile: Run_Profile_Page(phase, pattern); break;
    case Refinement_Page::Micro_Structure: Run_Size_Strain_Page(phase, pattern); break;
    // None means that the button has nothing to open and passes silently, while a kind not listed
    // above shows the notice.
    case Refinement_Page::None: break;
    default: Show_Info(Unavailable); break;
  }
}

}  // namespace

void Open_Background_Page(int pattern) {
  // The pattern is used as an index into PCR_Patterns, whose entries are used from 1. It must not
  // exceed the number of patterns, the fixed maximum or the last index: a vector of size 4 admits
  // patterns 1 to 3.
  if (pattern >= 1 && pattern <= std::min(PCR.NPATT, PCR_Max_Patterns) &&
      pattern < static_cast<int>(PCR_Patterns.size())) {
    switch (Background_Page_For(PCR_Patterns[pattern].Nba)) {
      case Refinement_Page::Background_Points: Edit_Ref_Background_Points(pattern); break;
      case Refinement_Page::Background_Polynomial: Edit_Ref_Background_Polynomial(pattern); break;
      default: break;
    }
  }
  // Runs even when no page was opened, so the caller can count on the main dialog being selected.
  kit::WDialogSelect(Refinement_Dialog_Id);
}

void Open_Atoms_Page(int phase) {
  // The same guard for phases: outside 1 to the number of phases, no page opens and only the
  // selection below is done.
  if (phase >= 1 && phase <= std::min(PCR.Nph, PCR_Max_Phases)) {
    // The phase's Jbt alone decides which atoms page opens, so a new kind needs a case here and
    // one in Open_Page.
    switch (Atoms_Page_For(PCR_Phases[phase].Jbt)) {
      case Refinement_Page::Atoms_Standard: Edit_Ref_Atoms(phase); break;
      case Refinement_Page::Atoms_Basis_Functions: Edit_Ref_Atoms_Basis_Functions(phase); break;
      case Refinement_Page::Atoms_Rigid_Bodies: Rigid_Bodies(phase); break;
      case Refinement_Page::Atoms_Conical: Edit_Ref_Atoms_Conical(phase); break;
      case Refinement_Page::Atoms_Symmetry_Modes: Edit_Ref_Atoms_Symmetry_Modes(phase); break;
      case Refinement_Page::Atoms_Moment_Coefficients: Edit_Ref_Atoms_Moment_Coefficients(phase); break;
      case Refinement_Page::Atoms_Complex_Moments: Edit_Ref_Atoms_Complex_Moments(phase); break;
      default: break;
    }
  }
  kit::WDialogSelect(Refinement_Dialog_Id);
}

namespace {

// Column headers of value/code pairs: each name followed by the blank header of its code column.
std::vector<std::string> Paired(std::initializer_list<const char*> names) {
  // {"X", "Y"} becomes "X", "", "Y", "", which Code_Columns with period 2 turns into a value, a
  // box, a value and a box.
  std::vector<std::string> headers;
  for (const char* n : names) {
    headers.emplace_back(n);
    headers.emplace_back("");
  }
  return headers;
}

std::vector<std::string> Thermal_Term_Headers() {
  // Fourteen names make 28 columns, the width that the routines writing the terms grids rely on.
  return Paired({"B11/F1", "B22/F2", "B33/F3", "B12/F4", "B13/F5", "B23/F6", "F7", "F8", "F9", "F10", "F11", "F12",
                 "F13", "F14"});
}

// An integer-spinner column of 0..max.
kit::Grid_Column Spinner_Column(const std::string& header, int max) {
  // The limits belong to the column and so hold for every row of it.
  kit::Grid_Column c = Grid_Column_Of(header, kit::Cell_Kind::Integer_Spinner);
  c.Min = 0;
  c.Max = max;
  return c;
}

// An option-list column of the given entries.
template <std::size_t N>
kit::Grid_Column Option_Column(const std::string& header, const std::array<const char*, N>& options) {
  // The order of the entries fixes the option numbers, which count from 1 in the cells.
  kit::Grid_Column c = Grid_Column_Of(header, kit::Cell_Kind::Option_List);
  for (const char* o : options) c.Options.emplace_back(o);
  return c;
}

// The columns of a page's atoms grid: the page's leading texts (the label, the type and what the
// page adds), X, Y, Z, B and Occ each with its refine box, then the page's trailing columns.
std::vector<kit::Grid_Column> Atom_Columns(std::initializer_list<const char*> leading,
                                           std::initializer_list<kit::Grid_Column> trailing = {}) {
  std::vector<kit::Grid_Column> atoms;
  for (const char* h : leading) atoms.push_back(Grid_Column_Of(h, kit::Cell_Kind::String));
  // Code_Columns counts from the start of its own list. The pairs keep their boxes in even columns
  // of the whole grid only if the number of leading texts is even, as with two or four; the c % 2
  // tests used when showing and taking depend on that.
  for (kit::Grid_Column& c : Code_Columns(Paired({"X", "Y", "Z", "B", "Occ"}), 2)) atoms.push_back(std::move(c));
  atoms.insert(atoms.end(), trailing);
  return atoms;
}

// The atoms grid of the standard and the symmetry-mode pages: label, type, each parameter with
// its refine box, the thermal factor's kind and the species (up to species_max).
std::vector<kit::Grid_Column> Atom_Parameter_Columns(int species_max) {
  // With two leading texts the pairs fill 3 to 12, which puts the thermal kind in column 13 and
  // the species in 14, as Put_Atoms expects.
  return Atom_Columns({"Label", "Ntyp"},
                      {Option_Column("Therm. Fact.", Thermal_Options), Spinner_Column("Species", species_max)});
}

// The atoms grid of the two pages of magnetic phases with complex moments: label, type, rotation
// and propagation-vector numbers, five values with boxes, the kind option, and a last spinner
// 0..`last_max` the pages differ in.
std::vector<kit::Grid_Column> Magnetic_Atom_Columns(const char* last_header, int last_max) {
  // Four leading texts move the pairs to 5 to 14, so the kind is column 15 and the last spinner
  // column 16, the numbers Put_Magnetic_Atom_Rows uses.
  return Atom_Columns({"Label", "Ntyp", "Mag. Rot.", "Prog. Vec."},
                      {Option_Column("Therm. Fact.", Magnetic_Thermal_Options), Spinner_Column(last_header, last_max)});
}

// A page of the refinement codes: its title, the controls, the Refine All and Fix All buttons
// where the page has codes of its own, then OK and Cancel.
void Register_Page(int id, std::string caption, std::vector<kit::Control> controls, bool codes = true) {
  kit::Dialog_Resource d;
  d.Id = id;
  d.Caption = std::move(caption);
  // The title is registered empty, because it is written each time a page is shown.
  d.Controls.push_back(Label_Control(Page_Title_Label, ""));
  for (kit::Control& c : controls) d.Controls.push_back(std::move(c));
  if (codes) {
    d.Controls.push_back(Button_Control(Refine_All, "Refine All"));
    d.Controls.push_back(Button_Control(Fix_All, "Fix All"));
  }
  d.Controls.push_back(Button_Control(kit::Id_OK, "OK"));
  d.Controls.push_back(Button_Control(kit::Id_Cancel, "Cancel"));
  kit::Register_Dialog(d);
}

// A page of a phase's atoms: the list's heading and count, the page's own grids and their labels,
// then the refine buttons of the positions and B_iso, of B_aniso where the page has anisotropic
// terms, and Fix All.
void Register_Atom_List_Page(int id, std::vector<kit::Control> grids, bool aniso) {
  // The spinner's limits repeat those that Run_Atoms_Page sets for the count when the page opens.
  std::vector<kit::Control> controls{Group_Control("List of Atoms"), Label_Control(1007, "Number of Atoms:"),
                                     Spinner_Control(Atoms_Count_Spinner, 0, Max_Page_Atoms)};
  for (kit::Control& g : grids) controls.push_back(std::move(g));
  controls.push_back(Button_Control(Refine_Positions, "Refine Positions"));
  controls.push_back(Button_Control(Refine_B_Iso, "Refine B_iso"));
  if (aniso) controls.push_back(Button_Control(Refine_B_Aniso, "Refine B_aniso"));
  controls.push_back(Button_Control(Fix_All, "Fix All"));
  // `codes` is false because the refine buttons and Fix All have just been added; true would add a
  // second Fix All with the same id.
  Register_Page(id, "Atoms Information", std::move(controls), false);
}

// The main dialog with its pattern and phase tabs.
void Register_Refinement_Information() {
  // Each pattern gets a page of its own with the same control ids. This is why a page has to be
  // selected before a field in it is read or written.
  for (int k = 1; k <= Refinement_Pattern_Tabs; ++k) {
    kit::Dialog_Resource d;
    d.Id = Pattern_Page(k);
    d.Caption = "Pattern " + std::to_string(k);
    d.Controls = {Group_Control("Refinement weighting model"),
                  Radio_Control(1209, "Least Squares", true),
                  Radio_Control(1210, "Maximum Likelihood"),
                  Radio_Control(1211, "Unit Weights"),
                  Label_Control(0, "Reduction factor of number of data points:"),
                  Spinner_Control(Reduction_Spinner, 0, 1000),
                  Button_Control(Button_Background, "Background"),
                  Button_Control(Button_Instrumental, "Instrumental"),
                  Button_Control(Button_Micro_Absorption, "Micro-Absorption")};
    kit::Register_Dialog(d);
  }
  for (int f = 1; f <= Refinement_Phase_Tabs; ++f) {
    kit::Dialog_Resource d;
    d.Id = Phase_Page(f);
    d.Caption = "Phase " + std::to_string(f);
    d.Controls = {Button_Control(Button_Atoms, "Atoms"),
                  Button_Control(Button_Vectors, "Prop. Vectors"),
                  Button_Control(Button_Profile, "Profile"),
                  Button_Control(Button_Micro_Structure, "Micro-Structure"),
                  Button_Control(Button_Shifts, "HKL Shifts"),
                  Button_Control(Button_Further, "Further Parameters"),
                  Group_Control("Patterns")};
    // The ids run on from First_Pattern_Radio, so pattern n is that id plus n - 1. The first
    // button starts pressed.
    for (int n = 1; n <= Refinement_Pattern_Tabs; ++n)
      d.Controls.push_back(Radio_Control(First_Pattern_Radio + n - 1, std::to_string(n), n == 1));
    kit::Register_Dialog(d);
  }
  kit::Dialog_Resource r;
  r.Id = Refinement_Dialog_Id;
  r.Caption = "Refinement Information";
  kit::Control pattern_tabs = Make_Control(Pattern_Tabs, kit::Control_Kind::Tab);
  // The tabs take their order from the page tables, which Pattern_Page and Phase_Page also index,
  // so tab number and page agree.
  pattern_tabs.Pages.assign(Pattern_Tab_Pages.begin(), Pattern_Tab_Pages.end());
  kit::Control phase_tabs = Make_Control(Phase_Tabs, kit::Control_Kind::Tab);
  phase_tabs.Pages.assign(Phase_Tab_Pages.begin(), Phase_Tab_Pages.end());
  r.Controls = {Label_Control(0, "Cycles of Refinement:"),
                Spinner_Control(Cycles_Spinner, 0, 100000),
                Label_Control(0, "Forced Termination when  shifts <"),
                Real_Control(Eps_Field, Relaxation_Format),
                Label_Control(0, " x  E.S.D."),
                Group_Control("Relaxation Factors for Shifts"),
                Label_Control(0, "Atomic"),
                Real_Control(R_at_Field, Relaxation_Format),
                Label_Control(0, "Anisotropic"),
                Real_Control(R_an_Field, Relaxation_Format),
                Label_Control(0, "Profile"),
                Real_Control(R_pr_Field, Relaxation_Format),
                Label_Control(0, "Global"),
                Real_Control(R_gl_Field, Relaxation_Format),
                Group_Control("Stop Criterium of Covergence"),
                Label_Control(0, "Others:"),
                List_Control(Stop_List, {"None", "Criterion of Convergence is NOT applied (Profile Matching Mode)",
                                         "Local Divergence (Increase Chi**2)"}),
                Check_Control(Bragg_Box, "Bragg R-Factor excluding  reflections limiting excluded regions"),
                Group_Control("Reflections ordering"),
                Radio_Control(1212, "Only at the first cycle", true),
                Radio_Control(1213, "Each cycle"),
                pattern_tabs,
                phase_tabs,
                Button_Control(kit::Id_OK, "OK"),
                Button_Control(kit::Id_Cancel, "Cancel")};
  kit::Register_Dialog(r);
}

// The pages of a pattern's and a phase's parameter codes: micro-absorption, propagation vectors,
// further parameters, the instrument and the two kinds of background.
void Register_Parameter_Pages() {
  // The blank header after each name marks its refine box. The period given here has to match the
  // one the page uses when it shows and takes the grid.
  Register_Page(Micro_Absorption_Dialog_Id, "Microabsorption (X-Rays)",
                {Check_Control(1344, "Active Microabsorption option"),
                 Grid_Control(Micro_Absorption_Grid_Id, Code_Columns({"P0", "", "Cp", "", "Tau", ""}, 2), 1)});
  Register_Page(Vectors_Dialog_Id, "Propagation vectors",
                {Label_Control(0, "Number of Propagation vectors:"), Spinner_Control(1347, 0, Max_Page_Vectors),
                 Check_Control(1348, "-k is added to the list"),
                 Grid_Control(Vectors_Grid_Id, Code_Columns({"X", "", "Y", "", "Z", ""}, 2), 0)});
  Register_Page(Further_Dialog_Id, "Rigid Body Parameters",
                {Label_Control(1007, "Number of Parameters:"), Spinner_Control(1274, 0, Max_Further_Parameters),
                 Grid_Control(Further_Grid_Id, Code_Columns({"Name", "Coefficients", ""}, 3), 0)});
  // Each label is followed by a blank header for its refine box. The upper labels are a starting
  // set, as four of the value columns are relabelled when the page is shown.
  std::vector<std::string> upper, lower;
  for (const char* l : Instrument_Resource_Labels) {
    upper.emplace_back(l);
    upper.emplace_back("");
  }
  for (const char* l : Instrument_Lower_Labels) {
    lower.emplace_back(l);
    lower.emplace_back("");
  }
  Register_Page(
      Instrument_Dialog_Id, "Intrumental Parameters",
      {Group_Control("2Theta/T.O.F. / Energy"), Label_Control(1345, "2Theta/T.O.F. / Energy"),
       Grid_Control(Instrument_Upper_Grid_Id, Code_Columns(upper, 2), 1), Label_Control(1050, Epithermal_Caption),
       Grid_Control(Instrument_Lower_Grid_Id, Code_Columns(lower, 2), 1)});
  Register_Page(Background_Points_Dialog_Id, "Background Points",
                {Radio_Control(1198, "Linear Interpolation", true), Radio_Control(1199, "Cubic Splines Interpolation"),
                 Label_Control(0, "Number of Points:"), Spinner_Control(1200, 2, Max_Page_Background_Points),
                 Grid_Control(Background_Points_Grid_Id, Code_Columns({"2Theta", "Counts", ""}, 3), 0),
                 Button_Control(1506, "Import from Background File")});
  std::vector<kit::Control> grids{Label_Control(1202, "Debye Polynomial (6 coeff + 6 dist. + 6 polyn. coeff.)")};
  for (std::size_t g = 0; g < 4; ++g) {
    std::vector<std::string> headers;
    for (int j = 0; j < 6; ++j) {
      // Numbers run on across the four grids, six to each: the second grid starts at d_6, and grid
      // 2 with j = 3 gives d_15.
      headers.push_back("d_" + std::to_string(6 * static_cast<int>(g) + j));
      headers.emplace_back("");
    }
    grids.push_back(Grid_Control(Polynomial_Grid_Ids[g], Code_Columns(headers, 2), 1));
  }
  Register_Page(Background_Polynomial_Dialog_Id, "Background Definition Parameters", grids);
}

void Register_Atoms_Page() {
  std::vector<kit::Grid_Column> sash;
  kit::Grid_Column kinds = Grid_Column_Of("SASH-Type", kit::Cell_Kind::Option_List);
  // The order gives Spherical option 1 and Cubic option 2, and Put_Atoms chooses the index names
  // by that number.
  kinds.Options = {"Spherical", "Cubic"};
  sash.push_back(kinds);
  for (const char* h : {"Matrix", "j=1", "j=2", "j=3", "N. Coeff.", "Indices"})
    sash.push_back(Grid_Column_Of(h, kit::Cell_Kind::String));
  // Seven columns come before these, so "#1" is column 8 and "#12" column 19, the places where the
  // indices are written and read.
  for (int c = 1; c <= 12; ++c) sash.push_back(Grid_Column_Of("#" + std::to_string(c), kit::Cell_Kind::String));
  Register_Atom_List_Page(Atoms_Dialog_Id,
                          {Grid_Control(Atoms_Grid_Id, Atom_Parameter_Columns(20), 0),
                           Label_Control(1352, "Anisotropic Thermal Factors / Form Factors"),
                           Grid_Control(Atoms_Terms_Grid_Id, Code_Columns(Thermal_Term_Headers(), 2), 0),
                           Label_Control(1011, "Special Form Factors"), Grid_Control(Atoms_Sash_Grid_Id, sash, 0)},
                          true);
}

// The conical and basis-function pages of magnetic atoms.
void Register_Conical_And_Basis_Pages() {
  // `aniso` is false for both pages, so neither gets a Refine B_aniso button.
  Register_Atom_List_Page(
      Conical_Dialog_Id,
      {Grid_Control(1360, Atom_Columns({"Label", "NTyp"}), 0),
       Grid_Control(1440, Code_Columns(Paired({"Moment", "Beta", "Phase", "Cone (Phi)", "Cone (Theta)"}), 2), 0)},
      false);
  Register_Atom_List_Page(
      Basis_Dialog_Id,
      {Grid_Control(1357, Atom_Columns({"Label", "Ntyp", "Mag. Rot.", "Prog. Vec."}), 0),
       Label_Control(1406, "Magnetic Parameters"),
       Grid_Control(1358, Code_Columns(Paired({"Rx", "Ry", "Rz", "Ix", "Iy", "Iz", "MPhase"}), 2), 0),
       Label_Control(1397, "Other Parameters"),
       Grid_Control(1272, Code_Columns(Paired({"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "MPhase"}), 2),
                    0)},
      false);
}

void Register_Symmetry_Modes_Page() {
  // All seven are text columns, including the numbers, which fits the page taking the whole grid
  // in as texts.
  std::vector<kit::Grid_Column> vectors;
  for (const char* h : {"Mode Number", "Atom Label", "Irrep Label", "Vx", "Vy", "Vz", "Coefficient"})
    vectors.push_back(Grid_Column_Of(h, kit::Cell_Kind::String));
  // Written out because Code_Columns would give only label, value and box in a pattern of three;
  // the output column that follows is a text.
  std::vector<kit::Grid_Column> amplitudes{
      Grid_Column_Of("Label Amplitude", kit::Cell_Kind::String), Grid_Column_Of("Amplitude", kit::Cell_Kind::String),
      Grid_Column_Of("", kit::Cell_Kind::Check_Box), Grid_Column_Of("ORX Output", kit::Cell_Kind::String)};
  Register_Page(
      Symmetry_Modes_Dialog_Id, "Atoms information (Symmetry Modes)",
      {Label_Control(0, "Number of Atoms:"), Spinner_Control(Atoms_Count_Spinner, 0, Max_Page_Atoms),
       Group_Control("List of Atoms"), Grid_Control(1028, Atom_Parameter_Columns(16), 0),
       Label_Control(0, "Anisotropic Thermal Factors / Form Factors"),
       Grid_Control(1064, Code_Columns(Thermal_Term_Headers(), 2), 0), Group_Control("Symmetry Modes Information"),
       Label_Control(0, "Number of Polarisation Vectors"), Spinner_Control(1062, 0, 10000),
       Grid_Control(1065, vectors, 0), Label_Control(0, "Number of Symmetry Modes"), Spinner_Control(1061, 0, 1703),
       Grid_Control(1066, amplitudes, 0), Button_Control(Refine_B_Iso, "Refine B_iso"),
       Button_Control(Refine_B_Aniso, "Refine B_aniso"), Button_Control(Fix_All, "Fix All"),
       Button_Control(1060, "Refine Mode Amplitudes"), Button_Control(1063, "Fix All")},
      false);
}

std::vector<std::string> Moment_Part_Headers() {
  // Seven names give 14 columns, matching the value columns 1 to 13 that Put_Atoms_And_Moments
  // labels. Two magnetic pages share the list.
  return Paired({"Re[x]", "Re[y]", "Re[z]", "Im[x]", "Im[y]", "Im[z]", "MPhase"});
}

void Register_Moment_Coefficients_Page() {
  Register_Atom_List_Page(Moment_Coefficients_Dialog_Id,
                          {Grid_Control(Moment_Atoms_Grid_Id, Magnetic_Atom_Columns("Species", 100), 0),
                           Grid_Control(Moment_Parts_Grid_Id, Code_Columns(Moment_Part_Headers(), 2), 0),
                           Grid_Control(Moment_Terms_Grid_Id, Code_Columns(Thermal_Term_Headers(), 2), 0)},
                          true);
}

void Register_Rigid_Bodies_Page() {
  // Name and number of atoms take columns 1 and 2, so the six pairs start in column 3 and end in
  // column 14.
  std::vector<kit::Grid_Column> blocks{Grid_Column_Of("Name", kit::Cell_Kind::String),
                                       Spinner_Column("N. Atoms", Max_Page_Atoms)};
  for (kit::Grid_Column& c : Code_Columns(Paired({"X", "Y", "Z", "Theta", "Phi", "Chi"}), 2))
    blocks.push_back(std::move(c));
  // One text, ten columns of pairs and "N" make twelve, so the three blank columns added last are
  // 13 to 15. Rigid_Connectivity_Column depends on this count; a column added before them would
  // shift it.
  std::vector<kit::Grid_Column> internal{Grid_Column_Of("Type", kit::Cell_Kind::String)};
  for (kit::Grid_Column& c : Code_Columns(Paired({"R", "Theta", "Phi", "B", "Occ"}), 2))
    internal.push_back(std::move(c));
  internal.push_back(Grid_Column_Of("N", kit::Cell_Kind::Integer_Spinner));
  // The headers stay blank here and become N1 to N3 when the Z matrix form is shown.
  for (int k = 0; k < 3; ++k) internal.push_back(Grid_Column_Of(" ", kit::Cell_Kind::Integer));
  Register_Page(
      Rigid_Bodies_Dialog_Id, "Atoms Information",
      {Group_Control("Free Atoms"), Label_Control(1007, "Number of free Atoms:"),
       Spinner_Control(Rigid_Free_Spinner, 0, Max_Page_Atoms),
       Grid_Control(Rigid_Free_Grid_Id, Atom_Columns({"Label", "Ntyp"}), 0), Group_Control("Rigid Block Definition"),
       Label_Control(1011, "Number of rigid blocks:"), Spinner_Control(Rigid_Blocks_Spinner, 0, Max_Page_Atoms),
       Grid_Control(Rigid_Blocks_Grid_Id, blocks, 0), Label_Control(1010, "Internal Coordinates"),
       Check_Control(Rigid_Z_Matrix_Box, "Z Matrix Representation"), Grid_Control(Rigid_Internal_Grid_Id, internal, 0),
       Button_Control(Refine_Positions, "Refine Positions"), Button_Control(Refine_B_Iso, "Refine B_iso"),
       Button_Control(Fix_All, "Fix All")},
      false);
}

void Register_Complex_Moments_Page() {
  std::vector<std::string> betas;
  // The grid is registered with 14 pairs although only the first six have names; the other eight
  // pairs make up the 28 columns that Put_Wide_Grid clears up to.
  for (int k = 0; k < 14; ++k) {
    const char* names[] = {"B11", "B22", "B33", "B12", "B13", "B23"};
    betas.emplace_back(k < 6 ? names[k] : " ");
    betas.emplace_back("");
  }
  std::vector<kit::Grid_Column> wave_columns =
      Code_Columns(Paired({"Dx", "Dy", "Dz", "Dxi", "Dyi", "Dzi", "DPhas"}), 2);
  // After the seven pairs these two become columns 15 and 16, which are read and written as
  // integers and not as code cells.
  for (const char* h : {"Dep", "Dvek"}) wave_columns.push_back(Spinner_Column(h, 100));
  // Six waves fill the atom's parameters.
  Register_Atom_List_Page(Complex_Moments_Dialog_Id,
                          {Grid_Control(Complex_Atoms_Grid_Id, Magnetic_Atom_Columns("Ndvk", 6), 0),
                           Grid_Control(Complex_Parts_Grid_Id, Code_Columns(Moment_Part_Headers(), 2), 0),
                           Grid_Control(Complex_Betas_Grid_Id, Code_Columns(betas, 2), 0),
                           Grid_Control(Complex_Waves_Grid_Id, wave_columns, 0)},
                          true);
}

}  // namespace

// Has to run before one of these pages is opened, because the edit functions load their dialogs by
// id and do not register them.
void Register_Refinement_Dialogs() {
  Register_Shift_Intensity_Dialogs();
  Register_Refinement_Information();
  Register_Parameter_Pages();
  Register_Atoms_Page();
  Register_Conical_And_Basis_Pages();
  Register_Symmetry_Modes_Page();
  Register_Moment_Coefficients_Page();
  Register_Rigid_Bodies_Page();
  Register_Complex_Moments_Page();
}

void Edit_Refinement_Dialog() {
  kit::WDialogLoad(Refinement_Dialog_Id);
  Refinement_Dialog_State s = Open_Refinement_Dialog();
  Put_Settings(s);
  // Every pattern tab is filled at the start, as OK reads the pattern tabs whether or not they
  // were brought to the front. Only the current phase tab is filled; another one is filled when it
  // is chosen.
  for (int k = 1; k <= Refinement_Pattern_Tabs; ++k) Put_Pattern_Tab(s, k);
  // With no current phase, the first phase tab is used, so that the page index stays in range.
  Put_Phase_Tab(s, std::max(s.Current_Phase, 1));
  kit::WDialogSelect(Refinement_Dialog_Id);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // Both event switches are remembered and set back at the end, since the caller may work with
  // other settings.
  const bool fields_were_on = kit::Event_Is_Enabled(kit::Field_Changed);
  const bool tabs_were_on = kit::Event_Is_Enabled(kit::Tab_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  kit::Event_Enable(kit::Tab_Changed, true);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m, Refinement_Dialog_Id);
    // Handlers and pages can leave another dialog selected, while the branches below address
    // fields of the main one.
    kit::WDialogSelect(Refinement_Dialog_Id);
    if (kind == kit::Close_Request) break;
    if (kind == kit::Tab_Changed) {
      // The page brought to the front shows the model's values again.
      if (Refinement_Tab_Changed(s, m.Value3)) {
        // Command_Value tells which of the two tab controls was used; the state already holds the
        // new current pattern or phase.
        if (m.Command_Value == Pattern_Tabs) Put_Pattern_Tab(s, s.Current_Pattern);
        if (m.Command_Value == Phase_Tabs) Put_Phase_Tab(s, s.Current_Phase);
      }
      continue;
    }
    if (kind == kit::Field_Changed) {
      if (m.Value2 == Bragg_Box) {
        int on = 0;
        kit::WDialogGetCheckBox(Bragg_Box, on);
        // The rule decides whether the stop list can be used, and the list follows at once without
        // redrawing the other settings.
        Bragg_Check_Changed(s, on != 0);
        State(Stop_List, s.Stop_List_Enabled);
      }
      continue;
    }
    if (kind != kit::Push_Button) continue;
    const int button = m.Command_Value;
    if (button == kit::Id_Help) {
      kit::WHelpFile(Editor.Help_Dir + Refinement_Help_Topic);
    } else if (button == kit::Id_Cancel) {
      break;
    } else if (button == kit::Id_OK) {
      Take_Settings(s);
      // Only tabs of existing patterns are read, and no more than there are tabs: with 2 patterns,
      // tabs 1 and 2. All of it is taken before the store, which works on the record alone.
      for (int n = 1; n <= std::min(PCR.NPATT, Refinement_Pattern_Tabs); ++n) Take_Pattern_Tab(s, n);
      // When the store refuses, the dialog stays open with its entries, and the model is not
      // marked as changed.
      if (Store_Refinement_Dialog(s)) {
        Mark_Model_Changed();
        break;
      }
      Show_Error("Some fields are undefined");
    } else if (button == Button_Background || button == Button_Instrumental || button == Button_Micro_Absorption) {
      // A pattern's page does not depend on a phase, so 0 is passed for it.
      Open_Page(Pattern_Button_Page(s.Current_Pattern, button), 0, s.Current_Pattern);
    } else {
      // Any button not handled above is treated as one of the phase tab. The pattern is read from
      // the radios at the moment of the press, because a click on them is not stored in the state
      // here.
      const int pattern = Chosen_Pattern(s.Current_Phase);
      Open_Page(Phase_Button_Page(s.Current_Phase, pattern, button), s.Current_Phase, pattern);
    }
    // Opening a page, or reading a tab for the pattern choice or a refused OK, leaves the
    // selection elsewhere, so it is set back before the next wait.
    kit::WDialogSelect(Refinement_Dialog_Id);
  }
  // Both ways out, closing and a finished OK or Cancel, pass here, so the switches are restored
  // and the dialog unloaded in each case.
  kit::Event_Enable(kit::Field_Changed, fields_were_on);
  kit::Event_Enable(kit::Tab_Changed, tabs_were_on);
  kit::WDialogUnload(Refinement_Dialog_Id);
}

}  // namespace tarnvale::editor::window
