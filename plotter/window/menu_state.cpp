// Plot modes and the menu and tool-bar states that go with them.
#include "menu_state.h"

#include <initializer_list>
#include <string>

#include "command_ids.h"
#include "command_tables.h"
#include "events.h"
#include "kit_types.h"
#include "menus.h"
#include "plotter_resources.h"
#include "plotter_state.h"
#include "windows.h"

namespace vistrell {

namespace {

// The values index the state letters of each Mode_Menu_Table row, so their order must match the
// table's columns.
enum Column { None_Column = 0, Single_Column, Multi_Column, Calculation_Column, Graph_Column };

void Enable(int id, bool on) { kit::WMenuSetState(id, kit::Item_Enabled, on ? 1 : 0); }
void Check(int id, bool on) { kit::WMenuSetState(id, kit::Item_Checked, on ? 1 : 0); }
void Enable_All(std::initializer_list<int> ids, bool on) {
  for (int id : ids) Enable(id, on);
}

// A prefix test, true for both "multi" and "multi_log"; shorter texts simply compare unequal.
bool Starts_Multi(const std::string& mode) { return mode.compare(0, 5, "multi") == 0; }

// The menu table's column for the mode; `skip_pik` leaves the two peak-file items alone.
void Apply_Column(Column column, bool skip_pik = false) {
  // E enables the item and G greys it; any other letter leaves the state set by earlier steps.
  for (const Mode_Row& row : Mode_Menu_Table) {
    if (skip_pik && (row.id == cmd::Edit_PIK_File || row.id == cmd::Load_PIK_File)) continue;
    const char state = row.states[column];
    if (state == 'E') Enable(row.id, true);
    else if (state == 'G') Enable(row.id, false);
  }
}

// Steps shared by every mode routine after the mode text is written.
void Common_Steps(bool mouse_on) {
  // The button-up message is switched off even when the mouse is on, so code that starts a drag
  // has to enable it for itself.
  Plotter_State& s = State();
  s.MoveMode = 0;
  kit::Status_Bar_Text(5, s.Plot_Mode);
  kit::Event_Enable(kit::Mouse_Move, mouse_on);
  kit::Event_Enable(kit::Mouse_Button_Up, false);
  kit::Event_Enable(kit::Mouse_Button_Down, mouse_on);
  kit::WCursorShape(0);
}

void Series_Graph(const char* mode, int current_graph) {
  State().Plot_Mode = mode;
  kit::WMenuToolbar(Toolbar_Multi, 1);
  kit::WMenuToolbar(0, 4);
  Common_Steps(true);
  const bool contour = current_graph == cmd::Graph_2D_Contour || current_graph == cmd::Graph_2D_Contour_Log;
  Apply_Column(Graph_Column, contour);
  // These two calls follow Apply_Column, which could otherwise overwrite them. In the surface
  // mode, for example, the 3-D graph becomes available and the surface command is greyed; for the
  // 3-D graph itself the table decides alone.
  if (current_graph != cmd::Graph_3D) {
    Enable(cmd::Graph_3D, true);
    Enable(current_graph, false);
  }
}

}  // namespace

void Set_Menu_State_Calculation(int kind) {
  Plotter_State& s = State();
  // Kept because Plot_Mode becomes "calculation" below, while the background case still has to
  // know whether a multi mode was active.
  const std::string before = s.Plot_Mode;
  for (int id : {cmd::Profile_Fitting, cmd::Peak_Detection, cmd::Background}) Check(id, false);
  // Everything is greyed first, so each case lists just what its kind enables. Kind 4 falls to the
  // default and enables nothing.
  Enable_All({cmd::Fitting_Enable,
              cmd::Fitting_Disable,
              cmd::Fitting_Auto_Detection,
              cmd::Fitting_Clear_All,
              cmd::Start_Refinement,
              cmd::Edit_PIK_File,
              cmd::Load_PIK_File,
              cmd::Peaks_Enable,
              cmd::Peaks_Disable,
              cmd::Peaks_Auto_Detection,
              cmd::Satellites_Detection,
              cmd::Peaks_Clear_All,
              cmd::Insert_Peak,
              cmd::Delete_Peak,
              cmd::Save_Peaks,
              cmd::Background_Enable,
              cmd::Background_Disable,
              cmd::Background_Auto_Detection,
              cmd::Background_Clear_All,
              cmd::Insert_Background_Point,
              cmd::Delete_Background_Point,
              cmd::Save_Background,
              cmd::HKL_Gen,
              cmd::Spectral_Lines},
             false);
  s.Calc_Kind = kind;
  switch (kind) {
    case 0:
      Enable_All({cmd::Shift_Graphically, cmd::Peak_Detection, cmd::Peaks_Enable, cmd::Background,
                  cmd::Background_Enable, cmd::HKL_Gen, cmd::Spectral_Lines, cmd::Fitting_Enable},
                 true);
      break;
    case 1:
      Check(cmd::Profile_Fitting, true);
      Enable_All({cmd::Fitting_Disable, cmd::Fitting_Auto_Detection, cmd::Fitting_Clear_All, cmd::Start_Refinement,
                  cmd::Edit_PIK_File, cmd::Load_PIK_File},
                 true);
      break;
    case 2:
      Check(cmd::Peak_Detection, true);
      Enable_All({cmd::Peaks_Disable, cmd::Peaks_Auto_Detection}, true);
      // This item additionally depends on Prf_Loaded; without it the item stays greyed by the
      // sweep above.
      if (s.Prf_Loaded) Enable(cmd::Satellites_Detection, true);
      Enable_All({cmd::Peaks_Clear_All, cmd::Insert_Peak, cmd::Delete_Peak, cmd::Save_Peaks}, true);
      break;
    case 3:
      Check(cmd::Background, true);
      Enable(cmd::Background_Disable, true);
      // Coming from "multi" or "multi_log", automatic background detection stays greyed.
      if (!Starts_Multi(before)) Enable(cmd::Background_Auto_Detection, true);
      Enable_All(
          {cmd::Background_Clear_All, cmd::Insert_Background_Point, cmd::Delete_Background_Point, cmd::Save_Background},
          true);
      break;
    default: break;
  }
  s.Plot_Mode = "calculation";
  Common_Steps(true);
  // Applied after the kind's own settings, so an E or G in the table's column has the last word.
  Apply_Column(Calculation_Column);
}

void Set_Menu_State_Single(std::optional<int> keep) {
  Plotter_State& s = State();
  // Tested before the mode is rewritten: a repeated call in single mode leaves the tool bars
  // alone.
  if (s.Plot_Mode != "single") {
    kit::WMenuToolbar(Toolbar_Single, 1);
    kit::WMenuToolbar(Toolbar_Shift, 4);
  }
  s.Plot_Mode = "single";
  // Just the presence of the argument counts, not its value; passing 0 keeps the model too.
  if (!keep) Clear_Fitting_Model();
  Common_Steps(true);
  Apply_Column(Single_Column);
}

void Set_Menu_State_Multi(std::optional<std::string_view> log) {
  Plotter_State& s = State();
  // Switching between "multi" and "multi_log" keeps the tool bars, since both pass the prefix
  // test.
  if (!Starts_Multi(s.Plot_Mode)) {
    kit::WMenuToolbar(Toolbar_Multi, 1);
    kit::WMenuToolbar(Toolbar_Shift, 4);
  }
  // The text of the argument is not read, so even an empty string selects "multi_log".
  s.Plot_Mode = log ? "multi_log" : "multi";
  Common_Steps(true);
  Apply_Column(Multi_Column);
}

void Set_Menu_State_Graph3D() { Series_Graph("graph3d", cmd::Graph_3D); }
void Set_Menu_State_Graph3D_Surface() { Series_Graph("graph3dsurf", cmd::Graph_3D_Surface); }
void Set_Menu_State_Contour() { Series_Graph("graph2dcontour", cmd::Graph_2D_Contour); }
void Set_Menu_State_Contour_Log() { Series_Graph("graph2dcontour_log", cmd::Graph_2D_Contour_Log); }

void Set_Menu_State_None() {
  // This must come first: it clears the check marks but also writes "calculation" and turns the
  // mouse on, and the steps below replace both.
  Set_Menu_State_Calculation(0);
  Plotter_State& s = State();
  s.Plot_Mode = "none";
  s.Xspace = "----";
  s.MoveMode = 0;
  s.nperfiles = 0;
  s.ProfilePRFactive = 0;
  s.Prf_Loaded = false;
  s.Mixed_Scat_Var = false;
  s.X_Title.clear();
  s.Y_Title.clear();
  Common_Steps(false);
  kit::WMenuToolbar(Toolbar_None, 1);
  kit::WMenuToolbar(0, 4);
  Apply_Column(None_Column);
}

}  // namespace vistrell
