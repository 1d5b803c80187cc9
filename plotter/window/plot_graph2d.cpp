// The 2-D graph of loaded patterns and refinement profiles.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics.h"
#include "graphics_units.h"
#include "plot_range.h"
#include "plot_view.h"
#include "plotter_state.h"
#include "presentation.h"
#include "windows.h"

namespace vistrell {

// Redraws the whole graph into an off-screen bitmap and then copies it to the window. plot_graph2d
// prepares the bitmap and the axis units, draws each shown pattern, then the titles, axes,
// refinement curves with reflection ticks, and the legend; later steps paint over earlier ones, so
// their order matters. Data, styles and options come from the shared State(), whose profile arrays
// are indexed from 1 here. The drawing helpers share a few static buffers, so a curve held in one
// lasts only until that slot is refilled. The colour functions at the end keep legend text
// readable.
float Symbol_Width_From_Size(const int& size) { return static_cast<float>(size) / 1000.0f; }
// Height is twice the width: size 10 gives a width of 0.01 and a height of 0.02.
float Symbol_Height_From_Size(const int& size) { return 2.0f * static_cast<float>(size) / 1000.0f; }

namespace {

// Marker types 1..8: "-none-", "circle", "custom1" .. "custom6", as kit symbols and marker flags.
int Marker_Symbol(int type) { return type >= 2 && type <= 8 ? 219 + type : 0; }
// Must accept the same range as Marker_Symbol, so that type 1 and unknown types get neither symbol
// nor flag.
int Marker_Flag(int type) { return type >= 2 && type <= 8 ? 4 : 0; }

// The code tables are read only for indices inside the tested range; a family outside 1..4 falls
// back to 101, a style outside 0..9 to 0, and a placement outside 1..4 to 'C'.
int Font_Code(int family) { return family >= 1 && family <= 4 ? Plotter_State::Font_Family_Codes[family] : 101; }
int Style_Code(int style) { return style >= 0 && style <= 9 ? Plotter_State::Font_Style_Codes[style] : 0; }
char Placement(int p) { return p >= 1 && p <= 4 ? Plotter_State::Placement_Letters[p] : 'C'; }

void Character_Size(int size) { kit::WGrTextFont(0, -1, Symbol_Width_From_Size(size), Symbol_Height_From_Size(size)); }

void Text_Font(int colour, int family, int style, int size) {
  kit::IGrColourN(colour);
  kit::WGrTextFont(Font_Code(family), Style_Code(style), Symbol_Width_From_Size(size), Symbol_Height_From_Size(size));
}

// A curve through (x, v) in one data set: the line in a style, or markers.
void Curve(const std::vector<float>& x, const std::vector<float>& v, int n, int line_style, int marker_type,
           int line_colour, int marker_colour, int pitch, bool line) {
  // An empty curve returns before any kit style is changed.
  if (n <= 0) return;
  if (line) {
    // A negative style means no line at all, which is how a profile can be shown with markers
    // only.
    if (line_style < 0) return;
    kit::Pg_Style(1, 0, 0, 1, line_colour, marker_colour);
    kit::Line_Style(line_style, static_cast<float>(std::max(pitch, 1)));
  } else {
    kit::Pg_Style(1, Marker_Symbol(marker_type), Marker_Flag(marker_type), 0, line_colour, marker_colour);
    kit::Line_Style(0, 1.0f);
  }
  kit::Pg_XY_Plot(1, x, v, n);
}

// Work copies of curves, kept between calls so that a redraw allocates only when it grows.
std::vector<float>& Work(int which) {
  // One slot per curve that must stay alive at the same time: Draw_Profile keeps the plotted y in
  // 0 while it refills 1 and 2, and the refinement difference has 3 to itself.
  static std::vector<float> buffers[4];
  return buffers[which];
}

// Returns v itself in linear mode, otherwise slot `which` filled with natural logarithms, so the
// reference is good only until that slot is used again. v must hold at least n values.
const std::vector<float>& Plotted(const std::vector<float>& v, int n, bool log_mode, int which) {
  if (!log_mode) return v;
  std::vector<float>& p = Work(which);
  p.resize(n);
  // Values of 1 or less are set to 0, which avoids the logarithm of zero or a negative count and
  // keeps the curve from going below zero: 100 becomes about 4.6, 0.5 becomes 0.
  for (int i = 0; i < n; ++i) p[i] = v[i] > 1.0f ? std::log(v[i]) : 0.0f;
  return p;
}

bool In_Excluded_Region(const Profile_PRF_Type& prf, float x) {
  // The stored count is limited to the array size before it is used as a loop bound. Both ends of
  // a region belong to it.
  const int n = std::clamp(prf.n_excl, 0, Max_Excluded_Regions);
  for (int k = 0; k < n; ++k)
    if (prf.excl_min[k] <= x && x <= prf.excl_max[k]) return true;
  return false;
}

int Points(const Diffraction_Pattern& p) {
  // The declared count is cut to the shorter of x and y, and a negative one to 0, so loops up to
  // this number stay inside both vectors.
  return std::clamp(p.n_points, 0, static_cast<int>(std::min(p.x.size(), p.y.size())));
}

// Draws pattern k from back to front: markers, then error bars or the joining line, the calculated
// and background curves, the difference, and last the excluded regions, which repaint their points
// in another colour.
void Draw_Profile(int k, float xmin, float xmax, bool log_mode) {
  Plotter_State& s = State();
  const Diffraction_Pattern& pat = s.PAT[k];
  const Profile_PRF_Type& prf = s.Prf_Profiles[k];
  // Styles are numbered from 1 and repeat after Profile_Style_Count profiles. The legend uses the
  // same formula, so both must change together.
  const Profile_Style& st = s.Default_Profile_Styles[(k - 1) % Profile_Style_Count + 1];
  const int n = Points(pat);
  if (n == 0) return;
  Character_Size(st.marker_size);
  const std::vector<float>& p = Plotted(pat.y, n, log_mode, 0);
  Curve(pat.x, p, n, st.line_style, st.marker_type, st.line_colour, st.marker_colour, 1, false);
  if (prf.kind == "MONO") {
    // Bars need one sigma for every plotted point; with a shorter vector none are drawn.
    if (pat.sigma.size() >= static_cast<std::size_t>(n)) {
      std::vector<float>& low = Work(1);
      std::vector<float>& high = Work(2);
      low.resize(n);
      high.resize(n);
      for (int i = 0; i < n; ++i) {
        // The refinement program's files may hold variances: the bar is one deviation.
        const float e = pat.sigma_is_variance ? std::sqrt(std::max(pat.sigma[i], 0.0f)) : pat.sigma[i];
        // With y = 100 and a stored variance of 4, e is 2 and the bar runs from 98 to 102.
        low[i] = pat.y[i] - e;
        high[i] = pat.y[i] + e;
      }
      kit::IGrColourN(st.line_colour);
      kit::Pg_Error_Bars(pat.x, low, pat.x, high, n);
    }
  } else {
    Curve(pat.x, p, n, st.line_style, 0, st.line_colour, st.marker_colour, st.line_pitch, true);
  }
  // A curve counts as present only if its flag is set and it has a value for each of the n points;
  // this also guards the indexing in the difference loop below.
  const bool has_calc = s.Profile_Has_Ycalc[k] && pat.calc.size() >= static_cast<std::size_t>(n);
  const bool has_background = s.Profile_Has_Background[k] && pat.background.size() >= static_cast<std::size_t>(n);
  if (has_calc || has_background) kit::WGrTextFont(0, -1, 0.008f, 0.01f);
  if (has_calc)
    Curve(pat.x, Plotted(pat.calc, n, log_mode, 1), n, s.Ycalc_Line_Style, 0, s.Ycalc_Colour, s.Ycalc_Colour,
          s.Ycalc_Pitch, true);
  if (has_background)
    Curve(pat.x, Plotted(pat.background, n, log_mode, 1), n, s.Ydif_Line_Style, 0, s.Ydif_Colour, s.Ydif_Colour,
          s.Ydif_Pitch, true);
  if (has_calc) {
    // Slot 1 is refilled here, so this must stay after the calculated and background curves have
    // been passed to Curve.
    std::vector<float>& d = Work(1);
    d.resize(n);
    for (int i = 0; i < n; ++i) d[i] = pat.y[i] - pat.calc[i];
    Curve(pat.x, d, n, s.Ydif_Line_Style, 0, s.Ydif_Colour, s.Ydif_Colour, s.Ydif_Pitch, true);
  }
  if (s.Show_Excluded_Regions && prf.n_excl > 0) {
    const int regions = std::min(prf.n_excl, Max_Excluded_Regions);
    for (int r = 0; r < regions; ++r) {
      const float lo = prf.excl_min[r], hi = prf.excl_max[r];
      // Skips a region that is reversed, outside the visible x range or outside the data. The last
      // test reads the first and last x as the limits of the data, so it relies on ascending x.
      // The negated comparisons also reject NaN limits.
      if (!(lo <= hi) || !(lo < xmax && xmin < hi) || !(lo <= pat.x[n - 1] && pat.x[0] <= hi)) continue;
      int i1 = 0;
      while (i1 < n && !(lo <= pat.x[i1] && pat.x[i1] <= hi)) ++i1;
      int i2 = n - 1;
      while (i2 >= 0 && !(lo <= pat.x[i2] && pat.x[i2] <= hi)) --i2;
      // i1 and i2 are the first and last points inside the region, both included; a region holding
      // fewer than two points is not repainted.
      if (i1 >= n || i2 - i1 + 1 < 2) continue;
      s.Region_X.assign(pat.x.begin() + i1, pat.x.begin() + i2 + 1);
      s.Region_Y.assign(pat.y.begin() + i1, pat.y.begin() + i2 + 1);
      const int m = i2 - i1 + 1;
      Curve(s.Region_X, s.Region_Y, m, st.line_style, st.marker_type, s.Excluded_Region_Colour,
            s.Excluded_Region_Colour, 1, false);
      if (prf.kind != "MONO")
        Curve(s.Region_X, s.Region_Y, m, st.line_style, 0, s.Excluded_Region_Colour, s.Excluded_Region_Colour,
              st.line_pitch, true);
    }
  }
}

// Adds the active profile's calculated, difference and background curves and its reflection ticks.
// The active index must lie in 1..n, otherwise the process ends with status 1. On return the
// graphics area is still the plot frame in data units, so the caller has to set its own area
// again.
void Draw_Refinement_Profile(int n, float xmin, float xmax, float ymin, float ymax) {
  Plotter_State& s = State();
  const int P = s.ProfilePRFactive;
  if (P < 1) {
    std::printf("Fault /vstrl_graphics/plot_graph2d/034\n");
    std::exit(1);
  }
  if (P > n) {
    std::printf("Fault /vstrl_graphics/plot_graph2d/035\n");
    std::exit(1);
  }
  const Diffraction_Pattern& pat = s.PAT[P];
  const Profile_PRF_Type& prf = s.Prf_Profiles[P];
  const bool mono = prf.kind == "MONO";
  const int np = Points(pat);
  const bool has_calc = pat.calc.size() >= static_cast<std::size_t>(np);
  // Zero when there are no labels, so the label loops need no further pointer test.
  const int nrefl = prf.refl_label ? std::min<int>(prf.n_refl, static_cast<int>(prf.refl_label->size())) : 0;
  bool magnetic = false;
  // One label containing "Mag." is enough to switch on the magnetic colouring of the ticks below.
  for (int j = 0; j < nrefl && !magnetic; ++j) magnetic = (*prf.refl_label)[j].find("Mag.") != std::string::npos;
  if (s.Show_Ycalc && has_calc) {
    if (!mono) {
      kit::WGrTextFont(0, -1, 0.008f, 0.01f);
      Curve(pat.x, pat.calc, np, s.Ycalc_Line_Style, 0, s.Ycalc_Colour, s.Ycalc_Colour, s.Ycalc_Pitch, true);
    } else {
      Character_Size(s.Ycalc_Marker_Size);
      Curve(pat.x, pat.calc, np, s.Ycalc_Line_Style, s.Ycalc_Marker_Type, s.Ycalc_Colour, s.Ycalc_Colour, 1, false);
    }
  }
  if (s.Show_Difference && has_calc) {
    std::vector<float>& d = Work(3);
    d.resize(np);
    for (int i = 0; i < np; ++i) {
      // Except for "MONO" profiles, excluded points count as zero difference and so lie on the
      // base line at Tick_Offset: with an offset of -50, y = 120 and calc = 100 the curve is at
      // -30, in an excluded region at -50.
      const float diff = (!mono && In_Excluded_Region(prf, pat.x[i])) ? 0.0f : pat.y[i] - pat.calc[i];
      d[i] = diff + s.Tick_Offset;
    }
    if (!mono) {
      Curve(pat.x, d, np, s.Ydif_Line_Style, 0, s.Ydif_Colour, s.Ydif_Colour, s.Ydif_Pitch, true);
    } else {
      Character_Size(s.Ydif_Marker_Size);
      Curve(pat.x, d, np, s.Ydif_Line_Style, s.Ydif_Marker_Type, s.Ydif_Colour, s.Ydif_Colour, 1, false);
    }
  }
  if (s.Show_Background && pat.background.size() >= static_cast<std::size_t>(np)) {
    Character_Size(s.Ydif_Marker_Size);
    Curve(pat.x, pat.background, np, s.Ydif_Line_Style, s.Ydif_Marker_Type, s.Ydif_Colour, s.Ydif_Colour, 1, false);
  }
  // The ticks are drawn with plain graphics calls, so the plot frame is mapped to the data ranges
  // first; r, top and bottom can then be given in data units.
  kit::IGrArea(s.Plot_Frame_Left, s.Plot_Frame_Bottom, s.Plot_Frame_Right, s.Plot_Frame_Top);
  kit::IGrUnits(xmin, ymin, xmax, ymax);
  kit::IGrColourN(s.Reflections_Colour);
  kit::Line_Style(0, static_cast<float>(std::max(s.Reflections_Pitch, 1)));
  if (s.Show_Reflections && prf.n_phases >= 1 && prf.refl_pos && prf.refl_phase) {
    // The shortest of the declared count and the two vectors, so that j is valid in both.
    const int count =
        std::min<int>({prf.n_refl, static_cast<int>(prf.refl_pos->size()), static_cast<int>(prf.refl_phase->size())});
    // Searching for "ixel" matches both "Pixel" and "pixel".
    const bool code_colours = pat.scat_var == "Distance" && pat.legend_x.find("ixel") == std::string::npos;
    for (int j = 0; j < count; ++j) {
      // Phases without a tick row (beyond the 16 rows, or out of 1..N_Tick_Rows) get no tick.
      const int row = Tick_Row_Of_Phase((*prf.refl_phase)[j]);
      if (row == 0) continue;
      const float r = (*prf.refl_pos)[j];
      // Only what lies inside the plot frame is drawn: after a zoom the tick band may lie partly
      // or wholly outside the y range, and reflections outside the x range.
      const float top = std::min(s.Tick_Offset + s.Tick_Row_High[row], ymax);
      const float bottom = std::max(s.Tick_Offset + s.Tick_Row_Low[row], ymin);
      // Written as negated tests so that a NaN position is skipped too. A row wholly above or
      // below the view has bottom greater than top after the clipping and is dropped.
      if (!(r >= xmin && r <= xmax) || !(bottom <= top)) continue;
      int colour = s.Reflections_Colour;
      if (code_colours) {
        const int c = prf.refl_code && j < static_cast<int>(prf.refl_code->size()) ? (*prf.refl_code)[j] : 0;
        // The colour index repeats every 20 codes and is at least 1: code 25 gives 5, while code
        // 20, a missing code or a negative one gives 1.
        colour = s.Reflection_Code_Colours[std::max(c % 20, 1)];
      } else if (magnetic && j < nrefl) {
        const std::string& label = (*prf.refl_label)[j];
        // "Nuc.+Mag." also contains "Mag.", so it has to be tested first. With red in the low
        // byte, 16711680 is pure blue and 255 pure red.
        if (label.find("Nuc.+Mag.") != std::string::npos) colour = 16711680;
        else if (label.find("Mag.") != std::string::npos) colour = 255;
      }
      kit::IGrColourN(colour);
      kit::Join_Points(r, top, r, bottom);
    }
  }
}

}  // namespace

// Redraws everything from State() for the given data ranges. Only the exact mode "log" selects
// logarithms; any other text draws linear values.
void plot_graph2d(int n, float xmin, float xmax, float ymin, float ymax, std::string_view mode) {
  Plotter_State& s = State();
  const bool log_mode = mode == "log";
  n = std::clamp(n, 0, Max_Profiles);
  kit::Window_Select(0);
  // The previous bitmap is released before its handle is overwritten, since each call makes a new
  // one. A window dimension of 0 is raised to 1 pixel.
  if (s.Plot_Bitmap != 0) kit::WBitmapDestroy(s.Plot_Bitmap);
  kit::WBitmapCreate(s.Plot_Bitmap, std::max(kit::Window_Info(1), 1), std::max(kit::Window_Info(2), 1));
  kit::IGrSelect(2, s.Plot_Bitmap);
  kit::Colour_Mode(24);
  s.X_Units_Min = xmin;
  s.X_Units_Max = xmax;
  s.Y_Units_Min = ymin;
  s.Y_Units_Max = ymax;

  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::IGrUnits(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
  kit::Pg_Area(s.Plot_Frame_Left, s.Plot_Frame_Bottom, s.Plot_Frame_Right, s.Plot_Frame_Top);
  kit::Fill_Style(1);
  kit::IGrColourN(s.Graph2D_Background);
  kit::IGrRectangle(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
  kit::IGrColourN(s.Graph2D_Foreground);
  // Frame edges are fractions of the window, turned into units by multiplying with the maxima;
  // this takes the window minima as 0. A left edge of 0.1 with Win_Xmax 1200 lies at 120.
  kit::IGrRectangle(s.Plot_Frame_Left * s.Win_Xmax, s.Plot_Frame_Bottom * s.Win_Ymax, s.Plot_Frame_Right * s.Win_Xmax,
                    s.Plot_Frame_Top * s.Win_Ymax);
  kit::Pg_New_Plot(1, 1, 1);
  kit::IPgUnits(xmin, ymin, xmax, ymax);

  for (int k = 1; k <= n; ++k)
    if (s.Profile_Shown[k]) Draw_Profile(k, xmin, xmax, log_mode);

  // Title.
  kit::Line_Style(0, 1.0f);
  Text_Font(s.Graph_Title_Colour, s.Graph_Title_Font, s.Graph_Title_Style, s.Graph_Title_Size);
  s.Plot_Title = n >= 1 ? s.PAT[n].title : std::string();
  // Everything from "CELL:" on is cut, then trailing spaces: "Sample A CELL: 4.1" becomes "Sample
  // A". Plot_Title is updated even if no title is drawn.
  if (const std::size_t cell = s.Plot_Title.find("CELL:"); cell != std::string::npos) s.Plot_Title.resize(cell);
  while (!s.Plot_Title.empty() && s.Plot_Title.back() == ' ') s.Plot_Title.pop_back();
  // Placement 1 omits the title. Two or more patterns use the multi-pattern title; a single one
  // uses the user's title if it has at least 5 characters, otherwise the title from its data.
  if (s.Graph_Title_Placement != 1) {
    const std::string& title =
        n >= 2 ? s.Graph2D_Multi_Title : (s.Graph2D_Title.size() >= 5 ? s.Graph2D_Title : s.Plot_Title);
    kit::Pg_Title(title, Placement(s.Graph_Title_Placement));
  }
  // Y axis, the cover of its negative numbers, the x axis.
  Text_Font(s.Graph_Y_Axis_Colour, s.Graph_Y_Axis_Font, s.Graph_Y_Axis_Style, s.Graph_Y_Axis_Size);
  kit::Pg_Axis_Position(2, xmin);
  kit::Pg_Y_Scale("TN");
  if (s.Prf_Loaded && s.Hide_Negative_Values) {
    double gx0 = 0, gy0 = 0;
    kit::Pg_To_Graphics(0.0, 0.0, gx0, gy0);
    // gy0 is the height of data value 0. If the frame reaches below it, the strip left of the
    // frame is painted over up to 0.9 * gy0, stopping short of the zero level so that its number
    // stays: a bottom of 80 and gy0 of 200 cover 72 to 180. This must follow the y scale, whose
    // numbers it hides.
    if (s.Plot_Frame_Bottom * s.Win_Ymax < gy0) {
      kit::IGrColourN(s.Graph2D_Background);
      kit::Fill_Style(1);
      kit::IGrRectangle(0.0, 0.9 * s.Plot_Frame_Bottom * s.Win_Ymax, s.Plot_Frame_Left * s.Win_Xmax, 0.9 * gy0);
    }
  }
  Text_Font(s.Graph_X_Axis_Colour, s.Graph_X_Axis_Font, s.Graph_X_Axis_Style, s.Graph_X_Axis_Size);
  kit::Pg_Axis_Position(1, ymin);
  kit::Pg_X_Scale("TN");
  if (s.Graph_Y_Title_Option != 1) {
    // Y_Title keeps its earlier text when the first pattern has no y legend or a refinement
    // profile is loaded.
    if (n >= 1 && !s.PAT[1].legend_y.empty() && !s.Prf_Loaded) s.Y_Title = Fit_Field(s.PAT[1].legend_y, 40);
    Text_Font(s.Graph_Y_Title_Colour, s.Graph_Y_Title_Font, s.Graph_Y_Title_Style, s.Graph_Y_Title_Size);
    const int option = std::clamp(s.Graph_Y_Title_Option, 1, 10);
    kit::Pg_Y_Label(s.Y_Title, Plotter_State::Y_Title_Options[option]);
  }
  if (s.Graph_X_Title_Placement != 1) {
    Text_Font(s.Graph_X_Title_Colour, s.Graph_X_Title_Font, s.Graph_X_Title_Style, s.Graph_X_Title_Size);
    kit::Pg_X_Label(s.X_Title, std::string(1, Placement(s.Graph_X_Title_Placement)));
  }
  // A single-peak fit's result is drawn as a refinement profile while it is shown.
  const bool fit_view = s.Fit_Result_Shown && s.ProfilePRFactive >= 1 && s.ProfilePRFactive <= n;
  if (s.Prf_Loaded || fit_view) Draw_Refinement_Profile(n, xmin, xmax, ymin, ymax);

  // Back to the whole window in window units, which the target and the legend use; the refinement
  // drawing may have left the area on the plot frame.
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::IGrUnits(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
  if (s.View_Target_At_Centre) {
    kit::Line_Style(0, 1.0f);
    kit::Fill_Style(0);
    kit::IGrColour("Black");
    kit::Join_Points(0.5 * s.Win_Xmax, s.Plot_Frame_Bottom * s.Win_Ymax, 0.5 * s.Win_Xmax,
                     s.Plot_Frame_Top * s.Win_Ymax);
    kit::Join_Points(s.Plot_Frame_Left * s.Win_Xmax, 0.5 * s.Win_Ymax, s.Plot_Frame_Right * s.Win_Xmax,
                     0.5 * s.Win_Ymax);
    // Both fixed rectangles have their centre at (600, 400), which meets the cross when Win_Xmax
    // is 1200 and Win_Ymax is 800.
    kit::IGrRectangle(500, 320, 700, 480);
    kit::IGrRectangle(400, 240, 800, 560);
  }
  kit::Line_Style(0, 2.0f);
  kit::IGrColour("Black");
  kit::Pg_Border();
  kit::Line_Style(0, 1.0f);

  if (s.Legend_Position != 1 && s.nperfiles < 33) {
    // Position 2 is at the left, 4 at the far right, and any other value except 1, which hides the
    // legend, at 0.7 of the width.
    const double x = (s.Legend_Position == 2 ? 0.18 : s.Legend_Position == 4 ? 0.87 : 0.7) * s.Win_Xmax;
    kit::WGrTextFont(Font_Code(s.Legend_Font_Family), Style_Code(s.Legend_Font_Style),
                     Symbol_Width_From_Size(s.Legend_Font_Size), Symbol_Height_From_Size(s.Legend_Font_Size));
    kit::Text_Justify('L');
    const double marker = 0.01 * s.Win_Xmax;
    for (int b = 1; b <= n; ++b) {
      const Profile_Style& st = s.Default_Profile_Styles[(b - 1) % Profile_Style_Count + 1];
      // Each entry is 0.02 of the height lower than the one before: the first at 0.80, the sixth
      // at 0.70.
      const double y = (0.8 - 0.02 * (b - 1)) * s.Win_Ymax;
      kit::IGrColourN(st.marker_colour);
      kit::Fill_Style(1);
      kit::IGrCircle(x, y, 0.3 * marker);
      // The dot keeps its true colour; only the text is adjusted, against the colour that fills
      // the plot frame.
      kit::IGrColourN(Readable_Text_Colour(st.line_colour, s.Graph2D_Foreground));
      kit::Draw_Text(x + marker, y, Legend_Text(s.Prf_Profiles[b]));
    }
  }
  // The finished bitmap is copied only now, after the window is selected again as the target.
  kit::Window_Select(0);
  kit::WBitmapPut(s.Plot_Bitmap, 0, 0, 0);
}

// The bank is added only for kind "DATA" with a positive number: "run1.dat  " with bank 3 gives
// "run1.dat bank 3".
std::string Legend_Text(const Profile_PRF_Type& profile) {
  std::string text = profile.file_name;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (profile.bank > 0 && profile.kind == "DATA") text += " bank " + std::to_string(profile.bank);
  return text;
}

namespace {

// Relative luminance from 0 for black to 1 for white. Channels are made linear before weighting;
// red is the low byte, then green, then blue.
double Luminance(int colour) {
  auto channel = [](int v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour & 255) + 0.7152 * channel((colour >> 8) & 255) +
         0.0722 * channel((colour >> 16) & 255);
}

// Contrast ratio, the same in either order of the colours: 1 for equal luminance, 21 for black and
// white. The 0.05 also avoids division by zero for black.
double Contrast(int a, int b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

int Readable_Text_Colour(int colour, int background) {
  // Near a luminance of 0.18 black and white contrast about equally with the background, roughly
  // 4.6 to 1, so going darker above it and lighter below it leaves room to reach the ratio of 3.
  const bool light = Luminance(background) > 0.18;
  int c = colour;
  // Stops as soon as the contrast is 3, so a readable colour is returned unchanged. Yellow on
  // white takes four steps, red and green going 255, 216, 183, 155, 131. The limit of 30
  // guarantees an end, because whole-number rounding can make a step change nothing.
  for (int step = 0; step < 30 && Contrast(c, background) < 3.0; ++step) {
    int parts[3] = {c & 255, (c >> 8) & 255, (c >> 16) & 255};
    // Darker on a light area, lighter on a dark one, the hue kept.
    for (int& v : parts) v = light ? v * 85 / 100 : v + (255 - v) * 15 / 100;
    c = RGB(parts[0], parts[1], parts[2]);
  }
  return c;
}

}  // namespace vistrell
