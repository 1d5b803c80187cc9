// Redraw of the main plot, its overlays and highlights, the repaint, the stamp, export, print and
// the recent-file menu entries.
#include "plot_redraw.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "choosers.h"
#include "command_ids.h"
#include "dialogs.h"
#include "graphics.h"
#include "graphics_units.h"
#include "hardcopy.h"
#include "kit_types.h"
#include "menus.h"
#include "messages/message_boxes.h"
#include "plot_range.h"
#include "plot_view.h"
#include "plotter_state.h"
#include "resources.h"
#include "windows.h"

namespace vistrell {

namespace {

// Maps the plot frame, held as fractions of the window, onto the given data range, so that later
// drawing calls can pass data coordinates directly. The mapping stays in force until it is
// replaced, which is why the drawing functions here end with Back_To_Window.
void Plot_Frame(float x1, float x2, float y1, float y2) {
  const Plotter_State& s = State();
  kit::IGrArea(s.Plot_Frame_Left, s.Plot_Frame_Bottom, s.Plot_Frame_Right, s.Plot_Frame_Top);
  kit::IGrUnits(x1, y1, x2, y2);
}

// Puts back the full window area and the window units. Code that places things by Win_Xmin to
// Win_Ymax, such as the stamp and the label box, relies on this mapping.
void Back_To_Window() {
  const Plotter_State& s = State();
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::IGrUnits(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
}

void Stamp_Text() {
  const Plotter_State& s = State();
  Back_To_Window();
  kit::IGrColour("Blue");
  kit::Text_Justify('R');
  kit::WGrTextFont(101, -1, 0.006f, 0.015f);
  // The anchor lies 1% of the width inside the right edge and 2% of the height above the bottom:
  // with window units 0 to 1000 both ways it is (990, 20). The text is right-justified, so a
  // longer name grows to the left and stays clear of the edge.
  kit::Draw_Text(s.Win_Xmax - 0.01f * (s.Win_Xmax - s.Win_Xmin), s.Win_Ymin + 0.02f * (s.Win_Ymax - s.Win_Ymin),
                 Fit_Field(s.Program_Name, 30) + " " + Fit_Field(s.Program_Version, 30));
  // Justification is a lasting setting of the graphics kit, so it goes back to left for whatever
  // is drawn next.
  kit::Text_Justify('L');
}

// The overlay of the running calculation, on the plotted range.
void Calculation_Overlay() {
  const Plotter_State& s = State();
  const float x1 = s.X_Plot_Min, x2 = s.X_Plot_Max, y1 = s.Y_Plot_Min, y2 = s.Y_Plot_Max;
  // Calc_Kind picks a single overlay, and a value outside 1 to 4 draws nothing. The fitting
  // markers are left out once the fit result is shown.
  switch (s.Calc_Kind) {
    case 1:
      if (!s.Fit_Result_Shown) Draw_Fitting_Markers(x1, x2, y1, y2);
      break;
    case 2: Draw_Peak_Sticks(x1, x2, y1, y2); break;
    case 3: Draw_Background_Points(x1, x2, y1, y2); break;
    case 4: Draw_Hkl_Gen_Sticks(x1, x2, y1, y2); break;
    default: break;
  }
}

// Leaves the colour at the marker's inner blue and the fill off, so a caller drawing lines
// afterwards has to set its own colour again.
void Marker_Pair(float x, float y, float r) { Draw_Background_Marker(x, y, r); }

}  // namespace

// One shared instance, built on the first call. Its functions start out empty, and Redraw_Plot
// tests each of them before the call, so a graph mode without its function draws nothing.
Series_Graph_Services& Series_Graphs() {
  static Series_Graph_Services services;
  return services;
}

// Draws by the current Plot_Mode with the ranges held in the state. The export and the print call
// it between opening and closing a hard copy, so what it draws also makes up the page.
void Redraw_Plot() {
  Plotter_State& s = State();
  const std::string& mode = s.Plot_Mode;
  // Has to come before the drawing branches, because they pass Y_Plot_Min and Y_Plot_Max on as
  // they stand at that moment. The contour and 3-D modes are left out: the contour and the surface
  // take no y range, and the 3-D graph takes the data range.
  if (mode == "single" || mode == "multi" || mode == "multi_log" || mode == "calculation") Plot_Y_Range_For_Mode();
  if (mode == "none") {
    Reset_Plot_View();
  } else if (mode == "single" || mode == "multi") {
    plot_graph2d(s.nperfiles, s.X_Plot_Min, s.X_Plot_Max, s.Y_Plot_Min, s.Y_Plot_Max);
  } else if (mode == "multi_log") {
    plot_graph2d(s.nperfiles, s.X_Plot_Min, s.X_Plot_Max, s.Y_Plot_Min, s.Y_Plot_Max, "log");
  } else if (mode == "graph2dcontour" || mode == "graph2dcontour_log") {
    if (Series_Graphs().draw_contour)
      Series_Graphs().draw_contour(s.X_Plot_Min, s.X_Plot_Max, s.Series_First, s.Series_Last);
  } else if (mode == "calculation") {
    plot_graph2d(s.nperfiles, s.X_Plot_Min, s.X_Plot_Max, s.Y_Plot_Min, s.Y_Plot_Max);
    // Comes after the graph, which would otherwise be painted over the overlay.
    Calculation_Overlay();
  } else if (mode == "graph3d") {
    if (Series_Graphs().draw_3d)
      Series_Graphs().draw_3d(s.nperfiles, s.X_Data_Min, s.X_Data_Max, s.Y_Data_Min, s.Y_Data_Max, s.View_Rotation,
                              s.View_Elevation);
  } else if (mode == "graph3dsurf") {
    if (Series_Graphs().draw_surface) Series_Graphs().draw_surface(s.View_Rotation, s.View_Elevation);
  }
}

// Draws a vertical line from the lower plot limit y1 up to the height of each listed peak.
// Peak_List is used from index 1, and the count is clamped to Max_List_Points so that the loop
// stays within the list limit.
void Draw_Peak_Sticks(float x1, float x2, float y1, float y2) {
  const Plotter_State& s = State();
  const int n = std::clamp(s.N_Peaks, 0, Max_List_Points);
  if (n < 1) return;
  Plot_Frame(x1, x2, y1, y2);
  kit::IGrColourN(RGB(0, 0, 0));
  kit::Line_Style(0, 2.0f);
  for (int i = 1; i <= n; ++i) {
    const Peak_Entry& p = s.Peak_List[i];
    kit::Join_Points(p.x, y1, p.x, p.y);
  }
  // The line style outlasts this function, so the heavier 2.0 goes back to 1.0 before the return.
  kit::Line_Style(0, 1.0f);
  Back_To_Window();
}

void Draw_Hkl_Gen_Sticks(float x1, float x2, float y1, float y2) {
  const Plotter_State& s = State();
  // The smaller of the stored count and the vector's size is used, so a count that is too high
  // cannot read past the end: a count of 10 with 4 reflections draws 4 sticks. Unlike the peak
  // list, this one starts at index 0.
  const int n = std::min<int>(s.HKLGen_N, static_cast<int>(s.HKLGen_Refl.size()));
  if (n < 1) return;
  Plot_Frame(x1, x2, y1, y2);
  kit::IGrColourN(RGB(0, 128, 0));
  kit::Line_Style(0, 1.0f);
  for (int i = 0; i < n; ++i) {
    const HKL_Gen_Reflection& r = s.HKLGen_Refl[i];
    kit::Join_Points(r.x, y1, r.x, r.height);
  }
  Back_To_Window();
}

void Draw_Background_Points(float x1, float x2, float y1, float y2) {
  const Plotter_State& s = State();
  const int n = std::clamp(s.N_Background_Points, 0, Max_List_Points);
  // A line needs two points, so a single background point shows nothing at all, not even its
  // marker.
  if (n < 2) return;
  // The marker radius is 0.5% of the plotted x span, so markers keep their size relative to the
  // frame when zooming: a range of 10 to 110 gives 0.5.
  const float r = 0.005f * (x2 - x1);
  Plot_Frame(x1, x2, y1, y2);
  kit::IGrColourN(RGB(0, 0, 255));
  kit::Line_Style(0, 2.0f);
  // Starts at 2 because each step joins a point to the one before it; 5 points give 4 segments.
  // The points are joined in list order, without sorting by x.
  for (int i = 2; i <= n; ++i) {
    const Point_Entry& a = s.Bkg_Point_List[i];
    const Point_Entry& b = s.Bkg_Point_List[i - 1];
    kit::Join_Points(a.x, a.y, b.x, b.y);
  }
  // Drawn after the segments so that the markers lie on top of the line ends.
  for (int i = 1; i <= n; ++i) Draw_Background_Marker(s.Bkg_Point_List[i].x, s.Bkg_Point_List[i].y, r);
  kit::Line_Style(0, 1.0f);
  Back_To_Window();
}

// Two filled ellipses, the larger one first, so that an olive ring of 0.2 r stays visible around
// the blue centre. The coordinates are in the units in force, hence a caller must have called
// Plot_Frame before to pass data values.
void Draw_Background_Marker(float x, float y, float r) {
  kit::IGrColourN(RGB(128, 128, 0));
  kit::Fill_Style(1);
  kit::IGrEllipse(x, y, 1.2f * r, 0.75f);
  kit::IGrColourN(RGB(0, 0, 200));
  kit::Fill_Style(1);
  kit::IGrEllipse(x, y, r, 0.75f);
  // Filling is switched off again, since the setting would carry over to the caller's next shapes.
  kit::Fill_Style(0);
}

void Draw_Fitting_Markers(float x1, float x2, float y1, float y2) {
  const Plotter_State& s = State();
  const float r = 0.003f * (x2 - x1);
  Plot_Frame(x1, x2, y1, y2);
  const Point_Entry& lo = s.Fit_Range_Low;
  const Point_Entry& hi = s.Fit_Range_High;
  const float dx = hi.x - lo.x;
  // The baseline through the two range ends is y = a x + b. With ends (10, 100) and (20, 120), a
  // is 2 and b is 80, so a peak at 15 has its foot at 110. Ends with equal x would divide by zero;
  // the slope is then 0 and the baseline is level at lo.y.
  const float a = dx != 0.0f ? (hi.y - lo.y) / dx : 0.0f;
  const float b = lo.y - a * lo.x;
  // The marks build up in the order of picking: the low end alone gives one marker, and the
  // points, baseline and peaks wait until the high end is set too. A high end without a low one
  // draws nothing.
  if (s.Fit_Range_Low_Set) {
    Marker_Pair(lo.x, lo.y, r);
    if (s.Fit_Range_High_Set) {
      kit::Line_Style(0, 1.0f);
      const int n = std::clamp(s.N_Background_Points, 0, Max_List_Points);
      for (int i = 1; i <= n; ++i) Marker_Pair(s.Bkg_Point_List[i].x, s.Bkg_Point_List[i].y, r);
      kit::IGrColourN(RGB(0, 0, 200));
      for (int i = 2; i <= n; ++i) {
        const Point_Entry& p = s.Bkg_Point_List[i - 1];
        const Point_Entry& q = s.Bkg_Point_List[i];
        kit::Join_Points(p.x, p.y, q.x, q.y);
      }
      // Fit_Peaks is used from index 1, bounded by both the list limit and the vector's size. The
      // first undefined entry ends the loop, so defined peaks must be stored without gaps.
      for (int k = 1; k <= Max_List_Points && k < static_cast<int>(s.Fit_Peaks.size()); ++k) {
        const Fit_Peak& peak = s.Fit_Peaks[k];
        if (!peak.defined) break;
        Marker_Pair(peak.position, peak.height, r);
        // Marker_Pair has just changed the colour, so it is set again before the height line.
        kit::IGrColourN(RGB(0, 0, 255));
        kit::Line_Style(0, 1.0f);
        kit::Join_Points(peak.position, peak.height, peak.position, a * peak.position + b);
        if (peak.half_defined) {
          // The half-height point is given on one side only and is reflected about the peak:
          // position 15 with half_x 14 gives 16. The line between the two is the full width at
          // that height.
          const float mirror = 2.0f * peak.position - peak.half_x;
          Marker_Pair(peak.half_x, peak.half_y, r);
          Marker_Pair(mirror, peak.half_y, r);
          kit::IGrColourN(RGB(0, 0, 255));
          kit::Join_Points(peak.half_x, peak.half_y, mirror, peak.half_y);
        }
      }
    }
  }
  Back_To_Window();
}

void Draw_Found_PRF_Refl(int n, const int* idx) {
  const Plotter_State& s = State();
  // The active profile number runs from 1 to Max_Profiles; outside that range there is no table
  // entry to read, and nothing is drawn.
  if (n < 1 || s.ProfilePRFactive < 1 || s.ProfilePRFactive > Max_Profiles) return;
  const Profile_PRF_Type& prf = s.Prf_Profiles[s.ProfilePRFactive];
  if (!prf.refl_phase || !prf.refl_pos) return;
  kit::Window_Select(0);
  kit::IGrColourN(RGB(255, 0, 0));
  kit::Line_Style(0, 3.0f);
  Plot_Frame(s.X_Plot_Min, s.X_Plot_Max, s.Y_Plot_Min, s.Y_Plot_Max);
  for (int k = 0; k < n; ++k) {
    const int r = idx[k];
    // Reflection numbers start at 1 and must lie within the shorter of the two arrays: with sizes
    // 12 and 10, number 11 is skipped and the rest are still drawn.
    if (r < 1 || r > static_cast<int>(std::min(prf.refl_phase->size(), prf.refl_pos->size()))) continue;
    const int p = (*prf.refl_phase)[r - 1];
    if (p < 1 || p > Max_Tick_Rows) continue;
    const float x = (*prf.refl_pos)[r - 1];
    // The phase number selects the tick row, and the line runs between that row's limits, shifted
    // by Tick_Offset, so that the highlight covers the reflection's own tick.
    kit::Join_Points(x, s.Tick_Offset + s.Tick_Row_High[p], x, s.Tick_Offset + s.Tick_Row_Low[p]);
  }
  Back_To_Window();
  kit::Line_Style(0, 1.0f);
}

void Draw_Found_HKLGen_Refl(int n, const int* idx) {
  const Plotter_State& s = State();
  if (n < 1) return;
  kit::Window_Select(0);
  kit::IGrColourN(RGB(255, 0, 255));
  kit::Line_Style(0, 3.0f);
  Plot_Frame(s.X_Plot_Min, s.X_Plot_Max, s.Y_Plot_Min, s.Y_Plot_Max);
  for (int k = 0; k < n; ++k) {
    const int r = idx[k];
    // Number 1 means HKLGen_Refl[0]. The check is against the vector's size, so numbers left from
    // a longer list are skipped.
    if (r < 1 || r > static_cast<int>(s.HKLGen_Refl.size())) continue;
    const HKL_Gen_Reflection& h = s.HKLGen_Refl[r - 1];
    kit::Join_Points(h.x, s.Y_Plot_Min, h.x, h.height);
  }
  Back_To_Window();
  kit::Line_Style(0, 1.0f);
}

void Label_Box_Corners(float x, float y, int n, int w, float& x1, float& y1, float& x2, float& y2) {
  const Plotter_State& s = State();
  const float wx = s.Win_Xmax - s.Win_Xmin, wy = s.Win_Ymax - s.Win_Ymin;
  const float fx = (s.X_Plot_Max != s.X_Plot_Min) ? (x - s.X_Plot_Min) / (s.X_Plot_Max - s.X_Plot_Min) : 0.0f;
  const float fy = (s.Y_Plot_Max != s.Y_Plot_Min) ? (y - s.Y_Plot_Min) / (s.Y_Plot_Max - s.Y_Plot_Min) : 0.0f;
  // Turns the data position into a fraction of the plot frame, then into window units. With a
  // window of 0 to 1000, a frame from 0.1 to 0.9 and a plot from 0 to 100, x = 50 gives 500. An
  // empty plot range gives fraction 0, the frame's left or bottom edge.
  x1 = s.Win_Xmin + (s.Plot_Frame_Left + fx * (s.Plot_Frame_Right - s.Plot_Frame_Left)) * wx;
  y1 = s.Win_Ymin + (s.Plot_Frame_Bottom + fy * (s.Plot_Frame_Top - s.Plot_Frame_Bottom)) * wy;
  // The box takes 10 window units per character and 20 per line. From x1 = 500, w = 30 ends at 800
  // and fits in 1000; w = 60 would end at 1100, so both corners move by 500 to 0 and 600, and the
  // width is kept.
  x2 = x1 + 10.0f * static_cast<float>(w);
  y2 = y1 + 20.0f * static_cast<float>(n);
  if (x2 > s.Win_Xmax) {
    x1 -= 0.5f * wx;
    x2 -= 0.5f * wx;
  }
  if (y2 > s.Win_Ymax) {
    y1 -= 0.5f * wy;
    y2 -= 0.5f * wy;
  }
}

void Draw_Refl_Label_Box(float x, float y, int n, int w, const std::vector<std::string>& lines) {
  const Plotter_State& s = State();
  if (n < 1) return;
  float X = 0, Y = 0, X2 = 0, Y2 = 0;
  Label_Box_Corners(x, y, n, w, X, Y, X2, Y2);
  Back_To_Window();
  kit::IGrColourN(RGB(220, 220, 220));
  kit::Fill_Style(1);
  kit::IGrRectangle(X, Y, X2, Y2);
  kit::Fill_Style(0);
  // Black lower and right edges with white left and upper ones make the box look raised.
  kit::IGrColourN(RGB(0, 0, 0));
  kit::Join_Points(X, Y, X2, Y);
  kit::Join_Points(X2, Y, X2, Y2);
  kit::IGrColourN(RGB(255, 255, 255));
  kit::Join_Points(X, Y, X, Y2);
  kit::Join_Points(X, Y2, X2, Y2);
  const float wx = s.Win_Xmax - s.Win_Xmin, wy = s.Win_Ymax - s.Win_Ymin;
  kit::IGrArea(X / wx, Y / wy, X2 / wx, Y2 / wy);
  // One unit is now one character wide and one line high, so line i is drawn at height i - 0.5:
  // three lines sit at 0.5, 1.5 and 2.5. If lines has fewer than n entries, the remaining rows
  // stay blank.
  kit::IGrUnits(0.0, 0.0, w, n);
  kit::IGrColour("Black");
  kit::Text_Justify('L');
  kit::WGrTextFont(101, -1, 0.007f, 0.015f);
  for (int i = 1; i <= n && i <= static_cast<int>(lines.size()); ++i) kit::Draw_Text(0.5, i - 0.5, lines[i - 1]);
  Back_To_Window();
}

// Repaints from stored bitmaps without computing the graph again. The quick view comes first, so
// that window 0 is the one selected on return. Highlights of found reflections are not drawn again
// here.
void Restore_Plot_Bitmap() {
  Plotter_State& s = State();
  if (s.Quick_View_Open && s.Quick_View_Bitmap != 0) {
    kit::Window_Select(s.Quick_View_Window_Handle);
    kit::WBitmapPut(s.Quick_View_Bitmap, 0, 0, 0);
  }
  kit::Window_Select(0);
  // Every mode shows its bitmap again (the log modes too, whose repaint left the window empty).
  if (s.Plot_Bitmap != 0) kit::WBitmapPut(s.Plot_Bitmap, 0, 0, 0);
  // Putting the bitmap covers the window, so the calculation overlay has to be drawn after it.
  if (s.Plot_Mode == "calculation") Calculation_Overlay();
}

void Draw_Program_Stamp() { Stamp_Text(); }

void Register_Export_Dialog() {
  using kit::Control;
  using kit::Control_Kind;
  kit::Dialog_Resource d;
  d.Id = Graphic_Format_Dialog;
  d.Caption = "Select Graphic Format File";
  // The order of the radio buttons must match the devices array in Export_Plot_Graphic, which is
  // indexed by the position of the chosen button and not by its identifier. Button 1 is the one
  // the export accepts as confirmation.
  d.Controls = {
      Control{Format_PS, Control_Kind::Radio, "PostScript (PS)"},
      Control{Format_SVG, Control_Kind::Radio, "Scalable Vector Graphics (SVG)"},
      Control{Format_Bitmap, Control_Kind::Radio, "BMP, PCX or PNG"},
      Control{Format_DXF, Control_Kind::Radio, "Autocad (DXF)"},
      Control{Format_CGM, Control_Kind::Radio, "Computer Graphics Metafile (CGM)"},
      Control{Format_Metafile, Control_Kind::Radio, "Windows Metafile (XMF, EMF)"},
      Control{1, Control_Kind::Push_Button, "OK"},
      Control{2, Control_Kind::Push_Button, "Cancel"},
  };
  kit::Register_Dialog(d);
}

void Export_Plot_Graphic() {
  const Plotter_State& s = State();
  kit::WDialogLoad(Graphic_Format_Dialog);
  kit::WDialogPutRadioButton(Format_PS);
  // The metafile choice is switched off outside Windows.
  if (s.OS_Code != "WIND") kit::WDialogFieldState(Format_Metafile, 0);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  if (kit::Dialog_Info(kit::Exit_Button) != 1) {
    kit::WDialogUnload(Graphic_Format_Dialog);
    return;
  }
  int chosen = 1;
  kit::WDialogGetRadioButton(Format_PS, chosen);
  static constexpr std::array<int, 6> devices{kit::Device_PostScript, kit::Device_SVG, kit::Device_Bitmap,
                                              kit::Device_DXF,        kit::Device_CGM, kit::Device_Metafile};
  // The position counts from 1, so the third button gives devices[2], the bitmap device. The clamp
  // keeps the index inside the array whatever the dialog returns.
  const int device = devices[std::clamp(chosen, 1, 6) - 1];
  kit::Hardcopy_Select(1, device);
  kit::WDialogUnload(Graphic_Format_Dialog);
  std::string file = "filename";
  kit::WSelectFile("Saving Graphics|*.*|", kit::Save_Dialog, file, "Exporting Graphics");
  if (kit::Dialog_Info(kit::Exit_Button) != 1) return;
  // The options call receives the address of the name and may change it, so the test for a blank
  // name comes after it.
  kit::WHardcopyOptions(1, &file);
  if (Fit_Field(file, 1024).find_first_not_of(' ') == std::string::npos) {
    quellix::messages::Show_Error_Box("Incorrect Filename ");
    return;
  }
  // Opens the hard copy. What is drawn from here until the call with "S" goes into the file, so
  // the redraw and the stamp must stay between the two calls.
  if (!kit::IGrHardcopy(file)) {
    quellix::messages::Show_Error_Box("Unable to write the graphic file " + file);
    return;
  }
  Redraw_Plot();
  Stamp_Text();
  if (!kit::IGrHardcopy("S")) quellix::messages::Show_Error_Box("Unable to write the graphic file " + file);
}

std::string Printed_File_Message(const std::string& file) {
  // Trailing blanks are cut first, since they would otherwise become part of the path. A relative
  // name is completed with the current directory; if that fails, the name is shown as given.
  std::string name = file;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  std::error_code ec;
  const std::filesystem::path where = std::filesystem::absolute(name, ec);
  return "The plot has been printed into the PostScript file " + (ec ? name : where.string());
}

void Print_Plot() {
  Plotter_State& s = State();
  // Set afresh for each print, so a name chosen last time is not offered again.
  s.Hardcopy_File = "filename.ps";
  if (s.OS_Code == "LINU" || s.OS_Code == "MACO") {
    kit::Hardcopy_Select(1, kit::Device_PostScript);
    kit::WHardcopyOptions(1, &s.Hardcopy_File);
    if (s.Hardcopy_File.find_first_not_of(' ') == std::string::npos) {
      quellix::messages::Show_Error_Box("Incorrect Filename");
      return;
    }
  } else if (s.OS_Code == "WIND") {
    kit::Hardcopy_Select(1, kit::Device_Printer);
    kit::WHardcopyOptions(1);
  } else {
    quellix::messages::Show_Error_Box("Error detecting the Operating System");
    return;
  }
  // On Windows the output goes to the printer and a blank stands in for the file name. As in the
  // export, the drawing has to lie between this call and the one with "S".
  kit::IGrHardcopy(s.OS_Code == "WIND" ? std::string(" ") : s.Hardcopy_File);
  Redraw_Plot();
  Stamp_Text();
  if (!kit::IGrHardcopy("S")) {
    quellix::messages::Show_Error_Box("Unable to print into " + s.Hardcopy_File);
    return;
  }
  // Without a printer the page is a file: the user is told where it is.
  if (s.OS_Code != "WIND") quellix::messages::Show_Info_Box(Printed_File_Message(s.Hardcopy_File));
}

void Update_Recent_Files() {
  const Plotter_State& s = State();
  static constexpr std::array<int, 5> items{cmd::Recent_File_1, cmd::Recent_File_2, cmd::Recent_File_3,
                                            cmd::Recent_File_4, cmd::Recent_File_5};
  for (int k = 1; k <= 5; ++k) {
    const std::string& entry = s.Recent_Files[k];
    const int item = items[k - 1];
    const std::string number = std::to_string(k) + ". ";
    // A lone "-" marks an unused slot; its item is shown as empty and disabled. Recent_Files
    // counts from 1 and items from 0, so slot 2 goes to items[1] with the prefix "2. ".
    if (entry == "-") {
      kit::WMenuSetString(item, number + "<Empty>");
      kit::WMenuSetState(item, kit::Item_Enabled, 0);
    } else {
      kit::WMenuSetString(item, number + entry);
      kit::WMenuSetState(item, kit::Item_Enabled, 1);
    }
  }
}

}  // namespace vistrell
