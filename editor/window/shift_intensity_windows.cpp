/*
 * Runs the refinement pages for HKL-dependent shifts and for integrated intensities, and registers
 * their dialogs. Both pages follow one cycle: a Fill function builds a page object, its contents
 * are put on the kit, and each handled click takes the cells back into the object, changes it
 * there and puts it out again. The take must come before the change, or the redraw would overwrite
 * what the user has typed. Storing works from the page object, so the button handlers take the
 * cells first as well. The column layouts in Register_Shift_Intensity_Dialogs must agree with the
 * column numbers and periods used by the put and take code.
 */
#include "window/shift_intensity_windows.h"

#include <functional>
#include <string>
#include <vector>

#include "dialogs.h"
#include "editor_state.h"
#include "grids.h"
#include "hkl_shift_page.h"
#include "integrated_intensities_page.h"
#include "kit_types.h"
#include "laue_class_labels.h"
#include "laue_class_tables.h"
#include "refinement_dialog.h"
#include "window/dialog_tables.h"
#include "window/refinement_dialog_window.h"
#include "window/refinement_page_grids.h"

namespace tarnvale::editor::window {

namespace {

constexpr int Shift_Switch = 1386, Shift_Group = 1050, Shift_Tabs = 1204;
// A period no grid reaches: every column a text.
constexpr int No_Boxes = 1000;
// Used for code clicks on the HKL shift page; the intensity page passes Intensity_Code_Format
// instead.
constexpr const char* Shift_Click_Format = "(f12.5)";
constexpr int Rule_Low = -999, Rule_High = 999;
constexpr int Page_Width = 960;

void State(int field, bool on) { kit::WDialogFieldState(field, on ? kit::Enabled : kit::Disabled); }

// The loop of a page whose fields are on show; the refinement dialog is selected again when the
// page has closed.
void Run_Shift_Page(int dialog, const std::string& help, const std::function<void(const kit::Win_Message&)>& on_field,
                    const std::function<bool(int)>& on_button) {
  // The help callback refers to the help parameter, which lives until this call returns.
  Run_Page_Loop({dialog, [&help] { return help; }, on_field, on_button});
  kit::WDialogSelect(Refinement_Dialog_Id);
}

// Both values of the message must name the grid; if just one does, it is not taken as a click.
bool Grid_Clicked(const kit::Win_Message& m, int grid) { return m.Command_Value == grid && m.Value2 == grid; }

// ---- HKL shifts (199) ------------------------------------------------------------------------

// The kinds grid 1412 takes when a Laue class changes its number of columns: value cell and check
// box, 21 times.
std::vector<kit::Cell_Kind> Shift_Column_Kinds() {
  // Gives 42 kinds with values in odd columns and boxes in even ones, so column 4 is the box of
  // the value in column 3. This is the period of 2 that the page passes for grid 1412.
  std::vector<kit::Cell_Kind> kinds;
  for (int k = 0; k < 21; ++k) {
    kinds.push_back(kit::Cell_Kind::Real);
    kinds.push_back(kit::Cell_Kind::Check_Box);
  }
  return kinds;
}

// Grid 1277: n1..n5 in integer spinners, the shift and its box.
void Put_Rules(const Code_Grid& g) {
  // Rows and columns count from 1, and so does the index into Row_Labels. The spinners need
  // integers while the page keeps texts, so atoi converts them; an empty text becomes 0.
  for (int r = 1; r <= g.Rows; ++r) {
    kit::WGridLabelRow(g.Id, r, g.Row_Labels[r]);
    for (int c = 1; c <= 5; ++c) kit::WGridPutCellInteger(g.Id, c, r, std::atoi(g.At(c, r).Text.c_str()));
    const Grid_Cell& shift = g.At(6, r);
    kit::WGridPutCellString(g.Id, 6, r, shift.Text);
    // A cell that has no colour of its own is drawn in Colour_Fixed.
    kit::WGridColourCell(g.Id, 6, r, shift.Colour == Colour_Default ? Colour_Fixed : shift.Colour);
    kit::WGridPutCellCheckBox(g.Id, 7, r, g.At(7, r).Checked ? 1 : 0);
  }
}

// The reverse of Put_Rules, except that labels and colours are not read back. The integers return
// as texts, so an n that was empty in the page comes back as "0".
void Take_Rules(Code_Grid& g) {
  for (int r = 1; r <= g.Rows; ++r) {
    for (int c = 1; c <= 5; ++c) {
      int n = 0;
      kit::WGridGetCellInteger(g.Id, c, r, n);
      g.At(c, r).Text = std::to_string(n);
    }
    Grid_Cell& shift = g.At(6, r);
    // Cleared first, so a shift the user has blanked does not keep its old text.
    shift.Text.clear();
    if (kit::Grid_Cell_Has_Value(g.Id, 6, r)) kit::WGridGetCellString(g.Id, 6, r, shift.Text);
    int on = 0;
    kit::WGridGetCellCheckBox(g.Id, 7, r, on);
    g.At(7, r).Checked = on != 0;
  }
  kit::Field_Error();
}

// The page on the kit: dialog 199 and its three tabs; shown_columns is the number of columns grid
// 1412 has on the kit.
void Put_Hkl_Shifts(const Hkl_Shift_Page& page, int& shown_columns) {
  // Each tab page is a dialog of its own, so it is selected before its fields are written. The
  // order also matters within a page, where grid contents go in before the grid's state is set.
  kit::WDialogSelect(Hkl_Shift_Dialog_Id);
  kit::WDialogPutString(Page_Title_Label, page.Title);
  kit::WDialogPutCheckBox(Shift_Switch, page.In_Use ? 1 : 0);
  Put_Grid(page.Shifts, 2);
  State(Shift_Grid_Id, page.Shifts_Enabled);
  for (const int tab : {Shift_Axis_Tab_Id, Shift_Rules_Tab_Id, Shift_General_Tab_Id})
    kit::WDialogTabState(Shift_Tabs, tab, page.Tabs_Enabled ? 1 : 0);
  // After the states: a tab control moves off a tab that is disabled.
  kit::WDialogSetTab(Shift_Tabs, page.Front);
  State(Shift_Tabs, page.Tabs_Enabled);

  kit::WDialogSelect(Shift_Axis_Tab_Id);
  Put_Grid(page.Axis, No_Boxes);
  State(Shift_Axis_Grid_Id, page.Axis_Enabled);

  kit::WDialogSelect(Shift_Rules_Tab_Id);
  Put_Rules(page.Rules);
  State(Shift_Rules_Grid_Id, page.Rules_Enabled);

  kit::WDialogSelect(Shift_General_Tab_Id);
  kit::WDialogPutOption(Shift_Laue_List_Id, page.Laue_Selected);
  State(Shift_Laue_List_Id, page.Laue_Enabled);
  const Code_Grid& g = page.General;
  // The columns are rebuilt when their number differs from what the kit shows, and this has to
  // happen before Put_Grid writes g.Columns columns. The caller keeps shown_columns between calls;
  // if it went out of step, the cells would be written to a grid of another width.
  if (shown_columns != g.Columns) {
    kit::WGridColumns(g.Id, g.Columns, Shift_Column_Kinds());
    shown_columns = g.Columns;
  }
  Put_Grid(g, 2);
  for (int c = 1; c <= g.Columns; ++c) {
    // The caption and state lists may be shorter than the grid. A column past the last caption is
    // not relabelled, and one past the last state is enabled.
    if (c <= page.General_Captions.Last()) kit::WGridLabelColumn(g.Id, c, page.General_Captions[c]);
    const bool read_only = c <= page.General_States.Last() && page.General_States[c] == Column_Read_Only;
    kit::WGridState(g.Id, c, read_only ? kit::Read_Only : kit::Enabled);
  }
  State(Shift_General_Grid_Id, page.General_Enabled);
  // Ends on the main dialog, where the switch and the buttons are.
  kit::WDialogSelect(Hkl_Shift_Dialog_Id);
}

// The cells of every grid, the tab in front and the class chosen into the page.
void Take_Hkl_Shifts(Hkl_Shift_Page& page) {
  // The switch and the Laue list are not read here; the callbacks of Edit_Ref_Hkl_Shifts read them
  // when they need them.
  kit::WDialogSelect(Hkl_Shift_Dialog_Id);
  Take_Grid(page.Shifts, 2);
  int front = page.Front;
  kit::WDialogGetTab(Shift_Tabs, front);
  // An answer that is none of the three tabs leaves page.Front as it was.
  if (front == Shift_Axis_Tab_Id || front == Shift_Rules_Tab_Id || front == Shift_General_Tab_Id) page.Front = front;
  kit::WDialogSelect(Shift_Axis_Tab_Id);
  Take_Grid(page.Axis, No_Boxes);
  kit::WDialogSelect(Shift_Rules_Tab_Id);
  Take_Rules(page.Rules);
  kit::WDialogSelect(Shift_General_Tab_Id);
  Take_Grid(page.General, 2);
  // The callbacks read Shift_Switch straight after this call and rely on the main dialog being
  // selected.
  kit::WDialogSelect(Hkl_Shift_Dialog_Id);
}

}  // namespace

// The callbacks share page and shown_columns by reference, and these locals live until
// Run_Shift_Page has returned.
void Edit_Ref_Hkl_Shifts(int phase, int pattern) {
  kit::WDialogLoad(Hkl_Shift_Dialog_Id);
  Hkl_Shift_Page page = Fill_Hkl_Shift_Page(phase, pattern);
  // The resource's grid 1412 has the twelve columns the page starts with.
  int shown_columns = 12;
  Put_Hkl_Shifts(page, shown_columns);
  auto on_field = [&](const kit::Win_Message& m) {
    // Taken for any field message, so typed cells reach the page even when the message leads to no
    // redraw.
    Take_Hkl_Shifts(page);
    if (m.Value2 == Shift_Switch) {
      int on = 0;
      kit::WDialogGetCheckBox(Shift_Switch, on);
      Hkl_Shift_Switch_Changed(page, on != 0);
    } else if (m.Value2 == Shift_Laue_List_Id) {
      // The Laue list belongs to the general tab, so that tab must be selected to read it.
      // Put_Hkl_Shifts below selects the main dialog again.
      kit::WDialogSelect(Shift_General_Tab_Id);
      int entry = 0;
      kit::WDialogGetMenu(Shift_Laue_List_Id, entry);
      kit::Field_Error();
      Hkl_Shift_Class_Chosen(page, entry);
    } else if (Grid_Clicked(m, Shift_Grid_Id)) {
      Update_Code_Cell(page.Shifts, 2, Shift_Click_Format);
    } else if (Grid_Clicked(m, Shift_Rules_Grid_Id)) {
      // This grid has a single box per row, in column 7, so 7 is passed where the grids of value
      // and box pairs pass 2.
      Update_Code_Cell(page.Rules, 7, Shift_Click_Format);
    } else if (Grid_Clicked(m, Shift_General_Grid_Id)) {
      Update_Code_Cell(page.General, 2, Shift_Click_Format);
    } else {
      // Other fields change nothing else on the page, so it is not drawn again.
      return;
    }
    Put_Hkl_Shifts(page, shown_columns);
  };
  // The result tells whether the page closes. Refine All and Fix All change the page object,
  // redraw it and keep the page open.
  auto on_button = [&](int button) {
    Take_Hkl_Shifts(page);
    if (button == Refine_All || button == Fix_All) {
      Hkl_Shift_Set_All(page, button == Refine_All ? "refin" : "fixed");
      Put_Hkl_Shifts(page, shown_columns);
      return false;
    }
    if (button != kit::Id_OK) return false;
    // The switch is read once more on OK, so the stored page has the state shown at that moment.
    int on = 0;
    kit::WDialogGetCheckBox(Shift_Switch, on);
    page.In_Use = on != 0;
    std::string message;
    // The result and the message are separate: a message may come with a result that closes the
    // page.
    const bool closes = Store_Hkl_Shift_Page(page, message);
    // An incomplete general formulation is reported and the page closes all the same.
    if (!message.empty()) Show_Error(message);
    return closes;
  };
  Run_Shift_Page(Hkl_Shift_Dialog_Id, Hkl_Shift_Help_Topic, on_field, on_button);
}

// ---- Integrated intensities (194) -------------------------------------------------------------

void Edit_Ref_Integrated_Intensities(int phase, int pattern) {
  // This dialog has no tabs, so show and take work without selecting one.
  kit::WDialogLoad(Integrated_Intensities_Dialog_Id);
  Integrated_Intensities_Page page = Fill_Integrated_Intensities_Page(phase, pattern);
  auto show = [&page] {
    kit::WDialogPutString(Page_Title_Label, page.Title);
    Put_Grid(page.Cell, No_Boxes);
    Put_Grid(page.Scales, 2);
    Put_Grid(page.Extinction, 2);
  };
  // Must use the same period for each grid as show does, or values and boxes would be read from
  // the wrong columns.
  auto take = [&page] {
    Take_Grid(page.Cell, No_Boxes);
    Take_Grid(page.Scales, 2);
    Take_Grid(page.Extinction, 2);
  };
  show();
  // Typed cells are not gathered here unless a code grid is clicked; on_button takes the rest
  // before anything is stored.
  auto on_field = [&](const kit::Win_Message& m) {
    // The cell parameters carry no codes.
    for (Code_Grid* g : {&page.Scales, &page.Extinction})
      if (Grid_Clicked(m, g->Id)) {
        take();
        Update_Code_Cell(*g, 2, Intensity_Code_Format);
        show();
      }
  };
  auto on_button = [&](int button) {
    // Comes before Code_Page_Button so that its callbacks work on what the dialog shows now. That
    // call gets the set-all, redraw and store steps of this page.
    take();
    return Code_Page_Button(
        button, [&](const std::string& state) { Integrated_Intensities_Set_All(page, state); }, show,
        [&](std::string& message) { return Store_Integrated_Intensities_Page(page, message); });
  };
  Run_Shift_Page(Integrated_Intensities_Dialog_Id, Intensity_Help_Topic, on_field, on_button);
}

// ---- Dialog tables ---------------------------------------------------------------------------

void Register_Shift_Intensity_Dialogs() {
  // Turns each column whose number is a multiple of period into a check box and ignores its
  // header. With {"Shf1", "", "Shf2", ""} and a period of 2, columns 1 and 3 are numbers and 2 and
  // 4 are boxes. A period of No_Boxes gives numbers alone, as these header lists are far shorter
  // than that.
  auto real_columns = [](std::vector<std::string> headers, const std::string& format, int period) {
    std::vector<kit::Grid_Column> columns;
    for (std::size_t c = 1; c <= headers.size(); ++c)
      columns.push_back(static_cast<int>(c) % period == 0
                            ? Grid_Column_Of("", kit::Cell_Kind::Check_Box)
                            : Grid_Column_Of(headers[c - 1], kit::Cell_Kind::Real, format));
    return columns;
  };
  // The two pages are wide enough for a row of coefficient pairs.
  auto dialog = [](int id, std::string caption, std::vector<kit::Control> controls, int width = 0) {
    kit::Dialog_Resource d;
    d.Id = id;
    d.Width = width;
    d.Caption = std::move(caption);
    d.Controls = std::move(controls);
    kit::Register_Dialog(d);
  };

  dialog(Shift_Axis_Tab_Id, "Shift Axis Vector",
         {Grid_Control(Shift_Axis_Grid_Id, real_columns({"Sh1", "Sh2", "Sh3"}, Shift_Axis_Format, No_Boxes), 1)});
  // Five spinners, the shift and its box make columns 1 to 7, the numbers that Put_Rules and
  // Take_Rules use.
  std::vector<kit::Grid_Column> rules;
  for (const char* n : {"n1", "n2", "n3", "n4", "n5"}) {
    kit::Grid_Column c = Grid_Column_Of(n, kit::Cell_Kind::Integer_Spinner);
    c.Min = Rule_Low;
    c.Max = Rule_High;
    rules.push_back(c);
  }
  rules.push_back(Grid_Column_Of("Shift", kit::Cell_Kind::Real, Shift_Table_Format));
  rules.push_back(Grid_Column_Of("", kit::Cell_Kind::Check_Box));
  dialog(Shift_Rules_Tab_Id, "Rules for Shifts on Bragg Pos.",
         {Grid_Control(Shift_Rules_Grid_Id, rules, Max_Shift_Rules), Label_Control(0, "n1 H+ n2 K+ n3 L=n4 N + n5")});
  // The entries keep the order of Shift_Laue_Classes, so changing that table's order changes what
  // a chosen entry number stands for.
  std::vector<std::string> entries;
  for (const Shift_Laue_Class& c : Shift_Laue_Classes) entries.emplace_back(c.Text);
  // Six pairs make twelve columns, the number Edit_Ref_Hkl_Shifts starts shown_columns from. The
  // two must change together, or the first Put_Hkl_Shifts would misjudge whether to rebuild the
  // grid.
  dialog(
      Shift_General_Tab_Id, "General Shift Formulation",
      {Label_Control(0, "Laue Class:"), List_Control(Shift_Laue_List_Id, entries),
       Grid_Control(Shift_General_Grid_Id,
                    real_columns({"D2_200", "", "D2_020", "", "D2_002", "", "D2_011", "", "D2_101", "", "D2_110", ""},
                                 Shift_Table_Format, 2),
                    1)});
  // The tab control names its pages by dialog number, and these are the three dialogs registered
  // above.
  kit::Control tabs = Make_Control(Shift_Tabs, kit::Control_Kind::Tab);
  tabs.Pages = {Shift_Axis_Tab_Id, Shift_Rules_Tab_Id, Shift_General_Tab_Id};
  dialog(Hkl_Shift_Dialog_Id, "Shift Parameters",
         {Label_Control(Page_Title_Label, ""), Check_Control(Shift_Switch, "Shift Parameters in use"),
          Make_Control(Shift_Group, kit::Control_Kind::Group_Box, "hkl-dependent shift parameters"),
          Grid_Control(Shift_Grid_Id, real_columns({"Shf1", "", "Shf2", "", "Shf3", ""}, Shift_Fill_Format, 2), 1),
          tabs, Button_Control(Refine_All, "Refine All"), Button_Control(Fix_All, "Fix All"),
          Button_Control(kit::Id_OK, "OK"), Button_Control(kit::Id_Cancel, "Cancel")},
         Page_Width);

  std::vector<std::string> scales, extinction;
  // The scales stop at 6 and the extinction parameters at 7, which gives 12 and 14 columns. The
  // empty header after each number holds the place of its check box.
  for (int i = 1; i <= 7; ++i) {
    if (i <= 6) scales.insert(scales.end(), {std::to_string(i), ""});
    extinction.insert(extinction.end(), {std::to_string(i), ""});
  }
  // Six plain number columns with no boxes, which is why show and take pass No_Boxes for this
  // grid. Lengths have five decimals and angles two.
  std::vector<kit::Grid_Column> cell;
  for (const char* h : {"a", "b", "c"}) cell.push_back(Grid_Column_Of(h, kit::Cell_Kind::Real, "(f10.5)"));
  for (const char* h : {"alpha", "beta", "gamma"}) cell.push_back(Grid_Column_Of(h, kit::Cell_Kind::Real, "(f10.2)"));
  dialog(Integrated_Intensities_Dialog_Id, "Integrate Intensity",
         {Label_Control(Page_Title_Label, ""), Group_Control("Cell Parameters"),
          Grid_Control(Intensity_Cell_Grid_Id, cell, 1), Group_Control("Scale Factors"),
          Grid_Control(Intensity_Scale_Grid_Id, real_columns(scales, Intensity_Code_Format, 2), 1),
          Group_Control("Extintion Parameters"),
          Grid_Control(Intensity_Extinction_Grid_Id, real_columns(extinction, Intensity_Code_Format, 2), 1),
          Button_Control(kit::Id_OK, "OK"), Button_Control(kit::Id_Cancel, "Cancel"),
          Button_Control(Refine_All, "Refine All"), Button_Control(Fix_All, "Fix All")},
         Page_Width);
}

}  // namespace tarnvale::editor::window
