#include "window/output_dialog_window.h"

#include <string>
#include <vector>

#include "dialogs.h"
#include "editor.h"
#include "editor_state.h"
#include "events.h"
#include "grids.h"
#include "kit_types.h"
#include "output_dialog.h"
#include "output_phase_pages.h"
#include "model/pcr_model.h"
#include "window/dialog_tables.h"

namespace tarnvale::editor::window {

namespace {

// Tab controls of the dialog and its two pages (their numbers are this program's own).
constexpr int Main_Tabs = 1510, General_Tabs = 1511, Pattern_Tabs = 1512, Phase_Tabs = 1509;
constexpr int Phase_Tab = 328;
// The distance grid holds the fixed columns and up to 30 cation and 30 anion names.
constexpr int Distance_Columns = 7 + 2 * 30;
constexpr int Pcr_List = 1016, Single_Box = 1299, Rpa_Box = 1019, Cif_Box = 1020, Sym_Box = 1018, Last_Cycle_Box = 1031,
              Matrix_List = 1032;

struct Grid_Page {
  int Page, Grid;
  const char* Caption;
  std::vector<const char*> Rows;
};

const std::vector<Grid_Page>& Switch_Pages() {
  static const std::vector<Grid_Page> pages = {
      {332,
       1514,
       "Output Information File (OUT)",
       {"Reflection list is written before starting cycle", "Corrected profile intensities are written",
        "Merged reflections list is written", "Cal. and Obs. profile intensities are written",
        "Cal. and Obs. integrated intensities are written", "List reflec. from second wavelength is written"}},
      {340, 1515, "Simulated Diffraction File (SIM)", {"Simulation diffraction pattern File"}},
      {335, 1516, "Summary Parameters File (SUM)", {"Analysis of the goodness of the refinement"}},
      {156, 1517, "Background File (BAC)", {"Background File", "Difference pattern File"}},
      {288,
       1518,
       "Structure Factors File (FOU)",
       {"CAMBRIDGE", "SHELX (hkl, ins)", "FOURIER (fou, inp)", "LUNMARIS (fou,inp)"}},
      {157,
       1519,
       "Reflections File (HKL)",
       {"Code, h,k,l,mult,d,2TH,FWHM, I_o, I_c, (I_o - I_c)", "h,k,l,mult,sin_TH/Lambda,2TH, FWHM,F**2,Sigm(F**2)",
        "h,k,l,mult,F_real,F_imag,2Theta,Intensity", "h,k,l,F**2,Sigma(F**2)", "h,k,l,mult,F_calc,T_hkl,d_hkl,Q_hkl"}},
      {141,
       1520,
       "Refinement Profile File (PRF)",
       {"VISTRELL", "VISTRELL+IGOR", "VISTRELL+KALEINDAGRAPH", "PICSURE, XVGR", "XGRACE"}},
      {155,
       1521,
       "Calculated Profile File (SUB)",
       {"Calculate Profile for each Phase", "Calculate Profile + Backgrounf for each Phase"}},
  };
  return pages;
}

int Page_Of_Grid(int grid) {
  for (const Grid_Page& p : Switch_Pages())
    if (p.Grid == grid) return p.Page;
  if (grid == 1525) return 315;
  if (grid == 1526) return 352;
  return 0;
}

void Put_Limits(int grid, const std::vector<Limit_Row>& rows) {
  kit::WDialogSelect(Page_Of_Grid(grid));
  kit::WGridRows(grid, static_cast<int>(rows.size()));
  for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
    const Limit_Row& row = rows[r - 1];
    const bool pattern = r <= PCR.NPATT && r <= Output_Columns;
    kit::WGridLabelRow(grid, r, pattern ? std::to_string(r) : std::string());
    kit::WGridPutCellCheckBox(grid, 1, r, row.Ticked ? 1 : 0);
    kit::WGridPutCellString(grid, 2, r, row.Low);
    kit::WGridPutCellString(grid, 3, r, row.High);
    kit::WGridStateCell(grid, 1, r, pattern ? kit::Enabled : kit::Read_Only);
    for (int k = 2; k <= 3; ++k)
      kit::WGridStateCell(grid, k, r, pattern && row.Editable ? kit::Enabled : kit::Read_Only);
  }
}

void Put(const Output_Controls& c) {
  for (const Grid_Page& p : Switch_Pages()) {
    kit::WDialogSelect(p.Page);
    const Switch_Grid& g = c.Grids.at(p.Grid);
    for (int col = 1; col <= Output_Columns; ++col) {
      kit::WGridLabelColumn(p.Grid, col, c.Column_Read_Only[col] ? "-" : std::to_string(col));
      for (int r = 1; r <= g.Last(); ++r) {
        kit::WGridPutCellCheckBox(p.Grid, col, r, g[r][col] ? 1 : 0);
        const bool read_only = c.Column_Read_Only[col] || (p.Grid == 1515 && c.Simulation_Read_Only[col]);
        kit::WGridStateCell(p.Grid, col, r, read_only ? kit::Read_Only : kit::Enabled);
      }
    }
    if (p.Grid == 1519) kit::WGridLabelRow(1519, 1, c.Hkl_First_Row);
  }
  Put_Limits(1525, c.Sav);
  Put_Limits(1526, c.Plot);
  kit::WDialogSelect(Output_Pattern_Tab);
  kit::WDialogTabState(Pattern_Tabs, 315, c.Sav_Enabled ? 1 : 0);
}

bool Box(int field) {
  int state = 0;
  kit::WDialogGetCheckBox(field, state);
  return state == 1;
}

std::vector<Limit_Row> Get_Limits(int grid, const std::vector<Limit_Row>& shown) {
  std::vector<Limit_Row> rows = shown;
  kit::WDialogSelect(Page_Of_Grid(grid));
  for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
    Limit_Row& row = rows[r - 1];
    int state = 0;
    kit::WGridGetCellCheckBox(grid, 1, r, state);
    row.Ticked = state == 1;
    row.Low.clear();
    row.High.clear();
    if (kit::Grid_Cell_Has_Value(grid, 2, r)) kit::WGridGetCellString(grid, 2, r, row.Low);
    if (kit::Grid_Cell_Has_Value(grid, 3, r)) kit::WGridGetCellString(grid, 3, r, row.High);
  }
  return rows;
}

