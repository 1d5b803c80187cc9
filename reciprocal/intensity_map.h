// The intensity map around one reflection of the plane plot, apart from the kit: the measured
// points within half a lattice unit of it in the plane's two directions (and 0.05 off the plane),
// their ranges, the gridding half-widths, the window title and the turning of the surface view.
#pragma once

#include <string>
#include <vector>

#include "math/small_types.h"
#include "viewer_model.h"

namespace reciprocal {

inline constexpr int Max_Map_Points = 1000;
inline constexpr int Map_Grid_Size = 50;

// Work storage of the map, kept between calls so that a redraw allocates nothing once grown.
struct Hkl_Map_Type {
  std::vector<float> X, Y, Intensity;  // the selected points
  std::vector<float> Grid;             // Map_Grid_Size x Map_Grid_Size
  int N = 0;
  float Dx = 0.2f, Dy = 0.2f;  // gridding half-widths
  float X_Min = 0, X_Max = 0, Y_Min = 0, Y_Max = 0, Z_Min = 0, Z_Max = 0;
  // The points span an area and a range of intensities; otherwise the map is left blank.
  bool Drawable = false;
};

inline Hkl_Map_Type Hkl_Map;

// Selects the measured points (slots 1..N_Measured, the first 1000 in file order) around h0 for
// view 1 (0kl: x = k, y = l), 2 (x = h, y = l) or 3 (x = h, y = k), bounds inclusive; any other
// view selects nothing. Sets the ranges, the half-widths max(0.2, spread / 20) and Drawable.
void Select_Map_Points(const Viewer_Model_Type& m, int view_axis, const quellix::Vec3i& h0, Hkl_Map_Type& map);

// "HKL " and the three indices, each a 5-wide integer left-adjusted and trimmed, two blanks apart.
std::string Hkl_Map_Title(const quellix::Vec3i& h0);

// One mouse step of a drag in the map window: the rotation turns by +2 degrees when gx grew, else
// by -2, kept within (-360, 360) with its sign; the tilt by +2 when gy grew, else -2, within 0..45.
void Turn_Map_Surface(float& rotation, float& tilt, float dgx, float dgy);

}  // namespace reciprocal
