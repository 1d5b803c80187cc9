/*
 * Runs the plotter's 2-D detector mode: it opens a window split into a panel and a drawing pane
 * and handles events in its own loop until that window is closed. Menu, panel and mouse handlers
 * first change the shared Detector_State and then call the drawing functions, which rebuild the
 * plane or curve from it. Draw_2D_Image stores its limits in zone 1, from which repaints and mouse
 * positions are later worked out. The 3-D surface runs a second event loop inside the first. The
 * main window's plot area and units are saved on entry and put back on leaving.
 */
#include "detector2d_window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "choosers.h"
#include "command_ids.h"
#include "detector_panel.h"
#include "detector_state.h"
#include "detector_volume.h"
#include "dialogs.h"
#include "events.h"
#include "graphics.h"
#include "graphics_units.h"
#include "instrument/instrument_file.h"
#include "instrument/numor_paths.h"
#include "math/trigonometry.h"
#include "menus.h"
#include "../../kit/model3d.h"  // the kit's 3-D model (the core has a model3d.h of its own)
#include "opengl.h"
#include "messages/message_boxes.h"
#include "plot_redraw.h"
#include "plot_view.h"
#include "plotter_state.h"
#include "preferences_dialog.h"
#include "presentation.h"
#include "resources.h"
#include "root_handler.h"
#include "series_grid.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "windows.h"
#include "child_command_ids.h"