void Get(Output_Controls& c) {
  kit::WDialogSelect(Output_Dialog_Id);
  kit::WDialogGetMenu(Pcr_List, c.Pcr_Item);
  c.Single = Box(Single_Box);
  c.Rpa = Box(Rpa_Box);
  c.Cif = Box(Cif_Box);
  c.Sym = Box(Sym_Box);
  kit::WDialogSelect(332);
  c.Last_Cycle = Box(Last_Cycle_Box);
  kit::WDialogGetMenu(Matrix_List, c.Matrix_Item);
  for (const Grid_Page& p : Switch_Pages()) {
    kit::WDialogSelect(p.Page);
    Switch_Grid& g = c.Grids[p.Grid];
    for (int col = 1; col <= Output_Columns; ++col)
      for (int r = 1; r <= g.Last(); ++r) {
        int state = 0;
        kit::WGridGetCellCheckBox(p.Grid, col, r, state);
        g[r][col] = state == 1;
      }
  }
  c.Sav = Get_Limits(1525, c.Sav);
  c.Plot = Get_Limits(1526, c.Plot);
}

// The rows of the three phase grids: the file each row's boxes write.
const std::vector<const char*> Drawing_Rows = {"SCHAKAL Format", "STRUPLO Format"};
const std::vector<const char*> Overlap_Rows = {"Overlapped peaks"};
const std::vector<const char*> Atom_File_Rows = {"Atoms within a primitive cell for magnetic phase",
                                                 "Magnetic phase information for VALDICE program",
                                                 "Atoms inside a conventional cell"};

