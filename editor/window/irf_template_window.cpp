/*
 * Runs a dialog that loads, shows, edits and saves an instrumental resolution file. An
 * IRF_Template_Type carries the data: Put_Template spreads it over the controls after a load, and
 * Get_Template gathers it from them for a save. The kind number decides which of three tab pages
 * is used: -1 and 1 to 3 the constant wavelength page, 4 the point table, 5 and 6 the
 * time-of-flight page. Page_Rules and Points_Rules keep the enabled controls in step with the
 * ticks and the point count. Helpers read and write the selected page, so the right page must be
 * selected before they are called.
 */
#include "window/irf_template_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "choosers.h"
#include "dialog_fields.h"
#include "dialogs.h"
#include "editor_state.h"
#include "events.h"
#include "grids.h"
#include "kit_types.h"
#include "resolution_template.h"
#include "system/format_engine.h"
#include "window/dialog_tables.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor::window {

namespace {

// Ids are unique within a page but not across pages: Jobt_Box and Jobt_List stand on both the 310
// and the 309 page, and the selected page decides which one is meant.
constexpr int Name_Field = 1460, Browse = 1105, Load = 1459, Save = 1458, Title_Field = 1463, Kind_Spinner = 1488,
              Exit = 1486, Tabs = 1131;
// Page 310.
constexpr int Jobt_Box = 1501, Jobt_List = 1465, Prof_Box = 1467, Prof_List = 1470, Shape_Grid = 1461, Wave_Box = 1466,
              Wave_Grid = 1469, Geom_Box = 1496, Geom_List = 1499, Geom_Field = 1500, Cthm_Box = 1494,
              Cthm_Field = 1497, Rkk_Box = 1495, Rkk_Field = 1498, Thrg_Box = 1502, Thrg_Grid = 1503, Asym_Box = 1468,
              Asym_Grid = 1471, Uvw_Box = 1484, Uvw_Grid = 1485;
// Page 309.
constexpr int Tofrg_Box = 1504, Tofrg_Grid = 1505, Twoth_Box = 1475, Twoth_Field = 1481, D2tof_Box = 1472,
              D2tof_Grid = 1480, Sigma_Box = 1476, Sigma_Grid = 1482, Gamma_Box = 1477, Gamma_Grid = 1483,
              D2tot_Box = 1474, D2tot_Grid = 1462, Alfbe_Box = 1478, Alfbe_Grid = 1464, Alfbt_Box = 1479,
              Alfbt_Grid = 1473;
// Page 308.
constexpr int Points_Spinner = 1493, Points_Grid = 1489;
// The place, counted from 1, of the Thompson-Cox-Hastings entry in the profile list built in
// Register_IRF_Template_Dialog. It must move if that list is reordered.
constexpr int Thompson_Cox_Item = 10;

// Shared by the JOBT lists of both pages. The position from 1 is what the template keeps as
// Instrument, so "T.O.F." is 5, and reordering would change the meaning of stored numbers.
const std::vector<std::string> Instrument_Items = {"X-Ray",   "X-Ray - Pattern calculation",
                                                   "Neutron", "Neutron - Pattern Calculation",
                                                   "T.O.F.",  "T.O.F. - Pattern Calculation"};

// A check box of a page and the controls its tick enables.
struct Keyword_Box {
  // The page is kept beside the box because the JOBT box id occurs on two pages.
  int Page, Box;
  std::vector<int> Controls;
};
// Built on the first call and reused afterwards. A new keyword box needs a row here, or Page_Rules
// will not enable and disable its controls.
const std::vector<Keyword_Box>& Keyword_Boxes() {
  static const std::vector<Keyword_Box> boxes = {
      {IRF_CW_Page, Jobt_Box, {Jobt_List}},    {IRF_CW_Page, Prof_Box, {Prof_List, Shape_Grid}},
      {IRF_CW_Page, Wave_Box, {Wave_Grid}},    {IRF_CW_Page, Geom_Box, {Geom_List, Geom_Field}},
      {IRF_CW_Page, Cthm_Box, {Cthm_Field}},   {IRF_CW_Page, Rkk_Box, {Rkk_Field}},
      {IRF_CW_Page, Thrg_Box, {Thrg_Grid}},    {IRF_CW_Page, Asym_Box, {Asym_Grid}},
      {IRF_CW_Page, Uvw_Box, {Uvw_Grid}},      {IRF_TOF_Page, Jobt_Box, {Jobt_List}},
      {IRF_TOF_Page, Tofrg_Box, {Tofrg_Grid}}, {IRF_TOF_Page, Twoth_Box, {Twoth_Field}},
      {IRF_TOF_Page, D2tof_Box, {D2tof_Grid}}, {IRF_TOF_Page, Sigma_Box, {Sigma_Grid}},
      {IRF_TOF_Page, Gamma_Box, {Gamma_Grid}}, {IRF_TOF_Page, D2tot_Box, {D2tot_Grid}},
      {IRF_TOF_Page, Alfbe_Box, {Alfbe_Grid}}, {IRF_TOF_Page, Alfbt_Box, {Alfbt_Grid}},
  };
  return boxes;
}

// Reads how the last dialog was closed, so call it straight after the file chooser, before another
// dialog can change the answer.
bool Accepted() { return kit::Dialog_Info(kit::Exit_Button) == 1; }

bool Ticked(int box) {
  int state = 0;
  kit::WDialogGetCheckBox(box, state);
  return state == 1;
}

int Geometry_Item() {
  int item = 0;
  kit::WDialogGetMenu(Geom_List, item);
  return item;
}

// Tells which items of the GEOM list carry a number: 3 synchrotron, 4 flat plate PSD and 6
// transmission fixed. For the others the value field is disabled, not read on save and blanked on
// load.
bool Geometry_Has_Value(int item) { return item == 3 || item == 4 || item == 6; }

void State(int field, bool on) { kit::WDialogFieldState(field, on ? kit::Enabled : kit::Disabled); }

// Which controls of a page are enabled follows the boxes (and the geometry and profile items).
void Page_Rules(int page) {
  // Ticks are read from the selected page, so this must come before the loop. The outer dialog is
  // selected again at the end, and callers that go on with a page must select it anew.
  kit::WDialogSelect(page);
  for (const Keyword_Box& k : Keyword_Boxes()) {
    if (k.Page != page) continue;
    const bool on = Ticked(k.Box);
    for (const int c : k.Controls) State(c, on);
  }
  if (page == IRF_CW_Page) {
    // The loop above has just enabled the value field along with the list, and this narrows it by
    // the chosen geometry. The test of the tick keeps the field of an unticked box from being
    // enabled again.
    if (Ticked(Geom_Box)) State(Geom_Field, Geometry_Has_Value(Geometry_Item()));
    if (Ticked(Prof_Box)) {
      int item = 0;
      kit::WDialogGetMenu(Prof_List, item);
      // The Thompson-Cox-Hastings profile takes no shape values here, so the grid is closed for it
      // even when PROF is ticked.
      State(Shape_Grid, item != Thompson_Cox_Item);
    }
  }
  kit::WDialogSelect(IRF_Dialog);
}

// Enables the one tab that belongs to the kind, disables the other two and brings it to the front.
// Kind 0 or a number outside -1 to 6 leaves the tabs as they are.
void Show_Page_Of_Kind(int kind) {
  int page = 0;
  if (kind == -1 || (kind >= 1 && kind <= 3)) page = IRF_CW_Page;
  if (kind == 4) page = IRF_Table_Page;
  if (kind == 5 || kind == 6) page = IRF_TOF_Page;
  if (page == 0) return;
  kit::WDialogSelect(IRF_Dialog);
  for (const int p : {IRF_CW_Page, IRF_TOF_Page, IRF_Table_Page}) kit::WDialogTabState(Tabs, p, p == page ? 1 : 0);
  kit::WDialogSetTab(Tabs, page);
}

// Opens as many cells of the point table as the spinner asks for. Each row holds two points, in
// columns 1 to 4 and 5 to 8.
void Points_Rules() {
  kit::WDialogSelect(IRF_Table_Page);
  int n = 0;
  kit::WDialogGetInteger(Points_Spinner, n);
  kit::Field_Error();
  // Holds the count within the table limit, whatever the spinner gave.
  n = std::clamp(n, 0, IRF_Max_Points);
  if (n <= 0) {
    // With no points the grid is disabled as a whole and its cells keep their contents.
    State(Points_Grid, false);
  } else {
    State(Points_Grid, true);
    // Rounds up to whole rows: 5 points use 3 rows, and as 5 is odd, columns 5 to 8 of row 3 stay
    // closed.
    const int used = (n + 1) / 2;
    for (int r = 1; r <= 30; ++r) {
      for (int c = 1; c <= 8; ++c) {
        const bool open = r <= used && !(n % 2 == 1 && r == used && c >= 5);
        // Closed cells are emptied as well as locked, so numbers from a longer table do not linger
        // on the screen after the count is lowered.
        if (!open) kit::WGridClearCell(Points_Grid, c, r);
        kit::WGridStateCell(Points_Grid, c, r, open ? kit::Enabled : kit::Read_Only);
      }
    }
  }
  kit::WDialogSelect(IRF_Dialog);
}

// A cell or field without a number gives 0.
double Cell(int grid, int column, int row) {
  // The error is asked for right after the read so that it belongs to this cell. An empty or
  // unreadable cell therefore cannot be told from a typed 0.
  double v = 0.0;
  kit::WGridGetCellReal(grid, column, row, v);
  if (kit::Field_Error() != 0) return 0.0;
  return v;
}
double Field(int field) {
  double v = 0.0;
  kit::WDialogGetReal(field, v);
  if (kit::Field_Error() != 0) return 0.0;
  return v;
}
// Copies grid columns 1 to n into array places 0 to n-1. Nothing checks n against N, so the caller
// must keep it within the array.
template <std::size_t N>
void Get_Row(int grid, int row, int n, std::array<double, N>& out) {
  for (int c = 1; c <= n; ++c) out[c - 1] = Cell(grid, c, row);
}
// The last format serves the remaining columns: one format covers a whole row, while THRG passes
// three, one per column. The list must not be empty, because size() - 1 would wrap round.
template <std::size_t N>
void Put_Row(int grid, int row, int n, const std::array<double, N>& values, const std::vector<std::string>& formats) {
  for (int c = 1; c <= n; ++c)
    kit::WGridPutCellReal(grid, c, row, values[c - 1], formats[std::min<std::size_t>(c - 1, formats.size() - 1)]);
}

int Instrument_Choice() {
  int item = 0;
  kit::WDialogGetMenu(Jobt_List, item);
  return item;
}

// Builds a template from the screen for saving. Values under an unticked box are not read and keep
// the defaults of the type, and for a kind that has no page just the title and the kind are
// filled.
IRF_Template_Type Get_Template() {
  IRF_Template_Type v;
  kit::WDialogSelect(IRF_Dialog);
  kit::WDialogGetString(Title_Field, v.Title);
  kit::WDialogGetInteger(Kind_Spinner, v.Kind);
  kit::Field_Error();
  if (v.Kind == -1 || (v.Kind >= 1 && v.Kind <= 3)) {
    kit::WDialogSelect(IRF_CW_Page);
    v.Jobt = Ticked(Jobt_Box);
    if (v.Jobt) v.Instrument = Instrument_Choice();
    v.Prof = Ticked(Prof_Box);
    if (v.Prof) {
      int item = 0;
      kit::WDialogGetMenu(Prof_List, item);
      // Turns the list position into the profile number of the file through a table counted from
      // 1; no valid choice gives 0. Put_Template does the reverse search.
      v.Npr = item >= 1 && item <= 13 ? IRF_Profile_Numbers[item] : 0;
      if (item != Thompson_Cox_Item) Get_Row(Shape_Grid, 1, 3, v.Shape);
    }
    v.Wave = Ticked(Wave_Box);
    if (v.Wave) Get_Row(Wave_Grid, 1, 3, v.Wavelengths);
    v.Geom = Ticked(Geom_Box);
    if (v.Geom) {
      v.Geometry = Geometry_Item();
      if (Geometry_Has_Value(v.Geometry)) v.Geometry_Value = Field(Geom_Field);
    }
    v.Cthm = Ticked(Cthm_Box);
    if (v.Cthm) v.Cthm_Value = Field(Cthm_Field);
    v.Rkk = Ticked(Rkk_Box);
    if (v.Rkk) v.Rkk_Value = Field(Rkk_Field);
    v.Thrg = Ticked(Thrg_Box);
    if (v.Thrg) Get_Row(Thrg_Grid, 1, 3, v.Range);
    v.Asym = Ticked(Asym_Box);
    if (v.Asym) Get_Row(Asym_Grid, 1, 2, v.Asym_Values);
    // UVW has no flag of its own in the template: Uvw_Lines stays at its default when the box is
    // unticked, else it becomes 1 or 2. The second wavelength row counts when its first cell is
    // filled, so a row that starts with an empty cell is dropped.
    if (Ticked(Uvw_Box)) {
      v.Uvw_Lines = 1;
      Get_Row(Uvw_Grid, 1, 6, v.Uvw[0]);
      if (kit::Grid_Cell_Has_Value(Uvw_Grid, 1, 2)) {
        v.Uvw_Lines = 2;
        Get_Row(Uvw_Grid, 2, 6, v.Uvw[1]);
      }
    }
  } else if (v.Kind == 4) {
    kit::WDialogSelect(IRF_Table_Page);
    int n = 0;
    kit::WDialogGetInteger(Points_Spinner, n);
    kit::Field_Error();
    n = std::clamp(n, 0, IRF_Max_Points);
    for (int i = 1; i <= n; ++i) {
      // Finds the place of point i: 3 gives row 2 from column 2, and 4 gives row 2 from column 6.
      // Columns 1 and 5 hold the running number and are skipped.
      const int row = (i + 1) / 2, first = i % 2 == 1 ? 2 : 6;
      v.Points.push_back(
          {Cell(Points_Grid, first, row), Cell(Points_Grid, first + 1, row), Cell(Points_Grid, first + 2, row)});
    }
  } else if (v.Kind == 5 || v.Kind == 6) {
    kit::WDialogSelect(IRF_TOF_Page);
    v.Jobt = Ticked(Jobt_Box);
    if (v.Jobt) v.Instrument = Instrument_Choice();
    v.Tofrg = Ticked(Tofrg_Box);
    if (v.Tofrg) Get_Row(Tofrg_Grid, 1, 3, v.Range);
    v.Twoth = Ticked(Twoth_Box);
    if (v.Twoth) v.Twoth_Value = Field(Twoth_Field);
    v.D2tof = Ticked(D2tof_Box);
    if (v.D2tof) {
      v.Dtt[0] = Cell(D2tof_Grid, 1, 1);
      // The second coefficient belongs to kind 5; for kind 6 it is not read and keeps its default.
      if (v.Kind == 5) v.Dtt[1] = Cell(D2tof_Grid, 2, 1);
    }
    v.Sigma = Ticked(Sigma_Box);
    if (v.Sigma) Get_Row(Sigma_Grid, 1, 3, v.Sigma_Values);
    v.Gamma = Ticked(Gamma_Box);
    if (v.Gamma) Get_Row(Gamma_Grid, 1, 3, v.Gamma_Values);
    v.D2tot = Ticked(D2tot_Box);
    if (v.D2tot) Get_Row(D2tot_Grid, 1, 4, v.D2tot_Values);
    v.Alfbe = Ticked(Alfbe_Box);
    if (v.Alfbe) Get_Row(Alfbe_Grid, 1, 4, v.Alfbe_Values);
    v.Alfbt = Ticked(Alfbt_Box);
    if (v.Alfbt) Get_Row(Alfbt_Grid, 1, 4, v.Alfbt_Values);
  }
  kit::WDialogSelect(IRF_Dialog);
  return v;
}

void Tick(int box, bool on) { kit::WDialogPutCheckBox(box, on ? 1 : 0); }

void Clear_Grid_Row(int grid, int row, int n) {
  for (int c = 1; c <= n; ++c) kit::WGridClearCell(grid, c, row);
}

// Shows a template on the page of its kind. On the two keyword pages old contents are cleared
// first, so values from an earlier load do not stay behind under boxes that are now unticked.
void Put_Template(const IRF_Template_Type& v) {
  kit::WDialogSelect(IRF_Dialog);
  kit::WDialogPutString(Title_Field, v.Title);
  kit::WDialogPutInteger(Kind_Spinner, v.Kind);
  const std::string f = "(f10.4)";
  if (v.Kind == -1 || (v.Kind >= 1 && v.Kind <= 3)) {
    kit::WDialogSelect(IRF_CW_Page);
    // Each entry gives a grid, its rows and its columns; UVW is the one with two rows, one per
    // wavelength.
    for (const auto& [grid, rows, n] : std::vector<std::array<int, 3>>{
             {Shape_Grid, 1, 3}, {Wave_Grid, 1, 3}, {Thrg_Grid, 1, 3}, {Asym_Grid, 1, 2}, {Uvw_Grid, 2, 6}})
      for (int r = 1; r <= rows; ++r) Clear_Grid_Row(grid, r, n);
    for (const int field : {Geom_Field, Cthm_Field, Rkk_Field}) kit::WDialogPutString(field, "");
    Tick(Jobt_Box, v.Jobt);
    if (v.Jobt && v.Instrument >= 1) kit::WDialogPutOption(Jobt_List, v.Instrument);
    Tick(Prof_Box, v.Prof);
    if (v.Prof) {
      // The search starts at place 1 because list items count from 1 and place 0 has no item. A
      // number that is not found leaves the list selection unchanged.
      const auto at = std::find(IRF_Profile_Numbers.begin() + 1, IRF_Profile_Numbers.end(), v.Npr);
      if (at != IRF_Profile_Numbers.end())
        kit::WDialogPutOption(Prof_List, static_cast<int>(at - IRF_Profile_Numbers.begin()));
      if (v.Npr != Npr_TCH) Put_Row(Shape_Grid, 1, 3, v.Shape, {"(g12.5)"});
    }
    Tick(Wave_Box, v.Wave);
    if (v.Wave) Put_Row(Wave_Grid, 1, 3, v.Wavelengths, {"(f11.5)"});
    Tick(Geom_Box, v.Geom);
    if (v.Geom) {
      if (v.Geometry >= 1) kit::WDialogPutOption(Geom_List, v.Geometry);
      // The field is blanked for a geometry without a number, so that no value appears to belong
      // to it.
      kit::WDialogPutString(Geom_Field,
                            Geometry_Has_Value(v.Geometry) ? Field_Real_Text(v.Geometry_Value, f) : std::string());
    }
    Tick(Cthm_Box, v.Cthm);
    if (v.Cthm) kit::WDialogPutReal(Cthm_Field, v.Cthm_Value, f);
    Tick(Rkk_Box, v.Rkk);
    if (v.Rkk) kit::WDialogPutReal(Rkk_Field, v.Rkk_Value, f);
    Tick(Thrg_Box, v.Thrg);
    if (v.Thrg) Put_Row(Thrg_Grid, 1, 3, v.Range, {"(f8.2)", "(g12.4)", "(f8.2)"});
    Tick(Asym_Box, v.Asym);
    if (v.Asym) Put_Row(Asym_Grid, 1, 2, v.Asym_Values, {"(g12.4)"});
    Tick(Uvw_Box, v.Uvw_Lines > 0);
    // The grid has two rows, so further lines are not shown.
    for (int r = 1; r <= std::min(v.Uvw_Lines, 2); ++r) Put_Row(Uvw_Grid, r, 6, v.Uvw[r - 1], {"(g12.5)"});
    // Must follow the ticks and list choices above, since the enabled controls are worked out from
    // them.
    Page_Rules(IRF_CW_Page);
  } else if (v.Kind == 4) {
    kit::WDialogSelect(IRF_Table_Page);
    // The limit is applied before the size is narrowed to int.
    const int n = static_cast<int>(std::min<std::size_t>(v.Points.size(), IRF_Max_Points));
    kit::WDialogPutInteger(Points_Spinner, n);
    for (int i = 1; i <= n; ++i) {
      // Starts one column earlier than in Get_Template because the running number is written too:
      // point 4 puts its number in column 5 and its values in columns 6 to 8.
      const int row = (i + 1) / 2, first = i % 2 == 1 ? 1 : 5;
      const auto& p = v.Points[i - 1];
      kit::WGridPutCellString(Points_Grid, first, row, quellix::system::Write_Format("(i2)", i));
      for (int k = 0; k < 3; ++k) kit::WGridPutCellReal(Points_Grid, first + 1 + k, row, p[k], f);
    }
    // Reads the spinner set above, then clears and locks the cells past the count. Loading 5
    // points over 8 thus empties the right half of row 3 and the whole of row 4.
    Points_Rules();
  } else if (v.Kind == 5 || v.Kind == 6) {
    kit::WDialogSelect(IRF_TOF_Page);
    for (const auto& [grid, n] : std::vector<std::array<int, 2>>{{Tofrg_Grid, 3},
                                                                 {D2tof_Grid, 2},
                                                                 {Sigma_Grid, 3},
                                                                 {Gamma_Grid, 3},
                                                                 {D2tot_Grid, 4},
                                                                 {Alfbe_Grid, 4},
                                                                 {Alfbt_Grid, 4}})
      Clear_Grid_Row(grid, 1, n);
    kit::WDialogPutString(Twoth_Field, "");
    Tick(Jobt_Box, v.Jobt);
    if (v.Jobt && v.Instrument >= 1) kit::WDialogPutOption(Jobt_List, v.Instrument);
    Tick(Tofrg_Box, v.Tofrg);
    if (v.Tofrg) Put_Row(Tofrg_Grid, 1, 3, v.Range, {"(g12.5)"});
    Tick(Twoth_Box, v.Twoth);
    if (v.Twoth) kit::WDialogPutReal(Twoth_Field, v.Twoth_Value, f);
    Tick(D2tof_Box, v.D2tof);
    // Kind 6 shows the first coefficient alone, as Get_Template reads it; the second cell stays
    // cleared.
    if (v.D2tof) Put_Row(D2tof_Grid, 1, v.Kind == 5 ? 2 : 1, v.Dtt, {"(g12.5)"});
    Tick(Sigma_Box, v.Sigma);
    if (v.Sigma) Put_Row(Sigma_Grid, 1, 3, v.Sigma_Values, {"(g12.5)"});
    Tick(Gamma_Box, v.Gamma);
    if (v.Gamma) Put_Row(Gamma_Grid, 1, 3, v.Gamma_Values, {"(g12.5)"});
    Tick(D2tot_Box, v.D2tot);
    if (v.D2tot) Put_Row(D2tot_Grid, 1, 4, v.D2tot_Values, {"(g12.5)"});
    Tick(Alfbe_Box, v.Alfbe);
    if (v.Alfbe) Put_Row(Alfbe_Grid, 1, 4, v.Alfbe_Values, {"(g12.5)"});
    Tick(Alfbt_Box, v.Alfbt);
    if (v.Alfbt) Put_Row(Alfbt_Grid, 1, 4, v.Alfbt_Values, {"(g12.5)"});
    Page_Rules(IRF_TOF_Page);
  }
  kit::WDialogSelect(IRF_Dialog);
}

// Gives the typed name without leading and trailing spaces. A field of nothing but spaces gives an
// empty name, which the caller reports and does not use.
std::string Name() {
  std::string name;
  kit::WDialogSelect(IRF_Dialog);
  kit::WDialogGetString(Name_Field, name);
  const auto first = name.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  name = name.substr(first);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// Builds a grid of real columns, one per header. When there are fewer formats than headers the
// last one repeats, so the format list must not be empty.
kit::Control Real_Grid(int id, std::vector<std::string> headers, std::vector<std::string> formats, int rows = 1) {
  std::vector<kit::Grid_Column> columns;
  for (std::size_t i = 0; i < headers.size(); ++i)
    columns.push_back(Grid_Column_Of(headers[i], kit::Cell_Kind::Real, formats[std::min(i, formats.size() - 1)]));
  return Grid_Control(id, columns, rows);
}

}  // namespace

// Registers the outer dialog and its three pages. Ids and list orders here must agree with the
// constants and item numbers used by the functions above.
void Register_IRF_Template_Dialog() {
  kit::Dialog_Resource d;
  d.Id = IRF_Dialog;
  d.Caption = "Visualize | Create | Modify Instrumental Resolution File";
  kit::Control tabs = Make_Control(Tabs, kit::Control_Kind::Tab);
  tabs.Pages = {IRF_CW_Page, IRF_TOF_Page, IRF_Table_Page};
  // The range includes 0, which stands between -1 and 1 but is no usable kind; the event loop
  // answers it with an error.
  kit::Control kind = Spinner_Control(Kind_Spinner, -1, 6);
  d.Controls = {Group_Control("IRF File"),        String_Control(Name_Field),
                Button_Control(Browse, "Browse"), Button_Control(Load, "Load"),
                Button_Control(Save, "Save"),     Group_Control("General"),
                Label_Control(0, "TITLE"),        String_Control(Title_Field),
                Label_Control(0, "IRESO"),        kind,
                Button_Control(Exit, "Exit"),     tabs};
  kit::Register_Dialog(d);

  // The order is a contract: an item's position is looked up in IRF_Profile_Numbers and compared
  // with Thompson_Cox_Item, so inserting or moving a text means changing those too.
  const std::vector<std::string> profiles = {"Cauchy (Lorentzian)",
                                             "Gaussian",
                                             "Modified 1 Lorentzian",
                                             "Modified 2 Lorentzian",
                                             "Numerical profile",
                                             "Pearson VII",
                                             "Pseudo-Voigt",
                                             "Pseudo-Voigt * Axial divergence asymmetry",
                                             "Split pseudo-Voigt",
                                             "Thompson-Cox-Hastings pseudo-Voigt * Axial divergence asymmetry",
                                             "Tripled pseudo-Voigt",
                                             "T.O.F. pseudo-Voigt * Exponential function",
                                             "T.O.F. pseudo-Voigt * D-Spacing"};
  kit::Dialog_Resource cw;
  cw.Id = IRF_CW_Page;
  cw.Caption = "X-Ray / Neutron (CW)";
  kit::Control uvw = Real_Grid(Uvw_Grid, {"U_ins", "V_ins", "W_ins", "X_ins", "Y_ins", "Z_ins"}, {"(g12.5)"}, 2);
  cw.Controls = {Check_Control(Jobt_Box, "JOBT"),
                 List_Control(Jobt_List, Instrument_Items),
                 Check_Control(Prof_Box, "PROF"),
                 List_Control(Prof_List, profiles),
                 Real_Grid(Shape_Grid, {"Shape_1", "Shape_2", "Shape_3"}, {"(g12.5)"}),
                 Check_Control(Wave_Box, "WAVE"),
                 Real_Grid(Wave_Grid, {"Lambda1", "Lambda2", "Ratio"}, {"(f11.5)"}),
                 Check_Control(Geom_Box, "GEOM"),
                 List_Control(Geom_List, {"Bragg-Bretano (BB)", "Debye-Scherrer (DS)", "Synchroton (BB, DS)",
                                          "Flat plate PSD Geometry", "Transmission bisecting Geometry",
                                          "Transmission fixed Geometry"}),
                 Real_Control(Geom_Field, "(g12.5)"),
                 Check_Control(Cthm_Box, "CTHM"),
                 Real_Control(Cthm_Field, "(g12.5)"),
                 Check_Control(Rkk_Box, "RKK"),
                 Real_Control(Rkk_Field, "(g12.5)"),
                 Check_Control(Thrg_Box, "THRG"),
                 Real_Grid(Thrg_Grid, {"Th_min", "Step", "Th_max"}, {"(f8.2)", "(g12.4)", "(f8.2)"}),
                 Check_Control(Asym_Box, "ASYM"),
                 Real_Grid(Asym_Grid, {"S_L", "D_L"}, {"(g12.4)"}),
                 Check_Control(Uvw_Box, "UVW"),
                 uvw};
  kit::Register_Dialog(cw);

  kit::Dialog_Resource tof;
  tof.Id = IRF_TOF_Page;
  tof.Caption = "T.O.F.";
  tof.Controls = {Check_Control(Jobt_Box, "JOBT"),
                  List_Control(Jobt_List, Instrument_Items),
                  Check_Control(Tofrg_Box, "TOFRG"),
                  Real_Grid(Tofrg_Grid, {"TOF_min", "Step", "TOF_max"}, {"(g12.5)"}),
                  Check_Control(Twoth_Box, "TWOTH"),
                  Real_Control(Twoth_Field, "(g12.4)"),
                  Check_Control(D2tof_Box, "D2TOF"),
                  Real_Grid(D2tof_Grid, {"Dtt1_i", "Dtt2_i"}, {"(g12.5)"}),
                  Check_Control(Sigma_Box, "SIGMA"),
                  Real_Grid(Sigma_Grid, {"Sig2_i", "Sig1_i", "Sig0_i"}, {"(g12.5)"}),
                  Check_Control(Gamma_Box, "GAMMA"),
                  Real_Grid(Gamma_Grid, {"Gamma2_i", "Gamma1_i", "Gamma0_i"}, {"(g12.5)"}),
                  Check_Control(D2tot_Box, "D2TOT"),
                  Real_Grid(D2tot_Grid, {"Dtt1t_i", "Dtt2t_i", "Xcross_i", "Width"}, {"(g12.5)"}),
                  Check_Control(Alfbe_Box, "ALFBE"),
                  Real_Grid(Alfbe_Grid, {"Alfa0_i", "Beta0_i", "Alfa1_i", "Beta1_i"}, {"(g12.5)"}),
                  Check_Control(Alfbt_Box, "ALFBT"),
                  Real_Grid(Alfbt_Grid, {"Alfa0t_i", "Beta0t_i", "Alfa1t_i", "Beta1t_i"}, {"(g12.5)"})};
  kit::Register_Dialog(tof);

  kit::Dialog_Resource table;
  table.Id = IRF_Table_Page;
  table.Caption = "Gaussian - Lorentzian Table";
  std::vector<kit::Grid_Column> columns;
  // Lays the same four columns out twice, giving the eight columns that hold two points per row.
  for (int half = 0; half < 2; ++half) {
    columns.push_back(Grid_Column_Of("N", kit::Cell_Kind::String));
    for (const char* h : {"2Theta", "HG(2Th)", "HL(2Th)"})
      columns.push_back(Grid_Column_Of(h, kit::Cell_Kind::Real, "(f10.4)"));
  }
  table.Controls = {Label_Control(0, "N. of Points:"), Spinner_Control(Points_Spinner, 0, IRF_Max_Points),
                    Grid_Control(Points_Grid, columns, 30)};
  kit::Register_Dialog(table);
}

// Loads the dialog in the state for kind 1, then handles events until Exit is pressed. Loading and
// saving happen inside the loop and leave the dialog open.
void IRF_Template_Dialog() {
  kit::WDialogLoad(IRF_Dialog);
  // Closes the two tabs that do not belong to kind 1, the value put in the spinner below.
  kit::WDialogTabState(Tabs, IRF_TOF_Page, 0);
  kit::WDialogTabState(Tabs, IRF_Table_Page, 0);
  kit::WDialogSelect(IRF_CW_Page);
  for (const int c : {Jobt_List, Prof_List, Geom_List, Shape_Grid, Wave_Grid, Thrg_Grid, Asym_Grid, Uvw_Grid,
                      Geom_Field, Cthm_Field, Rkk_Field})
    State(c, false);
  kit::WGridLabelRow(Uvw_Grid, 1, "Lambda1");
  kit::WGridLabelRow(Uvw_Grid, 2, "Lambda2");
  kit::WDialogSelect(IRF_TOF_Page);
  Page_Rules(IRF_TOF_Page);
  Points_Rules();
  kit::WDialogSelect(IRF_Dialog);
  kit::WDialogPutInteger(Kind_Spinner, 1);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // The earlier setting is remembered for the end, and events are switched on after the starting
  // values are in place.
  const bool events_were_on = kit::Event_Is_Enabled(kit::Field_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  // The kind and the point count last acted on. They let a change in some other field pass without
  // switching the tab or reworking the whole point table.
  int shown_kind = 1, shown_points = 0;
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m, IRF_Dialog);
    kit::WDialogSelect(IRF_Dialog);
    if (kind == kit::Field_Changed) {
      int now = 0;
      kit::WDialogGetInteger(Kind_Spinner, now);
      kit::Field_Error();
      if (now != shown_kind) {
        // Recorded before the test for 0, so the error comes once and not again with each later
        // change while the spinner stays at 0. The tab in front does not change.
        shown_kind = now;
        if (now == 0) {
          Show_Error("Zero value is not permitted");
        } else {
          Show_Page_Of_Kind(now);
        }
      }
      // Rules for both keyword pages are applied on any change, without looking at which control
      // caused it.
      Page_Rules(IRF_CW_Page);
      Page_Rules(IRF_TOF_Page);
      kit::WDialogSelect(IRF_Table_Page);
      int points = 0;
      kit::WDialogGetInteger(Points_Spinner, points);
      kit::Field_Error();
      if (points != shown_points) {
        shown_points = points;
        Points_Rules();
      }
    } else if (kind == kit::Push_Button) {
      const int button = m.Command_Value;
      if (button == Exit) break;
      if (button == Browse) {
        std::string chosen;
        kit::WSelectFile("Name of Instrumental Resolution File|*.irf|", 0, chosen, "Template Files for Tarnvale");
        // A cancelled chooser counts as no name at all, whatever text it left behind.
        if (!Accepted()) chosen.clear();
        kit::WDialogSelect(IRF_Dialog);
        kit::WDialogPutString(Name_Field, IRF_Name_From_Chosen(chosen, Editor.Dir_Separator));
      } else if (button == Load || button == Save) {
        const std::string name = Name();
        if (name.empty()) {
          Show_Error("You need introduce the name of the IRF file");
        } else if (button == Load) {
          // The name is typed without its extension, which is added here to find the kind. The
          // read and write functions are given the bare name.
          const int file_kind = Get_IRESO_From_File(name + ".irf");
          IRF_Template_Type v;
          std::string message;
          // A failed read shows its message and leaves the controls as they were, because v
          // reaches the screen in the other branch.
          if (!Read_IRF_Template(name, file_kind, v, message)) {
            Show_Error(message);
          } else {
            if (file_kind != 0) Show_Page_Of_Kind(file_kind);
            Put_Template(v);
            // Brings the remembered kind and point count up to the loaded ones, so the next
            // Field_Changed event does not take them for a user's change.
            shown_kind = file_kind;
            kit::WDialogSelect(IRF_Table_Page);
            kit::WDialogGetInteger(Points_Spinner, shown_points);
            kit::Field_Error();
          }
        } else {
          std::string message;
          // The template is gathered from the screen at the moment of saving, so it holds edits
          // made since the last load.
          if (!Write_IRF_Template(name, Get_Template(), message)) Show_Error(message);
        }
      }
    }
    // A branch can end with a tab page selected, as the point count check does when the count has
    // not changed, so the outer dialog is selected again before the next wait.
    kit::WDialogSelect(IRF_Dialog);
  }
  // Exit is the way out of the loop, and the event setting found at the start is put back here
  // before the dialog is unloaded.
  kit::Event_Enable(kit::Field_Changed, events_were_on);
  kit::WDialogUnload(IRF_Dialog);
}

}  // namespace tarnvale::editor::window