namespace vistrell {

namespace {

namespace d2 = detector2d;
namespace qi = quellix::instrument;
namespace qm = quellix::messages;
using quellix::system::Write_Format;

// The 18 numor and frame fields, in the order they are switched.
constexpr int Numor_Fields[18] = {2023, 2017, 2019, 2021, 1585, 2022, 2016, 2018, 2020,
                                  2024, 1586, 1587, 1588, 1641, 1589, 1596, 1591, 1590};

// The call names no dialog, so it depends on the one selected last; the callers here select the
// panel before using it.
void Field(int id, int state) { kit::WDialogFieldState(id, state); }

// Mouse band state of the drawing pane.
struct Band_State {
  int active = 0;
  int press_x = 0, press_y = 0, last_x = 0, last_y = 0;
  // The fixed corner of the band in graphics units. The moving corner is kept in the plotter state
  // as Rubber_Last_GX and Rubber_Last_GY.
  float press_gx = 0, press_gy = 0;
};
Band_State& Band() {
  static Band_State b;
  return b;
}

// Saved plot area and graphics units of the main window.
struct Saved_Units {
  // Order in both arrays: left, bottom, right, top. Run_2D_Detector_Mode fills them and
  // Apply_Leave_State reads them back with the same indices.
  float area[4]{}, units[4]{};
};
Saved_Units& Saved() {
  static Saved_Units s;
  return s;
}

// Builds the panel, the progress dialog, the UB-matrix dialog and the toolbar. The numeric ids are
// the ones that Numor_Panel_Field_Changed, Numor_Panel_Command and Numor_Fields use, so an id
// changed here has to change there as well.
void Register_Detector_Resources() {
  using K = kit::Control_Kind;
  auto make = [](int id, K kind, const char* caption, bool new_group = false) {
    kit::Control c;
    c.Id = id;
    c.Kind = kind;
    c.Caption = caption;
    c.New_Group = new_group;
    return c;
  };
  std::vector<kit::Control> c;
  kit::Control instruments = make(1577, K::Option_List, "Instrument:");
  // The position in the list, 1 to 8, is what the field handler passes to Select_Instrument, so
  // the list has to keep the order of the table.
  for (int e = 1; e <= 8; ++e) instruments.Entries.push_back(d2::Instrument_Entries[e].list_text);
  c.push_back(instruments);
  c.push_back(make(1656, K::Check_Box, "Load instrument settings"));
  c.push_back(make(1657, K::String, ""));
  c.push_back(make(1658, K::Push_Button, "..."));
  c.push_back(make(1619, K::Group_Box, "Searching by Numor (KVR)"));
  kit::Control numor = make(1620, K::Integer, "Numor:");
  numor.Min = 0, numor.Max = 2147483647;
  c.push_back(numor);
  c.push_back(make(1626, K::Option_List, "Year:"));
  kit::Control cycle = make(1627, K::Option_List, "Cycle:");
  // "---" is entry 8, the choice set when the mode starts and again after a search that found
  // nothing.
  cycle.Entries = {"1", "2", "3", "4", "5", "6", "7", "---"};
  c.push_back(cycle);
  c.push_back(make(1628, K::Push_Button, "Search"));
  c.push_back(make(1576, K::Group_Box, "Data Directory"));
  c.push_back(make(1579, K::String, ""));
  c.push_back(make(1578, K::Push_Button, "..."));
  for (auto [id, caption] : {std::pair{1580, "Numor initial:"}, std::pair{1581, "Numor final:"}}) {
    kit::Control f = make(id, K::Integer, caption);
    f.Min = 0, f.Max = 2147483647;
    c.push_back(f);
  }
  for (auto [id, caption] : {std::pair{1582, "Read Numors from:"}, std::pair{1583, "to:"}}) {
    kit::Control f = make(id, K::Integer_Spinner, caption);
    f.Min = 0, f.Max = 2147483647;
    c.push_back(f);
  }
  c.push_back(make(1584, K::Push_Button, "Read"));
  c.push_back(make(1592, K::Colour_Box, ""));
  kit::Control shown = make(1585, K::Integer, "Display Numor");
  shown.Min = 0, shown.Max = 2147483647;
  c.push_back(shown);
  for (auto [id, caption] : {std::pair{2023, "|<"}, std::pair{2017, "<"}, std::pair{2019, ">"}, std::pair{2021, ">|"}})
    c.push_back(make(id, K::Push_Button, caption));
  kit::Control frame = make(1586, K::Integer, "Display Frames");
  frame.Min = 1, frame.Max = 1000000;
  c.push_back(frame);
  for (auto [id, caption] :
       {std::pair{2022, "<<"}, std::pair{2016, "<"}, std::pair{2018, ">"}, std::pair{2020, ">>"}, std::pair{2024, "^"}})
    c.push_back(make(id, K::Push_Button, caption));
  for (auto [id, caption] : {std::pair{1587, "Header:"}, std::pair{1588, "Title:"}, std::pair{1641, "Reflection:"},
                             std::pair{1589, "Angles:"}})
    c.push_back(make(id, K::String, caption));
  kit::Control frames = make(1596, K::Integer, "N. Frames:");
  frames.Min = 0, frames.Max = 2147483647;
  c.push_back(frames);
  c.push_back(make(1590, K::String, "Scan Type:"));
  kit::Control wave = make(1591, K::Real, "Wavelength:");
  wave.Format = "(F8.4)", wave.Min = 0, wave.Max = 100;
  c.push_back(wave);
  kit::Control space = make(1648, K::Option_List, "");
  // Order matters: the field handler takes entry 1 as detector space and entry 2 as reciprocal
  // space.
  space.Entries = {"Detector Space", "Reciprocal Space"};
  c.push_back(space);
  // Opens the radio group that the next two buttons join. The handler asks for the group by this
  // id and gets 1, 2 or 3 for H, K or L.
  c.push_back(make(1649, K::Radio, "H-View", true));
  c.push_back(make(1650, K::Radio, "K-View"));
  c.push_back(make(1651, K::Radio, "L-View"));
  c.push_back(make(1652, K::Push_Button, "Accept View"));
  c.push_back(make(1653, K::Push_Button, "Projection"));
  c.push_back(make(1654, K::Push_Button, "Read UB-matrix"));
  c.push_back(make(1597, K::Push_Button, "Preferences"));
  kit::Dialog_Resource panel{Detector_Panel_Dialog, "", c, 380, 0};
  panel.Buttons_Per_Row = 5;
  kit::Register_Dialog(panel);

  std::vector<kit::Control> p;
  kit::Control bar = make(1595, K::Progress_Bar, "");
  bar.Min = 0, bar.Max = 100;
  p.push_back(bar);
  p.push_back(make(1001, K::Label, "0%"));
  p.push_back(make(1002, K::Label, "50%"));
  p.push_back(make(1003, K::Label, "100%"));
  kit::Register_Dialog({Numor_Progress_Dialog, "Reading Numors...", p});

  std::vector<kit::Control> u;
  u.push_back(make(1008, K::Label, "Busing-Levy UB-matrix (you may paste the matrix from an editor)"));
  kit::Control text = make(1655, K::String, "");
  // The matrix is shown and read back as text with line separators, so the field has to accept
  // several lines.
  text.Multi_Line = true;
  u.push_back(text);
  u.push_back(make(1031, K::Label,
                   "The components of a*, b* and c* with respect to Cartesian axes are the columns of the matrix"));
  u.push_back(make(kit::Id_OK, K::Push_Button, "OK"));
  u.push_back(make(kit::Id_Cancel, K::Push_Button, "Cancel"));
  kit::Register_Dialog({UB_Matrix_Dialog, "Reading UB-Matrix", u});

  kit::Toolbar_Resource t;
  t.Id = Detector_Toolbar;
  // Builds a real button, with the last member true; the entries written out as {0, "", "", "",
  // false} in the list below stand between the groups.
  auto button = [](int id, const char* caption, const char* tip) {
    return kit::Tool_Button{id, caption, tip, "", true};
  };
  t.Buttons = {button(child_cmd::Detector_Contour_Plot, "Cont", "Contour Plot"),
               button(child_cmd::Detector_Omega_Scan, "Scan", "Omega Scan"),
               {0, "", "", "", false},
               button(child_cmd::Detector_Cross_Section, "Sect", "Cross Section Plot"),
               button(child_cmd::Detector_3D_Plot, "3D", "3D Plot"),
               {0, "", "", "", false},
               button(child_cmd::Detector_Linear_Scale, "Lin", "Linear intensity scale"),
               button(child_cmd::Detector_Root_Scale, "Sqrt", "Root square intensity scale"),
               button(child_cmd::Detector_Log_Scale, "Log", "Logarithimic intensity scale"),
               {0, "", "", "", false},
               button(child_cmd::Detector_Rectangle_Select, "Rect", "rectangle select"),
               button(child_cmd::Detector_Line_Select, "Line", "line select")};
  kit::Register_Toolbar(t);
}

void Mark(int item, bool on) { kit::WMenuSetState(item, kit::Item_Checked, on ? 1 : 0); }

// Both selections are needed: the first makes the pane the current window, the second makes it the
// target of the graphics calls. Drawing code calls this again after it has worked in a bitmap or
// another window.
void Select_Plot_Pane() {
  kit::Window_Select(d2::Detector_State().Plot_Pane);
  kit::IGrSelect(1, d2::Detector_State().Plot_Pane);
}

// Shown until the first image is drawn: the event loop comes back here for a repaint while
// Image_Drawn is false.
void Draw_Title_Page() {
  const Plotter_State& s = State();
  Select_Plot_Pane();
  kit::Colour_Mode(24);
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::IGrUnits(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
  kit::Palette_Colour(0, RGB(192, 192, 192));
  kit::Clear_Area();
  kit::IGrColour("Blue");
  kit::Text_Justify('C');
  kit::WGrTextFont(101, 1, 0.05f, 0.07f);
  kit::Draw_Text(0.5 * s.Win_Xmax, 0.6 * s.Win_Ymax, std::string(quellix::strings::Trim_Right(s.Program_Name)));
  kit::WGrTextFont(101, 3, 0.02f, 0.04f);
  kit::Draw_Text(0.5 * s.Win_Xmax, 0.5 * s.Win_Ymax, "2D/3D Image Visualisation of 2D-detectors");
  kit::WGrTextFont(101, 1, 0.015f, 0.03f);
  kit::Draw_Text(0.5 * s.Win_Xmax, 0.2 * s.Win_Ymax,
                 std::string(quellix::strings::Trim_Right(s.Program_Version)) + "  " +
                     std::string(quellix::strings::Trim_Right(s.Program_Date)));
  kit::WGrTextFont(101, 0);
}

void Close_Aux_Windows() {
  d2::Detector2D_State& d = d2::Detector_State();
  // -1 marks a closed window and the tests ask for > 0, so a second call does nothing.
  if (d.Cross_Window > 0) kit::WindowCloseChild(d.Cross_Window), d.Cross_Window = -1;
  if (d.Surface_Window > 0) kit::WindowCloseChild(d.Surface_Window), d.Surface_Window = -1;
}

// Zone 1's plot area, units and z range back into the presentation graphics.
void Restore_Zone_1(bool area) {
  Plotter_State& s = State();
  float ax1, ay1, ax2, ay2, ux1, uy1, ux2, uy2, z1, z2;
  d2::Get_View_Zone(1, {.plot_x1 = &ax1,
                        .plot_y1 = &ay1,
                        .plot_x2 = &ax2,
                        .plot_y2 = &ay2,
                        .data_x_min = &ux1,
                        .data_y_min = &uy1,
                        .data_x_max = &ux2,
                        .data_y_max = &uy2,
                        .z_min = &z1,
                        .z_max = &z2});
  if (area) {
    s.Plot_Frame_Left = ax1, s.Plot_Frame_Bottom = ay1, s.Plot_Frame_Right = ax2, s.Plot_Frame_Top = ay2;
    kit::Pg_Area(ax1, ay1, ax2, ay2);
  }
  kit::IPgUnits(ux1, uy1, ux2, uy2);
  kit::IPgUnitsZ(z1, z2);
}

void Zone_1_Units(float& x1, float& x2, float& y1, float& y2) {
  d2::Get_View_Zone(1, {.data_x_min = &x1, .data_y_min = &y1, .data_x_max = &x2, .data_y_max = &y2});
}

// Order matters: the auxiliary windows close before the mode's own window, and the saved plot area
// and units are back before the main plot is redrawn with them.
void Apply_Leave_State() {
  d2::Detector2D_State& d = d2::Detector_State();
  if (d.Cross_Window > 0) kit::WindowCloseChild(d.Cross_Window), d.Cross_Window = -1;
  if (d.Surface_Window > 0) kit::WindowCloseChild(d.Surface_Window), d.Surface_Window = -1;
  qm::Show_Info_Box(" Leaving 2D mode");
  kit::WindowCloseChild(d.Win2D);
  kit::Event_Enable(kit::Mouse_Move, false);
  kit::Event_Enable(kit::Field_Changed, false);
  kit::Window_Select(0);
  Update_Recent_Files();
  Plotter_State& s = State();
  const Saved_Units& v = Saved();
  s.Plot_Frame_Left = v.area[0], s.Plot_Frame_Bottom = v.area[1], s.Plot_Frame_Right = v.area[2],
  s.Plot_Frame_Top = v.area[3];
  s.Win_Xmin = v.units[0], s.Win_Ymin = v.units[1], s.Win_Xmax = v.units[2], s.Win_Ymax = v.units[3];
  Reset_Plot_View();
  // The main window shows again what it showed before the mode: the loaded patterns' plot.
  if (s.nperfiles > 0 && s.Plot_Mode != "none") Redraw_Plot();
}

}  // namespace

// ---- drawing

void Draw_2D_Image(float x1, float x2, float y1, float y2) {
  d2::Detector2D_State& d = d2::Detector_State();
  Plotter_State& s = State();
  // Published first because Point_In_Drawn_Limits compares the mouse position with these four
  // values.
  s.X_Units_Min = x1, s.X_Units_Max = x2, s.Y_Units_Min = y1, s.Y_Units_Max = y2;
  const d2::Image_Zone zone = d2::Zone_Of_Limits(x1, x2, y1, y2);
  Select_Plot_Pane();
  kit::WBitmapDestroy(s.Plot_Bitmap);
  // The bitmap is created anew for each drawing, so it follows the pane's present size; the lower
  // bound of 1 avoids a bitmap without extent.
  kit::WBitmapCreate(s.Plot_Bitmap, std::max(kit::Window_Info(1), 1), std::max(kit::Window_Info(2), 1));
  // From here the graphics go to the bitmap and not to the pane. The finished picture is copied
  // over in the last step, so the plot does not build up piece by piece on screen.
  kit::IGrSelect(2, s.Plot_Bitmap);
  kit::Colour_Mode(24);
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::IGrUnits(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
  float gx1 = s.Win_Xmin, gy1 = s.Win_Ymin, gx2 = s.Win_Xmax, gy2 = s.Win_Ymax;
  d2::Set_View_Zone(1, {.units_x_min = &gx1, .units_y_min = &gy1, .units_x_max = &gx2, .units_y_max = &gy2});
  // The side margins are taken from the bottom margin: a bottom of 0.1 gives left 0.1 and right
  // 0.9. This changes the main window's frame values too, which is why the mode saves them on
  // entry.
  s.Plot_Frame_Left = s.Plot_Frame_Bottom;
  s.Plot_Frame_Right = 1.0f - s.Plot_Frame_Bottom;
  kit::Pg_Area(s.Plot_Frame_Left, s.Plot_Frame_Bottom, s.Plot_Frame_Right, s.Plot_Frame_Top);
  kit::Pg_Clipping("P");
  kit::Palette_Colour(0, s.Contour_Background);
  kit::Clear_Area();
  kit::IGrColourN(s.Contour_Foreground);
  kit::Fill_Style(1);
  // Paints the plot area with the foreground colour before the contours, so it shows wherever they
  // leave the area uncovered.
  kit::IGrRectangle(s.Plot_Frame_Left * s.Win_Xmax, s.Plot_Frame_Bottom * s.Win_Ymax, s.Plot_Frame_Right * s.Win_Xmax,
                    s.Plot_Frame_Top * s.Win_Ymax);
  kit::IPgUnits(x1, y1, x2, y2);
  // The block of the zone, column index fastest.
  const int nx = zone.empty() ? 0 : zone.ix2 - zone.ix1 + 1, ny = zone.empty() ? 0 : zone.iy2 - zone.iy1 + 1;
  std::vector<float> block;
  block.reserve(static_cast<std::size_t>(nx) * ny);
  // The test on nx keeps an empty zone from indexing the image; `block` then stays empty.
  for (int r = zone.iy1; r <= zone.iy2 && nx > 0; ++r)
    for (int c = zone.ix1; c <= zone.ix2; ++c) block.push_back(d.Image(c, r));
  // The z range comes from the block on show and not from the whole image, so zooming in also
  // adapts the colours.
  const auto z = d2::Block_Z_Range(zone);
  kit::IPgUnitsZ(z[0], z[1]);
  float px1 = s.Plot_Frame_Left, py1 = s.Plot_Frame_Bottom, px2 = s.Plot_Frame_Right, py2 = s.Plot_Frame_Top;
  float zmin = z[0], zmax = z[1];
  // Remembers what was drawn, so Restore_Zone_1 and Zone_1_Units can rebuild the same scales after
  // other plots or a resize.
  d2::Set_View_Zone(1, {.plot_x1 = &px1,
                        .plot_y1 = &py1,
                        .plot_x2 = &px2,
                        .plot_y2 = &py2,
                        .data_x_min = &x1,
                        .data_y_min = &y1,
                        .data_x_max = &x2,
                        .data_y_max = &y2,
                        .z_min = &zmin,
                        .z_max = &zmax});
  // Contours need at least two points in each direction. With less, the switch goes to its default
  // and the plot keeps just frame, axes and titles.
  const bool data = nx > 1 && ny > 1;
  switch (data ? s.Contour_Type : 0) {
    case 1:
    case 2:
      kit::Pg_New_Plot(8, 10, nx * ny, s.Contour_Type == 1 ? 16 : 2064);
      kit::Pg_Style(1, 0, 0, 0, s.Contour_MinZ_Colour, 0);
      kit::Pg_Style(2, 0, 0, 0, s.Contour_MaxZ_Colour, 0);
      for (int k = 3; k <= 10; ++k) kit::Pg_Style(k, 0, 0, 0, 0, 0);
      kit::Pg_Contour_Lines(block, nx, ny);
      break;
    case 3:
    case 4:
      kit::Pg_New_Plot(8, 2, nx * ny, s.Contour_Type == 3 ? 16 : 2064);
      kit::Pg_Style(1, 0, 0, 0, s.Contour_MinZ_Colour, 0);
      kit::Pg_Style(2, 0, 0, 0, s.Contour_MaxZ_Colour, 0);
      kit::Pg_Filled_Contours(block, nx, ny);
      break;
    case 5: {
      // Has to come before the level count is read, because that count is the bound for the loop
      // over the level colours.
      Clamp_Contour_Settings();
      const int levels = s.Contour_Levels;
      kit::Pg_New_Plot(8, levels, nx * ny, 8);
      for (int t = 1; t <= levels; ++t) kit::Pg_Style(t, 0, 4, 0, s.Contour_Level_Colours[t], 0);
      kit::Pg_Granularity(s.Contour_Granularity);
      kit::IPgConFill2(block, nx, ny, Custom_Contour_Levels(z[0], z[1], levels));
      kit::IGrColourN(s.Graph_Y_Axis_Colour);
      // The size setting is in thousandths: 20 gives 0.02, hence characters 0.016 wide and 0.032
      // high.
      const float size = static_cast<float>(s.Graph_Y_Axis_Size) / 1000.0f;
      kit::WGrTextFont(s.Font_Family_Codes[std::clamp(s.Graph_Y_Axis_Font, 0, 4)],
                       s.Font_Style_Codes[std::clamp(s.Graph_Y_Axis_Style, 0, 9)], 0.8f * size, 1.6f * size);
      kit::Pg_Key_Area(1, 1, 0, 0);
      kit::Pg_Colour_Key(Contour_Key_Labels(levels), levels, 8, "U");
      break;
    }
    default: break;
  }
  kit::IGrColourN(s.Graph_Title_Colour);
  if (s.Graph_Title_Placement != 1) {
    const std::string title = s.Plot_Mode == "graph2dcontour_log"
                                  ? std::string(quellix::strings::Trim_Right(s.Contour_Title)) + " (Log-Scale)"
                                  : std::string(quellix::strings::Trim_Right(s.Contour_Title));
    const int p = std::clamp(s.Graph_Title_Placement, 0, 4);
    // Placement 1 means no title and was sorted out above, so 2 to 4 take their letter and 0 falls
    // back to 'C'.
    kit::Pg_Title(title, p >= 1 ? s.Placement_Letters[p] : 'C');
  }
  kit::Line_Style(0, 1.0f);
  kit::IGrColourN(s.Graph_X_Title_Colour);
  kit::Pg_X_Label(d2::X_Axis_Title(), "C");
  kit::IGrColourN(s.Graph_Y_Title_Colour);
  const int option = std::clamp(s.Graph_Y_Title_Option, 1, 10);
  kit::Pg_Y_Label(d2::Y_Axis_Title(), Plotter_State::Y_Title_Options[option]);
  kit::IGrColourN(s.Graph_X_Axis_Colour);
  kit::Pg_X_Scale("TN");
  kit::IGrColourN(s.Graph_Y_Axis_Colour);
  kit::Pg_Y_Scale("TN");
  // Returns to the full bitmap and the window's units, since the border and the copy to the pane
  // follow outside the plot's own scales.
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::IGrUnits(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
  kit::IGrColourN(RGB(0, 0, 0));
  kit::Pg_Border();
  Select_Plot_Pane();
  kit::WBitmapPut(s.Plot_Bitmap, 0, 0, 0);
}

// Draws into whatever window is selected, so the caller picks the target: the pane for a frame
// scan, the separate window for a cross section. View_Mode decides which data are drawn.
void Plot_Section_Curve() {
  d2::Detector2D_State& d = d2::Detector_State();
  Plotter_State& s = State();
  kit::Colour_Mode(24);
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::IGrUnits(0.0, 0.0, 1.0, 1.0);
  kit::Palette_Colour(0, RGB(255, 255, 255));
  kit::Clear_Area();
  std::vector<float> x, y;
  std::string title, x_title;
  if (d.View_Mode == 1) {
    const int n = d.Last_Frame;
    // Slot 0 is unused, so n frames need n + 1 slots. This return and the one for other modes also
    // ensure that the minimum and maximum below never see an empty vector.
    if (n < 1 || static_cast<int>(d.Scan_Intensity.size()) <= n) return;
    for (int f = 1; f <= n; ++f) x.push_back(static_cast<float>(f)), y.push_back(d.Scan_Intensity[f]);
    title = "Omega Scan", x_title = "Frames";
  } else if (d.View_Mode == 0) {
    for (int i = 1; i <= d2::Section_Point_Count; ++i)
      x.push_back(d.Section_Points[i][0]), y.push_back(d.Section_Intensity[i]);
    title = "Cross Section", x_title = "Pixels";
  } else {
    return;
  }
  float xlo = *std::min_element(x.begin(), x.end()), xhi = *std::max_element(x.begin(), x.end());
  // Leaves a margin of a tenth at both ends: counts from 100 to 200 are drawn on an axis from 90
  // to 220.
  float ylo = 0.9f * *std::min_element(y.begin(), y.end()), yhi = 1.1f * *std::max_element(y.begin(), y.end());
  if (d.View_Mode == 0) ylo = std::min(ylo, 0.0f), yhi = std::max(yhi, 0.0f);  // the nine 0 slots
  // A constant curve would give an axis without length; it is widened to 1 so the units stay
  // usable.
  if (!(xhi > xlo)) xhi = xlo + 1.0f;
  if (!(yhi > ylo)) yhi = ylo + 1.0f;
  float ax1 = 0.15f, ay1 = 0.15f, ax2 = 0.9f, ay2 = 0.9f;
  const int zone = d.View_Mode == 1 ? 2 : 3;
  d2::Reset_View_Zone(zone);
  d2::Set_View_Zone(zone, {.plot_x1 = &ax1,
                           .plot_y1 = &ay1,
                           .plot_x2 = &ax2,
                           .plot_y2 = &ay2,
                           .data_x_min = &xlo,
                           .data_y_min = &ylo,
                           .data_x_max = &xhi,
                           .data_y_max = &yhi});
  // Done for the scan alone, since it occupies the drawing pane. A cross section has its own
  // window, and the pane's limits must go on describing the image there.
  if (d.View_Mode == 1) s.X_Units_Min = xlo, s.X_Units_Max = xhi, s.Y_Units_Min = ylo, s.Y_Units_Max = yhi;
  kit::Pg_Area(ax1, ay1, ax2, ay2);
  kit::Pg_Clipping("P");
  kit::Pg_New_Plot(4, 1, static_cast<int>(x.size()), 128);
  kit::Pg_Style(1, 0, 0, 0, RGB(131, 0, 0), RGB(131, 131, 0));
  kit::IPgUnits(xlo, ylo, xhi, yhi);
  kit::WGrTextFont(101, 0, 0.0133f, 0.04f);
  kit::IGrColourN(0);
  kit::Pg_Title(title, 'C');
  kit::Pg_X_Label(x_title, "C");
  kit::Pg_Y_Label("Intensity", "CV");
  kit::Pg_Border();
  kit::Pg_X_Scale("NT");
  kit::Pg_Y_Scale("NT");
  kit::Pg_XY_Plot(1, x, y, static_cast<int>(x.size()));
}

// Recomputes and draws the curve, section or scan, for the present View_Mode in the selected
// window; it does not touch the contour image.
void Redraw_Detector_Image() {
  d2::Compute_Section_Data();
  Plot_Section_Curve();
  d2::Detector_State().Image_Drawn = true;
}

void Plot_Frame_Contour() {
  d2::Detector2D_State& d = d2::Detector_State();
  State().Contour_Title = d2::Frame_Contour_Title();
  // Besides the image, the reciprocal branch renews the axes and the zoom limits, so the build has
  // to come before those limits are passed to the drawing.
  if (d.Reciprocal_Mode) d2::Build_Reciprocal_Plane();
  else d2::Build_Frame_Image();
  Draw_2D_Image(d.Zoom_X_Min, d.Zoom_X_Max, d.Zoom_Y_Min, d.Zoom_Y_Max);
  d.Image_Drawn = true;
}

// Full refresh: the main plot first, then the auxiliary window, because the section is sampled
// from the image that the first step builds. With a surface window open, this call returns after
// that window has been closed.
void Redraw_2D_View() {
  d2::Detector2D_State& d = d2::Detector_State();
  if (d.View_Mode == 0) Plot_Frame_Contour();
  else if (d.View_Mode == 1) Select_Plot_Pane(), Redraw_Detector_Image();
  if (d.Aux_Plot == 1 && d.Cross_Window > 0) {
    kit::Window_Select(d.Cross_Window);
    kit::IGrSelect(1, d.Cross_Window);
    const int mode = d.View_Mode;
    // The curve functions choose their data by View_Mode, so it is set to 0 for the cross section
    // and put back afterwards.
    d.View_Mode = 0;
    Redraw_Detector_Image();
    d.View_Mode = mode;
  }
  if (d.Aux_Plot == 2 && d.Surface_Window > 0) Plot_Zone_Surface_3D();
  if (d.Aux_Plot == 1) {
    Select_Plot_Pane();
    // The curve has just replaced the plot units, so the image's own are restored for the mouse
    // readout.
    Restore_Zone_1(true);
  }
}

void Set_2D_Menu_States() {
  kit::Window_Select(d2::Detector_State().Win2D);
  for (int on :
       {child_cmd::Detector_Contour_Plot, child_cmd::Detector_Linear_Scale, child_cmd::Detector_Rectangle_Select})
    Mark(on, true);
  for (int off : {child_cmd::Detector_Omega_Scan, child_cmd::Detector_Cross_Section, child_cmd::Detector_3D_Plot,
                  child_cmd::Detector_Log_Scale, child_cmd::Detector_Root_Scale, child_cmd::Detector_Line_Select})
    Mark(off, false);
}

void Menu_2D_Command(int command) {
  d2::Detector2D_State& d = d2::Detector_State();
  kit::Window_Select(d.Win2D);
  // Cleared by commands that merely switch a tool on or off; the others end in a redraw of the
  // view.
  bool redraw = true;
  switch (command) {
    case child_cmd::Detector_Omega_Scan:
      d.View_Mode = 1;
      Mark(child_cmd::Detector_Contour_Plot, false), Mark(child_cmd::Detector_Omega_Scan, true),
          Mark(child_cmd::Detector_Cross_Section, false), Mark(child_cmd::Detector_3D_Plot, false);
      // Changing the main view ends any auxiliary plot and returns to rectangle selection, in the
      // state and in the menu marks together.
      d.Aux_Plot = 0, d.Select_Mode = 0, Mark(child_cmd::Detector_Rectangle_Select, true),
      Mark(child_cmd::Detector_Line_Select, false);
      kit::WDialogSelect(Detector_Panel_Dialog);
      d.Current_Frame = 1;
      kit::WDialogPutInteger(1586, 1);
      // A scan shows every frame at once, so stepping through frames has no meaning until the
      // contour view is chosen again.
      for (int id : {2022, 2016, 2018, 2020, 2024, 1586}) Field(id, kit::Disabled);
      break;
    case child_cmd::Detector_Contour_Plot:
      d.View_Mode = 0;
      Mark(child_cmd::Detector_Contour_Plot, true), Mark(child_cmd::Detector_Omega_Scan, false),
          Mark(child_cmd::Detector_Cross_Section, false), Mark(child_cmd::Detector_3D_Plot, false);
      d.Aux_Plot = 0, d.Select_Mode = 0, Mark(child_cmd::Detector_Rectangle_Select, true),
      Mark(child_cmd::Detector_Line_Select, false);
      // Sets Current_Frame, so it has to come before Show_Frame_Info, which displays it.
      d2::Find_Brightest_Frame();
      Show_Frame_Info();
      kit::WDialogSelect(Detector_Panel_Dialog);
      Field(1586, kit::Enabled), Field(2024, kit::Enabled);
      Show_Numor_Info();
      break;
    case child_cmd::Detector_Linear_Scale:
    case child_cmd::Detector_Log_Scale:
    case child_cmd::Detector_Root_Scale:
      d.Intensity_Scale =
          command == child_cmd::Detector_Linear_Scale ? 0 : (command == child_cmd::Detector_Log_Scale ? 1 : 2);
      Mark(child_cmd::Detector_Linear_Scale, command == child_cmd::Detector_Linear_Scale),
          Mark(child_cmd::Detector_Log_Scale, command == child_cmd::Detector_Log_Scale),
          Mark(child_cmd::Detector_Root_Scale, command == child_cmd::Detector_Root_Scale);
      break;
    case child_cmd::Detector_Cross_Section:
      redraw = false;
      // Cross sections are taken from the image, which is not on show during a frame scan.
      if (d.View_Mode == 1) break;
      if (d.Aux_Plot != 1) {  // the handler keeps the marks: the state tells what is on
        // Only the tool is armed here. The window opens when the user has drawn a line, in
        // Mouse_2D_Event, and the selection changes from rectangle to line for that purpose.
        d.Aux_Plot = 1, Mark(child_cmd::Detector_Cross_Section, true), Mark(child_cmd::Detector_3D_Plot, false),
        d.Select_Mode = 1, Mark(child_cmd::Detector_Rectangle_Select, false),
        Mark(child_cmd::Detector_Line_Select, true);
      } else {
        d.Aux_Plot = 0, Mark(child_cmd::Detector_Cross_Section, false), d.Select_Mode = 0,
        Mark(child_cmd::Detector_Rectangle_Select, true), Mark(child_cmd::Detector_Line_Select, false);
        if (d.Cross_Window > 0) kit::WindowCloseChild(d.Cross_Window), d.Cross_Window = -1;
        Select_Plot_Pane();
      }
      break;
    case child_cmd::Detector_3D_Plot:
      redraw = false;
      if (d.View_Mode == 1) break;
      if (d.Aux_Plot != 2) {
        // As with the section, the surface window opens later, after a rectangle has been drawn on
        // the image.
        d.Aux_Plot = 2, Mark(child_cmd::Detector_Cross_Section, false), Mark(child_cmd::Detector_3D_Plot, true),
        d.Select_Mode = 0, Mark(child_cmd::Detector_Rectangle_Select, true),
        Mark(child_cmd::Detector_Line_Select, false);
      } else {
        d.Aux_Plot = 0, Mark(child_cmd::Detector_3D_Plot, false);
        if (d.Surface_Window > 0) kit::WindowCloseChild(d.Surface_Window), d.Surface_Window = -1;
        Select_Plot_Pane();
      }
      break;
    default: redraw = false;
  }
  // Nothing is redrawn before an image was drawn or numors were read, so a scale chosen early
  // takes effect with the first plot.
  if (redraw && d.Image_Drawn) Redraw_2D_View();
  else if (redraw && d.Numors_Read) Redraw_2D_View();
}

// ---- panel texts

void Show_Frame_Info() {
  d2::Detector2D_State& d = d2::Detector_State();
  // Frame scan and projection switch the step buttons off themselves; going on would enable them
  // again.
  if (d.View_Mode == 1 || d.Projection_On) return;
  kit::WDialogSelect(Detector_Panel_Dialog);
  if (d.Current_Frame == 1) {
    Field(2022, 0), Field(2016, 0), Field(2018, 1), Field(2020, 1);
  } else if (d.Current_Frame == d.Last_Frame) {
    Field(2022, 1), Field(2016, 1), Field(2018, 0), Field(2020, 0);
  } else {
    for (int id : {2022, 2016, 2018, 2020}) Field(id, 1);
  }
  kit::WDialogPutInteger(1586, d.Current_Frame);
  // In reciprocal space Current_Frame counts cuts of the volume and not frames, so there are no
  // angles to show for it.
  if (!d.Reciprocal_Mode)
    if (const auto* num = d2::Shown_Numor()) kit::WDialogPutString(1589, d2::Frame_Angles_Text(*num, d.Current_Frame));
}

void Show_Numor_Info() {
  d2::Detector2D_State& d = d2::Detector_State();
  const auto* num = d2::Shown_Numor();
  if (num == nullptr) return;
  kit::WDialogSelect(Detector_Panel_Dialog);
  kit::WDialogPutString(1587, num->header);
  kit::WDialogPutString(1588, num->title);
  kit::WDialogPutString(1641, d2::Reflection_Text(*num));
  if (d.Reciprocal_Mode) {
    // The frame count field then holds the number of cuts, and the angles, wavelength and scan
    // type are left as they are.
    kit::WDialogPutInteger(1596, d.Last_Frame);
  } else {
    kit::WDialogPutString(1589, d2::Frame_Angles_Text(*num, d.Current_Frame));
    kit::WDialogPutInteger(1596, num->n_frames);
    kit::WDialogPutReal(1591, num->wavelength, "(F8.4)");
    kit::WDialogPutString(1590, num->scan_type);
  }
  // This makes the function more than a display routine: the geometry follows the record on show,
  // so it has to run after a change of numor.
  d2::Set_Numor_Geometry(*num);
}

void Set_Numor_Fields_State(bool enable) {
  kit::WDialogSelect(Detector_Panel_Dialog);
  for (int id : Numor_Fields) Field(id, enable ? kit::Enabled : kit::Disabled);
}

// ---- panel fields and buttons

namespace {

// Copies a directory listing to the panel; the flags tell which parts of it are valid. The
// permitted range is set before the values, since the values have to lie inside it.
void Apply_Listing(const d2::Numor_Listing& l) {
  if (!l.listed) return;
  kit::WDialogSelect(Detector_Panel_Dialog);
  kit::WDialogPutInteger(1580, l.initial);
  kit::WDialogPutInteger(1581, l.final);
  if (l.range_enabled) {
    for (int id : {1582, 1583, 1584}) Field(id, kit::Enabled);
    kit::WDialogRangeInteger(1582, l.initial, l.final);
    kit::WDialogRangeInteger(1583, l.initial, l.final);
  }
  if (l.range_set) {
    kit::WDialogPutInteger(1582, l.from);
    kit::WDialogPutInteger(1583, l.to);
  }
}

// The second half of Redraw_2D_View without the surface, for callers that have just drawn the main
// view themselves.
void After_View_Change() {
  d2::Detector2D_State& d = d2::Detector_State();
  if (d.Aux_Plot == 1 && d.Cross_Window > 0) {
    kit::Window_Select(d.Cross_Window);
    kit::IGrSelect(1, d.Cross_Window);
    const int mode = d.View_Mode;
    d.View_Mode = 0;
    Redraw_Detector_Image();
    d.View_Mode = mode;
  }
  if (d.Aux_Plot == 1) {
    Select_Plot_Pane();
    Restore_Zone_1(true);
  }
}

void Show_Numor_Change() {
  d2::Detector2D_State& d = d2::Detector_State();
  kit::WDialogSelect(Detector_Panel_Dialog);
  kit::WDialogPutInteger(1585, d.Current_Numor);
  // The frame is chosen first, because both texts below are made for Current_Frame.
  d2::Find_Brightest_Frame();
  Show_Frame_Info();
  Show_Numor_Info();
  // Windows of the former numor go before the redraw; an open surface window would otherwise start
  // its event loop from there.
  Close_Aux_Windows();
  Redraw_2D_View();
}

void Numor_Step_Fields() {
  d2::Detector2D_State& d = d2::Detector_State();
  kit::WDialogSelect(Detector_Panel_Dialog);
  // At the first numor of the range the two backward buttons are switched off, at the last the two
  // forward ones; a range of a single numor switches off all four.
  const bool first = d.Current_Numor <= d.Numor_First, last = d.Current_Numor >= d.Numor_Last;
  Field(2023, first ? 0 : 1), Field(2017, first ? 0 : 1), Field(2019, last ? 0 : 1), Field(2021, last ? 0 : 1);
}

void Read_Command() {
  d2::Detector2D_State& d = d2::Detector_State();
  kit::WCursorShape(1);
  kit::WDialogSelect(Detector_Panel_Dialog);
  kit::WDialogGetInteger(1582, d.Numor_First);
  kit::WDialogGetInteger(1583, d.Numor_Last);
  bool loaded = false;
  // The progress dialog runs from 1 to the range's count while the files are read.
  const int count = std::max(d.Numor_Last - d.Numor_First + 1, 1);
  // The dialog appears for a range in ascending order and a known frame size alone. Numors 100 to
  // 110 give a count of 11.
  const bool progress = d.Numor_Last >= d.Numor_First && d.Pixels_Per_Frame > 0;
  if (progress) {
    kit::WDialogLoad(Numor_Progress_Dialog, d.Win2D);
    kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
    kit::WDialogRangeProgressBar(1595, 1, count);
  }
  // The callback gets the number of the file being read. It keeps the bar within its range and
  // lets the kit handle its pending work, so the window stays alive during a long read.
  d2::Read_Result r = d2::Read_Numor_Range(loaded, [count](int k) {
    kit::WDialogSelect(Numor_Progress_Dialog);
    kit::WDialogPutProgressBar(1595, std::min(k, count));
    kit::Kit_Pump();
  });
  if (progress) kit::WDialogUnload(Numor_Progress_Dialog);
  kit::WDialogSelect(Detector_Panel_Dialog);
  kit::WCursorShape(0);
  // Statuses -1 and 1 both end here with their message; status 1 also clears the instrument error,
  // which would otherwise still be set at the next check.
  if (r.status == -1) {
    qm::Show_Info_Box(r.message);
    return;
  }
  if (r.status == 1) {
    qm::Show_Info_Box(r.message);
    qi::Reset_Instrm_Data_Error();
    return;
  }
  kit::WDialogSelect(Detector_Panel_Dialog);
  kit::WDialogRangeInteger(1585, d.Numor_First, d.Numor_Last);
  // Green says that the loaded numors match the range fields; editing the range turns the box red
  // again.
  kit::WDialogColour(1592, RGB(0, 255, 0));
  Set_Numor_Fields_State(true);
  // Also sets Current_Frame and Last_Frame, which the brightest-frame search and the panel texts
  // below depend on.
  d.Current_Numor_Index = d2::Find_Numor_In_List(d.Current_Numor);
  if (d.Current_Numor_Index == 0) return;
  kit::Window_Select(d.Win2D);
  kit::WMenuToolbar(Detector_Toolbar, 1);
  d2::Find_Brightest_Frame();
  kit::WDialogSelect(Detector_Panel_Dialog);
  kit::WDialogPutInteger(1585, d.Current_Numor);
  Field(2023, 0), Field(2017, 0);
  kit::WDialogPutInteger(1586, d.Current_Frame);
  Field(2022, 0), Field(2016, 0);
  for (int id : {1648, 1653, 1654}) Field(id, kit::Enabled);
  Set_2D_Menu_States();
  Show_Numor_Info();
  Redraw_2D_View();
}

}  // namespace

void Numor_Panel_Field_Changed(const kit::Win_Message& m) {
  d2::Detector2D_State& d = d2::Detector_State();
  // A message is handled when both of its ids name the same field; others are ignored.
  if (m.Command_Value != m.Value2) return;
  kit::WDialogSelect(Detector_Panel_Dialog);
  switch (m.Command_Value) {
    case 1656: {
      int ticked = 0;
      kit::WDialogGetCheckBox(1656, ticked);
      d.Use_Instrm_Settings = ticked != 0;
      Field(1657, ticked ? 1 : 0), Field(1658, ticked ? 1 : 0);
      break;
    }
    case 1577: {
      int entry = 0;
      kit::WDialogGetMenu(1577, entry);
      d2::Select_Instrument(entry);
      // Without a known geometry the search and directory fields stay off and no directory is
      // looked up.
      if (!d.Instrm_Geometry_Set) break;
      kit::WDialogSelect(Detector_Panel_Dialog);
      for (int id : {1620, 1626, 1627, 1628, 1579, 1578}) Field(id, kit::Enabled);
      qi::Reset_Instrm_Data_Error();
      if (!qi::KVR_Data_Directory_Set) qi::Set_Default_KVR_Data_Directory();  // the data root of KVRDATA
      const std::string name = d.Instrm_Name;
      // Exactly one of the two arguments is given: here the instrument's name, from which the
      // directory follows. The directory buttons pass the path instead.
      qi::Set_Instrm_Data_Directory(nullptr, &name);
      if (qi::Err_Instrm_Data) {
        qm::Show_Error_Box(std::string(quellix::strings::Trim_Right(qi::Err_Instrm_Data_Mess)) +
                           " An instrument file should be given!");
        qi::Reset_Instrm_Data_Error();
      }
      kit::WDialogSelect(Detector_Panel_Dialog);
      kit::WDialogPutString(1579, std::string(quellix::strings::Trim_Right(qi::Instrm_Data_Directory)));
      Apply_Listing(d2::List_Numor_Files(false));
      break;
    }
    case 1582:
    case 1583:
      // An edited range no longer matches the numors in memory: the box turns red, Read becomes
      // available and the numor and frame fields are locked until the next read.
      kit::WDialogColour(1592, RGB(255, 0, 0));
      Field(1584, kit::Enabled);
      Apply_Listing(d2::List_Numor_Files(true));
      Set_Numor_Fields_State(false);
      break;
    case 1648: {
      int entry = 0;
      kit::WDialogGetMenu(1648, entry);
      if (entry == 1) {
        // Grid_Ready is dropped with the mode, so a later return to reciprocal space goes through
        // a new build of the volume.
        d.Reciprocal_Mode = d.Projection_On = d.Grid_Ready = false;
        d2::Allocate_Detector_Image();
        kit::WDialogSelect(Detector_Panel_Dialog);
        for (int id : {2023, 2017, 2019, 2021, 2024, 2022, 2018, 2020}) Field(id, kit::Enabled);
        for (int id : {1649, 1650, 1651, 1652}) Field(id, kit::Disabled);
        Field(1653, kit::Enabled);
        // In reciprocal space Last_Frame held the number of cuts; the frame buttons need the
        // numor's own frame count again.
        if (const auto* num = d2::Shown_Numor()) d.Last_Frame = num->n_frames;
        if (d.View_Mode == 0) Plot_Frame_Contour();
        else if (d.View_Mode == 1) Select_Plot_Pane(), Redraw_Detector_Image();
        After_View_Change();
      } else if (entry == 2) {
        d.Reciprocal_Mode = true, d.Projection_On = false;
        if (d.Numors_Read) {
          const d2::Volume_Report r = d2::Build_Reciprocal_Volume();
          if (!r.built) qm::Show_Error_Box(r.message);
          d.Current_Frame = 1;
          // A refusal leaves the mode switched on but the grid marked as not ready, which is what
          // stops the drawing further down and in the view buttons.
          d.Grid_Ready = r.built;
          // Read after the build, which sets the divisions. After a refusal they are 0, and so is
          // the cut count.
          d.Last_Frame = d2::View_Cut_Count();
          kit::WDialogSelect(Detector_Panel_Dialog);
          kit::WDialogPutInteger(1596, d.Last_Frame);
        }
        kit::WDialogSelect(Detector_Panel_Dialog);
        for (int id : {1649, 1650, 1651, 1652, 1653}) Field(id, kit::Enabled);
        // The volume belongs to the numor it was built from, so changing the numor is locked while
        // it is on show.
        for (int id : {2023, 2017, 2019, 2021}) Field(id, kit::Disabled);
        Field(1579, kit::Enabled), Field(1578, kit::Enabled);
        kit::WDialogPutInteger(1586, d.Current_Frame);
        Show_Frame_Info();
        // No grid (nothing read, or refused): the plane is empty and nothing is drawn.
        if (!d.Grid_Ready) break;
        if (d.View_Mode == 0) Plot_Frame_Contour();
        else if (d.View_Mode == 1) Select_Plot_Pane(), Redraw_Detector_Image();
        After_View_Change();
      } else {
        d.Reciprocal_Mode = false;
      }
      break;
    }
    default: break;
  }
}

void Enter_UB_Matrix() {
  d2::Detector2D_State& d = d2::Detector_State();
  // The same separator is used to write the matrix and to read it back, so the text that is shown
  // can be parsed again unchanged.
  const std::string sep = State().OS_Code == "WIND" ? "\r\n" : "\n";
  kit::WDialogLoad(UB_Matrix_Dialog);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  kit::WDialogSelect(UB_Matrix_Dialog);
  // A matrix entered before has priority; otherwise the one stored with the numor on show is
  // offered. With neither, the field stays as loaded.
  if (d.User_UB_Given) kit::WDialogPutString(1655, d2::UB_Matrix_Text(d.User_UB, sep));
  else if (d.Numors_Read && d2::Shown_Numor() != nullptr)
    kit::WDialogPutString(1655, d2::UB_Matrix_Text(d2::Shown_Numor()->ub, sep));
  // A private event loop: until OK or Cancel is pressed, other events are taken and dropped, so
  // the main window does not react meanwhile.
  for (;;) {
    int type = 0;
    kit::Win_Message m;
    kit::Event_Wait(type, m);
    if (type == kit::Push_Button && (m.Command_Value == kit::Id_OK || m.Command_Value == kit::Id_Cancel)) {
      if (m.Command_Value == kit::Id_OK) {
        std::string text;
        kit::WDialogSelect(UB_Matrix_Dialog);
        kit::WDialogGetString(1655, text);
        // The text is cut to 256 characters before it is parsed. The flag is set after a
        // successful read and is not cleared by a failed one.
        if (d2::Read_UB_Matrix_Text(text.substr(0, 256), sep, d.User_UB)) d.User_UB_Given = true;
        else qm::Show_Info_Box(" Error reading the UB-Matrix");
      }
      break;
    }
  }
  kit::WDialogUnload(UB_Matrix_Dialog);
  // Unloading leaves no useful dialog selected, so the panel is selected again for the code that
  // follows.
  kit::WDialogSelect(Detector_Panel_Dialog);
}

void Numor_Panel_Command(int id) {
  d2::Detector2D_State& d = d2::Detector_State();
  kit::WDialogSelect(Detector_Panel_Dialog);
  switch (id) {
    case 1658: {
      std::string name;
      kit::WSelectFile("all files|*.*|", 0, name, "Open instrument file");
      // Stops here unless the file dialog ended with its first button, so the present instrument
      // is kept when no file was chosen.
      if (kit::Dialog_Info(kit::Exit_Button) != 1) break;
      qi::Reset_Instrm_Data_Error();
      qi::Read_Current_Instrm(name);
      kit::WDialogSelect(Detector_Panel_Dialog);
      if (qi::Err_Instrm_Data) qm::Show_Error_Box(qi::Err_Instrm_Data_Mess), qi::Reset_Instrm_Data_Error();
      else kit::WDialogPutString(1657, name);
      break;
    }
    case 1578: {
      std::string dir;
      kit::WDialogGetString(1579, dir);
      kit::WSelectDir(0, dir, "Select Data Directory");
      qi::Set_Instrm_Data_Directory(&dir, nullptr);
      qi::Reset_Instrm_Data_Error();
      kit::WDialogSelect(Detector_Panel_Dialog);
      kit::WDialogPutString(1579, std::string(quellix::strings::Trim_Right(qi::Instrm_Data_Directory)));
      Apply_Listing(d2::List_Numor_Files(false));
      break;
    }
    case 1628: {
      // The defaults stand for no choice: entry 1 of the year list is "----" and entry 8 of the
      // cycle list is "---".
      int numor = 0, year_entry = 1, cycle_entry = 8, year = -1, cycle = -1;
      kit::WDialogGetInteger(1620, numor);
      kit::WDialogGetMenu(1626, year_entry);
      kit::WDialogGetMenu(1627, cycle_entry);
      if (!d2::Search_Year_Cycle(year_entry, cycle_entry, year, cycle)) {
        qm::Show_Info_Box("Please, Select a Year and the Reactor cycle on the respective list!!");
        break;
      }
      qi::Set_Default_Data_Directory();
      std::string path;
      // Year and cycle are passed when the search gave a year; otherwise the path is built from
      // the numor and the instrument's name alone.
      if (year > 0)
        qi::Build_Numor_Path(numor, std::string(quellix::strings::Trim_Right(d.Instrm_Name)), path, &year, &cycle);
      else qi::Build_Numor_Path(numor, std::string(quellix::strings::Trim_Right(d.Instrm_Name)), path);
      kit::WDialogSelect(Detector_Panel_Dialog);
      // An empty path means that the numor was not found; the search fields then return to their
      // defaults and the data directory is left as it was.
      if (quellix::strings::Trim_Right(path).empty()) {
        qm::Show_Error_Box("Given Numor not found! Please check it!");
        kit::WDialogSelect(Detector_Panel_Dialog);
        kit::WDialogPutInteger(1620, 1);
        kit::WDialogPutOption(1626, 1);
        kit::WDialogPutOption(1627, 8);
        kit::WDialogPutRadioButton(d.View_L ? 1651 : (d.View_K ? 1650 : 1649));
        break;
      }
      const std::string dir = d2::Numor_Path_Directory(path);
      qi::Set_Instrm_Data_Directory(&dir, nullptr);
      kit::WDialogPutString(1579, std::string(quellix::strings::Trim_Right(qi::Instrm_Data_Directory)));
      Apply_Listing(d2::List_Numor_Files(true));
      // Comes after the listing, which may write these two fields itself, so that the range ends
      // up as just the numor searched for.
      kit::WDialogPutInteger(1582, numor);
      kit::WDialogPutInteger(1583, numor);
      break;
    }
    case 1584: Read_Command(); break;
    case 2017:
    case 2019:
    case 2023:
    case 2021: {
      // With at least one numor loaded, the fallback below can use the first record.
      if (d.N_Numors < 1) break;
      // Backward steps try ten more numors at most; forward steps end at the last numor.
      const bool back = id == 2017 || id == 2021;
      if (id == 2017) d.Current_Numor = std::max(d.Current_Numor - 1, d.Numor_First);
      if (id == 2019) d.Current_Numor = std::min(d.Current_Numor + 1, d.Numor_Last);
      if (id == 2023) d.Current_Numor = d.Numor_First;
      if (id == 2021) d.Current_Numor = d.Numor_Last;
      d.Current_Numor_Index = d2::Find_Numor_In_List(d.Current_Numor);
      // Skips numors that are missing in the list: going forward from 103 with 104 absent, the
      // first try fails, the loop moves to 105 and stops there. Each step goes through
      // Find_Numor_In_List, which also sets the frame fields on a hit.
      for (int tries = 0; d.Current_Numor_Index == 0; ++tries) {
        if (back ? (tries >= 10 || d.Current_Numor <= d.Numor_First) : d.Current_Numor >= d.Numor_Last) break;
        d.Current_Numor += back ? -1 : 1;
        d.Current_Numor_Index = d2::Find_Numor_In_List(d.Current_Numor);
      }
      if (d.Current_Numor_Index == 0) {
        qm::Show_Info_Box("Searched Numor is not loaded in the list, change the range and re-start reading!");
        d.Current_Numor_Index = 1;
        d.Current_Numor = d.SXTAL_Numors[0].numor;
        // Called for its side effect: it sets Current_Frame and Last_Frame for the first record.
        // The index is already known to be 1.
        d2::Find_Numor_In_List(d.Current_Numor);
      }
      Numor_Step_Fields();
      Show_Numor_Change();
      break;
    }
    case 2016:
    case 2018:
    case 2022:
    case 2020:
      if (id == 2016) d.Current_Frame = std::max(d.Current_Frame - 1, 1);
      if (id == 2018) d.Current_Frame = std::max(std::min(d.Current_Frame + 1, d.Last_Frame), 1);
      if (id == 2022) d.Current_Frame = 1;
      // The lower bound keeps the frame at 1 when Last_Frame is 0, as after a refused volume.
      if (id == 2020) d.Current_Frame = std::max(d.Last_Frame, 1);
      Show_Frame_Info();
      // The section and the surface show the previous plane, so they are closed before the new one
      // is drawn.
      Close_Aux_Windows();
      Redraw_2D_View();
      break;
    case 2024:
      if (d.Reciprocal_Mode) {
        const auto v = d2::Find_Brightest_Voxel();
        // Of the three indices of the voxel, the one along the view axis is the cut that contains
        // it: for (12, 7, 30) that is cut 30 in the L view, 7 in the K view and 12 in the H view.
        d.Current_Frame = d.View_L ? v[2] : (d.View_K ? v[1] : v[0]);
      } else {
        d2::Find_Brightest_Frame();
      }
      Show_Frame_Info();
      Close_Aux_Windows();
      Redraw_2D_View();
      break;
    case 1652:
    case 1653: {
      if (id == 1653) d.Projection_On = !d.Projection_On;
      // In detector space the projection button leaves the view flags alone, because the view has
      // a meaning for the volume only.
      if (id == 1652 || d.Reciprocal_Mode) {
        // 3 is the L view, the same default as in the state, used if the call leaves the value
        // unchanged.
        int radio = 3;
        kit::WDialogGetRadioButton(1649, radio);
        d.View_H = radio == 1, d.View_K = radio == 2, d.View_L = radio == 3;
      }
      kit::WDialogSelect(Detector_Panel_Dialog);
      d.Current_Frame = 1;
      if (id == 1653 && d.Projection_On) {
        // A projection is one plane, so the frame count becomes 1 and the step buttons go off.
        d.Last_Frame = 1;
        for (int f : {2022, 2016, 2018, 2020}) Field(f, kit::Disabled);
      } else {
        const auto* num = d2::Shown_Numor();
        d.Last_Frame = d.Reciprocal_Mode ? d2::View_Cut_Count() : (num ? num->n_frames : 0);
        if (d.Projection_On) {
          for (int f : {2022, 2016, 2018, 2020, 2024}) Field(f, kit::Disabled);
        } else {
          for (int f : {2022, 2018, 2020, 2024}) Field(f, kit::Enabled);
          // The plane starts at frame 1, where there is no earlier one to step back to.
          Field(2016, kit::Disabled);
        }
      }
      kit::WDialogPutInteger(1586, d.Current_Frame);
      kit::WDialogPutInteger(1596, d.Last_Frame);
      // Without a volume there is nothing to cut; the choice of view is kept for the next one that
      // is built.
      if (d.Reciprocal_Mode && !d.Grid_Ready) break;
      Redraw_2D_View();
      break;
    }
    case 1654: Enter_UB_Matrix(); break;
    case 1597:
      State().Plot_Mode = "graph_2dcontour";
      Open_Preferences_Dialog();
      if (d.Image_Drawn) Redraw_2D_View();
      break;
    default: break;
  }
}

// ---- mouse

void Mouse_2D_Event(int kind, const kit::Win_Message& m) {
  d2::Detector2D_State& d = d2::Detector_State();
  Plotter_State& s = State();
  Band_State& b = Band();
  if (m.Window_Id != d.Plot_Pane && m.Window_Id != d.Cross_Window && m.Window_Id != d.Surface_Window) return;
  double x = 0, y = 0;
  if (m.Window_Id == d.Plot_Pane) {
    // The units of the plot last drawn on the pane.
    if (d.View_Mode == 0) Restore_Zone_1(true);
    kit::Graphics_To_Pg(m.GX, m.GY, x, y);
  }
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  // For the other two windows x and y stay 0, so the window has to be tested too: 0, 0 may well
  // lie within the limits.
  const bool inside = m.Window_Id == d.Plot_Pane && d2::Point_In_Drawn_Limits(fx, fy);
  // Draws the band from the press point to (gx, gy), as a rectangle or a line. The handlers draw
  // it a second time at the old corner to remove it, so Rubber_Last_GX and Rubber_Last_GY must
  // hold the corner drawn last.
  auto draw_band = [&](float gx, float gy) {
    if (d.Select_Mode == 0) kit::Fill_Style(0), kit::IGrRectangle(b.press_gx, b.press_gy, gx, gy);
    else kit::Move_To(b.press_gx, b.press_gy), kit::Line_To(gx, gy);
  };
  if (kind == kit::Mouse_Button_Down) {
    if (m.Command_Value == 1 && inside) {
      b.active = 1;
      // Release events are enabled just while a band is being drawn and disabled again when it
      // ends.
      kit::Event_Enable(kit::Mouse_Button_Up, true);
      Select_Plot_Pane();
      kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
      kit::IGrUnits(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
      kit::Plot_Mode(3);
      kit::IGrColour("Yellow");
      kit::Line_Style(3);
      b.press_gx = m.GX, b.press_gy = m.GY;
      b.press_x = m.X, b.press_y = m.Y, b.last_x = m.X, b.last_y = m.Y;
      // The start is kept in plot units for the zoom or the section, while press_gx and press_gy
      // keep the same point in graphics units for drawing.
      s.Rubber_Start_GX = fx, s.Rubber_Start_GY = fy;
      s.Rubber_Last_GX = m.GX, s.Rubber_Last_GY = m.GY;
      draw_band(m.GX, m.GY);
    } else if (m.Command_Value == 3) {
      if (m.Window_Id == d.Plot_Pane) {
        // On the pane this button undoes a zoom; on an auxiliary window it closes that window. The
        // range is reset first because the drawing takes its limits from it.
        d2::Reset_Zoom_Range();
        Draw_2D_Image(s.X_Plot_Min, s.X_Plot_Max, s.Y_Plot_Min, s.Y_Plot_Max);
      }
      if (m.Window_Id == d.Cross_Window) kit::WindowCloseChild(d.Cross_Window), d.Cross_Window = -1;
      else if (m.Window_Id == d.Surface_Window) kit::WindowCloseChild(d.Surface_Window), d.Surface_Window = -1;
    }
    return;
  }
  if (kind == kit::Mouse_Button_Up) {
    if (b.active != 1) return;
    kit::Event_Enable(kit::Mouse_Button_Up, false);
    b.active = 0;
    Select_Plot_Pane();
    kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    kit::IGrUnits(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
    // Removes the band at its last corner, before line style and plot mode go back to normal.
    draw_band(s.Rubber_Last_GX, s.Rubber_Last_GY);
    kit::Line_Style(0);
    kit::Plot_Mode(0);
    // A release outside the plot cancels the selection; the band has already been removed at this
    // point.
    if (!inside) return;
    const float px0 = s.Rubber_Start_GX, py0 = s.Rubber_Start_GY;
    // A frame scan has no zoom: the curve is simply drawn again over the place where the band was.
    if (d.View_Mode == 1) {
      Plot_Section_Curve();
      return;
    }
    if (d.Aux_Plot == 0) {
      // Turns the two corners into the zoom range in the plotter state, from which the next line
      // takes the limits. The image is not built again, it is just shown in part.
      d2::Compute_Zoom_Range(px0, py0, fx, fy);
      Draw_2D_Image(s.X_Plot_Min, s.X_Plot_Max, s.Y_Plot_Min, s.Y_Plot_Max);
    } else if (d.Aux_Plot == 1) {
      quellix::Matrix<float> points;
      quellix::math::Get_Points_On_Segment({px0, py0}, {fx, fy}, d2::Section_Point_Count, points);
      // The segment's points come as columns counted from 0 and are stored in slots counted from
      // 1: column 0 is point 1 and column 49 is point 50.
      for (int i = 1; i <= d2::Section_Point_Count; ++i) d.Section_Points[i] = {points(0, i - 1), points(1, i - 1)};
      // The window opens with the first line drawn and is used again for later ones. It has to
      // exist before the redraw, which skips a section without a window.
      if (d.Cross_Window < 1) {
        kit::Window_Spec spec;
        spec.Flags = 0, spec.X = 0, spec.Y = 0, spec.Width = 220, spec.Height = 280;
        spec.Title = "Cross Section";
        kit::WindowOpenChild(d.Cross_Window, spec);
      }
      Redraw_2D_View();
    } else if (d.Aux_Plot == 2) {
      // The range is set before the redraw because the surface is built from it. The redraw then
      // stays in the surface's own event loop until that window closes.
      d2::Compute_Zoom_Range(px0, py0, fx, fy);
      if (d.Surface_Window < 1) {
        kit::Window_Spec spec;
        spec.Flags = 0, spec.X = 0, spec.Y = 0, spec.Width = 220, spec.Height = 280;
        spec.Title = "3D Plot";
        kit::WindowOpenChild(d.Surface_Window, spec);
      }
      Redraw_2D_View();
    }
    return;
  }
  if (kind == kit::Mouse_Move) {
    if (b.active == 1) {
      Select_Plot_Pane();
      kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
      kit::IGrUnits(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
      kit::Plot_Mode(3);
      // The old band is drawn over first and the new one after it, then the new corner is
      // remembered for the next move.
      draw_band(s.Rubber_Last_GX, s.Rubber_Last_GY);
      draw_band(m.GX, m.GY);
      s.Rubber_Last_GX = m.GX, s.Rubber_Last_GY = m.GY;
      b.last_x = m.X, b.last_y = m.Y;
      // Drawing the band has changed area and units, so the image's are restored for the following
      // conversion.
      if (d.View_Mode == 0) Restore_Zone_1(true);
    }
    if (m.Window_Id != d.Plot_Pane) return;
    kit::Window_Select(d.Plot_Pane);
    // Kept from one move to the next and handed to Readout_Texts; it changes when a text that is
    // not blank comes back, so the latest such text remains available.
    static std::string last_hkl = " ";
    const auto parts = d2::Readout_Texts(fx, fy, last_hkl);
    if (parts[1] != " " && parts[1] != "") last_hkl = parts[1];
    for (int p = 1; p <= 4; ++p) kit::Status_Bar_Text(p, parts[p]);
  }
}

// ---- 3-D surface of the zone

namespace {

// State of the surface view, kept after its window closes so that the accessors below still return
// the last matrix and distance. `base` is the transform found after the model was made, `view`
// collects the user's rotations.
struct Surface_View {
  float distance = 10.0f;
  std::array<float, 16> base{}, view{};
  int x0 = 0, y0 = 0;
  bool rotating = false;
  float factor = 0.0f;
};
Surface_View& Surface() {
  static Surface_View v;
  return v;
}

constexpr std::array<float, 16> Identity_4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

// Rotation is shown by moving the eye and not the model: elements 8 to 10 of the matrix give its
// direction. With the identity and a distance of 10 the eye is at (0, 0, 10), straight above the
// plane, while the target is the middle of the zoom range.
void Zoom_Surface_3D(float distance, const std::array<float, 16>& matrix) {
  const Plotter_State& s = State();
  kit::W3d_Eye_Position(distance * matrix[8], distance * matrix[9], distance * matrix[10]);
  kit::W3d_Target_Position(0.5f * (s.X_Plot_Min + s.X_Plot_Max), 0.5f * (s.Y_Plot_Min + s.Y_Plot_Max), 0.0f);
  kit::Palette_Colour(0, s.Surface_Background);
  kit::W3d_Render(3);
  kit::Wgl_Swap_Buffers();
}

void Plot_Zone_Surface_3D() {
  d2::Detector2D_State& d = d2::Detector_State();
  Surface_View& v = Surface();
  kit::WglSelect(1, d.Surface_Window, 2);
  // Mouse moves are on while the 2-D mode runs; the loop leaves them as it found them.
  const bool moves_were_on = kit::Event_Is_Enabled(kit::Mouse_Move);
  kit::Event_Enable(kit::Mouse_Button_Down, true);
  kit::Event_Enable(kit::Mouse_Move, true);
  v.factor = d2::Surface_Angle_Factor(kit::Wgl_Width());
  const d2::Surface_Zone z = d2::Surface_Zone_Of_Range();
  // Checked before the model is made; the early return has to put mouse moves back as they were,
  // as the normal end does.
  if (z.too_small()) {
    kit::Event_Enable(kit::Mouse_Move, moves_were_on);
    qm::Show_Info_Box("You need to increase the zone to PLOT");
    Select_Plot_Pane();
    return;
  }
  const int nx = z.ix2 - z.ix1 + 1, ny = z.iy2 - z.iy1 + 1;
  std::vector<float> x, y, h;
  x.reserve(static_cast<std::size_t>(nx) * ny);
  y.reserve(x.capacity()), h.reserve(x.capacity());
  // Vertices are listed row by row with the column fastest; the facet numbers below are computed
  // from this order.
  for (int r = z.iy1; r <= z.iy2; ++r)
    for (int c = z.ix1; c <= z.ix2; ++c)
      x.push_back(static_cast<float>(c)), y.push_back(static_cast<float>(r)), h.push_back(d.Image(c, r));
  kit::W3d_New_Model();
  kit::W3dVertices(x, y, h, nx * ny);
  kit::W3dMaterial(1, 16711680);
  // Every cell of the vertex grid, the last row and column included.
  for (int j = 1; j < ny; ++j)
    for (int i = 1; i < nx; ++i) {
      // Number of the cell's first corner, counted from 1. With nx = 4 the first cell has the
      // corners 1, 2, 6 and 5, which runs around the cell and not across it.
      const int a = (j - 1) * nx + i;
      kit::W3dFacet({a, a + 1, a + nx + 1, a + nx}, 4, 1);
    }
  v.distance = d2::Surface_Start_Distance();
  kit::W3d_Get_Transform(v.base);
  // Each surface starts without rotation, whatever the previous one was turned to.
  v.view = Identity_4;
  v.rotating = false;
  Zoom_Surface_3D(v.distance, v.view);
  // Takes events away from the mode's own loop until a close request arrives, so panel and menu do
  // not react while the surface is open.
  for (;;) {
    int type = 0;
    kit::Win_Message m;
    kit::Event_Wait(type, m);
    if (type == kit::Close_Request) break;
    if (type == kit::Mouse_Button_Down) {
      if (m.Command_Value == 1) {
        kit::Event_Enable(kit::Mouse_Button_Up, true);
        // The press point is the reference for the next move; the flag lets moves act just while
        // the button is held.
        v.x0 = m.X, v.y0 = m.Y, v.rotating = true;
      } else if (m.Command_Value == 4 || m.Command_Value == 5) {
        // The distance changes with each such press and the view is drawn again without touching
        // the rotation.
        v.distance = d2::Surface_Distance_Step(v.distance, m.Command_Value);
        Zoom_Surface_3D(v.distance, v.view);
      }
    } else if (type == kit::Mouse_Button_Up) {
      if (m.Command_Value == 1) kit::Event_Enable(kit::Mouse_Button_Up, false), v.rotating = false;
    } else if (type == kit::Mouse_Move && v.rotating) {
      // The kit's transform serves as a calculator: load the collected rotation, add the small
      // turn of this move, read the result back, then restore `base` so that the model itself is
      // drawn unturned.
      kit::W3d_Set_Transform(v.view);
      kit::W3d_Rotate(static_cast<float>(v.x0 - m.X) * v.factor, 2);
      kit::W3d_Rotate(static_cast<float>(m.Y - v.y0) * v.factor, 1);
      // The reference moves along, so each event adds only the turn since the last one.
      v.x0 = m.X, v.y0 = m.Y;
      kit::W3d_Get_Transform(v.view);
      kit::W3d_Set_Transform(v.base);
      Zoom_Surface_3D(v.distance, v.view);
    } else if (type == kit::Expose || type == kit::Resize) {
      Zoom_Surface_3D(v.distance, v.view);
    }
  }
  kit::W3d_Target_Position(0.0f, 0.0f, 0.0f);  // the kit's default target for the next 3-D view
  kit::WglSelect(0);
  // Closing the window in the middle of a drag would otherwise leave release events enabled.
  kit::Event_Enable(kit::Mouse_Button_Up, false);
  kit::Event_Enable(kit::Mouse_Move, moves_were_on);
  kit::WindowCloseChild(d.Surface_Window);
  d.Surface_Window = -1;
  Select_Plot_Pane();
}

const std::array<float, 16>& Surface_View_Matrix() { return Surface().view; }
float Surface_Eye_Distance() { return Surface().distance; }

// ---- the mode

void Run_2D_Detector_Mode() {
  d2::Detector2D_State& d = d2::Detector_State();
  Plotter_State& s = State();
  kit::Window_Spec spec;
  spec.Flags = 7, spec.X = 0, spec.Y = 0, spec.Width = 1000, spec.Height = 650;
  spec.Title = "Graphics in 2D";
  kit::WindowOpenChild(d.Win2D, spec);
  kit::WindowSplit(2, d.Panel_Pane, d.Plot_Pane, 1024, 1056, Detector_Panel_Dialog, 0, 380);
  // Saved before any drawing of the mode, since Draw_2D_Image overwrites the frame values.
  Saved_Units& v = Saved();
  v.area[0] = s.Plot_Frame_Left, v.area[1] = s.Plot_Frame_Bottom, v.area[2] = s.Plot_Frame_Right,
  v.area[3] = s.Plot_Frame_Top;
  v.units[0] = s.Win_Xmin, v.units[1] = s.Win_Ymin, v.units[2] = s.Win_Xmax, v.units[3] = s.Win_Ymax;
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  // The current year is taken in UTC; tm_year counts from 1900.
  gmtime_r(&now, &tm);
  const int n = d2::Fill_Year_List(tm.tm_year + 1900);
  kit::WDialogSelect(Detector_Panel_Dialog);
  // Slot 0 of the list is unused, so the copy starts one element later and takes entries 1 to n,
  // with "----" selected.
  kit::WDialogPutMenu(1626, std::vector<std::string>(d.Year_List.begin() + 1, d.Year_List.begin() + 1 + n), n, 1);
  Field(1620, 0), Field(1626, 0);
  // Search, directory, range and view controls stay off until an instrument is chosen or numors
  // are read; the handlers switch them on step by step.
  for (int id : {1627, 1628, 1579, 1578, 1582, 1583, 1584, 1648, 1649, 1650, 1651, 1652, 1653, 1654}) Field(id, 0);
  Set_Numor_Fields_State(false);
  // The instrument file's field and button follow the check box "Load instrument settings".
  Field(1657, d.Use_Instrm_Settings ? 1 : 0), Field(1658, d.Use_Instrm_Settings ? 1 : 0);
  kit::WDialogColour(1592, RGB(255, 0, 0));
  kit::WDialogPutOption(1627, 8);
  Select_Plot_Pane();
  kit::Status_Bar_Parts({4500, 2500, 1500, -1});
  kit::Colour_Mode(24);
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::IGrUnits(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
  kit::Palette_Colour(0, RGB(192, 192, 192));
  // Gives zone 1 defined values before the first image, because a mouse move over the pane already
  // restores it.
  d2::Reset_View_Zone(1);
  float gx1 = s.Win_Xmin, gy1 = s.Win_Ymin, gx2 = s.Win_Xmax, gy2 = s.Win_Ymax;
  d2::Set_View_Zone(1, {.units_x_min = &gx1, .units_y_min = &gy1, .units_x_max = &gx2, .units_y_max = &gy2});
  // Drawing flags and window handles start anew, while numors read during an earlier visit stay in
  // the state.
  d.Image_Drawn = false;
  d.View_Mode = d.Aux_Plot = d.Intensity_Scale = d.Select_Mode = 0;
  d.Surface_Window = d.Cross_Window = -1;
  // Drops a band left over from an earlier visit, so a first mouse move does not try to continue
  // it.
  Band() = {};
  Draw_Title_Page();
  kit::Event_Enable(kit::Field_Changed, true);
  kit::Event_Enable(kit::Mouse_Button_Down, true);
  kit::Event_Enable(kit::Mouse_Move, true);

  // Main loop of the mode: one event at a time, left through the close request of the mode's own
  // window.
  for (;;) {
    int type = 0;
    kit::Win_Message m;
    kit::Event_Wait(type, m);
    s.Event_Type = type;
    switch (type) {
      case kit::Menu_Select: Menu_2D_Command(m.Command_Value); break;
      case kit::Push_Button: Numor_Panel_Command(m.Command_Value); break;
      case kit::Mouse_Button_Down:
      case kit::Mouse_Button_Up:
      case kit::Mouse_Move: Mouse_2D_Event(type, m); break;
      case kit::Expose:
      case kit::Resize:
        if (m.Window_Id == d.Cross_Window && d.Cross_Window > 0) {
          // The section is drawn again for a new size but not for a mere expose; View_Mode is
          // switched for the call as in Redraw_2D_View.
          if (type == kit::Resize) {
            kit::Window_Select(d.Cross_Window);
            const int mode = d.View_Mode;
            d.View_Mode = 0;
            Redraw_Detector_Image();
            d.View_Mode = mode;
          }
          break;
        }
        // Repaints of the surface belong to the loop in Plot_Zone_Surface_3D.
        if (m.Window_Id == d.Surface_Window && d.Surface_Window > 0) break;
        if (m.Window_Id != d.Plot_Pane && m.Window_Id != d.Win2D) break;
        if (!d.Image_Drawn) {
          Draw_Title_Page();
        } else if (d.View_Mode == 0) {
          float x1, x2, y1, y2;
          // Uses the limits drawn last and not the full plane, so a zoom survives a resize. The
          // image values are used as they are, without a new build.
          Zone_1_Units(x1, x2, y1, y2);
          Draw_2D_Image(x1, x2, y1, y2);
        } else if (d.View_Mode == 1) {
          Select_Plot_Pane();
          Redraw_Detector_Image();
        }
        break;
      case kit::Close_Request:
        // The mode's window, either pane or the panel may be named in the request, and each of
        // them ends the mode. Closing an auxiliary window merely returns drawing to the pane.
        if (m.Window_Id == d.Win2D || m.Window_Id == d.Plot_Pane || m.Window_Id == d.Panel_Pane ||
            m.Window_Id == Detector_Panel_Dialog) {
          Apply_Leave_State();
          return;
        }
        if (m.Window_Id == d.Cross_Window && d.Cross_Window > 0) {
          kit::WindowCloseChild(d.Cross_Window), d.Cross_Window = -1;
          Select_Plot_Pane();
        } else if (m.Window_Id == d.Surface_Window && d.Surface_Window > 0) {
          kit::WindowCloseChild(d.Surface_Window), d.Surface_Window = -1;
          Select_Plot_Pane();
        }
        break;
      case kit::Field_Changed: Numor_Panel_Field_Changed(m); break;
      default: break;
    }
  }
}

// The dialogs and the toolbar are registered before the command, so they exist by the time the
// mode can be started.
void Register_Detector2D_Commands() {
  Register_Detector_Resources();
  Register_Root_Command(cmd::Detector_2D, [] { Run_2D_Detector_Mode(); });
}

}  // namespace vistrell