void Put_Phase_Grid(int page, int grid, const Phase_Row* rows, const std::vector<const char*>& labels,
                    const Phase_Row& read_only, int columns) {
  kit::WDialogSelect(page);
  const int count = static_cast<int>(labels.size());
  for (int r = 1; r <= count; ++r) kit::WGridLabelRow(grid, r, labels[r - 1]);
  for (int ph = 1; ph <= Output_Phase_Columns; ++ph) {
    const bool off = ph > columns || read_only[ph];
    kit::WGridLabelColumn(grid, ph, off ? "-" : std::to_string(ph));
    for (int r = 1; r <= count; ++r) {
      kit::WGridPutCellCheckBox(grid, ph, r, rows[r][ph] ? 1 : 0);
      kit::WGridStateCell(grid, ph, r, off ? kit::Read_Only : kit::Enabled);
    }
  }
}

void Get_Phase_Grid(int page, int grid, Phase_Row* rows, int count) {
  kit::WDialogSelect(page);
  for (int ph = 1; ph <= Output_Phase_Columns; ++ph)
    for (int r = 1; r <= count; ++r) {
      int state = 0;
      kit::WGridGetCellCheckBox(grid, ph, r, state);
      rows[r][ph] = state == 1;
    }
}

std::string Cell_Text(int grid, int column, int row) {
  std::string t;
  if (kit::Grid_Cell_Has_Value(grid, column, row)) kit::WGridGetCellString(grid, column, row, t);
  return t;
}

void Put_Phases(const Output_Phase_Controls& c) {
  Phase_Row none{};
  const int n = std::min(PCR.Nph, Output_Phase_Columns);
  Put_Phase_Grid(350, 1523, c.Drawing.data(), Drawing_Rows, none, n);
  Phase_Row overlap_rows[2] = {{}, c.Overlap};
  Put_Phase_Grid(250, 1513, overlap_rows, Overlap_Rows, none, n);
  Put_Phase_Grid(317, 1522, c.Atoms.data(), Atom_File_Rows, c.Atoms_Read_Only, n);
  kit::WDialogSelect(318);
  kit::WGridRows(1524, c.Distances.Last());
  for (int r = 1; r <= c.Distances.Last(); ++r) {
    const Distance_Row& d = c.Distances[r];
    kit::WGridLabelRow(1524, r, "Phase " + std::to_string(r));
    kit::WGridPutCellCheckBox(1524, 1, r, d.GC ? 1 : 0);
    kit::WGridPutCellCheckBox(1524, 4, r, d.BVS ? 1 : 0);
    const std::pair<int, std::string> texts[] = {
        {2, d.Distance}, {3, d.Angle}, {5, d.Cations}, {6, d.Anions}, {7, d.Tolerance}};
    for (const auto& [col, text] : texts) kit::WGridPutCellString(1524, col, r, text);
    kit::WGridStateCell(1524, 2, r, d.Distances_Editable ? kit::Enabled : kit::Read_Only);
    kit::WGridStateCell(1524, 3, r, d.Distances_Editable ? kit::Enabled : kit::Read_Only);
    for (int col = 5; col <= 7; ++col)
      kit::WGridStateCell(1524, col, r, d.Bvs_Editable ? kit::Enabled : kit::Read_Only);
    for (int j = 1; j <= Distance_Columns - 7; ++j) {
      const int col = 7 + j;
      const bool cation = j <= c.Cation_Columns, anion = !cation && j <= c.Cation_Columns + c.Anion_Columns;
      std::string text;
      if (cation) text = d.Cation_Names[j - 1];
      if (anion) text = d.Anion_Names[j - c.Cation_Columns - 1];
      kit::WGridPutCellString(1524, col, r, text);
      kit::WGridStateCell(1524, col, r, (cation || anion) && d.Bvs_Editable ? kit::Enabled : kit::Read_Only);
      if (r == 1)
        kit::WGridLabelColumn(1524, col,
                              cation  ? "Cation " + std::to_string(j)
                              : anion ? "Anion " + std::to_string(j - c.Cation_Columns)
                                      : "-");
    }
  }
  kit::WDialogSelect(Phase_Tab);
  kit::WDialogTabState(Phase_Tabs, 318, c.Distances_Enabled ? 1 : 0);
  kit::WDialogTabState(Phase_Tabs, 317, c.Atoms_Enabled ? 1 : 0);
  kit::WDialogTabState(Phase_Tabs, 250, c.Overlap_Enabled ? 1 : 0);
}

