// Points, ranges and title of the intensity map.
#include "intensity_map.h"

#include <algorithm>
#include <cmath>

#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace reciprocal {

namespace {
// Both ends count, so a coordinate exactly halfway, such as 1.5, is taken for a centre of 1 and
// for a centre of 2. A NaN fails the comparison and is left out.
bool Within(float v, float centre, float half) { return v >= centre - half && v <= centre + half; }
}  // namespace

// Refills map from scratch but leaves Grid untouched. Values 0 to 2 of a record are compared with
// h, k and l, and value 6 becomes the intensity of the point.
void Select_Map_Points(const Viewer_Model_Type& m, int view_axis, const quellix::Vec3i& h0, Hkl_Map_Type& map) {
  map.X.clear();
  map.Y.clear();
  map.Intensity.clear();
  map.N = 0;
  const float h = static_cast<float>(h0[0]), k = static_cast<float>(h0[1]), l = static_cast<float>(h0[2]);
  const int last = std::min<int>(m.N_Measured, m.Measured_Reflections.Last());
  if (view_axis >= 1 && view_axis <= 3) {
    for (int i = 1; i <= last && map.N < Max_Map_Points; ++i) {
      const auto& v = m.Measured_Reflections[i].Values;
      bool take = false;
      float x = 0, y = 0;
      if (view_axis == 1) {
        take = Within(v[1], k, 0.5f) && Within(v[2], l, 0.5f) && Within(v[0], h, 0.05f);
        x = v[1], y = v[2];
      } else if (view_axis == 2) {
        take = Within(v[0], h, 0.5f) && Within(v[2], l, 0.5f) && Within(v[1], k, 0.05f);
        x = v[0], y = v[2];
      } else {
        take = Within(v[0], h, 0.5f) && Within(v[1], k, 0.5f) && Within(v[2], l, 0.05f);
        x = v[0], y = v[1];
      }
      if (!take) continue;
      map.X.push_back(x);
      map.Y.push_back(y);
      map.Intensity.push_back(v[6]);
      ++map.N;
    }
  }
  // Set before the early return, so that an empty selection still carries non-zero half-widths.
  map.Dx = map.Dy = 0.2f;
  map.Drawable = false;
  if (map.N == 0) {
    map.X_Min = map.X_Max = map.Y_Min = map.Y_Max = map.Z_Min = map.Z_Max = 0.0f;
    return;
  }
  // Dereferencing these iterators needs at least one point, which the return above ensures.
  const auto [x0, x1] = std::minmax_element(map.X.begin(), map.X.end());
  const auto [y0, y1] = std::minmax_element(map.Y.begin(), map.Y.end());
  const auto [z0, z1] = std::minmax_element(map.Intensity.begin(), map.Intensity.end());
  map.X_Min = *x0, map.X_Max = *x1, map.Y_Min = *y0, map.Y_Max = *y1, map.Z_Min = *z0, map.Z_Max = *z1;
  // Within holds the in-plane spread to about 1, and 1 / 20 = 0.05, so the 0.2 floor decides here.
  map.Dx = std::max(0.2f, (map.X_Max - map.X_Min) / 20.0f);
  map.Dy = std::max(0.2f, (map.Y_Max - map.Y_Min) / 20.0f);
  // No point, one point, one row or equal intensities give empty ranges: a blank map, no division.
  map.Drawable = map.X_Max > map.X_Min && map.Y_Max > map.Y_Min && map.Z_Max > map.Z_Min &&
                 std::isfinite(map.X_Max - map.X_Min) && std::isfinite(map.Y_Max - map.Y_Min) &&
                 std::isfinite(map.Z_Max - map.Z_Min);
}

// Indices 1, -2 and 10 give "HKL 1  -2  10"; the blanks go before the second and third index, so
// none trail.
std::string Hkl_Map_Title(const quellix::Vec3i& h0) {
  std::string title = "HKL ";
  for (int i = 0; i < 3; ++i) {
    if (i > 0) title += "  ";
    std::string number = quellix::system::Write_Format("(i5)", h0[i]);
    quellix::strings::Adjust_Left(number);
    title += quellix::strings::Trim_Right(number);
  }
  return title;
}

void Turn_Map_Surface(float& rotation, float& tilt, float dgx, float dgy) {
  rotation += dgx > 0.0f ? 2.0f : -2.0f;
  // fmod keeps the sign: 359 + 2 = 361 becomes 1, and -359 - 2 = -361 becomes -1.
  rotation = std::fmod(rotation, 360.0f);
  tilt = std::clamp(tilt + (dgy > 0.0f ? 2.0f : -2.0f), 0.0f, 45.0f);
}

}  // namespace reciprocal
