// The generic-graphs window and its charts.
#include "generic_graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "choosers.h"
#include "command_ids.h"
#include "dialogs.h"
#include "events.h"
#include "generic_graph.h"
#include "graphics.h"
#include "graphics_units.h"
#include "grids.h"
#include "hardcopy.h"
#include "kit_types.h"
#include "menus.h"
#include "messages/message_boxes.h"
#include "os_calls.h"
#include "plot_view.h"
#include "plotter_state.h"
#include "preferences_dialog.h"
#include "presentation.h"
#include "resources.h"
#include "root_handler.h"
#include "sequential_results.h"
#include "windows.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "child_command_ids.h"

namespace vistrell {

namespace {

namespace qm = quellix::messages;

// Grids and controls of the plot dialog of sequential results.
constexpr int X_Grid = 1633, Y_Grid = 1634, Title_Field = 1635, X_Title_Field = 1636, Y_Title_Field = 1637;
// The three radio ids run in sequence from Radio_Polyline, and the accepted dialog reads the
// choice back as a position in that group: 1 polyline, 2 histogram, 3 polar. A new plot type needs
// its place in this order and in that mapping.
constexpr int Radio_Polyline = 1638, Radio_Histogram = 1639, Radio_Polar = 1640;

// Preference codes: families 1..4, styles 1..9, justification 1..4, y-title places 1..10,
// markers 1..8 ("-none-", "circle", "custom1" .. "custom6").
int Family_Code(int family) { return family >= 1 && family <= 4 ? Plotter_State::Font_Family_Codes[family] : 101; }
// A style outside 1 to 9 gives code 0, as a family outside 1 to 4 gives 101, so a bad preference
// value cannot index past the tables.
int Style_Code(int style) { return style >= 1 && style <= 9 ? Plotter_State::Font_Style_Codes[style] : 0; }
char Justify_Letter(int justify) {
  return justify >= 1 && justify <= 4 ? Plotter_State::Placement_Letters[justify] : 'C';
}
std::string Y_Title_Code(int place) {
  return place >= 1 && place <= 10 ? Plotter_State::Y_Title_Options[place] : std::string("C9");
}
// Marker 1 ("-none-") and values out of range give 0. The rest map in sequence: 2 gives 221, 3
// gives 222, 8 gives 227. Marker_Kind below uses the same range, so code and kind are zero
// together.
int Marker_Code(int marker) { return marker >= 2 && marker <= 8 ? 219 + marker : 0; }
int Marker_Kind(int marker) { return marker >= 2 && marker <= 8 ? 4 : 0; }

// Wraps the curve number round the available styles, so curve Profile_Style_Count + 1 takes style
// 1 again. Curves count from 1; a set of 0 would give slot 0.
int Style_Number(int set) { return ((set - 1) % Profile_Style_Count) + 1; }
const Profile_Style& Curve_Style(int set) { return State().Default_Profile_Styles[Style_Number(set)]; }

void Text_Setup(int family, int style, int size) {
  kit::WGrTextFont(Family_Code(family), Style_Code(style), static_cast<float>(size) / 1000.0f,
                   2.0f * static_cast<float>(size) / 1000.0f);
}

// The search starts at slot 1 because curves count from 1, so N_Points must have at least one slot
// beyond slot 0. The result is at least 1 even when the curves hold no points.
int Max_Point_Count() {
  const Generic_Graph_Type& g = Generic_Graph();
  return std::max(1, *std::max_element(g.N_Points.begin() + 1, g.N_Points.end()));
}

// Column i of an array of the record (its Max_Points values; none when the arrays hold no points).
std::vector<float> Column(const quellix::Table2<float>& values, int i) {
  // The copy has the full column length, which may exceed the curve's N_Points; callers pass the
  // number of points to draw separately.
  if (values.n1 == 0) return {};
  const float* begin = values.Column(i);
  return std::vector<float>(begin, begin + values.n1);
}

// Draws with the kit's current plot, so the chart methods call it after Pg_New_Plot and the
// setting of the plot area.
void Title_Block() {
  const Plotter_State& s = State();
  Text_Setup(s.Graph_Title_Font, s.Graph_Title_Style, s.Graph_Title_Size);
  kit::IGrColourN(s.Graph_Title_Colour);
  kit::Pg_Spacing(1, 0.5f);
  kit::Pg_Title(std::string(quellix::strings::Trim_Right(Generic_Graph().Title)),
                Justify_Letter(s.Graph_Title_Placement));
}

// One curve with its flag set is enough; the legend methods then pass on the names of all curves,
// not just the flagged one.
bool Legend_Shown() {
  const Generic_Graph_Type& g = Generic_Graph();
  return std::any_of(g.Show_Legend.begin() + 1, g.Show_Legend.end(), [](bool b) { return b; });
}

// A legend entry: its line and marker, then its name (as the kit's legend draws them).
constexpr float Legend_Sample = 0.06f, Legend_Gap = 0.02f, Window_Margin = 0.01f;

// The width of the legend (fraction of the window): the sample and the longest name in the
// legend's font; 0 when no curve shows its name.
float Legend_Width() {
  if (!Legend_Shown()) return 0.0f;
  const Generic_Graph_Type& g = Generic_Graph();
  const Plotter_State& s = State();
  // The legend's font must be in force before the names are measured, or the width would belong to
  // some other text size. It also stays in force afterwards, so whoever calls Legend_Width or
  // Frame_Right has to set its own font before drawing text.
  Text_Setup(s.Legend_Font_Family, s.Legend_Font_Style, s.Legend_Font_Size);
  double widest = 0.0;
  for (int i = 1; i <= g.N_Plots; ++i)
    widest = std::max(widest, kit::Text_Width_Fraction(quellix::strings::Trim_Right(g.Plot_Name[i])));
  return Legend_Sample + static_cast<float>(widest);
}

// The right edge of the plot frame: the preference's, moved left so that a legend beside the
// frame ends inside the window (the frame keeps at least half the window's width).
float Frame_Right() {
  const Plotter_State& s = State();
  const float legend = Legend_Width();
  if (legend <= 0.0f) return s.Plot_Frame_Right;
  // With a legend 0.20 wide, room is 1 - 0.01 - 0.20 - 0.02 = 0.77, so a preferred edge of 0.90
  // moves to 0.77.
  const float room = 1.0f - Window_Margin - legend - Legend_Gap;
  // The second term is the lower limit: with the left edge at 0.10, a preferred right edge of 0.90
  // and room of 0.41, the frame ends at 0.60. Both terms are capped by the preference, so the
  // legend can move the edge left but not right.
  return std::max(std::min(s.Plot_Frame_Right, room), std::min(s.Plot_Frame_Right, s.Plot_Frame_Left + 0.5f));
}

void Legend_Block() {
  const Generic_Graph_Type& g = Generic_Graph();
  if (!Legend_Shown()) return;
  const Plotter_State& s = State();
  // Frame_Right is the same value Plot_Area used, which keeps the legend just beside the frame. It
  // leaves a font set as a side effect, and the key area spans from mid-height up to the top of
  // the frame.
  kit::Pg_Key_Area(Frame_Right() + Legend_Gap, 0.5f, 1.0f - Window_Margin, s.Plot_Frame_Top);
  Text_Setup(s.Legend_Font_Family, s.Legend_Font_Style, s.Legend_Font_Size);
  // Slot 0 of Plot_Name is unused, so it is dropped here and curve 1 becomes the first name in the
  // list.
  std::vector<std::string> names(g.Plot_Name.begin() + 1, g.Plot_Name.end());
  kit::Pg_Legend(names, g.N_Plots, " ");
}

// The axis arguments are in plot units: x_axis_at is the y value at which the x axis lies, left
// and right are the x values of the y axes. The callers must therefore have called IPgUnits first.
// Font, colour and spacing are kit state, so each group of settings has to stay directly ahead of
// the label or scale it is for.
void Frame_And_Titles(float x_axis_at, float left, float right) {
  const Plotter_State& s = State();
  const Generic_Graph_Type& g = Generic_Graph();
  Title_Block();
  Text_Setup(s.Graph_X_Title_Font, s.Graph_X_Title_Style, s.Graph_X_Title_Size);
  kit::IGrColourN(s.Graph_X_Title_Colour);
  kit::Pg_Spacing(2, 0.7f);
  kit::Pg_X_Label(std::string(quellix::strings::Trim_Right(g.Legend_X)),
                  std::string(1, Justify_Letter(s.Graph_X_Title_Placement)));
  Text_Setup(s.Graph_Y_Title_Font, s.Graph_Y_Title_Style, s.Graph_Y_Title_Size);
  kit::IGrColourN(s.Graph_Y_Title_Colour);
  kit::Pg_Spacing(3, 0.8f);
  kit::Pg_Y_Label(std::string(quellix::strings::Trim_Right(g.Legend_Y)), Y_Title_Code(s.Graph_Y_Title_Option));
  // The border is drawn with twice the line width, which is set back to 1 straight after it so
  // that the axes and ticks stay thin.
  kit::Line_Style(0, 2.0f);
  kit::IGrColourN(0);
  kit::Pg_Border();
  kit::Line_Style(0, 1.0f);
  Text_Setup(s.Graph_X_Axis_Font, s.Graph_X_Axis_Style, s.Graph_X_Axis_Size);
  kit::IGrColourN(s.Graph_X_Axis_Colour);
  kit::Pg_Axis_Position(1, x_axis_at);
  kit::Pg_Tick_Length(1.0f, 1.0f);
  kit::Pg_Scale_Decimals(-1);
  kit::Pg_Axis_Angle(1, 0.0f, 0.0f);
  kit::Pg_Spacing(4, 0.38f);
  kit::Pg_X_Scale("NT");
  Text_Setup(s.Graph_Y_Axis_Font, s.Graph_Y_Axis_Style, s.Graph_Y_Axis_Size);
  kit::IGrColourN(s.Graph_Y_Axis_Colour);
  kit::Pg_Y_Axis_Positions(left, right);
  kit::Pg_Axis_Angle(2, 0.0f, 0.0f);
  kit::Pg_Spacing(5, 1.5f);
  kit::Pg_Y_Scale("NT");
}

void Plot_Area() {
  const Plotter_State& s = State();
  // Reading Frame_Right measures the legend and so changes the current font. That does no harm
  // here, since the title and axis code that follows sets its own.
  kit::Pg_Area(s.Plot_Frame_Left, s.Plot_Frame_Bottom, Frame_Right(), s.Plot_Frame_Top);
}

bool Loaded() { return Generic_Graph().Drawable(); }

// Registers the menu, the toolbar and the plot dialog under their ids. It has to run before the
// window is opened and the dialog loaded, as both refer to these resources by id. Menu and toolbar
// share command ids, so Ihand_WinGeneric needs one case for both.
void Menu_Entries() {
  kit::Menu_Resource menu{Generic_Menu, {}};
  kit::Menu_Entry export_menu{child_cmd::Graphs_Export_Menu, "Export Graphics as...", "", {}};
  export_menu.Entries = {
      {child_cmd::Graphs_Export_PostScript, "PostScript File (.ps)", "Save plot as postscript format", {}},
      {child_cmd::Graphs_Export_EMF, "Enhanced Windows Metafile (.emf)", "", {}}};
  kit::Menu_Entry file{child_cmd::Graphs_File_Menu, "&File", "", {}};
  file.Entries = {{child_cmd::Graphs_Open, "Open ...", "", {}},
                  {child_cmd::Graphs_Close, "Close", "", {}},
                  {child_cmd::Graphs_Print, "Print", "", {}},
                  export_menu,
                  {child_cmd::Graphs_Exit, "Exit", "", {}}};
  kit::Menu_Entry options{child_cmd::Graphs_Options_Menu, "&Options", "", {}};
  options.Entries = {{child_cmd::Graphs_Preferences, "Preferences", "", {}}};
  menu.Entries = {file, options};
  kit::Register_Menu(menu);
  kit::Register_Toolbar({Generic_Toolbar,
                         {{child_cmd::Graphs_Open, "Open", "Open a generic graphics file", "", false},
                          {child_cmd::Graphs_Close, "Close", "Close a generic graphics file", "", false},
                          {child_cmd::Graphs_Reload, "Reload", "Reload Information for plots", "", false},
                          {},
                          {child_cmd::Graphs_Print, "Print", "Print the plot", "", false},
                          {},
                          {child_cmd::Graphs_Exit, "Exit", "Exit from generic graphics mode", "", false}}});

  kit::Dialog_Resource d{Sequential_Dialog, "Generic Graphics Plots", {}};
  kit::Control group{0, kit::Control_Kind::Group_Box, "Plot Type"};
  d.Controls.push_back(group);
  d.Controls.push_back({Radio_Polyline, kit::Control_Kind::Radio, "PolyLine"});
  d.Controls.push_back({Radio_Histogram, kit::Control_Kind::Radio, "Histogram"});
  d.Controls.push_back({Radio_Polar, kit::Control_Kind::Radio, "Polar"});
  d.Controls.push_back({0, kit::Control_Kind::Label, "Title:"});
  d.Controls.push_back({Title_Field, kit::Control_Kind::String, ""});
  d.Controls.push_back({0, kit::Control_Kind::Label, "X axis:"});
  d.Controls.push_back({X_Title_Field, kit::Control_Kind::String, ""});
  d.Controls.push_back({0, kit::Control_Kind::Label, "Y axis:"});
  d.Controls.push_back({Y_Title_Field, kit::Control_Kind::String, ""});
  d.Controls.push_back({0, kit::Control_Kind::Group_Box, "X Axis Plot"});
  kit::Control x_grid{X_Grid, kit::Control_Kind::Grid, ""};
  // Column 1 is the tick and column 2 the parameter's name. The Y grid below begins in the same
  // way and adds E, M and L as columns 3, 4 and 5; Read_Sequential_Refinements addresses the
  // columns by these numbers, so their order matters.
  x_grid.Columns = {{"", kit::Cell_Kind::Check_Box, 30}, {"", kit::Cell_Kind::String, 220, {}, "", 0, 100, true}};
  x_grid.Rows = 4;
  d.Controls.push_back(x_grid);
  d.Controls.push_back({0, kit::Control_Kind::Group_Box, "Y Axis Plot"});
  kit::Control y_grid{Y_Grid, kit::Control_Kind::Grid, ""};
  y_grid.Columns = {{"", kit::Cell_Kind::Check_Box, 30},
                    {"", kit::Cell_Kind::String, 220, {}, "", 0, 100, true},
                    {"E", kit::Cell_Kind::Check_Box, 30},
                    {"M", kit::Cell_Kind::Check_Box, 30},
                    {"L", kit::Cell_Kind::Check_Box, 30}};
  y_grid.Rows = 4;
  d.Controls.push_back(y_grid);
  d.Controls.push_back({0, kit::Control_Kind::Label, "E=Error bar;  M= Marker;   L=Legend"});
  // The ids 1 and 2 are what the dialog's event loop tests: 1 accepts the choices and 2 drops
  // them.
  d.Controls.push_back({1, kit::Control_Kind::Push_Button, "OK"});
  d.Controls.push_back({2, kit::Control_Kind::Push_Button, "Cancel"});
  kit::Register_Dialog(d);
}

// Window_Id must be set already. The window is selected first because the colour mode, units, area
// and palette that follow apply to the selected window.
void Drawing_Setup() {
  kit::Window_Select(Generic_Graph().Window_Id);
  kit::Colour_Mode(24);
  kit::IGrUnits(0.0, 0.0, 1.0, 1.0);
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::Palette_Colour(0, 0xFFFFFF);
}

// Drops what was read from the file but leaves the graph record alone; Graphs_Close resets that
// separately. N_Lines is cleared together with File_Lines because readers test the count, not the
// list.
void Release_Reading() {
  Generic_Reading().File_Lines.clear();
  Generic_Reading().N_Lines = 0;
  Sequential() = Sequential_Results{};
}

void Draw_Loaded_Or_Welcome() {
  if (Loaded()) Redraw_Generic_Graphics();
  else Draw_Generic_Welcome();
}

// The extension of a path: the four characters from its last ".", lower-cased.
std::string Extension_Of(const std::string& path) {
  // "RUN1.SEQ" gives ".seq". A path without a dot gives an empty string, which Read_By_Extension
  // rejects with its message.
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext(quellix::strings::Trim_Right(path.substr(dot, 4)));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

// The parse flag matters for ".seq" files alone: true parses the file anew, false may keep the
// results parsed before. A ".gdf" file is read in full either way. A status of 0 tells the caller
// that the graph may be redrawn.
void Read_By_Extension(const std::string& path, bool parse, int& status) {
  const std::string ext = Extension_Of(path);
  if (ext == ".gdf") {
    Read_Generic_Data_File(path, status);
  } else if (ext == ".seq") {
    Read_Sequential_Refinements(path, parse, status);
  } else {
    qm::Show_Error_Box("Incompatible format for Graphics representation!");
    status = 1;
  }
}

}  // namespace

std::string Generic_Export_Name(std::string_view chosen, std::string_view kind) {
  std::string name(quellix::strings::Trim_Right(std::string(chosen)));
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = name.rfind('.');
  // A dot counts as an extension only within the last path component. "out/fig.emf" with "ps"
  // becomes "out/fig.ps", while "run.1/fig" keeps its directory and becomes "run.1/fig.ps".
  if (dot != std::string::npos && dot >= start) return name.substr(0, dot + 1) + std::string(kind);
  return name + "." + std::string(kind);
}

void Draw_XY_Chart() {
  const Generic_Graph_Type& g = Generic_Graph();
  // The limits start far outside the data in the wrong order, so the first point replaces all
  // four. Just the first N_Points values of each curve are looked at, not the unused rest of its
  // column.
  float xlo = 1.0e36f, ylo = 1.0e36f, xhi = -1.0e36f, yhi = -1.0e36f;
  for (int i = 1; i <= g.N_Plots; ++i)
    for (int k = 1; k <= g.N_Points[i]; ++k) {
      xlo = std::min(xlo, g.X(k, i)), xhi = std::max(xhi, g.X(k, i));
      ylo = std::min(ylo, g.Y(k, i)), yhi = std::max(yhi, g.Y(k, i));
    }
  if (std::any_of(g.Error_Bars.begin() + 1, g.Error_Bars.end(), [](bool b) { return b; }) &&
      !g.Sigma_Values.values.empty()) {
    const float s = *std::max_element(g.Sigma_Values.values.begin(), g.Sigma_Values.values.end());
    // The y range grows by the whole of the largest sigma, while a bar reaches half a sigma from
    // its point, so the bars of the extreme points fit in the frame.
    ylo -= s, yhi += s;
  }
  // A margin of a twentieth of each range (or of a unit when the range is empty), so that the
  // markers of the first and last points sit inside the frame.
  for (auto [lo, hi] : {std::pair<float*, float*>{&xlo, &xhi}, std::pair<float*, float*>{&ylo, &yhi}}) {
    // The pointers let the loop change the limits themselves. A range of 0 to 10 becomes -0.5 to
    // 10.5; a single value of 40 gives a pad of 2 and the range 38 to 42, and a single value of 4
    // gives the least pad of 1 and the range 3 to 5.
    const float pad = *hi > *lo ? 0.05f * (*hi - *lo) : std::max(1.0f, 0.05f * std::fabs(*lo));
    *lo -= pad, *hi += pad;
  }
  kit::Clear_Area();
  kit::Pg_New_Plot(6, g.N_Plots, Max_Point_Count(), 0, 1);
  Plot_Area();
  kit::Pg_Clipping("P");
  kit::IPgUnits(xlo, ylo, xhi, yhi);
  // The axes run along the bottom and left edges of the widened range, not through the smallest
  // data values.
  Frame_And_Titles(ylo, xlo, xlo);
  for (int i = 1; i <= g.N_Plots; ++i) {
    const Profile_Style& c = Curve_Style(i);
    const std::size_t s = i;
    const int n = g.N_Points[s];
    // Without markers or scatter the curve is a plain line in its line colour. Otherwise the
    // marker takes its own colour, and its code is given both in the style and through
    // Pg_Set_Marker.
    if (!g.Markers[s] && !g.Scatter[s]) {
      kit::Pg_Style(i, 0, 0, 1, c.line_colour, c.line_colour);
    } else {
      // A scatter set shows its markers alone; a marker set joins them with its line.
      kit::Pg_Style(i, Marker_Code(c.marker_type), Marker_Kind(c.marker_type), g.Scatter[s] ? 0 : 1, c.line_colour,
                    c.marker_colour);
      kit::Pg_Set_Marker(i, Marker_Code(c.marker_type));
    }
    // Negative styles are raised to 0 and pitches below 1 to 1 before they reach the kit.
    kit::Line_Style(std::max(c.line_style, 0), static_cast<float>(std::max(c.line_pitch, 1)));
    // The columns have their full length, so n is what limits the drawing to the curve's real
    // points. A curve without points is skipped but keeps its number, so later curves do not
    // change style.
    if (n >= 1) kit::Pg_XY_Plot(i, Column(g.X_Values, i), Column(g.Y_Values, i), n);
    if (g.Error_Bars[s] && n >= 1) {
      const std::vector<float> xa = Column(g.X_Values, i), y = Column(g.Y_Values, i), sig = Column(g.Sigma_Values, i);
      std::vector<float> yl(y.size()), yh(y.size());
      // The whole bar is one sigma long: y = 10 with sigma 2 runs from 9 to 11. The loop covers
      // the full y column, so Sigma_Values must have as many values per curve as Y_Values whenever
      // error bars are on.
      for (std::size_t k = 0; k < y.size(); ++k) yl[k] = y[k] - 0.5f * sig[k], yh[k] = y[k] + 0.5f * sig[k];
      kit::IGrColourN(c.line_colour);
      kit::Pg_Error_Bars(xa, yl, xa, yh, n);
    }
  }
  // Line style is kit state; without this the last curve's pattern and pitch would carry over into
  // whatever is drawn next.
  kit::Line_Style(0, 1.0f);
  Legend_Block();
}

void Draw_Histogram_Chart() {
  const Generic_Graph_Type& g = Generic_Graph();
  // The limits come from the whole arrays, including values past a curve's N_Points. The arrays
  // must hold at least one value, because the iterators are dereferenced without a test.
  const auto [xl, xh] = std::minmax_element(g.X_Values.values.begin(), g.X_Values.values.end());
  const float xlo = *xl, xhi = *xh;
  const float yhi = *std::max_element(g.Y_Values.values.begin(), g.Y_Values.values.end());
  // Zero is kept in the range as the base of the bars: values from 3 to 8 give 0 to 8, values from
  // -2 to 8 give -2 to 8.
  const float ylo = std::min(0.0f, *std::min_element(g.Y_Values.values.begin(), g.Y_Values.values.end()));
  kit::Clear_Area();
  kit::Pg_New_Plot(1, g.N_Plots, Max_Point_Count(), 8, 1);
  Plot_Area();
  kit::IPgUnits(xlo, ylo, xhi, yhi);
  kit::Pg_Clipping("P");
  Frame_And_Titles(ylo, xlo - 1.0f, xlo);
  for (int i = 1; i <= g.N_Plots; ++i) {
    kit::Pg_Style(i, 0, 1, 0, Curve_Style(i).line_colour, Curve_Style(i).line_colour);
    // The bars are drawn from the y values alone; the x values serve just for the scale. Each
    // curve is given the point count of the longest one, so a shorter curve also passes values
    // from beyond its own count.
    kit::Pg_Histogram(i, Column(g.Y_Values, i), Max_Point_Count());
  }
  Legend_Block();
}

void Draw_Polar_Chart() {
  const Generic_Graph_Type& g = Generic_Graph();
  const float xmax = *std::max_element(g.X_Values.values.begin(), g.X_Values.values.end());
  const float xmin = *std::min_element(g.X_Values.values.begin(), g.X_Values.values.end());
  const float ymin = *std::min_element(g.Y_Values.values.begin(), g.Y_Values.values.end());
  const Plotter_State& s = State();
  kit::Clear_Area();
  kit::Pg_New_Plot(7, g.N_Plots, Max_Point_Count(), kit::Style_Polar, 1);
  kit::Pg_Area(0.1f, 0.1f, 0.8f, 0.8f);
  // The polar scale is set by the largest x, so x is the distance from the centre. That is why
  // Pg_Polar_Plot below takes the y column first and the x column second, the reverse of
  // Pg_XY_Plot.
  kit::IPgUnitsPolar(xmax);
  Title_Block();
  Text_Setup(s.Graph_X_Axis_Font, s.Graph_X_Axis_Style, s.Graph_X_Axis_Size);
  kit::IGrColourN(s.Graph_X_Title_Colour);
  kit::Pg_Axes_Through(xmin, ymin);
  kit::Pg_X_Scale("NT");
  kit::Pg_Y_Scale_Right("NT");
  kit::Pg_Grid_Lines(1, 1);
  kit::Pg_Grid_Lines(2, 1);
  for (int i = 1; i <= g.N_Plots; ++i) {
    const Profile_Style& c = Curve_Style(i);
    // The fourth argument is 0, as for a scatter set in Draw_XY_Chart, so the points are not
    // joined by a line.
    kit::Pg_Style(i, Marker_Code(c.marker_type), Marker_Kind(c.marker_type), 0, c.marker_colour, c.marker_colour);
    kit::Pg_Set_Marker(i, Marker_Code(c.marker_type));
    kit::Pg_Polar_Plot(i, Column(g.Y_Values, i), Column(g.X_Values, i), g.N_Points[i]);
  }
  Legend_Block();
}

void Draw_Pie_Chart() {
  const Generic_Graph_Type& g = Generic_Graph();
  // A pie shows curve 1 alone, with one slice for each of its points. Styles therefore go by slice
  // number and wrap round in Curve_Style as they do for curves.
  const int slices = g.N_Points[1];
  kit::Clear_Area();
  kit::Pg_New_Plot(3, slices, 0);
  kit::Pg_Area(0.2f, 0.2f, 0.8f, 0.8f);
  Title_Block();
  const std::string explode(10, ' ');
  for (int i = 1; i <= slices; ++i) kit::Pg_Style(i, 0, 1, 0, Curve_Style(i).line_colour, Curve_Style(i).line_colour);
  // The kit gives every slice a share of 0 % when the values sum to 0.
  kit::Pg_Pie_Chart(Column(g.Y_Values, 1), slices, 90.0f, explode);
  // Legend_Block is not used here because it would pass the number of curves; the pie needs one
  // entry per slice, with Plot_Name[k] naming slice k.
  if (std::any_of(g.Show_Legend.begin() + 1, g.Show_Legend.end(), [](bool b) { return b; })) {
    const Plotter_State& s = State();
    Text_Setup(s.Legend_Font_Family, s.Legend_Font_Style, s.Legend_Font_Size);
    std::vector<std::string> names(g.Plot_Name.begin() + 1, g.Plot_Name.end());
    kit::Pg_Legend(names, slices, "P");
  }
}

// Draws on whatever output is current, which lets export and print reuse it for their own device.
// A plot type other than the five listed leaves the output untouched.
void Redraw_Generic_Graphics() {
  if (!Loaded()) return;
  const std::string& type = Generic_Graph().Plot_Type;
  if (type == "polyl" || type == "scatt") Draw_XY_Chart();
  else if (type == "histo") Draw_Histogram_Chart();
  else if (type == "polar") Draw_Polar_Chart();
  else if (type == "piech") Draw_Pie_Chart();
}

// The caller must have selected the window. Units and area are set again here because a chart
// drawn earlier may have changed them; font and justification are put back at the end so that
// later text does not come out centred.
void Draw_Generic_Welcome() {
  const Plotter_State& s = State();
  kit::IGrUnits(0.0, 0.0, 1.0, 1.0);
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::Clear_Area();
  kit::IGrColour("Blue");
  kit::Text_Justify('C');
  kit::WGrTextFont(101, 1, 0.05f, 0.07f);
  kit::Draw_Text(0.5, 0.6, std::string(quellix::strings::Trim_Blanks(s.Program_Name)));
  kit::WGrTextFont(101, 3, 0.02f, 0.04f);
  kit::Draw_Text(0.5, 0.5, "Generic Graphics Mode");
  kit::WGrTextFont(101, 1, 0.015f, 0.03f);
  kit::Draw_Text(0.5, 0.2,
                 std::string(quellix::strings::Trim_Blanks(s.Program_Version)) + "  " +
                     std::string(quellix::strings::Trim_Blanks(s.Program_Date)));
  kit::WGrTextFont(101, 0);
  kit::Text_Justify('L');
}

void Open_Generic_Data_File(int& status) {
  status = 0;
  std::string path;
  kit::IOsDirName(path);
  path = std::string(quellix::strings::Trim_Right(path)) + State().Dir_Separator + ".gdf";
  kit::WSelectFile("Generic Data Files|*.gdf;*.seq|", kit::Must_Exist, path, "Generic Data Files");
  // Leaving the chooser without a file returns before the graph record is touched, so the present
  // graph, its name and its titles stay as they were.
  if (kit::Dialog_Info(kit::Exit_Button) != 1) {
    status = 1;
    return;
  }
  Generic_Graph_Type& g = Generic_Graph();
  // The name is stored before reading because Graphs_Reload uses it to find the file again. It is
  // cut to 255 characters, and the cut name is the one that is read.
  g.File_Name = path.substr(0, 255);
  // A file opened anew takes its own title and axis titles, not those of the file before.
  g.Title.clear();
  g.Legend_X.clear();
  g.Legend_Y.clear();
  Read_By_Extension(g.File_Name, true, status);
}

void Export_Generic_Graphics(std::string_view kind) {
  std::string name;
  kit::WSelectFile("Graphic Plot File|*.ps; *.emf|", kit::Save_Dialog, name, "Export Graphics Files");
  if (kit::Dialog_Info(kit::Exit_Button) != 1 || quellix::strings::Trim_Blanks(name).empty()) return;
  // The command decides the format, so an extension typed by the user is replaced: "fig.ps"
  // exported as "emf" is written to "fig.emf".
  const std::string file = Generic_Export_Name(name, kind);
  if (kind == "emf") {
    kit::Hardcopy_Select(1, kit::Device_Metafile);
    kit::Hardcopy_Option(27, 2);
  } else {
    kit::Hardcopy_Select(1, kit::Device_PostScript);
  }
  kit::Hardcopy_Option(5, 1);
  // Output goes to the file from this call until IGrHardcopy("S"), so the redraw must stand
  // between the two. When the file cannot be opened, the method leaves before either of them.
  if (!kit::IGrHardcopy(file)) {
    qm::Show_Error_Box("Unable to write the graphic file " + file);
    return;
  }
  Redraw_Generic_Graphics();
  kit::IGrHardcopy("S");
}

// Works like the export, with the redraw enclosed by the opening and closing IGrHardcopy calls,
// but the options come from the kit's dialog call and no file name is asked for.
void Print_Generic_Graphics() {
  kit::WHardcopyOptions(2);
  kit::Hardcopy_Option(5, 1);
  kit::IGrHardcopy(" ");
  Redraw_Generic_Graphics();
  kit::IGrHardcopy("S");
}

// Leaves status at 0 when the command is done, at -1 when the window has been closed and the
// caller must leave its event loop, or at the readers' non-zero value when there is nothing new to
// draw.
void Ihand_WinGeneric(int command, int& status) {
  status = 0;
  Generic_Graph_Type& g = Generic_Graph();
  switch (command) {
    case child_cmd::Graphs_Export_PostScript: Export_Generic_Graphics("ps"); return;
    case child_cmd::Graphs_Export_EMF: Export_Generic_Graphics("emf"); return;
    case child_cmd::Graphs_Reload:
      // A reload before any file was opened turns into an open, since there is no name to read
      // from.
      if (quellix::strings::Trim_Blanks(g.File_Name).empty()) {
        Open_Generic_Data_File(status);
      } else {
        // Passing false keeps the parsed parameters of a ".seq" file where there are some, and the
        // titles are not cleared as they are in an open, so the dialog comes up with them filled
        // in.
        Read_By_Extension(std::string(quellix::strings::Trim_Right(g.File_Name)), false, status);
      }
      if (status == 0) Redraw_Generic_Graphics();
      return;
    case child_cmd::Graphs_Open:
      Open_Generic_Data_File(status);
      if (status == 0) Redraw_Generic_Graphics();
      return;
    case child_cmd::Graphs_Print: Print_Generic_Graphics(); return;
    case child_cmd::Graphs_Close:
      Release_Reading();
      // Selects the graph window and restores the plain units before the area is cleared. The
      // record is reset before the welcome is drawn, so a later expose event finds nothing loaded
      // and shows the welcome too.
      Drawing_Setup();
      kit::Clear_Area();
      Reset_Generic_Graph();
      Draw_Generic_Welcome();
      return;
    case child_cmd::Graphs_Exit:
      Release_Reading();
      kit::WindowCloseChild(g.Window_Id);
      status = -1;
      return;
    case child_cmd::Graphs_Preferences:
      Open_Preferences_Dialog(g.Window_Id);
      // The preferences dialog may leave another window selected, so this one is selected again
      // and its background colour restored. Nothing is redrawn here; changed preferences show at
      // the next redraw.
      kit::Window_Select(g.Window_Id);
      kit::Palette_Colour(0, 0xFFFFFF);
      return;
    default: return;
  }
}

// Opens the window and runs its own event loop, returning when the window is closed. Without a
// value for open_file the welcome is shown; true shows it and then asks for a file; false draws
// nothing until an event or command does.
void Generic_Graphics_Main(std::optional<bool> open_file) {
  Menu_Entries();
  kit::Window_Spec spec;
  spec.Flags = kit::System_Menu | kit::Min_Button | kit::Max_Button;
  spec.Width = 1000;
  spec.Height = 600;
  spec.Menu = Generic_Menu;
  spec.Toolbars = {Generic_Toolbar};
  spec.Title = "Generic Graphics on Vistrell";
  int handle = 0;
  kit::WindowOpenChild(handle, spec);
  // The id is stored before Drawing_Setup, which selects the window by it. Reset_Generic_Graph
  // runs after this, so it has to leave Window_Id in place for the commands that use it later.
  Generic_Graph().Window_Id = handle;
  Drawing_Setup();
  Reset_Generic_Graph();
  if (!open_file) {
    Draw_Generic_Welcome();
  } else if (*open_file) {
    Draw_Generic_Welcome();
    int status = 0;
    Open_Generic_Data_File(status);
    if (status == 0) Redraw_Generic_Graphics();
  }
  while (true) {
    int kind = 0;
    kit::Win_Message message;
    kit::Event_Wait(kind, message);
    if (kind == kit::Menu_Select) {
      int status = 0;
      Ihand_WinGeneric(message.Command_Value, status);
      // Graphs_Exit has already closed the window, so the loop ends without closing it again,
      // unlike the close request below.
      if (status == -1) return;
    } else if (kind == kit::Resize || kind == kit::Expose) {
      // Another window may be the selected one when the event arrives, and the drawing methods do
      // not select one themselves.
      kit::Window_Select(handle);
      Draw_Loaded_Or_Welcome();
    } else if (kind == kit::Close_Request && message.Window_Id == handle) {
      Release_Reading();
      kit::WindowCloseChild(handle);
      return;
    }
  }
}

// Status starts as a failure and becomes 0 at the end only if the user accepts the dialog, so each
// early return and Cancel tell the caller not to redraw.
void Read_Sequential_Refinements(std::string_view file_name, bool parse, int& status) {
  status = 1;
  if (parse) {
    Parse_Sequential_Refinements(file_name, status);
    if (status != 0) return;
  } else {
    Load_Generic_Lines(file_name);
    if (Generic_Reading().N_Lines < 1) {
      qm::Show_Error_Box("No lines could be read");
      status = 1;
      return;
    }
    // On a reload the lines are read again but are parsed only when no parameter names are held,
    // which keeps the earlier results and ticks for the dialog.
    if (Sequential().N_Param_Names < 1) {
      Parse_Sequential_Refinements(file_name, status);
      if (status != 0) return;
    }
  }
  // A successful parse has set status to 0; it goes back to 1 here so that leaving the dialog
  // without OK counts as no new plot.
  status = 1;
  Sequential_Results& r = Sequential();
  Generic_Graph_Type& g = Generic_Graph();
  const int names = r.N_Param_Names;
  // The grids show at least four rows. With two parameters, rows 3 and 4 are fillers that get
  // empty labels and are switched to state 2 below, so they cannot be ticked.
  const int rows = std::max(names, 4);
  kit::WDialogLoad(Sequential_Dialog, g.Window_Id);
  kit::WDialogPutRadioButton(Radio_Polyline);
  kit::WDialogPutString(Title_Field, std::string(quellix::strings::Trim_Right(g.Title)));
  if (!quellix::strings::Trim_Blanks(g.Legend_X).empty())
    kit::WDialogPutString(X_Title_Field, std::string(quellix::strings::Trim_Right(g.Legend_X)));
  if (!quellix::strings::Trim_Blanks(g.Legend_Y).empty())
    kit::WDialogPutString(Y_Title_Field, std::string(quellix::strings::Trim_Right(g.Legend_Y)));
  kit::WGridRows(X_Grid, rows);
  kit::WGridRows(Y_Grid, rows);
  std::vector<std::string> labels(rows);
  // Parameters count from 1 and the kit's lists from 0, hence the shift by one; rows_of and
  // read_rows do the same for the ticks.
  for (int q = 1; q <= names; ++q) labels[q - 1] = r.Param_Names[q];
  kit::WGridPutString(X_Grid, 2, labels, rows);
  kit::WGridPutString(Y_Grid, 2, labels, rows);
  for (int row = names + 1; row <= rows; ++row) {
    for (int col = 1; col <= 2; ++col) kit::WGridStateCell(X_Grid, col, row, 2);
    for (int col = 1; col <= 5; ++col) kit::WGridStateCell(Y_Grid, col, row, 2);
  }
  const bool poly = g.Plot_Type == "polyl";
  if (!poly) {
    kit::WGridState(Y_Grid, 3, 2);
    kit::WGridState(Y_Grid, 4, 2);
  }
  // Fits a stored choice to the grid's row count: a choice of 1, 0 for two parameters becomes 1,
  // 0, 0, 0 with four rows, and a longer one is cut.
  const auto rows_of = [rows](const quellix::Slot_Vector<int>& choice) {
    std::vector<int> out(rows, 0);
    for (int q = 1; q <= choice.Last() && q <= static_cast<int>(out.size()); ++q) out[q - 1] = choice[q];
    return out;
  };
  kit::WGridPutCheckBox(X_Grid, 1, rows_of(r.X_Choice), rows);
  kit::WGridPutCheckBox(Y_Grid, 1, rows_of(r.Y_Choice), rows);
  kit::WGridPutCheckBox(Y_Grid, 5, rows_of(r.L_Choice), rows);
  if (poly) {
    kit::WGridPutCheckBox(Y_Grid, 4, rows_of(r.M_Choice), rows);
    kit::WGridPutCheckBox(Y_Grid, 3, rows_of(r.E_Choice), rows);
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // Field-changed events are needed just while this dialog is open, so that ticks can be checked
  // as they are made; they are turned off again before it is unloaded.
  kit::Event_Enable(kit::Field_Changed, true);
  // The reverse of rows_of: reads a whole grid column but keeps just the rows that have a
  // parameter, so filler rows do not reach the results.
  const auto read_rows = [&](int grid, int column) {
    std::vector<int> states(rows, 0);
    kit::WGridGetCheckBox(grid, column, states, rows);
    quellix::Slot_Vector<int> choice(names, 0);
    for (int q = 1; q <= names; ++q) choice[q] = states[q - 1];
    return choice;
  };
  bool ok = false;
  while (true) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m);
    if (kind == kit::Field_Changed && m.Command_Value == m.Value2) {
      // The row is packed into Value4 with other cell data and recovered by the remainder. The
      // tests against 1 and names below leave out the filler rows.
      const int row = m.Value4 % kit::Grid_Cell_Packing;
      kit::WDialogSelect(Sequential_Dialog);
      if (m.Command_Value == X_Grid && row >= 1 && row <= names) {
        int state = 0;
        kit::WGridGetCellCheckBox(X_Grid, 1, row, state);
        quellix::Slot_Vector<int> x = read_rows(X_Grid, 1);
        Sequential_Tick_X(x, row, state);
        // Sequential_Tick_X may change the ticks of other rows, so the whole column is written
        // back, not just the row that was clicked.
        kit::WGridPutCheckBox(X_Grid, 1, rows_of(x), rows);
      } else if (m.Command_Value == Y_Grid && row >= 1 && row <= names) {
        int state = 0;
        kit::WGridGetCellCheckBox(Y_Grid, 1, row, state);
        quellix::Slot_Vector<int> y = read_rows(Y_Grid, 1);
        // A refused tick is taken back in its own cell. Clearing a tick has state 0, so it skips
        // the check and is accepted as it is.
        if (state != 0 && !Sequential_Tick_Curve(y, row, state)) kit::WGridPutCellCheckBox(Y_Grid, 1, row, 0);
      } else if (m.Command_Value == Radio_Polyline) {
        // State 1 makes the error-bar and marker columns usable again; they apply to polylines,
        // and the other two plot types switch them to state 2.
        kit::WGridState(Y_Grid, 3, 1);
        kit::WGridState(Y_Grid, 4, 1);
      } else if (m.Command_Value == Radio_Histogram || m.Command_Value == Radio_Polar) {
        kit::WGridState(Y_Grid, 3, 2);
        kit::WGridState(Y_Grid, 4, 2);
      }
    } else if (kind == kit::Push_Button && (m.Command_Value == 1 || m.Command_Value == 2)) {
      ok = m.Command_Value == 1;
      break;
    } else if (kind == kit::Close_Request && m.Window_Id == Sequential_Dialog) {
      break;
    }
  }
  // The fields can be read only while the dialog is loaded and selected, so the results are
  // collected here, before the unload at the end.
  kit::WDialogSelect(Sequential_Dialog);
  if (ok) {
    Sequential_Dialog_Result result;
    int radio = 1;
    kit::WDialogGetRadioButton(Radio_Polyline, radio);
    result.Plot_Type = radio == 2 ? "histo" : radio == 3 ? "polar" : "polyl";
    kit::WDialogGetString(Title_Field, result.Title);
    kit::WDialogGetString(X_Title_Field, result.Legend_X);
    kit::WDialogGetString(Y_Title_Field, result.Legend_Y);
    result.X_Choice = read_rows(X_Grid, 1);
    result.L_Choice = read_rows(Y_Grid, 5);
    result.M_Choice = read_rows(Y_Grid, 4);
    result.E_Choice = read_rows(Y_Grid, 3);
    result.Y_Choice = read_rows(Y_Grid, 1);
    // The choices are handed over as one record once every field has been read, so Cancel leaves
    // the stored choices and the graph unchanged.
    Accept_Sequential_Choices(result);
    status = 0;
  }
  kit::Event_Enable(kit::Field_Changed, false);
  kit::WDialogUnload(Sequential_Dialog);
}

// Both commands run the same window loop and block until it closes. The first starts with the
// welcome and afterwards selects window 0 and remakes its plot; the second goes straight on to the
// file chooser.
void Install_Generic_Graphics() {
  Register_Root_Command(cmd::Generic_Graphs, [] {
    Generic_Graphics_Main();
    kit::Window_Select(0);
    Plot_ReMake();
  });
  Register_Root_Command(cmd::View_Sequential_Results, [] { Generic_Graphics_Main(true); });
}

}  // namespace vistrell