void Get_Phases(Output_Phase_Controls& c) {
  Get_Phase_Grid(350, 1523, c.Drawing.data(), 2);
  Phase_Row overlap_rows[2] = {{}, {}};
  Get_Phase_Grid(250, 1513, overlap_rows, 1);
  c.Overlap = overlap_rows[1];
  Get_Phase_Grid(317, 1522, c.Atoms.data(), 3);
  kit::WDialogSelect(318);
  for (int r = 1; r <= c.Distances.Last(); ++r) {
    Distance_Row& d = c.Distances[r];
    int state = 0;
    kit::WGridGetCellCheckBox(1524, 1, r, state);
    d.GC = state == 1;
    kit::WGridGetCellCheckBox(1524, 4, r, state);
    d.BVS = state == 1;
    d.Distance = Cell_Text(1524, 2, r);
    d.Angle = Cell_Text(1524, 3, r);
    d.Cations = Cell_Text(1524, 5, r);
    d.Anions = Cell_Text(1524, 6, r);
    d.Tolerance = Cell_Text(1524, 7, r);
    for (int j = 1; j <= c.Cation_Columns; ++j) d.Cation_Names[j - 1] = Cell_Text(1524, 7 + j, r);
    for (int j = 1; j <= c.Anion_Columns; ++j) d.Anion_Names[j - 1] = Cell_Text(1524, 7 + c.Cation_Columns + j, r);
  }
}

kit::Dialog_Resource Page(int id, const char* caption, std::vector<kit::Control> controls) {
  kit::Dialog_Resource d;
  d.Id = id;
  d.Caption = caption;
  d.Controls = std::move(controls);
  return d;
}

}  // namespace

