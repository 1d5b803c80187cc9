// Presentation graphics on the current target: a plot area (fractions of the target) with plot
// units, data sets with styles, axes with scales and user ticks, titles, legends, XY curves and
// markers, histograms, polar and pie plots, contour lines and filled contours with a colour key,
// 3-D units, view angles, surfaces and contour reliefs, and the gridding of scattered data.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Plot area as fractions of the target (x1, y1 lower left, x2, y2 upper right).
void Pg_Area(float x1, float y1, float x2, float y2);
// A new plot: its kind (kept; what is drawn is decided by the drawing call that follows), the
// number of data sets (1 to Max_Sets), the largest number of points, a style code and a set-up
// value (kept, no effect of its own). The style code is a sum of the bits below; the contour and
// surface calls read it (0 for neither: their plain look). The sets' styles, logarithmic axes and
// axis placements start afresh; the granularity and the filled-contour option stay.
//   Style_Graded      16  kit-chosen contours graded between sets 1 and 2 (lines fine, fills in
//                         Pg_Granularity steps: granulated); on a surface, one band per data set
//   Style_Smooth    2048  lines coarse (two pixels wide), fills and graded surfaces shaded
//                         smoothly (Smooth_Colours steps)
//   Style_User         8  filled contours in the sets' own colours with a key (IPgConFill2)
//   Style_Graduated   32  a surface graded from set 1's colour to set 2's in granularity steps
//   Style_Uniform    512  a surface in set 1's colour alone
//   Style_Polar       64  angles and radii converted to the plane (the polar plot's own way)
// A surface takes the first of Uniform, Smooth (graded smoothly), Graduated and Graded that is set.
inline constexpr int Style_User = 8, Style_Graded = 16, Style_Graduated = 32, Style_Polar = 64, Style_Uniform = 512,
                     Style_Smooth = 2048;
inline constexpr int Smooth_Colours = 128;
void Pg_New_Plot(int kind, int sets, int points, int option = 0, int setup = 0);
// Style of a data set (from 1): marker symbol (0 none), fill (0 outline, else solid), join (0 no
// line, 1 lines), line and marker colour values (as IGrColourN takes them).
void Pg_Style(int set, int symbol, int fill, int join, int colour1, int colour2);
// The marker of a data set alone. Sets are numbered 1 to Max_Sets: a new plot keeps its count
// within that range, and calls for sets above it do nothing.
inline constexpr int Max_Sets = 500;
void Pg_Set_Marker(int set, int marker);
void Pg_Log_Axes(bool x_log, bool y_log);
// Plot units. Equal limits for an axis are a kit error naming the call; that axis gets 0 to 1.
void IPgUnits(float x1, float y1, float x2, float y2);
void IPgUnitsZ(float z1, float z2);
// Outer radius of a polar plot (0 or less: a kit error, radius 1).
void IPgUnitsPolar(float radius);
// Conversions between plot units and the target's graphics units.
void Pg_To_Graphics(double x, double y, double& gx, double& gy);
void Graphics_To_Pg(double gx, double gy, double& x, double& y);

