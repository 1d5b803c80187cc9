// The plane plot's arithmetic: units, layer indices, intensity classes, matching and picking.
#include "plane_plot.h"

#include <cmath>
#include <limits>

#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "system/format_engine.h"

namespace reciprocal {

namespace {

// The value is written in a field four wide and the padding is then trimmed, so layer 2 reads "H=
// 2" in Plane_Layer_Label instead of carrying the field's leading blanks.
std::string Index_Text(int value) {
  return std::string(quellix::strings::Trim_Blanks(quellix::system::Write_Format("(i4)", value)));
}

}  // namespace

// Assigning a fresh value also clears the view, the last label and the match keys, so a plot reset
// in view 0 has an empty label to repeat.
void Reset_Plane_Plot(Plane_Plot_Type& plot) {
  plot = Plane_Plot_Type{};
  static constexpr int rgb[20][3] = {{0, 255, 0},    {0, 0, 251},     {23, 23, 255},  {62, 62, 255},   {31, 131, 184},
                                     {78, 176, 214}, {128, 128, 255}, {3, 222, 222},  {103, 254, 213}, {10, 245, 169},
                                     {10, 245, 128}, {16, 248, 33},   {135, 222, 18}, {199, 247, 53},  {234, 234, 0},
                                     {255, 255, 0},  {255, 62, 62},   {255, 60, 60},  {255, 0, 0},     {223, 0, 0}};
  // Red sits in the lowest byte and blue in the third, so {255, 62, 62} becomes 255 + 256 * 62 +
  // 65536 * 62 = 4079359.
  for (int k = 0; k < 20; ++k) plot.Intensity_Colours[k] = rgb[k][0] + 256 * rgb[k][1] + 65536 * rgb[k][2];
  static constexpr int circles[10][3] = {{0, 0, 255},   {0, 128, 255}, {0, 255, 255}, {128, 255, 128}, {0, 255, 64},
                                         {255, 128, 0}, {255, 0, 0},   {255, 255, 0}, {0, 0, 0},       {255, 255, 255}};
  for (int c = 0; c < 10; ++c) {
    plot.Circle_Colours[c] = circles[c][0] + 256 * circles[c][1] + 65536 * circles[c][2];
    plot.Circle_D[c] = -1.0f;
  }
}

// The limits span exactly width by height units, which is what makes one unit one pixel. For x
// -2..2 and y -1..1 in an 800 by 600 window the scale is min(720 / 4, 540 / 2) = 180; the margins
// are 40 and 120, giving limits of -400..400 and -300..300.
Plot_Units_Type Fit_Plot_Units(float xmin, float xmax, float ymin, float ymax, int width, int height) {
  // A range without extent (no point, one point, or one row) becomes a unit range about its centre.
  auto widen = [](float& lo, float& hi) {
    // The negated comparison also catches a NaN difference, and the second test an infinite one;
    // either would otherwise reach the divisions that give the scale.
    if (!(hi - lo > 0.0f) || !std::isfinite(hi - lo)) {
      const float centre = std::isfinite(lo + hi) ? 0.5f * (lo + hi) : 0.0f;
      lo = centre - 0.5f;
      hi = centre + 0.5f;
    }
  };
  widen(xmin, xmax);
  widen(ymin, ymax);
  const float w = static_cast<float>(std::max(width, 1));
  const float h = static_cast<float>(std::max(height, 1));
  Plot_Units_Type u;
  u.Scale = std::min(0.9f * w / (xmax - xmin), 0.9f * h / (ymax - ymin));
  const float mx = (w - (xmax - xmin) * u.Scale) / 2.0f;
  const float my = (h - (ymax - ymin) * u.Scale) / 2.0f;
  u.X_Min = xmin * u.Scale - mx;
  u.X_Max = xmax * u.Scale + mx;
  u.Y_Min = ymin * u.Scale - my;
  u.Y_Max = ymax * u.Scale + my;
  return u;
}

Plot_Units_Type Plane_Plot_Units(const std::vector<quellix::Vec3f>& coords, int n, int width, int height) {
  // The limits start inverted so that the first point sets all four of them.
  float xmin = std::numeric_limits<float>::infinity(), xmax = -xmin, ymin = xmin, ymax = -xmin;
  const int count = std::min<int>(n, static_cast<int>(coords.size()));
  for (int i = 0; i < count; ++i) {
    xmin = std::min(xmin, coords[i][0]);
    xmax = std::max(xmax, coords[i][0]);
    ymin = std::min(ymin, coords[i][1]);
    ymax = std::max(ymax, coords[i][1]);
  }
  // Without points the limits are still infinite; zeros let Fit_Plot_Units widen them to
  // -0.5..0.5.
  if (count <= 0) xmin = xmax = ymin = ymax = 0.0f;
  return Fit_Plot_Units(xmin, xmax, ymin, ymax, width, height);
}

// In view 4, and with no view, the indices come back unchanged, because no single index is
// constant along the viewing direction of a general zone.
quellix::Vec3i Layer_Indices(const quellix::Vec3i& h, int view_axis, const std::array<int, 4>& layers) {
  quellix::Vec3i out = h;
  if (view_axis >= 1 && view_axis <= 3) out[view_axis - 1] = layers[view_axis - 1];
  return out;
}

// Classes are centred on whole multiples of step above vmin: with vmin 0 and step 10, the value 34
// gives ratio 3.4 and class 3, while 35 rounds up to class 4. Everything below 1.5 steps falls
// into class 1.
int Intensity_Class(float value, float vmin, float step) {
  if (!(step > 0.0f)) return 1;
  const float ratio = (value - vmin) / step;
  if (!(ratio >= 1.0f)) return 1;  // also a value that is not a number
  // Tested before rounding, so that a huge or infinite ratio never reaches lround or the cast to
  // int.
  if (ratio >= static_cast<float>(Plane_Intensity_Classes)) return Plane_Intensity_Classes;
  return std::clamp(static_cast<int>(std::lround(ratio)), 1, Plane_Intensity_Classes);
}

// For the difference the value is read from the work field, so Intensity_Range must have run with
// kind 2 since Fo or Fc last changed.
float Intensity_Value(const quellix::reflections::Reflection_Type& r, int kind) {
  return kind == 0 ? r.Fo : kind == 1 ? r.Fc : r.Aux[Difference_Field];
}

void Intensity_Range(quellix::reflections::Reflection_List_Type& obs, int kind, float& vmin, float& vmax) {
  const int n = std::min<int>(obs.Nref, static_cast<int>(obs.Ref.size()));
  if (kind == 2)
    for (int i = 0; i < n; ++i) obs.Ref[i].Aux[Difference_Field] = obs.Ref[i].Fo - obs.Ref[i].Fc;
  vmin = std::numeric_limits<float>::infinity();
  vmax = -vmin;
  for (int i = 0; i < n; ++i) {
    // With the running limit as first argument, std::min and std::max keep it when v is NaN, so
    // such a record does not spoil the range.
    const float v = Intensity_Value(obs.Ref[i], kind);
    vmin = std::min(vmin, v);
    vmax = std::max(vmax, v);
  }
  if (n <= 0) vmin = vmax = 0.0f;
}

namespace detail {
// Packs three indices into 63 bits, 21 for each, so that matching compares one integer. The offset
// makes negatives storable: -2 becomes 1048574. Indices from -1048576 to 1048575 stay distinct;
// beyond that they wrap. The viewing axis is zeroed, so in view 3 (1 0 5) and (1 0 0) share a key,
// and the caller tests the layer itself.
long long Match_Key(const quellix::Vec3i& h, int view_axis) {
  constexpr long long offset = 1LL << 20, mask = (1LL << 21) - 1;
  long long parts[3];
  for (int a = 0; a < 3; ++a) parts[a] = (view_axis == a + 1) ? 0 : ((static_cast<long long>(h[a]) + offset) & mask);
  return (parts[0] << 42) | (parts[1] << 21) | parts[2];
}
}  // namespace detail

// Node i and coordinate i belong together because the generators append to both lists in step. The
// scale must be the one the plane was drawn with. Where several nodes lie within reach, the
// earliest in the list wins, not the nearest.
int Pick_Plane_Reflection(const Viewer_Model_Type& m, float scale, float x, float y) {
  const int n = std::min<int>(m.Plane_Reflections.Nref, static_cast<int>(m.Plane_Coords.size()));
  for (int i = 0; i < n; ++i) {
    if (std::fabs(x - m.Plane_Coords[i][0] * scale) <= 5.0f && std::fabs(y - m.Plane_Coords[i][1] * scale) <= 5.0f)
      return i + 1;
  }
  return 0;
}

std::string Plane_Layer_Label(Plane_Plot_Type& plot, const std::array<int, 4>& layers) {
  switch (plot.View_Axis) {
    case 1: plot.Last_Label = "H= " + Index_Text(layers[0]); break;
    case 2: plot.Last_Label = "K= " + Index_Text(layers[1]); break;
    case 3: plot.Last_Label = "L= " + Index_Text(layers[2]); break;
    case 4:
      plot.Last_Label = "View [uvw]= " + std::string(quellix::strings::Trim_Blanks(quellix::system::Write_Format(
                                             "(3i4)", plot.Zone_Axis[0], plot.Zone_Axis[1], plot.Zone_Axis[2])));
      break;
    default: break;
  }
  return plot.Last_Label;
}

// In views 1 to 3 the pair is the two axes other than the viewing one, so view 1 shows b* and c*.
// View 4 names each basis vector by its integer indices. Without a view, Valid stays false and the
// axes are zero.
Legend_Axes_Type Legend_Axes(const Plane_Plot_Type& plot) {
  Legend_Axes_Type legend;
  static const char* names[3] = {"a*", "b*", "c*"};
  auto unit = [](int axis) {
    quellix::Vec3f v{};
    v[axis] = 1.0f;
    return v;
  };
  // The legend draws the plot's own first and second directions: a* along x in the b* view too.
  static constexpr int pairs[3][2] = {{1, 2}, {0, 2}, {0, 1}};
  if (plot.View_Axis >= 1 && plot.View_Axis <= 3) {
    const int* p = pairs[plot.View_Axis - 1];
    legend.P = unit(p[0]);
    legend.Q = unit(p[1]);
    legend.P_Name = names[p[0]];
    legend.Q_Name = names[p[1]];
    legend.Valid = true;
  } else if (plot.View_Axis == 4) {
    for (int a = 0; a < 3; ++a) {
      legend.P[a] = static_cast<float>(plot.Zone_Basis[0][a]);
      legend.Q[a] = static_cast<float>(plot.Zone_Basis[1][a]);
    }
    legend.P_Name =
        quellix::system::Write_Format("(3i4)", plot.Zone_Basis[0][0], plot.Zone_Basis[0][1], plot.Zone_Basis[0][2]);
    legend.Q_Name =
        quellix::system::Write_Format("(3i4)", plot.Zone_Basis[1][0], plot.Zone_Basis[1][1], plot.Zone_Basis[1][2]);
    legend.Valid = true;
  }
  return legend;
}

}  // namespace reciprocal
