// The reciprocal-plane plot drawn through the kit from the model and the plot state.
#include "kemlor_plane_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics.h"
#include "graphics_units.h"
#include "kemlor_main_window.h"
#include "kemlor_space_view.h"
#include "math/vector_matrix.h"
#include "plane_plot.h"
#include "point_generators.h"
#include "reflections/hkl_symmetry.h"
#include "system/format_engine.h"
#include "viewer_model.h"
#include "windows.h"

namespace reciprocal::window {

namespace {

// Draws the reciprocal-plane plot into window 0, in layers from the lattice net up to the legend
// and the label. Set_Plot_Units has to run before Draw_Reciprocal_Plane: it fits the plane into
// the window, keeps the result in Units and stores the scale in Plane_Plot.Plot_Scale, by which
// the drawing routines multiply their coordinates. The legend, the label and the title screen work
// in units of 0 to 1; the first two put the plot's units back when they finish.
constexpr int Blue = 16711680;
Plot_Units_Type Units;

void Apply_Units() { kit::IGrUnits(Units.X_Min, Units.Y_Min, Units.X_Max, Units.Y_Max); }

void Normal_Font() { kit::WGrTextFont(101, 0, 0.013333f, 0.033333f); }

int Nint(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

void Clear_Viewer_Area() {
  kit::Window_Select(0);
  kit::Window_Clear(0);
}

void Set_Plot_Units() {
  if (Window_State.Plot_3D) {
    // This branch leaves the Units of the plane plot as they were but replaces the shared
    // Plot_Scale, so the plane has to be fitted again after a switch back from 3-D.
    Set_Space_Plot_Units();
    return;
  }
  const Viewer_Model_Type& m = Viewer_Model;
  kit::Window_Select(0);
  Units = Plane_Plot_Units(m.Plane_Coords, m.Plane_Reflections.Nref, kit::Window_Info(1), kit::Window_Info(2));
  Plane_Plot.Plot_Scale = Units.Scale;
  Apply_Units();
}

void Draw_Lattice_Net(const quellix::Vec3f& u1, const quellix::Vec3f& u2, float d_min) {
  const quellix::Mat3f& gr = Viewer_Model.Cells[0].GR;
  const float l1 = quellix::math::Metric_Length(u1, gr), l2 = quellix::math::Metric_Length(u2, gr);
  // Written as negated comparisons so that a NaN length is turned away as well as zero; both
  // lengths and d_min are divisors below.
  if (!(l1 > 0.0f) || !(l2 > 0.0f) || !(d_min > 0.0f)) return;
  const float cg = quellix::math::Metric_Scalar_Product(u1, u2, gr) / (l1 * l2);
  // Rounding can lift the squared cosine of two nearly parallel vectors just above 1; the cap
  // keeps the root real.
  const float sg = std::sqrt(1.0f - std::min(1.0f, cg * cg));
  const float s = Plane_Plot.Plot_Scale;
  const float e1x = l1 * s, e2x = l2 * cg * s, e2y = l2 * sg * s;
  // The net reaches one cell beyond the resolution limit: with d_min = 1 and l1 = 0.1, 1 / 0.1
  // gives 10 and n1 is 11, so i runs from -11 to 11.
  const int n1 = Nint(1.0f / (d_min * l1)) + 1, n2 = Nint(1.0f / (d_min * l2)) + 1;
  kit::Line_Style(0, 1.0f);
  for (int i = -n1; i <= n1; ++i) {
    for (int j = -n2; j <= n2; ++j) {
      const double px = i * e1x + j * e2x, py = j * e2y;
      kit::IGrColourN(i == 0 && j == 0 ? Blue : Plane_Plot.Net_Colour);
      // Each node draws just the edges towards its next neighbours, so no edge is drawn twice and
      // the last node of a row has none to draw. The two edges leaving the origin come out blue
      // and mark the basis vectors.
      if (i < n1) kit::Join_Points(px, py, px + e1x, py);
      if (j < n2) kit::Join_Points(px, py, px + e2x, py + e2y);
    }
  }
}

void Draw_Plane_Reflections() {
  const Viewer_Model_Type& m = Viewer_Model;
  kit::IGrColourN(Plane_Plot.Dot_Colour);
  kit::Fill_Style(4);
  const float s = Plane_Plot.Plot_Scale;
  // Reflection i and coordinate i belong together; the smaller count keeps the loop inside both
  // lists if they differ in length.
  const int n = std::min<int>(m.Plane_Reflections.Nref, static_cast<int>(m.Plane_Coords.size()));
  for (int i = 0; i < n; ++i) {
    // The absence test uses the indices in the current layer, so a dot at the same place can be
    // drawn in one layer and left out in another.
    const quellix::Vec3i h = Layer_Indices(m.Plane_Reflections.Ref[i].H, Plane_Plot.View_Axis, m.Current_Layer);
    if (!quellix::reflections::Is_Hkl_Absent(h, m.Space_Group))
      kit::IGrCircle(m.Plane_Coords[i][0] * s, m.Plane_Coords[i][1] * s, 0.1);
  }
}

void Draw_Intensities(int kind) {
  Viewer_Model_Type& m = Viewer_Model;
  if (!Plane_Plot.Show_Intensities || m.Obs_Reflections.Nref <= 0) return;
  float vmin = 0, vmax = 0;
  Intensity_Range(m.Obs_Reflections, kind, vmin, vmax);
  const float step = std::fabs(vmax - vmin) / static_cast<float>(Plane_Intensity_Classes);
  const float s = Plane_Plot.Plot_Scale;
  kit::Fill_Style(4);
  For_Each_Intensity_Match(m, Plane_Plot, [&](int i, int j) {
    // Classes count from 1, hence the k - 1 for the colour. The class also sets the radius: with
    // Symbol_Size 1, class 9 gives 9 / 36, a quarter of a reciprocal unit, times the scale.
    const int k = Intensity_Class(Intensity_Value(m.Obs_Reflections.Ref[i], kind), vmin, step);
    kit::IGrColourN(Plane_Plot.Intensity_Colours[k - 1]);
    kit::IGrCircle(m.Plane_Coords[j][0] * s, m.Plane_Coords[j][1] * s, k * Plane_Plot.Symbol_Size / 36.0f * s);
  });
  kit::Fill_Style(0);
}

void Draw_Absences() {
  const Viewer_Model_Type& m = Viewer_Model;
  kit::IGrColourN(Plane_Plot.Absence_Colour);
  kit::Fill_Style(0);
  const float s = Plane_Plot.Plot_Scale;
  const int n = std::min<int>(m.Plane_Reflections.Nref, static_cast<int>(m.Plane_Coords.size()));
  for (int i = 0; i < n; ++i) {
    // S is compared directly with D_Min, so reflections of a smaller spacing than the limit get no
    // absence ring.
    if (m.Plane_Reflections.Ref[i].S < m.D_Min) continue;
    const quellix::Vec3i h = Layer_Indices(m.Plane_Reflections.Ref[i].H, Plane_Plot.View_Axis, m.Current_Layer);
    if (quellix::reflections::Is_Hkl_Absent(h, m.Space_Group))
      kit::IGrCircle(m.Plane_Coords[i][0] * s, m.Plane_Coords[i][1] * s, 0.15 * Plane_Plot.Symbol_Size * s);
  }
}

void Draw_Resolution_Circles() {
  const Viewer_Model_Type& m = Viewer_Model;
  const int n = std::min<int>(m.Plane_Reflections.Nref, static_cast<int>(m.Plane_Coords.size()));
  if (n <= 0) return;
  kit::Fill_Style(0);
  // At most ten circles are drawn, whatever N_Circles says.
  for (int c = 0; c < std::min(Plane_Plot.N_Circles, 10); ++c) {
    const float dc = Plane_Plot.Circle_D[c];
    if (dc < m.D_Min) continue;
    int best = -1;
    float best_diff = 10000.0f;
    for (int i = 0; i < n; ++i) {
      const float diff = std::fabs(m.Plane_Reflections.Ref[i].S - dc);
      // The first reflection within 0.001 of the wanted spacing ends the search; otherwise the
      // nearest one is kept. For dc = 2.0 and S values 2.3, 1.9 and 2.0005, best goes from 0 to 1
      // and then stops at 2.
      if (diff <= 0.001f) {
        best = i;
        break;
      }
      if (diff < best_diff) {
        best_diff = diff;
        best = i;
      }
    }
    if (best < 0) continue;
    const quellix::Vec3f& x = m.Plane_Coords[best];
    kit::IGrColourN(Plane_Plot.Circle_Colours[c]);
    // The radius is the length of the chosen reflection's coordinates, so the circle follows that
    // reflection and not 1 / dc itself.
    kit::IGrCircle(0.0, 0.0, std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) * Plane_Plot.Plot_Scale);
  }
}

void Draw_Axes_Legend() {
  kit::IGrUnits(0, 0, 1, 1);
  kit::IGrColour("white");
  kit::Text_Justify('L');
  kit::WGrTextFont(101, 3, 0.008f, 0.02f);
  const Legend_Axes_Type legend = Legend_Axes(Plane_Plot);
  if (legend.Valid) {
    const quellix::Mat3f& gr = Viewer_Model.Cells[0].GR;
    const float lp = quellix::math::Metric_Length(legend.P, gr), lq = quellix::math::Metric_Length(legend.Q, gr);
    float cg = lp > 0 && lq > 0 ? quellix::math::Metric_Scalar_Product(legend.P, legend.Q, gr) / (lp * lq) : 0.0f;
    // Keeps 1 - cg * cg from going negative in the root below.
    cg = std::clamp(cg, -1.0f, 1.0f);
    kit::Draw_Arrow(0.02, 0.02, 0.08, 0.02, 1, 0.015);
    kit::Draw_Text(0.09, 0.02, legend.P_Name);
    // The second arrow shows the true angle between the axes, not their lengths: for cg = 0.5 its
    // tip lies at 0.06, 0.089.
    const double tx = 0.02 + 0.08 * cg, ty = 0.02 + 0.08 * std::sqrt(1.0 - cg * cg);
    kit::Draw_Arrow(0.02, 0.02, tx, ty, 1, 0.015);
    kit::Draw_Text(tx + 0.01, ty, legend.Q_Name);
  }
  Normal_Font();
  // Needed even when the legend has no valid axes, since the units were changed at the top.
  Apply_Units();
}

void Write_Plot_Label(std::string_view text) {
  kit::IGrUnits(0, 0, 1, 1);
  kit::Text_Justify('R');
  kit::WGrTextFont(101, 1, 0.01f, 0.03f);
  kit::IGrColour("Yellow");
  kit::Draw_Text(0.95, 0.95, text);
  Normal_Font();
  Apply_Units();
}

void Draw_Reciprocal_Plane() {
  Viewer_Model_Type& m = Viewer_Model;
  kit::Window_Select(0);
  Apply_Units();
  Clear_Plot_Area();
  // The net goes first so that the dots and symbols lie on top of it.
  if (Plane_Plot.Show_Net) Draw_Lattice_Net(Plane_Plot.Plane_Basis[0], Plane_Plot.Plane_Basis[1], m.D_Min);
  Draw_Plane_Reflections();
  kit::Fill_Style(0);
  kit::IGrColourN(Blue);
  kit::Draw_Marker(0.0, 0.0, 1);
  // Tests Show_Intensities itself, while the switches of the absences and circles are tested here.
  Draw_Intensities(m.Intensity_Kind);
  if (Plane_Plot.Show_Absences) Draw_Absences();
  if (Plane_Plot.Show_Circles) Draw_Resolution_Circles();
  Draw_Axes_Legend();
  Write_Plot_Label(Plane_Layer_Label(Plane_Plot, m.Current_Layer));
}

void Draw_Title_Screen() {
  kit::Window_Select(0);
  kit::Window_Clear(0);
  kit::IGrUnits(0, 0, 1, 1);
  kit::IGrColour("Yellow");
  kit::Text_Justify('C');
  kit::WGrTextFont(103, 1, 0.04f, 0.06f);
  kit::Draw_Text(0.5, 0.65, "Kemlor");
  kit::WGrTextFont(101, 1, 0.015f, 0.03f);
  kit::Draw_Text(0.5, 0.35, "02.00  June - 2013");
  kit::WGrTextFont(0, 0);
}

}  // namespace reciprocal::window
