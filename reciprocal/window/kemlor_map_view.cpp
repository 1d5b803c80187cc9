// The intensity map drawn with the kit's presentation graphics.
#include "kemlor_map_view.h"

#include "intensity_map.h"
#include "kemlor_main_window.h"
#include "plane_plot.h"
#include "presentation.h"
#include "viewer_model.h"
#include "windows.h"

namespace reciprocal::window {

// A kind of 0 draws contour lines and any other value draws a surface. Both are built from the
// same scattered points, and an open map window is reused, so a second call replaces its contents.
void Show_Hkl_Map(const quellix::Vec3i& h0, int kind) {
  Window_State_Type& w = Window_State;
  if (w.Map_Window < 0) {
    kit::Window_Spec spec;
    spec.Width = 400;
    spec.Height = 400;
    spec.Title = Hkl_Map_Title(h0);
    kit::WindowOpenChild(w.Map_Window, spec);
  } else {
    kit::Window_Select(w.Map_Window);
  }
  // Ids of zero or below stop here, before the clear, because window 0 is the one reselected on
  // the way out and must not be wiped.
  if (w.Map_Window <= 0) return;
  kit::Window_Clear(0);
  kit::WindowTitle(Hkl_Map_Title(h0));
  Hkl_Map_Type& map = Hkl_Map;
  Select_Map_Points(Viewer_Model, Plane_Plot.View_Axis, h0, map);
  // With nothing drawable the map window stays open, cleared and retitled, and window 0 is still
  // reselected.
  if (!map.Drawable) {
    kit::Window_Select(0);
    return;
  }
  constexpr int n = Map_Grid_Size;
  if (kind == 0) {
    kit::Pg_New_Plot(8, 10, n * n, kit::Style_Graded);
    kit::Pg_Style(1, 0, 0, 0, 16711680, 16711680);
    kit::Pg_Style(2, 0, 0, 0, 65280, 65280);
  } else {
    kit::Pg_New_Plot(8, 7, n * n, 33);
    const int colours[7] = {255, 65535, 65280, 16711680, 16776960, 16711935, 16777215};
    for (int set = 1; set <= 7; ++set) kit::Pg_Style(set, 4, 0, 0, colours[set - 1], colours[set - 1]);
  }
  kit::Pg_Area(0.05f, 0.05f, 0.95f, 0.95f);
  kit::IPgUnits(map.X_Min, map.Y_Min, map.X_Max, map.Y_Max);
  kit::IPgUnitsZ(map.Z_Min, map.Z_Max);
  kit::Pg_Grid_Search(map.Dx / 2.0f, map.Dy / 2.0f);
  kit::Pg_Grid_Empty(-100000.0f);
  // The grid must hold n * n values before the scattered points are interpolated into it.
  map.Grid.resize(n * n);
  kit::Pg_Grid_Scattered(map.X, map.Y, map.Intensity, map.N, n, n, map.Grid);
  if (kind == 0) {
    kit::Pg_Contour_Lines(map.Grid, n, n);
  } else {
    // The angles come from the shared window state, so a redraw keeps the current orientation.
    kit::Pg_View_Angles(w.Surface_Tilt, w.Surface_Rotation);
    kit::IPgSurf3Data(map.Grid, n, n);
  }
  kit::Window_Select(0);
}

}  // namespace reciprocal::window