void Register_Output_Dialog() {
  std::vector<kit::Grid_Column> pattern_columns;
  for (int col = 1; col <= Output_Columns; ++col)
    pattern_columns.push_back(Grid_Column_Of(std::to_string(col), kit::Cell_Kind::Check_Box));
  for (const Grid_Page& p : Switch_Pages()) {
    std::vector<kit::Control> controls;
    if (p.Grid == 1514) {
      controls.push_back(Check_Control(Last_Cycle_Box, "Only Information from the last cycle is printed"));
      controls.push_back(Label_Control(0, "Correlation Matrix Ouput:"));
      controls.push_back(
          List_Control(Matrix_List, {"None", "Correlation Matrix", "Diagonal L.S. Matrix (every cycle)"}));
    }
    kit::Control grid = Grid_Control(p.Grid, pattern_columns, static_cast<int>(p.Rows.size()));
    controls.push_back(grid);
    kit::Register_Dialog(Page(p.Page, p.Caption, controls));
  }
  const std::vector<kit::Grid_Column> limit_columns = {Grid_Column_Of("", kit::Cell_Kind::Check_Box),
                                                       Grid_Column_Of("TH_min", kit::Cell_Kind::String),
                                                       Grid_Column_Of("TH_max", kit::Cell_Kind::String)};
  kit::Register_Dialog(Page(315, "List Reflections File (SAV)", {Grid_Control(1525, limit_columns, 4)}));
  kit::Register_Dialog(Page(352, "Refinement Plot on Screen", {Grid_Control(1526, limit_columns, 4)}));
  kit::Control general_tabs = Make_Control(General_Tabs, kit::Control_Kind::Tab);
  general_tabs.Pages = {332, 340, 335};
  kit::Register_Dialog(Page(Output_General_Tab, "General Output Information", {general_tabs}));
  kit::Control pattern_tabs = Make_Control(Pattern_Tabs, kit::Control_Kind::Tab);
  pattern_tabs.Pages = {156, 288, 157, 141, 155, 315, 352};
  kit::Register_Dialog(Page(Output_Pattern_Tab, "Patterns Output Information", {pattern_tabs}));
  std::vector<kit::Grid_Column> phase_columns;
  for (int ph = 1; ph <= Output_Phase_Columns; ++ph)
    phase_columns.push_back(Grid_Column_Of(std::to_string(ph), kit::Cell_Kind::Check_Box));
  kit::Register_Dialog(
      Page(350, "Graphical Format (SCH)",
           {Label_Control(0, "Phases"), Grid_Control(1523, phase_columns, static_cast<int>(Drawing_Rows.size()))}));
  kit::Register_Dialog(
      Page(250, "Overlapped peaks List (INT)",
           {Label_Control(0, "Phases"), Grid_Control(1513, phase_columns, static_cast<int>(Overlap_Rows.size()))}));
  kit::Register_Dialog(
      Page(317, "Atoms Information File (ATM)",
           {Label_Control(0, "Phases"), Grid_Control(1522, phase_columns, static_cast<int>(Atom_File_Rows.size()))}));
  std::vector<kit::Grid_Column> distance_columns = {Grid_Column_Of("GC", kit::Cell_Kind::Check_Box),
                                                    Grid_Column_Of("Max. Distance", kit::Cell_Kind::String),
                                                    Grid_Column_Of("Max. Distance (Angle)", kit::Cell_Kind::String),
                                                    Grid_Column_Of("BVS", kit::Cell_Kind::Check_Box),
                                                    Grid_Column_Of("N. Cations", kit::Cell_Kind::String),
                                                    Grid_Column_Of("N. Anions", kit::Cell_Kind::String),
                                                    Grid_Column_Of("(%) Tolerance", kit::Cell_Kind::String)};
  for (int j = 8; j <= Distance_Columns; ++j) distance_columns.push_back(Grid_Column_Of("-", kit::Cell_Kind::String));
  kit::Register_Dialog(
      Page(318, "Geometric Calculations (DIS)",
           {Grid_Control(1524, distance_columns, 1), Label_Control(0, "GC= Active the Geometric Calculations"),
            Label_Control(0, "BVS= Active the Bond Valence Sum calculations")}));
  kit::Control phase_tabs = Make_Control(Phase_Tabs, kit::Control_Kind::Tab);
  phase_tabs.Pages = {350, 250, 318, 317};
  kit::Register_Dialog(Page(Phase_Tab, "Phases Output Information", {phase_tabs}));
  kit::Control tabs = Make_Control(Main_Tabs, kit::Control_Kind::Tab);
  tabs.Pages = {Output_General_Tab, Output_Pattern_Tab, Phase_Tab};
  kit::Register_Dialog(
      Page(Output_Dialog_Id, "Output Information",
           {Group_Control("PCR Input File"), Label_Control(0, "PCR Update:"),
            List_Control(Pcr_List, {"Overwrite PCR File", "Create CODFIL.NEW"}),
            Check_Control(Single_Box, "Classical Output Format for a Single Pattern in PCR File"),
            Group_Control("Output Files"), Check_Control(Rpa_Box, "Summary of refined parameters (RPA)"),
            Check_Control(Cif_Box, "Crystallographic Information File (CIF)"),
            Check_Control(Sym_Box, "List of Symmetry operators on file (SYM)"), tabs, Button_Control(kit::Id_OK, "OK"),
            Button_Control(kit::Id_Cancel, "Cancel")}));
}

