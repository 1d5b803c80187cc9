// The 2-D contour map of a pattern series, its commands and its mouse (read-out, zoom, reset).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "events.h"
#include "command_ids.h"
#include "graph3d.h"
#include "graphics.h"
#include "graphics_units.h"
#include "kit_types.h"
#include "menu_state.h"
#include "messages/message_boxes.h"
#include "mouse_plot.h"
#include "plot_redraw.h"
#include "plot_view.h"
#include "plotter_state.h"
#include "presentation.h"
#include "root_handler.h"
#include "series_grid.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "windows.h"

namespace vistrell {

namespace {

// Families outside 1 to 4 get code 101, so the table is never read outside its used entries.
int Font_Code(int family) { return family >= 1 && family <= 4 ? Plotter_State::Font_Family_Codes[family] : 101; }
int Style_Code(int style) { return style >= 0 && style <= 9 ? Plotter_State::Font_Style_Codes[style] : 0; }
// A placement outside 1 to 4 falls back to 'C'. Callers test for placement 1 themselves, because
// there it means something else than a position.
char Placement(int p) { return p >= 1 && p <= 4 ? Plotter_State::Placement_Letters[p] : 'C'; }

// Sets the current colour and font, so it must run before each text call that is to use them.
// Sizes are in thousandths and the height is twice the width: size 20 gives 0.02 by 0.04.
void Text_Font(int colour, int family, int style, int size) {
  kit::IGrColourN(colour);
  const float w = static_cast<float>(size) / 1000.0f;
  kit::WGrTextFont(Font_Code(family), Style_Code(style), w, 2.0f * w);
}

// An empty vector gives the largest float here and the lowest in Max_Of, so a caller has to check
// for an empty grid before using the result as a coordinate.
float Min_Of(const std::vector<float>& v) { return v.empty() ? 3.4028235e38f : *std::min_element(v.begin(), v.end()); }
float Max_Of(const std::vector<float>& v) { return v.empty() ? -3.4028235e38f : *std::max_element(v.begin(), v.end()); }

// Ends the whole program with exit code 1; nothing after a call to it runs.
[[noreturn]] void Fault(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
  std::exit(1);
}

// Goes by the plot mode and not by Log_Scale; the title, the reset and the zoom all choose their
// log variant through this test.
bool Log_Mode() { return State().Plot_Mode == "graph2dcontour_log"; }

// Runs both menu commands. The axes are prepared first, and a failure there returns before the
// menu state is changed or anything is drawn, so the previous picture stays.
void Contour_Command(bool log) {
  Plotter_State& s = State();
  int status = 0;
  if (log)
    Set_Graph_Axes_Labels(s.X_Plot_Min, s.X_Plot_Max, s.Series_First, s.Series_Last, status, s.Message_Text, "log");
  else Set_Graph_Axes_Labels(s.X_Plot_Min, s.X_Plot_Max, s.Series_First, s.Series_Last, status, s.Message_Text);
  s.Log_Scale = log;
  if (status != 0) {
    quellix::messages::Show_Error_Box("ERROR: " + s.Message_Text);
    return;
  }
  if (log) Set_Menu_State_Contour_Log();
  else Set_Menu_State_Contour();
  Draw_Graph_2D_Contour(s.X_Plot_Min, s.X_Plot_Max, s.Series_First, s.Series_Last);
}

// Draws only the outline between the stored start corner and the given point, in window units. The
// caller sets the plot mode before and restores it after.
void Band(const Contour_Zoom_Record& c, float gx, float gy) {
  kit::IGrColour("Yellow");
  kit::Fill_Style(0);
  kit::IGrRectangle(c.start_gx, c.start_gy, gx, gy);
}

// The grid over the full data range and every pattern; the current range on an error.
void Contour_Reset() {
  Plotter_State& s = State();
  int status = 0;
  if (Log_Mode()) Set_Graph_Axes_Labels(s.X_Data_Min, s.X_Data_Max, 1, s.nperfiles, status, s.Message_Text, "log");
  else Set_Graph_Axes_Labels(s.X_Data_Min, s.X_Data_Max, 1, s.nperfiles, status, s.Message_Text);
  // The full ranges are stored only once the grid has been made for them; after an error the plot
  // range and series limits keep their values.
  if (status == 0) {
    s.X_Plot_Min = s.X_Data_Min, s.X_Plot_Max = s.X_Data_Max;
    s.Series_First = 1, s.Series_Last = s.nperfiles;
  } else {
    quellix::messages::Show_Error_Box("ERROR: " + s.Message_Text);
  }
  Draw_Graph_2D_Contour(s.X_Plot_Min, s.X_Plot_Max, 1, s.nperfiles);
}

}  // namespace

// Draws into a fresh bitmap and then puts it on the main window. The four arguments are only
// recorded for the mouse code: the axes are scaled from Grid_X, Grid_Y and Grid_Z, so the grid
// must already have been made for the same range.
void Draw_Graph_2D_Contour(float xlo, float xhi, int first, int last) {
  Plotter_State& s = State();
  s.X_Units_Min = xlo, s.X_Units_Max = xhi, s.Series_First_Drawn = first, s.Series_Last_Drawn = last;
  kit::Window_Select(0);
  if (s.Plot_Bitmap != 0) kit::WBitmapDestroy(s.Plot_Bitmap);
  // A window without width or height still gets a bitmap of at least one by one.
  kit::WBitmapCreate(s.Plot_Bitmap, std::max(kit::Window_Info(1), 1), std::max(kit::Window_Info(2), 1));
  kit::IGrSelect(2, s.Plot_Bitmap);
  kit::Colour_Mode(24);
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::IGrUnits(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
  kit::Pg_Area(s.Plot_Frame_Left, s.Plot_Frame_Bottom, s.Plot_Frame_Right, s.Plot_Frame_Top);
  kit::Pg_Clipping("P");
  kit::Palette_Colour(0, s.Contour_Background);
  kit::Clear_Area();
  kit::IGrColourN(s.Contour_Foreground);
  kit::Fill_Style(1);
  // The frame sides are fractions of the window: a side of 0.1 with an upper limit of 800 is drawn
  // at 80.
  kit::IGrRectangle(s.Plot_Frame_Left * s.Win_Xmax, s.Plot_Frame_Bottom * s.Win_Ymax, s.Plot_Frame_Right * s.Win_Xmax,
                    s.Plot_Frame_Top * s.Win_Ymax);
  const int nx = static_cast<int>(s.Grid_X.size()), ny = static_cast<int>(s.Grid_Y.size());
  const float zmin = Min_Of(s.Grid_Z), zmax = Max_Of(s.Grid_Z);
  // With a single column or row the smallest and largest value would coincide, leaving an axis
  // without extent, so units are set only from two up.
  if (nx > 1 && ny > 1) {
    kit::IPgUnits(Min_Of(s.Grid_X), Min_Of(s.Grid_Y), Max_Of(s.Grid_X), Max_Of(s.Grid_Y));
    kit::IPgUnitsZ(zmin, zmax);
  }
  // The grid must hold a value for every node: 200 columns by 5 rows need 1000. Otherwise the type
  // becomes 0, no case draws, and only frame, titles and scales appear.
  const bool grid = nx > 1 && ny > 1 && static_cast<int>(s.Grid_Z.size()) >= nx * ny;
  switch (grid ? s.Contour_Type : 0) {
    case 1:
    case 2:
      kit::Pg_New_Plot(8, 10, nx * ny, s.Contour_Type == 1 ? 16 : 2064);
      // The first two styles carry the colours for the lowest and highest intensity; the other
      // eight are set to zero.
      kit::Pg_Style(1, 0, 0, 0, s.Contour_MinZ_Colour, 0);
      kit::Pg_Style(2, 0, 0, 0, s.Contour_MaxZ_Colour, 0);
      for (int k = 3; k <= 10; ++k) kit::Pg_Style(k, 0, 0, 0, 0, 0);
      kit::Pg_Contour_Lines(s.Grid_Z, nx, ny);
      break;
    case 3:
    case 4:
      kit::Pg_New_Plot(8, 2, nx * ny, s.Contour_Type == 3 ? 16 : 2064);
      kit::Pg_Style(1, 0, 0, 0, s.Contour_MinZ_Colour, 0);
      kit::Pg_Style(2, 0, 0, 0, s.Contour_MaxZ_Colour, 0);
      kit::Pg_Filled_Contours(s.Grid_Z, nx, ny);
      break;
    case 5: {
      // Must come before the level count is read, because the count sizes the plot, the style loop
      // and the key alike.
      Clamp_Contour_Settings();
      const int levels = s.Contour_Levels;
      kit::Pg_New_Plot(8, levels, nx * ny, 8);
      for (int t = 1; t <= levels; ++t) kit::Pg_Style(t, 0, 4, 0, s.Contour_Level_Colours[t], 0);
      kit::Pg_Granularity(s.Contour_Granularity);
      kit::IPgConFill2(s.Grid_Z, nx, ny, Custom_Contour_Levels(zmin, zmax, levels));
      kit::IGrColourN(s.Graph_Y_Axis_Colour);
      const float size = static_cast<float>(s.Graph_Y_Axis_Size) / 1000.0f;
      // The colour key is lettered at 0.8 of the Y axis size: 20 gives 0.016 by 0.032.
      kit::WGrTextFont(Font_Code(s.Graph_Y_Axis_Font), Style_Code(s.Graph_Y_Axis_Style), 0.8f * size, 1.6f * size);
      kit::Pg_Key_Area(1, 1, 0, 0);
      kit::Pg_Colour_Key(Contour_Key_Labels(levels), levels, 8, "U");
      break;
    }
    default: break;
  }
  Text_Font(s.Graph_Title_Colour, s.Graph_Title_Font, s.Graph_Title_Style, s.Graph_Title_Size);
  // Placement 1 means no title at all. For the X title below, the same value is passed on as 'N'.
  if (s.Graph_Title_Placement != 1)
    kit::Pg_Title(Log_Mode() ? std::string(quellix::strings::Trim_Blanks(s.Contour_Title)) + " (Log-Scale)"
                             : Fit_Field(s.Contour_Title, 120),
                  Placement(s.Graph_Title_Placement));
  kit::Line_Style(0, 1.0f);
  Text_Font(s.Graph_X_Title_Colour, s.Graph_X_Title_Font, s.Graph_X_Title_Style, s.Graph_X_Title_Size);
  kit::Pg_X_Label(std::string(quellix::strings::Trim_Blanks(s.X_Title)),
                  std::string(1, s.Graph_X_Title_Placement == 1 ? 'N' : Placement(s.Graph_X_Title_Placement)));
  Text_Font(s.Graph_Y_Title_Colour, s.Graph_Y_Title_Font, s.Graph_Y_Title_Style, s.Graph_Y_Title_Size);
  // Keeps the index within entries 1 to 10 of the option table.
  const int option = std::clamp(s.Graph_Y_Title_Option, 1, 10);
  kit::Pg_Y_Label(s.Grid_Y_Title.find("Patt") != std::string::npos ? "Pattern" : "Temperature",
                  Plotter_State::Y_Title_Options[option]);
  kit::Pg_Axis_Angle(1, 0.0f, 0.0f);
  Text_Font(s.Graph_X_Axis_Colour, s.Graph_X_Axis_Font, s.Graph_X_Axis_Style, s.Graph_X_Axis_Size);
  // The X axis is laid at the lowest grid row, and the Y axis further down at the lowest column.
  // The guards keep an empty grid from placing an axis at the largest float.
  if (ny > 0) kit::Pg_Axis_Position(1, Min_Of(s.Grid_Y));
  kit::Pg_X_Scale("TN");
  kit::Pg_Axis_Angle(2, 0.0f, 0.0f);
  Text_Font(s.Graph_Y_Axis_Colour, s.Graph_Y_Axis_Font, s.Graph_Y_Axis_Style, s.Graph_Y_Axis_Size);
  if (nx > 0) kit::Pg_Axis_Position(2, Min_Of(s.Grid_X));
  kit::Pg_Y_Scale("TN");
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::IGrUnits(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
  kit::Line_Style(0, 2.0f);
  kit::IGrColourN(RGB(0, 0, 0));
  kit::Pg_Border();
  kit::Line_Style(0, 1.0f);
  // Drawing has gone to the bitmap until now; the window is selected again so that the finished
  // picture can be put on it.
  kit::Window_Select(0);
  kit::WBitmapPut(s.Plot_Bitmap, 0, 0, 0);
}

// Handles one mouse event per call. Button 1 down starts a zoom band, moves drag it, and button 1
// up turns it into new ranges and redraws; Contour_Zoom_State carries the drag between calls.
// Button 3 resets.
void MouseMovement_graph2dcontour() {
  Plotter_State& s = State();
  float gx = 0, gy = 0, x = 0, y = 0;
  Pointer_Position(gx, gy, x, y);
  // The contour's units: x the drawn range, y the patterns' axis of the grid.
  const float ylo = s.Grid_Y.empty() ? 1.0f : Min_Of(s.Grid_Y), yhi = s.Grid_Y.empty() ? 1.0f : Max_Of(s.Grid_Y);
  // Turns window units into plot values by way of the fraction across the frame. With a frame from
  // 0.1 to 0.9 and a grid from 10 to 50, the fraction 0.5 gives 30. A point outside the frame
  // gives a value beyond the grid: 0.05 gives 7.5.
  auto to_plot = [&](float wx, float wy, float& px, float& py) {
    const float fx = (wx - s.Win_Xmin) / (s.Win_Xmax - s.Win_Xmin), fy = (wy - s.Win_Ymin) / (s.Win_Ymax - s.Win_Ymin);
    const float xlo = s.Grid_X.empty() ? s.X_Units_Min : Min_Of(s.Grid_X),
                xhi = s.Grid_X.empty() ? s.X_Units_Max : Max_Of(s.Grid_X);
    px = xlo + (fx - s.Plot_Frame_Left) / (s.Plot_Frame_Right - s.Plot_Frame_Left) * (xhi - xlo);
    py = ylo + (fy - s.Plot_Frame_Bottom) / (s.Plot_Frame_Top - s.Plot_Frame_Bottom) * (yhi - ylo);
  };
  // Replaces the x and y from Pointer_Position with values on the contour's own axes.
  to_plot(gx, gy, x, y);
  Contour_Zoom_Record& c = s.Contour_Zoom_State;
  const int type = s.Event_Type, button = s.Event_Message.Command_Value;
  if (type == kit::Mouse_Move) {
    if (s.X_Units_Min <= x && x <= s.X_Units_Max && 1.0f <= y && y <= static_cast<float>(s.nperfiles)) {
      kit::Status_Bar_Text(
          3, " X= " + std::string(quellix::strings::Trim_Blanks(quellix::system::Write_Format("(F12.4)", x))));
      // Adding a half before the cut rounds to the nearest pattern: 2.6 reads as 3.
      kit::Status_Bar_Text(4, " Pattern: " + std::string(quellix::strings::Trim_Blanks(
                                                 quellix::system::Write_Format("(I3)", static_cast<int>(y + 0.5f)))));
    } else {
      kit::Status_Bar_Text(3, " ");
      kit::Status_Bar_Text(4, " ");
    }
    // Stands outside the range test, so the band keeps following the pointer beyond the plotted
    // range.
    if (c.band_state == 1) {
      kit::Plot_Mode(3);
      // The old outline is drawn once more in the same mode to take it off, then the new one is
      // drawn. This works only while end_gx and end_gy hold exactly what was drawn last.
      Band(c, c.end_gx, c.end_gy);
      Band(c, gx, gy);
      kit::Plot_Mode(0);
      c.end_gx = gx, c.end_gy = gy;
    }
  } else if (type == kit::Mouse_Button_Down && button == 1) {
    // Release events are enabled just for the drag and disabled again when it ends.
    kit::Event_Enable(kit::Mouse_Button_Up, true);
    c.band_state = 1;
    // Start and end coincide, matching the outline drawn just below, so the first move has the
    // right one to take off.
    c.start_gx = c.end_gx = gx, c.start_gy = c.end_gy = gy;
    kit::Plot_Mode(3);
    Band(c, gx, gy);
    kit::Plot_Mode(0);
  } else if (type == kit::Mouse_Button_Down && button == 3) {
    // Any other plot mode here ends the program.
    if (s.Plot_Mode != "graph2dcontour" && s.Plot_Mode != "graph2dcontour_log")
      Fault("Fault : /vstrl_graphics/MouseMovement_graph2dcontour/013");
    Contour_Reset();
  } else if (type == kit::Mouse_Button_Up && button == 1 && c.band_state == 1) {
    c.band_state = 0;
    kit::Event_Enable(kit::Mouse_Button_Up, false);
    kit::Plot_Mode(3);
    Band(c, c.end_gx, c.end_gy);
    kit::Plot_Mode(0);
    float x0 = 0, y0 = 0;
    // The start corner was kept in window units and is converted now, with the same grid as the
    // release point.
    to_plot(c.start_gx, c.start_gy, x0, y0);
    const float x1 = x, y1 = y;
    // Sorting the two ends lets the band be dragged in either direction.
    s.X_Plot_Min = std::min(x0, x1), s.X_Plot_Max = std::max(x0, x1);
    int first = 1, last = s.nperfiles;
    if (s.Grid_Y_Title.find("Patt") != std::string::npos) {
      // Both ends are rounded to pattern numbers: a band from 4.4 down to 2.6 selects patterns 3
      // to 4.
      first = static_cast<int>(std::min(y0, y1) + 0.5f);
      last = static_cast<int>(std::max(y0, y1) + 0.5f);
    } else {
      // The temperatures of the loaded patterns, in their order.
      std::vector<float> t;
      for (int k = 1; k <= s.nperfiles; ++k) t.push_back(s.PAT[k].t_sample);
      auto locate = [&](float v) { return Locate_Point(t.data(), static_cast<int>(t.size()), v); };
      first = std::max(1, locate(std::min(y0, y1)));
      last = locate(std::max(y0, y1));
      // When no index of 1 or more is found for the upper end, the selection runs to the last
      // pattern.
      if (last < 1) last = s.nperfiles;
    }
    // Puts back the ranges recorded by the last drawing, since the plot range has already been
    // overwritten above.
    auto drawn = [&] {
      s.X_Plot_Min = s.X_Units_Min, s.X_Plot_Max = s.X_Units_Max;
      s.Series_First = s.Series_First_Drawn, s.Series_Last = s.Series_Last_Drawn;
    };
    // A band no wider than 0.02 in x counts as a plain click, whatever its height: the ranges are
    // restored and the same picture is drawn again.
    if (std::fabs(x0 - x1) > 0.02f) {
      // A zoom can only narrow the drawn range: a band from 5 to 30 on a picture from 10 to 50
      // gives 10 to 30.
      s.X_Plot_Min = std::max(s.X_Units_Min, s.X_Plot_Min);
      s.X_Plot_Max = std::min(s.X_Units_Max, s.X_Plot_Max);
      s.Series_First = std::max(first, 1);
      s.Series_Last = std::min(s.nperfiles, last);
      int status = 0;
      if (Log_Mode())
        Set_Graph_Axes_Labels(s.X_Plot_Min, s.X_Plot_Max, s.Series_First, s.Series_Last, status, s.Message_Text, "log");
      else Set_Graph_Axes_Labels(s.X_Plot_Min, s.X_Plot_Max, s.Series_First, s.Series_Last, status, s.Message_Text);
      if (status != 0) {
        quellix::messages::Show_Error_Box("ERROR: " + s.Message_Text);
        drawn();
      }
    } else {
      drawn();
    }
    Draw_Graph_2D_Contour(s.X_Plot_Min, s.X_Plot_Max, s.Series_First, s.Series_Last);
  }
}

// Hooks the drawing into the series redraw and the mouse handler into the root operations; the two
// commands differ only in the log flag.
void Install_Graph_Contour() {
  Series_Graphs().draw_contour = Draw_Graph_2D_Contour;
  Root_Ops().mouse_contour = MouseMovement_graph2dcontour;
  Register_Root_Command(cmd::Graph_2D_Contour, [] { Contour_Command(false); });
  Register_Root_Command(cmd::Graph_2D_Contour_Log, [] { Contour_Command(true); });
}

}  // namespace vistrell
