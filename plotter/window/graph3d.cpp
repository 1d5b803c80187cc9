// The 3-D graph and the 3-D surface of a series of patterns.
#include "graph3d.h"

#include <algorithm>
#include <string>
#include <vector>

#include "command_ids.h"
#include "graphics.h"
#include "graphics_units.h"
#include "menu_state.h"
#include "messages/message_boxes.h"
#include "plot_redraw.h"
#include "plotter_state.h"
#include "presentation.h"
#include "root_handler.h"
#include "series_grid.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "windows.h"

namespace vistrell {

namespace {

// Steps shared by both drawings: a new bitmap of the window's size, window units, the plot frame
// with clipping to the plotting area.
void New_Bitmap() {
  Plotter_State& s = State();
  kit::Window_Select(0);
  if (s.Plot_Bitmap != 0) kit::WBitmapDestroy(s.Plot_Bitmap);
  kit::WBitmapCreate(s.Plot_Bitmap, std::max(kit::Window_Info(1), 1), std::max(kit::Window_Info(2), 1));
  kit::IGrSelect(2, s.Plot_Bitmap);
  kit::Colour_Mode(24);
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::IGrUnits(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
  kit::Pg_Area(s.Plot_Frame_Left, s.Plot_Frame_Bottom, s.Plot_Frame_Right, s.Plot_Frame_Top);
  kit::Pg_Clipping("P");
}

void Show_Bitmap() {
  const Plotter_State& s = State();
  kit::Pg_Area(s.Plot_Frame_Left, s.Plot_Frame_Bottom, s.Plot_Frame_Right, s.Plot_Frame_Top);
  kit::Window_Select(0);
  kit::WBitmapPut(s.Plot_Bitmap, 0, 0, 0);
}

void Angle_Status() {
  const Plotter_State& s = State();
  kit::Status_Bar_Text(3, " Rotation : " + quellix::system::Write_Format("(F8.2)", s.View_Rotation));
  kit::Status_Bar_Text(4, " Elevation : " + quellix::system::Write_Format("(F8.2)", s.View_Elevation));
}

float Min_Of(const std::vector<float>& v) { return v.empty() ? 3.4028235e38f : *std::min_element(v.begin(), v.end()); }
float Max_Of(const std::vector<float>& v) { return v.empty() ? -3.4028235e38f : *std::max_element(v.begin(), v.end()); }

}  // namespace

int Surface_Style_Code(int surface_type) {
  switch (surface_type) {
    case 1: return 2065;
    case 2: return 513;
    case 3: return 33;
    case 4: return 17;
    case 5: return 5;
    default: return 0;
  }
}

void Draw_Graph_3D(int n, float ylo, float yhi, float zlo, float zhi, float rotation, float elevation) {
  Plotter_State& s = State();
  n = std::clamp(n, 0, Max_Profiles);
  if (n < 1) return;
  New_Bitmap();
  kit::Palette_Colour(0, s.Graph3D_Background);
  kit::Clear_Area();
  int m = s.PAT[1].n_points;
  for (int k = 1; k <= n; ++k) {
    const Diffraction_Pattern& p = s.PAT[k];
    m = std::min({m, p.n_points, static_cast<int>(p.x.size()), static_cast<int>(p.y.size())});
  }
  m = std::max(m, 0);
  std::vector<float> d(m);
  // The kit's view at rotation 0 looks across its x axis, with its y axis going into the
  // picture: the scattering variable runs along x and the patterns stand one behind the other
  // along y (pattern 1 in front), so that each pattern is seen broadside as a curve.
  kit::Pg_New_Plot(6, n, m, 1, 1);
  kit::IPgUnits(ylo, 1.0f, yhi, static_cast<float>(std::max(n, 2)));
  kit::IPgUnitsZ(zlo, zhi);
  kit::Pg_View_Angles(Drawn_Elevation(elevation), Drawn_Rotation(rotation));
  kit::IGrColourN(s.Graph3D_Axes_Colour);
  kit::WGrTextFont(0, -1, 0.013333f, 0.04f);
  kit::Pg_Title(Fit_Field(s.Graph3D_Title, 50), 'C');
  kit::Pg_X_Label(std::string(quellix::strings::Trim_Blanks(s.X_Title)), "C", 0.6);
  kit::Pg_Y_Label("Patterns", "C", 0.6);
  // Turned to read upwards beside the intensity axis (stacked letters would run off the box).
  kit::Pg_Z_Label("Intensity (arb. units)", "C9", 0.8);
  kit::Pg_Frame_3D();
  kit::Pg_X_Scale("NT");
  // The patterns by their numbers, whole numbers only (about ten of them at most).
  std::vector<float> numbers;
  for (int k = 1; k <= n; k += std::max(1, (n + 9) / 10)) numbers.push_back(static_cast<float>(k));
  kit::Pg_Y_User_Scale(numbers, static_cast<int>(numbers.size()), "NT");
  kit::Pg_Z_Scale("NT");
  for (int k = 1; k <= n; ++k) {
    const Diffraction_Pattern& p = s.PAT[k];
    std::fill(d.begin(), d.end(), static_cast<float>(k));
    kit::Pg_Style(k, 0, 0, 0, s.Default_Profile_Styles[(k - 1) % Profile_Style_Count + 1].line_colour, 0);
    const std::vector<float> x(p.x.begin(), p.x.begin() + m), y(p.y.begin(), p.y.begin() + m);
    kit::Pg_XYZ_Plot(k, x, d, y, m);
  }
  kit::IGrColourN(s.Graph3D_Axes_Colour);
  Show_Bitmap();
}

void Draw_Graph_3D_Surface(float rotation, float elevation) {
  Plotter_State& s = State();
  const int nx = static_cast<int>(s.Grid_X.size()), ny = static_cast<int>(s.Grid_Y.size());
  if (nx < 1 || ny < 1 || static_cast<int>(s.Grid_Z.size()) < nx * ny) return;
  New_Bitmap();
  kit::Palette_Colour(0, s.Surface_Background);
  kit::IGrColourN(0);
  kit::Clear_Area();
  const int style = Surface_Style_Code(s.Surface_Type);
  kit::Palette_Colour(0, s.Surface_Lattice_Colour);
  kit::Pg_New_Plot(8, 1, nx * ny, style);
  kit::Pg_Style(1, 0, 0, 0, s.Surface_MinZ_Colour, 0);
  kit::Pg_Style(2, 0, 0, 0, s.Surface_MaxZ_Colour, 0);
  kit::Pg_View_Angles(Drawn_Elevation(elevation), Drawn_Rotation(rotation));
  kit::Pg_Walls_3D(4, RGB(128, 128, 128), RGB(160, 160, 160), RGB(192, 192, 192));
  kit::Pg_Frame_3D();
  kit::IPgUnits(Min_Of(s.Grid_X), Min_Of(s.Grid_Y), Max_Of(s.Grid_X), Max_Of(s.Grid_Y));
  kit::IPgUnitsZ(Min_Of(s.Grid_Z), Max_Of(s.Grid_Z));
  kit::IPgSurf3Data(s.Grid_Z, nx, ny);
  kit::IGrColour("Blue");
  kit::WGrTextFont(103, 0, 0.02f, 0.04f);
  kit::Pg_Title(Fit_Field(s.Surface_Title, 50), 'C');
  kit::WGrTextFont(101, 0, 0.015f, 0.03f);
  kit::Pg_Axis_Angle(1, -30.0f, 0.0f);
  kit::Pg_Axis_Angle(2, 30.0f, 0.0f);
  kit::Pg_X_Scale("TN");
  kit::Pg_Y_Scale("TN");
  kit::Pg_Z_Scale("TN");
  kit::IGrColour("Black");
  kit::WGrTextFont(101, 0, 0.02f, 0.04f);
  kit::Pg_X_Label(std::string(quellix::strings::Trim_Blanks(s.X_Title)), " ");
  const int option = std::clamp(s.Graph_Y_Title_Option, 1, 10);
  kit::Pg_Y_Label(std::string(quellix::strings::Trim_Blanks(s.Grid_Y_Title)), Plotter_State::Y_Title_Options[option]);
  kit::Pg_Z_Label("Intensity (arb. units)", "T");
  // The turned numbers belong to this picture alone: the next plot's scales are level again.
  kit::Pg_Axis_Angle(1, 0.0f, 0.0f);
  kit::Pg_Axis_Angle(2, 0.0f, 0.0f);
  Show_Bitmap();
}

void Install_Graph_3D() {
  Series_Graphs().draw_3d = Draw_Graph_3D;
  Series_Graphs().draw_surface = Draw_Graph_3D_Surface;
  Register_Root_Command(cmd::Graph_3D, [] {
    Plotter_State& s = State();
    Set_Menu_State_Graph3D();
    s.Log_Scale = false;
    s.View_Rotation = 0.0f;
    s.View_Elevation = 22.0f;
    Draw_Graph_3D(s.nperfiles, s.X_Plot_Min, s.X_Plot_Max, s.Y_Data_Min, s.Y_Data_Max, s.View_Rotation,
                  s.View_Elevation);
    Angle_Status();
  });
  Register_Root_Command(cmd::Graph_3D_Surface, [] {
    Plotter_State& s = State();
    int status = 0;
    Set_Graph_Axes_Labels(s.X_Plot_Min, s.X_Plot_Max, 1, s.nperfiles, status, s.Message_Text);
    s.Log_Scale = false;
    if (status != 0) {
      quellix::messages::Show_Error_Box("ERROR: " + s.Message_Text);
      return;
    }
    Set_Menu_State_Graph3D_Surface();
    s.View_Rotation = 0.0f;
    s.View_Elevation = 22.0f;
    Draw_Graph_3D_Surface(s.View_Rotation, s.View_Elevation);
    Angle_Status();
  });
}

}  // namespace vistrell
