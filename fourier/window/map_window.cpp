// The map view: every command changes the view state and redraws the whole drawing into the
// off-screen picture, which is then copied into the window in one step.
#include "map_window.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "atoms/atoms_in_cell.h"
#include "choosers.h"
#include "density_map.h"
#include "dialogs.h"
#include "events.h"
#include "graphics.h"
#include "graphics_units.h"
#include "hardcopy.h"
#include "isosurface_view.h"
#include "levels.h"
#include "lunmaris_main.h"
#include "lunmaris_resources.h"
#include "map_dialogs.h"
#include "map_sections.h"
#include "menus.h"
#include "message_box.h"
#include "presentation.h"
#include "settings.h"
#include "system/format_engine.h"
#include "windows.h"

namespace lunmaris::window {

namespace {

namespace fs = std::filesystem;

// Zero means that no picture exists yet. The drawing functions select this picture as their target
// and copy it to the window at the end, so it must exist before the first redraw and be made again
// when the window changes size.
int Picture = 0;  // the off-screen picture of the window's size
// Button is 0 while no mouse button is held. X and Y keep the last pointer position in graphics
// units, so each move event yields the small difference since the event before it.
struct Drag {
  int Button = 0;
  float X = 0, Y = 0;
} Drag_State;
// Drawing_Levels fills this on each redraw, and its size afterwards is the number of levels that
// the plot and the legend use.
std::vector<float> Level_Values(20);
// The atoms are expanded over the cell only when a section first shows them, then reused by later
// redraws. Leaving the map view frees the list and clears the flag, so the next visit expands the
// atoms again.
quellix::atoms::Atom_List_Type Section_Atoms;
bool Section_Atoms_Built = false;
// Holds the section with its two axes exchanged for the relief. It is kept between redraws because
// dragging a relief redraws it at every mouse move.
std::vector<float> Relief_Work;

const std::array<const char*, 3> Axis_Names{"x/a", "y/b", "z/c"};

void Make_Picture() {
  kit::Window_Select(0);
  if (Picture != 0) kit::WBitmapDestroy(Picture);
  kit::WBitmapGet(Picture, 0);
}

void Redraw() {
  if (View.View_Mode == 4) Draw_Isosurface_View();
  else Redraw_Map_Section();
}

// The buttons stand in the order of view modes 1 to 4, so exactly the one of the current mode is
// checked.
void Check_Mode_Button() {
  const int buttons[4] = {Cmd_Contour_2D, Cmd_Filled_2D, Cmd_Contour_3D, Cmd_Isosurface};
  for (int m = 1; m <= 4; ++m) kit::WMenuSetState(buttons[m - 1], kit::Item_Checked, View.View_Mode == m ? 1 : 0);
}

void Set_Enabled(std::initializer_list<int> items, int value) {
  for (int item : items) kit::WMenuSetState(item, kit::Item_Enabled, value);
}

// A grid of n intervals has n + 1 sections, because both ends count: 48 divisions give sections 1
// to 49. Section_Axes puts the two in-plane axes first and the stacking axis at index 2.
int Section_Count(int direction) { return Input.Inp_Grid[Section_Axes(direction)[2]] + 1; }

void Show_Section_Caption() {
  namespace sys = quellix::system;
  const auto& v = View;
  std::string caption;
  // Section directions count from 1 and start with Z, so direction 1 is stacked along Z, 2 along X
  // and 3 along Y; entry 0 only fills the place.
  static const char* names[4] = {"", "Z", "X", "Y"};
  if (v.Plane_Section) {
    caption = " Plane section";
  } else if (v.Sum_Layers) {
    caption = sys::Write_Format("(a,10x,f7.4,a,f7.4)", std::string(" Add Layers ") + names[v.Section_Direction] + " ",
                                v.Sum_Intervals[0][0], " <->", v.Sum_Intervals[0][1]);
  } else {
    // The layer number counts from 1, so the depth is the lower limit plus (index - 1) steps: with
    // limit 0 and step 0.02, layer 11 lies at 0.2000.
    const int d = Section_Axes(v.Section_Direction)[2];
    const std::array<float, 3> start{Map.Xlim[0], Map.Ylim[0], Map.Zlim[0]};
    caption = sys::Write_Format("(a,i3,a,i3,10x,a,f7.4)", std::string(" Layer ") + names[v.Section_Direction] + ": ",
                                v.Section_Index[d], "/", Input.Inp_Grid[d] + 1,
                                std::string(" ") + names[v.Section_Direction] + ": ",
                                start[d] + (v.Section_Index[d] - 1) * Map.Map_Step[d]);
  }
  caption.resize(100, ' ');
  kit::Status_Bar_Text(1, caption);
}

// Graphics units of a point in plot units, and a length of pixels as graphics units.
void To_Graphics(double x, double y, double& gx, double& gy) { kit::Pg_To_Graphics(x, y, gx, gy); }

// Goes through whole pixels and back, so tick lengths and text distances stay the same on the
// screen whatever the units of the plot. The result depends on the drawing target selected at the
// time.
void Pixel_Shift(double gx, double gy, int dx, int dy, double& ox, double& oy) {
  int px = 0, py = 0;
  kit::Units_To_Pixels(gx, gy, px, py);
  float fx = 0, fy = 0;
  kit::Pixels_To_Units(px + dx, py + dy, fx, fy);
  ox = fx;
  oy = fy;
}

// Corners run round the outline: p[0] to p[1] is the edge of the second axis and p[0] to p[3] that
// of the first. Ticks and numbers go only on these two edges, which meet at p[0].
void Draw_Section_Frame(const std::array<std::array<float, 2>, 4>& p, bool numbers) {
  std::array<std::array<double, 2>, 4> g{};
  for (int i = 0; i < 4; ++i) To_Graphics(p[i][0], p[i][1], g[i][0], g[i][1]);
  kit::Move_To(g[0][0], g[0][1]);
  // The index modulo 4 brings the last line back to corner 0 and closes the outline.
  for (int i = 1; i <= 4; ++i) kit::Line_To(g[i % 4][0], g[i % 4][1]);
  // Eleven ticks divide each edge into tenths, both ends included; j = 3 lies 30 % of the way from
  // p[0]. Interpolating between the corners keeps the ticks on the edge when it is slanted.
  for (int j = 0; j <= 10; ++j) {
    const double hx = g[0][0] + j / 10.0 * (g[3][0] - g[0][0]), hy = g[0][1] + j / 10.0 * (g[3][1] - g[0][1]);
    double ox, oy;
    Pixel_Shift(hx, hy, 0, 4, ox, oy);
    kit::Join_Points(hx, hy, ox, oy);
    const double vx = g[0][0] + j / 10.0 * (g[1][0] - g[0][0]), vy = g[0][1] + j / 10.0 * (g[1][1] - g[0][1]);
    Pixel_Shift(vx, vy, -4, 0, ox, oy);
    kit::Join_Points(vx, vy, ox, oy);
  }
  if (!numbers) return;
  const auto& v = View;
  double ox, oy;
  Pixel_Shift(g[0][0], g[0][1], 0, 15, ox, oy);
  kit::Draw_Number(ox, oy, v.Section_Start[0], "(f4.1)");
  Pixel_Shift(g[3][0], g[3][1], 0, 15, ox, oy);
  kit::Draw_Number(ox, oy, v.Section_End[0], "(f4.1)");
  // Right-justified numbers end 15 pixels left of the edge whatever their width. Left
  // justification is put back afterwards for the text drawn later.
  kit::Text_Justify('R');
  Pixel_Shift(g[0][0], g[0][1], -15, 0, ox, oy);
  kit::Draw_Number(ox, oy, v.Section_Start[1], "(f4.1)");
  Pixel_Shift(g[1][0], g[1][1], -15, 0, ox, oy);
  kit::Draw_Number(ox, oy, v.Section_End[1], "(f4.1)");
  kit::Text_Justify('L');
}

// Paints in the background the parts of the plot box outside the cell's parallelogram.
void Mask_Outside_Cell(const std::array<std::array<float, 2>, 4>& p, int kind) {
  // Colour 0 is the view's background, so the triangles wipe what the contours and atoms left
  // outside the cell. The fill style and the foreground colour 120 are restored at the end.
  kit::IGrColourN(0);
  kit::Fill_Style(4);
  auto triangle = [](const std::array<float, 2>& a, const std::array<float, 2>& b, bool left) {
    // The corner of the edge's bounding box that lies outside: on the left of an edge going up
    // for the first slanted edge, on its right for the opposite edge.
    const float cx = left ? std::min(a[0], b[0]) : std::max(a[0], b[0]);
    // An edge is rising when x and y grow together. For the left edge from (0,0) to (3,8) the
    // outer corner is (0,8); for one leaning the other way, to (-3,8), it is (-3,0). A vertical
    // edge gives a triangle without area, so nothing is wiped.
    const bool rising = (b[0] >= a[0]) == (b[1] >= a[1]);
    const float cy = left ? (rising ? std::max(a[1], b[1]) : std::min(a[1], b[1]))
                          : (rising ? std::min(a[1], b[1]) : std::max(a[1], b[1]));
    double x1, y1, x2, y2, x3, y3;
    To_Graphics(a[0], a[1], x1, y1);
    To_Graphics(b[0], b[1], x2, y2);
    To_Graphics(cx, cy, x3, y3);
    kit::IGrTriangle(x1, y1, x2, y2, x3, y3);
  };
  if (kind == 1) {
    // Slanted H edges (p1-p4 below, p2-p3 above).
    auto below = [&](const std::array<float, 2>& a, const std::array<float, 2>& b) {
      // The corner lies under the higher end of the edge: for (0,0) to (10,3) it is (10,0).
      const float cx = a[1] <= b[1] ? std::max(a[0], b[0]) : std::min(a[0], b[0]);
      double x1, y1, x2, y2, x3, y3;
      To_Graphics(a[0], a[1], x1, y1);
      To_Graphics(b[0], b[1], x2, y2);
      To_Graphics(cx, std::min(a[1], b[1]), x3, y3);
      kit::IGrTriangle(x1, y1, x2, y2, x3, y3);
    };
    below(p[0], p[3]);
    auto above = [&](const std::array<float, 2>& a, const std::array<float, 2>& b) {
      // This mirrors the lower edge, with the corner over the lower end: for (0,8) to (10,11) it
      // is (0,11).
      const float cx = a[1] >= b[1] ? std::max(a[0], b[0]) : std::min(a[0], b[0]);
      double x1, y1, x2, y2, x3, y3;
      To_Graphics(a[0], a[1], x1, y1);
      To_Graphics(b[0], b[1], x2, y2);
      To_Graphics(cx, std::max(a[1], b[1]), x3, y3);
      kit::IGrTriangle(x1, y1, x2, y2, x3, y3);
    };
    above(p[1], p[2]);
  } else {
    triangle(p[0], p[1], true);
    triangle(p[3], p[2], false);
  }
  kit::Fill_Style(0);
  kit::IGrColourN(120);
}

// Each atom is tried at several cell translations, and every copy inside the box from lo to hi is
// drawn as a circle with its label. The box is the drawn section in two directions and a thin slab
// around it in the third.
void Draw_Section_Atoms() {
  auto& v = View;
  if (!Section_Atoms_Built) {
    quellix::atoms::Expand_Atom_List_To_Cell(Map.Map_SpG, Input.Inp_Atoms, Section_Atoms, true);
    Section_Atoms_Built = true;
  }
  const auto ax = Section_Axes(v.Section_Direction);
  const bool oblique = Map.Oblique[v.Section_Direction - 1] != 0;
  const std::array<const std::array<float, 2>*, 3> lims{&Map.Xlim, &Map.Ylim, &Map.Zlim};
  std::array<float, 3> lo{}, hi{};
  // These translations of one cell either way serve a plane section; the other sections replace
  // them with a range taken from the map limits.
  std::array<int, 3> t0{-1, -1, -1}, t1{1, 1, 1};
  const float d = v.Section_Start[2] + (v.Section_Index[ax[2]] - 1) * v.Section_Step[2];
  if (!v.Plane_Section) {
    lo[ax[0]] = v.Section_Start[0], hi[ax[0]] = v.Section_End[0];
    lo[ax[1]] = v.Section_Start[1], hi[ax[1]] = v.Section_End[1];
    // A sum shows the atoms from the start of its first interval to the end of its last, including
    // those in gaps between intervals. A single section shows those within one step on either side
    // of its depth d.
    if (v.Sum_Layers) lo[ax[2]] = v.Sum_Intervals[0][0], hi[ax[2]] = v.Sum_Intervals[std::max(0, v.Sum_Count - 1)][1];
    else lo[ax[2]] = d - v.Section_Step[2], hi[ax[2]] = d + v.Section_Step[2];
    for (int a = 0; a < 3; ++a) {
      // Limits 0 to 1 give translations -1 to 1, and limits -1 to 2 give -2 to 2. Copies that fall
      // outside are dropped by the box test below.
      t0[a] = static_cast<int>(std::lround((*lims[a])[0])) - 1;
      t1[a] = static_cast<int>(std::lround((*lims[a])[1]));
    }
  } else {
    // For a plane the box is in the plane's own frame: its extent along the two axes, and 0.1
    // either side of the offset along the third.
    lo = {v.Plane_Extent[0], v.Plane_Extent[2], v.Plane_Offset - 0.1f};
    hi = {v.Plane_Extent[1], v.Plane_Extent[3], v.Plane_Offset + 0.1f};
  }
  // The small margin keeps atoms that lie exactly on the upper border, such as a copy at x = 1,
  // from being lost to rounding.
  for (auto& h : hi) h += 0.0001f;
  float gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
  // The radius is 15 pixels expressed in graphics units, so the circles keep their size whatever
  // the scale of the section.
  kit::Pixels_To_Units(0, 0, gx0, gy0);
  kit::Pixels_To_Units(15, 0, gx1, gy1);
  const double radius = std::fabs(gx1 - gx0);
  for (int n = 0; n < Section_Atoms.Natoms; ++n) {
    const auto& atom = Section_Atoms.Atom[n];
    // Labels beginning with PK in either case count as peaks and are drawn only if the user asked
    // for them.
    std::string head = atom.Label.substr(0, 2);
    for (auto& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!v.Plot_Peaks_Too && head == "PK") continue;
    for (int tx = t0[0]; tx <= t1[0]; ++tx)
      for (int ty = t0[1]; ty <= t1[1]; ++ty)
        for (int tz = t0[2]; tz <= t1[2]; ++tz) {
          const Point3 p{atom.X[0] + tx, atom.X[1] + ty, atom.X[2] + tz};
          double px = 0, py = 0;
          float o = 0;
          if (v.Plane_Section) {
            const Point3 q = Cartesian_To_Plane_Frame(Cell_Frac_To_Cart(p));
            bool inside = true;
            for (int a = 0; a < 3; ++a) inside = inside && q[a] >= lo[a] && q[a] <= hi[a];
            if (!inside) continue;
            px = q[0], py = q[1], o = q[2] - v.Plane_Offset;
          } else {
            bool inside = true;
            for (int a = 0; a < 3; ++a) inside = inside && p[a] >= lo[a] && p[a] <= hi[a];
            if (!inside) continue;
            o = p[ax[2]] - d;
            // The position must be in the units that Section_Extent gave the plot: Cartesian
            // components for an oblique section, fractions of the cell otherwise.
            if (oblique) {
              const Point3 c = Cell_Frac_To_Cart(p);
              px = c[ax[0]], py = c[ax[1]];
            } else {
              px = p[ax[0]], py = p[ax[1]];
            }
          }
          double gx, gy;
          To_Graphics(px, py, gx, gy);
          // The colour tells the atom's place relative to the section: 16 when it lies on it, 128
          // when below and 192 when above.
          kit::IGrColourN(std::fabs(o) <= 0.0001f ? 16 : o < 0 ? 128 : 192);
          kit::Fill_Style(4);
          kit::IGrCircle(gx, gy, radius);
          kit::Fill_Style(0);
          kit::IGrColourN(120);
          kit::Draw_Text(gx, gy, atom.Label.substr(0, std::min<std::size_t>(20, atom.Label.size())));
        }
  }
}

}  // namespace

// Only the palette changes here, so callers redraw afterwards. Level i gets entry 196 + i, hence
// 197 to 216 for the 20 levels; Plot_Section_Levels uses the same numbering.
void Apply_View_Colours() {
  kit::Palette_Colour(0, View.Background_Colour);
  kit::Palette_Colour(120, View.Foreground_Colour);
  const auto levels = Level_Colours();
  for (int i = 1; i <= 20; ++i) kit::Palette_Colour(196 + i, levels[i - 1]);
}

namespace {

// The extent of the section in angstroms along its two axes (eh, ev) and the units of its
// corners: a plane of its own extent, an oblique section of the plot window, or the cell's
// section between its start and end.
void Section_Extent(const std::array<int, 3>& ax, bool oblique, float& eh, float& ev, std::array<float, 4>& units) {
  auto& v = View;
  if (v.Plane_Section) {
    const auto& e = v.Plane_Extent;
    // The corners follow the order Draw_Section_Frame expects. For a plane they are set here, so
    // this function has to run before the frame is drawn.
    v.Cell_Outline = {{{e[0], e[2]}, {e[0], e[3]}, {e[1], e[3]}, {e[1], e[2]}}};
    eh = std::fabs(e[1] - e[0]);
    ev = std::fabs(e[3] - e[2]);
    units = {e[0], e[2], e[1], e[3]};
  } else if (oblique) {
    eh = v.Plot_Window[1] - v.Plot_Window[0];
    ev = v.Plot_Window[3] - v.Plot_Window[2];
    units = {v.Plot_Window[0], v.Plot_Window[2], v.Plot_Window[1], v.Plot_Window[3]};
  } else {
    const auto& lengths = Input.Inp_Cell.Lengths;
    // The extent is the cell length times the fraction shown, so half of a 12 angstrom axis gives
    // 6, while the units of the corners stay fractions.
    eh = lengths[ax[0]] * std::fabs(v.Section_End[0] - v.Section_Start[0]);
    ev = lengths[ax[1]] * std::fabs(v.Section_End[1] - v.Section_Start[1]);
    units = {v.Section_Start[0], v.Section_Start[1], v.Section_End[0], v.Section_End[1]};
  }
  // The caller divides by both extents to get its scale, so a section without width or height must
  // not give zero.
  eh = std::max(eh, 1e-6f);
  ev = std::max(ev, 1e-6f);
}

// The section's n levels as contours, filled contours or a relief.
void Plot_Section_Levels(const std::array<float, 4>& units, int n) {
  auto& v = View;
  const auto [lo, hi] = Drawing_Level_Range();
  const int m1 = v.Section_Grid.n1, m2 = v.Section_Grid.n2;
  const int option = v.View_Mode == 1 ? 0 : v.View_Mode == 2 ? 8 : 33;
  kit::Pg_New_Plot(8, n, m1 * m2, option);
  for (int i = 1; i <= n; ++i) {
    if (v.View_Mode == 1) kit::Pg_Style(i, 0, 0, 1, 196 + i, 196 + i);
    else if (v.View_Mode == 2) kit::Pg_Style(i, 4, 3, 3, 196 + i, 196 + i);
    else kit::Pg_Style(i, 4, 0, 0, 196 + i, 196 + i);
  }
  kit::IPgUnits(units[0], units[1], units[2], units[3]);
  if (v.View_Mode == 1) {
    kit::Pg_Contour_Plot(v.Section_Grid.values, m1, m2, Level_Values, n);
  } else if (v.View_Mode == 2) {
    kit::Pg_Fill_Option(kit::Fill_From_Levels);
    kit::IPgConFill2(v.Section_Grid.values, m1, m2, Level_Values);
  } else {
    Relief_Work.resize(static_cast<std::size_t>(m1) * m2);
    // The relief takes the second axis as its fastest index, so value (i, j) goes to (j - 1) + m2
    // * (i - 1): with m2 = 5, value (2, 3) lands at 7. The corner units, the dimensions and the
    // axis labels are exchanged to match; change them together.
    for (int j = 1; j <= m2; ++j)
      for (int i = 1; i <= m1; ++i)
        Relief_Work[(j - 1) + static_cast<std::size_t>(m2) * (i - 1)] = v.Section_Grid(i, j);
    kit::IPgUnits(units[1], units[0], units[3], units[2]);
    kit::IPgUnitsZ(lo, hi);
    kit::Pg_View_Angles(v.View_Elevation, v.View_Azimuth);
    kit::Pg_Contour_Relief(Relief_Work, m2, m1, Level_Values, n);
  }
}

// The scales and labels of the section's axes, or the frame of a plane or oblique section.
void Draw_Section_Axes(const std::array<int, 3>& ax, bool oblique) {
  auto& v = View;
  kit::IGrColourN(120);
  kit::WGrTextFont(103, 1);
  if (v.View_Mode == 3) {
    kit::Pg_Character_Sizes(0.3f, 0.3f, 0.7f);
    kit::Pg_X_Scale("TN");
    kit::Pg_Y_Scale("TN");
    kit::IGrColourN(60);
    kit::Pg_Z_Scale("TN");
    kit::IGrColourN(120);
    // The labels are crossed because the relief is plotted with its two axes exchanged.
    kit::Pg_X_Label(Axis_Names[ax[1]]);
    kit::Pg_Y_Label(Axis_Names[ax[0]]);
    kit::Pg_Z_Label("Density");
  } else if (v.Plane_Section) {
    // A plane's axes are not cell axes, so it gets ticks but neither numbers nor axis names.
    Draw_Section_Frame(v.Cell_Outline, false);
  } else {
    kit::Pg_Character_Sizes(0.65f, 0.45f);
    // An oblique section is plotted in angstroms, so the kit's own scales would not read in
    // fractions. The frame follows the slanted outline and prints the fractional start and end
    // itself.
    if (oblique) {
      Draw_Section_Frame(v.Cell_Outline, true);
    } else {
      kit::Pg_Border();
      kit::Pg_X_Scale("TN");
      kit::Pg_Y_Scale("TN");
    }
    kit::Pg_X_Label(Axis_Names[ax[0]]);
    kit::Pg_Y_Label(Axis_Names[ax[1]]);
  }
}

void Draw_Level_Legend(int n) {
  std::vector<std::string> labels(n);
  for (int i = 0; i < n; ++i) {
    labels[i] = quellix::system::Write_Format("(f10.3)", Level_Values[i]);
    labels[i].resize(15, ' ');
  }
  kit::Pg_Title(Input.Inp_Title, 'L');
  // The key takes the strip from 0.85 to 0.98 of the width, which Redraw_Map_Section leaves free
  // when the legend is on.
  kit::Pg_Key_Area(0.85f, 0.1f, 0.98f, 0.9f);
  kit::Pg_Legend(labels, n, "R");
}

}  // namespace

// Everything is drawn into the picture and the window is touched only at the end. The order
// matters: the section is computed before its extent is read, the mask covers contours and atoms
// outside the cell, and the frame goes over the mask.
void Redraw_Map_Section() {
  auto& v = View;
  kit::IGrSelect(2, Picture);
  Reset_Drawing_Area();
  kit::Clear_Area();
  Compute_Map_Section();
  const int W = kit::Target_Width(), H = kit::Target_Height();
  // f is the largest share of the width the section may take and c its centre. With the legend it
  // ends at 0.45 + 0.34 = 0.79 at most, clear of the key at 0.85; without it the section is
  // centred.
  const float f = v.Show_Legend ? 0.68f : 0.75f, c = v.Show_Legend ? 0.45f : 0.5f;
  const auto ax = Section_Axes(v.Section_Direction);
  const bool oblique = !v.Plane_Section && Map.Oblique[v.Section_Direction - 1] != 0;
  float eh = 1, ev = 1;
  std::array<float, 4> units{};
  Section_Extent(ax, oblique, eh, ev, units);
  // One angstrom has the same length on both axes.
  const float s = std::min(f * W / eh, 0.68f * H / ev);
  // s is in pixels per angstrom. For a 1000 by 800 picture and a section of 10 by 8 angstroms
  // without legend, the width allows 75 and the height 68, so s = 68 and the area runs from 0.16
  // to 0.84 both ways.
  kit::Pg_Area(c - eh * s / (2 * W), 0.5f - ev * s / (2 * H), c + eh * s / (2 * W), 0.5f + ev * s / (2 * H));
  Drawing_Levels(Level_Values);
  const int n = static_cast<int>(Level_Values.size());
  Plot_Section_Levels(units, n);
  if (v.View_Mode != 3) {
    if (v.Show_Peaks) Draw_Section_Atoms();
    if (oblique) {
      const auto& p = v.Cell_Outline;
      // Kind 2 means that the edges along the first axis are level, so the other two may slant;
      // kind 1 means that the edges along the second axis are upright. A rectangle gives kind 2
      // and its mask has no area.
      const int kind = std::fabs(p[3][1] - p[0][1]) <= 0.0001f ? 2 : std::fabs(p[1][0] - p[0][0]) <= 0.0001f ? 1 : 0;
      Mask_Outside_Cell(p, kind);
    }
  }
  Draw_Section_Axes(ax, oblique);
  kit::Fill_Style(0);
  if (v.Show_Legend) Draw_Level_Legend(n);
  kit::WGrTextFont(101, 0);
  // Drawing must return to the window before the finished picture is copied into it.
  kit::IGrSelect(1, 0);
  kit::WBitmapPut(Picture, 0, 0, 0);
  Show_Section_Caption();
}

// The points are already turned and scaled, so the projection just drops z, which serves only for
// the colour. Bonds are drawn first and the surface covers them; polygons cover one another in the
// order Walk_Isosurface_Groups delivers them.
void Draw_Isosurface_View() {
  auto& v = View;
  kit::IGrSelect(2, Picture);
  kit::Clear_Area();
  kit::IGrUnits(v.Plot_Window[0], v.Plot_Window[2], v.Plot_Window[1], v.Plot_Window[3]);
  kit::IGrColourN(120);
  Walk_Bond_Lines([](int from, int to) {
    const auto& a = Bonds.Bond_Points[from - 1];
    const auto& b = Bonds.Bond_Points[to - 1];
    kit::Join_Points(a[0], a[1], b[0], b[1]);
  });
  const auto limits = Isosurface_Depth_Limits();
  std::vector<double> x(4), y(4);
  Walk_Isosurface_Groups([&](int code, int first, int) {
    const auto& pts = v.Isosurface_Points;
    // The whole group takes one colour, from the depth of its first vertex.
    kit::IGrColourN(Depth_Colour(pts[first][2], limits[0], limits[1]));
    auto polygon = [&](int start, int corners) {
      for (int k = 0; k < corners; ++k) {
        x[k] = pts[start + k][0];
        y[k] = pts[start + k][1];
      }
      kit::IGrPolygonSimple(x, y, corners);
    };
    // A quadrilateral given as a triangle and its fourth vertex, drawn whole: its line was drawn
    // from the kit's drawing position, which no polygon sets, across the picture.
    auto quadrilateral = [&](int start) {
      const std::array<int, 4> outline = Quadrilateral_Outline(start);
      for (int k = 0; k < 4; ++k) {
        x[k] = pts[outline[k]][0];
        y[k] = pts[outline[k]][1];
      }
      kit::IGrPolygonSimple(x, y, 4);
    };
    // The code tells how the points from first on are divided. Code 4, for example, is two
    // triangles and a quadrilateral, starting at first, first + 3 and first + 6. Other codes draw
    // nothing.
    switch (code) {
      case 1: polygon(first, 3); break;
      case 2: polygon(first, 4); break;
      case 3:
        polygon(first, 3);
        polygon(first + 3, 4);
        break;
      case 4:
        polygon(first, 3);
        polygon(first + 3, 3);
        polygon(first + 6, 4);
        break;
      case 5: quadrilateral(first); break;
      case 6:
        polygon(first, 3);
        quadrilateral(first + 3);
        break;
      default: break;
    }
  });
  kit::IGrColourN(120);
  kit::IGrSelect(1, 0);
  kit::WBitmapPut(Picture, 0, 0, 0);
}

void Start_Isosurface_View() {
  auto& v = View;
  // Returns at once if the mode is already 4, so a caller that needs the full start must set
  // another mode first, as Start_Map_View does.
  if (v.View_Mode == 4) return;
  v.View_Mode = 4;
  Check_Mode_Button();
  Set_Enabled({Cmd_Direction, Cmd_Layer_Up, Cmd_Layer_Down, Cmd_Add_Layers, Cmd_Animate, Cmd_Pointer, Cmd_Peaks,
               Cmd_Ascii, Cmd_Legend, Cmd_Plane, Cmd_Foreground},
              0);
  kit::Status_Bar_Text(1, "");
  Load_Bond_List();
  Compute_Isosurface();
  // Dragging turns and scales the surface, so this view needs mouse events even when the pointer
  // read-out is off.
  kit::Event_Enable(kit::Mouse_Button_Up, true);
  kit::Event_Enable(kit::Mouse_Move, true);
  Draw_Isosurface_View();
}

void Reset_Map_View() {
  auto& v = View;
  v.Sum_Layers = v.Show_Peaks = v.Show_Legend = v.Plane_Section = v.User_Levels = false;
  v.Sum_Count = 1;
  v.Section_Index = {1, 1, 1};
  v.Sum_Kind = Sum_Filter::All;
  // The isosurface is computed afresh because dragging changes its points in place. This branch
  // returns early and so leaves the menu and the mouse events as the isosurface view needs them.
  if (v.View_Mode == 4) {
    v.Keep_Isosurface_Limits = false;
    if (Bonds.Bond_List_Loaded) Recentre_Bond_List();
    Compute_Isosurface();
    Draw_Isosurface_View();
    return;
  }
  Set_Enabled(
      {Cmd_Direction, Cmd_Layer_Up, Cmd_Layer_Down, Cmd_Add_Layers, Cmd_Animate, Cmd_Pointer, Cmd_Peaks, Cmd_Ascii}, 1);
  kit::WMenuSetState(Cmd_Pointer, kit::Item_Checked, 0);
  kit::WMenuSetState(Cmd_Peaks, kit::Item_Checked, 0);
  v.Pointer_Active = false;
  kit::WCursorShape(0);
  // A relief is turned by dragging and keeps its mouse events; the flat views need them only for
  // the pointer, which has just been switched off.
  if (v.View_Mode != 3) {
    kit::Event_Enable(kit::Mouse_Button_Up, false);
    kit::Event_Enable(kit::Mouse_Move, false);
  }
  v.View_Azimuth = -90;
  v.View_Elevation = 22.5f;
  bool whole = true;
  for (const auto* lim : {&Map.Xlim, &Map.Ylim, &Map.Zlim})
    whole = whole && std::fabs((*lim)[0]) <= 0.0001f && std::fabs((*lim)[1] - 1) <= 0.0001f;
  // The extended map is rebuilt only if the limits differ from one whole cell. The step is then
  // one grid division, so 50 divisions give 0.02.
  if (!whole) {
    Map.Xlim = Map.Ylim = Map.Zlim = {0, 1};
    for (int a = 0; a < 3; ++a) {
      const float step = 1.0f / Input.Inp_Grid[a];
      Map.Map_Step[a] = step > 0.0001f ? step : 1;
    }
    Build_Extended_Map();
  }
  Redraw();
}

namespace {

// Proposed name from the code, chosen in the file chooser; empty when cancelled.
std::string Choose_Export_Name(const std::string& extension) {
  std::string name = State.Code_Name.empty() ? "lunmaris." + extension : State.Code_Name + "." + extension;
  kit::WSelectFile("Fourier Graphic File|*." + extension + "|", kit::Save_Dialog | kit::Prompt_On_Overwrite, name,
                   "Graphics File");
  // An empty result means cancelled, and callers then stop without writing.
  if (kit::Dialog_Info(kit::Exit_Button) != 1 || name.empty()) return {};
  const auto slash = name.find_last_of('/');
  // The search starts after the last slash, so a dot in a directory name does not count:
  // /maps.v/run.txt becomes /maps.v/run.ps, and a name without a dot gets the extension added.
  const auto dot = name.find('.', slash == std::string::npos ? 0 : slash + 1);
  return dot == std::string::npos ? name + "." + extension : name.substr(0, dot + 1) + extension;
}

void Hard_Copy(int device, const std::string& extension) {
  kit::Window_Select(0);
  const int W = kit::Window_Info(1), H = kit::Window_Info(2);
  double s = 1;
  if (device == kit::Device_Printer) {
    // Taking the smaller printer measure for both directions lets the picture fit whichever way
    // the page lies. A 1000 by 800 window with m = 2000 gives s = 2, hence 2000 by 1600, with its
    // proportions kept.
    const double m = std::min(kit::Graphics_Info(91), kit::Graphics_Info(92));
    s = std::min(m / W, m / H);
  } else {
    s = std::min(kit::Graphics_Info(101) / W, kit::Graphics_Info(102) / H);
  }
  kit::Hardcopy_Select(1, device);
  kit::Hardcopy_Option(1, static_cast<int>(std::lround(W * s)));
  kit::Hardcopy_Option(2, static_cast<int>(std::lround(H * s)));
  if (View.Background_Colour <= 4013372) kit::Hardcopy_Option(6, 2);
  std::string file = " ";
  if (device != kit::Device_Printer) {
    file = Choose_Export_Name(extension);
    if (file.empty()) return;
  }
  // The redraw has to lie between this call, which starts the copy, and the one with S, which
  // finishes it.
  if (!kit::IGrHardcopy(file)) return;
  Redraw();
  if (!kit::IGrHardcopy("S")) Show_Error("The file " + file + " could not be written");
}

}  // namespace

void Export_Map_PostScript() { Hard_Copy(kit::Device_PostScript, "ps"); }
void Export_Map_Metafile() { Hard_Copy(kit::Device_Metafile, "wmf"); }
void Print_Map_View() { Hard_Copy(kit::Device_Printer, ""); }

void Export_Map_Ascii() {
  const std::string name = Choose_Export_Name("asc");
  if (name.empty()) return;
  State.Asc_File = name;
  State.Error_Flag = false;
  Write_Section_Ascii();
}

namespace {

void Switch_Mode(int mode) {
  auto& v = View;
  if (v.View_Mode == mode) return;
  // The tests on the old mode must come before View_Mode is assigned. Leaving the isosurface
  // restores the drawing area, which that view replaced with its own units, and enables the
  // section commands again.
  if (v.View_Mode == 4) {
    Reset_Drawing_Area();
    Set_Enabled({Cmd_Direction, Cmd_Layer_Up, Cmd_Layer_Down, Cmd_Add_Layers, Cmd_Animate, Cmd_Pointer, Cmd_Peaks,
                 Cmd_Legend, Cmd_Foreground, Cmd_Ascii, Cmd_Plane},
                1);
    v.Keep_Isosurface_Limits = false;
  }
  // The flat views go back to mouse events only if the pointer is on, while a relief always needs
  // them.
  if ((v.View_Mode == 4 || v.View_Mode == 3) && mode != 3) {
    kit::Event_Enable(kit::Mouse_Button_Up, v.Pointer_Active);
    kit::Event_Enable(kit::Mouse_Move, v.Pointer_Active);
  }
  v.View_Mode = mode;
  Check_Mode_Button();
  if (mode == 3) {
    kit::Event_Enable(kit::Mouse_Button_Up, true);
    kit::Event_Enable(kit::Mouse_Move, true);
    Set_Enabled({Cmd_Pointer}, 0);
  } else {
    Set_Enabled({Cmd_Pointer}, 1);
  }
  Redraw();
}

void Choose_Colour(int& colour) {
  int rgb = colour;
  kit::WSelectColour(rgb);
  if (kit::Dialog_Info(kit::Exit_Button) == 1) {
    // The argument refers to a colour in View, so it must be assigned before Apply_View_Colours
    // reads it from there.
    colour = rgb;
    Apply_View_Colours();
    State.Settings_Modified = true;
  }
  if (State.Settings_Modified) Redraw();
}

// Turns the mouse position into plot units, then into cell fractions by the kind of section, and
// shows them with the density. Outside the section the usual caption comes back.
void Pointer_Read_Out(const kit::Win_Message& m) {
  auto& v = View;
  double u = 0, w = 0;
  kit::Graphics_To_Pg(m.GX, m.GY, u, w);
  const auto ax = Section_Axes(v.Section_Direction);
  Point3 x{};
  bool inside = false;
  if (v.Plane_Section) {
    const auto& e = v.Plane_Extent;
    inside = u >= e[0] && u <= e[1] && w >= e[2] && w <= e[3];
    x = Cell_Cart_To_Frac(Plane_Frame_To_Cartesian({static_cast<float>(u), static_cast<float>(w), v.Plane_Offset}));
  } else if (Map.Oblique[v.Section_Direction - 1]) {
    const float d = v.Section_Start[2] + (v.Section_Index[ax[2]] - 1) * v.Section_Step[2];
    // The section's Cartesian height comes from the point at depth d with both other fractions
    // zero. With the mouse position as the two other components, converting back gives the
    // fractions, and the limits are tested on these because the outline is slanted.
    Point3 depth{};
    depth[ax[2]] = d;
    Point3 c{};
    c[ax[0]] = static_cast<float>(u);
    c[ax[1]] = static_cast<float>(w);
    c[ax[2]] = Cell_Frac_To_Cart(depth)[ax[2]];
    x = Cell_Cart_To_Frac(c);
    inside = x[ax[0]] >= v.Section_Start[0] - 0.0001f && x[ax[0]] <= v.Section_End[0] + 0.0001f &&
             x[ax[1]] >= v.Section_Start[1] - 0.0001f && x[ax[1]] <= v.Section_End[1] + 0.0001f;
  } else {
    x[ax[0]] = static_cast<float>(u);
    x[ax[1]] = static_cast<float>(w);
    x[ax[2]] = v.Section_Start[2] + (v.Section_Index[ax[2]] - 1) * v.Section_Step[2];
    inside = u >= v.Section_Start[0] && u <= v.Section_End[0] && w >= v.Section_Start[1] && w <= v.Section_End[1];
  }
  if (!inside) return Show_Section_Caption();
  const float density = Value_At_Section_Point(static_cast<float>(u), static_cast<float>(w));
  std::string line = quellix::system::Write_Format("(a,f7.3,3x,a,f7.3,3x,a,f7.3,3x,a,f9.3)", "X:", x[0], "Y:", x[1],
                                                   "Z:", x[2], "Density:", density);
  line.resize(80, ' ');
  kit::Status_Bar_Text(1, line);
}

void Handle_Map_Mouse_Move(const kit::Win_Message& m) {
  auto& v = View;
  if (v.View_Mode <= 2) {
    if (v.Pointer_Active) Pointer_Read_Out(m);
    return;
  }
  // The last position is updated at every move, even with no button held, so a drag never starts
  // with a jump.
  const float dx = m.GX - Drag_State.X, dy = m.GY - Drag_State.Y;
  Drag_State.X = m.GX;
  Drag_State.Y = m.GY;
  if (v.View_Mode == 3) {
    if (Drag_State.Button != kit::Left_Button) return;
    // Only the direction of the move counts: each event turns the relief by 1 degree and tilts it
    // by 0.75, held between 0 and 45. From the initial 22.5 it takes 30 upward events to reach 45.
    v.View_Azimuth = std::fmod(v.View_Azimuth + (dx > 0 ? 1.0f : -1.0f), 360.0f);
    v.View_Elevation = dy > 0 ? std::min(v.View_Elevation + 0.75f, 45.0f) : std::max(v.View_Elevation - 0.75f, 0.0f);
    Redraw_Map_Section();
    return;
  }
  const auto& w = v.Plot_Window;
  // A drag across the full width or height of the plot window adds up to an angle of 45. The lower
  // bound avoids dividing by zero when the window has no extent.
  const float ax = 45 * dx / std::max(1e-6f, w[1] - w[0]), ay = 45 * dy / std::max(1e-6f, w[3] - w[2]);
  // Surface, bonds and axes must turn together or they would no longer fit. The turn is applied to
  // the stored points themselves, so successive drags add up.
  auto turn_all = [&](Point3 (*turn)(const Point3&, float), float angle) {
    for (int i = 0; i < v.Isosurface_Count; ++i) {
      auto& p = v.Isosurface_Points[i];
      const Point3 q = turn({p[0], p[1], p[2]}, angle);
      p[0] = q[0], p[1] = q[1], p[2] = q[2];
    }
    if (Bonds.Bond_List_Loaded)
      for (auto& p : Bonds.Bond_Points) p = turn(p, angle);
    for (auto& a : v.Isosurface_Axes) a = turn(a, angle);
  };
  if (Drag_State.Button == kit::Left_Button) {
    if (dx != 0) turn_all(Turn_About_Y, ax);
    if (dy != 0) turn_all(Turn_About_X, -ay);
  } else if (Drag_State.Button == kit::Right_Button) {
    if (dx != 0) turn_all(Turn_About_Z, -ax);
    if (dy != 0) {
      // Each event scales by 5 % whatever the distance moved. One step up and one down give 1.05 *
      // 0.95 = 0.9975, so the size does not return exactly.
      const float k = dy > 0 ? 1.05f : 0.95f;
      for (int i = 0; i < v.Isosurface_Count; ++i)
        for (int a = 0; a < 3; ++a) v.Isosurface_Points[i][a] *= k;
      if (Bonds.Bond_List_Loaded)
        for (auto& p : Bonds.Bond_Points)
          for (auto& c : p) c *= k;
    }
  } else {
    return;
  }
  Draw_Isosurface_View();
}

// Undoes Start_Map_View: mouse events and cursor go back to normal, and the main menu and tool bar
// are put back before their saved item states are restored.
void Leave_Map_View() {
  quellix::atoms::Deallocate_Atom_List(Section_Atoms);
  Section_Atoms_Built = false;
  if (Picture != 0) kit::WBitmapDestroy(Picture);
  kit::WCursorShape(0);
  kit::Event_Enable(kit::Mouse_Button_Up, false);
  kit::Event_Enable(kit::Mouse_Move, false);
  kit::WMenuToolbar(0, 2);
  kit::WMenuToolbar(0, 1);
  kit::WMenu(Main_Menu);
  kit::WMenuToolbar(Main_Toolbar, 1);
  Restore_Menu_States();
  kit::WindowTitle("Lunmaris Program");
  kit::Status_Bar_Text(1, std::string(14, ' '));
  kit::Window_Clear(0xFFFFFF);
}

}  // namespace

namespace {

// The window's menus, tool bars and colours for the map, and its first picture.
void Start_Map_View() {
  auto& v = View;
  kit::Window_Select(0);
  // The states are saved before the main menu is taken away, for Leave_Map_View to restore.
  Save_Menu_States();
  kit::WMenuToolbar(0, 1);
  kit::WMenu(0);
  std::string title = "Lunmaris Program: " + Input.Inp_Title;
  kit::WindowTitle(title.substr(0, 105));
  kit::WMenuToolbar(Map_Toolbar_1, 1);
  kit::WMenuToolbar(Map_Toolbar_2, 2);
  kit::WMenuSetState(Cmd_Perspective, kit::Item_Enabled, 0);
  Check_Mode_Button();
  // The colours the view has (those of the settings) are kept.
  Apply_View_Colours();
  // The drawing area and the picture must be ready before the first redraw below.
  Reset_Drawing_Area();
  Make_Picture();
  if (v.View_Mode == 4) {
    // Mode 1 is set only so that Start_Isosurface_View does not return at once; it sets mode 4
    // again and does the full start.
    v.View_Mode = 1;
    Start_Isosurface_View();
  } else {
    Redraw();
  }
}

// The next section along the direction, or the plane moved by a tenth (step +1 or -1): n
// sections along axis d.
void Step_Section(int step, int n, int d) {
  auto& v = View;
  // Stepping ends any sum of layers. The section index stops at 1 and n, while a plane's offset
  // has no limit here.
  v.Sum_Layers = false;
  v.Sum_Count = 1;
  if (v.Plane_Section) v.Plane_Offset += 0.1f * step;
  else v.Section_Index[d] = std::clamp(v.Section_Index[d] + step, 1, n);
  Redraw();
}

// Every section in turn (a plane from -1 to +1 of its offset), without the legend.
void Animate_Sections(int n, int d) {
  auto& v = View;
  v.Sum_Layers = false;
  v.Sum_Count = 1;
  v.Show_Legend = false;
  if (v.Plane_Section) {
    const float saved = v.Plane_Offset;
    // Twenty-one offsets are shown, from 1 below the saved one to 1 above, and the saved offset is
    // then put back. The other branch leaves the index at the last section.
    for (int k = -10; k <= 10; ++k) {
      v.Plane_Offset = saved + k * 0.1f;
      Redraw();
      kit::Kit_Pump();
    }
    v.Plane_Offset = saved;
  } else {
    for (int k = 1; k <= n; ++k) {
      v.Section_Index[d] = k;
      Redraw();
      kit::Kit_Pump();
    }
  }
}

void Toggle_Pointer() {
  auto& v = View;
  v.Pointer_Active = !v.Pointer_Active;
  // The relief shows neither pointer nor peaks, so its command is available only while both are
  // off. Each toggle therefore looks at the other before enabling it; Toggle_Peaks does the same.
  if (!v.Show_Peaks) kit::WMenuSetState(Cmd_Contour_3D, kit::Item_Enabled, v.Pointer_Active ? 0 : 1);
  kit::WMenuSetState(Cmd_Pointer, kit::Item_Checked, v.Pointer_Active ? 1 : 0);
  kit::Event_Enable(kit::Mouse_Button_Up, v.Pointer_Active);
  kit::Event_Enable(kit::Mouse_Move, v.Pointer_Active);
  kit::WCursorShape(v.Pointer_Active ? 3 : 0);
}

// The peaks shown (asking whether the peak list is plotted too) or hidden.
void Toggle_Peaks() {
  auto& v = View;
  if (!v.Show_Peaks) {
    if (!v.Pointer_Active) kit::WMenuSetState(Cmd_Contour_3D, kit::Item_Enabled, 0);
    kit::WMessageBox(kit::Yes_No, 0, 2, "Do you want plot also Peaks? ", "Showing Peaks");
    v.Plot_Peaks_Too = kit::Dialog_Info(kit::Exit_Button) == 1;
    kit::WMenuSetState(Cmd_Peaks, kit::Item_Checked, 1);
    v.Show_Peaks = true;
  } else {
    if (!v.Pointer_Active) kit::WMenuSetState(Cmd_Contour_3D, kit::Item_Enabled, 1);
    kit::WMenuSetState(Cmd_Peaks, kit::Item_Checked, 0);
    v.Show_Peaks = false;
  }
  Redraw();
}

// A command of the map's menu; false when it leaves the map view.
bool Map_Command(int command) {
  auto& v = View;
  const int n = Section_Count(v.Section_Direction);
  const int d = Section_Axes(v.Section_Direction)[2];
  switch (command) {
    case Cmd_Contour_2D: Switch_Mode(1); break;
    case Cmd_Filled_2D: Switch_Mode(2); break;
    case Cmd_Contour_3D: Switch_Mode(3); break;
    case Cmd_Isosurface: Start_Isosurface_View(); break;
    case Cmd_Direction:
      v.Sum_Layers = false;
      v.Sum_Count = 1;
      v.Plane_Section = false;
      v.Sum_Kind = Sum_Filter::All;
      // Goes round the directions 1, 2, 3 and back to 1.
      v.Section_Direction = v.Section_Direction % 3 + 1;
      Redraw();
      break;
    case Cmd_Layer_Up: Step_Section(1, n, d); break;
    case Cmd_Layer_Down: Step_Section(-1, n, d); break;
    case Cmd_Animate: Animate_Sections(n, d); break;
    case Cmd_Pointer: Toggle_Pointer(); break;
    case Cmd_Peaks: Toggle_Peaks(); break;
    case Cmd_Legend:
      v.Show_Legend = !v.Show_Legend;
      kit::WMenuSetState(Cmd_Legend, kit::Item_Checked, v.Show_Legend ? 1 : 0);
      Redraw();
      break;
    case Cmd_Reset: Reset_Map_View(); break;
    case Cmd_Limits:
      // The flat views and the relief are redrawn whatever the dialog returns; the isosurface only
      // when the dialog reports a change.
      if (Set_Map_Limits_Dialog() || v.View_Mode != 4) Redraw();
      break;
    case Cmd_Add_Layers:
      if (Add_Layers()) Redraw();
      break;
    case Cmd_Plane:
      if (Define_Plane_Dialog()) Redraw();
      break;
    case Cmd_Levels:
      if (Define_Levels() || v.View_Mode != 4) Redraw();
      break;
    case Cmd_Background: Choose_Colour(v.Background_Colour); break;
    case Cmd_Foreground: Choose_Colour(v.Foreground_Colour); break;
    case Cmd_Print_View: Print_Map_View(); break;
    case Cmd_Metafile: Export_Map_Metafile(); break;
    case Cmd_PostScript: Export_Map_PostScript(); break;
    case Cmd_Ascii: Export_Map_Ascii(); break;
    case Cmd_Leave_Map: Leave_Map_View(); return false;
    default: break;
  }
  return true;
}

}  // namespace

// Runs its own event loop until the map view is left, so the caller regains control only after the
// main menu is back.
void Show_Map_Window() {
  Start_Map_View();
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m);
    if (kind == kit::Menu_Select) {
      if (!Map_Command(m.Command_Value)) return;
    } else if (kind == kit::Mouse_Button_Down) {
      Drag_State.Button = m.Command_Value;
      Drag_State.X = m.GX;
      Drag_State.Y = m.GY;
    } else if (kind == kit::Mouse_Button_Up) {
      Drag_State.Button = 0;
    } else if (kind == kit::Mouse_Move) {
      Handle_Map_Mouse_Move(m);
    } else if (kind == kit::Expose || kind == kit::Resize) {
      // The picture has the window's size, so it is made again before the redraw.
      Reset_Drawing_Area();
      Make_Picture();
      Redraw();
    } else if (kind == kit::Close_Request) {
      // Closing window 0 leaves the map view. A close request from another window closes the
      // listing if one is open, and -1 marks it as gone.
      if (m.Window_Id == 0) return Leave_Map_View();
      if (State.Listing_Window > 0) kit::WindowCloseChild(State.Listing_Window);
      State.Listing_Window = -1;
    }
  }
}

}  // namespace lunmaris::window
