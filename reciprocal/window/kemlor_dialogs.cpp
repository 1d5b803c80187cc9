// The display-option dialogs and the field changes of the modeless ones.
#include "kemlor_dialogs.h"

#include <algorithm>
#include <array>
#include <string>

#include "cell_rules.h"
#include "cell_search.h"
#include "dialogs.h"
#include "grids.h"
#include "kemlor_main_window.h"
#include "kemlor_resources.h"
#include "kemlor_space_view.h"
#include "choosers.h"
#include "events.h"
#include "message_box.h"
#include "plane_plot.h"
#include "point_generators.h"
#include "space_navigation.h"
#include "space_view.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "viewer_model.h"
#include "windows.h"

namespace reciprocal::window {

namespace {

// Shows the viewer's option dialogs and carries their fields into the shared model and plot state.
// The circles and limits dialogs run to their end inside one call and copy their values back on
// OK. The cells, planes and dynamic-cell dialogs are opened and left standing; their later events
// reach Handle_Field_Change, which selects the dialog, reads its fields, updates the state and
// redraws the 3-D picture. A dialog is selected before its fields are read or written, because the
// field calls name a field id but no dialog.
constexpr int Fine_Box[6] = {1507, 1508, 1510, 1509, 1511, 1512};
// Index p runs over the six cell parameters, three lengths and then three angles. These ids do not
// follow that order (Fine_Box[2] is 1510, Fine_Box[3] is 1509), so they need tables, whereas the
// value fields are 1051 + p and the track bars 1057 + p.
constexpr int Left_Label[6] = {1513, 1514, 1516, 1515, 1518, 1517};
constexpr int Right_Label[6] = {1524, 1523, 1522, 1521, 1520, 1519};

void Error_Box(const std::string& text) { kit::WMessageBox(kit::Ok_Only, kit::Stop_Icon, 1, text, "Error Message"); }

// Bounds N_Cells to the three cells the dialogs have room for, so that index i - 1 in the loops
// stays within 0 to 2.
int Cells() { return std::clamp(Viewer_Model.N_Cells, 0, 3); }

void Put_Range_Labels(int p, const std::string& range) {
  kit::WDialogPutString(Left_Label[p], "-" + range);
  kit::WDialogPutString(Right_Label[p], "+" + range);
}

void Redraw_If_Shown() {
  if (Window_State.Plot_3D) Draw_Reciprocal_3D();
}

// The plane-selection grid: column 3 of every plane's row set (Check All) or only row n.
void Mark_Planes(bool all, int only) {
  // With all false and only 0 the loop clears the whole column, since plane numbers start at 1.
  for (int n = 1; n <= Viewer_Model.N_ED_Planes; ++n) kit::WGridPutCellCheckBox(1043, 3, n, all || n == only ? 1 : 0);
}

}  // namespace

void Edit_Resolution_Circles() {
  Viewer_Model_Type& m = Viewer_Model;
  Plane_Plot_Type& plot = Plane_Plot;
  // Colour edits go to this copy, so Cancel leaves Plane_Plot as it was; the copy reaches the plot
  // on OK.
  std::array<int, 10> colours = plot.Circle_Colours;
  // Circle c (0-based) sits in row c % 5 + 1 of group c / 5, whose columns start at 1 or 6.
  const auto first_column = [](int c) { return c < 5 ? 1 : 6; };
  kit::WDialogLoad(Circles_Dialog);
  kit::WDialogSelect(Circles_Dialog);
  kit::WDialogPutReal(1005, m.D_Min);
  for (int c = 0; c < 10; ++c)
    kit::WGridPutCellString(1009, first_column(c), c % 5 + 1, quellix::system::Write_Format("(i2)", c + 1));
  // Circle 7 (c = 6) goes to row 2 of the group starting at column 6: number in 6, check box in 7,
  // spacing in 8, colour in 9. Column 10 opens the colour chooser.
  for (int c = 0; c < std::min(plot.N_Circles, 10); ++c) {
    const int col = first_column(c), row = c % 5 + 1;
    kit::WGridPutCellCheckBox(1009, col + 1, row, 1);
    kit::WGridPutCellReal(1009, col + 2, row, plot.Circle_D[c], "(f8.4)");
    kit::WGridColourCell(1009, col + 3, row, -1, colours[c]);
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // The earlier state is remembered and restored after the loop, because the main event loop
  // depends on Field_Changed too.
  const bool changes_were_on = kit::Event_Is_Enabled(kit::Field_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  for (;;) {
    int kind = 0;
    kit::Win_Message e;
    kit::Event_Wait(kind, e, Circles_Dialog);
    kit::WDialogSelect(Circles_Dialog);
    if (kind == kit::Close_Request || (kind == kit::Push_Button && e.Command_Value == kit::Id_Cancel)) break;
    // A grid cell arrives packed in one number, column times Grid_Cell_Packing plus row. Reports
    // whose Value3 and Value4 differ fall through to the button test and are ignored.
    if (kind == kit::Field_Changed && e.Command_Value == 1009 && e.Value2 == 1009 && e.Value3 == e.Value4) {
      const int col = e.Value4 / kit::Grid_Cell_Packing, row = e.Value4 % kit::Grid_Cell_Packing;
      if (row < 1 || row > 5) continue;
      // The inverse of the placement above: column 7, row 2 gives c = 5 + 2 - 1 = 6 and base 6.
      const int c = (col > 5 ? 5 : 0) + row - 1, base = col > 5 ? 6 : 1;
      if (col == base + 1) {
        int used = 0;
        kit::WGridGetCellCheckBox(1009, col, row, used);
        // A circle switched off loses its colour in the grid, but colours[c] keeps it for when it
        // is switched on again.
        kit::WGridColourCell(1009, base + 3, row, -1, used == 1 ? colours[c] : -1);
      } else if (col == base + 4) {
        kit::WGridPutCellCheckBox(1009, col, row, 0);
        int rgb = colours[c];
        kit::WSelectColour(rgb);
        kit::WDialogSelect(Circles_Dialog);
        if (rgb >= 0) {
          colours[c] = rgb;
          kit::WGridColourCell(1009, base + 3, row, -1, rgb);
        }
      }
      continue;
    }
    if (kind != kit::Push_Button || e.Command_Value != kit::Id_OK) continue;
    float d_min = m.D_Min;
    kit::WDialogGetReal(1005, d_min);
    if (kit::Field_Error() == 0 && d_min > 0.0f) m.D_Min = d_min;
    // The slots are refilled from the front: with circles 1, 3 and 4 checked, they go to slots 0,
    // 1 and 2 and N_Circles ends at 3. A checked circle whose spacing cannot be read is dropped.
    // Colours come from the local copy, so overwriting Circle_Colours on the way loses none that
    // is still needed.
    plot.N_Circles = 0;
    for (int c = 0; c < 10; ++c) {
      const int col = first_column(c), row = c % 5 + 1;
      int used = 0;
      kit::WGridGetCellCheckBox(1009, col + 1, row, used);
      if (used != 1) continue;
      float d = 0.0f;
      kit::WGridGetCellReal(1009, col + 2, row, d);
      if (kit::Field_Error() != 0) continue;
      const std::size_t slot = plot.N_Circles++;
      plot.Circle_Colours[slot] = colours[c];
      plot.Circle_D[slot] = d;
    }
    break;
  }
  kit::Event_Enable(kit::Field_Changed, changes_were_on);
  kit::WDialogUnload(Circles_Dialog);
  kit::Window_Select(0);
}

int Edit_XYZ_Limits() {
  Viewer_Model_Type& m = Viewer_Model;
  kit::WDialogLoad(XYZ_Limits_Dialog);
  kit::WDialogSelect(XYZ_Limits_Dialog);
  for (int r = 0; r < 3; ++r) {
    kit::WGridPutCellReal(1063, 1, r + 1, m.XYZ_Limits[r], "(f10.4)");
    kit::WGridPutCellReal(1063, 2, r + 1, m.XYZ_Limits[r + 3], "(f10.4)");
  }
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  int status = -1;
  if (kit::Dialog_Info(kit::Exit_Button) == 1) {
    status = 0;
    kit::WDialogSelect(XYZ_Limits_Dialog);
    int defaults = 0;
    kit::WDialogGetCheckBox(1064, defaults);
    // The limits are reciprocal lengths: D_Min 0.5 gives a box from -2 to 2 on each axis. Without
    // a positive D_Min the grid is read even when the defaults box is ticked.
    if (defaults == 1 && m.D_Min > 0.0f) {
      const float r = 1.0f / m.D_Min;
      m.XYZ_Limits = {-r, -r, -r, r, r, r};
    } else {
      for (int r = 0; r < 3; ++r) {
        kit::WGridGetCellReal(1063, 1, r + 1, m.XYZ_Limits[r]);
        kit::WGridGetCellReal(1063, 2, r + 1, m.XYZ_Limits[r + 3]);
      }
    }
  }
  kit::WDialogUnload(XYZ_Limits_Dialog);
  kit::Window_Select(0);
  return status;
}

void Open_Cells_Settings() {
  kit::WDialogLoad(Cells_Settings_Dialog);
  kit::WDialogSelect(Cells_Settings_Dialog);
  for (int i = 1; i <= Cells(); ++i) {
    kit::WGridPutCellCheckBox(1035, i, 1, Space_Plot.Show_Cell[i - 1] ? 1 : 0);
    kit::WGridPutCellCheckBox(1036, i, 1, Space_View.Move_Cell[i - 1] ? 1 : 0);
  }
  for (int k = 1; k <= 3; ++k)
    for (int r = 1; r <= 6; ++r) {
      // Rows come in pairs per cell and columns are axes: row 4, column 2 is cell index 1, axis
      // index 1, second bound. Read_Cell_Ranges uses the same mapping.
      const auto& range = Space_Plot.Cell_Ranges[(r - 1) / 2][k - 1];
      kit::WGridPutCellInteger(1046, k, r, range[(r - 1) % 2]);
    }
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
}

int Read_Cell_Ranges() {
  kit::WDialogSelect(Cells_Settings_Dialog);
  for (int k = 1; k <= 3; ++k)
    for (int r = 1; r <= 2 * Cells(); ++r) {
      (void)kit::Field_Error();
      int value = 0;
      kit::WGridGetCellInteger(1046, k, r, value);
      // An entry that fails to read keeps the earlier bound.
      if (kit::Field_Error() != 0) continue;
      Space_Plot.Cell_Ranges[(r - 1) / 2][k - 1][(r - 1) % 2] = value;
    }
  return 1;
}

void Open_ED_Plane_Angles() {
  const Viewer_Model_Type& m = Viewer_Model;
  kit::WDialogLoad(ED_Planes_Dialog);
  kit::WDialogSelect(ED_Planes_Dialog);
  for (int n = 1; n <= std::min(m.N_ED_Planes, Max_ED_Planes); ++n) {
    const ED_Plane_Type& p = m.ED_Planes[n - 1];
    kit::WGridPutCellString(1043, 1, n, quellix::strings::Trim_Right(m.ED_Plane_Labels[n - 1]));
    kit::WGridPutCellString(1043, 2, n,
                            quellix::system::Write_Format("(2f8.4,f8.2)", p.U1_Modulus, p.U2_Modulus, p.Angle));
    kit::WGridPutCellCheckBox(1043, 3, n, p.Shown ? 1 : 0);
    kit::WGridPutCellReal(1043, 4, n, p.Reference_Angle, "(f8.2)");
  }
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
}

void Apply_ED_Plane_Angles() {
  Viewer_Model_Type& m = Viewer_Model;
  kit::WDialogSelect(ED_Planes_Dialog);
  (void)kit::Field_Error();
  for (int n = 1; n <= std::min(m.N_ED_Planes, Max_ED_Planes); ++n) {
    ED_Plane_Type& p = m.ED_Planes[n - 1];
    int shown = 0;
    kit::WGridGetCellCheckBox(1043, 3, n, shown);
    p.Shown = shown == 1;
    if (!p.Shown) continue;  // the angle is kept for when the plane is shown again
    float angle = p.Reference_Angle;
    kit::WGridGetCellReal(1043, 4, n, angle);
    if (kit::Field_Error() == 0) p.Reference_Angle = angle;
  }
  // The transform comes first because the spot list is generated through the pointer to it.
  Update_ED_Transform();
  Generate_ED_Points(m.ED_Planes, m.N_ED_Planes, m.D_Min, &Space_Plot.ED_Transform);
}

void Calculate_Cell_From_Planes() {
  Viewer_Model_Type& m = Viewer_Model;
  bool found = false;
  Determine_Unit_Cell(found);
  if (!found) {
    Error_Box(" Problem! The unit cell has not been determined! ");
    return;
  }
  kit::WDialogSelect(ED_Planes_Dialog);
  const auto index = [](int v) { return quellix::system::Write_Format("(i4)", v); };
  for (int n = 1; n <= std::min(m.N_ED_Planes, Max_ED_Planes); ++n) {
    const ED_Plane_Type& p = m.ED_Planes[n - 1];
    // Spot_U2 is a 1-based spot number. Planes without a valid one, or whose spot is not Inside,
    // keep what their row already shows.
    if (p.Spot_U2 < 1 || p.Spot_U2 > static_cast<int>(m.Spots.size()) || !m.Spots[p.Spot_U2 - 1].Inside) continue;
    const auto& h = p.Indices;
    kit::WGridPutCellString(
        1043, 5, n,
        "(" + index(h[0]) + index(h[1]) + index(h[2]) + ")  (" + index(h[3]) + index(h[4]) + index(h[5]) + ")");
    kit::WGridPutCellString(1043, 6, n,
                            "[" + index(p.Zone_Axis[0]) + index(p.Zone_Axis[1]) + index(p.Zone_Axis[2]) + "]");
  }
}

void Open_Dynamic_Cell_Dialog() {
  const Viewer_Model_Type& m = Viewer_Model;
  Dynamic_Cell_Dialog_Type& d = Dynamic_Cell_Dialog;
  kit::WDialogLoad(Dynamic_Cell_Dialog_Id);
  kit::WDialogSelect(Dynamic_Cell_Dialog_Id);
  for (int p = 0; p < 6; ++p) {
    Put_Range_Labels(p, "100%");
    kit::WDialogPutCheckBox(Fine_Box[p], 0);
  }
  kit::WDialogPutString(1050, m.Space_Group.HM_Symbol);
  for (int i = 0; i < 3; ++i) {
    kit::WDialogPutReal(1051 + i, m.Cells[0].Lengths[i]);
    kit::WDialogPutReal(1054 + i, m.Cells[0].Angles[i]);
  }
  // The rule looked up below takes the crystal system from d, so d has to be filled by this call
  // first.
  Open_Dynamic_Cell(d, m.Cells[0], std::string(quellix::strings::Trim_Blanks(Crystal_System_Text_Of(m.Space_Group))));
  // Everything is locked first and then opened for the free parameters, so an unknown crystal
  // system leaves the track bars disabled and the fine-range boxes read-only.
  for (int p = 0; p < 6; ++p) {
    kit::WDialogFieldState(1057 + p, kit::Disabled);
    kit::WDialogFieldState(Fine_Box[p], kit::Read_Only);
  }
  const Crystal_System_Rule rule = Crystal_System_Rule_Of(d.Crystal_System_Text);
  if (rule.Known)
    for (int p = 0; p < 6; ++p) {
      const bool free = rule.Free[p];
      kit::WDialogFieldState(1051 + p, free ? kit::Enabled : kit::Read_Only);
      if (!free) continue;
      kit::WDialogFieldState(1057 + p, kit::Enabled);
      kit::WDialogFieldState(Fine_Box[p], kit::Enabled);
    }
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
}

void Set_Cell_Dialog_Constraints() {
  const Viewer_Model_Type& m = Viewer_Model;
  Dynamic_Cell_Dialog_Type& d = Dynamic_Cell_Dialog;
  kit::WDialogSelect(Dynamic_Cell_Dialog_Id);
  // Shows the group the model holds, so a refused symbol is replaced by the one still in force.
  kit::WDialogPutString(1050, m.Space_Group.HM_Symbol.substr(0, 20));
  d.Crystal_System_Text = std::string(quellix::strings::Trim_Blanks(Crystal_System_Text_Of(m.Space_Group)));
  for (int p = 0; p < 6; ++p) {
    kit::WDialogFieldState(1057 + p, kit::Disabled);
    kit::WDialogFieldState(Fine_Box[p], kit::Read_Only);
  }
  const Crystal_System_Rule rule = Crystal_System_Rule_Of(d.Crystal_System_Text);
  if (!rule.Known) return;
  Apply_Crystal_System(d.Crystal_System_Text, d.Dynamic_Cell);
  for (int p = 0; p < 6; ++p) {
    const bool free = rule.Free[p];
    kit::WDialogFieldState(1051 + p, free ? kit::Enabled : kit::Read_Only);
    if (!free) continue;
    kit::WDialogFieldState(1057 + p, kit::Enabled);
    kit::WDialogFieldState(Fine_Box[p], kit::Enabled);
  }
}

bool Apply_Cell_Dialog(std::string& message) {
  Viewer_Model_Type& m = Viewer_Model;
  Dynamic_Cell_Dialog_Type& d = Dynamic_Cell_Dialog;
  kit::WDialogSelect(Dynamic_Cell_Dialog_Id);
  std::string symbol;
  kit::WDialogGetString(1050, symbol);
  // The six fields are the source of the cell, not d: a value that a track bar changed in
  // Dynamic_Cell has to be written to its field before this routine runs, or the old number is
  // read back over it.
  for (int p = 0; p < 6; ++p) kit::WDialogGetReal(1051 + p, d.Dynamic_Cell[p]);
  std::string group_message;
  const bool ok = Apply_Dynamic_Cell(symbol.substr(0, std::min<std::size_t>(symbol.size(), 80)), d.Dynamic_Cell,
                                     Space_Plot.View_Rotation, message, group_message);
  d.Crystal_System_Text = std::string(quellix::strings::Trim_Blanks(Crystal_System_Text_Of(m.Space_Group)));
  if (!group_message.empty()) Error_Box(group_message);
  if (!ok) Error_Box(message);
  // The status bar is rewritten on failure too, from whatever the model then holds.
  Show_Cell_Status(m.Cells[0]);
  Show_Space_Group_Status(m.Space_Group);
  return ok;
}

void Handle_Field_Change(const kit::Win_Message& message) {
  // The kit reports a typed text only as the focus leaving its field: leaving the space-group
  // field of dialog 115 counts as a change made in it.
  const bool group_left = message.Window_Id == Dynamic_Cell_Dialog_Id && message.Command_Value == 1050;
  if (message.Command_Value != message.Value2 && !group_left) return;
  const int dialog = message.Window_Id, field = message.Command_Value;
  Viewer_Model_Type& m = Viewer_Model;
  if (dialog == Cells_Settings_Dialog) {
    kit::WDialogSelect(Cells_Settings_Dialog);
    if (field == 1035 || field == 1036) {
      // Both grids have one column per cell; field selects the grid read as well as the array that
      // receives the states.
      for (int i = 1; i <= Cells(); ++i) {
        int state = 0;
        kit::WGridGetCellCheckBox(field, i, 1, state);
        (field == 1035 ? Space_Plot.Show_Cell : Space_View.Move_Cell)[i - 1] = state == 1;
      }
    } else if (field == 1046) {
      Read_Cell_Ranges();
    }
  } else if (dialog == ED_Planes_Dialog) {
    kit::WDialogSelect(ED_Planes_Dialog);
    if (field == 1047 || field == 1048) {
      int set = 0;
      kit::WDialogGetCheckBox(field, set);
      if (set == 1 && field == 1047) {
        // The two boxes exclude each other, so setting one clears the other. Clearing a box leaves
        // the marks in the grid as they are.
        kit::WDialogPutCheckBox(1048, 0);
        Mark_Planes(true, 0);
      } else if (set == 1) {
        kit::WDialogPutCheckBox(1047, 0);
        int n = 0;
        kit::WDialogGetInteger(1049, n);
        // A plane number outside the list marks no row.
        Mark_Planes(false, n >= 1 && n <= m.N_ED_Planes ? n : 0);
      }
    }
    // Reads back the marks just put in the grid, so the two boxes take the same path as a click on
    // a single row.
    if (field == 1043 || field == 1047 || field == 1048) Apply_ED_Plane_Angles();
  } else if (dialog == Dynamic_Cell_Dialog_Id) {
    Dynamic_Cell_Dialog_Type& d = Dynamic_Cell_Dialog;
    kit::WDialogSelect(Dynamic_Cell_Dialog_Id);
    std::string problem;
    if (field == 1050) {
      Apply_Cell_Dialog(problem);
      // Runs after the group has been applied because it takes the symbol and the crystal system
      // from the model.
      Set_Cell_Dialog_Constraints();
    }
    for (int p = 0; p < 6; ++p) {
      if (field == Fine_Box[p]) {
        int on = 0;
        kit::WDialogGetCheckBox(field, on);
        kit::WDialogPutTrackbar(1057 + p, 0);
        // The bar has gone back to 0 because the same position stands for a different change once
        // the range is altered; the labels then show the new range.
        Put_Range_Labels(p, Set_Fine_Range(d, p, on == 1));
      } else if (field == 1057 + p) {
        int t = 0;
        kit::WDialogGetTrackbar(field, t);
        // The result is a bit mask of the parameters altered: 7 (binary 111) means that all three
        // lengths moved with this one bar, so their bars take the same position t and their fields
        // the new values. Zero means that nothing moved.
        const int changed = Move_Cell_Track_Bar(d, p, t);
        if (changed == 0) break;
        for (int q = 0; q < 6; ++q) {
          if (!((changed >> q) & 1)) continue;
          if (q != p) kit::WDialogPutTrackbar(1057 + q, t);
          kit::WDialogPutReal(1051 + q, d.Dynamic_Cell[q]);
        }
        // Called once the fields hold the new values, since Apply_Cell_Dialog reads the cell from
        // them.
        Apply_Cell_Dialog(problem);
      }
    }
  } else {
    return;
  }
  Redraw_If_Shown();
}

}  // namespace reciprocal::window
