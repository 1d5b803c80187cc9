// The main plot's mouse in its normal mode: read-out, zoom band, spectral-line markers, live
// reflection search with highlight and labels, the click list, the pointed pattern and the
// calculation-mode picks.
#include <algorithm>
#include <string>
#include <vector>

#include "dialogs.h"
#include "events.h"
#include "graphics.h"
#include "graphics_units.h"
#include "kit_types.h"
#include "messages/message_boxes.h"
#include "mouse_picks.h"
#include "plot_redraw.h"
#include "plot_view.h"
#include "plotter_state.h"
#include "mouse_plot.h"
#include "root_handler.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "windows.h"

namespace vistrell {

namespace {

// Window units to the plot units of the graph as last drawn.
void To_Plot(float gx, float gy, float& x, float& y) {
  const Plotter_State& s = State();
  // First the fraction of the whole window, then below the fraction of the graph frame. Nothing is
  // clamped, so points outside the frame give values beyond the units, which the callers use to
  // detect them. The window, frame and unit ranges must not be empty, since each is a divisor.
  const float fx = (gx - s.Win_Xmin) / (s.Win_Xmax - s.Win_Xmin);
  const float fy = (gy - s.Win_Ymin) / (s.Win_Ymax - s.Win_Ymin);
  // With a window of 0 to 1200, a frame of 0.15 to 0.85 and units of 0 to 100, gx = 600 gives fx =
  // 0.5, the middle of the frame, and x = 50.
  x = s.X_Units_Min +
      (fx - s.Plot_Frame_Left) / (s.Plot_Frame_Right - s.Plot_Frame_Left) * (s.X_Units_Max - s.X_Units_Min);
  y = s.Y_Units_Min +
      (fy - s.Plot_Frame_Bottom) / (s.Plot_Frame_Top - s.Plot_Frame_Bottom) * (s.Y_Units_Max - s.Y_Units_Min);
}

// The coordinate system in which the band and the pointer are expressed; code that switches to
// Plot_Units has to come back here before those are drawn.
void Window_Units() {
  const Plotter_State& s = State();
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::IGrUnits(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
}

void Plot_Units() {
  const Plotter_State& s = State();
  kit::IGrArea(s.Plot_Frame_Left, s.Plot_Frame_Bottom, s.Plot_Frame_Right, s.Plot_Frame_Top);
  kit::IGrUnits(s.X_Units_Min, s.Y_Units_Min, s.X_Units_Max, s.Y_Units_Max);
}

// Besides the status bar this sets Pointer_In_Plot, which the calculation pick on button release
// depends on.
void Read_Out(float x, float y) {
  Plotter_State& s = State();
  if (s.X_Units_Min <= x && x <= s.X_Units_Max && s.Y_Units_Min <= y && y <= s.Y_Units_Max) {
    s.Readout_X_Text = quellix::system::Write_Format("(F12.4)", x);
    s.Readout_Y_Text = quellix::system::Write_Format("(F12.1)", y);
    const Diffraction_Pattern& p = s.PAT[1];
    // Limited to the stored size, so a point count larger than the array cannot lead the search
    // past its end.
    const int n = std::min<int>(p.n_points, static_cast<int>(p.x.size()));
    s.Readout_N_Text = quellix::system::Write_Format("(I6)", Locate_Point(p.x.data(), n, x));
    s.Pointer_In_Plot = true;
    kit::Status_Bar_Text(2, " N= " + std::string(quellix::strings::Trim_Right(s.Readout_N_Text)));
    kit::Status_Bar_Text(3, " X= " + std::string(quellix::strings::Trim_Right(s.Readout_X_Text)));
    kit::Status_Bar_Text(4, " Y= " + std::string(quellix::strings::Trim_Right(s.Readout_Y_Text)));
  } else {
    // The read-out texts in the state keep their last inside values; only the flag and the visible
    // fields are cleared.
    s.Pointer_In_Plot = false;
    for (int part : {2, 3, 4}) kit::Status_Bar_Text(part, " ");
  }
}

// The spectral-line markers at the x of a window point (exclusive-or: drawn twice, gone).
void Spectral_Markers(float gx, float gy) {
  const Plotter_State& s = State();
  float x = 0, y = 0;
  To_Plot(gx, gy, x, y);
  static constexpr const char* colours[] = {"Yellow", "Magenta", "Green", "Cyan"};
  const auto& w = s.PAT[1].wave;
  // The order matches the colours above; index 2 of the wave array is passed over.
  // Spectral_Line_Shown counts from 1, hence k + 1 below.
  const float lambdas[] = {w[0], w[1], w[3], 1.4763f};
  Plot_Units();
  for (int k = 0; k < 4; ++k) {
    if (s.Spectral_Line_Shown[k + 1] != 1) continue;
    // The first marker stands at the pointer itself; the others stand where that x falls when
    // converted from the first wavelength to their own.
    const float at = k == 0 ? x : Convert_2Theta_Wavelength(x, w[0], lambdas[k]);
    kit::IGrColour(colours[k]);
    kit::Join_Points(at, s.Y_Units_Min, at, s.Y_Units_Max);
  }
  Window_Units();
}

// Draws the outline from the fixed start corner to the given one. It relies on mode 3 set at the
// press, so a second call with the same corner removes it.
void Band(float gx, float gy) {
  const Plotter_State& s = State();
  kit::IGrColour("Yellow");
  kit::Fill_Style(0);
  kit::IGrRectangle(s.Rubber_Start_GX, s.Rubber_Start_GY, gx, gy);
}

void Live_Search(float x, float y) {
  Plotter_State& s = State();
  // Static, so the strings are reused from move to move; n must stay within Max_Found_Reflections.
  static std::vector<std::string> labels(Max_Found_Reflections);
  bool fresh = false, gone = false;
  int n = 0;
  Found_Indices idx{};
  auto show = [&](bool prf) {
    // A lost hit puts the clean picture back; without a new hit the function then stops, so an
    // unchanged hit is not redrawn at every move.
    if (gone) Restore_Plot_Bitmap();
    if (!fresh) return;
    int width = 0;
    for (int k = 1; k <= n; ++k) {
      labels[k - 1] = std::string(quellix::strings::Trim_Right(s.Found_Refl_Label[k]));
      width = std::max(width, static_cast<int>(labels[k - 1].size()));
    }
    // Wipes the previous highlight and label box before the new ones are drawn over the picture.
    Restore_Plot_Bitmap();
    // The found indices count from 1, so the address of element 1 is passed as the start of the
    // list.
    if (prf) Draw_Found_PRF_Refl(n, &idx[1]);
    else Draw_Found_HKLGen_Refl(n, &idx[1]);
    Draw_Refl_Label_Box(x, y, n, prf ? width : 14, labels);
  };
  if (s.Live_Reflections && s.Prf_Loaded && s.Show_Reflections) {
    Search_PRF_Refl(x, y, fresh, gone, n, idx);
    show(true);
  }
  if (s.Hkl_Gen_Open && s.HKLGen_N > 0) {
    Search_HKLGen_Refl(x, y, fresh, gone, n, idx);
    show(false);
  }
}

}  // namespace

void Show_Found_Reflections(int n, const Found_Indices& idx) {
  Plotter_State& s = State();
  if (n < 1) return;
  // The dialog is loaded only once and is modeless, so the plot can be clicked again while the
  // list stays open.
  if (!s.Clipboard_Open) {
    kit::WDialogLoad(Clipboard_Dialog);
    kit::WDialogShow(200, 100, 0, kit::Modeless);
    s.Clipboard_Open = true;
  }
  kit::WDialogSelect(Clipboard_Dialog);
  // The field is read back first so that what it now holds, including typing by the user, is kept
  // behind the new lines.
  kit::WDialogGetString(1264, s.Clipboard_Text);
  s.Clipboard_New = Fit_Field(Found_Reflections_Lines(n, idx), 2000);
  s.Clipboard_Text = Fit_Field(s.Clipboard_New + s.Clipboard_Text, 10000);
  kit::WDialogPutString(1264, s.Clipboard_Text);
}

// Also selects the main window and leaves whole-window units set, which the handlers count on when
// they draw their bands and arrows right after it.
void Pointer_Position(float& gx, float& gy, float& x, float& y) {
  const Plotter_State& s = State();
  kit::Window_Select(0);
  Window_Units();
  // At least 1, so a window reported with no size does not cause a division by zero.
  const float width = static_cast<float>(std::max(1, kit::Window_Info(1)));
  const float height = static_cast<float>(std::max(1, kit::Window_Info(2)));
  gx = s.Win_Xmin + static_cast<float>(s.Event_Message.Pixel_X) / width * (s.Win_Xmax - s.Win_Xmin);
  // Pixels count downwards and window units upwards, hence the subtraction from the top: with
  // units 0 to 800, a height of 400 and pixel 100, gy = 800 - 200 = 600.
  gy = s.Win_Ymax - static_cast<float>(s.Event_Message.Pixel_Y) / height * (s.Win_Ymax - s.Win_Ymin);
  To_Plot(gx, gy, x, y);
}

void Window_To_Plot(float gx, float gy, float& x, float& y) { To_Plot(gx, gy, x, y); }

// Exact inverse of To_Plot, also without clamping; callers that need a point inside the graph
// clamp x and y first.
void Plot_To_Window(float x, float y, float& gx, float& gy) {
  const Plotter_State& s = State();
  const float fx = s.Plot_Frame_Left +
                   (x - s.X_Units_Min) / (s.X_Units_Max - s.X_Units_Min) * (s.Plot_Frame_Right - s.Plot_Frame_Left);
  const float fy = s.Plot_Frame_Bottom +
                   (y - s.Y_Units_Min) / (s.Y_Units_Max - s.Y_Units_Min) * (s.Plot_Frame_Top - s.Plot_Frame_Bottom);
  gx = s.Win_Xmin + fx * (s.Win_Xmax - s.Win_Xmin);
  gy = s.Win_Ymin + fy * (s.Win_Ymax - s.Win_Ymin);
}

// Rubber_Band_State is 0 when idle and 1 between a left press and its release. A release that
// spans a zoom redraws the new range; otherwise it is treated as a click whose effect depends on
// the plot mode.
void MouseMovement_Plot() {
  Plotter_State& s = State();
  const int type = s.Event_Type, button = s.Event_Message.Command_Value;
  // The pointer in window units, from its pixels in the drawing area.
  float gx = 0, gy = 0, x = 0, y = 0;
  Pointer_Position(gx, gy, x, y);
  if (type == kit::Mouse_Move) {
    Read_Out(x, y);
    if (s.Rubber_Band_State == 1) {
      if (!s.Spectral_Lines_On) {
        // The old band is drawn again to erase it, then the new one; the last corner is stored
        // only afterwards, as it must always name what is on screen.
        Band(s.Rubber_Last_GX, s.Rubber_Last_GY);
        Band(gx, gy);
        s.Rubber_Last_GX = gx, s.Rubber_Last_GY = gy;
      } else if (x >= s.X_Units_Min && x <= s.X_Units_Max) {
        Spectral_Markers(s.Rubber_Last_GX, s.Rubber_Last_GY);
        Spectral_Markers(gx, gy);
        s.Rubber_Last_GX = gx, s.Rubber_Last_GY = gy;
      }
    } else if (s.Rubber_Band_State == 0) {
      // Runs only with no drag in progress, because restoring the bitmap would wipe the band and
      // the next toggle would then draw it instead of erasing it.
      Live_Search(x, y);
    }
    return;
  }
  if (type == kit::Mouse_Button_Down) {
    if (button == 1) {
      kit::Event_Enable(kit::Mouse_Button_Up, true);
      s.Rubber_Band_State = 1;
      s.Rubber_Start_GX = s.Rubber_Last_GX = gx;
      s.Rubber_Start_GY = s.Rubber_Last_GY = gy;
      kit::Plot_Mode(3);
      if (s.Spectral_Lines_On) Spectral_Markers(gx, gy);
      else Band(gx, gy);
    } else if (button == 3) {
      if (s.Plot_Mode == "calculation") {
        Reset_Calculation_Range();
        Redraw_Plot();
      } else {
        Plot_ReMake();
      }
    }
    return;
  }
  if (type != kit::Mouse_Button_Up || button != 1 || s.Rubber_Band_State != 1) return;
  kit::Event_Enable(kit::Mouse_Button_Up, false);
  s.Rubber_Band_State = 0;
  // The shape must be toggled off with its last position while mode 3 is still on.
  if (s.Spectral_Lines_On) Spectral_Markers(s.Rubber_Last_GX, s.Rubber_Last_GY);
  else Band(s.Rubber_Last_GX, s.Rubber_Last_GY);
  kit::Plot_Mode(0);
  // With spectral lines on, the drag only moves markers, so it neither zooms nor counts as a
  // click.
  if (s.Spectral_Lines_On) return;
  s.Rubber_Last_GX = gx, s.Rubber_Last_GY = gy;
  float x0 = 0, y0 = 0;
  To_Plot(s.Rubber_Start_GX, s.Rubber_Start_GY, x0, y0);
  const float x1 = x, y1 = y;
  if (Zoom_From_Band(x0, y0, x1, y1)) {
    plot_graph2d(s.nperfiles, s.X_Plot_Min, s.X_Plot_Max, s.Y_Plot_Min, s.Y_Plot_Max,
                 s.Plot_Mode == "multi_log" ? "log" : "");
    if (s.Plot_Mode == "calculation") Redraw_Plot();
    return;
  }
  // No zoom was made, so the plot range is set equal to the range now on screen.
  s.X_Plot_Min = s.X_Units_Min, s.X_Plot_Max = s.X_Units_Max;
  s.Y_Plot_Min = s.Y_Units_Min, s.Y_Plot_Max = s.Y_Units_Max;
  const std::string& mode = s.Plot_Mode;
  if (mode == "single" || mode == "multi" || mode == "multi_log") {
    if (s.Live_Reflections) {
      if (s.Prf_Loaded && s.Show_Reflections) {
        Found_Indices idx{};
        // Uses the hits of the last live search instead of searching again at the click.
        const int n = Last_Prf_Result(idx);
        Show_Found_Reflections(n, idx);
      } else {
        plot_graph2d(s.nperfiles, s.X_Plot_Min, s.X_Plot_Max, s.Y_Plot_Min, s.Y_Plot_Max,
                     mode == "multi_log" ? "log" : "");
      }
    } else if (s.Plot_Bitmap != 0) {
      kit::Window_Select(0);
      kit::WBitmapPut(s.Plot_Bitmap, 0, 0, 0);
    }
    if (mode == "multi") {
      int pattern = 0;
      Search_Pointed_Pattern(x0, y0, pattern);
      // The 16 characters of the text and the 4 of I4 fill the 20 exactly; pattern 7 gives
      // "Pointed Pattern    7".
      s.Pointed_Pattern_Text = Fit_Field(quellix::system::Write_Format("(A,I4)", "Pointed Pattern ", pattern), 20);
      kit::Status_Bar_Text(2, s.Pointed_Pattern_Text);
    }
  } else if (mode == "calculation" && s.Pointer_In_Plot) {
    Calculation_Pick(x0, y0);
    Redraw_Plot();
  }
}

void Install_Mouse_Plot() {
  Root_Ops().mouse_plot = MouseMovement_Plot;
  // The pick code reports through these hooks, so they have to be set before the first pick; here
  // they lead to the message boxes and to status field 1.
  Pick_Messages().error_box = [](const std::string& t) { quellix::messages::Show_Error_Box(t); };
  Pick_Messages().info_box = [](const std::string& t) { quellix::messages::Show_Info_Box(t); };
  Pick_Messages().status = [](const std::string& t) { kit::Status_Bar_Text(1, t); };
}

}  // namespace vistrell