// The frame of the plot area; scales of the x and y axes ("T" ticks, "N" numbers, both by
// default), at the bottom and the left; user tick values of an axis. In a 3-D view (after the
// view angles or a 3-D drawing call, until the next new plot) the x and y scales run along the
// box's floor edges nearer the viewer, ticks pointing away from the box, and the x and y labels
// stand level beyond them (their place along the axis as in a flat plot).
void Pg_Border();
void Pg_X_Scale(std::string_view option = "TN");
void Pg_Y_Scale(std::string_view option = "TN");
void Pg_X_User_Scale(const std::vector<float>& values, int n, std::string_view option = "TN");
void Pg_Y_User_Scale(const std::vector<float>& values, int n, std::string_view option = "TN");
// Title above the plot area ('L', 'C' or 'R'; 'N' none), axis labels below and left of it.
void Pg_Title(std::string_view text, char placement = 'C');
// The x label's option: 'L', 'C' or 'R' for its place along the axis, 'N' for none. The y label's
// (and the z label's): "--" or 'N' none; 'T', 'C' or 'B' its place (top, centre, bottom); 'V' the
// letters stacked, 'R' the line turned a quarter clockwise, '9' anticlockwise (the y label's
// default; the z label is level by default). A position from 0 to 1 along the axis overrides the
// place letter.
void Pg_X_Label(std::string_view text, std::string_view option = "C", double position = -1);
void Pg_Y_Label(std::string_view text, std::string_view option = "C", double position = -1);
// Places the x axis (axis 1) at a y value, or the y axis (axis 2) at an x value, for the scales
// drawn after (until the next new plot).
void Pg_Axis_Position(int axis, double value);
// The left and right y axes placed at x values; both axes through a point; the right y axis's
// scale (ticks inwards, numbers outside); grid lines across the plot area at the ticks of axis 1
// (x) or 2 (y) when the option is not 0; the number of decimals of the scales' numbers (-1 as
// short as each goes).
void Pg_Y_Axis_Positions(double left, double right);
void Pg_Axes_Through(double x, double y);
void Pg_Y_Scale_Right(std::string_view option = "TN");
void Pg_Grid_Lines(int axis, int option = 1);
void Pg_Scale_Decimals(int decimals);
// Gaps between the plot area (or its axis) and item 1 the title, 2 the x title, 3 the y title, 4
// the x scale's numbers, 5 the y scale's numbers, in character heights (negative: the kit's own);
// tick lengths as factors of the kit's (x, y); sizes of the scales' numbers, of the axis titles
// and of the z scale's numbers as factors of the current font (0 or less: 1).
void Pg_Spacing(int item, float value);
void Pg_Tick_Length(float x_factor, float y_factor);
void Pg_Character_Sizes(float numbers, float titles, float third = 1);
// Clipping of curves, markers and error bars to the plot area: option "P" (as at the start), any
// other none.
void Pg_Clipping(std::string_view option);
// The z axis's label beside the box's upright edge, with an option as the y label's.
void Pg_Z_Label(std::string_view text, std::string_view option = "C", double position = -1);
// The text angle in degrees of the numbers of axis 1 (x), 2 (y) or 3 (z); the second value is
// accepted.
void Pg_Axis_Angle(int axis, float degrees, float second = 0);
// The key area as fractions of the target; x1 above x2 (as 1, 1, 0, 0) is the default place,
// right of the plot area.
void Pg_Key_Area(float x1, float y1, float x2, float y2);
// Legend of the sets: inside the key area when one is set (its right part with option "R"),
// else at the upper right inside the plot area; option "P" appends each slice's share of the last
// pie in per cent, "(F5.1)" followed by "%".
void Pg_Legend(const std::vector<std::string>& texts, int n, std::string_view option = "");

void Pg_XY_Plot(int set, const std::vector<float>& x, const std::vector<float>& y, int n);
// Bars of n values at x = 1..n (plot units should span 0.5 to n + 0.5).
void Pg_Histogram(int set, const std::vector<float>& values, int n);
// Angles in degrees, radii in the polar units; the centre is the plot area's.
void Pg_Polar_Plot(int set, const std::vector<float>& angles, const std::vector<float>& radii, int n);
// Slices in the sets' colours, anticlockwise from the start angle (degrees from +x); a slice whose
// flag in explode is not blank is pulled out of the pie.
void Pg_Pie_Chart(const std::vector<float>& values, int n, float start_angle = 0, std::string_view explode = "");
// Bars from (x1, y1) to (x2, y2) of n points in the current colour, inside the plot area.
void Pg_Error_Bars(const std::vector<float>& x1, const std::vector<float>& y1, const std::vector<float>& x2,
                   const std::vector<float>& y2, int n);