void Output_Dialog() {
  kit::WDialogLoad(Output_Dialog_Id);
  Output_Controls c = Fill_Output_Dialog();
  for (const Grid_Page& p : Switch_Pages()) {
    kit::WDialogSelect(p.Page);
    for (int r = 1; r <= static_cast<int>(p.Rows.size()); ++r) kit::WGridLabelRow(p.Grid, r, p.Rows[r - 1]);
  }
  kit::WDialogSelect(Output_Dialog_Id);
  kit::WDialogPutOption(Pcr_List, c.Pcr_Item);
  kit::WDialogPutCheckBox(Single_Box, c.Single ? 1 : 0);
  kit::WDialogFieldState(Single_Box, c.Single_Enabled ? kit::Enabled : kit::Disabled);
  kit::WDialogPutCheckBox(Rpa_Box, c.Rpa ? 1 : 0);
  kit::WDialogPutCheckBox(Cif_Box, c.Cif ? 1 : 0);
  kit::WDialogPutCheckBox(Sym_Box, c.Sym ? 1 : 0);
  kit::WDialogSelect(332);
  kit::WDialogPutCheckBox(Last_Cycle_Box, c.Last_Cycle ? 1 : 0);
  kit::WDialogPutOption(Matrix_List, c.Matrix_Item);
  Put(c);
  Output_Phase_Controls phases = Fill_Output_Phases();
  Put_Phases(phases);
  kit::WDialogSelect(Output_Dialog_Id);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  const bool events_were_on = kit::Event_Is_Enabled(kit::Field_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m, Output_Dialog_Id);
    if (kind == kit::Field_Changed) {
      const int field = m.Command_Value;
      // A box's own click names it as the field left and entered; a focus move names two fields.
      if ((field == Rpa_Box || field == Cif_Box) && m.Value2 == field) {
        Get(c);
        Output_Main_Rules(c, field);
        kit::WDialogSelect(Output_Dialog_Id);
        kit::WDialogPutCheckBox(Rpa_Box, c.Rpa ? 1 : 0);
        kit::WDialogPutCheckBox(Cif_Box, c.Cif ? 1 : 0);
        kit::WDialogSelect(Output_Pattern_Tab);
        kit::WDialogTabState(Pattern_Tabs, 315, c.Sav_Enabled ? 1 : 0);
      } else if ((field == 1523 || field == 1522 || field == 1524 || field == 1513) && m.Value3 == m.Value4 &&
                 m.Value3 != 0) {
        const int column = m.Value3 / kit::Grid_Cell_Packing, row = m.Value3 % kit::Grid_Cell_Packing;
        Get_Phases(phases);
        if (field == 1524) {
          Output_Phase_Pages('M', phases, 1524, row, column);
        } else if (field != 1513) {
          Output_Phase_Pages('M', phases, field, row, column);
        }
        Put_Phases(phases);
      } else if (Page_Of_Grid(field) != 0 && m.Value3 == m.Value4 && m.Value3 != 0) {
        const int column = m.Value3 / kit::Grid_Cell_Packing, row = m.Value3 % kit::Grid_Cell_Packing;
        Get(c);
        if (field == 1525 || field == 1526) {
          if (column == 1) Output_Pattern_Pages('M', c, field, row, 0);
        } else if (field <= 1516) {
          Output_General_Page('M', c, field, row, column);
        } else {
          Output_Pattern_Pages('M', c, field, row, column);
        }
        Put(c);
      }
    } else if (kind == kit::Push_Button) {
      if (m.Command_Value == kit::Id_Help) {
        kit::WHelpFile(Editor.Help_Dir + "dialog_output.htm");
        // Then the page of the tab on show.
        int page = 0;
        kit::WDialogSelect(Output_Dialog_Id);
        kit::WDialogGetTab(Main_Tabs, page);
        const char* topic = page == Output_Pattern_Tab ? "dialog_outputpattern.htm"
                            : page == Phase_Tab        ? "dialog_outputphase.htm"
                                                       : "dialog_outputgeneral.htm";
        kit::WHelpFile(Editor.Help_Dir + topic);
      } else if (m.Command_Value == kit::Id_OK) {
        Get(c);
        Get_Phases(phases);
        std::string message;
        // Both parts are checked before either is stored.
        if (Check_Output_Dialog(c, message) && Store_Output_Phases(phases, message) &&
            Store_Output_Dialog(c, message)) {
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
  kit::WDialogUnload(Output_Dialog_Id);
}

}  // namespace tarnvale::editor::window
