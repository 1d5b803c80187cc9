// The arithmetic of the reciprocal-plane plot, apart from drawing: the plot units that fit the
// plane into the window, the indices a dot stands for on the displayed layer, the intensity
// classes of the discs, the match of observed and plane reflections through an index lookup,
// picking the reflection under the pointer, the layer label and the legend's pair of axes.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "math/small_types.h"
#include "viewer_model.h"

namespace reciprocal {

// The work field of an observed record that holds Fobs - Fc once the plot wrote it (the fifth
// real after S).
inline constexpr int Difference_Field = 4;
inline constexpr int Plane_Intensity_Classes = 18;

// Drawing state of the plane plot (the layers and the intensity kind are the model's
// Current_Layer, Layer_Range and Intensity_Kind). Colours are r + 256 g + 65536 b.
struct Plane_Plot_Type {
  int View_Axis = 0;                            // 0 none, 1 a*, 2 b*, 3 c*, 4 the zone axis [uvw]
  std::array<quellix::Vec3f, 2> Plane_Basis{};  // u1, u2 in reciprocal-lattice units
  quellix::Vec3i Zone_Axis{};                   // [uvw]
  std::array<quellix::Vec3i, 2> Zone_Basis{};   // the two integer basis vectors found for it
  float Plot_Scale = 1.0f;                      // plot units (pixels) per 1/angstrom
  float Symbol_Size = 0.0f;                     // 1/angstrom
  bool Show_Net = false, Show_Intensities = false, Show_Absences = false, Show_Circles = false;
  int Net_Colour = 255, Dot_Colour = 16777215, Absence_Colour = 16711935;
  std::array<int, 20> Intensity_Colours{};
  std::array<int, 10> Circle_Colours{};
  std::array<float, 10> Circle_D{};
  int N_Circles = 0;
  std::string Last_Label;
  // Work lists kept between plots so that a repaint allocates nothing once they have grown.
  std::vector<std::pair<long long, int>> Match_Keys;
};

inline Plane_Plot_Type Plane_Plot;

// The start values: colours, circles unset (d -1) and the rest cleared.
void Reset_Plane_Plot(Plane_Plot_Type& plot);

// User-unit limits of the window and the scale: one plot unit is one pixel and the origin of
// reciprocal space the origin of the units; the data fill 90 % of the tighter dimension.
struct Plot_Units_Type {
  float Scale = 1.0f;
  float X_Min = 0, X_Max = 0, Y_Min = 0, Y_Max = 0;
};
// The plane's x and y range (or, in the 3-D view, ranges made symmetric about 0 by the caller).
// An empty plane or one without extent along an axis gets a unit range there, so the scale stays
// finite.
Plot_Units_Type Fit_Plot_Units(float xmin, float xmax, float ymin, float ymax, int width, int height);
Plot_Units_Type Plane_Plot_Units(const std::vector<quellix::Vec3f>& coords, int n, int width, int height);

// The indices a plane node stands for: the index of the viewing axis (views 1 to 3) becomes the
// current layer of that axis.
quellix::Vec3i Layer_Indices(const quellix::Vec3i& h, int view_axis, const std::array<int, 4>& layers);

// Class 1..18 of a value; an empty range (step 0) gives class 1 without dividing.
int Intensity_Class(float value, float vmin, float step);

// The value the discs show: Fobs, Fc, or Fobs - Fc (written into the difference field of every
// record first); its range over the list comes back in vmin, vmax.
void Intensity_Range(quellix::reflections::Reflection_List_Type& obs, int kind, float& vmin, float& vmax);
float Intensity_Value(const quellix::reflections::Reflection_Type& r, int kind);

// Calls draw(observed index, plane index) for every pair the full double loop would match:
// views 1 to 3 take observed reflections on the displayed layer whose other two indices equal
// those of a plane reflection, view 4 those equal in all three indices; in the same order.
template <typename Draw>
void For_Each_Intensity_Match(const Viewer_Model_Type& m, Plane_Plot_Type& plot, Draw draw);

// The first plane reflection (1-based) whose plotted position lies within 5 plot units of the
// pointer on both axes, 0 when none.
int Pick_Plane_Reflection(const Viewer_Model_Type& m, float scale, float x, float y);

// The layer label ("H= 2", "K= -1", "L= 0", "View [uvw]= 1 1 0"); view 0 repeats the last one.
std::string Plane_Layer_Label(Plane_Plot_Type& plot, const std::array<int, 4>& layers);

// The two axes of the legend and their names, following the plot's u1 and u2 (b* view: a* then c*).
struct Legend_Axes_Type {
  quellix::Vec3f P{}, Q{};
  std::string P_Name, Q_Name;
  bool Valid = false;
};
Legend_Axes_Type Legend_Axes(const Plane_Plot_Type& plot);

// --- template definition

namespace detail {
long long Match_Key(const quellix::Vec3i& h, int view_axis);
}

template <typename Draw>
void For_Each_Intensity_Match(const Viewer_Model_Type& m, Plane_Plot_Type& plot, Draw draw) {
  const int view = plot.View_Axis;
  if (view < 1 || view > 4) return;
  auto& keys = plot.Match_Keys;
  keys.clear();
  const int n_plane = std::min<int>(m.Plane_Reflections.Nref, static_cast<int>(m.Plane_Reflections.Ref.size()));
  for (int j = 0; j < n_plane; ++j) keys.emplace_back(detail::Match_Key(m.Plane_Reflections.Ref[j].H, view), j);
  std::sort(keys.begin(), keys.end());
  const int n_obs = std::min<int>(m.Obs_Reflections.Nref, static_cast<int>(m.Obs_Reflections.Ref.size()));
  for (int i = 0; i < n_obs; ++i) {
    const quellix::Vec3i& h = m.Obs_Reflections.Ref[i].H;
    if (view <= 3 && h[view - 1] != m.Current_Layer[view - 1]) continue;
    const long long key = detail::Match_Key(h, view);
    auto it = std::lower_bound(keys.begin(), keys.end(), std::pair<long long, int>{key, -1});
    for (; it != keys.end() && it->first == key; ++it) draw(i, it->second);
  }
}

}  // namespace reciprocal