// Contour lines of a grid z(nx, ny) over the plot units, level k in the colour of set k.
// Lines of a plot with Style_Smooth are coarse (two pixels wide).
void Pg_Contour_Plot(const std::vector<float>& z, int nx, int ny, const std::vector<float>& levels, int nlev);
// Filled contours between the given levels, band k in set k's colour. Filled-contour option 0 (at
// the start): each level is the top of its band, values below levels[1] take set 1's colour,
// those from levels[k-1] up set k, and the last band runs on above the last level. Option 10:
// each level is the bottom of its band, values from levels[k] up take set k's colour (the last
// from the last level up) and values below the first level are left unfilled. Other options
// are option 0.
void IPgConFill2(const std::vector<float>& z, int nx, int ny, const std::vector<float>& levels);
inline constexpr int Fill_From_Levels = 10;
void Pg_Fill_Option(int option);
// Line contours at levels the kit chooses: one per data set of the plot, evenly inside the z
// units, coloured from data set 1's colour to set 2's; filled contours in as many equal bands as
// the granularity (Graded_Colours at the start), graded likewise (Smooth_Colours bands with
// Style_Smooth).
void Pg_Contour_Lines(const std::vector<float>& z, int nx, int ny);
inline constexpr int Graded_Colours = 16;
void Pg_Filled_Contours(const std::vector<float>& z, int nx, int ny);
// The granularity: the number of graded colours of graded fills and surfaces, kept within 3 to
// 50; it stays until changed.
void Pg_Granularity(int colours);
int Pg_Granularity();
// Colour key of the last filled contours in the key area, labels in the current colour: the
// levels written with a format (each at the top of its box, the level its band ends at), or the
// given labels (cut to length characters) beside the middle of their boxes, or at their tops with
// option "U" (upper boundaries).
void Pg_Colour_Key(std::string_view format = "(f8.2)");
void Pg_Colour_Key(const std::vector<std::string>& labels, int n, int length, std::string_view option = "");

// 3-D: view angles in degrees (the elevation kept within 0 to 45; an azimuth of a full circle or
// more either way is 0, a negative one has 360 added), a surface of z(nx, ny) over the plot and z
// units, and the contour relief (contour lines at their heights).
void Pg_View_Angles(float elevation, float azimuth);
// A 3-D line of a data set in its colour; walls of the 3-D box (option 4: the floor and the two
// far sides in three colours, others none); the box's edges in the current colour (walls first);
// the scale of the z axis along the box's upright edge at the lower x and y ("T", "N").
void Pg_XYZ_Plot(int set, const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& z, int n);
void Pg_Walls_3D(int option, int colour1, int colour2, int colour3);
void Pg_Frame_3D();
void Pg_Z_Scale(std::string_view option = "TN");
// The surface. Style code without surface bits: with one data set in its colour, edges in its
// second colour; with two, each cell in one of the granularity's bands of its height from set 1's
// colour to set 2's; with more, in the colour of the set whose band its height falls in. Style
// codes: Style_Uniform every cell in set 1's colour; Style_Smooth Smooth_Colours bands graded
// through the sets' colours in order; Style_Graduated with two sets graded in the granularity's
// bands, with more one band per set; Style_Graded one equal band per data set in its colour.
// With several sets or a style code the lattice takes palette slot 0's colour.
void IPgSurf3Data(const std::vector<float>& z, int nx, int ny);
void Pg_Contour_Relief(const std::vector<float>& z, int nx, int ny, const std::vector<float>& levels, int nlev);

// Scattered points (x, y, z) onto an nx by ny grid over the plot units by inverse-distance
// weighting (power 2, the points within radius in plot units; radius 0 takes all).
void Pg_Grid_Settings(float radius);
// A rectangular search instead: the points within half_x and half_y of a node count; and the value
// a node takes when no point reaches it (0 at the start).
void Pg_Grid_Search(float half_x, float half_y);
void Pg_Grid_Empty(float value);
void Pg_Grid_Scattered(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& z, int n,
                       int nx, int ny, std::vector<float>& grid);

}  // namespace kit
