// The special mouse modes of the main plot: pan, excluded-region band, shift and scaling of the
// selected profiles, and the 3-D view angles.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogs.h"
#include "command_ids.h"
#include "events.h"
#include "gestures.h"
#include "graph3d.h"
#include "graphics.h"
#include "graphics_units.h"
#include "kit_types.h"
#include "menus.h"
#include "message_box.h"
#include "messages/message_boxes.h"
#include "mouse_plot.h"
#include "plot_redraw.h"
#include "plot_view.h"
#include "plotter_state.h"
#include "root_handler.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "windows.h"

namespace vistrell {

namespace {

namespace qm = quellix::messages;

// Prints the text, flushes it and ends the whole program with exit code 1. The handlers below call
// it when the plot mode is one they cannot redraw, so nothing after the call runs.
[[noreturn]] void Fault(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
  std::exit(1);
}

// The modes in which the pan, band, offset and scaling handlers may redraw; "calculation" and the
// two graph3d modes give false and lead those handlers to Fault.
bool Two_D_Mode() {
  const std::string& m = State().Plot_Mode;
  return m == "single" || m == "multi" || m == "multi_log";
}

// Read-out of fields 3 and 4; true when the pointer is inside the graph units.
bool Read_Out(float x, float y) {
  // The limits are the units of the graph as last drawn, both ends included, so a pointer exactly
  // on the frame still counts as inside.
  const Plotter_State& s = State();
  if (s.X_Units_Min <= x && x <= s.X_Units_Max && s.Y_Units_Min <= y && y <= s.Y_Units_Max) {
    kit::Status_Bar_Text(
        3, " X= " + std::string(quellix::strings::Trim_Blanks(quellix::system::Write_Format("(F12.4)", x))));
    kit::Status_Bar_Text(
        4, " Y= " + std::string(quellix::strings::Trim_Blanks(quellix::system::Write_Format("(F12.1)", y))));
    return true;
  }
  kit::Status_Bar_Text(3, " ");
  kit::Status_Bar_Text(4, " ");
  return false;
}

// The answer is not returned by the box call but read afterwards from the dialog information; only
// the value 1 counts as consent, and every other way of closing the box is a refusal.
bool Confirmed(const std::string& text) {
  kit::WMessageBox(kit::Yes_No, kit::Question_Icon, 1, text, "Confirmation");
  return kit::Dialog_Info(kit::Exit_Button) == 1;
}

// Common exit of the band, offset and scaling modes. Plot mode 0 has to come back here because the
// rubber shapes are drawn in mode 3, where a second drawing erases the first; later drawing would
// otherwise be combined with the picture.
void End_Mode() {
  State().MoveMode = 0;
  kit::Event_Enable(kit::Mouse_Button_Up, false);
  kit::Plot_Mode(0);
}

// The excluded-region band's edge for a pointer at window x gx.
float Band_Edge(float gx) {
  const Plotter_State& s = State();
  float x = 0, y = 0;
  Window_To_Plot(gx, 0.0f, x, y);
  float edge = gx;
  // Zero is tested before the left limit, so a pointer at x = -3 lands on the window position of x
  // = 0 and not on 180.
  if (x < 0.0f) {
    float zero_y = 0;
    Plot_To_Window(0.0f, 0.0f, edge, zero_y);
  } else if (x < s.X_Units_Min) {
    edge = 180.0f;
  }
  if (x > s.X_Units_Max) edge = 1020.0f;
  return edge;
}

// Works as a toggle in plot mode 3: the same call draws the band and, repeated with unchanged
// edges, removes it. The edges in the state may therefore change only between the erasing and the
// drawing call. The height is fixed, so only x matters.
void Draw_Band() {
  const Excl_Band_Record& b = State().Excl_Band_State;
  kit::IGrColour("Yellow");
  kit::Fill_Style(2, 3);
  kit::IGrRectangle(b.edge_gx, 120.0, b.scratch_y, 680.0);
}

// Takes both ends from the state, so a call before the end point is updated erases the arrow that
// is on screen.
void Offset_Arrow() {
  const Offset_Record& o = State().Offset_State;
  kit::IGrColour("Yellow");
  kit::Draw_Arrow(o.start_gx, o.start_gy, o.end_gx, o.end_gy, 1, 0.01);
}

// The scaling marks: the arrow from start to end and the moving line at the end.
void Scale_Marks(const Scale_Record& r, bool x_axis) {
  kit::IGrColour("Yellow");
  kit::Draw_Arrow(r.start_gx, r.start_gy, r.end_gx, r.end_gy, 1, 0.01);
  if (x_axis) kit::Join_Points(r.end_gx, 120.0, r.end_gx, 680.0);
  else kit::Join_Points(180.0, r.end_gy, 1020.0, r.end_gy);
}

// Scaling takes two gestures, tracked by reference_set. A first click marks the pivot line; a
// second press, drag and release chooses the factor, which is applied after confirmation. Each
// axis keeps its own record, so one body serves both.
void Mouse_Scale(bool x_axis) {
  Plotter_State& s = State();
  Scale_Record& r = x_axis ? s.Scale_X_State : s.Scale_Y_State;
  const std::string axis = x_axis ? "X" : "Y";
  float gx = 0, gy = 0, x = 0, y = 0;
  Pointer_Position(gx, gy, x, y);
  const int type = s.Event_Type, button = s.Event_Message.Command_Value;
  // Tested before everything else, so the right button cancels in either stage and also with the
  // pointer outside the graph.
  if (type == kit::Mouse_Button_Down && button == 3) {
    r.held = false;
    r.reference_set = false;
    kit::Status_Bar_Text(1, " ");
    End_Mode();
    return;
  }
  if (type == kit::Mouse_Move) {
    // Only a move refreshes this flag; the presses and releases handled further down rely on the
    // value left by the last move.
    r.pointer_in_plot = Read_Out(x, y);
    kit::Status_Bar_Text(1, !r.pointer_in_plot ? "Warning, out of plotting zone."
                            : r.reference_set  ? "Select multiply factor to scaling " + axis + "."
                                               : "Select pivot reference point to scaling " + axis + ".");
    // Both flags are needed: a drag during the pivot click is held too, but has no marks on screen
    // to move.
    if (r.held && r.reference_set) {
      kit::Plot_Mode(3);
      // Erases the marks at the old end, so it must run before end_gx and end_gy are overwritten.
      Scale_Marks(r, x_axis);
      float ex = std::clamp(x, s.X_Plot_Min, s.X_Plot_Max), ey = std::clamp(y, s.Y_Plot_Min, s.Y_Plot_Max);
      float sx = 0, sy = 0;
      Window_To_Plot(r.start_gx, r.start_gy, sx, sy);
      // Bound to the coordinate being scaled, so the sign limit below is written once and changes
      // ex or ey directly.
      float& moving = x_axis ? ex : ey;
      // The moving value may reach zero but not cross it. With a start at 40 and the pointer at
      // -7, moving becomes 0 and the status bar shows the warning.
      if (r.start_positive && moving <= 0.0f) {
        moving = 0.0f;
        kit::Status_Bar_Text(1, "Warning, " + axis + " final value can't be lower that " + axis + " ref selected.");
      } else if (!r.start_positive && moving >= 0.0f) {
        moving = 0.0f;
        kit::Status_Bar_Text(1, "Warning, " + axis + " final value can't be upper that " + axis + " ref selected.");
      }
      // The other coordinate is taken from the start point, which keeps the arrow parallel to the
      // scaled axis however the pointer wanders.
      if (x_axis) ey = sy;
      else ex = sx;
      Plot_To_Window(ex, ey, r.end_gx, r.end_gy);
      Scale_Marks(r, x_axis);
      kit::Plot_Mode(0);
    }
    return;
  }
  if (!r.pointer_in_plot) return;
  if (!r.reference_set) {
    if (type == kit::Mouse_Button_Down && button == 1) {
      kit::Event_Enable(kit::Mouse_Button_Up, true);
      r.held = true;
      r.start_gx = r.end_gx = gx, r.start_gy = r.end_gy = gy;
      kit::Status_Bar_Text(1, "Select multiply factor to scaling " + axis + ".");
    } else if (type == kit::Mouse_Button_Up && button == 1) {
      r.held = false;
      kit::Event_Enable(kit::Mouse_Button_Up, false);
      r.end_gx = gx, r.end_gy = gy;
      float x0 = 0, y0 = 0;
      Window_To_Plot(r.start_gx, r.start_gy, x0, y0);
      if (std::fabs(x_axis ? (y0 - y) : (x0 - x)) <= 0.02f) {
        // The pivot line is painted without switching to mode 3, so the toggled marks do not
        // remove it; it stays until the plot is redrawn.
        kit::IGrColourN(RGB(0, 0, 0));
        kit::Line_Style(1, 2.0f);
        if (x_axis) kit::Join_Points(gx, 120.0, gx, 680.0);
        else kit::Join_Points(180.0, gy, 1020.0, gy);
        // The thick style would otherwise carry over to the lines and arrows drawn next.
        kit::Line_Style(0, 1.0f);
        r.reference_set = true;
      } else {
        qm::Show_Error_Box("Error selecting " + axis + " ref. Try again!");
      }
    }
    return;
  }
  if (type == kit::Mouse_Button_Down && button == 1) {
    r.start_gx = r.end_gx = gx, r.start_gy = r.end_gy = gy;
    r.last_line = x_axis ? gx : gy;
    // A start at exactly 0 counts as not positive, so the drag can then only go to values of 0 or
    // below.
    r.start_positive = (x_axis ? x : y) > 0.0f;
    kit::Event_Enable(kit::Mouse_Button_Up, true);
    r.held = true;
    // The black start line goes down before mode 3 is set and so remains as a fixed mark, while
    // the yellow marks drawn after it can be toggled away.
    kit::IGrColourN(RGB(0, 0, 0));
    if (x_axis) kit::Join_Points(gx, 120.0, gx, 680.0);
    else kit::Join_Points(180.0, gy, 1020.0, gy);
    kit::Plot_Mode(3);
    Scale_Marks(r, x_axis);
    kit::Plot_Mode(0);
  } else if (type == kit::Mouse_Button_Up && button == 1 && r.held) {
    // The flags are cleared and the mode ended before any box opens, so the mode is over whatever
    // the answer, and the next scaling starts with a new pivot.
    r.held = false;
    r.reference_set = false;
    kit::Status_Bar_Text(1, " ");
    End_Mode();
    float sx = 0, sy = 0, ex = 0, ey = 0;
    Window_To_Plot(r.start_gx, r.start_gy, sx, sy);
    // The stored end is used, not the release position, because it already carries the range clamp
    // and the sign limit shown to the user.
    Window_To_Plot(r.end_gx, r.end_gy, ex, ey);
    float factor = 0.0f;
    // A false result means that no finite factor exists, as for a start at 0; the profiles are
    // then left alone and no confirmation is asked.
    if (!Scale_Factor(x_axis ? sx : sy, x_axis ? ex : ey, factor)) {
      qm::Show_Error_Box("The scaling cannot start at " + axis + " = 0: no finite factor. Operation cancelled");
    } else if (Confirmed(Scale_Confirmation(x_axis, factor, s.Selected_Profiles))) {
      Scale_Selected_Profiles(x_axis, factor, s.Selected_Profiles);
    }
    if (!Two_D_Mode()) Fault("Fault /vstrl_win_root/MouseMovement_OffsetAlign/029 mode invalid for this subroutine");
    // Runs after a refusal or an error too, since the black lines and the last marks are still on
    // the picture.
    Redraw_Plot();
  }
}

}  // namespace

// Pans the graph while the left button is down. The mode outlives each drag and is left only with
// the right button, which also switches the two menu items back.
void MouseMovement_DragPlot() {
  Plotter_State& s = State();
  float gx = 0, gy = 0, x = 0, y = 0;
  Pointer_Position(gx, gy, x, y);
  const int type = s.Event_Type, button = s.Event_Message.Command_Value;
  Drag_Plot_Record& d = s.Drag_Plot_State;
  if (type == kit::Mouse_Button_Down && button == 1) {
    // The comparisons are strict, so a press exactly on the border of the plot range starts
    // nothing.
    if (x > s.X_Plot_Min && x < s.X_Plot_Max && y > s.Y_Plot_Min && y < s.Y_Plot_Max) {
      kit::Event_Enable(kit::Mouse_Button_Up, true);
      d.active = true;
      // The anchor is kept in plot units, unlike the other modes here, which store window
      // positions.
      d.last_x = x, d.last_y = y;
    }
  } else if (type == kit::Mouse_Button_Down && button == 3) {
    s.MoveMode = 0;
    kit::WCursorShape(0);
    kit::WMenuSetState(cmd::End_Shift_Graphically, kit::Item_Enabled, 0);
    kit::WMenuSetState(cmd::Shift_Graphically, kit::Item_Enabled, 1);
  } else if (type == kit::Mouse_Button_Up) {
    kit::Event_Enable(kit::Mouse_Button_Up, false);
    d.active = false;
  } else if (type == kit::Mouse_Move) {
    // The active flag is not tested here: every move is passed on, and only a true result costs a
    // redraw.
    if (Pan_Plot_Range(x, y)) {
      if (!Two_D_Mode()) Fault("Fault /vstrl_win_root/MouseMovement_DragPlot/026 operation not permited");
      Redraw_Plot();
    }
  }
}

void MouseMovement_SelExclReg() {
  Plotter_State& s = State();
  float gx = 0, gy = 0, x = 0, y = 0;
  Pointer_Position(gx, gy, x, y);
  const int type = s.Event_Type, button = s.Event_Message.Command_Value;
  Excl_Band_Record& b = s.Excl_Band_State;  // edge_gx the first edge, scratch_y the second
  if (type == kit::Mouse_Button_Down && button == 1) {
    kit::Event_Enable(kit::Mouse_Button_Up, true);
    b.band_state = 1;
    // Both edges start at the same place, giving a band of no width that the first move can erase
    // like any other.
    b.edge_gx = b.scratch_y = Band_Edge(gx);
    // Mode 3 stays on for the whole drag, so the moves can erase and redraw without setting it;
    // End_Mode switches it off.
    kit::Plot_Mode(3);
    Draw_Band();
  } else if (type == kit::Mouse_Move) {
    Read_Out(x, y);
    if (b.band_state == 1) {
      Draw_Band();
      b.scratch_y = Band_Edge(gx);
      Draw_Band();
    }
  } else if (type == kit::Mouse_Button_Down && button == 3) {
    b.band_state = 0;
    kit::WMenuSetState(cmd::Select_Excluded_Regions, kit::Item_Enabled, 1);
    End_Mode();
  } else if (type == kit::Mouse_Button_Up && button == 1 && b.band_state == 1) {
    b.band_state = 0;
    kit::WMenuSetState(cmd::Select_Excluded_Regions, kit::Item_Enabled, 1);
    End_Mode();
    kit::Fill_Style(0);
    float x1 = 0, x2 = 0, unused = 0;
    Window_To_Plot(b.edge_gx, 0.0f, x1, unused);
    Window_To_Plot(b.scratch_y, 0.0f, x2, unused);
    // The band may be dragged either way: edges at 42.5 and then 38.0 give low = 38.0 and high =
    // 42.5.
    const float low = std::min(x1, x2), high = std::max(x1, x2);
    std::string message;
    // A single profile takes the region directly; with several, the installed root operation
    // handles it, and if none is installed no region is added but the plot is still refreshed.
    if (s.nperfiles == 1) {
      if (!Add_Region_To_Only_Profile(low, high, message)) qm::Show_Error_Box(message);
    } else if (Root_Ops().add_excluded_region) {
      bool error = false;
      Root_Ops().add_excluded_region(low, high, error, message);
      // "Cancelled" comes back through the error path but is the user's own choice, so it is not
      // reported.
      if (error && quellix::strings::Trim_Blanks(message) != "Cancelled")
        qm::Show_Error_Box(std::string(quellix::strings::Trim_Blanks(message)));
    }
    if (!Two_D_Mode()) Fault("Fault /vstrl_win_root/MouseMovement_SelExclReg/028 mode invalid for this subroutine");
    if (s.Use_Excluded_Regions) Plot_ReMake();
    else Redraw_Plot();
  }
}

void MouseMovement_OffsetAlign() {
  Plotter_State& s = State();
  float gx = 0, gy = 0, x = 0, y = 0;
  Pointer_Position(gx, gy, x, y);
  const int type = s.Event_Type, button = s.Event_Message.Command_Value;
  Offset_Record& o = s.Offset_State;
  if (type == kit::Mouse_Move) {
    o.pointer_in_plot = Read_Out(x, y);
    if (o.active) {
      kit::Plot_Mode(3);
      Offset_Arrow();
      // Outside the graph the end is clamped in plot units and converted back to the window;
      // inside, the pointer position is used as it is.
      if (!o.pointer_in_plot)
        Plot_To_Window(std::clamp(x, s.X_Plot_Min, s.X_Plot_Max), std::clamp(y, s.Y_Plot_Min, s.Y_Plot_Max), gx, gy);
      o.end_gx = gx, o.end_gy = gy;
      Offset_Arrow();
      kit::Plot_Mode(0);
    }
  } else if (type == kit::Mouse_Button_Down && button == 1 && o.pointer_in_plot) {
    kit::Event_Enable(kit::Mouse_Button_Up, true);
    o.active = true;
    o.start_gx = o.end_gx = gx, o.start_gy = o.end_gy = gy;
    kit::Plot_Mode(3);
    Offset_Arrow();
    kit::Plot_Mode(0);
  } else if (type == kit::Mouse_Button_Down && button == 3) {
    o.active = false;
    End_Mode();
  } else if (type == kit::Mouse_Button_Up && button == 1 && o.active) {
    o.active = false;
    End_Mode();
    float sx = 0, sy = 0, ex = 0, ey = 0;
    Window_To_Plot(o.start_gx, o.start_gy, sx, sy);
    Window_To_Plot(o.end_gx, o.end_gy, ex, ey);
    // The shift is end minus start in plot units: from (10, 200) to (12.5, 150) gives dx = 2.5 and
    // dy = -50.
    const float dx = ex - sx, dy = ey - sy;
    if (Confirmed(Offset_Confirmation(dx, dy, s.Selected_Profiles)))
      Offset_Selected_Profiles(dx, dy, s.Selected_Profiles);
    if (!Two_D_Mode()) Fault("Fault /vstrl_win_root/MouseMovement_OffsetAlign/029 mode invalid for this subroutine");
    // Needed after a refusal as well, because the last arrow has not been erased.
    Redraw_Plot();
  }
}

// These give the shared body the argument-free form that the root operation slots take.
void Mouse_Scale_X() { Mouse_Scale(true); }
void Mouse_Scale_Y() { Mouse_Scale(false); }

// Any button starts the turn, as the button number is not looked at. Each move feeds the step
// since the previous one to Step_View_Angles, then shows and draws with the angles read from the
// state.
void Set_3D_View_Angles() {
  Plotter_State& s = State();
  float gx = 0, gy = 0, x = 0, y = 0;
  Pointer_Position(gx, gy, x, y);
  View_Drag_Record& v = s.View_Drag_State;
  if (s.Event_Type == kit::Mouse_Button_Down) {
    kit::Event_Enable(kit::Mouse_Button_Up, true);
    v.dragging = true;
    v.last_gx = gx, v.last_gy = gy;
  } else if (s.Event_Type == kit::Mouse_Button_Up) {
    kit::Event_Enable(kit::Mouse_Button_Up, false);
    v.dragging = false;
  } else if (s.Event_Type == kit::Mouse_Move && v.dragging) {
    Step_View_Angles(gx, gy, v.last_gx, v.last_gy);
    kit::Status_Bar_Text(3, " Rotation : " + std::string(quellix::strings::Trim_Blanks(
                                                 quellix::system::Write_Format("(F8.2)", s.View_Rotation))));
    kit::Status_Bar_Text(4, " Elevation : " + std::string(quellix::strings::Trim_Blanks(
                                                  quellix::system::Write_Format("(F8.2)", s.View_Elevation))));
    // Moving the anchor at each event makes the next step relative; otherwise the whole distance
    // from the press would be added again each time.
    v.last_gx = gx, v.last_gy = gy;
    if (s.Plot_Mode == "graph3d")
      Draw_Graph_3D(s.nperfiles, s.X_Data_Min, s.X_Data_Max, s.Y_Data_Min, s.Y_Data_Max, s.View_Rotation,
                    s.View_Elevation);
    else if (s.Plot_Mode == "graph3dsurf") Draw_Graph_3D_Surface(s.View_Rotation, s.View_Elevation);
  }
}

// Puts the handlers into the root table; it must run before the mouse events of these modes are
// dispatched through it.
void Install_Mouse_Modes() {
  Root_Operations& ops = Root_Ops();
  ops.mouse_drag = MouseMovement_DragPlot;
  ops.mouse_excluded_regions = MouseMovement_SelExclReg;
  ops.mouse_offset = MouseMovement_OffsetAlign;
  ops.mouse_scale_x = Mouse_Scale_X;
  ops.mouse_scale_y = Mouse_Scale_Y;
  ops.mouse_view_angles = Set_3D_View_Angles;
}

}  // namespace vistrell
