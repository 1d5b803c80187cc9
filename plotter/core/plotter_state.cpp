// The plotter's state and its default plot attributes.
#include "plotter_state.h"

#include <algorithm>
#include <memory>

namespace vistrell {

// Owns the single Plotter_State and the routines that bring it, or parts of it, to a known
// condition. State hands out a reference to the object kept by State_Holder, and
// Reset_Plotter_State replaces that object. A fresh state has most colours and sizes at zero until
// Set_Default_Plot_Attributes fills them in. Fit_Field cuts before it strips blanks, so "ab cd"
// cut to 3 gives "ab".
std::string Fit_Field(std::string_view text, std::size_t length) {
  std::string out(text.substr(0, length));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

namespace {
std::unique_ptr<Plotter_State>& State_Holder() {
  // Built on the first call, so static objects in other source files can use the state whatever
  // their initialization order.
  static std::unique_ptr<Plotter_State> holder = std::make_unique<Plotter_State>();
  return holder;
}
}  // namespace

Plotter_State& State() { return *State_Holder(); }

// Name, half-width data, codes and integers are left as they were, so a reused slot keeps them
// unless it is cleared first.
void Start_Fit_Peak(Fit_Peak& peak, float x, float y) {
  peak.position = x;
  peak.height = y;
  peak.defined = true;
  peak.shift_width = peak.shift_eta = peak.shift_alpha = peak.shift_beta = 0.0f;
  peak.in_fit = 1;
  peak.refine_flags = {1, 1, 0, 0, 0, 0};
}

// The old object is destroyed here, so a reference obtained from State() before this call must not
// be used after it.
void Reset_Plotter_State() { State_Holder() = std::make_unique<Plotter_State>(); }

void Set_Default_Plot_Attributes() {
  Plotter_State& s = State();
  // Profile styles: six colours, twice over.
  constexpr std::array<int, 6> colours{RGB(255, 0, 0), RGB(0, 0, 255),   RGB(255, 255, 0),
                                       RGB(0, 255, 0), RGB(255, 0, 255), RGB(0, 255, 255)};
  for (int k = 1; k <= Profile_Style_Count; ++k) {
    Profile_Style& style = s.Default_Profile_Styles[k];
    // Styles 1..12 map to indices 0..5 twice: style 7 gets index 0, red again.
    style.line_colour = colours[(k - 1) % 6];
    style.marker_colour = style.line_colour;
    style.line_style = 0;
    style.line_pitch = 1;
    style.marker_type = 2;
    style.marker_size = 5;
    style.match_colour = true;
  }
  // Environment.
  s.Use_Internal_Editor = true;
  // Graphic 2D.
  s.Graph2D_Title.clear();
  s.Graph2D_Multi_Title = "Plot multi file";
  // Packed by RGB as 150 + 256 * 200 + 65536 * 150 = 9881750.
  s.Graph2D_Background = RGB(150, 200, 150);
  s.Graph2D_Foreground = RGB(235, 235, 235);
  s.Excluded_Region_Colour = RGB(192, 192, 192);
  s.Hide_Negative_Values = true;
  s.Graph_Title_Colour = RGB(128, 0, 64);
  s.Graph_Title_Placement = 3;
  s.Graph_Title_Font = 1;
  s.Graph_Title_Style = 1;
  s.Graph_Title_Size = 20;
  s.Graph_X_Title_Colour = RGB(0, 64, 128);
  s.Graph_X_Title_Placement = 3;
  s.Graph_X_Title_Font = 1;
  s.Graph_X_Title_Style = 1;
  s.Graph_X_Title_Size = 15;
  s.Graph_Y_Title_Colour = RGB(0, 64, 128);
  s.Graph_Y_Title_Option = 7;
  s.Graph_Y_Title_Font = 1;
  s.Graph_Y_Title_Style = 1;
  s.Graph_Y_Title_Size = 15;
  s.Legend_Position = 3;
  s.Legend_Font_Family = 1;
  s.Legend_Font_Style = 1;
  s.Legend_Font_Size = 10;
  s.Graph_X_Axis_Colour = RGB(0, 0, 0);
  s.Graph_X_Axis_Colour_Extra = 0;
  s.Graph_X_Axis_Font = 1;
  s.Graph_X_Axis_Style = 1;
  s.Graph_X_Axis_Size = 12;
  s.Graph_Y_Axis_Colour = RGB(0, 0, 0);
  s.Graph_Y_Axis_Colour_Extra = 0;
  s.Graph_Y_Axis_Font = 1;
  s.Graph_Y_Axis_Style = 1;
  s.Graph_Y_Axis_Size = 12;
  // PRF.
  s.Ycalc_Colour = RGB(0, 0, 0);
  s.Ycalc_Line_Style = 0;
  s.Ycalc_Pitch = 1;
  s.Ycalc_Marker_Type = 2;
  s.Ycalc_Marker_Size = 5;
  s.Ydif_Colour = RGB(0, 0, 255);
  s.Ydif_Line_Style = 0;
  s.Ydif_Pitch = 1;
  s.Ydif_Marker_Type = 2;
  s.Ydif_Marker_Size = 5;
  s.Reflections_Colour = RGB(0, 128, 0);
  s.Reflections_Pitch = 1;
  s.Live_Reflections = false;
  // Also assigned among the Graphic 2D values above; this later assignment is the one that holds.
  s.Excluded_Region_Colour = RGB(192, 192, 192);
  s.Show_Excluded_Regions = true;
  // Independent of showing the regions: while false, Get_Profiles_XRange keeps the uncut x range.
  s.Use_Excluded_Regions = false;
  s.Excluded_Region_Match_Foreground = true;
  // Graphic 2D contour.
  s.Contour_Title = "Plot 2D contour multi file";
  s.Contour_Background = RGB(214, 214, 214);
  s.Contour_Foreground = RGB(255, 255, 202);
  s.Contour_MinZ_Colour = RGB(50, 50, 235);
  s.Contour_MaxZ_Colour = RGB(235, 50, 50);
  s.Contour_Type = 1;
  s.Contour_Levels = 20;
  s.Contour_Granularity = 30;
  // Graphic 3D and 3D surface.
  s.Graph3D_Title = "Plot 3D multi file";
  s.Graph3D_Background = RGB(220, 200, 253);
  s.Surface_Title = "Plot 3D surface multi file";
  s.Surface_Background = RGB(193, 193, 132);
  s.Surface_Lattice_Colour = RGB(198, 255, 198);
  s.Surface_MinZ_Colour = RGB(128, 0, 0);
  s.Surface_MaxZ_Colour = RGB(255, 255, 0);
  s.Surface_Type = 1;
  // Quick View.
  s.Quick_View_Background = RGB(164, 202, 246);
  s.Quick_View_Plot_Colour = RGB(255, 255, 255);
  s.Quick_View_Show_Excluded_Regions = true;
  s.Quick_View_Region_Colour = RGB(192, 192, 192);
}

void Clear_Fitting_Model() {
  Plotter_State& s = State();
  s.Fit_Cycles = 30;
  s.Fit_Range_Low = {};
  s.Fit_Range_High = {};
  // The flags tell an unset range end from one really at 0, so they are cleared together with the
  // points.
  s.Fit_Range_Low_Set = s.Fit_Range_High_Set = false;
  s.Fit_Result_Shown = s.Fit_Peaks_Added = false;
  s.Fit_N_Peaks = 0;
  // Overwrites every slot, not just those counted, which also sets in_fit to 0 until
  // Start_Fit_Peak. The fit wavelengths and their ratio are not touched.
  std::fill(s.Fit_Peaks.begin(), s.Fit_Peaks.end(), Fit_Peak{});
}

}  // namespace vistrell
